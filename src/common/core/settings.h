#pragma once

#include <QString>
#include <optional>

namespace core {

// Installation values: server addresses, the database account, the master password, the mail
// account, the movement access code and the working folder. They live in an INI file, never in
// the source.
struct Settings {
    // Server choices 1 to 4 of the start screen.
    QString serverLocalhost = QStringLiteral("localhost");
    QString serverLocal;
    QString serverRemote1;
    QString serverRemote2;
    unsigned port = 3306;

    QString dbUser = QStringLiteral("usuario_sistemas");
    QString dbPassword;

    // Empty: there is no master password.
    QString masterPassword;

    QString mailHost;
    unsigned mailPort = 465;
    QString mailSender;
    QString mailSenderName;
    QString mailPassword;
    QString mailCaFile;

    QString movementCode;

    // The working folder; temporary work files go to its "temp" folder.
    QString workDir;

    QString path; // where these settings were read from

    // ORVAN_CONFIG, else ~/.config/orvan/orvan.ini.
    static QString defaultPath();
    // Reads the file; on failure returns nothing and sets error to a message naming the path.
    static std::optional<Settings> load(const QString& path, QString* error = nullptr);
};

} // namespace core
