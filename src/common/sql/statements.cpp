/*
 * Runs statements on the session's connection and turns their results into plain containers: lists
 * of value rows, name-keyed rows or one delimited text. It also offers plain execution, the last
 * insert key and reconnection. Each reader runs the statement once and returns an empty result
 * when the result carries the error flag. Otherwise it walks the rows with row() and skip() until
 * end(). Failures are reported through the session's ui(), except by SQL_SELECTARRHASH, which
 * stays silent.
 */
#include "common/sql/statements.h"

namespace sql {

namespace {

// Shows the connection's error text first and then the failed statement, each in its own
// information box.
void showFailure(common::Session& s, Result& r) {
    s.ui().infoBox(s.db().errorText());
    r.errorText();
    s.ui().infoBox(r.statement());
}

} // namespace

std::vector<ValueRow> SQL_SELECTARR(common::Session& s, const Sql& statement) {
    std::vector<ValueRow> rows;
    Result r = s.db().run(statement);
    if (r.errorFlag()) {
        showFailure(s, r);
        return rows;
    }
    const int n = r.fieldCount();
    // rowCount() only sizes the reservation; the loop itself stops on end().
    rows.reserve(static_cast<size_t>(r.rowCount()));
    while (!r.end()) {
        const Row row = r.row();
        ValueRow values;
        values.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            values.push_back(row.at(i));
        rows.push_back(std::move(values));
        r.skip();
    }
    return rows;
}

std::vector<HashRow> SQL_SELECTARRHASH(common::Session& s, const Sql& statement) {
    std::vector<HashRow> rows;
    Result r = s.db().run(statement);
    if (r.errorFlag()) return rows;
    const int n = r.fieldCount();
    rows.reserve(static_cast<size_t>(r.rowCount()));
    while (!r.end()) {
        const Row row = r.row();
        HashRow values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.insert(r.fields()[static_cast<size_t>(i)].name, row.at(i));
        rows.push_back(std::move(values));
        r.skip();
    }
    return rows;
}

QString SQL_SELECTSTRCSV(common::Session& s, const Sql& statement, const QString& separator) {
    QString out;
    Result r = s.db().run(statement);
    if (r.errorFlag()) {
        showFailure(s, r);
        return out;
    }
    const int n = r.fieldCount();
    while (!r.end()) {
        // A break goes only between rows: two rows (1,'a') and (2,'b') with "," give "1,a\r\n2,b",
        // with no trailing break.
        if (!out.isEmpty()) out += QLatin1String("\r\n");
        const Row row = r.row();
        for (int i = 0; i < n; ++i) {
            // Numbers come out in plain decimal and dates as dd/MM/yyyy through Value::toString().
            out += row.at(i).toString();
            if (i + 1 < n) out += separator;
        }
        r.skip();
    }
    return out;
}

bool EJECUTA_SQL(common::Session& s, const Sql& statement, bool showError, bool showSql) {
    Result r = s.db().run(statement);
    if (!r.errorFlag()) return true;
    const QString error = r.errorText();
    if (showError) s.ui().infoBox(QStringLiteral("Error: ") + error);
    if (showSql) s.ui().textWindow(r.statement());
    return false;
}

quint64 LAST_ID(common::Session& s) {
    if (!s.db().isOpen()) {
        s.ui().alert(s.db().errorText());
        return 0;
    }
    return s.db().lastInsertId();
}

QString DATATOSQL(const QString& text) {
    return escape(text);
}

std::unique_ptr<Connection> connectTo(const core::Settings& settings, const QString& server) {
    auto c = std::make_unique<Connection>();
    c->open(server, settings.dbUser, settings.dbPassword, settings.port,
            LinkTimeouts{settings.connectTimeout, settings.linkTimeout});
    return c;
}

bool RECONECTAR(common::Session& s, const QString& server, const QString& schema, bool announce) {
    s.ui().progressOpen(QStringLiteral("Sistemas"), QStringLiteral("Conectando con servidor..."));
    // The new connection replaces the session's before it is checked, so a failed attempt still
    // leaves the session holding the unopened connection.
    s.setConnection(connectTo(s.settings(), server));
    s.ui().progressClose();
    Connection& db = s.db();
    if (!db.isOpen()) {
        s.ui().stopBox(QStringLiteral("No se puede conectar con servidor ") + server);
        s.ui().infoBox(QStringLiteral("ERROR ==> ") + db.errorText());
        return false;
    }
    if (!db.selectSchema(schema)) {
        s.ui().stopBox(QStringLiteral("ERROR: No se puede conectar con base de datos ") + schema);
        return false;
    }
    if (announce) s.ui().infoBox(QStringLiteral("reconexión OK"));
    return true;
}

} // namespace sql
