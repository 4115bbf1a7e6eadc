/*
 * Manages order notes: pedidoc headers with pedidoi items. It lists notes by filter, opens one
 * with its items, and saves headers and items only while the note is still in state '1'. Changes
 * to an existing note run in a transaction that first locks the header row with "for update" and
 * checks its state, so a note sent to production in the meantime is refused with kSent rather than
 * changed. OpenNote holds the header and item rows the caller works on. Saving an item reloads all
 * items, while deleting one erases only the local entry.
 */
#include "production/services/order_notes.h"

#include "common/services/data_source.h"
#include "common/services/lookups.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"

#include <algorithm>

namespace production {

using sql::Sql;

// The header is loaded first. If the items then fail, the header is discarded as well, so the
// caller gets nullopt either way.
std::optional<OpenNote> openNote(common::Session& s, int note) {
    std::optional<NoteHeader> header = loadNoteHeader(s, note);
    if (!header) return std::nullopt;
    OpenNote open;
    open.header = std::move(*header);
    bool ok = false;
    open.items = loadNoteItems(s, note, &ok);
    if (!ok) return std::nullopt;
    return open;
}

// On failure the items already held are kept unchanged.
bool reloadItems(common::Session& s, OpenNote& note) {
    bool ok = false;
    std::vector<NoteItemRow> items = loadNoteItems(s, note.header.number, &ok);
    if (ok) note.items = std::move(items);
    return ok;
}

// Copies only the fields the notice shows, resolves the priority name through NOMBREPRIORIDAD, and
// passes current through unchanged.
OrderNote noticeNote(const OpenNote& note, int current) {
    OrderNote n;
    n.number = note.header.number;
    n.customerName = note.header.customerName;
    n.priorityName = NOMBREPRIORIDAD(note.header.priority);
    n.items.reserve(note.items.size());
    for (const NoteItemRow& i : note.items)
        n.items.push_back({i.code, i.formula, i.description, i.requested, i.delivered, i.salesDate,
                           i.productionDate, i.state});
    n.current = current;
    return n;
}

// The sales permission is checked first, so a user holding both permissions gets Side::Sales.
Side renegotiationSide(common::Session& s) {
    if (common::SISTEMA_PERMITE(s, perm::acc_add_notas_pedidos, QString(), false))
        return Side::Sales;
    if (common::SISTEMA_PERMITE(s, perm::acc_enviar_fechas_prod, QString(), false))
        return Side::Production;
    return Side::None;
}

namespace {

// The items of the sent notes that match the item condition.
Sql sentNotesWith(const Sql& itemCondition) {
    // The condition selects note headers, not items: notes not in state '1' that have at least one
    // pedidoi row matching the item condition.
    Sql q("p.c_estado<>'1' and p.n_pedido in (select distinct n_pedido from pedidoi where ");
    q << itemCondition << ")";
    return q;
}

// An item is open while it is not suspended and ent_produc is still below solicitado.
const char kOpenItem[] = "pedidoi.suspendido=false and ent_produc<solicitado";

} // namespace

// Last returns at least one note even for a limit of 0 or less. UpTo and Customer are capped at
// the 100 newest notes, and the item filters have no cap. Results always come newest first.
std::optional<std::vector<NoteHeader>> CARGA_PEDIDOS(common::Session& s, const NoteQuery& query) {
    Sql condition;
    int limit = 0;
    switch (query.filter) {
    case NoteFilter::Last:
        limit = std::max(1, query.limit);
        break;
    case NoteFilter::UpTo:
        condition << "p.n_pedido<=" << query.number;
        limit = 100;
        break;
    case NoteFilter::Customer:
        condition << "p.rut=" << sql::text(query.rut) << " and p.sucursal=" << sql::text(query.branch);
        limit = 100;
        break;
    case NoteFilter::Product:
        condition = sentNotesWith(Sql("codi_prod=") << sql::text(query.product));
        break;
    case NoteFilter::ProductPending:
        condition = sentNotesWith(Sql("codi_prod=") << sql::text(query.product) << " and "
                                                   << kOpenItem);
        break;
    case NoteFilter::PendingDates:
        // A production date that is null, or whose month is 0, counts as not yet set.
        condition = sentNotesWith(Sql(kOpenItem) << " and (f_produc is null or month(f_produc)=0)");
        break;
    case NoteFilter::PendingItems:
        condition = sentNotesWith(Sql(kOpenItem));
        break;
    case NoteFilter::Suspended:
        condition = sentNotesWith(Sql("pedidoi.suspendido=true"));
        break;
    case NoteFilter::FulfilRequests:
        condition = sentNotesWith(Sql(kOpenItem) << " and pedidoi.c_estado in ('1','2')");
        break;
    case NoteFilter::SalesRenegotiation:
        condition = sentNotesWith(Sql(kOpenItem) << " and f_reneg_ventas>'19000101'");
        break;
    case NoteFilter::ProductionRenegotiation:
        condition = sentNotesWith(Sql(kOpenItem) << " and f_reneg_produc>'19000101'");
        break;
    case NoteFilter::PendingChanges:
        // Only the note's own requests count.
        condition = sentNotesWith(
            Sql(kOpenItem) << " and exists (select 1 from pedidom m where "
                              "m.n_pedido=pedidoi.n_pedido and m.old_prod=pedidoi.codi_prod and "
                              "m.old_form=pedidoi.codi_form and m.f_ventas=pedidoi.f_ventas and "
                              "m.c_estado in ('1','2'))");
        break;
    }
    // The customer is matched on rut characters 1 to 8 against numero_cl and character 10 against
    // digito_cl, plus the branch. The left join keeps notes that have no customer, giving them an
    // empty name.
    Sql q("select p.n_pedido, p.f_emision, p.c_ocompra, p.vendedor, p.rut, p.sucursal, "
          "ifnull(c.nombre_cl,''), p.c_priorida, p.usuario, p.l_ccalidad, p.c_estado, "
          "ifnull(p.n_pedido_cliente,0) from pedidoc p left join ");
    q << common::origin(s, QStringLiteral("cliente"))
      << " c on substring(p.rut,1,8)=c.numero_cl and substring(p.rut,10,1)=c.digito_cl "
         "and p.sucursal=c.sucur_cl ";
    // Last builds no condition, so no where clause is added.
    if (!condition.isEmpty()) q << "where " << condition << " ";
    q << "order by p.n_pedido desc";
    if (limit > 0) q << " limit " << limit;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<NoteHeader> notes;
    notes.reserve(static_cast<std::size_t>(r.rowCount()));
    for (; !r.end(); r.skip()) {
        NoteHeader h;
        h.number = static_cast<int>(r.value(1).toInt());
        h.date = r.value(2).toDate();
        h.purchaseOrder = r.value(3).trimmed();
        h.salesman = r.value(4).trimmed();
        h.rut = r.value(5).toString();
        h.branch = r.value(6).trimmed();
        h.customerName = r.value(7).trimmed();
        h.priority = r.value(8).trimmed();
        h.user = r.value(9).trimmed();
        // l_ccalidad is read as formulasConfirmed, and a null n_pedido_cliente comes back as 0.
        h.formulasConfirmed = r.value(10).toBool();
        h.state = r.value(11).trimmed();
        h.customerOrder = static_cast<int>(r.value(12).toInt());
        notes.push_back(std::move(h));
    }
    return notes;
}

// A failed query and a missing note both return nullopt with no message.
std::optional<QString> noteHistory(common::Session& s, int note) {
    sql::Result r = s.db().run(Sql("select historial from pedidoc where n_pedido=") << note);
    if (r.errorFlag() || r.rowCount() == 0) return std::nullopt;
    return r.value(1).toString();
}

namespace {

// Shows the text both as an alert and in the text viewer.
void serverError(common::Session& s, const QString& text) {
    s.ui().alert(QStringLiteral("Error:;") + text);
    s.ui().textViewer(text);
}

// Inside a unit of work: locks the note and tells whether it is still being edited.
bool lockEditable(common::Session& s, int note, bool* failed) {
    // *failed is set only for a query error. A missing note, or a state other than '1', returns
    // false with failed left false, which callers report as kSent. The row lock lasts until the
    // transaction ends.
    sql::Result r =
        s.db().run(Sql("select c_estado from pedidoc where n_pedido=") << note << " for update");
    *failed = r.errorFlag();
    return !r.errorFlag() && r.rowCount() == 1 && r.value(1).trimmed() == QLatin1String("1");
}

const QString kSent = QStringLiteral("Pedido ya fue enviado a producción");
const QString kRepeated = QStringLiteral("Item repetido - Verifique");

} // namespace

// A new note is inserted directly with an empty history and state '1', and its number comes from
// lastInsertId. An existing note goes through the locked transaction, and its update also requires
// c_estado '1'.
bool saveNoteHeader(common::Session& s, NoteHeader& header, bool isNew) {
    Sql fields;
    fields << "f_emision=" << sql::date(header.date) << ", rut=" << sql::text(header.rut)
           << ", sucursal=" << sql::text(header.branch) << ", c_ocompra="
           << sql::text(header.purchaseOrder) << ", c_priorida=" << sql::text(header.priority)
           << ", usuario=" << sql::text(s.user.codUsuario);
    if (isNew) {
        sql::Result r = s.db().run(Sql("insert into pedidoc set ")
                                   << fields << ", historial='', c_estado='1'");
        if (r.errorFlag()) {
            serverError(s, r.errorText());
            return false;
        }
        header.number = static_cast<int>(s.db().lastInsertId());
        header.state = QStringLiteral("1");
        header.user = s.user.codUsuario;
        return true;
    }
    bool stale = false;
    // stale separates a note that is no longer editable, which shows kSent, from a server error,
    // which shows the error text.
    const bool saved = sql::inTransaction(s.db(), [&] {
        bool failed = false;
        stale = false;
        if (!lockEditable(s, header.number, &failed)) {
            stale = !failed;
            return false;
        }
        return !s.db()
                    .run(Sql("update pedidoc set ") << fields << " where n_pedido=" << header.number
                                                    << " and c_estado='1'")
                    .errorFlag();
    });
    if (!saved) {
        if (stale) s.ui().msgBox(kSent);
        else serverError(s, s.db().errorText());
        return false;
    }
    header.user = s.user.codUsuario;
    return true;
}

// The default sales date is one week ahead: on the 1st of a month it becomes the 8th.
ItemInput newItemInput(const QDate& today) {
    ItemInput input;
    input.salesDate = today.addDays(7);
    return input;
}

// Checks run in order and stop at the first failure; only a repeated item shows its message here.
// Two items clash when product, formula (empty without formula) and sales date are equal.
// exceptRow lets the row being edited skip the comparison with itself. The sales date must not
// fall before the note's date.
bool itemInputValid(common::Session& s, const OpenNote& note, const ItemInput& input,
                    int exceptRow) {
    if (input.product.trimmed().isEmpty() ||
        !common::EXISTE_PRODUCTO(s, input.product, false, true).found())
        return false;
    if (input.withFormula) {
        if (!common::EXISTE_FORMULA(s, input.product, input.formula, false, true).found())
            return false;
        if (!common::PRODUCTO_ACTIVO(s, input.product, input.formula, true)) return false;
    }
    if (input.quantity == 0) return false;
    if (!input.salesDate.isValid() || input.salesDate < note.header.date) return false;
    // The formula is ignored without withFormula, matching how saveNoteItem stores it.
    const QString formula = input.withFormula ? input.formula.trimmed() : QString();
    for (const NoteItemRow& i : note.items) {
        if (i.row != exceptRow && i.code == input.product.trimmed() && i.formula == formula &&
            i.salesDate == input.salesDate) {
            s.ui().msgBox(kRepeated);
            return false;
        }
    }
    return true;
}

// Row 0 inserts a new item; any other row updates that n_registro, restricted to this note.
bool saveNoteItem(common::Session& s, OpenNote& note, int row, const ItemInput& input) {
    const QString formula = input.withFormula ? input.formula.trimmed() : QString();
    Sql fields;
    fields << "codi_prod=" << sql::text(input.product.trimmed()) << ", codi_form="
           << sql::text(formula) << ", solicitado=" << input.quantity
           << ", f_ventas=" << sql::date(input.salesDate)
           << ", l_conformula=" << sql::boolean(input.withFormula);
    bool stale = false;
    unsigned error = 0;
    const bool saved = sql::inTransaction(s.db(), [&] {
        bool failed = false;
        stale = false;
        if (!lockEditable(s, note.header.number, &failed)) {
            stale = !failed;
            return false;
        }
        Sql q;
        if (row == 0)
            q << "insert into pedidoi set n_pedido=" << note.header.number << ", " << fields;
        else
            q << "update pedidoi set " << fields << " where n_registro=" << row
              << " and n_pedido=" << note.header.number;
        const bool ok = !s.db().run(q).errorFlag();
        // The error number is captured inside the transaction, before any later statement can
        // replace it, so a duplicate key can still be reported as kRepeated.
        error = ok ? 0 : s.db().lastErrorNumber();
        return ok;
    });
    if (!saved) {
        if (stale) s.ui().msgBox(kSent);
        else if (error == sql::kErrorDuplicateKey) s.ui().msgBox(kRepeated);
        else serverError(s, s.db().errorText());
        return false;
    }
    // All items are reloaded so the local list picks up new row numbers. A reload failure is
    // ignored, and the save still returns true.
    reloadItems(s, note);
    return true;
}

// This runs without a transaction. The join with c_estado '1' makes the delete happen only while
// the note is editable. Zero affected rows is reported as kSent and triggers a reload, so the
// caller sees the note's current items.
bool deleteNoteItem(common::Session& s, OpenNote& note, int index) {
    if (index < 0 || index >= static_cast<int>(note.items.size())) return false;
    sql::Result r = s.db().run(
        Sql("delete i from pedidoi i join pedidoc c on c.n_pedido=i.n_pedido where i.n_registro=")
        << note.items[static_cast<std::size_t>(index)].row << " and c.c_estado='1'");
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + r.errorText());
        return false;
    }
    if (s.db().affectedRows() == 0) {
        s.ui().msgBox(kSent);
        reloadItems(s, note);
        return false;
    }
    note.items.erase(note.items.begin() + index);
    return true;
}

// Lists the pedidoa transfers for the item's note, product and sales date, adding the formula only
// when the item has one. The user name is empty when no user matches, and rows come in transfer
// order.
std::optional<std::vector<ItemAssignment>> itemAssignments(common::Session& s,
                                                            const NoteItemRow& item) {
    Sql q("select pedidoa.n_transfer, pedidoc.f_emision, ifnull(usuarios.nombre,''), "
          "pedidoa.cantidad from pedidoa join pedidoc on pedidoc.n_pedido=pedidoa.n_pedido "
          "left join usuarios on usuarios.usuario=pedidoc.usuario where pedidoa.n_pedido=");
    q << item.note << " and pedidoa.codi_prod=" << sql::text(item.code)
      << " and pedidoa.f_ventas=" << sql::date(item.salesDate);
    if (item.withFormula) q << " and pedidoa.codi_form=" << sql::text(item.formula);
    q << " order by pedidoa.n_transfer";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    std::vector<ItemAssignment> rows;
    for (; !r.end(); r.skip())
        rows.push_back({static_cast<int>(r.value(1).toInt()), r.value(2).toDate(),
                        r.value(3).trimmed(), r.value(4).toDouble()});
    return rows;
}

} // namespace production
