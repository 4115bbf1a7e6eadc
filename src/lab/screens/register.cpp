/*
 * Registers the laboratory screens with the screen registry: the laboratory menu, the test
 * configuration (as an entry, as a menu item and as the F1 list of test codes named "ENSAYO",
 * which opens it with its flag set), the records and history screens, and the batches with their
 * window.
 */
#include "lab/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "lab/screens/batch_windows.h"
#include "lab/screens/config_screen.h"
#include "lab/screens/records_screen.h"

namespace lab {

void registerScreens(common::ScreenRegistry& screens) {
    // The main menu's "Laboratorio" entry runs the laboratory menu by this name.
    screens.add(entries::ORVAN_ENSAYOS_MENU, ORVAN_ENSAYOS_MENU);
    // The entry's lambda passes the caller's selection flag through unchanged.
    screens.add(entries::ORVAN_ENSAYOS_CONFIG,
                [](console::Console& con, common::Session& s, bool selection) {
                    ORVAN_ENSAYOS_CONFIG(con, s, selection);
                });
    // As a menu item the configuration is called without the flag, so its declared default
    // applies.
    screens.addMenu(
        QLatin1String(entries::ORVAN_ENSAYOS_CONFIG.name),
        [](console::Console& con, common::Session& s) { ORVAN_ENSAYOS_CONFIG(con, s); });
    screens.addHelpList(QStringLiteral("ENSAYO"), [](console::Console& con, common::Session& s) {
        ORVAN_ENSAYOS_CONFIG(con, s, true);
    });
    screens.add(entries::ORVAN_ENSAYOS_INGRESO,
                [](console::Console& con, common::Session& s, bool limits) {
                    ORVAN_ENSAYOS_INGRESO(con, s, limits);
                });
    // The five keys of a history are forwarded in the same order the screen takes them.
    screens.add(entries::ORVAN_ENSAYOS_DETALLES,
                [](console::Console& con, common::Session& s, const QString& type,
                   const QString& code, const QString& formula, const QString& test,
                   const QString& recordType) {
                    ORVAN_ENSAYOS_DETALLES(con, s, type, code, formula, test, recordType);
                });
    // The laboratory menu and the Aplicaciones window both open the batches by this name.
    screens.add(entries::PROCESOLOTES, [](console::Console&, common::Session& s) { PROCESOLOTES(s); });
    screens.addWindow(kBatchWindow);
}

} // namespace lab
