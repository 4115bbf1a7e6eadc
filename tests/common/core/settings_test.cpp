#include "common/core/settings.h"
#include "support/qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the text as a settings file and reads it back.
std::optional<core::Settings> loadText(const QTemporaryDir& dir, const QByteArray& text,
                                       QString* error) {
    const QString path = dir.filePath(QStringLiteral("orvan.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
    f.write(text);
    f.close();
    return core::Settings::load(path, error);
}

TEST(Settings, CompaniesOfTheInstallationAreReadAndCheckedLineByLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty "listed" means the file is refused, and the message names the fault.
    struct Case {
        const char* lines;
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
        const auto s =
            loadText(dir, QByteArray("[servers]\nlocal=10.0.0.5\n[companies]\n") + c.lines, &error);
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
        EXPECT_EQ(s->serverLocal, QStringLiteral("10.0.0.5"));
    }
}

} // namespace
