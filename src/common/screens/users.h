#pragma once

#include "common/sql/session.h"

namespace console {
class Console;
}

namespace common {

// "Usuarios de Sistemas": the list of the company's users with its search line, the user forms,
// and per user the password, the permissions and the pictures. Open to users with
// acc_admin_usuarios, or to whoever types the supervisor password.
void ORVAN_USUARIOS(console::Console& con, Session& s);

} // namespace common
