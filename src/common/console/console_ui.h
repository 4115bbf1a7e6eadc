#pragma once

#include "common/core/ui_port.h"

namespace console {

class Console;

// The session's UI port on the text screen: the console boxes are drawn here (MSGBOX2, the alert
// box, CONFIRMA, VERMEMO); the window boxes go to the port given (the window kit's).
class ConsoleUi final : public core::Ui {
public:
    ConsoleUi(Console& console, core::Ui& windows) : m_console(console), m_windows(windows) {}

    void msgBox(const QString& message) override;
    void alert(const QString& message) override;
    bool confirm(const QString& question, bool showConfirmLine = false) override;
    void textViewer(const QString& text) override;

    void infoBox(const QString& message) override { m_windows.infoBox(message); }
    void stopBox(const QString& message) override { m_windows.stopBox(message); }
    bool yesNo(const QString& question) override { return m_windows.yesNo(question); }
    void msgInfo2(const QString& message, const QString& title, int seconds) override {
        m_windows.msgInfo2(message, title, seconds);
    }
    void textWindow(const QString& text, const QString& title) override {
        m_windows.textWindow(text, title);
    }
    void progressOpen(const QString& title, const QString& text) override {
        m_windows.progressOpen(title, text);
    }
    void progressClose() override { m_windows.progressClose(); }
    // The memo editor; the text entry window while a window is open.
    QString textPrompt(const QString& title, const QString& initialText,
                       int maxLength = 0) override;

private:
    Console& m_console;
    core::Ui& m_windows;
};

} // namespace console
