#pragma once

#include "common/sql/session.h"

#include <QString>
#include <optional>
#include <vector>

namespace products {

// Cost texts hold a decimal number with "." or "," as separator.
// The normalised reading: every "," is a decimal point ("12,5" -> 12.5).
double costValue(const QString& costText);
// The leading-number reading: up to the first character that cannot continue a number written
// with "." ("12,5" -> 12). It decides whether a typed cost changed.
double leadingNumber(const QString& costText);

// Lengths of the family, subfamily and serial parts of an input code (paramet).
struct CodeLengths {
    int family = 1;
    int subfamily = 2;
    int serial = 6;
    int prefix() const { return family + subfamily; }
};
CodeLengths codeLengths(common::Session& s);

// The next free code of a family and subfamily (prefix): the highest serial plus one.
// Empty after an error.
QString nextInputCode(common::Session& s, const QString& prefix, const CodeLengths& lengths);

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

// Whether saving after would need a cost log row (a new input starts from cost 0, currency 1).
bool costLogNeeded(const std::optional<Input>& before, const Input& after);

// Writes a new (before empty) or changed input and, when its cost or currency changed, its cost
// log row with the remark, in one unit of work. A new input whose code another user took in
// the meantime gets the next free code of its subfamily (input.code tells which). Failures show
// "Error:" and the server's text; nothing is written then.
bool saveInput(common::Session& s, Input& input, const std::optional<Input>& before,
               const QString& remark);

// An opening movement written by openingBalances.
struct OpeningMovement {
    int warehouse = 0;
    QString code;
    double quantity = 0;
};

// Makes the movement ledger of every input agree with its balances: one opening movement per
// warehouse and input whose balance differs from the sum of its movements. Returns the rows
// inserted, -1 on failure (nothing inserted then). When asked, lists them by warehouse and code.
int openingBalances(common::Session& s, std::vector<OpeningMovement>* inserted = nullptr);

} // namespace products
