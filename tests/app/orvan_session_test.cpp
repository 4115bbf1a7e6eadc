#include "common/sql/statements.h"
#include "support/db_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs orvan on the demo settings with the keys; the exit code and the screen log.
int runOrvan(const QByteArray& keys, QString* log) {
    QTemporaryDir dir;
    QFile keyFile(dir.filePath(QStringLiteral("keys.txt")));
    keyFile.open(QIODevice::WriteOnly);
    keyFile.write(keys);
    keyFile.close();
    const QString logPath = dir.filePath(QStringLiteral("screen.log"));
    QProcess orvan;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    orvan.setProcessEnvironment(env);
    orvan.setWorkingDirectory(dir.path());
    orvan.start(QStringLiteral(ORVAN_BINARY), {QStringLiteral("--keys"), keyFile.fileName(),
                                               QStringLiteral("--screen-log"), logPath});
    if (!orvan.waitForFinished(120000)) {
        orvan.kill();
        return -1;
    }
    QFile logFile(logPath);
    if (logFile.open(QIODevice::ReadOnly)) *log = QString::fromUtf8(logFile.readAll());
    return orvan.exitStatus() == QProcess::NormalExit ? orvan.exitCode() : -1;
}

TEST(OrvanSession, LogInOpenTheUsersScreenAndLeave) {
    testsupport::testSettings(); // the demo settings must be there
    QString log;
    // Server choice 2, company 999, demo / demo1234; the menu starts on entry 2, so fourteen
    // Downs reach entry 16, "Usuarios"; Esc closes it, Esc and S leave the program.
    const QByteArray keys = "{Enter}999{Enter}demo{Enter}demo1234{Enter}"
                            "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
                            "{Down}{Down}{Down}{Enter}{Esc}{Esc}S";
    ASSERT_EQ(runOrvan(keys, &log), 0) << log.right(4000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Empresa de pruebas")));
    EXPECT_TRUE(log.contains(QStringLiteral("Usuarios de Sistemas")));
    EXPECT_TRUE(log.contains(QStringLiteral("Demo"))); // a user of the list
    EXPECT_TRUE(log.contains(QStringLiteral("--- end")));
    // The program left the menu itself: its last screen is empty.
    const QString last = log.mid(log.lastIndexOf(QStringLiteral("--- end")));
    EXPECT_FALSE(last.contains(QStringLiteral("Seleccione opción")));
}

} // namespace

namespace {

TEST(OrvanSession, AddAnInputThroughTheMenu) {
    auto db = sql::connectTo(testsupport::testSettings(), testsupport::testSettings().serverLocal);
    ASSERT_TRUE(db->selectSchema(QStringLiteral("test")));
    auto cleanUp = [&] {
        db->run("delete from prodcmp where codi_prod like '104%' and codi_prod<>'104000000'");
    };
    cleanUp();
    QString log;
    // Entry 1 (one Up from entry 2), Ins, open family 1 in the picker, its fourth subfamily
    // (104, empty), then the form: description, unit, the defaults, and S to confirm.
    const QByteArray keys = "{Enter}999{Enter}demo{Enter}demo1234{Enter}"
                            "{Up}{Enter}{Ins}{Enter}{Down}{Down}{Down}{Down}{Enter}"
                            "Insumo de prueba{Enter}KG{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}S"
                            "{Esc}{Esc}S";
    ASSERT_EQ(runOrvan(keys, &log), 0) << log.right(4000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("<Agregar>")));
    sql::Result r = db->run("select desc_prod, unid_med, l_activo from prodcmp where "
                            "codi_prod='104000001'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("Insumo de prueba"));
    EXPECT_EQ(r.value(2).trimmed(), QStringLiteral("KG"));
    EXPECT_TRUE(r.value(3).toBool());
    cleanUp();
}

} // namespace
