#include "common/console/exit_request.h"
#include "common/screens/screen_registry.h"
#include "startup/screens/login_screen.h"
#include "support/screen_test.h"

using console::attr;

namespace {

// The start screen, driven by key scripts, logging into the scratch company, which holds the
// demo company's rows.
class StartScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        testsupport::loadDemoRows();
    }
    // The scratch company's code, as typed at login.
    static QString company() { return testsupport::scratchCompany().code; }

    // The server choice highlighted, by its colour.
    QString highlightedServer() {
        for (int r = 6; r <= 10; ++r)
            if (con.attrAt(r, 11) == attr("b/w")) return con.text(r, 11, 19).trimmed();
        return QString();
    }
    // Runs the start screen until the program ends; the exit code, or -1 when it returned.
    int run() {
        try {
            session->setScreens(&screens);
            startup::runProgram(con, *session);
        } catch (const console::ExitRequest& e) {
            return e.code;
        }
        return -1;
    }

    common::ScreenRegistry screens;
};

TEST_F(StartScreen, EscInTheFormAndRefusalsComeBackToTheServerChoice) {
    script.check([&] { EXPECT_EQ(highlightedServer(), QStringLiteral("Conexión Local")); });
    script.type(u"{Enter}{Esc}");
    script.check([&] { EXPECT_EQ(highlightedServer(), QStringLiteral("Conexión Local")); });
    script.type(u"{Enter}7{Enter}demo{Enter}demo1234{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral(
                      "ADVERTENCIA: No existe base de datos para empresa ingresada")});
        EXPECT_EQ(highlightedServer(), QStringLiteral("Conexión Local"));
        ui.clear();
    });
    script.type(u"{Enter}").type(company()).type(u"{Enter}' or 1 #{Enter}demo1234{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Usuario y/o password incorrecto")});
        EXPECT_FALSE(db().isOpen());
    });
    // Cancel ends the program.
    script.type(u"{Up}{Up}{Enter}");
    EXPECT_EQ(run(), 0);
}

TEST_F(StartScreen, AGoodLoginReachesTheMenuAndLeaves) {
    script.type(u"{Enter}").type(company()).type(u"{Enter}demo{Enter}demo1234{Enter}");
    script.check([&] {
        const QString name = testsupport::scratchCompany().name;
        EXPECT_EQ(con.text(0, 0, name.size()), name);
        EXPECT_EQ(con.text(1, 0, 19), QStringLiteral("ORVAN base de datos"));
        EXPECT_EQ(con.text(1, 96, 4), QStringLiteral("demo"));
        EXPECT_EQ(session->user.codUsuario, QStringLiteral("demo"));
        EXPECT_EQ(session->user.bdEmpresa, testsupport::scratchSchema());
        EXPECT_EQ(con.text(3, 2, 7), QStringLiteral("Insumos"));
    });
    script.type(u"{Esc}S");
    con.setColor(u"+g/n");
    const console::ColorSet processColors = con.colors();
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(script.finished());
    // Leaving puts back the colours the process started with.
    EXPECT_EQ(con.colors(), processColors);
}

} // namespace
