#pragma once

#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/console/dialog_script_driver.h"
#include "common/console/key_script.h"
#include "startup/screens/shell.h"
#include "support/db_fixture.h"

#include <ostream>

namespace console {
inline void PrintTo(const Attr& a, std::ostream* out) {
    *out << attrName(a).toStdString();
}
} // namespace console

namespace testsupport {

// A screen of the scratch company driven by a key script, run under the program's shell: its
// routing puts every box on the surface the program would (recorded by ui, with the surface),
// the global keys are bound as after login, and the window hot keys work. The session's company
// (code, name, schema) is scratchCompany() and its settings list that company; the console runs
// on the manual clock; window tokens ({click:btn_ok}, {set:txt_a=1} ...) reach the open window,
// and a token that cannot be applied fails the script. The console's draw audit is on: text cut
// at an edge or drawn over a frame fails the test. Needs the widgets main (test_widgets_main).
class ScreenTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first screen row showing the text, -1 when none does.
    int rowWith(const QString& text) const;

    startup::Shell shell{clock};
    console::Console& con = shell.console();
    console::KeyScript script{con};
    console::DialogScriptDriver driver{script};
};

} // namespace testsupport
