#include "common/console/window_hot_keys.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/core/ui_port.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace console {

WindowHotKeys::WindowHotKeys(Console& con, core::Ui& ui, QWidget* consoleWindow)
    : m_con(con), m_ui(ui), m_consoleWindow(consoleWindow) {
    qApp->installEventFilter(this);
}

WindowHotKeys::~WindowHotKeys() {
    qApp->removeEventFilter(this);
}

void WindowHotKeys::setConsoleWindow(QWidget* consoleWindow) {
    m_consoleWindow = consoleWindow;
}

bool WindowHotKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* window = widget->window();
    if (!window || window == m_consoleWindow) return false;
    // Every widget on the way to the focus sees the key: act once, for the window's focus.
    if (widget != QApplication::focusWidget() && widget != window) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = keyCode(key->key(), key->modifiers(), key->text());
    const bool ownHelp = window->property(kOwnHelp).toBool();
    const bool ours =
        code == key::AltF11 || code == key::AltF12 || (code == key::ctrlF(6) && !ownHelp);
    if (!ours) return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken as a key press, so that no shortcut of the window consumes it first.
        event->accept();
        return true;
    }
    if (code == key::ctrlF(6)) {
        m_ui.infoBox(QStringLiteral("Ayuda no definida"));
        return true;
    }
    if (const Keyboard::Handler handler = m_con.keyboard().handler(code)) handler();
    return true;
}

} // namespace console
