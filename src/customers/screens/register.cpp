#include "customers/screens/register.h"

namespace customers {

void registerScreens(common::ScreenRegistry&) {}

} // namespace customers
