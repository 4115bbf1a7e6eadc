/*
 * Keeps the text screen as a row-major vector of cells and reports changes to an optional view.
 * Each writing call clips to the screen, updates the cells, then passes the changed rectangle to
 * changed(). Between beginUpdate() and the outermost endUpdate(), these rectangles and any cursor
 * moves are merged and sent once. With the draw audit on, writes that lose non-blank text or land
 * on a frame line add a message to m_drawFaults. Tones are recorded, passed to the view and waited
 * out on the shared clock.
 */
#include "common/console/console.h"

#include "common/core/text.h"

#include <algorithm>
#include <cmath>

namespace console {

namespace {
// What cell() returns for any position off the screen: a blank cell with default colours, static
// so the returned reference stays valid.
const Cell kOutside{};
// The tone generator's tick rate is 18.2 per second, about 54.9 ms a tick; one tick rounds to 55
// ms in tone().
constexpr double kMsPerTick = 1000.0 / 18.2;

bool allBlank(QStringView text) {
    // An empty text counts as blank, so writing it is treated as clearing and is never audited.
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch == u' '; });
}

QString quoted(QStringView text) {
    return QLatin1Char('"') + text.toString() + QLatin1Char('"');
}
} // namespace

Console::Console(core::Clock& clock, int rows)
    : m_clock(&clock), m_keyboard(clock), m_rows(std::max(1, rows)),
      m_cells(static_cast<std::size_t>(m_rows * m_cols), Cell{QChar(u' '), m_colors.standard()}) {}

void Console::setRows(int rows) {
    rows = std::max(1, rows);
    if (rows == m_rows) return;
    // Cells are row-major and the width never changes, so copying the first keep * m_cols cells
    // keeps the top rows as they were; going from 54 to 36 rows drops rows 36 to 53.
    std::vector<Cell> cells(static_cast<std::size_t>(rows * m_cols), Cell{QChar(u' '), standard()});
    const int keep = std::min(rows, m_rows);
    std::copy_n(m_cells.begin(), keep * m_cols, cells.begin());
    m_cells = std::move(cells);
    m_rows = rows;
    m_cursor.row = std::min(m_cursor.row, m_rows - 1);
    // These view calls are not held back by beginUpdate().
    if (m_view) {
        m_view->sizeChanged();
        m_view->cursorChanged();
    }
}

const Cell& Console::cell(int row, int col) const {
    if (!inside(row, col)) return kOutside;
    return m_cells[index(row, col)];
}

QString Console::text(int row, int col, int length) const {
    QString out;
    if (row < 0 || row >= m_rows) return out;
    const int from = std::max(0, col);
    // A negative length or a start past the last column gives an empty string, since to then does
    // not exceed from.
    const int to = std::min(m_cols, col + length);
    out.reserve(std::max(0, to - from));
    for (int c = from; c < to; ++c)
        out += cell(row, c).ch;
    return out;
}

QStringList Console::lines() const {
    QStringList out;
    out.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r) {
        QString line = rowText(r);
        qsizetype end = line.size();
        // Only the space character is trimmed from the end.
        while (end > 0 && line.at(end - 1) == u' ')
            --end;
        line.truncate(end);
        out << line;
    }
    return out;
}

QString Console::setColor(QStringView colours) {
    // All five slots are written, so passing the returned string back to setColor() puts the old
    // setting back.
    const QString previous = m_colors.toString();
    m_colors.apply(colours);
    return previous;
}

void Console::write(int row, int col, QStringView text, Attr attr) {
    const int length = static_cast<int>(text.size());
    const bool clearing = allBlank(text);
    if (row >= 0 && row < m_rows) {
        const int from = std::max(0, col);
        const int to = std::min(m_cols, col + length);
        int covered = -1;
        QChar frame;
        for (int c = from; c < to; ++c) {
            Cell& cell = at(row, c);
            // Only the first line cell the text lands on is reported, once per write; all-blank
            // text may erase lines without a fault.
            if (covered < 0 && cell.frame == Frame::Line && !clearing) {
                covered = c;
                frame = cell.ch;
            }
            // A caption on a box's edge stays part of the edge.
            const Frame kept = cell.frame == Frame::Edge ? Frame::Edge : Frame::None;
            // A line cell written over stops being a frame. text[c - col] skips the characters
            // left of column 0 when col is negative.
            cell = Cell{text[c - col], attr, kept};
        }
        if (from < to) changed(row, from, row, to - 1);
        if (m_audit && covered >= 0) coversFrame(row, col, text, frame, covered);
    }
    if (m_audit && !clearing) {
        // What falls off the screen: the whole text on a row outside it, else either end.
        const bool rowOutside = row < 0 || row >= m_rows;
        // Example on 100 columns: col -3 with "abcdef" loses "abc" before, and col 97 loses "def"
        // after. Each non-blank lost end is its own fault.
        const QStringView before = rowOutside ? text : text.left(std::clamp(-col, 0, length));
        const QStringView after =
            rowOutside ? QStringView() : text.mid(std::clamp(m_cols - col, 0, length));
        for (const QStringView lost : {before, after}) {
            if (!allBlank(lost))
                drawFault(row, col,
                          QStringLiteral("%1 does not fit the screen, %2 is cut off")
                              .arg(quoted(text), quoted(lost)));
        }
    }
    // The cursor moves even when the row was off the screen, clamped onto it; the column may be
    // m_cols, just past the last.
    m_cursor.row = std::clamp(row, 0, m_rows - 1);
    m_cursor.col = std::clamp(col + length, 0, m_cols);
    cursorMoved();
}

void Console::put(int row, int col, QChar ch, Attr attr) {
    if (!inside(row, col)) {
        // Blank characters off the screen are dropped without a fault.
        if (m_audit && ch != u' ')
            drawFault(row, col,
                      QStringLiteral("%1 is off the screen").arg(quoted(QStringView(&ch, 1))));
        return;
    }
    Cell& cell = at(row, col);
    if (m_audit && cell.frame == Frame::Line && ch != u' ')
        coversFrame(row, col, QStringView(&ch, 1), cell.ch, col);
    cell = Cell{ch, attr, cell.frame == Frame::Edge ? Frame::Edge : Frame::None};
    changed(row, col, row, col);
}

void Console::fill(int top, int left, int bottom, int right, QChar ch, Attr attr) {
    top = std::max(0, top);
    left = std::max(0, left);
    bottom = std::min(m_rows - 1, bottom);
    right = std::min(m_cols - 1, right);
    if (top > bottom || left > right) return;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c)
            at(r, c) = Cell{ch, attr};
    }
    changed(top, left, bottom, right);
}

void Console::checkFrame(int top, int left, int bottom, int right) {
    if (m_audit && (top < 0 || left < 0 || bottom >= m_rows || right >= m_cols))
        drawFault(top, left,
                  QStringLiteral("the frame to row %1, column %2 is off the screen")
                      .arg(bottom)
                      .arg(right));
}

void Console::putFrame(int row, int col, QChar ch, Attr attr, Frame kind) {
    // No audit here: frame characters off the screen are dropped silently.
    if (!inside(row, col)) return;
    at(row, col) = Cell{ch, attr, kind};
    changed(row, col, row, col);
}

void Console::writeOnFrame(int row, int col, QStringView text, Attr attr) {
    for (int i = 0; i < text.size(); ++i) {
        const int c = col + i;
        if (!inside(row, c)) continue;
        Cell& cell = at(row, c);
        // Each cell keeps its own frame kind, so a mark on a line leaves it a line and raises no
        // fault.
        cell = Cell{text[i], attr, cell.frame};
    }
    if (row >= 0 && row < m_rows && col < m_cols && col + int(text.size()) > 0)
        changed(row, std::max(0, col), row, std::min(m_cols, col + int(text.size())) - 1);
}

void Console::fillFrame(int top, int left, int bottom, int right, QChar ch, Attr attr, Frame kind) {
    // fill() clips its own copies of the bounds and resets frames to None, so the same clipping is
    // repeated here before marking the kind. An area wholly off the screen runs no loop.
    fill(top, left, bottom, right, ch, attr);
    top = std::max(0, top);
    left = std::max(0, left);
    bottom = std::min(m_rows - 1, bottom);
    right = std::min(m_cols - 1, right);
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c)
            at(r, c).frame = kind;
    }
}

QString Console::fitColumn(QStringView value, int width) {
    core::ColumnFit fit = core::fitColumn(value, width);
    // The fault carries no row or column, because the value has not been placed yet.
    if (m_audit && !fit.lost.isEmpty())
        m_drawFaults << QStringLiteral("%1 does not fit %2 columns, %3 is cut off")
                            .arg(quoted(value))
                            .arg(width)
                            .arg(quoted(fit.lost));
    return std::move(fit.text);
}

void Console::coversFrame(int row, int col, QStringView text, QChar frame, int frameCol) {
    drawFault(row, col,
              QStringLiteral("%1 covers the frame (%2 at column %3)")
                  .arg(quoted(text), quoted(QStringView(&frame, 1)))
                  .arg(frameCol));
}

void Console::drawFault(int row, int col, const QString& what) {
    m_drawFaults << QStringLiteral("row %1, column %2: %3").arg(row).arg(col).arg(what);
}

void Console::clearScreen() {
    fill(0, 0, m_rows - 1, m_cols - 1, QChar(u' '), standard());
    setCursor(0, 0);
}

void Console::setCursor(int row, int col) {
    m_cursor.row = std::clamp(row, 0, m_rows - 1);
    // col may equal m_cols, the place just after the last column, as write() leaves it.
    m_cursor.col = std::clamp(col, 0, m_cols);
    cursorMoved();
}

void Console::setCursorShape(CursorShape shape) {
    m_cursor.shape = shape;
    cursorMoved();
}

void Console::setCursorState(const CursorState& state) {
    m_cursor = state;
    // Clamping lets a cursor saved on a taller screen come back after setRows() shrank it.
    m_cursor.row = std::clamp(m_cursor.row, 0, m_rows - 1);
    m_cursor.col = std::clamp(m_cursor.col, 0, m_cols);
    cursorMoved();
}

ScreenArea Console::save(int top, int left, int bottom, int right) const {
    ScreenArea area;
    area.top = top;
    area.left = left;
    // A bottom above top, or a right left of left, becomes an extent of height or width 0, so the
    // loops do not run and nothing is saved.
    area.bottom = std::max(bottom, top - 1);
    area.right = std::max(right, left - 1);
    area.cells.reserve(static_cast<std::size_t>(std::max(0, area.height() * area.width())));
    for (int r = top; r <= area.bottom; ++r) {
        for (int c = left; c <= area.right; ++c)
            area.cells.push_back(cell(r, c));
    }
    return area;
}

void Console::restore(const ScreenArea& area) {
    restore(area, area.top, area.left);
}

void Console::restore(const ScreenArea& area, int top, int left) {
    if (area.isEmpty()) return;
    const int w = area.width();
    int changedTop = m_rows, changedBottom = -1, changedLeft = m_cols, changedRight = -1;
    int lostRow = -1, lostCol = -1;
    for (int r = 0; r < area.height(); ++r) {
        const int row = top + r;
        const std::size_t saved = static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
        for (int c = 0; c < w; ++c) {
            const int col = left + c;
            const Cell& cell = area.cells[saved + static_cast<std::size_t>(c)];
            if (!inside(row, col)) {
                // Only the first non-blank lost cell is kept for the fault; blank ones are lost
                // silently.
                if (lostRow < 0 && cell.ch != u' ') {
                    lostRow = row;
                    lostCol = col;
                }
                continue;
            }
            at(row, col) = cell;
            changedTop = std::min(changedTop, row);
            changedBottom = std::max(changedBottom, row);
            changedLeft = std::min(changedLeft, col);
            changedRight = std::max(changedRight, col);
        }
    }
    // One notification covers the bounding box of the cells actually written.
    if (changedBottom >= 0) changed(changedTop, changedLeft, changedBottom, changedRight);
    // A saved screen put back on a smaller one loses its text.
    if (m_audit && lostRow >= 0)
        drawFault(lostRow, lostCol,
                  QStringLiteral("a restored area of %1 rows by %2 columns does not fit the "
                                 "screen of %3 rows")
                      .arg(area.height())
                      .arg(w)
                      .arg(m_rows));
}

Snapshot Console::snapshot(int top, int left, int bottom, int right) const {
    return Snapshot{save(top, left, bottom, right), m_cursor, m_colors};
}

void Console::restore(const Snapshot& snapshot) {
    // Cells are put back first, then the colours, then the cursor, which setCursorState() clamps
    // to the current size.
    restore(snapshot.area);
    m_colors = snapshot.colors;
    setCursorState(snapshot.cursor);
}

void Console::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    if (m_view) m_view->titleChanged();
}

void Console::tone(int frequency, double ticks) {
    const Tone t{frequency, ticks};
    m_tones.push_back(t);
    if (m_view) m_view->toneSounded(t);
    // Example: tone(kRefusedTone, 1) waits lround(54.945) = 55 ms, while zero or negative ticks do
    // not wait. A FastClock makes the wait cost nothing.
    const int ms = static_cast<int>(std::lround(ticks * kMsPerTick));
    if (ms > 0) m_clock->sleep(ms);
}

void Console::bell() {
    const Tone t{0, 0};
    m_tones.push_back(t);
    if (m_view) m_view->toneSounded(t);
}

void Console::endUpdate() {
    // An endUpdate() without a matching beginUpdate() is ignored; inner ones only count down.
    if (m_updateDepth == 0 || --m_updateDepth > 0) return;
    if (m_view && m_dirtyBottom >= 0)
        m_view->cellsChanged(m_dirtyTop, m_dirtyLeft, m_dirtyBottom, m_dirtyRight);
    if (m_view && m_cursorDirty) m_view->cursorChanged();
    // Reset so the next batch starts from nothing, even when no view is set.
    m_dirtyBottom = -1;
    m_cursorDirty = false;
}

void Console::runExitCleanups() {
    // Moving the list out first means each cleanup runs once. A cleanup added while they run stays
    // for a later call instead of running now.
    auto cleanups = std::move(m_exitCleanups);
    m_exitCleanups.clear();
    for (auto& cleanup : cleanups) {
        if (cleanup) cleanup();
    }
}

void Console::changed(int top, int left, int bottom, int right) {
    if (!m_view) return;
    if (m_updateDepth == 0) {
        m_view->cellsChanged(top, left, bottom, right);
        return;
    }
    if (m_dirtyBottom < 0) {
        m_dirtyTop = top;
        m_dirtyLeft = left;
        m_dirtyBottom = bottom;
        m_dirtyRight = right;
    } else {
        // The rectangles are merged into their union: (2,5)-(2,10) then (7,0)-(7,3) gives
        // (2,0)-(7,10), so untouched cells between them are reported too.
        m_dirtyTop = std::min(m_dirtyTop, top);
        m_dirtyLeft = std::min(m_dirtyLeft, left);
        m_dirtyBottom = std::max(m_dirtyBottom, bottom);
        m_dirtyRight = std::max(m_dirtyRight, right);
    }
}

void Console::cursorMoved() {
    if (!m_view) return;
    // During a batch, cursor moves are held as a flag and reported once by endUpdate().
    if (m_updateDepth == 0)
        m_view->cursorChanged();
    else
        m_cursorDirty = true;
}

} // namespace console
