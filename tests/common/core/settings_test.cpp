/*
 * Tests core::Settings::load, which reads an INI-style file into a Settings value or returns
 * nothing with an error message that names the file. Every case writes its text with loadText to a
 * new file in a temporary directory, then checks the loaded fields and their defaults, or
 * fragments of the message. The checks cover the UTF-8 requirement (a byte order mark and CRLF are
 * allowed), line syntax, required keys, number ranges, and the lines of an optional [companies]
 * section. Messages name the section/key at fault, a line number, or the bad part of a company
 * line.
 */
#include "common/core/settings.h"
#include "support/qt_print.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every required key, some optional ones, comments of both kinds, also after a section or a value,
// and blank lines.
const QByteArray kValid = "; Settings of a test installation.\n"
                          "[servers]\n"
                          "localhost=127.0.0.1\n"
                          "local = 10.0.0.5\n"
                          "port=3377\n"
                          "\n"
                          "# The account of every connection.\n"
                          "[database]   ; the account of every connection\n"
                          "user=usuario_pruebas\n"
                          "password=clave secreta\n"
                          "timeout=30   ; seconds\n"
                          "connect_timeout=5\n"
                          "[mail]\n"
                          "port=587\n"
                          "sender_name=Sistema ORVAN\n";

// The valid file with one piece of it replaced.
QByteArray edited(const char* before, const char* after) {
    // QByteArray::replace changes every occurrence in place, so each piece given must occur only
    // once in kValid, or more than one spot changes.
    return QByteArray(kValid).replace(before, after);
}

// Writes the text as a settings file and reads it back; path, when given, is set to the file's.
// Every text gets a file of its own: QSettings keeps what it read of a file in the process and
// reads it again only when the file's size or time changes.
std::optional<core::Settings> loadText(const QTemporaryDir& dir, const QByteArray& text,
                                       QString* error, QString* path = nullptr) {
    // The counter is shared by every call in the process, so names never repeat, even across tests
    // with different temporary directories.
    static int files = 0;
    const QString name = dir.filePath(QStringLiteral("orvan-%1.ini").arg(++files));
    if (path) *path = name;
    QFile f(name);
    // When the file cannot be written, error is left untouched, so a failing case shows up in the
    // message checks rather than here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
    f.write(text);
    f.close();
    return core::Settings::load(name, error);
}

TEST(Settings, AValidFileGivesItsValuesAndAbsentOptionalKeysTheirDefaults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // A UTF-8 byte order mark and Windows line ends are fine.
    const auto s = loadText(dir, "\xEF\xBB\xBF" + QByteArray(kValid).replace("\n", "\r\n"), &error);
    ASSERT_TRUE(s) << error.toStdString();
    EXPECT_EQ(s->serverLocalhost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s->serverLocal, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s->port, 3377u);
    EXPECT_EQ(s->dbUser, QStringLiteral("usuario_pruebas"));
    EXPECT_EQ(s->dbPassword, QStringLiteral("clave secreta"));
    EXPECT_EQ(s->linkTimeout, 30u);
    EXPECT_EQ(s->connectTimeout, 5u);
    EXPECT_EQ(s->mailPort, 587u);
    EXPECT_EQ(s->mailSenderName, QStringLiteral("Sistema ORVAN"));

    // Only servers/localhost, servers/port, database/user and database/password are present, and
    // servers/local is absent, yet the file loads. 65535 is accepted as the top port.
    const auto bare = loadText(dir,
                               "[servers]\nlocalhost=db\nport=65535\n"
                               "[database]\nuser=u\npassword=p\n",
                               &error);
    ASSERT_TRUE(bare) << error.toStdString();
    EXPECT_EQ(bare->port, 65535u);
    // linkTimeout comes from database/timeout, whose default is 60; connect_timeout defaults to 10
    // and mail/port to 465.
    EXPECT_EQ(bare->linkTimeout, 60u);
    EXPECT_EQ(bare->connectTimeout, 10u);
    EXPECT_EQ(bare->mailPort, 465u);
}

TEST(Settings, GarbledFilesAreRefusedNamingTheFileAndTheKeyAtFault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray randomBytes;
    quint32 seed = 12345;
    for (int i = 0; i < 512; ++i) {
        // The fixed seed makes this congruential step give the same 512 bytes on every run, taking
        // the high byte of each state.
        seed = seed * 1103515245u + 12345u;
        randomBytes += static_cast<char>(seed >> 24);
    }
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    // Valid text in UTF-16LE must fail the UTF-8 check both with and without a byte order mark.
    const QByteArray utf16Text = utf16.encode(QString::fromUtf8(kValid));
    struct Case {
        const char* what;
        QByteArray text;
        const char* key;      // nullptr: no key is at fault
        const char* fragment; // what else the message says
    } cases[] = {
        {"random bytes", randomBytes, nullptr, "UTF-8"},
        {"UTF-16 with a byte order mark", "\xFF\xFE" + utf16Text, nullptr, "UTF-8"},
        {"UTF-16 without one", utf16Text, nullptr, "UTF-8"},
        {"a Latin-1 letter", edited("Sistema", "Jos\xE9"), nullptr, "UTF-8"},
        {"a junk line", edited("[mail]\n", "[mail]\nesto no es nada\n"), nullptr,
         "Línea 14 mal formada en"},
        {"an unclosed section", edited("[mail]", "[mail"), nullptr, "Línea 13"},
        {"a section with more after it", edited("[mail]", "[mail] y más"), nullptr, "Línea 13"},
        {"a key without a name", edited("port=587", "=587"), nullptr, "\"=587\""},
        {"an empty file", "", "servers/localhost", "Falta servers/localhost en"},
        {"no servers/port", edited("port=3377\n", ""), "servers/port", "Falta"},
        {"no [database]",
         edited("[database]   ; the account of every connection\nuser=usuario_pruebas\n"
                "password=clave secreta\ntimeout=30   ; seconds\nconnect_timeout=5\n",
                ""),
         "database/user", "Falta"},
        {"no password", edited("password=clave secreta\n", ""), "database/password", "Falta"},
        {"an empty password", edited("password=clave secreta", "password="), "database/password",
         "Falta el valor de"},
        {"port abc", edited("port=3377", "port=abc"), "servers/port",
         "\"abc\" (debe ser un número entre 1 y 65535)"},
        {"port -1", edited("port=3377", "port=-1"), "servers/port", "\"-1\""},
        {"port 0", edited("port=3377", "port=0"), "servers/port", "\"0\""},
        {"port 99999", edited("port=3377", "port=99999"), "servers/port", "\"99999\""},
        {"port 3306x", edited("port=3377", "port=3306x"), "servers/port", "\"3306x\""},
        {"port beyond 32 bits", edited("port=3377", "port=4294967297"), "servers/port",
         "\"4294967297\""},
        {"mail port 70000", edited("port=587", "port=70000"), "mail/port", "\"70000\""},
        {"timeout 0", edited("timeout=30", "timeout=0"), "database/timeout",
         "\"0\" (debe ser un número entre 1 y 3600)"},
        {"connect timeout 3601", edited("connect_timeout=5", "connect_timeout=3601"),
         "database/connect_timeout", "\"3601\""},
        {"an empty timeout", edited("timeout=30", "timeout="), "database/timeout", "\"\""},
    };
    for (const Case& c : cases) {
        // Puts the case name into every failure message inside the loop.
        SCOPED_TRACE(c.what);
        QString error, path;
        EXPECT_FALSE(loadText(dir, c.text, &error, &path));
        // Every refusal must name the file, using the path loadText chose.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fragment))) << error.toStdString();
        if (c.key) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.key))) << error.toStdString();
        }
    }
}

// Each company line is code=schema,name. The code must be exactly three digits, and the schema
// must be non-empty with no spaces, hyphens or non-ASCII letters. The name is required, may be
// quoted to hold commas, and has surrounding spaces trimmed.
TEST(Settings, CompaniesOfTheInstallationAreReadAndCheckedLineByLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty "listed" means the file is refused, and the message names the fault.
    struct Case {
        const char* lines;
        // Companies come out in code order, not file order: 100 comes before 998 in the third
        // case.
        const char* listed; // code=schema|name; ...
        const char* fault;
    } cases[] = {
        {"", "", nullptr},
        {"998=t_1a2b3c_x,Pruebas\n", "998=t_1a2b3c_x|Pruebas", nullptr},
        {"998 = otra , Otra Empresa S.A. \n100=\"b,Dos, con coma\"\n",
         "100=b|Dos, con coma; 998=otra|Otra Empresa S.A.", nullptr},
        {"998=Año,Nombre\n", "", "Año"},
        {"998=a-b,Nombre\n", "", "a-b"},
        {"998=a b,Nombre\n", "", "a b"},
        {"998=,Nombre\n", "", "998"},
        {"998=solo\n", "", "nombre"},
        {"998=a,\n", "", "nombre"},
        {"98=a,Nombre\n", "", "98"},
        {"9988=a,Nombre\n", "", "9988"},
        {"x98=a,Nombre\n", "", "x98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        QString error;
        // kValid ends with a newline, so the added section starts on a line of its own.
        const auto s = loadText(dir, kValid + "[companies]\n" + c.lines, &error);
        if (c.fault) {
            EXPECT_FALSE(s);
            EXPECT_TRUE(error.contains(QStringLiteral("[companies]"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(s) << error.toStdString();
        QStringList listed;
        for (const core::Settings::Company& company : s->companies)
            listed << company.code + u'=' + company.schema + u'|' + company.name;
        EXPECT_EQ(listed.join(QStringLiteral("; ")), QString::fromUtf8(c.listed));
        // A valid [companies] section must leave the other sections read as before.
        EXPECT_EQ(s->serverLocal, QStringLiteral("10.0.0.5"));
    }
}

} // namespace
