#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSize>

class QPainter;

namespace console {

class Console;

// Paints the console's cells in a monospaced font on a grid of equal cells. Each character is
// placed at its own cell, so a glyph the font lacks (drawn from another font) never shifts the
// rest of the row.
class ConsolePainter {
public:
    // DejaVu Sans Mono, else the desktop's fixed-width font, at the pixel size.
    static QFont defaultFont(int pixelSize);
    // The largest pixel size whose cell grid of rows by cols fits in the area (at least 6).
    static int fitPixelSize(QSize area, int rows, int cols);
    // The sixteen console colours.
    static QColor color(int index);

    explicit ConsolePainter(const QFont& font);

    const QFont& font() const { return m_font; }
    QSize cellSize() const { return m_cell; }

    // Cells of rows top..bottom, columns left..right, the grid's top left corner at (0, 0).
    void paint(QPainter& painter, const Console& con, int top, int left, int bottom,
               int right) const;
    // The cursor over its cell (nothing when hidden).
    void paintCursor(QPainter& painter, const Console& con) const;

private:
    quint32 glyphIndex(char16_t ch) const;
    // Box-drawing characters and blocks drawn as shapes; false for any other character.
    bool drawShape(QPainter& painter, int row, int col, char16_t ch, const QColor& fg) const;
    void drawCell(QPainter& painter, int row, int col, QChar ch, const QColor& fg) const;

    QFont m_font;
    QRawFont m_raw;
    QSize m_cell;
    int m_baseline = 0;
    mutable QHash<char16_t, quint32> m_glyphs;
};

} // namespace console
