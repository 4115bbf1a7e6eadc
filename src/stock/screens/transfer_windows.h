#pragma once

#include "stock/ledger/item.h"

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace stock {

// The window of the other transfers out of the origin that still carry the item (being edited
// or on their way), with their total and what the origin's balance leaves available. Shown only
// when there is one. Always true.
bool REVISATRANSFER(console::Console& con, common::Session& s, int origin, int number,
                    const Item& item);

} // namespace stock
