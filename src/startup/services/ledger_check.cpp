/*
 * Runs the ledger check as a stand-alone step: settings, company, a connection to the local
 * server, then a session that prints the differences.
 */
#include "startup/services/ledger_check.h"

#include "common/core/settings.h"
#include "common/sql/session.h"
#include "common/sql/statements.h"
#include "startup/services/companies.h"
#include "stock/ledger/ledger.h"

#include <QTextStream>

namespace startup {

int checkCompanyLedger(const QString& settingsPath, const QString& companyCode, core::Ui& ui,
                       core::Clock& clock, QTextStream& out, QTextStream& err) {
    QString error;
    const auto settings = core::Settings::load(settingsPath, &error);
    if (!settings) {
        err << error << Qt::endl;
        return 2;
    }
    // The settings may list companies of their own.
    const auto company = findCompany(*settings, companyCode);
    if (!company) {
        err << "no company " << companyCode << Qt::endl;
        return 2;
    }
    // Always the settings' local server, whichever server a login would choose.
    auto db = sql::connectTo(*settings, settings->serverLocal);
    if (!db->isOpen() || !db->selectSchema(company->schema)) {
        err << "cannot connect: " << db->errorText() << Qt::endl;
        return 2;
    }
    // The session takes over the connection; printLedgerCheck gives -1 when the ledger query
    // fails, which maps to 3, and otherwise the count of differences.
    common::Session session(*settings, ui, clock);
    session.setConnection(std::move(db));
    const int differences = stock::printLedgerCheck(session, out, err);
    if (differences < 0) return 3;
    return differences == 0 ? 0 : 1;
}

} // namespace startup
