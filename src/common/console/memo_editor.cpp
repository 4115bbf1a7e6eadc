/*
 * Edits a multi-line text inside a screen rectangle until Ctrl+W or Esc. run splits the text into
 * m_lines and loops: paint wraps the lines into screen rows of the region's width, scrolls m_first
 * so the cursor row shows, and draws; each key then goes to editKey, or to viewKey when read-only.
 * The cursor is the pair m_line and m_pos. Each handler rebuilds the layout from m_lines rather
 * than keeping it, so the rows always match the current text. room enforces the length limit,
 * counting the line break that run chose.
 */
#include "common/console/memo_editor.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/core/text.h"

#include <algorithm>
#include <vector>

namespace console {

MemoEditor::MemoEditor(Console& con, int top, int left, int bottom, int right)
    : m_con(con), m_top(top), m_left(left), m_bottom(bottom), m_right(right) {}

MemoEditor& MemoEditor::colors(Attr text) {
    m_attr = text;
    return *this;
}

MemoEditor& MemoEditor::readOnly(bool readOnly) {
    m_readOnly = readOnly;
    return *this;
}

MemoEditor& MemoEditor::insertMode(bool insert) {
    m_insert = insert;
    return *this;
}

// Wraps each logical line into rows of width w, each ScreenLine holding its line and the offset of
// its first character. With width 10, a 23-character line gives 23/10+1 = 3 rows starting at 0, 10
// and 20; an empty line still gives one row at 0.
std::vector<MemoEditor::ScreenLine> MemoEditor::layout() const {
    std::vector<ScreenLine> rows;
    const int w = width();
    for (int i = 0; i < m_lines.size(); ++i) {
        // A line of exactly w characters gets an empty screen line after it, where the cursor
        // stands at its end.
        const int pieces = int(m_lines[i].size()) / w + 1;
        for (int p = 0; p < pieces; ++p)
            rows.push_back({i, p * w});
    }
    return rows;
}

// Matches the row of the cursor's line whose start is m_pos rounded down to a multiple of the
// width; with width 10 and m_pos 17 that is the row starting at 10. Row 0 is the fallback when
// none matches.
int MemoEditor::cursorRow(const std::vector<ScreenLine>& rows) const {
    const int w = width();
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[std::size_t(r)].line == m_line && rows[std::size_t(r)].start == m_pos / w * w)
            return r;
    return 0;
}

// On a row that is not the last of its line, the cursor may reach the row's last column (start +
// width - 1). On the last row it may stand just past the final character, at the line's length.
int MemoEditor::rowEnd(const std::vector<ScreenLine>& rows, int row) const {
    const ScreenLine& s = rows[std::size_t(row)];
    const int length = int(m_lines[s.line].size());
    const bool lastPiece = row + 1 >= int(rows.size()) || rows[std::size_t(row) + 1].line != s.line;
    return lastPiece ? length : s.start + width() - 1;
}

// The column is an offset within the row, so moving up from column 7 lands on column 7 of the row
// above, or at that row's end when it is shorter. The clamp lets PgUp and PgDn aim past either
// end.
void MemoEditor::moveToRow(const std::vector<ScreenLine>& rows, int row, int column) {
    row = std::clamp(row, 0, int(rows.size()) - 1);
    const ScreenLine& s = rows[std::size_t(row)];
    m_line = s.line;
    m_pos = std::min(s.start + column, rowEnd(rows, row));
}

// While editing, the view follows the cursor. Read-only, m_first is moved by viewKey and only
// clamped here.
void MemoEditor::paint() {
    const std::vector<ScreenLine> rows = layout();
    const int cursor = cursorRow(rows);
    if (!m_readOnly) {
        if (cursor < m_first) m_first = cursor;
        if (cursor >= m_first + height()) m_first = cursor - height() + 1;
    }
    // Keeps m_first between 0 and the first row of the last full screen, so End's oversized value
    // from viewKey lands on the last page.
    m_first = std::clamp(m_first, 0, std::max(0, int(rows.size()) - height()));
    const Attr a = m_attr.value_or(m_con.standard());
    m_con.beginUpdate();
    for (int r = 0; r < height(); ++r) {
        const int i = m_first + r;
        QString text;
        if (i < int(rows.size())) {
            const ScreenLine& s = rows[std::size_t(i)];
            text = m_lines[s.line].mid(s.start, width());
            // Tabs show as single blanks so each character takes one column and the cursor column
            // m_pos % width stays right.
            text.replace(u'\t', u' ');
        }
        // Padding with truncation to the width blanks the rest of each row, and whole rows past
        // the text.
        m_con.write(m_top + r, m_left, text.leftJustified(width(), u' ', true), a);
    }
    if (m_readOnly) {
        m_con.setCursorShape(CursorShape::Hidden);
    } else {
        m_con.setCursor(m_top + cursor - m_first, m_left + m_pos % width());
        m_con.setCursorShape(m_insert ? CursorShape::Block : CursorShape::Underline);
    }
    m_con.endUpdate();
}

// Changes only m_first and leaves the bounds to paint's clamp, so Up at the top does nothing
// visible. Returns false for keys it does not handle.
bool MemoEditor::viewKey(int k) {
    const int rows = int(layout().size());
    switch (k) {
    case key::Up:
        --m_first;
        break;
    case key::Down:
        ++m_first;
        break;
    case key::PgUp:
        m_first -= height();
        break;
    case key::PgDn:
        m_first += height();
        break;
    case key::Home:
    case key::CtrlPgUp:
    case key::CtrlHome:
        m_first = 0;
        break;
    case key::End:
    case key::CtrlPgDn:
        m_first = rows;
        break;
    default:
        return false;
    }
    return true;
}

// Moves the cursor or changes m_lines for one key. Other keys are typed when they map to a
// printable character; false is returned otherwise.
bool MemoEditor::editKey(int k) {
    QString& line = m_lines[m_line];
    const std::vector<ScreenLine> rows = layout();
    const int row = cursorRow(rows);
    const int column = m_pos % width();
    switch (k) {
    case key::Up:
        if (row > 0) moveToRow(rows, row - 1, column);
        return true;
    case key::Down:
        if (row + 1 < int(rows.size())) moveToRow(rows, row + 1, column);
        return true;
    case key::PgUp:
        // PgUp and PgDn shift the view and the cursor by a full height; paint clamps m_first and
        // moveToRow clamps the row.
        m_first -= height();
        moveToRow(rows, row - height(), column);
        return true;
    case key::PgDn:
        m_first += height();
        moveToRow(rows, row + height(), column);
        return true;
    case key::Home:
        m_pos = rows[std::size_t(row)].start;
        return true;
    case key::End:
        m_pos = rowEnd(rows, row);
        return true;
    case key::CtrlPgUp:
    case key::CtrlHome:
        m_line = 0;
        m_pos = 0;
        return true;
    case key::CtrlPgDn:
        m_line = int(m_lines.size()) - 1;
        m_pos = int(m_lines.back().size());
        return true;
    // Left at a line's start goes to the end of the previous line; Right at a line's end goes to
    // the start of the next.
    case key::Left:
        if (m_pos > 0) {
            --m_pos;
        } else if (m_line > 0) {
            --m_line;
            m_pos = int(m_lines[m_line].size());
        }
        return true;
    case key::Right:
        if (m_pos < line.size()) {
            ++m_pos;
        } else if (m_line + 1 < m_lines.size()) {
            ++m_line;
            m_pos = 0;
        }
        return true;
    case key::Enter:
        // A new break counts at the break's length toward the limit, since the kept text joins
        // lines with it.
        if (!room(int(m_lineBreak.size()))) return true;
        m_lines.insert(m_line + 1, line.mid(m_pos));
        m_lines[m_line].truncate(m_pos);
        ++m_line;
        m_pos = 0;
        return true;
    // Backspace at a line's start appends the line to the previous one, leaving the cursor at the
    // join.
    case key::Backspace:
        if (m_pos > 0) {
            line.remove(--m_pos, 1);
        } else if (m_line > 0) {
            m_pos = int(m_lines[m_line - 1].size());
            m_lines[m_line - 1] += line;
            m_lines.removeAt(m_line--);
        }
        return true;
    case key::Del:
        if (m_pos < line.size()) {
            line.remove(m_pos, 1);
        } else if (m_line + 1 < m_lines.size()) {
            line += m_lines[m_line + 1];
            m_lines.removeAt(m_line + 1);
        }
        return true;
    case key::Ins:
        m_insert = !m_insert;
        return true;
    case key::Tab: {
        // From position 6, 4 - 6 % 4 = 2 blanks reach 8; at position 8 a full 4 are added.
        const int blanks = 4 - m_pos % 4;
        if (!room(blanks)) return true;
        line.insert(m_pos, QString(blanks, u' '));
        m_pos += blanks;
        return true;
    }
    default:
        break;
    }
    const QChar ch = key::toChar(k);
    if (ch.isNull()) return false;
    // In overtype mode a character at the end of the line still lengthens it, so only then does it
    // need room.
    const bool adds = m_insert || m_pos >= line.size();
    // room has already sounded the tone when it refuses, so the tone here is only for a character
    // storable rejects.
    if (!core::storable(ch) || (adds && !room(1))) {
        if (!core::storable(ch)) m_con.tone(kRefusedTone, 1);
        return true;
    }
    if (adds)
        line.insert(m_pos, ch);
    else
        line[m_pos] = ch;
    ++m_pos;
    return true;
}

MemoEditor& MemoEditor::maxLength(int characters) {
    m_maxLength = std::max(0, characters);
    return *this;
}

// Counts the text as it would be kept: every character plus one break between each pair of lines.
// With "\r\n", lines "ab" and "c" count 2 + 2 + 1 = 5.
bool MemoEditor::room(int n) {
    if (m_maxLength <= 0) return true;
    qsizetype length = (m_lines.size() - 1) * m_lineBreak.size();
    for (const QString& l : std::as_const(m_lines))
        length += l.size();
    if (length + n <= m_maxLength) return true;
    m_con.tone(kRefusedTone, 1);
    return false;
}

std::optional<QString> MemoEditor::run(const QString& text) {
    // paint moves and reshapes the cursor, so its state is restored after the loop.
    const CursorState cursor = m_con.cursor();
    // The text's breaks are kept as "\r\n" if it has any, otherwise as "\n". A lone "\r" also
    // becomes a break.
    const QString lineBreak =
        text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_lineBreak = lineBreak;
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    // split yields at least one line even for an empty text, which editKey's m_lines[m_line] and
    // m_lines.back() rely on.
    m_lines = normal.split(u'\n');
    m_line = 0;
    m_pos = 0;
    m_first = 0;

    std::optional<QString> result;
    for (;;) {
        paint();
        const int k = m_con.inkey(kForever, Bindings::Run);
        if (k == key::Esc) break;
        if (k == key::CtrlW) {
            // Read-only, Ctrl+W closes like Esc and the result stays empty.
            if (!m_readOnly) result = m_lines.join(lineBreak);
            break;
        }
        if (m_readOnly)
            viewKey(k);
        else
            editKey(k);
    }
    m_con.setCursorState(cursor);
    return result;
}

} // namespace console
