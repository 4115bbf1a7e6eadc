/*
 * Runs the laboratory's batch work against the database: stock searches over the batch warehouses,
 * test candidates kept in ensayos_traspaso_cab with one ensayos_ingresos record per series, their
 * measurements and their outcome. createSeries creates a candidate as pending ('P'). readSeries
 * and writeMeasurement then fill it while it stays pending. decideCandidate closes it as rejected
 * or annulled, or approveCandidate closes it in one transaction: it gives the input a product code
 * with a dated lot and formula rows, and moves the stock from the input to that product. Result
 * columns are read by name or by 1-based position. A server error shows the server's text and
 * returns nothing or false, while a refused rule is shown in a stop box.
 */
#include "lab/services/batches.h"

#include "common/core/text.h"
#include "common/services/data_source.h"
#include "common/sql/connection.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"

#include <QRegularExpression>
#include <cmath>

namespace lab {

using sql::Sql;

namespace {

// Shown whenever a write finds the candidate no longer in state 'P', whether another user decided
// it first or it never was pending.
const QString kNotPending = QStringLiteral("Lote no se encuentra pendiente");

// The companies whose balances also keep an internal code from being reused.
const QStringList& sisterCompanies() {
    // Read by sisterSchemas, which turns these company codes into schema names for the reuse check
    // in approveCandidate.
    static const QStringList codes{QStringLiteral("007"), QStringLiteral("021")};
    return codes;
}

// Reports the connection's last error text, so it must be called right after the failing statement
// and before any other query.
void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// "s.numero_bod in (...)" or "s.numero_bod=n"; nothing when the filter names no batch warehouse.
std::optional<Sql> warehouseCondition(common::Session& s, int warehouse) {
    const std::vector<Warehouse> all = batchWarehouses(s);
    Sql q;
    // A warehouse outside the batch warehouses yields nothing, and the searches then return an
    // empty list rather than an error. With batch warehouses 3 and 5, warehouse 5 gives
    // "s.numero_bod=5 " and warehouse 0 gives "s.numero_bod in (3,5) ". The trailing space lets
    // callers append "and ...".
    if (warehouse != 0) {
        for (const Warehouse& w : all)
            if (w.number == warehouse) return q << "s.numero_bod=" << warehouse << " ";
        return std::nullopt;
    }
    // With no batch warehouse at all, the unfiltered search also returns an empty list.
    if (all.empty()) return std::nullopt;
    q << "s.numero_bod in (";
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0) q << ",";
        q << all[i].number;
    }
    return q << ") ";
}

// Each non-empty word of the trimmed text adds its own "and ... like" term, so a row must contain
// every word. Because each term begins with "and", the result must follow a condition, which here
// is the warehouse one. The column is a literal from the callers and goes in through Sql::trusted.
Sql wordConditions(const char* column, const QString& words) {
    Sql q;
    for (const QString& w : core::CTOARR(words.trimmed()))
        if (!w.isEmpty())
            q << "and " << Sql::trusted(QString::fromLatin1(column)) << " like "
              << sql::likeContains(w) << " ";
    return q;
}

// Reads the current row by column name, so readSeries can add columns to the same select without
// shifting these values.
Candidate candidateOf(const sql::Result& r) {
    Candidate c;
    c.number = r.value(QStringLiteral("n_traspaso")).toInt();
    c.code = r.value(QStringLiteral("codi_prod")).trimmed();
    c.date = r.value(QStringLiteral("fecha")).toDate();
    c.time = r.value(QStringLiteral("hora")).trimmed();
    c.user = r.value(QStringLiteral("usuario")).trimmed();
    c.series = int(r.value(QStringLiteral("series")).toInt());
    c.quantity = r.value(QStringLiteral("representativo")).toDouble();
    c.lot = r.value(QStringLiteral("codi_lote")).trimmed();
    c.origin = int(r.value(QStringLiteral("bodega_origen")).toInt());
    c.destination = int(r.value(QStringLiteral("bodega_destino")).toInt());
    c.originName = r.value(QStringLiteral("nombre_origen")).trimmed();
    c.destinationName = r.value(QStringLiteral("nombre_destino")).trimmed();
    c.state = r.value(QStringLiteral("estado")).trimmed();
    return c;
}

// The left joins keep a candidate whose warehouses are still 0, giving it empty names. readSeries
// rewrites the exact text " from ensayos_traspaso_cab t " to add its columns, so that text must
// stay as it is.
const char* const kCandidateColumns =
    "select t.n_traspaso, t.codi_prod, t.fecha, t.hora, t.usuario, t.series, t.representativo, "
    "t.codi_lote, t.bodega_origen, t.bodega_destino, t.estado, b1.nombre_bod as nombre_origen, "
    "b2.nombre_bod as nombre_destino from ensayos_traspaso_cab t "
    "left join bodegas b1 on b1.numero_bod=t.bodega_origen "
    "left join bodegas b2 on b2.numero_bod=t.bodega_destino ";

// The formula rows and their log rows of the batch products a condition on prodvtas p selects
// that have no formula yet: the log rows first, while the missing formulas still tell which.
bool writeMissingFormulas(common::Session& s, const Sql& productCondition) {
    const sql::Ident formulas = common::origin(s, QStringLiteral("formulas"));
    Sql missing;
    // Joining each product with a two-row derived table yields two rows per product. Order 1
    // points prd_buy at the product's own code and order 2 at kBatchComponent. For a product ABC
    // with formula 001, both rows get prd_sale "ABC001".
    missing << "from " << common::origin(s, QStringLiteral("prodvtas")) << " p join (select "
            << "1 as orden, '' as prd_buy union all select 2, " << sql::text(kBatchComponent)
            << ") c where " << productCondition << " and not exists (select 1 from " << formulas
            << " f where f.prd_sale=concat(p.codi_prod,p.codi_form))";
    // Each log row records an insertion ('I') with empty old values and the new component, type
    // 'I' and consumption 1 that the matching formula row receives.
    Sql log("insert into formulas_log (prd_sale, c_accion, tipo_prd_old, prd_buy_old, "
            "codi_form_old, consumo_old, tipo_prd_new, prd_buy_new, codi_form_new, consumo_new, "
            "usuario, fecha, hora) select concat(p.codi_prod,p.codi_form), 'I', '', '', '', 0, "
            "'I', if(c.orden=1,p.codi_prod,c.prd_buy), '', 1, ");
    log << sql::text(s.user.codUsuario) << ", curdate(), left(curtime(),5) " << missing
        << " order by p.codi_prod, p.codi_form, c.orden";
    Sql rows("insert into ");
    rows << formulas
         << " (prd_sale, prd_buy, tipo_prd, consumo, orden, codi_form) select "
            "concat(p.codi_prod,p.codi_form), if(c.orden=1,p.codi_prod,c.prd_buy), 'I', 1, "
            "c.orden, '' "
         << missing << " order by p.codi_prod, p.codi_form, c.orden";
    // The formula rows are written only if the log insert succeeded. The pair is not atomic by
    // itself, so both callers run it inside their transaction.
    return !s.db().run(log).errorFlag() && !s.db().run(rows).errorFlag();
}

} // namespace

// A failed query gives an empty list with no alert. Each element takes numero_bod (column 2) as
// its number and nombre_bod (column 1) as its name.
std::vector<Warehouse> batchWarehouses(common::Session& s) {
    std::vector<Warehouse> out;
    sql::Result r = s.db().run("select nombre_bod, numero_bod from bodegas where l_activo and "
                               "categoria='Quilor' order by nombre_bod");
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back({int(r.value(2).toInt()), r.value(1).trimmed()});
    return out;
}

std::optional<std::vector<StockRow>> searchInputs(common::Session& s, const StockFilter& filter) {
    std::vector<StockRow> out;
    const std::optional<Sql> where = warehouseCondition(s, filter.warehouse);
    // The warehouse filter matched no batch warehouse: an empty list, with no alert.
    if (!where) return out;
    Sql q("select i.codi_prod, i.desc_prod, b.nombre_bod, i.unid_med, s.stock, s.numero_bod "
          "from ");
    q << common::origin(s, QStringLiteral("prodcmp"))
      << " i inner join stock_bodegas s on s.tipo_prd='I' and s.codi_prod=i.codi_prod "
         "inner join bodegas b on b.numero_bod=s.numero_bod where "
      << *where << wordConditions("i.desc_prod", filter.words);
    // With nonZero, rows whose balance is exactly zero are left out; negative balances stay.
    if (filter.nonZero) q << "and s.stock<>0 ";
    q << "order by i.desc_prod, i.codi_prod, b.nombre_bod";
    // A nullopt result means the server failed and the alert was already shown; an empty vector
    // means no matches.
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    for (; !r.end(); r.skip()) {
        StockRow row;
        row.code = r.value(1).trimmed();
        row.description = r.value(2).trimmed();
        row.warehouseName = r.value(3).trimmed();
        row.unit = r.value(4).trimmed();
        row.stock = r.value(5).toDouble();
        row.warehouse = int(r.value(6).toInt());
        out.push_back(row);
    }
    return out;
}

std::optional<std::vector<StockRow>> searchProducts(common::Session& s,
                                                    const StockFilter& filter) {
    std::vector<StockRow> out;
    const std::optional<Sql> where = warehouseCondition(s, filter.warehouse);
    if (!where) return out;
    Sql q("select p.codi_prod, p.codi_form, p.codi_lote, p.desc_prod, b.nombre_bod, p.unid_med, "
          "s.stock, s.numero_bod from ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p inner join stock_bodegas s on s.tipo_prd='P' and s.codi_prod=p.codi_prod and "
         "s.codi_form=p.codi_form inner join bodegas b on b.numero_bod=s.numero_bod where "
      << *where;
    // The code matches exactly, while the lot matches as a prefix. Lots made by lotCode begin with
    // the date, so the descending lot order shows later lots first within a description.
    if (!filter.code.trimmed().isEmpty())
        q << "and p.codi_prod=" << sql::text(filter.code.trimmed()) << " ";
    q << wordConditions("p.desc_prod", filter.words);
    if (!filter.lot.trimmed().isEmpty())
        q << "and p.codi_lote like " << sql::likePrefix(filter.lot.trimmed()) << " ";
    if (filter.nonZero) q << "and s.stock<>0 ";
    q << "order by p.desc_prod, p.codi_lote desc, b.nombre_bod";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    for (; !r.end(); r.skip()) {
        StockRow row;
        row.code = r.value(1).trimmed();
        row.formula = r.value(2).trimmed();
        row.lot = r.value(3).trimmed();
        row.description = r.value(4).trimmed();
        row.warehouseName = r.value(5).trimmed();
        row.unit = r.value(6).trimmed();
        row.stock = r.value(7).toDouble();
        row.warehouse = int(r.value(8).toInt());
        out.push_back(row);
    }
    return out;
}

// States outside the four known codes come back trimmed but untranslated.
QString stateName(const QString& state) {
    const QString t = state.trimmed();
    if (t == kPending) return QStringLiteral("Pendiente");
    if (t == kRejected) return QStringLiteral("Reprobado");
    if (t == kApproved) return QStringLiteral("Aprobado");
    if (t == kAnnulled) return QStringLiteral("-Anulado-");
    return t;
}

// All candidates of one input, newest first; candidates with the same date and time are ordered by
// number, highest first.
std::optional<std::vector<Candidate>> candidatesOf(common::Session& s, const QString& input) {
    Sql q = Sql::trusted(QString::fromLatin1(kCandidateColumns));
    q << "where t.codi_prod=" << sql::text(input.trimmed())
      << " order by t.fecha desc, t.hora desc, t.n_traspaso desc";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    std::vector<Candidate> out;
    for (; !r.end(); r.skip())
        out.push_back(candidateOf(r));
    return out;
}

// The most recent approved candidate for the code and lot. Nothing comes back both when there is
// none and after a server error, but only the error shows an alert.
std::optional<Candidate> approvedCandidate(common::Session& s, const QString& code,
                                           const QString& lot) {
    Sql q = Sql::trusted(QString::fromLatin1(kCandidateColumns));
    q << "where t.codi_prod=" << sql::text(code.trimmed())
      << " and t.codi_lote=" << sql::text(lot.trimmed())
      << " and t.estado='A' order by t.n_traspaso desc limit 1";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    return candidateOf(r);
}

// Nothing means a server error (alerted) or an unknown input. An input without a test gives an
// empty string instead.
std::optional<QString> inputTest(common::Session& s, const QString& input) {
    sql::Result r = s.db().run(Sql("select codigo_ensayo from ")
                               << common::origin(s, QStringLiteral("prodcmp"))
                               << " where codi_prod=" << sql::text(input.trimmed()));
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(1).trimmed();
}

// Affected rows are not checked, so an unknown input still returns true.
bool associateTest(common::Session& s, const QString& input, const QString& test) {
    if (s.db()
            .run(Sql("update ") << common::origin(s, QStringLiteral("prodcmp"))
                                << " set codigo_ensayo=" << sql::text(test.trimmed())
                                << " where codi_prod=" << sql::text(input.trimmed()))
            .errorFlag()) {
        alertFailure(s);
        return false;
    }
    return true;
}

std::optional<qint64> createSeries(common::Session& s, const QString& input, const QString& test,
                                   int series, double quantity) {
    // These checks stop before any write. The message names only the lower bound, but the upper
    // bound kMaxSeries is enforced by the same check.
    if (test.trimmed().isEmpty()) {
        s.ui().stopBox(QStringLiteral("Insumo no posee ensayo asociado"));
        return std::nullopt;
    }
    if (series < 1 || series > kMaxSeries) {
        s.ui().stopBox(QStringLiteral("Cantidad de Series debe ser mayor o gual a 1"));
        return std::nullopt;
    }
    // Written negated so that a NaN quantity is refused as well.
    if (!(quantity > 0)) {
        s.ui().stopBox(QStringLiteral("Cantidad representada debe ser mayor a cero"));
        return std::nullopt;
    }
    sql::Connection& db = s.db();
    const QString user = s.user.codUsuario;
    qint64 number = 0;
    // The header, the series records and their links are written as one unit. When any step
    // returns false, nothing is kept and the server error is shown.
    const bool written = sql::inTransaction(db, [&] {
        Sql header("insert into ensayos_traspaso_cab set codi_prod=");
        header << sql::text(input.trimmed()) << ", fecha=curdate(), hora=left(curtime(),5), "
               << "usuario=" << sql::text(user) << ", series=" << series
               << ", representativo=" << quantity << ", estado='P'";
        if (db.run(header).errorFlag()) return false;
        // The header's generated number, which the links below refer to and which the function
        // returns.
        number = qint64(db.lastInsertId());
        // Every series' record in one statement; the keys come back in the order written.
        Sql records("insert into ensayos_ingresos (fecha, hora, usuario, tipo_ensayo, "
                    "codi_ensayo, tipo_prod, codi_prod, codi_form, codi_equipo, "
                    "num_orden_produc, l_normal) values ");
        for (int i = 1; i <= series; ++i) {
            if (i > 1) records << ",";
            records << "(curdate(), left(curtime(),5), " << sql::text(user) << ", 'I', "
                    << sql::text(test.trimmed()) << ", 'I', " << sql::text(input.trimmed())
                    << ", '', '', 0, true)";
        }
        records << " returning n_ingreso";
        sql::Result keys = db.run(records);
        // Fewer keys than series would leave series without links, so a count mismatch also fails
        // the unit.
        if (keys.errorFlag() || keys.rowCount() != series) return false;
        Sql links("insert into ensayos_traspaso_itm (n_traspaso, n_ingreso, n_serie) values ");
        // Series are numbered 1..n in the order the keys came back. With series 3, keys 501, 502
        // and 503 become (number,501,1), (number,502,2) and (number,503,3).
        for (int i = 1; !keys.end(); keys.skip(), ++i) {
            if (i > 1) links << ",";
            links << "(" << number << "," << keys.value(1).toInt() << "," << i << ")";
        }
        return !db.run(links).errorFlag();
    });
    if (!written) {
        alertFailure(s);
        return std::nullopt;
    }
    return number;
}

// Population statistics, dividing by n rather than n-1. For 2 and 4: mean 3, variance
// ((3-2)²+(3-4)²)/2 = 1, deviation 1. An empty list returns the default-constructed Statistics.
Statistics statistics(const std::vector<double>& values) {
    Statistics st;
    if (values.empty()) return st;
    const double n = double(values.size());
    double sum = 0;
    for (double v : values)
        sum += v;
    st.mean = sum / n;
    double squares = 0;
    for (double v : values)
        squares += (st.mean - v) * (st.mean - v);
    st.variance = squares / n;
    st.deviation = std::sqrt(st.variance);
    return st;
}

// Takes measurement n (1-based) from every series, so the statistics cover one column of the
// sheet. An n outside 1..kMeasurements returns the default Statistics.
Statistics SeriesSheet::of(int n) const {
    std::vector<double> column;
    if (n < 1 || n > kMeasurements) return {};
    column.reserve(values.size());
    for (const Values& v : values)
        column.push_back(v[std::size_t(n - 1)]);
    return statistics(column);
}

std::optional<SeriesSheet> readSeries(common::Session& s, qint64 candidate) {
    // Adds the record key and every column of the record and of its test configuration. If the
    // replaced text were not found, the select would be run unchanged.
    Sql q = Sql::trusted(QString::fromLatin1(kCandidateColumns).replace(
        QStringLiteral(" from ensayos_traspaso_cab t "),
        QStringLiteral(", l.n_ingreso as serie_ingreso, e.*, c.* from ensayos_traspaso_cab t ")));
    q << "join ensayos_traspaso_itm l on l.n_traspaso=t.n_traspaso "
         "join ensayos_ingresos e on e.n_ingreso=l.n_ingreso "
         "left join ensayos_configuracion c on c.codi_ensayo=e.codi_ensayo "
         "where t.n_traspaso="
      << candidate << " order by l.n_serie";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    // A candidate without linked records counts as "Sin Datos" just like an unknown number.
    if (r.rowCount() == 0) {
        s.ui().infoBox(QStringLiteral("Sin Datos"));
        return std::nullopt;
    }
    SeriesSheet sheet;
    // The header and test configuration are read from the first row only, before the loop, which
    // also starts at that row.
    sheet.candidate = candidateOf(r);
    // candidateOf reads codi_prod, which the joined record also carries with the same value.
    sheet.testDescription = r.value(QStringLiteral("desc_ensayo")).trimmed();
    sheet.config.code = r.value(QStringLiteral("codi_ensayo")).trimmed();
    sheet.config.description = sheet.testDescription;
    for (int n = 1; n <= kMeasurements; ++n) {
        const QString k = QString::number(n);
        Measurement& m = sheet.config.measurements[std::size_t(n - 1)];
        m.name = r.value(QStringLiteral("desc_medicion_") + k).trimmed();
        m.unit = r.value(QStringLiteral("desc_unidmed_") + k).trimmed();
        m.integers = int(r.value(QStringLiteral("cant_enteros_") + k).toInt());
        m.decimals = int(r.value(QStringLiteral("cant_decimales_") + k).toInt());
        // Only measurements with a name are listed, so names at slots 1 and 3 give measurements
        // {1,3}. A test missing from ensayos_configuracion leaves every name empty and the list
        // empty.
        if (!m.name.isEmpty()) sheet.measurements.push_back(n);
    }
    for (; !r.end(); r.skip()) {
        // records and values grow together, one entry per series in n_serie order, so index i of
        // each refers to the same series.
        sheet.records.push_back(r.value(QStringLiteral("serie_ingreso")).toInt());
        Values v{};
        for (int n = 1; n <= kMeasurements; ++n)
            v[std::size_t(n - 1)] =
                r.value(QStringLiteral("medicion_") + QString::number(n)).toDouble();
        sheet.values.push_back(v);
    }
    return sheet;
}

bool writeMeasurement(common::Session& s, qint64 candidate, qint64 record, int n, double value) {
    if (n < 1 || n > kMeasurements) return false;
    // The joins limit the update to a record linked to this candidate while the candidate is still
    // pending. A record of another candidate changes nothing, just like a decided one.
    Sql q("update ensayos_ingresos e join ensayos_traspaso_itm l on l.n_ingreso=e.n_ingreso "
          "join ensayos_traspaso_cab t on t.n_traspaso=l.n_traspaso set e.");
    q << sql::ident(QStringLiteral("medicion_") + QString::number(n)) << "=" << value
      << " where e.n_ingreso=" << record << " and t.n_traspaso=" << candidate
      << " and t.estado='P'";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return false;
    }
    // A changed value means the record belongs to a pending candidate.
    if (s.db().affectedRows() > 0) return true;
    // An unchanged value changes no row either: only a decided candidate refuses.
    sql::Result state = s.db().run(Sql("select estado from ensayos_traspaso_cab where n_traspaso=")
                                   << candidate);
    // If the state cannot be read, the write is refused as not pending, without an alert.
    if (!state.errorFlag() && state.rowCount() > 0 && state.value(1).trimmed() == kPending)
        return true;
    s.ui().stopBox(kNotPending);
    return false;
}

bool decideCandidate(common::Session& s, qint64 candidate, const QString& state) {
    // Only rejection and annulment go through here, and any other state returns false with no
    // message. Approval needs approveCandidate, which also writes the product and the stock.
    if (state != kRejected && state != kAnnulled) return false;
    sql::Result r = s.db().run(Sql("update ensayos_traspaso_cab set estado=")
                               << sql::text(state) << " where n_traspaso=" << candidate
                               << " and estado='P'");
    if (r.errorFlag()) {
        alertFailure(s);
        return false;
    }
    // No row changed means the candidate was not pending, or did not exist.
    if (s.db().affectedRows() == 0) {
        s.ui().stopBox(kNotPending);
        return false;
    }
    return true;
}

// The day as yyyyMMdd, a dot, then the code as a number without leading zeros: code "007" gives
// the eight digits of the day followed by ".7". A non-numeric code gives ".0".
QString lotCode(const QDate& date, const QString& internalCode) {
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') +
           QString::number(internalCode.trimmed().toInt());
}

// Exactly three ASCII digits. The text is not trimmed, so callers trim it first.
bool isInternalCode(const QString& code) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{3}$"));
    return digits.match(code).hasMatch();
}

namespace {

// The schemas of the sister companies that pass the identifier check.
QStringList sisterSchemas(common::Session& s) {
    // Schema names that fail sql::isIdentifier are dropped. A query error yields an empty list,
    // which leaves only the local balances in the reuse check.
    QStringList schemas;
    Sql q("select base_datos from sistemas.empresas where cod_empresa in (");
    for (int i = 0; i < sisterCompanies().size(); ++i) {
        if (i > 0) q << ",";
        q << sql::text(sisterCompanies()[i]);
    }
    q << ") order by cod_empresa";
    sql::Result r = s.db().run(q);
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const QString name = r.value(1).trimmed();
        if (sql::isIdentifier(name)) schemas << name;
    }
    return schemas;
}

// The first three-digit code of the input (in code order) without stock here or in the sister
// schemas; no balance rows count as 0. Empty when none; nothing after a server error.
std::optional<QString> reusableCode(common::Session& s, const QString& input,
                                    const QStringList& sisters) {
    Sql balances("select codi_form, stock from stock_bodegas where tipo_prd='P' and codi_prod=");
    balances << sql::text(input);
    // Balances from the local table and from each sister schema are stacked with union all, so
    // rows from every schema add up per code.
    for (const QString& schema : sisters)
        balances << " union all select codi_form, stock from "
                 << sql::ident(schema + QStringLiteral(".stock_bodegas"))
                 << " where tipo_prd='P' and codi_prod=" << sql::text(input);
    // Codes without any balance row still appear through the left join and sum to 0. Absolute
    // values stop opposite balances from cancelling: +5 and -5 give 10, not 0, so that code is not
    // reused.
    Sql q("select p.codi_form, ifnull(sum(abs(b.stock)),0) as total_stock from ");
    q << common::origin(s, QStringLiteral("prodvtas")) << " p left join (" << balances
      << ") b on b.codi_form=p.codi_form where p.codi_prod=" << sql::text(input)
      << " and p.codi_form regexp '^[0-9]{3}$' group by p.codi_form having total_stock=0 "
         "order by p.codi_form limit 1";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    return r.rowCount() > 0 ? r.value(1).trimmed() : QString();
}

// The next internal code of the input: "001" without codes, the highest plus one below 999,
// empty at 999 (the user types one). Nothing after a server error.
std::optional<QString> nextCode(common::Session& s, const QString& input) {
    // Comparing codes as text gives the numeric maximum here, because the regexp keeps only
    // three-digit codes.
    sql::Result r = s.db().run(Sql("select max(codi_form) from ")
                               << common::origin(s, QStringLiteral("prodvtas"))
                               << " where codi_prod=" << sql::text(input)
                               << " and codi_form regexp '^[0-9]{3}$'");
    if (r.errorFlag()) return std::nullopt;
    const QString highest = r.value(1).trimmed();
    if (highest.isEmpty()) return QStringLiteral("001");
    const int n = highest.toInt();
    if (n >= 999) return QString();
    // Example: highest "041" becomes 41 and then "042"; "009" gives "010".
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

// The server error number that approveCandidate compares with lastErrorNumber to tell a taken code
// from any other failed insert.
constexpr unsigned kDuplicateKey = 1062;

} // namespace

ApprovalResult approveCandidate(common::Session& s, const Approval& a) {
    ApprovalResult result;
    // Every refusal is shown in a stop box and returned with its message and the Refused outcome.
    auto refuse = [&](const QString& message) {
        result.outcome = ApprovalOutcome::Refused;
        result.message = message;
        s.ui().stopBox(message);
        return result;
    };
    const QString input = a.input.trimmed();
    // Without an input or an origin, Refused is returned with no message and no box.
    if (input.isEmpty() || a.origin == 0) { // nothing selected: nothing happens
        result.outcome = ApprovalOutcome::Refused;
        return result;
    }
    if (a.choice == CodeChoice::None)
        return refuse(QStringLiteral("Debe elegir opción de código interno a utilizar"));
    if (!a.lotDate.isValid()) return refuse(QStringLiteral("Debe indicar fecha de lote"));
    if (!(a.quantity > 0)) return refuse(QStringLiteral("Cantidad de Lote debe ser mayor a cero"));
    if (a.destination == 0) return refuse(QStringLiteral("Debe seleccionar bodega de destino"));
    const QString day = a.lotDate.toString(QStringLiteral("yyyyMMdd"));
    const QString typed = a.typedCode.trimmed();
    if (!typed.isEmpty() && !isInternalCode(typed))
        return refuse(QStringLiteral("Fórmula debe ser de tres carácteres"));

    // The sister schemas are read before the transaction starts, and only when a code is reused.
    const QStringList sisters =
        a.choice == CodeChoice::Reuse ? sisterSchemas(s) : QStringList();
    sql::Connection& db = s.db();
    const sql::Ident products = common::origin(s, QStringLiteral("prodvtas"));
    // A refusal found inside the unit: its message, shown once the unit is rolled back.
    QString refusal;
    bool needsCode = false;
    const bool committed = sql::inTransaction(db, [&] {
        // Reset at the start of the unit, so that only what this run found decides the outcome
        // after it.
        refusal.clear();
        needsCode = false;
        // The input's balance, locked until the end: a second approval of the same input waits
        // here and then reads what the first one left.
        sql::Result balance = db.run(Sql("select stock from stock_bodegas where numero_bod=")
                                     << a.origin << " and tipo_prd='I' and codi_prod="
                                     << sql::text(input) << " for update");
        if (balance.errorFlag()) return false;
        // A missing balance row counts as a stock of 0, so any positive quantity is then refused
        // below.
        const double stock = balance.rowCount() > 0 ? balance.value(1).toDouble() : 0.0;
        // The candidate and the batches of that day, read after the lock.
        sql::Result state =
            db.run(Sql("select t.estado, t.representativo, (select count(*) from ")
                   << products << " where codi_prod=" << sql::text(input) << " and codi_lote like "
                   << sql::likePrefix(day + QLatin1Char('.'))
                   << ") as cantidad from ensayos_traspaso_cab t where t.n_traspaso="
                   << a.candidate << " and t.codi_prod=" << sql::text(input));
        if (state.errorFlag()) return false;
        // A candidate of another input is also reported as not pending, because the query filters
        // on both.
        if (state.rowCount() == 0 || state.value(1).trimmed() != kPending) {
            refusal = kNotPending;
            return false;
        }
        // The stock moved is the candidate's own quantity (representativo), read under the lock.
        const double quantity = state.value(2).toDouble();
        if (state.value(3).toInt() != 0) {
            refusal = QStringLiteral("Lote ") + day + QStringLiteral(" ya existe");
            return false;
        }
        if (stock < quantity) {
            refusal = QStringLiteral("Stock insuficiente en bodega");
            return false;
        }

        QString code;
        if (a.choice == CodeChoice::Reuse) {
            const std::optional<QString> reusable = reusableCode(s, input, sisters);
            // A server error while searching fails the unit without a refusal, so the server error
            // is shown.
            if (!reusable) return false;
            if (reusable->isEmpty()) {
                refusal = QStringLiteral("No existen códigos disponibles");
                return false;
            }
            code = *reusable;
            result.lot = lotCode(a.lotDate, code);
            // Reusing a code moves the lot label of the existing product row to the new lot; no
            // product is created.
            if (db.run(Sql("update ") << products << " set codi_lote=" << sql::text(result.lot)
                                      << " where codi_prod=" << sql::text(input)
                                      << " and codi_form=" << sql::text(code))
                    .errorFlag())
                return false;
        } else {
            if (typed.isEmpty()) {
                const std::optional<QString> next = nextCode(s, input);
                if (!next) return false;
                if (next->isEmpty()) {
                    // Every code below 999 is used, so the caller learns it must ask for a code
                    // instead of getting an error.
                    needsCode = true;
                    return false;
                }
                code = *next;
            } else {
                code = typed;
            }
            // The description and unit of the input; a code another user took meanwhile is
            // retried with the next one.
            for (;;) {
                // For example, if "041" was inserted meanwhile, the duplicate key moves the loop
                // to "042". A typed code is never changed, and at 999 the caller is asked for a
                // code.
                result.lot = lotCode(a.lotDate, code);
                Sql insert("insert into ");
                insert << products
                       << " (codi_prod, codi_form, codi_lote, desc_prod, unid_med, moneda, "
                          "l_activo, l_ctrl_stk) select i.codi_prod, "
                       << sql::text(code) << ", " << sql::text(result.lot)
                       << ", i.desc_prod, i.unid_med, 1, true, true from "
                       << common::origin(s, QStringLiteral("prodcmp"))
                       << " i where i.codi_prod=" << sql::text(input);
                if (!db.run(insert).errorFlag()) {
                    // The insert copies from prodcmp, so no row inserted means the input is not
                    // there.
                    if (db.affectedRows() == 1) break;
                    refusal = QStringLiteral("No se puede crear producto");
                    return false;
                }
                if (db.lastErrorNumber() != kDuplicateKey) return false;
                if (!typed.isEmpty()) {
                    refusal = QStringLiteral("Ya existe fórmula ") + typed;
                    return false;
                }
                const int n = code.toInt();
                if (n >= 999) {
                    needsCode = true;
                    return false;
                }
                code = QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
            }
        }
        // The product code that was reused, computed or typed. The lot for it is already in
        // result.lot.
        result.formula = code;

        Sql one;
        one << "p.codi_prod=" << sql::text(input) << " and p.codi_form=" << sql::text(code);
        // Writes formulas only for this product. A reused code that already has formula rows is
        // skipped by the not exists check, so nothing is written for it.
        if (!writeMissingFormulas(s, one)) return false;

        const QDate today = s.clock().today();
        // The first change takes the quantity off the input at the origin. The second adds it to
        // the new product (input, code) at the destination. Each change names the other warehouse.
        std::vector<stock::StockChange> changes(2);
        changes[0] = {a.origin, stock::Item::input(input), -quantity, QStringLiteral("S"), 0,
                      today, a.destination, false, QString()};
        changes[1] = {a.destination, stock::Item::product(input, code), quantity,
                      QStringLiteral("S"), 0, today, a.origin, false, QString()};
        if (!stock::writeStockChanges(s, changes)) return false;

        // The last guard: only a candidate still pending is approved.
        if (db.run(Sql("update ensayos_traspaso_cab set codi_lote=")
                   << sql::text(result.lot) << ", bodega_origen=" << a.origin
                   << ", bodega_destino=" << a.destination << ", estado='A' where n_traspaso="
                   << a.candidate << " and estado='P'")
                .errorFlag())
            return false;
        if (db.affectedRows() != 1) {
            refusal = kNotPending;
            return false;
        }
        return true;
    });
    if (committed) {
        result.outcome = ApprovalOutcome::Approved;
        return result;
    }
    // After any unit that did not commit, no lot or formula is reported, even if one was chosen
    // inside the unit.
    result.lot.clear();
    result.formula.clear();
    if (needsCode) {
        result.outcome = ApprovalOutcome::NeedsCode;
        return result;
    }
    // A refusal found inside the unit is shown only now, after the unit ended without being kept.
    // Any other failure is reported as a server error.
    if (!refusal.isEmpty()) return refuse(refusal);
    result.outcome = ApprovalOutcome::Failed;
    alertFailure(s);
    return result;
}

std::optional<int> generateBatchFormulas(common::Session& s) {
    sql::Connection& db = s.db();
    int written = 0;
    const bool committed = sql::inTransaction(db, [&] {
        // The batch products locked, so that two runs at once do not both write a formula.
        Sql count("select count(*) from ");
        // The count is what the function returns: products, not rows. With 3 products missing
        // formulas, it returns 3 and writes 6 formula rows and 6 log rows.
        count << common::origin(s, QStringLiteral("prodvtas"))
              << " p where p.codi_lote<>'' and not exists (select 1 from "
              << common::origin(s, QStringLiteral("formulas"))
              << " f where f.prd_sale=concat(p.codi_prod,p.codi_form)) for update";
        sql::Result r = db.run(count);
        if (r.errorFlag()) return false;
        written = int(r.value(1).toInt());
        // Nothing to write still commits, and 0 is returned.
        if (written == 0) return true;
        return writeMissingFormulas(s, Sql("p.codi_lote<>''"));
    });
    if (!committed) {
        alertFailure(s);
        return std::nullopt;
    }
    return written;
}

// Every product with a lot, joined to its input for the purchase price. Currency 1 reads "Pesos"
// and any other value "Dolar".
std::optional<std::vector<CostRow>> batchCosts(common::Session& s) {
    Sql q("select p.codi_prod, p.codi_lote, p.desc_prod, p.unid_med, "
          "if(p.moneda=1,'Pesos','Dolar') as moneda, i.prec_comp, p.costo_cst from ");
    q << common::origin(s, QStringLiteral("prodvtas")) << " p inner join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on i.codi_prod=p.codi_prod where p.codi_lote<>'' order by p.desc_prod, p.codi_lote";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        alertFailure(s);
        return std::nullopt;
    }
    std::vector<CostRow> out;
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                       r.value(4).trimmed(), r.value(5).trimmed(),
                       r.value(6).trimmed().replace(QLatin1Char('.'), QLatin1Char(',')),
                       r.value(7).toDouble()});
    return out;
}

} // namespace lab
