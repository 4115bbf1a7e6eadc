#pragma once

#include "common/sql/session.h"

#include <QString>

namespace products {

// The service formula window of a service input: the stock movements one unit of it causes.
// Adding, editing and deleting lines only when editable.
void ORVAN_FORMULASERVICIOS(common::Session& s, const QString& service, const QString& description,
                            bool editable);

} // namespace products
