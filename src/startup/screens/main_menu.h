#pragma once

#include "common/console/colors.h"

#include <QString>
#include <functional>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace startup {

// What the main menu needs from the login: the chosen server and how to reconnect.
struct MenuContext {
    int serverChoice = 2; // 1 to 4; the first highlighted entry
    std::function<void()> reconnect;
    // Whether adjustments wait to be reversed (asked at start-up of two supervisors); by default
    // the pending-reversal records of the company.
    std::function<bool()> reversalsPending;
    // The colours the process started with, put back when the user leaves.
    std::optional<console::ColorSet> startColors;
};

// The start-up checks for particular users, the welcome screen and the main menu until the user
// leaves it.
void mainMenu(console::Console& con, common::Session& s, const MenuContext& context);

// The welcome screen: the user's last accesses.
void BIENVENIDA(console::Console& con, common::Session& s);

// The window of application buttons; a button's screen runs after the window has closed.
void MENUWINAPLICACIONES(console::Console& con, common::Session& s);

// The mail options window (after the supervisor password).
void CONFIGMAIL(common::Session& s);

// Captions of the 24 entries, as the menu shows them.
const QStringList& mainMenuCaptions();

} // namespace startup
