#pragma once

#include "common/console/key_script.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace console {

// Runs a key script through modal windows, and tells the script which modal window is open, so
// that a key sent to the text screen behind it fails the run. Whenever a modal window (or a popup
// menu) is open and its event loop is idle, that is a wait: the script logs the screen and its next
// step is carried out. A key goes to the focused control of that window as a real key press would
// (window-wide shortcuts included); a brace token goes to the script's token handlers.
//
// When the keys run out (or the script failed) while a window waits, the window is closed as if
// cancelled, so the program goes back to a console wait, where the run ends. A window that refuses
// to go many times over makes the run stuck, and onStuck (by default a fatal error) ends it.
class DialogScriptDriver {
public:
    explicit DialogScriptDriver(KeyScript& script);
    ~DialogScriptDriver();
    DialogScriptDriver(const DialogScriptDriver&) = delete;
    DialogScriptDriver& operator=(const DialogScriptDriver&) = delete;

    void setOnStuck(std::function<void()> onStuck) { m_onStuck = std::move(onStuck); }
    // Tells which windows close by themselves after a time (milliseconds, 0 for the others).
    // Such a window is a timed wait: it gets no key, the clock moves on and it closes.
    void setTimedWindow(std::function<int(const QWidget*)> timedWindow) {
        m_timedWindow = std::move(timedWindow);
    }

    // Delivers one key to a widget as the window system would.
    static void sendKey(QWidget* target, const KeyStroke& stroke);

private:
    void tick();
    void step();
    static QWidget* waitingWindow();

    KeyScript& m_script;
    QTimer m_timer;
    bool m_queued = false;
    int m_closedAtEnd = 0;
    std::function<void()> m_onStuck;
    std::function<int(const QWidget*)> m_timedWindow;
    QPointer<QWidget> m_expired; // the timed window whose time has been let pass
};

} // namespace console
