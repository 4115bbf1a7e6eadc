#pragma once

#include "common/console/colors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace console {

class Console;

// A multi-line text edited in a region of the screen (the caller draws the box and the status
// line). Lines longer than the region continue on the next row. Ctrl+W keeps the text, Esc
// discards it. Arrows, Home and End (of the screen line), PgUp, PgDn, Ctrl+PgUp (start of the
// text) and Ctrl+PgDn (end) move; Enter breaks the line, Backspace and Del join lines at their
// ends, Tab fills blanks to the next multiple of four, Ins switches between inserting (the
// default, block cursor) and typing over (underline cursor).
// Only characters the company tables can store are typed; the others, and anything past the
// maximum length, sound the refusal tone.
// Read-only, the text is only shown: the arrows and page keys scroll it and Esc or Ctrl+W close.
class MemoEditor {
public:
    MemoEditor(Console& con, int top, int left, int bottom, int right);

    // The text's colour; by default the console's standard colour.
    MemoEditor& colors(Attr text);
    MemoEditor& readOnly(bool readOnly = true);
    MemoEditor& insertMode(bool insert);
    // The most characters the kept text may have, line breaks included (0: no limit).
    MemoEditor& maxLength(int characters);

    // The text as kept with Ctrl+W (its line breaks written as the text given wrote them), or
    // nothing after Esc and always when read-only.
    std::optional<QString> run(const QString& text);

private:
    struct ScreenLine {
        int line = 0;  // index in m_lines
        int start = 0; // first character of the line shown on this row
    };

    int height() const { return m_bottom - m_top + 1; }
    int width() const { return m_right - m_left + 1; }
    std::vector<ScreenLine> layout() const;
    // The screen line that holds the cursor.
    int cursorRow(const std::vector<ScreenLine>& rows) const;
    // Puts the cursor on a screen line, as near the column as the line allows.
    void moveToRow(const std::vector<ScreenLine>& rows, int row, int column);
    // The last position the cursor may take on a screen line.
    int rowEnd(const std::vector<ScreenLine>& rows, int row) const;
    void paint();
    bool editKey(int key);
    bool viewKey(int key);
    // Whether n more characters fit; false sounds the refusal tone.
    bool room(int n);

    Console& m_con;
    int m_top, m_left, m_bottom, m_right;
    std::optional<Attr> m_attr;
    bool m_readOnly = false;
    bool m_insert = true;
    int m_maxLength = 0;
    QString m_lineBreak = QStringLiteral("\n");
    QStringList m_lines;
    int m_line = 0;  // cursor: line
    int m_pos = 0;   // and character in it
    int m_first = 0; // screen line on the region's first row
};

} // namespace console
