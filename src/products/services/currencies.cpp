/*
 * Reads and writes currencies, kept as type-2 rows of tablas, and their dated exchange rates in
 * cambios, showing every failure through the session's UI before answering. Each write first
 * checks with common::valuesFit that its values fit their columns, then runs a single statement. A
 * duplicate key becomes Refused with the caller's message; any other server error becomes Failed.
 * Rate values are rounded to two decimals wherever they are written or matched, so changeRate can
 * find the row by its old date and value and tell when another user changed it.
 */
#include "products/services/currencies.h"

#include "common/core/decimal.h"
#include "common/services/field_checks.h"
#include "common/sql/connection.h"

#include <cmath>

namespace products {

using sql::Sql;

namespace {

const QString kStale = QStringLiteral("ERROR: El registro fue modificado por otro usuario");

void alertFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// The outcome of a write that a unique key guards: its duplicate message, or the server's error.
Write failed(common::Session& s, const QString& duplicate) {
    // The error number tells a taken key apart from other failures, so each caller names its own
    // key: the code for a currency, the date for a rate.
    if (s.db().lastErrorNumber() == sql::kErrorDuplicateKey) {
        s.db().errorText(); // read, so that it does not linger
        s.ui().msgBox(duplicate);
        return Write::Refused;
    }
    alertFailure(s);
    return Write::Failed;
}

// A name or rate that does not fit its column is refused before any statement runs.
bool nameFits(common::Session& s, const QString& name) {
    return common::valuesFit(s, QStringLiteral("tablas"),
                             {{QStringLiteral("nombre_tab"), QStringLiteral("Descripción"), name}});
}

bool rateFits(common::Session& s, const Rate& rate) {
    return common::valuesFit(s, QStringLiteral("cambios"),
                             {{QStringLiteral("valor_c"), QStringLiteral("Cambio"), rate.value}});
}

// Rates are kept with two decimals; comparing and writing the stored value keeps a rate typed
// with more from reading as another row.
double stored(double rate) {
    return core::roundHalfAway(rate, 2);
}

} // namespace

common::Catalogue currencyCatalogue() {
    common::Catalogue c;
    c.initialQuery = Sql("select * from tablas where tipo_tabla='2' order by nombre_tab");
    c.select = Sql("select * from tablas ");
    c.nameColumn = Sql("nombre_tab");
    c.condition = Sql("and tipo_tabla='2' ");
    c.order = Sql("nombre_tab");
    c.filterCode = common::Catalogue::FilterCode::Never;
    c.filterSplitsWords = false;
    return c;
}

// Exactly one row must come back; no rows or several rows both show the database message. Columns
// are numbered from 1.
std::optional<QString> readCurrencyName(common::Session& s, qint64 code) {
    sql::Result r = s.db().run(
        Sql("select nombre_tab from tablas where tipo_tabla='2' and codigo_tab=") << code);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    if (r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    return r.value(1).trimmed();
}

Write addCurrency(common::Session& s, qint64 code, const QString& name) {
    const QString n = name.trimmed();
    if (!nameFits(s, n)) return Write::Refused;
    if (s.db()
            .run(Sql("insert into tablas set tipo_tabla='2', codigo_tab=")
                 << code << ", nombre_tab=" << sql::text(n))
            .errorFlag())
        return failed(s, QStringLiteral("Código ya existe"));
    return Write::Done;
}

Write renameCurrency(common::Session& s, qint64 code, const QString& name) {
    const QString n = name.trimmed();
    if (!nameFits(s, n)) return Write::Refused;
    // Any error here, a duplicate key included, is shown as a server failure.
    if (s.db()
            .run(Sql("update tablas set nombre_tab=")
                 << sql::text(n) << " where tipo_tabla='2' and codigo_tab=" << code)
            .errorFlag()) {
        alertFailure(s);
        return Write::Failed;
    }
    return Write::Done;
}

std::optional<std::vector<Rate>> currencyRates(common::Session& s, qint64 code) {
    sql::Result r = s.db().run(Sql("select fecha_c, valor_c from cambios where codigo_c=")
                               << code << " order by fecha_c desc");
    if (r.errorFlag()) {
        s.ui().textViewer(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<Rate> rates;
    rates.reserve(std::size_t(r.rowCount()));
    // Rows come newest first from the order by; the columns, numbered from 1, are the date and
    // then the value.
    for (; !r.end(); r.skip())
        rates.push_back({r.value(1).toDate(), r.value(2).toDouble()});
    return rates;
}

Write addRate(common::Session& s, qint64 code, const Rate& rate) {
    if (!rateFits(s, rate)) return Write::Refused;
    if (s.db()
            .run(Sql("insert into cambios set fecha_c=")
                 << sql::date(rate.date) << ", valor_c=" << stored(rate.value)
                 << ", codigo_c=" << code)
            .errorFlag())
        return failed(s, QStringLiteral("ERROR: Fecha ya existe"));
    return Write::Done;
}

Write changeRate(common::Session& s, qint64 code, const Rate& was, const Rate& rate) {
    if (!rateFits(s, rate)) return Write::Refused;
    sql::Connection& db = s.db();
    // The row is found by its old date and its rounded old value, so when another user has changed
    // either, nothing matches. A new date that is already taken is refused as a duplicate.
    if (db.run(Sql("update cambios set fecha_c=")
               << sql::date(rate.date) << ", valor_c=" << stored(rate.value)
               << " where fecha_c=" << sql::date(was.date) << " and valor_c=" << stored(was.value)
               << " and codigo_c=" << code)
            .errorFlag())
        return failed(s, QStringLiteral("ERROR: Fecha ya existe"));
    // The server counts the rows it changed: an edit that leaves the row as it was counts none,
    // so only a real change can tell that the row is gone.
    const bool same = rate.date == was.date && stored(rate.value) == stored(was.value);
    // Take a rate of 3.456 at date d, stored as 3.46. Changing it to 3.4649 at d stores 3.46
    // again, so same is true and no changed row is fine. Changing it to 3.5 with no changed row
    // means the old row is gone, which gives Stale.
    if (db.affectedRows() == 0 && !same) {
        s.ui().msgBox(kStale);
        return Write::Stale;
    }
    return Write::Done;
}

} // namespace products
