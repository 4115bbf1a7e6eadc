/*
 * Prices products and explodes them into inputs from a FormulaTree, and reads input costs from
 * prodcmp. Typed costs are read as Decimal and multiplied by their currency's rate, and only the
 * final result becomes a double. CostWalk sums a product's items recursively and remembers keys
 * whose subtree met no cycle. ExplosionWalk pushes a quantity down the same tree and merges input
 * quantities by code. The session entry points read the tree first and then run the tree
 * functions.
 */
#include "products/formulas/formula_cost.h"

#include "common/core/decimal.h"
#include "common/services/data_source.h"

namespace products {

using sql::Sql;

namespace {

using core::Decimal;

// The rate of a currency, exactly as entered; nothing when the array has none.
std::optional<Decimal> rateOf(const CurrencyArray& rates, qint64 currency) {
    // Linear search: if a code is listed twice, the first entry's rate is used.
    const Currency* c = findCurrency(rates, currency);
    if (!c) return std::nullopt;
    return Decimal::fromDouble(c->rate);
}

// Unrounded: "12,5" in a currency of rate 3 gives 37.5. A currency missing from rates gives a
// default Decimal, which the callers treat as zero.
Decimal exactInputCost(const QString& costText, qint64 currency, const CurrencyArray& rates) {
    const auto rate = rateOf(rates, currency);
    return rate ? core::normalisedLeadingNumber(costText) * *rate : Decimal();
}

// Rounds the typed cost to 2 decimals before the rate, which exactInputCost does not. "3,451" at
// rate 2 gives 3.45 × 2 = 6.90 here, against 6.902 there.
Decimal exactBatchCost(const ProductRow& row, const CurrencyArray& rates) {
    const auto rate = rateOf(rates, row.batchCurrency);
    return rate ? core::normalisedLeadingNumber(row.batchCost).rounded(2) * *rate : Decimal();
}

} // namespace

double inputCost(const QString& costText, qint64 currency, const CurrencyArray& rates) {
    return exactInputCost(costText, currency, rates).toDouble();
}

double batchCost(const ProductRow& row, const CurrencyArray& rates) {
    return exactBatchCost(row, rates).toDouble();
}

namespace {

// One walk down a tree: the keys on the way down guard against cycles; a result is remembered
// only when no cycle was met below it, since one met depends on the way in.
class CostWalk {
public:
    // Keeps references to tree and rates, so both must outlive the walk. treeCost builds a fresh
    // walk per call, so the memo and cycle count never carry over.
    CostWalk(const FormulaTree& tree, bool strict, const CurrencyArray& rates)
        : m_tree(tree), m_strict(strict), m_rates(rates) {}

    Decimal cost(const QString& key) {
        const ProductRow row = m_tree.products.value(key);
        // Batch products are answered from their input before the memo is consulted, so they are
        // never memoised or walked. A key missing from products gets a default row and is summed
        // from its items.
        if (row.batchInput) return exactBatchCost(row, m_rates);
        if (const auto it = m_memo.constFind(key); it != m_memo.constEnd()) return *it;
        // A cycle met below raises m_cycles. With A using B and B using A, cost(A) pushes A;
        // cost(B) pushes B and finds A on the path, so the count goes 0 → 1. Neither B nor A is
        // memoised.
        const int cyclesBefore = m_cycles;
        m_path << key;
        const Decimal total = sum(key);
        m_path.removeLast();
        if (m_cycles == cyclesBefore) m_memo.insert(key, total);
        return total;
    }

private:
    Decimal sum(const QString& key) {
        Decimal total;
        for (const TreeItem& item : m_tree.items(key)) {
            Decimal add;
            bool problem = false;
            const Decimal consumption = Decimal::fromDouble(item.consumption);
            // An input item costs unit × consumption × rate: "2,5" × 4 × 10 = 100. A missing row,
            // zero unit, missing rate or zero consumption is a problem.
            if (item.type == QLatin1String("I")) {
                const auto rate = rateOf(m_rates, item.currency);
                const Decimal unit = core::normalisedLeadingNumber(item.costText);
                problem = !item.exists || unit.isZero() || !rate || consumption.isZero();
                if (!problem) add = unit * consumption * *rate;
            } else if (item.type == QLatin1String("P")) {
                const QString sub = item.key();
                // Zero consumption is caught before recursing, so that sub-product is never
                // walked.
                if (item.consumption == 0) {
                    problem = true;
                } else if (m_path.contains(sub)) {
                    ++m_cycles;
                    problem = true;
                } else {
                    const Decimal unit = cost(sub);
                    // In strict mode a sub-product with a problem returns zero, which makes its
                    // parent's item a problem too, so one bad item anywhere zeroes the tree.
                    problem = unit.isZero();
                    add = unit * consumption;
                }
            } else {
                // Other item types are skipped without counting as a problem, even with strict.
                continue;
            }
            if (problem) {
                // A strict zero is memoised like any result when no cycle was met below.
                if (m_strict) return {};
                continue;
            }
            total += add;
        }
        return total;
    }

    const FormulaTree& m_tree;
    bool m_strict;
    const CurrencyArray& m_rates;
    QStringList m_path;
    QHash<QString, Decimal> m_memo;
    int m_cycles = 0;
};

// Accumulates the inputs of a quantity. m_path blocks cycles, and m_index maps an input code to
// its slot in m_result.inputs, so repeats add up in first-met order.
class ExplosionWalk {
public:
    explicit ExplosionWalk(const FormulaTree& tree) : m_tree(tree) {}

    // strict applies to the items of the product itself only.
    bool add(const QString& key, double quantity, bool strict) {
        m_path << key;
        bool ok = true;
        for (const TreeItem& item : m_tree.items(key)) {
            const bool isInput = item.type == QLatin1String("I");
            if (!isInput && item.type != QLatin1String("P")) continue;
            // Inputs are not checked for existence or cost here, only for zero consumption.
            const bool usable = item.consumption != 0 && (isInput || !m_path.contains(item.key()));
            if (!usable) {
                if (strict) {
                    ok = false;
                    break;
                }
                continue;
            }
            // Quantities multiply down the levels. Take 10 of A, where A uses 2 of X and 3 of B,
            // and B uses 1 of X. X totals 10×2 + 30×1 = 50 in one entry.
            const double amount = item.consumption * quantity;
            if (isInput) {
                const auto at = m_index.constFind(item.code);
                if (at == m_index.constEnd()) {
                    m_index.insert(item.code, static_cast<qsizetype>(m_result.inputs.size()));
                    m_result.inputs.push_back({QStringLiteral("I"), item.code, QString(), amount});
                } else {
                    m_result.inputs[std::size_t(*at)].quantity += amount;
                }
            } else {
                // Sub-products are walked non-strict and their return value is ignored.
                add(item.key(), amount, false);
                // Looks at the whole result so far, not just this sub-product's share.
                if (strict && m_result.inputs.empty()) {
                    ok = false;
                    break;
                }
            }
        }
        // Also reached after a break, so the path stays balanced.
        m_path.removeLast();
        return ok;
    }

    Explosion take() { return std::move(m_result); }
    Explosion& result() { return m_result; }

private:
    const FormulaTree& m_tree;
    QStringList m_path;
    QHash<QString, qsizetype> m_index;
    Explosion m_result;
};

} // namespace

double treeCost(const FormulaTree& tree, const QString& key, bool strict,
                const CurrencyArray& rates) {
    return CostWalk(tree, strict, rates).cost(key).toDouble();
}

std::optional<double> CALCULACOSTO(common::Session& s, const QString& code, const QString& formula,
                                   bool strict, const CurrencyArray& rates) {
    // Reads without descending into batch products, since CostWalk prices those from their input.
    const QString key = formulaKey(code, formula);
    const std::optional<FormulaTree> tree = readFormulaTree(s, {key});
    if (!tree) return std::nullopt;
    return treeCost(*tree, key, strict, rates);
}

std::optional<QHash<QString, double>> inputCosts(common::Session& s, const QStringList& codes,
                                                 const CurrencyArray& rates) {
    QHash<QString, double> costs;
    if (codes.isEmpty()) return costs;
    Sql q("select codi_prod, prec_comp, moneda from ");
    q << common::origin(s, QStringLiteral("prodcmp")) << " where codi_prod in (";
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i) q << ",";
        // Codes are trimmed before quoting, and results are keyed by trimmed codi_prod, so lookups
        // must use trimmed codes.
        q << sql::text(codes[i].trimmed());
    }
    sql::Result r = s.db().run(q << ")");
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
        return std::nullopt;
    }
    for (; !r.end(); r.skip())
        costs.insert(r.value(1).trimmed(),
                     inputCost(r.value(2).trimmed(), r.value(3).toInt(), rates));
    return costs;
}

double COSTO_INSUMO(common::Session& s, const QString& code, const CurrencyArray& rates) {
    const auto costs = inputCosts(s, {code.trimmed()}, rates);
    // A missing input and a failed read both give 0; the failure was already alerted.
    return costs ? costs->value(code.trimmed(), 0.0) : 0.0;
}

Explosion explode(const FormulaTree& tree, const QString& key, double quantity, bool strict) {
    ExplosionWalk walk(tree);
    const bool ok = walk.add(key, quantity, strict);
    // Must precede take(), which moves the result out of the walk.
    walk.result().stopped = !ok;
    return walk.take();
}

std::optional<Explosion> INSUMOS_PRODUCCION(common::Session& s, const QString& code,
                                            const QString& formula, double quantity, bool strict) {
    const QString key = formulaKey(code, formula);
    FormulaTree tree;
    // Reads every level, batch products included, and no product rows, so the root is exploded
    // whatever its batch status.
    if (!readFormulaLevels(s, tree, {key}, true)) return std::nullopt;
    return explode(tree, key, quantity, strict);
}

} // namespace products
