/*
 * Reads order notes from the database and closes notes that are finished. loadNoteHeader and
 * loadNoteItems each run one query built with Sql, joining the customer or product table that
 * common::origin names for the session, and copy the columns by position into NoteHeader or
 * NoteItemRow. Both show a server error in a message box and report it through the optional ok
 * flag. completeNotes runs the completion update over any list of notes, completeNote wraps it for
 * a single note, and PEDIDO_COMPLETO adds the user's messages on top. The two name functions only
 * format codes for display.
 */
#include "production/order_notes/order_notes.h"

#include "common/services/data_source.h"
#include "common/sql/sql.h"

namespace production {

using sql::Sql;

// Trims first, so " U " still gives "URGENTE". The shorter names are padded to seven characters,
// the width of "URGENTE". Lowercase or any other code gives "-ERROR-", which is also seven wide.
QString NOMBREPRIORIDAD(const QString& priority) {
    const QString p = priority.trimmed();
    if (p == QLatin1String("U")) return QStringLiteral("URGENTE");
    if (p == QLatin1String("A")) return QStringLiteral(" ALTA  ");
    if (p == QLatin1String("M")) return QStringLiteral(" MEDIA ");
    if (p == QLatin1String("B")) return QStringLiteral(" BAJA  ");
    return QStringLiteral("-ERROR-");
}

QString noteStateName(const QString& state) {
    static const char* const names[] = {"No enviado a Producción",   "Pedido a Confirmar",
                                        "Pedido sin entregas",       "Con entregas parciales",
                                        "Ped. con entrega completa", "Pedido suspendido"};
    const QString st = state.trimmed();
    QString name = QStringLiteral("Desconocido");
    // Only a single digit from 1 to 6 picks a name, by its offset from '1'. For example " 3 "
    // trims to "3" and gives names[2], "Pedido sin entregas". Inputs such as "7", "" or "12" keep
    // "Desconocido".
    if (st.size() == 1 && st[0] >= QLatin1Char('1') && st[0] <= QLatin1Char('6'))
        name = QString::fromUtf8(names[st[0].unicode() - '1']);
    // Pads to 25 without truncating. The longest name, "Ped. con entrega completa", is exactly 25
    // characters, so every result fills the same width.
    return name.leftJustified(25, QLatin1Char(' '));
}

namespace {

// Shared by both loaders. The completion functions report failure only through their return value
// and show nothing here.
void showError(common::Session& s, sql::Result& r) {
    s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
}

} // namespace

std::optional<NoteHeader> loadNoteHeader(common::Session& s, int note, bool* ok) {
    // The rut holds the customer number in its first eight characters and the check digit in its
    // tenth, and the join splits it that way. The left join keeps a note whose customer row is
    // missing, and that note gets an empty name through ifnull.
    Sql q("select p.n_pedido, p.f_emision, p.c_ocompra, p.vendedor, p.rut, p.sucursal, "
          "p.c_priorida, p.usuario, p.l_ccalidad, p.c_estado, ifnull(p.n_pedido_cliente,0), "
          "ifnull(c.nombre_cl,'') from pedidoc p left join ");
    q << common::origin(s, QStringLiteral("cliente"))
      << " c on substring(p.rut,1,8)=c.numero_cl and substring(p.rut,10,1)=c.digito_cl "
         "and p.sucursal=c.sucur_cl where p.n_pedido="
      << note << " limit 1";
    sql::Result r = s.db().run(q);
    // ok is set before any return. A caller can therefore tell a failed read (ok false) from a
    // note that does not exist (ok true, nothing returned).
    if (ok) *ok = !r.errorFlag();
    if (r.errorFlag()) {
        showError(s, r);
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    NoteHeader h;
    // Columns are read by their 1-based position in the select list. A column inserted into the
    // select shifts every index after it.
    h.number = static_cast<int>(r.value(1).toInt());
    h.date = r.value(2).toDate();
    h.purchaseOrder = r.value(3).trimmed();
    h.salesman = r.value(4).trimmed();
    h.rut = r.value(5).toString();
    h.branch = r.value(6).trimmed();
    h.priority = r.value(7).trimmed();
    h.user = r.value(8).trimmed();
    h.formulasConfirmed = r.value(9).toBool();
    h.state = r.value(10).trimmed();
    h.customerOrder = static_cast<int>(r.value(11).toInt());
    h.customerName = r.value(12).trimmed();
    return h;
}

std::vector<NoteItemRow> loadNoteItems(common::Session& s, int note, bool* ok) {
    const sql::Ident products = common::origin(s, QStringLiteral("prodvtas"));
    // An item has at most one pending change; the grouping keeps one row per item all the same.
    Sql q("select i.n_registro, i.n_pedido, i.codi_prod, i.codi_form, i.l_conformula, "
          "i.solicitado, i.f_ventas, i.f_produc, i.f_renego, i.f_reneg_ventas, i.f_reneg_produc, "
          "i.ent_produc, i.ent_client, i.suspendido, i.c_estado, i.l_activo, i.n_programa, "
          "ifnull(v.desc_prod,''), ifnull(m.c_estado,''), ifnull(m.new_prod,''), "
          "ifnull(m.new_form,''), ifnull(m.new_cant,0), ifnull(n.desc_prod,''), "
          "ifnull(n.desc_form,'') from pedidoi i left join ");
    // The change join matches on the note, the sales date and the item's old product and formula.
    // It takes only changes in state 1 or 2 and is skipped when the item is suspended, so a
    // suspended item never carries a change.
    q << products
      << " v on v.codi_prod=i.codi_prod and v.codi_form=i.codi_form "
         "left join pedidom m on m.n_pedido=i.n_pedido and m.f_ventas=i.f_ventas "
         "and m.old_prod=i.codi_prod and m.old_form=i.codi_form and m.c_estado in ('1','2') "
         "and i.suspendido=0 left join "
      << products << " n on n.codi_prod=m.new_prod and n.codi_form=m.new_form where i.n_pedido="
      << note
      << " group by i.n_registro order by i.codi_prod, i.n_registro";
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<NoteItemRow> items;
    if (r.errorFlag()) {
        showError(s, r);
        return items;
    }
    items.reserve(static_cast<std::size_t>(r.rowCount()));
    for (; !r.end(); r.skip()) {
        NoteItemRow i;
        i.row = static_cast<int>(r.value(1).toInt());
        i.note = static_cast<int>(r.value(2).toInt());
        i.code = r.value(3).trimmed();
        i.formula = r.value(4).trimmed();
        i.withFormula = r.value(5).toBool();
        i.requested = r.value(6).toDouble();
        i.salesDate = r.value(7).toDate();
        i.productionDate = r.value(8).toDate();
        i.renegotiatedDate = r.value(9).toDate();
        i.salesRequest = r.value(10).toDate();
        i.productionRequest = r.value(11).toDate();
        i.delivered = r.value(12).toDouble();
        i.deliveredToCustomer = r.value(13).toDouble();
        i.suspended = r.value(14).toBool();
        i.state = r.value(15).trimmed();
        i.onTime = r.value(16).toBool();
        i.programme = static_cast<int>(r.value(17).toInt());
        i.description = r.value(18).trimmed();
        // ifnull turns a missing change into an empty state. An empty state therefore means there
        // is no pending change, and change stays unset.
        const QString changeState = r.value(19).trimmed();
        if (!changeState.isEmpty()) {
            PendingChange c;
            c.state = changeState;
            c.product = r.value(20).trimmed();
            c.formula = r.value(21).trimmed();
            c.quantity = r.value(22).toDouble();
            c.productName = r.value(23).trimmed();
            c.formulaName = r.value(24).trimmed();
            i.change = c;
        }
        items.push_back(std::move(i));
    }
    return items;
}

std::optional<int> completeNotes(common::Session& s, const Sql& notes) {
    // Sets state 5 only on notes that are neither in state 1 nor already in state 5, and only when
    // no unsuspended item has ent_produc below solicitado. An item with 10 asked and 10 delivered
    // does not hold a note back, and neither does a suspended item with nothing delivered.
    Sql q("update pedidoc set c_estado='5' where n_pedido in (");
    q << notes
      << ") and c_estado not in ('1','5') and not exists (select 1 from pedidoi where "
         "pedidoi.n_pedido=pedidoc.n_pedido and pedidoi.ent_produc<pedidoi.solicitado and "
         "pedidoi.suspendido=0)";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return std::nullopt;
    // Counts the rows the update changed. A note that is already complete, or still has items
    // pending, adds nothing to this count.
    return static_cast<int>(s.db().affectedRows());
}

std::optional<bool> completeNote(common::Session& s, int note) {
    // The single number becomes the whole in-list, so this is the same statement run over one
    // note. More than zero changed rows means this call completed the note.
    const std::optional<int> done = completeNotes(s, Sql() << note);
    if (!done) return std::nullopt;
    return *done > 0;
}

bool PEDIDO_COMPLETO(common::Session& s, int note, bool showMessage) {
    const std::optional<bool> done = completeNote(s, note);
    // A server error shows an alert and is returned as not completed.
    if (!done) {
        s.ui().alert(QStringLiteral("Error: No se puede registrar pedido como completo"));
        return false;
    }
    // The message appears only when this call moved the note to state 5, not for a note that was
    // already complete.
    if (*done && showMessage)
        s.ui().msgBox(QStringLiteral("ATENCION: El sistema registrará el pedido como cumplido"));
    return *done;
}

} // namespace production
