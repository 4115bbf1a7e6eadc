#pragma once

#include "common/sql/sql.h"
#include "support/screen_test.h"

namespace labtest {

// A laboratory user who may add, change and configure tests; the tables of the laboratory and
// the items empty.
class LabScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("lab_user");
        for (const char* t : {"usuarios", "nombre_accesos", "ensayos_configuracion",
                              "ensayos_ingresos", "prodvtas", "prodcmp"})
            exec(sql::Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_add_ensayos',1),"
             "('acc_mod_ensayos',1),('acc_cfg_ensayos',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_ensayos, acc_mod_ensayos, "
             "acc_cfg_ensayos) values ('lab_user','Laboratorio',1,1,1,1)");
    }
    QString column(const sql::Sql& q) { return db().run(q).value(1).trimmed(); }
    qint64 count(const sql::Sql& q) { return db().run(q).value(1).toInt(); }
};

} // namespace labtest
