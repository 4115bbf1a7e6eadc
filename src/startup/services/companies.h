#pragma once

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

const std::vector<Company>& companyDirectory();
// The company of a code typed at login ("007"; "7" is not "007").
std::optional<Company> findCompany(const QString& code);

} // namespace startup
