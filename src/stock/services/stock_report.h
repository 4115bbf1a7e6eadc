#pragma once

#include "common/sql/session.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The read-only views of the ledger: the stock report (items, their balance per warehouse and
// their movements with a running balance) and the movement log of all items.
namespace stock {

// Which items a search takes: "TODOS", "Insumos" or "Producto".
enum class ItemKind { All, Inputs, Products };

// The most items the report lists; reaching it is worth a warning.
inline constexpr int kReportLimit = 5000;

struct ReportFilter {
    ItemKind kind = ItemKind::All;
    bool withStockOnly = true;
    QString words; // every blank-separated word must appear in the description
    QString code;
    QString formula;   // any formula leaves inputs out
    int warehouse = 0; // 0: all
};

struct ReportItem {
    Item item;
    QString typeName; // "Producto", "Insumo"
    QString description;
    QString unit;
    double stock = 0;
    double lastCost = 0;  // in local currency; 0 without costs
    double totalCost = 0; // lastCost times stock
};

// The items of the report, descriptions beginning with the words first, at most kReportLimit.
// Activities (inputs whose code begins with "9") are never stocked and never listed. Without
// costs they are not read at all. ok false when the statement failed.
std::vector<ReportItem> reportItems(common::Session& s, const ReportFilter& filter, bool withCosts,
                                    bool* ok = nullptr);

struct ItemWarehouseBalance {
    int warehouse = 0;
    QString name;
    double stock = 0;
};
// The item's balance in every active warehouse: non-zero balances first, largest first, then by
// number.
std::vector<ItemWarehouseBalance> itemWarehouses(common::Session& s, const Item& item);

enum class LogOrder { DocumentDate, RecordedAt }; // "Fecha Documento", "Fecha y Hora Real"

struct ItemMovement {
    QDate date;
    QString recorded; // dd/mm/yyyy hh:mm
    QString user;
    QString warehouseName;
    QString docTypeName;
    qint64 docNumber = 0;
    double in = 0;
    double out = 0;
    QString counterparty; // customer, supplier or the other warehouse
    double balance = 0;   // running balance after this movement
};

struct ItemMovements {
    double previous = 0; // the balance before the period
    std::vector<ItemMovement> rows;
    bool ok = true;
};
// The item's movements in the period (warehouse 0: all) with the running balance that starts at
// the balance before the period.
ItemMovements itemMovements(common::Session& s, const Item& item, int warehouse, QDate from,
                            QDate to, LogOrder order);

// A name and its key, for the filter lists.
struct Choice {
    QString name;
    QString key;
};
// The active warehouses by name (key: the number).
std::vector<Choice> activeWarehouses(common::Session& s);
// The active users by name (key: the login).
std::vector<Choice> activeUsers(common::Session& s);

// The document-type groups of the log's "Movim" filter, "TODOS" first (no types: every one).
QStringList movementGroups();
QStringList movementGroupTypes(const QString& group);

struct LogFilter {
    ItemKind kind = ItemKind::All;
    QString group; // one of movementGroups(); empty or "TODOS": all
    QString words;
    QString code;
    QString formula;
    int warehouse = 0;
    QDate from;
    QDate to;
    QString user; // empty: all
};

struct LogRow {
    qint64 record = 0; // n_registro
    QString recorded;  // dd/mm/yyyy hh:mm
    QString user;
    int warehouse = 0;
    QString warehouseName;
    QString docTypeName;
    QDate date;
    qint64 docNumber = 0;
    QString remark;
    double in = 0;
    double out = 0;
    QString counterparty;
    Item item;
    QString description;
    double currentStock = 0; // the item's balance now in the movement's warehouse
};

// The movement log of one window. search() lists what the filter selects; refresh() then gives
// only the movements that the same search would list now and that were not received before.
// Keys are given out when a row is written but become visible when its unit of work commits,
// so a row can appear after one with a higher key: a refresh looks back kLookBack keys below
// the highest received and leaves out what it already has, rather than trusting a maximum.
class MovementLog {
public:
    // A new search: forgets what was received. ok false when the statement failed.
    std::vector<LogRow> search(common::Session& s, const LogFilter& filter, bool* ok = nullptr);
    static constexpr qint64 kLookBack = 1000;
    // The movements of the last search's filter that arrived since. One statement.
    std::vector<LogRow> refresh(common::Session& s, bool* ok = nullptr);

private:
    std::vector<LogRow> run(common::Session& s, bool* ok);

    LogFilter m_filter;
    qint64 m_highest = 0;    // the highest key received
    QSet<qint64> m_received; // the keys received within kLookBack of the highest
};

} // namespace stock
