/*
 * Implements the session's UI port by handing each message, question, viewer, progress and prompt
 * call to the window dialog helpers. Only msgBox builds its own box, with object names that key
 * scripts can click and the screen log can show. defaultUi gives one shared instance for callers
 * that have no session.
 */
#include "common/window/window_ui.h"

#include "common/window/dialogs.h"
#include "common/window/kit.h"

#include <QMessageBox>
#include <QPushButton>

namespace window {

void WindowUi::msgBox(const QString& message) {
    // The box gets a warning icon, no title and the trimmed text; it starts with no buttons, so
    // the single Aceptar added below is the only way out.
    QMessageBox box(QMessageBox::Warning, QString(), message.trimmed(), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("Msg_Box"));
    QPushButton* ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_aceptar"));
    // Esc works through the same Aceptar button, so a key and a click end the box alike.
    box.setEscapeButton(ok);
    runWindow(box);
}

void WindowUi::alert(const QString& message) {
    QString text = message;
    // Each ';' becomes a line break, so "Saldo;Vencido" shows as two lines.
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    MSGINFO(text);
}

bool WindowUi::confirm(const QString& question, bool /*showConfirmLine*/) {
    return MSGYESNO(question.trimmed());
}

void WindowUi::infoBox(const QString& message) {
    MSGINFO(message);
}

void WindowUi::stopBox(const QString& message) {
    MSGSTOP(message);
}

bool WindowUi::yesNo(const QString& question) {
    return MSGYESNO(question);
}

void WindowUi::msgInfo2(const QString& message, const QString& title, int seconds) {
    // The seconds are counted on the clock this UI was built with, so a runner on the session's
    // clock can wait them out.
    MSGINFO2(message, title, seconds, QColor(204, 216, 124), false, &m_clock);
}

void WindowUi::textViewer(const QString& text) {
    WINVERTEXTO(text);
}

void WindowUi::textWindow(const QString& text, const QString& title) {
    WINVERMEMO(text, title);
}

void WindowUi::progressOpen(const QString& title, const QString& text) {
    OPENWINPROCESO(title, text);
}

void WindowUi::progressClose() {
    CLOSEWINPROCESO();
}

QString WindowUi::textPrompt(const QString& title, const QString& initialText, int maxLength) {
    return inputMemo(title, initialText, maxLength);
}

QString WindowUi::inputMemo(const QString& title, const QString& initialText, int maxLength) {
    return INPUTMEMO(title, 500, 330, QStringLiteral("Aceptar"), initialText, maxLength, this);
}

// The clock is declared first, so it is built before the UI that keeps a reference to it and is
// destroyed after it.
core::Ui& defaultUi() {
    static core::SystemClock clock;
    static WindowUi ui(clock);
    return ui;
}

} // namespace window
