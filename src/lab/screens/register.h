#pragma once

namespace common {
class ScreenRegistry;
}

namespace lab {

// The laboratory screens and the F1 list of test codes.
void registerScreens(common::ScreenRegistry& screens);

} // namespace lab
