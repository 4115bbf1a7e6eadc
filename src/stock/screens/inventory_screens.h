#pragma once

#include "stock/services/inventories.h"

#include <QString>

namespace common {
class PrintDocument;
class Session;
} // namespace common
namespace console {
class Console;
}

namespace stock {

// The inventory list: Ins creates, Enter counts, F1 generates a period, F2 writes the period's
// workbooks, F3 limits the list to a period, F4 reads a counted sheet, F5 the period report.
bool ORVAN_INVENTARIOS(console::Console& con, common::Session& s);

// The count screen of one inventory (Enter on the list).
void inventoryCountScreen(console::Console& con, common::Session& s, const InventoryHeader& h);

// What the printed list and the tab-separated sheet value in the cost view.
enum class Valued { System, Counted };

// The tab-separated sheet of an inventory: the items whose valued stock is not 0, each at its
// cost, and the total; written in Windows-1252 under a new name in the temporary folder. The
// path written, or empty text when it could not be written.
QString writeInventorySheet(common::Session& s, const InventoryHeader& h,
                            const std::vector<InventoryItem>& rows, Valued valued);

// The printed list of an inventory, for the quantity view (counted: whether counts and
// differences are printed; seeSystem: whether the reference is) or the cost view (valued).
common::PrintDocument inventoryList(common::Session& s, const InventoryHeader& h,
                                    const std::vector<InventoryItem>& rows, bool seeSystem,
                                    bool counted, std::optional<Valued> valued);

} // namespace stock
