/*
 * Resolves which schema a company takes each mapped table from by reading sistemas.origen_datos.
 * Each answer is kept in the session's dataSources under a company/table key, so later calls send
 * no statement.
 */
#include "common/services/data_source.h"

#include "common/sql/statements.h"

namespace common {

namespace {

const QString kNotConfigured = QStringLiteral("tabla_no_configurada");

// The key is "company/table" with the company trimmed, so "01 " and "01" share an entry.
QString slotKey(const QString& company, const QString& table) {
    return company.trimmed() + QLatin1Char('/') + table;
}

} // namespace

const QStringList& mappedTables() {
    static const QStringList tables{
        QStringLiteral("cliente"),          QStringLiteral("cliente_cvta_log"),
        QStringLiteral("cliente_cvta_doc"), QStringLiteral("cliente_codi_prd"),
        QStringLiteral("provee"),           QStringLiteral("prodvtas"),
        QStringLiteral("prodcmp"),          QStringLiteral("formulas"),
        QStringLiteral("operario"),         QStringLiteral("unidmed")};
    return tables;
}

QString DB_ORIGEN(Session& s, const QString& company, const QString& table, bool reload) {
    const bool all = table == QLatin1String("*");
    // An unmapped table is answered without a statement and is never cached.
    if (!all && !mappedTables().contains(table)) return kNotConfigured;
    if (!all && !reload) {
        const auto it = s.dataSources.constFind(slotKey(company, table));
        if (it != s.dataSources.constEnd()) return *it;
    }
    // One statement answers every table of the company.
    sql::Result r = s.db().run(sql::Sql("select * from sistemas.origen_datos where cod_empresa=")
                               << sql::text(company.trimmed()));
    // The error and the statement each get their own box, and nothing is cached.
    if (r.errorFlag()) {
        s.ui().infoBox(s.db().errorText());
        s.ui().infoBox(r.statement());
        return kNotConfigured;
    }
    // A company with no row is not cached, so each later call reads the table again.
    if (r.rowCount() == 0) return kNotConfigured;
    // Builds schema.table from the row's origen_<table> column and caches it: an origen_cliente of
    // "ventas" gives "ventas.cliente", kept under "01/cliente".
    auto resolve = [&](const QString& name) {
        const QString qualified =
            r.value(QStringLiteral("origen_") + name).trimmed() + QLatin1Char('.') + name;
        s.dataSources.insert(slotKey(company, name), qualified);
        return qualified;
    };
    // "*" fills every mapped table from the same row and returns the not-configured text, so its
    // return value is not a name.
    if (!all) return resolve(table);
    for (const QString& name : mappedTables())
        resolve(name);
    return kNotConfigured;
}

} // namespace common
