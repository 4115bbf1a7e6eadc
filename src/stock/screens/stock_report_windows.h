#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>

namespace console {
class Console;
}

namespace stock {

// The window names: each window exists once.
inline const QString kStockReportWindow = QStringLiteral("frm_informeStock");
inline const QString kLogWindow = QStringLiteral("frm_logStock");

// The stock report: items with their balance, the selected item's balance per warehouse and its
// movements with the running balance. Empty arguments leave the filters at their defaults (the
// period from the first day of the month 90 days ago to the end of this month); with two or more
// given the search runs at once.
void INFORMESTOCK(common::Session& s, const QString& type = QString(),
                  const QString& code = QString(), const QString& formula = QString(),
                  int warehouse = 0, QDate from = QDate(), QDate to = QDate());

// The movement log of every item by the moment it was recorded, with its filters and the
// refresh every 30 seconds on the session's clock while "Actualizable " is ticked.
void LOGSTOCK(console::Console& con, common::Session& s, const QString& type = QString(),
              const QString& code = QString(), const QString& formula = QString(),
              int warehouse = 0, QDate from = QDate(), QDate to = QDate());

} // namespace stock
