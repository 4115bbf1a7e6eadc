/*
 * Exercises PrintDocument paging and window::printDocument, which writes a PDF into the temp
 * folder under the session's work directory and may show a preview first. pdfPages reads a PDF
 * back with the pdftotext tool, one string per page, so content and page breaks are checked as an
 * outside reader sees them. The fixture points the work directory at a QTemporaryDir and records
 * messages in a RecordingUi.
 */
#include "common/services/print_document.h"
#include "common/sql/session.h"
#include "common/window/kit.h"
#include "common/window/print_preview.h"
#include "support/recording_ui.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using common::PrintDocument;
using windowtest::s;

namespace {

// The pages of a PDF as pdftotext reads them, as another program would.
QStringList pdfPages(const QString& path) {
    QProcess p;
    // -layout keeps column positions; "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run that times out after 20 seconds or fails gives an empty list, which the tests' page
    // counts then reject.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    // Pages are split at form feeds; a blank piece after the last break is dropped so the count
    // equals the page count.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // PDFs land under this directory's temp folder.
        session.settings().workDir = dir.path();
    }

    // An order of 70 detail lines: a title, a rule, then lines that run onto a second page.
    PrintDocument order() const {
        // The document name becomes the PDF's file name, ordenProd_12.pdf.
        PrintDocument doc(QStringLiteral("ordenProd_12"));
        // Sixty lines a page; the title, the rule and 58 detail lines fill page one.
        doc.setLayout(96, 60, -2, 0);
        doc.addLine(s("Nº ORDEN: 12"), {QStringLiteral("Arial"), 16, true});
        doc.addRule();
        for (int i = 1; i <= 70; ++i)
            doc.addLine({{0, QStringLiteral("linea %1").arg(i, 3, 10, QLatin1Char('0'))},
                         {20, i == 3 ? s("Pañol de envases, revisión año 2026") : QString()}});
        return doc;
    }

    QTemporaryDir dir;
    core::ManualClock clock;
    testsupport::RecordingUi ui;
    common::Session session{core::Settings(), ui, clock};
};

TEST_F(Printing, APdfOfTwoPagesReadsBackWithItsTitleAndAccents) {
    const PrintDocument doc = order();
    EXPECT_EQ(doc.pageCount(), 2); // 2 + 70 lines at 60 a page
    const QString path = window::printDocument(session, doc, window::Preview::Skip);
    EXPECT_EQ(path, dir.path() + QStringLiteral("/temp/ordenProd_12.pdf"));
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(s("Nº ORDEN: 12"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(s("Pañol de envases, revisión año 2026")));
    // 2 header lines + 58 details = 60, so linea 058 ends page one and linea 059 starts page two.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("linea 058")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("linea 059")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("linea 059")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("linea 070")));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Printing, PageBreaksAndLongLines) {
    PrintDocument doc(QStringLiteral("x"));
    // Ten columns and three lines a page.
    doc.setLayout(10, 3);
    doc.newPage(); // nothing printed yet: no empty first page
    doc.addLine(QStringLiteral("0123456789ABC"));
    // Text starting at column 8 keeps only "xy" in the ten columns.
    doc.addLine({{8, QStringLiteral("xyz")}});
    doc.newPage();
    doc.newPage(); // a break on an empty page adds nothing
    doc.addLine(QStringLiteral("second"));
    EXPECT_EQ(doc.pageCount(), 2);
    const QString path = window::printDocument(session, doc, window::Preview::Skip);
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("0123456789")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("ABC"))); // cut at the last column
    EXPECT_FALSE(pages[0].contains(QStringLiteral("xyz")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("xy")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("second")));
}

TEST_F(Printing, ThePreviewShowsTheDocumentAndAFailureSaysSo) {
    windowtest::Watchdog watchdog;
    // The callback rejects the preview; printDocument must still return the PDF's path.
    bool previewed = false;
    windowtest::whenOpen([&] {
        QWidget* w = window::openWindow(QStringLiteral("frm_vistaPrevia"));
        previewed = w != nullptr;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    EXPECT_FALSE(window::printDocument(session, order()).isEmpty());
    EXPECT_TRUE(previewed);

    // A temporary folder that cannot be made: the message, and no file.
    QFile blocker(dir.path() + QStringLiteral("/temp"));
    QDir(dir.path() + QStringLiteral("/temp")).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(window::printDocument(session, order(), window::Preview::Skip).isEmpty());
    // The failure is shown as a msgBox and the returned path is empty.
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: al crear PDF")});
}

} // namespace
