#pragma once

#include "common/sql/session.h"

#include <QString>

namespace common {

enum class SupervisorCheck {
    NotConfigured, // no paramet row, or a blank password
    Wrong,
    Right,
    Failed, // the server could not be asked: its error stays on the connection for the caller
};

// Compares typed text with the company's supervisor password (paramet.clave_maestra, trimmed,
// case significant) on the server: the stored value never reaches this program, and the
// statement is never shown, because it carries what was typed.
SupervisorCheck checkSupervisorPassword(common::Session& s, const QString& typed);

} // namespace common
