#pragma once

#include "common/screens/screen_registry.h"

namespace customers {

// Registers the customer screens and the F1 list of RUT fields.
void registerScreens(common::ScreenRegistry& screens);

} // namespace customers
