/*
 * Loads stored formulas into a FormulaTree and builds the padded keys that tie formulas, product
 * rows and items together. readFormulaTree reads the roots' product rows, then hands the non-batch
 * roots to readFormulaLevels. That reader marks each level's keys as read before querying, so
 * every key is fetched once and cycles end. Errors are alerted unless Report::Quiet is given.
 */
#include "products/formulas/formula_tree.h"

#include "common/services/data_source.h"

#include <algorithm>

namespace products {

using sql::Sql;

// The code is padded to 9 so the formula starts at column 10, then trailing blanks are dropped.
// ("AB","") gives "AB"; ("AB","2") gives "AB" + 7 blanks + "2". Codes longer than 9 are not cut.
QString formulaKey(const QString& code, const QString& formula) {
    QString key = code.trimmed().leftJustified(9, QLatin1Char(' ')) + formula;
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

const std::vector<TreeItem>& FormulaTree::items(const QString& key) const {
    // A static empty vector lets an unread key still return a valid reference.
    static const std::vector<TreeItem> none;
    const auto it = formulas.constFind(key);
    return it == formulas.constEnd() ? none : *it;
}

namespace {

void showFailure(common::Session& s) {
    s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
}

Sql keyList(const QStringList& keys) {
    Sql list("(");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i) list << ",";
        list << sql::text(keys[i]);
    }
    return list << ")";
}

} // namespace

std::optional<QHash<QString, ProductRow>> readProductRows(common::Session& s,
                                                          const QStringList& keys, bool lock,
                                                          Report report) {
    QHash<QString, ProductRow> rows;
    // No keys means an empty map and no statement.
    if (keys.isEmpty()) return rows;
    // prodcmp is joined only when codi_lote is non-empty, and a match there marks the product as a
    // batch input.
    Sql q("select p.codi_prod, p.codi_form, b.codi_prod, b.prec_comp, b.moneda from ");
    q << common::origin(s, QStringLiteral("prodvtas")) << " p left join "
      << common::origin(s, QStringLiteral("prodcmp"))
      << " b on b.codi_prod=p.codi_prod and p.codi_lote<>'' "
         "where ";
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i) q << " or ";
        // left(9) and mid(9) undo formulaKey for codes of up to 9 characters.
        q << "(p.codi_prod=" << sql::text(keys[i].left(9).trimmed())
          << " and p.codi_form=" << sql::text(keys[i].mid(9)) << ")";
    }
    if (lock) q << " for update";
    sql::Result r = s.db().run(q);
    if (r.errorFlag()) {
        if (report == Report::Show) showFailure(s);
        return std::nullopt;
    }
    // Keys without a row stay absent. Callers using value() get a default row that is neither
    // existing nor batch.
    for (; !r.end(); r.skip()) {
        ProductRow row;
        row.exists = true;
        row.batchInput = !r.value(3).trimmed().isEmpty();
        row.batchCost = r.value(4).trimmed();
        row.batchCurrency = r.value(5).toInt();
        // Keyed through formulaKey so the entry matches the caller's key whatever blanks the
        // columns carry.
        rows.insert(formulaKey(r.value(1).toString(), r.value(2).toString()), row);
    }
    return rows;
}

bool readFormulaLevels(common::Session& s, FormulaTree& tree, QStringList keys, bool intoBatches,
                       Report report) {
    const sql::Ident formulas = common::origin(s, QStringLiteral("formulas"));
    const sql::Ident inputs = common::origin(s, QStringLiteral("prodcmp"));
    const sql::Ident products = common::origin(s, QStringLiteral("prodvtas"));
    keys.removeDuplicates();
    keys.removeIf([&](const QString& k) { return tree.has(k); });
    while (!keys.isEmpty()) {
        // Each key is entered empty before the query, so has() counts it as read even with no
        // items. With A using B and B using A, level 1 reads A and queues B. Level 2 finds A
        // present, so the loop ends.
        for (const QString& k : keys)
            tree.formulas.insert(k, {});
        sql::Result r = s.db().run(
            Sql("select f.prd_sale, f.n_registro, f.tipo_prd, f.prd_buy, f.codi_form, f.consumo, "
                "f.orden, i.codi_prod, i.desc_prod, i.unid_med, i.l_activo, i.prec_comp, "
                "i.moneda, p.codi_prod, p.desc_prod, p.unid_med, p.l_activo, p.costo_cst, "
                "b.codi_prod, b.prec_comp, b.moneda from ")
            << formulas << " f left join " << inputs
            << " i on f.tipo_prd='I' and i.codi_prod=f.prd_buy left join " << products
            << " p on f.tipo_prd='P' and p.codi_prod=f.prd_buy and p.codi_form=f.codi_form "
               "left join "
            << inputs << " b on p.codi_lote<>'' and b.codi_prod=p.codi_prod where f.prd_sale in "
            << keyList(keys) << " order by f.prd_sale, f.orden, f.n_registro");
        if (r.errorFlag()) {
            // Only this level's placeholders are removed, so after a failure the tree keeps the
            // earlier levels.
            for (const QString& k : keys)
                tree.formulas.remove(k);
            if (report == Report::Show) showFailure(s);
            return false;
        }
        QStringList next;
        for (; !r.end(); r.skip()) {
            TreeItem item;
            // Columns are counted from 1: 1 is f.prd_sale, 8 onward the input row, 14 onward the
            // product row, 19 onward its batch input.
            item.record = r.value(2).toInt();
            item.type = r.value(3).trimmed();
            item.code = r.value(4).trimmed();
            item.formula = r.value(5).toString();
            item.consumption = r.value(6).toDouble();
            item.order = int(r.value(7).toInt());
            if (item.type == QLatin1String("P")) {
                item.exists = !r.value(14).trimmed().isEmpty();
                item.name = r.value(15).trimmed();
                item.unit = r.value(16).trimmed();
                item.active = r.value(17).toBool();
                item.storedCost = r.value(18).toDouble();
                ProductRow row;
                row.exists = item.exists;
                row.batchInput = !r.value(19).trimmed().isEmpty();
                row.batchCost = r.value(20).trimmed();
                row.batchCurrency = r.value(21).toInt();
                const QString sub = item.key();
                tree.products.insert(sub, row);
                // A batch sub-product is read further only with intoBatches. Duplicates within the
                // level are removed below.
                if ((intoBatches || !row.batchInput) && !tree.has(sub)) next << sub;
            } else {
                item.formula.clear();
                item.exists = !r.value(8).trimmed().isEmpty();
                item.name = r.value(9).trimmed();
                item.unit = r.value(10).trimmed();
                item.active = r.value(11).toBool();
                item.costText = r.value(12).trimmed();
                item.currency = r.value(13).toInt();
            }
            // The owner is rebuilt through formulaKey to match the inserted keys. The order by
            // puts each owner's items in orden order, then n_registro order.
            const QString owner = formulaKey(r.value(1).toString().left(9),
                                             r.value(1).toString().mid(9));
            tree.formulas[owner].push_back(std::move(item));
        }
        next.removeDuplicates();
        keys = next;
    }
    return true;
}

std::optional<FormulaTree> readFormulaTree(common::Session& s, const QStringList& roots) {
    FormulaTree tree;
    std::optional<QHash<QString, ProductRow>> rows = readProductRows(s, roots, false);
    if (!rows) return std::nullopt;
    tree.products = std::move(*rows);
    QStringList keys;
    // A root without a product row gets a default, non-batch row, so its formulas are still read.
    for (const QString& k : roots)
        if (!tree.products.value(k).batchInput) keys << k;
    if (!readFormulaLevels(s, tree, keys, false)) return std::nullopt;
    return tree;
}

} // namespace products
