#include "common/console/key_script.h"
#include "common/window/kit.h"
#include "startup/screens/shell.h"
#include "support/screen_test.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest-spi.h>

using core::Surface;

namespace {

// The program's shell as the screen tests run under it.
class Shell : public testsupport::ScreenTest {
protected:
    // Runs f while a modal window named frm_prueba is open.
    void inWindow(const std::function<void()>& f) {
        window::KitDialog dialog(QStringLiteral("frm_prueba"), QStringLiteral("Prueba"),
                                 QSize(300, 200), true);
        QTimer::singleShot(0, &dialog, [&] {
            f();
            dialog.accept();
        });
        dialog.exec();
    }
};

// Every kind of box, asked through the session: the console kinds follow what is open (the text
// screen, or the window kit while a modal window is open), the window kinds are always windows.
TEST_F(Shell, EachBoxGoesWhereTheUserCanAnswerIt) {
    core::Ui& port = session->ui();
    const struct Case {
        const char* kind;
        bool consoleKind;
        std::function<void()> ask;
    } cases[] = {
        {"msgBox", true, [&] { port.msgBox(QStringLiteral("m")); }},
        {"alert", true, [&] { port.alert(QStringLiteral("m")); }},
        {"confirm", true, [&] { port.confirm(QStringLiteral("m")); }},
        {"textViewer", true, [&] { port.textViewer(QStringLiteral("m")); }},
        {"textPrompt", true, [&] { port.textPrompt(QStringLiteral("m")); }},
        {"infoBox", false, [&] { port.infoBox(QStringLiteral("m")); }},
        {"stopBox", false, [&] { port.stopBox(QStringLiteral("m")); }},
        {"yesNo", false, [&] { port.yesNo(QStringLiteral("m")); }},
        {"msgInfo2", false, [&] { port.msgInfo2(QStringLiteral("m")); }},
        {"textWindow", false, [&] { port.textWindow(QStringLiteral("m")); }},
        {"inputMemo", false, [&] { port.inputMemo(QStringLiteral("m")); }},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.kind) + QStringLiteral(": m");
        for (const bool windowOpen : {false, true}) {
            ui.clear();
            ui.answers = {true};
            ui.typed = {QStringLiteral("t")};
            if (windowOpen)
                inWindow(c.ask);
            else
                c.ask();
            const Surface expected =
                c.consoleKind && !windowOpen ? Surface::TextScreen : Surface::Window;
            EXPECT_EQ(ui.lines(expected), QStringList{line})
                << c.kind << (windowOpen ? " with a window open" : " on the text screen");
        }
    }
}

// A yes/no question the test gives no answer for fails it, whatever its surface.
TEST_F(Shell, AQuestionNobodyAnswersFailsTheTest) {
    core::Ui& port = session->ui();
    EXPECT_NONFATAL_FAILURE(port.confirm(QStringLiteral("Confirma")),
                            "nobody answers the confirm \"Confirma\" on the text screen");
    EXPECT_NONFATAL_FAILURE(inWindow([&] { port.confirm(QStringLiteral("Confirma")); }),
                            "nobody answers the confirm \"Confirma\" on a window");
    EXPECT_NONFATAL_FAILURE(port.yesNo(QStringLiteral("Salir")), "nobody answers the yesNo");
    // Answered, none fails.
    ui.answers = {true, false};
    ui.typed = {QStringLiteral("porque sí")};
    EXPECT_TRUE(port.confirm(QStringLiteral("Confirma")));
    EXPECT_FALSE(port.yesNo(QStringLiteral("Salir")));
    EXPECT_EQ(port.inputMemo(QStringLiteral("Motivo")), QStringLiteral("porque sí"));
}

// A key meant for a text-screen wait while a modal window is open ends the run, naming the
// window: a person could only have typed it into the window.
TEST_F(Shell, AKeyForTheTextScreenBehindAWindowFailsTheRun) {
    script.type(u"x");
    QString fault;
    inWindow([&] {
        try {
            con.inkey();
        } catch (const console::ScriptError& e) {
            fault = QString::fromUtf8(e.what());
        }
    });
    EXPECT_EQ(fault, QStringLiteral("x is typed on the text screen while the window "
                                    "\"frm_prueba\" is open"));
    // With the window closed the same key reaches the text screen.
    EXPECT_EQ(con.inkey(), 'x');
    EXPECT_TRUE(script.finished());
}

// The program's keys are bound as after login and reach the screens: Alt+F11 on a text screen
// opens the Aplicaciones window.
TEST_F(Shell, TheProgramsKeysAreBound) {
    script.type(u"{Alt+F11}");
    script.check([&] {
        const QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Aplicaciones"));
    });
    script.type(u"{Esc}x");
    EXPECT_EQ(con.inkey(), 'x');
    EXPECT_TRUE(script.finished());
}

} // namespace
