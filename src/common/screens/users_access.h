#pragma once

#include "common/sql/session.h"

#include <QString>

namespace console {
class Console;
}

namespace common::users {

// The access menu of a user: change the password, edit the permissions, edit the pictures.
// It comes back after each choice until Esc or "Salir".
void accessMenu(console::Console& con, Session& s, const QString& login, const QString& name);

// Asks a new password (masked, 4 to 10 letters or digits) and stores its digest.
void changePassword(console::Console& con, Session& s, const QString& login);

// The permission editor: every permission of the user under its section heading; Enter toggles
// a yes/no permission or edits a warehouse list.
void permissionEditor(console::Console& con, Session& s, const QString& login, const QString& name);

} // namespace common::users
