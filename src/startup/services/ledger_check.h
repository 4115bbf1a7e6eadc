#pragma once

#include "common/core/clock.h"
#include "common/core/ui_port.h"

#include <QString>

class QTextStream;

namespace startup {

// Connects to the schema of a company with the installation's settings (read from settingsPath)
// and account and lists every balance that differs from the sum of its movements on out. The
// exit code: 0 without differences, 1 with some, 2 when the company is unknown or the settings
// or the connection fail, 3 when the ledger cannot be read (a statement failed). Why it failed,
// on err.
int checkCompanyLedger(const QString& settingsPath, const QString& companyCode, core::Ui& ui,
                       core::Clock& clock, QTextStream& out, QTextStream& err);

} // namespace startup
