#pragma once

#include "common/screens/screen_registry.h"

namespace production {

// Registers the production screens under their entries.
void registerScreens(common::ScreenRegistry& screens);

} // namespace production
