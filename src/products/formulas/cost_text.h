#pragma once

#include <QString>

namespace products {

// Input costs are kept as typed text with "," or "." as the decimal separator. The one reading
// of it everywhere: every "," is a decimal point, then the leading number ("12,5" -> 12.5,
// "abc" -> 0).
double costValue(const QString& costText);

} // namespace products
