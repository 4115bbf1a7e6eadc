#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
    // Seconds a statement may wait for the server to read or answer before it fails (a link
    // that stops answering without closing), and seconds to wait for a connection.
    unsigned linkTimeout = 60;
    unsigned connectTimeout = 10;

    // Empty: there is no master password.
    QString masterPassword;

    QString mailHost;
    unsigned mailPort = 465;
    QString mailSender;
    QString mailSenderName;
    QString mailPassword;
    QString mailCaFile;
    // Who is told of a transfer accepted with more than its order notes asked for.
    QString mailTransferSupervisor;
    // Who is told of every new customer and every change made in the customers' text form:
    // addresses separated by ";", each "Name <address>" or a bare address.
    QString mailCustomerRecipients;
    // Companies whose customers are kept in the text form (which mails its changes) instead of
    // the customer window.
    QStringList customerTextFormCompanies = {QStringLiteral("333"), QStringLiteral("888")};

    QString movementCode;
    // The login that may cancel any transfer still being edited, not only its own (compared
    // exactly); empty: nobody but the author.
    QString transferSupervisor;

    // The working folder; temporary work files go to its "temp" folder.
    QString workDir;

    // Companies of this installation besides the program's own directory ([companies] section,
    // one line per company: 998=schema,Name). A code of the program's directory keeps its
    // company.
    struct Company {
        QString code;   // three digits, as typed at login
        QString schema; // letters, digits and "_"
        QString name;
    };
    std::vector<Company> companies;

    QString path; // where these settings were read from

    // ORVAN_CONFIG, else ~/.config/orvan/orvan.ini.
    static QString defaultPath();
    // Reads the file; on failure returns nothing and sets error to a message naming the path and,
    // where one is at fault, the key as "section/key". Refused: a file that is not UTF-8 text, a
    // line that is neither "[section]" nor "key=value" (";" and "#" start comments), a missing or
    // empty servers/localhost, servers/port, database/user or database/password, a port
    // (servers/port, mail/port) that is not a whole number from 1 to 65535, a timeout
    // (database/timeout, database/connect_timeout) that is not one from 1 to 3600, and a
    // malformed line of [companies]. Absent optional keys keep the defaults above.
    static std::optional<Settings> load(const QString& path, QString* error = nullptr);
    // One line of [companies]; nothing, with a message, when the code or the schema is malformed
    // or the name is missing.
    static std::optional<Company> parseCompany(const QString& code, const QString& value,
                                               QString* error = nullptr);
};

} // namespace core
