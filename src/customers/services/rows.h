#pragma once

#include "common/services/field_checks.h"
#include "common/sql/statements.h"

// The rows of a statement for the customer services; a failure is shown as the access layer
// words it and ok, when given, is false.
namespace customers {

std::vector<sql::ValueRow> rowsOf(common::Session& s, const sql::Sql& q, bool* ok = nullptr);

} // namespace customers
