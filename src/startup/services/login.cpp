/*
 * Signs a user in step by step on the session: company lookup, connection, schema, user row,
 * version check and access log. Each refusal is shown on the session's UI, and every return to the
 * start screen drops the connection. reconnect, lastAccesses and BUSCARDIFHORARIA then work on the
 * connection and user context a successful login leaves in the session.
 */
#include "startup/services/login.h"

#include "common/sql/statements.h"
#include "startup/services/companies.h"

namespace startup {

using sql::Sql;

namespace {

// Shows the message first, then drops the connection and sends the user back to the start screen.
LoginResult refuse(common::Session& s, const QString& message) {
    s.ui().msgBox(message);
    s.setConnection(nullptr);
    return LoginResult::BackToStart;
}

// A prefix test: a stored version "A1.2 x" matches the stamp "A1.2".
bool versionMatches(const QString& stored, const QString& buildStamp) {
    return stored.startsWith(buildStamp);
}

} // namespace

LoginResult login(common::Session& s, const LoginRequest& request, const QString& buildStamp) {
    s.setConnection(nullptr); // every attempt starts from a new connection
    const auto company = findCompany(s.settings(), request.company);
    if (!company) {
        s.ui().msgBox(
            QStringLiteral("ADVERTENCIA: No existe base de datos para empresa ingresada"));
        return LoginResult::BackToStart;
    }
    // The schema is kept on the user before the connection opens, and reconnect reuses it.
    s.user.bdEmpresa = company->schema;
    s.user.esConexLocal = request.localServer;

    // The progress box closes before the result is checked, so a failure message never sits behind
    // it.
    s.ui().progressOpen(QStringLiteral("Sistemas"), QStringLiteral("Conectando con servidor..."));
    s.setConnection(sql::connectTo(s.settings(), request.server));
    s.ui().progressClose();
    sql::Connection& db = s.db();
    if (!db.isOpen()) {
        s.ui().msgBox(QStringLiteral("No se puede conectar con servidor"));
        s.ui().textViewer(QStringLiteral("ERROR==>") + db.errorText());
        s.setConnection(nullptr);
        return LoginResult::BackToStart;
    }
    if (!db.selectSchema(company->schema)) {
        s.ui().alert(QStringLiteral("ERROR;No se puede conectar con; base de datos ") +
                     company->schema);
        s.setConnection(nullptr);
        return LoginResult::BackToStart;
    }

    const QString master = s.settings().masterPassword;
    // An empty master password in the settings never matches, so master login is off unless one is
    // set; with it, the user row is accepted without its digest and the version check below is
    // skipped.
    const bool withMaster = !master.isEmpty() && request.password == master;
    const QString login = request.login.trimmed();
    // Columns are read from value(1) on, so value(1) is l_activo and value(2) is
    // acc_sistema_orvan.
    Sql q("select l_activo, acc_sistema_orvan from usuarios where usuario=");
    q << sql::text(login);
    if (!withMaster) q << " and password_md5=" << sql::text(passwordDigest(request.password));
    sql::Result user = db.run(q << " limit 1");
    if (user.errorFlag()) return refuse(s, QStringLiteral("Error al validar usuario"));
    // A wrong login and a wrong password give the same message, since the digest is part of the
    // query.
    if (user.rowCount() == 0) return refuse(s, QStringLiteral("Usuario y/o password incorrecto"));
    if (!user.value(1).toBool())
        return refuse(s, QStringLiteral("ERROR: Usuario no activo en el sistema"));
    if (!user.value(2).toBool())
        return refuse(s, QStringLiteral("ERROR: Usuario no autorizado para ingresar al sistema"));

    // The login is stored lower-cased, and the supervisor check below compares that form; the
    // company code is kept as typed.
    s.user.codUsuario = login.toLower();
    s.user.codEmpresa = request.company;
    s.user.empresa = company->name.trimmed();

    if (withMaster) {
        s.ui().infoBox(QStringLiteral("Control de versión desactivada para esta password"));
        return LoginResult::LoggedIn;
    }

    // Unlike the refusals above, a failure from here on ends the program instead of returning to
    // the start screen.
    sql::Result version = db.run("select version_sistema_orvan from paramet limit 1");
    if (version.errorFlag()) {
        s.ui().textViewer(QStringLiteral("ERROR==>") + db.errorText());
        return LoginResult::Exit;
    }
    if (!versionMatches(version.value(1).toString(), buildStamp)) {
        const bool supervisor = s.user.codUsuario == kSupervisorLogin;
        // Anyone but the supervisor must leave; the supervisor is asked, and answering no carries
        // on with the mismatched program.
        if (!supervisor || s.ui().confirm(QStringLiteral("SISTEMA MODIFICADO - Desea salir"))) {
            s.ui().msgBox(QStringLiteral(
                "Existe una nueva versión de este sistema - debe actualizarla para continuar"));
            return LoginResult::Exit;
        }
    }

    const QDateTime now = s.clock().now();
    // dd/MM/yy, two spaces, then hh:mm, taken from the session's clock.
    const QString stamp = now.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("  ") +
                          now.toString(QStringLiteral("hh:mm"));
    if (db.run(Sql("insert into accesos set usuario=")
               << sql::text(s.user.codUsuario) << ", acceso=" << sql::text(stamp)
               << ", accion='Ingreso sistema ORVAN'")
            .errorFlag()) {
        s.ui().msgBox(QStringLiteral("Error al registrar su ingreso - reintente nuevamente"));
        return LoginResult::Exit;
    }
    return LoginResult::LoggedIn;
}

bool reconnect(common::Session& s, const QString& server) {
    return sql::RECONECTAR(s, server, s.user.bdEmpresa);
}

std::vector<Access> lastAccesses(common::Session& s) {
    sql::Result r =
        s.db().run(Sql("select horario, accion from calmar.accesos where usuario=")
                   << sql::text(s.user.codUsuario) << " order by horario desc limit 15");
    std::vector<Access> accesses;
    // A failed query gives an empty list, with no message.
    for (; !r.errorFlag() && !r.end(); r.skip())
        accesses.push_back({QDateTime::fromString(r.value(1).toString().left(19),
                                                  QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            r.value(2).trimmed()});
    return accesses;
}

QString BUSCARDIFHORARIA(common::Session& s) {
    sql::Result r = s.db().run("select dif_horaria_servidor from paramet limit 1");
    if (r.errorFlag()) {
        s.ui().msgBox(QStringLiteral("No se puede determinar diferencia horaria con servidor"));
        return QStringLiteral("00:00:00");
    }
    // Example: 5 gives "05:00:00", 12 gives "12:00:00" and -3 gives "-3:00:00", since negatives
    // are not padded.
    const qint64 hours = r.value(1).toInt();
    const QString h = hours < 0 ? QString::number(hours)
                                : QString::number(hours).rightJustified(2, QLatin1Char('0'));
    return h + QStringLiteral(":00:00");
}

} // namespace startup
