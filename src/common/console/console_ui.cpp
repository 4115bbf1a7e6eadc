#include "common/console/console_ui.h"

#include "common/console/primitives.h"

namespace console {

void ConsoleUi::msgBox(const QString& message) {
    MSGBOX2(m_console, message);
}

void ConsoleUi::alert(const QString& message) {
    alertBox(m_console, message);
}

bool ConsoleUi::confirm(const QString& question, bool showConfirmLine) {
    return CONFIRMA(m_console, question, showConfirmLine);
}

void ConsoleUi::textViewer(const QString& text) {
    VERMEMO(m_console, text);
}

} // namespace console
