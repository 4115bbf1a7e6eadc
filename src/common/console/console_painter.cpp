/*
 * Turns a Console's grid of characters and attributes into pixels on a QPainter. Each cell's size
 * comes from the font's 'M' advance and its ascent plus descent. paint walks each row in runs of
 * cells that share one attribute. For each run it fills the background once, then sends every
 * non-space character down one of three paths: a drawn shape for blocks and box lines (drawShape),
 * a glyph collected into one QGlyphRun at the cell's left edge on the baseline, or drawText
 * (drawCell) when the raw font has no glyph. Glyph lookups are cached in m_glyphs, which paint and
 * paintCursor share, and paintCursor follows the same order with foreground and background
 * swapped.
 */
#include "common/console/console_painter.h"

#include "common/console/console.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <vector>

namespace console {

namespace {

// Read only through color(), which masks the index to its low four bits, so every int selects one
// of these sixteen entries.
constexpr QRgb kPalette[16] = {
    0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
    0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff,
};

// Arms of the box-drawing characters U+2500 to U+256C that the screens use: up, right, down,
// left; 1 a single line, 2 a double one.
struct Arms {
    char16_t ch;
    // 0 means no arm on that side; drawShape tests each side for 1 or 2 to decide where its lines
    // start and stop.
    std::uint8_t up, right, down, left;
};
// boxArms scans this table linearly, so a character in the range that is not listed gets a glyph
// instead of drawn lines.
constexpr Arms kBoxChars[] = {
    {u'\u2500', 0, 1, 0, 1}, {u'\u2502', 1, 0, 1, 0}, {u'\u250C', 0, 1, 1, 0},
    {u'\u2510', 0, 0, 1, 1}, {u'\u2514', 1, 1, 0, 0}, {u'\u2518', 1, 0, 0, 1},
    {u'\u251C', 1, 1, 1, 0}, {u'\u2524', 1, 0, 1, 1}, {u'\u252C', 0, 1, 1, 1},
    {u'\u2534', 1, 1, 0, 1}, {u'\u253C', 1, 1, 1, 1}, {u'\u2550', 0, 2, 0, 2},
    {u'\u2551', 2, 0, 2, 0}, {u'\u2552', 0, 2, 1, 0}, {u'\u2553', 0, 1, 2, 0},
    {u'\u2554', 0, 2, 2, 0}, {u'\u2555', 0, 0, 1, 2}, {u'\u2556', 0, 0, 2, 1},
    {u'\u2557', 0, 0, 2, 2}, {u'\u2558', 1, 2, 0, 0}, {u'\u2559', 2, 1, 0, 0},
    {u'\u255A', 2, 2, 0, 0}, {u'\u255B', 1, 0, 0, 2}, {u'\u255C', 2, 0, 0, 1},
    {u'\u255D', 2, 0, 0, 2}, {u'\u255E', 1, 2, 1, 0}, {u'\u255F', 2, 1, 2, 0},
    {u'\u2560', 2, 2, 2, 0}, {u'\u2561', 1, 0, 1, 2}, {u'\u2562', 2, 0, 2, 1},
    {u'\u2563', 2, 0, 2, 2}, {u'\u2564', 0, 2, 1, 2}, {u'\u2565', 0, 1, 2, 1},
    {u'\u2566', 0, 2, 2, 2}, {u'\u2567', 1, 2, 0, 2}, {u'\u2568', 2, 1, 0, 1},
    {u'\u2569', 2, 2, 0, 2}, {u'\u256A', 1, 2, 1, 2}, {u'\u256B', 2, 1, 2, 1},
    {u'\u256C', 2, 2, 2, 2},
};

// The range test lets most characters return at once without scanning: 'A' (0x41), for example,
// never reaches the loop.
const Arms* boxArms(char16_t ch) {
    if (ch < 0x2500 || ch > 0x256C) return nullptr;
    for (const Arms& a : kBoxChars) {
        if (a.ch == ch) return &a;
    }
    return nullptr;
}

// These are the characters drawShape fills as plain rectangles or patterned rectangles rather than
// taking them from the font.
bool isBlockElement(char16_t ch) {
    return ch == 0x2580 || ch == 0x2584 || ch == 0x2588 || ch == 0x258C || ch == 0x2590 ||
           (ch >= 0x2591 && ch <= 0x2593);
}

// Both sides are rounded up so every glyph fits inside whole pixels: an advance of 9.6 with an
// ascent of 12.3 and a descent of 3.1 gives a 10 by 16 cell.
QSize cellFor(const QFont& font) {
    const QFontMetricsF fm(font);
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(QLatin1Char('M')))),
                 static_cast<int>(std::ceil(fm.ascent() + fm.descent())));
}

} // namespace

// If the named family does not resolve to fixed pitch, the system fixed font is used instead. The
// size is clamped to at least 6 so fitPixelSize's smallest size always applies.
QFont ConsolePainter::defaultFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(6, pixelSize));
    font.setKerning(false);
    return font;
}

// Sizes are tried upwards and the loop stops at the first grid that overflows in either direction.
// For example, with 100 columns in 1350 pixels, a 13-pixel cell fits (1300) and a 14-pixel cell
// stops the loop. The result is 6 even if 6 does not fit, and never more than 64.
int ConsolePainter::fitPixelSize(QSize area, int rows, int cols) {
    int best = 6;
    for (int size = 6; size <= 64; ++size) {
        const QSize cell = cellFor(defaultFont(size));
        if (cell.width() * cols > area.width() || cell.height() * rows > area.height()) break;
        best = size;
    }
    return best;
}

// Masking keeps any index in range: 17 gives entry 1, and -1 gives entry 15.
QColor ConsolePainter::color(int index) {
    return QColor::fromRgb(kPalette[index & 15]);
}

// m_raw is built from the same font, so its glyph indexes match the cell metrics. m_baseline is
// the rounded ascent, the offset below a cell's top at which glyph runs are placed.
ConsolePainter::ConsolePainter(const QFont& font)
    : m_font(font), m_raw(QRawFont::fromFont(font)), m_cell(cellFor(font)) {
    m_baseline = static_cast<int>(std::round(QFontMetricsF(font).ascent()));
}

// Each result is cached in the mutable m_glyphs so const painting can fill the cache. 0 is stored
// when the raw font is invalid or lacks the character, and callers treat 0 as "draw with
// drawCell".
quint32 ConsolePainter::glyphIndex(char16_t ch) const {
    const auto it = m_glyphs.constFind(ch);
    if (it != m_glyphs.constEnd()) return *it;
    quint32 index = 0;
    if (m_raw.isValid() && m_raw.supportsCharacter(QChar(ch))) {
        const QList<quint32> found = m_raw.glyphIndexesForString(QString(QChar(ch)));
        if (!found.isEmpty()) index = found.first();
    }
    // Misses are cached as well, so an unsupported character is looked up in the raw font only
    // once.
    m_glyphs.insert(ch, index);
    return index;
}

// The cell's pixel rectangle comes from row and col. Returning true tells callers the cell is
// done, so no glyph is drawn over it.
bool ConsolePainter::drawShape(QPainter& painter, int row, int col, char16_t ch,
                               const QColor& fg) const {
    const int w = m_cell.width(), h = m_cell.height();
    const int x = col * w, y = row * h;
    if (isBlockElement(ch)) {
        switch (ch) {
        case 0x2580:
            // The top half uses h / 2 and the bottom half uses h - h / 2, so an odd height leaves
            // no gap: with h = 17 the halves are 8 and 9 pixels.
            painter.fillRect(x, y, w, h / 2, fg);
            break;
        case 0x2584:
            painter.fillRect(x, y + h / 2, w, h - h / 2, fg);
            break;
        case 0x2588:
            painter.fillRect(x, y, w, h, fg);
            break;
        case 0x258C:
            painter.fillRect(x, y, w / 2, h, fg);
            break;
        case 0x2590:
            painter.fillRect(x + w / 2, y, w - w / 2, h, fg);
            break;
        default: {
            // Lighter shade characters get sparser Qt patterns: Dense6Pattern covers less of the
            // cell than Dense4Pattern, which covers less than Dense2Pattern.
            const Qt::BrushStyle shade = ch == 0x2591   ? Qt::Dense6Pattern
                                         : ch == 0x2592 ? Qt::Dense4Pattern
                                                        : Qt::Dense2Pattern;
            painter.fillRect(x, y, w, h, QBrush(fg, shade));
            break;
        }
        }
        return true;
    }
    const Arms* arms = boxArms(ch);
    if (!arms) return false;
    // Lines through the middle of the cell, so that neighbouring cells join whatever the font.
    const int t = std::max(1, h / 18);
    const int d = std::max(2, w / 5);
    const int cx = x + w / 2, cy = y + h / 2;
    const int right = x + w, bottom = y + h;
    // Empty or reversed spans are skipped, so a line clipped to nothing draws nothing. Lines are
    // centred on yy or xx by t / 2.
    auto hline = [&](int x0, int x1, int yy) {
        if (x1 > x0) painter.fillRect(x0, yy - t / 2, x1 - x0, t, fg);
    };
    auto vline = [&](int y0, int y1, int xx) {
        if (y1 > y0) painter.fillRect(xx - t / 2, y0, t, y1 - y0, fg);
    };
    const bool vDouble = arms->up == 2 || arms->down == 2;
    const bool hDouble = arms->left == 2 || arms->right == 2;
    const bool vSingle = arms->up == 1 || arms->down == 1;
    const bool hSingle = arms->left == 1 || arms->right == 1;
    // Single arms stop at a double line they meet.
    if (arms->left == 1) hline(x, (vDouble ? cx - d : cx) + t, cy);
    if (arms->right == 1) hline(vDouble ? cx + d : cx, right, cy);
    if (arms->up == 1) vline(y, (hDouble ? cy - d : cy) + t, cx);
    if (arms->down == 1) vline(hDouble ? cy + d : cy, bottom, cx);
    // Double arms: the outer line of a corner goes round it, the inner one stops at the other
    // arm's inner line.
    if (arms->left == 2) {
        // Example: for the corner with down 2 and left 2, the upper line (cy - d) is the outer one
        // and runs to cx + d + t. The lower line stops at cx - d + t, where the inner vertical
        // line starts. Next to a single vertical line both lines end at cx.
        hline(x, (arms->up == 2 ? cx - d : vSingle ? cx : cx + d) + t, cy - d);
        hline(x, (arms->down == 2 ? cx - d : vSingle ? cx : cx + d) + t, cy + d);
    }
    // Mirror of the left case: the outer line starts at cx + d and the inner line starts at cx -
    // d.
    if (arms->right == 2) {
        hline(arms->up == 2 ? cx + d : vSingle ? cx : cx - d, right, cy - d);
        hline(arms->down == 2 ? cx + d : vSingle ? cx : cx - d, right, cy + d);
    }
    // The same rules as the horizontal pairs, with the roles of the horizontal arms and the
    // vertical arms swapped.
    if (arms->up == 2) {
        vline(y, (arms->left == 2 ? cy - d : hSingle ? cy : cy + d) + t, cx - d);
        vline(y, (arms->right == 2 ? cy - d : hSingle ? cy : cy + d) + t, cx + d);
    }
    if (arms->down == 2) {
        vline(arms->left == 2 ? cy + d : hSingle ? cy : cy - d, bottom, cx - d);
        vline(arms->right == 2 ? cy + d : hSingle ? cy : cy - d, bottom, cx + d);
    }
    return true;
}

// Used only for characters the raw font lacks. Text centred in the cell lets Qt's font fallback
// supply a glyph without shifting any other cell.
void ConsolePainter::drawCell(QPainter& painter, int row, int col, QChar ch,
                              const QColor& fg) const {
    painter.setPen(fg);
    painter.setFont(m_font);
    painter.drawText(
        QRect(col * m_cell.width(), row * m_cell.height(), m_cell.width(), m_cell.height()),
        Qt::AlignCenter, QString(ch));
}

// Bounds are inclusive and clamped to the console. If top exceeds bottom after clamping, no row is
// painted.
void ConsolePainter::paint(QPainter& painter, const Console& con, int top, int left, int bottom,
                           int right) const {
    top = std::max(0, top);
    left = std::max(0, left);
    bottom = std::min(con.rows() - 1, bottom);
    right = std::min(con.cols() - 1, right);
    const int w = m_cell.width(), h = m_cell.height();
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    for (int r = top; r <= bottom; ++r) {
        int c = left;
        while (c <= right) {
            // A run of cells in one colour: one background, one glyph run.
            const Attr a = con.attrAt(r, c);
            int end = c;
            while (end + 1 <= right && con.attrAt(r, end + 1) == a)
                ++end;
            // The background goes down before any foreground, so shapes, glyphs and fallback text
            // all land on top of it.
            painter.fillRect(c * w, r * h, (end - c + 1) * w, h, color(a.bg));
            const QColor fg = color(a.fg);
            glyphs.clear();
            positions.clear();
            for (int i = c; i <= end; ++i) {
                const QChar ch = con.charAt(r, i);
                // A space needs only the background. A shape is drawn at once and is left out of
                // the glyph run.
                if (ch == u' ' || drawShape(painter, r, i, ch.unicode(), fg)) continue;
                const quint32 g = glyphIndex(ch.unicode());
                if (g == 0) {
                    drawCell(painter, r, i, ch, fg);
                    continue;
                }
                glyphs.push_back(g);
                // Positions are absolute grid pixels, which is why the run is drawn at offset (0,
                // 0).
                positions.emplace_back(i * w, r * h + m_baseline);
            }
            if (!glyphs.empty()) {
                QGlyphRun run;
                run.setRawFont(m_raw);
                run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
                run.setPositions(QList<QPointF>(positions.begin(), positions.end()));
                painter.setPen(fg);
                painter.drawGlyphRun(QPointF(0, 0), run);
            }
            c = end + 1;
        }
    }
}

// Returns without drawing when the cursor is hidden or its column is past the last column; the row
// is not checked here.
void ConsolePainter::paintCursor(QPainter& painter, const Console& con) const {
    const CursorState& cur = con.cursor();
    if (cur.shape == CursorShape::Hidden || cur.col >= con.cols()) return;
    const int w = m_cell.width(), h = m_cell.height();
    const Cell& cell = con.cell(cur.row, cur.col);
    const QRect box(cur.col * w, cur.row * h, w, h);
    if (cur.shape == CursorShape::Underline) {
        // The underline is h / 8 thick but never less than 2 (a 16-pixel cell gives 2), with its
        // bottom on the cell's last pixel row.
        const int thick = std::max(2, h / 8);
        painter.fillRect(box.left(), box.bottom() - thick + 1, w, thick, color(cell.attr.fg));
        return;
    }
    // The block cursor inverts the cell: the foreground fills the box, and the character is drawn
    // in the background colour by the same shape, glyph and drawCell order as paint.
    painter.fillRect(box, color(cell.attr.fg));
    if (cell.ch != u' ' &&
        !drawShape(painter, cur.row, cur.col, cell.ch.unicode(), color(cell.attr.bg))) {
        const quint32 g = glyphIndex(cell.ch.unicode());
        if (g == 0) {
            drawCell(painter, cur.row, cur.col, cell.ch, color(cell.attr.bg));
        } else {
            QGlyphRun run;
            run.setRawFont(m_raw);
            run.setGlyphIndexes({g});
            run.setPositions({QPointF(box.left(), box.top() + m_baseline)});
            painter.setPen(color(cell.attr.bg));
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
}

} // namespace console
