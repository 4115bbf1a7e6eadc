#pragma once

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// The cost screen ("Calculo de costos"): every product key costed from its formula, browsed in
// seven orders, and saved with F8 as the current and monthly costs of a period.
void ORVAN_CALC_COSTOS(console::Console& con, common::Session& s);

} // namespace products
