#pragma once

namespace common {

class ScreenRegistry;

// The shared screens: users and permissions, and the help key.
void registerScreens(ScreenRegistry& screens);

} // namespace common
