/*
 * Reads and writes the product rows of the prodvtas table, always through the table name
 * common::origin resolves for the session, and always addressing one row by its code and formula
 * code through keyCondition. The form path is readProductSheet, which loads a row and the column
 * widths; saveProduct, which checks the texts fit and then inserts or updates; and
 * announceNewProduct, which runs after an insert and uses familyState. The other functions are
 * single-purpose reads and writes for the product form: the catalogue, the format kind, prefix
 * lookup, the stock-control flag and the standard and active flags.
 */
#include "products/services/products.h"

#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/sql/statements.h"
#include "production/notices/notices.h"

namespace products {

using sql::Sql;

namespace {

// Every query in this file names the table through this, so all of them read the same source that
// common::origin picks for prodvtas.
sql::Ident productTable(common::Session& s) {
    return common::origin(s, QStringLiteral("prodvtas"));
}

// The where clause for one product key. Both parts go through sql::text, and the formula is
// compared as passed, so the base variant must be given as kBaseFormula.
Sql keyCondition(const QString& code, const QString& formula) {
    return Sql(" where codi_prod=") << sql::text(code) << " and codi_form=" << sql::text(formula);
}

// Only the exact uppercase letters count; formatKind trims and uppercases before asking.
bool isKind(const QString& kind) {
    return kind == QLatin1String("F") || kind == QLatin1String("M");
}

} // namespace

common::Catalogue productCatalogue(common::Session& s, bool activeOnly) {
    common::Catalogue c;
    c.select = Sql("select codi_prod, codi_form, desc_prod, desc_form, l_activo, l_vigente from ")
               << productTable(s) << " ";
    c.nameColumn = Sql("desc_prod");
    c.codeColumn = Sql("codi_prod");
    // The extra condition begins with "and", so the catalogue must join it onto a where clause of
    // its own.
    if (activeOnly) c.condition = Sql("and l_activo ");
    c.filterCode = common::Catalogue::FilterCode::SingleWord;
    return c;
}

std::optional<ProductSheet> readProductSheet(common::Session& s, const QString& code,
                                             const QString& formula) {
    // An empty code means a new product: the query then reads any one row, only so the result
    // carries the column widths.
    const bool adding = code.isEmpty();
    Sql read("select codi_prod, codi_form, desc_prod, desc_form, unid_med, cantidad, moneda, "
             "cuenta, peso, stock_min, stock_max, codi_form_rel, observ, costo_cst, l_activo, "
             "l_vigente from ");
    read << productTable(s);
    if (adding)
        read << " limit 1";
    else
        read << keyCondition(code, formula);
    sql::Result r = s.db().run(read);
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // Editing needs exactly one row for the key. With no row, the form gets nothing and a message
    // rather than empty fields.
    if (!adding && r.rowCount() != 1) {
        s.ui().msgBox(QStringLiteral("Error en base de datos..."));
        return std::nullopt;
    }
    ProductSheet sheet;
    // Each width falls back to the sheet's default when the result does not report one.
    sheet.descriptionWidth = r.fieldWidth(QStringLiteral("desc_prod"), sheet.descriptionWidth);
    sheet.detailWidth = r.fieldWidth(QStringLiteral("desc_form"), sheet.detailWidth);
    sheet.unitWidth = r.fieldWidth(QStringLiteral("unid_med"), sheet.unitWidth);
    // Read for both new and existing products. Result values here are 1-based, so value(1) is
    // fech_cst.
    sheet.lastCostRun = s.db().run("select fech_cst from paramet limit 1").value(1).toDate();
    if (adding) return sheet;
    Product p;
    p.code = code;
    p.formula = formula;
    // Columns are read by their 1-based position in the select list above, starting at 3
    // (desc_prod). Adding or reordering a column there shifts every index that follows.
    p.description = r.value(3).trimmed();
    p.detail = r.value(4).trimmed();
    p.unit = r.value(5).trimmed();
    p.units = r.value(6).toDouble();
    p.currency = static_cast<int>(r.value(7).toInt());
    p.account = static_cast<int>(r.value(8).toInt());
    p.weight = r.value(9).toDouble();
    p.stockMin = r.value(10).toDouble();
    p.stockMax = r.value(11).toDouble();
    p.relatedFormula = r.value(12).toString();
    p.remarks = r.value(13).toString();
    p.cost = r.value(14).toDouble();
    p.active = r.value(15).toBool();
    p.standard = r.value(16).toBool();
    sheet.product = p;
    return sheet;
}

// Both codes are padded to three characters before comparing. So "A" and "A  " count as the same
// code and are refused, while "---" beside the base formula "   " is accepted.
bool relatedFormulaAccepted(const QString& formula, const QString& related) {
    return related.leftJustified(3) != formula.leftJustified(3);
}

SaveResult saveProduct(common::Session& s, Product& p, bool adding) {
    // A new product is always the active base variant, whatever the caller set. p is changed in
    // place, so the caller sees the formula that was stored.
    if (adding) {
        p.formula = kBaseFormula;
        p.active = true;
    }
    if (!common::valuesFit(
            s, QStringLiteral("prodvtas"),
            {{QStringLiteral("desc_prod"), QStringLiteral("Descripción"), p.description.trimmed()},
             {QStringLiteral("desc_form"), QStringLiteral("Detalle"), p.detail.trimmed()},
             {QStringLiteral("unid_med"), QStringLiteral("U.Medida"), p.unit.trimmed()},
             {QStringLiteral("observ"), QStringLiteral("Observaciones"), p.remarks}}))
        return SaveResult::Failed;
    Sql q;
    if (adding)
        q << "insert into " << productTable(s) << " set l_activo=true, ";
    else
        q << "update " << productTable(s) << " set ";
    // The key columns are written in both cases. In an update they are assigned the same values
    // the where clause matches, so the key itself never changes.
    q << "codi_prod=" << sql::text(p.code) << ", codi_form=" << sql::text(p.formula)
      << ", desc_prod=" << sql::text(p.description.trimmed())
      << ", desc_form=" << sql::text(p.detail.trimmed())
      << ", unid_med=" << sql::text(p.unit.trimmed()) << ", moneda=" << p.currency
      << ", cuenta=" << p.account << ", peso=" << p.weight << ", stock_min=" << p.stockMin
      << ", stock_max=" << p.stockMax << ", cantidad=" << p.units
      << ", codi_form_rel=" << sql::text(p.relatedFormula) << ", observ=" << sql::text(p.remarks);
    if (!adding) q << keyCondition(p.code, p.formula);
    sql::Connection& db = s.db();
    if (!db.run(q).errorFlag()) return SaveResult::Saved;
    // Only an insert treats a duplicate key as "already exists". Any other failure, or any failure
    // of an update, takes the generic alert.
    if (adding && db.lastErrorNumber() == sql::kErrorDuplicateKey) {
        s.ui().msgBox(QStringLiteral("Código ya existe"));
        return SaveResult::Exists;
    }
    s.ui().alert(QStringLiteral("Error:;") + db.errorText());
    return SaveResult::Failed;
}

QString familyState(common::Session& s, const QString& family) {
    // Looks up the family's header row: subfamily '00' under the first character of the text
    // passed.
    return s.db()
        .run(Sql("select tipo_estado from familias where codi_familia=")
             << sql::text(family.left(1)) << " and codi_subfamilia='00'")
        .value(1)
        .trimmed();
}

bool announceNewProduct(common::Session& s, const Product& p) {
    // Only families in state "T" are announced. Any other state, including an unreadable one,
    // returns false without asking the user.
    if (familyState(s, p.code) != QLatin1String("T")) return false;
    if (!s.ui().confirm(QStringLiteral("Desea enviar mail anunciando nuevo producto")))
        return false;
    return production::MAILNUEVOPRODUCTO(s, p.code, p.formula, p.description, p.detail).done();
}

std::optional<QString> formatKind(common::Session& s, const QString& family,
                                  const QString& subfamily) {
    const sql::Text f = sql::text(family);
    const sql::Text sub = sql::text(subfamily);
    // The subfamily's own kind, its product mirror's and its input mirror's, in one round trip.
    sql::Result r = s.db().run(
        Sql("select (select tipo_formato from familias where codi_familia=")
        << f << " and codi_subfamilia=" << sub
        << "), (select m.tipo_formato from familias h join familias m on "
           "m.codi_familia=h.codi_espejo and m.codi_subfamilia="
        << sub << " where h.codi_familia=" << f
        << " and h.codi_subfamilia='00' and h.codi_espejo<>''), (select i.tipo_formato from "
           "familias h join familias_insumos i on i.codi_familia=h.codi_espejo_insumos and "
           "i.codi_subfamilia="
        << sql::text(subfamily.left(1)) << " and i.codi_subsub_familia='0' where h.codi_familia="
        << f << " and h.codi_subfamilia='00' and h.codi_espejo_insumos<>'')");
    if (r.errorFlag()) {
        common::showFailure(s);
        return std::nullopt;
    }
    // The first valid column wins. For example, if the own row is blank and the product mirror
    // says "m", column 2 gives "M" and the input mirror is never consulted.
    for (int column = 1; column <= 3; ++column) {
        const QString kind = r.value(column).trimmed().toUpper();
        if (isKind(kind)) return kind;
    }
    s.ui().msgBox(QStringLiteral("ERROR: Debe definir si familia usa Formatos o Mallas"));
    return std::nullopt;
}

QStringList productsWithPrefix(common::Session& s, const QString& partial) {
    // Matches on the first partial.size() characters of the code, and only base-variant rows
    // (codi_form of three blanks). With an empty partial, left(codi_prod,0) equals '' and every
    // base product is listed.
    const auto rows = sql::SQL_SELECTARR(
        s, Sql("select codi_prod, desc_prod from ")
               << productTable(s) << " where left(codi_prod," << static_cast<int>(partial.size())
               << ")=" << sql::text(partial) << " and codi_form=space(03) order by codi_prod");
    QStringList out;
    for (const auto& row : rows)
        out << row.at(0).trimmed() + QLatin1Char(' ') + row.at(1).trimmed();
    if (out.isEmpty()) s.ui().msgBox(QStringLiteral("ADVERTENCIA: No existen registros"));
    return out;
}

std::optional<bool> productStockControl(common::Session& s, const QString& code,
                                        const QString& formula) {
    sql::Result r = s.db().run(Sql("select l_ctrl_stk from ")
                               << productTable(s) << keyCondition(code, formula));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    // A missing row and a failed read both give nothing; only the failure shows a message.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(1).toBool();
}

bool setProductStockControl(common::Session& s, const QString& code, const QString& formula,
                            bool on) {
    // Returns EJECUTA_SQL's result. An update that matches no key still goes through that same
    // call.
    return sql::EJECUTA_SQL(s, Sql("update ") << productTable(s) << " set l_ctrl_stk="
                                              << sql::boolean(on) << keyCondition(code, formula));
}

std::optional<ProductFlags> productFlags(common::Session& s, const QString& code,
                                         const QString& formula) {
    sql::Result r = s.db().run(Sql("select l_vigente, l_activo from ")
                               << productTable(s) << keyCondition(code, formula));
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error:") + r.errorText());
        return std::nullopt;
    }
    if (r.rowCount() == 0) return std::nullopt;
    // The select order is l_vigente then l_activo, matching ProductFlags{standard, active}.
    return ProductFlags{r.value(1).toBool(), r.value(2).toBool()};
}

} // namespace products
