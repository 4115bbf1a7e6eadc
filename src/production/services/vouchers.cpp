/*
 * Saves, annuls and keeps production vouchers against a warehouse's stock balances. INSUMOS
 * expands product rows through their formulas into summed requirements, leaving out input codes
 * that begin with "9". GRABARVALE checks a pending row and its requirements, then runs one
 * transaction that re-checks the balances under a row lock, takes the next number from paramet,
 * inserts the voucher rows and writes the stock movements. ANULARVALEPRODUC reverses the movements
 * a save recorded in mov_stock. GRABARPENDIENTES and RECUPERARPENDIENTES replace and read back
 * each login's unsaved rows through three tables keyed by the header row's generated id.
 */
#include "production/services/vouchers.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "products/formulas/formula_tree.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/quantities.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace production {

using sql::Sql;

namespace {

// Normalises a type code so that " p " and "P" compare equal, for example "P" vs " p " both give
// "P".
QString trimmedType(const QString& type) {
    return type.trimmed().toUpper();
}

// A time counts as typed once it holds a digit (the grid shows "  :  " until then).
bool timeTyped(const QString& time) {
    // For example "  :  " is untyped, while "0 :  " already counts as typed.
    return std::any_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
}

// Balances are stored with 4 decimals: a shortfall smaller than that is none.
bool lacks(double balance, double required) {
    // Compares at the stock precision rather than with a raw "<". For example a balance of 2.5
    // against 2.6 required lacks stock.
    return core::compareAt(required, balance, stock::kQuantityDecimals) > 0;
}

// "P" maps to a product with its formula. Any other type, "I" included, maps to an input with no
// formula.
stock::Item requirementItem(const VoucherRequirement& r) {
    return r.type == QLatin1String("P") ? stock::Item::product(r.code, r.formula)
                                        : stock::Item::input(r.code);
}

// Both the locked balance rows and the requirements go through this key, so they match only when
// type, code and, for "P" only, formula agree after trimming. An input's formula is dropped, so
// "I|X|" matches whatever formula column its stored row holds.
QString requirementKey(const QString& type, const QString& code, const QString& formula) {
    return trimmedType(type) + u'|' + code.trimmed() + u'|' +
           (trimmedType(type) == QLatin1String("P") ? formula.trimmed() : QString());
}

// Locks the warehouse's balances of the requirements and tells whether they still cover them.
// False with the flag down on a server error.
bool requirementsCovered(common::Session& s, int warehouse,
                         const std::vector<VoucherRequirement>& reqs, bool* failed) {
    *failed = false;
    // No requirements means nothing to lock and nothing can be short.
    if (reqs.empty()) return true;
    // Whole keys, so that the server locks the balances named and not the whole warehouse.
    Sql q("select tipo_prd, codi_prod, codi_form, stock from stock_bodegas where (numero_bod, "
          "tipo_prd, codi_prod, codi_form) in (");
    // Builds one tuple per requirement in its stored form, for example "(3,'I','X','')".
    for (size_t i = 0; i < reqs.size(); ++i) {
        const stock::Item item = requirementItem(reqs[i]);
        if (i > 0) q << ",";
        q << "(" << warehouse << "," << sql::text(item.typeCode()) << ","
          << sql::text(item.storedCode()) << "," << sql::text(item.storedFormula()) << ")";
    }
    // The row locks hold until the caller's transaction ends, so no other save can spend these
    // balances between this check and the movements written after it.
    q << ") for update";
    sql::Result r = s.db().run(q);
    // The flag lets the caller tell a server error apart from a real shortfall, since both return
    // false.
    if (r.errorFlag()) {
        *failed = true;
        return false;
    }
    // Result columns are read from 1, matching the select order: type, code, formula, stock.
    QHash<QString, double> balances;
    for (; !r.end(); r.skip())
        balances.insert(
            requirementKey(r.value(1).toString(), r.value(2).toString(), r.value(3).toString()),
            r.value(4).toDouble());
    // A requirement with no balance row reads as 0, so any positive requirement for it lacks
    // stock.
    return std::none_of(reqs.begin(), reqs.end(), [&](const VoucherRequirement& req) {
        return lacks(balances.value(requirementKey(req.type, req.code, req.formula), 0),
                     req.required);
    });
}

// Every row of the voucher in one statement: a row per operator of each activity, its unit
// price read with it (the specification and the operator's group), and a row per requirement.
Sql voucherRows(common::Session& s, int number, int warehouse, const VoucherItem& item,
                const std::vector<VoucherRequirement>& reqs, int note) {
    // The rows form a derived table of literal selects joined by "union all". The column "o"
    // numbers them so the final "order by" keeps the order they were built in.
    Sql rows;
    int n = 0;
    auto row = [&](bool activity, const QString& type, const QString& code, const QString& formula,
                   double quantity, double perUnit, int op, const QString& specification,
                   const QString& start, const QString& end) {
        if (n > 0) rows << " union all ";
        rows << "select " << n << " as o," << (activity ? 1 : 0) << " as a," << sql::text(type)
             << " as t," << sql::text(code) << " as c," << sql::text(formula) << " as f,"
             << quantity << " as q," << perUnit << " as u," << op << " as p,"
             << sql::text(specification) << " as e," << sql::text(start) << " as hi,"
             << sql::text(end) << " as hf";
        ++n;
    };
    for (const VoucherActivity& a : item.activities) {
        // Each operator gets an equal share of the quantity at 4 decimals. For example a quantity
        // of 10 over 3 operators gives 3.3333 each.
        const double share =
            core::roundedQuotient(item.quantity, static_cast<double>(a.operators.size()), 4);
        // Activity rows carry the operator code and are flagged with a = 1, so only they join
        // operario and unidmed.
        for (int op : a.operators)
            row(true, QStringLiteral("I"), a.activity.trimmed(), QString(), share, a.perUnit, op,
                a.specification.trimmed(), a.start, a.end);
    }
    // Requirement rows store the whole quantity and, as consumption, required divided by quantity.
    // For example 25 required for 10 units stores 2.5, with operator 0 and empty specification and
    // times.
    for (const VoucherRequirement& r : reqs)
        row(false, r.type, r.code, r.formula, item.quantity,
            core::roundedQuotient(r.required, item.quantity, 4), 0, QString(), QString(),
            QString());

    // Every row shares the voucher number, date, product, original quantity, warehouse and note.
    // The state is '1', the value ANULARVALEPRODUC accepts as annullable.
    Sql q("insert into vales (nume_folio, fecha_prod, codi_prod, codi_form, cantidad_orig, "
          "cantidad, numero_bod, tipo_insu, codi_insu, form_insu, consumo, codi_oper, codi_tipo, "
          "puntaje_un, h_inicio, h_final, n_pedido, c_estado) select ");
    // The unit price is looked up only for activity rows and defaults to 0 when none matches. The
    // unit code is the specification padded right to 3 followed by the group padded left to 3. For
    // example specification "AB" and group "7" give "AB   7".
    q << number << "," << sql::date(item.date) << "," << sql::text(item.product.trimmed()) << ","
      << sql::text(item.formula.trimmed()) << "," << item.quantity << ", x.q," << warehouse
      << ", x.t, x.c, x.f, x.u, x.p, x.e, if(x.a, ifnull(u.prec_unid,0), 0), x.hi, x.hf," << note
      << ",'1' from (" << rows << ") x left join " << common::origin(s, QStringLiteral("operario"))
      << " o on x.a and o.codi_oper=x.p left join " << common::origin(s, QStringLiteral("unidmed"))
      << " u on x.a and u.codi_prod=x.c and "
         "u.codi_unid=concat(rpad(x.e,3,' '), lpad(o.codi_grupo,3,' ')) order by x.o";
    return q;
}

} // namespace

bool VoucherActivity::complete() const {
    // An activity with operators but times still shown as "  :  " is incomplete.
    return !operators.empty() && timeTyped(start) && timeTyped(end);
}

QString operatorCaption(const std::vector<QString>& names) {
    // For example three names give "VARIOS (3)". An empty list gives an empty caption.
    if (names.size() > 1) return QStringLiteral("VARIOS (%1)").arg(names.size());
    if (names.size() == 1) return names.front().trimmed();
    return QString();
}

bool validVoucherTime(const QString& time) {
    // For example "07:30" passes and "7:30" fails on its length.
    if (time.size() != 5 || time[2] != u':') return false;
    // The check for code above 127 rejects digits of other scripts that isDigit still accepts, so
    // toInt below only ever reads ASCII digits.
    for (int i : {0, 1, 3, 4})
        if (!time[i].isDigit() || time[i].unicode() > 127) return false;
    const int hours = time.left(2).toInt();
    const int minutes = time.mid(3, 2).toInt();
    // For example "24:00" and "12:60" are rejected.
    return hours <= 23 && minutes <= 59;
}

bool VERIFICAFORMULA(common::Session& s, const QString& product, const QString& formula) {
    // Column 1 counts the formula's rows. Column 2 counts sub-product and input rows whose product
    // is inactive or missing, since a missing product reads as not active. Rows of any other type
    // add 0.
    Sql q("select count(*), ifnull(sum(case f.tipo_prd when 'P' then not ifnull(p.l_activo,0) "
          "when 'I' then not ifnull(i.l_activo,0) else 0 end),0) from ");
    q << common::origin(s, QStringLiteral("formulas")) << " f left join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on f.tipo_prd='P' and p.codi_prod=f.prd_buy and p.codi_form=f.codi_form left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on f.tipo_prd='I' and i.codi_prod=f.prd_buy where f.prd_sale="
      << sql::text(products::formulaKey(product, formula));
    sql::Result r = s.db().run(q);
    // A server error or no result row counts as not valid.
    if (r.errorFlag() || r.end()) return false;
    // For example 3 rows with one input missing from prodcmp give a sum of 1, which is invalid. A
    // formula with no rows is also invalid.
    return r.value(1).toInt() > 0 && r.value(2).toInt() == 0;
}

std::vector<VoucherRequirement> INSUMOS(common::Session& s, int warehouse,
                                        const std::vector<VoucherItem>& items, bool* ok) {
    // Stays true on every early return that runs no statement.
    if (ok) *ok = true;
    std::vector<VoucherRequirement> out;
    if (warehouse <= 0) return out;

    // The rows as a derived table (position, product key, quantity): one statement for them all.
    Sql rows;
    int n = 0;
    // The position stored is the item's index in the vector, not a running count, so skipping an
    // item with an empty product still maps results back to the right item.
    for (size_t i = 0; i < items.size(); ++i) {
        const VoucherItem& it = items[i];
        if (it.product.trimmed().isEmpty()) continue;
        if (n++ > 0) rows << " union all ";
        rows << "select " << static_cast<int>(i) << " as n,"
             << sql::text(products::formulaKey(it.product, it.formula)) << " as k";
    }
    // With no usable product no statement runs, and the result is empty with ok true.
    if (n == 0) return out;

    // Input codes beginning with "9" are activities and are left out. The sort by position, then
    // formula order and registry number, keeps the same requirement order on each call.
    Sql q("select r.n, f.tipo_prd, f.prd_buy, f.codi_form, "
          "if(f.tipo_prd='P', p.desc_prod, i.desc_prod), if(f.tipo_prd='P', p.unid_med, "
          "i.unid_med), f.consumo, ifnull(s.stock,0) from (");
    q << rows << ") r join " << common::origin(s, QStringLiteral("formulas"))
      << " f on f.prd_sale=r.k left join " << common::origin(s, QStringLiteral("prodvtas"))
      << " p on f.tipo_prd='P' and p.codi_prod=f.prd_buy and p.codi_form=f.codi_form left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on f.tipo_prd<>'P' and i.codi_prod=f.prd_buy left join stock_bodegas s on "
         "s.numero_bod="
      << warehouse
      << " and s.tipo_prd=f.tipo_prd and s.codi_prod=f.prd_buy and s.codi_form="
         "if(f.tipo_prd='P', f.codi_form, '') "
         "where if(f.tipo_prd='I', left(f.prd_buy,1)<>'9', true) order by r.n, f.orden, "
         "f.n_registro";
    // Column 1 is the position, column 7 the per-unit consumption and column 8 the warehouse
    // balance, which is 0 when there is no stock row.
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        if (ok) *ok = false;
        return out;
    }
    QHash<QString, size_t> at;
    for (; !r.end(); r.skip()) {
        // The position read back indexes the same items vector used to build the rows.
        const VoucherItem& it = items[static_cast<size_t>(r.value(1).toInt())];
        VoucherRequirement req;
        req.type = trimmedType(r.value(2).toString());
        req.code = r.value(3).trimmed();
        req.formula = req.type == QLatin1String("P") ? r.value(4).trimmed() : QString();
        // This is the same key shape as requirementKey, so one input or sub-product shared by
        // several rows is summed into one entry.
        const QString key = req.type + u'|' + req.code + u'|' + req.formula;
        // The per-row need is rounded before summing. For example 3 per unit for 2 units plus 5
        // per unit for 1 unit gives 11.
        const double needed = core::roundedProduct(r.value(7).toDouble(), it.quantity, 4);
        auto found = at.constFind(key);
        // On a repeat only the required quantity grows. Description, unit and balance stay those
        // of the first row found.
        if (found != at.constEnd()) {
            out[*found].required += needed;
            continue;
        }
        req.description = r.value(5).trimmed();
        req.unit = r.value(6).trimmed();
        req.required = needed;
        req.balance = r.value(8).toDouble();
        at.insert(key, out.size());
        out.push_back(std::move(req));
    }
    // The sort is stable, so requirements with equal descriptions keep the query's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const VoucherRequirement& a, const VoucherRequirement& b) {
                         return a.description < b.description;
                     });
    return out;
}

int GRABARVALE(common::Session& s, int warehouse, VoucherItem& item, bool messages,
               const std::function<int()>& askNote) {
    // Every refusal returns 0. The message shows only when messages is set.
    auto refuse = [&](const QString& message) {
        if (messages) s.ui().stopBox(message);
        return 0;
    };
    if (!item.pending()) return refuse(QStringLiteral("No se encuentra pendiente"));
    if (!(item.quantity > 0)) return refuse(QStringLiteral("Error en cantidad"));
    if (!item.date.isValid()) return refuse(QStringLiteral("Error en fecha"));
    if (item.activities.empty()) return refuse(QStringLiteral("No se encuentran actividades"));
    for (const VoucherActivity& a : item.activities)
        if (!a.complete()) return refuse(QStringLiteral("Falta completar datos de actividades"));
    if (warehouse <= 0) return refuse(QStringLiteral("Debe seleccionar bodega"));
    bool ok = false;
    // Requirements are read for this row alone. Their balances here are unlocked and only screen
    // out an obvious shortfall before asking the user anything.
    const std::vector<VoucherRequirement> reqs = INSUMOS(s, warehouse, {item}, &ok);
    if (!ok) return refuse(QStringLiteral("Error: ") + s.db().errorText());
    // A product whose formula yields no requirement is refused, unless it is the one product
    // allowed without them.
    if (reqs.empty() && item.product.trimmed() != QLatin1String(kProductWithoutRequirements))
        return refuse(QStringLiteral("Error en fórmula"));
    for (const VoucherRequirement& r : reqs)
        if (lacks(r.balance, r.required)) return refuse(QStringLiteral("Stock insuficiente"));
    // A future date needs the user's confirmation. Declining stops the save.
    if (item.date > s.clock().today() && !s.ui().confirm(QStringLiteral("Confirma fecha futura ?")))
        return refuse(QStringLiteral("Fecha de Vale"));
    // A negative note from askNote is stored as 0.
    const int note = askNote ? std::max(0, askNote()) : 0;

    int number = 0;
    bool short_ = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        // Number and flags are reset at the start of each run of the body, so nothing from an
        // earlier run carries over.
        number = 0;
        bool failed = false;
        // short_ is set only for a real shortfall found under the lock, not for a server error.
        // This picks the message after the rollback.
        short_ = !requirementsCovered(s, warehouse, reqs, &failed) && !failed;
        if (failed || short_) return false;
        // The counter raised and read in one statement: its row stays locked until the commit,
        // so no two saves can take the same number.
        sql::Result counter =
            s.db().run("update paramet set num_vales=last_insert_id(num_vales+1)");
        // No row updated means there is no counter to take a number from, and the save stops.
        if (counter.errorFlag() || s.db().affectedRows() < 1) return false;
        // last_insert_id(expr) makes the raised value the connection's last insert id, so it is
        // read back without a second statement.
        number = static_cast<int>(s.db().lastInsertId());
        if (s.db().run(voucherRows(s, number, warehouse, item, reqs, note)).errorFlag())
            return false;
        std::vector<stock::StockChange> changes;
        auto change = [&](const stock::Item& it, double quantity, const char* type) {
            stock::StockChange c;
            c.warehouse = warehouse;
            c.item = it;
            c.quantity = quantity;
            c.docType = QString::fromLatin1(type);
            c.docNumber = number;
            c.docDate = item.date;
            changes.push_back(std::move(c));
        };
        // Requirements leave the warehouse with negative quantities as movement "8", and the
        // product enters with its quantity as "7". ANULARVALEPRODUC looks for exactly these two
        // types.
        for (const VoucherRequirement& r : reqs)
            change(requirementItem(r), -r.required, "8");
        change(stock::Item::product(item.product, item.formula), item.quantity, "7");
        return stock::writeStockChanges(s, changes);
    });
    // A shortfall found under the lock shows "Stock insuficiente". Any other failure shows the
    // server's error text, or a generic message when there is none.
    if (!saved) {
        if (short_) return refuse(QStringLiteral("Stock insuficiente"));
        const QString error = s.db().errorText();
        return refuse(QStringLiteral("Error: ") +
                      (error.isEmpty() ? QStringLiteral("No se puede grabar vale") : error));
    }
    // The row is marked saved only after the transaction succeeded.
    item.number = number;
    item.state = QString::fromLatin1(kVoucherSaved);
    if (messages)
        s.ui().infoBox(QStringLiteral("Se ha grabado vale Nº ") + QString::number(number));
    return number;
}

bool ANULARVALEPRODUC(common::Session& s, int number) {
    // Every refusal here always shows its message and returns false.
    auto refuse = [&](const QString& message) {
        s.ui().stopBox(message);
        return false;
    };
    Sql q("select v.numero_bod, v.fecha_prod, v.c_estado, v.codi_prod, v.codi_form, "
          "ifnull(p.desc_prod,'NO EXISTE'), ifnull(v.cantidad_orig,0) from vales v left join ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p on p.codi_prod=v.codi_prod and p.codi_form=v.codi_form where v.nume_folio=" << number
      << " limit 1";
    sql::Result head = s.db().run(q);
    if (head.errorFlag()) return refuse(QStringLiteral("Error: ") + head.errorText());
    if (head.end()) return refuse(QStringLiteral("No existe Vale"));
    // Columns read from 1: warehouse, date, state, product, formula, description, original
    // quantity.
    const int warehouse = static_cast<int>(head.value(1).toInt());
    const QString state = head.value(3).trimmed();
    const QString product = head.value(4).trimmed();
    const QString formula = head.value(5).trimmed();
    const QString description = head.value(6).trimmed();
    const double quantity = head.value(7).toDouble();
    // Only state "1" can be annulled. State "2" is confirmed, "3" already annulled, and any other
    // value is an error.
    if (state == QLatin1String("2"))
        return refuse(QStringLiteral("Vale Confirmado - No se puede anular"));
    if (state == QLatin1String("3")) return refuse(QStringLiteral("Vale ya se encuentra anulado"));
    if (state != QLatin1String("1")) return refuse(QStringLiteral("Error en estado de Vale"));
    if (quantity == 0) return refuse(QStringLiteral("Error - Cantidad nula"));
    if (!common::SISTEMA_PERMITE(s, QString::fromLatin1(kVoucherAnnulPermission), QString(), false))
        return refuse(QStringLiteral("No Autorizado"));
    const QStringList lines = {QStringLiteral("Confirma anular vale Nº ") + QString::number(number),
                               QStringLiteral("Producto: ") + product,
                               QStringLiteral("Fórmula: ") + formula,
                               QStringLiteral("Descripción: ") + description,
                               QStringLiteral("Cantidad: ") + sql::formatNumber(quantity)};
    // Declining the confirmation returns false without a message.
    if (!s.ui().confirm(lines.join(u'\n'))) return false;

    bool already = false;
    // The body returns true after reversing the movements, or when there are none to reverse. In
    // that case the state change alone is what gets committed.
    const bool done = sql::inTransaction(s.db(), [&] {
        // Only an entered voucher changes; whoever changed it first wins.
        already = false;
        Sql mark("update vales set c_estado='3' where nume_folio=");
        mark << number << " and c_estado='1'";
        if (s.db().run(mark).errorFlag()) return false;
        // No row changed means another session annulled or changed it after the checks above.
        if (s.db().affectedRows() == 0) {
            already = true;
            return false;
        }
        // What the save wrote, as its movement rows record it.
        Sql read("select n_registro, tipo_doc, tipo_prd, codi_prod, codi_form, cantidad, "
                 "fecha_doc from mov_stock where tipo_doc in ('7','8') and nume_doc=");
        // The product's entry is the one of this voucher's product: a number that an older
        // counter gave twice must not take another voucher's product back.
        read << number << " and numero_bod=" << warehouse
             << " and (tipo_doc='8' or (tipo_prd='P' and codi_prod=" << sql::text(product)
             << " and codi_form=" << sql::text(formula)
             << ")) and not l_anular order by n_registro for update";
        // Movements already marked annulled are skipped, and the rest are locked until the commit.
        sql::Result r = s.db().run(read);
        if (r.errorFlag()) return false;
        std::vector<stock::StockChange> changes;
        Sql ids;
        for (; !r.end(); r.skip()) {
            const auto item = stock::Item::fromStored(r.value(3).toString(), r.value(4).toString(),
                                                      r.value(5).toString());
            // A stored row that does not resolve to an item is neither reversed nor marked.
            if (!item) continue;
            // The ids list grows together with changes, so the first id gets no comma and both
            // hold the same rows.
            if (!changes.empty()) ids << ",";
            ids << r.value(1).toInt();
            stock::StockChange c;
            c.warehouse = warehouse;
            c.item = *item;
            // Each reversal negates the stored quantity and keeps the original movement type and
            // date, so "8" rows return the requirements and the "7" row removes the product.
            c.quantity = -r.value(6).toDouble();
            c.docType = r.value(2).trimmed();
            c.docNumber = number;
            c.docDate = r.value(7).toDate();
            c.annulled = true;
            changes.push_back(std::move(c));
        }
        if (changes.empty()) return true;
        Sql flag("update mov_stock set l_anular=true where n_registro in (");
        flag << ids << ")";
        if (s.db().run(flag).errorFlag()) return false;
        return stock::writeStockChanges(s, changes);
    });
    if (done) return true;
    if (already) return refuse(QStringLiteral("Vale ya se encuentra anulado"));
    const QString error = s.db().errorText();
    return refuse(QStringLiteral("Error: ") +
                  (error.isEmpty() ? QStringLiteral("No se puede anular vale") : error));
}

// Items that are not pending are skipped, and the kept items are numbered 1, 2, … over the pending
// ones only.
bool GRABARPENDIENTES(common::Session& s, int warehouse, const std::vector<VoucherItem>& items) {
    const QString login = s.user.codUsuario;
    std::vector<const VoucherItem*> pending;
    for (const VoucherItem& it : items)
        if (it.pending()) pending.push_back(&it);
    const bool saved = sql::inTransaction(s.db(), [&] {
        // The three tables are joined on the header's id, so one statement removes the login's
        // headers together with their rows.
        Sql drop("delete vales_pendientes_bod, vales_pendientes_cab, vales_pendientes_itm from "
                 "vales_pendientes_bod left join vales_pendientes_cab on "
                 "vales_pendientes_cab.n_interno=vales_pendientes_bod.n_registro left join "
                 "vales_pendientes_itm on "
                 "vales_pendientes_itm.n_interno=vales_pendientes_bod.n_registro where "
                 "vales_pendientes_bod.usuario=");
        drop << sql::text(login);
        if (s.db().run(drop).errorFlag()) return false;
        // With nothing pending, only the delete runs and commits, which clears what the login
        // kept.
        if (pending.empty()) return true;
        Sql head("insert into vales_pendientes_bod (usuario, num_bodega) values (");
        // A negative warehouse is kept as 0.
        head << sql::text(login) << "," << std::max(0, warehouse) << ")";
        if (s.db().run(head).errorFlag()) return false;
        // The header's generated id links every row and activity inserted below.
        const quint64 key = s.db().lastInsertId();
        Sql rows("insert into vales_pendientes_cab (n_interno, n_item, codi_prod, codi_form, "
                 "fecha, cantidad) values ");
        Sql acts("insert into vales_pendientes_itm (n_interno, n_item, codi_actividad, "
                 "codi_especif, operarios, hora_inicio, hora_final, consumo, nombre_especif, "
                 "nombre_producto) values ");
        int activities = 0;
        for (size_t i = 0; i < pending.size(); ++i) {
            const VoucherItem& it = *pending[i];
            const int n = static_cast<int>(i) + 1;
            if (i > 0) rows << ",";
            rows << "(" << key << "," << n << "," << sql::text(it.product.trimmed()) << ","
                 << sql::text(it.formula.trimmed()) << "," << sql::date(it.date) << ","
                 << it.quantity << ")";
            for (const VoucherActivity& a : it.activities) {
                QStringList operators;
                // Operators are stored as one comma-joined text. For example {12, 7} becomes
                // "12,7".
                for (int op : a.operators)
                    operators << QString::number(op);
                if (activities++ > 0) acts << ",";
                acts << "(" << key << "," << n << "," << sql::text(a.activity.trimmed()) << ","
                     << sql::text(a.specification.trimmed()) << ","
                     << sql::text(operators.join(u',')) << "," << sql::text(a.start) << ","
                     << sql::text(a.end) << "," << a.perUnit << ","
                     << sql::text(a.specificationName) << ","
                     << sql::text(a.productName.isEmpty() ? it.description : a.productName) << ")";
            }
        }
        if (s.db().run(rows).errorFlag()) return false;
        // The activities insert runs only when at least one activity was added, since an empty
        // values list would be invalid.
        return activities == 0 || !s.db().run(acts).errorFlag();
    });
    if (saved) return true;
    const QString error = s.db().errorText();
    s.ui().stopBox(QStringLiteral("Error: No se pueden guardar los vales pendientes") +
                   (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
    return false;
}

std::optional<PendingVouchers> RECUPERARPENDIENTES(common::Session& s, bool* ok) {
    // ok starts false, so every server error below leaves it false.
    if (ok) *ok = false;
    const sql::Text login = sql::text(s.user.codUsuario);
    Sql q("select b.n_registro, b.num_bodega, c.n_item, c.codi_prod, c.codi_form, c.fecha, "
          "c.cantidad, ifnull(p.desc_prod,''), ifnull(p.unid_med,'') from vales_pendientes_bod b "
          "left join vales_pendientes_cab c on c.n_interno=b.n_registro left join ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " p on p.codi_prod=c.codi_prod and p.codi_form=c.codi_form where b.usuario=" << login
      << " order by b.n_registro, c.n_item, c.id_fila";
    sql::Result r = s.db().run(q);
    // A server error returns none with ok still false.
    if (r.errorFlag()) return std::nullopt;
    // No header row means the login keeps nothing: none with ok true.
    if (r.end()) {
        if (ok) *ok = true;
        return std::nullopt;
    }
    PendingVouchers out;
    // The warehouse is taken from the first header row read.
    out.warehouse = static_cast<int>(r.value(2).toInt());
    QHash<QString, size_t> at; // "n_interno/n_item" -> row
    for (; !r.end(); r.skip()) {
        // A header with no rows still yields one row from the left join, with the item number read
        // as 0 and an empty product. That row is skipped.
        if (r.value(3).toInt() == 0 && r.value(4).trimmed().isEmpty()) continue; // no rows kept
        VoucherItem it;
        it.product = r.value(4).trimmed();
        it.formula = r.value(5).trimmed();
        it.date = r.value(6).toDate();
        it.quantity = r.value(7).toDouble();
        it.description = r.value(8).trimmed();
        it.unit = r.value(9).trimmed();
        // The key is the header id and item number, for example "15/2". Activities are attached to
        // their item through it.
        at.insert(r.value(1).toString() + u'/' + r.value(3).toString(), out.items.size());
        out.items.push_back(std::move(it));
    }

    Sql a("select i.n_interno, i.n_item, i.codi_actividad, i.codi_especif, i.operarios, "
          "i.hora_inicio, i.hora_final, i.consumo, i.nombre_especif, i.nombre_producto, "
          "ifnull(a.desc_prod,''), ifnull(o.nom_oper,'') from vales_pendientes_bod b join "
          "vales_pendientes_itm i on i.n_interno=b.n_registro left join ");
    a << common::origin(s, QStringLiteral("prodcmp"))
      << " a on a.codi_prod=i.codi_actividad left join "
      << common::origin(s, QStringLiteral("operario"))
      << " o on i.operarios<>'' and locate(',', i.operarios)=0 and "
         "o.codi_oper=cast(i.operarios as signed) where b.usuario="
      << login << " order by b.n_registro, i.n_item, i.id_fila";
    sql::Result acts = s.db().run(a);
    if (acts.errorFlag()) return std::nullopt;
    for (; !acts.end(); acts.skip()) {
        auto row = at.constFind(acts.value(1).toString() + u'/' + acts.value(2).toString());
        // An activity whose item was not read is dropped.
        if (row == at.constEnd()) continue;
        VoucherActivity act;
        act.activity = acts.value(3).trimmed();
        act.specification = acts.value(4).trimmed();
        // Parts that are not numbers are skipped. For example "12,x,7" gives operators 12 and 7.
        for (const QString& op : acts.value(5).toString().split(u',', Qt::SkipEmptyParts)) {
            bool number = false;
            const int code = op.trimmed().toInt(&number);
            if (number) act.operators.push_back(code);
        }
        act.start = acts.value(6).trimmed();
        act.end = acts.value(7).trimmed();
        act.perUnit = acts.value(8).toDouble();
        act.specificationName = acts.value(9).trimmed();
        act.productName = acts.value(10).trimmed();
        act.activityName = acts.value(11).trimmed();
        // Several operators get "VARIOS (n)" from placeholder names of the right count. With no
        // operators the name is empty.
        act.operatorName = act.operators.size() == 1
                               ? acts.value(12).trimmed()
                               : operatorCaption(std::vector<QString>(act.operators.size()));
        out.items[*row].activities.push_back(std::move(act));
    }
    if (ok) *ok = true;
    return out;
}

} // namespace production
