#pragma once

#include <QDate>
#include <QString>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace production {

// The window name: the report exists once.
inline const QString kVoucherReportWindow = QStringLiteral("frm_informeVales");

// The voucher report: the vouchers that match the filters, the rows of the selected one and five
// summaries, with their confirmation and annulment. The filters given (empty, 0 or invalid: the
// window's default) are applied and the search runs at once. state is "1", "2", "3" or its name.
void INFORMEVALES(console::Console& con, common::Session& s, QDate from = QDate(),
                  QDate to = QDate(), int warehouse = 0, const QString& code = QString(),
                  const QString& formula = QString(), int operatorNumber = 0,
                  const QString& activity = QString(), const QString& state = QString(),
                  const QString& requirement = QString());

} // namespace production
