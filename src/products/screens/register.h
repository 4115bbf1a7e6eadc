#pragma once

namespace common {
class ScreenRegistry;
}

namespace products {

// The screens of inputs, products, formulas and costs, and the F1 lists of their catalogues.
void registerScreens(common::ScreenRegistry& screens);

} // namespace products
