#include "startup/screens/application.h"

#include "common/console/clocks.h"
#include "common/console/console.h"
#include "common/console/console_widget.h"
#include "common/console/dialog_script_driver.h"
#include "common/console/exit_request.h"
#include "common/console/key_script.h"
#include "common/console/main_window.h"
#include "common/core/settings.h"
#include "common/screens/screen_registry.h"
#include "common/sql/session.h"
#include "common/window/fault_handler.h"
#include "common/window/script_driver.h"
#include "common/window/window_ui.h"
#include "startup/screens/login_screen.h"
#include "startup/screens/shell.h"
#include "startup/services/ledger_check.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The process set-up before the first screen.
void setUpProcess(console::Console& con, common::Session& session) {
    // Day and month names and the run-time texts are Spanish.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Chile));
    con.setCursorShape(console::CursorShape::Hidden);
    con.clearScreen();
    // The start-up window stays two seconds; a key cuts the wait.
    session.ui().progressOpen(QStringLiteral("Sistema ORVAN"),
                              QStringLiteral("Iniciando sistema..."));
    con.inkey(2000, console::Bindings::Ignore);
    session.ui().progressClose();
    con.setTitle(QStringLiteral("Sistema ORVAN"));
    con.setRows(console::Console::kRows);
    con.setColor(u"+g/n");
}

// orvan --check-ledger [CODE]: lists every balance of the company (999 by default) that differs
// from the sum of its movements; the exit code says whether there was any (1) or whether the
// check could not be made (2, 3).
int checkLedger(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--check-ledger"));
    const QString code = at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("999");
    core::SystemClock clock;
    window::WindowUi ui(clock);
    return startup::checkCompanyLedger(core::Settings::defaultPath(), code, ui, clock, out, err);
}

} // namespace

namespace startup {

int runApplication(int argc, char** argv, const RegisterScreens& registerScreens) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--check-ledger") == 0) return checkLedger(argc, argv);

    window::GuardedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ORVAN"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sistema ORVAN"));
    parser.addHelpOption();
    const QCommandLineOption keysOption(
        QStringLiteral("keys"),
        QStringLiteral(
            "Types the keys of FILE instead of the keyboard and ends when they run out."),
        QStringLiteral("FILE"));
    const QCommandLineOption logOption(
        QStringLiteral("screen-log"),
        QStringLiteral("With --keys: writes the screen to FILE at every wait for a key."),
        QStringLiteral("FILE"));
    const QCommandLineOption ledgerOption(
        QStringLiteral("check-ledger"),
        QStringLiteral("Lists the balances of company CODE (999 by default) that differ from the "
                       "sum of their movements, ending with \"N differences\". Exit code: 0 none, "
                       "1 some, 2 unknown company or failed settings or connection, 3 the ledger "
                       "cannot be read."));
    parser.addOption(keysOption);
    parser.addOption(logOption);
    parser.addOption(ledgerOption);
    parser.process(app);
    const QString keysFile = parser.value(keysOption);
    const QString logFile = parser.value(logOption);
    const bool scripted = !keysFile.isEmpty();
    if (!logFile.isEmpty() && !scripted) {
        err << "--screen-log needs --keys" << Qt::endl;
        return 2;
    }

    QString error;
    const auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        err << error << Qt::endl;
        if (!scripted) QMessageBox::critical(nullptr, QStringLiteral("Sistema ORVAN"), error);
        return 1;
    }

    // A scripted run does not wait out message boxes and tones.
    console::EventLoopClock realClock;
    console::FastClock fastClock;
    core::Clock& clock = scripted ? static_cast<core::Clock&>(fastClock) : realClock;

    // Alt+F11 and Alt+F12 work in every window too; in a window without help of its own,
    // Ctrl+F6 answers that there is none.
    Shell shell(clock);
    console::Console& con = shell.console();
    console::MainWindow window(con);
    window.consoleWidget()->setBellEnabled(!scripted);
    shell.setConsoleWindow(&window);
    common::Session session(*settings, shell.ui(), clock);

    // A programming fault ends the process through the error log; the orderly exit and the end
    // of a key script are the program's own ways out.
    window::FaultHandler faults(session);
    faults.addCleanup([&con] { con.runExitCleanups(); });
    faults.setProcessEnd([](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    });
    faults.install();
    app.setFaultHandler(&faults);
    app.setPassThrough([](const std::exception& e) {
        return dynamic_cast<const console::ExitRequest*>(&e) ||
               dynamic_cast<const console::ScriptError*>(&e) ||
               dynamic_cast<const console::ScriptExhausted*>(&e);
    });

    std::unique_ptr<console::KeyScript> script;
    std::unique_ptr<console::DialogScriptDriver> driver;
    if (scripted) {
        script = std::make_unique<console::KeyScript>(con);
        if (!script->load(keysFile, &error) ||
            (!logFile.isEmpty() && !script->openScreenLog(logFile, &error))) {
            err << error << Qt::endl;
            return 2;
        }
        // The window kit runs the window tokens ({click:btn_ok} ...) and describes the open
        // windows in the screen log.
        script->addTokenHandler(
            window::script::tokenHandler([&script](const QString& fault) { script->fail(fault); }));
        script->addLogProvider(window::script::logLines);
        script->setEndOfKeys([] { throw console::ExitRequest(0); });
        driver = std::make_unique<console::DialogScriptDriver>(*script);
        driver->setTimedWindow(window::script::timedWindowMs);
        driver->setOnStuck([&script] {
            script->logError(QStringLiteral("a window does not close"));
            std::_Exit(3);
        });
    }

    // The registry lives as long as the session that hands it out.
    common::ScreenRegistry screens;
    registerScreens(screens);
    session.setScreens(&screens);

    window.show();
    int code = 0;
    try {
        setUpProcess(con, session);
        runProgram(con, session);
    } catch (const console::ExitRequest& request) {
        code = request.code;
    } catch (const console::ScriptError& fault) {
        err << "key script: " << fault.what() << Qt::endl;
        code = 2;
    } catch (const std::exception& fault) {
        faults.report(QString::fromLocal8Bit(fault.what()), window::FaultHandler::lastThrowStack());
    }
    if (script) script->logScreen(QStringLiteral("end"));
    return code;
}

} // namespace startup
