/*
 * Builds a paged document line by line and paints it on any paged device. addLine, addRule and
 * newPage append to the last page through push, which opens a new page once the current one holds
 * linesPerPage lines. paint then divides each device page into a grid of columns and lines and
 * draws every stored line in its cell. writePdf sets up a letter portrait PDF and hands it to
 * paint. setLayout does not re-split pages already filled, so it belongs before the first line.
 */
#include "common/services/print_document.h"

#include "common/services/desktop.h"
#include "common/sql/session.h"

#include <QDir>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace common {

void PrintDocument::setLayout(int columns, int linesPerPage, int leftMargin, int topMargin) {
    // At least one column and one line, so paint never divides by zero and push always makes
    // progress: setLayout(0, 0) gives 1 and 1.
    m_columns = std::max(1, columns);
    m_linesPerPage = std::max(1, linesPerPage);
    m_leftMargin = leftMargin;
    m_topMargin = topMargin;
}

void PrintDocument::push(Line line) {
    if (m_pages.empty() || int(m_pages.back().size()) >= m_linesPerPage) m_pages.emplace_back();
    m_pages.back().push_back(std::move(line));
}

void PrintDocument::addLine(const QString& text, const Font& font) {
    addLine(std::vector<Piece>{{0, text}}, font);
}

void PrintDocument::addLine(const std::vector<Piece>& pieces, const Font& font) {
    Line line;
    line.font = font;
    for (const Piece& p : pieces) {
        const int column = std::clamp(p.column, 0, m_columns);
        // The column is clamped into 0..columns and the text cut to what fits from there. With 96
        // columns, a piece at column 90 keeps 6 characters, and one at column 120 moves to 96 and
        // keeps none.
        line.pieces.push_back({column, p.text.left(m_columns - column)});
    }
    push(std::move(line));
}

void PrintDocument::addRule() {
    Line line;
    line.rule = true;
    push(std::move(line));
}

void PrintDocument::newPage() {
    // An empty page stays the current one: a break at the top of a page adds nothing.
    if (!m_pages.empty() && !m_pages.back().empty()) m_pages.emplace_back();
}

void PrintDocument::paint(QPagedPaintDevice& device, QPainter& painter) const {
    const QRect page = painter.viewport();
    // The page is divided into the document's columns and lines; margins move the grid.
    const double columnWidth = double(page.width()) / double(m_columns + 2);
    const double lineHeight = double(page.height()) / double(m_linesPerPage + 2);
    const double left = columnWidth * (1 + m_leftMargin);
    const double top = lineHeight * (1 + m_topMargin);
    painter.setWindow(page);
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        // The device already holds its first page, so a new one is opened only before each later
        // page.
        if (p > 0) device.newPage();
        double y = top;
        for (const Line& line : m_pages[p]) {
            if (line.rule) {
                QPen pen(Qt::black);
                pen.setWidthF(std::max(1.0, lineHeight / 40.0));
                painter.setPen(pen);
                const double middle = y + lineHeight / 2;
                painter.drawLine(QPointF(left, middle),
                                 QPointF(left + columnWidth * m_columns, middle));
            } else {
                QFont font(line.font.family);
                font.setPointSize(line.font.pointSize);
                font.setBold(line.font.bold);
                painter.setFont(font);
                painter.setPen(Qt::black);
                for (const Piece& piece : line.pieces)
                    painter.drawText(
                        QPointF(left + columnWidth * piece.column, y + lineHeight * 0.8),
                        piece.text);
            }
            y += lineHeight;
        }
    }
}

bool PrintDocument::writePdf(const QString& path) const {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(m_name);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    paint(writer, painter);
    // A failing end() also gives false, since it reports whether the file could be finished.
    return painter.end();
}

QString PrintDocument::pathIn(const Session& s) const {
    return s.tempFolder() + safeFileName(m_name, QStringLiteral("documento")) +
           QStringLiteral(".pdf");
}

} // namespace common
