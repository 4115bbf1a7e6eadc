#pragma once

#include "common/sql/session.h"

#include <QString>

namespace console {
class Console;
}

namespace production {

// The window's name: it exists once.
inline const QString kVoucherWindow = QStringLiteral("frm_procesoVales");

// PROCESOVALES: the voucher window. The user's pending rows come back when it opens and are kept
// when it closes; products are added, their activities completed, and each row saved or annulled;
// the requirements of the pending rows are shown against the stock of the chosen warehouse, with
// the stock of the product and of each requirement here and in the companies sharing the
// product master.
void PROCESOVALES(console::Console& con, common::Session& s);

} // namespace production
