// The items of a note: the browse with its detail panel, the item form, the options and the
// requirement view.
#include "common/console/browse.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/core/text.h"
#include "common/core/work_table.h"
#include "common/screens/entries.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "production/screens/order_notes_screens.h"
#include "stock/screens/stock_panel.h"

namespace production {

using console::attr;
using console::Form;

namespace {

// Writes text made of pieces (a string builder) on the screen.
void put(console::Console& con, int row, int col, const QString& text) {
    con.write(row, col, text);
}
void put(console::Console& con, int row, int col, const QString& text, console::Attr colour) {
    con.write(row, col, text, colour);
}

// Name of the single numeric column of the work table. Each record holds the zero-based position
// of an item in note.items, so the browse moves over records and reads the item through this
// value.
const QString kIndex = QStringLiteral("IDX");

// The picture has no decimal part, unlike the item form's "@E 99,999,999.99", so the columns and
// panels that use this helper show quantities without decimals.
QString amount(double v) {
    return core::Picture::parse(QStringLiteral("@E 999,999,999")).formatNumber(v);
}
// An invalid date prints a blank mask ten characters wide, the same width as dd/MM/yyyy, so the
// columns after it stay aligned.
QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("  /  /    ");
}

// Pairs the open note with the work table the Browse runs on. The table has one record per item
// and nothing else, so it must be rebuilt whenever note.items grows, shrinks or is reordered.
struct Items {
    OpenNote note;
    core::WorkTable table{{core::WorkTable::Field::numeric(kIndex, 6)}};
    void rebuild() {
        // Remembers the current record before zap, using 1 when the table is at eof (for example
        // on the first build).
        const int at = table.eof() ? 1 : table.recNo();
        table.zap();
        // Records are appended in item order, so record n carries index n-1.
        for (std::size_t i = 0; i < note.items.size(); ++i)
            table.append({{kIndex, static_cast<int>(i)}});
        // Returns to the same record number, clamped to the new size. For example, if the user was
        // on record 5 and an item was deleted leaving 4, at becomes min(5,4)=4. With no items,
        // lastRec is below 1, so the target is 1; goTo then fails and goTop is used.
        if (!table.goTo(std::min(at, std::max(1, table.lastRec())))) table.goTop();
    }
    // Gives -1 for "no current item" (eof or an empty note). Every caller tests for a negative
    // value before indexing note.items.
    int index() const { return table.eof() || note.items.empty() ? -1 : static_cast<int>(table.number(kIndex)); }
};

// A single-field date form. The check rejects an invalid date and any date before earliest. Escape
// or a failed run returns nullopt, so the caller writes nothing.
std::optional<QDate> askDate(console::Console& con, int row, int col, const QDate& start,
                             const QDate& earliest) {
    Form f(con);
    f.date(QStringLiteral("FECHA"), row, col, QString(), start).check([earliest](Form& form) {
        const QDate d = form.date(QStringLiteral("FECHA"));
        return d.isValid() && d >= earliest;
    });
    f.draw();
    if (!f.run() || f.escaped()) return std::nullopt;
    return f.date(QStringLiteral("FECHA"));
}

// The change form of entry 4.
void changeForm(console::Console& con, common::Session& s, Items& items, int index) {
    // Takes a copy of the row. The labels and defaults below come from the item as it was when the
    // form opened.
    const NoteItemRow item = items.note.items[static_cast<std::size_t>(index)];
    const console::ScopedScreen saved(con);
    console::MSG(con, QStringLiteral("- Modificar pedido original -"), con.rows() - 2);
    console::MSG(con, QStringLiteral("Ingrese cambios en pedido de producto   [F1] Ayuda   [Escape] Cancela"));
    con.clear(28, 6, 32, 93);
    // The fields start from the pending change when there is one, so a second edit continues from
    // the requested values rather than from the original order.
    const QString product = item.change ? item.change->product : item.code;
    const QString formula = item.change ? item.change->formula : item.formula;
    const double quantity = item.change ? item.change->quantity : item.requested;
    // The current values go on rows 28, 30 and 32. The editable fields sit on rows 29, 31 and on
    // row 32 at column 50, so each old value stays visible next to its replacement.
    put(con, 28, 6, QStringLiteral("Producto actual es  : ") + item.code + u' ' + item.description.left(40));
    put(con, 30, 6, QStringLiteral("Formula actual es   : ") + item.formula);
    put(con, 32, 6, QStringLiteral("Cantidad actual es  : ") + amount(item.requested));
    Form f(con);
    f.text(QStringLiteral("PROD"), 29, 6, QStringLiteral("Cambiar producto por:"),
           product.leftJustified(9), QStringLiteral("@!"))
        .check([&s](Form& form) {
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            return !code.isEmpty() && common::EXISTE_PRODUCTO(s, code).found();
        });
    f.text(QStringLiteral("FORM"), 31, 6, QStringLiteral("Cambiar formula por :"),
           formula.leftJustified(3), QStringLiteral("@!"))
        .check([&s](Form& form) {
            // The formula is checked against the product typed in PROD, not the item's original
            // product. PRODUCTO_ACTIVO is only asked when a formula code was actually entered.
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            const QString frm = form.text(QStringLiteral("FORM")).trimmed();
            return common::EXISTE_FORMULA(s, code, frm, false, true).found() &&
                   (frm.isEmpty() || common::PRODUCTO_ACTIVO(s, code, frm, true));
        });
    f.number(QStringLiteral("CANT"), 32, 50, QStringLiteral("Cambiar cantidad por:"), quantity,
             QStringLiteral("@E 999,999,999"))
        .check([&](Form& form) {
            // The last field validates the whole triple through changeInputValid, with the item
            // index. This lets the service compare the change with the item it replaces.
            const ChangeInput in{form.text(QStringLiteral("PROD")), form.text(QStringLiteral("FORM")),
                                 form.number(QStringLiteral("CANT"))};
            return changeInputValid(s, items.note, index, in);
        });
    f.draw();
    // Escape leaves the note untouched. The change is recorded only after every field has passed
    // its check.
    if (!f.run() || f.escaped()) return;
    // The raw field texts are passed here, so they are not trimmed, while the checks above trimmed
    // their copies.
    requestChange(s, items.note, index,
                  {f.text(QStringLiteral("PROD")), f.text(QStringLiteral("FORM")),
                   f.number(QStringLiteral("CANT"))});
}

// The formula field of entry 9, with the pick list of the product's formulas.
void formulaField(console::Console& con, common::Session& s, Items& items, int index, int row) {
    const NoteItemRow item = items.note.items[static_cast<std::size_t>(index)];
    const console::ScopedScreen saved(con);
    console::MSG(con, QStringLiteral("Ingrese código de fórmula   [Escape] Cancela"));
    Form f(con);
    f.text(QStringLiteral("FORM"), row, 16, QString(), item.formula.leftJustified(3), QStringLiteral("@!"))
        .onEnter([&](Form& form) {
            const auto formulas = productFormulas(s, item.code);
            if (!formulas || formulas->empty()) return;
            QStringList lines;
            for (const auto& [code, name] : *formulas)
                lines << code.leftJustified(3) + u' ' +
                             (name.isEmpty() ? QStringLiteral("Sin descripción") : name.left(40));
            const console::ScopedScreen box(con);
            console::BOX(con, row + 1, 20, 34, 65, attr("+w/b"));
            console::MSG(con, QStringLiteral("[↑][↓]   [Enter] Selecciona formula   [Escape] Cancela"));
            console::PickList list(con, row + 2, 21, 33, 64);
            list.lines(lines);
            const int chosen = list.run();
            // The pick list is one-based and gives 0 or less when nothing is chosen. The chosen
            // code is written into the field, and an Enter is pushed so that the form accepts the
            // field and runs its check as if the user had pressed Enter.
            if (chosen > 0) {
                form.field(QStringLiteral("FORM"))
                    .setText((*formulas)[static_cast<std::size_t>(chosen - 1)].first.leftJustified(3));
                con.keyboard().push(console::key::Enter);
            }
        })
        .check([&](Form& form) {
            const QString frm = form.text(QStringLiteral("FORM")).trimmed();
            // The new formula must differ from the item's current one and must exist for the
            // item's product. Re-entering the same code is therefore rejected, not saved as a
            // no-op.
            return frm != item.formula && common::EXISTE_FORMULA(s, item.code, frm, false, true).found();
        });
    f.draw();
    if (!f.run() || f.escaped()) return;
    changeItemFormula(s, items.note, index, f.text(QStringLiteral("FORM")));
}

// The current-formula check after the formulas were confirmed.
void currentFormulaCheck(console::Console& con, common::Session& s, int note) {
    // Each mismatch gets its own red box and S/N question. The ScopedScreen inside the loop
    // restores the screen before the next one is drawn. Answering yes records the note's formula
    // as the product's current one.
    for (const FormulaMismatch& m : formulaMismatches(s, note)) {
        const console::ScopedScreen saved(con);
        con.tone(300, 1);
        const console::Attr red = attr("+w/r");
        console::BOX(con, 15, 10, 24, 90, red);
        con.clear(16, 11, 23, 89, red);
        put(con, 16, 12, QStringLiteral("Producto: ") + m.product + u' ' + m.productName, red);
        put(con, 17, 12, QStringLiteral("Fórmula: ") + m.formula + u' ' + m.formulaName, red);
        console::DISPLINEA(con, 18, 11, 89, red);
        put(con, 19, 12,
                  QStringLiteral("Vigente: ") +
                      (m.current.isEmpty() ? QStringLiteral("No hay registrada fórmula vigente")
                                           : m.current + u' ' + m.currentName),
                  red);
        console::DISPLINEA(con, 20, 11, 89, red);
        put(con, 21, 12, QStringLiteral("Desea registrar fórmula <") + m.formula +
                              QStringLiteral("> como la vigente?"), red);
        put(con, 22, 12, QStringLiteral("Si / No     (Pulse S o N)"), red);
        if (console::ESPERASN(con)) setCurrentFormula(s, m.product, m.formula);
    }
}

void assignmentList(console::Console& con, common::Session& s, const NoteItemRow& item) {
    const auto rows = itemAssignments(s, item);
    // A failed lookup returns quietly, while an empty result is reported to the user. The lookup
    // is expected to have reported its own failure.
    if (!rows) return;
    if (rows->empty()) {
        console::MSGBOX2(con, QStringLiteral("No se encuentran asignaciones para este pedido"));
        return;
    }
    QStringList lines;
    // Each line holds: transfer number right-aligned in 8, the date, the user cut and padded to
    // 20, then the quantity.
    for (const ItemAssignment& a : *rows)
        lines << QString::number(a.transfer).rightJustified(8) + QStringLiteral("  ") + dateText(a.date) +
                     QStringLiteral("  ") + a.user.left(20).leftJustified(20) + QStringLiteral("  ") +
                     amount(a.quantity);
    const console::ScopedScreen saved(con);
    console::BOX(con, 11, 24, 27, 80, attr("+w/b"));
    put(con, 12, 25, QStringLiteral("NºTransf.   Fecha     Usuario responsable      Asignado"));
    console::PickList list(con, 13, 25, 26, 79);
    list.lines(lines);
    list.run();
}

const QStringList& optionCaptions() {
    // Built once, on the first call, as a function-local static. Each caption is centred in 50
    // characters. The position in the list plus one is the entry number that runOption switches
    // on, so adding or reordering captions must keep the switch in step.
    static const QStringList captions = [] {
        const char* const texts[] = {
            "Enviar pedido a producción", "Asignar fecha comprometida por producción",
            "Enviar fechas comprometidas por producción", "Efectuar un cambio en item actual",
            "Eliminar cambios en item actual", "Enviar solicitud de cambios",
            "Confirmar cambios en el pedido", "Confirmar fórmulas de productos",
            "Modificar fórmula de producto", "Ventas Solicita 'Dar por cumplido'",
            "Ventas confirma 'Dar por cumplido'", "Ventas elimina solicitud 'Dar por cumplido'",
            "Producción Solicita 'Dar por cumplido'", "Producción confirma 'Dar por cumplido'",
            "Producción elimina solicitud 'Dar por cumplido'",
            "Solicitar asignar fecha renegociada", "Eliminar Solicitud fecha renegociada",
            "Aceptar solicitud fecha renegociada", "Enviar mensaje sobre fecha solicitada",
            "Enviar un mensaje sobre esta nota de pedido",
            "Ver transferencias asignadas a item actual",
            "Ver insumos de producción - Por niveles", "Ver insumos de producción - Resumido",
            "Generar orden de producción"};
        QStringList list;
        for (const char* t : texts)
            list << core::padCenter(QString::fromUtf8(t), 50);
        return list;
    }();
    return captions;
}

// Runs option entry on the current item; true when the browse closes.
bool runOption(console::Console& con, common::Session& s, Items& items, int entry, int row) {
    OpenNote& note = items.note;
    const int i = items.index();
    const bool hasItem = i >= 0;
    const QDate today = s.clock().now().date();
    // Without a current item, only the note-wide entries 1, 3, 6, 7, 8 and 20 run. Every other
    // entry indexes note.items with i and is refused here, so it never reads index -1.
    if (!hasItem && entry != 1 && entry != 3 && entry != 6 && entry != 7 && entry != 8 && entry != 20)
        return false;
    switch (entry) {
    case 1:
        // Sending closes the browse unless the service refused it.
        return sendNote(s, note) != Outcome::Refused;
    case 2:
        if (canSetProductionDate(s, note, i))
            if (const auto d = askDate(con, 31, 38, productionDateDefault(note.items[std::size_t(i)], today),
                                       note.header.date))
                setProductionDate(s, note, i, *d);
        return false;
    case 3:
        sendProductionDates(s, note);
        return false;
    case 4:
        if (canRequestChange(s, note, i)) changeForm(con, s, items, i);
        return false;
    case 5:
        deleteChange(s, note, i);
        return false;
    case 6:
        sendChanges(s, note);
        return false;
    case 7:
        // The browse closes only when the changes were fully applied. Any other outcome keeps the
        // user on the items.
        return applyChanges(s, note) == Outcome::Done;
    case 8:
        if (confirmFormulas(s, note) != Outcome::Done) return false;
        // The current-formula questions come only after a successful confirmation, and the browse
        // then always closes.
        currentFormulaCheck(con, s, note.header.number);
        return true;
    case 9:
        if (canChangeItemFormula(s, note, i)) formulaField(con, s, items, i, row);
        return false;
    case 10: case 11: case 12: case 13: case 14: case 15: {
        const Side side = entry <= 12 ? Side::Sales : Side::Production;
        // Entries 10–12 belong to Sales and 13–15 to Production. Within each triple, (entry-10)%3
        // picks the step. For example, entry 14 gives side Production and (14-10)%3 = 1, which is
        // Confirm. Entry 12 gives Sales and 2, which is Withdraw.
        const Fulfil step = (entry - 10) % 3 == 0 ? Fulfil::Ask
                            : (entry - 10) % 3 == 1 ? Fulfil::Confirm
                                                    : Fulfil::Withdraw;
        fulfilStep(s, note, i, side, step);
        return false;
    }
    case 16: case 17: case 18: case 19: {
        // Unlike 10–15, the side comes from the session, not from the entry chosen.
        const Side side = renegotiationSide(s);
        const Renegotiation step = entry == 16   ? Renegotiation::Ask
                                   : entry == 17 ? Renegotiation::Withdraw
                                   : entry == 18 ? Renegotiation::Accept
                                                 : Renegotiation::Message;
        // Only Ask needs a date. The other steps go straight to the service without asking one.
        if (step != Renegotiation::Ask) {
            renegotiate(s, note, i, side, step);
        } else if (canRenegotiate(s, note, i, side, step)) {
            if (const auto d = askDate(con, 32, 38, renegotiationDateDefault(note.items[std::size_t(i)], today),
                                       note.header.date))
                renegotiate(s, note, i, side, step, *d);
        }
        return false;
    }
    case 20:
        messageNote(s, note);
        return false;
    case 21:
        assignmentList(con, s, note.items[std::size_t(i)]);
        return false;
    case 22: case 23: {
        // Either of the two viewing rights is enough. Entry 23 shows the summarised requirement
        // list, and entry 22 shows it by levels.
        if (!common::SISTEMA_PERMITE(s, perm::acc_ver_ordenes_produccion, QString(), false) &&
            !common::SISTEMA_PERMITE(s, perm::acc_ver_programas_produccion))
            return false;
        const NoteItemRow& it = note.items[std::size_t(i)];
        VERINSUMOS(con, s, it.code, it.formula, it.pending(), entry == 23);
        return false;
    }
    case 24: {
        if (!common::SISTEMA_PERMITE(s, perm::acc_add_ordenes_produccion)) return false;
        const NoteItemRow& it = note.items[std::size_t(i)];
        // Opens the production-order screen pre-filled with the item's product, formula and
        // pending quantity.
        common::openScreen(con, s, entries::ORVAN_ORDENPRD, true, it.code, it.formula, it.pending());
        return false;
    }
    default:
        return false;
    }
}

} // namespace

// Paints the detail panel, rows 28–32 and columns 6–93, below the browse. It has four layouts.
// Renegotiation requests always go on rows 28–29. Dates and quantities follow unless an
// unsuspended change exists. A suspension overlays a red box and stops there. A change replaces
// the whole panel. Otherwise a fulfilment notice may replace it.
void DETALLE_ITEM(console::Console& con, const NoteItemRow& item) {
    const console::Attr panel = attr("n/w");
    const console::Attr value = attr("+b/w");
    con.clear(28, 6, 32, 93, panel);
    put(con, 28, 47, QStringLiteral("Detalle"), panel);
    if (item.salesRequest.isValid())
        put(con, 28, 6, QStringLiteral("Ventas solicita renegociar fecha de entrega => ") +
                             dateText(item.salesRequest), value);
    if (item.productionRequest.isValid())
        put(con, 29, 6, QStringLiteral("Producción solicita renegociar fecha de entrega => ") +
                             dateText(item.productionRequest), value);
    // When there is an unsuspended change, this block is skipped, because the change layout below
    // clears the panel and would overwrite it anyway.
    if (item.suspended || !item.change) {
        put(con, 30, 6, QStringLiteral("Fecha Solicitada por ventas  :") + dateText(item.salesDate), panel);
        put(con, 31, 6, QStringLiteral("Fecha Comprometida Producción:") + dateText(item.productionDate), panel);
        put(con, 32, 6, QStringLiteral("Fecha de Entrega Renegociada :") + dateText(item.renegotiatedDate), panel);
        put(con, 30, 50, QStringLiteral("Cantidad solicitada por ventas:") + amount(item.requested), panel);
        put(con, 31, 50, QStringLiteral("Cant. Entregada por producción:") + amount(item.delivered), panel);
        put(con, 32, 50, QStringLiteral("Saldo pendiente por producción:") + amount(item.pending()), panel);
    }
    if (item.suspended) {
        const console::Attr red = attr("+w/r");
        console::BOX(con, 29, 40, 31, 60, red);
        put(con, 30, 43, QStringLiteral("- SUSPENDIDO -"), red);
        return;
    }
    if (item.change) {
        const PendingChange& c = *item.change;
        // State "1" is shown as an entered change not yet sent. Any other state is shown as
        // requested but not yet confirmed by production.
        const bool entered = c.state == QLatin1String("1");
        auto flag = [](bool changed) {
            return changed ? QStringLiteral("HA CAMBIADO") : QStringLiteral("sin cambios");
        };
        con.clear(28, 6, 32, 93, panel);
        put(con, 28, 6, QStringLiteral("CAMBIO ") +
                             (entered ? QStringLiteral("INGRESADO:") : QStringLiteral("SOLICITADO:")), value);
        put(con, 29, 6, QStringLiteral("Cambiar producto por: ") + c.product + u' ' +
                             c.productName.left(38).leftJustified(38) + u' ' + flag(c.product != item.code), panel);
        put(con, 30, 6, QStringLiteral("Cambiar formula  por: ") + c.formula.leftJustified(3) + u' ' +
                             c.formulaName.left(38).leftJustified(38) + u' ' + flag(c.formula != item.formula), panel);
        put(con, 31, 6, QStringLiteral("Cambiar cantidad por: ") + amount(c.quantity) + u' ' +
                             flag(c.quantity != item.requested) +
                             (c.quantity == 0 ? QStringLiteral(" (Se desea anular este pedido)") : QString()), panel);
        put(con, 32, 6, QStringLiteral("=> ") +
                             (entered ? QStringLiteral("Cambios aún no enviados a producción")
                                      : QStringLiteral("Cambios aún no confirmados por producción")), value);
        return;
    }
    QString notice;
    if (item.state == QLatin1String("1")) notice = QStringLiteral("- Ventas solicita a producción dar por cumplida esta orden -");
    else if (item.state == QLatin1String("2")) notice = QStringLiteral("- Producción solicita a ventas dar por cumplida esta orden -");
    else if (item.state == QLatin1String("3")) notice = QStringLiteral("- Pedido forzado a dar por cumplido -");
    // States other than 1, 2 and 3 leave the panel as drawn above.
    if (notice.isEmpty()) return;
    con.clear(28, 6, 32, 93, panel);
    // State 3 is a forced fulfilment, so it gets no ATENCION heading. Only the two pending
    // requests do.
    if (item.state != QLatin1String("3")) put(con, 29, 45, QStringLiteral("ATENCION"), value);
    put(con, 30, 6, core::padCenter(notice, 88), value);
}

bool EDIT_ITEM(console::Console& con, common::Session& s, OpenNote& note, int index) {
    // A negative index adds a new item. Row stays 0 for a new item and is otherwise the item's
    // stored row, which both validation and saving receive.
    const bool isNew = index < 0;
    ItemInput in = newItemInput(s.clock().now().date());
    int row = 0;
    if (!isNew) {
        const NoteItemRow& it = note.items[static_cast<std::size_t>(index)];
        in = {it.code, it.formula, it.withFormula, it.requested, it.salesDate};
        row = it.row;
    }
    const console::ScopedScreen saved(con);
    console::BOX(con, 14, 28, 19, 98, con.standard());
    put(con, 14, 30, isNew ? QStringLiteral("<Nuevo>") : QStringLiteral("<Edición>"));
    // Kept outside the form because the formula field's onEnter sets it, and the final input has
    // to report it.
    bool withFormula = in.withFormula;
    Form f(con);
    f.text(QStringLiteral("PROD"), 15, 30, QStringLiteral("Producto :"), in.product.leftJustified(9),
           QStringLiteral("@!"))
        .check([&](Form& form) {
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            if (code.isEmpty() || !common::EXISTE_PRODUCTO(s, code, false, true).found()) return false;
            put(con, 15, 50, common::NOMBRE_PRODUCTO(s, code).left(48).leftJustified(48));
            return true;
        });
    f.text(QStringLiteral("FORM"), 16, 30, QStringLiteral("Fórmula  :"), in.formula.leftJustified(3),
           QStringLiteral("@!"))
        .onEnter([&](Form& form) {
            withFormula = console::CONFIRMA(con, QStringLiteral("Desea asignar una fórmula en particular"));
            // Answering No blanks the formula to three spaces, so a product without a chosen
            // formula is saved with an empty code.
            if (!withFormula) form.field(QStringLiteral("FORM")).setText(QStringLiteral("   "));
            return withFormula;
        })
        .check([&](Form& form) {
            const QString code = form.text(QStringLiteral("PROD")).trimmed();
            QString frm = form.text(QStringLiteral("FORM")).trimmed();
            if (!common::EXISTE_FORMULA(s, code, frm, false, true).found() ||
                !common::PRODUCTO_ACTIVO(s, code, frm, true))
                return false;
            const std::optional<QString> current = common::FORMULAVIGENTE(s, code);
            // When the product has a current formula different from the one typed, the user may
            // switch to it. The field text is replaced, so the saved input carries the current
            // formula.
            if (current && !current->isEmpty() && *current != frm &&
                console::CONFIRMA(con, QStringLiteral("Desea asignar la fórmula vigente"))) {
                frm = *current;
                form.field(QStringLiteral("FORM")).setText(frm.leftJustified(3));
            }
            put(con, 16, 50, common::NOMBRE_FORMULA(s, code, frm).left(40).leftJustified(40));
            return true;
        });
    f.number(QStringLiteral("CANT"), 17, 30, QStringLiteral("Cantidad :"), in.quantity,
             QStringLiteral("@E 99,999,999.99"))
        .onEnter([&](Form& form) {
            // The stock panel for the typed product is shown while the quantity is entered. The
            // screen under it is saved first and restored after the check.
            stock::GRABAPANTALLASTOCK(con);
            stock::VERSTK(con, s, QStringLiteral("P"), form.text(QStringLiteral("PROD")).trimmed());
        })
        .afterCheck([&](Form&) { stock::RECUPERAPANTALLASTOCK(con); })
        .check([](Form& form) { return form.number(QStringLiteral("CANT")) != 0; });
    // Builds the input from trimmed field texts. It is used both for the final validation and for
    // the save, so they always see the same values.
    auto input = [&](Form& form) {
        return ItemInput{form.text(QStringLiteral("PROD")).trimmed(), form.text(QStringLiteral("FORM")).trimmed(),
                         withFormula, form.number(QStringLiteral("CANT")), form.date(QStringLiteral("FECHA"))};
    };
    f.date(QStringLiteral("FECHA"), 18, 30, QStringLiteral("Fecha solicitada :"), in.salesDate)
        .check([&](Form& form) { return itemInputValid(s, note, input(form), row); });
    f.draw();
    const bool accepted = f.run() && !f.escaped();
    // Restored again after the run, so the stock panel does not stay on screen when the form ends
    // by Escape inside the quantity field.
    stock::RECUPERAPANTALLASTOCK(con);
    if (!accepted) return false;
    return saveNoteItem(s, note, row, input(f));
}

void BROWS_ITEM(console::Console& con, common::Session& s, int number, bool editable) {
    // A note that cannot be opened shows nothing, and the caller's screen is left as it was.
    std::optional<OpenNote> opened = openNote(s, number);
    if (!opened) return;
    const console::ScopedScreen saved(con);
    Items items;
    items.note = std::move(*opened);
    items.rebuild();
    items.table.goTop();
    con.clear(3, 0, con.rows() - 1, con.cols() - 1);
    console::Browse browse(con, items.table, 9, 6, 26, 93);
    browse
        .column(QStringLiteral("Código    Frm Descripción                                           Cantidad    F.Ventas"),
                [&items](const core::WorkTable::Record& r) -> QString {
                    // The column reads the item through the record's kIndex, so the table only
                    // needs rebuilding, not per-column data.
                    const NoteItemRow& i = items.note.items[static_cast<std::size_t>(r.number(kIndex))];
                    return i.code.leftJustified(9) + u' ' + i.formula.leftJustified(3) + u' ' +
                           i.description.left(50).leftJustified(50) + u' ' + amount(i.requested) +
                           QStringLiteral("  ") + dateText(i.salesDate);
                })
        .colors(QStringLiteral("+g/n,+w/r"))
        .onSettle([&](console::Browse&) {
            // Repaints the detail panel each time the cursor settles. With no current item, the
            // panel area is just cleared.
            const int i = items.index();
            if (i >= 0) DETALLE_ITEM(con, items.note.items[static_cast<std::size_t>(i)]);
            else con.clear(28, 6, 32, 93);
        });
    // Used after every action that may change note.items. It rebuilds the table (keeping the
    // record position as Items::rebuild allows) before the browse repaints.
    auto redraw = [&] {
        con.clear(3, 0, con.rows() - 1, con.cols() - 1);
        put(con, 4, 6, QStringLiteral("Nota de pedido Nº:"));
        put(con, 4, 26, QString::number(number));
        console::MSG(con, QStringLiteral("[↑][↓]  [ENTER] Editar    [INS] Agregar   [DEL] Eliminar   [F2] Historial   [Espacio] Opciones"));
        items.rebuild();
        browse.refreshAll();
    };
    redraw();
    for (;;) {
        const int k = con.inkey();
        // Navigation keys are consumed by the browse. Only keys it does not handle reach the
        // switch below.
        if (browse.handleKey(k)) continue;
        const int i = items.index();
        switch (k) {
        case console::key::Esc:
            return;
        case console::key::Del:
            // Delete, Insert and Enter do nothing on a read-only browse. F2 and the options menu
            // stay available.
            if (editable && i >= 0) {
                deleteNoteItem(s, items.note, i);
                redraw();
            }
            break;
        case console::key::Ins:
            if (editable) {
                EDIT_ITEM(con, s, items.note, -1);
                redraw();
            }
            break;
        case console::key::Enter:
            if (editable && i >= 0) {
                EDIT_ITEM(con, s, items.note, i);
                redraw();
            }
            break;
        case console::key::F2:
            VERHISTORIAL(con, s, number);
            break;
        case console::key::Space: {
            int entry = 0;
            {
                const console::ScopedScreen menu(con);
                console::BOX(con, 1, 25, 34, 76, attr("+w/b"));
                // The menu runs in its own saved screen, which is restored before the option runs.
                // An entry of 0 or less means the menu was left without a choice.
                entry = console::LightBarMenu::column(2, 26, optionCaptions(), {1, 3, 7, 9, 12, 15, 19, 21}, 25, 76)
                            .run(con);
            }
            // The browse's current screen row is passed so the formula field of entry 9 opens on
            // the item's own line. A true result closes the items browse without redrawing.
            if (entry > 0 && runOption(con, s, items, entry, browse.currentScreenRow())) return;
            redraw();
            break;
        }
        default:
            break;
        }
    }
}

void VERINSUMOS(console::Console& con, common::Session& s, const QString& product,
                const QString& formula, double quantity, bool summarised) {
    // A failed lookup leaves the screen untouched.
    const auto lines = requirementLines(s, product, formula, quantity, summarised);
    if (!lines) return;
    const console::ScopedScreen saved(con);
    con.clear(3, 0, con.rows() - 1, con.cols() - 1);
    put(con, 4, 2, QStringLiteral("Producto: ") + common::NOMBRE_PRODUCTO(s, product));
    put(con, 5, 2, QStringLiteral("Fórmula : ") + common::NOMBRE_FORMULA(s, product, formula));
    put(con, 6, 2, QStringLiteral("Cantidad: ") +
                        core::Picture::parse(QStringLiteral("@E 999,999,999.99")).formatNumber(quantity) +
                        u' ' + common::UNIDAD_MEDIDA(s, QStringLiteral("P"), product, formula));
    put(con, 8, 2, QStringLiteral("T Código    Frm Descripción                                            Uni       Consumo"));
    console::MSG(con, QStringLiteral("[↑][↓]    [Enter] Stock     [Escape] Salir"));
    QStringList texts;
    for (const RequirementLine& l : *lines)
        texts << l.type.leftJustified(1) + u' ' + l.code.leftJustified(9) + u' ' +
                     l.formula.leftJustified(3) + u' ' +
                     QString(QString(static_cast<qsizetype>(l.level) * 3, u' ') + l.name)
                         .left(54)
                         .leftJustified(54) +
                     u' ' + l.unit.leftJustified(3) + u' ' +
                     core::Decimal::fromDouble(l.quantity).toString(2).rightJustified(13);
    // An empty result still gets one blank line for the pick list. The check at the loop exit then
    // stops it from indexing the empty vector.
    if (texts.isEmpty()) texts << QString();
    console::PickList list(con, 9, 2, 33, 97);
    list.lines(texts);
    int at = 1;
    for (;;) {
        // Each run resumes on the line last chosen. Escape gives 0 or less and leaves the view.
        at = list.run(at);
        if (at <= 0 || lines->empty()) return;
        const RequirementLine& l = (*lines)[static_cast<std::size_t>(at - 1)];
        const console::ScopedScreen panel(con);
        stock::VERSTK(con, s, l.type, l.code, l.formula);
        console::MSG(con, QStringLiteral("- Pulse una tecla para continuar -"));
        // The stock panel stays until a key is pressed or the wait passed to inkey runs out. Its
        // screen is then restored before the list runs again.
        con.inkey(10000);
    }
}

} // namespace production
