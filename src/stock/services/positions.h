#pragma once

#include "common/sql/session.h"
#include "stock/ledger/item.h"
#include "stock/services/stock_report.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Where items lie inside the warehouses that record positions: one or two letters and a number
// (A12, AB3), with a log of every position added or removed and a remark per position.
namespace stock {

// The position code: the letters trimmed, upper-cased and padded with blanks to two, then the
// number without leading zeros ("B", 7 give "B 7"; "BC", 7 give "BC7"). Empty without letters
// or number.
QString positionCode(const QString& letters, int number);

// The position filter of the search.
enum class PositionMode {
    Any,      // "TODAS"
    None,     // "NINGUNA": items without any position
    Some,     // "ALGUNA": items with at least one
    Position, // a position of the filter warehouse
};

struct PositionFilter {
    ItemKind kind = ItemKind::All;
    bool withStockOnly = false;
    QString words;
    QString code;
    QString formula;
    int warehouse = 0; // 0: all
    PositionMode mode = PositionMode::Any;
    QString position; // with PositionMode::Position
};
inline constexpr int kPositionSearchLimit = 2000;

struct PositionItem {
    Item item;
    QString typeName; // "Producto", "Insumo"
    QString description;
    QString unit;
};
// Products, then inputs (never activities), descriptions beginning with the words first.
std::vector<PositionItem> searchPositionItems(common::Session& s, const PositionFilter& filter,
                                              bool* ok = nullptr);

// The positions in use in a warehouse.
QStringList warehousePositions(common::Session& s, int warehouse);

struct ItemPosition {
    int warehouse = 0;
    QString warehouseName;
    QString position;
};
std::vector<ItemPosition> itemPositions(common::Session& s, const Item& item);

struct PositionLogRow {
    QDateTime moment;
    QString user;
    bool added = true; // "A" (else "E")
    QString warehouseName;
    QString position;
};
std::vector<PositionLogRow> positionLog(common::Session& s, const Item& item);

// The remark of a position, and its save (at most kPositionRemarkWidth characters).
inline constexpr int kPositionRemarkWidth = 500;
QString positionRemark(common::Session& s, int warehouse, const QString& position);
bool savePositionRemark(common::Session& s, int warehouse, const QString& position,
                        const QString& remark);

struct PositionHolder {
    Item item;
    QString description;
};
// The other items in a position of a warehouse.
std::vector<PositionHolder> positionHolders(common::Session& s, const Item& item, int warehouse,
                                            const QString& position);

// Places an item in a position and logs it ("A"), in one unit of work. Refuses an item already
// there ("Ya existe posición"); false after a message on failure.
bool addPosition(common::Session& s, const Item& item, int warehouse, const QString& position);
// Takes an item out of a position and logs it ("E"), in one unit of work.
bool removePosition(common::Session& s, const Item& item, int warehouse, const QString& position);
// Moves an item from one position to another: the new row, the old row's removal and both log
// rows in one unit of work. Refuses a target it already holds ("Ya existe posición").
bool reassignPosition(common::Session& s, const Item& item, int fromWarehouse,
                      const QString& fromPosition, int toWarehouse, const QString& toPosition);

// The warehouses and whether they record positions ("Configuración de Bodegas").
struct PositionWarehouse {
    int number = 0;
    QString name;
    bool positions = false;
};
std::vector<PositionWarehouse> positionWarehouses(common::Session& s);
bool setWarehousePositions(common::Session& s, int warehouse, bool on);

} // namespace stock
