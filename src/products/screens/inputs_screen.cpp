/*
 * Builds the inputs search list and the actions behind its keys. ORVAN_INSUMOS fills
 * SearchListParams with the catalogue, field mapping, screen layout, legends and key handlers,
 * then hands them to runSearchList. Add and modify go through EDIT_INSUMOS, and a saved input is
 * pushed back into the list through rowOf. F2 and afterKey share underPanel, the saved screen area
 * under the stock panel, so the panel is redrawn after each key only while it is open.
 * toggleStockControl and openingBalanceScreen are separate actions that the keys call.
 */
#include "products/screens/inputs_screen.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/screens/entries.h"
#include "common/screens/search_list.h"
#include "common/services/companions.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "products/screens/cost_windows.h"
#include "products/screens/input_form.h"
#include "products/services/inputs.h"
#include "products/services/opening_balances.h"
#include "stock/screens/stock_panel.h"

#include <optional>

namespace products {

namespace {

// Field names shared by the field mapping, the column formatter and rowOf. They must match.
const QString kCode = QStringLiteral("CODIGO");
const QString kDescription = QStringLiteral("DESCRIP");
const QString kActive = QStringLiteral("L_ACTIVO");

// Builds the list row for an input just written, in the same fields the catalogue fills.
std::vector<common::SearchList::Assignment> rowOf(const Input& in) {
    return {{kCode, in.code}, {kDescription, in.description}, {kActive, in.active}};
}

} // namespace

bool toggleStockControl(console::Console& con, common::Session& s, const QString& code) {
    const std::optional<bool> on = stockControl(s, code);
    // An unreadable stock-control state returns false without asking the question.
    if (!on) return false;
    // The question offers the opposite of the current state, and confirming stores exactly that
    // opposite.
    if (!console::CONFIRMA(con, QStringLiteral("Desea ") + (*on ? QStringLiteral("Desactivar")
                                                                : QStringLiteral("Activar"))))
        return false;
    return setStockControl(s, code, !*on);
}

void openingBalanceScreen(console::Console& con, common::Session& s, StockItem item) {
    const bool products = item == StockItem::Product;
    // The supervisor password comes first, then the confirmation. Failing either leaves before any
    // scan.
    if (!console::PASSROOT(con, s)) return;
    if (!console::CONFIRMA(con, products
                                    ? QStringLiteral("Crear registro saldo anterior para PRODVTAS "
                                                     "(productos)")
                                    : QStringLiteral("Crear registro saldo anterior para PRODCMP "
                                                     "(insumos)")))
        return;
    const console::ScopedScreen keep(con);
    con.clearScreen();
    con.write(0, 0, QStringLiteral("Buscando diferencias entre saldos y movimientos "));
    console::MOLINO(con, 0, 48);
    std::vector<OpeningMovement> inserted;
    // A negative result means failure. keep restores the screen on the way out.
    if (openingBalances(s, item, &inserted) < 0) return;
    // The last lines written stay on the screen, as they would when scrolling.
    con.clearScreen();
    // Only the last rows that fit are shown. For 50 movements on a 40-row console, i runs from 10
    // to 49. With none, the loop does not run.
    const std::size_t shown = std::min<std::size_t>(inserted.size(), std::size_t(con.rows()));
    int row = 0;
    for (std::size_t i = inserted.size() - shown; i < inserted.size(); ++i)
        con.write(row++, 0,
                  QString(QStringLiteral("Bodega: ") + QString::number(inserted[i].warehouse) +
                          QStringLiteral("  =>  ") + inserted[i].code +
                          (products ? QLatin1Char(' ') + inserted[i].formula : QString()) +
                          QStringLiteral("  Registro insertado")));
    console::alertBox(con, products ? QStringLiteral("listo") : QStringLiteral("Proceso terminado"));
}

void ORVAN_INSUMOS(console::Console& con, common::Session& s, bool selection,
                   std::optional<common::Catalogue> catalogue) {
    // Without the viewing permission, the list never opens.
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_insumos)) return;
    using Params = common::SearchListParams;
    using Record = Params::Record;
    using Field = Params::Field;
    namespace key = console::key;

    // A caller's catalogue replaces the default inputs catalogue.
    Params p(catalogue ? std::move(*catalogue) : inputCatalogue(s));
    p.name = QStringLiteral("INSUMOS");
    // Each list field is read from the database column paired with it.
    p.fields = {{Field::character(kCode, 9), QStringLiteral("codi_prod")},
                {Field::character(kDescription, 50), QStringLiteral("desc_prod")},
                {Field::logical(kActive), QStringLiteral("l_activo")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 26, 33, 95};
    p.list = Params::Rect{5, 29, 25, 94};
    // One column: the padded code, the description cut or padded to 30 characters, then "NO" for
    // inactive inputs and blanks for active ones.
    p.columns = {{QStringLiteral("Código    Nombre                        Activo"), 0,
                  [](const Record& r) -> QString {
                      return r.padded(kCode) + QLatin1Char(' ') +
                             r.text(kDescription).left(30).leftJustified(30) +
                             QStringLiteral("    ") +
                             (r.logical(kActive) ? QStringLiteral("  ") : QStringLiteral("NO"));
                  }}};
    // Search line layout: the prompt, the mark, the match count and the filter state, all inside
    // rows 26 to 28.
    p.searchLine.box = Params::Rect{26, 27, 28, 94};
    p.searchLine.row = 27;
    p.searchLine.col = 28;
    p.searchLine.markRow = 26;
    p.searchLine.countCol = 55;
    p.searchLine.filterCol = 84;
    p.legends = {
        {29,
         QStringLiteral("[F1]Posición [F2]Stock [F3]Fórmula [F4]Config.Consumo [F5]Log Costos")},
        {30, QStringLiteral("[F6]Reposición [F8]Filtro [F9]Comparar [F12]Ultimos Costos ")},
        {31, QStringLiteral("[CTRL+F6]Reposición Empresas [ALT+F12]Activar/Desactivar")},
        {32,
         QStringLiteral("[") + QChar(console::glyph::ArrowLeft) +
             QStringLiteral("]Seleccionar [Enter]Buscar [INS]Agregar [Control+Enter]Modificar")},
    };
    p.selecting = selection;

    // Adding needs its own permission. The row is appended only when EDIT_INSUMOS reports a write.
    p.onAdd = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_insumos)) return;
        Input in;
        if (EDIT_INSUMOS(con, s, QString(), true, &in)) list.appendRow(rowOf(in));
    };
    p.onModify = [&](common::SearchList& list, const Record& row) {
        // Without the add permission, the form opens read-only. It then returns false and the row
        // stays as it was.
        const bool editable = common::SISTEMA_PERMITE(s, perm::acc_add_insumos, QString(), false);
        Input in;
        if (EDIT_INSUMOS(con, s, row.text(kCode), editable, &in)) list.replaceCurrent(rowOf(in));
    };

    // The stock panel beside the list, and what it covers.
    std::optional<console::ScreenArea> underPanel;
    // Draws the stock of the highlighted input only while the panel is open. As afterKey, it
    // refreshes the panel after each key.
    auto drawPanel = [&](common::SearchList& list) {
        if (underPanel) stock::VERSTK(con, s, QStringLiteral("I"), list.current().text(kCode));
    };
    p.afterKey = drawPanel;

    // Keys that act on the highlighted input do nothing on an empty list.
    auto onRow = [](std::function<void(const Record&)> action) -> Params::KeyHandler {
        return [action = std::move(action)](common::SearchList& list, const Record& row) {
            if (!list.isEmpty()) action(row);
            return true;
        };
    };
    p.keys[key::F1] = onRow([&](const Record& r) {
        common::openScreen(con, s, entries::POSICIONPRODUCTOS, QStringLiteral("I"), r.text(kCode),
                           QString(), 0, false);
    });
    // F2 toggles the panel. Opening saves the area at rows 3 to 34 and columns 1 to 26 before
    // drawing. Closing restores that area and clears underPanel so drawPanel stops.
    p.keys[key::F2] = [&](common::SearchList& list, const Record&) {
        if (underPanel) {
            con.restore(*underPanel);
            underPanel.reset();
        } else {
            underPanel = con.save(3, 1, 34, 26);
            drawPanel(list);
        }
        return true;
    };
    p.keys[key::F3] = onRow([&](const Record& r) {
        common::openScreen(con, s, entries::ORVAN_FORMULASERVICIOS, r.text(kCode),
                           r.text(kDescription), true);
    });
    p.keys[key::F4] = onRow([&](const Record& r) {
        common::openScreen(con, s, entries::CONFIGINSUMO, r.text(kCode), r.text(kDescription),
                           QString(), false, QString(), false);
    });
    p.keys[key::F5] = onRow([&](const Record& r) { LOG_COSTOSINSUMOS(s, r.text(kCode)); });
    // F6, Ctrl+F6 and F9 ignore the row, so they also run on an empty list.
    p.keys[key::F6] = [&](common::SearchList&, const Record&) {
        common::REPONERINSUMOS(s);
        return true;
    };
    p.keys[key::CtrlF6] = [&](common::SearchList&, const Record&) {
        common::REPONERINSUMOSEMPRESAS(s);
        return true;
    };
    p.keys[key::F9] = [&](common::SearchList&, const Record&) {
        common::COMPARARCOSTOSINSUMOS(s);
        return true;
    };
    p.keys[key::F12] = onRow([&](const Record& r) { PLANILLACOSTOSBAK(s, r.text(kCode)); });
    p.keys[key::AltF12] =
        onRow([&](const Record& r) { toggleStockControl(con, s, r.text(kCode)); });
    // Ctrl+F12 runs the opening balance pass for inputs rather than products.
    p.keys[key::ctrlF(12)] = [&](common::SearchList&, const Record&) {
        openingBalanceScreen(con, s, StockItem::Input);
        return true;
    };

    common::runSearchList(con, s, std::move(p));
}

} // namespace products
