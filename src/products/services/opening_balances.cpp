/*
 * Writes opening stock movements so that each key's movements in each warehouse add up to its
 * recorded balance, and can read them back. It works on products (prodvtas keys with their
 * formula) or on inputs (prodcmp codes). One insert-select does the work inside a transaction, and
 * the read-back uses the insert's first id and row count.
 */
#include "products/services/opening_balances.h"

#include "common/services/data_source.h"
#include "common/sql/transaction.h"

#include <algorithm>
#include <tuple>

namespace products {

using sql::Sql;

int openingBalances(common::Session& s, StockItem item, std::vector<OpeningMovement>* inserted) {
    sql::Connection& db = s.db();
    const bool product = item == StockItem::Product;
    const Sql type = product ? Sql("'P'") : Sql("'I'");
    // Inputs have no formula: their movements are written with three blanks.
    const Sql formula = product ? Sql("x.codi_form") : Sql("'   '");
    int count = -1;
    std::vector<OpeningMovement> rows;
    // Balances and movement sums of every key in every warehouse side by side; an opening
    // movement for each difference.
    const bool ok = sql::inTransaction(db, [&] {
        // Each movement is document 99999999 dated 19800101, with quantity balance minus
        // movements. Example: warehouse 2 holds 10 of a key whose movements sum to 7, so an
        // opening movement of 3 is written. Keys already equal get none, and warehouses or keys
        // missing from their tables are skipped.
        Sql q("insert into mov_stock (nume_doc, fecha_doc, tipo_prd, codi_prod, codi_form, "
              "cantidad, numero_bod) select 99999999, '19800101', ");
        q << type << ", x.codi_prod, " << formula << ", sum(x.bal) - sum(x.mov), x.numero_bod from ("
          << " select numero_bod, codi_prod, codi_form, stock as bal, 0 as mov from stock_bodegas"
          << " where tipo_prd=" << type << " union all"
          << " select numero_bod, codi_prod, codi_form, 0, cantidad from mov_stock where tipo_prd="
          << type << ") as x where x.numero_bod in (select numero_bod from bodegas) and ";
        if (product)
            q << "(x.codi_prod, x.codi_form) in (select codi_prod, codi_form from "
              << common::origin(s, QStringLiteral("prodvtas")) << ")";
        else
            q << "x.codi_prod in (select codi_prod from "
              << common::origin(s, QStringLiteral("prodcmp")) << ")";
        q << " group by x.numero_bod, x.codi_prod";
        if (product) q << ", x.codi_form";
        q << " having sum(x.bal) <> sum(x.mov)";
        if (db.run(q).errorFlag()) return false;
        count = static_cast<int>(db.affectedRows());
        // Without a list to fill, or when nothing was written, the count alone is the answer.
        if (!inserted || count == 0) return true;
        // The rows just written: the first opening movements from the first key made.
        const qint64 first = static_cast<qint64>(db.lastInsertId());
        sql::Result r = db.run(Sql("select numero_bod, codi_prod, codi_form, cantidad from "
                                   "mov_stock where n_registro>=")
                               << first << " and nume_doc=99999999 and tipo_prd=" << type
                               << " order by n_registro limit " << count);
        if (r.errorFlag()) return false;
        rows.clear();
        for (; !r.end(); r.skip())
            rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).trimmed(),
                            r.value(3).toString().leftJustified(3), r.value(4).toDouble()});
        std::sort(rows.begin(), rows.end(), [](const OpeningMovement& a, const OpeningMovement& b) {
            return std::tie(a.warehouse, a.code, a.formula) <
                   std::tie(b.warehouse, b.code, b.formula);
        });
        return true;
    });
    if (!ok) {
        s.ui().alert(QStringLiteral("Error:;") + db.errorText());
        // On failure the answer is -1, and the caller's list is left as it was.
        return -1;
    }
    if (inserted) *inserted = std::move(rows);
    return count;
}

} // namespace products
