#pragma once

#include "common/sql/session.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QString>
#include <vector>

namespace stock {

// Balances per warehouse and item (stock_bodegas) and the movement ledger (mov_stock).

// The balance; 0 when the item never moved there, and 0 after "ERROR: No se puede encontrar
// stock de producto" on a server error. With warn, "Stock insuficiente..." when needed exceeds it.
double STOCK(common::Session& s, int warehouse, const Item& item, double needed = 0,
             bool warn = false);

// Whether the balance row exists.
bool EXISTE_STOCK(common::Session& s, int warehouse, const Item& item, bool warn = false);

// Adds a signed quantity to a balance, creating the row on the first change. One statement:
// simultaneous first changes of the same item end in one row holding both. Writes no movement.
bool SUMA_STOCK(common::Session& s, int warehouse, const Item& item, double quantity);

// The same on the balance table of another company; the schema comes from sistemas.empresas
// when not given.
bool SUMARSTOCKEMPRESA(common::Session& s, const QString& company, const QString& schema,
                       int warehouse, const Item& item, double quantity);
double STOCK_PRODUCTOEMPRESA(common::Session& s, const QString& company, const QString& schema,
                             int warehouse, const Item& item);

// Whether a transfer still being edited carries the item (for a product with a formula: of the
// same formula, or with Formula::Other, of another formula).
enum class Formula { Same, Other };
bool EXISTEN_TRANSF_PEND(common::Session& s, const Item& item, Formula which = Formula::Same);

// One change of one balance and the movement row that records it.
struct StockChange {
    int warehouse = 0;
    Item item;
    double quantity = 0; // signed: positive enters the warehouse
    QString docType;     // tipo_doc
    qint64 docNumber = 0;
    QDate docDate;
    int relatedWarehouse = 0; // bodega_rel
    bool annulled = false;    // l_anular
    QString remark;           // observ
};

// Records the changes of one document: every balance change and every movement row in one
// transaction, so a failure or a lost connection leaves none of them. Deadlocks and lock waits
// are retried a few times; a change that still fails shows "ERROR: No se puede actualizar
// registro de stock" and nothing is written. The movement rows carry the session's login.
bool recordStockChanges(common::Session& s, const std::vector<StockChange>& changes);

// The same inside a unit of work the caller already opened (a document that writes its own rows
// beside the stock changes): no transaction of its own, no message; false on the first failure.
bool writeStockChanges(common::Session& s, const std::vector<StockChange>& changes);

// An item's balance in one warehouse, by the warehouse's name.
struct WarehouseBalance {
    QString warehouse;
    double balance = 0;
    int number = 0;
};
// How the balances of an item are ordered: the warehouses of order notes first, then those of
// vouchers; or those with stock first, largest first, then by number.
enum class BalanceOrder { Serving, Largest };
// The item's balance in every active warehouse (0 where it never moved); with onlyNonZero only
// where it is not 0. None without a code (no statement then) or when the balances cannot be read.
std::vector<WarehouseBalance> warehouseBalances(common::Session& s, const Item& item,
                                                bool onlyNonZero = false,
                                                BalanceOrder order = BalanceOrder::Serving);

// A warehouse and item whose balance differs from the sum of its movements.
struct LedgerDifference {
    int warehouse = 0;
    QString type;
    QString code;
    QString formula;
    double balance = 0;
    double movements = 0;
};

// Every difference between balances and movements in the connection's schema (one query).
// ok is false when the query failed.
std::vector<LedgerDifference> checkLedger(common::Session& s, bool* ok = nullptr);

} // namespace stock

class QTextStream;

namespace stock {

// Writes one line per difference on out and ends with "N differences"; returns N. Returns -1
// when the ledger could not be read, and says why on err.
int printLedgerCheck(common::Session& s, QTextStream& out, QTextStream& err);

} // namespace stock
