/*
 * Writes a table to an .xlsx workbook with libxlsxwriter, and turns files into base64 text and
 * back. writeWorkbook normalises the file and sheet names and writes the headers in bold on the
 * first row. It then types each cell from its QVariant, widens each column to its longest shown
 * value and closes the workbook, which writes the file. The first failing call decides the error
 * text. ARRTOEXCEL wraps it for callers, showing the failure box and opening the file on request,
 * and its sql::Value form first maps each value through cellValue.
 */
#include "common/services/spreadsheet.h"

#include "common/services/desktop.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

// Longer text is cut to this many QString units before writing, and the width estimate uses the
// same cap.
constexpr int kMaxCellText = 32767; // the most a cell holds
constexpr double kMaxColumnWidth = 255;

lxw_datetime toLxw(const QDate& d, const QTime& t = QTime(0, 0)) {
    lxw_datetime out{};
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.min = t.minute();
    // Milliseconds go into fractional seconds: 12:30:05.250 gives sec 5.25.
    out.sec = t.second() + t.msec() / 1000.0;
    return out;
}

// The spreadsheet's own dates start in 1900; older ones go in as text.
bool fitsDateSystem(const QDate& d) {
    // A valid date outside 1900..9999 fails this test; writeWorkbook then writes a QDate as
    // dd/MM/yyyy text and leaves a QDateTime blank.
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

} // namespace

// Only integer and floating types count, so numeric text such as "12" goes in as text. Bool is
// handled before this is reached.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString workbookPath(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // "informe.XLSX" stays as given; "informe" and ".datos" get ".xlsx" appended; "informe.csv"
    // becomes "informe.xlsx", keeping its dot.
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return fileName;
    if (suffix.isEmpty() || info.fileName().startsWith(QLatin1Char('.')))
        return fileName + QStringLiteral(".xlsx");
    return fileName.left(fileName.size() - suffix.size()) + QStringLiteral("xlsx");
}

QString sheetName(const QString& title) {
    QString out;
    // Drops the characters a sheet name may not hold and every control character: "Ventas:
    // norte/sur" becomes "Ventas nortesur".
    for (const QChar c : title)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20) out += c;
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    // Cut to 31 characters before trailing apostrophes are removed, since the cut can leave one at
    // the end; the last trim and the "Hoja1" fallback cover a title left empty.
    out.truncate(31);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("Hoja1") : out;
}

QString writeWorkbook(const QStringList& headers, const std::vector<QVariantList>& rows,
                      const QString& fileName, const QString& sheet, SheetError* error) {
    SheetError local;
    // With no out-parameter a local one takes the report, and either way it is reset, so a success
    // leaves unavailable false and text empty.
    SheetError& err = error ? *error : local;
    err = SheetError{};
    const QString path = workbookPath(fileName);
    const QByteArray file = QFile::encodeName(path);

    lxw_workbook* book = workbook_new(file.constData());
    // Only this failure sets unavailable; later failures carry text alone, which showSheetError
    // turns into the generic message.
    if (!book) {
        err.unavailable = true;
        err.text = QStringLiteral("no se pudo crear el libro en memoria");
        return {};
    }
    const QByteArray name = sheetName(sheet).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    // If the cleaned name is refused, a second call with no name takes the library's default name.
    if (!ws) ws = workbook_add_worksheet(book, nullptr);

    auto arial = [&](bool bold, const char* numFormat) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "Arial");
        format_set_font_size(f, 10);
        if (bold) format_set_bold(f);
        if (numFormat) format_set_num_format(f, numFormat);
        return f;
    };
    lxw_format* normal = arial(false, nullptr);
    lxw_format* bold = arial(true, nullptr);
    lxw_format* date = arial(false, "dd/mm/yyyy");
    lxw_format* dateTime = arial(false, "dd/mm/yyyy hh:mm:ss");

    const auto columns = static_cast<int>(headers.size());
    std::vector<int> longest(static_cast<size_t>(columns), 0);
    lxw_error first = LXW_NO_ERROR;
    // Writing goes on after an error; only the first error code is kept for the report.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && first == LXW_NO_ERROR) first = e;
    };
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* f) {
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        check(worksheet_write_string(ws, r, c, utf8.constData(), f));
    };

    for (int c = 0; c < columns; ++c) {
        writeText(0, static_cast<lxw_col_t>(c), headers[c], bold);
        // Header lengths seed the widths, so a column is never narrower than its header plus 2, up
        // to the 255 cap.
        longest[static_cast<size_t>(c)] = static_cast<int>(headers[c].size());
    }
    lxw_row_t r = 1;
    for (const QVariantList& row : rows) {
        // Cells past the header count are dropped and a short row leaves its remaining cells
        // blank; the row counter still advances for an empty row.
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QVariant& v = row[c];
            const auto col = static_cast<lxw_col_t>(c);
            int shown = 0;
            if (!v.isValid() || v.isNull()) {
                // nothing: a blank cell
            } else if (v.typeId() == QMetaType::Bool) {
                check(worksheet_write_boolean(ws, r, col, v.toBool() ? 1 : 0, normal));
                // 5 is the length of FALSE, the longer of the two shown words.
                shown = 5;
            } else if (isNumber(v)) {
                const double n = v.toDouble();
                // NaN and infinities cannot be stored as numbers and leave the cell blank.
                if (std::isfinite(n)) {
                    check(worksheet_write_number(ws, r, col, n, normal));
                    // The estimate uses 15 significant digits: 1234.5 counts 6 characters and 0.1
                    // counts 3.
                    shown = static_cast<int>(QString::number(n, 'g', 15).size());
                }
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                if (fitsDateSystem(d)) {
                    lxw_datetime dt = toLxw(d);
                    check(worksheet_write_datetime(ws, r, col, &dt, date));
                    // 10 is the length of dd/mm/yyyy, as 19 below is of dd/mm/yyyy hh:mm:ss.
                    shown = 10;
                } else if (d.isValid()) {
                    const QString text = d.toString(QStringLiteral("dd/MM/yyyy"));
                    writeText(r, col, text, normal);
                    shown = static_cast<int>(text.size());
                }
            } else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime d = v.toDateTime();
                if (fitsDateSystem(d.date())) {
                    lxw_datetime dt = toLxw(d.date(), d.time());
                    check(worksheet_write_datetime(ws, r, col, &dt, dateTime));
                    shown = 19;
                }
            } else {
                const QString text = v.toString();
                if (!text.isEmpty()) {
                    writeText(r, col, text, normal);
                    shown = static_cast<int>(std::min<qsizetype>(text.size(), kMaxCellText));
                }
            }
            longest[static_cast<size_t>(c)] = std::max(longest[static_cast<size_t>(c)], shown);
        }
        ++r;
    }
    for (int c = 0; c < columns; ++c) {
        // Longest length plus 2, kept between 3 and 255: a column whose longest value has 10
        // characters gets 12.
        const double width =
            std::min(kMaxColumnWidth, std::max(3.0, longest[static_cast<size_t>(c)] + 2.0));
        check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                   normal));
    }
    worksheet_set_selection(ws, 0, 0, 0, 0);

    // Closing writes the file and frees the workbook, so its result is the only sign the file
    // itself could not be saved.
    const lxw_error closed = workbook_close(book);
    if (first != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        err.text = QString::fromUtf8(lxw_strerror(first != LXW_NO_ERROR ? first : closed));
        // The file is removed only when a cell or column call failed; when only closing failed it
        // is left as closing left it.
        if (first != LXW_NO_ERROR) QFile::remove(path);
        return {};
    }
    return path;
}

void showSheetError(core::Ui& ui, const SheetError& error) {
    if (error.unavailable)
        ui.stopBox(QStringLiteral("Error: Generador de planillas no disponible. [") + error.text +
                   QLatin1Char(']'));
    else
        ui.stopBox(QStringLiteral("ERROR al generar planilla"));
}

// The title is not used, so the sheet name is empty and becomes "Hoja1". An empty return means
// failure, after the box has been shown.
QString ARRTOEXCEL(core::Ui& ui, const QString& /*title*/, const QStringList& headers,
                   const std::vector<QVariantList>& rows, const QString& fileName, bool show) {
    SheetError error;
    const QString path = writeWorkbook(headers, rows, fileName, QString(), &error);
    if (path.isEmpty()) {
        showSheetError(ui, error);
        return {};
    }
    if (show) openWithDesktop(path);
    return path;
}

QVariant cellValue(const sql::Value& value) {
    switch (value.kind()) {
    // Numbers become doubles and dates QDates so writeWorkbook stores them as numbers and dates,
    // not text; None becomes an invalid QVariant, which gives a blank cell.
    case sql::Value::Kind::None:
        return {};
    case sql::Value::Kind::Boolean:
        return value.toBool();
    case sql::Value::Kind::Number:
        return value.toDouble();
    case sql::Value::Kind::Date:
        return value.toDate();
    case sql::Value::Kind::Text:
        return value.toString();
    }
    return {};
}

QString ARRTOEXCEL(core::Ui& ui, const QString& title, const QStringList& headers,
                   const std::vector<std::vector<sql::Value>>& rows, const QString& fileName,
                   bool show) {
    std::vector<QVariantList> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) {
        QVariantList out;
        out.reserve(static_cast<qsizetype>(row.size()));
        for (const sql::Value& v : row)
            out.push_back(cellValue(v));
        cells.push_back(std::move(out));
    }
    // Each converted row keeps its length; writeWorkbook then drops or blanks cells against the
    // header count.
    return ARRTOEXCEL(ui, title, headers, cells, fileName, show);
}

QString FILE2STR(const QString& fileName) {
    QFile f(fileName);
    // An unreadable file gives an empty string, just as an empty file does.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll().toBase64());
}

bool STR2FILE(const QString& base64, const QString& fileName) {
    QByteArray text = base64.toLatin1();
    // Line breaks, spaces and tabs are removed so wrapped base64 decodes; any other stray
    // character makes strict decoding fail.
    text.removeIf([](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 returns false before the file is opened, so nothing is written.
    if (!decoded) return false;
    const QByteArray& bytes = *decoded;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write returns before commit and leaves any existing file as it was.
    return f.commit();
}

} // namespace common
