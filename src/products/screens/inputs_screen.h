#pragma once

#include "common/services/catalogue_search.h"
#include "products/services/opening_balances.h"

#include <QString>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The input list: finds inputs by name or code, adds and changes them, and opens the input's
// tools on the highlighted row. In selection mode Left hands the code back to the calling field.
// catalogue replaces the inputs' own (products::inputCatalogue): another first query, say.
void ORVAN_INSUMOS(console::Console& con, common::Session& s, bool selection = false,
                   std::optional<common::Catalogue> catalogue = std::nullopt);

// Alt+F12 of the list: switches the stock control of an input after a question. True when it
// changed.
bool toggleStockControl(console::Console& con, common::Session& s, const QString& code);

// Ctrl+F12 of the inputs and products lists: after the supervisor password and a confirmation,
// writes an opening movement wherever an item's balance differs from the sum of its movements,
// in every warehouse, and lists them.
void openingBalanceScreen(console::Console& con, common::Session& s, StockItem item);

} // namespace products
