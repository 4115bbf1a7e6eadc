/*
 * Loads the INI configuration file into a Settings value in stages, stopping at the first fault
 * and passing its message back through the optional error pointer. load first checks the file as
 * bytes and text: it must be readable, be UTF-8, and have every line be a section or key=value.
 * Only then does QSettings read it. load then requires the four keys that have no default, checks
 * the numeric keys against their ranges, copies the text keys and finally parses the [companies]
 * section through parseCompany. Each helper returns a Fault, which is empty when its check passes.
 */
#include "common/core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>

namespace core {

namespace {

// Each check returns the message of the first fault it finds, or nothing.
using Fault = std::optional<QString>;

// UTF-8 text has no NUL bytes (UTF-16 and binary files have them) and no invalid byte sequence.
// A UTF-8 byte order mark is skipped.
std::optional<QString> utf8Text(const QByteArray& bytes) {
    // The whole file is decoded in one call, so hasError covers every byte.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A NUL byte is valid UTF-8, so it is checked separately; this rejects UTF-16 and binary
    // files.
    if (bytes.contains('\0') || decoder.hasError()) return std::nullopt;
    return text;
}

// Every line that is neither empty nor a comment (";" or "#") is "[section]", which a comment
// may follow, or "key=value".
Fault malformedLine(const QString& text, const QString& path) {
    // A section header is "[", at least one character that is not "]", then "]", optional blanks
    // and an optional comment.
    static const QRegularExpression section(QStringLiteral("^\\[[^\\]]+\\]\\s*([;#].*)?$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the carriage return of a CRLF line.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // An "=" at column 0, meaning an empty key, does not count, so "=x" is malformed.
        if (section.match(line).hasMatch() || line.indexOf(QLatin1Char('=')) > 0) continue;
        // i is zero-based, so the message gives i + 1.
        return QStringLiteral("Línea %2 mal formada en %1: \"%3\" (se espera [sección] o "
                              "clave=valor)")
            .arg(path, QString::number(i + 1), line);
    }
    return std::nullopt;
}

// A value as written; an unquoted value with commas comes back from QSettings as a list.
QString rawValue(const QSettings& ini, const QString& key) {
    const QVariant v = ini.value(key);
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                : v.toString();
}

// The server address and port and the database account have no built-in value.
Fault missingKey(const QSettings& ini, const QString& path) {
    // The keys are checked in this order and the first absent or blank one is reported; a value of
    // only blanks counts as missing.
    for (const char* key :
         {"servers/localhost", "servers/port", "database/user", "database/password"}) {
        const QString name = QLatin1String(key);
        if (!ini.contains(name)) return QStringLiteral("Falta %1 en %2").arg(name, path);
        if (rawValue(ini, name).trimmed().isEmpty())
            return QStringLiteral("Falta el valor de %1 en %2").arg(name, path);
    }
    return std::nullopt;
}

// A whole number from low to high, when the key is present; an absent key keeps its default.
Fault readNumber(const QSettings& ini, const QString& path, const char* key, unsigned low,
                 unsigned high, unsigned& value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString name = QLatin1String(key);
    // An absent key leaves value untouched, which keeps the default already in Settings.
    if (!ini.contains(name)) return std::nullopt;
    const QString text = rawValue(ini, name).trimmed();
    // Only plain digits pass, so a sign, a decimal point or an inner blank is refused before
    // toUInt; toUInt also fails on a number too large for unsigned. The bounds are inclusive:
    // 65535 passes for a port and 70000 fails.
    bool ok = digits.match(text).hasMatch();
    const unsigned n = ok ? text.toUInt(&ok) : 0;
    if (!ok || n < low || n > high)
        return QStringLiteral("Valor inválido para %1 en %2: \"%3\" (debe ser un número entre %4 "
                              "y %5)")
            .arg(name, path, text, QString::number(low), QString::number(high));
    value = n;
    return std::nullopt;
}

Fault readNumbers(const QSettings& ini, const QString& path, Settings& s) {
    // Each entry binds a field of s by reference, so readNumber writes straight into the Settings
    // being built; the first failing entry stops the rest.
    struct Number {
        const char* key;
        unsigned low, high;
        unsigned& value;
    } const numbers[] = {
        {"servers/port", 1, 65535, s.port},
        {"database/timeout", 1, 3600, s.linkTimeout},
        {"database/connect_timeout", 1, 3600, s.connectTimeout},
        {"mail/port", 1, 65535, s.mailPort},
    };
    for (const Number& n : numbers)
        if (Fault fault = readNumber(ini, path, n.key, n.low, n.high, n.value)) return fault;
    return std::nullopt;
}

// The [companies] section, line by line.
Fault readCompanies(QSettings& ini, const QString& path, Settings& s) {
    ini.beginGroup(QStringLiteral("companies"));
    const QStringList codes = ini.childKeys();
    Fault result;
    for (const QString& code : codes) {
        QString fault;
        // The child keys are the company codes, and each value is checked by parseCompany.
        const auto company = Settings::parseCompany(code, rawValue(ini, code), &fault);
        if (!company) {
            result =
                QStringLiteral("Empresa mal definida en [companies] de %1: %2").arg(path, fault);
            // The loop breaks rather than returning, so endGroup still runs. Companies parsed
            // before the bad one stay in s, which load then discards along with the fault.
            break;
        }
        s.companies.push_back(*company);
    }
    ini.endGroup();
    return result;
}

} // namespace

QString Settings::defaultPath() {
    // A non-empty environment value overrides the path under the home directory.
    const QByteArray env = qgetenv("ORVAN_CONFIG");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.config/orvan/orvan.ini");
}

std::optional<Settings> Settings::load(const QString& path, QString* error) {
    auto fail = [&](const QString& text) -> std::optional<Settings> {
        if (error) *error = text;
        return std::nullopt;
    };
    const QFileInfo info(path);
    // A missing or unreadable file is reported before opening, with its own message.
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("No se encuentra el archivo de configuración: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("No se puede leer el archivo de configuración: %1").arg(path));
    const auto text = utf8Text(file.readAll());
    if (!text)
        return fail(QStringLiteral("El archivo de configuración no es texto UTF-8: %1").arg(path));
    // The line form is checked on the raw text before QSettings reads the file, so a malformed
    // line is reported with its line number.
    if (Fault fault = malformedLine(*text, path)) return fail(*fault);
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return fail(QStringLiteral("No se puede leer el archivo de configuración: %1").arg(path));
    // From here on the four required keys are present and not blank.
    if (Fault fault = missingKey(ini, path)) return fail(*fault);

    Settings s;
    s.path = info.absoluteFilePath();
    // servers/port is required by missingKey, so its range is always checked here; the other three
    // numbers keep their defaults when absent.
    if (Fault fault = readNumbers(ini, path, s)) return fail(*fault);
    // str gives the trimmed value of a present key and the fallback, empty unless one is given,
    // for an absent one.
    auto str = [&](const char* key, const QString& fallback = QString()) {
        const QString name = QLatin1String(key);
        return ini.contains(name) ? rawValue(ini, name).trimmed() : fallback;
    };
    s.serverLocalhost = str("servers/localhost");
    s.serverLocal = str("servers/local");
    s.serverRemote1 = str("servers/remote1");
    s.serverRemote2 = str("servers/remote2");
    s.dbUser = str("database/user");
    // Passwords are taken untrimmed, so blanks at their ends are kept; an absent mail/password
    // gives an empty string.
    s.dbPassword = rawValue(ini, QStringLiteral("database/password"));
    s.masterPassword = str("login/master_password");
    s.mailHost = str("mail/host");
    s.mailSender = str("mail/sender");
    s.mailSenderName = str("mail/sender_name");
    s.mailPassword = rawValue(ini, QStringLiteral("mail/password"));
    s.mailCaFile = str("mail/ca_file");
    s.mailTransferSupervisor = str("mail/transfer_supervisor");
    s.mailCustomerRecipients = str("mail/customer_recipients");
    // The list is replaced only when the key is present, so the default stays otherwise. Codes are
    // split on commas, trimmed and empty ones dropped, so "001, ,002" gives 001 and 002.
    if (ini.contains(QStringLiteral("customers/text_form_companies"))) {
        s.customerTextFormCompanies.clear();
        for (const QString& code : str("customers/text_form_companies").split(QLatin1Char(',')))
            if (!code.trimmed().isEmpty()) s.customerTextFormCompanies << code.trimmed();
    }
    s.movementCode = str("stock/movement_code");
    s.transferSupervisor = str("stock/transfer_supervisor");
    // The working directory defaults to the process's current directory at load time.
    s.workDir = str("paths/workdir", QDir::currentPath());
    // Companies are read last, and one bad company fails the whole load.
    if (Fault fault = readCompanies(ini, path, s)) return fail(*fault);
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
    // The value is split at its first comma: the schema comes before it and the name after. With
    // no comma, left(-1) takes the whole value as the schema and the name is empty, so the check
    // below fails.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const QString schema = value.left(comma).trimmed();
    const QString name = comma < 0 ? QString() : value.mid(comma + 1).trimmed();
    // Schema names are 1 to 64 letters, digits or underscores: "001" = "shop_a, Shop A" gives
    // schema shop_a and name Shop A.
    if (!schemaForm.match(schema).hasMatch())
        return fail(
            QStringLiteral("%1: la base de datos \"%2\" no es un nombre válido").arg(code, schema));
    if (name.isEmpty()) return fail(QStringLiteral("%1: falta el nombre de la empresa").arg(code));
    return Company{code, schema, name};
}

} // namespace core
