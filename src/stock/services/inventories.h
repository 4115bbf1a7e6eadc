#pragma once

#include "common/sql/session.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Inventories: one count of the products or the inputs of one warehouse. Creating one freezes the
// balances as its reference; counts are entered one by one or read from a counted sheet; the
// processing turns every difference between count and reference into an "A" movement.
namespace stock {

// Open an inventory and enter counts.
inline constexpr char kCountPermission[] = "acc_ver_toma_inventario";
// Create, cancel, process, copy, write its sheet, and see the system quantities.
inline constexpr char kInventoryPermission[] = "acc_add_toma_inventario";
// How many inventories the list shows.
inline constexpr int kInventoryListLimit = 300;
// The document type of the movements a processing writes.
inline constexpr char kInventoryDocType[] = "A";

// The state names as the list shows them ("Pendiente ", "Confirmado", "Anulado   ",
// "Desconocido").
QString inventoryStateName(const QString& state);

struct InventoryHeader {
    qint64 number = 0;
    int warehouse = 0;
    QString warehouseName;
    QString user;
    QString type; // "P" or "I"
    QString state;
    QDate closing;
    QString hour; // "hh:mm" of the creation
    bool pending() const { return state == QLatin1String("1"); }
    bool products() const { return type == QLatin1String("P"); }
};

// The last inventories, newest first; with a period ("mmyyyy") only those generated for it.
// ok false after "Error:" and the server's text.
std::vector<InventoryHeader> listInventories(common::Session& s, const QString& period = {},
                                             bool* ok = nullptr);
std::optional<InventoryHeader> inventoryHeader(common::Session& s, qint64 number);

struct NewInventory {
    int warehouse = 0;
    QString type = QStringLiteral("P");
    std::optional<QDate> closing; // a deferred inventory: the reference as it stood that day
};

// Creates a pending inventory and its reference rows as one unit of work: for an immediate one
// every non-zero balance, for a deferred one each balance less the movements dated after the
// closing date, where that is not zero. The new number, or 0 after an alert with the server's
// text (nothing is then left behind).
qint64 createInventory(common::Session& s, const NewInventory& what);

// One row of the count screen.
struct InventoryItem {
    QString code;
    QString formula;
    QString description;
    QString unit;
    double system = 0; // 0 for a user who may not see the reference
    double counted = 0;
    double cost = 0;
    int account = 0;
    double weight = 0;
    double difference() const { return counted - system; }
};

enum class ItemsMode {
    All,       // a pending inventory: every item of the catalogue, counted or not
    WithStock, // only items with a reference or a count (counts cannot be changed)
};

// The rows of the count screen. For a user without the right to see the reference of the
// inventory's warehouse the reference never leaves the server (the rows carry 0, seeSystem is
// false). Input costs are the cost text read as a number times the latest rate of the
// input's currency; an input whose currency has no rate is valued at 0 and named in unvalued.
struct InventoryItems {
    bool ok = false;
    bool seeSystem = false;
    std::vector<InventoryItem> rows;
    QStringList unvalued;
};
InventoryItems loadInventoryItems(common::Session& s, const InventoryHeader& header,
                                  ItemsMode mode);

// Whether the session may see the reference of the inventory's warehouse (no message).
bool maySeeSystem(common::Session& s, const InventoryHeader& header);

// Stores a count: one upsert on the item's row of a pending inventory (the reference is kept);
// a count of 0 on a row without reference leaves no row. False when the inventory is no longer
// pending ("Inventario debe estar en estado Pendiente") or after "Error:" and the server's text.
bool saveCount(common::Session& s, const InventoryHeader& header, const QString& code,
               const QString& formula, double counted);

// Cancel, copy and processing need the right to create inventories in the warehouse ("Acceso no
// permitido para esta bodega" otherwise).
// Cancels a pending inventory: state "3" and its rows gone, in one unit of work.
bool cancelInventory(common::Session& s, const InventoryHeader& header);
// Every row of a pending inventory takes its reference as count; rows without reference go.
bool copySystemToCounted(common::Session& s, const InventoryHeader& header);

// Processes a pending inventory in one unit of work that first takes it from "1" to "2": every
// difference between the stored count and the stored reference becomes a balance change and an
// "A" movement dated at the closing date. Counts stored before it began are all taken; a second
// processing finds the inventory confirmed and writes nothing. false with the reason shown.
struct ProcessOutcome {
    bool done = false;
    int movements = 0;
};
ProcessOutcome processInventory(common::Session& s, const InventoryHeader& header);

// Whether the item moved in the inventory's warehouse and type no earlier than 90 days before its
// closing date. False after an alert when the server fails.
bool TIENEMOV(common::Session& s, const InventoryHeader& header, const QString& code,
              const QString& formula);
// The items among those given that moved so (one statement); the keys are code + formula.
QSet<QString> itemsWithRecentMovements(common::Session& s, const InventoryHeader& header,
                                       bool* ok = nullptr);

// BUSCAPALABRAS: whether the upper-cased text holds every upper-cased word of the list.
bool BUSCAPALABRAS(const QString& text, const QStringList& words);

// One record of a counted sheet, as read.
struct CountedRecord {
    QString company; // three digits
    int warehouse = 0;
    QString type;
    QString code;
    QString formula;
    double counted = 0;
    QDate closing;
};
// Reads a counted sheet's text (quotes already removed): one record per line, fields separated
// by ";". Records with fewer than 8 fields are skipped; firstWrongWidth is the 1-based number of
// the first non-empty record whose field count is not 8 (0 when none); read counts the records.
struct CountedSheet {
    std::vector<CountedRecord> records;
    int read = 0;
    int firstWrongWidth = 0;
};
CountedSheet parseCountedSheet(const QString& text);

// Reads the counted sheet file into a pending inventory (needs the right to count in the
// warehouse; asks "Confirma actualizar inventario
// seleccionado ?"). The file is never changed: its double quotes are removed in memory. Records
// of the inventory's company, warehouse, type and closing date set the count of their item, or
// add it with the current balance as reference; all of it one unit of work. Shows "Se han leido
// N registros   /  Se han actualizado M items de inventario". The number of items updated, or
// -1 when nothing was done.
int importCountedSheet(common::Session& s, const InventoryHeader& header, const QString& path);

} // namespace stock
