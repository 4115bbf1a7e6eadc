/*
 * Looks up an input's description, the names of the currencies, and an input's cost-change log and
 * monthly snapshot costs, each with one statement. None of these readers shows an error: a failed
 * statement gives an empty result. Codes are trimmed before they are quoted.
 */
#include "products/services/costs.h"

#include "common/services/data_source.h"
#include "common/sql/sql.h"

namespace products {

using sql::Sql;

// Gives an empty string when the statement fails; the description is trimmed.
QString inputDescription(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("select desc_prod from ")
                               << common::origin(s, QStringLiteral("prodcmp"))
                               << " where codi_prod=" << sql::text(code.trimmed()));
    return r.errorFlag() ? QString() : r.value(1).trimmed();
}

// Maps currency code to name from the rows of tipo_tabla '2'. When a code appears twice, the later
// row replaces the earlier one.
QHash<qint64, QString> currencyNames(common::Session& s) {
    QHash<qint64, QString> names;
    sql::Result r = s.db().run("select codigo_tab, nombre_tab from tablas where tipo_tabla='2'");
    for (; !r.errorFlag() && !r.end(); r.skip())
        names.insert(r.value(1).toInt(), r.value(2).trimmed());
    return names;
}

// Gives at most 1000 entries, oldest first by n_registro.
std::vector<CostLogEntry> costLog(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(
        Sql("select n_registro, usuario, fecha, hora, cod_metodo, moneda_old, moneda_new, "
            "costo_old, costo_new, observ from prodcmp_log_costos where cod_insumo=")
        << sql::text(code.trimmed()) << " order by n_registro limit 1000");
    std::vector<CostLogEntry> entries;
    for (; !r.errorFlag() && !r.end(); r.skip())
        entries.push_back({r.value(1).toInt(), r.value(2).trimmed(), r.value(3).toDate(),
                           r.value(4).trimmed(), r.value(5).trimmed(), r.value(6).toInt(),
                           r.value(7).toInt(), r.value(8).toDouble(), r.value(9).toDouble(),
                           r.value(10).trimmed()});
    return entries;
}

// codi_mes is "MMYYYY", so sorting by the year part and then the month part puts the newest period
// first: month 01 of a later year comes before month 12 of an earlier year. At most 30 rows are
// returned.
std::vector<MonthlyCost> monthlyCosts(common::Session& s, const QString& code) {
    sql::Result r = s.db().run(Sql("SELECT codi_mes, costo, moneda FROM formulas_bak_ins WHERE "
                                   "codi_insumo=")
                               << sql::text(code.trimmed())
                               << " ORDER BY RIGHT(codi_mes,4) desc, LEFT(codi_mes,2) desc "
                                  "limit 30");
    std::vector<MonthlyCost> costs;
    for (; !r.errorFlag() && !r.end(); r.skip())
        costs.push_back({r.value(1).trimmed(), r.value(2).toDouble(), r.value(3).toInt()});
    return costs;
}

} // namespace products
