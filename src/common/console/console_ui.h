#pragma once

#include "common/core/ui_port.h"

namespace console {

class Console;

// The text-screen surface: the console boxes are drawn here (MSGBOX2, the alert box, CONFIRMA,
// VERMEMO, the memo editor); the window boxes go to the port given (the window kit's). The
// shell's routing decides when a box is drawn here.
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
    QString inputMemo(const QString& title, const QString& initialText, int maxLength) override {
        return m_windows.inputMemo(title, initialText, maxLength);
    }
    // The memo editor in a box.
    QString textPrompt(const QString& title, const QString& initialText,
                       int maxLength = 0) override;

private:
    Console& m_console;
    core::Ui& m_windows;
};

} // namespace console
