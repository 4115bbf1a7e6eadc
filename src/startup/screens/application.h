#pragma once

#include <functional>

namespace common {
class ScreenRegistry;
}

namespace startup {

// Adds every subsystem's screens to the registry.
using RegisterScreens = std::function<void(common::ScreenRegistry&)>;

// The whole process: options (--keys, --screen-log, --check-ledger), settings, the main window,
// the fault handler, then the start screen and the main menu with the registered screens.
// Returns the process exit code.
int runApplication(int argc, char** argv, const RegisterScreens& registerScreens);

} // namespace startup
