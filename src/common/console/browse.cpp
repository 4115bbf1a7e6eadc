/*
 * Shows a work table as a scrolling list in a region of a console. draw runs three steps in order:
 * stabilize puts the table on a real row and limits the on-screen row position to rows that exist
 * above it, drawRows walks back to the window's first row and draws one row per screen line before
 * restoring the table, and then the settle hook runs. handleKey moves the table and m_rowPos
 * together and then redraws. Keys it does not handle go to type-ahead when it is on. The table's
 * current record is the list's current row; m_rowPos, m_column and m_firstColumn keep the screen
 * layout between calls.
 */
#include "common/console/browse.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/core/text.h"

#include <algorithm>

namespace console {

Browse::Browse(Console& con, core::WorkTable& table, int top, int left, int bottom, int right)
    : m_con(con), m_table(table), m_top(top), m_left(left), m_bottom(bottom), m_right(right) {}

Browse& Browse::column(const QString& heading, int width, Formatter text) {
    // A width below 1 becomes 1, because a width of 0 is kept for the overload below and means the
    // region's width.
    m_columns.push_back({heading, std::max(1, width), std::move(text)});
    return *this;
}

Browse& Browse::column(const QString& heading, Formatter text) {
    m_columns.push_back({heading, 0, std::move(text)});
    return *this;
}

Browse& Browse::colors(Attr normal, Attr highlight) {
    m_normal = normal;
    m_highlight = highlight;
    return *this;
}

Browse& Browse::colors(const QString& colours) {
    const ColorSet set = ColorSet::parse(colours);
    return colors(set.standard(), set.enhanced());
}

Browse& Browse::separators(const QString& heading, const QString& column) {
    m_headSep = heading;
    m_colSep = column;
    return *this;
}

Browse& Browse::onSettle(SettleHook hook) {
    m_onSettle = std::move(hook);
    return *this;
}

Browse& Browse::typeAhead(int maxLength, bool beepOnMiss) {
    m_typeAhead = true;
    m_searchMax = maxLength;
    m_beepOnMiss = beepOnMiss;
    return *this;
}

bool Browse::hasHeading() const {
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const Column& c) { return !c.heading.isEmpty(); });
}

int Browse::dataTop() const {
    // A heading takes two screen rows: the headings and the underline.
    return m_top + (hasHeading() ? 2 : 0);
}

int Browse::visibleRows() const {
    // At least 1 even when the region is too short, so drawing and paging always have a row.
    return std::max(1, m_bottom - dataTop() + 1);
}

Attr Browse::normalAttr() const {
    // Without colors(), the console's colours are taken each time the list is drawn.
    return m_normal.value_or(m_con.standard());
}

Attr Browse::highlightAttr() const {
    return m_highlight.value_or(m_con.enhanced());
}

int Browse::columnWidth(const Column& c) const {
    // A width-0 column spans the region: with left 0 and right 99 it is 100 wide.
    return c.width > 0 ? c.width : m_right - m_left + 1;
}

std::vector<int> Browse::visibleColumns() {
    const int count = int(m_columns.size());
    if (count == 0) return {};
    m_column = std::clamp(m_column, 0, count - 1);
    const int room = m_right - m_left + 1;
    const int sep = int(m_colSep.size());
    // Columns are packed from first while they fit with separators; the first is always taken,
    // even when wider than the room. With room 100, separator 3 and widths 40, 40, 40: 40+3+40=83
    // fits, and adding the third would make 126, so two columns show.
    auto fitFrom = [&](int first) {
        std::vector<int> out;
        int used = 0;
        for (int i = first; i < count; ++i) {
            const int w = columnWidth(m_columns[std::size_t(i)]);
            if (!out.empty() && used + sep + w > room) break;
            used += (out.empty() ? 0 : sep) + w;
            out.push_back(i);
        }
        return out;
    };
    // The first visible column is never to the right of the current one.
    m_firstColumn = std::clamp(m_firstColumn, 0, m_column);
    std::vector<int> shown = fitFrom(m_firstColumn);
    // The start shifts right one column at a time until the current column is shown. It stops at
    // the latest when the start reaches m_column, because fitFrom always includes its first
    // column.
    while (shown.back() < m_column)
        shown = fitFrom(++m_firstColumn);
    return shown;
}

void Browse::stabilize() {
    m_table.settle();
    // An end position falls back to the last row; if the table is still at eof, it has no rows.
    if (m_table.eof()) m_table.goBottom();
    m_empty = m_table.eof();
    if (m_empty) {
        m_rowPos = 0;
        return;
    }
    m_rowPos = std::clamp(m_rowPos, 0, visibleRows() - 1);
    // The rows above the current one on the screen must exist.
    const int back = -m_table.move(-m_rowPos);
    // Moving forward the same count returns to the current row.
    m_table.move(back);
    m_rowPos = back;
}

void Browse::drawHeading(const std::vector<int>& columns) {
    if (!hasHeading()) return;
    const Attr a = normalAttr();
    const int width = m_right - m_left + 1;
    QString heading, line;
    for (std::size_t n = 0; n < columns.size(); ++n) {
        const Column& c = m_columns[std::size_t(columns[n])];
        const int w = columnWidth(c);
        if (n > 0) {
            heading += m_colSep;
            line += m_headSep;
        }
        heading += m_con.fitColumn(c.heading, w);
        // Each column's underline is as wide as the column.
        line += QString(w, u'─');
    }
    // The heading text is cut or padded to the full width of the list.
    m_con.write(m_top, m_left, m_con.fitColumn(heading, width), a);
    // The underline runs to the list's width whatever the columns take.
    m_con.write(m_top + 1, m_left, core::fitColumn(line, width, u'─').text, a);
}

void Browse::drawRow(int rowPos, const std::vector<int>& columns, bool blank) {
    const Attr normal = normalAttr();
    const bool current = rowPos == m_rowPos;
    const int row = dataTop() + rowPos;
    const Record record = m_table.record();
    int x = m_left;
    // The loop stops once x passes the right edge; the rest of the row is cleared below.
    for (std::size_t n = 0; n < columns.size() && x <= m_right; ++n) {
        const Column& c = m_columns[std::size_t(columns[n])];
        if (n > 0) {
            // A separator is cut to the room that is left.
            m_con.write(row, x, QStringView(m_colSep).left(m_right - x + 1), normal);
            x += int(m_colSep.size());
        }
        // The last column shown is narrowed to what remains of the region.
        const int w = std::min(columnWidth(c), m_right - x + 1);
        if (w <= 0) break;
        // Blank rows and columns with no formatter write empty text padded to the width.
        const QString text = blank || !c.text ? QString() : c.text(record);
        m_con.write(row, x, m_con.fitColumn(text, w),
                    current && columns[n] == m_column ? highlightAttr() : normal);
        x += w;
    }
    if (x <= m_right) m_con.clear(row, x, row, m_right, normal);
}

void Browse::drawRows() {
    const std::vector<int> columns = visibleColumns();
    const int height = visibleRows();
    m_con.beginUpdate();
    drawHeading(columns);
    if (m_empty) {
        for (int r = 0; r < height; ++r)
            drawRow(r, columns, true);
    } else {
        // The state is saved so the walk over the window leaves the table on the current row.
        const core::WorkTable::State here = m_table.state();
        // stabilize has made sure these m_rowPos rows exist above the current one.
        m_table.move(-m_rowPos);
        bool past = false;
        for (int r = 0; r < height; ++r) {
            drawRow(r, columns, past);
            // Once the table reaches eof, the remaining rows are drawn blank and the table is not
            // skipped further.
            if (!past) {
                m_table.skip(1);
                past = m_table.eof();
            }
        }
        m_table.restore(here);
    }
    m_con.endUpdate();
}

void Browse::settled() {
    if (m_onSettle) m_onSettle(*this);
}

void Browse::draw() {
    stabilize();
    drawRows();
    settled();
}

void Browse::refreshAll() {
    draw();
}

void Browse::refreshCurrent() {
    // When the table says the current row is not visible, a full draw replaces the single-row
    // redraw.
    if (!m_table.isVisible()) {
        draw();
        return;
    }
    m_con.beginUpdate();
    drawRow(m_rowPos, visibleColumns(), false);
    m_con.endUpdate();
    settled();
}

void Browse::goTop() {
    m_table.goTop();
    m_rowPos = 0;
    draw();
}

void Browse::goBottom() {
    m_table.goBottom();
    // The last row goes to the bottom of the window; stabilize pulls it up when there are fewer
    // rows than the window holds.
    m_rowPos = visibleRows() - 1;
    draw();
}

bool Browse::handleKey(int k) {
    const int height = visibleRows();
    switch (k) {
    case key::Up:
    case key::Down:
    case key::PgUp:
    case key::PgDn:
    case key::CtrlPgUp:
    case key::CtrlPgDn:
        break;
    case key::Left:
    case key::Right:
        // With fewer than two columns, Left and Right are left to the screen.
        if (m_columns.size() < 2) return false;
        break;
    default:
        // Any other key is taken only by type-ahead, and only when typeKey accepts it.
        return m_typeAhead && typeKey(k);
    }
    // Every movement key clears the search text.
    m_search.clear();
    stabilize();
    // On an empty table the key is used but nothing moves; the settle hook still runs.
    if (m_empty) {
        settled();
        return true;
    }
    switch (k) {
    case key::Up:
        // The row position changes only when the table moved, and stays inside the window, so at
        // its edges the list scrolls instead.
        if (m_table.move(-1) != 0) m_rowPos = std::max(0, m_rowPos - 1);
        break;
    case key::Down:
        if (m_table.move(1) != 0) m_rowPos = std::min(height - 1, m_rowPos + 1);
        break;
    case key::PgDn: {
        const int moved = m_table.move(height);
        // Short of a page: the last row, as far down the window as the rows allow.
        if (moved < height) m_rowPos = std::min(height - 1, m_rowPos + moved);
        break;
    }
    case key::PgUp: {
        const int moved = -m_table.move(-height);
        // Paging up short of a full page puts the current row at the top.
        if (moved < height) m_rowPos = 0;
        break;
    }
    case key::CtrlPgUp:
        m_table.goTop();
        m_rowPos = 0;
        break;
    case key::CtrlPgDn:
        m_table.goBottom();
        m_rowPos = height - 1;
        break;
    case key::Left:
        m_column = std::max(0, m_column - 1);
        break;
    case key::Right:
        m_column = std::min(int(m_columns.size()) - 1, m_column + 1);
        break;
    default:
        break;
    }
    draw();
    return true;
}

bool Browse::seekText(const QString& text) {
    return m_table.seek(core::Key(text), false);
}

bool Browse::typeKey(int k) {
    // When order() is 0, type-ahead turns down every key and the screen gets it.
    if (m_table.order() == 0) return false;
    if (k == key::Del) {
        m_search.clear();
        settled();
        return true;
    }
    if (k == key::Backspace) {
        if (!m_search.isEmpty()) {
            m_search.chop(1);
            // After a character is removed, a prefix seek is tried first, then the nearest key
            // (seek with true). Empty text goes back to the first row.
            if (!m_search.isEmpty() && !seekText(m_search))
                m_table.seek(core::Key(m_search), true);
            else if (m_search.isEmpty())
                m_table.goTop();
        }
        draw();
        return true;
    }
    // Only the codes from 32 to 122, and 164 and 165, can be typed; any other key is left to the
    // screen.
    const bool typable = (k >= 32 && k <= 122) || k == 164 || k == 165;
    if (!typable) return false;
    const QChar ch = key::toChar(k).toUpper();
    if (ch.isNull()) return false;
    // A leading blank is used up without being added.
    if (ch == u' ' && m_search.isEmpty()) return true;
    // At maxLength, further characters are used up and ignored.
    if (m_search.size() >= m_searchMax) return true;
    // The state is saved so a failed seek can be undone before looking for the nearest key.
    const core::WorkTable::State before = m_table.state();
    if (seekText(m_search + ch)) {
        m_search += ch;
    } else {
        // The nearest key of the text as it was.
        m_table.restore(before);
        if (m_search.isEmpty())
            m_table.goTop();
        else
            m_table.seek(core::Key(m_search), true);
        if (m_beepOnMiss) m_con.tone(100, 2);
    }
    draw();
    return true;
}

} // namespace console
