#pragma once

#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace stock {

// The stock panel: an item's balance in every active warehouse, in a green box at rows 3 to 34,
// columns 1 to 25, with warnings about transfers still being edited. Drawn in one piece.
void VERSTK(console::Console& con, common::Session& s, const QString& type, const QString& code,
            const QString& formula = QString(), bool onlyNonZero = false);

// The panel area is saved once while forms show the panel over it: the first call saves it,
// later calls keep the first image; reset drops it.
void GRABAPANTALLASTOCK(console::Console& con, bool reset = false);
// Puts the saved area back and drops it.
bool RECUPERAPANTALLASTOCK(console::Console& con);

// Asks the movement access code (from the settings) in a masked entry; true when it matches.
bool PERMITEMOVIM(console::Console& con, common::Session& s);

} // namespace stock
