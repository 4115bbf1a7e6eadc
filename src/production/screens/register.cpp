/*
 * Wires the production screens into a common screen registry so they can be opened by entry, by
 * menu name, as F1 help lists or as named windows. Most screens are registered twice: once through
 * add with their typed entry, whose lambda forwards every argument it receives, and once through
 * addMenu under the entry's name with a lambda that takes only the console and session. A menu
 * launch therefore calls each screen with its default arguments. The help-list and window
 * registrations close the function.
 */
#include "production/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "production/screens/labour_screens.h"
#include "production/screens/order_notes_screens.h"
#include "production/screens/orders_screen.h"
#include "production/screens/programmes_screens.h"
#include "production/screens/voucher_dialogs.h"
#include "production/screens/voucher_report_window.h"
#include "production/screens/voucher_windows.h"

namespace production {

void registerScreens(common::ScreenRegistry& screens) {
    screens.add(entries::ORVAN_PEDIDOS,
                [](console::Console& con, common::Session& s) { ORVAN_PEDIDOS(con, s); });
    screens.addMenu(QLatin1String(entries::ORVAN_PEDIDOS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_PEDIDOS(con, s); });
    screens.add(entries::ORVAN_ORDENPRD,
                [](console::Console& con, common::Session& s, bool automatic, const QString& code,
                   const QString& formula, double quantity) {
                    // The entry form hands the screen's result back to its caller, while the menu
                    // form below discards it.
                    return ORVAN_ORDENPRD(con, s, automatic, code, formula, quantity);
                });
    screens.addMenu(QLatin1String(entries::ORVAN_ORDENPRD.name),
                    [](console::Console& con, common::Session& s) { ORVAN_ORDENPRD(con, s); });
    screens.add(entries::ORVAN_ACTIVIDADES,
                [](console::Console& con, common::Session& s, bool selection) {
                    ORVAN_ACTIVIDADES(con, s, selection);
                });
    screens.addMenu(QLatin1String(entries::ORVAN_ACTIVIDADES.name),
                    [](console::Console& con, common::Session& s) { ORVAN_ACTIVIDADES(con, s); });
    // ORVAN_GRUPOS is registered here only as a menu, under a literal name rather than an entries
    // constant.
    screens.addMenu(QStringLiteral("ORVAN_GRUPOS"),
                    [](console::Console& con, common::Session& s) { ORVAN_GRUPOS(con, s); });
    screens.add(entries::ORVAN_GRADOSDIFICULTAD,
                [](console::Console& con, common::Session& s, bool selection) {
                    ORVAN_GRADOSDIFICULTAD(con, s, selection);
                });
    screens.addMenu(
        QLatin1String(entries::ORVAN_GRADOSDIFICULTAD.name),
        [](console::Console& con, common::Session& s) { ORVAN_GRADOSDIFICULTAD(con, s); });
    // VERPRGPRODUC is registered here by entry only, with no menu item, while ORVAN_PROGRAMAS
    // below gets only a menu item under a literal name.
    screens.add(entries::VERPRGPRODUC,
                [](console::Console& con, common::Session& s) { VERPRGPRODUC(con, s); });
    screens.addMenu(QStringLiteral("ORVAN_PROGRAMAS"),
                    [](console::Console& con, common::Session& s) { ORVAN_PROGRAMAS(con, s); });
    screens.add(entries::INFORMEVALES,
                [](console::Console& con, common::Session& s, const QDate& from, const QDate& to,
                   int warehouse, const QString& code, const QString& formula, int operatorNumber,
                   const QString& activity, const QString& state, const QString& requirement) {
                    INFORMEVALES(con, s, from, to, warehouse, code, formula, operatorNumber,
                                 activity, state, requirement);
                });
    screens.addMenu(QLatin1String(entries::INFORMEVALES.name),
                    [](console::Console& con, common::Session& s) { INFORMEVALES(con, s); });
    // PROCESOVALES likewise gets only its entry and takes no arguments beyond the console and
    // session.
    screens.add(entries::PROCESOVALES,
                [](console::Console& con, common::Session& s) { PROCESOVALES(con, s); });
    // F1 on fields named C…CXACTIVIDAD and C…CXDIFICULTAD: the lists in selection mode.
    screens.addHelpList(
        QStringLiteral("CXACTIVIDAD"),
        [](console::Console& con, common::Session& s) { ORVAN_ACTIVIDADES(con, s, true); });
    screens.addHelpList(
        QStringLiteral("CXDIFICULTAD"),
        [](console::Console& con, common::Session& s) { ORVAN_GRADOSDIFICULTAD(con, s, true); });
    // These four window names are registered through addWindow alone, with no launcher attached to
    // them.
    for (const QString& name :
         {kVoucherWindow, kAddProductWindow, kActivityWindow, kVoucherReportWindow})
        screens.addWindow(name);
}

} // namespace production
