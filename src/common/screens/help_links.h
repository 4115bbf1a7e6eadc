#pragma once

#include "common/console/keyboard.h"
#include "common/services/help_links.h"
#include "common/sql/session.h"

#include <QString>

class QWidget;

namespace console {
class Console;
}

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

// The help keys of a text screen with a help link, bound while this lives: Ctrl+F6 opens the
// screen's link, Alt+F6 configures it.
class HelpKeys {
public:
    HelpKeys(console::Console& con, Session& s, const QString& screen,
             const QString& part = QString());

private:
    console::ScopedKey m_view;
    console::ScopedKey m_configure;
};

// The same keys as shortcuts of a window of its own; the window then counts as having help of
// its own, so the program-wide "Ayuda no definida" leaves it alone.
void bindHelpKeys(QWidget& window, Session& s, const QString& screen,
                  const QString& part = QString());

} // namespace common
