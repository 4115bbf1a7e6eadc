#pragma once

#include "common/sql/session.h"

#include <QString>
#include <QStringList>
#include <vector>

// The statements of the users screen: the list, the permission editor's lines and the updates
// of one permission or of the password. Messages go to the session's UI.
namespace common::users {

// A heading of the permission editor and the permissions under it, in the editor's order.
struct PermissionSection {
    QString heading;
    QStringList permissions;
};
const std::vector<PermissionSection>& permissionSections();

// One line of the permission editor.
struct PermissionLine {
    enum class Kind {
        Section,    // "-" before a section
        Heading,    // "==> " + section
        Boolean,    // a yes/no permission: toggled
        Warehouses, // a list of warehouse numbers: edited as text
        Missing,    // no column of that name, or the value could not be read
    };
    Kind kind = Kind::Section;
    QString permission;
    QString text; // as shown
    QString warehouses;
    int width = 100; // characters a warehouse list may take
    bool granted = false;
};
// The width of the description, the marker and "Acceso :" before "SI" or "NO".
inline constexpr int kDescriptionWidth = 55;
inline constexpr int kValueColumn = 65;

// The editor's lines for a login: the descriptions in one statement, the user's row in another.
// False (after "Error:" + the server's text, or "Error en base de datos..." when the login has
// no row) when the user's row cannot be read.
bool permissionLines(Session& s, const QString& login, std::vector<PermissionLine>& lines);
// The value part of a line ("Acceso :SI", "Bodegas:1,3") after the description.
QString permissionLineText(const QString& description, const QString& value);
QString booleanValue(bool granted);
QString warehousesValue(const QString& list);

// Sets one permission of a login. The name must have the shape of a permission column; a failed
// update shows the error, the statement and "ERROR: No se pudo actualizar permiso".
bool setPermission(Session& s, const QString& login, const QString& permission, bool granted);
bool setWarehouses(Session& s, const QString& login, const QString& permission,
                   const QString& list);
// Whether a warehouse list holds only warehouse numbers, commas and blanks.
bool isWarehouseList(const QString& list);

// Stores the digest of a new login password; "Error:;" + the server's text on failure.
bool setPassword(Session& s, const QString& login, const QString& password);

} // namespace common::users
