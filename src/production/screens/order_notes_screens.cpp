// The note list, its options and the header form.
#include "production/screens/order_notes_screens.h"

#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/console/browse.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/window/dialogs.h"

namespace production {

using console::attr;
using console::Form;

namespace {

// Writes text made of pieces (a string builder) on the screen.
void put(console::Console& con, int row, int col, const QString& text) {
    con.write(row, col, text);
}

// Name of the work-table field that holds each row's position in NoteList::notes; the browse and
// current() use it to get from a table record back to its header.
const QString kIndex = QStringLiteral("IDX");

// The list's rows: the notes, newest first.
struct NoteList {
    // The headers themselves. Table records point into this vector by position, so after any
    // change to its order or size, rebuild() must run before the table is read again.
    std::vector<NoteHeader> notes;
    // One record per note: the note number (8 wide) and its index in notes (6 wide).
    core::WorkTable table{{core::WorkTable::Field::numeric(QStringLiteral("N_PEDIDO"), 8),
                           core::WorkTable::Field::numeric(kIndex, 6)}};

    // Sorts notes by number, highest first, then refills the table from scratch so each record's
    // IDX matches the sorted position. Notes 5, 9, 7 become 9, 7, 5 with IDX 0, 1, 2. The sort is
    // stable, so equal numbers keep their loaded order, and the table is left on its first record.
    void rebuild() {
        std::stable_sort(notes.begin(), notes.end(),
                         [](const NoteHeader& a, const NoteHeader& b) { return a.number > b.number; });
        table.zap();
        for (std::size_t i = 0; i < notes.size(); ++i)
            table.append({{QStringLiteral("N_PEDIDO"), notes[i].number},
                          {kIndex, static_cast<int>(i)}});
        table.goTop();
    }
    // The header under the table's cursor, or null at end of table or with no notes. The pointer
    // stays good only until notes is resized or rebuilt.
    NoteHeader* current() {
        if (table.eof() || notes.empty()) return nullptr;
        return &notes[static_cast<std::size_t>(table.number(kIndex))];
    }
};

// One browse line in fixed columns that match the heading in ORVAN_PEDIDOS. The number is
// right-aligned in 8 and the customer name is cut and padded to 30. The purchase order is padded
// to 12 and the user to 15; these two are padded but not cut. Then come the state name and " *"
// when the formulas are confirmed.
QString listLine(const NoteHeader& h) {
    return QString::number(h.number).rightJustified(8) + QStringLiteral("  ") +
           h.customerName.left(30).leftJustified(30) + QStringLiteral("  ") +
           h.purchaseOrder.leftJustified(12) + QStringLiteral("  ") + h.user.leftJustified(15) +
           QStringLiteral("  ") + noteStateName(h.state) +
           (h.formulasConfirmed ? QStringLiteral(" *") : QString());
}

// Replaces the list with the notes the query returns. The status message names a count only for
// the Last, UpTo and Customer filters: q.limit for Last, 100 for the other two. When CARGA_PEDIDOS
// gives nothing, false is returned and the list keeps its old notes; otherwise the list is
// re-sorted and its cursor goes to the top.
bool load(console::Console& con, common::Session& s, NoteList& list, const NoteQuery& q) {
    const bool limited = q.filter == NoteFilter::Last || q.filter == NoteFilter::UpTo ||
                         q.filter == NoteFilter::Customer;
    const int limit = q.filter == NoteFilter::Last ? q.limit : 100;
    console::MSG(con, QStringLiteral("Recuperando") +
                          (limited ? QStringLiteral(" ultimos ") + QString::number(limit)
                                   : QString()) +
                          QStringLiteral(" pedidos desde el servidor..."));
    std::optional<std::vector<NoteHeader>> notes = CARGA_PEDIDOS(s, q);
    if (!notes) return false;
    list.notes = std::move(*notes);
    list.rebuild();
    return true;
}

// A number typed in a one-field form; nothing after Esc.
std::optional<int> askNumber(console::Console& con, const QString& label, int start, int minimum) {
    // The screen under the box comes back when this returns, on every path.
    const console::ScopedScreen saved(con);
    console::BOX(con, 14, 30, 16, 70, attr("+w/b"));
    Form f(con);
    // The check keeps the form open until the number reaches minimum; the picture allows at most
    // six digits.
    f.number(QStringLiteral("N"), 15, 32, label, start, QStringLiteral("999999"))
        .check([minimum](Form& form) { return form.number(QStringLiteral("N")) >= minimum; });
    f.draw();
    if (!f.run() || f.escaped()) return std::nullopt;
    return static_cast<int>(f.number(QStringLiteral("N")));
}

// Turns a listOptions choice (counting from 1) into a query, asking for whatever the choice needs.
// It returns nothing when the user leaves a prompt with Esc or when the choice has no case here,
// which includes 0 and 12.
std::optional<NoteQuery> askFilter(console::Console& con, common::Session& s, int entry) {
    NoteQuery q;
    switch (entry) {
    case 1:
        return q;
    // Only the limit is set; the filter stays whatever NoteQuery starts with.
    case 2: {
        const auto n = askNumber(con, QStringLiteral("Pedidos:  Listar los ultimos"), 100, 1);
        if (!n) return std::nullopt;
        q.limit = *n;
        return q;
    }
    case 3: {
        const auto n = askNumber(con, QStringLiteral("Nº de pedido a localizar"), 0, 1);
        if (!n) return std::nullopt;
        q.filter = NoteFilter::UpTo;
        q.number = *n;
        return q;
    }
    // The RUT is checked and stored trimmed and right-aligned to 10 characters, so "12345-6" gets
    // three leading spaces. afterCheck writes that form back into the field, and the branch check
    // pairs it with the typed branch.
    case 4: {
        const console::ScopedScreen saved(con);
        console::BOX(con, 14, 30, 17, 70, attr("+w/b"));
        Form f(con);
        f.text(QStringLiteral("RUT"), 15, 32, QStringLiteral("Cliente:"), QString(10, u' '))
            .afterCheck([](Form& form) {
                form.field(QStringLiteral("RUT"))
                    .setText(form.text(QStringLiteral("RUT")).trimmed().rightJustified(10));
            })
            .check([&s](Form& form) {
                return common::EXISTE_RUT(s, form.text(QStringLiteral("RUT")).trimmed().rightJustified(10),
                                          false, true)
                    .found();
            });
        f.text(QStringLiteral("SUC"), 16, 32, QStringLiteral("Sucursal:"), QStringLiteral(" "),
               QStringLiteral("X"))
            .check([&s](Form& form) {
                return common::EXISTE_CLIENTE(
                           s, form.text(QStringLiteral("RUT")).trimmed().rightJustified(10),
                           form.text(QStringLiteral("SUC")).trimmed(), false, true)
                    .found();
            });
        f.draw();
        if (!f.run() || f.escaped()) return std::nullopt;
        q.filter = NoteFilter::Customer;
        q.rut = f.text(QStringLiteral("RUT")).trimmed().rightJustified(10);
        q.branch = f.text(QStringLiteral("SUC")).trimmed();
        return q;
    }
    // The product must be non-empty and exist before the scope menu opens. In that menu, 0 (Esc)
    // cancels, 1 searches all notes and 2 only pending ones.
    case 5: {
        const console::ScopedScreen saved(con);
        console::BOX(con, 14, 30, 16, 70, attr("+w/b"));
        Form f(con);
        f.text(QStringLiteral("PROD"), 15, 32, QStringLiteral("Producto:"), QString(9, u' '),
               QStringLiteral("@!"))
            .check([&s](Form& form) {
                const QString code = form.text(QStringLiteral("PROD")).trimmed();
                return !code.isEmpty() && common::EXISTE_PRODUCTO(s, code, false, true).found();
            });
        f.draw();
        if (!f.run() || f.escaped()) return std::nullopt;
        console::BOX(con, 18, 38, 21, 75, attr("+w/b"));
        const int which = console::LightBarMenu::column(
                              19, 39,
                              {QStringLiteral(" Buscar en todos los pedidos       "),
                               QStringLiteral(" Buscar solo en pedidos pendientes ")})
                              .run(con);
        if (which == 0) return std::nullopt;
        q.filter = which == 1 ? NoteFilter::Product : NoteFilter::ProductPending;
        q.product = f.text(QStringLiteral("PROD")).trimmed();
        return q;
    }
    case 6:
        q.filter = NoteFilter::PendingDates;
        return q;
    case 7:
        q.filter = NoteFilter::PendingItems;
        return q;
    case 8:
        q.filter = NoteFilter::Suspended;
        return q;
    case 9:
        q.filter = NoteFilter::FulfilRequests;
        return q;
    // In this menu, 1 means sales asks to renegotiate the date, 2 means production does, and 0
    // cancels.
    case 10: {
        const console::ScopedScreen saved(con);
        console::BOX(con, 18, 38, 21, 78, attr("+w/b"));
        const int which = console::LightBarMenu::column(
                              19, 39,
                              {QStringLiteral(" Ventas solicita renegociar fecha     "),
                               QStringLiteral(" Producción solicita renegociar fecha ")})
                              .run(con);
        if (which == 0) return std::nullopt;
        q.filter = which == 1 ? NoteFilter::SalesRenegotiation : NoteFilter::ProductionRenegotiation;
        return q;
    }
    case 11:
        q.filter = NoteFilter::PendingChanges;
        return q;
    default:
        return std::nullopt;
    }
}

// Shows the twelve options and returns the chosen position counting from 1; callers treat 0 or
// less as nothing chosen. The order of captions must stay in step with the case numbers in
// askFilter and with the check for 12 in ORVAN_PEDIDOS.
int listOptions(console::Console& con) {
    const console::ScopedScreen saved(con);
    console::BOX(con, 18, 38, 34, 63, attr("+w/b"));
    const QStringList captions{
        QStringLiteral(" <Ultimos cien pedidos> "), QStringLiteral(" Listar ultimos pedidos "),
        QStringLiteral(" Localizar Nº de pedido "), QStringLiteral(" Especificar un cliente "),
        QStringLiteral(" Especificar un producto"), QStringLiteral(" Con Fechas pendientes  "),
        QStringLiteral(" Con Pedidos pendientes "), QStringLiteral(" Con Pedidos suspendidos"),
        QStringLiteral(" Con solicitud cumplido "), QStringLiteral(" Con solicitud de fechas"),
        QStringLiteral(" Con cambios pendientes "), QStringLiteral(" Ver Programa producción")};
    return console::LightBarMenu::column(19, 39, captions, {3, 5, 11}, 38, 63).run(con);
}

// The priority picker: the letter chosen, or nothing after Esc.
std::optional<QString> pickPriority(console::Console& con, const QString& current) {
    const QStringList letters{QStringLiteral("U"), QStringLiteral("A"), QStringLiteral("M"),
                              QStringLiteral("B")};
    QStringList names;
    for (const QString& l : letters)
        names << NOMBREPRIORIDAD(l);
    const console::ScopedScreen saved(con);
    console::BOX(con, 4, 53, 9, 61, attr("+w/b"));
    console::PickList list(con, 5, 54, 8, 60);
    list.lines(names);
    // Starts on the current letter's row: "M" is at index 2, so row 3. A letter not in the list
    // gives indexOf -1, hence row 1.
    const int chosen = list.run(std::max(1, static_cast<int>(letters.indexOf(current.trimmed())) + 1));
    if (chosen <= 0) return std::nullopt;
    return letters[chosen - 1];
}

} // namespace

// Draws the header form and, for a new note or one whose state is "1", lets it be edited and
// saved. A note in any other state is only drawn, and false comes back with escaped still false;
// ORVAN_PEDIDOS reads that as "open the items read-only". escaped is set only when the user leaves
// the form, so a failed save can be told apart from Esc.
bool EDIT_PEDIDO(console::Console& con, common::Session& s, NoteHeader& header, bool isNew,
                 bool* escaped) {
    const bool editable = isNew || header.state == QLatin1String("1");
    if (escaped) *escaped = false;
    con.clear(3, 0, con.rows() - 1, con.cols() - 1);
    console::BOX(con, 3, 5, 33, 94, con.standard());
    console::MSG(con, QStringLiteral("[↑][↓]  [Enter] Editar    [INS] Agregar"));
    if (isNew) header.date = s.clock().now().date();
    Form f(con);
    // Number and customer order are shown only; the form never lets them be typed, and a new note
    // shows 0 as customer order.
    f.number(QStringLiteral("NUMERO"), 4, 7, QStringLiteral("Nº pedido       :"), header.number,
             QStringLiteral("99999999"))
        .active(false);
    f.date(QStringLiteral("FECHA"), 5, 7, QStringLiteral("Fecha pedido    :"), header.date)
        .active(editable)
        .check([](Form& form) { return form.date(QStringLiteral("FECHA")).isValid(); });
    f.text(QStringLiteral("OCOMPRA"), 6, 7, QStringLiteral("Orden de compra :"),
           header.purchaseOrder.leftJustified(12))
        .active(editable);
    f.text(QStringLiteral("PRIORIDAD"), 6, 42, QStringLiteral("Prioridad:"),
           header.priority.leftJustified(1), QStringLiteral("!"))
        .active(editable)
        .onEnter([&con](Form& form) {
            // Enter opens the picker instead of typing. Esc in the picker is passed to the form as
            // an Esc key; a choice is written into the field, followed by an Enter key so the form
            // accepts it as if typed.
            const auto letter = pickPriority(con, form.text(QStringLiteral("PRIORIDAD")));
            if (!letter) {
                con.keyboard().push(console::key::Esc);
                return;
            }
            form.field(QStringLiteral("PRIORIDAD")).setText(*letter);
            con.keyboard().push(console::key::Enter);
        })
        .check([](Form& form) {
            // QString::contains is true for an empty string, so the emptiness test is what rejects
            // a blank priority.
            return QStringLiteral("UAMB").contains(form.text(QStringLiteral("PRIORIDAD")).trimmed()) &&
                   !form.text(QStringLiteral("PRIORIDAD")).trimmed().isEmpty();
        });
    f.number(QStringLiteral("PEDCLI"), 6, 58, QStringLiteral("Nº Pedido Cliente :"),
             isNew ? 0 : header.customerOrder, QStringLiteral("99999999"))
        .active(false);
    f.text(QStringLiteral("RUT"), 7, 7, QStringLiteral("R.U.T. Cliente  :"),
           header.rut.trimmed().rightJustified(10))
        .active(editable)
        .afterCheck([](Form& form) {
            // Puts the RUT back in the same 10-wide right-aligned form the check and the save use.
            form.field(QStringLiteral("RUT"))
                .setText(form.text(QStringLiteral("RUT")).trimmed().rightJustified(10));
        })
        .check([&s](Form& form) {
            return common::EXISTE_RUT(s, form.text(QStringLiteral("RUT")).trimmed().rightJustified(10),
                                      false, true)
                .found();
        });
    f.text(QStringLiteral("SUCURSAL"), 7, 38, QStringLiteral("Sucursal:"),
           header.branch.leftJustified(1), QStringLiteral("X"))
        .active(editable)
        .check([&s, &con](Form& form) {
            // Uses the RUT as normalised above. On success the customer name is written beside the
            // field, padded to 30 so a longer previous name is fully overwritten.
            const QString rut = form.text(QStringLiteral("RUT")).trimmed().rightJustified(10);
            const QString branch = form.text(QStringLiteral("SUCURSAL")).trimmed();
            if (!common::EXISTE_CLIENTE(s, rut, branch, false, true).found()) return false;
            put(con, 7, 50, common::NOMBRE_CLIENTE(s, rut, branch).left(30).leftJustified(30));
            return true;
        });
    if (!header.customerName.isEmpty()) put(con, 7, 50, header.customerName.left(30));
    f.draw();
    if (!editable) return false;
    if (!f.run() || f.escaped()) {
        if (escaped) *escaped = true;
        return false;
    }
    // Fields are copied back only after the form was accepted, in the same normalised forms the
    // checks used.
    header.date = f.date(QStringLiteral("FECHA"));
    header.purchaseOrder = f.text(QStringLiteral("OCOMPRA")).trimmed();
    header.priority = f.text(QStringLiteral("PRIORIDAD")).trimmed();
    header.rut = f.text(QStringLiteral("RUT")).trimmed().rightJustified(10);
    header.branch = f.text(QStringLiteral("SUCURSAL")).trimmed();
    if (!saveNoteHeader(s, header, isNew)) return false;
    // The name is looked up again so the list line shows the customer just saved.
    header.customerName = common::NOMBRE_CLIENTE(s, header.rut, header.branch);
    return true;
}

// Writes the note's history to a new .htm file in the session's temp folder and opens it in the
// HTML viewer. A missing history and a failed write get the same message.
void VERHISTORIAL(console::Console& con, common::Session& s, int note) {
    const std::optional<QString> history = noteHistory(s, note);
    const QString file = console::NOMARCH(s.clock(), QStringLiteral(".htm"), s.tempFolder());
    if (!history || !common::WRITEFILE(file, *history)) {
        console::MSGBOX2(con, QStringLiteral("No se puede ver historial"));
        return;
    }
    window::VERLISTADOHTML(QStringLiteral("Historial N° pedido ") + QString::number(note), file);
}

// The note list screen. It loads notes with a default query, shows them newest first through a
// browse over NoteList's table, and loops on keys until Esc. The screen as it was before comes
// back on return.
void ORVAN_PEDIDOS(console::Console& con, common::Session& s) {
    const console::ScopedScreen saved(con);
    NoteList list;
    con.clear(2, 0, con.rows() - 1, con.cols() - 1);
    load(con, s, list, NoteQuery{});
    console::Browse browse(con, list.table, 4, 0, 32, 99);
    browse
        .column(QStringLiteral("NºPedido  Cliente                         Orden Compra  Usuario          Estado"),
                [&list](const core::WorkTable::Record& r) -> QString {
                    return listLine(list.notes[static_cast<std::size_t>(r.number(kIndex))]);
                })
        .colors(QStringLiteral("w/b,+w/bg"));
    const QString legend = QStringLiteral(
        "[↑][↓]    [Enter] Editar     [INS] Agregar    [Espacio] Opciones    [F2]Historial");
    // Clears from row 2, redraws title and legend and repaints every browse row; used after each
    // action that covered the screen.
    auto redraw = [&] {
        con.clear(2, 0, con.rows() - 1, con.cols() - 1);
        put(con, 2, 42, QStringLiteral("Notas de pedidos"));
        console::MSG(con, legend);
        browse.refreshAll();
    };
    redraw();
    for (;;) {
        const int k = con.inkey();
        // Movement keys go to the browse first; only keys it does not take reach the switch below.
        if (browse.handleKey(k)) continue;
        if (k == console::key::Esc) return;
        NoteHeader* current = list.current();
        switch (k) {
        case console::key::Ins: {
            if (!common::SISTEMA_PERMITE(s, perm::acc_add_notas_pedidos)) break;
            NoteHeader h;
            if (EDIT_PEDIDO(con, s, h, true)) {
                BROWS_ITEM(con, s, h.number, true);
                // The note's state may have changed in the item options.
                if (std::optional<NoteHeader> fresh = loadNoteHeader(s, h.number)) h = *fresh;
                // The new header is appended and the list re-sorted, which puts it first when its
                // number is the highest; goTop below then shows that row.
                list.notes.push_back(h);
                list.rebuild();
            }
            redraw();
            browse.goTop();
            break;
        }
        case console::key::Enter: {
            if (!current) break;
            // Only state "1" notes are edited, and that needs the add permission; notes in other
            // states open without it, read-only.
            const bool editable = current->state == QLatin1String("1");
            if (editable && !common::SISTEMA_PERMITE(s, perm::acc_add_notas_pedidos)) break;
            NoteHeader h = *current;
            bool escaped = false;
            const bool written = EDIT_PEDIDO(con, s, h, false, &escaped);
            // current still points into notes here, because nothing has resized the vector.
            if (written) *current = h;
            // Items open after a save (editable) or for a read-only note (not editable). They stay
            // closed after Esc or a failed save.
            if (!escaped && (written || !editable)) BROWS_ITEM(con, s, h.number, written);
            // The note's state may have changed in the item options.
            if (std::optional<NoteHeader> fresh = loadNoteHeader(s, h.number)) *current = *fresh;
            redraw();
            break;
        }
        case console::key::F2:
            if (current) VERHISTORIAL(con, s, current->number);
            break;
        case console::key::Space: {
            const int entry = listOptions(con);
            // Entry 12 opens the production program instead of filtering. Other entries replace
            // the list only when askFilter yields a query.
            if (entry == 12) {
                common::openScreen(con, s, entries::VERPRGPRODUC);
            } else if (entry > 0) {
                if (const std::optional<NoteQuery> q = askFilter(con, s, entry)) load(con, s, list, *q);
            }
            redraw();
            break;
        }
        default:
            break;
        }
    }
}

} // namespace production
