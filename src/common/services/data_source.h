#pragma once

#include "common/sql/session.h"
#include "common/sql/sql.h"

#include <QString>

namespace common {

// The ten tables a company may take from another schema.
const QStringList& mappedTables();

// The qualified name (schema.table) of a mapped table for a company, from sistemas.origen_datos,
// or "tabla_no_configurada". A resolved name is kept for the session and costs no statement
// the next time; reload reads it again. "*" reloads the ten tables of the company.
QString DB_ORIGEN(Session& s, const QString& company, const QString& table, bool reload = false);

// The same as a checked name for a statement (a name that is not schema.table makes the
// statement invalid, so it is never sent).
inline sql::Ident origin(Session& s, const QString& table) {
    return sql::ident(DB_ORIGEN(s, s.user.codEmpresa, table));
}

} // namespace common
