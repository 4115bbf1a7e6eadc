#pragma once

#include "common/sql/session.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <any>
#include <functional>
#include <utility>

namespace console {
class Console;
}

namespace common {

// A screen's entry function as menus and other screens reach it: its name ("ORVAN_INSUMOS") and
// the arguments it takes. Every entry is declared once, in common/screens/entries.h, so callers
// compile against a screen that another subsystem builds (or has not built yet).
template <class Signature> struct Screen;
template <class R, class... Args> struct Screen<R(Args...)> {
    using Function = std::function<R(console::Console&, Session&, Args...)>;
    const char* name;
};

// The screens of the program by entry-function name. Each subsystem adds its own in its
// register.cpp; the program hands the registry to the session. A screen that is not registered
// shows the one-second notice "OPCION NO DISPONIBLE" wherever it is reached: menu entries,
// buttons and keys of other screens.
class ScreenRegistry {
public:
    // What a menu entry or button runs: the screen with the arguments of a menu start.
    using MenuStart = std::function<void(console::Console&, Session&)>;

    // Registers a screen. One without arguments is also what its menu entry runs; one with
    // arguments gets a menu start through addMenu.
    template <class R, class... Args>
    void add(const Screen<R(Args...)>& screen, typename Screen<R(Args...)>::Function function) {
        Slot& slot = m_slots[QLatin1String(screen.name)];
        if constexpr (sizeof...(Args) == 0)
            slot.menu = [function](console::Console& con, Session& s) { function(con, s); };
        slot.entry = std::move(function);
    }
    // How a menu entry or button starts a screen that takes arguments.
    void addMenu(const QString& name, MenuStart start) { m_slots[name].menu = std::move(start); }
    void remove(const QString& name) { m_slots.remove(name); }
    bool has(const QString& name) const;

    // The F1 selection list for fields whose names end with key (see HelpLists); false for a
    // key that is not one of HelpLists::keys().
    bool addHelpList(const QString& key, MenuStart list);
    void removeHelpList(const QString& key) { m_helpLists.remove(key); }
    // The list of a key, or none.
    MenuStart helpList(const QString& key) const { return m_helpLists.value(key); }

    // The name of a window the program keeps to one copy (asked again while it is open, it does
    // nothing). Two windows with one name would stand in for each other, so a second one is
    // refused as a programming fault (std::logic_error).
    void addWindow(const QString& name);
    bool hasWindow(const QString& name) const { return m_windows.contains(name); }

    // Menus and buttons: the screen's menu start, or the notice.
    void run(console::Console& con, Session& s, const QString& name) const;

    // Another screen: the entry function with its arguments, or the notice and the result of an
    // empty answer (no selection, nothing done).
    template <class R, class... Args, class... Given>
    R open(console::Console& con, Session& s, const Screen<R(Args...)>& screen,
           Given&&... args) const {
        const auto it = m_slots.constFind(QLatin1String(screen.name));
        if (it == m_slots.constEnd() || !it->entry.has_value()) {
            notBuilt(s);
            return R();
        }
        const auto& function =
            std::any_cast<const typename Screen<R(Args...)>::Function&>(it->entry);
        return function(con, s, std::forward<Given>(args)...);
    }

private:
    struct Slot {
        std::any entry; // Screen<...>::Function of the entry's own signature
        MenuStart menu;
    };
    static void notBuilt(Session& s);

    QHash<QString, Slot> m_slots;
    QHash<QString, MenuStart> m_helpLists;
    QSet<QString> m_windows;
};

// Opens another screen through the session's registry; without one, every screen counts as not
// built.
template <class R, class... Args, class... Given>
R openScreen(console::Console& con, Session& s, const Screen<R(Args...)>& screen, Given&&... args) {
    if (const ScreenRegistry* registry = s.screens())
        return registry->open(con, s, screen, std::forward<Given>(args)...);
    return ScreenRegistry().open(con, s, screen, std::forward<Given>(args)...);
}

// Runs a menu entry or button by name through the session's registry.
void runScreen(console::Console& con, Session& s, const QString& name);

} // namespace common
