#pragma once

#include "common/console/console.h"
#include "common/console/console_ui.h"
#include "common/core/ui_port.h"
#include "common/window/window_ui.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace common {
class Session;
}
namespace console {
class WindowHotKeys;
}

namespace startup {

// The session's UI port: picks the surface of every box in one place, so that a question is
// always where the user can answer it. The console kinds go to the window kit while a modal
// window is open and to the text screen otherwise; the window kinds always go to the window kit.
class RoutedUi final : public core::Ui {
public:
    RoutedUi(core::Ui& textScreen, core::Ui& windows)
        : m_screen(&textScreen), m_windows(&windows) {}
    void setSurfaces(core::Ui& textScreen, core::Ui& windows) {
        m_screen = &textScreen;
        m_windows = &windows;
    }

    // Where a console kind of box goes now.
    static core::Surface consoleSurface();

    void msgBox(const QString& message) override { console().msgBox(message); }
    void alert(const QString& message) override { console().alert(message); }
    bool confirm(const QString& question, bool showConfirmLine) override {
        return console().confirm(question, showConfirmLine);
    }
    void textViewer(const QString& text) override { console().textViewer(text); }
    QString textPrompt(const QString& title, const QString& initialText, int maxLength) override {
        return console().textPrompt(title, initialText, maxLength);
    }
    void infoBox(const QString& message) override { m_windows->infoBox(message); }
    void stopBox(const QString& message) override { m_windows->stopBox(message); }
    bool yesNo(const QString& question) override { return m_windows->yesNo(question); }
    void msgInfo2(const QString& message, const QString& title, int seconds) override {
        m_windows->msgInfo2(message, title, seconds);
    }
    void textWindow(const QString& text, const QString& title) override {
        m_windows->textWindow(text, title);
    }
    void progressOpen(const QString& title, const QString& text) override {
        m_windows->progressOpen(title, text);
    }
    void progressClose() override { m_windows->progressClose(); }
    QString inputMemo(const QString& title, const QString& initialText, int maxLength) override {
        return m_windows->inputMemo(title, initialText, maxLength);
    }

private:
    core::Ui& console() {
        return consoleSurface() == core::Surface::Window ? *m_windows : *m_screen;
    }

    core::Ui* m_screen;
    core::Ui* m_windows;
};

// The program as its users meet it, built in one place for the program and for every screen
// test: the text screen, the two surfaces and the routing between them, and (where there is a
// window system) the hot keys inside windows. The global keys of the text screens are bound by
// bindGlobalKeys once a user has logged in.
class Shell {
public:
    explicit Shell(core::Clock& clock);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    console::Console& console() { return m_console; }
    // The session's port.
    core::Ui& ui() { return m_routed; }
    // The real boxes of each surface.
    core::Ui& textScreenUi() { return m_screenUi; }
    core::Ui& windowUi() { return m_windowUi; }
    // Other ports in place of the real surfaces (a test's recording port); the routing stays.
    void setSurfaces(core::Ui& textScreen, core::Ui& windows) {
        m_routed.setSurfaces(textScreen, windows);
    }
    // The window that shows the console: keys typed there are the text screens' own.
    void setConsoleWindow(QWidget* window);

private:
    console::Console m_console;
    window::WindowUi m_windowUi;
    console::ConsoleUi m_screenUi;
    RoutedUi m_routed;
    std::unique_ptr<console::WindowHotKeys> m_hotKeys;
};

// The keys bound for the whole run after login, below every screen's own keys: F1 the help lists
// of the field being typed, Alt+F11 the Aplicaciones window, Alt+F12 reconnecting.
void bindGlobalKeys(console::Console& con, common::Session& s, std::function<void()> reconnect);

} // namespace startup
