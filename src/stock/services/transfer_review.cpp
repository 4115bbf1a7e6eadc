/*
 * Carries a sent transfer through its review: quality control accepts or rejects it in state '5',
 * the destination records accepted quantities and rejects or accepts it in state '4', and a
 * remainder in '7' or a rejected transfer in '6' is sent back to editing or copied. Every action
 * first rereads the header in the state it expects and checks the user's permission, then asks for
 * what it needs. It writes inside one unit of work, guarded by an update conditioned on the state,
 * whose affected row count tells whether another user moved the transfer first. Notices are mailed
 * only after the commit, and mail failures are reported without undoing anything.
 */
#include "stock/services/transfer_review.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/mail.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "production/order_notes/order_notes.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/quantities.h"
#include "stock/services/transfer_assignments.h"

#include <map>
#include <tuple>

namespace stock {

using sql::Sql;

namespace {

const QString kReasonTitle = QStringLiteral("Motivo de rechazo");
const QString kMailFailed = QStringLiteral("ERROR: No se pudo enviar mail");

bool run(common::Session& s, const Sql& q) {
    return !s.db().run(q).errorFlag();
}

// Takes the text from the connection rather than from a result, so it shows whatever the last
// statement left there.
void showServerError(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// Not trimmed, so the shortage rows keep the picture's width in their columns.
QString amount(double v) {
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 99,999,999.99"));
    return picture.formatNumber(v, 2);
}

// The header, only while it is in the state the key expects; silent otherwise (the key does
// nothing once another user moved the transfer on).
std::optional<TransferHeader> headerIn(common::Session& s, int number, const char* state) {
    auto h = readTransfer(s, number);
    if (!h || h->state != QLatin1String(state)) return std::nullopt;
    return h;
}

bool destinationMay(common::Session& s, const TransferHeader& h) {
    // Acceptance and rejection are allowed per destination warehouse, while going back to editing
    // and copying use the transfer right on the origin.
    return common::SISTEMA_PERMITE_BOD(s, QString::fromLatin1(kAcceptPermission), h.destination);
}

bool originMay(common::Session& s, const TransferHeader& h) {
    return common::SISTEMA_PERMITE_BOD(s, QString::fromLatin1(kTransferPermission), h.origin);
}

bool qualityMay(common::Session& s) {
    return common::SISTEMA_PERMITE(s, QString::fromLatin1(kQualityPermission));
}

// The reason typed for a rejection or a partial decision, with CR LF line ends; empty when the
// user left.
QString askReason(common::Session& s) {
    // Trimmed first, so blanks alone count as no reason. CR LF pairs are folded to LF before every
    // LF becomes CR LF, so no line end is doubled: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    QString reason = s.ui().inputMemo(kReasonTitle).trimmed();
    reason.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return reason.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The row values "(type,code,formula)" of items, for "in (...)".
Sql itemList(const std::vector<Item>& items) {
    // Two items give ((t1,c1,f1),(t2,c2,f2)); the tuple order matches the (i.tipo_prd,
    // i.codi_prod, i.codi_form) columns its users compare.
    Sql q("(");
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) q << ",";
        q << "(" << sql::text(items[i].typeCode()) << "," << sql::text(items[i].storedCode()) << ","
          << sql::text(items[i].storedFormula()) << ")";
    }
    q << ")";
    return q;
}

bool contains(const std::vector<Item>& items, const Item& item) {
    // Items match on type, stored code and stored formula, the same three columns itemList writes.
    for (const Item& i : items)
        if (i.typeCode() == item.typeCode() && i.storedCode() == item.storedCode() &&
            i.storedFormula() == item.storedFormula())
            return true;
    return false;
}

// Inserts a remainder or copy of transfer `from` in `state`, owned by `owner`, with its log
// entry; its number.
int insertTransfer(common::Session& s, const TransferHeader& from, const QString& state,
                   const QString& owner, const QString& logText) {
    // The new header takes only the route, owner, state and log; fecha is the server's current
    // date, and the lines are added by the caller.
    Sql ins("insert into trfbodc set fecha=curdate(), bodega_ori=");
    ins << from.origin << ", bodega_des=" << from.destination << ", usuario=" << sql::text(owner)
        << ", c_estado=" << sql::text(state) << ", " << logAssignment(s, logText);
    if (!run(s, ins)) return 0;
    // 0 on failure, which every caller treats as a reason to abort; otherwise the key the insert
    // generated.
    return static_cast<int>(s.db().lastInsertId());
}

// Moves the open assignments of transfer `from` whose lines match `lines` (a condition on the
// lines aliased i) to transfer `to`.
bool moveAssignments(common::Session& s, int from, int to, const Sql& lines) {
    // Moves the rows of product lines ('P') only, whatever their state. The lines must still be
    // present under `from` when this runs, since the subquery finds them there.
    Sql q("update pedidoa set n_transfer=");
    q << to << " where n_transfer=" << from
      << " and (codi_prod, codi_form) in (select i.codi_prod, i.codi_form from trfbodi i "
         "where i.n_transfer="
      << from << " and i.tipo_prd='P' and " << lines << ")";
    return run(s, q);
}

production::TransferNotice noticeOf(common::Session& s, const TransferHeader& h) {
    // Reads the lines afresh, so a notice built after a commit shows the transfer as stored then.
    return transferNotice(s, h, transferLines(s, h.number));
}

void reportMail(common::Session& s, const production::NoticeResult& r) {
    if (r.failed()) s.ui().msgBox(kMailFailed);
}

} // namespace

bool setAcceptedQuantity(common::Session& s, int number, const Item& item, double accepted) {
    // Checked before the unit of work for permission; the select below checks the state again
    // under lock.
    const auto h = headerIn(s, number, "4");
    if (!h || !destinationMay(s, *h)) return false;
    bool stale = false;
    bool outOfRange = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = outOfRange = false;
        // The line, only while its transfer still waits for the destination.
        sql::Result r =
            s.db().run(Sql("select i.cantidad from trfbodi i inner join trfbodc c on c.n_transfer="
                           "i.n_transfer and c.c_estado='4' where i.n_transfer=")
                       << number << " and i.tipo_prd=" << sql::text(item.typeCode())
                       << " and i.codi_prod=" << sql::text(item.storedCode())
                       << " and i.codi_form=" << sql::text(item.storedFormula()) << " for update");
        // Any server error returns false and rolls the unit back; only the flags below tell the
        // cases apart.
        if (r.errorFlag()) return false;
        // No single row means the line is gone or the transfer left state '4'; this stays silent,
        // like headerIn.
        if (r.rowCount() != 1) {
            stale = true;
            return false;
        }
        // Accepted must lie in 0 .. the line's quantity at kQuantityDecimals: a line sent with 10
        // allows 10 but not 10.5.
        if (accepted < 0 ||
            core::compareAt(accepted, r.value(1).toDouble(), kQuantityDecimals) > 0) {
            outOfRange = true;
            return false;
        }
        return run(s, Sql("update trfbodi set recibido=")
                          << accepted << " where n_transfer=" << number
                          << " and tipo_prd=" << sql::text(item.typeCode())
                          << " and codi_prod=" << sql::text(item.storedCode())
                          << " and codi_form=" << sql::text(item.storedFormula()));
    });
    // One message per outcome: the range error, else a server error; a stale line is silent.
    if (outOfRange)
        s.ui().msgBox(QStringLiteral("Cantidad no valida"));
    else if (!saved && !stale)
        showServerError(s);
    return saved;
}

bool keepsPositions(common::Session& s, int warehouse) {
    sql::Result r =
        s.db().run(Sql("select l_posiciones from bodegas where numero_bod=") << warehouse);
    return !r.errorFlag() && r.value(1).toBool();
}

ReviewOutcome rejectByQuality(common::Session& s, int number, const std::vector<Item>& marked) {
    ReviewOutcome out;
    const auto h = headerIn(s, number, "5");
    if (!h || !qualityMay(s)) return out;
    if (!s.ui().confirm(QStringLiteral("Confirma rechazar transferencia por Control de Calidad")))
        return out;
    // Rejecting needs every line unmarked; a non-empty list is refused before the reason is asked.
    if (!marked.empty()) {
        s.ui().msgBox(QStringLiteral("Error: Existen items aprobados (OK)"));
        return out;
    }
    const QString reason = askReason(s);
    // An empty reason cancels without writing anything.
    if (reason.isEmpty()) return out;
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        Sql up("update trfbodc set c_estado='6', ");
        up << logAssignment(s,
                            QStringLiteral("Control de calidad rechaza transferencia\r\n") + reason)
           << " where n_transfer=" << number << " and c_estado='5'";
        // State goes from '5' to '6' only if it is still '5'; exactly one affected row proves this
        // call took it.
        if (!run(s, up)) return false;
        if (s.db().affectedRows() != 1) {
            stale = true;
            return false;
        }
        // Every assignment of the transfer is dropped along with the rejection.
        return run(s, Sql("delete from pedidoa where n_transfer=") << number);
    });
    if (!saved) {
        if (!stale) showServerError(s);
        return out;
    }
    out.done = true;
    // Built from the header read at the start; true marks the quality rejection, while
    // rejectAtDestination passes false.
    out.notice = production::MAILRECHAZOTRANSFER(s, noticeOf(s, *h), true, reason);
    reportMail(s, *out.notice);
    return out;
}

ReviewOutcome acceptByQuality(common::Session& s, int number, const std::vector<Item>& marked) {
    ReviewOutcome out;
    const auto h = headerIn(s, number, "5");
    if (!h || !qualityMay(s)) return out;
    if (!s.ui().confirm(QStringLiteral("Confirma aceptar control de calidad"))) return out;
    const std::vector<TransferLine> lines = transferLines(s, number);
    bool anyMarked = false;
    bool anyUnmarked = false;
    for (const TransferLine& l : lines) {
        // A marked line with quantity 0 does not count as approving anything, though it is still
        // kept below; any unmarked line makes the decision partial.
        const bool ok = contains(marked, l.item);
        if (ok && l.quantity != 0) anyMarked = true;
        if (!ok) anyUnmarked = true;
    }
    if (!anyMarked) {
        s.ui().msgBox(QStringLiteral("No existen items de marcados CONFORME (OK)"));
        return out;
    }
    QString reason;
    // A partial approval needs a reason; a complete one takes none.
    if (anyUnmarked) {
        reason = askReason(s);
        if (reason.isEmpty()) return out;
    }
    // kept cannot be empty here, since anyMarked found a marked line, so itemList never yields an
    // empty list.
    std::vector<Item> kept;
    for (const TransferLine& l : lines)
        if (contains(marked, l.item)) kept.push_back(l.item);
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        // Reset on each run of the body and again after a failure, so remainder names a transfer
        // only after a commit.
        out.remainder = 0;
        Sql up("update trfbodc set c_estado='4', ");
        up << logAssignment(s, QStringLiteral("Se aprueba Control de Calidad en forma ") +
                                   (anyUnmarked ? QStringLiteral("parcial\r\n") + reason
                                                : QStringLiteral("completa")))
           << " where n_transfer=" << number << " and c_estado='5'";
        if (!run(s, up)) return false;
        if (s.db().affectedRows() != 1) {
            stale = true;
            return false;
        }
        if (!anyUnmarked) return true;
        // The unmarked lines, whole, with their assignments, go to a transfer in "6".
        Sql unmarked("(i.tipo_prd, i.codi_prod, i.codi_form) not in ");
        unmarked << itemList(kept);
        // The new transfer, in '6' and owned by the transfer's author, is one that
        // duplicateTransfer can later copy.
        const int fresh = insertTransfer(
            s, *h, QStringLiteral("6"), h->author,
            QStringLiteral("Se crea nueva transferencia con items rechazados C.C. de transf. Nº ") +
                QString::number(number));
        if (fresh == 0) return false;
        out.remainder = fresh;
        Sql lines2("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad, "
                   "recibido) select ");
        lines2 << fresh
               << ", i.tipo_prd, i.codi_prod, i.codi_form, i.cantidad, 0 from trfbodi i "
                  "where i.n_transfer="
               << number << " and " << unmarked;
        Sql drop("delete i from trfbodi i where i.n_transfer=");
        drop << number << " and " << unmarked;
        // Order matters: the lines are copied and the assignments moved while the unmarked lines
        // still exist under the old number, because moveAssignments finds them through those
        // lines. Only then are the lines deleted.
        return run(s, lines2) && moveAssignments(s, number, fresh, unmarked) && run(s, drop) &&
               LOGTRANSFER(s, number,
                           QStringLiteral("Se crea nueva transferencia (Nº ") +
                               QString::number(fresh) +
                               QStringLiteral(") con items rechazados C.C."));
    });
    if (!saved) {
        if (!stale) showServerError(s);
        out.remainder = 0;
        return out;
    }
    out.done = true;
    // The notice is built with state '4', as the header read before the update still holds '5'.
    TransferHeader sent = *h;
    sent.state = QStringLiteral("4");
    out.notice = production::MAIL2TRANSFER(s, noticeOf(s, sent));
    reportMail(s, *out.notice);
    return out;
}

ReviewOutcome rejectAtDestination(common::Session& s, int number) {
    ReviewOutcome out;
    const auto h = headerIn(s, number, "4");
    if (!h || !destinationMay(s, *h)) return out;
    if (!s.ui().confirm(QStringLiteral("Confirma rechazar transferencia"))) return out;
    const QString accepted = QStringLiteral("Error: Existen cantidades aceptadas");
    // A quick check before the reason is asked; the update repeats it in its own condition.
    for (const TransferLine& l : transferLines(s, number))
        if (l.received != 0) {
            s.ui().msgBox(accepted);
            return out;
        }
    const QString reason = askReason(s);
    if (reason.isEmpty()) return out;
    // Taken only while in "4" and while no line has an accepted quantity.
    Sql up("update trfbodc set c_estado='7', ");
    up << logAssignment(s, QStringLiteral("Bodega de destino rechaza transferencia\r\n") + reason)
       << " where n_transfer=" << number
       << " and c_estado='4' and not exists (select 1 from trfbodi i where i.n_transfer=" << number
       << " and i.recibido<>0)";
    if (!run(s, up)) {
        showServerError(s);
        return out;
    }
    // No row taken: if the transfer is still in '4', an accepted quantity appeared in between, so
    // the same message shows; otherwise the transfer moved on and nothing is said.
    if (s.db().affectedRows() != 1) {
        if (auto now = headerIn(s, number, "4")) s.ui().msgBox(accepted);
        return out;
    }
    out.done = true;
    out.notice = production::MAILRECHAZOTRANSFER(s, noticeOf(s, *h), false, reason);
    reportMail(s, *out.notice);
    return out;
}

QString shortageHeading() {
    // Column titles for the rows acceptTransfer builds from the shortage list.
    return QStringLiteral("T-Código    Frm Descripción                                          "
                          "Stock Actual     Solicitado");
}

bool acceptInUnit(common::Session& s, const TransferHeader& h, const QString& logText,
                  AcceptResult& out) {
    using Status = AcceptResult::Status;
    const int number = h.number;
    // Reset so that statuses and lists never carry over from an earlier run.
    out = AcceptResult{};
    // The state first: only one acceptance can take the transfer.
    Sql up("update trfbodc set c_estado='2', ");
    up << logAssignment(s, logText) << " where n_transfer=" << number << " and c_estado='4'";
    // A server error returns false without setting a status; the other outcomes set one so the
    // caller can tell them apart after the rollback.
    if (!run(s, up)) return false;
    // One affected row means this call took the transfer; 0 means another acceptance or rejection
    // got there first.
    if (s.db().affectedRows() != 1) {
        out.status = Status::Stale;
        return false;
    }
    // The lines with the origin's balances, both locked until the commit.
    Sql q("select i.tipo_prd, i.codi_prod, i.codi_form, i.cantidad, i.recibido, "
          "ifnull(b.stock,0) from trfbodi i left join stock_bodegas b on b.numero_bod=");
    // Columns, 1-based: 1 type, 2 code, 3 formula, 4 sent, 5 accepted, 6 the origin's balance.
    // Inputs ('I') keep their balance under an empty formula, so the join drops their formula, and
    // a line with no balance row reads 0.
    q << h.origin
      << " and b.tipo_prd=i.tipo_prd and b.codi_prod=i.codi_prod and "
         "b.codi_form=if(i.tipo_prd='I','',i.codi_form) where i.n_transfer="
      << number << " order by i.tipo_prd, i.codi_prod, i.codi_form for update";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) return false;
    std::vector<StockChange> changes;
    bool partial = false;
    for (; !r.end(); r.skip()) {
        const auto item =
            Item::fromStored(r.value(1).toString(), r.value(2).trimmed(), r.value(3).trimmed());
        // Rows that do not make an item are skipped.
        if (!item) continue;
        const double sent = r.value(4).toDouble();
        const double accepted = r.value(5).toDouble();
        const double balance = r.value(6).toDouble();
        // Partial is decided on every line, including those with nothing accepted, which the next
        // step skips.
        if (core::compareAt(accepted, sent, kQuantityDecimals) < 0) partial = true;
        if (accepted <= 0) continue;
        // Shortage rows are collected for every line before giving up, so the user sees all of
        // them: balance 4 and accepted 6 list the item with 4 and 6.
        if (core::compareAt(balance, accepted, kQuantityDecimals) < 0)
            out.shortage << item->typeCode() + QLatin1Char('-') +
                                item->storedCode().leftJustified(9) + QLatin1Char(' ') +
                                item->storedFormula().leftJustified(3) + QLatin1Char(' ') +
                                amount(balance) + QLatin1Char(' ') + amount(accepted);
        // Each accepted line makes two changes of document type "6" with the transfer's number and
        // date: one out of the origin and one into the destination, each naming the other
        // warehouse. The second reuses the first's fields, changing only the warehouse pair and
        // the sign.
        StockChange c;
        c.item = *item;
        c.docType = QStringLiteral("6");
        c.docNumber = number;
        c.docDate = h.date;
        c.warehouse = h.origin;
        c.relatedWarehouse = h.destination;
        c.quantity = -accepted;
        changes.push_back(c);
        c.warehouse = h.destination;
        c.relatedWarehouse = h.origin;
        c.quantity = accepted;
        changes.push_back(c);
    }
    // Nothing accepted anywhere: returning false undoes the state change with the rest.
    if (changes.empty()) {
        out.status = Status::NothingAccepted;
        return false;
    }
    // Returning false undoes the state change, so a shortage leaves the transfer in '4'.
    if (!out.shortage.isEmpty()) {
        out.status = Status::Shortage;
        return false;
    }
    if (!writeStockChanges(s, changes)) return false;
    if (partial) {
        // What was not taken goes to a remainder in "7", the author's to send again; a line
        // nothing of which was taken takes its assignments along.
        const int fresh = insertTransfer(
            s, h, QStringLiteral("7"), h.author,
            QStringLiteral("Se crea nueva transferencia con items rechazados de transf. Nº ") +
                QString::number(number));
        if (fresh == 0) return false;
        out.remainder = fresh;
        Sql rest("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad) "
                 "select ");
        // Remainder lines carry what was not taken: 10 sent and 6 accepted give a line of 4.
        rest << fresh
             << ", i.tipo_prd, i.codi_prod, i.codi_form, i.cantidad-i.recibido from trfbodi i "
                "where i.n_transfer="
             << number << " and i.recibido<i.cantidad";
        // Lines with nothing taken hand all their assignments to the remainder first; then
        // reduceTransferAssignments cuts the part-taken lines' rows to what was accepted. It finds
        // those lines through recibido<cantidad, so it must run before the quantities are set to
        // recibido below.
        if (!run(s, rest) || !moveAssignments(s, number, fresh, Sql("i.recibido=0")) ||
            !reduceTransferAssignments(s, number))
            return false;
    }
    // Every live assignment still on the transfer is delivered, whether the acceptance was whole
    // or partial.
    if (!deliverTransferAssignments(s, number)) return false;
    // The taken transfer keeps only what was accepted: untouched lines are deleted and part-taken
    // ones shrink to their recibido, so 10 sent and 6 accepted leave 6.
    if (partial &&
        (!run(s, Sql("delete from trfbodi where n_transfer=") << number << " and recibido=0") ||
         !run(s, Sql("update trfbodi set cantidad=recibido where n_transfer=")
                     << number << " and recibido<cantidad") ||
         !LOGTRANSFER(s, number,
                      QStringLiteral("Se crea nueva transferencia (Nº ") +
                          QString::number(out.remainder) +
                          QStringLiteral(") con items rechazados"))))
        return false;
    // The notes that received goods may now be complete.
    return production::completeNotes(
               s, Sql("select n_pedido from pedidoa where c_estado='2' and n_transfer=")
                      << number)
        .has_value();
}

AcceptResult acceptReceived(common::Session& s, const TransferHeader& h, const QString& logText) {
    AcceptResult out;
    using Status = AcceptResult::Status;
    // The whole acceptance runs in one unit of work; when acceptInUnit returns false, nothing it
    // wrote stays, including the remainder number.
    const bool saved = sql::inTransaction(s.db(), [&] { return acceptInUnit(s, h, logText, out); });
    if (saved) {
        out.status = Status::Accepted;
    } else if (out.status == Status::Failed) {
        out.remainder = 0;
        out.shortage.clear();
    } else {
        out.remainder = 0;
    }
    return out;
}

AcceptOutcome acceptTransfer(common::Session& s, int number,
                             const std::function<std::optional<Credentials>()>& override) {
    AcceptOutcome out;
    const auto h = headerIn(s, number, "4");
    if (!h || !destinationMay(s, *h)) return out;
    const std::vector<TransferLine> lines = transferLines(s, number);
    bool any = false;
    bool partial = false;
    // Descriptions are keyed in the same type-code-formula layout as the shortage rows, so each
    // row's first 15 characters find its name.
    std::map<QString, QString> names;
    for (const TransferLine& l : lines) {
        if (l.received > 0) any = true;
        if (core::compareAt(l.received, l.quantity, kQuantityDecimals) < 0) partial = true;
        names[l.item.typeCode() + QLatin1Char('-') + l.item.storedCode().leftJustified(9) +
              QLatin1Char(' ') + l.item.storedFormula().leftJustified(3)] = l.description;
    }
    if (!any) {
        s.ui().msgBox(QStringLiteral("ERROR: No existen items con cantidades aceptadas"));
        return out;
    }
    std::vector<Excess> excesses;
    // The order-note control runs only on a controlled route and uses accepted quantities; a
    // failure that is not overridden stops here.
    if (orderNoteControl(s, h->origin, h->destination) &&
        !CTRL_PENDIENTE(s, number, true, excesses, override))
        return out;
    QString reason;
    if (partial) {
        reason = askReason(s);
        if (reason.isEmpty()) return out;
    }
    if (!s.ui().confirm(QStringLiteral("Confirma actualizar transferencia ") +
                        (partial ? QStringLiteral("parcial") : QStringLiteral("completa"))))
        return out;
    // The excess text becomes part of the log and, after the commit, the body of the supervisor's
    // mail.
    const QString excess = excesses.empty() ? QString() : excessText(excesses, false);
    const QString logText =
        QStringLiteral("Transferencia aceptada por bodega de destino en forma ") +
        (partial ? QStringLiteral("parcial\r\n") + reason : QStringLiteral("completa")) + excess;
    const AcceptResult r = acceptReceived(s, *h, logText);
    using Status = AcceptResult::Status;
    switch (r.status) {
    // Another user moved the transfer first, so nothing is said.
    case Status::Stale:
        return out;
    case Status::NothingAccepted:
        s.ui().msgBox(QStringLiteral("ERROR: No existen items con cantidades aceptadas"));
        return out;
    case Status::Shortage: {
        const QString error = QStringLiteral("ERROR: No se puede actualizar por falta de Stock");
        s.ui().msgBox(error);
        // Logged on the transfer outside the undone unit of work, so the log records the failed
        // attempt.
        LOGTRANSFER(s, number, error);
        // The list names each item after its code: description (50) between code and balances.
        for (const QString& row : r.shortage) {
            // An item missing from names gets an empty description padded to 50; row.mid(15) keeps
            // the balance and requested columns.
            const QString key = row.left(15);
            out.shortage << key + QLatin1Char(' ') + names[key].left(50).leftJustified(50) +
                                row.mid(15);
        }
        s.ui().textWindow(shortageHeading() + QStringLiteral("\r\n") +
                              out.shortage.join(QStringLiteral("\r\n")),
                          QStringLiteral("Stock insuficiente"));
        return out;
    }
    case Status::Failed:
        // Nothing of the acceptance stayed: the transfer still waits in "4".
        s.ui().msgBox(
            QStringLiteral("ERROR: No se puede registrar transferencia como 'CONFIRMADA'"));
        showServerError(s);
        return out;
    case Status::Accepted:
        break;
    }
    // Notices follow the commit; their failures are shown but do not change accepted.
    out.accepted = true;
    out.remainder = r.remainder;
    TransferHeader done = *h;
    done.state = QStringLiteral("2");
    out.notice = production::MAILTRANSFER(s, noticeOf(s, done));
    reportMail(s, *out.notice);
    out.assignmentsNotice = production::MAILASIGNACIONES(s, number, h->destination);
    reportMail(s, *out.assignmentsNotice);
    const QString supervisor = s.settings().mailTransferSupervisor.trimmed();
    // The excess is mailed only when there was one and a supervisor address is set.
    if (!excess.isEmpty() && !supervisor.isEmpty()) {
        common::MailOptions options;
        options.senderName = QStringLiteral("Sistema ORVAN");
        out.excessMailed = common::ENVIARMAIL(
            s, supervisor, QStringLiteral("Excesos en transferencia Nº ") + QString::number(number),
            excess, options);
        if (!out.excessMailed) s.ui().msgBox(kMailFailed);
    }
    return out;
}

bool backToEditing(common::Session& s, int number) {
    // Only a transfer in '7' goes back to '1', and only for a user with the transfer right on its
    // origin.
    const auto h = headerIn(s, number, "7");
    if (!h || !originMay(s, *h)) return false;
    if (!s.ui().confirm(QStringLiteral("Confirma cambiar estado a: <En Edición>"))) return false;
    Sql up("update trfbodc set c_estado='1', ");
    up << logAssignment(s, QStringLiteral("Se cambia estado a: En Edición"))
       << " where n_transfer=" << number << " and c_estado='7'";
    if (!run(s, up)) {
        showServerError(s);
        return false;
    }
    // False also when another user changed the state in between; nothing is shown then.
    return s.db().affectedRows() == 1;
}

int duplicateTransfer(common::Session& s, int number) {
    const auto h = headerIn(s, number, "6");
    if (!h || !originMay(s, *h)) return 0;
    if (!s.ui().confirm(QStringLiteral("Confirma crear nueva transferencia (duplicado)"))) return 0;
    int fresh = 0;
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        fresh = 0;
        // The rejected transfer's row is the lock: one copy at a time takes its assignments.
        sql::Result lock = s.db().run(Sql("select 1 from trfbodc where n_transfer=")
                                      << number << " and c_estado='6' for update");
        if (lock.errorFlag()) return false;
        if (lock.rowCount() != 1) {
            stale = true;
            return false;
        }
        // The copy starts in '1' and belongs to the current user, not to the author.
        fresh = insertTransfer(s, *h, QStringLiteral("1"), s.user.codUsuario,
                               QStringLiteral("Se crea nueva transferencia (COPIA DE RECHAZADA "
                                              "C.C. Nº ") +
                                   QString::number(number) + QLatin1Char(')'));
        if (fresh == 0) return false;
        Sql copy("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad, "
                 "recibido) select ");
        copy << fresh
             << ", tipo_prd, codi_prod, codi_form, cantidad, 0 from trfbodi "
                "where n_transfer="
             << number;
        // Every line is copied with recibido 0, and all assignments move (condition true), so the
        // rejected transfer keeps none; a later copy of the same transfer gets its lines but no
        // assignments.
        return run(s, copy) && moveAssignments(s, number, fresh, Sql("true"));
    });
    if (!saved) {
        if (!stale) showServerError(s);
        return 0;
    }
    // 0 when nothing was created, whatever the reason.
    return fresh;
}

void resendNotices(common::Session& s, int number) {
    const auto h = headerIn(s, number, "2");
    if (!h) return;
    // Each notice is confirmed on its own, so either may be resent without the other; only a
    // transfer in '2' qualifies.
    if (s.ui().confirm(QStringLiteral("Confirma reenviar mail de transferencia")))
        reportMail(s, production::MAILTRANSFER(s, noticeOf(s, *h)));
    if (s.ui().confirm(QStringLiteral("Confirma reenviar mail de asignaciones(si existen)")))
        reportMail(s, production::MAILASIGNACIONES(s, number, h->destination));
}

} // namespace stock
