// The state steps of a sent order note (the item options).
#include "common/services/data_source.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "production/services/order_notes.h"

#include <algorithm>

namespace production {

using sql::Sql;

namespace {

// Messages shared by several steps; kRepeated is also shown when the server rejects a write for a
// duplicate key.
const QString kNotSent = QStringLiteral("Pedido aún no enviado/confirmado por ventas");
const QString kSuspended = QStringLiteral("ERROR: este producto fue suspendido");
const QString kFulfilAsked = QStringLiteral("ERROR: Se solicita dar por cumplido este pedido");
const QString kRepeated = QStringLiteral("Item repetido - Verifique");
const QString kNoRequest = QStringLiteral("No se encuentra una solicitud pendiente");

bool allowed(common::Session& s, QLatin1String flag) {
    return common::SISTEMA_PERMITE(s, flag);
}

// Every header state other than "1" counts as sent, including the fulfilled "5" and suspended "6"
// states.
bool sent(const OpenNote& note) {
    return note.header.state != QLatin1String("1");
}

// An index outside the items gives nullptr, and callers then refuse without showing anything.
const NoteItemRow* itemAt(const OpenNote& note, int index) {
    if (index < 0 || index >= static_cast<int>(note.items.size())) return nullptr;
    return &note.items[static_cast<std::size_t>(index)];
}

// Item state "1" is the request by sales and "2" the one by production, matching own and other in
// fulfilStep.
bool fulfilAsked(const NoteItemRow& i) {
    return i.state == QLatin1String("1") || i.state == QLatin1String("2");
}

// The item as the screen read it: its row, and still the same product, formula and date.
Sql itemIs(const NoteItemRow& i) {
    Sql q("i.n_registro=");
    q << i.row << " and i.codi_prod=" << sql::text(i.code) << " and i.codi_form="
      << sql::text(i.formula) << " and i.f_ventas=" << sql::date(i.salesDate);
    return q;
}

// The change requests of the item i (of pedidoi i).
const char kRequestsOfItem[] = "m.n_pedido=i.n_pedido and m.f_ventas=i.f_ventas and "
                               "m.old_prod=i.codi_prod and m.old_form=i.codi_form";

// Entered ("1") and sent ("2") requests block the write; applied ones ("3") do not.
Sql noPendingChange() {
    Sql q("not exists (select 1 from pedidom m where ");
    q << kRequestsOfItem << " and m.c_estado in ('1','2'))";
    return q;
}

// Runs a conditional write of one item (pedidoi i joined to its note c). True when it changed a
// row; otherwise the message (and the server's text on an error).
bool writeItem(common::Session& s, const Sql& set, const NoteItemRow& item, const Sql& condition,
               const QString& failure) {
    // Joining the note lets conditions test c.c_estado together with the item in the same
    // statement.
    Sql q("update pedidoi i join pedidoc c on c.n_pedido=i.n_pedido set ");
    q << set << " where " << itemIs(item) << " and " << condition;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(failure);
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    // No row changed means the condition no longer held (the rows moved on meanwhile); the message
    // is shown without server text.
    if (s.db().affectedRows() == 0) {
        s.ui().msgBox(failure);
        return false;
    }
    return true;
}

// Only a failed notice is reported; the step was already committed and its outcome is not changed.
void announced(common::Session& s, NoticeResult result) {
    if (result.failed())
        s.ui().msgBox(QStringLiteral("No se pudo enviar mail - Se continua con el sistema"));
}

// Used after a transaction body returned false, so the text comes from the connection rather than
// from a result.
void unitFailed(common::Session& s, const QString& message) {
    s.ui().alert(message + QStringLiteral(";") + s.db().errorText());
}

} // namespace

// The local state is checked first, then the right, then the confirmation; the write itself only
// succeeds while the note is still "1".
Outcome sendNote(common::Session& s, OpenNote& note) {
    if (sent(note)) {
        s.ui().msgBox(QStringLiteral("Pedido ya fue enviado a producción"));
        return Outcome::Refused;
    }
    if (!allowed(s, perm::acc_enviar_nota_pedido)) return Outcome::Refused;
    if (!s.ui().confirm(QStringLiteral("Enviar nota de pedido a producción"))) return Outcome::Refused;
    sql::Result r = s.db().run(Sql("update pedidoc set c_estado='3' where n_pedido=")
                               << note.header.number << " and c_estado='1'");
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return Outcome::Failed;
    }
    // No row changed means another session sent the note between the check and the write.
    if (s.db().affectedRows() == 0) {
        s.ui().msgBox(QStringLiteral("Pedido ya fue enviado a producción"));
        return Outcome::Failed;
    }
    // The local header is updated so later checks on this screen see the note as sent without
    // reading it again.
    note.header.state = QStringLiteral("3");
    announced(s, MAILPEDIDO(s, noticeNote(note)));
    return Outcome::Done;
}

// Any item state (empty is the only one allowed) or any change request, entered or sent, blocks a
// committed date.
bool canSetProductionDate(common::Session& s, const OpenNote& note, int index) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item || !allowed(s, perm::acc_enviar_fechas_prod)) return false;
    if (!sent(note)) {
        s.ui().msgBox(kNotSent);
        return false;
    }
    if (item->change) {
        s.ui().msgBox(QStringLiteral("ERROR: Existen cambios pendientes en este pedido"));
        return false;
    }
    if (!item->state.isEmpty()) {
        s.ui().msgBox(QStringLiteral("ADVERTENCIA: No se puede asignar fecha en este item"));
        return false;
    }
    return true;
}

// An existing committed date is offered again; otherwise the later of the sales date and today, so
// a sales date already passed starts at today.
QDate productionDateDefault(const NoteItemRow& item, const QDate& today) {
    if (item.productionDate.isValid()) return item.productionDate;
    return std::max(item.salesDate, today);
}

// A date before the note's date is refused; the same date as now counts as Done without writing.
Outcome setProductionDate(common::Session& s, OpenNote& note, int index, const QDate& date) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item || !date.isValid() || date < note.header.date) return Outcome::Refused;
    if (date == item->productionDate) return Outcome::Done;
    // The condition repeats canSetProductionDate's checks on the server: note sent, item without
    // state, no pending request.
    if (!writeItem(s, Sql("i.f_produc=") << sql::date(date), *item,
                   Sql("c.c_estado<>'1' and i.c_estado='' and ") << noPendingChange(),
                   QStringLiteral("ERROR: No se puede asignar fecha")))
        return Outcome::Failed;
    // The outcome of reloadItems is ignored; on failure the screen keeps the old rows.
    reloadItems(s, note);
    return Outcome::Done;
}

Outcome sendProductionDates(common::Session& s, OpenNote& note) {
    if (!allowed(s, perm::acc_enviar_fechas_prod)) return Outcome::Refused;
    if (!sent(note)) {
        s.ui().msgBox(kNotSent);
        return Outcome::Refused;
    }
    // The local items only decide whether to try; the rows to answer are read again inside the
    // unit.
    const bool anyDated = std::any_of(note.items.begin(), note.items.end(), [](const auto& i) {
        return i.state.isEmpty() && i.productionDate.isValid();
    });
    if (!anyDated) {
        s.ui().msgBox(QStringLiteral("No existen fechas asignadas para enviar"));
        return Outcome::Refused;
    }
    // The items answered now, and those of them committed after their sales date.
    std::vector<int> answered;
    std::vector<int> late;
    bool stale = false;
    // Everything in the body forms one unit; when the body returns false none of its writes
    // remain.
    const bool saved = sql::inTransaction(s.db(), [&] {
        // The flags and lists are reset at the start of the body so they describe only its last
        // run.
        answered.clear();
        late.clear();
        stale = false;
        // month(i.f_produc)<>0 is the test for a date being set; the second column is computed by
        // the server as the late flag, and the rows are locked until the unit ends.
        sql::Result r = s.db().run(
            Sql("select i.n_registro, i.f_produc>i.f_ventas from pedidoi i join pedidoc c on "
                "c.n_pedido=i.n_pedido where i.n_pedido=")
            << note.header.number
            << " and c.c_estado<>'1' and i.c_estado='' and month(i.f_produc)<>0 "
               "order by i.codi_prod, i.n_registro for update");
        if (r.errorFlag()) return false;
        Sql rows;
        for (; !r.end(); r.skip()) {
            const int row = static_cast<int>(r.value(1).toInt());
            // The row numbers are collected into a comma list for the in (...) of the update.
            if (!answered.empty()) rows << ",";
            rows << row;
            answered.push_back(row);
            if (r.value(2).toBool()) late.push_back(row);
        }
        // No rows left to answer means another session sent them or removed the dates; the message
        // matches the earlier check.
        if (answered.empty()) {
            stale = true;
            return false;
        }
        // Late items are marked late and carry production's request for their committed date.
        Sql q("update pedidoi set c_estado='C', l_activo=(f_produc<=f_ventas), "
              "f_reneg_produc=if(f_produc>f_ventas,f_produc,f_reneg_produc) where n_registro in (");
        q << rows << ") and c_estado=''";
        if (s.db().run(q).errorFlag()) return false;
        // Every locked row must change; otherwise the unit fails rather than sending only some
        // items.
        return s.db().affectedRows() == static_cast<qint64>(answered.size());
    });
    // After a failure the items are read again so the screen shows the server's state.
    if (!saved) {
        if (stale) s.ui().msgBox(QStringLiteral("No existen fechas asignadas para enviar"));
        else unitFailed(s, QStringLiteral("ERROR: No se pudo marcar item como contestado"));
        reloadItems(s, note);
        return Outcome::Failed;
    }
    // The dates notice shows the items as they were answered.
    OpenNote before = note;
    before.items.erase(std::remove_if(before.items.begin(), before.items.end(),
                                      [&](const NoteItemRow& i) {
                                          return std::find(answered.begin(), answered.end(),
                                                           i.row) == answered.end() &&
                                                 !(i.state.isEmpty() && !i.productionDate.isValid());
                                      }),
                       before.items.end());
    announced(s, MAILFECHAS(s, noticeNote(before)));
    // Late items are located in the reloaded rows by row number, because the notice needs their
    // index in note.items.
    reloadItems(s, note);
    // One renegotiation request per late item, sent together.
    std::vector<std::pair<int, QDate>> requests;
    for (int row : late) {
        const auto it = std::find_if(note.items.begin(), note.items.end(),
                                     [row](const NoteItemRow& i) { return i.row == row; });
        // A late row missing after the reload is skipped without a notice.
        if (it != note.items.end())
            requests.emplace_back(static_cast<int>(it - note.items.begin()), it->productionDate);
    }
    // One notice result per late item; each failure shows its own message, and none of them
    // changes the outcome.
    for (const NoticeResult result :
         MAILRENEGO(s, noticeNote(note), perm::acc_add_notas_pedidos, requests))
        announced(s, result);
    return Outcome::Done;
}

// Only a request already sent ("2") refuses here; an entered one is replaced by requestChange.
bool canRequestChange(common::Session& s, const OpenNote& note, int index) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item) return false;
    if (!sent(note)) {
        s.ui().msgBox(QStringLiteral(
            "ADVERTENCIA: Opción solo para cambios en pedidos ya enviados a producción"));
        return false;
    }
    if (!allowed(s, perm::acc_add_cambios_pedidos)) return false;
    if (item->suspended) {
        s.ui().msgBox(kSuspended);
        return false;
    }
    if (fulfilAsked(*item)) {
        s.ui().msgBox(kFulfilAsked);
        return false;
    }
    if (item->change && item->change->state == QLatin1String("2")) {
        s.ui().msgBox(QStringLiteral("ADVERTENCIA: Existe un cambio pendiente..."));
        return false;
    }
    return true;
}

bool changeInputValid(common::Session& s, const OpenNote& note, int index,
                      const ChangeInput& input) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item) return false;
    const QString product = input.product.trimmed();
    const QString formula = input.formula.trimmed();
    // The product must exist and must not be blank after trimming; the formula is then checked,
    // and activity is only checked when a formula is given.
    if (product.isEmpty() || !common::EXISTE_PRODUCTO(s, product).found()) return false;
    if (!common::EXISTE_FORMULA(s, product, formula, false, true).found()) return false;
    if (!formula.isEmpty() && !common::PRODUCTO_ACTIVO(s, product, formula, true)) return false;
    // Zero is accepted, and turns the request into suspending the item when applied.
    if (input.quantity < 0) return false;
    // Keeping product and formula, only a different quantity counts as a change.
    if (product == item->code && formula == item->formula) {
        if (input.quantity == item->requested) {
            s.ui().msgBox(QStringLiteral("ERROR: No figuran cambios"));
            return false;
        }
        return true;
    }
    // A change never turns an item into a copy of another item of the note.
    for (const NoteItemRow& other : note.items) {
        if (other.row != item->row && other.code == product && other.formula == formula &&
            other.salesDate == item->salesDate) {
            s.ui().msgBox(kRepeated);
            return false;
        }
    }
    return true;
}

Outcome requestChange(common::Session& s, OpenNote& note, int index, const ChangeInput& input) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item) return Outcome::Refused;
    // The question differs for zero, which suspends the item.
    if (!s.ui().confirm(input.quantity == 0 ? QStringLiteral("Confirma anular pedido de producto")
                                            : QStringLiteral("Confirma el cambio")))
        return Outcome::Refused;
    bool stale = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        stale = false;
        // The item, still open to changes, and no request of it already sent.
        sql::Result r = s.db().run(
            Sql("select (select count(*) from pedidom m where ")
            << kRequestsOfItem
            << " and m.c_estado='2') from pedidoi i join pedidoc c on c.n_pedido=i.n_pedido "
               "where "
            << itemIs(*item)
            << " and c.c_estado<>'1' and i.suspendido=0 and i.c_estado not in ('1','2') "
               "for update");
        if (r.errorFlag()) return false;
        if (r.rowCount() != 1 || r.value(1).toInt() != 0) {
            stale = true;
            return false;
        }
        // The same key as kRequestsOfItem, written without aliases for the delete.
        Sql key;
        key << "n_pedido=" << note.header.number << " and f_ventas=" << sql::date(item->salesDate)
            << " and old_prod=" << sql::text(item->code) << " and old_form="
            << sql::text(item->formula);
        // Only an unsent request is removed, so the item ends with just the new entered one; a
        // sent one would have stopped the select.
        if (s.db().run(Sql("delete from pedidom where ") << key << " and c_estado='1'").errorFlag())
            return false;
        Sql insert("insert into pedidom (n_pedido, f_ventas, old_prod, old_form, old_cant, "
                   "new_prod, new_form, new_cant, c_estado) values (");
        // The old quantity is the one the screen read; product and formula are stored trimmed.
        insert << note.header.number << "," << sql::date(item->salesDate) << ","
               << sql::text(item->code) << "," << sql::text(item->formula) << ","
               << item->requested << "," << sql::text(input.product.trimmed()) << ","
               << sql::text(input.formula.trimmed()) << "," << input.quantity << ",'1')";
        return !s.db().run(insert).errorFlag();
    });
    // A stale item shows no server text, since no statement failed.
    if (!saved) {
        s.ui().msgBox(QStringLiteral("ERROR: No se pudo registrar el cambio"));
        if (!stale) s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
        reloadItems(s, note);
        return Outcome::Failed;
    }
    reloadItems(s, note);
    return Outcome::Done;
}

Outcome deleteChange(common::Session& s, OpenNote& note, int index) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item) return Outcome::Refused;
    // Checked without the usual arguments; the right to add requests or the right to delete them
    // lets the step go on.
    const bool mayAdd =
        common::SISTEMA_PERMITE(s, perm::acc_add_cambios_pedidos, QString(), false);
    if (!mayAdd && !allowed(s, perm::acc_del_cambios_pedidos)) return Outcome::Refused;
    if (item->suspended) {
        s.ui().msgBox(kSuspended);
        return Outcome::Refused;
    }
    if (fulfilAsked(*item)) {
        s.ui().msgBox(kFulfilAsked);
        return Outcome::Refused;
    }
    if (!item->change) {
        s.ui().msgBox(QStringLiteral("No existen cambios pendientes para este item"));
        return Outcome::Refused;
    }
    const QString state = item->change->state;
    // An entered request needs the right to add requests, any other state the right to delete
    // them.
    if (state == QLatin1String("1") ? !mayAdd && !allowed(s, perm::acc_add_cambios_pedidos)
                                    : !allowed(s, perm::acc_del_cambios_pedidos))
        return Outcome::Refused;
    if (!s.ui().confirm(QStringLiteral("Confirma eliminar cambio pendiente"))) return Outcome::Refused;
    // The state compared is the one the screen read, so a request sent meanwhile is not deleted as
    // an entered one; no deleted row counts as a failure.
    Sql q("delete m from pedidom m join pedidoi i on ");
    q << kRequestsOfItem << " where " << itemIs(*item) << " and m.c_estado=" << sql::text(state);
    sql::Result r = s.db().run(q);
    const bool failed = r.errorFlag() || s.db().affectedRows() == 0;
    if (failed) {
        s.ui().msgBox(QStringLiteral("ERROR: No se puede eliminar cambio pendiente"));
        if (r.errorFlag()) s.ui().textViewer(r.errorText());
    }
    // Read again whether it failed or not.
    reloadItems(s, note);
    return failed ? Outcome::Failed : Outcome::Done;
}

namespace {

// Whether the note has change requests in the state; nothing on a server error (alerted).
std::optional<bool> hasRequests(common::Session& s, int note, const char* state) {
    // The count is read from 1-based column 1; the state is passed as Latin-1 text.
    sql::Result r = s.db().run(Sql("select count(*) from pedidom where n_pedido=")
                               << note << " and c_estado=" << sql::text(QString::fromLatin1(state)));
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error: No se pueden buscar cambios pendientes para enviar"));
        return std::nullopt;
    }
    return r.value(1).toInt() > 0;
}

// The opening of sending and applying changes: the right, requests in the state given, and the
// user's confirmation. Nothing when the step may go on, otherwise how it ended.
std::optional<Outcome> requestsReady(common::Session& s, const OpenNote& note, QLatin1String right,
                                     const char* state, const QString& none,
                                     const QString& question) {
    // A server error while counting gives Failed; no requests or no confirmation gives Refused;
    // nothing means the caller may write.
    if (!allowed(s, right)) return Outcome::Refused;
    const std::optional<bool> any = hasRequests(s, note.header.number, state);
    if (!any) return Outcome::Failed;
    if (!*any) {
        s.ui().msgBox(none);
        return Outcome::Refused;
    }
    if (!s.ui().confirm(question)) return Outcome::Refused;
    return std::nullopt;
}

} // namespace

Outcome sendChanges(common::Session& s, OpenNote& note) {
    const QString none = QStringLiteral("ERROR: No existen modificaciones pendientes por enviar");
    if (const auto ended = requestsReady(s, note, perm::acc_add_cambios_pedidos, "1", none,
                                         QStringLiteral("Enviar solicitud de cambios a producción")))
        return *ended;
    // All the note's entered requests become sent in one statement.
    sql::Result r = s.db().run(Sql("update pedidom set c_estado='2' where n_pedido=")
                               << note.header.number << " and c_estado='1'");
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error: No se pueden registrar cambios como enviados"));
        return Outcome::Failed;
    }
    // No row changed means another session sent or removed them after the count.
    if (s.db().affectedRows() == 0) {
        s.ui().msgBox(none);
        return Outcome::Failed;
    }
    reloadItems(s, note);
    // The notice comes after the reload, so it shows the requests as sent.
    announced(s, MAILCAMBIOS(s, noticeNote(note)));
    return Outcome::Done;
}

Outcome applyChanges(common::Session& s, OpenNote& note) {
    const QString none = QStringLiteral("ERROR: No existen modificaciones pendientes por confirmar");
    if (const auto ended = requestsReady(s, note, perm::acc_conf_cambios_pedidos, "2", none,
                                         QStringLiteral("Confirmar cambios pendientes en el pedido")))
        return *ended;
    const int number = note.header.number;
    bool nothing = false;
    bool repeated = false;
    bool suspended = false;
    bool completed = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        nothing = repeated = suspended = completed = false;
        // One statement applies every sent request to its item: the new product, formula and
        // quantity are copied, the request becomes "3", and a new quantity of 0 suspends the item.
        Sql apply("update pedidom m join pedidoi i on ");
        apply << kRequestsOfItem
              << " set m.c_estado='3', i.codi_prod=m.new_prod, i.codi_form=m.new_form, "
                 "i.solicitado=m.new_cant, i.suspendido=(m.new_cant=0) where m.n_pedido="
              << number << " and i.n_pedido=" << number << " and m.c_estado='2'";
        if (s.db().run(apply).errorFlag()) {
            // A duplicate key means an applied request would make the item a copy of another item
            // of the note.
            repeated = s.db().lastErrorNumber() == sql::kErrorDuplicateKey;
            return false;
        }
        // No row changed means the requests were applied or removed by another session after the
        // count.
        if (s.db().affectedRows() == 0) {
            nothing = true;
            return false;
        }
        // The note becomes "6" only when no unsuspended item is left. Example: two items, one
        // already suspended, and a request setting the other to 0 gives "6".
        Sql suspend("update pedidoc set c_estado='6' where n_pedido=");
        suspend << number << " and not exists (select 1 from pedidoi where pedidoi.n_pedido="
                << number << " and pedidoi.suspendido=0)";
        if (s.db().run(suspend).errorFlag()) return false;
        suspended = s.db().affectedRows() > 0;
        // A suspended note skips the completion check.
        if (suspended) return true;
        // A server error in the completion check ends the unit, undoing the applied requests.
        const std::optional<bool> done = completeNote(s, number);
        if (!done) return false;
        completed = *done;
        return true;
    });
    if (!saved) {
        if (nothing) s.ui().msgBox(none);
        else if (repeated) s.ui().msgBox(kRepeated);
        else unitFailed(s, QStringLiteral("Error: No se pueden registrar cambios como confirmados"));
        reloadItems(s, note);
        return Outcome::Failed;
    }
    // The local header follows the server so later checks see the new state.
    if (suspended) {
        note.header.state = QStringLiteral("6");
        s.ui().msgBox(QStringLiteral("ATENCION: El sistema registrará el pedido como suspendido"));
    } else if (completed) {
        note.header.state = QStringLiteral("5");
        s.ui().msgBox(QStringLiteral("ATENCION: El sistema registrará el pedido como cumplido"));
    }
    reloadItems(s, note);
    return Outcome::Done;
}

Outcome confirmFormulas(common::Session& s, OpenNote& note) {
    if (!allowed(s, perm::acc_conf_formulas_pedidos)) return Outcome::Refused;
    if (!sent(note)) {
        s.ui().msgBox(kNotSent);
        return Outcome::Refused;
    }
    if (note.header.formulasConfirmed) {
        s.ui().msgBox(QStringLiteral("ERROR: Fórmulas ya fueron confirmadas"));
        return Outcome::Refused;
    }
    if (!s.ui().confirm(QStringLiteral("Confirmar formulas de productos"))) return Outcome::Refused;
    // The write requires the note to be sent and not yet confirmed; no row changed is shown as the
    // same error.
    sql::Result r = s.db().run(Sql("update pedidoc set l_ccalidad=true where n_pedido=")
                               << note.header.number << " and c_estado<>'1' and l_ccalidad=false");
    if (r.errorFlag() || s.db().affectedRows() == 0) {
        s.ui().alert(QStringLiteral("Error: No se pueden confirmar fórmulas de productos"));
        return Outcome::Failed;
    }
    note.header.formulasConfirmed = true;
    announced(s, MAILFORMULAS(s, noticeNote(note)));
    return Outcome::Done;
}

std::vector<FormulaMismatch> formulaMismatches(common::Session& s, int note) {
    const sql::Ident products = common::origin(s, QStringLiteral("prodvtas"));
    // Items that leave the formula open are not compared.
    Sql q("select distinct i.codi_prod, ifnull(f.desc_prod,''), i.codi_form, "
          "ifnull(f.desc_form,''), ifnull(v.codi_form,''), ifnull(v.desc_form,'') "
          "from pedidoi i left join ");
    q << products << " f on f.codi_prod=i.codi_prod and f.codi_form=i.codi_form left join "
      << products
      << " v on v.codi_prod=i.codi_prod and v.l_vigente=true where i.n_pedido=" << note
      << " and i.codi_form<>'' and (v.codi_form is null or v.codi_form<>i.codi_form) "
         "order by i.codi_prod, i.codi_form";
    std::vector<FormulaMismatch> rows;
    sql::Result r = s.db().run(q);
    // A server error gives an empty list after the message.
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return rows;
    }
    for (; !r.end(); r.skip())
        rows.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                        r.value(4).trimmed(), r.value(5).trimmed(), r.value(6).trimmed()});
    return rows;
}

bool setCurrentFormula(common::Session& s, const QString& product, const QString& formula) {
    const sql::Ident products = common::origin(s, QStringLiteral("prodvtas"));
    // One statement, and only when the formula exists: never a product left without one.
    Sql q("update ");
    q << products << " v join " << products
      << " f on f.codi_prod=v.codi_prod and f.codi_form=" << sql::text(formula)
      << " set v.l_vigente=(v.codi_form=f.codi_form) where v.codi_prod=" << sql::text(product);
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    return true;
}

bool canChangeItemFormula(common::Session& s, const OpenNote& note, int index) {
    const NoteItemRow* item = itemAt(note, index);
    // Needs the right to confirm formulas, formulas not yet confirmed and no change request of the
    // item.
    if (!item || !allowed(s, perm::acc_conf_formulas_pedidos)) return false;
    if (note.header.formulasConfirmed) {
        s.ui().msgBox(QStringLiteral("ERROR: Fórmulas ya fueron confirmadas"));
        return false;
    }
    if (item->change) {
        s.ui().msgBox(QStringLiteral("ERROR: Existe una modificación sin confirmar"));
        return false;
    }
    return true;
}

Outcome changeItemFormula(common::Session& s, OpenNote& note, int index, const QString& formula) {
    const NoteItemRow* item = itemAt(note, index);
    const QString f = formula.trimmed();
    // Choosing the same formula again is refused without a message.
    if (!item || f == item->formula) return Outcome::Refused;
    if (!common::EXISTE_FORMULA(s, item->code, f, false, true).found()) return Outcome::Refused;
    Sql q("update pedidoi i join pedidoc c on c.n_pedido=i.n_pedido set i.codi_form=");
    // The write only succeeds while formulas are unconfirmed and no request of the item is
    // pending; confirmation meanwhile leaves no row changed.
    q << sql::text(f) << ", c.l_ccalidad=false where " << itemIs(*item)
      << " and c.l_ccalidad=false and " << noPendingChange();
    sql::Result r = s.db().run(q);
    if (r.errorFlag() || s.db().affectedRows() == 0) {
        // A duplicate key means the new formula would repeat another item of the note.
        const bool repeated = r.errorFlag() && s.db().lastErrorNumber() == sql::kErrorDuplicateKey;
        if (repeated) {
            s.ui().msgBox(kRepeated);
        } else {
            s.ui().msgBox(QStringLiteral("ERROR: No se pudo registrar el cambio - Intente nuevamente"));
            if (r.errorFlag()) s.ui().textViewer(r.errorText());
        }
        reloadItems(s, note);
        return Outcome::Failed;
    }
    // The local header follows the write.
    note.header.formulasConfirmed = false;
    reloadItems(s, note);
    return Outcome::Done;
}

Outcome fulfilStep(common::Session& s, OpenNote& note, int index, Side side, Fulfil step) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item || side == Side::None) return Outcome::Refused;
    if (!sent(note)) {
        s.ui().msgBox(kNotSent);
        return Outcome::Refused;
    }
    const bool sales = side == Side::Sales;
    if (!allowed(s, sales ? perm::acc_ventas_pedido_cumplido : perm::acc_produc_pedido_cumplido))
        return Outcome::Refused;
    // Sales asks with "1" and production with "2"; the other side's code is the one its
    // confirmation must find.
    const QString own = sales ? QStringLiteral("1") : QStringLiteral("2");
    const QString other = sales ? QStringLiteral("2") : QStringLiteral("1");
    const QString again = QStringLiteral("ERROR: No se pudo registrar la orden - Intente nuevamente");
    switch (step) {
    case Fulfil::Ask: {
        if (item->suspended) {
            s.ui().msgBox(kSuspended);
            return Outcome::Refused;
        }
        if (item->change) {
            s.ui().msgBox(QStringLiteral("ERROR: Existen cambios pendientes sobre este pedido"));
            return Outcome::Refused;
        }
        // Something must still be owed: delivered below requested.
        if (!(item->delivered < item->requested)) {
            s.ui().msgBox(QStringLiteral("ERROR: No existe stock pendiente en este item"));
            return Outcome::Refused;
        }
        if (item->state == QLatin1String("1")) {
            s.ui().msgBox(QStringLiteral("ERROR: ventas ya solicitó la orden << DAR POR CUMPLIDO >>"));
            return Outcome::Refused;
        }
        if (item->state == QLatin1String("2")) {
            s.ui().msgBox(
                QStringLiteral("ERROR: Producción ya solicitó la orden << DAR POR CUMPLIDO >>"));
            return Outcome::Refused;
        }
        if (!s.ui().confirm(QStringLiteral("Desea solicitar la orden << DAR POR CUMPLIDO >>")))
            return Outcome::Refused;
        // The server condition repeats the checks shown above, so an item changed meanwhile writes
        // nothing.
        if (!writeItem(s, Sql("i.c_estado=") << sql::text(own), *item,
                       Sql("c.c_estado<>'1' and i.suspendido=0 and i.c_estado not in ('1','2') "
                           "and i.ent_produc<i.solicitado and ")
                           << noPendingChange(),
                       QStringLiteral("ERROR: No se pudo registrar la solicitud - Intente nuevamente")))
            return Outcome::Failed;
        reloadItems(s, note);
        // The notice is about this item and names the side asking.
        announced(s, MAILCUMPLIDO(s, noticeNote(note, index),
                                  sales ? QStringLiteral("ventas") : QStringLiteral("producción")));
        return Outcome::Done;
    }
    case Fulfil::Confirm: {
        // Only the other side's request can be confirmed; when it is one's own, the message names
        // who must confirm.
        if (item->state != other) {
            if (item->state == own)
                s.ui().msgBox(sales ? QStringLiteral("ERROR: Producción debe confirmar esta orden")
                                    : QStringLiteral("ERROR: Ventas debe confirmar esta orden"));
            else
                s.ui().msgBox(QStringLiteral("ERROR: No existe orden a confirmar"));
            return Outcome::Refused;
        }
        if (!s.ui().confirm(QStringLiteral("Confirma orden << DAR POR CUMPLIDO ESTE PEDIDO >>")))
            return Outcome::Refused;
        const int number = note.header.number;
        bool stale = false;
        bool completed = false;
        const bool saved = sql::inTransaction(s.db(), [&] {
            stale = completed = false;
            // The item becomes "3" and its delivered quantity is set to what was requested.
            Sql q("update pedidoi i join pedidoc c on c.n_pedido=i.n_pedido "
                  "set i.c_estado='3', i.ent_produc=i.solicitado where ");
            q << itemIs(*item) << " and c.c_estado<>'1' and i.c_estado=" << sql::text(other);
            if (s.db().run(q).errorFlag()) return false;
            if (s.db().affectedRows() == 0) {
                stale = true;
                return false;
            }
            // The fulfilled-note check: a suspended note stays suspended.
            Sql done("update pedidoc set c_estado='5' where n_pedido=");
            // A note that is still being edited, already fulfilled or suspended is left as it is;
            // completion needs every unsuspended item fully delivered.
            done << number << " and c_estado not in ('1','5','6') and not exists (select 1 from "
                 << "pedidoi where pedidoi.n_pedido=" << number
                 << " and pedidoi.suspendido=0 and pedidoi.ent_produc<pedidoi.solicitado)";
            if (s.db().run(done).errorFlag()) return false;
            // Completed only when this statement changed the note.
            completed = s.db().affectedRows() > 0;
            return true;
        });
        if (!saved) {
            if (stale) s.ui().msgBox(again);
            else unitFailed(s, again);
            reloadItems(s, note);
            return Outcome::Failed;
        }
        if (completed) {
            note.header.state = QStringLiteral("5");
            s.ui().msgBox(QStringLiteral("ATENCION: El sistema registrará el pedido como cumplido"));
        }
        reloadItems(s, note);
        return Outcome::Done;
    }
    case Fulfil::Withdraw:
        // Only the side that asked may withdraw; anything else is refused without a message.
        if (item->state != own) return Outcome::Refused;
        if (!s.ui().confirm(QStringLiteral("Desea anular la orden << DAR POR CUMPLIDO >>")))
            return Outcome::Refused;
        // The item goes back to "C" when it has a committed date, else to no state.
        if (!writeItem(s, Sql("i.c_estado=if(ifnull(month(i.f_produc),0)<>0,'C','')"), *item,
                       Sql("i.c_estado=") << sql::text(own), again))
            return Outcome::Failed;
        reloadItems(s, note);
        return Outcome::Done;
    }
    return Outcome::Refused;
}

namespace {

// A side's own request date and column, and the other side's, are picked by side.
QDate ownRequest(const NoteItemRow& i, Side side) {
    return side == Side::Sales ? i.salesRequest : i.productionRequest;
}
QDate otherRequest(const NoteItemRow& i, Side side) {
    return side == Side::Sales ? i.productionRequest : i.salesRequest;
}
Sql ownColumn(Side side) {
    return side == Side::Sales ? Sql("i.f_reneg_ventas") : Sql("i.f_reneg_produc");
}
Sql otherColumn(Side side) {
    return side == Side::Sales ? Sql("i.f_reneg_produc") : Sql("i.f_reneg_ventas");
}
// Who hears of a side's request: production of sales', sales of production's.
QLatin1String otherSide(Side side) {
    return side == Side::Sales ? perm::acc_enviar_fechas_prod : perm::acc_add_notas_pedidos;
}

} // namespace

bool canRenegotiate(common::Session& s, const OpenNote& note, int index, Side side,
                    Renegotiation step) {
    const NoteItemRow* item = itemAt(note, index);
    if (!item) return false;
    if (side == Side::None) {
        s.ui().msgBox(QStringLiteral("No está autorizado para efectuar esta operación"));
        return false;
    }
    if (item->suspended) {
        s.ui().msgBox(kSuspended);
        return false;
    }
    if (fulfilAsked(*item)) {
        s.ui().msgBox(kFulfilAsked);
        return false;
    }
    // No committed date, or nothing left to deliver, refuses without a message.
    if (!item->productionDate.isValid() || !(item->delivered < item->requested)) return false;
    switch (step) {
    case Renegotiation::Ask:
        if (ownRequest(*item, side).isValid()) {
            s.ui().msgBox(QStringLiteral("Se encuentra una solicitud pendiente"));
            return false;
        }
        return true;
    case Renegotiation::Withdraw:
        if (!ownRequest(*item, side).isValid()) {
            s.ui().msgBox(kNoRequest);
            return false;
        }
        return true;
    case Renegotiation::Accept:
        if (!otherRequest(*item, side).isValid()) {
            // Production's message gets the arrow prefix.
            s.ui().msgBox(side == Side::Sales ? kNoRequest : QStringLiteral("-> ") + kNoRequest);
            return false;
        }
        return true;
    case Renegotiation::Message:
        if (!otherRequest(*item, side).isValid()) {
            s.ui().msgBox(kNoRequest);
            return false;
        }
        return true;
    }
    return false;
}

// The later of the committed date and today.
QDate renegotiationDateDefault(const NoteItemRow& item, const QDate& today) {
    return std::max(item.productionDate, today);
}

Outcome renegotiate(common::Session& s, OpenNote& note, int index, Side side,
                    Renegotiation step, const QDate& date) {
    // The checks run again here, so a caller that skipped canRenegotiate is still checked.
    if (!canRenegotiate(s, note, index, side, step)) return Outcome::Refused;
    // A copy, because reloadItems replaces note.items and a pointer into it would not survive.
    const NoteItemRow item = note.items[static_cast<std::size_t>(index)];
    // Shared condition: the item is unsuspended and without a fulfil request.
    const Sql open("i.suspendido=0 and i.c_estado not in ('1','2') and ");
    switch (step) {
    case Renegotiation::Ask: {
        if (!date.isValid() || date < note.header.date) return Outcome::Refused;
        Sql set(ownColumn(side));
        set << "=" << sql::date(date);
        Sql condition(open);
        // The side's request must still be empty (a zero date) when written.
        condition << "ifnull(month(" << ownColumn(side) << "),0)=0";
        if (!writeItem(s, set, item, condition,
                       QStringLiteral("ERROR: No se pudo registrar solicitud - Intente nuevamente")))
            return Outcome::Failed;
        reloadItems(s, note);
        announced(s, MAILRENEGO(s, noticeNote(note, index), otherSide(side), date));
        return Outcome::Done;
    }
    case Renegotiation::Withdraw: {
        if (!s.ui().confirm(QStringLiteral("Eliminar solicitud de renegociar fecha de entrega")))
            return Outcome::Refused;
        const QDate removed = ownRequest(item, side);
        Sql set(ownColumn(side));
        // The request is cleared with a zero date; the condition requires it to still be the date
        // the screen read.
        set << "='00000000'";
        Sql condition(open);
        condition << ownColumn(side) << "=" << sql::date(removed);
        if (!writeItem(s, set, item, condition,
                       QStringLiteral("ERROR: No se pudo eliminar solicitud - Intente nuevamente")))
            return Outcome::Failed;
        reloadItems(s, note);
        announced(s, MAILANULARENEGO(s, noticeNote(note, index), otherSide(side), removed));
        return Outcome::Done;
    }
    case Renegotiation::Accept: {
        if (!s.ui().confirm(QStringLiteral("Aceptar solicitud de renegociar fecha de entrega")))
            return Outcome::Refused;
        const QDate accepted = otherRequest(item, side);
        // The accepted date becomes the renegotiated date, both sides' requests are cleared and
        // the item becomes active.
        Sql set("i.f_renego=");
        set << sql::date(accepted)
            << ", i.f_reneg_ventas='00000000', i.f_reneg_produc='00000000', i.l_activo=true";
        Sql condition(open);
        // The other side's request must still be the date the screen read, so a request changed
        // meanwhile is not accepted.
        condition << otherColumn(side) << "=" << sql::date(accepted);
        if (!writeItem(s, set, item, condition,
                       QStringLiteral("ERROR: No se pudo aceptar solicitud - Intente nuevamente")))
            return Outcome::Failed;
        reloadItems(s, note);
        announced(s, MAILACEPTARENEGO(s, noticeNote(note, index), otherSide(side), accepted));
        return Outcome::Done;
    }
    case Renegotiation::Message:
        // No write: only a notice, carrying the other side's requested date.
        announced(s, MAILMENSAJERENEGO(s, noticeNote(note, index), otherSide(side),
                                       otherRequest(item, side)));
        return Outcome::Done;
    }
    return Outcome::Refused;
}

Outcome messageNote(common::Session& s, OpenNote& note) {
    if (!sent(note)) {
        s.ui().msgBox(QStringLiteral("ADVERTENCIA: Este pedido no ha sido enviado a producción"));
        return Outcome::Refused;
    }
    // Only the note being sent is checked; the notice goes to holders of either right.
    announced(s, MAILMENSAJEPEDIDO(s, noticeNote(note), perm::acc_add_notas_pedidos,
                                   perm::acc_enviar_fechas_prod));
    return Outcome::Done;
}

} // namespace production
