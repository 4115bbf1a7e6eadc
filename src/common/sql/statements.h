#pragma once

#include "common/sql/session.h"
#include "common/sql/sql.h"
#include "common/sql/value.h"

#include <QHash>
#include <QString>
#include <vector>

namespace sql {

using ValueRow = std::vector<Value>;
using HashRow = QHash<QString, Value>;

// Every row as a list of typed values in select-list order. On failure: two information boxes
// (the error, then the statement) and an empty list.
std::vector<ValueRow> SQL_SELECTARR(common::Session& s, const Sql& statement);

// Every row as a map from the column name, as written in the select list, to its value.
// Silent on failure: an empty list.
std::vector<HashRow> SQL_SELECTARRHASH(common::Session& s, const Sql& statement);

// The fields of each row joined by the separator, rows joined by CR LF.
QString SQL_SELECTSTRCSV(common::Session& s, const Sql& statement,
                         const QString& separator = QStringLiteral(","));

// Runs a statement; on failure "Error: " + the error text, and the statement in a text window
// when asked.
bool EJECUTA_SQL(common::Session& s, const Sql& statement, bool showError = true,
                 bool showSql = false);

// The auto-increment key of the last insert made on this connection; 0 (after an alert) when
// there is no connection.
quint64 LAST_ID(common::Session& s);
inline quint64 NUEVACLAVE(common::Session& s) {
    return LAST_ID(s);
}

// The text escaped for use between single quotes.
QString DATATOSQL(const QString& text);

// Opens a new connection with the installation's database account, replacing the session's
// whatever the outcome, and selects the schema.
bool RECONECTAR(common::Session& s, const QString& server, const QString& schema,
                bool announce = true);

// Opens a connection with the installation's account and the link timeouts of the settings (no
// progress window, no messages).
std::unique_ptr<Connection> connectTo(const core::Settings& settings, const QString& server);

} // namespace sql
