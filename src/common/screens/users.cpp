/*
 * Opens the user administration screen and runs a search list over the user catalogue.
 * ORVAN_USUARIOS first checks the admin permission or asks for the supervisor password, then draws
 * the frame and calls runSearchList with the settings from listParams. Those settings bind keys to
 * handlers: Insert opens the new-user form, modify asks the supervisor password and opens the
 * extended form, Enter opens the plain form, and F4 opens the access menu. A handler that gets a
 * saved row back writes it into the list through rowValues. The handlers capture the console and
 * session by reference, which holds because runSearchList returns before ORVAN_USUARIOS does.
 */
#include "common/screens/users.h"

#include "common/console/codepage.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/screens/search_list.h"
#include "common/screens/users_access.h"
#include "common/screens/users_forms.h"
#include "common/services/permission_names.h"
#include "common/services/permissions.h"
#include "common/services/users.h"

namespace common {

using console::attr;
using users::UserRow;

namespace {

// These are the list field names declared in listParams, and rowValues uses them as keys, so both
// must stay spelled the same.
const QString kLogin = QStringLiteral("USUARIO");
const QString kName = QStringLiteral("NOMBRE");
const QString kMail = QStringLiteral("MAIL");
const QString kActive = QStringLiteral("L_ACTIVO");

// Logins whose plain form asks the supervisor password first.
bool isProtectedLogin(const QString& login) {
    // Trimming lets a login padded with trailing spaces still match.
    const QString l = login.trimmed();
    return l == QLatin1String("usr_delta") || l == QLatin1String("usr_alfa");
}

// Gives all four columns, so an appended or replaced list row shows what the form just saved.
std::vector<core::WorkTable::Assignment> rowValues(const UserRow& row) {
    return {{kLogin, row.login}, {kName, row.name}, {kMail, row.mail}, {kActive, row.active}};
}

void drawBackground(console::Console& con) {
    con.beginUpdate();
    con.clear(2, 0, 35, 99, attr("+g/b"));
    con.write(2, 34, u"Usuarios de Sistemas", attr("+w/b"));
    // One rule as wide as the console, drawn on rows 3 and 33 so it frames the list rows 4 to 32.
    const QString line(con.cols(), QChar(console::glyph::Horizontal));
    con.write(3, 0, line, attr("+g/b"));
    con.write(33, 0, line, attr("+g/b"));
    con.endUpdate();
}

SearchListParams listParams(console::Console& con, Session& s) {
    using Field = SearchListParams::Field;
    using Record = SearchListParams::Record;
    SearchListParams p(users::userCatalogue());
    p.name = QStringLiteral("USUARIOS");
    p.fields = {{Field::character(kLogin, 15), QStringLiteral("usuario")},
                {Field::character(kName, 40), QStringLiteral("nombre")},
                {Field::character(kMail, 50), QStringLiteral("mail")},
                {Field::logical(kActive), QStringLiteral("l_activo")}};
    p.nameField = kName;
    p.codeField = kLogin;
    p.colors = QStringLiteral("+g/b,+w/bg,,,w/b");
    p.frame = std::nullopt;
    // Rows 4 to 32 lie between the two rules drawn by drawBackground.
    p.list = {4, 0, 32, 99};
    p.columns = {{QStringLiteral("Usuario         Nombre                                   Mail"
                                 "                                 Activo"),
                  100, [](const Record& r) -> QString {
                      // The widths add up to the 100-column header: 15 + 1 + 40 + 1 + 40 + 1 + 2 =
                      // 100. A 50-character mail shows only its first 40.
                      return r.padded(kLogin) + u' ' + r.padded(kName) + u' ' +
                             r.text(kMail).left(40).leftJustified(40) + u' ' +
                             (r.logical(kActive) ? QStringLiteral("SI") : QStringLiteral("NO"));
                  }}};
    p.listColors = QStringLiteral("w/b,+w/bg");
    // The search line sits on row 34, below the bottom rule on row 33, and the key legend is on
    // row 35.
    p.searchLine.row = 34;
    p.searchLine.col = 30;
    p.searchLine.markRow = 33;
    p.searchLine.countCol = 55;
    p.searchLine.filterCol = 80;
    p.searchLine.box = std::nullopt;
    p.searchLine.boxColor = QStringLiteral("+g/b");
    p.searchLine.searchedColor = QStringLiteral("+w/b");
    p.searchLine.typingColor = QStringLiteral("+g/b");
    p.legends = {{35,
                  QStringLiteral("[F4]Accesos   [F8]Filtro   [Enter]Buscar/Modificar   "
                                 "[INS]Agregar   [Control+Enter]Otros accesos"),
                  0, 100}};
    p.legendColor = QStringLiteral("w/b");
    p.legendHighlight = QStringLiteral("+gr/r");

    // An empty login puts userForm in adding mode. The row is appended only when the form returns
    // a saved user.
    p.onAdd = [&con, &s](SearchList& list) {
        if (const auto row = users::userForm(con, s, QString())) list.appendRow(rowValues(*row));
    };
    p.onModify = [&con, &s](SearchList& list, const Record& r) {
        // This path always asks the supervisor password, whatever the login.
        if (!console::PASSROOT(con, s)) return;
        if (const auto row = users::extendedUserForm(con, s, r.text(kLogin)))
            list.replaceCurrent(rowValues(*row));
    };
    // Enter modifies the highlighted user unless a new search text waits to be searched.
    p.keys[console::key::Enter] = [&con, &s](SearchList& list, const Record& r) {
        // Returning false lets the search list handle Enter as a search. For example, typing "ana"
        // after an empty last search runs the search; pressing Enter again with "ana" unchanged
        // opens the form.
        if (!list.searchText().isEmpty() && list.searchText() != list.lastSearch()) return false;
        // With nothing listed, Enter is used up with no effect.
        if (list.isEmpty()) return true;
        const QString login = r.text(kLogin);
        // A wrong or cancelled supervisor password still uses up the key, and no form opens.
        if (isProtectedLogin(login) && !console::PASSROOT(con, s)) return true;
        if (const auto row = users::userForm(con, s, login)) list.replaceCurrent(rowValues(*row));
        return true;
    };
    p.keys[console::key::F4] = [&con, &s](SearchList& list, const Record& r) {
        if (!list.isEmpty()) users::accessMenu(con, s, r.text(kLogin), r.text(kName));
        return true;
    };
    return p;
}

} // namespace

void ORVAN_USUARIOS(console::Console& con, Session& s) {
    // Without the permission, the user may choose to type the supervisor password; declining or
    // failing it leaves at once.
    if (!SISTEMA_PERMITE(s, perm::acc_admin_usuarios)) {
        if (!s.ui().confirm(QStringLiteral("Desea ingresar password de administrador"))) return;
        if (!console::PASSROOT(con, s)) return;
    }
    // Held until the function returns, which is after the search list has ended.
    const console::ScopedScreen saved(con);
    drawBackground(con);
    runSearchList(con, s, listParams(con, s));
}

} // namespace common
