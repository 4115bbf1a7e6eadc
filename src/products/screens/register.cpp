/*
 * Registers the product module's screens in a ScreenRegistry. add binds an entry to a callable
 * taking that entry's arguments, addMenu binds a menu name to a call with default arguments, and
 * addHelpList binds a catalogue name to a list opened for selection. Most lambdas only adapt the
 * registry's signature to the screen function, dropping parameters they don't use, such as the
 * console. The six classification lists share one runner and differ only in the Level each lambda
 * captures.
 */
#include "products/screens/register.h"

#include "common/console/console.h"
#include "common/screens/entries.h"
#include "products/screens/classification_screen.h"
#include "products/screens/cost_screen.h"
#include "products/screens/currencies_screen.h"
#include "products/screens/formulas_screen.h"
#include "products/screens/inputs_screen.h"
#include "products/screens/product_form.h"
#include "products/screens/products_screen.h"
#include "products/screens/replenishment_windows.h"
#include "products/screens/service_formula_window.h"

namespace products {

void registerScreens(common::ScreenRegistry& screens) {
    // Called from another screen it runs in the caller's mode; from the menu it maintains; as a
    // help list it opens for selection.
    screens.add(entries::ORVAN_INSUMOS, [](console::Console& con, common::Session& s,
                                           bool selection) { ORVAN_INSUMOS(con, s, selection); });
    screens.addMenu(QLatin1String(entries::ORVAN_INSUMOS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_INSUMOS(con, s); });
    screens.addHelpList(QStringLiteral("INSUMO"), [](console::Console& con, common::Session& s) {
        ORVAN_INSUMOS(con, s, true);
    });
    screens.add(entries::ORVAN_PRODUCTOS,
                [](console::Console& con, common::Session& s, bool selection, bool twoFields) {
                    // selection and twoFields pass straight through to the product list.
                    ORVAN_PRODUCTOS(con, s, selection, twoFields);
                });
    screens.addMenu(QLatin1String(entries::ORVAN_PRODUCTOS.name),
                    [](console::Console& con, common::Session& s) { ORVAN_PRODUCTOS(con, s); });
    screens.addHelpList(QStringLiteral("PRODUCTO"), [](console::Console& con, common::Session& s) {
        // As a help list it selects with twoFields at its default of true, so code and formula go
        // back into two fields.
        ORVAN_PRODUCTOS(con, s, true);
    });
    screens.add(entries::EDIT_PRODUCTOS,
                [](console::Console& con, common::Session& s, const QString& code,
                   const QString& formula, bool editable) {
                    // Returns the form's result to the caller; this entry never passes the Product
                    // out-argument that the product list uses.
                    return EDIT_PRODUCTOS(con, s, code, formula, editable);
                });
    // These two functions are registered directly, without an adapter lambda.
    screens.add(entries::ORVAN_MONEDAS, ORVAN_MONEDAS);
    screens.add(entries::ORVAN_CALC_COSTOS, ORVAN_CALC_COSTOS);
    screens.add(entries::ORVAN_FORMULAS,
                [](console::Console& con, common::Session& s, const QString& code,
                   const QString& formula, bool restart) {
                    ORVAN_FORMULAS(con, s, code, formula, restart);
                });
    // From the menu it asks for product keys until Esc, from its first level.
    screens.addMenu(QLatin1String(entries::ORVAN_FORMULAS.name),
                    [](console::Console& con, common::Session& s) {
                        ORVAN_FORMULAS(con, s, QString(), QString(), true);
                    });
    screens.add(entries::ORVAN_FORMULASERVICIOS,
                [](console::Console&, common::Session& s, const QString& code,
                   const QString& description, bool editable) {
                    // The console is ignored; the service formula window takes only the session.
                    ORVAN_FORMULASERVICIOS(s, code, description, editable);
                });
    // verbose: a server error is shown in any case; there is nothing more to tell.
    screens.add(entries::CALCULACOSTO, [](console::Console&, common::Session& s,
                                          const QString& code, const QString& formula, bool) {
        // The entry's last bool is dropped and runCost always gets false. Its result goes back to
        // the caller, and the product list reads it as an optional cost.
        return runCost(s, code, formula, false);
    });
    screens.add(entries::CONFIGINSUMO,
                [](console::Console&, common::Session& s, const QString& code,
                   const QString& description, const QString& unit, bool style,
                   const QString& titleSuffix, bool group) {
                    // Returns whether the consumption settings were saved.
                    return CONFIGINSUMO(s, code, description, unit, style, titleSuffix, group);
                });

    // The classification lists, each from its first level; from the menus they only maintain.
    const std::pair<const entries::ClassificationList*, Level> lists[] = {
        {&entries::ORVAN_FAMILIAS, Level::Family},
        {&entries::ORVAN_FAMILIA_INSUMOS, Level::InputFamily},
        {&entries::ORVAN_FORMATOS, Level::Format},
        {&entries::ORVAN_MALLAS, Level::Mesh},
        {&entries::ORVAN_PROCESOS, Level::Process},
        {&entries::ORVAN_EMBALAJES, Level::Packaging}};
    // Each classification entry gets two registrations: one passing the caller's selection,
    // give-back, extra key and action through, and a menu item with default options.
    for (const auto& list : lists) {
        const entries::ClassificationList* entry = list.first;
        const Level level = list.second;
        // level is captured by value, because the loop variable ends with each iteration.
        screens.add(*entry, [level](console::Console& con, common::Session& s, bool selection,
                                    bool giveBack, int extraKey, std::function<void()> action) {
            return runClassification(con, s, level,
                                     {selection, giveBack, extraKey, std::move(action)});
        });
        screens.addMenu(QLatin1String(entry->name),
                        [level](console::Console& con, common::Session& s) {
                            runClassification(con, s, level, {});
                        });
    }
    screens.add(entries::ORVAN_SUBFAMILIAS_INSUMOS,
                [](console::Console& con, common::Session& s, const QString& inputFamily,
                   const QString& productFamily, bool selection, bool giveBack, int extraKey,
                   std::function<void()> action) {
                    // The input subfamily list takes both family codes plus the same four options.
                    return inputMirrorLevels(con, s, inputFamily, productFamily,
                                             {selection, giveBack, extraKey, std::move(action)});
                });
}

} // namespace products
