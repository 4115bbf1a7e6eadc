#pragma once

#include "sql/sql.h"

#include <QString>
#include <functional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// Screens of other subsystems that keys of the input list open; the program fills them in.
// A key whose entry is empty does nothing.
struct InputListScreens {
    // F1: where the input is kept in the warehouses.
    std::function<void(const QString& code)> positions;
    // F3: the service formula of the input.
    std::function<void(const QString& code, const QString& description)> serviceFormula;
    // F4: the consumption configuration of the input.
    std::function<void(const QString& code, const QString& description)> consumption;
};

// The input list: finds inputs by name or code, adds and changes them, and opens the input's
// tools on the highlighted row. In selection mode Left hands the code back to the calling field.
// initialQuery replaces the first query (the inputs whose names begin with "a").
void ORVAN_INSUMOS(console::Console& con, common::Session& s, bool selection = false,
                   const sql::Sql& initialQuery = {}, const InputListScreens& screens = {});

// Alt+F12 of the list: switches the stock control of an input after a question. True when it
// changed.
bool toggleStockControl(console::Console& con, common::Session& s, const QString& code);

// Ctrl+F12 of the list: after the supervisor password and a confirmation, writes an opening
// movement wherever an input's balance differs from the sum of its movements, and lists them.
void openingBalanceScreen(console::Console& con, common::Session& s);

} // namespace products
