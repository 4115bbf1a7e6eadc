#pragma once

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The product list: finds products by description or code (active ones only until F12), adds
// and changes them, and opens the product's tools on the highlighted row. In selection mode Left
// hands the code and the formula code back: into two fields, or with twoFields false into one.
void ORVAN_PRODUCTOS(console::Console& con, common::Session& s, bool selection = false,
                     bool twoFields = true);

// Alt+F12 of the list: switches the stock control of a product key after a question. True when
// it changed.
bool toggleProductStockControl(console::Console& con, common::Session& s, const QString& code,
                               const QString& formula);

} // namespace products
