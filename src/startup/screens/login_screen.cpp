/*
 * Drives the start-up sequence on the console: the server menu, then the company and login form,
 * the password, the login and finally the main menu. The loop returns to the server menu whenever
 * the form is escaped or the login answers BackToStart. It leaves the process on Cancel or an Exit
 * result. After a successful login it draws the main screen and binds the global keys with a
 * reconnect to the chosen server; runProgram returns when the main menu does.
 */
#include "startup/screens/login_screen.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/primitives.h"
#include "common/screens/screen_registry.h"
#include "common/services/companions.h"
#include "startup/screens/main_menu.h"
#include "startup/screens/shell.h"
#include "startup/services/companies.h"
#include "startup/services/login.h"

namespace startup {

using console::attr;

namespace {

// The program's logo and the key, drawn in columns 50 to 99.
const char* const kLogo[] = {
    "  ██████  ██████  ██    ██  █████  ███    ██", " ██    ██ ██   ██ ██    ██ ██   ██ ████   ██",
    " ██    ██ ██████  ██    ██ ███████ ██ ██  ██", " ██    ██ ██   ██  ██  ██  ██   ██ ██  ██ ██",
    "  ██████  ██   ██   ████   ██   ██ ██   ████", "",
    "        Sistema de gestión de planta",
};

const char* const kKey[] = {
    "       ▄▄▄▄▄▄",
    "     ██      ██",
    "    ██   ▄▄   ██▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
    "    ██   ▀▀   ██▀▀▀▀▀▀▀▀▀▀▀▀▀█▀▀█▀▀█▀",
    "     ██      ██              ▀  ▀  ▀",
    "       ▀▀▀▀▀▀",
};

// Columns 50 to 99 are cleared over every row before writing, so a second picture fully replaces
// the first: the logo is drawn from row 8, then the key from row 10 once a server is chosen.
void drawPicture(console::Console& con, const char* const* lines, int count, int top) {
    con.clear(0, 50, con.rows() - 1, 99, attr("n/n"));
    for (int i = 0; i < count; ++i)
        con.write(top + i, 50, QString::fromUtf8(lines[i]), attr("+g/n"));
}

// Maps the menu position to a settings address: 1 localhost, 2 local, 3 remote 1, anything else
// remote 2. Choices 0 and 5 never get here, because they end the program first.
QString serverAddress(const common::Session& s, int choice) {
    const core::Settings& st = s.settings();
    switch (choice) {
    case 1:
        return st.serverLocalhost;
    case 2:
        return st.serverLocal;
    case 3:
        return st.serverRemote1;
    default:
        return st.serverRemote2;
    }
}

} // namespace

void runProgram(console::Console& con, common::Session& s) {
    // Kept so the main menu can put the process colours back when the user leaves it.
    const console::ColorSet processColors = con.colors();
    for (;;) {
        // The start screen and the server choice.
        con.setColor(u"+g/n,b/w");
        con.clearScreen();
        drawPicture(con, kLogo, int(std::size(kLogo)), 8);
        console::BOX(con, 2, 5, 4, 34);
        con.write(3, 9, QStringLiteral("- ORVAN Base de Datos -"));
        console::BOX(con, 5, 5, 11, 35);
        console::LightBarMenu servers = console::LightBarMenu::column(
            6, 11,
            {QStringLiteral(" Localhost         "), QStringLiteral(" Conexión Local    "),
             QStringLiteral(" Conexión Remota 1 "), QStringLiteral(" Conexión Remota 2 "),
             QStringLiteral("    Cancelar       ")});
        const int choice = servers.colors(attr("+g/n"), attr("b/w")).run(con, 2);
        // 0 is Escape and 5 is Cancel; both end the program here.
        if (choice == 0 || choice == 5) console::SALIR(con);
        const QString server = serverAddress(s, choice);
        // Positions 1 and 2 are the local connections; the same test fills request.localServer
        // below.
        s.user.esConexLocal = choice <= 2;
        drawPicture(con, kKey, int(std::size(kKey)), 10);

        // Company, login and password.
        console::Form form(con);
        {
            console::Keyboard& kb = con.keyboard();
            // F2 and F3 are bound only while the form runs; the ScopedKey objects release them at
            // the end of this block.
            console::ScopedKey f2(kb, console::key::F2, [&] { ENVIARANONIMO(s); });
            console::ScopedKey f3(kb, console::key::F3, [&] { REVISARANONIMO(s); });
            console::BOX(con, 30, 5, 33, 62, attr("bg/b"));
            con.write(31, 7, QStringLiteral("[F2] Efectuar alguna sugerencia o reclamo (anónimo)"),
                      attr("+bg/b"));
            con.write(32, 7,
                      QStringLiteral("[F3] Revisar respuestas a casos enviados anteriormente"),
                      attr("+bg/b"));
            console::BOX(con, 12, 5, 16, 34);
            con.write(15, 7, QStringLiteral("PassWord:"));
            auto notEmpty = [](const QString& name) {
                return [name](console::Form& f) { return !f.text(name).trimmed().isEmpty(); };
            };
            form.text(QStringLiteral("EMPRESA"), 13, 7, QStringLiteral("Empresa :"), QString(),
                      QStringLiteral("999"))
                .at(13, 17)
                .check(notEmpty(QStringLiteral("EMPRESA")));
            form.text(QStringLiteral("USUARIO"), 14, 7, QStringLiteral("Usuario :"), QString())
                .at(14, 17)
                .length(15)
                .check(notEmpty(QStringLiteral("USUARIO")));
            form.blockCursor();
            form.run();
            con.clear(30, 5, 33, 62, attr("n/n"));
        }
        // Escape on the form goes back to the server menu without asking for the password.
        if (form.escaped()) continue;
        // The password is read outside the form, only after company and login have passed their
        // not-empty checks.
        const QString password = console::GETPASS(con, 15, 17, 4, 10, attr("+w/n"), true);

        LoginRequest request;
        request.server = server;
        request.localServer = choice <= 2;
        request.company = form.text(QStringLiteral("EMPRESA")).trimmed();
        request.login = form.text(QStringLiteral("USUARIO"));
        request.password = password;
        // An unknown company is refused before any connection is attempted.
        if (findCompany(s.settings(), request.company))
            con.write(33, 6,
                      QString(QStringLiteral("Conectando con Servidor(") + server +
                              QStringLiteral(")...")),
                      attr("+gr/n"));
        // The result picks the path: Exit ends the program, BackToStart redraws the server menu,
        // and anything else goes on to the main screen.
        const LoginResult result = login(s, request, kBuildStamp);
        if (result == LoginResult::Exit) console::SALIR(con);
        if (result == LoginResult::BackToStart) continue;

        // The main screen.
        con.setColor(u"w/b,+w/r");
        con.clearScreen();
        console::PANTALLA(con, s.user.empresa, QStringLiteral("ORVAN base de datos"),
                          request.login.trimmed());
        s.user.difHoraria = BUSCARDIFHORARIA(s);
        // The address is captured by value, so F3 in the menus reconnects to the server chosen at
        // this login.
        auto reconnect = [&s, server] { startup::reconnect(s, server); };
        bindGlobalKeys(con, s, reconnect);

        MenuContext context;
        // mainMenu hands this position to its first menu.run call; later passes get the previous
        // choice instead.
        context.serverChoice = choice;
        context.reconnect = reconnect;
        context.startColors = processColors;
        mainMenu(con, s, context);
        // There is no further loop: once the main menu returns, runProgram ends.
        return;
    }
}

} // namespace startup
