#pragma once

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace stock {

// The adjustment menu: " Ajuste normal ", " Transformar producto ", " Cancelar ".
bool ORVAN_AJUSTES(console::Console& con, common::Session& s);
// A signed change of one item in one warehouse under an adjustment type.
bool ORVAN_AJUSTENORMAL(console::Console& con, common::Session& s);
// A quantity taken from one item and added to another in the same warehouse.
bool ORVAN_TRANSFORMAR(console::Console& con, common::Session& s);
// The list of adjustment types, where Ins adds one and Ctrl+Enter renames the highlighted one.
void ORVAN_TIPOSAJUSTES(console::Console& con, common::Session& s);

} // namespace stock
