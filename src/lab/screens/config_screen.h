#pragma once

#include "common/sql/session.h"
#include "lab/services/test_config.h"

#include <QString>

namespace console {
class Console;
}

namespace lab {

// The laboratory menu: results, limits, test types, batches.
void ORVAN_ENSAYOS_MENU(console::Console& con, common::Session& s);

// The list of test types on a 54-row screen. In selection mode Enter on a row types Home, its
// code and Enter into the field that opened the list.
void ORVAN_ENSAYOS_CONFIG(console::Console& con, common::Session& s, bool selection = false);

// The form of one test type (code empty when adding); true when a row was written, which is
// then left in written.
bool EDIT_ENSAYO(console::Console& con, common::Session& s, bool adding, const QString& code,
                 TestConfig* written = nullptr);

} // namespace lab
