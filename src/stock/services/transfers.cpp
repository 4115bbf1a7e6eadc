/*
 * Handles the sending side of warehouse transfers. It creates a header in state "1", seeded from a
 * production order's items when one is given, edits the header and lines while the transfer is in
 * "1" and belongs to its author, cancels it, and closes it toward the destination ("4") or quality
 * control ("5"); it also lists and looks up transfers and builds a printable document or PDF. Each
 * writing step is guarded by c_estado and usuario, so a transfer that changed meanwhile gets
 * kNotPending instead of being overwritten. Each step appends a row to the header's HTML log
 * through logAssignment. Assignments in pedidoa are deleted when their line's item or the
 * transfer's warehouses change.
 */
#include "stock/services/transfers.h"

#include "common/core/picture.h"
#include "common/services/data_source.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"
#include "stock/services/transfer_assignments.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <map>

namespace stock {

using sql::Sql;

namespace {

// Shown whenever a step finds the transfer is no longer in the state or ownership it expects.
const QString kNotPending = QStringLiteral("Esta transferencia no se encuentra pendiente");

// The statement appending one event to the log.
Sql logStatement(common::Session& s, int number, const QString& text, const QString& user) {
    Sql q("update trfbodc set ");
    q << logAssignment(s, text, user) << " where n_transfer=" << number;
    return q;
}

// True when the statement ran without a server error. It says nothing about how many rows were
// touched; callers that care check affectedRows themselves.
bool run(common::Session& s, const Sql& q) {
    return !s.db().run(q).errorFlag();
}

void showServerError(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

// A quantity as "@E 999,999,999.99" shows it.
QString money(double v) {
    static const core::Picture picture = core::Picture::parse(QStringLiteral("@E 999,999,999.99"));
    return picture.formatNumber(v, 2);
}

} // namespace

// Builds only a "log=concat(...)" assignment, not a full statement, so closeTransfer can join it
// with the state change in one update. The row holds the server's date and time, this machine's
// host name, the user (the session's user when user is empty) and the text, each HTML-escaped.
// CRLF becomes <BR> after escaping, so the break survives as markup. ifnull keeps a null log from
// turning the whole concat null.
Sql logAssignment(common::Session& s, const QString& text, const QString& user) {
    const QString who = user.isEmpty() ? s.user.codUsuario : user;
    Sql q("log=concat(ifnull(log,''),'<tr>\\r\\n<td>',"
          "date_format(curdate(),'%d/%m/%Y'),'</td><td>',curtime(),'</td><td>',");
    q << sql::text(QSysInfo::machineHostName().trimmed().toHtmlEscaped()) << ",'</td><td>',"
      << sql::text(who.toHtmlEscaped()) << ",'</td><td>',"
      << sql::text(text.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<BR>")))
      << ",'</td>\\r\\n</tr>\\r\\n')";
    return q;
}

// Maps a one-character code to its name by offset from '1'. For example, "4" gives index 3, "Ctrl.
// Bod.". Anything else after trimming, including empty or longer codes, gives "Desconocid".
QString transferStateName(const QString& state) {
    static const char* const names[] = {"En Edición", "Confirmado", "Anulado---", "Ctrl. Bod.",
                                        "Ctrl. C.C.", "RECHAZO CC", "RECHAZO BD"};
    const QString st = state.trimmed();
    if (st.size() == 1 && st.at(0) >= QLatin1Char('1') && st.at(0) <= QLatin1Char('7'))
        return QString::fromUtf8(names[st.at(0).unicode() - '1']);
    return QStringLiteral("Desconocid");
}

// False on a server error; otherwise the warehouse's l_ctrl_calidad flag. Result columns are
// numbered from 1.
bool CONTROLCALIDAD(common::Session& s, int warehouse) {
    sql::Result r =
        s.db().run(Sql("select l_ctrl_calidad from bodegas where numero_bod=") << warehouse);
    return !r.errorFlag() && r.value(1).toBool();
}

bool LOGTRANSFER(common::Session& s, int number, const QString& text, const QString& user) {
    return run(s, logStatement(s, number, text, user));
}

// Returns the raw HTML log. An empty string comes back both for a transfer with no log and on a
// server error, so only ok tells them apart; on error the server's text is also shown.
QString transferLog(common::Session& s, int number, bool* ok) {
    sql::Result r =
        s.db().run(Sql("select ifnull(log,'') from trfbodc where n_transfer=") << number);
    if (ok) *ok = !r.errorFlag();
    if (r.errorFlag()) {
        showServerError(s);
        return {};
    }
    return r.value(1).toString();
}

// Left-joins the line alias i to product descriptions p (code and formula) when tipo_prd is 'P'
// and to component descriptions c (code only) when it is 'I'. Callers then pick the description
// with if(i.tipo_prd='P',...). Both joins are left joins, so a line keeps its row even without a
// description.
Sql lineItemJoins(common::Session& s) {
    Sql q(" left join ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p on i.tipo_prd='P' and i.codi_prod=p.codi_prod and i.codi_form=p.codi_form "
         "left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " c on i.tipo_prd='I' and i.codi_prod=c.codi_prod";
    return q;
}

// nullopt both when the transfer is missing and on a server error. Columns fill TransferHeader in
// order: number, date, origin, destination, order, subject, author, state.
std::optional<TransferHeader> readTransfer(common::Session& s, int number) {
    sql::Result r = s.db().run(Sql("select n_transfer, fecha, bodega_ori, bodega_des, n_orden, "
                                   "asunto, usuario, c_estado from trfbodc where n_transfer=")
                               << number);
    if (r.errorFlag() || r.rowCount() == 0) return std::nullopt;
    return TransferHeader{static_cast<int>(r.value(1).toInt()),
                          r.value(2).toDate(),
                          static_cast<int>(r.value(3).toInt()),
                          static_cast<int>(r.value(4).toInt()),
                          static_cast<int>(r.value(5).toInt()),
                          r.value(6).trimmed(),
                          r.value(7).trimmed(),
                          r.value(8).trimmed()};
}

// Lines come ordered by type, code and formula. Rows whose stored codes Item::fromStored rejects
// are skipped without notice, so the vector can be shorter than the table; ok is false only on a
// server error.
std::vector<TransferLine> transferLines(common::Session& s, int number, bool* ok) {
    Sql q("select i.tipo_prd, i.codi_prod, i.codi_form, i.cantidad, i.recibido, "
          "if(i.tipo_prd='P',p.desc_prod,c.desc_prod), if(i.tipo_prd='P',p.unid_med,c.unid_med) "
          "from trfbodi i ");
    q << lineItemJoins(s) << " where i.n_transfer=" << number
      << " order by i.tipo_prd, i.codi_prod, i.codi_form";
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<TransferLine> out;
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        const auto item =
            Item::fromStored(r.value(1).toString(), r.value(2).trimmed(), r.value(3).trimmed());
        if (!item) continue;
        out.push_back({*item, r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).trimmed(),
                       r.value(7).trimmed()});
    }
    return out;
}

// Number 0 stands for a transfer not yet saved, which is editable. A saved transfer is editable
// only while in "1" and authored by the current user.
bool isEditable(common::Session& s, const TransferHeader& h) {
    return h.number == 0 || (h.state == QLatin1String("1") && h.author == s.user.codUsuario);
}

// The subject is "(formula)description", cut and padded to exactly 30 characters. For example,
// formula "A1" and description "PINTURA" give "(A1)PINTURA" followed by 19 spaces. An unknown
// order or a server error shows "Orden no existe" and yields nullopt.
std::optional<QString> orderSubject(common::Session& s, int order) {
    Sql q("select o.codi_form, p.desc_prod from ordprodu o left join ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p on p.codi_prod=o.codi_prod and p.codi_form=o.codi_form where o.n_orden=" << order;
    sql::Result r = s.db().run(q);
    if (r.errorFlag() || r.rowCount() == 0) {
        s.ui().msgBox(QStringLiteral("Orden no existe"));
        return std::nullopt;
    }
    const QString formula = r.value(1).trimmed();
    QString subject =
        formula.isEmpty() ? QString() : QStringLiteral("(") + formula + QLatin1Char(')');
    subject += r.value(2).trimmed();
    return subject.left(30).leftJustified(30);
}

// Inserts the header in "1" with today's date and the current user, and takes its auto number.
// With an order, it copies the order's lines and writes the creation log, all in one transaction.
// Returns 0 after showing the server error when anything fails. On success h is refreshed from the
// stored row, so it carries the number, date, author and state. If that reread fails, h keeps its
// own values and the number is still returned.
int createTransfer(common::Session& s, TransferHeader& h) {
    int number = 0;
    const bool saved = sql::inTransaction(s.db(), [&] {
        Sql ins("insert into trfbodc set fecha=curdate(), bodega_ori=");
        ins << h.origin << ", bodega_des=" << h.destination << ", n_orden=" << h.order
            << ", asunto=" << sql::text(h.subject.trimmed())
            << ", usuario=" << sql::text(s.user.codUsuario) << ", c_estado='1'";
        if (!run(s, ins)) return false;
        number = static_cast<int>(s.db().lastInsertId());
        if (h.order != 0) {
            // One line per item: elements of the same item add up.
            Sql lines("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad) "
                      "select ");
            // Only 'P' and 'I' items are copied, and components get an empty formula so they group
            // by code alone. For example, two order items of the same product and formula
            // consuming 3 and 4 become one line of 7.
            lines << number
                  << ", tipo_prd, codi_prd, if(tipo_prd='P',form_prd,''), sum(consumo_total) "
                     "from ordprodu_itm where n_orden="
                  << h.order
                  << " and tipo_prd in ('P','I') group by tipo_prd, codi_prd, "
                     "if(tipo_prd='P',form_prd,'')";
            if (!run(s, lines)) return false;
        }
        // The log entry is inside the same transaction, so a failed log write undoes the creation
        // too.
        return run(s, logStatement(s, number, QStringLiteral("Se crea nueva transferencia"), {}));
    });
    if (!saved) {
        showServerError(s);
        return 0;
    }
    if (auto stored = readTransfer(s, number)) h = *stored;
    return number;
}

// The editability read gives the early message. The update repeats the same condition (state "1"
// and author), so a change between that read and the write is still caught.
bool saveTransferHeader(common::Session& s, const TransferHeader& h) {
    const auto before = readTransfer(s, h.number);
    if (!before || !isEditable(s, *before)) {
        s.ui().msgBox(kNotPending);
        return false;
    }
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        Sql up("update trfbodc set bodega_ori=");
        up << h.origin << ", bodega_des=" << h.destination << ", n_orden=" << h.order
           << ", asunto=" << sql::text(h.subject.trimmed())
           << ", usuario=" << sql::text(s.user.codUsuario) << " where n_transfer=" << h.number
           << " and c_estado='1' and usuario=" << sql::text(s.user.codUsuario);
        if (!run(s, up)) return false;
        if (s.db().affectedRows() != 1) {
            // Unchanged values count as no row: tell them apart from a transfer taken meanwhile.
            sql::Result r = s.db().run(Sql("select 1 from trfbodc where n_transfer=")
                                       << h.number << " and c_estado='1' and usuario="
                                       << sql::text(s.user.codUsuario));
            if (r.errorFlag()) return false;
            if (r.rowCount() != 1) {
                stale = true;
                return false;
            }
        }
        // A change to either warehouse deletes every assignment of the transfer, since they refer
        // to the old pair. Unchanged warehouses keep them.
        if ((before->origin != h.origin || before->destination != h.destination) &&
            !run(s, Sql("delete from pedidoa where n_transfer=") << h.number))
            return false;
        return run(s, logStatement(s, h.number, QStringLiteral("Se modifica transferencia"), {}));
    });
    // stale also leaves saved false, so it is tested first to get its own message instead of a
    // server error.
    if (stale)
        s.ui().msgBox(kNotPending);
    else if (!saved)
        showServerError(s);
    return saved;
}

// An empty result means the line may be saved. The checks run in order: quantity above 0, a
// repeated item, then the origin's stock through STOCK; for example, quantity 10 against stock 8
// gives "Stock insuficiente". The repeat query is skipped when the line keeps its old item, so
// changing only its quantity is not refused as a copy of itself.
QString lineRefusal(common::Session& s, const TransferHeader& h, const std::optional<Item>& old,
                    const Item& item, double quantity) {
    if (quantity <= 0) return QStringLiteral("Cantidad no valida");
    const bool same = old && old->typeCode() == item.typeCode() &&
                      old->storedCode() == item.storedCode() &&
                      old->storedFormula() == item.storedFormula();
    if (!same) {
        sql::Result r = s.db().run(Sql("select 1 from trfbodi where n_transfer=")
                                   << h.number << " and tipo_prd=" << sql::text(item.typeCode())
                                   << " and codi_prod=" << sql::text(item.storedCode())
                                   << " and codi_form=" << sql::text(item.storedFormula()));
        if (!r.errorFlag() && r.rowCount() > 0) return QStringLiteral("Item repetido - Verifique");
    }
    if (quantity > STOCK(s, h.origin, item)) return QStringLiteral("Stock insuficiente");
    return {};
}

// With old, the line is updated in place; without it, a line is inserted. A server duplicate-key
// error is reported as "Item repetido", and writeAssignments' refusal text comes back through why.
// Messages follow the priority stale, repeated, why, then server error.
bool saveTransferLine(common::Session& s, const TransferHeader& h, const std::optional<Item>& old,
                      const Item& item, double quantity,
                      const std::optional<std::vector<NoteAssignment>>& assignments) {
    bool stale = false;
    bool repeated = false;
    QString why;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = repeated = false;
        why.clear();
        // The header row is the transfer's lock: lines change only while it is in "1" and ours.
        sql::Result lock = s.db().run(Sql("select 1 from trfbodc where n_transfer=")
                                      << h.number << " and c_estado='1' and usuario="
                                      << sql::text(s.user.codUsuario) << " for update");
        if (lock.errorFlag()) return false;
        if (lock.rowCount() != 1) {
            stale = true;
            return false;
        }
        Sql set("tipo_prd=");
        set << sql::text(item.typeCode()) << ", codi_prod=" << sql::text(item.storedCode())
            << ", codi_form=" << sql::text(item.storedFormula()) << ", cantidad=" << quantity;
        if (old) {
            Sql up("update trfbodi set ");
            up << set << " where n_transfer=" << h.number
               << " and tipo_prd=" << sql::text(old->typeCode())
               << " and codi_prod=" << sql::text(old->storedCode())
               << " and codi_form=" << sql::text(old->storedFormula());
            if (!run(s, up)) {
                repeated = s.db().lastErrorNumber() == sql::kErrorDuplicateKey;
                return false;
            }
            // When the item changed, the old item's assignments no longer match the line and are
            // deleted. pedidoa rows are matched by code and formula only.
            const bool moved = old->typeCode() != item.typeCode() ||
                               old->storedCode() != item.storedCode() ||
                               old->storedFormula() != item.storedFormula();
            if (moved &&
                !run(s, Sql("delete from pedidoa where n_transfer=")
                            << h.number << " and codi_prod=" << sql::text(old->storedCode())
                            << " and codi_form=" << sql::text(old->storedFormula())))
                return false;
        } else {
            Sql ins("insert into trfbodi set n_transfer=");
            ins << h.number << ", " << set;
            if (!run(s, ins)) {
                repeated = s.db().lastErrorNumber() == sql::kErrorDuplicateKey;
                return false;
            }
        }
        // Components never carry assignments. nullopt assignments leaves a product's existing ones
        // untouched.
        if (assignments && item.isProduct())
            return writeAssignments(s, h.number, item.storedCode(), item.storedFormula(),
                                    *assignments, &why);
        return true;
    });
    if (stale)
        s.ui().msgBox(kNotPending);
    else if (repeated)
        s.ui().msgBox(QStringLiteral("Item repetido - Verifique"));
    else if (!why.isEmpty())
        s.ui().msgBox(why);
    else if (!saved)
        showServerError(s);
    return saved;
}

// Deletes the item's assignments, then the line, under the same header lock, so both go or neither
// does.
bool deleteTransferLine(common::Session& s, const TransferHeader& h, const Item& item) {
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        sql::Result lock = s.db().run(Sql("select 1 from trfbodc where n_transfer=")
                                      << h.number << " and c_estado='1' and usuario="
                                      << sql::text(s.user.codUsuario) << " for update");
        if (lock.errorFlag()) return false;
        if (lock.rowCount() != 1) {
            stale = true;
            return false;
        }
        return run(s, Sql("delete from pedidoa where n_transfer=")
                          << h.number << " and codi_prod=" << sql::text(item.storedCode())
                          << " and codi_form=" << sql::text(item.storedFormula())) &&
               run(s, Sql("delete from trfbodi where n_transfer=")
                          << h.number << " and tipo_prd=" << sql::text(item.typeCode())
                          << " and codi_prod=" << sql::text(item.storedCode())
                          << " and codi_form=" << sql::text(item.storedFormula()));
    });
    if (stale)
        s.ui().msgBox(kNotPending);
    else if (!saved)
        showServerError(s);
    return saved;
}

// Only transfers in "1" can be cancelled, by their author or by the configured supervisor; an
// empty setting means there is no supervisor. After confirmation, the state becomes "3", the log
// gets its entry, and the assignments and lines are deleted in one transaction. The header row
// stays as the record of the cancelled transfer.
bool cancelTransfer(common::Session& s, int number) {
    const auto h = readTransfer(s, number);
    if (!h || h->state != QLatin1String("1")) {
        s.ui().msgBox(QStringLiteral("Solo se permiten anular transferencias pendientes"));
        return false;
    }
    const QString supervisor = s.settings().transferSupervisor.trimmed();
    const bool bySupervisor = !supervisor.isEmpty() && s.user.codUsuario == supervisor;
    if (!bySupervisor && h->author != s.user.codUsuario) {
        s.ui().msgBox(QStringLiteral("Transferencia solo puede ser eliminada por el autor"));
        return false;
    }
    if (!s.ui().confirm(QStringLiteral("Confirma anular"))) return false;
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        Sql up("update trfbodc set c_estado='3' where n_transfer=");
        up << number << " and c_estado='1'";
        // The supervisor may cancel any author's transfer, so only others are limited by usuario.
        if (!bySupervisor) up << " and usuario=" << sql::text(s.user.codUsuario);
        if (!run(s, up)) return false;
        // Zero rows means the transfer left "1", or changed author, since the read above.
        if (s.db().affectedRows() != 1) {
            stale = true;
            return false;
        }
        return run(s, logStatement(s, number, QStringLiteral("Se anula transferencia"), {})) &&
               run(s, Sql("delete from pedidoa where n_transfer=") << number) &&
               run(s, Sql("delete from trfbodi where n_transfer=") << number);
    });
    if (stale)
        s.ui().msgBox(kNotPending);
    else if (!saved)
        showServerError(s);
    return saved;
}

// Both warehouse names come from one query; when origin equals destination, the same row sets
// both. A server error leaves the names empty. Lines with zero quantity are left out.
production::TransferNotice transferNotice(common::Session& s, const TransferHeader& h,
                                          const std::vector<TransferLine>& lines) {
    production::TransferNotice n;
    n.number = h.number;
    n.origin = h.origin;
    n.destination = h.destination;
    sql::Result r =
        s.db().run(Sql("select numero_bod, nombre_bod from bodegas where numero_bod in (")
                   << h.origin << "," << h.destination << ")");
    for (; !r.errorFlag() && !r.end(); r.skip()) {
        if (r.value(1).toInt() == h.origin) n.originName = r.value(2).trimmed();
        if (r.value(1).toInt() == h.destination) n.destinationName = r.value(2).trimmed();
    }
    // Every line with a quantity goes: none has been through quality control when it is sent.
    for (const TransferLine& l : lines)
        if (l.quantity != 0)
            n.items.push_back({l.item.typeCode(), l.item.storedCode(), l.item.storedFormula(),
                               l.description, l.quantity, true, l.received});
    return n;
}

// Refusals come in this order: not editable, server error, no lines, shortage, the order-note
// check through CTRL_PENDIENTE (only when orderNoteControl requires it), the caller's confirm,
// then declining the excess warning. Nothing is written before the final update, so each refusal
// leaves the transfer in "1". A destination with quality control gets "5"; otherwise "4".
CloseOutcome closeTransfer(common::Session& s, int number,
                           const std::function<std::optional<Credentials>()>& override,
                           const std::function<bool()>& confirm) {
    CloseOutcome out;
    const auto h = readTransfer(s, number);
    if (!h || !isEditable(s, *h) || h->number == 0) {
        s.ui().msgBox(kNotPending);
        return out;
    }
    // The lines with the origin's balance and the destination's flags, in one statement.
    Sql q("select i.tipo_prd, i.codi_prod, i.codi_form, i.cantidad, i.recibido, "
          "if(i.tipo_prd='P',p.desc_prod,c.desc_prod), ifnull(b.stock,0), "
          "(select l_ctrl_calidad from bodegas where numero_bod=");
    q << h->destination << ") from trfbodi i" << lineItemJoins(s)
      << " left join stock_bodegas b on b.numero_bod=" << h->origin
      << " and b.tipo_prd=i.tipo_prd and b.codi_prod=i.codi_prod and "
         "(i.tipo_prd='I' or b.codi_form=i.codi_form) where i.n_transfer="
      << number << " order by i.tipo_prd, i.codi_prod, i.codi_form";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showServerError(s);
        return out;
    }
    std::vector<TransferLine> lines;
    QStringList shortage;
    bool quality = false;
    // Every row carries the same destination flag, so quality ends as that warehouse's
    // l_ctrl_calidad; ifnull makes a missing stock row a balance of 0.
    for (; !r.end(); r.skip()) {
        const auto item =
            Item::fromStored(r.value(1).toString(), r.value(2).trimmed(), r.value(3).trimmed());
        if (!item) continue;
        TransferLine l{*item, r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).trimmed(),
                       QString()};
        quality = r.value(8).toBool();
        const double balance = r.value(7).toDouble();
        // A line is short when its quantity exceeds the origin's balance; zero-quantity lines
        // never are. For example, quantity 12 against balance 10 lists the line with " stock: "
        // and 10 as money formats it. Any short line stops the close and shows the whole list.
        if (l.quantity != 0 && balance < l.quantity)
            shortage << item->storedCode() + QLatin1Char(' ') + item->storedFormula() +
                            QLatin1Char(' ') + l.description.left(30) + QStringLiteral(" stock: ") +
                            money(balance);
        lines.push_back(l);
    }
    if (lines.empty()) {
        s.ui().msgBox(QStringLiteral("Transferencia sin items"));
        return out;
    }
    if (!shortage.isEmpty()) {
        s.ui().msgInfo2(shortage.join(QStringLiteral("\r\n")), QStringLiteral("Stock insuficiente"),
                        30);
        return out;
    }
    QString excess;
    std::vector<Excess> excesses;
    const bool control = orderNoteControl(s, h->origin, h->destination);
    if (control && !CTRL_PENDIENTE(s, number, false, excesses, override)) return out;
    if (confirm && !confirm()) return out;
    // The excess text is shown for a last yes/no and is also appended to the log entry of the
    // state change.
    if (!excesses.empty()) {
        excess = excessText(excesses, true);
        s.ui().textWindow(excess, QStringLiteral("Transferencia"));
        if (!s.ui().yesNo(QStringLiteral("Desea continuar de todas maneras con la transferencia")))
            return out;
    }
    const QString state = quality ? QStringLiteral("5") : QStringLiteral("4");
    // State and log in one statement, taken only while the transfer is still ours in "1".
    Sql up("update trfbodc set c_estado=");
    up << sql::text(state) << ", "
       << logAssignment(
              s, QStringLiteral("Se cambia estado a: ") + transferStateName(state) + excess, {})
       << " where n_transfer=" << number
       << " and c_estado='1' and usuario=" << sql::text(s.user.codUsuario);
    const bool saved = run(s, up);
    // A run without error that touched no row means the transfer left "1" or changed author
    // meanwhile.
    const bool stale = saved && s.db().affectedRows() != 1;
    if (stale) {
        s.ui().msgBox(kNotPending);
        return out;
    }
    if (!saved) {
        showServerError(s);
        return out;
    }
    out.closed = true;
    out.state = state;
    // Mail goes out only for "4"; a transfer in "5" waits for quality control before it is
    // announced. A failed mail does not undo the close, and out.notice keeps the result.
    if (state == QLatin1String("4")) {
        TransferHeader sent = *h;
        sent.state = state;
        out.notice = production::MAIL2TRANSFER(s, transferNotice(s, sent, lines));
        if (out.notice->failed()) s.ui().msgBox(QStringLiteral("ERROR: No se pudo enviar mail"));
    }
    return out;
}

// upTo takes precedence over only, and ToReview covers "4" and "5". Rows come newest first; a
// limit of 0 or less means no limit. On a server error the list is empty and the error is shown.
std::vector<TransferRow> loadTransfers(common::Session& s, const TransferListFilter& f, bool* ok) {
    Sql q("select t.n_transfer, t.fecha, t.bodega_ori, t.bodega_des, t.n_orden, t.asunto, "
          "t.usuario, t.c_estado, o.nombre_bod, d.nombre_bod, d.l_ctrl_calidad from trfbodc t "
          "left join bodegas o on t.bodega_ori=o.numero_bod "
          "left join bodegas d on t.bodega_des=d.numero_bod");
    if (f.upTo != 0)
        q << " where t.n_transfer<=" << f.upTo;
    else if (f.only == TransferListFilter::Only::Editing)
        q << " where t.c_estado='1'";
    else if (f.only == TransferListFilter::Only::ToReview)
        q << " where t.c_estado in ('4','5')";
    q << " order by t.n_transfer desc";
    if (f.limit > 0) q << " limit " << f.limit;
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    std::vector<TransferRow> out;
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return out;
    }
    for (; !r.end(); r.skip())
        out.push_back({{static_cast<int>(r.value(1).toInt()), r.value(2).toDate(),
                        static_cast<int>(r.value(3).toInt()), static_cast<int>(r.value(4).toInt()),
                        static_cast<int>(r.value(5).toInt()), r.value(6).trimmed(),
                        r.value(7).trimmed(), r.value(8).trimmed()},
                       r.value(9).trimmed(),
                       r.value(10).trimmed(),
                       r.value(11).toBool()});
    return out;
}

// Lists other open transfers ("1", "4", "5") from the same origin that carry the same item,
// excluding number itself, newest first. Components match by code alone and products also by
// formula. A server error gives an empty list.
std::vector<PendingTransfer> REVISATRANSFER(common::Session& s, int origin, int number,
                                            const Item& item) {
    Sql q("select c.n_transfer, c.fecha, b.nombre_bod, i.cantidad, i.codi_form, c.c_estado "
          "from trfbodi i inner join trfbodc c on c.n_transfer=i.n_transfer "
          "inner join bodegas b on b.numero_bod=c.bodega_des where i.n_transfer<>");
    q << number << " and c.bodega_ori=" << origin
      << " and i.tipo_prd=" << sql::text(item.typeCode())
      << " and i.codi_prod=" << sql::text(item.storedCode());
    if (item.isProduct()) q << " and i.codi_form=" << sql::text(item.storedFormula());
    q << " and c.c_estado in ('1','5','4') order by c.fecha desc, c.n_transfer desc";
    sql::Result r = s.db().run(q);
    std::vector<PendingTransfer> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).toDate(),
                       r.value(3).trimmed(), r.value(4).toDouble(), r.value(5).trimmed(),
                       r.value(6).trimmed()});
    return out;
}

// A single query left-joins the lines to the header, so every row repeats the header values. A
// transfer without lines still yields one row, with an empty tipo_prd.
common::PrintDocument transferDocument(common::Session& s, int number, bool* ok) {
    common::PrintDocument doc(QStringLiteral("transfer_") + QString::number(number));
    doc.setLayout(96, 60, -2, 0);
    Sql q("select h.fecha, bo.nombre_bod, bd.nombre_bod, h.n_orden, h.asunto, h.c_estado, "
          "i.tipo_prd, i.codi_prod, ifnull(i.codi_form,''), "
          "ifnull(if(i.tipo_prd='P',p.desc_prod,c.desc_prod),''), "
          "ifnull(if(i.tipo_prd='P',p.unid_med,c.unid_med),''), i.cantidad, i.recibido "
          "from trfbodc h left join trfbodi i on i.n_transfer=h.n_transfer "
          "left join bodegas bo on bo.numero_bod=h.bodega_ori "
          "left join bodegas bd on bd.numero_bod=h.bodega_des");
    q << lineItemJoins(s) << " where h.n_transfer=" << number
      << " order by i.tipo_prd, i.codi_prod, i.codi_form";
    sql::Result r = s.db().run(q);
    if (ok) *ok = !r.errorFlag();
    if (r.errorFlag()) return doc;
    const common::PrintFont title{QStringLiteral("Arial"), 16, true};
    const common::PrintFont head{QStringLiteral("Arial"), 12, false};
    const common::PrintFont body{QStringLiteral("Arial"), 10, false};
    auto pageHead = [&] {
        doc.addLine(QStringLiteral("Nº Transferencia: ") + QString::number(number), title);
        doc.addRule();
        doc.addLine(QStringLiteral("Fecha: ") +
                        r.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                    head);
        doc.addLine(QStringLiteral("Bod. Origen: ") + r.value(2).trimmed(), head);
        doc.addLine(QStringLiteral("Bod. Destino: ") + r.value(3).trimmed(), head);
        doc.addLine(QStringLiteral("Nº Orden Produc: ") + QString::number(r.value(4).toInt()),
                    head);
        doc.addLine(QStringLiteral("Asunto: ") + r.value(5).trimmed(), head);
        doc.addLine(QStringLiteral("Estado: ") + transferStateName(r.value(6).toString()), head);
        doc.addRule();
        doc.addLine(QStringLiteral("Tipo Código    Frm Descripción                                 "
                                   "Uni       Cantidad       Aceptado"),
                    body);
        doc.addRule();
    };
    if (r.rowCount() == 0 || r.value(7).trimmed().isEmpty()) {
        if (r.rowCount() > 0) pageHead();
        while (doc.currentLine() < 10)
            doc.skipLine();
        doc.addLine(QStringLiteral("SIN DATOS..."), title);
        return doc;
    }
    pageHead();
    for (; !r.end(); r.skip()) {
        if (doc.currentLine() == 1) pageHead();
        // The numbers are column offsets. Type "I" prints as "ins." and anything else as "Prod".
        // The description is cut to 43 characters, and the sent and accepted quantities go through
        // money.
        doc.addLine({{0, r.value(7).trimmed() == QLatin1String("I") ? QStringLiteral("ins.")
                                                                    : QStringLiteral("Prod")},
                     {5, r.value(8).trimmed()},
                     {15, r.value(9).trimmed()},
                     {19, r.value(10).trimmed().left(43)},
                     {63, r.value(11).trimmed()},
                     {73, money(r.value(12).toDouble())},
                     {88, money(r.value(13).toDouble()).trimmed()}},
                    body);
    }
    return doc;
}

// Creates the PDF's parent directory and writes the file at the path the document gives for this
// session. Any failure, whether the query, the directory or the write, shows one message and
// returns an empty string; otherwise the path is returned.
QString PDF_TRANSFER(common::Session& s, int number) {
    bool ok = false;
    const common::PrintDocument doc = transferDocument(s, number, &ok);
    const QString path = doc.pathIn(s);
    if (!ok || !QDir().mkpath(QFileInfo(path).absolutePath()) || !doc.writePdf(path)) {
        s.ui().msgBox(QStringLiteral("ERROR: al crear PDF"));
        return {};
    }
    return path;
}

} // namespace stock
