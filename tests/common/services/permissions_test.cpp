/*
 * Checks the permission helpers against a small users table and a permission catalogue built in
 * SetUp, with ana as the session's user. Each call's result is compared together with the message
 * boxes it raised. shown() drains those boxes after every case, so they never carry between cases.
 * Cases cover full access, permissions switched off for everyone, names missing from the catalogue
 * or from usuarios, warehouse lists and grant limits, including when usuarios is absent.
 */
#include "common/services/permissions.h"
#include "support/db_fixture.h"

using namespace common;
using testsupport::DbTest;

namespace {

class Permissions : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("delete from usuarios");
        exec("delete from nombre_accesos");
        // acc_add_insumos is switched off in the catalogue, and acc_sin_columna exists there with
        // no matching usuarios column.
        exec("insert into nombre_accesos (cod_acceso, des_acceso, l_activo) values "
             "('acc_ver_insumos','Ver insumos',1), ('acc_add_insumos','Agregar insumos',0), "
             "('acc_add_ajustes_stk','Ajustes',1), ('acc_sin_columna','Sin columna',1)");
        // jefe has full access yet a 0 in acc_ver_insumos, so allowing him shows that full access
        // overrides the column; -1 is his credit limit.
        exec("insert into usuarios (usuario, l_activo, l_full_accesos, acc_ver_insumos, "
             "max_credito_otorgable) values ('jefe',1,1,0,-1), ('ana',1,0,1,5000)");
        session->user.codUsuario = QStringLiteral("ana");
    }
    QStringList shown() {
        // msgBox texts come before stopBox texts, whatever order they appeared in.
        QStringList out = ui.texts(QStringLiteral("msgBox")) + ui.texts(QStringLiteral("stopBox"));
        ui.clear();
        return out;
    }
};

TEST_F(Permissions, YesNoPermissionsFailClosed) {
    struct Case {
        const char* permission;
        const char* login;
        bool show;
        bool allowed;
        const char* message;
    } cases[] = {
        {"acc_ver_insumos", "ana", true, true, nullptr},
        {"acc_ver_insumos", "jefe", true, true, nullptr},
        // Switched off for everybody, full access included.
        {"acc_add_insumos", "jefe", true, false, "Acceso desactivado para todos los usuarios"},
        // Missing from the catalogue: said even when the caller asked for silence.
        {"acc_nada", "jefe", false, false,
         "Acceso inexistente - Consulte con el administrador del sistema"},
        {"acc_add_ajustes_stk", "nadie", true, false, " - Acceso no permitido - "},
        {"acc_add_ajustes_stk", "nadie", false, false, nullptr},
        // In the catalogue but not a column of usuarios.
        {"acc_sin_columna", "ana", false, false, "ERROR: No se puede conectar a usuarios"},
        // Text that tries to change the statement is only a name that does not exist.
        {"acc_ver_insumos from usuarios; --", "ana", true, false,
         "Acceso inexistente - Consulte con el administrador del sistema"},
        {"acc_ver_insumos", "x' or '1'='1", true, false, " - Acceso no permitido - "},
    };
    // A missing user (nadie) is denied and only gets a message when show is set, while a missing
    // permission is reported even when silence was asked for. Quoted or appended SQL text simply
    // names nothing that exists.
    for (const Case& c : cases) {
        EXPECT_EQ(SISTEMA_PERMITE(*session, QString::fromLatin1(c.permission),
                                  QString::fromLatin1(c.login), c.show),
                  c.allowed)
            << c.permission << " / " << c.login;
        const QStringList expected =
            c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(shown(), expected) << c.permission << " / " << c.login;
    }
    // The session's user is the default login.
    EXPECT_TRUE(SISTEMA_PERMITE(*session, QStringLiteral("acc_ver_insumos")));
}

TEST_F(Permissions, WarehouseLists) {
    struct Case {
        const char* list; // nullptr: no value
        bool allowed;
    } cases[] = {{"1,3,12", true}, {"  1,3,12  ", true}, {"13,31", false}, {"", false},
                 {nullptr, false}, {"1, 3", false},      {",,3,", true}};
    // Warehouse 3 must be a whole comma-separated item, so "13,31" fails. Empty items, as in
    // ",,3,", are skipped. Outer spaces are trimmed, but "1, 3" fails, so spaces inside are not.
    // NULL and empty both deny.
    for (const Case& c : cases) {
        if (c.list)
            exec(sql::Sql("update usuarios set acc_add_ajustes_stk=")
                 << sql::text(QString::fromLatin1(c.list)) << " where usuario='ana'");
        else
            exec("update usuarios set acc_add_ajustes_stk=null where usuario='ana'");
        EXPECT_EQ(SISTEMA_PERMITE_BOD(*session, QStringLiteral("acc_add_ajustes_stk"), 3),
                  c.allowed)
            << (c.list ? c.list : "NULL");
        EXPECT_EQ(shown(),
                  c.allowed ? QStringList{}
                            : QStringList{QStringLiteral("Acceso no permitido para esta bodega")});
    }
    // Full access allows any warehouse; a permission switched off for everyone is denied with that
    // message rather than the warehouse one.
    EXPECT_TRUE(SISTEMA_PERMITE_BOD(*session, QStringLiteral("acc_add_ajustes_stk"), 99,
                                    QStringLiteral("jefe")));
    EXPECT_FALSE(SISTEMA_PERMITE_BOD(*session, QStringLiteral("acc_add_insumos"), 1));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Acceso desactivado para todos los usuarios")});
}

TEST_F(Permissions, GrantLimits) {
    EXPECT_EQ(MAXCRED_OTORGABLE(*session), 5000);
    EXPECT_EQ(MAXCRED_OTORGABLE(*session, QStringLiteral("jefe")), -1);
    EXPECT_EQ(MAXNIVEL_OTORGABLE(*session, QStringLiteral("nadie")), 0);
    // With usuarios renamed away, the level falls back to 1 and one connection error is shown; the
    // earlier calls showed nothing.
    exec("rename table usuarios to usuarios_away");
    EXPECT_EQ(MAXNIVEL_OTORGABLE(*session), 1);
    exec("rename table usuarios_away to usuarios");
    EXPECT_EQ(shown(), QStringList{QStringLiteral("ERROR: No se puede conectar a usuarios")});
}

} // namespace
