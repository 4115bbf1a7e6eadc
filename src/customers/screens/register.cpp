/*
 * Binds the customer screens into the shared registry. The customer list is registered three ways:
 * as an entry screen, as a menu item, and as the F1 help list of RUT fields, where it opens in
 * selection mode. The three customer windows are added by name.
 */
#include "customers/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "customers/screens/customer_window.h"
#include "customers/screens/customers_screen.h"
#include "customers/screens/payments_window.h"

namespace customers {

void registerScreens(common::ScreenRegistry& screens) {
    screens.add(entries::ORVAN_CLIENTES, [](console::Console& con, common::Session& s,
                                            bool selection) { ORVAN_CLIENTES(con, s, selection); });
    // The menu item opens the list without the selection flag, unlike the F1 help list.
    screens.addMenu(QLatin1String(entries::ORVAN_CLIENTES.name),
                    [](console::Console& con, common::Session& s) { ORVAN_CLIENTES(con, s); });
    // F1 on a field named C…RUT: the list in selection mode hands back RUT and branch.
    screens.addHelpList(QStringLiteral("RUT"), [](console::Console& con, common::Session& s) {
        ORVAN_CLIENTES(con, s, true);
    });
    for (const QString& name : {kCustomerWindow, kProductCodesWindow, kPaymentsWindow})
        screens.addWindow(name);
}

} // namespace customers
