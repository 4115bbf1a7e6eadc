#include "production/services/vouchers.h"

#include "common/services/data_source.h"
#include "common/sql/sql.h"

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

} // namespace production
