#pragma once

namespace common {
class ScreenRegistry;
}

namespace production {

// Registers the production screens: order notes, production orders, activities, work groups
// and difficulty grades.
void registerScreens(common::ScreenRegistry& screens);

} // namespace production
