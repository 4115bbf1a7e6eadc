#pragma once

#include "common/core/settings.h"

#include <QString>
#include <optional>
#include <vector>

namespace startup {

// The companies this installation serves: code typed at login, schema, display name.
struct Company {
    QString code;
    QString schema;
    QString name;
};

// The program's own companies, then those the installation adds in its settings (a code already
// in the program's list keeps its company).
std::vector<Company> companyDirectory(const core::Settings& settings);
// The company of a code typed at login ("007"; "7" is not "007").
std::optional<Company> findCompany(const core::Settings& settings, const QString& code);

} // namespace startup
