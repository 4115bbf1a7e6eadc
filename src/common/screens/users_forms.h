#pragma once

#include "common/sql/session.h"

#include <QString>
#include <optional>

namespace console {
class Console;
}

namespace common::users {

// A user as the users list shows it.
struct UserRow {
    QString login;
    QString name;
    QString mail;
    bool active = false;
};

// The user form: adds a user (empty login) or modifies one. The row as written, or nothing when
// the form was left with Esc, nothing changed, the change was not confirmed or the statement
// failed (each failure is shown).
std::optional<UserRow> userForm(console::Console& con, Session& s, const QString& login);

// The extended user form of an existing user: limits towards customers, sales permissions and
// the administration of users.
std::optional<UserRow> extendedUserForm(console::Console& con, Session& s, const QString& login);

} // namespace common::users
