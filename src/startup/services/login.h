#pragma once

#include "common/services/password_digest.h"
#include "common/sql/session.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace startup {

// The supervisor login that may go on with a program whose version does not match.
inline const QString kSupervisorLogin = QStringLiteral("usr_alfa");

enum class LoginResult {
    LoggedIn,    // the user context is filled and the session is connected
    BackToStart, // a refusal was shown; the start screen comes again
    Exit,        // the program must end (version, access log)
};

struct LoginRequest {
    QString server; // address of the chosen server
    bool localServer = false;
    QString company;  // three digits as typed
    QString login;    // as typed
    QString password; // as typed (may be empty)
};

// Connects, selects the company schema, validates the user, checks the program's version,
// writes the access log and fills the user context. Every refusal is shown on the session's UI.
// A failed login leaves no connection open.
LoginResult login(common::Session& s, const LoginRequest& request, const QString& buildStamp);

// MD5 hex digest of a password as stored in usuarios.password_md5.
using common::passwordDigest;

// Opens a new connection to the server of the login for the company's schema, in place of the
// session's (F3 and Alt+F12 of the main screen). False after the failure was shown.
bool reconnect(common::Session& s, const QString& server);

// One of the user's accesses (every company's are kept in one place).
struct Access {
    QDateTime when;
    QString action;
};
// The user's last 15 accesses, newest first; none when they cannot be read.
std::vector<Access> lastAccesses(common::Session& s);

// "05:00:00" from paramet.dif_horaria_servidor; "00:00:00" after a message when unreadable.
QString BUSCARDIFHORARIA(common::Session& s);

} // namespace startup
