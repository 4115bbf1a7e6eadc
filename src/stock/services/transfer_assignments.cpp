/*
 * Builds and checks the assignment of a transfer line's quantity to open order-note items
 * (pedidoi), stored as pedidoa rows keyed by transfer, product, formula, note and sales date.
 * VERPEDIDOS loads a dialog state whose set and proposal keep each candidate within its pending
 * quantity and the line's unassigned rest. writeAssignments then replaces the stored rows after
 * locking and rechecking the items. VERASIGNACION and CTRL_PENDIENTE read the stored rows back to
 * show and control what is left unassigned. On acceptance, the reduce functions cut live ('1')
 * rows down to what was taken, and the deliver functions mark them '2' and add them to the items'
 * delivered quantity.
 */
#include "stock/services/transfer_assignments.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/data_source.h"
#include "common/services/password_digest.h"
#include "common/sql/sql.h"
#include "stock/ledger/quantities.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace stock {

using sql::Sql;

namespace {

// A quantity as "@E 99,999,999.99" shows it, trimmed.
QString amount(double v) {
    // Parsed once on first use and reused by every call; the result is trimmed of surrounding
    // blanks so it can follow a label directly.
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 99,999,999.99"));
    return picture.formatNumber(v, 2).trimmed();
}

// The other transfers' live assignments to the note item of row alias i (same note, product and
// sales date; of the same formula when the item fixes it).
Sql othersOf(int transfer) {
    // Only live rows (c_estado '1') of other transfers count, because delivered rows are already
    // part of ent_produc. When the item does not fix its formula (l_conformula 0), assignments of
    // any formula count against it. The subquery is correlated to alias i, so it only works inside
    // a statement that names pedidoi as i.
    Sql q("(select ifnull(sum(a.cantidad),0) from pedidoa a where a.n_pedido=i.n_pedido "
          "and a.codi_prod=i.codi_prod and (i.l_conformula=0 or a.codi_form=i.codi_form) "
          "and a.f_ventas=i.f_ventas and a.c_estado='1' and a.n_transfer<>");
    // The transfer's own rows are left out so callers can count them apart or replace them.
    q << transfer << ")";
    return q;
}

} // namespace

bool orderNoteControl(common::Session& s, int origin, int destination) {
    // Both flags come back in one row; value indexes are 1-based, so value(1) is the origin's
    // l_vales and value(2) the destination's l_pedidos.
    sql::Result r = s.db().run(Sql("select (select l_vales from bodegas where numero_bod=")
                               << origin << "), (select l_pedidos from bodegas where numero_bod="
                               << destination << ")");
    return !r.errorFlag() && r.value(1).toBool() && r.value(2).toBool();
}

double AssignmentDialog::total() const {
    double t = 0;
    for (const AssignmentCandidate& c : candidates)
        t += c.assigned;
    return t;
}

double AssignmentDialog::proposal(int i) const {
    const AssignmentCandidate& c = candidates.at(static_cast<size_t>(i));
    if (c.assigned != 0) return c.assigned;
    // A candidate already holding a value proposes it unchanged; otherwise, with quantity 10, 7
    // already assigned elsewhere in the dialog and pending 5, the proposal is min(5, 3) = 3, and
    // never below 0.
    return std::max(0.0, std::min(c.pending, quantity - total()));
}

bool AssignmentDialog::set(int i, double value) {
    AssignmentCandidate& c = candidates.at(static_cast<size_t>(i));
    // The candidate's own old value is added back to the rest before comparing: with quantity 10,
    // a total of 7 of which 2 are its own, and pending 6, the limit is min(6, 5) = 5.
    const double limit = std::min(c.pending, quantity - total() + c.assigned);
    // Compared at kQuantityDecimals, so a value that matches the limit at that precision is
    // accepted.
    if (value < 0 || core::compareAt(value, limit, kQuantityDecimals) > 0) {
        // A rejected value does not keep the old assignment: the candidate is cleared, which also
        // frees its share of the rest for the other candidates.
        c.assigned = 0;
        return false;
    }
    c.assigned = value;
    return true;
}

std::vector<NoteAssignment> AssignmentDialog::assignments() const {
    std::vector<NoteAssignment> out;
    for (const AssignmentCandidate& c : candidates)
        if (c.assigned != 0) out.push_back({c.note, c.salesDate, c.assigned});
    return out;
}

AssignmentDialog VERPEDIDOS(common::Session& s, int transfer, const QString& product,
                            const QString& formula, double quantity, bool* ok) {
    AssignmentDialog d;
    d.quantity = quantity;
    // Every open item of the product with, beside it, what other transfers and this one assign
    // to it and the voucher total of its note.
    Sql q("select i.n_pedido, i.codi_form, i.l_conformula, i.solicitado, i.ent_produc, "
          "i.f_ventas, i.f_produc, i.f_renego, ");
    // Columns, 1-based: 1 note, 2 formula, 3 fixes-formula flag, 4 requested, 5 delivered, 6 sales
    // date, 7 production date, 8 renegotiated date, 9 other transfers' live assignments, 10 this
    // transfer's rows for the formula in any state, 11 voucher total. The voucher total counts
    // each folio once through min(cantidad_orig), and only vouchers in state '1' or '2'. Items
    // already fully delivered or suspended are not read.
    q << othersOf(transfer)
      << ", (select ifnull(sum(a.cantidad),0) from pedidoa a where a.n_transfer=" << transfer
      << " and a.n_pedido=i.n_pedido and a.codi_prod=i.codi_prod and a.codi_form="
      << sql::text(formula)
      << " and a.f_ventas=i.f_ventas), ifnull(v.total,0) from pedidoi i left join "
         "(select n_pedido, sum(c) as total from (select n_pedido, nume_folio, "
         "min(cantidad_orig) as c from vales where codi_prod="
      << sql::text(product) << " and codi_form=" << sql::text(formula)
      << " and c_estado in ('1','2') group by n_pedido, nume_folio) x group by n_pedido) v "
         "on v.n_pedido=i.n_pedido where i.codi_prod="
      << sql::text(product)
      << " and i.ent_produc<i.solicitado and i.suspendido=0 order by i.n_registro";
    sql::Result r = s.db().run(q);
    // ok reports the read only; an empty dialog with ok true means there is no open demand for the
    // product.
    if (ok) *ok = !r.errorFlag();
    if (r.errorFlag()) s.ui().alert(QStringLiteral("Error:;") + r.errorText());
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const int note = static_cast<int>(r.value(1).toInt());
        // Open is requested less delivered, before other transfers are deducted; items fixing
        // another formula are listed with this figure.
        const double open = r.value(4).toDouble() - r.value(5).toDouble();
        // Only an item that fixes its formula can be kept out on formula grounds; one with
        // l_conformula 0 stays a candidate whatever the line's formula.
        if (r.value(3).toBool() && r.value(2).trimmed() != formula.trimmed()) {
            d.otherFormulas.push_back({note, r.value(2).trimmed(), open});
            continue;
        }
        const double others = r.value(9).toDouble();
        // Set as soon as any item carries another transfer's assignment, even when that item still
        // has something pending.
        if (others != 0) d.assignedElsewhere = true;
        const double pending = open - others;
        // An item wholly taken by other transfers is not offered: requested 10, delivered 4 and
        // others 6 leave 0, and the row is skipped.
        if (core::compareAt(pending, 0, kQuantityDecimals) <= 0) continue;
        AssignmentCandidate c;
        c.note = note;
        c.salesDate = r.value(6).toDate();
        const QDate renegotiated = r.value(8).toDate();
        // A renegotiated date replaces the production date whenever it is a valid date.
        c.date = renegotiated.isValid() ? renegotiated : r.value(7).toDate();
        c.requested = r.value(4).toDouble();
        c.pending = pending;
        c.vouchers = r.value(11).toDouble();
        // Stored assignments are prefilled in n_registro order, each capped by what the line still
        // has free: with quantity 10 and stored 6 and 6, the first gets 6 and the second 4.
        // Negative results become 0.
        c.assigned = std::max(0.0, std::min(r.value(10).toDouble(), quantity - d.total()));
        d.candidates.push_back(c);
    }
    return d;
}

QStringList assignmentWarnings(const AssignmentDialog& d) {
    QStringList out;
    if (d.assignedElsewhere)
        out << QStringLiteral("ADVERTENCIA: Producto se encuentra asignado en otra nota de "
                              "transferencia");
    if (!d.otherFormulas.empty())
        out << QStringLiteral("ADVERTENCIA: Existen pedidos pendientes con otra fórmula");
    return out;
}

bool writeAssignments(common::Session& s, int transfer, const QString& product,
                      const QString& formula, const std::vector<NoteAssignment>& assignments,
                      QString* why) {
    // The old rows go first and unconditionally, so an empty list clears this product and formula
    // from the transfer. A later failure returns false and leaves the rollback to the caller's
    // unit of work.
    if (s.db()
            .run(Sql("delete from pedidoa where n_transfer=")
                 << transfer << " and codi_prod=" << sql::text(product)
                 << " and codi_form=" << sql::text(formula))
            .errorFlag())
        return false;
    if (assignments.empty()) return true;
    // Lock the note items, then read what others assign to them as it now stands: a second
    // transfer assigning the same item waits here and then sees the first one's rows.
    Sql items("(");
    // One condition per assignment, joined with OR; the same list is reused by the lock and by the
    // pending read.
    for (size_t k = 0; k < assignments.size(); ++k) {
        if (k) items << " or ";
        items << "(i.n_pedido=" << assignments[k].note
              << " and i.f_ventas=" << sql::date(assignments[k].salesDate) << ")";
    }
    items << ")";
    Sql lock("select i.n_registro from pedidoi i where i.codi_prod=");
    lock << sql::text(product) << " and " << items << " for update";
    // for update holds the item rows until the caller's unit of work ends.
    if (s.db().run(lock).errorFlag()) return false;
    Sql open("select i.n_pedido, i.f_ventas, i.solicitado-i.ent_produc-(select "
             "ifnull(sum(a.cantidad),0) "
             "from pedidoa a where a.n_pedido=i.n_pedido and a.codi_prod=i.codi_prod and "
             "(i.l_conformula=0 or a.codi_form=i.codi_form) and a.f_ventas=i.f_ventas and "
             "a.c_estado='1' and a.n_transfer<>");
    // Pending is requested less delivered less other transfers' live rows. Both the items and the
    // assignments are read with share locks, so the figures cannot change before the insert.
    open << transfer
         << " lock in share mode) from pedidoi i where i.codi_prod=" << sql::text(product)
         << " and i.suspendido=0 and " << items << " lock in share mode";
    sql::Result r = s.db().run(open);
    if (r.errorFlag()) return false;
    // For each assignment the result is scanned again from its first row (row(1)) and matching
    // rows are added. An assignment whose item is suspended, missing or of another product
    // therefore finds 0 pending, and any positive quantity fails.
    for (const NoteAssignment& a : assignments) {
        double pending = 0;
        for (r.row(1); !r.end(); r.skip())
            if (r.value(1).toInt() == a.note && r.value(2).toDate() == a.salesDate)
                pending += r.value(3).toDouble();
        // One invalid assignment rejects the whole list, and nothing is inserted.
        if (a.quantity < 0 || core::compareAt(a.quantity, pending, kQuantityDecimals) > 0) {
            if (why) *why = QStringLiteral("Cantidad no valida");
            return false;
        }
    }
    // All rows go in one statement, each inserted live ('1').
    Sql ins("insert into pedidoa (n_transfer, codi_prod, codi_form, n_pedido, cantidad, c_estado, "
            "f_ventas) values ");
    for (size_t k = 0; k < assignments.size(); ++k) {
        if (k) ins << ",";
        ins << "(" << transfer << "," << sql::text(product) << "," << sql::text(formula) << ","
            << assignments[k].note << "," << assignments[k].quantity << ",'1',"
            << sql::date(assignments[k].salesDate) << ")";
    }
    return !s.db().run(ins).errorFlag();
}

QStringList VERASIGNACION(common::Session& s, int transfer) {
    // The lines, their assignments and the notes' customers in one statement.
    Sql q("select i.codi_prod, i.codi_form, if(i.tipo_prd='P',p.desc_prod,c.desc_prod), "
          "i.cantidad, a.n_pedido, a.cantidad, cl.nombre_cl, "
          // Whether the item still has open demand the dialog would offer: an item fixing
          // another formula, or one not wholly taken by other transfers.
          "exists(select 1 from pedidoi d where d.codi_prod=i.codi_prod and "
          "d.ent_produc<d.solicitado and d.suspendido=0 and ((d.l_conformula=1 and "
          "d.codi_form<>i.codi_form) or d.solicitado-d.ent_produc>(select "
          "ifnull(sum(o.cantidad),0) from pedidoa o where o.n_pedido=d.n_pedido and "
          "o.codi_prod=d.codi_prod and (d.l_conformula=0 or o.codi_form=d.codi_form) and "
          "o.f_ventas=d.f_ventas and o.c_estado='1' and o.n_transfer<>i.n_transfer))) "
          "from trfbodi i ");
    // Columns, 1-based: 1 product, 2 formula, 3 description, 4 line quantity, 5 note, 6 assigned,
    // 7 customer, 8 open-demand flag. The left join on pedidoa gives one row per positive
    // assignment, or a single row without a note for a line that has none. The ordering keeps each
    // line's rows together for the grouping below.
    q << lineItemJoins(s)
      << " "
         "left join pedidoa a on a.n_transfer=i.n_transfer and a.codi_prod=i.codi_prod and "
         "a.codi_form=i.codi_form and a.cantidad>0 "
         "left join pedidoc n on n.n_pedido=a.n_pedido left join "
      << common::origin(s, QStringLiteral("cliente"))
      << " cl on n.rut=concat(cl.numero_cl,'-',cl.digito_cl) and n.sucursal=cl.sucur_cl "
         "where i.n_transfer="
      << transfer
      << " and i.codi_prod<>'' order by i.tipo_prd, i.codi_prod, i.codi_form, a.n_pedido";
    sql::Result r = s.db().run(q);
    QStringList out;
    QString key;
    double quantity = 0;
    double assigned = 0;
    bool open = false;
    // Closes the current line: prints its excess (line quantity less what its rows assign), and
    // prints the warning only when quantity and assignments differ and the item still has open
    // demand. Called on each change of line and once after the loop; with no line read, it prints
    // nothing.
    auto finish = [&] {
        if (key.isEmpty()) return;
        out << QString(52, QLatin1Char(' ')) + QStringLiteral("Excedente =>") +
                   amount(quantity - assigned);
        if (core::compareAt(quantity, assigned, kQuantityDecimals) != 0 && open)
            out << QStringLiteral("   ADVERTENCIA: Existen pedidos pendientes de este producto");
    };
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        // Lines are grouped by trimmed product and formula; the '|' keeps 'AB' + 'C' apart from
        // 'A' + 'BC'.
        const QString k = r.value(1).trimmed() + QLatin1Char('|') + r.value(2).trimmed();
        // A line without assignments comes with no note, so this test fails for it and only the
        // header lines are printed.
        const bool hasAssignment = r.value(5).toInt() != 0;
        if (k != key) {
            finish();
            // A blank line and a rule of 76 box-drawing characters separate lines, but nothing
            // comes before the first.
            if (!out.isEmpty()) out << QString() << QString(76, QChar(0x2500));
            key = k;
            quantity = r.value(4).toDouble();
            assigned = 0;
            open = r.value(8).toBool();
            const QString head = QStringLiteral("=> ") + r.value(1).trimmed() + QLatin1Char(' ') +
                                 r.value(2).trimmed() + QLatin1Char(' ') +
                                 r.value(3).trimmed().left(30);
            if (hasAssignment) {
                out << head + QStringLiteral("   Transferido =>") + amount(quantity);
            } else {
                out << head + QStringLiteral("    Transferido=>") + amount(quantity)
                    << QStringLiteral("   Producto no asignado a pedidos");
            }
        }
        if (hasAssignment) {
            const double q2 = r.value(6).toDouble();
            assigned += q2;
            const QString who = QStringLiteral("   N. pedido: ") +
                                QString::number(r.value(5).toInt()) + QLatin1Char(' ') +
                                r.value(7).trimmed().left(30);
            // The note and customer are padded to 52 columns, so 'Asignado' lines up under the
            // 52-blank prefix of the 'Excedente' line.
            out << who.leftJustified(52) + QStringLiteral(" Asignado =>") + amount(q2);
        }
    }
    finish();
    return out;
}

bool checkOverride(common::Session& s, const Credentials& c) {
    // Login and password digest must match one user. The flags in columns 3, 1 and 4 (active,
    // system access, override right) are tested in that order, and the first one missing gives the
    // refusal shown.
    Sql q("select acc_sistema_orvan, l_full_accesos, l_activo, acc_conf_transf_no_asignadas "
          "from usuarios where usuario=");
    q << sql::text(c.login.trimmed())
      << " and password_md5=" << sql::text(common::passwordDigest(c.password)) << " limit 1";
    sql::Result r = s.db().run(q);
    // A server error shows a generic message and then the server's text, and refuses.
    if (r.errorFlag()) {
        const QString why = r.errorText();
        s.ui().msgBox(QStringLiteral("Error al validar usuario"));
        s.ui().alert(QStringLiteral("Error:;") + why);
        return false;
    }
    QString refusal;
    if (r.rowCount() == 0)
        refusal = QStringLiteral("Usuario y/o password incorrecto");
    else if (!r.value(3).toBool())
        refusal = QStringLiteral("ERROR: Usuario no activo en el sistema");
    else if (!r.value(1).toBool())
        refusal = QStringLiteral("ERROR: Usuario no autorizado para ingresar al sistema");
    else if (!r.value(4).toBool())
        refusal =
            QStringLiteral("No autorizado a confirmar transferencia con asignaciones pendientes");
    if (refusal.isEmpty()) return true;
    s.ui().msgBox(refusal);
    return false;
}

bool CTRL_PENDIENTE(common::Session& s, int transfer, bool byReceived,
                    std::vector<Excess>& excesses,
                    const std::function<std::optional<Credentials>()>& override) {
    // Cleared first, so the caller gets only this control's excesses.
    excesses.clear();
    // Each line with the open demand of its code and what this transfer assigns of it.
    Sql q("select i.codi_prod, if(i.tipo_prd='P',p.desc_prod,c.desc_prod), ");
    // Columns, 1-based: 1 product, 2 description, 3 quantity sent or accepted, 4 open demand of
    // the product over all notes and formulas, 5 what this transfer assigns to the product in any
    // state, positive rows only. Demand and assigned are per-product totals, so every line of a
    // product compares against the same pair.
    q << (byReceived ? "i.recibido" : "i.cantidad")
      << ", (select ifnull(sum(d.solicitado-d.ent_produc),0) from pedidoi d where "
         "d.codi_prod=i.codi_prod and d.suspendido=0 and d.ent_produc<d.solicitado), "
         "(select ifnull(sum(a.cantidad),0) from pedidoa a where a.codi_prod=i.codi_prod and "
         "a.cantidad>0 and a.n_transfer=i.n_transfer) from trfbodi i"
      << lineItemJoins(s) << " where i.n_transfer=" << transfer
      << " order by i.tipo_prd, i.codi_prod, i.codi_form";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    bool failed = false;
    for (; !r.end(); r.skip()) {
        const double quantity = r.value(3).toDouble();
        // A line with nothing to send or accept is neither controlled nor counted as an excess.
        if (quantity == 0) continue;
        const double demand = r.value(4).toDouble();
        const double assigned = r.value(5).toDouble();
        // Fails when the product is still in demand beyond its assignments and the line carries
        // more than is assigned. Example: quantity 10, assigned 6 and demand 8 fail, while demand
        // 6 only records an excess of 4.
        if (core::compareAt(demand, assigned, kQuantityDecimals) > 0 &&
            core::compareAt(quantity, assigned, kQuantityDecimals) > 0) {
            s.ui().msgBox(QStringLiteral("ERROR: Existen productos sin asignar (código=") +
                          r.value(1).trimmed() + QLatin1Char(')'));
            // Each failing line gets its own message; the loop goes on so that excesses stays
            // complete.
            failed = true;
        }
        if (core::compareAt(quantity, assigned, kQuantityDecimals) > 0)
            excesses.push_back({r.value(1).trimmed(), r.value(2).trimmed(), quantity, assigned});
    }
    // An override is asked for only after a failure. Declining, having no callback, cancelling or
    // giving an empty login each make the control fail.
    if (!failed) return true;
    if (!s.ui().yesNo(
            QStringLiteral("Desea ingresar clave para forzar confirmación de transferencia")))
        return false;
    if (!override) return false;
    const auto credentials = override();
    if (!credentials || credentials->login.trimmed().isEmpty()) return false;
    return checkOverride(s, *credentials);
}

namespace {

// Takes each group of assignments (rows n_registro, cantidad, group key, target, newest note
// first within a group) down to its target: a row left at 0 is removed. Two statements at most.
bool cutAssignments(common::Session& s, sql::Result& r) {
    struct Row {
        int id;
        double quantity;
        QString group;
        double target;
    };
    std::vector<Row> rows;
    std::map<QString, double> surplus; // each group's total less its target
    for (; !r.end(); r.skip()) {
        rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).toDouble(),
                        r.value(3).toString(), r.value(4).toDouble()});
        // Each group's surplus starts at minus its target and gains each row's quantity, so it
        // ends as total less target. A group already at or below its target has nothing to cut.
        auto [it, fresh] = surplus.try_emplace(rows.back().group, -rows.back().target);
        it->second += rows.back().quantity;
    }
    Sql drop;
    Sql change;
    Sql changed;
    // Rows are taken in the order read, newest note first. Rows 5, 3 and 2 with target 6 give a
    // surplus of 4, so the first row drops to 1 and the rest stay. With target 2 the surplus is 8:
    // the first two rows are deleted and the 2 stays.
    for (const Row& row : rows) {
        double& left = surplus[row.group];
        if (core::compareAt(left, 0, kQuantityDecimals) <= 0) continue;
        const double cut = std::min(left, row.quantity);
        left -= cut;
        // A row cut to 0 at the quantity precision is deleted rather than kept at 0.
        if (core::compareAt(row.quantity, cut, kQuantityDecimals) <= 0) {
            if (!drop.str().isEmpty()) drop << ",";
            drop << row.id;
        } else {
            // The new quantities go into one CASE update keyed by n_registro.
            change << " when " << row.id << " then " << row.quantity - cut;
            if (!changed.str().isEmpty()) changed << ",";
            changed << row.id;
        }
    }
    // Each statement runs only when it has rows to touch, so a result needing no cut issues none.
    if (!drop.str().isEmpty() &&
        s.db().run(Sql("delete from pedidoa where n_registro in (") << drop << ")").errorFlag())
        return false;
    if (changed.str().isEmpty()) return true;
    Sql up("update pedidoa set cantidad=case n_registro");
    up << change << " end where n_registro in (" << changed << ")";
    return !s.db().run(up).errorFlag();
}

Sql deliveryStatement(int transfer) {
    // Marks each live, non-zero row of the transfer delivered ('2') and adds its quantity to its
    // item's ent_produc in the same statement. The formula takes part in the join only for items
    // that fix it. Callers may append further conditions on pedidoa.
    Sql q("update pedidoa inner join pedidoi on pedidoa.n_pedido=pedidoi.n_pedido "
          "and pedidoa.codi_prod=pedidoi.codi_prod "
          "and if(pedidoi.l_conformula=1,pedidoa.codi_form=pedidoi.codi_form,true) "
          "and pedidoa.f_ventas=pedidoi.f_ventas "
          "set pedidoa.c_estado='2', pedidoi.ent_produc=pedidoi.ent_produc+pedidoa.cantidad "
          "where pedidoa.n_transfer=");
    q << transfer << " and pedidoa.c_estado='1' and pedidoa.cantidad<>0";
    return q;
}

} // namespace

bool reduceAssignments(common::Session& s, int transfer, const QString& product,
                       const QString& formula, double accepted) {
    // The group key is a constant empty string and the target is the accepted quantity, so all the
    // line's live rows form one group; for update locks them until the caller's unit of work ends.
    Sql q("select n_registro, cantidad, '', ");
    q << accepted << " from pedidoa where n_transfer=" << transfer
      << " and codi_prod=" << sql::text(product) << " and codi_form=" << sql::text(formula)
      << " and c_estado='1' order by n_pedido desc for update";
    sql::Result r = s.db().run(q);
    return !r.errorFlag() && cutAssignments(s, r);
}

bool reduceTransferAssignments(common::Session& s, int transfer) {
    // One group per product and formula. Only product lines ('P') accepted in part are read, and
    // each group is cut to its line's recibido.
    Sql q("select a.n_registro, a.cantidad, concat(a.codi_prod,'/',a.codi_form), i.recibido "
          "from pedidoa a inner join trfbodi i on i.n_transfer=a.n_transfer and i.tipo_prd='P' "
          "and i.codi_prod=a.codi_prod and i.codi_form=a.codi_form where a.n_transfer=");
    q << transfer
      << " and a.c_estado='1' and i.recibido<i.cantidad "
         "order by a.codi_prod, a.codi_form, a.n_pedido desc for update";
    sql::Result r = s.db().run(q);
    return !r.errorFlag() && cutAssignments(s, r);
}

bool deliverAssignments(common::Session& s, int transfer, const QString& product,
                        const QString& formula) {
    Sql q = deliveryStatement(transfer);
    q << " and pedidoa.codi_prod=" << sql::text(product)
      << " and pedidoa.codi_form=" << sql::text(formula);
    return !s.db().run(q).errorFlag();
}

bool deliverTransferAssignments(common::Session& s, int transfer) {
    // Without a product condition, every live row of the transfer is delivered.
    return !s.db().run(deliveryStatement(transfer)).errorFlag();
}

QString excessText(const std::vector<Excess>& excesses, bool closing) {
    const QString crlf = QStringLiteral("\r\n");
    QStringList parts;
    // The empty first part makes the text begin with a line end, and the final crlf ends it with
    // one, so it can be appended to a log text as it stands.
    parts << QString()
          << (closing ? QStringLiteral("ADVERTENCIA: Excesos en transferencia:")
                      : QStringLiteral("Excesos en transferencia:"));
    for (const Excess& e : excesses) {
        parts << e.code + QLatin1Char(' ') + e.description.trimmed();
        parts << QStringLiteral("Transferido: ") + amount(e.quantity);
        parts << QStringLiteral("Asignado   : ") + amount(e.assigned);
        parts << QStringLiteral("Exceso     : ") + amount(e.quantity - e.assigned);
    }
    return parts.join(crlf) + crlf;
}

} // namespace stock
