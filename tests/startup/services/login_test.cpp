/*
 * Tests the login, the company lookup and the server time difference against the scratch company,
 * whose users table SetUp refills with one user for each refusal path. Each attempt clears the
 * recorded boxes and sends a request for the local test server with the same program version that
 * SetUp stores. The test then checks the result, the boxes, and the session's user and connection.
 * Access rows are counted through a separate connection, so the count does not depend on what a
 * login leaves open.
 */
#include "startup/services/companies.h"
#include "startup/services/login.h"
#include "support/db_fixture.h"

using namespace startup;
using sql::Sql;

namespace {

// Logins against the scratch company, listed in the session's settings as an installation's
// company.
class Login : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->settings().companies.push_back({company().code, company().schema, company().name});
        exec("delete from usuarios");
        exec("delete from paramet");
        // One row of column defaults, so that later updates of the version and the time difference
        // have a row to change.
        exec("insert into paramet () values ()");
        // The last user's digest is made by the server from the password converted to latin1; the
        // login with ñ checks this.
        exec(Sql("insert into usuarios (usuario, password_md5, l_activo, "
                 "acc_sistema_orvan) values ('lt_ok', md5('clave1'), 1, 1), "
                 "('lt_inactivo', md5('clave1'), 0, 1), ('lt_noorvan', md5('clave1'), 1, 0), "
                 "('usr_alfa', md5('clave1'), 1, 1), ('usr', md5('clave1'), 1, 1), "
                 "('lt_enie', md5(convert('pañol' using latin1)), 1, 1)"));
        // This equals the version that attempt passes, so the version check passes unless a test
        // changes it.
        setVersion(QStringLiteral("0706230906"));
        session->settings().masterPassword = QStringLiteral("87654321");
    }
    static const testsupport::ScratchCompany& company() { return testsupport::scratchCompany(); }
    void setVersion(const QString& v) {
        exec(Sql("update paramet set version_sistema_orvan=") << sql::text(v));
    }
    // company nullptr: the scratch company.
    LoginResult attempt(const char* company, const char* login, const char* password) {
        ui.clear();
        LoginRequest r;
        r.server = testsupport::testSettings().serverLocal;
        r.localServer = true;
        r.company = company ? QString::fromLatin1(company) : testsupport::scratchCompany().code;
        r.login = QString::fromUtf8(login);
        r.password = QString::fromUtf8(password);
        return startup::login(*session, r, QStringLiteral("0706230906"));
    }
    // Counts on a new connection, which stays open even after a refusal leaves the session with
    // none.
    qint64 accessRows(const char* login) {
        auto c = newConnection();
        return c
            ->run(Sql("select count(*) from accesos where usuario=")
                  << sql::text(QString::fromLatin1(login)))
            .value(1)
            .toInt();
    }
};

// An installation's company whose code the program already has is found with the program's schema.
// One with a new code is found too, and the directory lists it last.
TEST(Companies, TheInstallationsOwnFollowTheProgramsAndNeverReplaceThem) {
    core::Settings settings;
    settings.companies = {
        {QStringLiteral("999"), QStringLiteral("otra"), QStringLiteral("Otra")},
        {QStringLiteral("998"), QStringLiteral("nueva"), QStringLiteral("Nueva")}};
    struct Case {
        const char* code;
        const char* schema; // nullptr: no company
    } cases[] = {
        {"999", "test"}, {"998", "nueva"}, {"007", "calmar"}, {"98", nullptr}, {"997", nullptr}};
    for (const Case& c : cases) {
        const auto company = findCompany(settings, QString::fromLatin1(c.code));
        ASSERT_EQ(company.has_value(), c.schema != nullptr) << c.code;
        if (company) {
            EXPECT_EQ(company->schema, QString::fromLatin1(c.schema)) << c.code;
        }
    }
    const std::vector<Company> all = companyDirectory(settings);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.back().name, QStringLiteral("Nueva"));
}

// Each refusal returns to the start with exactly one message box, no open database and no user
// set. A login made of a quote and a comment mark is refused as an unknown user, even when the
// master password is given.
TEST_F(Login, RefusalsReturnToTheStartWithNoConnection) {
    struct Case {
        const char* company; // nullptr: the scratch company
        const char* login;
        const char* password;
        const char* kind;
        const char* message;
    } cases[] = {
        {"7", "lt_ok", "clave1", "msgBox",
         "ADVERTENCIA: No existe base de datos para empresa ingresada"},
        {nullptr, "lt_ok", "clave2", "msgBox", "Usuario y/o password incorrecto"},
        {nullptr, "lt_ok", "", "msgBox", "Usuario y/o password incorrecto"},
        {nullptr, "' or 1 #", "x", "msgBox", "Usuario y/o password incorrecto"},
        {nullptr, "' or 1 #", "87654321", "msgBox", "Usuario y/o password incorrecto"},
        {nullptr, "lt_inactivo", "clave1", "msgBox", "ERROR: Usuario no activo en el sistema"},
        {nullptr, "lt_noorvan", "clave1", "msgBox",
         "ERROR: Usuario no autorizado para ingresar al sistema"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attempt(c.company, c.login, c.password), LoginResult::BackToStart) << c.login;
        EXPECT_EQ(ui.texts(QString::fromLatin1(c.kind)), QStringList{QString::fromUtf8(c.message)})
            << c.login;
        EXPECT_FALSE(db().isOpen()) << c.login;
        EXPECT_TRUE(session->user.codUsuario.isEmpty());
    }
}

// The fixed clock sets the access time. The acceso column reads day/month/two-digit year, two
// spaces, then hours and minutes. Result columns are numbered from 1.
TEST_F(Login, AGoodLoginFillsTheContextAndLogsTheAccess) {
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(8, 7)));
    const qint64 before = accessRows("lt_ok");
    // Blanks around the login and upper case in it still match the stored lower-case user.
    EXPECT_EQ(attempt(nullptr, "  LT_OK ", "clave1"), LoginResult::LoggedIn)
        << ui.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(session->user.codUsuario, QStringLiteral("lt_ok"));
    EXPECT_EQ(session->user.codEmpresa, company().code);
    EXPECT_EQ(session->user.empresa, company().name);
    EXPECT_EQ(session->user.bdEmpresa, company().schema);
    EXPECT_EQ(db().schema(), company().schema);
    EXPECT_EQ(accessRows("lt_ok"), before + 1);
    sql::Result last = db().run("select acceso, accion from accesos where usuario='lt_ok' "
                                "order by horario desc limit 1");
    EXPECT_EQ(last.value(1).trimmed(), QStringLiteral("05/03/26  08:07"));
    EXPECT_EQ(last.value(2).trimmed(), QStringLiteral("Ingreso sistema ORVAN"));
    // Passwords with ñ match digests made by the server from Windows-1252 text.
    EXPECT_EQ(attempt(nullptr, "lt_enie", "pañol"), LoginResult::LoggedIn);
}

// With the master password, a stale stored version does not stop the login; it shows one info box
// and writes no access row.
TEST_F(Login, TheMasterPasswordSkipsVersionAndAccessLog) {
    setVersion(QStringLiteral("0101010101"));
    const qint64 before = accessRows("lt_ok");
    EXPECT_EQ(attempt(nullptr, "lt_ok", "87654321"), LoginResult::LoggedIn);
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Control de versión desactivada para esta password")});
    EXPECT_EQ(accessRows("lt_ok"), before);
    // No master password configured: the same text is just a wrong password.
    session->settings().masterPassword.clear();
    EXPECT_EQ(attempt(nullptr, "lt_ok", "87654321"), LoginResult::BackToStart);
}

// A stored version one digit shorter than the program's exits with no question, while one that
// extends it by a letter passes. On a different version only usr_alfa is asked to confirm:
// answering no logs in and answering yes exits. Every exit shows the new-version message.
TEST_F(Login, VersionCheck) {
    struct Case {
        const char* stored;
        const char* login;
        std::deque<bool> answers;
        LoginResult result;
        bool asked;
    } cases[] = {
        {"0706230906", "lt_ok", {}, LoginResult::LoggedIn, false},
        {"0706230906b", "lt_ok", {}, LoginResult::LoggedIn, false},
        {"070623090", "lt_ok", {}, LoginResult::Exit, false},
        {"0101010101", "usr_alfa", {false}, LoginResult::LoggedIn, true},
        {"0101010101", "usr_alfa", {true}, LoginResult::Exit, true},
        // Only the supervisor login itself may go on, not a part of it.
        {"0101010101", "usr", {false}, LoginResult::Exit, false},
    };
    for (const Case& c : cases) {
        setVersion(QString::fromLatin1(c.stored));
        ui.answers = c.answers;
        EXPECT_EQ(attempt(nullptr, c.login, "clave1"), c.result) << c.stored << " " << c.login;
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")).size(), c.asked ? 1 : 0);
        EXPECT_EQ(
            ui.texts(QStringLiteral("msgBox"))
                .contains(QStringLiteral(
                    "Existe una nueva versión de este sistema - debe actualizarla para continuar")),
            c.result == LoginResult::Exit);
        // Each case starts on a fresh session connection, whatever the previous attempt left.
        session->setConnection(newConnection());
    }
}

// Hours are shown as two digits with zero minutes and seconds; a negative hour gets no zero
// padding. With paramet missing, the result is all zeros and one message box is shown.
TEST_F(Login, TimeDifference) {
    struct Case {
        int hours;
        const char* text;
    } cases[] = {{5, "05:00:00"}, {-3, "-3:00:00"}, {0, "00:00:00"}, {12, "12:00:00"}};
    for (const Case& c : cases) {
        exec(Sql("update paramet set dif_horaria_servidor=") << c.hours);
        EXPECT_EQ(BUSCARDIFHORARIA(*session), QString::fromLatin1(c.text));
    }
    db().run("rename table paramet to paramet_away");
    EXPECT_EQ(BUSCARDIFHORARIA(*session), QStringLiteral("00:00:00"));
    // The table is restored before the expectation, so it is back under its own name whatever the
    // expectation finds.
    db().run("rename table paramet_away to paramet");
    EXPECT_EQ(
        ui.texts(QStringLiteral("msgBox")),
        QStringList{QStringLiteral("No se puede determinar diferencia horaria con servidor")});
}

} // namespace

#include "common/services/companions.h"

namespace {} // namespace
