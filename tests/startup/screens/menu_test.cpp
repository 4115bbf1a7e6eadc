#include "common/console/keys.h"
#include "common/console/window_hot_keys.h"
#include "common/screens/screen_registry.h"
#include "startup/screens/main_menu.h"
#include "support/screen_test.h"

#include <QApplication>

using console::attr;
using sql::Sql;

namespace {

// The main menu of a user of the scratch company, driven by key scripts.
class MainMenu : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        exec("delete from usuarios");
        exec("delete from nombre_accesos");
        exec("delete from paramet");
        exec("insert into paramet (clave_maestra) values ('clave99')");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_formulas',1), "
             "('acc_ver_tablas_codificacion',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_sistema_orvan) values "
             "('mt_user','Usuario de menú',1,1)");
        session->user.codUsuario = QStringLiteral("mt_user");
        screens.addMenu(
            QStringLiteral("ORVAN_USUARIOS"),
            [this](console::Console&, common::Session&) { opened << QStringLiteral("usuarios"); });
        screens.addMenu(
            QStringLiteral("ORVAN_FORMULAS"),
            [this](console::Console&, common::Session&) { opened << QStringLiteral("formulas"); });
        session->setScreens(&screens);
    }
    // The access log the menu reads is a demo company's: a test's rows there live only in a
    // transaction of the session's connection, rolled back at the end.
    void TearDown() override { exec("rollback"); }
    void run(int serverChoice = 2) {
        startup::MenuContext context;
        context.serverChoice = serverChoice;
        startup::mainMenu(con, *session, context);
    }
    // The entry highlighted, by its row's colour.
    QString highlighted() {
        for (int r = 3; r <= 34; ++r)
            if (con.attrAt(r, 2) == attr("+w/g")) return con.text(r, 2, 17).trimmed();
        return QString();
    }

    common::ScreenRegistry screens;
    QStringList opened;
};

TEST_F(MainMenu, StartsOnTheServerChoiceAndLeavesOnlyAfterYes) {
    exec("start transaction");
    exec("insert into calmar.accesos (usuario, acceso, accion, horario) values "
         "('mt_user','','Ingreso sistema ORVAN','2026-03-04 07:05:00')");
    script.check([&] {
        EXPECT_EQ(highlighted(), QStringLiteral("Familias")); // entry 2 for "Conexión Local"
        EXPECT_EQ(con.text(13, 23, 40), QStringLiteral("04/03/2026  07:05  Ingreso sistema ORVAN"));
        EXPECT_EQ(con.text(35, 20, 80).trimmed(),
                  QStringLiteral("Seleccione opción   -   [Escape] Salir"));
    });
    script.type(u"{Esc}N");
    script.check([&] {
        EXPECT_EQ(highlighted(), QStringLiteral("Insumos"));
        EXPECT_NE(con.text(13, 23, 10), QStringLiteral("04/03/2026")); // welcome only once
    });
    script.type(u"{Esc}S");
    run();
    EXPECT_TRUE(script.finished());
}

TEST_F(MainMenu, GatesRefuseAndScreensOpen) {
    // Entry 6 without acc_ver_formulas: refused, back on entry 6.
    script.type(u"{Down}{Down}{Down}{Down}{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral(" - Acceso no permitido - ")});
        EXPECT_EQ(highlighted(), QStringLiteral("Fórmulas"));
        EXPECT_TRUE(opened.isEmpty());
    });
    // Entry 16 has no gate.
    script.type(u"{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}");
    script.check([&] { EXPECT_EQ(opened, QStringList{QStringLiteral("usuarios")}); });
    // Entry 17 asks the supervisor password every time.
    script.type(u"{Down}{Enter}mala1{Enter}");
    script.check([&] {
        EXPECT_TRUE(
            ui.texts(QStringLiteral("msgBox")).contains(QStringLiteral("Clave incorrecta")));
        EXPECT_EQ(highlighted(), QStringLiteral("Tipos de Ajustes"));
    });
    script.type(u"{Esc}S");
    run();
    EXPECT_EQ(opened, QStringList{QStringLiteral("usuarios")});

    // With the permission the same entry opens its screen.
    exec("update usuarios set acc_ver_formulas=1");
    opened.clear();
    script.type(u"{Down}{Down}{Down}{Down}{Enter}{Esc}S");
    run();
    EXPECT_EQ(opened, QStringList{QStringLiteral("formulas")});
}

TEST_F(MainMenu, SubMenusAreGatedEntryByEntry) {
    // "Definiciones" (entry 5), first sub-entry, without acc_ver_tablas_codificacion.
    script.type(u"{Down}{Down}{Down}{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral(" - Acceso no permitido - ")});
    });
    // With it, the screen is not built yet: the one-second notice.
    script.check([&] { exec("update usuarios set acc_ver_tablas_codificacion=1"); });
    script.type(u"{Enter}{Down}{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("OPCION NO DISPONIBLE")});
    });
    script.type(u"{Esc}S");
    run();
}

TEST_F(MainMenu, ApplicationButtonsRunAfterTheWindowCloses) {
    // Entry 24 from entry 1: Up wraps to the last entry.
    script.type(u"{Up}{Enter}{click:btn_infoInsumos}");
    script.check([&] {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("OPCION NO DISPONIBLE")});
    });
    script.type(u"{Enter}{click:btn_informeStock}{Esc}S");
    run(1);
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")).size(), 2); // a screen not built yet
}

// The mail options window closes only through its buttons; inside it Alt+F11 opens the
// Aplicaciones window, as on text screens, and Ctrl+F6 answers that there is no help.
TEST_F(MainMenu, HotKeysReachTheMailOptionsWindowWhichOnlyItsButtonsClose) {
    const console::WindowHotKeys hotKeys(con, ui, nullptr);
    con.keyboard().setKey(console::key::AltF11,
                          [this] { startup::MENUWINAPLICACIONES(con, *session); });
    script.type(u"{Esc}{Alt+F11}{click:btn_infoInsumos}{Esc}{Ctrl+F6}{click:btn_salir}");
    startup::CONFIGMAIL(*session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("OPCION NO DISPONIBLE")});
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Ayuda no definida")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainMenu, TheMailLogAddressTakesNoMoreThanItsColumnHolds) {
    const QString address = QStringLiteral("registro.de.envios.del.sistema@") + QString(40, u'x') +
                            QStringLiteral(".test");
    script.type(QString(QStringLiteral("{click:chk_enviarMailLog}{set:txt_mailLog=") + address +
                        QStringLiteral("}{click:btn_grabar}")));
    startup::CONFIGMAIL(*session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), QStringList());
    sql::Result r = db().run("select enviar_mail_log, mail_log from paramet");
    EXPECT_TRUE(r.value(1).toBool());
    EXPECT_EQ(r.value(2).trimmed(), address.left(60));
}

} // namespace
