/*
 * Exercises the supervisor password check and its window against a database fixture, where each
 * test empties paramet and stores one clave_maestra value. checkSupervisorPassword is checked
 * directly with a table of stored and typed values, giving Right, Wrong, NotConfigured or Failed.
 * WINPASSROOT opens kPasswordWindow modally; each test registers a whenOpen callback before that
 * call, and the callback drives the window's box and buttons while it is open, guarded by a
 * Watchdog.
 */
#include "common/services/supervisor.h"
#include "common/window/dialogs.h"

#include "support/db_fixture.h"
#include "window_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace window;
using namespace common;
using windowtest::control;
using windowtest::whenOpen;

namespace {

class SupervisorPassword : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Starting from an empty paramet means the tests see no stored password unless they store
        // one.
        exec("delete from paramet");
    }
    void store(const QString& password) {
        sql::Sql q;
        // The password goes through sql::text; the case with a quote and a backslash expects it
        // back unchanged.
        q << "insert into paramet (clave_maestra) values (" << sql::text(password) << ")";
        exec(q);
    }
    QLineEdit* box() { return control<QLineEdit>(kPasswordWindow, QStringLiteral("txt_password")); }
    QPushButton* button(const char* name) {
        return control<QPushButton>(kPasswordWindow, QString::fromLatin1(name));
    }
};

TEST_F(SupervisorPassword, ComparesExactlyWithTheTrimmedStoredValue) {
    struct Case {
        const char* stored;
        const char* typed;
        SupervisorCheck expected;
    };
    const Case cases[] = {
        {" Clave1  ", "Clave1", SupervisorCheck::Right},
        {"Clave1", "clave1", SupervisorCheck::Wrong},  // case counts
        {"Clave1", "Clave1 ", SupervisorCheck::Wrong}, // so do blanks typed after it
        {"Clave1", "", SupervisorCheck::Wrong},
        {"Contraseña", "Contraseña", SupervisorCheck::Right},
        {"Contraseña", "Contrasena", SupervisorCheck::Wrong},
        {"Clave1", "' or '1'='1", SupervisorCheck::Wrong},
        {"a'b\\c", "a'b\\c", SupervisorCheck::Right},
        {"   ", "", SupervisorCheck::NotConfigured},
        {"", "cualquiera", SupervisorCheck::NotConfigured},
    };
    for (const Case& c : cases) {
        exec("delete from paramet");
        store(QString::fromUtf8(c.stored));
        EXPECT_EQ(checkSupervisorPassword(*session, QString::fromUtf8(c.typed)), c.expected)
            << "stored [" << c.stored << "] typed [" << c.typed << "]";
    }
    exec("delete from paramet");
    // With no paramet row at all the result is also NotConfigured.
    EXPECT_EQ(checkSupervisorPassword(*session, QStringLiteral("x")),
              SupervisorCheck::NotConfigured);
}

TEST_F(SupervisorPassword, AWrongPasswordKeepsTheWindowOpenWithAnEmptyBox) {
    store(QStringLiteral("Secreto9"));
    windowtest::Watchdog watchdog;
    whenOpen([&] {
        QWidget* w = openWindow(kPasswordWindow);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->size(), QSize(300, 150));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Autorizar"));
        ASSERT_TRUE(box() && button("btn_aceptar") && button("btn_salir"));
        EXPECT_EQ(box()->echoMode(), QLineEdit::Password);

        // Return in an empty box does nothing, not even a message.
        QTest::keyClick(box(), Qt::Key_Return); // an empty box does not press Aceptar
        EXPECT_TRUE(ui.messages.empty());

        QTest::keyClicks(box(), QStringLiteral("secreto9"));
        QTest::keyClick(box(), Qt::Key_Return);
        // A wrong password shows one stopBox, keeps the window open, empties the box and puts
        // focus back on it.
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Password incorrecta")});
        EXPECT_NE(openWindow(kPasswordWindow), nullptr);
        EXPECT_TRUE(box()->text().isEmpty());
        EXPECT_EQ(w->focusWidget(), box());

        // Escape leaves the window open.
        QTest::keyClick(w, Qt::Key_Escape); // Salir is the only way out
        EXPECT_NE(openWindow(kPasswordWindow), nullptr);

        QTest::keyClicks(box(), QStringLiteral("Secreto9"));
        button("btn_aceptar")->click();
    });
    EXPECT_TRUE(WINPASSROOT(*session, QStringLiteral("Autorizar")));
    // The wrong-password message is the only one; the accepted password shows none.
    EXPECT_EQ(ui.messages.size(), 1u) << ui.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SupervisorPassword, ABlankStoredPasswordNeverAccepts) {
    store(QStringLiteral("  "));
    windowtest::Watchdog watchdog;
    whenOpen([&] {
        ASSERT_NE(box(), nullptr);
        for (const QString& typed : {QStringLiteral("x"), QString()}) {
            // Each press of Aceptar with a blank stored password shows the not-configured message
            // and keeps the window open; only Salir closes it, with false.
            box()->setText(typed);
            button("btn_aceptar")->click();
            EXPECT_NE(openWindow(kPasswordWindow), nullptr);
        }
        button("btn_salir")->click();
    });
    EXPECT_FALSE(WINPASSROOT(*session));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList(2, QStringLiteral("Clave maestra no configurada para esta empresa")));
}

// A link that dies is not a company without a password: the check says what happened, and the
// window stays open for another try once the link is back.
TEST_F(SupervisorPassword, ACutLinkIsReportedAsTheFailureItIs) {
    store(QStringLiteral("Secreto9"));
    // A dropped link must give Failed, not NotConfigured or Wrong.
    testsupport::LinkProxy link(0); // the first statement never arrives
    session->setConnection(link.connect());
    EXPECT_EQ(checkSupervisorPassword(*session, QStringLiteral("Secreto9")),
              SupervisorCheck::Failed);

    // A fresh connection from the same proxy, so the window's first check also fails.
    session->setConnection(link.connect());
    windowtest::Watchdog watchdog;
    whenOpen([&] {
        ASSERT_NE(box(), nullptr);
        box()->setText(QStringLiteral("Secreto9"));
        button("btn_aceptar")->click();
        // The failure is shown as a msgBox starting with "Error: " rather than as a stopBox, and
        // the window stays open for another try.
        const QStringList shown = ui.texts(QStringLiteral("msgBox"));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Error: "))) << shown.front().toStdString();
        EXPECT_NE(openWindow(kPasswordWindow), nullptr);
        // Back on a working link, the same password opens.
        session->setConnection(newConnection());
        button("btn_aceptar")->click();
    });
    EXPECT_TRUE(WINPASSROOT(*session));
    // Once the link works the same password is accepted and no further message appears.
    EXPECT_EQ(ui.messages.size(), 1u);
}

} // namespace
