#pragma once

#include <QString>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace common {

class Session;

// The font of a printed line.
struct PrintFont {
    QString family = QStringLiteral("Arial");
    int pointSize = 10;
    bool bold = false;
};

// A printed document laid out like a line printer's page: a fixed number of columns across
// (96 by default) and of lines down (60), portrait on letter paper. Each line holds pieces of
// text that start at given columns, in a font of their own (a family, a size, bold or not), or a
// thin rule across the columns. A page ends after its last line or where a page break is asked
// for. The same document paints into a PDF file and into the preview.
class PrintDocument {
public:
    using Font = PrintFont;

    explicit PrintDocument(QString name) : m_name(std::move(name)) {}

    // Columns and lines of a page; margins in columns and lines (negative moves left or up).
    void setLayout(int columns, int linesPerPage, int leftMargin = 0, int topMargin = 0);
    int columns() const { return m_columns; }
    int linesPerPage() const { return m_linesPerPage; }

    // A line of one piece at column 0, or of several pieces at their columns; text beyond the
    // last column is cut. A full page starts a new one.
    void addLine(const QString& text, const Font& font = {});
    struct Piece {
        int column = 0;
        QString text;
    };
    void addLine(const std::vector<Piece>& pieces, const Font& font = {});
    // A thin rule across every column.
    void addRule();
    // An empty line.
    void skipLine() { addLine(QString()); }
    // The rest of the page stays empty.
    void newPage();
    // The line the next addLine fills on its page, from 1.
    int currentLine() const {
        if (m_pages.empty() || int(m_pages.back().size()) >= m_linesPerPage) return 1;
        return int(m_pages.back().size()) + 1;
    }

    int pageCount() const { return int(m_pages.size()); }
    const QString& name() const { return m_name; }

    // Paints every page on a device that is already set up (letter, portrait).
    void paint(QPagedPaintDevice& device, QPainter& painter) const;

    // Writes the PDF file; false when it cannot be written.
    bool writePdf(const QString& path) const;
    // The file in the session's temporary folder: <temp>/<name>.pdf.
    QString pathIn(const Session& s) const;

private:
    struct Line {
        std::vector<Piece> pieces;
        Font font;
        bool rule = false;
    };
    void push(Line line);

    QString m_name;
    int m_columns = 96;
    int m_linesPerPage = 60;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    std::vector<std::vector<Line>> m_pages;
};

} // namespace common
