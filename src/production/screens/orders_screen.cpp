/*
 * Screens for production orders: a list of orders with a filter menu, a form that creates an order
 * and then shows its formula elements for the chosen quantity, and a picker over a product's tree.
 * ORVAN_ORDENPRD drives the list; Ins calls CREAR_ORDEN, Enter shows an order's detail text and F5
 * calls GENERARPDF. Inside CREAR_ORDEN an order number of 0 means the draft is not saved yet:
 * while it is 0 the elements are recomputed on each pass and can be reordered or rounded. Saving
 * by F4 or F5 freezes them. With automatic set, keys are queued so the creation form opens by
 * itself and takes the values passed in.
 */
#include "production/screens/orders_screen.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/memo_editor.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/picture.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/print_preview.h"
#include "production/services/production_orders.h"
#include "stock/screens/stock_panel.h"

#include <QRegularExpression>

namespace production {

using console::attr;
namespace key = console::key;
using Reply = console::PickList::Reply;

namespace {

void writeAt(console::Console& con, int row, int col, const QString& text, console::Attr a) {
    con.write(row, col, text, a);
}

// Builds "[↑][↓]" from the console's glyph codes, for the key legends.
QString arrows() {
    return QStringLiteral("[") + QChar(console::glyph::ArrowUp) + QStringLiteral("][") +
           QChar(console::glyph::ArrowDown) + QStringLiteral("]");
}

// Asks one number in a small box; nothing after Esc or when the check refuses.
std::optional<double> askNumber(console::Console& con, const QString& label,
                                const QString& picture, double start, double minimum) {
    const int top = 16, left = 30, bottom = 18, right = 75;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    console::Form form(con);
    form.number(QStringLiteral("VALOR"), top + 1, left + 2, label, start, picture)
        .check([minimum](console::Form& f) { return f.number(QStringLiteral("VALOR")) >= minimum; });
    if (!form.run()) return std::nullopt;
    return form.number(QStringLiteral("VALOR"));
}

// Asks for a product code in a small box. The code is accepted only when non-empty and known, and
// returned trimmed; nothing comes back when the form does not run through.
std::optional<QString> askProduct(console::Console& con, common::Session& s) {
    const int top = 16, left = 30, bottom = 18, right = 75;
    const console::ScopedScreen keep(con, top, left, bottom, right);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    console::Form form(con);
    form.text(QStringLiteral("CPRODUCTO"), top + 1, left + 2, QStringLiteral("Producto: "),
              QString(9, QLatin1Char(' ')), QStringLiteral("@!"))
        .check([&s](console::Form& f) {
            const QString code = f.text(QStringLiteral("CPRODUCTO")).trimmed();
            return !code.isEmpty() && common::EXISTE_PRODUCTO(s, code, false, true).found();
        });
    if (!form.run()) return std::nullopt;
    return form.text(QStringLiteral("CPRODUCTO")).trimmed();
}

// The element list's running totals, until Esc.
void runningTotals(console::Console& con, const std::vector<OrderElement>& elements) {
    const int top = 8, left = 10, bottom = 30, right = 80;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("+w/b"));
    writeAt(con, top + 1, left + 2,
              QStringLiteral("Descripción                                        Acumulado"),
              attr("+w/b"));
    // Each line shows the element name, cut and padded to 47, and the sum of totals up to and
    // including that element, with four decimals. Element totals 1.5 and 2.25 give running sums
    // 1.5 and 3.75.
    QStringList lines;
    double sum = 0;
    for (const OrderElement& e : elements) {
        sum += e.total;
        lines << e.name.left(47).leftJustified(47) + QLatin1Char(' ') +
                     core::Picture::parse(QStringLiteral("@E 999,999.9999")).formatNumber(sum, 4);
    }
    console::MSG(con, QStringLiteral("Pulse [Escape] para salir de esta pantalla"));
    console::PickList list(con, top + 2, left + 1, bottom - 1, right - 1);
    list.lines(lines).colors(attr("w/b"), attr("+w/r"), attr("w/b"));
    // Only Esc closes; every other key is left to the list.
    list.handler([](console::PickList&, const console::PickList::Event& e) {
        return e.key == key::Esc ? Reply::Close : Reply::Continue;
    });
    list.run();
}

// The procedure in the editor (read-only once the order is saved); the text kept.
QString editProcedure(console::Console& con, common::Session& s, OrderDraft& d, bool editable) {
    const QString stored =
        common::CAMPO_PRODUCTO(s, d.code, d.formula, QStringLiteral("observ_produc")).toString();
    const int top = 8, left = 5, bottom = 32, right = 95;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("+w/b"));
    console::MSG(con, QStringLiteral("[Control + W] Grabar       [Escape] Salir"));
    console::MemoEditor editor(con, top + 1, left + 1, bottom - 1, right - 1);
    editor.colors(attr("+w/b")).readOnly(!editable);
    // The editor starts from the text stored on the product; when it returns nothing, the stored
    // text is used.
    const std::optional<QString> typed = editor.run(stored);
    const QString text = typed.value_or(stored);
    // The product record is written only when the order is editable, the text changed and the user
    // confirms; the prompt defaults to no. The typed text is returned either way, so the draft
    // keeps it even when it is not saved to the product.
    if (editable && typed && *typed != stored &&
        s.ui().confirm(QStringLiteral("¿ Grabar procedimiento de producción en registro de "
                                      "producto ?"),
                       false))
        saveProcedure(s, d.code, d.formula, *typed);
    return text;
}

// Redraws everything from row 8 down: the procedure box at the bottom, the element box with its
// heading, the rounding label on that box's lower border, the order number (0 before saving) and
// the two key-legend lines.
void drawOrderScreen(console::Console& con, const OrderDraft& d, int number, int rounding) {
    const console::Attr frame = attr("w/b");
    con.clear(8, 0, con.rows() - 1, con.cols() - 1, frame);
    const int bottom = con.rows() - 3;
    console::BOX(con, 23, 1, bottom, 98, frame);
    writeAt(con, 23, 4, QStringLiteral("<Procedimiento de producción>"), attr("+w/b"));
    // Procedure lines are split on LF or CRLF and written one per row, cut to 94 columns, stopping
    // at the box's lower border.
    const QStringList procedure = d.procedure.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (int i = 0; i < procedure.size() && 24 + i < bottom; ++i)
        writeAt(con, 24 + i, 3, procedure[i].left(94), frame);
    console::BOX(con, 8, 1, 21, 98, frame);
    // The heading fills the box's inside (96 columns).
    writeAt(con, 9, 2,
            QStringLiteral("Nº Elemento  Frm Descripción                                     "
                           "      Consumo Uni         Total"),
            attr("+w/b"));
    writeAt(con, 21, 4,
              rounding == kNoRounding
                  ? QStringLiteral("< Sin redondeos >")
                  : QStringLiteral("< Redondeos : ") + QString::number(rounding) +
                        QStringLiteral(" >"),
              attr("+w/b"));
    writeAt(con, 3, 88, QStringLiteral("Orden Nº ") + QString::number(number), attr("+w/r"));
    console::MSG(con, QStringLiteral("[0 - 9] Redondeos   [.] Sin Redondeos"), con.rows() - 2);
    console::MSG(con, QStringLiteral("[Espacio]Acumulados  [F4]Enviar Mail  [F5]Generar PDF  "
                                     "[F7]Stock  [F8]Observaciones  [Escape]Fin"));
}

} // namespace

// Builds the order's detail text and prints it with preview. Nothing happens when the text cannot
// be fetched; an order that is not found gets a message instead.
void GENERARPDF(common::Session& s, int number) {
    bool found = false;
    const auto detail = orderDetailText(s, number, &found);
    if (!detail) return;
    if (!found) {
        s.ui().msgBox(QStringLiteral("No existe orden"));
        return;
    }
    window::printDocument(s, orderDocument(number, *detail), window::Preview::Show);
}

// Returns the saved order's number, or 0 when the form is left or the order is never saved. code,
// formula and quantity only seed the form.
int CREAR_ORDEN(console::Console& con, common::Session& s, bool automatic, const QString& code,
                const QString& formula, double quantity) {
    const console::ScopedScreen keep(con);
    con.clear(3, 0, con.rows() - 1, con.cols() - 1, attr("w/b"));
    console::BOX(con, 3, 1, 7, 87, attr("w/b"));
    console::Form form(con);
    // Truncating keeps the seeded code within the field's 9 characters.
    form.text(QStringLiteral("CPRODUCTO"), 4, 3, QStringLiteral("Producto :"),
              code.leftJustified(9, QLatin1Char(' '), true), QStringLiteral("@!"))
        .check([&](console::Form& f) {
            const QString c = f.text(QStringLiteral("CPRODUCTO")).trimmed();
            // A valid code also writes the product name beside the field.
            if (c.isEmpty() || !common::EXISTE_PRODUCTO(s, c, false, true).found()) return false;
            writeAt(con, 4, 24, common::NOMBRE_PRODUCTO(s, c).left(50), attr("+w/b"));
            return true;
        });
    form.text(QStringLiteral("FORMULA"), 5, 3, QStringLiteral("Fórmula  :"),
              formula.leftJustified(3, QLatin1Char(' '), true), QStringLiteral("@!"))
        .check([&](console::Form& f) {
            // The formula is used untrimmed, as the 3-wide field holds it. It must exist for the
            // product and be active, and then its name and the product's unit are shown.
            const QString c = f.text(QStringLiteral("CPRODUCTO")).trimmed();
            const QString fm = f.text(QStringLiteral("FORMULA"));
            if (!common::EXISTE_FORMULA(s, c, fm, false, true).found()) return false;
            if (!common::PRODUCTO_ACTIVO(s, c, fm)) {
                s.ui().msgBox(QStringLiteral("Producto no activo en el sistema"));
                return false;
            }
            writeAt(con, 5, 24, common::NOMBRE_FORMULA(s, c, fm).left(50), attr("+w/b"));
            writeAt(con, 6, 30, common::UNIDAD_MEDIDA(s, QStringLiteral("P"), c, fm), attr("+w/b"));
            return true;
        });
    // Any non-zero quantity passes, negatives included.
    form.number(QStringLiteral("CANTIDAD"), 6, 3, QStringLiteral("Cantidad :"), quantity,
                QStringLiteral("@E 99,999,999.9999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("CANTIDAD")) != 0; });
    // Loads must be at least 1. The field starts at 1 only in automatic mode, so manual entry
    // always needs a typed count.
    form.number(QStringLiteral("CARGAS"), 6, 36, QStringLiteral("Número de Cargas :"),
                automatic ? 1 : 0, QStringLiteral("999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("CARGAS")) >= 1; });
    form.number(QStringLiteral("PEDIDO"), 6, 62, QStringLiteral("Nº de Pedido :"), 0,
                QStringLiteral("999999999"))
        .check([](console::Form& f) { return f.number(QStringLiteral("PEDIDO")) >= 0; });
    // Two Enter keys are queued before the form runs, so it reads them as typed keys on its first
    // fields and accepts the product and formula given by the caller.
    if (automatic) {
        con.keyboard().push(key::Enter);
        con.keyboard().push(key::Enter);
    }
    if (!form.run()) return 0;

    OrderDraft d;
    d.code = form.text(QStringLiteral("CPRODUCTO")).trimmed();
    d.formula = form.text(QStringLiteral("FORMULA"));
    d.quantity = form.number(QStringLiteral("CANTIDAD"));
    d.loads = int(form.number(QStringLiteral("CARGAS")));
    d.note = int(form.number(QStringLiteral("PEDIDO")));
    d.productName = common::NOMBRE_PRODUCTO(s, d.code).trimmed();
    d.formulaName = common::NOMBRE_FORMULA(s, d.code, d.formula).trimmed();
    d.unit = common::UNIDAD_MEDIDA(s, QStringLiteral("P"), d.code, d.formula).trimmed();
    d.procedure =
        common::CAMPO_PRODUCTO(s, d.code, d.formula, QStringLiteral("observ_produc")).toString();

    // rounding starts at none. number stays 0 until a save succeeds, and the editable branches
    // below test it.
    int rounding = kNoRounding;
    int number = 0;
    // A non-zero result from saveOrder is treated as saved and announced with its number.
    auto save = [&](bool withNote) {
        number = saveOrder(s, d, withNote);
        if (number != 0)
            s.ui().msgBox(QStringLiteral("Se ha grabado esta orden con el Nº ") +
                          QString::number(number));
        return number != 0;
    };
    // Each pass recomputes the elements for the current rounding and draws the screen. A handler
    // reply of Close ends the pass so changes show, and only Esc sets done. A failed lookup or an
    // empty element list ends the loop.
    for (bool done = false; !done;) {
        const auto elements = orderElements(s, d.code, d.formula, d.quantity, rounding);
        if (!elements) break;
        if (elements->empty()) {
            s.ui().msgBox(QStringLiteral("Producto sin fórmula"));
            break;
        }
        // After a save, the elements seen at that moment are kept, so later passes do not change
        // what the saved order shows.
        if (number == 0) d.elements = *elements;
        drawOrderScreen(con, d, number, rounding);
        QStringList lines;
        for (const OrderElement& e : d.elements)
            lines << elementLine(e);
        console::PickList list(con, 11, 2, 20, 97);
        list.lines(lines).colors(attr("w/b"), attr("+w/r"), attr("w/b"));
        list.handler([&](console::PickList& pl, const console::PickList::Event& e) {
            if (e.mode != console::PickList::Mode::Key) return Reply::Continue;
            const bool editable = number == 0;
            // Entries count from 1; 0 means no element row is selected.
            const OrderElement* el =
                e.entry > 0 ? &d.elements[std::size_t(e.entry - 1)] : nullptr;
            // Only keys 1 to 127 become a character, so function and cursor keys never read as a
            // digit or '.'.
            const QChar ch = e.key > 0 && e.key < 128 ? QChar(e.key) : QChar();
            if (e.key == key::Esc) {
                done = true;
                return Reply::Close;
            }
            if (e.key == key::Space) {
                runningTotals(con, d.elements);
                return Reply::Rebuild;
            }
            // Enter changes the element's order number (two digits). An unchanged or cancelled
            // value does nothing; a successful change closes the pass so the elements are read
            // again.
            if (e.key == key::Enter && editable && el) {
                const auto typed = askNumber(con, QStringLiteral("Orden:"), QStringLiteral("99"),
                                             el->order, 0);
                if (!typed || int(*typed) == el->order) return Reply::Continue;
                return setElementOrder(s, d.code, d.formula, *el, int(*typed)) ? Reply::Close
                                                                              : Reply::Continue;
            }
            // A digit sets the rounding to its value and '.' removes it; closing the pass
            // recomputes the elements. Pressing 3 shows "< Redondeos : 3 >" on the next pass.
            if (editable && (ch.isDigit() || ch == QLatin1Char('.'))) {
                rounding = ch == QLatin1Char('.') ? kNoRounding : ch.digitValue();
                return Reply::Close;
            }
            // F4 saves an unsaved order with withNote false, then sends the notice whenever a
            // number exists. The pass closes only when this press did the save, so the screen
            // redraws frozen with its number.
            if (e.key == key::F4) {
                const bool now = number == 0 && save(false);
                if (number != 0) sendOrderNotice(s, number, d);
                return now ? Reply::Close : Reply::Continue;
            }
            // F5 asks first, then saves with withNote true if needed and generates the PDF. As
            // with F4, only a new save closes the pass.
            if (e.key == key::F5) {
                if (!s.ui().confirm(QStringLiteral("¿ Confirma imprimir orden de producción ?"),
                                    false))
                    return Reply::Continue;
                const bool now = number == 0 && save(true);
                if (number != 0) GENERARPDF(s, number);
                return now ? Reply::Close : Reply::Continue;
            }
            if (e.key == key::F7 && el) {
                // The panel covers the order's header: what it covered comes back after the wait.
                const console::ScopedScreen covered(con);
                stock::VERSTK(con, s, el->type, el->code, el->formula);
                console::MSG(con, QStringLiteral("- Pulse una tecla para continuar -"));
                con.inkey(10000);
                return Reply::Rebuild;
            }
            // The returned procedure text replaces the draft's, and closing the pass redraws its
            // box.
            if (e.key == key::F8) {
                d.procedure = editProcedure(con, s, d, editable);
                return Reply::Close;
            }
            (void)pl;
            return Reply::Continue;
        });
        list.run();
    }
    return number;
}

// Shows the product's tree for the quantity and returns the line picked with Enter. The result
// holds its code, its formula padded to 3 to match the formula field of CREAR_ORDEN, and its
// quantity. Nothing comes back on Esc or when the tree cannot be built.
std::optional<TreeChoice> GENERAMATRIZORDEN(console::Console& con, common::Session& s,
                                            const QString& code, const QString& formula,
                                            double quantity) {
    const auto lines = productTree(s, code, formula, quantity);
    if (!lines) return std::nullopt;
    QStringList texts;
    for (const TreeLine& l : *lines)
        texts << treeLineText(l);
    const int top = 6, left = 2, bottom = 32, right = 95;
    const console::ScopedScreen keep(con);
    console::BOX(con, top, left, bottom, right, attr("w/b"));
    writeAt(con, top + 1, left + 1,
              QStringLiteral("Código    Frm Descripción                                          "
                             "    Uni       Consumo"),
              attr("+w/b"));
    console::MSG(con, arrows() + QStringLiteral("    [Enter] Selecciona producto a procesar     "
                                                "[Escape] Salir"));
    console::PickList list(con, top + 2, left + 1, bottom - 1, right - 1);
    list.lines(texts).colors(attr("w/b"), attr("+w/r"), attr("w/b"));
    list.handler([](console::PickList&, const console::PickList::Event& e) {
        if (e.mode != console::PickList::Mode::Key) return Reply::Continue;
        if (e.key == key::Esc) return Reply::Close;
        if (e.key == key::Enter && e.entry > 0) return Reply::Select;
        return Reply::Continue;
    });
    const int chosen = list.run();
    if (chosen <= 0) return std::nullopt;
    // run gives the chosen line counting from 1.
    const TreeLine& l = (*lines)[std::size_t(chosen - 1)];
    return TreeChoice{l.code, l.formula.leftJustified(3), l.quantity};
}

// Without the view permission it returns at once; the result is true on every path. Colours are
// saved here and put back at the end.
bool ORVAN_ORDENPRD(console::Console& con, common::Session& s, bool automatic, const QString& code,
                    const QString& formula, double quantity) {
    if (!common::SISTEMA_PERMITE(s, perm::acc_ver_ordenes_produccion)) return true;
    const console::ScopedScreen keep(con);
    const console::ColorSet colours = con.colors();
    OrderFilter filter;
    std::vector<OrderRow> rows;
    // A failed load leaves the previous rows in place.
    auto load = [&] {
        console::MSG(con, QStringLiteral("Recuperando ultimas cien ordenes de producción..."));
        if (auto loaded = loadOrders(s, filter)) rows = std::move(*loaded);
    };
    load();
    // In automatic mode, an Ins key is queued before the first list run, so the creation form
    // opens at once.
    bool startForm = automatic;
    for (bool leave = false; !leave;) {
        con.clear(2, 0, con.rows() - 1, con.cols() - 1, attr("w/b"));
        writeAt(con, 2, 38, QStringLiteral("Ordenes de producción"), attr("+w/b"));
        writeAt(con, 4, 0,
                  QStringLiteral("Nº Orden   Fecha    Usuario         Código    Frm Descripción   "
                                 "                   Uni    Cantidad"),
                  attr("+w/b"));
        console::MSG(con, arrows() + QStringLiteral("   [INS] Agregar   [Enter] Ver detalle    "
                                                    "[Espacio] Opciones   [F5] Generar PDF"));
        QStringList lines;
        for (const OrderRow& r : rows)
            lines << orderLine(r);
        // An empty placeholder line keeps the list showable. Its entry is past rows.size(), so row
        // is null for it.
        if (lines.isEmpty()) lines << QString();
        console::PickList list(con, 5, 0, 32, 99);
        list.lines(lines).colors(attr("w/b"), attr("+w/bg"), attr("w/b"));
        // Only Ins and a completed filter choice set redo; when the list closes without it (Esc),
        // the outer loop ends.
        bool redo = false;
        list.handler([&](console::PickList&, const console::PickList::Event& e) {
            if (e.mode != console::PickList::Mode::Key) return Reply::Continue;
            const OrderRow* row =
                e.entry > 0 && std::size_t(e.entry) <= rows.size() ? &rows[std::size_t(e.entry - 1)]
                                                                   : nullptr;
            switch (e.key) {
            case key::Esc:
                leave = true;
                return Reply::Close;
            case key::Ins:
                if (!common::SISTEMA_PERMITE(s, perm::acc_add_ordenes_produccion))
                    return Reply::Continue;
                // The list reloads only when an order was saved. automatic is cleared, so later
                // Ins presses open the form without queued keys and with loads at 0.
                if (CREAR_ORDEN(con, s, automatic, code, formula, quantity) != 0) load();
                automatic = false;
                redo = true;
                return Reply::Close;
            case key::F5:
                if (row && s.ui().confirm(QStringLiteral("Desea generar PDF"), false))
                    GENERARPDF(s, row->number);
                return Reply::Rebuild;
            case key::Enter:
                if (row) {
                    bool found = false;
                    const auto detail = orderDetailText(s, row->number, &found);
                    // A found order shows its detail in a memo view, and a fetched but unmatched
                    // one gets a message. A failed fetch shows nothing.
                    if (detail && found)
                        console::VERMEMO(con, *detail, QStringLiteral("+w/g"));
                    else if (detail)
                        s.ui().msgBox(QStringLiteral("Orden no tiene registrado procedimiento de "
                                                     "producción"));
                }
                return Reply::Rebuild;
            case key::Space: {
                const console::ScopedScreen under(con, 29, 30, 34, 67);
                console::BOX(con, 29, 30, 34, 67, attr("w/b"));
                console::PickList menu(con, 30, 31, 33, 66);
                menu.lines({QStringLiteral(" Ultimas cien ordenes de producción "),
                            QStringLiteral(" Ver ultimas ordenes de producción  "),
                            QStringLiteral(" Localizar Nº ordenes de producción "),
                            QStringLiteral(" Especificar un producto            ")})
                    .colors(attr("w/b"), attr("+w/r"), attr("w/b"));
                const int option = menu.run();
                // Starts from a default filter each time, so a new choice drops the previous one's
                // settings. Option 1 keeps the default, 2 sets a limit, 3 a highest number, and 4
                // a product with limit 0. Any other result, such as Esc, leaves filter and rows as
                // they were.
                OrderFilter next;
                if (option == 2) {
                    const auto n = askNumber(con, QStringLiteral("Ordenes de producción:  Listar "
                                                                 "los ultimos"),
                                             QStringLiteral("999999"), 100, 1);
                    if (!n) return Reply::Rebuild;
                    next.limit = int(*n);
                } else if (option == 3) {
                    const auto n = askNumber(con, QStringLiteral("Nº de Orden a localizar"),
                                             QStringLiteral("99999999"), 0, 1);
                    if (!n) return Reply::Rebuild;
                    next.upTo = int(*n);
                } else if (option == 4) {
                    const auto p = askProduct(con, s);
                    if (!p) return Reply::Rebuild;
                    next.product = *p;
                    next.limit = 0;
                } else if (option != 1) {
                    return Reply::Rebuild;
                }
                filter = next;
                load();
                redo = true;
                return Reply::Close;
            }
            default:
                return Reply::Continue;
            }
        });
        if (startForm) {
            startForm = false;
            con.keyboard().push(key::Ins);
        }
        list.run();
        if (!redo) leave = true;
    }
    con.setColors(colours);
    return true;
}

} // namespace production
