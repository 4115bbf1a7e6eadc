#include "common/sql/statements.h"
#include "support/db_fixture.h"
#include "support/orvan_run.h"

namespace {

// The real program, from a key file, on the scratch company holding the demo company's rows.
class OrvanSession : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::loadDemoRows();
    }
    // Server choice 2, the scratch company, demo / demo1234.
    static QByteArray logIn() {
        return "{Enter}" + testsupport::scratchCompany().code.toLatin1() +
               "{Enter}demo{Enter}demo1234{Enter}";
    }
};

TEST_F(OrvanSession, LogInOpenTheUsersScreenAndLeave) {
    // The menu starts on entry 2, so fourteen Downs reach entry 16, "Usuarios"; Esc closes it,
    // Esc and S leave the program.
    const testsupport::OrvanRun run =
        testsupport::runOrvan(logIn() + "{Down*14}{Enter}{Esc}{Esc}S");
    const QString& log = run.log;
    ASSERT_EQ(run.exitCode, 0) << log.right(4000).toStdString() << run.errors.toStdString();
    EXPECT_TRUE(log.contains(testsupport::scratchCompany().name));
    EXPECT_TRUE(log.contains(QStringLiteral("Usuarios de Sistemas")));
    EXPECT_TRUE(log.contains(QStringLiteral("Demo"))); // a user of the list
    EXPECT_TRUE(log.contains(QStringLiteral("--- end")));
    EXPECT_FALSE(log.contains(QStringLiteral("--- draw fault"))) << log.toStdString();
    // The program left the menu itself: its last screen is empty.
    const QString last = log.mid(log.lastIndexOf(QStringLiteral("--- end")));
    EXPECT_FALSE(last.contains(QStringLiteral("Seleccione opción")));
    // The login went to the scratch company's access log.
    EXPECT_EQ(db().run("select count(*) from accesos where usuario='demo'").value(1).toInt(), 1);
}

TEST_F(OrvanSession, AddAnInputThroughTheMenu) {
    // Entry 1 (one Up from entry 2), Ins, open family 1 in the picker, its fourth subfamily
    // (104, empty), then the form: description, unit, the defaults, and S to confirm.
    const testsupport::OrvanRun run =
        testsupport::runOrvan(logIn() + "{Up}{Enter}{Ins}{Enter}{Down*4}{Enter}"
                                        "Insumo de prueba{Enter}KG{Enter*6}S{Esc}{Esc}S");
    const QString& log = run.log;
    ASSERT_EQ(run.exitCode, 0) << log.right(4000).toStdString() << run.errors.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("<Agregar>")));
    EXPECT_FALSE(log.contains(QStringLiteral("--- draw fault"))) << log.toStdString();
    sql::Result r = db().run("select desc_prod, unid_med, l_activo from prodcmp where "
                             "codi_prod='104000001'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("Insumo de prueba"));
    EXPECT_EQ(r.value(2).trimmed(), QStringLiteral("KG"));
    EXPECT_TRUE(r.value(3).toBool());
}

} // namespace
