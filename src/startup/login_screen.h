#pragma once

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace startup {

class ScreenRegistry;

inline const QString kSystemName = QStringLiteral("ORVAN");
inline const QString kBuildStamp = QStringLiteral("0706230906");

// The start screen: server choice, company, login and password, until a login succeeds; then
// the main menu until the user leaves it. Cancel on the server choice ends the program
// (console::SALIR).
void runProgram(console::Console& con, common::Session& s, const ScreenRegistry& screens);

} // namespace startup
