/*
 * Writes a document to its PDF file and can then show it in a print preview. The preview's printer
 * is set to the file's page, so both lay out lines alike. The file is always written before any
 * preview. A failure to create its folder or to write it ends with a message and an empty path.
 */
#include "common/window/print_preview.h"

#include "common/services/print_document.h"
#include "common/sql/session.h"
#include "common/window/kit.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace window {

QString printDocument(common::Session& s, const common::PrintDocument& document, Preview preview) {
    const QString path = document.pathIn(s);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !document.writePdf(path)) {
        s.ui().msgBox(QStringLiteral("ERROR: al crear PDF"));
        return QString();
    }
    if (preview == Preview::Show) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        // The same page as the file's, so the preview lays the lines out as the PDF does.
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setDocName(document.name());
        QPrintPreviewDialog dialog(&printer);
        // The name is required, because runWindow throws for a window without one.
        dialog.setObjectName(QStringLiteral("frm_vistaPrevia"));
        dialog.setWindowTitle(document.name());
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter* target) {
                             QPainter painter;
                             if (!painter.begin(target)) return;
                             document.paint(*target, painter);
                             painter.end();
                         });
        runWindow(dialog);
    }
    return path;
}

} // namespace window
