#pragma once

#include "products/services/inputs.h"

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The input form. An empty code adds a new input (its code comes from the family picker first);
// otherwise the input is shown, and changed when editable. Returns true when a row was written;
// written then holds the input as saved (its code may differ from the one generated when
// another user took it meanwhile).
bool EDIT_INSUMOS(console::Console& con, common::Session& s, const QString& code = QString(),
                  bool editable = true, Input* written = nullptr);

} // namespace products
