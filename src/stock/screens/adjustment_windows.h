#pragma once

#include "common/sql/session.h"

#include <QString>

namespace console {
class Console;
}

namespace stock {

inline const QString kReversalWindow = QStringLiteral("frm_ajustesReversa");

// The adjustments of mandatory-reversal types, filtered by date, product and state, from which a
// supervisor reverses them one by one.
void AJUSTESREVERSA(console::Console& con, common::Session& s);

} // namespace stock
