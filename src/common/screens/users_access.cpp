/*
 * Runs the access menu of one user and the three actions it leads to. accessMenu loops over a
 * light-bar menu and calls changePassword, permissionEditor or picturesWindow. It comes back to
 * the last choice until a value other than 1 to 3 is returned. changePassword reads a masked
 * password in a small box and stores it through setPassword. permissionEditor loads the user's
 * permission lines into a pick list, where section and heading lines can't be picked. There Enter
 * toggles a yes/no permission or opens editWarehouses. Each change is stored first, and the line's
 * fields and text change only when storing succeeds.
 */
#include "common/screens/users_access.h"

#include "common/console/console.h"
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/menu.h"
#include "common/console/pick_list.h"
#include "common/console/primitives.h"
#include "common/screens/users_pictures.h"
#include "common/services/users.h"

#include <vector>

namespace common::users {

using console::attr;
using console::PickList;

void changePassword(console::Console& con, Session& s, const QString& login) {
    QString password;
    {
        // The inner block ends before the message boxes below, so the password box is gone when
        // they show.
        const console::ScopedScreen saved(con, 26, 60, 28, 95);
        const console::Attr box = attr("n/w");
        console::BOX(con, 26, 60, 28, 95, box);
        con.write(27, 61, u"Ingrese nueva password:", box);
        password = console::GETPASS(con, 27, 84, 4, 10, box);
    }
    // An empty result is never passed to setPassword.
    if (password.isEmpty()) {
        s.ui().msgBox(QStringLiteral("Password no valida"));
        return;
    }
    const bool stored = setPassword(s, login, password);
    // Blanks the typed text after the store so the plain password doesn't stay in this string.
    password.fill(u' ');
    // This function shows no message of its own when storing fails.
    if (stored) s.ui().msgBox(QStringLiteral("La password se ha registrado correctamente"));
}

namespace {

const QString kEditorLegend =
    QStringLiteral("[Enter]Selecciona acceso a modificar           [Escape]Salir");

// Edits a warehouse list in a box over the line; true when a new list was stored.
bool editWarehouses(console::Console& con, Session& s, const QString& login, PermissionLine& line,
                    int screenRow) {
    // The box spans three rows centred on the picked line, from screenRow - 1 to screenRow + 1.
    const console::ScopedScreen saved(con, screenRow - 1, 65, screenRow + 1, 99);
    console::MSG(con, QStringLiteral("Ingrese números de bodega separados por una coma      "
                                     "[Enter]Confirmar   [Esc]Salir"));
    console::BOX(con, screenRow - 1, 65, screenRow + 1, 99, attr("+w/n"));
    console::Form form(con);
    form.colors(attr("+w/n"), attr("+w/b"), attr("w/n"));
    const QString field = QStringLiteral("BODEGAS");
    // The box inner columns 66 to 98 are 33 wide, matching the @S33 scroll width. length() caps
    // the typed text at the line's width.
    form.text(field, screenRow, 66, QString(), line.warehouses, QStringLiteral("@S33"))
        .at(screenRow, 66)
        .length(line.width)
        .check([&s, field](console::Form& f) {
            // The comma expression shows the message and then yields false, so the cursor stays in
            // the field.
            return isWarehouseList(f.text(field)) ||
                   (s.ui().msgBox(
                        QStringLiteral("Ingrese sólo números de bodega separados por una coma")),
                    false);
        });
    const bool typed = form.run();
    // Puts back the editor legend that the prompt above replaced.
    console::MSG(con, kEditorLegend);
    // On escape the line and its text stay as they were.
    if (!typed) return false;
    const QString list = form.text(field).trimmed();
    if (!setWarehouses(s, login, line.permission, list)) return false;
    line.warehouses = list;
    // Keeps the description part, kDescriptionWidth + 2 characters, and replaces only the value
    // part.
    line.text = line.text.left(kDescriptionWidth + 2) + warehousesValue(list);
    return true;
}

} // namespace

void permissionEditor(console::Console& con, Session& s, const QString& login,
                      const QString& name) {
    const console::ScopedScreen saved(con);
    // This notice shows while permissionLines loads. If loading fails, the function returns and
    // the saved screen comes back.
    console::BOX(con, 10, 42, 12, 58, attr("+w/r"));
    con.write(11, 44, u"Procesando...", attr("+gr/r"));
    std::vector<PermissionLine> lines;
    if (!permissionLines(s, login, lines)) return;

    const console::Attr box = attr("w/n");
    console::MSG(con, kEditorLegend);
    console::BOX(con, 2, 0, 34, 99, box);
    con.write(3, 1, u"Usuario:", box);
    con.write(3, 11, QString(login.trimmed() + QStringLiteral(" - ") + name.trimmed()),
              attr("+bg/n"));
    console::DISPLINEA(con, 4, 0, 99, box);

    // Rows 5 to 33 fit inside the box drawn on rows 2 to 34.
    PickList list(con, 5, 1, 33, 98);
    list.colors(box, attr("+w/b"), attr("+gr/n"));
    for (const PermissionLine& line : lines) {
        const bool selectable = line.kind != PermissionLine::Kind::Section &&
                                line.kind != PermissionLine::Kind::Heading;
        // Positions are 1-based and appended in the same order as lines, so list entry n is
        // lines[n - 1].
        list.insertLine(list.count() + 1, line.text, selectable);
    }
    list.handler([&](PickList& l, const PickList::Event& e) {
        if (e.mode != PickList::Mode::Key) return PickList::Reply::Continue;
        if (e.key == console::key::Esc) return PickList::Reply::Close;
        // An entry below 1 means no line is highlighted, so there is nothing to edit.
        if (e.key != console::key::Enter || e.entry < 1) return PickList::Reply::Continue;
        PermissionLine& line = lines[std::size_t(e.entry - 1)];
        switch (line.kind) {
        case PermissionLine::Kind::Boolean:
            // The flag and its SI/NO text flip only after setPermission succeeds.
            if (setPermission(s, login, line.permission, !line.granted)) {
                line.granted = !line.granted;
                // The first kValueColumn characters hold the description, and the value text
                // follows them.
                line.text = line.text.left(kValueColumn) +
                            (line.granted ? QStringLiteral("SI") : QStringLiteral("NO"));
            }
            break;
        case PermissionLine::Kind::Warehouses:
            // The result is not used: the line is redrawn from line.text either way, unchanged
            // when nothing was stored.
            editWarehouses(con, s, login, line, l.screenRow());
            break;
        // Sections, headings and any other kind ignore Enter.
        default:
            return PickList::Reply::Continue;
        }
        l.setLine(e.entry, line.text);
        return PickList::Reply::Rebuild;
    });
    list.run(1);
}

void accessMenu(console::Console& con, Session& s, const QString& login, const QString& name) {
    const console::ScopedScreen saved(con, 28, 35, 34, 68);
    const console::Attr box = attr("+w/b");
    console::BOX(con, 28, 35, 34, 68, box);
    const console::LightBarMenu menu =
        console::LightBarMenu::column(29, 36,
                                      {QStringLiteral(" Cambiar password de usuario    "),
                                       QStringLiteral(" Editar permisos de usuario     "),
                                       QStringLiteral(" Editar imagenes de usuario     "),
                                       QStringLiteral("           Salir                ")},
                                      {3}, 35, 68)
            .colors(attr("w/b"), attr("+w/bg"))
            .separatorColor(box);
    // Kept across turns so the bar reopens on the item last chosen.
    int choice = 1;
    for (;;) {
        choice = menu.run(con, choice);
        switch (choice) {
        case 1:
            changePassword(con, s, login);
            break;
        case 2:
            permissionEditor(con, s, login, name);
            break;
        case 3:
            picturesWindow(s, login);
            break;
        // Any other value, including item 4, leaves the menu.
        default:
            return;
        }
    }
}

} // namespace common::users
