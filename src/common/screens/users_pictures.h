#pragma once

#include "common/sql/session.h"

#include <QString>

namespace common::users {

// The window of a user's photograph and signature: each is shown from the database, a new
// JPEG file may be chosen and stored. Only "Salir" closes it.
void picturesWindow(Session& s, const QString& login);

// Where a stored picture is written to be shown: the session's temporary folder, with a name
// made from the login that cannot leave that folder.
QString pictureFile(Session& s, const QString& prefix, const QString& login);

} // namespace common::users
