#pragma once

#include "common/services/field_checks.h"
#include "common/sql/statements.h"

// The rows of a statement for the customer services; a failure is shown as the access layer
// words it (on the text screen or in a window) and ok, when given, is false.
namespace customers {

std::vector<sql::ValueRow> rowsOf(common::Session& s, const sql::Sql& q, bool* ok = nullptr,
                                  common::Shown shown = common::Shown::OnScreen);

} // namespace customers
