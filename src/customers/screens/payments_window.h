#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>

namespace customers {

inline const QString kPaymentsWindow = QStringLiteral("formDatosPagos");

// The payment statistics window "Clientes". From defaults to the first day of the month eleven
// months back, to to today; conditionPage opens the "Condiciones de Venta" page; branch chooses
// the customer's row when the RUT has several.
void ESTADISTICA_PAGOS(common::Session& s, const QString& rut = QString(), QDate from = QDate(),
                       QDate to = QDate(), bool conditionPage = false,
                       const QString& branch = QString());

} // namespace customers
