#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"
#include "products/formulas/cost_text.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace products {

// Lengths of the family, subfamily and serial parts of an input code (paramet).
struct CodeLengths {
    int family = 1;
    int subfamily = 2;
    int serial = 6;
    int prefix() const { return family + subfamily; }
};
// The company's lengths (the defaults when it has no parameter row); nothing, after the access
// layer's error, when they cannot be read.
std::optional<CodeLengths> codeLengths(common::Session& s);

// The next free code of a family and subfamily (prefix): the highest serial plus one.
// Empty after an error.
QString nextInputCode(common::Session& s, const QString& prefix, const CodeLengths& lengths);

// A family or subfamily heading of the family picker: its part of the code and its name.
struct FamilyHeading {
    QString code;
    QString description;
};
// The families: the inputs whose code is a family followed by zeros, in code order: those of the
// inputs proper, or with activities only the activity families (codes starting with 9). After a
// failure (shown) none.
std::vector<FamilyHeading> familyHeadings(common::Session& s, const CodeLengths& lengths,
                                          bool activities = false);
// The subfamilies of a family: its inputs whose code is a subfamily followed by zeros.
std::vector<FamilyHeading> subfamilyHeadings(common::Session& s, const QString& family,
                                             const CodeLengths& lengths);

struct Input {
    QString code;
    QString description;
    QString unit;
    int tax = 0;
    int currency = 1;
    QString cost = QStringLiteral("0");
    int account = 0;
    bool active = true;
    QString origin;
};

// Reads an input; nothing when it does not exist or cannot be read.
std::optional<Input> readInput(common::Session& s, const QString& code);

// What the input form reads of an input: the input, its last processed cost and the widths of
// its text columns.
struct InputSheet {
    std::optional<Input> input; // nothing when only the widths were read
    int folio = 0;
    QString taxPeriod; // MMYYYY
    QDate previousDate;
    int previousCurrency = 0;
    double previousCost = 0;
    int descriptionWidth = 50;
    int unitWidth = 3;
    int costWidth = 15;
};
// The sheet of an input, or for an empty code only the widths (from any row, or an empty table).
// Nothing after "Error:" + the server's text, or "Error en base de datos..." when the input does
// not exist.
std::optional<InputSheet> readInputSheet(common::Session& s, const QString& code);

// Whether the stock of an input is controlled; nothing when the input does not exist or after
// "Error:" + the server's text.
std::optional<bool> stockControl(common::Session& s, const QString& code);
// Switches it; "Error: " + the server's text on failure.
bool setStockControl(common::Session& s, const QString& code, bool on);

// The inputs list: searched by description (and by code where a single word is typed), the
// family headings left out. Its first query: the inputs whose names begin with "a".
common::Catalogue inputCatalogue(common::Session& s);

// Whether a typed cost text may be stored: a number in the normalised reading ("12,5" is 12.5;
// "abc", "NaN", "1e308", "0x1F" are not) that the cost columns hold. Otherwise the message naming
// the field ("Costo") is shown and the answer is false.
bool costTextFits(common::Session& s, const QString& costText);

// Whether saving after would need a cost log row (a new input starts from cost 0, currency 1).
bool costLogNeeded(const std::optional<Input>& before, const Input& after);

// Writes a new (before empty) or changed input and, when its cost or currency changed, its cost
// log row with the remark, in one unit of work. A changed cost text that is no number, or a cost
// or remark the log cannot hold as typed, is refused with a message before anything is written. A
// new input whose code another user took in the meantime gets the next free code of its subfamily
// (input.code tells which). Failures show "Error:" and the server's text; nothing is written then.
bool saveInput(common::Session& s, Input& input, const std::optional<Input>& before,
               const QString& remark);

} // namespace products
