// Production programmes: the programme list, headers and items, the pending order-note items a
// programme is built from, and the inputs and activities a programme needs with their cost.
#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace production {

// A programme header as the list shows it.
struct Programme {
    int number = 0;
    QString description;
    QDate issued;
    QDate start;
    QDate end;
    QString user;
    QString state;
};

// The state's name: "Pendiente      ", "Confirmado     ", "Anulado        " or "Desconocido....".
QString programmeStateName(const QString& state);

// Which programmes the list loads: the newest limit (0: all) of them, only those numbered up to
// atMost (0: any), only pending ones.
struct ProgrammeQuery {
    int limit = 100;
    int atMost = 0;
    bool pendingOnly = false;
};

// The programmes, highest number first. One statement; nothing after "Error:" + the server's text.
std::optional<std::vector<Programme>> loadProgrammes(common::Session& s, const ProgrammeQuery& q);

// The header fields a user enters.
struct ProgrammeHeader {
    QString description;
    QDate start;
    QDate end;
};

// The first problem of a header ("Detalle" empty, a date missing, the end before the start), or
// an empty text.
QString headerProblem(const ProgrammeHeader& h);

// Saves a header: a new programme (number 0) takes the server's date, state "1" and the number of
// its own insert; an existing one gets its description, dates and user. The number, or 0 after
// the alert "Error:;" + the server's text.
int saveProgramme(common::Session& s, int number, const ProgrammeHeader& h);

// An item of a programme, identified by its row key.
struct ProgrammeItem {
    qint64 row = 0;
    int programme = 0;
    QString code;
    QString formula;
    QString name; // of the product and formula
    QString unit;
    qint64 quantity = 0;
    qint64 produced = 0;
    int note = 0;
    bool marked = false;
};

// The items of a programme in the order stored. One statement; nothing after "Error:" + text.
std::optional<std::vector<ProgrammeItem>> loadProgrammeItems(common::Session& s, int programme);

// Marks or unmarks one item; false after the alert "Error:;" + the server's text.
bool markProgrammeItem(common::Session& s, qint64 row, bool marked);
// Deletes one item; false after the alert.
bool deleteProgrammeItem(common::Session& s, qint64 row);

// An item as the item form enters it.
struct ItemEntry {
    QString code;
    QString formula;
    qint64 quantity = 0;
    qint64 produced = 0;
};

// Adds (row 0) or changes one item of a programme after checking it: the product exists
// ("Producto no existe"), the formula exists ("Fórmula no existe") and is active ("Producto
// inactivo"), no other item of the programme has the same product and formula ("Item repetido -
// Verifique"), the quantity is not zero ("Cantidad no puede ser cero") and the produced quantity
// lies between 0 and it ("Producido debe estar entre 0 y la cantidad"). The problem is shown
// with MSG; a server error with the alert. False when nothing was written.
bool saveProgrammeItem(common::Session& s, int programme, qint64 row, const ItemEntry& e);

// An open item of an order note that production has received.
struct PendingItem {
    qint64 noteRow = 0; // the note item's row key
    int note = 0;
    QString code;
    QString formula;
    QString name;
    QString unit;
    qint64 pending = 0; // requested minus delivered to production, rounded to a whole number
    QDate due;          // the renegotiated date when there is one, else the committed date
    QDate sales;
    int programme = 0;
    bool marked = false;
};

// Every open, not suspended item of the notes that left state "1", by due date (none first) and
// description. One statement; nothing after "Error:" + the server's text.
std::optional<std::vector<PendingItem>> loadPendingItems(common::Session& s);

// The orders of the pending-items view.
enum class PendingOrder { Description, DueDate, Programme, Marked };
// The next order after F5: description, due date, programme, marked only, description...
PendingOrder nextPendingOrder(PendingOrder o);
// The rows of an order (indexes into items): by upper-cased description; by due date (none
// first); by programme number, highest first; the marked rows only, by due date.
std::vector<int> pendingRows(const std::vector<PendingItem>& items, PendingOrder o);

// A programme built from pending items.
struct NewProgramme {
    int number = 0;
    int items = 0;
    // The items already in another programme ("Pedido 12 LAD000001/001 programa 4"); when any
    // was found and moving was not allowed, nothing was written and number is 0.
    QStringList alreadyProgrammed;
};

// Creates a programme from pending items in one unit of work: the header, one item per pending
// item with its pending quantity, and the programme number on the note items. A note item that
// already belongs to another programme is moved only with moveProgrammed; otherwise nothing is
// written and they are listed. Nothing after the alert "Error:;" + the server's text.
std::optional<NewProgramme> createProgramme(common::Session& s, const ProgrammeHeader& h,
                                            const std::vector<PendingItem>& marked,
                                            bool moveProgrammed);

// Which items, which quantity and which elements a requirement view uses.
enum class ItemScope { Current, All, Marked, Unmarked };
enum class QuantityBasis { Programmed, Produced, Balance };
enum class ElementKind { All, InputsOnly, ActivitiesOnly };

// One element of a requirement view: its total consumption and unit cost.
struct RequirementElement {
    QString type;
    QString code;
    QString formula;
    QString name;
    QString unit;
    double consumption = 0; // 3 decimals
    double cost = 0;        // of one unit, 2 decimals
    // The line's total as shown: consumption times cost, to a whole number.
    qint64 total() const;
};

struct RequirementView {
    std::vector<RequirementElement> elements; // by type, code and formula
    qint64 total = 0;                         // the sum of the lines' totals
    QStringList cycles; // products whose formula contains themselves (not followed)
};

// The inputs and activities the items need for the chosen quantity: their formulas read
// together level by level, the currency rates once; each element once with its quantities added.
// current is the index of the current item. Nothing after "Error:" + the server's text.
std::optional<RequirementView> programmeRequirements(common::Session& s,
                                                     const std::vector<ProgrammeItem>& items,
                                                     int current, ItemScope scope,
                                                     QuantityBasis basis, ElementKind kind);

} // namespace production
