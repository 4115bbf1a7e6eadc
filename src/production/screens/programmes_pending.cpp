// The pending order-note items, their orders and marks, and the programme built from the marked.
#include "production/screens/order_notes_screens.h"
#include "production/screens/programmes_screens.h"
#include "production/screens/programmes_format.h"

#include "common/console/browse.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/core/work_table.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"

namespace production {

using console::attr;
using console::Form;

namespace {

using programme::dateText;
using programme::pictured;
// The work table holds only this index field, whose values point into the items vector, so a new
// sort order only rebuilds the table and never moves the items or their marks.
const QString kIndex = programme::indexField();

// The column the "▼" stands over in each order.
int arrowColumn(PendingOrder o) {
    // The arrow goes on row 3, just above the browse header, and each column sits over that key's
    // title in the header text, so these numbers must follow any change to that header; a value
    // missing from the switch falls back to the description column.
    switch (o) {
    case PendingOrder::Description: return 28;
    case PendingOrder::DueDate: return 84;
    case PendingOrder::Programme: return 94;
    case PendingOrder::Marked: return 99;
    }
    return 28;
}

// The header of a new programme; nothing after Esc.
std::optional<ProgrammeHeader> askHeader(console::Console& con, common::Session& s) {
    // The saved screen comes back when the function returns, on Esc as well as after the form is
    // accepted.
    const console::ScopedScreen saved(con);
    console::MSG(con, QStringLiteral(
                          "Ingrese datos para generar orden de producción       [Escape] Cancela"));
    console::BOX(con, 10, 4, 18, 44, attr("+w/b"));
    con.write(10, 8, QStringLiteral("Generar Programa de producción"));
    const QDate today = s.clock().today();
    Form f(con);
    // The issue date is shown but cannot be edited, and it is not part of the result: the header
    // keeps only detail, start and end.
    f.date(QStringLiteral("EMISION"), 12, 6, QStringLiteral("Fecha Emisión:"), today).active(false);
    f.date(QStringLiteral("INICIO"), 13, 6, QStringLiteral("Fecha Inicio :"), today)
        .check([](Form& form) { return form.date(QStringLiteral("INICIO")).isValid(); });
    // The end date defaults to a week after today, and its check rejects any end before the start
    // while equal dates pass, so a start of 10/03 with an end of 09/03 is refused.
    f.date(QStringLiteral("FINAL"), 14, 6, QStringLiteral("Fecha Fin    :"), today.addDays(7))
        .check([](Form& form) {
            const QDate end = form.date(QStringLiteral("FINAL"));
            return end.isValid() && end >= form.date(QStringLiteral("INICIO"));
        });
    // Thirty blanks set the field width, and the check refuses a detail that is only blanks after
    // trimming.
    f.text(QStringLiteral("DETALLE"), 16, 6, QStringLiteral("Detalle:"), QString(30, u' '))
        .check([](Form& form) { return !form.text(QStringLiteral("DETALLE")).trimmed().isEmpty(); });
    f.draw();
    // A run that fails and an escape are handled alike: both give no header.
    if (!f.run() || f.escaped()) return std::nullopt;
    return ProgrammeHeader{f.text(QStringLiteral("DETALLE")).trimmed(),
                           f.date(QStringLiteral("INICIO")), f.date(QStringLiteral("FINAL"))};
}

} // namespace

void VERPRGPRODUC(console::Console& con, common::Session& s) {
    // When the load fails the screen is never drawn.
    std::optional<std::vector<PendingItem>> loaded = loadPendingItems(s);
    if (!loaded) return;
    std::vector<PendingItem> items = std::move(*loaded);
    const console::ScopedScreen saved(con);
    PendingOrder order = PendingOrder::DueDate;
    core::WorkTable table{{core::WorkTable::Field::numeric(kIndex, 6)}};
    // Each rebuild empties the table and appends indexes in the order pendingRows gives for the
    // current key; the items stay where they are, so marks survive a new sort.
    auto rebuild = [&] {
        table.zap();
        for (int i : pendingRows(items, order))
            table.append({{kIndex, i}});
        table.goTop();
    };
    rebuild();
    console::Browse browse(con, table, 4, 0, 32, 99);
    browse
        .column(QStringLiteral("NºPedido Producto  Frm Descripción                              "
                               "Uni   Pendiente Fecha      Nº Prog ◄"),
                [&items](const core::WorkTable::Record& r) -> QString {
                    // The index read from the row selects the item shown; the items vector keeps
                    // its size for the whole screen, so these indexes stay valid.
                    const PendingItem& p = items[static_cast<std::size_t>(r.number(kIndex))];
                    return QString::number(p.note).rightJustified(8) + u' ' +
                           p.code.leftJustified(9) + u' ' + p.formula.leftJustified(3) + u' ' +
                           p.name.left(40).leftJustified(40) + u' ' + p.unit.leftJustified(3) +
                           u' ' + pictured("@E 999,999,999", double(p.pending)) + u' ' +
                           dateText(p.due) + u' ' + pictured("@E 999,999", p.programme) +
                           (p.marked ? QStringLiteral("◄") : QStringLiteral(" "));
                })
        .colors(QStringLiteral("w/b,+w/bg"));
    // A null result means the table is empty or past its end, and every handler below checks for
    // it before using the item.
    auto current = [&]() -> PendingItem* {
        if (table.eof() || table.lastRec() == 0) return nullptr;
        return &items[static_cast<std::size_t>(table.number(kIndex))];
    };
    auto redraw = [&] {
        // Clearing from row 2 down also erases the arrow left by the previous sort key before the
        // new one is written.
        con.clear(2, 0, con.rows() - 1, con.cols() - 1);
        con.write(3, arrowColumn(order), QStringLiteral("▼"));
        console::MSG(con, QStringLiteral("[↑][↓] [Enter]Ver insumos   [Espacio]Marca/Desmarca   "
                                         "[F5]Orden   [F8]Crear programa   [Escape]Salir"));
        browse.refreshAll();
    };
    redraw();
    for (;;) {
        const int k = con.inkey();
        // Keys the browse uses for moving around are consumed here; only the others reach the
        // switch.
        if (browse.handleKey(k)) continue;
        PendingItem* item = current();
        switch (k) {
        case console::key::Esc:
            return;
        case console::key::Enter:
            // Viewing inputs needs either of two permissions, and the second is checked only when
            // the first fails.
            if (item && (common::SISTEMA_PERMITE(s, perm::acc_ver_ordenes_produccion, QString(),
                                                 false) ||
                         common::SISTEMA_PERMITE(s, perm::acc_ver_programas_produccion))) {
                // The inputs are worked out for the item's pending quantity.
                VERINSUMOS(con, s, item->code, item->formula, double(item->pending), false);
                redraw();
            }
            break;
        case console::key::Space:
            if (item) {
                // A mark changes only the local copy; nothing is stored until a programme is
                // created from the marked items.
                item->marked = !item->marked;
                browse.refreshCurrent();
            }
            break;
        case console::key::F5:
            con.tone(100, 1);
            // F5 steps through the sort keys, then rebuilds the rows in the new order and goes
            // back to the first row.
            order = nextPendingOrder(order);
            rebuild();
            redraw();
            browse.goTop();
            break;
        case console::key::F8: {
            if (!common::SISTEMA_PERMITE(s, perm::acc_add_programas_produccion)) break;
            std::vector<PendingItem> marked;
            // Copies of the marked items are sent, so the list's own marks stay in place if
            // creation is cancelled or fails.
            for (const PendingItem& p : items)
                if (p.marked) marked.push_back(p);
            if (marked.empty()) {
                console::MSGBOX2(con, QStringLiteral("No existen productos marcados"));
                break;
            }
            const std::optional<ProgrammeHeader> h = askHeader(con, s);
            if (!h || !console::CONFIRMA(con, QStringLiteral("Crear programa de producción"))) break;
            // The first attempt does not move items that are already programmed; a result numbered
            // 0 that lists such items leads to the retry below.
            std::optional<NewProgramme> made = createProgramme(s, *h, marked, false);
            if (made && made->number == 0 && !made->alreadyProgrammed.isEmpty()) {
                // Items already planned elsewhere move only when the user says so.
                s.ui().textViewer(QStringLiteral("Items ya programados:\n") +
                                  made->alreadyProgrammed.join(u'\n'));
                if (!console::CONFIRMA(con, QStringLiteral("Mover items ya programados")))
                    break;
                made = createProgramme(s, *h, marked, true);
            }
            // No result, or a number of 0, leaves every mark in place so the user can try again.
            if (!made || made->number == 0) break;
            // Instead of reloading from the server, each marked item is unmarked and given the new
            // programme number here, so the list shows the change at once.
            for (PendingItem& p : items)
                if (p.marked) {
                    p.marked = false;
                    p.programme = made->number;
                }
            console::MSGBOX2(con, QStringLiteral("Se ha creado programa de producción Nº ") +
                                      QString::number(made->number) + QStringLiteral(" con ") +
                                      QString::number(made->items) + QStringLiteral(" items"));
            // The rows are rebuilt because the programme column may have changed and the current
            // sort key can depend on it.
            rebuild();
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
