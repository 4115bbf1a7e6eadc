/*
 * Keeps warehouse balances in stock_bodegas and their movements in mov_stock, for the session's
 * schema or for another company's where one is named. Reads and writes key an item by warehouse,
 * type letter, trimmed code and, for products only, formula, through keyCondition and
 * balanceValues. Balances here change only by addition through an insert that adds on a duplicate
 * key, so a negative quantity subtracts. writeStockChanges sends both tables in batches,
 * recordStockChanges wraps that in a transaction, and checkLedger compares each balance with the
 * sum of its movements for printLedgerCheck.
 */
#include "stock/ledger/ledger.h"

#include "common/sql/statements.h"
#include "common/sql/transaction.h"

#include <algorithm>
#include <tuple>

namespace stock {

using sql::Sql;

namespace {

// "where numero_bod=... and tipo_prd=... and codi_prod=..." (+ the formula for products).
Sql keyCondition(int warehouse, const Item& item) {
    // An input's condition leaves codi_form out, so it matches its rows whatever formula they
    // hold.
    Sql q;
    q << "where numero_bod=" << warehouse << " and tipo_prd=" << sql::text(item.typeCode())
      << " and codi_prod=" << sql::text(item.storedCode());
    if (item.isProduct()) q << " and codi_form=" << sql::text(item.storedFormula());
    return q;
}

// One row of a balance upsert: (warehouse, type, code, formula, quantity).
Sql balanceValues(int warehouse, const Item& item, double quantity) {
    Sql q;
    // Inputs store an empty formula, since storedFormula drops theirs.
    q << "(" << warehouse << "," << sql::text(item.typeCode()) << ","
      << sql::text(item.storedCode()) << "," << sql::text(item.storedFormula()) << "," << quantity
      << ")";
    return q;
}

Sql balanceUpsert(const QString& table, const Sql& values) {
    Sql q;
    // When the key already exists, the row's quantity is added to the stored stock: a balance of
    // 10 and a quantity of -4 leave 6; several rows in one statement are each added in turn.
    q << "insert into " << sql::ident(table)
      << " (numero_bod, tipo_prd, codi_prod, codi_form, stock) values " << values
      << " on duplicate key update stock=stock+values(stock)";
    return q;
}

// The schema of another company: the one given, else sistemas.empresas.
QString companySchema(common::Session& s, const QString& company, const QString& schema) {
    // A given schema wins; otherwise sistemas.empresas maps the trimmed company code, and a failed
    // query or a missing row gives an empty name.
    QString name = schema.trimmed();
    if (!name.isEmpty()) return name;
    sql::Result r = s.db().run(Sql("select base_datos from sistemas.empresas where cod_empresa=")
                               << sql::text(company.trimmed()));
    if (r.errorFlag() || r.rowCount() == 0) return QString();
    return r.value(1).trimmed();
}

// Rows per multi-row insert: 2,500 changes go out as 1,000, 1,000 and 500 rows for the balances,
// and again for the movements.
constexpr int kRowsPerStatement = 1000;

} // namespace

double STOCK(common::Session& s, int warehouse, const Item& item, double needed, bool warn) {
    sql::Result r =
        s.db().run(Sql("select stock from stock_bodegas ") << keyCondition(warehouse, item));
    // A failed read returns 0 after its message, the same value a missing row gives.
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede encontrar stock de producto"));
        return 0;
    }
    const double balance = r.rowCount() > 0 ? r.value(1).toDouble() : 0.0;
    // The warning only compares; the balance is returned either way.
    if (warn && needed > balance) s.ui().msgBox(QStringLiteral("Stock insuficiente..."));
    return balance;
}

bool EXISTE_STOCK(common::Session& s, int warehouse, const Item& item, bool warn) {
    sql::Result r =
        s.db().run(Sql("select * from stock_bodegas ") << keyCondition(warehouse, item));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede conectar a registros de stock"));
        return false;
    }
    if (r.rowCount() == 0) {
        if (warn) s.ui().msgBox(QStringLiteral("Registro de Stock no existe"));
        return false;
    }
    return true;
}

bool SUMA_STOCK(common::Session& s, int warehouse, const Item& item, double quantity) {
    const Sql q =
        balanceUpsert(QStringLiteral("stock_bodegas"), balanceValues(warehouse, item, quantity));
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede actualizar registro de stock"));
        s.ui().alert(q.str());
        return false;
    }
    return true;
}

bool SUMARSTOCKEMPRESA(common::Session& s, const QString& company, const QString& schema,
                       int warehouse, const Item& item, double quantity) {
    const QString name = companySchema(s, company, schema);
    // The bare schema is checked before the table suffix is appended.
    if (!sql::isIdentifier(name)) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede conectar a registros de stock"));
        return false;
    }
    sql::Result r = s.db().run(balanceUpsert(name + QStringLiteral(".stock_bodegas"),
                                             balanceValues(warehouse, item, quantity)));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede actualizar registro de stock"));
        return false;
    }
    return true;
}

double STOCK_PRODUCTOEMPRESA(common::Session& s, const QString& company, const QString& schema,
                             int warehouse, const Item& item) {
    const QString name = companySchema(s, company, schema);
    // No schema gives 0 without a message, and so does a missing balance row.
    if (name.isEmpty()) return 0;
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select stock from ") << sql::ident(name + QStringLiteral(".stock_bodegas")) << " "
                                     << keyCondition(warehouse, item));
    // front().front() is the stock column of the first row.
    return rows.empty() ? 0.0 : rows.front().front().toDouble();
}

bool EXISTEN_TRANSF_PEND(common::Session& s, const Item& item, Formula which) {
    Sql q("select trfbodi.n_transfer from trfbodi "
          "inner join trfbodc on trfbodi.n_transfer=trfbodc.n_transfer where trfbodi.tipo_prd=");
    q << sql::text(item.typeCode()) << " and trfbodi.codi_prod=" << sql::text(item.storedCode());
    // Inputs and formula-less products match pending transfers of any formula; otherwise
    // Formula::Same takes the same formula and any other value takes the different ones.
    if (item.isProduct() && !item.storedFormula().isEmpty())
        q << " and trfbodi.codi_form" << (which == Formula::Same ? Sql("=") : Sql("<>"))
          << sql::text(item.storedFormula());
    // Only transfers whose header has c_estado '1' count, and a failed query answers false.
    q << " and trfbodc.c_estado='1' limit 1";
    sql::Result r = s.db().run(q);
    return !r.errorFlag() && r.rowCount() > 0;
}

bool writeStockChanges(common::Session& s, const std::vector<StockChange>& changes) {
    if (changes.empty()) return true;
    sql::Connection& db = s.db();

    // Balances in key order, so that two documents touching the same items lock them in the
    // same order.
    std::vector<const StockChange*> byKey;
    byKey.reserve(changes.size());
    for (const StockChange& c : changes)
        byKey.push_back(&c);
    auto key = [](const StockChange* c) {
        return std::make_tuple(c->warehouse, c->item.typeCode(), c->item.storedCode(),
                               c->item.storedFormula());
    };
    // A stable sort over pointers keeps changes with equal keys in document order and leaves the
    // changes themselves untouched for the movement rows below.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](const StockChange* a, const StockChange* b) { return key(a) < key(b); });
    for (size_t from = 0; from < byKey.size(); from += kRowsPerStatement) {
        Sql values;
        const size_t to = std::min(byKey.size(), from + kRowsPerStatement);
        for (size_t i = from; i < to; ++i) {
            const StockChange& c = *byKey[i];
            if (i > from) values << ",";
            values << balanceValues(c.warehouse, c.item, c.quantity);
        }
        // The first failing statement returns false, so later batches and all movement rows are
        // not sent.
        if (db.run(balanceUpsert(QStringLiteral("stock_bodegas"), values)).errorFlag())
            return false;
    }

    // Movement rows in document order.
    for (size_t from = 0; from < changes.size(); from += kRowsPerStatement) {
        Sql q("insert into mov_stock (tipo_doc, nume_doc, fecha_doc, rut_doc, tipo_prd, "
              "codi_prod, codi_form, cantidad, numero_bod, bodega_rel, l_anular, usuario, "
              "observ) values ");
        const size_t to = std::min(changes.size(), from + kRowsPerStatement);
        for (size_t i = from; i < to; ++i) {
            const StockChange& c = changes[i];
            if (i > from) q << ",";
            // rut_doc is written empty, and usuario is the session's user on every row.
            q << "(" << sql::text(c.docType) << "," << c.docNumber << "," << sql::date(c.docDate)
              << ",''," << sql::text(c.item.typeCode()) << "," << sql::text(c.item.storedCode())
              << "," << sql::text(c.item.storedFormula()) << "," << c.quantity << "," << c.warehouse
              << "," << c.relatedWarehouse << "," << sql::boolean(c.annulled) << ","
              << sql::text(s.user.codUsuario) << "," << sql::text(c.remark) << ")";
        }
        if (db.run(q).errorFlag()) return false;
    }
    return true;
}

bool recordStockChanges(common::Session& s, const std::vector<StockChange>& changes) {
    // The whole write runs in one sql::inTransaction call; a false from it gives the single
    // message here.
    if (sql::inTransaction(s.db(), [&] { return writeStockChanges(s, changes); })) return true;
    s.ui().msgBox(QStringLiteral("ERROR: No se puede actualizar registro de stock"));
    return false;
}

std::vector<WarehouseBalance> warehouseBalances(common::Session& s, const Item& item,
                                                bool onlyNonZero, BalanceOrder order) {
    // An empty code returns nothing without a query.
    if (item.storedCode().isEmpty()) return {};
    Sql q("select bodegas.nombre_bod, stock_bodegas.stock, bodegas.numero_bod from bodegas "
          "left join stock_bodegas "
          "on bodegas.numero_bod=stock_bodegas.numero_bod and stock_bodegas.tipo_prd=");
    q << sql::text(item.typeCode())
      << " and stock_bodegas.codi_prod=" << sql::text(item.storedCode());
    if (item.isProduct()) q << " and stock_bodegas.codi_form=" << sql::text(item.storedFormula());
    // A warehouse without a balance row has a null stock from the left join, and stock<>0 is not
    // true for it, so this filter drops it too.
    if (onlyNonZero)
        q << " where bodegas.l_activo and stock<>0";
    else
        q << " where bodegas.l_activo";
    // Serving puts warehouses flagged l_pedidos, then l_vales, first; the other order puts nonzero
    // balances first, largest first, then sorts by warehouse number.
    if (order == BalanceOrder::Serving)
        q << " order by bodegas.l_pedidos desc, bodegas.l_vales desc";
    else
        q << " order by ifnull(stock_bodegas.stock,0)<>0 desc, stock_bodegas.stock desc, "
             "bodegas.numero_bod";
    std::vector<WarehouseBalance> balances;
    sql::Result r = s.db().run(q);
    for (; !r.errorFlag() && !r.end(); r.skip())
        balances.push_back(
            {r.value(1).toString(), r.value(2).toDouble(), static_cast<int>(r.value(3).toInt())});
    return balances;
}

// Example: a balance of 10 against movements +12 and -5 groups to 10 and 7 and is listed; a key
// with movements but no balance row is compared with 0.
std::vector<LedgerDifference> checkLedger(common::Session& s, bool* ok) {
    // Balances and movement sums side by side; inputs are keyed without their formula.
    sql::Result r = s.db().run(
        "select numero_bod, tipo_prd, codi_prod, codi_form, sum(bal) as balance, "
        "sum(mov) as movements from ("
        " select numero_bod, tipo_prd, codi_prod, if(tipo_prd='I', '', codi_form) as codi_form,"
        " stock as bal, 0 as mov from stock_bodegas"
        " union all"
        " select numero_bod, tipo_prd, codi_prod, if(tipo_prd='I', '', codi_form),"
        " 0, cantidad from mov_stock) as ledger "
        "group by numero_bod, tipo_prd, codi_prod, codi_form "
        "having sum(bal) <> sum(mov) "
        "order by numero_bod, tipo_prd, codi_prod, codi_form");
    std::vector<LedgerDifference> out;
    // ok, when given, tells a failed query apart from an empty result, since both return an empty
    // list.
    if (ok) *ok = !r.errorFlag();
    if (r.errorFlag()) return out;
    while (!r.end()) {
        LedgerDifference d;
        d.warehouse = static_cast<int>(r.value(1).toInt());
        d.type = r.value(2).trimmed();
        d.code = r.value(3).trimmed();
        d.formula = r.value(4).trimmed();
        d.balance = r.value(5).toDouble();
        d.movements = r.value(6).toDouble();
        out.push_back(std::move(d));
        r.skip();
    }
    return out;
}

} // namespace stock

#include <QTextStream>

namespace stock {

int printLedgerCheck(common::Session& s, QTextStream& out, QTextStream& err) {
    bool ok = false;
    const auto diffs = checkLedger(s, &ok);
    if (!ok) {
        err << "cannot read the ledger: " << s.db().errorText() << Qt::endl;
        return -1;
    }
    for (const LedgerDifference& d : diffs)
        out << "warehouse " << d.warehouse << " " << d.type << " " << d.code
            << (d.formula.isEmpty() ? QString() : QLatin1Char('/') + d.formula) << ": balance "
            << sql::formatNumber(d.balance) << ", movements " << sql::formatNumber(d.movements)
            << Qt::endl;
    out << diffs.size() << " differences" << Qt::endl;
    // The count is what checkCompanyLedger turns into its exit code: 0 for none, above 0 for
    // differences, -1 for a failed read.
    return static_cast<int>(diffs.size());
}

} // namespace stock
