#pragma once

namespace common {
class ScreenRegistry;
}

namespace production {

// The production screens: production orders, activities, work groups and difficulty grades.
void registerScreens(common::ScreenRegistry& screens);

} // namespace production
