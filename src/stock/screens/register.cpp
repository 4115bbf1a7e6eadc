/*
 * Registers the stock screens in the screen registry. add binds an entry to a callback that
 * receives typed arguments and forwards them unchanged to the screen function. addMenu binds a
 * name to a callback without arguments, so the screen opens with its default parameters. Some
 * screens get both forms, some only one, and addWindow is given a list of window names.
 */
#include "stock/screens/register.h"

#include "common/screens/entries.h"
#include "stock/screens/adjustment_screens.h"
#include "stock/screens/adjustment_windows.h"
#include "stock/screens/inventory_screens.h"
#include "stock/screens/inventory_windows.h"
#include "stock/screens/position_windows.h"
#include "stock/screens/stock_report_windows.h"
#include "stock/screens/transfer_screens.h"

namespace stock {

void registerScreens(common::ScreenRegistry& screens) {
    // This callback ignores the Console and passes the remaining arguments in the order
    // INFORMESTOCK declares them.
    screens.add(entries::INFORMESTOCK,
                [](console::Console&, common::Session& s, const QString& type, const QString& code,
                   const QString& formula, int warehouse, const QDate& from,
                   const QDate& to) { INFORMESTOCK(s, type, code, formula, warehouse, from, to); });
    // The menu name is taken from the same entry's name, so both registrations share one key text.
    screens.addMenu(QLatin1String(entries::INFORMESTOCK.name),
                    [](console::Console&, common::Session& s) { INFORMESTOCK(s); });
    screens.add(
        entries::LOGSTOCK,
        [](console::Console& con, common::Session& s, const QString& type, const QString& code,
           const QString& formula, int warehouse, const QDate& from,
           const QDate& to) { LOGSTOCK(con, s, type, code, formula, warehouse, from, to); });
    screens.addMenu(QLatin1String(entries::LOGSTOCK.name),
                    [](console::Console& con, common::Session& s) { LOGSTOCK(con, s); });
    // The three ORVAN menus below are registered only as menu items, under literal names, and have
    // no typed entry.
    screens.addMenu(QStringLiteral("ORVAN_AJUSTES"),
                    [](console::Console& con, common::Session& s) { ORVAN_AJUSTES(con, s); });
    screens.addMenu(QStringLiteral("ORVAN_INVENTARIOS"),
                    [](console::Console& con, common::Session& s) { ORVAN_INVENTARIOS(con, s); });
    screens.addMenu(QStringLiteral("ORVAN_TIPOSAJUSTES"),
                    [](console::Console& con, common::Session& s) { ORVAN_TIPOSAJUSTES(con, s); });
    // The arguments keep POSICIONPRODUCTOS's own order, so add still chooses whether the add
    // dialog opens on the item that is found.
    screens.add(entries::POSICIONPRODUCTOS,
                [](console::Console& con, common::Session& s, const QString& type,
                   const QString& code, const QString& formula, int warehouse,
                   bool add) { POSICIONPRODUCTOS(con, s, type, code, formula, warehouse, add); });
    screens.addMenu(QLatin1String(entries::POSICIONPRODUCTOS.name),
                    [](console::Console& con, common::Session& s) { POSICIONPRODUCTOS(con, s); });
    // This is a typed entry only, with no menu item. It returns the dialog's result, true when a
    // position was added.
    screens.add(entries::AGREGARPOSICION,
                [](console::Console&, common::Session& s, const QString& type, const QString& code,
                   const QString& formula, const QString& description, int warehouse, bool offset) {
                    return AGREGARPOSICION(s, type, code, formula, description, warehouse, offset);
                });
    screens.add(entries::ORVAN_TRANSFERENCIAS,
                [](console::Console& con, common::Session& s, bool selection) {
                    ORVAN_TRANSFERENCIAS(con, s, selection);
                });
    screens.addMenu(QLatin1String(entries::ORVAN_TRANSFERENCIAS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_TRANSFERENCIAS(con, s); });
    // AJUSTESREVERSA gets a typed entry without arguments and has no menu item.
    screens.add(entries::AJUSTESREVERSA,
                [](console::Console& con, common::Session& s) { AJUSTESREVERSA(con, s); });
    // These window-name constants come from the included screen headers, kPositionWindow among
    // them.
    for (const QString& name :
         {kGenerateWindow, kPeriodWindow, kSheetsWindow, kInventoryReportWindow, kPositionWindow,
          kReversalWindow, kStockReportWindow, kLogWindow})
        screens.addWindow(name);
}

} // namespace stock
