/*
 * Sets up and checks the screen-test fixture. After DbTest creates the session, it points the
 * session at the scratch company and wires the shell's two surfaces through the recording UI. It
 * also turns on the console's draw audit, whose collected faults TearDown reports as test
 * failures.
 */
#include "support/screen_test.h"

#include "common/window/script_driver.h"
#include "startup/services/login.h"

namespace testsupport {

void ScreenTest::SetUp() {
    DbTest::SetUp();
    const ScratchCompany& company = scratchCompany();
    session->settings().companies.push_back({company.code, company.schema, company.name});
    session->user.codEmpresa = company.code;
    session->user.empresa = company.name;
    session->user.bdEmpresa = company.schema;

    shell.setSurfaces(ui.surface(core::Surface::TextScreen), ui.surface(core::Surface::Window));
    ui.setReal(core::Surface::TextScreen, shell.textScreenUi());
    ui.setReal(core::Surface::Window, shell.windowUi());
    session->setUi(shell.ui());
    startup::bindGlobalKeys(con, *session, [this] {
        startup::reconnect(*session, session->settings().serverLocalhost);
    });

    // A window token that cannot be applied fails the key script with the handler's error text.
    script.addTokenHandler(
        window::script::tokenHandler([this](const QString& e) { script.fail(e); }));
    con.setDrawAudit(true);
}

void ScreenTest::TearDown() {
    for (const QString& fault : con.takeDrawFaults())
        ADD_FAILURE() << "draw fault: " << fault.toStdString();
    DbTest::TearDown();
}

// Rows are scanned top to bottom, so the uppermost match wins.
int ScreenTest::rowWith(const QString& text) const {
    for (int r = 0; r < con.rows(); ++r)
        if (con.rowText(r).contains(text)) return r;
    return -1;
}

} // namespace testsupport
