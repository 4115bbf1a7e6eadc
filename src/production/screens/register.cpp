#include "production/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "production/screens/order_notes_screens.h"

namespace production {

void registerScreens(common::ScreenRegistry& screens) {
    screens.add(entries::ORVAN_PEDIDOS,
                [](console::Console& con, common::Session& s) { ORVAN_PEDIDOS(con, s); });
    screens.addMenu(QLatin1String(entries::ORVAN_PEDIDOS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_PEDIDOS(con, s); });
}

} // namespace production
