/*
 * Console screens for stock adjustments. A menu leads to a normal adjustment, which is a signed
 * quantity of one item in one warehouse, or to a transformation, which takes a quantity from one
 * item and adds it to another in the same warehouse; a third screen is the catalogue of adjustment
 * types. Both adjustment screens read the types first and lay out one Form. The Form's field
 * checks query the lookups and paint names and balances beside the fields. Once the form is
 * accepted and changed, the screen asks for a type in a pick list, a remark in a memo box and a
 * confirmation, then hands the values to the adjustment services. The type catalogue runs a search
 * list whose add and modify hooks open a small form and write through the same services.
 */
#include "stock/screens/adjustment_screens.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/memo_editor.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/decimal.h"
#include "common/screens/search_list.h"
#include "common/services/lookups.h"
#include "common/services/permissions.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/stock_panel.h"
#include "stock/services/adjustments.h"

namespace stock {

using console::attr;
using console::Form;

namespace {

// Form field keys: each check and each read after the form runs looks its value up by one of these
// constants, so a field and the code that reads it must name the same one.
const QString kDate = QStringLiteral("FECHA");
const QString kWarehouse = QStringLiteral("BODEGA");
const QString kType = QStringLiteral("TIPO");
const QString kQuantity = QStringLiteral("CANTIDAD");

// Shows the message and yields false, so a check can read "condition || refuse(...)" and the
// message appears only when the condition fails.
bool refuse(common::Session& s, const QString& message) {
    s.ui().msgBox(message);
    return false;
}

// The fields every adjustment starts with: date, warehouse (with its name and the user's right to
// adjust there) and the kind of item.
void headFields(Form& form, common::Session& s, QDate today) {
    console::Console& con = form.console();
    form.date(kDate, 4, 26, QStringLiteral("Fecha Ajuste :"), today).check([&s](Form& f) {
        return f.date(kDate).isValid() || refuse(s, QStringLiteral("Ingrese fecha"));
    });
    // The warehouse must exist first. Its name is then painted on row 5, padded to 30 columns so a
    // shorter name fully covers a longer earlier one. Last, the user needs the adjust permission
    // for that number, so the name is already on screen when the permission is refused.
    form.number(kWarehouse, 5, 26, QStringLiteral("Bodega       :"), 0, QStringLiteral("9999"))
        .check([&s, &con](Form& f) {
            const int number = static_cast<int>(f.number(kWarehouse));
            if (!common::EXISTE_BODEGA(s, number, false, true).found()) return false;
            con.write(5, 46, common::NOMBRE_BODEGA(s, number).left(30).leftJustified(30),
                      con.standard());
            return common::SISTEMA_PERMITE_BOD(s, QLatin1String(kAdjustPermission), number);
        });
    form.text(kType, 6, 26, QStringLiteral("Tipo de producto (P/I):"), QStringLiteral(" "),
              QStringLiteral("!"))
        .check([&s](Form& f) {
            const QString t = f.text(kType).trimmed();
            return t == QLatin1String("P") || t == QLatin1String("I") ||
                   refuse(s, QStringLiteral("Ingrese P o I"));
        });
}

// Anything but P, including a field left blank, is handled as an input by itemOf and the
// activeWhen rules.
bool isProduct(Form& f) {
    return f.text(kType).trimmed() == QLatin1String("P");
}

// An item: input code, or product code and formula, each with its name beside it. prefix names
// the fields apart (source and target of a transformation).
struct ItemRows {
    // Screen rows of the three fields; each item's name is painted on the same row at column 47.
    int input;
    int product;
    int formula;
};

// With an empty prefix these are INSUMO, PRODUCTO and FORMULA. With O_ and D_ they become names
// such as O_PRODUCTO and D_PRODUCTO, which keep a transformation's two items apart in one Form.
QString inputField(const QString& prefix) {
    return prefix + QStringLiteral("INSUMO");
}
QString productField(const QString& prefix) {
    return prefix + QStringLiteral("PRODUCTO");
}
QString formulaField(const QString& prefix) {
    return prefix + QStringLiteral("FORMULA");
}

// Builds the item from whichever fields are active: product code and formula when the type is P,
// otherwise the input code. Values are trimmed so the fields' padding never reaches the lookups.
Item itemOf(Form& f, const QString& prefix) {
    if (isProduct(f))
        return Item::product(f.text(productField(prefix)).trimmed(),
                             f.text(formulaField(prefix)).trimmed());
    return Item::input(f.text(inputField(prefix)).trimmed());
}

// extraCheck: a further condition on the item once it exists (a target unlike the source);
// shown: after the item is complete (its balance).
void itemFields(Form& form, common::Session& s, const QString& prefix, ItemRows rows,
                const std::function<bool(Form&)>& extraCheck,
                const std::function<void(Form&)>& shown) {
    console::Console& con = form.console();
    // The stored checks capture prefix, rows, extraCheck and shown by value because the form runs
    // them after itemFields has returned. The callbacks passed in, such as the result of
    // showBalance(...), are temporaries by then. Session and console are captured by reference
    // since they outlive the form.
    form.text(inputField(prefix), rows.input, 26, QStringLiteral("Insumo   :"), QString(9, u' '),
              QStringLiteral("@!"))
        .activeWhen([](Form& f) { return !isProduct(f); })
        .check([&s, &con, prefix, rows, extraCheck, shown](Form& f) {
            const QString code = f.text(inputField(prefix)).trimmed();
            if (code.isEmpty()) return refuse(s, QStringLiteral("Ingrese código de insumo"));
            if (!common::EXISTE_INSUMO(s, code, false, true).found()) return false;
            // An input item is complete with its code alone, so this field runs the extra
            // condition and the shown callback. The condition runs before the name is painted, so
            // a refused item leaves the earlier name on screen.
            if (extraCheck && !extraCheck(f)) return false;
            con.write(rows.input, 47, common::NOMBRE_INSUMO(s, code).left(45).leftJustified(45),
                      con.standard());
            if (shown) shown(f);
            return true;
        });
    // The product field only checks existence and paints the name. extraCheck and shown wait for
    // the formula field, because a product item is not complete without its formula.
    form.text(productField(prefix), rows.product, 26, QStringLiteral("Producto :"),
              QString(9, u' '), QStringLiteral("@!"))
        .activeWhen(isProduct)
        .check([&s, &con, prefix, rows](Form& f) {
            const QString code = f.text(productField(prefix)).trimmed();
            if (code.isEmpty()) return refuse(s, QStringLiteral("Ingrese código de producto"));
            if (!common::EXISTE_PRODUCTO(s, code, false, true).found()) return false;
            con.write(rows.product, 47, common::NOMBRE_PRODUCTO(s, code).left(45).leftJustified(45),
                      con.standard());
            return true;
        });
    form.text(formulaField(prefix), rows.formula, 26, QStringLiteral("Fórmula  :"),
              QString(3, u' '), QStringLiteral("@!"))
        .activeWhen(isProduct)
        .check([&s, &con, prefix, rows, extraCheck, shown](Form& f) {
            // The formula is looked up under the product currently in the field above, so changing
            // the product makes this check judge the new pair.
            const QString code = f.text(productField(prefix)).trimmed();
            const QString formula = f.text(formulaField(prefix)).trimmed();
            if (!common::EXISTE_FORMULA(s, code, formula, false, true).found()) return false;
            if (extraCheck && !extraCheck(f)) return false;
            con.write(rows.formula, 47,
                      common::NOMBRE_FORMULA(s, code, formula).left(40).leftJustified(40),
                      con.standard());
            if (shown) shown(f);
            return true;
        });
}

// Clears from row 2 and column 20 to the screen's last row and column and writes the help line. It
// then draws the frame from row 3 down to bottom, which is 12 for a normal adjustment and 22 for a
// transformation.
void paintForm(console::Console& con, int bottom) {
    con.clear(2, 20, con.rows() - 1, con.cols() - 1, attr("+g/b"));
    console::MSG(con, QStringLiteral("Ingrese datos para crear ajuste de stock   [Escape]Cancela"),
                 35, 0, 100, attr("w/b"), attr("+gr/b"));
    console::BOX(con, 3, 25, bottom, 94, attr("+g/b"));
}

// The type chosen from the list box, or none after Esc.
std::optional<AdjustmentType> chooseType(console::Console& con,
                                         const std::vector<AdjustmentType>& types, int top) {
    // The box ends at row 34, or at 32 when top is 15. Top 13 gives box rows 13–34 and list rows
    // 14–33; top 15 gives 15–32 and 16–31. These are the same rows typeRemark is given beside it.
    console::BOX(con, top, 25, 34 - (top == 15 ? 2 : 0), 65, attr("+g/b"));
    console::PickList list(con, top + 1, 26, 33 - (top == 15 ? 2 : 0), 64);
    QStringList names;
    for (const AdjustmentType& t : types)
        names << t.name;
    list.lines(names).colors(attr("+g/b"), attr("+w/r"), attr("w/b"));
    const int chosen = list.run();
    // The list numbers its lines from 1, so a result below 1 means no choice and line n maps to
    // types[n-1], in the order the types were passed.
    if (chosen < 1) return std::nullopt;
    return types[std::size_t(chosen - 1)];
}

// The remark typed in the box at the right, never longer than the movement row holds.
QString typeRemark(console::Console& con, int top, int bottom) {
    console::BOX(con, top, 67, bottom, 98, attr("+g/b"));
    con.write(top, 70, QStringLiteral("<Observaciones>"), attr("+gr/b"));
    console::MSG(con, QStringLiteral("[Control+W]Grabar   [Escape]Salir"), 35, 0, 100, attr("w/b"),
                 attr("+gr/b"));
    console::MemoEditor editor(con, top + 1, 68, bottom - 1, 97);
    editor.maxLength(kAdjustmentRemarkWidth);
    // Editing starts from a single space. No result from the editor becomes an empty string, and
    // trimming means an untouched remark is saved empty.
    return editor.run(QStringLiteral(" ")).value_or(QString()).trimmed();
}

} // namespace

// The chosen value is fed back to run, so the bar reopens on the last choice after an adjustment
// screen returns. Only a result other than 1 or 2 leaves the loop, and it always returns true.
bool ORVAN_AJUSTES(console::Console& con, common::Session& s) {
    const console::ScopedScreen saved(con);
    con.setColor(u"w/b,r/w,,,n/w");
    const QStringList captions{QStringLiteral(" Ajuste normal        "),
                               QStringLiteral(" Transformar producto "),
                               QStringLiteral(" Cancelar             ")};
    int chosen = 1;
    for (;;) {
        console::BOX(con, 3, 25, 7, 50, con.standard());
        chosen = console::LightBarMenu::column(4, 26, captions).run(con, chosen);
        if (chosen == 1)
            ORVAN_AJUSTENORMAL(con, s);
        else if (chosen == 2)
            ORVAN_TRANSFORMAR(con, s);
        else
            return true;
    }
}

bool ORVAN_AJUSTENORMAL(console::Console& con, common::Session& s) {
    bool ok = false;
    // The types are read before anything is painted, so when they cannot be read the screen
    // returns true at once without drawing.
    const std::vector<AdjustmentType> types = adjustmentTypes(s, &ok);
    if (!ok) return true;
    const console::ScopedScreen saved(con);
    paintForm(con, 12);
    Form form(con);
    headFields(form, s, s.clock().now().date());
    itemFields(form, s, QString(), {8, 9, 10}, nullptr, nullptr);
    // Entering the quantity saves the area under the stock panel and shows the item's balances
    // through VERSTK, using the item built from the fields above. The panel is taken down after
    // each check of the field. Zero is refused.
    form.number(kQuantity, 11, 26, QStringLiteral("Cantidad (+/-):"), 0,
                QStringLiteral("@E 99,999,999.99"))
        .onEnter([&con, &s](Form& f) {
            GRABAPANTALLASTOCK(con);
            const Item item = itemOf(f, QString());
            VERSTK(con, s, item.typeCode(), item.storedCode(), item.storedFormula());
        })
        .check([&s](Form& f) {
            return f.number(kQuantity) != 0 ||
                   refuse(s, QStringLiteral("Cantidad no puede ser cero"));
        })
        .afterCheck([&con](Form&) { RECUPERAPANTALLASTOCK(con); });
    const bool typed = form.run();
    RECUPERAPANTALLASTOCK(con); // the panel of a quantity left with Esc
    // Esc, or a form left unchanged, ends before a type is asked for, so nothing is saved.
    if (!typed || !form.changed()) return true;

    // The type list opens at row 13, just under the frame that ends at row 12.
    const std::optional<AdjustmentType> type = chooseType(con, types, 13);
    if (!type) return true;
    Adjustment a;
    a.date = form.date(kDate);
    a.warehouse = static_cast<int>(form.number(kWarehouse));
    a.item = itemOf(form, QString());
    a.quantity = form.number(kQuantity);
    a.type = *type;
    // The remark box spans rows 13–34 to the right of the type list.
    a.remark = typeRemark(con, 13, 34);
    // A type that must later be reversed shows its warning before the confirmation;
    // adjustmentQuestion builds that confirmation's question from the type.
    if (type->mandatoryReversal)
        s.ui().msgInfo2(
            QStringLiteral("ATENCION: Este tipo de ajuste posteriormente requiere ser reversado"),
            QStringLiteral("Sistema"), 3);
    if (!s.ui().confirm(adjustmentQuestion(*type))) return true;
    // Only success shows a message here; every path, a failed save included, returns true.
    if (saveAdjustment(s, a))
        s.ui().msgBox(QStringLiteral("Ajuste de Stock grabado correctamente"));
    return true;
}

bool ORVAN_TRANSFORMAR(console::Console& con, common::Session& s) {
    bool ok = false;
    const std::vector<AdjustmentType> types = adjustmentTypes(s, &ok);
    if (!ok) return true;
    const console::ScopedScreen saved(con);
    paintForm(con, 22);
    const QString source = QStringLiteral("O_"), target = QStringLiteral("D_");
    // The lines split the frame into head (rows 4–6), source (label 9, fields 10–12, balance 13),
    // target (label 15, fields 16–18, balance 19) and quantity (row 21).
    for (int row : {7, 14, 20})
        console::DISPLINEA(con, row, 25, 94, attr("+g/b"));
    con.write(9, 26, QStringLiteral("Producto o insumo a restar de stock:"), attr("+gr/b"));
    con.write(15, 26, QStringLiteral("Producto o insumo a sumar al stock:"), attr("+gr/b"));
    con.write(13, 26, QStringLiteral("Stock    :"), attr("+g/b"));
    con.write(19, 26, QStringLiteral("Stock    :"), attr("+g/b"));
    Form form(con);
    headFields(form, s, s.clock().now().date());
    // Makes the shown callback for one item. It reads the item's balance in the warehouse
    // currently typed, which is 0 when the item never moved there, and writes it with two
    // decimals, right-aligned in nine columns at column 37 of the given row.
    const auto showBalance = [&con, &s](const QString& prefix, int row) {
        return [&con, &s, prefix, row](Form& f) {
            const double balance =
                STOCK(s, static_cast<int>(f.number(kWarehouse)), itemOf(f, prefix));
            con.write(row, 37, core::Decimal::fromDouble(balance).toString(2).rightJustified(9),
                      con.standard());
        };
    };
    itemFields(form, s, source, {10, 11, 12}, nullptr, showBalance(source, 13));
    itemFields(
        form, s, target, {16, 17, 18},
        [&s, source, target](Form& f) {
            const Item from = itemOf(f, source), to = itemOf(f, target);
            if (from.storedCode() != to.storedCode() || from.storedFormula() != to.storedFormula())
                return true;
            return refuse(s, isProduct(f)
                                 ? QStringLiteral("Debe ser un producto o fórmula distinta")
                                 : QStringLiteral("Debe ser un insumo distinto"));
        },
        showBalance(target, 19));
    form.number(kQuantity, 21, 26, QStringLiteral("Cantidad :"), 0,
                QStringLiteral("@E 99,999,999.99"))
        .check([&s](Form& f) {
            // Unlike the normal adjustment, the quantity must be positive. The labels above mark
            // which item is subtracted and which is added.
            return f.number(kQuantity) > 0 ||
                   refuse(s, QStringLiteral("Cantidad debe ser mayor a cero"));
        });
    // This form has no stock panel, so nothing is restored after it. Esc or an unchanged form ends
    // without saving.
    if (!form.run() || !form.changed()) return true;

    const std::optional<AdjustmentType> type = chooseType(con, types, 15);
    if (!type) return true;
    Transformation t;
    t.date = form.date(kDate);
    t.warehouse = static_cast<int>(form.number(kWarehouse));
    t.source = itemOf(form, source);
    t.target = itemOf(form, target);
    t.quantity = form.number(kQuantity);
    // Only the type's letter goes with the transformation, and no mandatory-reversal warning is
    // shown on this path.
    t.typeLetter = type->letter;
    // The remark box takes rows 15–32 beside the type list opened at row 15.
    t.remark = typeRemark(con, 15, 32);
    if (!s.ui().confirm(QStringLiteral("Confirma crear ajuste de transformación"))) return true;
    if (saveTransformation(s, t))
        s.ui().msgBox(QStringLiteral("Ajuste de Stock grabado correctamente"));
    return true;
}

namespace {

// The same keys name the search list's fields, so r.text(kCode) and r.text(kName) of a listed
// record feed typeForm directly.
const QString kCode = QStringLiteral("CODIGO");
const QString kName = QStringLiteral("DESCRIP");

// The type form over the list; the type as saved, or none.
std::optional<std::pair<QString, QString>> typeForm(console::Console& con, common::Session& s,
                                                    const QString& code, const QString& name) {
    // An empty code means adding. An existing type is first asked whether it may be changed, and a
    // non-empty refusal ends here after showing it.
    const bool adding = code.isEmpty();
    if (!adding) {
        const QString refusal = changeTypeRefusal(code);
        if (!refusal.isEmpty()) {
            s.ui().msgBox(refusal);
            return std::nullopt;
        }
    }
    const console::ScopedScreen saved(con);
    con.setColor(u"+g/n,+w/r,,,w/n");
    console::BOX(con, 8, 22, 11, 92, attr("+bg/n"));
    con.write(8, 24, adding ? QStringLiteral("<Agregar>") : QStringLiteral("<Modificar>"),
              attr("+gr/n"));
    // The description is padded to this width and limited to it.
    const int width = typeNameWidth(s);
    Form form(con);
    // When modifying, the code field is inactive and holds the existing code. When adding, it
    // starts from a single space, and any non-empty answer from newTypeRefusal is shown as the
    // refusal.
    form.text(kCode, 9, 24, QStringLiteral("Codigo:"), adding ? QStringLiteral(" ") : code,
              QStringLiteral("!"))
        .active(adding)
        .check([&s](Form& f) {
            const QString refusal = newTypeRefusal(s, f.text(kCode));
            return refusal.isEmpty() || refuse(s, refusal);
        });
    form.text(kName, 10, 24, QStringLiteral("Descripción:"), name.leftJustified(width))
        .length(width)
        .check([&s](Form& f) {
            return !f.text(kName).trimmed().isEmpty() ||
                   refuse(s, QStringLiteral("Descripción no puede quedar vacía"));
        });
    if (!form.run() || !form.changed()) return std::nullopt;
    // A modified type keeps its code; only its description is renamed.
    const QString newCode = adding ? form.text(kCode).trimmed() : code;
    const QString newName = form.text(kName).trimmed();
    const bool written =
        adding ? addAdjustmentType(s, newCode, newName) : renameAdjustmentType(s, newCode, newName);
    if (!written) return std::nullopt;
    // Returning the saved pair lets the list update its row without reading the table again.
    return std::pair{newCode, newName};
}

} // namespace

void ORVAN_TIPOSAJUSTES(console::Console& con, common::Session& s) {
    using Field = common::SearchListParams::Field;
    using Record = common::SearchListParams::Record;
    common::SearchListParams p(adjustmentTypeCatalogue());
    p.name = QStringLiteral("TABLAS");
    // CODIGO (one character) maps to column codi_tabla and DESCRIP (40) to nombre_tab. Both show
    // in a single column: the code, three spaces, then the name.
    p.fields = {{Field::character(kCode, 1), QStringLiteral("codi_tabla")},
                {Field::character(kName, 40), QStringLiteral("nombre_tab")}};
    p.nameField = kName;
    p.codeField = kCode;
    p.colors = QStringLiteral("n/bg,r/w,,,n/w");
    p.frame = common::SearchListParams::Rect{4, 26, 33, 91};
    p.list = {5, 27, 27, 90};
    p.listColors = QStringLiteral("w/bg,+w/r");
    p.columns = {{QStringLiteral("Cód Descripción"), 0, [](const Record& r) -> QString {
                      return r.text(kCode) + QStringLiteral("   ") + r.text(kName);
                  }}};
    p.legends = {{31, QStringLiteral("[↑][↓]   [←] Seleccionar   [F8] Filtro")},
                 {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    "
                                     "[Control+Enter] Modificar")}};
    // Adding appends the saved row and modifying replaces the highlighted one. A cancelled,
    // unchanged or refused form leaves the list as it was.
    p.onAdd = [&con, &s](common::SearchList& list) {
        if (const auto row = typeForm(con, s, QString(), QString()))
            list.appendRow({{kCode, row->first}, {kName, row->second}});
    };
    p.onModify = [&con, &s](common::SearchList& list, const Record& r) {
        if (const auto row = typeForm(con, s, r.text(kCode).trimmed(), r.text(kName).trimmed()))
            list.replaceCurrent({{kCode, row->first}, {kName, row->second}});
    };
    common::runSearchList(con, s, std::move(p));
}

} // namespace stock
