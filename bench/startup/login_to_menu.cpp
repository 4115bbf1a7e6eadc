// From Enter on the password to the drawn main menu, behind a slow link (20 ms round trip):
// statements sent and time. The user logs in to company 999 as "demo"; the run stops at the
// menu's first wait for a key.
#include "common/console/console.h"
#include "common/console/key_script.h"
#include "common/screens/screen_registry.h"
#include "startup/screens/main_menu.h"
#include "startup/services/login.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    const core::Settings direct = *settings;
    benchsupport::SlowLink link(direct, rtt);
    if (!link.ok()) return 1;
    settings->port = link.port(); // the login connects through the link

    benchsupport::QuietUi ui;
    core::ManualClock clock;
    common::Session s(*settings, ui, clock);
    console::Console con(clock);
    console::KeyScript script(con);
    common::ScreenRegistry screens;

    QElapsedTimer t;
    quint64 statements = 0;
    qint64 ms = 0;
    script.check([&] {
        ms = t.elapsed();
        statements = s.db().statementCount() + sql::kStatementsAtOpen;
    });
    script.type(u"{Esc}S");

    startup::LoginRequest request;
    request.server = QStringLiteral("127.0.0.1");
    request.localServer = true;
    request.company = QStringLiteral("999");
    request.login = QStringLiteral("demo");
    request.password = QStringLiteral("demo1234");
    t.start();
    if (startup::login(s, request, QStringLiteral("0706230906")) != startup::LoginResult::LoggedIn)
        return 1;
    s.user.difHoraria = startup::BUSCARDIFHORARIA(s);
    startup::MenuContext context;
    s.setScreens(&screens);
    startup::mainMenu(con, s, context);

    std::printf("login to the drawn main menu, link round trip %d ms: %llu statements, %lld ms "
                "(connecting, its session settings and selecting the schema included)\n",
                rtt, static_cast<unsigned long long>(statements), static_cast<long long>(ms));
    return 0;
}
