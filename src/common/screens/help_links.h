#pragma once

#include "common/services/help_links.h"
#include "common/sql/session.h"

#include <QString>

namespace common {

// Links from a screen (and optionally a part of it) to its page of the user manual, kept in
// sistemas.help_sistemas. Screens bind Ctrl+F6 to HELP_SISTEMAS_VER and Alt+F6 to
// HELP_SISTEMAS_CFG with their own identifier.

// Opens the screen's help link; true when it was opened. Without a link: the two-second message
// "No existe ayuda para este programa".
bool HELP_SISTEMAS_VER(Session& s, const QString& screen, const QString& part = QString());

// The "Link de ayuda" window: shows the screen's link (or an empty one) for editing and saves it
// with "Grabar"; true when a link was saved.
bool HELP_SISTEMAS_CFG(Session& s, const QString& screen, const QString& part = QString());

// Opens a help link with the desktop's program: an http or https address, or a local file that
// exists (a path or a file: address) and is a document rather than a program. Anything else
// is refused (false) and nothing is started.
bool openHelpLink(const QString& link);

} // namespace common
