// From Enter on the password to the drawn main menu, behind a slow link (20 ms round trip):
// statements sent and time. The user logs in to company 999 as "demo"; the run stops at the
// menu's first wait for a key.
#include "console/console.h"
#include "console/key_script.h"
#include "startup/login.h"
#include "startup/main_menu.h"
#include "startup/screens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>

namespace {

class QuietUi : public core::Ui {
public:
    void msgBox(const QString& m) override { std::fprintf(stderr, "%s\n", qPrintable(m)); }
    void alert(const QString& m) override { msgBox(m); }
    bool confirm(const QString&, bool) override { return true; }
    void infoBox(const QString& m) override { msgBox(m); }
    void stopBox(const QString& m) override { msgBox(m); }
    bool yesNo(const QString&) override { return false; }
    void msgInfo2(const QString& m, const QString&, int) override { msgBox(m); }
    void textViewer(const QString& m) override { msgBox(m); }
    void textWindow(const QString&, const QString&) override {}
    void progressOpen(const QString&, const QString&) override {}
    void progressClose() override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rtt = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QString error;
    auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    unsigned port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QProcess link;
    link.start(QStringLiteral("python3"),
               {QStringLiteral(ORVAN_SOURCE_DIR "/tests/support/link_proxy.py"),
                QStringLiteral("--listen"), QString::number(port), QStringLiteral("--to"),
                settings->serverLocal + QLatin1Char(':') + QString::number(settings->port),
                QStringLiteral("--rtt-ms"), QString::number(rtt)});
    if (!link.waitForReadyRead(10000)) return 1;
    settings->port = port;

    QuietUi ui;
    core::ManualClock clock;
    common::Session s(*settings, ui, clock);
    console::Console con(clock);
    console::KeyScript script(con);
    startup::ScreenRegistry screens;

    QElapsedTimer t;
    quint64 statements = 0;
    qint64 ms = 0;
    script.check([&] {
        ms = t.elapsed();
        statements = s.db().statementCount();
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
    startup::mainMenu(con, s, screens, context);

    std::printf("login to the drawn main menu, link round trip %d ms: %llu statements, %lld ms "
                "(connecting and selecting the schema included)\n",
                rtt, static_cast<unsigned long long>(statements), static_cast<long long>(ms));
    link.kill();
    link.waitForFinished();
    return 0;
}
