#include "common/console/keys.h"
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
    void TearDown() override {
        exec("rollback");
        ScreenTest::TearDown();
    }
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

TEST_F(MainMenu, SupervisorsAreOfferedThePendingReversalsAtStartUp) {
    exec("delete from ajustes_reversa");
    exec("insert into ajustes_reversa (fecha, usuario, tipo_ajuste, tipo_produc, codi_produc, "
         "cantidad, num_bodega, estado) values (curdate(),'ana','R','I','101000001',5,1,'R')");
    screens.addMenu(QStringLiteral("AJUSTESREVERSA"), [this](console::Console&, common::Session&) {
        opened << QStringLiteral("reversas");
    });
    const QString question =
        QStringLiteral("Existen ajustes pendientes por reversar\nDesea revisarlos ahora ?");
    struct Case {
        const char* login;
        const char* state;
        bool answer;
        bool asked;
        bool opens;
    } cases[] = {
        {"usr_alfa", "R", true, false, false}, // nothing pending
        {"usr_alfa", "P", false, true, false}, {"usr_alfa", "P", true, true, true},
        {"usr_beta", "P", true, true, true},   {"mt_user", "P", true, false, false},
    };
    for (const Case& c : cases) {
        exec(Sql("update ajustes_reversa set estado=") << sql::text(QString::fromLatin1(c.state)));
        session->user.codUsuario = QString::fromLatin1(c.login);
        ui.clear();
        ui.answers = {c.answer};
        opened.clear();
        script.type(u"{Esc}S");
        run();
        EXPECT_EQ(ui.texts(QStringLiteral("yesNo")).contains(question), c.asked) << c.login;
        EXPECT_EQ(opened.contains(QStringLiteral("reversas")), c.opens) << c.login;
    }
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
    script.type(u"{Esc}{Alt+F11}{click:btn_infoInsumos}{Esc}{Ctrl+F6}{click:btn_salir}");
    startup::CONFIGMAIL(*session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("OPCION NO DISPONIBLE")});
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Ayuda no definida")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The mail options window saves only what the log address's column (60 characters of latin1)
// holds; the rest is refused in a stop box with the window still open and nothing written.
TEST_F(MainMenu, TheMailOptionsWindowRefusesWhatTheLogAddressCannotHold) {
    const QString tooLong = QString(54, QLatin1Char('a')) + QStringLiteral("@x.com");
    const struct {
        QString typed;
        QString refusal;
    } cases[] = {
        {QStringLiteral("log\u2500planta@x.cl"),
         QStringLiteral("Mail Log: el carácter \"\u2500\" no se puede guardar")},
        {QStringLiteral("log\U0001F600@x.cl"),
         QStringLiteral("Mail Log: el carácter \"\U0001F600\" no se puede guardar")},
        {QStringLiteral("log\u4E2D@x.cl"),
         QStringLiteral("Mail Log: el carácter \"\u4E2D\" no se puede guardar")},
        {tooLong + QLatin1Char('m'),
         QStringLiteral("Mail Log: admite hasta 60 caracteres (tiene 61)")},
    };
    QStringList refusals;
    for (const auto& c : cases) {
        script.type(QStringLiteral("{set:txt_mailLog=%1}{click:btn_grabar}").arg(c.typed));
        refusals << QStringLiteral("msgBox: ") + c.refusal;
    }
    script.check([&] {
        // Refused in the window, in the window's message box.
        EXPECT_EQ(ui.lines(core::Surface::Window), refusals);
        EXPECT_EQ(db().run("select mail_log from paramet").value(1).trimmed(), QString());
    });
    // "€" is in the tables' character set: kept and read back as typed, as is a full column.
    script.type(QStringLiteral("{set:txt_mailLog=\u20ACuro@x.cl}{click:btn_grabar}"));
    startup::CONFIGMAIL(*session);
    EXPECT_EQ(db().run("select mail_log from paramet").value(1).trimmed(),
              QStringLiteral("\u20ACuro@x.cl"));
    script.type(QStringLiteral("{set:txt_mailLog=%1}{click:btn_grabar}").arg(tooLong));
    startup::CONFIGMAIL(*session);
    EXPECT_EQ(db().run("select mail_log from paramet").value(1).trimmed(), tooLong);
    EXPECT_TRUE(script.finished());
}

} // namespace
