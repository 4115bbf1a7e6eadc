/*
 * Builds the shell's parts in member order, since each later one takes the earlier ones, and
 * routes every console kind of box by whether a visible modal window is up.
 */
#include "startup/screens/shell.h"

#include "common/console/keys.h"
#include "common/console/window_hot_keys.h"
#include "common/screens/screen_registry.h"
#include "startup/screens/main_menu.h"

#include <QApplication>
#include <QWidget>

namespace startup {

core::Surface RoutedUi::consoleSurface() {
    // A box drawn on the text screen behind a modal window can be neither seen nor answered.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return core::Surface::TextScreen;
    // A modal widget that is hidden counts as none, so boxes go back to the text screen once the
    // window is hidden.
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? core::Surface::Window : core::Surface::TextScreen;
}

Shell::Shell(core::Clock& clock)
    : m_console(clock), m_windowUi(clock), m_screenUi(m_console, m_windowUi),
      m_routed(m_screenUi, m_windowUi) {
    // Hot keys exist only under a full QApplication; without one m_hotKeys stays null and
    // setConsoleWindow does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_hotKeys = std::make_unique<console::WindowHotKeys>(m_console, m_routed, nullptr);
}

Shell::~Shell() = default;

void Shell::setConsoleWindow(QWidget* window) {
    if (m_hotKeys) m_hotKeys->setConsoleWindow(window);
}

void bindGlobalKeys(console::Console& con, common::Session& s, std::function<void()> reconnect) {
    console::Keyboard& kb = con.keyboard();
    // These lambdas hold con and s by reference, so both must outlive the keyboard's bindings.
    kb.setGlobalKey(console::key::F1,
                    [&con, &s] { common::runScreen(con, s, QStringLiteral("ORVAN_HELP")); });
    kb.setGlobalKey(console::key::AltF12, std::move(reconnect));
    kb.setGlobalKey(console::key::AltF11, [&con, &s] { MENUWINAPLICACIONES(con, s); });
}

} // namespace startup
