#pragma once

#include "common/core/clock.h"
#include "common/core/ui_port.h"

namespace window {

// The session's UI port drawn with the window dialogs. The console boxes have plain window
// stand-ins here; the console kit draws the real ones and hands its window boxes to this class.
class WindowUi : public core::Ui {
public:
    explicit WindowUi(core::Clock& clock) : m_clock(clock) {}

    void msgBox(const QString& message) override;
    void alert(const QString& message) override;
    bool confirm(const QString& question, bool showConfirmLine = false) override;
    void infoBox(const QString& message) override;
    void stopBox(const QString& message) override;
    bool yesNo(const QString& question) override;
    void msgInfo2(const QString& message, const QString& title, int seconds) override;
    void textViewer(const QString& text) override;
    void textWindow(const QString& text, const QString& title) override;
    void progressOpen(const QString& title, const QString& text) override;
    void progressClose() override;
    // INPUTMEMO, as inputMemo.
    QString textPrompt(const QString& title, const QString& initialText,
                       int maxLength = 0) override;
    QString inputMemo(const QString& title, const QString& initialText, int maxLength = 0) override;

private:
    core::Clock& m_clock;
};

// A window UI on the system clock, for widgets that report failures without a session at hand.
core::Ui& defaultUi();

} // namespace window
