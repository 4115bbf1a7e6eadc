#pragma once

#include "common/sql/session.h"
#include "production/notices/notices.h"
#include "production/order_notes/order_notes.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Order notes from sales to production and back: the note list, the header and items while sales
// edits a note, and every state step after it was sent. Each step checks in order what it needs
// (showing why it refuses), asks its confirmation, writes on the condition that the rows are still
// in the state it expects (a second session working from an old list is refused) and announces
// the step after the commit; a notice that fails never undoes the step.
namespace production {

// A note as its screens hold it.
struct OpenNote {
    NoteHeader header;
    std::vector<NoteItemRow> items;
};

// The header and items of a note; nothing when it does not exist or could not be read.
std::optional<OpenNote> openNote(common::Session& s, int note);
// Reads the items again; false on a server error (the old rows stay).
bool reloadItems(common::Session& s, OpenNote& note);
// The note as a notice shows it, about item current.
OrderNote noticeNote(const OpenNote& note, int current = 0);

// Which side the user takes in renegotiations: sales when they may edit notes, else production
// when they may send committed dates.
enum class Side { None, Sales, Production };
Side renegotiationSide(common::Session& s);

// What came of a step.
enum class Outcome {
    Refused, // a check failed or the user did not confirm: nothing written
    Failed,  // the server refused the write, or the rows had changed meanwhile (shown)
    Done,
};

// ---- The note list

enum class NoteFilter {
    Last,                    // the last limit notes
    UpTo,                    // the last 100 notes up to number
    Customer,                // the last 100 notes of rut and branch
    Product,                 // sent notes with an item of product
    ProductPending,          // ... with an open item of product
    PendingDates,            // sent notes with an open item without a committed date
    PendingItems,            // sent notes with an open item
    Suspended,               // sent notes with a suspended item
    FulfilRequests,          // sent notes with an open item one side asks to declare fulfilled
    SalesRenegotiation,      // sent notes with an open item sales asks to renegotiate
    ProductionRenegotiation, // ... production asks to renegotiate
    PendingChanges,          // sent notes with an open item with a pending change request
};
struct NoteQuery {
    NoteFilter filter = NoteFilter::Last;
    int limit = 100; // for Last
    int number = 0;  // for UpTo
    QString rut;     // for Customer
    QString branch;
    QString product; // for Product, ProductPending
};
// CARGA_PEDIDOS: the notes, newest first, with their customers' names; nothing on a server error
// ("Error:" and the server's text).
std::optional<std::vector<NoteHeader>> CARGA_PEDIDOS(common::Session& s, const NoteQuery& query);

// VERHISTORIAL's text: the note's history; nothing when it could not be read.
std::optional<QString> noteHistory(common::Session& s, int note);

// ---- Sales builds the note

// Saves the header: a new note takes the number its insert generated (header.number), an
// existing one is saved only while it is still being edited (state "1"). False on a server error
// (alert and the text) or when the note was sent meanwhile.
bool saveNoteHeader(common::Session& s, NoteHeader& header, bool isNew);

struct ItemInput {
    QString product;
    QString formula; // ignored without withFormula
    bool withFormula = true;
    double quantity = 0;
    QDate salesDate;
};
// A new item as the form starts it: no product, a fixed formula, the sales date a week ahead.
ItemInput newItemInput(const QDate& today);
// The item form's checks: an existing product, a formula that exists and is active when one is
// fixed, a quantity, a date not before the note's, and no other item of the note with the same
// product, formula and date ("Item repetido - Verifique"). exceptRow: the item being edited.
bool itemInputValid(common::Session& s, const OpenNote& note, const ItemInput& input,
                    int exceptRow);
// Adds the item (row 0) or changes item row, while the note is being edited.
bool saveNoteItem(common::Session& s, OpenNote& note, int row, const ItemInput& input);
// Removes an item, while the note is being edited.
bool deleteNoteItem(common::Session& s, OpenNote& note, int index);

// ---- The item options; index is the current item in note.items

// 1. Sends the note to production (state "3") and announces it.
Outcome sendNote(common::Session& s, OpenNote& note);

// 2. Production's committed date of an item: the checks before the date is asked, the date the
// field starts at, and the write.
bool canSetProductionDate(common::Session& s, const OpenNote& note, int index);
QDate productionDateDefault(const NoteItemRow& item, const QDate& today);
Outcome setProductionDate(common::Session& s, OpenNote& note, int index, const QDate& date);

// 3. Sends the committed dates: the items without state and with a date become "C" in one unit;
// an item committed after its sales date is marked late and gets production's renegotiation
// request for that date. Then the dates notice, and one renegotiation notice per late item.
Outcome sendProductionDates(common::Session& s, OpenNote& note);

// 4. A change request of an item: the checks before the form (including a request already sent),
// the form's checks, and the write (the request in state "1", replacing one not yet sent).
struct ChangeInput {
    QString product;
    QString formula;
    double quantity = 0;
};
bool canRequestChange(common::Session& s, const OpenNote& note, int index);
bool changeInputValid(common::Session& s, const OpenNote& note, int index,
                      const ChangeInput& input);
Outcome requestChange(common::Session& s, OpenNote& note, int index, const ChangeInput& input);
// 5. Removes the item's pending request.
Outcome deleteChange(common::Session& s, OpenNote& note, int index);
// 6. Sends the note's entered requests to production.
Outcome sendChanges(common::Session& s, OpenNote& note);
// 7. Applies the sent requests to their items in one unit: a change to 0 suspends its item, a
// note left with nothing but suspended items becomes "6", else the completion check runs.
Outcome applyChanges(common::Session& s, OpenNote& note);

// 8. Quality control confirms the note's formulas; then the items whose product has no current
// formula, or another one, are offered (formulaMismatches) to make theirs current.
Outcome confirmFormulas(common::Session& s, OpenNote& note);
struct FormulaMismatch {
    QString product;
    QString productName;
    QString formula;
    QString formulaName;
    QString current; // empty: no current formula
    QString currentName;
};
std::vector<FormulaMismatch> formulaMismatches(common::Session& s, int note);
// Makes formula the current one of the product, in one statement.
bool setCurrentFormula(common::Session& s, const QString& product, const QString& formula);

// 9. Changes an item's formula while the formulas are not confirmed.
bool canChangeItemFormula(common::Session& s, const OpenNote& note, int index);
Outcome changeItemFormula(common::Session& s, OpenNote& note, int index, const QString& formula);

// 10 to 15. Declaring an item fulfilled: one side asks, the other confirms (the item becomes "3",
// delivered as asked, and the note "5" when nothing else is pending), the asking side withdraws.
enum class Fulfil { Ask, Confirm, Withdraw };
Outcome fulfilStep(common::Session& s, OpenNote& note, int index, Side side, Fulfil step);

// 16 to 19. Renegotiating an item's date. Ask needs the date (asked after canRenegotiate).
enum class Renegotiation { Ask, Withdraw, Accept, Message };
bool canRenegotiate(common::Session& s, const OpenNote& note, int index, Side side,
                    Renegotiation step);
QDate renegotiationDateDefault(const NoteItemRow& item, const QDate& today);
Outcome renegotiate(common::Session& s, OpenNote& note, int index, Side side,
                    Renegotiation step, const QDate& date = QDate());

// 20. A free message about the note to sales and production.
Outcome messageNote(common::Session& s, OpenNote& note);

// 21. The transfers assigned to an item.
struct ItemAssignment {
    int transfer = 0;
    QDate date;
    QString user;
    double quantity = 0;
};
std::optional<std::vector<ItemAssignment>> itemAssignments(common::Session& s,
                                                            const NoteItemRow& item);

} // namespace production

namespace production {

// One line of the requirement view of a product.
struct RequirementLine {
    QString type; // "P" sub-product, "I" input
    QString code;
    QString formula;
    QString name;
    QString unit;
    double quantity = 0;
    int level = 0; // 0: an item of the product's own formula
};
// VERINSUMOS' lines: the formula of the product for the quantity, sub-products before inputs and
// each by code, a sub-product followed at once by its own formula's lines; activities are left
// out. Summarised, a line already listed (type, code, formula) takes the quantity instead of a new
// line. Nothing after the server's error was shown.
// The formulas of a product (code and description) by code, for the formula pick list.
std::optional<std::vector<std::pair<QString, QString>>> productFormulas(common::Session& s,
                                                                        const QString& product);

std::optional<std::vector<RequirementLine>> requirementLines(common::Session& s,
                                                             const QString& product,
                                                             const QString& formula,
                                                             double quantity, bool summarised);

} // namespace production
