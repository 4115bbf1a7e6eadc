#pragma once

#include "common/sql/session.h"
#include "customers/services/customers.h"

#include <QString>

namespace console {
class Console;
}

namespace customers {

// The customer search list; in selection mode Left hands the RUT and branch back to the field.
void ORVAN_CLIENTES(console::Console& con, common::Session& s, bool selection = false);

// The customers' text form (the companies of the settings' list): a new customer when isNew,
// else the customer of rut ("12345678-9") and branch. True when written; written receives the
// row as it was written.
bool EDIT_CLIENTE(console::Console& con, common::Session& s, bool isNew, const QString& rut,
                  const QString& branch, Customer* written = nullptr);

} // namespace customers
