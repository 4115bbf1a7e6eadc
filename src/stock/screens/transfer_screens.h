#pragma once

#include "stock/services/transfers.h"

#include <optional>
#include <vector>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace stock {

// The list of warehouse transfers with their header form, their line screen, closing and
// sending, cancelling, the log and the PDF. In selection mode Left hands the highlighted number
// back through the keyboard buffer (Home, the number, Enter).
void ORVAN_TRANSFERENCIAS(console::Console& con, common::Session& s, bool selection = false);

// The assignment dialog of a product line's quantity, under the field at fieldRow: the
// assignments the user confirmed with F8 (empty when the product has nothing open), or none when
// the quantity is refused (Esc, or No to the other-formula warning).
std::optional<std::vector<NoteAssignment>>
VERPEDIDOS(console::Console& con, common::Session& s, int transfer, const QString& product,
           const QString& formula, double quantity, int fieldRow);

// The assignments of the transfer's lines to order notes, in a list box.
void VERASIGNACION(console::Console& con, common::Session& s, int transfer);

// The form asking who forces a transfer with unassigned demand: login and password, both left
// with Enter; none when the user left it.
std::optional<Credentials> overrideCredentials(console::Console& con);

} // namespace stock
