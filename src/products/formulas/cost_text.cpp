/*
 * Turns typed cost text into a double through the shared decimal reader.
 */
#include "products/formulas/cost_text.h"

#include "common/core/decimal.h"

namespace products {

double costValue(const QString& costText) {
    return core::normalisedLeadingNumber(costText).toDouble();
}

} // namespace products
