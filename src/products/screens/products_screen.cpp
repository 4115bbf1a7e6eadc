/*
 * Builds and runs the product search list. A SearchListParams is filled with the catalogue, the
 * fields, the screen boxes, the legends and the key handlers, then handed to runSearchList, which
 * calls those handlers. The lambdas share locals by reference: activeOnly, byCode, the two order
 * ids and the screen area saved under the stock panel. They therefore stay usable only while
 * runSearchList runs inside ORVAN_PRODUCTOS. onOpen fills the order ids that F5 switches between,
 * and every edit writes back into the list through rowOf.
 */
#include "products/screens/products_screen.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/screens/entries.h"
#include "common/screens/help_links.h"
#include "common/screens/search_list.h"
#include "common/services/companions.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "products/screens/inputs_screen.h"
#include "products/screens/product_form.h"
#include "products/services/products.h"
#include "stock/screens/stock_panel.h"

#include <optional>

namespace products {

using console::attr;

namespace {

// Work-table column names. rowOf, the field list, the column painter and both orders address rows
// by these, so renaming one means changing every use.
const QString kCode = QStringLiteral("CODIGO");
const QString kFormula = QStringLiteral("CODI_FORM");
const QString kDescription = QStringLiteral("DESCRIP");
const QString kDetail = QStringLiteral("DESC_FORM");
const QString kActive = QStringLiteral("L_ACTIVO");
const QString kStandard = QStringLiteral("L_VIGENTE");
// Key passed to the Ctrl+F6 and Alt+F6 help calls for this screen.
const QString kScreen = QStringLiteral("ORVAN_PRODUCTOS");

// Maps a Product to one list row under the column names above. It is used after an add, an edit or
// an F6 refresh, so the row shows stored values without reloading the catalogue.
std::vector<common::SearchList::Assignment> rowOf(const Product& p) {
    return {{kCode, p.code},           {kFormula, p.formula}, {kDescription, p.description},
            {kDetail, p.detail},       {kActive, p.active},   {kStandard, p.standard}};
}

} // namespace

bool toggleProductStockControl(console::Console& con, common::Session& s, const QString& code,
                               const QString& formula) {
    // An empty optional means the current setting could not be read; nothing is asked or written,
    // and the result is false.
    const std::optional<bool> on = productStockControl(s, code, formula);
    if (!on) return false;
    // The question offers the opposite of the current state, so a product with control on is asked
    // about deactivating. Declining returns false without writing.
    if (!console::CONFIRMA(con, QStringLiteral("Desea ") + (*on ? QStringLiteral("Desactivar")
                                                                : QStringLiteral("Activar"))))
        return false;
    // Writes the negated setting; the result is that write's success.
    return setProductStockControl(s, code, formula, !*on);
}

void ORVAN_PRODUCTOS(console::Console& con, common::Session& s, bool selection, bool twoFields) {
    // Nothing is built or drawn when the viewing permission check fails.
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_productos)) return;
    using Params = common::SearchListParams;
    using Record = Params::Record;
    using Field = Params::Field;
    namespace key = console::key;

    // activeOnly starts true, so the first catalogue holds only active products until F12. byCode
    // records which order F5 chose and tells drawMarks where to put the arrows.
    bool activeOnly = true;
    bool byCode = false;
    Params p(productCatalogue(s, activeOnly));
    p.name = QStringLiteral("PRODUCTOS");
    // Each field pairs a list column name with a source column name. The character widths 9, 3 and
    // 50 match the padded pieces the column painter joins.
    p.fields = {{Field::character(kCode, 9), QStringLiteral("codi_prod")},
                {Field::character(kFormula, 3), QStringLiteral("codi_form")},
                {Field::character(kDescription, 50), QStringLiteral("desc_prod")},
                {Field::character(kDetail, 50), QStringLiteral("desc_form")},
                {Field::logical(kActive), QStringLiteral("l_activo")},
                {Field::logical(kStandard), QStringLiteral("l_vigente")}};
    p.nameField = kDescription;
    p.codeField = kCode;
    p.frame = Params::Rect{4, 27, 33, 98};
    // The list area starts one row below the frame's top and one column inside its left and right
    // edges.
    p.list = Params::Rect{5, 28, 25, 97};
    p.columns = {
        {QStringLiteral("Código    Frm Descripción                                        Std"), 0,
         [](const Record& r) -> QString {
             // Code and formula are padded to their widths and the description is justified to 50.
             // A triangle marks a standard row and an asterisk an inactive one, which only appears
             // once F12 lists all products.
             return r.padded(kCode) + QLatin1Char(' ') + r.padded(kFormula) + QLatin1Char(' ') +
                    r.text(kDescription).leftJustified(50) + QStringLiteral("  ") +
                    (r.logical(kStandard) ? QChar(console::glyph::TriangleLeft) : QChar(u' ')) +
                    QStringLiteral("  ") + (r.logical(kActive) ? QChar(u' ') : QChar(u'*'));
         }}};
    p.searchLine.box = Params::Rect{27, 28, 29, 97};
    p.searchLine.row = 28;
    p.searchLine.col = 29;
    p.searchLine.markRow = 27;
    p.searchLine.countCol = 56;
    p.searchLine.filterCol = 86;
    p.legends = {
        {30, QStringLiteral("[") + QChar(console::glyph::ArrowLeft) +
                 QStringLiteral("]Seleccionar  [Enter]Buscar  [INS]Agregar  [Control+Enter]Modificar")},
        {31, QStringLiteral("[F2]Stock [F3]Costos [F4]Posición [F5]Orden [F6]Fórmula [F7]Stock")},
        {32, QStringLiteral("[F8]Filtro [F9]Re-Buscar [F10]Comparar 1 [F11]Comparar 2 [F12]Activos")},
    };
    p.selecting = selection;
    // In selection mode the chosen key goes back as keystrokes. With twoFields, code and formula
    // fill separate fields; otherwise Home, then code and formula joined as one padded string,
    // then Enter fill a single field.
    p.handBack = [twoFields](console::Keyboard& kb, const Record& r) {
        if (twoFields) {
            common::SearchList::pushFields(kb, r, {kCode, kFormula});
            return;
        }
        kb.push(key::Home);
        kb.push(QString(r.padded(kCode) + r.padded(kFormula)));
        kb.push(key::Enter);
    };

    // Description order first; F5 switches to code order.
    int descriptionOrder = 0;
    int codeOrder = 0;
    p.onOpen = [&](common::SearchList& list) {
        core::WorkTable& t = list.table();
        // The table's existing order becomes the description order, redefined on description then
        // formula. A second order on code then formula is added, and the description order is made
        // current to match byCode being false.
        descriptionOrder = t.order();
        t.redefineOrder(descriptionOrder, {t.fieldsKey({kDescription, kFormula}, true)});
        codeOrder = t.addOrder({t.fieldsKey({kCode, kFormula})});
        t.setOrder(descriptionOrder);
    };
    auto drawMarks = [&](common::SearchList& list) {
        const auto& f = *list.params().frame;
        // Centres the 11-character title in the frame. Width 98-27+1=72, (72-11)/2=30, so it
        // starts at column 57.
        list.console().write(f.top, f.left + (f.right - f.left + 1 - 11) / 2,
                             QStringLiteral("<Productos>"), attr("+w/bg"));
        // The corner mark shows the filter: a frame line while only active products are listed, an
        // asterisk when all are.
        list.console().write(f.top, f.right - 1, activeOnly ? QStringLiteral("═")
                                                            : QStringLiteral("*"),
                             attr("+gr/bg"));
        const QString arrows(2, QChar(console::glyph::ArrowDown));
        // Two arrows sit over the column that sets the order (28 for code, 42 for description) and
        // blanks over the other, so the marker follows F5.
        list.console().write(6, byCode ? 28 : 42, arrows, attr("+gr/bg"));
        list.console().write(6, byCode ? 42 : 28, QStringLiteral("  "), attr("+gr/bg"));
    };
    p.onDraw = drawMarks;

    p.onAdd = [&](common::SearchList& list) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_productos)) return;
        Product made;
        // Only a product the form reports as saved is appended; without the add permission the key
        // does nothing.
        if (EDIT_PRODUCTOS(con, s, QString(), QString(), true, &made)) list.appendRow(rowOf(made));
    };
    p.onModify = [&](common::SearchList& list, const Record& row) {
        // The form still opens for users without the add permission, but not editable.
        const bool editable =
            common::SISTEMA_PERMITE(s, perm::acc_add_productos, QString(), false);
        Product changed;
        if (EDIT_PRODUCTOS(con, s, row.text(kCode), row.padded(kFormula), editable, &changed)) {
            // The row keeps its own active and standard flags, overriding whatever the form left
            // in them.
            changed.active = row.logical(kActive);
            changed.standard = row.logical(kStandard);
            list.replaceCurrent(rowOf(changed));
        }
    };

    // The stock panel beside the list, redrawn after every key while it is on.
    std::optional<console::ScreenArea> underPanel;
    auto drawPanel = [&](common::SearchList& list) {
        const Record r = list.current();
        // The panel is redrawn only while underPanel holds the saved area. The detail line under
        // the list is rewritten after every key either way.
        if (underPanel)
            stock::VERSTK(con, s, QStringLiteral("P"), r.text(kCode), r.padded(kFormula));
        // The row's formula description on the line under the list.
        con.write(26, 28, con.fitColumn(r.text(kDetail), 70), attr("w/bg"));
    };
    p.afterKey = drawPanel;

    // onRow runs its action only when the list has rows; always ignores the row. Both return true,
    // like the other handlers here.
    auto onRow = [](std::function<void(const Record&)> action) -> Params::KeyHandler {
        return [action = std::move(action)](common::SearchList& list, const Record& row) {
            if (!list.isEmpty()) action(row);
            return true;
        };
    };
    auto always = [](std::function<void()> action) -> Params::KeyHandler {
        return [action = std::move(action)](common::SearchList&, const Record&) {
            action();
            return true;
        };
    };
    p.keys[key::CtrlF6] = always([&] { common::HELP_SISTEMAS_VER(s, kScreen); });
    p.keys[key::AltF6] = always([&] { common::HELP_SISTEMAS_CFG(s, kScreen); });
    p.keys[key::F2] = [&](common::SearchList& list, const Record&) {
        // F2 toggles the panel. Turning it on first saves the area it will cover; turning it off
        // restores that area, so the list beneath reappears as it was.
        if (underPanel) {
            con.restore(*underPanel);
            underPanel.reset();
        } else {
            underPanel = con.save(3, 1, 34, 26);
            drawPanel(list);
        }
        return true;
    };
    p.keys[key::F3] = always([&] { common::notAvailable(s); });
    p.keys[key::F4] = onRow([&](const Record& r) {
        common::openScreen(con, s, entries::POSICIONPRODUCTOS, QStringLiteral("P"), r.text(kCode),
                           r.padded(kFormula), 0, false);
    });
    p.keys[key::F5] = [&](common::SearchList& list, const Record&) {
        byCode = !byCode;
        // Switches between the two orders made in onOpen, then redraws and moves the order arrows.
        list.table().setOrder(byCode ? codeOrder : descriptionOrder);
        list.redraw();
        drawMarks(list);
        return true;
    };
    p.keys[key::F6] = [&](common::SearchList& list, const Record& r) {
        // After the formula screen returns, the flags are read again so changes made there show in
        // the row. Code, formula and both texts are kept from the row.
        if (list.isEmpty()) return true;
        common::openScreen(con, s, entries::ORVAN_FORMULAS, r.text(kCode), r.padded(kFormula),
                           false);
        if (const auto flags = productFlags(s, r.text(kCode), r.padded(kFormula))) {
            Product now;
            now.code = r.text(kCode);
            now.formula = r.padded(kFormula);
            now.description = r.text(kDescription);
            now.detail = r.text(kDetail);
            now.active = flags->active;
            now.standard = flags->standard;
            list.replaceCurrent(rowOf(now));
        }
        return true;
    };
    p.keys[key::F7] = onRow([&](const Record& r) {
        common::openScreen(con, s, entries::INFORMESTOCK, QStringLiteral("P"), r.text(kCode),
                           r.padded(kFormula), 0, QDate(), QDate());
    });
    p.keys[key::F9] = [&](common::SearchList& list, const Record&) {
        // Repeats the last search with the current filtering state; before any search F9 does
        // nothing.
        if (!list.lastSearch().isEmpty()) list.search(list.filtering());
        return true;
    };
    // The comparisons belong to another system.
    p.keys[key::F10] = always([] {});
    p.keys[key::F11] = always([&] {
        if (common::SISTEMA_PERMITE(s, perm::acc_ver_costos)) common::notAvailable(s);
    });
    p.keys[key::AltF11] = onRow([&](const Record& r) {
        if (!common::SISTEMA_PERMITE(s, perm::acc_ver_costos)) return;
        // An empty optional shows nothing; otherwise the cost appears in a message box, formatted
        // with two decimals.
        const std::optional<double> cost = common::openScreen(
            con, s, entries::CALCULACOSTO, r.text(kCode), r.padded(kFormula), false);
        if (cost)
            console::MSGBOX2(con, QStringLiteral(" Costo: ") +
                                      core::Picture::parse(QStringLiteral("@E 999,999,999.99"))
                                          .formatNumber(*cost, 2) +
                                      QLatin1Char(' '));
    });
    p.keys[key::F12] = [&](common::SearchList& list, const Record&) {
        // Flips between active-only and all products, reloads the catalogue and updates the corner
        // mark.
        activeOnly = !activeOnly;
        list.setCatalogue(productCatalogue(s, activeOnly));
        drawMarks(list);
        return true;
    };
    p.keys[key::altF(12)] = onRow([&](const Record& r) {
        toggleProductStockControl(con, s, r.text(kCode), r.padded(kFormula));
    });
    // The copy of monthly costs into one installation's local files is not offered.
    p.keys[key::ctrlF(11)] = always([&] { common::notAvailable(s); });
    p.keys[key::ctrlF(12)] = always([&] { openingBalanceScreen(con, s, StockItem::Product); });

    // p is moved in, so every setting must be made before this call. The locals captured by the
    // lambdas live until it returns.
    common::runSearchList(con, s, std::move(p));
}

} // namespace products
