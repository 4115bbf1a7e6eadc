#pragma once

#include <QString>

namespace common {
class PrintDocument;
class Session;
} // namespace common

namespace window {

enum class Preview { Show, Skip };

// Writes the document to <temp>/<name>.pdf and, with Preview::Show, shows it in the preview
// window ("frm_vistaPrevia"), from where the user prints it or closes it. Returns the file, or
// empty text after "ERROR: al crear PDF" when it could not be written.
QString printDocument(common::Session& s, const common::PrintDocument& document,
                      Preview preview = Preview::Show);

} // namespace window
