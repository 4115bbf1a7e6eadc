#pragma once

#include "products/services/currencies.h"

#include <QString>
#include <functional>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The currency list: Ins and Ctrl+Enter open the currency form, F9 the rates of the highlighted
// currency.
void ORVAN_MONEDAS(console::Console& con, common::Session& s);

// The currency form for a new currency (code 0) or the one given; the currency as written, or
// nothing when the form was left or the write failed.
std::optional<Currency> EDIT_MONEDA(console::Console& con, common::Session& s, qint64 code);

// The rates of a currency, newest first: Enter edits the highlighted rate in place, Ins adds one.
void rateList(console::Console& con, common::Session& s, qint64 code);

// The rate override box over the calling screen's currency array: a rate chosen and typed
// replaces the entry's rate in the array only (never in the database), and changed runs after
// each override.
void VERMONEDAS(console::Console& con, CurrencyArray& currencies,
                const std::function<void()>& changed = {});

} // namespace products
