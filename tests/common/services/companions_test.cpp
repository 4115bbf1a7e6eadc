// The companion programs' functions this program calls.
#include "common/services/companions.h"
#include "common/sql/session.h"
#include "support/recording_ui.h"

#include <gtest/gtest.h>

using common::CTACTE_CLI;

namespace {

// FORMATORUT drops dots and spaces, puts a dash before the last character and upper-cases it. Text
// that is not a RUT, such as "abc" or a lone "K", comes back unchanged.
TEST(CustomerAccounts, RutFormattingAndChecking) {
    struct Case {
        const char* typed;
        const char* formatted;
    } cases[] = {{"12.345.678-5", "12345678-5"},
                 {"123456785", "12345678-5"},
                 {" 6-k ", "6-K"},
                 {"abc", "abc"},
                 {"K", "K"}};
    for (const Case& c : cases)
        EXPECT_EQ(CTACTE_CLI::FORMATORUT(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.formatted))
            << c.typed;
    // VALIDARUT reports a bad RUT through the session's UI, so a recording UI captures its message
    // box.
    testsupport::RecordingUi ui;
    core::ManualClock clock;
    common::Session s(core::Settings(), ui, clock);
    CTACTE_CLI accounts(s);
    EXPECT_TRUE(accounts.VALIDARUT(QStringLiteral("12.345.678-5")));
    // This check accepts dots and a lowercase k without a dash. Only the "-4" case is refused, and
    // it shows exactly one message.
    EXPECT_TRUE(accounts.VALIDARUT(QStringLiteral("6k")));
    EXPECT_FALSE(accounts.VALIDARUT(QStringLiteral("12345678-4")));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: RUT no valido")});
}

} // namespace
