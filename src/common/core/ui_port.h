#pragma once

#include <QString>

namespace core {

// Where a box is drawn: on the text screen, or in a window over the windows that are open.
enum class Surface { TextScreen, Window };

// How services talk to the user without knowing any widget. The program's shell installs the real
// boxes (console and windows) behind one routing port that picks the surface; tests put a
// recording port behind the same routing.
class Ui {
public:
    virtual ~Ui() = default;

    // The console kinds (msgBox, alert, confirm, textViewer, textPrompt) are drawn on the text
    // screen, or in their window form while a modal window is open; the others are windows.

    // Console message box: red box, three seconds or a key.
    virtual void msgBox(const QString& message) = 0;
    // Alert box: one line per ";"-separated piece, waits for Enter or Esc.
    virtual void alert(const QString& message) = 0;
    // Console yes/no question answered with S or N.
    virtual bool confirm(const QString& question, bool showConfirmLine = false) = 0;
    // Window message boxes.
    virtual void infoBox(const QString& message) = 0;
    virtual void stopBox(const QString& message) = 0;
    virtual bool yesNo(const QString& question) = 0;
    // Timed message window; seconds 0 waits for the user.
    virtual void msgInfo2(const QString& message, const QString& title = QStringLiteral("Sistema"),
                          int seconds = 0) = 0;
    // Console text viewer (scrolling, Esc closes).
    virtual void textViewer(const QString& text) = 0;
    // Read-only text window.
    virtual void textWindow(const QString& text, const QString& title = QStringLiteral("Ver")) = 0;
    // Progress window: stays open while the caller works; a second open while one is open does
    // nothing.
    virtual void progressOpen(const QString& title = QStringLiteral("Sistema"),
                              const QString& text = QStringLiteral("Procesando...")) = 0;
    virtual void progressClose() = 0;
    // Free text typed by the user (observations, reasons): on text screens the memo editor, in
    // windows the text entry window. The text kept, or empty text when the user left without
    // keeping it. Only what the company tables can store is kept, and no more than maxLength
    // characters when that is above 0 (the length of the column it goes to).
    virtual QString textPrompt(const QString& title = QStringLiteral("Texto"),
                               const QString& initialText = QString(), int maxLength = 0) = 0;
    // The text entry window (INPUTMEMO), also where a text screen asks for it; what it keeps as
    // textPrompt.
    virtual QString inputMemo(const QString& title = QStringLiteral("Texto"),
                              const QString& initialText = QString(), int maxLength = 0) = 0;
};

} // namespace core
