#pragma once

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace startup {

inline const QString kSystemName = QStringLiteral("ORVAN");
inline const QString kBuildStamp = QStringLiteral("0706230906");

// The start screen: server choice, company, login and password, until a login succeeds; then
// the main menu until the user leaves it. Cancel on the server choice ends the program
// (console::SALIR). Menus and keys open screens through the session's registry.
void runProgram(console::Console& con, common::Session& s);

} // namespace startup
