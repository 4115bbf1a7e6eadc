#include "products/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "products/screens/currencies_screen.h"
#include "products/screens/inputs_screen.h"

namespace products {

void registerScreens(common::ScreenRegistry& screens) {
    screens.add(entries::ORVAN_INSUMOS, [](console::Console& con, common::Session& s,
                                           bool selection) { ORVAN_INSUMOS(con, s, selection); });
    screens.addMenu(QLatin1String(entries::ORVAN_INSUMOS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_INSUMOS(con, s); });
    screens.addHelpList(QStringLiteral("INSUMO"), [](console::Console& con, common::Session& s) {
        ORVAN_INSUMOS(con, s, true);
    });
    screens.add(entries::ORVAN_MONEDAS, ORVAN_MONEDAS);
}

} // namespace products
