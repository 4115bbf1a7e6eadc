/*
 * Merges a fixed list of companies with those the settings add, and looks a company up by its
 * exact login code.
 */
#include "startup/services/companies.h"

#include <algorithm>

namespace startup {

namespace {

const std::vector<Company>& builtIn() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<Company> companies{
        {QStringLiteral("007"), QStringLiteral("calmar"),
         QStringLiteral("Refractarios Calmar Ltda.")},
        {QStringLiteral("225"), QStringLiteral("brasca"),
         QStringLiteral("Brasca refractarios S.A.")},
        {QStringLiteral("333"), QStringLiteral("fenolia"), QStringLiteral("FENOLIA CHILE S.P.A.")},
        {QStringLiteral("555"), QStringLiteral("dunatec"), QStringLiteral("Dunatec Chile S.A.")},
        {QStringLiteral("021"), QStringLiteral("veltaro"), QStringLiteral("Veltaro S.P.A.")},
        {QStringLiteral("999"), QStringLiteral("test"), QStringLiteral("Empresa de pruebas")},
    };
    return companies;
}

} // namespace

std::vector<Company> companyDirectory(const core::Settings& settings) {
    std::vector<Company> companies = builtIn();
    for (const core::Settings::Company& extra : settings.companies) {
        // The check runs against the growing list, so a code repeated among the settings' own
        // companies keeps its first entry as well.
        const bool known = std::any_of(companies.begin(), companies.end(),
                                       [&](const Company& c) { return c.code == extra.code; });
        if (!known) companies.push_back({extra.code, extra.schema, extra.name});
    }
    return companies;
}

std::optional<Company> findCompany(const core::Settings& settings, const QString& code) {
    // The whole directory is rebuilt on each lookup; codes compare as exact strings, so "7" and "
    // 007" both miss "007".
    for (Company& c : companyDirectory(settings))
        if (c.code == code) return std::move(c);
    return std::nullopt;
}

} // namespace startup
