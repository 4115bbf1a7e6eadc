#include "common/console/dialog_script_driver.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

// Exported by QtGui: gives window-wide shortcuts their chance at a key press first (what the
// window system's key delivery and QtTest do).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace console {

namespace {
// Windows closed one after another at the end of the keys before the run counts as stuck.
constexpr int kMaxClosedAtEnd = 100;
} // namespace

DialogScriptDriver::DialogScriptDriver(KeyScript& script)
    : m_script(script), m_onStuck([] { qFatal("key script: a window will not close"); }) {
    m_script.setModalWindow([] {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return QString();
        return modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName();
    });
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_timer.start();
}

DialogScriptDriver::~DialogScriptDriver() {
    m_script.setModalWindow({});
}

QWidget* DialogScriptDriver::waitingWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

void DialogScriptDriver::tick() {
    QWidget* window = waitingWindow();
    if (m_queued || m_script.busy() || !window || window == m_expired) return;
    // The step runs from the event loop, not from inside this timer, so that a window it opens
    // gets its own waits.
    m_queued = true;
    QMetaObject::invokeMethod(
        &m_timer,
        [this] {
            m_queued = false;
            step();
        },
        Qt::QueuedConnection);
}

void DialogScriptDriver::step() {
    QPointer<QWidget> window = waitingWindow();
    if (!window || m_script.busy() || window == m_expired) return;
    if (const int ms = m_timedWindow ? m_timedWindow(window) : 0; ms > 0 && !m_script.failed()) {
        m_expired = window;
        m_script.timedWindowWait(ms);
        return;
    }
    const auto next = m_script.failed() ? std::nullopt : m_script.windowWait();
    if (!next) {
        // Without keys the first console wait ends the run; until then windows are cancelled.
        if (++m_closedAtEnd > kMaxClosedAtEnd) {
            if (m_onStuck) m_onStuck();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else
            window->close();
        return;
    }
    if (next->kind == KeyScript::Step::Kind::Key) {
        QWidget* target = QApplication::focusWidget();
        if (!target || (target != window && !window->isAncestorOf(target))) target = window;
        sendKey(target, next->stroke);
        return;
    }
    if (next->kind == KeyScript::Step::Kind::Token && !m_script.runToken(next->token)) {
        m_script.fail(QStringLiteral("nothing handles {%1}").arg(next->token));
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else if (window)
            window->close();
    }
}

void DialogScriptDriver::sendKey(QWidget* target, const KeyStroke& stroke) {
    QPointer<QWidget> to = target;
    QKeyEvent press(QEvent::KeyPress, stroke.qtKey, stroke.modifiers, stroke.text);
    if (qt_sendShortcutOverrideEvent(to, press.timestamp(), stroke.qtKey, stroke.modifiers,
                                     stroke.text))
        return;
    if (!to) return;
    QApplication::sendEvent(to, &press);
    if (!to) return;
    QKeyEvent release(QEvent::KeyRelease, stroke.qtKey, stroke.modifiers, stroke.text);
    QApplication::sendEvent(to, &release);
}

} // namespace console
