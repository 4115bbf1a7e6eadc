/*
 * Keeps the per-product consumption configuration in cfg_consumo and computes consumption from it.
 * Warehouse and adjustment-type settings are stored as comma-separated texts. Those texts are
 * validated by warehouseList and adjustmentTypeList when saved, and parsed again by the same
 * functions when consumption is calculated. saveConsumptionConfig upserts the company's own row
 * and, for replenishment-group companies, copies only the planning figures into each group schema.
 * orderDeliveries gathers the last purchase orders and their receipt dates, from one company or
 * the union of the group, so callers can derive lead times with leadDays and averageDays.
 * CALCULOCONSUMO reads the configuration and sums up to three sources (transfers, vouchers and
 * adjustments) in total and, optionally, per month.
 */
#include "products/services/replenishment.h"

#include "common/core/decimal.h"
#include "common/core/text.h"
#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/sql/connection.h"
#include "common/sql/transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace products {

using sql::Sql;

namespace {

// Shown by saveConsumptionConfig for any badly formed warehouse list, and also for a badly formed
// adjustment-type list.
const QString kOnlyNumbers = QStringLiteral("Ingrese sólo números separados por una coma");

// The items of a comma-separated list, blanks around each left out; none for a blank text.
std::optional<QStringList> items(const QString& text, const QRegularExpression& item) {
    // A blank text gives an empty list, not a failure. A single part that does not match fails the
    // whole text. For example, "1, 2 ,3" gives 1, 2 and 3, while "1,,2" fails on its empty middle
    // part.
    QStringList out;
    if (text.trimmed().isEmpty()) return out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto m = item.match(part.trimmed());
        if (!m.hasMatch()) return std::nullopt;
        out << m.captured(1);
    }
    return out;
}

// "(1,2,3)" from numbers the program parsed itself.
Sql inList(const std::vector<int>& numbers) {
    Sql q("(");
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) q << ",";
        q << numbers[i];
    }
    return q << ")";
}

// Each code is quoted through sql::text, because adjustment types are text codes.
Sql inList(const QStringList& codes) {
    Sql q("(");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i > 0) q << ",";
        q << sql::text(codes[i]);
    }
    return q << ")";
}

} // namespace

std::optional<std::vector<int>> warehouseList(const QString& text) {
    // At most nine digits, so toInt below cannot overflow an int. A leading sign or a decimal
    // point is rejected.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,9})$"));
    const auto parts = items(text, number);
    if (!parts) return std::nullopt;
    std::vector<int> out;
    for (const QString& p : *parts)
        out.push_back(p.toInt());
    return out;
}

std::optional<QStringList> adjustmentTypeList(const QString& text) {
    // Each type must be written in double quotes with one to three letters or digits, e.g.
    // "AJ","1"; the quotes are stripped in the result.
    static const QRegularExpression code(QStringLiteral("^\"([A-Za-z0-9]{1,3})\"$"));
    return items(text, code);
}

// The inverse of adjustmentTypeList: AJ and 1 become "AJ","1", which adjustmentTypeList accepts
// again.
QString adjustmentTypeText(const QStringList& codes) {
    QStringList quoted;
    for (const QString& c : codes)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

std::optional<ConsumptionConfig> readConsumptionConfig(common::Session& s, const QString& code,
                                                       bool* failed) {
    sql::Result r = s.db().run(
        Sql("select l_calcula_consumo, bodegas_stock, l_consumo_transfer, "
            "bodegas_origen_transfer, bodegas_destino_transfer, l_consumo_vales, bodegas_vales, "
            "l_consumo_ajustes, bodegas_ajustes, tipos_ajustes, tiempo_reposicion, "
            "stock_seguridad, criticidad, lote_de_compra, modo_calculo from cfg_consumo "
            "where codi_prod=")
        << sql::text(code));
    // failed is set even when the read works, so the caller can tell a failed read from a missing
    // row; both return nothing.
    if (failed) *failed = r.errorFlag();
    if (r.errorFlag()) {
        r.errorText();
        return std::nullopt;
    }
    // Exactly one row per product code is expected; zero rows means the product has no
    // configuration.
    if (r.rowCount() != 1) return std::nullopt;
    ConsumptionConfig c;
    c.calculate = r.value(1).toBool();
    c.stockWarehouses = r.value(2).trimmed();
    c.transfers = r.value(3).toBool();
    c.originWarehouses = r.value(4).trimmed();
    c.destinationWarehouses = r.value(5).trimmed();
    c.vouchers = r.value(6).toBool();
    c.voucherWarehouses = r.value(7).trimmed();
    c.adjustments = r.value(8).toBool();
    c.adjustmentWarehouses = r.value(9).trimmed();
    c.adjustmentTypes = r.value(10).trimmed();
    c.leadTime = r.value(11).toDouble();
    c.safetyStock = r.value(12).toDouble();
    c.criticality = r.value(13).trimmed();
    c.purchaseLot = r.value(14).toDouble();
    // Values are read by their 1-based position in the select list above.
    c.mode = int(r.value(15).toInt());
    return c;
}

std::vector<CodeName> criticalityLevels(common::Session& s) {
    std::vector<CodeName> out;
    sql::Result r = s.db().run("select codi_tabla, nombre_tab from tablas where tipo_tabla='B' "
                               "order by valor_tab");
    if (r.errorFlag()) r.errorText();
    // A failed read is not reported to the caller: the loop then yields whatever the result holds,
    // possibly an empty list.
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed()});
    return out;
}

std::optional<std::vector<CodeName>> adjustmentTypes(common::Session& s) {
    sql::Result r = s.db().run("select nombre_tab, codi_tabla from tablas where tipo_tabla='5' "
                               "order by nombre_tab");
    if (r.errorFlag()) {
        r.errorText();
        return std::nullopt;
    }
    std::vector<CodeName> out;
    for (; !r.end(); r.skip()) {
        const QString code = r.value(2).trimmed();
        bool number = false;
        const int n = code.toInt(&number);
        // Codes that parse as a nonzero integer are left out. Letter codes and codes that parse to
        // zero, such as "0", stay in the list.
        if (number && n != 0) continue;
        out.push_back({code, r.value(1).trimmed()});
    }
    return out;
}

std::optional<bool> inReplenishmentGroup(common::Session& s) {
    sql::Result r = s.db().run(
        Sql("select count(*) from sistemas.empresas where l_reposicion_grupal and cod_empresa=")
        << sql::text(s.user.codEmpresa));
    if (r.errorFlag()) {
        common::showFailure(s);
        return std::nullopt;
    }
    // Membership is decided by the current user's company code in sistemas.empresas.
    return r.value(1).toInt() > 0;
}

namespace {

// The planning figures every group company shares.
Sql planningColumns(const ConsumptionConfig& c) {
    Sql q;
    q << "tiempo_reposicion=" << c.leadTime << ", stock_seguridad=" << c.safetyStock
      << ", lote_de_compra=" << c.purchaseLot << ", criticidad=" << sql::text(c.criticality)
      << ", modo_calculo=" << c.mode;
    return q;
}

Sql configColumns(const ConsumptionConfig& c) {
    // Every configuration column. It is used twice in the upsert, once as the insert values and
    // once as the duplicate-key update, so both paths write the same values.
    Sql q;
    q << "l_calcula_consumo=" << sql::boolean(c.calculate)
      << ", bodegas_stock=" << sql::text(c.stockWarehouses.trimmed())
      << ", l_consumo_transfer=" << sql::boolean(c.transfers)
      << ", bodegas_origen_transfer=" << sql::text(c.originWarehouses.trimmed())
      << ", bodegas_destino_transfer=" << sql::text(c.destinationWarehouses.trimmed())
      << ", l_consumo_vales=" << sql::boolean(c.vouchers)
      << ", bodegas_vales=" << sql::text(c.voucherWarehouses.trimmed())
      << ", l_consumo_ajustes=" << sql::boolean(c.adjustments)
      << ", bodegas_ajustes=" << sql::text(c.adjustmentWarehouses.trimmed())
      << ", tipos_ajustes=" << sql::text(c.adjustmentTypes.trimmed()) << ", " << planningColumns(c);
    return q;
}

} // namespace

bool saveConsumptionConfig(common::Session& s, const QString& code, const ConsumptionConfig& c,
                           bool group) {
    // Every warehouse text must parse, though it may be blank. An empty list is stored and only
    // reported later, when CALCULOCONSUMO finds it empty.
    for (const QString* list : {&c.stockWarehouses, &c.originWarehouses, &c.destinationWarehouses,
                                &c.voucherWarehouses, &c.adjustmentWarehouses})
        if (!warehouseList(*list)) {
            s.ui().stopBox(kOnlyNumbers);
            return false;
        }
    if (!adjustmentTypeList(c.adjustmentTypes)) {
        s.ui().stopBox(kOnlyNumbers);
        return false;
    }
    if (c.criticality.isEmpty()) {
        s.ui().stopBox(QStringLiteral("Falta nivel de criticidad"));
        return false;
    }
    if (!common::valuesFit(
            s, QStringLiteral("cfg_consumo"),
            {{QStringLiteral("bodegas_stock"), QStringLiteral("Stock"),
              c.stockWarehouses.trimmed()},
             {QStringLiteral("bodegas_origen_transfer"), QStringLiteral("Bodegas de Origen"),
              c.originWarehouses.trimmed()},
             {QStringLiteral("bodegas_destino_transfer"), QStringLiteral("Bodegas de Destino"),
              c.destinationWarehouses.trimmed()},
             {QStringLiteral("bodegas_vales"), QStringLiteral("Bodegas a considerar"),
              c.voucherWarehouses.trimmed()},
             {QStringLiteral("bodegas_ajustes"), QStringLiteral("Bodegas a considerar"),
              c.adjustmentWarehouses.trimmed()},
             {QStringLiteral("tipos_ajustes"), QStringLiteral("Tipos Ajustes a considerar"),
              c.adjustmentTypes.trimmed()},
             {QStringLiteral("tiempo_reposicion"), QStringLiteral("Tiempo de reposición"),
              c.leadTime},
             {QStringLiteral("stock_seguridad"), QStringLiteral("Stock de Seguridad"),
              c.safetyStock},
             {QStringLiteral("lote_de_compra"), QStringLiteral("Lote de Compra"), c.purchaseLot}}))
        return false;

    // A true group argument skips the membership query. Otherwise membership is looked up, and a
    // failed lookup stops the save before anything is written.
    bool grouped = group;
    if (!grouped) {
        const std::optional<bool> member = inReplenishmentGroup(s);
        if (!member) return false;
        grouped = *member;
    }
    if (grouped) s.ui().msgInfo2(QStringLiteral("Grabación de configuración multiempresas"));

    sql::Connection& db = s.db();
    // All writes run inside one inTransaction call. The lambda returns false at the first failing
    // statement, and that result becomes ok.
    const bool ok = sql::inTransaction(db, [&] {
        const Sql columns = configColumns(c);
        if (db.run(Sql("insert into cfg_consumo set codi_prod=")
                   << sql::text(code) << ", " << columns << " on duplicate key update " << columns)
                .errorFlag())
            return false;
        if (!grouped) return true;
        sql::Result schemas =
            db.run("select base_datos from sistemas.empresas where l_reposicion_grupal");
        if (schemas.errorFlag()) return false;
        std::vector<QString> names;
        // The schema names are read to the end before any update runs on the same connection.
        for (; !schemas.end(); schemas.skip())
            names.push_back(schemas.value(1).trimmed());
        // Only rows the group companies already have are updated.
        for (const QString& schema : names)
            if (db.run(Sql("update ")
                       << sql::ident(schema + QStringLiteral(".cfg_consumo")) << " set "
                       << planningColumns(c) << " where codi_prod=" << sql::text(code))
                    .errorFlag())
                return false;
        return true;
    });
    if (!ok) common::showFailure(s);
    return ok;
}

int leadDays(const OrderDelivery& d) {
    // With no receipt date there is no lead time, and the result is 0.
    if (!d.received.isValid()) return 0;
    // The lead time starts at the mail date, else the authorisation date, else the issue date. For
    // example, mailed 1 March and received 11 March gives 10; with no valid start date the result
    // is 0.
    const QDate from = d.mailed.isValid()       ? d.mailed
                       : d.authorised.isValid() ? d.authorised
                                                : d.issued;
    return from.isValid() ? int(from.daysTo(d.received)) : 0;
}

int averageDays(const std::vector<int>& days) {
    // An empty list averages to 0 rather than dividing by zero.
    if (days.empty()) return 0;
    double sum = 0;
    for (const int d : days)
        sum += d;
    // The mean of the day counts, computed by core::roundedQuotient with 0 as its last argument
    // and then converted to int. For example, days 3 and 4 give the quotient 7 over 2.
    return int(core::roundedQuotient(sum, double(days.size()), 0));
}

namespace {

// The order lines of one company; tables in its schema when one is given.
Sql deliveriesOf(common::Session& s, const QString& company, const QString& schema,
                 const QString& code) {
    // With an empty schema the bare table name is used, meaning the connection's current schema;
    // otherwise it is qualified as schema.table.
    auto table = [&](const char* name) {
        const QString t = QString::fromLatin1(name);
        return sql::ident(schema.isEmpty() ? t : schema + QLatin1Char('.') + t);
    };
    Sql q("SELECT ");
    // Output columns in order: company, order line, order, supplier id, supplier name, order date,
    // authorisation date (latest movement '5' or '6'), mail date (earliest movement 'C') and
    // receipt date (the date part of the earliest warehouse entry). The supplier join is a left
    // join, so lines whose supplier is missing still appear. Only orders in state 'A' or 'F'
    // count, with one row per order line.
    q << sql::text(company)
      << " as empresa, i.num_rec, c.num_ord, c.rut_ord, p.nombre_pr, c.fec_ord, "
         "(SELECT MAX(fecha) FROM "
      << table("mvordcmp")
      << " m WHERE m.num_ord=c.num_ord AND m.cod_movim IN ('5','6')) AS fecha_autoriza, "
         "(SELECT MIN(fecha) FROM "
      << table("mvordcmp")
      << " n WHERE n.num_ord=c.num_ord AND n.cod_movim='C') AS fecha_mail, "
         "CAST(LEFT(MIN(b.fecha_hora),10) AS DATE) AS fecha_ingreso FROM "
      << table("deordcmp") << " i INNER JOIN " << table("enordcmp")
      << " c ON c.num_ord=i.num_ord LEFT JOIN "
      << sql::ident(common::DB_ORIGEN(s, company, QStringLiteral("provee")))
      << " p ON p.codigo_pr=c.rut_ord INNER JOIN " << table("ingreso_bodega_itm")
      << " r ON r.itm_orden_compra=i.num_rec INNER JOIN " << table("ingreso_bodega_cab")
      << " b ON b.n_ingreso_bodega=r.n_ingreso_bodega WHERE i.pro_ord=" << sql::text(code)
      << " AND c.estado IN ('A','F') "
         "GROUP BY i.num_rec, c.num_ord, c.rut_ord, p.nombre_pr, c.fec_ord ";
    // The text ends with a blank after the group by, so callers can append "UNION " or "ORDER BY"
    // directly.
    return q;
}

} // namespace

std::optional<std::vector<OrderDelivery>> orderDeliveries(common::Session& s, const QString& code,
                                                          bool group) {
    Sql q;
    if (group) {
        sql::Result companies = s.db().run("select cod_empresa, base_datos from sistemas.empresas "
                                           "where l_reposicion_grupal order by cod_empresa");
        if (companies.errorFlag()) {
            common::showFailure(s);
            return std::nullopt;
        }
        std::vector<std::pair<QString, QString>> list;
        for (; !companies.end(); companies.skip())
            list.emplace_back(companies.value(1).trimmed(), companies.value(2).trimmed());
        // A group with no companies is an empty result, not a failure.
        if (list.empty()) return std::vector<OrderDelivery>();
        q << "select * from (";
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Rows carry their company code, so rows from different companies stay distinct under
            // UNION. The outer select then keeps the ten most recent orders across the whole
            // group.
            if (i > 0) q << "UNION ";
            q << deliveriesOf(s, list[i].first, list[i].second, code);
        }
        q << ") f order by f.fec_ord desc limit 10";
    } else {
        q << deliveriesOf(s, s.user.codEmpresa, QString(), code)
          << "ORDER BY c.fec_ord DESC LIMIT 10";
    }
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        common::showFailure(s);
        return std::nullopt;
    }
    std::vector<OrderDelivery> out;
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), int(r.value(2).toInt()), int(r.value(3).toInt()),
                       r.value(4).trimmed(), r.value(5).trimmed(), r.value(6).toDate(),
                       r.value(7).toDate(), r.value(8).toDate(), r.value(9).toDate()});
    return out;
}

namespace {

// Sums of one source: the total, or by period.
struct Sums {
    double total = 0;
    QHash<QString, double> byPeriod;
};

// With byMonth, column 1 is the period and column 2 the sum; otherwise column 1 is the sum. Each
// value adds to the total and, by month, to its period's bucket. Returns false after a failed
// read, leaving into unchanged.
bool addSums(common::Session& s, const Sql& q, bool byMonth, Sums& into) {
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        r.errorText();
        return false;
    }
    for (; !r.end(); r.skip()) {
        const double v = r.value(byMonth ? 2 : 1).toDouble();
        into.total += v;
        if (byMonth) into.byPeriod[r.value(1).trimmed()] += v;
    }
    return true;
}

} // namespace

Consumption CALCULOCONSUMO(common::Session& s, const QString& code, QDate from, QDate to,
                           bool messages, bool byMonth) {
    const QDate today = s.clock().today();
    // Invalid dates default to the year ending today: to becomes today and from becomes 365 days
    // earlier.
    if (!to.isValid()) to = today;
    if (!from.isValid()) from = today.addDays(-365);
    Consumption out;
    // Every month of the range is listed in advance, so months without movements stay at zero
    // instead of being missing.
    if (byMonth)
        for (const QString& period : core::PERIODOMESES(from, to))
            out.months.push_back({period});
    // Only messages passed through tell depend on messages; the voucher warehouse message below is
    // always shown.
    auto tell = [&](const char* message) {
        if (messages) s.ui().infoBox(QString::fromUtf8(message));
    };

    sql::Result batch =
        s.db().run(Sql("select COUNT(*) AS registros from ")
                   << common::origin(s, QStringLiteral("prodvtas"))
                   << " where codi_prod=" << sql::text(code) << " AND codi_lote<>''");
    if (batch.errorFlag()) {
        batch.errorText();
        tell("No es posible obtener datos");
        return out;
    }
    // When the product has no row with a batch code, every source below is restricted to item type
    // 'I'.
    const bool batchInput = batch.value(1).toInt() > 0;

    bool failed = false;
    const std::optional<ConsumptionConfig> c = readConsumptionConfig(s, code, &failed);
    if (!c) {
        tell(failed ? "No es posible obtener datos" : "No existe configuración de consumo");
        return out;
    }
    if (!c->calculate) {
        tell("Calculo de consumo se encuentra desactivado");
        return out;
    }

    // With byMonth, each query starts with the period of its own date column, formatted as year
    // and month (e.g. 202403). grouped then adds the matching group by.
    auto period = [byMonth](const char* dateColumn) {
        Sql q("select ");
        if (byMonth)
            q << "date_format(" << sql::ident(QString::fromLatin1(dateColumn))
              << ",'%Y%m') as periodo, ";
        return q;
    };
    auto grouped = [byMonth](Sql q) {
        if (byMonth) q << " group by periodo";
        return q;
    };

    Sums transfers, vouchers, adjustments;
    if (c->transfers) {
        const auto origin = warehouseList(c->originWarehouses);
        const auto destination = warehouseList(c->destinationWarehouses);
        // Either list being unparsable or empty skips the transfer source, which then contributes
        // zero.
        if (!origin || origin->empty()) {
            tell("Transferencias: Bodegas de origen no especificadas");
        } else if (!destination || destination->empty()) {
            tell("Transferencias: Bodegas de destino no especificadas");
        } else {
            Sql q = period("c.fecha");
            // The net flow between the two warehouse sets: quantities received from origin to
            // destination, minus those moved back. For example, 10 moved from warehouse 1 to 5 and
            // 3 moved from 5 to 1 give 7. Only transfers in state '2' count.
            q << "sum(case when c.bodega_ori in " << inList(*origin) << " and c.bodega_des in "
              << inList(*destination) << " then i.recibido else 0 end) - "
              << "sum(case when c.bodega_ori in " << inList(*destination) << " and c.bodega_des in "
              << inList(*origin)
              << " then i.recibido else 0 end) from trfbodc c inner join trfbodi i "
                 "on i.n_transfer=c.n_transfer where c.c_estado='2' and c.fecha between "
              << sql::date(from) << " and " << sql::date(to)
              << " and i.codi_prod=" << sql::text(code);
            if (!batchInput) q << " and i.tipo_prd='I'";
            addSums(s, grouped(q), byMonth, transfers);
        }
    }
    if (c->vouchers) {
        const auto warehouses = warehouseList(c->voucherWarehouses);
        if (!warehouses || warehouses->empty()) {
            // Told whether messages are on or not.
            s.ui().infoBox(QStringLiteral("Vales: Bodegas no especificadas"));
        } else {
            // Annulled vouchers consumed nothing.
            Sql q = period("fecha_prod");
            // Each voucher line counts consumo times cantidad, within the date range and
            // warehouses.
            q << "sum(consumo*cantidad) from vales where fecha_prod between " << sql::date(from)
              << " and " << sql::date(to) << " and numero_bod in " << inList(*warehouses)
              << " and codi_insu=" << sql::text(code) << " and c_estado<>'3'";
            if (!batchInput) q << " and tipo_insu='I'";
            addSums(s, grouped(q), byMonth, vouchers);
        }
    }
    if (c->adjustments) {
        const auto warehouses = warehouseList(c->adjustmentWarehouses);
        const auto types = adjustmentTypeList(c->adjustmentTypes);
        if (!warehouses || warehouses->empty()) {
            tell("Ajustes: Bodegas no especificadas");
        } else if (!types || types->empty()) {
            tell("Tipos de Ajustes no especificados");
        } else {
            Sql q = period("fecha_doc");
            // The sum is negated so outgoing adjustments count as consumption: a movement of -4
            // adds 4, while an adjustment of +2 subtracts 2.
            q << "-sum(cantidad) from mov_stock where tipo_doc in " << inList(*types)
              << " and fecha_doc between " << sql::date(from) << " and " << sql::date(to)
              << " and numero_bod in " << inList(*warehouses)
              << " and codi_prod=" << sql::text(code);
            if (!batchInput) q << " and tipo_prd='I'";
            addSums(s, grouped(q), byMonth, adjustments);
        }
    }
    // A source that was switched off, skipped or failed keeps its zero sums, so the total is only
    // the sources that ran.
    out.total = transfers.total + vouchers.total + adjustments.total;
    for (MonthConsumption& m : out.months) {
        // QHash::value returns 0 for a period with no row, which gives those months zeros.
        m.transfers = transfers.byPeriod.value(m.period);
        m.vouchers = vouchers.byPeriod.value(m.period);
        m.adjustments = adjustments.byPeriod.value(m.period);
    }
    return out;
}

} // namespace products
