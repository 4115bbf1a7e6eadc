/*
 * Answers the lookups of the production voucher forms: the warehouses vouchers may use, the
 * activities of each item's formula, an activity's specifications and operators, product searches,
 * the most a warehouse's stock allows, and an item's stock here and in other companies. Most
 * functions build a SQL text, run it on the session's connection and map columns, read from index
 * 1, onto the structs of voucher_lookups.h. Lookups over several items send all their formula keys
 * in one in-list from keyList and match rows back to the items by trimmed key, in the items'
 * order. When a statement of their own fails, functions returning an optional show a stop box and
 * give nothing.
 */
#include "production/services/voucher_lookups.h"

#include "common/services/data_source.h"
#include "common/sql/connection.h"
#include "production/services/activities.h"
#include "products/formulas/formula_tree.h"
#include "stock/ledger/ledger.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace production {

using sql::Sql;

namespace {

void showError(common::Session& s) {
    // Takes the text from the connection's last error rather than from a result, and shows it in
    // the stop box.
    s.ui().stopBox(QStringLiteral("Error: ") + s.db().errorText());
}

// The formula keys of the rows, for an "in (...)" list; false when there is none.
bool keyList(Sql& q, const std::vector<QString>& keys) {
    // An empty key list leaves the statement unfinished; callers then return their default results
    // without running it.
    if (keys.empty()) return false;
    q << "(";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) q << ",";
        q << sql::text(keys[i]);
    }
    q << ")";
    return true;
}

} // namespace

std::vector<VoucherWarehouse> voucherWarehouses(common::Session& s, WarehouseOrder order) {
    // Only active warehouses enabled for vouchers are read, by name with the number breaking ties,
    // or by number. A server error ends the loop at once and gives an empty list with no message.
    sql::Result r = s.db().run(
        Sql("select nombre_bod, numero_bod from bodegas where l_activo and l_vales order by ")
        << (order == WarehouseOrder::Name ? Sql("nombre_bod, numero_bod") : Sql("numero_bod")));
    std::vector<VoucherWarehouse> out;
    for (; !r.errorFlag() && !r.end(); r.skip())
        out.push_back({static_cast<int>(r.value(2).toInt()), r.value(1).trimmed()});
    return out;
}

std::optional<std::vector<std::vector<VoucherActivity>>>
ACTIVIDADES(common::Session& s, const std::vector<VoucherItem>& items) {
    // The result has one list per item at the same index; an item without activities gets an empty
    // list.
    std::vector<std::vector<VoucherActivity>> out(items.size());
    std::vector<QString> keys;
    for (const VoucherItem& i : items)
        keys.push_back(products::formulaKey(i.product, i.formula));
    Sql q("select f.prd_sale, f.prd_buy, ifnull(i.desc_prod,''), f.consumo from ");
    // Activities are formula input rows whose code starts with 9; the left join keeps one whose
    // input master row is missing, with an empty name.
    q << common::origin(s, QStringLiteral("formulas")) << " f left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " i on i.codi_prod=f.prd_buy where f.tipo_prd='I' and left(f.prd_buy,1)='9' "
         "and f.prd_sale in ";
    if (!keyList(q, keys)) return out;
    // Rows come by product key, then the formula's sequence and row key, and that order is kept
    // inside each key's list.
    q << " order by f.prd_sale, f.orden, f.n_registro";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    QHash<QString, std::vector<VoucherActivity>> byKey;
    for (; !r.end(); r.skip()) {
        VoucherActivity a;
        a.activity = r.value(2).trimmed();
        a.activityName = r.value(3).trimmed();
        a.perUnit = r.value(4).toDouble();
        // The server compares keys ignoring trailing blanks; so do we.
        byKey[r.value(1).trimmed()].push_back(std::move(a));
    }
    for (std::size_t n = 0; n < items.size(); ++n) {
        // Items with the same key each get their own copy of the list, named after that item's
        // description.
        out[n] = byKey.value(keys[n].trimmed());
        for (VoucherActivity& a : out[n])
            a.productName = items[n].description;
    }
    return out;
}

std::optional<ActivityChoices> activityChoices(common::Session& s, const QString& activity) {
    const std::optional<std::vector<Specification>> specs = readSpecifications(s, activity);
    if (!specs) return std::nullopt;
    // An activity without specifications cannot be chosen, so this stops before the operators are
    // read.
    if (specs->empty()) {
        s.ui().stopBox(QStringLiteral("ERROR: Actividad sin especificaciones definidas"));
        return std::nullopt;
    }
    ActivityChoices c;
    for (const Specification& sp : *specs)
        c.specifications.push_back({sp.code, sp.name});
    Sql q("select op.nom_oper, op.codi_oper from ");
    // Active operators of type O in group 9 come ordered by their latest voucher folio for this
    // activity. In MySQL's descending order the null of an operator who never used the activity
    // sorts last; name and code break ties.
    q << common::origin(s, QStringLiteral("operario"))
      << " op where op.tipo_oper='O' and op.codi_grupo=9 and op.ope_activo "
         "order by (select max(v.nume_folio) from vales v where v.codi_oper=op.codi_oper "
         "and v.tipo_insu='I' and v.codi_insu="
      << sql::text(activity.trimmed()) << ") desc, op.nom_oper, op.codi_oper";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    for (; !r.end(); r.skip())
        c.operators.push_back({static_cast<int>(r.value(2).toInt()), r.value(1).trimmed()});
    return c;
}

std::optional<std::vector<VoucherProduct>> searchVoucherProducts(common::Session& s,
                                                                 const QString& text) {
    Sql q("select p.codi_prod, p.codi_form, p.desc_prod, p.unid_med from ");
    q << common::origin(s, QStringLiteral("prodvtas")) << " p where p.l_activo";
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Every blank-separated word must occur somewhere in the description, in any order.
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        q << " and p.desc_prod like " << sql::likeContains(word);
    // Descriptions that begin with the whole trimmed text come first, then by description and
    // code. Among the formulas of one product, the one with the latest voucher comes first. Only
    // the first kProductSearchLimit rows are read.
    q << " order by if(p.desc_prod like " << sql::likePrefix(text.trimmed())
      << ",0,1), p.desc_prod, p.codi_prod, (select max(v.nume_folio) from vales v "
         "where v.codi_prod=p.codi_prod and v.codi_form=p.codi_form) desc, p.codi_form limit "
      << kProductSearchLimit;
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    std::vector<VoucherProduct> out;
    for (; !r.end(); r.skip())
        out.push_back({r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(),
                       r.value(4).trimmed(), true});
    return out;
}

std::optional<VoucherProduct> voucherProduct(common::Session& s, const QString& code,
                                             const QString& formula, bool* ok) {
    // ok is false only after a server error. A missing product gives an empty optional with ok
    // still true, which tells not-found from failure.
    if (ok) *ok = true;
    Sql q("select l_activo, desc_prod, unid_med from ");
    q << common::origin(s, QStringLiteral("prodvtas"))
      << " where codi_prod=" << sql::text(code.trimmed())
      << " and codi_form=" << sql::text(formula.trimmed());
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        if (ok) *ok = false;
        showError(s);
        return std::nullopt;
    }
    if (r.end()) return std::nullopt;
    // Code and formula come back trimmed, and the active flag is the product's own, so an inactive
    // product is found too.
    return VoucherProduct{code.trimmed(), formula.trimmed(), r.value(2).trimmed(),
                          r.value(3).trimmed(), r.value(1).toBool()};
}

std::optional<std::vector<double>> suggestQuantities(common::Session& s, int warehouse,
                                                     const std::vector<VoucherProduct>& products,
                                                     bool decimals) {
    // Every product starts at 0, which stays when its formula has no rows or the key list is
    // empty.
    std::vector<double> out(products.size(), 0.0);
    std::vector<QString> keys;
    for (const VoucherProduct& p : products)
        keys.push_back(products::formulaKey(p.code, p.formula));
    // The server divides and rounds in decimals, so 4 decimals are exact; a quantity per unit of
    // 0 limits to 0, as any division by zero gives 0.
    Sql q("select f.prd_sale, min(if(f.consumo=0, 0, "
          "greatest(round(ifnull(sb.stock,0)/f.consumo,4),0))) from ");
    // For each product this takes the smallest, over its non-activity formula rows, of warehouse
    // stock divided by quantity per unit, never below 0; stock missing from the warehouse counts
    // as 0. Sub-products are matched with their formula, inputs with an empty one. Example: needs
    // of 2 and 0.5 per unit with stock 10 and 3 give 5 and 6, so 5.
    q << common::origin(s, QStringLiteral("formulas"))
      << " f left join stock_bodegas sb on sb.numero_bod=" << warehouse
      << " and sb.tipo_prd=f.tipo_prd and sb.codi_prod=f.prd_buy"
         " and sb.codi_form=if(f.tipo_prd='P',f.codi_form,'')"
         " where if(f.tipo_prd='I',left(f.prd_buy,1)<>'9',true) and f.prd_sale in ";
    if (!keyList(q, keys)) return out;
    q << " group by f.prd_sale";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    QHash<QString, double> byKey;
    for (; !r.end(); r.skip())
        byKey.insert(r.value(1).trimmed(), r.value(2).toDouble());
    for (std::size_t n = 0; n < products.size(); ++n) {
        const double most = byKey.value(keys[n].trimmed(), 0.0);
        // Without decimals the quantity is cut down, 5.75 to 5, so it never exceeds what the stock
        // allows.
        out[n] = decimals ? most : std::floor(most);
    }
    return out;
}

std::vector<WarehouseStock> itemStock(common::Session& s, const stock::Item& item) {
    std::vector<WarehouseStock> out;
    // Balances arrive largest first and are copied with the warehouse name trimmed.
    for (const stock::WarehouseBalance& b :
         stock::warehouseBalances(s, item, false, stock::BalanceOrder::Largest))
        out.push_back({b.number, b.warehouse.trimmed(), b.balance});
    return out;
}

std::optional<std::vector<CompanyStock>> otherCompaniesStock(common::Session& s,
                                                             const stock::Item& item) {
    // An item without a stored code gets an empty list and no query is run.
    if (item.storedCode().isEmpty()) return std::vector<CompanyStock>();
    // The companies taking their master from the same schema, whose schema is on this server.
    Sql companies("select d.cod_empresa, e.base_datos from sistemas.origen_datos d "
                  "inner join sistemas.empresas e on e.cod_empresa=d.cod_empresa where ");
    // Products and inputs each have their own master-source column. A company counts only when
    // that column matches the user's company, it is not the user's company, and its schema exists
    // on this server.
    const Sql master = item.isProduct() ? Sql("origen_prodvtas") : Sql("origen_prodcmp");
    companies << "d." << master << "=(select o." << master
              << " from sistemas.origen_datos o where o.cod_empresa="
              << sql::text(s.user.codEmpresa.trimmed()) << ") and d.cod_empresa<>"
              << sql::text(s.user.codEmpresa.trimmed())
              << " and exists (select 1 from information_schema.schemata sc"
                 " where sc.schema_name=e.base_datos) order by d.cod_empresa";
    sql::Result r = s.db().run(companies);
    if (r.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    std::vector<std::pair<QString, QString>> schemas;
    for (; !r.end(); r.skip()) {
        const QString schema = r.value(2).trimmed();
        // Only schema names that pass as identifiers are spliced into the next statement; the
        // others are dropped.
        if (sql::isIdentifier(schema)) schemas.emplace_back(r.value(1).trimmed(), schema);
    }
    std::vector<CompanyStock> out;
    // Without another company the second statement is not run.
    if (schemas.empty()) return out;
    Sql q("select * from (");
    // Each company adds one union-all branch reading its nonzero stock per warehouse; products are
    // also matched by formula.
    for (std::size_t n = 0; n < schemas.size(); ++n) {
        const auto& [company, schema] = schemas[n];
        if (n > 0) q << " union all ";
        q << "select " << sql::text(company) << " as emp, b.numero_bod, b.nombre_bod, s.stock from "
          << sql::ident(schema + QStringLiteral(".stock_bodegas")) << " s inner join "
          << sql::ident(schema + QStringLiteral(".bodegas"))
          << " b on b.numero_bod=s.numero_bod where s.tipo_prd=" << sql::text(item.typeCode())
          << " and s.codi_prod=" << sql::text(item.storedCode());
        if (item.isProduct()) q << " and s.codi_form=" << sql::text(item.storedFormula());
        q << " and s.stock<>0";
    }
    // The union is sorted as a whole: largest stock first, then by company and warehouse number.
    q << ") c order by c.stock desc, c.emp, c.numero_bod";
    sql::Result b = s.db().run(q);
    if (b.errorFlag()) {
        showError(s);
        return std::nullopt;
    }
    for (; !b.end(); b.skip())
        out.push_back({b.value(1).trimmed(), static_cast<int>(b.value(2).toInt()),
                       b.value(3).trimmed(), b.value(4).toDouble()});
    return out;
}

} // namespace production
