#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace sql {

class Connection;

// What one column of a table can hold, as the server's catalogue describes it.
struct Column {
    QString type;      // the data type in lower case: "varchar", "decimal", "int" ...
    qint64 length = 0; // characters of a text column
    int digits = 0;    // precision of a number column
    int decimals = 0;  // scale of a decimal column
    bool isUnsigned = false;
    QString charset; // of a text column; empty for the others
};

// The columns of the tables a session writes to, read from the server's catalogue once per table
// (one statement) and kept while the session lasts.
class ColumnCatalogue {
public:
    // The column of table ("table" in the connection's schema, or "schema.table"), case ignored.
    // Nothing when the table has no such column, or when the catalogue could not be read: then
    // the connection keeps the error.
    std::optional<Column> column(Connection& db, const QString& table, const QString& name);

private:
    // "schema.table" in lower case -> columns by lower-case name.
    QHash<QString, QHash<QString, Column>> m_tables;
};

} // namespace sql
