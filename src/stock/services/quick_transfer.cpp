/*
 * Creates a quick transfer of one item between two warehouses. GRABARTRANSFER first checks the
 * origin's permission, the two warehouses, the quantity and the origin's stock. When the item is a
 * product and the destination serves order notes, it reads the open note items through
 * quickTransferCandidates and lets the caller's AssignStep choose quantities for them. startOf
 * then picks the starting state, and the header, line, assignments and, for an accepted transfer,
 * the acceptance are written in one transaction. After the commit the number is shown, and an
 * unassigned remainder is mailed to the supervisor as quickExcessText.
 */
#include "stock/services/quick_transfer.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/mail.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/quantities.h"
#include "stock/services/transfer_assignments.h"
#include "stock/services/transfer_review.h"
#include "stock/services/transfers.h"

namespace stock {

using sql::Sql;

namespace {

// Built once from the shared constant. It is the refusal for a negative assignment and for
// assignments whose total exceeds the quantity.
const QString kTooMuch = QString::fromLatin1(kAssignmentOutOfBounds);

// The picture is parsed once, on first use, and every amount in the excess notice is formatted
// through it with two decimals.
QString amount(double v) {
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 999,999,999.99"));
    return picture.formatNumber(v, 2);
}

// True when the statement raised no error. Inside the transaction lambda a false result makes the
// lambda return false.
bool run(common::Session& s, const Sql& q) {
    return !s.db().run(q).errorFlag();
}

// Whether the destination serves order notes; false when it cannot be read.
bool servesNotes(common::Session& s, int warehouse) {
    // Result columns are read from 1, so value(1) is l_pedidos. An error gives false, so no
    // assignment step is offered.
    sql::Result r =
        s.db().run(Sql("select l_pedidos from bodegas where numero_bod=") << warehouse);
    return !r.errorFlag() && r.value(1).toBool();
}

// The state the user's permissions give the new transfer, with its log text and message.
struct Start {
    QString state;
    QString log;
    QString shown;
};
// The order of the tests decides the state. Quality control at the destination, for a user without
// kQualityPermission, gives "5" even if that user could accept. Otherwise the accept permission at
// the destination gives "2", and anything else gives "4".
Start startOf(common::Session& s, int destination) {
    const QString created = QStringLiteral("Se crea nueva transferencia en estado: ");
    if (CONTROLCALIDAD(s, destination) &&
        !common::SISTEMA_PERMITE(s, QString::fromLatin1(kQualityPermission)))
        return {QStringLiteral("5"), created + QStringLiteral("Control de Calidad"),
                QStringLiteral("Control de calidad")};
    if (common::SISTEMA_PERMITE_BOD(s, QString::fromLatin1(kAcceptPermission), destination))
        return {QStringLiteral("2"), created + QStringLiteral("ACEPTADA"),
                QStringLiteral("ACEPTADA")};
    return {QStringLiteral("4"), created + QStringLiteral("Control Bodega"),
            QStringLiteral("Control bodega de destino")};
}

} // namespace

// Column 9 is the balance: solicitado less ent_produc less every pedidoa quantity in state '1' for
// the same note, product, sales date and (when the formula is fixed) formula. Only notes whose
// head is not in state '1' join. For example, 10 requested, 4 delivered and 5 on the way leave 1,
// so the row is kept; with 6 on the way it would be -1 and the row is dropped.
std::vector<QuickCandidate> quickTransferCandidates(common::Session& s, const QString& product,
                                                    const QString& formula, bool* ok) {
    // What other transfers on their way assign to the item is not free any more.
    Sql q("select i.n_pedido, i.f_ventas, i.f_produc, i.l_conformula, i.codi_form, i.solicitado, "
          "i.ent_produc, i.n_registro, i.solicitado-i.ent_produc-(select ifnull(sum(a.cantidad),0) "
          "from pedidoa a where a.n_pedido=i.n_pedido and a.codi_prod=i.codi_prod and "
          "(i.l_conformula=0 or a.codi_form=i.codi_form) and a.f_ventas=i.f_ventas and "
          "a.c_estado='1') from pedidoi i inner join pedidoc c on c.n_pedido=i.n_pedido and "
          "c.c_estado<>'1' where i.codi_prod=");
    // Product and formula are trimmed before quoting. Rows come out by sales date and then
    // n_registro, so older notes come first.
    q << sql::text(product.trimmed())
      << " and i.suspendido=0 and i.ent_produc<i.solicitado and (i.l_conformula=0 or "
         "i.codi_form="
      << sql::text(formula.trimmed()) << ") order by i.f_ventas, i.n_registro";
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<QuickCandidate> out;
    // On an error ok is already false, the server's text is shown and the list is empty. The
    // caller treats this as the end of the save.
    if (r.errorFlag()) {
        s.ui().stopBox(QStringLiteral("Error: ") + r.errorText());
        return out;
    }
    for (; !r.end(); r.skip()) {
        QuickCandidate c;
        c.note = static_cast<int>(r.value(1).toInt());
        c.salesDate = r.value(2).toDate();
        c.productionDate = r.value(3).toDate();
        c.fixedFormula = r.value(4).toBool();
        c.formula = r.value(5).trimmed();
        c.requested = r.value(6).toDouble();
        c.delivered = r.value(7).toDouble();
        c.id = static_cast<int>(r.value(8).toInt());
        c.balance = r.value(9).toDouble();
        // Comparing at kQuantityDecimals makes a floating residue that rounds to zero count as
        // nothing left, so such items are not offered.
        if (core::compareAt(c.balance, 0, kQuantityDecimals) > 0) out.push_back(c);
    }
    return out;
}

// True when assigned reaches or passes quantity at kQuantityDecimals. For example, 10 of 10 gives
// true and 8 of 10 gives false.
bool fullyAssigned(double assigned, double quantity) {
    return core::compareAt(assigned, quantity, kQuantityDecimals) >= 0;
}

// Candidate i's value replaces assigned[i]. Every other entry of assigned is summed with it, and
// the loop runs over assigned.size(), not the candidate count. For example, with quantity 10,
// assigned {3, 4, 0} and i = 2, a value of 3 totals 10 and fits, while 4 totals 11 and fails. A
// value above candidate i's balance or below 0 fails first.
bool assignmentFits(const std::vector<QuickCandidate>& candidates,
                    const std::vector<double>& assigned, size_t i, double value, double quantity) {
    if (i >= candidates.size() || value < 0 ||
        core::compareAt(value, candidates[i].balance, kQuantityDecimals) > 0)
        return false;
    double total = value;
    for (size_t k = 0; k < assigned.size(); ++k)
        if (k != i) total += assigned[k];
    return core::compareAt(total, quantity, kQuantityDecimals) <= 0;
}

// The lines are joined with CRLF and the text ends with CRLF too. The excess is quantity less
// assigned: 10 transferred with 6 assigned shows an excess of 4.
QString quickExcessText(const QuickTransferRequest& r, double assigned) {
    const QStringList lines{QStringLiteral("Excesos en transferencia:"),
                            QStringLiteral("Producto:") + r.item.storedCode(),
                            QStringLiteral("Fórmula:") + r.item.storedFormula(),
                            QStringLiteral("Descrip.:") + r.description.trimmed(),
                            QStringLiteral("Transferido:") + amount(r.quantity),
                            QStringLiteral("Asignado:") + amount(assigned),
                            QStringLiteral("Exceso:") + amount(r.quantity - assigned)};
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

std::optional<QuickTransferResult> GRABARTRANSFER(common::Session& s,
                                                  const QuickTransferRequest& request,
                                                  const AssignStep& assign) {
    const Item& item = request.item;
    // Every check runs before any write. Each refusal shows its message and returns no result, so
    // nothing is created.
    if (!common::SISTEMA_PERMITE_BOD(s, QString::fromLatin1(kTransferPermission), request.origin)) {
        s.ui().stopBox(QStringLiteral("No autorizado"));
        return std::nullopt;
    }
    if (request.origin == request.destination) {
        s.ui().stopBox(QStringLiteral("Bodegas deben ser dintintas"));
        return std::nullopt;
    }
    if (request.quantity <= 0) {
        s.ui().stopBox(QStringLiteral("Cantidad no valida"));
        return std::nullopt;
    }
    // Equal to the origin's stock at kQuantityDecimals passes; only a quantity above it is
    // refused.
    if (core::compareAt(request.quantity, STOCK(s, request.origin, item), kQuantityDecimals) > 0) {
        s.ui().stopBox(QStringLiteral("Stock insuficiente"));
        return std::nullopt;
    }

    // The assignment step, when the destination serves order notes the product is owed to.
    bool asked = false;
    std::vector<QuickAssignment> chosen;
    // Only products reach the assignment step. A read failure ends the save after
    // quickTransferCandidates has shown the server error. With no candidates or no callback, asked
    // stays false, so no excess notice can follow.
    if (item.isProduct() && servesNotes(s, request.destination)) {
        bool ok = false;
        const std::vector<QuickCandidate> candidates =
            quickTransferCandidates(s, item.storedCode(), item.storedFormula(), &ok);
        if (!ok) return std::nullopt;
        if (!candidates.empty() && assign) {
            asked = true;
            chosen = assign(candidates, request.quantity);
        }
    }
    double assigned = 0;
    std::vector<NoteAssignment> notes;
    // One negative quantity refuses the whole transfer. Zeros are skipped and never stored, and
    // the rest are summed and kept as note assignments.
    for (const QuickAssignment& a : chosen) {
        if (a.quantity < 0) {
            s.ui().stopBox(kTooMuch);
            return std::nullopt;
        }
        if (a.quantity == 0) continue;
        assigned += a.quantity;
        notes.push_back({a.note, a.salesDate, a.quantity});
    }
    // The sum may not exceed the transferred quantity. For example, 6 and 5 against 10 is 11 and
    // is refused.
    if (core::compareAt(assigned, request.quantity, kQuantityDecimals) > 0) {
        s.ui().stopBox(kTooMuch);
        return std::nullopt;
    }

    const Start start = startOf(s, request.destination);
    // Only state "2" is written as an acceptance within the unit of work; "4" and "5" stay
    // waiting.
    const bool accepting = start.state == QLatin1String("2");
    QuickTransferResult out;
    out.state = start.state;
    AcceptResult accepted;
    QString refusal;
    // Every failing step makes the lambda return false, and saved records that. refusal collects a
    // specific reason for the message after it.
    const bool saved = sql::inTransaction(s.db(), [&] {
        refusal.clear();
        out.number = 0;
        // An accepted transfer is entered as waiting for the destination and accepted at once in
        // the same unit, so its stock moves exactly as any acceptance moves it.
        Sql head("insert into trfbodc set fecha=");
        // An accepting transfer's header is stored as "4" and its log text goes to acceptInUnit.
        // Any other transfer is stored in its own state with the log entry in the header.
        head << sql::date(request.date) << ", bodega_ori=" << request.origin
             << ", bodega_des=" << request.destination
             << ", usuario=" << sql::text(s.user.codUsuario) << ", c_estado="
             << sql::text(accepting ? QStringLiteral("4") : start.state);
        if (!accepting) head << ", " << logAssignment(s, start.log);
        if (!run(s, head)) return false;
        // The header's generated key numbers the line and the assignments, and it is the transfer
        // number reported.
        out.number = static_cast<int>(s.db().lastInsertId());
        Sql line("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad, "
                 "recibido) values (");
        // recibido is the full quantity when accepting, and 0 while the transfer waits.
        line << out.number << "," << sql::text(item.typeCode()) << ","
             << sql::text(item.storedCode()) << "," << sql::text(item.storedFormula()) << ","
             << request.quantity << "," << (accepting ? request.quantity : 0.0) << ")";
        if (!run(s, line)) return false;
        // writeAssignments may fill refusal, which then replaces the generic error message.
        if (!notes.empty() && !writeAssignments(s, out.number, item.storedCode(),
                                                item.storedFormula(), notes, &refusal))
            return false;
        // A waiting transfer is complete once header, line and assignments are written.
        if (!accepting) return true;
        // The header handed to acceptInUnit matches the row just written in state "4".
        TransferHeader h;
        h.number = out.number;
        h.date = request.date;
        h.origin = request.origin;
        h.destination = request.destination;
        h.author = s.user.codUsuario;
        h.state = QStringLiteral("4");
        if (acceptInUnit(s, h, start.log, accepted)) return true;
        // A shortage found during acceptance becomes "Stock insuficiente". Other failures fall
        // back to the generic message.
        if (accepted.status == AcceptResult::Status::Shortage)
            refusal = QStringLiteral("Stock insuficiente");
        return false;
    });
    if (!saved) {
        s.ui().stopBox(refusal.isEmpty() ? QStringLiteral("ERROR: No se puede crear transferencia")
                                         : refusal);
        return std::nullopt;
    }
    s.ui().infoBox(QStringLiteral("Se crea nueva transferencia Nº ") + QString::number(out.number) +
                   QStringLiteral(" en estado: ") + start.shown);

    // The mail goes out only after the commit, and only when the user was offered the assignment
    // step, left part unassigned and a supervisor address is set. excessMailed keeps ENVIARMAIL's
    // result.
    const QString supervisor = s.settings().mailTransferSupervisor.trimmed();
    if (asked && !fullyAssigned(assigned, request.quantity) && !supervisor.isEmpty()) {
        common::MailOptions options;
        options.senderName = QStringLiteral("Sistema ORVAN");
        options.progressWindow = true;
        options.reportFailure = true;
        out.excessMailed = common::ENVIARMAIL(
            s, supervisor,
            QStringLiteral("Excesos en transferencia Nº ") + QString::number(out.number),
            quickExcessText(request, assigned), options);
    }
    return out;
}

} // namespace stock
