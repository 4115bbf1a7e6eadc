#include "common/core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace core {

QString Settings::defaultPath() {
    const QByteArray env = qgetenv("ORVAN_CONFIG");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config/orvan/orvan.ini");
}

std::optional<Settings> Settings::load(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = QStringLiteral("No se encuentra el archivo de configuración: %1").arg(path);
        return std::nullopt;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("No se puede leer el archivo de configuración: %1").arg(path);
        return std::nullopt;
    }
    Settings s;
    s.path = info.absoluteFilePath();
    auto str = [&](const char* key, const QString& fallback = QString()) {
        return ini.value(QLatin1String(key), fallback).toString().trimmed();
    };
    auto num = [&](const char* key, unsigned fallback) {
        bool ok = false;
        const unsigned v = ini.value(QLatin1String(key)).toUInt(&ok);
        return ok ? v : fallback;
    };
    s.serverLocalhost = str("servers/localhost", s.serverLocalhost);
    s.serverLocal = str("servers/local");
    s.serverRemote1 = str("servers/remote1");
    s.serverRemote2 = str("servers/remote2");
    s.port = num("servers/port", s.port);
    s.dbUser = str("database/user", s.dbUser);
    s.dbPassword = ini.value(QStringLiteral("database/password")).toString();
    s.linkTimeout = num("database/timeout", s.linkTimeout);
    s.connectTimeout = num("database/connect_timeout", s.connectTimeout);
    s.masterPassword = str("login/master_password");
    s.mailHost = str("mail/host");
    s.mailPort = num("mail/port", s.mailPort);
    s.mailSender = str("mail/sender");
    s.mailSenderName = str("mail/sender_name");
    s.mailPassword = ini.value(QStringLiteral("mail/password")).toString();
    s.mailCaFile = str("mail/ca_file");
    s.movementCode = str("stock/movement_code");
    s.workDir = str("paths/workdir", QDir::currentPath());
    ini.beginGroup(QStringLiteral("companies"));
    const QStringList codes = ini.childKeys();
    for (const QString& code : codes) {
        // An unquoted value with commas comes back as a list.
        const QVariant v = ini.value(code);
        const QString value = v.typeId() == QMetaType::QStringList
                                  ? v.toStringList().join(QLatin1Char(','))
                                  : v.toString();
        QString fault;
        const auto company = parseCompany(code, value, &fault);
        if (!company) {
            if (error)
                *error = QStringLiteral("Empresa mal definida en [companies] de %1: %2")
                             .arg(path, fault);
            return std::nullopt;
        }
        s.companies.push_back(*company);
    }
    ini.endGroup();
    return s;
}

std::optional<Settings::Company> Settings::parseCompany(const QString& code, const QString& value,
                                                        QString* error) {
    static const QRegularExpression codeForm(QStringLiteral("^[0-9]{3}$"));
    static const QRegularExpression schemaForm(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    auto fail = [&](const QString& message) -> std::optional<Company> {
        if (error) *error = message;
        return std::nullopt;
    };
    if (!codeForm.match(code).hasMatch())
        return fail(QStringLiteral("el código \"%1\" no tiene tres dígitos").arg(code));
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString schema = value.left(comma).trimmed();
    const QString name = comma < 0 ? QString() : value.mid(comma + 1).trimmed();
    if (!schemaForm.match(schema).hasMatch())
        return fail(
            QStringLiteral("%1: la base de datos \"%2\" no es un nombre válido").arg(code, schema));
    if (name.isEmpty()) return fail(QStringLiteral("%1: falta el nombre de la empresa").arg(code));
    return Company{code, schema, name};
}

} // namespace core
