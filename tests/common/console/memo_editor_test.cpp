#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "console_test_support.h"

using namespace console;

namespace {

// A region of five rows of twenty columns: rows 10 to 14, columns 10 to 29.
class Memos : public ConsoleTest {
protected:
    MemoEditor editor{con, 10, 10, 14, 29};
    QString shown(int row) const { return con.text(10 + row, 10, 20).trimmed(); }
};

TEST_F(Memos, CtrlWKeepsTheEditedText) {
    script.type(u"{Down}{End} tres{Enter}cuatro");
    script.check([&] {
        EXPECT_EQ(shown(0), QStringLiteral("uno"));
        EXPECT_EQ(shown(1), QStringLiteral("dos tres"));
        EXPECT_EQ(shown(2), QStringLiteral("cuatro"));
        EXPECT_EQ(con.row(), 12);
        EXPECT_EQ(con.col(), 16);
        EXPECT_EQ(con.cursorShape(), CursorShape::Block);
    });
    script.type(u"{Ctrl+W}");
    EXPECT_EQ(editor.run(QStringLiteral("uno\r\ndos")),
              std::optional<QString>(QStringLiteral("uno\r\ndos tres\r\ncuatro")));
    EXPECT_TRUE(script.finished());
}

// The kept text is what its column can hold: no line-drawing character, and no more than the
// maximum, line breaks counted as the text writes them.
TEST_F(Memos, KeepsOnlyStorableCharactersUpToTheMaximum) {
    editor.maxLength(10);
    script.type(u"{Ctrl+PgDn}\u2500\u2502x{Enter}abcdefgh");
    script.type(u"{Ctrl+W}");
    EXPECT_EQ(editor.run(QStringLiteral("a\r\nb")),
              std::optional<QString>(QStringLiteral("a\r\nbx\r\nabc")));
    EXPECT_TRUE(script.finished());
    // Two line-drawing characters, then five characters past the maximum.
    EXPECT_EQ(con.tones(), std::vector<Tone>(7, Tone{kRefusedTone, 1}));
}

TEST_F(Memos, EscDiscardsTheChanges) {
    script.type(u"borrar todo{Enter}{Esc}");
    EXPECT_EQ(editor.run(QStringLiteral("texto original")), std::nullopt);
    EXPECT_TRUE(script.finished());
}

TEST_F(Memos, ALongLineGoesOnOnTheNextRowAndLinesJoin) {
    const QString longLine = QStringLiteral("abcdefghijklmnopqrstuvwxy"); // 25 characters
    script.type(u"{Ctrl+PgDn}");
    script.check([&] {
        EXPECT_EQ(shown(0), QStringLiteral("abcdefghijklmnopqrst"));
        EXPECT_EQ(shown(1), QStringLiteral("uvwxy"));
        EXPECT_EQ(shown(2), QStringLiteral("z"));
        EXPECT_EQ(con.row(), 12);
        EXPECT_EQ(con.col(), 11);
    });
    // To the start of the second line, join it to the first, then type over one character.
    script.type(u"{Home}{Backspace}{Ins}-{Up}");
    script.check([&] {
        EXPECT_EQ(shown(1), QStringLiteral("uvwxy-"));
        EXPECT_EQ(con.cursorShape(), CursorShape::Underline);
        EXPECT_EQ(con.row(), 10);
        EXPECT_EQ(con.col(), 16);
    });
    script.type(u"{Ctrl+W}");
    EXPECT_EQ(editor.run(longLine + QStringLiteral("\nz")),
              std::optional<QString>(longLine + QStringLiteral("-")));
}

TEST_F(Memos, ReadOnlyOnlyScrolls) {
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("linea %1").arg(i);
    editor.readOnly();
    script.type(u"x{Del}{PgDn}");
    script.check([&] {
        EXPECT_EQ(shown(0), QStringLiteral("linea 6"));
        EXPECT_EQ(con.cursorShape(), CursorShape::Hidden);
    });
    script.type(u"{Ctrl+PgDn}");
    script.check([&] { EXPECT_EQ(shown(4), QStringLiteral("linea 12")); });
    script.type(u"{Ctrl+W}");
    EXPECT_EQ(editor.run(lines.join(u'\n')), std::nullopt);
    EXPECT_TRUE(script.finished());
}

} // namespace
