// Process entry of the ORVAN client: each subsystem adds its screens, then the program runs.
#include "common/screens/register.h"
#include "common/screens/screen_registry.h"
#include "customers/screens/register.h"
#include "products/screens/register.h"
#include "startup/screens/application.h"
#include "stock/screens/register.h"

int main(int argc, char** argv) {
    return startup::runApplication(argc, argv, [](common::ScreenRegistry& screens) {
        common::registerScreens(screens);
        products::registerScreens(screens);
        stock::registerScreens(screens);
        customers::registerScreens(screens);
    });
}
