#pragma once

namespace common {
class ScreenRegistry;
}

namespace stock {

// The stock screens: the stock report and the movement log.
void registerScreens(common::ScreenRegistry& screens);

} // namespace stock
