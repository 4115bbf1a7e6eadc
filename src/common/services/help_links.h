#pragma once

#include "common/sql/session.h"

#include <QString>
#include <optional>

namespace common {

// The links from a screen (and optionally a part of it) to its page of the user manual, kept in
// sistemas.help_sistemas for every company.

// The stored link of a screen, or nothing when it has no row (or it could not be read).
std::optional<QString> storedHelpLink(Session& s, const QString& screen, const QString& part);

// Stores the link of a screen under the session's login; false after a stop box for a link the
// table cannot hold as typed, or after "Error: " + the server's text.
bool saveHelpLink(Session& s, const QString& screen, const QString& part, const QString& link);

} // namespace common
