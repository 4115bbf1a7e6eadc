#pragma once

namespace stock {

// Stock quantities are kept with 4 decimals: two quantities are the same when they agree there.
constexpr int kQuantityDecimals = 4;

} // namespace stock
