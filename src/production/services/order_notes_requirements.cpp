// The requirement view of a product: its formula exploded for a quantity.
#include "common/services/data_source.h"
#include "common/sql/sql.h"
#include "production/services/order_notes.h"
#include "products/formulas/formula_tree.h"

#include <algorithm>

namespace production {

namespace {

// Items whose type is not "P" and whose code starts with '9' are treated as activities and never
// become lines; the type is trimmed before comparing, the code is not.
bool isActivity(const products::TreeItem& item) {
    return item.type.trimmed() != QLatin1String("P") && item.code.startsWith(u'9');
}

// Walks the formula of key depth first, appending to lines; path holds the keys of the current
// branch only, and quantity is how much of that formula is needed. Example: consumption 2.5 at
// quantity 4 gives a line of 10, and a sub-product's own formula is then walked with 10.
void walk(const products::FormulaTree& tree, const QString& key, double quantity, int level,
          bool summarised, std::vector<RequirementLine>& lines, QStringList& path) {
    // Only a formula already among its own ancestors stops the walk, so the same sub-product may
    // still be expanded under two different branches.
    if (path.contains(key)) return; // a formula that contains itself ends here
    path << key;
    std::vector<const products::TreeItem*> items;
    for (const products::TreeItem& i : tree.items(key))
        if (!isActivity(i)) items.push_back(&i);
    // Type descending puts "P" before "I"; ties go by code, and the stable sort keeps the tree's
    // order for items with the same type and code.
    std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
        if (a->type != b->type) return a->type > b->type; // sub-products first
        return a->code < b->code;
    });
    for (const products::TreeItem* i : items) {
        const double needed = i->consumption * quantity;
        const bool product = i->type.trimmed() == QLatin1String("P");
        // Inputs carry an empty formula, so inputs with the same type and code are treated as one
        // line whatever formula the tree gives them.
        const QString formula = product ? i->formula : QString();
        // The lookup covers every line listed so far, from any level and branch, not just the
        // current formula.
        auto same = std::find_if(lines.begin(), lines.end(), [&](const RequirementLine& l) {
            return l.type == i->type && l.code == i->code && l.formula == formula;
        });
        // Summarised, every line has level 0 and a repeat only adds its quantity: an input needing
        // 3 under the product and 2 under a sub-product becomes one line of 5.
        if (summarised && same != lines.end()) same->quantity += needed;
        else lines.push_back({i->type, i->code, formula, i->name, i->unit, needed,
                              summarised ? 0 : level});
        // Even when a summarised line was merged, the sub-product's formula is still walked for
        // this branch's quantity.
        if (product) walk(tree, i->key(), needed, level + 1, summarised, lines, path);
    }
    // Taking the key off again lets a sibling branch reach the same formula.
    path.removeLast();
}

} // namespace

// Result values are read by 1-based column positions, so 1 is codi_form and 2 is desc_form; both
// are trimmed.
std::optional<std::vector<std::pair<QString, QString>>> productFormulas(common::Session& s,
                                                                        const QString& product) {
    sql::Result r = s.db().run(sql::Sql("select codi_form, desc_form from ")
                               << common::origin(s, QStringLiteral("prodvtas"))
                               << " where codi_prod=" << sql::text(product) << " order by codi_form");
    if (r.errorFlag()) {
        const QString text = r.errorText();
        s.ui().msgBox(QStringLiteral("Error: No se pueden recuperar fórmulas"));
        s.ui().textViewer(text);
        return std::nullopt;
    }
    std::vector<std::pair<QString, QString>> rows;
    for (; !r.end(); r.skip())
        rows.emplace_back(r.value(1).trimmed(), r.value(2).trimmed());
    return rows;
}

std::optional<std::vector<RequirementLine>> requirementLines(common::Session& s,
                                                             const QString& product,
                                                             const QString& formula,
                                                             double quantity, bool summarised) {
    products::FormulaTree tree;
    const QString key = products::formulaKey(product, formula);
    // A formula tree that could not be read gives nothing, with no lines built.
    if (!products::readFormulaLevels(s, tree, {key}, true)) return std::nullopt;
    std::vector<RequirementLine> lines;
    QStringList path;
    // The walk starts at level 0 with the requested quantity and an empty branch.
    walk(tree, key, quantity, 0, summarised, lines, path);
    return lines;
}

} // namespace production
