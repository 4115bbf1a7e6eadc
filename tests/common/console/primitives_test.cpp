/*
 * Tests the console's drawing and prompt routines: the message, confirm and alert boxes, the
 * status line, boxes and lines, the screen header and title, password entry, the text viewer, the
 * spinner, temporary file names, the yes/no wait, the orderly exit, the ConsoleUi bridge and the
 * light-bar menu. Each test works on the fixture's 100 by 36 console `con`. It queues keys with
 * `script.type`, and `script.check` runs a callback at that point in the key sequence, while the
 * routine has its screen up. The test then reads back cells, attributes, cursor and recorded
 * tones. Time comes from the fixture's clock, and `elapsed()` reports how much of it a routine
 * used.
 */
#include "common/console/codepage.h"
#include "common/console/console_ui.h"
#include "common/console/exit_request.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/primitives.h"
#include "common/core/text.h"
#include "console_test_support.h"
#include "support/recording_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace console;

// Adds two helpers for the tests whose routines must leave the screen, cursor and colours exactly
// as they found them.
class Primitives : public ConsoleTest {
protected:
    // A screen full of text in many colours, so that anything not put back shows.
    void fillScreen() {
        // Each row holds its two-digit number and ten letters, repeated nine times. The foreground
        // steps through all 16 colours and the background changes every second row, so row 5 gets
        // Attr(5, 2). A restored cell with the wrong character or colour therefore differs from
        // its neighbours.
        for (int r = 0; r < con.rows(); ++r)
            con.write(r, 0,
                      QStringLiteral("%1abcdefghij").arg(r, 2, 10, QLatin1Char('0')).repeated(9),
                      Attr(r % 16, (r / 2) % 8));
        // A cursor away from the origin and in a non-default shape makes a routine that resets the
        // cursor fail the check.
        con.setCursor(4, 7);
        con.setCursorShape(CursorShape::Underline);
    }
    // True when the screen, cursor and colours are as they were.
    void expectUnchanged(const ScreenArea& screen, const CursorState& cursor,
                         const QString& colours) {
        const ScreenArea now = con.saveScreen();
        int differing = 0;
        // Counts the mismatched cells instead of asserting each one, so a failure reports how many
        // cells differ in a single line. Both saves must have the same cell count.
        for (std::size_t i = 0; i < now.cells.size(); ++i)
            if (!(now.cells[i] == screen.cells[i])) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(con.cursor(), cursor);
        EXPECT_EQ(con.colors().toString(), colours);
    }
};

// The message is padded to 23 characters, and the box spans exactly those 23 columns (38 to 60) on
// rows 15 to 17. Only its interior text is checked, where the two leading spaces do not show.
TEST_F(Primitives, MessageBoxOfTwentyCharactersAndItsThreeSeconds) {
    fillScreen();
    const ScreenArea before = con.saveScreen();
    const CursorState cursor = con.cursor();
    const QString colours = con.colors().toString();
    const QString message = QStringLiteral("Mensaje de 20 letras");
    ASSERT_EQ(message.size(), 20);
    bool checked = false;
    script.check([&] {
        checked = true;
        EXPECT_EQ(con.charAt(15, 38), QChar(u'┌'));
        EXPECT_EQ(con.charAt(15, 60), QChar(u'┐'));
        EXPECT_EQ(con.charAt(17, 38), QChar(u'└'));
        EXPECT_EQ(con.charAt(17, 60), QChar(u'┘'));
        EXPECT_EQ(con.text(16, 38, 23), QStringLiteral("│Mensaje de 20 letras │"));
        EXPECT_EQ(con.attrAt(15, 45), Attr(BrightWhite, Red));
        EXPECT_EQ(con.attrAt(16, 39), Attr(Yellow, Red));
        EXPECT_EQ(con.attrAt(16, 60), Attr(BrightWhite, Red));
        // Nothing outside columns 38 to 60 and rows 15 to 17.
        EXPECT_EQ(con.cell(16, 37), before.cells[16 * 100 + 37]);
        EXPECT_EQ(con.cell(16, 61), before.cells[16 * 100 + 61]);
        EXPECT_EQ(con.cell(14, 45), before.cells[14 * 100 + 45]);
        EXPECT_EQ(con.cell(18, 45), before.cells[18 * 100 + 45]);
    });
    // With no key queued, MSGBOX2 stays up for its full three seconds. The clock must advance
    // between 3000 and 3500 ms, and one tone of 100 for 3 ticks is recorded.
    EXPECT_FALSE(MSGBOX2(con, QStringLiteral("  ") + message + QStringLiteral(" ")));
    EXPECT_TRUE(checked);
    EXPECT_GE(elapsed(), 3000);
    EXPECT_LT(elapsed(), 3500);
    EXPECT_EQ(con.tones(), (std::vector<Tone>{{100, 3}}));
    expectUnchanged(before, cursor, colours);
}

// A key that is already waiting ends the box at once, in under a second, and the box takes that
// key off the keyboard.
TEST_F(Primitives, AKeyClosesTheMessageBoxAndIsConsumed) {
    con.keyboard().push('x');
    EXPECT_FALSE(MSGBOX2(con, QStringLiteral("Error: algo")));
    EXPECT_LT(elapsed(), 1000);
    EXPECT_FALSE(con.keyboard().hasKey());
}

// At 150 characters the box widens to all 100 columns (0 to 99), and the interior from column 1
// carries 97 of the characters.
TEST_F(Primitives, ALongMessageIsCutToTheScreen) {
    script.check([&] {
        EXPECT_EQ(con.charAt(15, 0), QChar(u'┌'));
        EXPECT_EQ(con.charAt(15, 99), QChar(u'┐'));
        EXPECT_EQ(con.text(16, 1, 97), QString(97, u'x'));
    });
    MSGBOX2(con, QString(150, u'x'));
    // The script only finishes if the check callback was reached, so this also proves that the box
    // waited for input.
    EXPECT_TRUE(script.finished());
}

// Esc, Enter and "x" do not answer the question; only "n" does, giving false. With the third
// argument true, a single 500/2 tone is recorded over the whole exchange.
TEST_F(Primitives, ConfirmIgnoresEscAndEnter) {
    fillScreen();
    const ScreenArea before = con.saveScreen();
    const CursorState cursor = con.cursor();
    const QString question = QStringLiteral("Desea salir del sistema");
    script.check([&] {
        // n = 23, c = 38: box at columns 37 to 62, choices from column 45.
        EXPECT_EQ(con.charAt(10, 37), QChar(u'┌'));
        EXPECT_EQ(con.charAt(15, 62), QChar(u'┘'));
        EXPECT_EQ(con.text(11, 38, 23), question);
        EXPECT_EQ(con.attrAt(11, 38), Attr(Yellow, Red));
        EXPECT_EQ(con.text(12, 43, 12), QStringLiteral("¿ Confirma ?"));
        EXPECT_EQ(con.text(13, 45, 8), QStringLiteral("[ S ] SI"));
        EXPECT_EQ(con.text(14, 45, 8), QStringLiteral("[ N ] NO"));
        EXPECT_EQ(con.attrAt(13, 45), Attr(White, Red));
        EXPECT_EQ(con.attrAt(13, 47), Attr(BrightWhite, Red));
        EXPECT_EQ(con.attrAt(14, 47), Attr(BrightWhite, Red));
    });
    script.type(u"{Esc}{Enter}xn");
    EXPECT_FALSE(CONFIRMA(con, question, true));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(con.tones(), (std::vector<Tone>{{500, 2}}));
    // The colours are compared with their own current value, so only the screen and the cursor are
    // really checked against the saved state.
    expectUnchanged(before, cursor, con.colors().toString());

    // A capital S answers yes when the defaults are used.
    script.type(u"{Esc}S");
    EXPECT_TRUE(CONFIRMA(con));
    EXPECT_TRUE(script.finished());
}

// The 25-character text is centred on row 35 from column (100 - 25) / 2 = 37. Each bracketed key
// name, brackets included, is Yellow on Red: offsets 0 to 3 for "[F4]" and 12 to 18 for "[Enter]".
// The rest of the row is White on Blue, and the cursor stays at 3,3.
TEST_F(Primitives, StatusLineHighlightsBracketedKeyNames) {
    con.setCursor(3, 3);
    const QString text = QStringLiteral("[F4]Accesos [Enter]Buscar");
    MSG(con, text);
    const int from = (100 - static_cast<int>(text.size())) / 2;
    EXPECT_EQ(con.rowText(35), QString(from, u' ') + text +
                                   QString(100 - from - static_cast<int>(text.size()), u' '));
    const Attr normal(White, Blue), bright(Yellow, Red);
    for (int i = 0; i < 100; ++i) {
        const int p = i - from;
        const bool key = (p >= 0 && p < 4) || (p >= 12 && p < 19);
        EXPECT_EQ(con.attrAt(35, i), key ? bright : normal) << "column " << i;
    }
    EXPECT_EQ(con.row(), 3);
    EXPECT_EQ(con.col(), 3);

    // With a colour given, the keys are in its bright form; an empty text clears the line.
    MSG(con, QStringLiteral("[Esc]"), 30, 10, 20, Attr(Cyan, Blue));
    EXPECT_EQ(con.attrAt(30, 17), Attr(BrightCyan, Blue));
    EXPECT_EQ(con.attrAt(30, 22), Attr(Cyan, Blue));
    MSG(con);
    EXPECT_EQ(con.rowText(35).trimmed(), QString());
}

TEST_F(Primitives, BoxesAndLines) {
    // BOX takes top row, left column, bottom row and right column, so 2,1 to 6,19 is 19 columns
    // wide. It leaves the cursor at the top-left corner.
    BOX(con, 2, 1, 6, 19, Attr(Green, Black));
    EXPECT_EQ(con.text(2, 1, 19), QStringLiteral("┌─────────────────┐"));
    EXPECT_EQ(con.text(4, 1, 19), QStringLiteral("│                 │"));
    EXPECT_EQ(con.text(6, 1, 19), QStringLiteral("└─────────────────┘"));
    EXPECT_EQ(con.row(), 2);
    EXPECT_EQ(con.col(), 1);
    // DISPLINEA joins the box sides with tee characters. Its final true argument switches to the
    // double-line set.
    DISPLINEA(con, 4, 1, 19, Attr(Green, Black));
    EXPECT_EQ(con.text(4, 1, 19), QStringLiteral("├─────────────────┤"));
    DISPLINEA(con, 5, 1, 19, std::nullopt, true);
    EXPECT_EQ(con.text(5, 1, 19), QStringLiteral("╠═════════════════╣"));
    // The vertical line from row 2 to row 6 ends in tees on the box edges. Where it crosses the
    // two horizontal lines drawn above it, it writes a plain vertical bar.
    DISPVLINEA(con, 2, 6, 10);
    QString column;
    for (int r = 2; r <= 6; ++r)
        column += con.charAt(r, 10);
    EXPECT_EQ(column, QStringLiteral("┬│││┴"));
}

TEST_F(Primitives, HeaderColourFollowsTheCompany) {
    struct Case {
        const char16_t* company;
        Attr colour;
    };
    // Each name maps to a header background. A name that matches two of the rules gets the colour
    // of the rule checked first, which is red here.
    const Case cases[] = {
        {u"Veltaro S.P.A.", Attr(BrightWhite, Brown)},
        {u"Refractarios Calmar Ltda.", Attr(BrightWhite, Red)},
        {u"Brasca refractarios S.A.", Attr(BrightWhite, Green)},
        {u"FENOLIA CHILE S.P.A.", Attr(BrightWhite, Magenta)},
        {u"Calmar y Brasca", Attr(BrightWhite, Red)}, // tested in that order
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerColor(QString::fromUtf16(c.company)), c.colour);

    // The header fills rows 0 and 1 in the company's colour. The clock's date is right-aligned in
    // columns 90 to 99 of row 0, and the third argument in columns 94 to 99 of row 1. Rows 2 to 35
    // are White on Blue.
    PANTALLA(con, QStringLiteral("Veltaro S.P.A."), QStringLiteral("ORVAN base de datos"),
             QStringLiteral("jperez"));
    const Attr header(BrightWhite, Brown);
    EXPECT_EQ(con.text(0, 0, 14), QStringLiteral("Veltaro S.P.A."));
    EXPECT_EQ(con.text(1, 0, 19), QStringLiteral("ORVAN base de datos"));
    EXPECT_EQ(con.text(0, 90, 10), QStringLiteral("15/03/2026"));
    EXPECT_EQ(con.text(1, 94, 6), QStringLiteral("jperez"));
    EXPECT_EQ(con.attrAt(0, 50), header);
    EXPECT_EQ(con.attrAt(1, 99), header);
    EXPECT_EQ(con.attrAt(2, 0), Attr(White, Blue));
    EXPECT_EQ(con.attrAt(35, 99), Attr(White, Blue));
}

// TITULO also clears the work area, so the text written at row 10 is gone, while row 0 keeps its
// header text.
TEST_F(Primitives, TitleIsCentredOnRowOne) {
    PANTALLA(con, QStringLiteral("Empresa de pruebas"));
    con.write(10, 10, u"algo");
    TITULO(con, QStringLiteral(" Productos "));
    // n = 9: from column 49.5 - 4.5 = 45.
    EXPECT_EQ(con.text(1, 30, 50),
              QString(15, u' ') + QStringLiteral("Productos") + QString(26, u' '));
    EXPECT_EQ(con.attrAt(1, 30), Attr(BrightWhite, Magenta));
    EXPECT_EQ(con.attrAt(1, 45), Attr(Yellow, Magenta));
    EXPECT_EQ(con.text(10, 10, 4), QStringLiteral("    "));
    EXPECT_EQ(con.text(0, 0, 7), QStringLiteral("Empresa"));
}

// The arguments are field row 20, column 30, a minimum of 4, a maximum of 10, a colour, and true.
// Enter after three characters shows an error centred on row 16 from column (99 - 26) / 2 = 36 and
// keeps the field as typed. The further "defghij" fills the field to ten, so the "ñ" is refused.
TEST_F(Primitives, PasswordEntryMinimumAndMaximum) {
    con.setCursor(2, 2);
    bool sawMessage = false;
    script.type(u"abc{Enter}")
        .check([&] {
            sawMessage = true;
            EXPECT_EQ(con.text(16, (99 - 26) / 2, 26),
                      QStringLiteral("ERROR: Mínimo 4 caracteres"));
            EXPECT_EQ(con.text(20, 30, 10), QStringLiteral("***       "));
        })
        .type(u"defghijñ{Enter}");
    const QString typed = GETPASS(con, 20, 30, 4, 10, Attr(BrightWhite, White), true);
    EXPECT_TRUE(sawMessage);
    // The eleventh character only beeps: 300 Hz for one tick.
    EXPECT_EQ(typed, QStringLiteral("abcdefghij"));
    EXPECT_EQ(con.text(20, 30, 10), QStringLiteral("**********"));
    EXPECT_EQ(con.tones().back(), (Tone{300, 1}));
    EXPECT_EQ(con.row(), 2); // the cursor is put back
    EXPECT_EQ(con.col(), 2);
}

// Every case starts a fresh entry at row 5, column 5 with the default limits.
TEST_F(Primitives, PasswordEntryEditingKeys) {
    struct Case {
        const char16_t* keys;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"abcd{Esc}", u""},                   // Esc gives empty text
        {u"ab{Backspace}cde{Enter}", u"acde"}, // Backspace takes the last one
        {u"abcd{Del}Ñoño{Enter}", u"Ñoño"},    // Del clears
        {u"{Enter}ab-cd{Enter}", u"abcd"},     // Enter on nothing and "-" only beep
    };
    for (const Case& c : cases) {
        script.type(QString::fromUtf16(c.keys));
        EXPECT_EQ(GETPASS(con, 5, 5), QString::fromUtf16(c.result));
        EXPECT_TRUE(script.finished());
    }
    // Only two tones are recorded across all four cases: the bell for Enter on an empty field,
    // which has frequency 0, and 300/1 for the refused "-".
    EXPECT_EQ(con.tones().size(), 2u); // the bell for the empty Enter, the tone for "-"
    EXPECT_EQ(con.tones()[0].frequency, 0);
    EXPECT_EQ(con.tones()[1], (Tone{300, 1}));

    // While typing the cursor is a block only when asked.
    script.check([&] { EXPECT_EQ(con.cursorShape(), CursorShape::Hidden); }).type(u"{Esc}");
    GETPASS(con, 5, 5);
    script.check([&] { EXPECT_EQ(con.cursorShape(), CursorShape::Block); }).type(u"{Esc}");
    GETPASS(con, 5, 5, 4, 10, std::nullopt, true);
}

// The viewer frames rows 6 to 30 and columns 2 to 97. Text occupies columns 3 to 96 (94 wide) on
// rows 7 to 29 (23 lines). Column 95 of the top and bottom border shows an arrow only while more
// text lies above or below.
TEST_F(Primitives, TextViewerScrollsAndPutsTheScreenBack) {
    fillScreen();
    const ScreenArea before = con.saveScreen();
    QStringList lines;
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("linea %1").arg(i);
    lines << QString(120, u'w'); // wraps at 94 columns
    script
        .check([&] {
            EXPECT_EQ(con.charAt(6, 2), QChar(u'┌'));
            EXPECT_EQ(con.charAt(30, 97), QChar(u'┘'));
            EXPECT_EQ(con.text(7, 3, 8), QStringLiteral("linea 1 "));
            EXPECT_EQ(con.attrAt(7, 3), Attr(BrightCyan, Black));
            EXPECT_EQ(con.charAt(30, 95), QChar(u'↓'));
            EXPECT_EQ(con.charAt(6, 95), QChar(u'─'));
        })
        .type(u"{PgDn}{Down}")
        .check([&] {
            EXPECT_EQ(con.text(7, 3, 9), QStringLiteral("linea 25 "));
            EXPECT_EQ(con.charAt(6, 95), QChar(u'↑'));
            EXPECT_EQ(con.attrAt(6, 95), Attr(BrightWhite, Black));
        })
        .type(u"{Ctrl+PgDn}")
        .check([&] {
            // At the end nothing lies below, so the bottom border is plain again at column 95.
            EXPECT_EQ(con.text(28, 3, 94), QString(94, u'w'));
            EXPECT_EQ(con.text(29, 3, 94), QString(26, u'w') + QString(68, u' '));
            EXPECT_EQ(con.charAt(30, 95), QChar(u'─'));
        })
        .type(u"{Down}{Home}")
        .check([&] { EXPECT_EQ(con.text(7, 3, 8), QStringLiteral("linea 1 ")); })
        .type(u"{Esc}");
    // The lines are joined with CR LF, and each becomes one line of the viewer.
    VERMEMO(con, lines.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(script.finished());
    // The expected cursor is the one that fillScreen set.
    expectUnchanged(before, CursorState{4, 7, CursorShape::Underline}, con.colors().toString());
}

TEST_F(Primitives, SpinnerTurnsOnTheClock) {
    // The first call only records the time and draws nothing. A second call at the same instant
    // also draws nothing.
    EXPECT_TRUE(MOLINO(con)); // notes the time only
    EXPECT_EQ(con.charAt(24, 79), QChar(u' '));
    EXPECT_TRUE(MOLINO(con));
    EXPECT_EQ(con.charAt(24, 79), QChar(u' ')); // no time has passed
    QString seen;
    for (int i = 0; i < 5; ++i) {
        clock.sleep(10);
        MOLINO(con, 24, 79, Attr(Yellow, Blue));
        seen += con.charAt(24, 79);
    }
    EXPECT_EQ(seen, QStringLiteral("|/─\\|"));
    EXPECT_EQ(con.attrAt(24, 79), Attr(Yellow, Blue));
}

// The names come from the fixed clock. Once the first file exists, the next call moves on to the
// following number, 13.
TEST_F(Primitives, TemporaryNamesAreNew) {
    QTemporaryDir dir;
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0, 120)));
    const QString first = NOMARCH(clock, QStringLiteral("dbf"), dir.path());
    EXPECT_EQ(first, dir.path() + QStringLiteral("/03780012.dbf"));
    QFile taken(first);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString second = NOMARCH(clock, QStringLiteral("dbf"), dir.path());
    EXPECT_EQ(second, dir.path() + QStringLiteral("/03780013.dbf"));
    // A directory written with backslashes, doubled or trailing, comes back with single forward
    // slashes. With no extension there is no dot, and with no directory the bare name is returned.
    // These calls are expected to keep 13.
    EXPECT_EQ(NOMARCH(clock, QString(), QStringLiteral("temp\\\\sub\\")),
              QStringLiteral("temp/sub/03780013"));
    EXPECT_EQ(NOMARCH(clock), QStringLiteral("03780013"));
}

// The text is split on ";" into three lines, and each is centred in 24 columns, the width of the
// widest. The frame adds a blank row and an Ok row, giving rows 14 to 20 and columns 36 to 63. "x"
// and "S" do not close it; Enter does.
TEST_F(Primitives, AlertWaitsForEnterOrEsc) {
    fillScreen();
    const ScreenArea before = con.saveScreen();
    script
        .check([&] {
            // Three lines, a blank one and the choice in a frame: rows 14 to 20, columns 36
            // to 63, each line centred in the 24 columns of the widest.
            EXPECT_EQ(con.charAt(14, 36), QChar(u'┌'));
            EXPECT_EQ(con.charAt(20, 63), QChar(u'┘'));
            EXPECT_EQ(con.text(15, 38, 24), core::padCenter(QStringLiteral("ERROR"), 24));
            EXPECT_EQ(con.text(16, 38, 24), QStringLiteral("No se puede conectar con"));
            EXPECT_EQ(con.text(17, 38, 24), QStringLiteral("  base de datos calmar  "));
            EXPECT_EQ(con.text(19, 48, 4), QStringLiteral(" Ok "));
            EXPECT_EQ(con.attrAt(19, 48), Attr(Black, White));
            EXPECT_EQ(con.attrAt(16, 38), Attr(BrightWhite, Red));
        })
        .type(u"xS{Enter}");
    alertBox(con, QStringLiteral("ERROR;No se puede conectar con; base de datos calmar"));
    EXPECT_TRUE(script.finished());
    expectUnchanged(before, CursorState{4, 7, CursorShape::Underline}, con.colors().toString());
}

// Esc, Enter, "x" and "1" are all ignored until the lowercase "s", which gives true. A capital "N"
// gives false.
TEST_F(Primitives, WaitForYesOrNo) {
    script.type(u"{Esc}{Enter}x1s");
    EXPECT_TRUE(ESPERASN(con));
    script.type(u"N");
    EXPECT_FALSE(ESPERASN(con));
}

// The colour is changed first so that the reset to White on Black can be seen. SALIR runs the
// registered exit cleanups, clears the screen and throws ExitRequest.
TEST_F(Primitives, OrderlyExitClearsAndEndsThroughTheEntry) {
    fillScreen();
    con.setColor(u"+gr/b");
    bool closed = false;
    con.addExitCleanup([&] { closed = true; });
    EXPECT_THROW(SALIR(con), ExitRequest);
    EXPECT_TRUE(closed);
    EXPECT_EQ(con.standard(), Attr(White, Black));
    EXPECT_EQ(con.lines().join(QString()), QString());
    EXPECT_EQ(con.attrAt(20, 50), Attr(White, Black));
}

// msgBox, confirm, alert and textViewer are drawn on the console, so the recording UI receives
// none of them. infoBox and the progress calls are handed to the recording UI, which logs each as
// "name: text".
TEST_F(Primitives, ConsoleUiDrawsConsoleBoxesAndHandsOnWindowBoxes) {
    testsupport::RecordingUi windows;
    ConsoleUi ui(con, windows);
    script.check(
        [&] { EXPECT_TRUE(con.rowText(16).contains(QStringLiteral("Clave incorrecta"))); });
    ui.msgBox(QStringLiteral("Clave incorrecta"));
    script.type(u"s");
    EXPECT_TRUE(ui.confirm(QStringLiteral("Grabar")));
    script.type(u"{Enter}");
    ui.alert(QStringLiteral("uno;dos"));
    script.type(u"{Esc}");
    ui.textViewer(QStringLiteral("texto"));
    EXPECT_TRUE(windows.messages.empty());
    ui.infoBox(QStringLiteral("Ayuda no definida"));
    ui.progressOpen(QStringLiteral("Sistema ORVAN"), QStringLiteral("Iniciando sistema..."));
    ui.progressClose();
    EXPECT_EQ(windows.lines(), (QStringList{QStringLiteral("infoBox: Ayuda no definida"),
                                            QStringLiteral("progressOpen: Iniciando sistema..."),
                                            QStringLiteral("progressClose: ")}));
    EXPECT_TRUE(script.finished());
}

// On a text screen the free-text prompt is the memo editor in a box: Ctrl+W keeps the text, Esc
// leaves with none, and the screen comes back either way.
TEST_F(Primitives, TheTextPromptIsTheMemoEditorOnTextScreens) {
    // The memo editor's frame carries the caption in angle brackets on row 10 from column 12, with
    // the starting text on row 11 from column 11. The edited lines come back joined by "\n".
    testsupport::RecordingUi windows;
    ConsoleUi ui(con, windows);
    con.write(12, 20, QStringLiteral("debajo"));
    script.check([&] {
        EXPECT_EQ(con.text(10, 12, 18), QStringLiteral("<Motivo rechazo>──"));
        EXPECT_EQ(con.text(11, 11, 5), QStringLiteral("antes"));
    });
    script.type(u"{End} y después{Enter}otra línea{Ctrl+W}");
    EXPECT_EQ(ui.textPrompt(QStringLiteral("Motivo rechazo"), QStringLiteral("antes")),
              QStringLiteral("antes y después\notra línea"));
    EXPECT_EQ(con.text(12, 20, 6), QStringLiteral("debajo"));
    script.type(u"no se guarda{Esc}");
    // Called through a core::Ui reference with only the caption, Esc discards what was typed and
    // returns an empty string.
    EXPECT_EQ(static_cast<core::Ui&>(ui).textPrompt(QStringLiteral("Motivo")), QString());
    EXPECT_EQ(con.text(12, 20, 6), QStringLiteral("debajo"));
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_TRUE(script.finished());
}

class Menus : public ConsoleTest {};

// A separator is drawn after entries 2, 4, 5, 10, 12, 14, 16 and 20, and each pushes the rest down
// one row. For example, entries 1 and 2 sit on rows 3 and 4, the separator takes row 5, and entry
// 3 moves to row 6. The last two arguments place the separator lines across columns 1 to 19.
TEST_F(Menus, TheMainMenuLayoutWithSeparators) {
    QStringList captions;
    for (int i = 1; i <= 24; ++i)
        captions << QStringLiteral("Entrada %1").arg(i).leftJustified(17);
    const LightBarMenu menu =
        LightBarMenu::column(3, 2, captions, {2, 4, 5, 10, 12, 14, 16, 20}, 1, 19);
    QList<int> rows;
    for (const auto& p : menu.prompts())
        rows << p.row;
    EXPECT_EQ(rows, (QList<int>{3,  4,  6,  7,  9,  11, 12, 13, 14, 15, 17, 18,
                                20, 21, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34}));
    EXPECT_EQ(menu.separatorRows(), (std::vector<int>{5, 8, 10, 16, 19, 22, 25, 30}));
    script.check([&] {
        EXPECT_EQ(con.text(5, 1, 19), QStringLiteral("├─────────────────┤"));
        EXPECT_EQ(con.attrAt(12, 2), Attr(BrightWhite, Green)); // entry 7 highlighted
        EXPECT_EQ(con.attrAt(3, 2), Attr(BrightGreen, Black));
        EXPECT_EQ(con.attrAt(5, 1), Attr(Green, Black));
    });
    script.type(u"{Esc}");
    // The run starts on entry 7, which sits on row 12. Esc returns 0.
    const int choice = LightBarMenu(menu)
                           .colors(Attr(BrightGreen, Black), Attr(BrightWhite, Green))
                           .separatorColor(Attr(Green, Black))
                           .run(con, 7);
    EXPECT_EQ(choice, 0);
}

TEST_F(Menus, TheHighlightWrapsBothWays) {
    LightBarMenu menu;
    menu.prompt(6, 11, QStringLiteral(" Localhost         "))
        .prompt(7, 11, QStringLiteral(" Conexión Local    "))
        .prompt(8, 11, QStringLiteral(" Conexión Remota 1 "))
        .prompt(9, 11, QStringLiteral("    Cancelar       "))
        .colors(Attr(BrightGreen, Black), Attr(Blue, White));
    struct Case {
        const char16_t* keys;
        int start, chosen;
    };
    // Cursor keys wrap at both ends. A typed letter is matched against the first non-blank
    // character of each prompt, regardless of case. "c" is shared by entries 2, 3 and 4, so from
    // entry 1 two presses reach entry 3. A letter found in only one prompt chooses it at once,
    // without Enter.
    const Case cases[] = {
        {u"{Down}{Down}{Down}{Enter}", 2, 1},  // past the last to the first
        {u"{Up}{Up}{Enter}", 2, 4},            // before the first to the last
        {u"{Right}{Left}{Left}{Enter}", 1, 4}, // Left and Right move too
        {u"{End}{Home}{Enter}", 3, 1},
        {u"{Enter}", 9, 1},   // a start out of range is the first
        {u"{Esc}", 2, 0},     // Esc gives 0
        {u"cc{Enter}", 1, 3}, // a shared first letter moves to the next with it
        {u"l", 4, 1},         // a letter of only one prompt chooses it
    };
    for (const Case& c : cases) {
        script.type(QString::fromUtf16(c.keys));
        EXPECT_EQ(menu.run(con, c.start), c.chosen) << QString::fromUtf16(c.keys).toStdString();
        EXPECT_TRUE(script.finished());
    }
    // The prompt left highlighted is the one chosen; the others are normal.
    EXPECT_EQ(con.attrAt(6, 11), Attr(Blue, White));
    EXPECT_EQ(con.attrAt(7, 11), Attr(BrightGreen, Black));
}

// The keys are taken in order: Down moves the outer menu to entry 2, F4 runs the bound callback,
// Esc closes the sub-menu it opens, and Enter chooses entry 2 in the outer menu.
TEST_F(Menus, KeysBoundForTheMenuRunWhileItWaits) {
    LightBarMenu menu;
    menu.prompt(3, 2, QStringLiteral("Insumos")).prompt(4, 2, QStringLiteral("Familias"));
    int f4 = 0;
    con.keyboard().setKey(key::F4, [&] {
        ++f4;
        // A sub-menu of its own returns to its caller.
        LightBarMenu sub;
        sub.prompt(10, 19, QStringLiteral("Procesos ")).prompt(11, 19, QStringLiteral("Formatos "));
        EXPECT_EQ(sub.run(con), 0);
    });
    script.type(u"{Down}{F4}{Esc}{Enter}");
    EXPECT_EQ(menu.run(con), 2);
    EXPECT_EQ(f4, 1);
}
