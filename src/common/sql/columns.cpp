/*
 * Looks up column types of server tables through information_schema and keeps them per table in
 * m_tables, keyed by lowercase "schema.table". The first lookup of a table reads all its columns
 * in one statement; later lookups of any column of that table use the cache.
 */
#include "common/sql/columns.h"

#include "common/sql/connection.h"

namespace sql {

std::optional<Column> ColumnCatalogue::column(Connection& db, const QString& table,
                                              const QString& name) {
    // Only the first dot splits schema from table; with no dot the connection's schema is used, so
    // "Ventas.Usuarios" and "usuarios" on schema ventas share the key "ventas.usuarios".
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    const QString schema = dot < 0 ? db.schema() : table.left(dot);
    const QString bare = dot < 0 ? table : table.mid(dot + 1);
    const QString key = (schema + QLatin1Char('.') + bare).toLower();
    auto it = m_tables.constFind(key);
    if (it == m_tables.constEnd()) {
        Result r = db.run(
            Sql("select column_name, data_type, character_maximum_length, numeric_precision, "
                "numeric_scale, column_type like '%unsigned%', character_set_name "
                "from information_schema.columns where table_schema=")
            << text(schema) << " and table_name=" << text(bare));
        // Failures are not cached, so the next call asks the server again.
        if (r.errorFlag()) return std::nullopt;
        QHash<QString, Column> columns;
        for (; !r.end(); r.skip()) {
            Column c;
            c.type = r.value(2).trimmed().toLower();
            c.length = static_cast<qint64>(r.value(3).toDouble());
            c.digits = static_cast<int>(r.value(4).toDouble());
            c.decimals = static_cast<int>(r.value(5).toDouble());
            c.isUnsigned = r.value(6).toBool();
            c.charset = r.value(7).trimmed().toLower();
            columns.insert(r.value(1).trimmed().toLower(), c);
        }
        // A table that is not there is not kept: it may be made later.
        if (columns.isEmpty()) return std::nullopt;
        it = m_tables.insert(key, columns);
    }
    // Names were stored lowercased, so the lookup ignores case.
    const auto c = it->constFind(name.toLower());
    if (c == it->constEnd()) return std::nullopt;
    return *c;
}

} // namespace sql
