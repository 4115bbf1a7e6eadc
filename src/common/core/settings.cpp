#include "common/core/settings.h"

#include <QDir>
#include <QFileInfo>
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
    s.masterPassword = str("login/master_password");
    s.mailHost = str("mail/host");
    s.mailPort = num("mail/port", s.mailPort);
    s.mailSender = str("mail/sender");
    s.mailSenderName = str("mail/sender_name");
    s.mailPassword = ini.value(QStringLiteral("mail/password")).toString();
    s.mailCaFile = str("mail/ca_file");
    s.movementCode = str("stock/movement_code");
    s.workDir = str("paths/workdir", QDir::currentPath());
    return s;
}

} // namespace core
