/*
 * Answers permission questions by reading nombre_accesos and usuarios at each call. readGrant
 * checks the name's shape, then fetches the catalogue's l_activo with the user's l_full_accesos
 * and permission column in one left-joined statement. When anything is missing it shows the
 * matching refusal itself, so callers only see a Grant whose checked flag is false.
 * SISTEMA_PERMITE reads the column as yes/no and SISTEMA_PERMITE_BOD as a comma-separated
 * warehouse list, and a full-access user passes both. The two limit functions read a numeric
 * column of the user's row directly.
 */
#include "common/services/permissions.h"

#include "common/sql/statements.h"

#include <QRegularExpression>

namespace common {

using sql::Sql;

namespace {

// Shown when a statement fails for a reason other than a missing or switched-off catalogue row.
const QString kCannotConnect = QStringLiteral("ERROR: No se puede conectar a usuarios");

// The refusals are message boxes, drawn where the user is (the text screen or the open window).
void show(Session& s, const QString& message) {
    s.ui().msgBox(message);
}

// full and value are filled only when checked is true; every refusal returns the defaults.
struct Grant {
    bool checked = false; // the catalogue and the user's row could be read
    bool full = false;
    sql::Value value;
};

// Reads the catalogue row and the user's columns in one statement; on failure works out which
// step failed so that the user sees the right message.
Grant readGrant(Session& s, const QString& permission, const QString& login) {
    Grant g;
    // The name goes into the select as a column identifier, so only text of the permission shape
    // reaches the statement; anything else is reported as a permission that does not exist.
    if (!isPermissionName(permission)) {
        show(s, QStringLiteral("Acceso inexistente - Consulte con el administrador del sistema"));
        return g;
    }
    // The catalogue drives the join: with no usuarios row for the login, a row still comes back,
    // with null user columns. Result values are numbered from 1 in select order.
    sql::Result r =
        s.db().run(Sql("select n.l_activo, u.l_full_accesos, u.")
                   << sql::ident(permission)
                   << " as permiso from nombre_accesos n left join usuarios u on u.usuario="
                   << sql::text(login.trimmed()) << " where n.cod_acceso=" << sql::text(permission)
                   << " limit 1");
    if (r.errorFlag()) {
        // The column may be missing while the catalogue row is missing too: the catalogue speaks
        // first.
        sql::Result catalogue = s.db().run(
            Sql("select l_activo from nombre_accesos where cod_acceso=") << sql::text(permission));
        // A second statement tells the cases apart: no catalogue row means an unknown permission,
        // and a row with l_activo off means switched off for everybody. Anything else, including
        // this statement failing too, is reported as a connection error.
        if (!catalogue.errorFlag() && catalogue.rowCount() == 0)
            show(s,
                 QStringLiteral("Acceso inexistente - Consulte con el administrador del sistema"));
        else if (!catalogue.errorFlag() && !catalogue.value(1).toBool())
            show(s, QStringLiteral("Acceso desactivado para todos los usuarios"));
        else
            show(s, kCannotConnect);
        return g;
    }
    if (r.rowCount() == 0) {
        show(s, QStringLiteral("Acceso inexistente - Consulte con el administrador del sistema"));
        return g;
    }
    // Tested before the user's columns, so a permission switched off in the catalogue refuses even
    // a user with full access.
    if (!r.value(1).toBool()) {
        show(s, QStringLiteral("Acceso desactivado para todos los usuarios"));
        return g;
    }
    g.checked = true;
    g.full = r.value(2).toBool();
    g.value = r.value(3);
    return g;
}

QString who(Session& s, const QString& login) {
    // An empty login means the session's own user; the statements trim whichever login is used.
    return login.isEmpty() ? s.user.codUsuario : login;
}

bool warehouseTest(Session& s, const QString& permission, int warehouse, const QString& login,
                   bool showRefusal) {
    const Grant g = readGrant(s, permission, who(s, login));
    if (!g.checked) return false;
    // Full access passes every warehouse without reading the list.
    const bool allowed = g.full || warehouseListHolds(g.value.toString(), warehouse);
    if (!allowed && showRefusal) show(s, QStringLiteral("Acceso no permitido para esta bodega"));
    return allowed;
}

double limit(Session& s, const char* column, const QString& login) {
    sql::Result r = s.db().run(Sql("select ") << sql::ident(QString::fromLatin1(column))
                                              << " from usuarios where usuario="
                                              << sql::text(who(s, login).trimmed()));
    // On a statement error the message is shown and 1 is returned; a login with no usuarios row
    // gives 0.
    if (r.errorFlag()) {
        s.ui().msgBox(kCannotConnect);
        return 1;
    }
    return r.rowCount() > 0 ? r.value(1).toDouble() : 0.0;
}

} // namespace

bool isPermissionName(const QString& name) {
    // Compiled once on first use and shared by later calls. The name must be acc_ or l_ followed
    // by 1 to 60 lowercase letters, digits or underscores: acc_ver passes, while Acc_ver and
    // acc_ver;x do not.
    static const QRegularExpression pattern(QStringLiteral("^(acc|l)_[a-z0-9_]{1,60}$"));
    return pattern.match(name).hasMatch();
}

bool warehouseListHolds(const QString& list, int warehouse) {
    const QString wanted = QString::number(warehouse);
    // Pieces are compared whole: in "1,3,12", warehouse 1 matches the first piece and not "12".
    // Only the list as a whole is trimmed, so a piece written " 3" does not equal "3".
    const QStringList pieces = list.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return pieces.contains(wanted);
}

bool SISTEMA_PERMITE(Session& s, const QString& permission, const QString& login, bool show) {
    const Grant g = readGrant(s, permission, who(s, login));
    if (!g.checked) return false;
    // Every readGrant refusal has returned before this point, so the plain refusal below is the
    // only message show can silence.
    const bool allowed = g.full || g.value.toBool();
    if (!allowed && show) s.ui().msgBox(QStringLiteral(" - Acceso no permitido - "));
    return allowed;
}

bool SISTEMA_PERMITE_BOD(Session& s, const QString& permission, int warehouse, const QString& login,
                         bool show) {
    return warehouseTest(s, permission, warehouse, login, show);
}

double MAXCRED_OTORGABLE(Session& s, const QString& login) {
    return limit(s, "max_credito_otorgable", login);
}

double MAXNIVEL_OTORGABLE(Session& s, const QString& login) {
    return limit(s, "nivel_condvta_otorgable", login);
}

} // namespace common
