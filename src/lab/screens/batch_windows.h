#pragma once

#include "common/sql/session.h"

#include <QString>

namespace lab {

inline const QString kBatchWindow = QStringLiteral("frm_procesoLotes");

// "Procesar Lotes": inputs lying in batch warehouses, their candidates and series, and the
// batches made of them. Needs acc_ver_ensayos, whichever way it is opened; exists once.
void PROCESOLOTES(common::Session& s);

// The series window of a candidate; with edit, values and decisions while it is pending, with
// the input's row (code and warehouse) that an approval moves the quantity out of. True when a
// decision was taken.
bool seriesWindow(common::Session& s, qint64 candidate, bool edit, const QString& input = {},
                  int origin = 0);

} // namespace lab
