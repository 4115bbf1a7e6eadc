#pragma once

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The alternative units of an input: the base unit first, then one line per unit with its
// equivalence in base units and its last price. Ins adds a unit, Enter edits one, Esc leaves.
void ORVAN_UNID(console::Console& con, common::Session& s, const QString& code,
                const QString& baseUnit);

} // namespace products
