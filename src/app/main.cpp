// Process entry of the ORVAN client: each subsystem adds its screens, then the program runs.
#include "common/screens/register.h"
#include "common/screens/screen_registry.h"
#include "customers/screens/register.h"
#include "production/screens/register.h"
#include "lab/screens/register.h"
#include "production/screens/register.h"
#include "products/screens/register.h"
#include "startup/screens/application.h"
#include "stock/screens/register.h"

#include "build_stamp.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // orvan --version: the build stamp, without a window, settings or server.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts(ORVAN_BUILD_STAMP);
            return 0;
        }
    return startup::runApplication(argc, argv, [](common::ScreenRegistry& screens) {
        common::registerScreens(screens);
        products::registerScreens(screens);
        stock::registerScreens(screens);
        lab::registerScreens(screens);
        customers::registerScreens(screens);
        production::registerScreens(screens);
    });
}
