#include "common/screens/register.h"

#include "common/screens/entries.h"
#include "common/screens/help.h"
#include "common/screens/users.h"

namespace common {

void registerScreens(ScreenRegistry& screens) {
    screens.add(entries::ORVAN_USUARIOS, &ORVAN_USUARIOS);
    // F1 on a field opens the selection list its name calls for.
    screens.add(entries::ORVAN_HELP, &helpKey);
}

} // namespace common
