/*
 * Holds the registry's name lookups: the slot table of entries and menu starts, the F1 lists and
 * the one-copy windows, with the "not available" notice for anything missing. run uses only a
 * slot's menu start, so a screen that takes arguments and has no addMenu shows the notice from
 * menus and buttons.
 */
#include "common/screens/screen_registry.h"

#include "common/screens/help.h"
#include "common/services/companions.h"

#include <stdexcept>

namespace common {

void ScreenRegistry::notBuilt(Session& s) {
    notAvailable(s);
}

bool ScreenRegistry::has(const QString& name) const {
    const auto it = m_slots.constFind(name);
    return it != m_slots.constEnd() && (it->entry.has_value() || it->menu);
}

bool ScreenRegistry::addHelpList(const QString& key, MenuStart list) {
    // Registering a key again replaces its earlier list.
    if (!HelpLists::keys().contains(key) || !list) return false;
    m_helpLists.insert(key, std::move(list));
    return true;
}

void ScreenRegistry::addWindow(const QString& name) {
    // An empty name is refused with the same exception.
    if (name.isEmpty() || m_windows.contains(name))
        throw std::logic_error("two windows are named \"" + name.toStdString() + '"');
    m_windows.insert(name);
}

void ScreenRegistry::run(console::Console& con, Session& s, const QString& name) const {
    const auto it = m_slots.constFind(name);
    if (it == m_slots.constEnd() || !it->menu) {
        notBuilt(s);
        return;
    }
    it->menu(con, s);
}

void runScreen(console::Console& con, Session& s, const QString& name) {
    if (const ScreenRegistry* registry = s.screens())
        registry->run(con, s, name);
    else
        notAvailable(s);
}

} // namespace common
