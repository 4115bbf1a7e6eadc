#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The statements of the users screen: the list, the user forms, the permission editor's lines,
// the updates of one permission or of the password, and the pictures. Messages go to the
// session's UI.
namespace common::users {

// The users list: every user at first; searches look at the name only, the whole text as one
// piece.
Catalogue userCatalogue();

// What the user forms read before they open: the user's row (empty when adding) and the widths
// of the text columns.
struct UserSheet {
    sql::Record row;
    int loginWidth = 15;
    int nameWidth = 40;
    int mailWidth = 50;
    int passmailWidth = 30;
};
// The row of a login, or for an empty login only the widths. Nothing after "Error:" + the
// server's text, or "Error en base de datos..." when the login has no row.
std::optional<UserSheet> readUser(Session& s, const QString& login);

// What both forms write of a user. The mail password is written only when one was typed for a
// mail address; a new user gets it as typed (empty when none was).
struct UserIdentity {
    QString login;
    QString name;
    QString mail;
    QString typedMailPassword;
};
// The plain form's save: adds the user or changes the existing one. "Error:;" + the server's
// text on failure.
bool saveUser(Session& s, const UserIdentity& user, const QString& purchasingRole, bool active,
              bool adding);

// The yes/no columns and the limits of the extended form, in the order they are written.
const std::vector<const char*>& extendedFlagColumns();
const std::vector<const char*>& extendedLimitColumns();
// The extended form's save of an existing user; every column of the two lists above is written
// (a missing value as no, or 0). "Error:;" + the server's text on failure.
bool saveExtendedUser(Session& s, const UserIdentity& user, const QHash<QString, bool>& flags,
                      const QHash<QString, qint64>& limits);

// The stored pictures of a user (base64 text; empty when none). Nothing when they could not be
// read.
struct UserPictures {
    QString photo;
    QString signature;
};
std::optional<UserPictures> readPictures(Session& s, const QString& login);
// Stores a picture (base64 text) in one of the picture columns, silently; false when it failed.
bool storePicture(Session& s, const QString& login, const QString& column, const QString& base64);
// The largest picture, in bytes of its file, that storePicture can store for the user in the
// column: as much as one statement to the server and the column hold of its base64 text. 0 when
// the server's limit could not be asked.
qint64 largestPicture(Session& s, const QString& login, const QString& column);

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
