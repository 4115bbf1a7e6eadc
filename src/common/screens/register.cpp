#include "common/screens/register.h"

#include "common/screens/entries.h"
#include "common/screens/help.h"
#include "common/screens/users.h"
#include "common/window/dialogs.h"

namespace common {

void registerScreens(ScreenRegistry& screens) {
    screens.add(entries::ORVAN_USUARIOS, &ORVAN_USUARIOS);
    // F1 on a field opens the selection list its name calls for.
    screens.add(entries::ORVAN_HELP, &helpKey);
    // The kit's dialogs, each kept to one copy.
    for (const QString& name :
         {window::kProgressWindow, window::kMessageWindow, window::kMemoWindow,
          window::kInputMemoWindow, window::kTextViewerWindow, window::kPasswordWindow})
        screens.addWindow(name);
}

} // namespace common
