#include "startup/services/companies.h"

namespace startup {

const std::vector<Company>& companyDirectory() {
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

std::optional<Company> findCompany(const QString& code) {
    for (const Company& c : companyDirectory())
        if (c.code == code) return c;
    return std::nullopt;
}

} // namespace startup
