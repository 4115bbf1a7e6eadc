/*
 * Tests the console model and its helpers: colour notation and colour sets, the console code page,
 * the mapping from Qt key events and key names to program key codes, and the Console screen
 * itself. The Console tests cover clipping, saving and restoring areas, switching the number of
 * rows, timed tones and the draw audit, and column fitting is tested last. The ConsoleModel tests
 * use the shared fixture's console and manual clock. The audit cases build a fresh Console per
 * case so that faults and frames from one case never reach the next.
 */
#include "common/console/codepage.h"
#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/core/text.h"
#include "console_test_support.h"

#include <QSet>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

using namespace console;

// A colour is written foreground/background. "+" on either side, or trailing as in "W+", picks the
// bright shade, letters may be upper case, and a missing background means black.
TEST(Colors, ReadsTheConsoleNotation) {
    struct Case {
        const char* text;
        Attr expected;
    };
    const Case cases[] = {
        {"w/b", Attr(White, Blue)},
        {"+w/r", Attr(BrightWhite, Red)},
        {"+gr/rb", Attr(Yellow, Magenta)},
        {"n/bg", Attr(Black, Cyan)},
        {"+bg/+gr", Attr(BrightCyan, Yellow)},
        {"W+/B", Attr(BrightWhite, Blue)},
        {"g", Attr(Green, Black)},
        {"+g/n", Attr(BrightGreen, Black)},
    };
    for (const Case& c : cases) {
        const auto a = parseAttr(QString::fromLatin1(c.text));
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(*a, c.expected) << c.text;
    }
    // An unknown colour letter yields no value instead of a default colour.
    EXPECT_FALSE(parseAttr(u"q/b"));
    // attrName writes the canonical form, so "+gr/rb" comes back as it was read.
    EXPECT_EQ(attrName(Attr(Yellow, Magenta)), QStringLiteral("+gr/rb"));
}

TEST(Colors, EmptySlotsKeepTheirColour) {
    // The slots are comma-separated and the fifth one is the unselected colour. The empty third
    // and fourth slots leave their colours as they were.
    ColorSet set = ColorSet::parse(u"n/bg,+w/r,,,+w/bg");
    EXPECT_EQ(set.standard(), Attr(Black, Cyan));
    EXPECT_EQ(set.enhanced(), Attr(BrightWhite, Red));
    EXPECT_EQ(set.unselected(), Attr(BrightWhite, Cyan));
    // apply with one slot changes only the standard colour. The enhanced colour keeps +w/r.
    set.apply(u"w/b");
    EXPECT_EQ(set.standard(), Attr(White, Blue));
    EXPECT_EQ(set.enhanced(), Attr(BrightWhite, Red));
    // toString writes the set back in the same notation, so parsing it again gives an equal set.
    EXPECT_EQ(ColorSet::parse(set.toString()), set);
}

TEST(CodePage, KeyCodesOfTheConsoleCharacters) {
    EXPECT_EQ(key::ofChar(u'ñ'), 164);
    EXPECT_EQ(key::ofChar(u'Ñ'), 165);
    EXPECT_EQ(key::toChar(164), QChar(u'ñ'));
    EXPECT_EQ(chr(25), QChar(u'↓'));
    EXPECT_EQ(chr(196), QChar(u'─'));
    // A character outside the console's code page has key code 0.
    EXPECT_EQ(key::ofChar(u'€'), 0); // not in the console's code page
    EXPECT_TRUE(key::isAlnum(164));
    EXPECT_FALSE(key::isAlnum('-'));
}

TEST(Keys, QtKeysBecomeProgramKeyCodes) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        const char16_t* text;
        int expected;
    };
    // A default-constructed KeyboardModifiers means no modifier is held.
    const Qt::KeyboardModifiers none, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    const Case cases[] = {
        {Qt::Key_Return, none, u"\r", key::Enter},
        {Qt::Key_Enter, Qt::KeypadModifier, u"\r", key::Enter},
        {Qt::Key_Return, ctrl, u"", key::CtrlEnter},
        {Qt::Key_Escape, none, u"\x1b", key::Esc},
        {Qt::Key_Insert, none, u"", key::Ins},
        {Qt::Key_Delete, none, u"", key::Del},
        {Qt::Key_Backspace, none, u"\b", key::Backspace},
        {Qt::Key_Home, none, u"", key::Home},
        {Qt::Key_End, none, u"", key::End},
        {Qt::Key_Up, none, u"", key::Up},
        {Qt::Key_Down, none, u"", key::Down},
        {Qt::Key_Left, none, u"", key::Left},
        {Qt::Key_Right, none, u"", key::Right},
        {Qt::Key_PageUp, none, u"", key::PgUp},
        {Qt::Key_PageDown, none, u"", key::PgDn},
        {Qt::Key_PageUp, ctrl, u"", key::CtrlPgUp},
        {Qt::Key_PageDown, ctrl, u"", key::CtrlPgDn},
        {Qt::Key_W, ctrl, u"\x17", key::CtrlW},
        {Qt::Key_F1, none, u"", key::F1},
        {Qt::Key_F4, none, u"", key::F4},
        {Qt::Key_F12, none, u"", key::F12},
        {Qt::Key_F6, ctrl, u"", key::CtrlF6},
        {Qt::Key_F10, ctrl, u"", key::ctrlF(10)},
        {Qt::Key_F6, alt, u"", key::AltF6},
        {Qt::Key_F11, alt, u"", key::AltF11},
        {Qt::Key_F12, alt, u"", key::AltF12},
        {Qt::Key_Ntilde, none, u"ñ", 164},
        {Qt::Key_Ntilde, Qt::ShiftModifier, u"Ñ", 165},
        {Qt::Key_A, Qt::ShiftModifier, u"A", 'A'},
        {Qt::Key_Space, none, u" ", key::Space},
        {Qt::Key_C, ctrl, u"\x03", key::None}, // Ctrl+C is no key of the screens
        {Qt::Key_X, alt, u"x", key::None},
        {Qt::Key_Shift, Qt::ShiftModifier, u"", key::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCode(c.qtKey, c.mods, QString::fromUtf16(c.text)), c.expected)
            << keyName(c.expected).toStdString();
    }
    // The function keys have distinct codes in all their forms.
    QSet<int> codes;
    // Twelve function keys in plain, Shift, Ctrl and Alt forms make 48 codes. A set of size 48
    // shows that no two codes collide.
    for (int n = 1; n <= 12; ++n)
        codes << key::f(n) << key::shiftF(n) << key::ctrlF(n) << key::altF(n);
    EXPECT_EQ(codes.size(), 48);
}

TEST(Keys, NamedKeysOfKeyFiles) {
    // Names are matched regardless of case, as "ctrl+w" shows.
    const char* names[] = {"Enter",     "Esc",       "F4",     "Ctrl+Enter", "Alt+F11", "Down",
                           "Ctrl+PgUp", "Backspace", "ctrl+w", "Shift+Tab",  "Space",   "F12"};
    const int codes[] = {key::Enter,  key::Esc,      key::F4,       key::CtrlEnter,
                         key::AltF11, key::Down,     key::CtrlPgUp, key::Backspace,
                         key::CtrlW,  key::ShiftTab, key::Space,    key::F12};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto stroke = keyStrokeForName(QString::fromLatin1(names[i]));
        ASSERT_TRUE(stroke) << names[i];
        EXPECT_EQ(keyCode(*stroke), codes[i]) << names[i];
        // Log names read back as the same key.
        const auto again = keyStrokeForName(keyName(codes[i]));
        // Space is left out of the round trip through keyName, so only the other names must read
        // back as the same key.
        if (codes[i] != key::Space) {
            ASSERT_TRUE(again) << names[i];
            EXPECT_EQ(keyCode(*again), codes[i]) << names[i];
        }
    }
    // Names that are not keys, including a function key past F12, yield no stroke.
    EXPECT_FALSE(keyStrokeForName(u"click:btn_ok"));
    EXPECT_FALSE(keyStrokeForName(u"F13"));
}

class ConsoleModel : public ConsoleTest {};

// Built over memory that held something else, as a console made after others may be: the blank
// screen takes the standard colour of its own colour setting, not what lay there before.
TEST(ConsoleModelNew, StartsBlankInTheStandardColour) {
    core::ManualClock clock;
    auto storage = std::make_unique<unsigned char[]>(sizeof(Console));
    // Fills the storage with a non-zero pattern before constructing, so any cell the constructor
    // leaves unset would show up as a wrong character or colour.
    std::memset(storage.get(), 0xA5, sizeof(Console));
    Console* fresh = new (storage.get()) Console(clock);
    EXPECT_EQ(fresh->standard(), Attr(White, Black));
    int wrong = 0;
    for (int r = 0; r < fresh->rows(); ++r) {
        for (int c = 0; c < fresh->cols(); ++c) {
            if (fresh->attrAt(r, c) != fresh->standard() || fresh->charAt(r, c) != u' ') ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The Console was built with placement new, so it is destroyed explicitly. The unique_ptr then
    // frees only the raw bytes.
    std::destroy_at(fresh);
}

TEST_F(ConsoleModel, WritesClipAtTheEdgeAndLeaveTheCursorAfterTheText) {
    EXPECT_EQ(con.rows(), 36);
    EXPECT_EQ(con.cols(), 100);
    // From column 95 only five of the eight characters fit on a 100-column row.
    con.write(3, 95, u"abcdefgh", Attr(Yellow, Blue));
    EXPECT_EQ(con.text(3, 95, 5), QStringLiteral("abcde"));
    EXPECT_EQ(con.attrAt(3, 99), Attr(Yellow, Blue));
    EXPECT_EQ(con.text(4, 0, 3), QStringLiteral("   ")); // nothing wraps to the next row
    con.write(5, 10, u"hola");
    EXPECT_EQ(con.row(), 5);
    // The cursor ends just past the text: column 10 + 4 = 14.
    EXPECT_EQ(con.col(), 14);
    EXPECT_EQ(con.attrAt(5, 10), con.standard());
    // A row above or below the screen drops the whole write.
    con.write(-1, 0, u"off screen");
    con.write(40, 0, u"off screen");
    EXPECT_EQ(con.lines().join(QString()).count(QStringLiteral("off")), 0);
}

TEST_F(ConsoleModel, SaveAndRestoreLeaveTheScreenAsItWas) {
    con.setColor(u"w/b,+w/r");
    for (int r = 0; r < con.rows(); ++r)
        con.write(r, 0, QStringLiteral("fila %1 ").arg(r).repeated(12), Attr(r % 16, (r + 3) % 8));
    con.setCursor(7, 33);
    con.setCursorShape(CursorShape::Block);
    const ScreenArea before = con.saveScreen();
    const QString coloursBefore = con.colors().toString();
    {
        // The ScopedScreen saves rows 10 to 20 and columns 20 to 70 and puts them back when the
        // block ends. The colours and the cursor set inside the block come back as well.
        const ScopedScreen saved(con, 10, 20, 20, 70);
        con.setColor(u"n/w");
        con.clear(0, 0, 35, 99); // more than the saved area: only that comes back
        con.fill(10, 20, 20, 70, u'#', Attr(Red, Green));
        con.setCursor(0, 0);
        con.setCursorShape(CursorShape::Hidden);
    }
    const ScreenArea after = con.saveScreen();
    for (std::size_t r = 10; r <= 20; ++r) {
        for (std::size_t c = 20; c <= 70; ++c) {
            // Cells are stored row by row, 100 per row, so cell (r, c) is at index r * 100 + c.
            const std::size_t i = r * 100 + c;
            EXPECT_EQ(after.cells[i], before.cells[i]) << r << "," << c;
        }
    }
    EXPECT_EQ(con.charAt(9, 20), QChar(u' ')); // outside the saved area the clear stays
    EXPECT_EQ(con.colors().toString(), coloursBefore);
    EXPECT_EQ(con.cursor(), (CursorState{7, 33, CursorShape::Block}));

    // An area restored elsewhere.
    const ScreenArea piece = con.save(0, 0, 1, 3);
    // restore takes a target corner, so a two-by-four piece saved from the top left lands at rows
    // 30 to 31 and columns 96 to 99.
    con.restore(piece, 30, 96);
    EXPECT_EQ(con.text(30, 96, 4), con.text(0, 0, 4));
    EXPECT_EQ(con.attrAt(31, 97), con.attrAt(1, 1));
}

TEST_F(ConsoleModel, RowsSwitchTo54AndBack) {
    con.write(35, 0, u"ultima");
    // Growing to 54 rows keeps what was on the first 36 rows.
    con.setRows(54);
    EXPECT_EQ(con.rows(), 54);
    EXPECT_EQ(con.text(35, 0, 6), QStringLiteral("ultima"));
    con.write(53, 0, u"fondo");
    EXPECT_EQ(con.lines().size(), 54);
    con.setRows(36);
    EXPECT_EQ(con.rows(), 36);
    EXPECT_EQ(con.text(35, 0, 6), QStringLiteral("ultima"));
    // Shrinking to 36 rows drops rows 36 to 53, and the cursor row is brought back within the
    // screen.
    EXPECT_EQ(con.charAt(53, 0), QChar(u' ')); // off the screen now
    EXPECT_LE(con.row(), 35);
}

TEST_F(ConsoleModel, TonesAreRecordedAndLastOnTheClock) {
    con.tone(100, 3);
    con.bell();
    ASSERT_EQ(con.tones().size(), 2u);
    EXPECT_EQ(con.tones()[0], (Tone{100, 3}));
    EXPECT_EQ(con.tones()[1].frequency, 0);
    // The tone advances the manual clock by three ticks at 18.2 per second, about 164.8 ms. The
    // bell adds less than a millisecond to that.
    EXPECT_NEAR(elapsed(), 3 * 1000 / 18.2, 1);
}

// The draw audit: each case draws on a fresh screen and either loses text (the fault names what
// was lost) or only clears, restores or draws frames over frames (no fault).
TEST_F(ConsoleModel, DrawAuditNotesTextCutAtAnEdgeOrDrawnOverAFrame) {
    struct Case {
        const char* what;
        std::function<void(Console&)> draw;
        // Each faulting case must give exactly one fault whose text contains this string.
        const char* fault; // part of the fault's text; nullptr: no fault
    };
    const auto boxAt10 = [](Console& c) { BOX(c, 10, 10, 20, 60); };
    // Fault cases come first. Cutting, going off the screen, covering a box border or a separator
    // with text, and restoring a taller screen all fault.
    const Case cases[] = {
        {"text past the right edge", [](Console& c) { c.write(3, 95, u"abcdefgh"); },
         "\"fgh\" is cut off"},
        {"text before the left edge", [](Console& c) { c.write(3, -2, u"abcdef"); },
         "\"ab\" is cut off"},
        {"a row below the screen", [](Console& c) { c.write(36, 0, u"fondo"); },
         "\"fondo\" is cut off"},
        {"one character off the screen", [](Console& c) { c.put(5, 100, u'x', c.standard()); },
         "off the screen"},
        {"a box wider than the screen", [](Console& c) { BOX(c, 2, 90, 6, 100); },
         "frame to row 6, column 100 is off"},
        {"text across a box's border",
         [&](Console& c) {
             boxAt10(c);
             c.write(15, 55, u"Observaciones");
         },
         "covers the frame (\"│\" at column 60)"},
        {"text on a separator",
         [&](Console& c) {
             boxAt10(c);
             DISPLINEA(c, 14, 10, 60);
             c.write(14, 12, u"Observ:");
         },
         "covers the frame (\"─\" at column 12)"},
        {"a padded field whose blanks reach the border",
         [&](Console& c) {
             boxAt10(c);
             // "12,5" padded to 11 columns covers columns 50 to 60. The padding blank at column 60
             // lands on the box's right border, so blanks that are part of a value count as text.
             c.write(12, 50, QStringLiteral("12,5").leftJustified(11));
         },
         "at column 60"},
        {"one character on a corner",
         [&](Console& c) {
             boxAt10(c);
             c.put(10, 10, u'*', c.standard());
         },
         "\"┌\" at column 10"},
        {"a 42-row screen put back on 36 rows",
         [](Console& c) {
             c.setRows(42);
             c.write(40, 0, u"estado");
             const ScreenArea whole = c.saveScreen();
             c.setRows(36);
             // The saved area holds 42 rows, so restoring it on a 36-row screen faults.
             c.restore(whole);
         },
         "does not fit the screen of 36 rows"},
        {"a value cut to its column", [](Console& c) { c.fitColumn(u"12,34", 4); },
         "\"12,34\" does not fit 4 columns, \"4\" is cut off"},

        {"text inside a box",
         [&](Console& c) {
             boxAt10(c);
             // 49 characters from column 11 end at column 59, just inside the right border at 60.
             c.write(11, 11, QString(49, u'x'));
         },
         nullptr},
        {"blanks past the edge", [](Console& c) { c.write(3, 97, u"ab     "); }, nullptr},
        {"a value that fits its column with blanks to spare",
         [](Console& c) { c.write(0, 0, c.fitColumn(u"12,34   ", 5)); }, nullptr},
        {"a box over an old box",
         [&](Console& c) {
             // Frames drawn over older frames are allowed.
             boxAt10(c);
             BOX(c, 15, 30, 25, 80);
             DISPLINEA(c, 18, 30, 80);
             DISPVLINEA(c, 15, 25, 40);
         },
         nullptr},
        {"a message box over a frame, restored",
         [&](Console& c) {
             boxAt10(c);
             {
                 // The message box clears its area before writing, so its 66 characters may cross
                 // the box borders at columns 10 and 60. The restore brings the frame back, and a
                 // later write inside the box is still checked against it.
                 const ScopedScreen saved(c, 14, 5, 16, 70);
                 c.clear(14, 5, 16, 70);
                 c.write(15, 5, QString(66, u'!'));
             }
             c.write(15, 11, u"dentro");
         },
         nullptr},
        {"a frame cleared, then written over",
         [&](Console& c) {
             boxAt10(c);
             // A write made only of blanks, or a blank put, counts as clearing the frame cells
             // under it. The later "libre" and "y" then land on cleared cells.
             c.write(12, 10, QString(51, u' '));
             c.put(13, 60, u' ', c.standard());
             // The clear covers the box's bottom rows, so the full row of "z" on row 20 covers no
             // frame.
             c.clear(14, 0, 35, 99);
             c.write(12, 10, u"libre");
             c.put(13, 60, u'y', c.standard());
             c.write(20, 0, QString(100, u'z'));
         },
         nullptr},
        {"captions on a box's top and bottom edges",
         [&](Console& c) {
             boxAt10(c);
             // Text written on a box's top or bottom edge is allowed, unlike text on a separator
             // row or a single put on a corner.
             c.write(10, 12, u"< Nuevo >");
             c.write(10, 12, u"<Modificar>");
             c.write(20, 50, u"(12)");
         },
         nullptr},
        {"the sort mark on a separator",
         [&](Console& c) {
             boxAt10(c);
             DISPLINEA(c, 14, 10, 60);
             // writeOnFrame and putFrame mark a frame on purpose, so neither is audited as
             // covering it.
             c.writeOnFrame(14, 20, u"↓↓", c.standard());
         },
         nullptr},
        {"a mark put on a frame",
         [&](Console& c) {
             boxAt10(c);
             c.putFrame(10, 58, QChar(glyph::ArrowUp), c.standard());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Console screen(clock);
        screen.setDrawAudit(true);
        c.draw(screen);
        const QStringList faults = screen.takeDrawFaults();
        // A case that expects no fault prints every fault it did get.
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << c.what << ": " << faults.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(faults.size(), 1) << c.what << ": " << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromUtf8(c.fault)))
            << c.what << ": " << faults.first().toStdString();
    }
    // Without the audit the same writes pass quietly.
    con.write(3, 95, u"abcdefgh");
    EXPECT_TRUE(con.drawFaults().isEmpty());
}

TEST(ColumnFit, PadsOrCutsAndSaysWhatTheCutLost) {
    struct Case {
        const char* value;
        int width;
        const char* text;
        const char* lost;
    };
    const Case cases[] = {
        {"12,34", 5, "12,34", ""}, {"12,34", 4, "12,3", "4"},   {"ab", 4, "ab  ", ""},
        {"ab   ", 3, "ab ", ""},   {"ab  x  ", 3, "ab ", " x"}, {"abc", 0, "", "abc"},
        {"", 2, "  ", ""},
    };
    for (const Case& c : cases) {
        const core::ColumnFit fit = core::fitColumn(QString::fromUtf8(c.value), c.width);
        EXPECT_EQ(fit.text, QString::fromUtf8(c.text)) << c.value << " in " << c.width;
        EXPECT_EQ(fit.lost, QString::fromUtf8(c.lost)) << c.value << " in " << c.width;
    }
    // The third argument replaces the blank as the padding character.
    EXPECT_EQ(core::fitColumn(u"ab", 4, u'─').text, QStringLiteral("ab──"));
}
