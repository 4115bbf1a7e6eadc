/*
 * Exercises the spreadsheet writer, Base64 file conversion, desktop file naming and opening, and
 * the machine name and address helpers, judging each by its visible effects. Files are written
 * into a QTemporaryDir, messages land in a RecordingUi, and paths handed to the desktop are caught
 * by windowtest::OpenedFiles. Workbooks are read back through windowtest::readWorkbook as a JSON
 * object with cells, fonts, widths and the active cell, so layout and typing can be compared value
 * by value.
 */
#include "common/services/desktop.h"
#include "common/services/spreadsheet.h"
#include "common/window/dialogs.h"

#include "support/recording_ui.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace window;
using namespace common;

namespace {

using windowtest::s;

// Turns a variant list into the JSON form readWorkbook gives for one row, so expected rows compare
// directly with the book's cells.
QJsonArray row(const QVariantList& values) {
    return QJsonArray::fromVariantList(values);
}

TEST(Spreadsheet, WritesAsManyValuesPerRowAsThereAreHeaders) {
    QTemporaryDir dir;
    testsupport::RecordingUi ui;
    windowtest::OpenedFiles opened;
    const QStringList headers = {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                                 QStringLiteral("FECHA")};
    // Each row carries five values against three headers; only the first three may be written, so
    // "sobra", the boolean and the trailing zeros must never reach the book.
    const std::vector<QVariantList> rows = {
        {QStringLiteral("000123"), QStringLiteral("Ácido cítrico en polvo, saco de 25 kg"),
         QDate(2026, 3, 15), 4.5, QStringLiteral("sobra")},
        {QStringLiteral("A2"), 1250.75, QDate(), true, QStringLiteral("sobra")},
        {QStringLiteral("A3"), QString(), QDate(1890, 1, 2), 0, 0},
    };
    // Asked for with .xls; the writer is expected to swap the extension and return the .xlsx path
    // it actually wrote.
    const QString asked = dir.filePath(QStringLiteral("inventario_mar2026.xls"));
    const QString path = ARRTOEXCEL(ui, QStringLiteral("no se usa"), headers, rows, asked, true);

    EXPECT_EQ(path, dir.filePath(QStringLiteral("inventario_mar2026.xlsx")));
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(QLatin1Char('\n')).toStdString();
    // With the final argument true, the written file is expected to reach the desktop opener
    // exactly once.
    EXPECT_EQ(opened.paths, QStringList{path});
    const QJsonObject book = windowtest::readWorkbook(path);
    EXPECT_EQ(book[QStringLiteral("columns")].toInt(), 3);
    // Four rows means the header row plus three data rows: the column count comes from the
    // headers, the row count from the data.
    EXPECT_EQ(book[QStringLiteral("rows")].toInt(), 4);
    const QJsonArray cells = book[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].toArray(), row({s("CODIGO"), s("DESCRIPCION"), s("FECHA")}));
    EXPECT_EQ(cells[1].toArray(), row({s("000123"), s("Ácido cítrico en polvo, saco de 25 kg"),
                                       s("2026-03-15T00:00:00")}));
    EXPECT_EQ(cells[2].toArray(), row({s("A2"), 1250.75, QVariant()})); // an empty date stays blank
    // The empty text becomes a blank cell, while the 1890 date comes back as day/month/year text
    // rather than the ISO form the 2026 date gets.
    EXPECT_EQ(cells[3].toArray(), row({s("A3"), QVariant(), s("02/01/1890")}));

    const QJsonArray fonts = book[QStringLiteral("fonts")].toArray();
    // Every written cell, header included, must be Arial 10; only the first row, the headers, is
    // bold.
    for (int r = 0; r < fonts.size(); ++r)
        for (const QJsonValue font : fonts[r].toArray())
            EXPECT_EQ(font.toArray(), row({s("Arial"), 10.0, r == 0})) << "row " << r + 1;
    const QJsonObject widths = book[QStringLiteral("widths")].toObject();
    // Column widths follow content: the long description widens B past 38 while the short codes
    // keep A under 10.
    EXPECT_GT(widths[QStringLiteral("B")].toDouble(), 38.0); // fits the long description
    EXPECT_LT(widths[QStringLiteral("A")].toDouble(), 10.0);
    EXPECT_EQ(book[QStringLiteral("active")].toString(), QStringLiteral("A1"));
}

// A target inside folders that do not exist makes the writer return an empty path and show exactly
// one stopBox with the fixed error text.
TEST(Spreadsheet, AFileThatCannotBeWrittenShowsTheFailure) {
    QTemporaryDir dir;
    testsupport::RecordingUi ui;
    const QString path =
        ARRTOEXCEL(ui, QString(), {QStringLiteral("A")}, std::vector<QVariantList>{{1}},
                   dir.filePath(QStringLiteral("no/existe/planilla.xlsx")));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("ERROR al generar planilla")});
}

// cellValue keeps each server value's type and content, trailing blanks and null dates included; a
// default sql::Value gives an invalid QVariant.
TEST(Spreadsheet, ServerValuesKeepTheirTypes) {
    EXPECT_EQ(cellValue(sql::Value::number(2.5)), QVariant(2.5));
    EXPECT_EQ(cellValue(sql::Value::date(QDate())), QVariant(QDate()));
    EXPECT_EQ(cellValue(sql::Value::boolean(true)), QVariant(true));
    EXPECT_EQ(cellValue(sql::Value::text(QStringLiteral("abc  "))),
              QVariant(QStringLiteral("abc  ")));
    EXPECT_FALSE(cellValue(sql::Value()).isValid());
}

TEST(Base64Files, RoundTripKeepsEveryByte) {
    QTemporaryDir dir;
    QByteArray bytes;
    // Because 37 is odd, (i * 37) & 0xff runs through all 256 byte values in every 256 steps, so
    // zeros and high bytes are both covered.
    for (int i = 0; i < 1000; ++i)
        bytes.append(static_cast<char>((i * 37) & 0xff));
    const QString source = dir.filePath(QStringLiteral("origen.bin"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const QString text = FILE2STR(source);
    EXPECT_EQ(text, QString::fromLatin1(bytes.toBase64()));
    const QString copy = dir.filePath(QStringLiteral("copia.bin"));
    // The old copy is 5000 bytes, longer than the 1000 decoded, so a write that did not truncate
    // would leave trailing 'z' bytes and fail the comparison.
    QFile old(copy); // an existing file is overwritten
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'z'));
    old.close();
    // Line breaks as mail programs wrap Base64 do not matter.
    QString wrapped = text;
    // Inserts CRLF after every 76 characters; the step is 78 because each insertion adds two, e.g.
    // breaks land at 76, 154, 232.
    for (qsizetype at = 76; at < wrapped.size(); at += 78)
        wrapped.insert(at, QStringLiteral("\r\n"));
    ASSERT_TRUE(STR2FILE(wrapped, copy));
    QFile back(copy);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);
}

// A missing source gives an empty string, empty text creates a zero-byte file and succeeds, and
// text that is not Base64 fails without creating the target.
TEST(Base64Files, MissingFileAndEmptyTextAndBadText) {
    QTemporaryDir dir;
    EXPECT_EQ(FILE2STR(dir.filePath(QStringLiteral("no_existe"))), QString());
    const QString empty = dir.filePath(QStringLiteral("vacio.dat"));
    EXPECT_TRUE(STR2FILE(QString(), empty));
    EXPECT_TRUE(QFileInfo(empty).isFile());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    const QString bad = dir.filePath(QStringLiteral("malo.dat"));
    EXPECT_FALSE(STR2FILE(QStringLiteral("no es base64 ***"), bad));
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST(DesktopFiles, NamesFromDataAreMadeSafe) {
    // Path separators, reserved and shell characters become underscores, surrounding blanks and
    // leading dots are stripped, e.g. "../../etc/passwd" becomes ".._.._etc_passwd" then
    // "_.._etc_passwd"; an empty result becomes "archivo".
    const std::pair<const char*, const char*> names[] = {
        {"informe.htm", "informe.htm"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"$(rm -rf x);`id`", "_(rm -rf x)__id_"},
        {"  .oculto ", "oculto"},
        {"", "archivo"},
        {"...", "archivo"},
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(safeFileName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
    // Names are cut to at most 100 characters.
    EXPECT_EQ(safeFileName(QString(300, QLatin1Char('n'))).size(), 100);

    // Extensions are lowercased and lose a leading dot; any with a blank or slash, an empty one or
    // an overlong one falls back to "dat".
    const std::pair<const char*, const char*> extensions[] = {
        {"PDF", "pdf"},
        {".xlsx", "xlsx"},
        {"htm", "htm"},
        {"ex e", "dat"},
        {"../sh", "dat"},
        {"", "dat"},
        {"muylargaextension", "dat"},
    };
    for (const auto& [ext, expected] : extensions)
        EXPECT_EQ(safeExtension(QString::fromUtf8(ext)), QString::fromUtf8(expected)) << ext;
}

// VERLISTADOHTML hands an .htm listing to the desktop, while openWithDesktop refuses script,
// launcher and executable names, whatever their case, and files that do not exist, sending none of
// them to the opener.
TEST(DesktopFiles, ListingsOpenWithTheDesktopButProgramsDoNot) {
    QTemporaryDir dir;
    windowtest::OpenedFiles opened;
    // Writes a small HTML body under the given name and returns the full path, so refusals depend
    // on the name and not on an empty file.
    auto make = [&](const char* name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
        return f.fileName();
    };
    const QString listing = make("historial.htm");
    VERLISTADOHTML(QStringLiteral("Historial N° pedido 15"), listing);
    EXPECT_EQ(opened.paths, QStringList{listing});

    opened.paths.clear();
    for (const char* name : {"instalar.sh", "lanzar.desktop", "programa.EXE"})
        EXPECT_FALSE(openWithDesktop(make(name))) << name;
    EXPECT_FALSE(openWithDesktop(dir.filePath(QStringLiteral("no_existe.htm"))));
    EXPECT_TRUE(opened.paths.isEmpty());
}

TEST(Machine, NamesAndAddresses) {
    EXPECT_FALSE(LOGIN_USER().isEmpty());
    EXPECT_EQ(GET_NOMBREPC(), GET_NOMBREPC().trimmed());
    // IP_USER gives addresses separated by single spaces; IP_USER(true) must give just the first
    // of them.
    const QString all = IP_USER();
    const QString first = IP_USER(true);
    EXPECT_TRUE(all.startsWith(first));
    EXPECT_FALSE(first.contains(QLatin1Char(' ')));
    // An empty result would split into one empty string that is not IPv4, so the test also
    // requires at least one address.
    for (const QString& a : all.split(QLatin1Char(' ')))
        EXPECT_EQ(QHostAddress(a).protocol(), QAbstractSocket::IPv4Protocol) << a.toStdString();
}

} // namespace
