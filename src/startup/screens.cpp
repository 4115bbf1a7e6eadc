/*
 * Runs a registered screen by name; a missing name or an empty function shows the unavailable
 * notice instead.
 */
#include "startup/screens.h"

#include "startup/companions.h"

namespace startup {

void ScreenRegistry::run(common::Session& s, const QString& name) const {
    const auto it = m_screens.constFind(name);
    if (it == m_screens.constEnd() || !*it) {
        notAvailable(s);
        return;
    }
    (*it)();
}

} // namespace startup
