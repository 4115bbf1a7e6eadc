#pragma once

#include "common/sql/session.h"

#include <QString>

namespace customers {

inline const QString kCustomerWindow = QStringLiteral("formCliente");
inline const QString kProductCodesWindow = QStringLiteral("formCodigosCliente");

// The customer window: a new customer when rut and branch are empty. On a write the out-arguments
// receive the RUT, branch and name written; true when the customer was written. Its buttons
// "Cambiar" open the payment statistics on the sale-condition page, and "Códigos" (btn_codigos)
// the customer's own product codes.
bool WIN_ORVANCLIENTES(common::Session& s, const QString& rut = QString(),
                       const QString& branch = QString(), QString* outRut = nullptr,
                       QString* outBranch = nullptr, QString* outName = nullptr);

// The customers' own codes for our products, listed for a RUT.
void EDITCODPRDCLI(common::Session& s, const QString& rut = QString());

} // namespace customers
