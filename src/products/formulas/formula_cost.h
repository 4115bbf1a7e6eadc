#pragma once

#include "common/sql/session.h"
#include "products/formulas/formula_tree.h"
#include "products/formulas/rates.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace products {

// The cost of an input in the local currency: its cost text times the rate of its currency;
// 0 when the currency has no rate in the array.
double inputCost(const QString& costText, qint64 currency, const CurrencyArray& rates);
// The cost of a batch product from its input: the cost rounded to 2 decimals times the rate.
double batchCost(const ProductRow& row, const CurrencyArray& rates);

// The cost of one unit of a product key in the local currency, from a tree that holds it: a
// batch product costs its input; otherwise the sum over the items of consumption times the
// input's cost or the sub-product's own calculated cost, unrounded. A problem (missing input,
// cost or rate 0, consumption 0, a sub-product costing 0, a sub-product already on the way down,
// i.e. a cycle in the stored formulas) skips the item, or with strict makes the result 0.
double treeCost(const FormulaTree& tree, const QString& key, bool strict,
                const CurrencyArray& rates);

// The same, reading the tree: its product row and one statement per level. Nothing after the
// server's error was shown.
std::optional<double> CALCULACOSTO(common::Session& s, const QString& code, const QString& formula,
                                   bool strict, const CurrencyArray& rates);

// The cost of an input (cost text times the rate of its currency); 0 when it does not exist.
double COSTO_INSUMO(common::Session& s, const QString& code, const CurrencyArray& rates);
// The costs of many inputs in one statement, by code; an input that does not exist is left out.
// Nothing after the server's error was shown.
std::optional<QHash<QString, double>> inputCosts(common::Session& s, const QStringList& codes,
                                                 const CurrencyArray& rates);

// One input of an explosion and its total quantity.
struct Requirement {
    QString type = QStringLiteral("I");
    QString code;
    QString formula; // always empty: only inputs are listed
    double quantity = 0;
};
struct Explosion {
    std::vector<Requirement> inputs; // each input once, in the order first met
    bool stopped = false;            // strict, and an item of the product itself could not be used
};

// The total quantity of every input needed for a quantity of a product key, from a tree that
// holds it. Items with consumption 0 and sub-products already on the way down are skipped;
// with strict, such an item of the product itself, or a sub-product of it that yields no input
// at all, stops the explosion there (stopped).
Explosion explode(const FormulaTree& tree, const QString& key, double quantity, bool strict);
// The same, reading the tree level by level. Nothing after the server's error was shown.
std::optional<Explosion> INSUMOS_PRODUCCION(common::Session& s, const QString& code,
                                            const QString& formula, double quantity, bool strict);

} // namespace products
