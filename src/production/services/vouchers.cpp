#include "production/services/vouchers.h"

#include "common/services/data_source.h"
#include "common/services/permissions.h"
#include "common/sql/sql.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace production {

using sql::Sql;

namespace {

QString trimmedType(const QString& type) {
    return type.trimmed().toUpper();
}

// A time counts as typed once it holds a digit (the grid shows "  :  " until then).
bool timeTyped(const QString& time) {
    return std::any_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
}

double round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

// Balances are stored with 4 decimals: a shortfall smaller than that is none.
bool lacks(double balance, double required) {
    return required - balance > 0.00005;
}

stock::Item requirementItem(const VoucherRequirement& r) {
    return r.type == QLatin1String("P") ? stock::Item::product(r.code, r.formula)
                                        : stock::Item::input(r.code);
}

QString requirementKey(const QString& type, const QString& code, const QString& formula) {
    return trimmedType(type) + u'|' + code.trimmed() + u'|' +
           (trimmedType(type) == QLatin1String("P") ? formula.trimmed() : QString());
}

// Locks the warehouse's balances of the requirements and tells whether they still cover them.
// False with the flag down on a server error.
bool requirementsCovered(common::Session& s, int warehouse,
                         const std::vector<VoucherRequirement>& reqs, bool* failed) {
    *failed = false;
    if (reqs.empty()) return true;
    Sql q("select tipo_prd, codi_prod, codi_form, stock from stock_bodegas where numero_bod=");
    q << warehouse << " and (tipo_prd, codi_prod, codi_form) in (";
    for (size_t i = 0; i < reqs.size(); ++i) {
        const stock::Item item = requirementItem(reqs[i]);
        if (i > 0) q << ",";
        q << "(" << sql::text(item.typeCode()) << "," << sql::text(item.storedCode()) << ","
          << sql::text(item.storedFormula()) << ")";
    }
    q << ") for update";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        *failed = true;
        return false;
    }
    QHash<QString, double> balances;
    for (; !r.end(); r.skip())
        balances.insert(requirementKey(r.value(1).toString(), r.value(2).toString(),
                                       r.value(3).toString()),
                        r.value(4).toDouble());
    return std::none_of(reqs.begin(), reqs.end(), [&](const VoucherRequirement& req) {
        return lacks(balances.value(requirementKey(req.type, req.code, req.formula), 0),
                     req.required);
    });
}

// Every row of the voucher in one statement: a row per operator of each activity, its unit
// price read with it (the specification and the operator's group), and a row per requirement.
Sql voucherRows(common::Session& s, int number, int warehouse, const VoucherItem& item,
                const std::vector<VoucherRequirement>& reqs, int note) {
    Sql rows;
    int n = 0;
    auto row = [&](bool activity, const QString& type, const QString& code,
                   const QString& formula, double quantity, double perUnit, int op,
                   const QString& specification, const QString& start, const QString& end) {
        if (n > 0) rows << " union all ";
        rows << "select " << n << " as o," << (activity ? 1 : 0) << " as a," << sql::text(type)
             << " as t," << sql::text(code) << " as c," << sql::text(formula) << " as f,"
             << quantity << " as q," << perUnit << " as u," << op << " as p,"
             << sql::text(specification) << " as e," << sql::text(start) << " as hi,"
             << sql::text(end) << " as hf";
        ++n;
    };
    for (const VoucherActivity& a : item.activities) {
        const double share = round4(item.quantity / static_cast<double>(a.operators.size()));
        for (int op : a.operators)
            row(true, QStringLiteral("I"), a.activity.trimmed(), QString(), share, a.perUnit, op,
                a.specification.trimmed(), a.start, a.end);
    }
    for (const VoucherRequirement& r : reqs)
        row(false, r.type, r.code, r.formula, item.quantity, round4(r.required / item.quantity),
            0, QString(), QString(), QString());

    Sql q("insert into vales (nume_folio, fecha_prod, codi_prod, codi_form, cantidad_orig, "
          "cantidad, numero_bod, tipo_insu, codi_insu, form_insu, consumo, codi_oper, codi_tipo, "
          "puntaje_un, h_inicio, h_final, n_pedido, c_estado) select ");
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
    return !operators.empty() && timeTyped(start) && timeTyped(end);
}

QString operatorCaption(const std::vector<QString>& names) {
    if (names.size() > 1) return QStringLiteral("VARIOS (%1)").arg(names.size());
    if (names.size() == 1) return names.front().trimmed();
    return QString();
}

bool validVoucherTime(const QString& time) {
    if (time.size() != 5 || time[2] != u':') return false;
    for (int i : {0, 1, 3, 4})
        if (!time[i].isDigit() || time[i].unicode() > 127) return false;
    const int hours = time.left(2).toInt();
    const int minutes = time.mid(3, 2).toInt();
    return hours <= 23 && minutes <= 59;
}

bool VERIFICAFORMULA(common::Session& s, const QString& product, const QString& formula) {
    Sql q("select count(*), ifnull(sum(case f.tipo_prd when 'P' then not ifnull(p.l_activo,0) "
          "when 'I' then not ifnull(i.l_activo,0) else 0 end),0) from ");
    q << common::origin(s, QStringLiteral("formulas")) << " f left join "
      << common::origin(s, QStringLiteral("prodvtas"))
      << " p on f.tipo_prd='P' and p.codi_prod=f.prd_buy and p.codi_form=f.codi_form left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on f.tipo_prd='I' and i.codi_prod=f.prd_buy where f.prd_sale="
      << sql::text(product.trimmed() + formula.trimmed());
    sql::Result r = s.db().run(q);
    if (r.errorFlag() || r.end()) return false;
    return r.value(1).toInt() > 0 && r.value(2).toInt() == 0;
}

std::vector<VoucherRequirement> INSUMOS(common::Session& s, int warehouse,
                                        const std::vector<VoucherItem>& items, bool* ok) {
    if (ok) *ok = true;
    std::vector<VoucherRequirement> out;
    if (warehouse <= 0) return out;

    // The rows as a derived table (position, product key, quantity): one statement for them all.
    Sql rows;
    int n = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const VoucherItem& it = items[i];
        if (it.product.trimmed().isEmpty()) continue;
        if (n++ > 0) rows << " union all ";
        rows << "select " << static_cast<int>(i) << " as n,"
             << sql::text(it.product.trimmed() + it.formula.trimmed()) << " as k";
    }
    if (n == 0) return out;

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
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        if (ok) *ok = false;
        return out;
    }
    QHash<QString, size_t> at;
    for (; !r.end(); r.skip()) {
        const VoucherItem& it = items[static_cast<size_t>(r.value(1).toInt())];
        VoucherRequirement req;
        req.type = trimmedType(r.value(2).toString());
        req.code = r.value(3).trimmed();
        req.formula = req.type == QLatin1String("P") ? r.value(4).trimmed() : QString();
        const QString key = req.type + u'|' + req.code + u'|' + req.formula;
        const double needed = round4(r.value(7).toDouble() * it.quantity);
        auto found = at.constFind(key);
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
    std::stable_sort(out.begin(), out.end(),
                     [](const VoucherRequirement& a, const VoucherRequirement& b) {
                         return a.description < b.description;
                     });
    return out;
}

int GRABARVALE(common::Session& s, int warehouse, VoucherItem& item, bool messages,
               const std::function<int()>& askNote) {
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
    const std::vector<VoucherRequirement> reqs = INSUMOS(s, warehouse, {item}, &ok);
    if (!ok) return refuse(QStringLiteral("Error: ") + s.db().errorText());
    if (reqs.empty() && item.product.trimmed() != QLatin1String(kProductWithoutRequirements))
        return refuse(QStringLiteral("Error en fórmula"));
    for (const VoucherRequirement& r : reqs)
        if (lacks(r.balance, r.required)) return refuse(QStringLiteral("Stock insuficiente"));
    if (item.date > s.clock().today() && !s.ui().confirm(QStringLiteral("Confirma fecha futura ?")))
        return refuse(QStringLiteral("Fecha de Vale"));
    const int note = askNote ? std::max(0, askNote()) : 0;

    int number = 0;
    bool short_ = false;
    const bool saved = sql::inTransaction(s.db(), [&] {
        number = 0;
        bool failed = false;
        short_ = !requirementsCovered(s, warehouse, reqs, &failed) && !failed;
        if (failed || short_) return false;
        // The counter raised and read in one statement: its row stays locked until the commit,
        // so no two saves can take the same number.
        sql::Result counter =
            s.db().run("update paramet set num_vales=last_insert_id(num_vales+1)");
        if (counter.errorFlag() || s.db().affectedRows() < 1) return false;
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
        for (const VoucherRequirement& r : reqs)
            change(requirementItem(r), -r.required, "8");
        change(stock::Item::product(item.product, item.formula), item.quantity, "7");
        return stock::writeStockChanges(s, changes);
    });
    if (!saved) {
        if (short_) return refuse(QStringLiteral("Stock insuficiente"));
        const QString error = s.db().errorText();
        return refuse(QStringLiteral("Error: ") +
                      (error.isEmpty() ? QStringLiteral("No se puede grabar vale") : error));
    }
    item.number = number;
    item.state = QString::fromLatin1(kVoucherSaved);
    if (messages) s.ui().infoBox(QStringLiteral("Se ha grabado vale Nº ") + QString::number(number));
    return number;
}

bool ANULARVALEPRODUC(common::Session& s, int number) {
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
    const int warehouse = static_cast<int>(head.value(1).toInt());
    const QString state = head.value(3).trimmed();
    const QString product = head.value(4).trimmed();
    const QString formula = head.value(5).trimmed();
    const QString description = head.value(6).trimmed();
    const double quantity = head.value(7).toDouble();
    if (state == QLatin1String("2")) return refuse(QStringLiteral("Vale Confirmado - No se puede anular"));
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
    if (!s.ui().confirm(lines.join(u'\n'))) return false;

    bool already = false;
    const bool done = sql::inTransaction(s.db(), [&] {
        // Only an entered voucher changes; whoever changed it first wins.
        already = false;
        Sql mark("update vales set c_estado='3' where nume_folio=");
        mark << number << " and c_estado='1'";
        if (s.db().run(mark).errorFlag()) return false;
        if (s.db().affectedRows() == 0) {
            already = true;
            return false;
        }
        // What the save wrote, as its movement rows record it.
        Sql read("select n_registro, tipo_doc, tipo_prd, codi_prod, codi_form, cantidad, "
                 "fecha_doc from mov_stock where tipo_doc in ('7','8') and nume_doc=");
        read << number << " and numero_bod=" << warehouse
             << " and not l_anular order by n_registro for update";
        sql::Result r = s.db().run(read);
        if (r.errorFlag()) return false;
        std::vector<stock::StockChange> changes;
        Sql ids;
        for (; !r.end(); r.skip()) {
            const auto item = stock::Item::fromStored(r.value(3).toString(), r.value(4).toString(),
                                                      r.value(5).toString());
            if (!item) continue;
            if (!changes.empty()) ids << ",";
            ids << r.value(1).toInt();
            stock::StockChange c;
            c.warehouse = warehouse;
            c.item = *item;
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

} // namespace production
