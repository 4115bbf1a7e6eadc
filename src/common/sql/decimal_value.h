#pragma once

#include "common/core/decimal.h"
#include "common/sql/sql.h"

namespace sql {

// An exact decimal as statements write numbers: plain, "." as the point, every digit. The text is
// the program's own (a sign, digits and a point), never outside input.
inline Sql decimal(const core::Decimal& value) {
    return Sql::trusted(value.toString());
}

} // namespace sql
