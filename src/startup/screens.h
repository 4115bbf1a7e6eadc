#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace common {
class Session;
}

namespace startup {

// The screens the menus open, by entry function name ("ORVAN_INSUMOS", "PROCESOVALES"). Each
// subsystem registers its screens when the program starts; a screen not built yet shows the
// one-second notice "OPCION NO DISPONIBLE".
class ScreenRegistry {
public:
    using Screen = std::function<void()>;

    void add(const QString& name, Screen screen) { m_screens.insert(name, std::move(screen)); }
    bool has(const QString& name) const { return m_screens.contains(name); }
    void run(common::Session& s, const QString& name) const;

private:
    QHash<QString, Screen> m_screens;
};

} // namespace startup
