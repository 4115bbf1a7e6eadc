/*
 * Tests the window helpers of the program's dialogs: naming, the message window's layout and
 * closing, the text and entry windows, the progress window, the single-instance check and the
 * input box. Most tests hand whenOpen a function that runs while the modal window is open,
 * inspects it through openWindow and control, and closes it by a click or a key, so the call that
 * opened it can return and be checked. A Watchdog in each such test keeps it under watch while a
 * window waits. The message window's timed close is driven by a ManualClock rather than real time.
 */
#include "common/window/dialogs.h"
#include "common/window/kit.h"
#include "common/window/script_driver.h"
#include "common/window/window_ui.h"

#include "support/recording_ui.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace window;
using windowtest::control;
using windowtest::whenOpen;

namespace {

// One case for messageLayout: the message and title in, the expected line count and window size
// out.
struct LayoutCase {
    const char* message;
    const char* title;
    int lines;
    QSize size;
};

// A dialog with no object name is refused by runWindow with a logic_error before it is ever shown.
TEST(Windows, OpenOnlyWithAName) {
    // A window a key script and the routing of boxes cannot name is refused before it shows.
    QDialog unnamed;
    unnamed.setWindowTitle(QStringLiteral("Sin nombre"));
    EXPECT_THROW(runWindow(unnamed), std::logic_error);
    EXPECT_FALSE(unnamed.isVisible());
}

// Height starts at 155 for one line and adds 20 for each further line, so three lines give 195;
// width is 100 for short text and grows with the longest line.
TEST(MessageWindow, LayoutFollowsTheLinesAndTheLongestText) {
    const QString thirty(30, QLatin1Char('x'));
    const QString eighty(80, QLatin1Char('y'));
    const LayoutCase cases[] = {
        {"uno\r\ndos\r\ntres", "Sistema", 3, QSize(100, 195)},
        {"", "Sistema", 1, QSize(100, 155)},
        {"a\rb", "", 2, QSize(100, 175)},      // a lone CR breaks the line
        {"a\r\n\nb", "", 2, QSize(100, 175)},  // CR LF LF is one break
        {"a\nb\n\nc", "", 4, QSize(100, 215)}, // an empty line counts
    };
    for (const LayoutCase& c : cases) {
        const MessageLayout l =
            messageLayout(QString::fromUtf8(c.message), QString::fromUtf8(c.title));
        EXPECT_EQ(l.lines, c.lines) << c.message;
        EXPECT_EQ(l.size, c.size) << c.message;
    }
    // A 30-character line widens the window to 360.
    EXPECT_EQ(messageLayout(thirty, QStringLiteral("Sistema")).size, QSize(360, 155));
    // A line over 79 characters takes two; the window stops at the desktop's width.
    const MessageLayout wide = messageLayout(eighty, QString());
    EXPECT_EQ(wide.lines, 2);
    EXPECT_EQ(wide.size, QSize(std::min(960, desktopSize().width()), 175));
}

TEST(MessageWindow, ShowsTheMessageInTheLaidOutWindowAndClosesWithOk) {
    windowtest::Watchdog watchdog;
    const QString line(30, QLatin1Char('m'));
    const QString message = line + QStringLiteral("\r\n") + line + QStringLiteral("\r\n") + line;
    bool seen = false;
    // Runs while the message window is open; the MSGINFO2 below blocks until ok is clicked here.
    whenOpen([&] {
        QWidget* w = openWindow(kMessageWindow);
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->size(), QSize(360, 195));
        EXPECT_TRUE(w->windowTitle().isEmpty());
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(204, 216, 124));
        auto* heading = control<QLabel>(kMessageWindow, QStringLiteral("lbl_titulo"));
        auto* text = control<QLabel>(kMessageWindow, QStringLiteral("lbl_mensaje"));
        auto* ok = control<QPushButton>(kMessageWindow, QStringLiteral("btn_ok"));
        ASSERT_TRUE(heading && text && ok);
        EXPECT_EQ(heading->text(), QStringLiteral("Sistema"));
        // The message's CR LF breaks are shown as plain line feeds.
        EXPECT_EQ(text->text(), line + QLatin1Char('\n') + line + QLatin1Char('\n') + line);
        EXPECT_EQ(ok->geometry(), QRect(150, 135, 60, 25));
        EXPECT_EQ(w->focusWidget(), ok);
        // Asked again while open: nothing is shown and the caller does not wait.
        MSGINFO2(QStringLiteral("otro"));
        ok->click();
    });
    // Three lines of 30 characters give 360 by 195, the size checked above.
    MSGINFO2(message);
    EXPECT_TRUE(seen);
    EXPECT_EQ(openWindow(kMessageWindow), nullptr);
}

// A message window given one second closes when the clock passes it: 999 ms on the clock and a
// real pause still leave it open, and the last 1 ms closes it.
TEST(MessageWindow, ClosesByItselfAfterOneSecondOnTheClock) {
    // Shown directly and through the session's window port, which passes its clock on.
    core::ManualClock clock;
    WindowUi port(clock);
    const std::function<void()> callers[] = {
        [&] {
            MSGINFO2(QStringLiteral("OPCION NO DISPONIBLE"), QString(), 1, QColor(204, 216, 124),
                     false, &clock);
        },
        [&] { port.msgInfo2(QStringLiteral("OPCION NO DISPONIBLE"), QString(), 1); },
    };
    for (const auto& show : callers) {
        windowtest::Watchdog watchdog;
        bool openAfter999 = false;
        whenOpen([&] {
            QWidget* w = openWindow(kMessageWindow);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(script::timedWindowMs(w), 1000); // a runner's timed wait, not a key
            clock.sleep(999);
            // Gives the event loop real time to act, so a close at 999 ms would have shown by now.
            QTest::qWait(150);
            openAfter999 = openWindow(kMessageWindow) != nullptr;
            clock.sleep(1);
        });
        QElapsedTimer real;
        real.start();
        show();
        EXPECT_TRUE(openAfter999);
        EXPECT_EQ(openWindow(kMessageWindow), nullptr);
        EXPECT_LT(real.elapsed(), 900); // the second passed on the clock, not on the wall
    }
}

// WINVERMEMO returns the edited text only when Aceptar is clicked; Esc returns the original text
// unchanged.
TEST(TextWindow, ReturnsTheEditedTextOnlyWithAceptar) {
    const QString original = QStringLiteral("línea uno\r\nlínea dos");
    struct Case {
        bool accept;
        QString expected;
    };
    // The edit below uses bare line feeds, and the accepted result comes back with CR LF.
    const Case cases[] = {{false, original}, {true, QStringLiteral("cambiado\r\notra")}};
    for (const Case& c : cases) {
        windowtest::Watchdog watchdog;
        QString second;
        whenOpen([&] {
            QWidget* w = openWindow(kMemoWindow);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->size(), QSize(500, 350));
            auto* edit = control<QPlainTextEdit>(kMemoWindow, QStringLiteral("edt_memo"));
            ASSERT_NE(edit, nullptr);
            EXPECT_FALSE(edit->isReadOnly());
            EXPECT_EQ(edit->geometry(), QRect(10, 10, 475, 250));
            // A second call while the window is open returns its text at once without opening
            // anything.
            second = WINVERMEMO(QStringLiteral("segunda"));
            edit->setPlainText(QStringLiteral("cambiado\notra"));
            if (c.accept)
                control<QPushButton>(kMemoWindow, QStringLiteral("btn_aceptar"))->click();
            else
                QTest::keyClick(edit, Qt::Key_Escape);
        });
        EXPECT_EQ(WINVERMEMO(original, QStringLiteral("Observación"), 500, 350, false, true),
                  c.expected);
        EXPECT_EQ(second, QStringLiteral("segunda")); // already open: the text comes back as is
        EXPECT_EQ(openWindow(kMemoWindow), nullptr);
    }
}

// INPUTMEMO ignores Esc, returns empty text when Salir is clicked and the edited text when the
// accept button is clicked; that button shows the caption passed in.
TEST(TextEntry, SalirGivesEmptyTextAndEscIsNotBound) {
    struct Case {
        const char* button;
        QString expected;
    };
    const Case cases[] = {{"btn_salir", QString()}, {"btn_aceptar", QStringLiteral("escrito")}};
    for (const Case& c : cases) {
        windowtest::Watchdog watchdog;
        whenOpen([&] {
            QWidget* w = openWindow(kInputMemoWindow);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->size(), QSize(500, 330));
            auto* edit = control<QPlainTextEdit>(kInputMemoWindow, QStringLiteral("edt_texto"));
            auto* accept = control<QPushButton>(kInputMemoWindow, QStringLiteral("btn_aceptar"));
            auto* quit = control<QPushButton>(kInputMemoWindow, QStringLiteral("btn_salir"));
            ASSERT_TRUE(edit && accept && quit);
            EXPECT_EQ(accept->text(), QStringLiteral("Grabar"));
            EXPECT_EQ(accept->geometry(), QRect(125, 260, 100, 25));
            EXPECT_EQ(quit->geometry(), QRect(275, 260, 100, 25));
            EXPECT_EQ(edit->geometry(), QRect(20, 10, 460, 220));
            // Selecting all first makes the typed text replace the initial text.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("escrito"));
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_NE(openWindow(kInputMemoWindow), nullptr) << "Esc closed it";
            control<QPushButton>(kInputMemoWindow, QString::fromUtf8(c.button))->click();
        });
        // The fourth argument becomes the accept button's caption checked above.
        EXPECT_EQ(INPUTMEMO(QStringLiteral("Motivo"), 500, 330, QStringLiteral("Grabar"),
                            QStringLiteral("inicial")),
                  c.expected);
    }
}

// Only one progress window exists at a time: a second open returns nullptr and leaves the first
// one's title and text as they were.
TEST(ProgressWindow, ASecondOpenLeavesTheFirstUntouched) {
    QDialog* first = OPENWINPROCESO(QStringLiteral("Sistema"), QStringLiteral("Primero..."));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->size(), QSize(650, 100));
    EXPECT_EQ(OPENWINPROCESO(QStringLiteral("Otro"), QStringLiteral("Segundo...")), nullptr);
    EXPECT_EQ(openWindow(kProgressWindow), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Sistema"));
    auto* label = first->findChild<QLabel*>(QStringLiteral("lbl_proceso"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Primero..."));
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    int progressWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == kProgressWindow && w->isVisible()) ++progressWindows;
    EXPECT_EQ(progressWindows, 1);

    // Neither Esc nor close() removes it; only CLOSEWINPROCESO does.
    QTest::keyClick(first, Qt::Key_Escape); // the user cannot close it
    first->close();
    EXPECT_NE(openWindow(kProgressWindow), nullptr);

    CLOSEWINPROCESO();
    EXPECT_EQ(openWindow(kProgressWindow), nullptr);
    CLOSEWINPROCESO(); // none open: nothing happens
    // Without arguments the label shows the default text checked below.
    QDialog* again = OPENWINPROCESO();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QLabel*>(QStringLiteral("lbl_proceso"))->text(),
              QStringLiteral("Procesando..."));
    CLOSEWINPROCESO();
}

// alreadyOpen is true only for a visible top-level window with that object name, and only then
// tells the user.
TEST(SingleInstance, ASecondOpeningOfAnOpenWindowIsRefusedWithTheMessage) {
    testsupport::RecordingUi ui;
    EXPECT_FALSE(alreadyOpen(ui, QStringLiteral("frm_informeStock")));
    QDialog open;
    open.setObjectName(QStringLiteral("frm_informeStock"));
    open.show();
    EXPECT_TRUE(alreadyOpen(ui, QStringLiteral("frm_informeStock")));
    EXPECT_FALSE(alreadyOpen(ui, QStringLiteral("frm_logStock")));
    open.hide();
    EXPECT_FALSE(alreadyOpen(ui, QStringLiteral("frm_informeStock")));
    // Of the four calls only the one that found the window open left a message.
    EXPECT_EQ(ui.lines(),
              QStringList{windowtest::s("infoBox: Ya se encuentra abierta la aplicación")});
}

// The input box starts with the given default; Enter returns the edited text and Esc returns empty
// text.
TEST(InputBox, EnterTakesTheTextAndEscGivesEmptyText) {
    struct Case {
        Qt::Key key;
        QString expected;
    };
    const Case cases[] = {{Qt::Key_Return, QStringLiteral("12")}, {Qt::Key_Escape, QString()}};
    for (const Case& c : cases) {
        windowtest::Watchdog watchdog;
        whenOpen([&] {
            auto* edit =
                control<QLineEdit>(QStringLiteral("Form_InputBox"), QStringLiteral("txt_input"));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QStringLiteral("1"));
            EXPECT_EQ(edit->window()->width(), 350);
            QTest::keyClick(edit, Qt::Key_End);
            // Typing 2 after the default 1 gives 12.
            QTest::keyClicks(edit, QStringLiteral("2"));
            QTest::keyClick(edit, c.key);
        });
        EXPECT_EQ(
            INPUTBOX(QStringLiteral("Cantidad:"), QStringLiteral("Lotes"), QStringLiteral("1")),
            c.expected);
    }
}

} // namespace
