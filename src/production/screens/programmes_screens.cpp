// The programme list, its options, the header form, the item browse and the requirement views.
#include "production/screens/programmes_screens.h"
#include "production/screens/programmes_format.h"

#include "common/console/browse.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "stock/screens/stock_panel.h"

namespace production {

using console::attr;
using console::Form;

namespace {

using programme::dateText;
using programme::pictured;
// The index field links each row of the lists to a position in their vectors.
const QString kIndex = programme::indexField();

// A list's rows over a vector: the work table holds the indexes.
struct Rows {
    core::WorkTable table{{core::WorkTable::Field::numeric(kIndex, 6)}};
    void rebuild(std::size_t count) {
        // The current record number is kept so the cursor stays near the same row; past the end it
        // becomes 1.
        const int at = table.eof() ? 1 : table.recNo();
        table.zap();
        for (std::size_t i = 0; i < count; ++i)
            table.append({{kIndex, static_cast<int>(i)}});
        // The old position is clamped to the new size: a cursor on row 5 of a list that shrinks to
        // 3 rows lands on row 3, and an empty table makes goTo(1) fail, so the code falls back to
        // goTop.
        if (!table.goTo(std::min(at, std::max(1, table.lastRec())))) table.goTop();
    }
    int index(std::size_t count) const {
        // The result is -1 when the table is past its end or the vector is empty, and callers read
        // -1 as "no current row".
        return table.eof() || count == 0 ? -1 : static_cast<int>(table.number(kIndex));
    }
};

QString listLine(const Programme& p) {
    // The fixed widths, 24 for the description and 15 for the user, line up with the column titles
    // in ORVAN_PROGRAMAS.
    return QString::number(p.number).rightJustified(8) + u' ' + dateText(p.issued) + u' ' +
           p.description.left(24).leftJustified(24) + u' ' + p.user.left(15).leftJustified(15) +
           u' ' + dateText(p.start) + u' ' + dateText(p.end) + u' ' + programmeStateName(p.state);
}

// The check accepts only numbers from 1 up, so a start of 0 makes the user type a number; Esc
// gives no value.
std::optional<int> askNumber(console::Console& con, const QString& label, int start) {
    const console::ScopedScreen saved(con);
    console::BOX(con, 14, 30, 16, 70, attr("+w/b"));
    Form f(con);
    f.number(QStringLiteral("N"), 15, 32, label, start, QStringLiteral("999999"))
        .check([](Form& form) { return form.number(QStringLiteral("N")) >= 1; });
    f.draw();
    if (!f.run() || f.escaped()) return std::nullopt;
    return static_cast<int>(f.number(QStringLiteral("N")));
}

void showStock(console::Console& con, common::Session& s, const QString& type,
               const QString& code, const QString& formula) {
    const console::ScopedScreen panel(con);
    stock::VERSTK(con, s, type, code, formula);
    console::MSG(con, QStringLiteral("- Pulse una tecla para continuar -"));
    // The stock panel stays up until a key is pressed or the inkey timeout of 10000 runs out, then
    // the saved screen returns.
    con.inkey(10000);
}

int menu(console::Console& con, int top, int left, const QStringList& captions) {
    const console::ScopedScreen saved(con);
    // The box width comes from the first caption alone, so every caption list passed here is
    // padded to the same width.
    console::BOX(con, top, left, top + static_cast<int>(captions.size()) + 1,
                 left + static_cast<int>(captions.front().size()) + 1, attr("+w/b"));
    return console::LightBarMenu::column(top + 1, left + 1, captions).run(con);
}

} // namespace

namespace programme {

int EDIT_PROGRAMA(console::Console& con, common::Session& s, const Programme& header, bool isNew,
                  bool* escaped) {
    if (escaped) *escaped = false;
    // A new programme can always be edited; an existing one only with permission to add
    // programmes.
    const bool editable =
        isNew || common::SISTEMA_PERMITE(s, perm::acc_add_programas_produccion, QString(), false);
    const QDate today = s.clock().today();
    con.clear(2, 0, con.rows() - 1, con.cols() - 1);
    console::BOX(con, 3, 4, 6, 95, con.standard());
    Form f(con);
    f.number(QStringLiteral("NUMERO"), 4, 6, QStringLiteral("Programa Nº"), header.number,
             QStringLiteral("99999999"))
        .active(false);
    f.date(QStringLiteral("EMISION"), 4, 30, QStringLiteral("Fecha Emisión:"),
           isNew ? today : header.issued)
        .active(false);
    f.text(QStringLiteral("DETALLE"), 4, 58, QStringLiteral("Detalle:"),
           header.description.leftJustified(30))
        .active(editable)
        .check([](Form& form) { return !form.text(QStringLiteral("DETALLE")).trimmed().isEmpty(); });
    f.date(QStringLiteral("INICIO"), 5, 6, QStringLiteral("Fecha de Inicio:"),
           isNew ? today : header.start)
        .active(editable)
        .check([](Form& form) { return form.date(QStringLiteral("INICIO")).isValid(); });
    f.date(QStringLiteral("FINAL"), 5, 40, QStringLiteral("Fecha de Finalización:"),
           isNew ? today : header.end)
        .active(editable)
        .check([](Form& form) {
            const QDate end = form.date(QStringLiteral("FINAL"));
            return end.isValid() && end >= form.date(QStringLiteral("INICIO"));
        });
    f.draw();
    // Without permission the header is drawn for display only, and 0 is returned with escaped
    // still false, so the caller opens the items read-only.
    if (!editable) return 0;
    if (!f.run() || f.escaped()) {
        // Reporting the escape lets ORVAN_PROGRAMAS skip the item browse; a 0 from the
        // not-editable path does not.
        if (escaped) *escaped = true;
        return 0;
    }
    const ProgrammeHeader h{f.text(QStringLiteral("DETALLE")).trimmed(),
                            f.date(QStringLiteral("INICIO")), f.date(QStringLiteral("FINAL"))};
    // A number of 0 asks for a new programme; the caller takes a result above 0 to mean the header
    // was saved under that number.
    return saveProgramme(s, isNew ? 0 : header.number, h);
}

bool EDIT_ITEM(console::Console& con, common::Session& s, int number, const ProgrammeItem* item) {
    const console::ScopedScreen saved(con);
    console::BOX(con, 14, 29, 23, 98, attr("+w/b"));
    con.write(14, 31, item ? QStringLiteral("<Edición>") : QStringLiteral("<Nuevo>"));
    Form f(con);
    f.text(QStringLiteral("PROD"), 15, 31, QStringLiteral("Producto :"),
           (item ? item->code : QString()).leftJustified(9), QStringLiteral("@!"))
        .check([&](Form& form) {
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            if (code.isEmpty() || !common::EXISTE_PRODUCTO(s, code, false, true).found()) return false;
            con.write(15, 50, common::NOMBRE_PRODUCTO(s, code).left(48).leftJustified(48));
            return true;
        });
    f.text(QStringLiteral("FORM"), 16, 31, QStringLiteral("Fórmula  :"),
           (item ? item->formula : QString()).leftJustified(3))
        .check([&](Form& form) {
            // The formula is checked against the product field, so a changed product is checked
            // again here; it must exist and be active.
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            const QString formula = form.text(QStringLiteral("FORM")).trimmed();
            if (!common::EXISTE_FORMULA(s, code, formula, false, true).found() ||
                !common::PRODUCTO_ACTIVO(s, code, formula, true))
                return false;
            con.write(16, 50, common::NOMBRE_FORMULA(s, code, formula).left(40).leftJustified(40));
            return true;
        });
    f.number(QStringLiteral("CANT"), 18, 31, QStringLiteral("Cantidad :"),
             item ? double(item->quantity) : 0.0, QStringLiteral("@E 999,999,999"))
        .onEnter([&](Form& form) {
            // Entering the quantity saves the screen and shows the product's stock, and after the
            // check the saved screen is put back, so these two calls must stay in pairs.
            stock::GRABAPANTALLASTOCK(con);
            stock::VERSTK(con, s, QStringLiteral("P"), form.text(QStringLiteral("PROD")).trimmed(),
                          form.text(QStringLiteral("FORM")).trimmed());
        })
        .afterCheck([&](Form&) { stock::RECUPERAPANTALLASTOCK(con); })
        .check([](Form& form) { return form.number(QStringLiteral("CANT")) != 0; });
    f.number(QStringLiteral("PROD_OK"), 19, 31, QStringLiteral("Producido:"),
             item ? double(item->produced) : 0.0, QStringLiteral("@E 999,999,999"))
        .check([](Form& form) {
            const double p = form.number(QStringLiteral("PROD_OK"));
            // The produced amount must lie between 0 and the quantity: with a quantity of 100, a
            // produced amount of 120 is refused.
            return p >= 0 && p <= form.number(QStringLiteral("CANT"));
        });
    f.draw();
    // An unchanged form saves nothing and returns false, so the caller does not reload the items.
    if (!f.run() || f.escaped() || !f.changed()) return false;
    // Row 0 stands for a new item; both quantities are cast to whole numbers, dropping any
    // fraction.
    return saveProgrammeItem(s, number, item ? item->row : 0,
                             {f.text(QStringLiteral("PROD")).trimmed(),
                              f.text(QStringLiteral("FORM")).trimmed(),
                              static_cast<qint64>(f.number(QStringLiteral("CANT"))),
                              static_cast<qint64>(f.number(QStringLiteral("PROD_OK")))});
}

void BROWS_CONSUMO(console::Console& con, common::Session& s,
                   const std::vector<ProgrammeItem>& items, int current, ItemScope scope,
                   QuantityBasis basis, ElementKind kind) {
    // When no view is produced the function returns before anything is drawn.
    const auto view = programmeRequirements(s, items, current, scope, basis, kind);
    if (!view) return;
    // Cyclic formulas are only reported; the requirements that could be worked out are still
    // shown.
    if (!view->cycles.isEmpty())
        console::MSGBOX2(con, QStringLiteral("Fórmula cíclica, no se sigue: ") +
                                  view->cycles.join(QStringLiteral(", ")));
    const console::ScopedScreen saved(con);
    con.clear(7, 0, con.rows() - 1, con.cols() - 1);
    con.write(7, 1, QStringLiteral("T Código    Frm Descripción                                    "
                                   "Uni         Consumo     Total Costo"));
    QStringList texts;
    for (const RequirementElement& e : view->elements)
        texts << e.type.leftJustified(1) + u' ' + e.code.leftJustified(9) + u' ' +
                     e.formula.leftJustified(3) + u' ' + e.name.left(46).leftJustified(46) + u' ' +
                     e.unit.leftJustified(3) + u' ' + pictured("@E 999,999,999.999", e.consumption) +
                     u' ' + pictured("@E 999,999,999,999", double(e.total()));
    // An empty list gets one blank line for the pick list to show, and choosing it ends the loop
    // through the empty-elements check below.
    if (texts.isEmpty()) texts << QString();
    con.write(34, 84, pictured("@E 999,999,999,999", double(view->total)));
    console::MSG(con, QStringLiteral("[↑↓]   [Enter]Stock   [Escape]Salida"));
    console::PickList list(con, 8, 1, 33, 98);
    list.lines(texts);
    int at = 1;
    for (;;) {
        // Positions are 1-based and anything of 0 or less leaves the screen; after the stock panel
        // the list opens again on the same element.
        at = list.run(at);
        if (at <= 0 || view->elements.empty()) return;
        const RequirementElement& e = view->elements[static_cast<std::size_t>(at - 1)];
        showStock(con, s, e.type, e.code, e.formula);
    }
}

void BROWS_ITEM(console::Console& con, common::Session& s, int number, bool editable) {
    std::optional<std::vector<ProgrammeItem>> loaded = loadProgrammeItems(s, number);
    if (!loaded) return;
    std::vector<ProgrammeItem> items = std::move(*loaded);
    const console::ScopedScreen saved(con);
    Rows rows;
    // The table starts from the first item, whatever position an earlier rebuild would have kept.
    rows.rebuild(items.size());
    rows.table.goTop();
    console::Browse browse(con, rows.table, 8, 1, 33, 98);
    browse
        .column(QStringLiteral("Código    Frm Descripción                                Uni  "
                               "Programado   Producido       Saldo #"),
                [&items](const core::WorkTable::Record& r) -> QString {
                    const ProgrammeItem& i = items[static_cast<std::size_t>(r.number(kIndex))];
                    return i.code.leftJustified(9) + u' ' + i.formula.leftJustified(3) + u' ' +
                           i.name.left(42).leftJustified(42) + u' ' + i.unit.leftJustified(3) +
                           u' ' + pictured("@E 999,999,999", double(i.quantity)) + u' ' +
                           pictured("@E 999,999,999", double(i.produced)) + u' ' +
                           pictured("@E 999,999,999", double(i.quantity - i.produced)) +
                           (i.marked ? QStringLiteral("◄") : QStringLiteral(" "));
                })
        .colors(QStringLiteral("+g/n,+w/r"));
    auto reload = [&] {
        // If the reload fails the old items stay, and the rebuild keeps the cursor within the new
        // count.
        if (auto fresh = loadProgrammeItems(s, number)) items = std::move(*fresh);
        rows.rebuild(items.size());
    };
    auto redraw = [&] {
        con.clear(3, 0, con.rows() - 1, con.cols() - 1);
        con.write(4, 2, QStringLiteral("Programa Nº:"));
        con.write(4, 17, QString::number(number));
        console::DISPLINEA(con, 34, 0, 99);
        con.writeOnFrame(34, 2, QStringLiteral("[↑↓]"), con.standard());
        console::MSG(con, QStringLiteral("[ENTER]Editar  [INS]Agregar  [DEL]Eliminar  [Espacio]Marcar"
                                         "  [F6]Fórmula  [F7]Stock  [F8]Insumos"));
        // Each redraw also rebuilds the rows, so the table always matches the size of the items
        // vector.
        rows.rebuild(items.size());
        browse.refreshAll();
    };
    redraw();
    for (;;) {
        const int k = con.inkey();
        if (browse.handleKey(k)) continue;
        const int i = rows.index(items.size());
        // With no current row the item is null, and the keys that act on an item do nothing.
        ProgrammeItem* item = i >= 0 ? &items[static_cast<std::size_t>(i)] : nullptr;
        switch (k) {
        case console::key::Esc:
            return;
        case console::key::F6:
            if (item) {
                common::openScreen(con, s, entries::ORVAN_FORMULAS, item->code,
                                   item->formula.leftJustified(3), false);
                redraw();
            }
            break;
        case console::key::F7:
            if (item) showStock(con, s, QStringLiteral("P"), item->code, item->formula);
            break;
        case console::key::F8: {
            static const QStringList scopes{
                QStringLiteral(" Insumos item actual       "), QStringLiteral(" Insumos todos los items   "),
                QStringLiteral(" Insumos items marcados    "), QStringLiteral(" Insumos items no marcados ")};
            static const QStringList bases{QStringLiteral(" Programado "),
                                           QStringLiteral(" Producido  "), QStringLiteral(" Saldo      ")};
            static const QStringList kinds{QStringLiteral(" Insumos y Actividades "),
                                           QStringLiteral(" Solo insumos          "),
                                           QStringLiteral(" Solo actividades      ")};
            // Esc on the first menu leaves F8, while Esc on the second or third goes back to the
            // first; each 1-based choice becomes a 0-based enum value, so the caption order must
            // match the enum order.
            for (;;) {
                const int scope = menu(con, 10, 30, scopes);
                if (scope <= 0) break;
                const int basis = menu(con, 12, 60, bases);
                if (basis <= 0) continue;
                const int kind = menu(con, 14, 60, kinds);
                if (kind <= 0) continue;
                // The current index is passed even when it is -1, meaning no current row.
                BROWS_CONSUMO(con, s, items, i, static_cast<ItemScope>(scope - 1),
                              static_cast<QuantityBasis>(basis - 1),
                              static_cast<ElementKind>(kind - 1));
            }
            redraw();
            break;
        }
        case console::key::Space:
            // The mark is stored on the server first and flipped locally only when that succeeds.
            if (editable && item && markProgrammeItem(s, item->row, !item->marked)) {
                item->marked = !item->marked;
                browse.refreshCurrent();
            }
            break;
        case console::key::Del:
            // After a deletion the items are reloaded and the cursor goes to the top, because the
            // old position may no longer exist.
            if (editable && item && deleteProgrammeItem(s, item->row)) {
                reload();
                rows.table.goTop();
                redraw();
                browse.goTop();
            }
            break;
        case console::key::Ins:
        case console::key::Enter:
            // Ins works with no current row and Enter needs one; both need the browse to be
            // editable.
            if (editable && (k == console::key::Ins || item)) {
                if (EDIT_ITEM(con, s, number, k == console::key::Ins ? nullptr : item)) reload();
                redraw();
            }
            break;
        default:
            break;
        }
    }
}

} // namespace programme

void ORVAN_PROGRAMAS(console::Console& con, common::Session& s) {
    const console::ScopedScreen saved(con);
    std::vector<Programme> programmes;
    Rows rows;
    // A failed load keeps the list already shown; a successful one replaces it and puts the cursor
    // on the first row.
    auto load = [&](const ProgrammeQuery& q) {
        console::MSG(con, QStringLiteral(
                              "Recuperando ultimos cien programas de producción desde el servidor..."));
        if (auto list = loadProgrammes(s, q)) {
            programmes = std::move(*list);
            rows.table.zap();
            rows.rebuild(programmes.size());
            rows.table.goTop();
        }
    };
    con.clear(2, 0, con.rows() - 1, con.cols() - 1);
    load({});
    console::Browse browse(con, rows.table, 4, 1, 32, 98);
    browse
        .column(QStringLiteral("Programa F.Emisión  Descripción              Usuario         "
                               "F.Inicio   F.Final    Estado"),
                [&programmes](const core::WorkTable::Record& r) -> QString {
                    return listLine(programmes[static_cast<std::size_t>(r.number(kIndex))]);
                })
        .colors(QStringLiteral("w/b,+w/bg"));
    auto redraw = [&] {
        con.clear(2, 0, con.rows() - 1, con.cols() - 1);
        con.write(2, 38, QStringLiteral("Programas de Producción"));
        console::MSG(con, QStringLiteral(
                              "[↑][↓]  [Enter] Editar    [INS] Agregar   [Espacio] Opciones"));
        browse.refreshAll();
    };
    redraw();
    for (;;) {
        const int k = con.inkey();
        if (browse.handleKey(k)) continue;
        const int i = rows.index(programmes.size());
        switch (k) {
        case console::key::Esc:
            return;
        case console::key::Ins: {
            if (!common::SISTEMA_PERMITE(s, perm::acc_add_programas_produccion)) break;
            // A new programme starts from an empty header; only a saved one, with a number above
            // 0, opens its items for editing.
            const int number = programme::EDIT_PROGRAMA(con, s, Programme{}, true);
            if (number > 0) {
                programme::BROWS_ITEM(con, s, number, true);
                // Only the new programme is fetched and placed at the front, instead of reloading
                // the whole list.
                if (auto list = loadProgrammes(s, {1, number, false}); list && !list->empty())
                    programmes.insert(programmes.begin(), list->front());
                rows.rebuild(programmes.size());
            }
            rows.table.goTop();
            redraw();
            browse.goTop();
            break;
        }
        case console::key::Enter: {
            // An empty list has no current row, so Enter does nothing.
            if (i < 0) break;
            Programme& p = programmes[static_cast<std::size_t>(i)];
            bool escaped = false;
            // The items can be edited only when the header was written, which means the user had
            // permission and saved it.
            const int written = programme::EDIT_PROGRAMA(con, s, p, false, &escaped);
            if (!escaped) {
                programme::BROWS_ITEM(con, s, p.number, written > 0);
                // Only this programme is fetched again, and its entry is replaced in place.
                if (auto list = loadProgrammes(s, {1, p.number, false}); list && !list->empty())
                    p = list->front();
            }
            redraw();
            break;
        }
        case console::key::Space: {
            const int entry = menu(con, 18, 38,
                                   {QStringLiteral(" Ultimos cien programas    "),
                                    QStringLiteral(" Ver ultimos programas     "),
                                    QStringLiteral(" Localizar Nº de programa  "),
                                    QStringLiteral(" Ver Lista solo pendientes ")});
            // The four menu entries are numbered from 1; any other result, such as Esc, changes
            // nothing but still redraws and goes to the top.
            if (entry == 1) {
                load({});
            } else if (entry == 2) {
                if (const auto n = askNumber(con, QStringLiteral("Programas:  Listar los ultimos"), 100))
                    load({*n, 0, false});
            } else if (entry == 3) {
                // The start of 0 cannot pass the number check, so a programme number must be typed
                // before the list is searched.
                if (const auto n = askNumber(con, QStringLiteral("Nº de programa a localizar"), 0))
                    load({100, *n, false});
            } else if (entry == 4) {
                load({0, 0, true});
            }
            redraw();
            browse.goTop();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace production
