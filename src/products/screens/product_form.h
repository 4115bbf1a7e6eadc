#pragma once

#include "products/services/products.h"

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The product form: an empty code adds the base variant of a new product, its code taken from
// the code generator. Not editable, it is only shown. True when a row was written; written then
// holds it.
bool EDIT_PRODUCTOS(console::Console& con, common::Session& s, const QString& code,
                    const QString& formula, bool editable = true, Product* written = nullptr);

// The code of a new product, chosen level by level from the classification tables: family,
// subfamily and material; format or upper and lower mesh, as the subfamily's format kind says;
// process followed by "0" for families of products in process, else packaging and
// sub-packaging. Nine characters, or empty when cancelled.
QString GENCODIGOPRODUCTO(console::Console& con, common::Session& s);

} // namespace products
