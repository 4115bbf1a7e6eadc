/*
 * Tests the desktop side of the console. It checks that key events on the widget become program
 * key codes and that the window title follows the console. It also covers how closing the window
 * asks the program to end, how the widget sizes itself, and how cells are painted. The remaining
 * tests drive modal Qt dialogs from a KeyScript through a DialogScriptDriver. Calling exec() lets
 * the driver type the queued keys into the dialog, and whatever is left over goes back to
 * con.inkey(). The driver also turns a self-closing window into a timed wait, and when keys run
 * out or a token is not handled it rejects the dialog and makes the next read throw.
 */
#include "common/console/console_widget.h"
#include "common/console/dialog_script_driver.h"
#include "common/console/key_script.h"
#include "common/console/keys.h"
#include "common/console/main_window.h"
#include "console_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace console;

// The clock is declared before the console, and members are built in declaration order, so the
// clock exists when con is constructed from it.
class Widget : public ::testing::Test {
protected:
    core::ManualClock clock;
    Console con{clock};
};

TEST_F(Widget, KeysTypedIntoTheWidgetBecomeProgramKeys) {
    MainWindow window(con);
    int shortcutFired = 0;
    // A window-wide shortcut on the same key must not take it from the console.
    QShortcut help(QKeySequence(Qt::CTRL | Qt::Key_F6), &window, [&] { ++shortcutFired; });
    help.setContext(Qt::ApplicationShortcut);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* w = window.consoleWidget();
    w->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char16_t* text;
        int code;
    };
    // Each case gives a key, its modifiers, the text the platform would send with it, and the code
    // the console must queue. For example, ñ is expected as 164, and Ctrl+Enter, which has no
    // text, as key::CtrlEnter.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, u"a", 'a'},
        {Qt::Key_Ntilde, Qt::NoModifier, u"ñ", 164},
        {Qt::Key_Ntilde, Qt::ShiftModifier, u"Ñ", 165},
        {Qt::Key_Return, Qt::NoModifier, u"\r", key::Enter},
        {Qt::Key_Return, Qt::ControlModifier, u"", key::CtrlEnter},
        {Qt::Key_Escape, Qt::NoModifier, u"", key::Esc},
        {Qt::Key_Tab, Qt::NoModifier, u"\t", key::Tab},
        {Qt::Key_PageUp, Qt::ControlModifier, u"", key::CtrlPgUp},
        {Qt::Key_F6, Qt::ControlModifier, u"", key::CtrlF6},
        {Qt::Key_F11, Qt::AltModifier, u"", key::AltF11},
        {Qt::Key_W, Qt::ControlModifier, u"", key::CtrlW},
    };
    for (const Case& c : cases) {
        QTest::sendKeyEvent(QTest::Click, w, c.key, QString::fromUtf16(c.text), c.mods);
        ASSERT_TRUE(con.keyboard().hasKey()) << keyName(c.code).toStdString();
        EXPECT_EQ(con.inkey(0), c.code) << keyName(c.code).toStdString();
    }
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_TRUE(w->hasFocus()); // Tab did not move the focus away

    // Characters the code page has no code for are not typed: they sound the desktop's beep.
    for (const char16_t* text : {u"\u20AC", u"\U0001F600", u"\u4E2D"}) {
        con.clearTones();
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUtf16(text),
                            Qt::NoModifier);
        EXPECT_FALSE(con.keyboard().hasKey());
        EXPECT_EQ(con.tones(), std::vector<Tone>{Tone{}});
    }
}

TEST_F(Widget, TheTitleFollowsTheConsoleAndClosingAsksToEnd) {
    MainWindow window(con);
    con.setTitle(QStringLiteral("Sistema ORVAN"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sistema ORVAN"));
    window.show();
    // Closing only raises the keyboard's exit request. The window stays visible until the program
    // itself returns.
    window.close();
    EXPECT_TRUE(con.keyboard().exitRequested());
    EXPECT_TRUE(window.isVisible()); // it goes when the program has unwound
}

TEST_F(Widget, OneHundredByThirtySixFitsALaptopScreen) {
    ConsoleWidget w(con);
    // The available area is 1350 by 688 pixels.
    const QSize laptop(1366 - 16, 768 - 40 - 40); // less the task bar and the window frame
    const QSize fit = w.fittingSize(laptop);
    EXPECT_LE(fit.width(), laptop.width());
    EXPECT_LE(fit.height(), laptop.height());
    EXPECT_GE(fit.width(), 1000); // and uses most of it
    EXPECT_GE(fit.height(), 36 * 17);
    // With 54 rows, the same height needs smaller cells, so the fitted width falls below the width
    // of the 36-row fit.
    con.setRows(54);
    const QSize tall = w.fittingSize(laptop);
    EXPECT_LE(tall.height(), laptop.height());
    EXPECT_LT(tall.width(), fit.width());
}

TEST_F(Widget, PaintsEachCellInItsColours) {
    const ConsolePainter painter(ConsolePainter::defaultFont(16));
    const QSize cell = painter.cellSize();
    con.setColor(u"w/b");
    con.clearScreen();
    con.write(2, 10, u"██", Attr(Yellow, Red));
    con.write(3, 0, u"─┼─", Attr(BrightGreen, Black));
    QImage image(cell.width() * 100, cell.height() * 36, QImage::Format_RGB32);
    QPainter p(&image);
    // Paints rows 0 to 35 and columns 0 to 99 into an image exactly 100 by 36 cells in size.
    painter.paint(p, con, 0, 0, 35, 99);
    p.end();
    auto pixel = [&](int row, int col, int dx, int dy) {
        return QColor(image.pixel(col * cell.width() + dx, row * cell.height() + dy));
    };
    EXPECT_EQ(pixel(0, 0, 1, 1), ConsolePainter::color(Blue));
    EXPECT_EQ(pixel(35, 99, cell.width() - 1, cell.height() - 1), ConsolePainter::color(Blue));
    // A full block shows its foreground in the middle of its cell, the cell beside it not.
    EXPECT_EQ(pixel(2, 10, cell.width() / 2, cell.height() / 2), ConsolePainter::color(Yellow));
    // The two blocks fill columns 10 and 11, so column 12 shows only the blue background.
    EXPECT_EQ(pixel(2, 12, cell.width() / 2, cell.height() / 2), ConsolePainter::color(Blue));
    // A line glyph leaves some of its cell in the background colour and paints some in its own.
    int lit = 0;
    for (int y = 0; y < cell.height(); ++y)
        if (pixel(3, 1, cell.width() / 2, y) == ConsolePainter::color(BrightGreen)) ++lit;
    // The ┼ sits in column 1 of row 3. Down the middle pixel column of its cell, more than half of
    // the pixels must be lit.
    EXPECT_GT(lit, cell.height() / 2); // the vertical stroke of ┼ crosses the cell
}

TEST_F(Widget, KeyScriptsTypeIntoModalWindows) {
    KeyScript script(con);
    DialogScriptDriver driver(script);
    QStringList tokens;
    // The handler records every token and claims only the "set:" ones as handled.
    script.addTokenHandler([&](const QString& token) {
        tokens << token;
        return token.startsWith(QStringLiteral("set:"));
    });
    QTemporaryDir dir;
    ASSERT_TRUE(script.openScreenLog(dir.filePath(QStringLiteral("screen.log")), nullptr));
    // Each log block gains the title of the active modal window, if there is one.
    script.addLogProvider([] {
        QWidget* w = QApplication::activeModalWidget();
        return w ? QStringList{QStringLiteral("window: ") + w->windowTitle()} : QStringList();
    });

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Texto"));
    auto* edit = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    // "x" is read by the console before the dialog opens. The dialog then takes "a", "ñ", the
    // token, Backspace, "o" and Enter, so the edit ends up as "ao". "z" is left for the console
    // afterwards.
    script.type(u"x").type(u"añ{set:txt_a=1}{Backspace}o{Enter}").type(u"z");
    EXPECT_EQ(con.inkey(), 'x');
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(edit->text(), QStringLiteral("ao"));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("set:txt_a=1")});
    EXPECT_EQ(con.inkey(), 'z'); // back on the console
    EXPECT_TRUE(script.finished());
    // Every key typed into the window was a wait of its own, logged with the window.
    QFile log(dir.filePath(QStringLiteral("screen.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The six inputs given to the dialog make six waits logged with the window. Together with "x"
    // and "z" they make eight waits in all.
    EXPECT_EQ(text.count(QStringLiteral("window: Texto")), 6);
    EXPECT_TRUE(text.contains(QStringLiteral("--- wait 8")));
}

TEST_F(Widget, AWindowOpenedFromAWindowTakesTheNextKeys) {
    KeyScript script(con);
    DialogScriptDriver driver(script);
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Enter in the edit opens a question box, which takes the next key, Esc, giving No. The dialog
    // is then accepted and "x" stays queued for the console.
    QObject::connect(edit, &QLineEdit::returnPressed, &dialog, [&] {
        answer = QMessageBox::question(&dialog, QString(), QStringLiteral("Grabar?"));
        dialog.accept();
    });
    script.type(u"ok{Enter}{Esc}x");
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(answer, QMessageBox::No);
    EXPECT_EQ(edit->text(), QStringLiteral("ok"));
    EXPECT_EQ(con.inkey(), 'x');
}

TEST_F(Widget, AWindowThatClosesByItselfIsATimedWait) {
    KeyScript script(con);
    DialogScriptDriver driver(script);
    // For each widget, the callback returns how many milliseconds the window stays open before
    // closing itself. A value above zero makes that window a timed wait instead of a key wait.
    driver.setTimedWindow([](const QWidget* w) { return w->property("closesAfterMs").toInt(); });
    QDialog notice;
    notice.setProperty("closesAfterMs", 1000);
    new QLineEdit(&notice);
    // The window watches the clock, as a message window with a time-out does.
    const QDateTime deadline = clock.now().addMSecs(1000);
    QTimer poll;
    // Polling every 5 ms accepts the dialog once the manual clock reaches the deadline. The driver
    // therefore has to advance the clock, by exactly 1000 ms, for exec() to return.
    QObject::connect(&poll, &QTimer::timeout, &notice, [&] {
        if (clock.now() >= deadline) notice.accept();
    });
    poll.start(5);
    bool checked = false;
    script.check([&] { checked = true; }).type(u"x");
    EXPECT_EQ(notice.exec(), QDialog::Accepted);
    EXPECT_TRUE(checked);
    EXPECT_EQ(script.waits(), 1);
    EXPECT_EQ(clock.now(), deadline);
    EXPECT_EQ(con.inkey(), 'x'); // the key was left for the console
}

TEST_F(Widget, KeysRunningOutInAWindowCancelItAndEndTheRun) {
    KeyScript script(con);
    DialogScriptDriver driver(script);
    QDialog dialog;
    new QLineEdit(&dialog);
    script.type(u"ab");
    // After "a" and "b" no keys remain, so the dialog is rejected and the console's next read
    // throws ScriptExhausted.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_THROW(con.inkey(), ScriptExhausted);
}

TEST_F(Widget, ATokenNobodyHandlesFailsTheRun) {
    KeyScript script(con);
    DialogScriptDriver driver(script);
    QDialog dialog;
    new QLineEdit(&dialog);
    script.type(u"{click:btn_nada}x");
    // No handler is registered for the token, so the dialog is rejected and the next console read
    // throws ScriptError.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_THROW(con.inkey(), ScriptError);
}
