/*
 * Draws the message, alert, confirm and viewer boxes on the console with its primitives, and hands
 * the other calls to the window port. textPrompt frames a memo editor in a titled box.
 */
#include "common/console/console_ui.h"

#include "common/console/console.h"
#include "common/console/memo_editor.h"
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

QString ConsoleUi::textPrompt(const QString& title, const QString& initialText, int maxLength) {
    // keep lives until the function returns, so it spans the box and the whole editing session.
    const ScopedScreen keep(m_console, 10, 10, 24, 89);
    const Attr frame = attr("+w/b");
    BOX(m_console, 10, 10, 24, 89, frame);
    // The title is trimmed and cut to 70 characters, then written between angle brackets on the
    // top border.
    m_console.write(10, 12, QString(QLatin1Char('<') + title.trimmed().left(70) + QLatin1Char('>')),
                    frame);
    m_console.write(24, 12, QStringLiteral("[Control+W]Grabar    [Esc]Salir"), frame);
    const std::optional<QString> text =
        MemoEditor(m_console, 11, 11, 23, 88)
            .colors(attr("w/b"))
            .maxLength(maxLength)
            .run(initialText);
    // An empty optional becomes an empty string, so a cancelled edit and empty text return the
    // same value.
    return text.value_or(QString());
}

} // namespace console
