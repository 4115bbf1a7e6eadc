/*
 * Drives the users screen, common::ORVAN_USUARIOS, over a scratch usuarios table with key scripts
 * and queued confirm answers, and checks both the console and the stored rows. The tests cover the
 * list's search and filter, entry by a user without the admin permission, adding and modifying
 * users, and the extended limits form. They also cover the permission and warehouse editors and
 * the picture window. Each test queues keys and checks, then calls run or the window function; the
 * checks run between keys while the screen is open, and ui keeps the messages and confirms shown
 * for the assertions made afterwards.
 */
#include "common/screens/users.h"
#include "common/screens/users_pictures.h"
#include "common/services/password_digest.h"
#include "common/services/users.h"
#include "support/screen_test.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using console::attr;
using sql::Sql;

namespace {

// Builds QStrings from UTF-8 literals, so accented texts such as sólo compare equal.
QStringList strings(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// The users screen of the scratch company, opened by an administrator and driven by key
// scripts.
class UsersScreen : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Clears the three tables, so each test starts from the same five users and three
        // catalogue permissions.
        exec("delete from usuarios");
        exec("delete from nombre_accesos");
        exec("delete from paramet");
        // clave99 is the supervisor password the prompts in later tests accept; other text gets
        // Clave incorrecta.
        exec("insert into paramet (clave_maestra) values ('clave99')");
        exec("insert into nombre_accesos (cod_acceso, des_acceso, l_activo) values "
             "('acc_admin_usuarios','Administrar usuarios',1), "
             "('acc_sistema_orvan','Acceso al sistema ORVAN',1), "
             "('acc_add_transferencias','Ingresar transferencias',1)");
        // ut_admin has acc_admin_usuarios and is the session user, so run opens the list without
        // asking.
        exec("insert into usuarios (usuario, nombre, mail, l_activo, acc_admin_usuarios) values "
             "('ut_admin','ADMINISTRADOR','admin@orvan.test',1,1)");
        // ut_garcia holds the warehouse list 1,3 edited below, ut_gardel is inactive and shows NO,
        // and ZUÑIGA gives a non-ASCII name.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_sistema_orvan, "
             "acc_add_transferencias) values "
             "('ut_garcia','GARCIA PEREZ JUAN',1,1,'1,3'), ('ut_gardel','GARDEL CARLOS',0,0,NULL), "
             "('ut_bravo','BRAVO EDGARDO',1,0,NULL), ('ut_zuniga','ZUÑIGA ROSA',1,0,NULL)");
        session->user.codUsuario = QStringLiteral("ut_admin");
    }

    void run() { common::ORVAN_USUARIOS(con, *session); }

    // The logins the list shows, top to bottom.
    QStringList listed() const {
        QStringList out;
        // The list fills rows 6 to 32, with the login in the first 15 columns; blank rows are
        // skipped.
        for (int r = 6; r <= 32; ++r)
            if (const QString login = con.text(r, 0, 15).trimmed(); !login.isEmpty()) out << login;
        return out;
    }
    QString value(const char* column, const QString& login) {
        sql::Result r =
            db().run(Sql("select ") << sql::ident(QString::fromLatin1(column))
                                    << " from usuarios where usuario=" << sql::text(login));
        // Any result other than exactly one row becomes <no row>, so a missing user fails with a
        // readable value. value(1) is the single selected column, trimmed.
        return r.rowCount() == 1 ? r.value(1).toString().trimmed() : QStringLiteral("<no row>");
    }
    QString value(const char* column, const char* login) {
        return value(column, QString::fromUtf8(login));
    }
    // Moves the list to the user through a search of the name.
    void find(const QString& name) { script.type(name).type(u"{Enter}"); }
    // Keys down to a permission in the editor, which starts on the first one.
    static QString downsTo(const QString& permission) {
        QString keys;
        for (const auto& section : common::users::permissionSections())
            for (const QString& p : section.permissions) {
                if (p == permission) return keys;
                keys += QStringLiteral("{Down}");
            }
        // A name found in no section fails the test, and every Down counted is returned.
        ADD_FAILURE() << "no permission " << permission.toStdString();
        return keys;
    }
};

TEST_F(UsersScreen, ListsEveryUserAndSearchesThenFiltersTheName) {
    script.check([&] {
        EXPECT_EQ(con.text(2, 34, 20), QStringLiteral("Usuarios de Sistemas"));
        EXPECT_EQ(listed(),
                  strings({"ut_admin", "ut_bravo", "ut_garcia", "ut_gardel", "ut_zuniga"}));
        // After the 16 columns of the login, the name and the mail each fill 41 columns, and the
        // active flag reads SI or NO.
        EXPECT_EQ(con.rowText(6).mid(16), QStringLiteral("ADMINISTRADOR").leftJustified(41) +
                                              QStringLiteral("admin@orvan.test").leftJustified(41) +
                                              QStringLiteral("SI"));
        EXPECT_TRUE(con.rowText(9).endsWith(QStringLiteral("NO"))); // ut_gardel
    });
    script.type(u"gar");
    script.check([&] {
        EXPECT_EQ(con.text(34, 30, 12), QStringLiteral("Buscar:<GAR "));
        EXPECT_EQ(con.attrAt(34, 38), attr("+g/b"));
    });
    script.type(u"{Enter}");
    script.check([&] {
        // A search matches the start of the name: GAR finds GARCIA and GARDEL.
        EXPECT_EQ(listed(), strings({"ut_garcia", "ut_gardel"}));
        EXPECT_EQ(con.text(33, 55, 3), QStringLiteral("(2)"));
        EXPECT_EQ(con.text(33, 80, 8), QString(8, QChar(u'─')));
        // The typed text changes attribute once it has been searched.
        EXPECT_EQ(con.attrAt(34, 38), attr("+w/b"));
    });
    // Enter again on the text just searched modifies the highlighted user.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(8, 23, 11), QStringLiteral("<Modificar>"));
        EXPECT_EQ(con.text(9, 33, 9), QStringLiteral("ut_garcia"));
    });
    script.type(u"{Esc}{F8}");
    script.check([&] {
        // F8 filters by the text anywhere in the name, so BRAVO EDGARDO joins through the GAR
        // inside EDGARDO, and the filter mark replaces the dashes.
        EXPECT_EQ(listed(), strings({"ut_bravo", "ut_garcia", "ut_gardel"}));
        EXPECT_EQ(con.text(33, 55, 3), QStringLiteral("(3)"));
        EXPECT_EQ(con.text(33, 80, 8), QStringLiteral("(filtro)"));
    });
    // Backspace searches the shorter text at once; Del empties the list.
    script.type(u"{Backspace}");
    // GA is searched again by prefix, so BRAVO drops back out.
    script.check([&] { EXPECT_EQ(listed(), strings({"ut_garcia", "ut_gardel"})); });
    script.type(u"{Del}");
    script.check([&] {
        EXPECT_TRUE(listed().isEmpty());
        EXPECT_EQ(con.text(33, 55, 3), QStringLiteral("(0)"));
    });
    // A quote and the LIKE wildcards typed are only text: nothing matches them.
    script.type(u"%' OR '1'='1{Enter}");
    script.check([&] { EXPECT_TRUE(listed().isEmpty()); });
    script.type(u"{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    // No message was raised, not even for the quoted text.
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(u'\n').toStdString();
}

TEST_F(UsersScreen, EntryWithoutThePermissionNeedsTheSupervisorPassword) {
    session->user.codUsuario = QStringLiteral("ut_garcia");
    const QString notAllowed = QStringLiteral(" - Acceso no permitido - ");
    const QString question = QStringLiteral("Desea ingresar password de administrador");

    // No: back to the menu at once.
    ui.answers = {false};
    run();
    // Only the refusal and the question were shown, and the list title never appeared.
    EXPECT_EQ(ui.lines(), (QStringList{QStringLiteral("msgBox: ") + notAllowed,
                                       QStringLiteral("confirm: ") + question}));
    EXPECT_NE(con.text(2, 34, 20), QStringLiteral("Usuarios de Sistemas"));

    // Yes and a wrong password: back to the menu.
    ui.clear();
    ui.answers = {true};
    // The queued password is read after the yes answer; a wrong one adds Clave incorrecta and goes
    // back to the menu.
    script.type(u"mala1{Enter}");
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{notAllowed, QStringLiteral("Clave incorrecta")}));

    // Yes and the right one: the list opens.
    ui.clear();
    ui.answers = {true};
    script.type(u"clave99{Enter}");
    script.check([&] { EXPECT_EQ(con.text(2, 34, 20), QStringLiteral("Usuarios de Sistemas")); });
    script.type(u"{Esc}");
    run();
    EXPECT_TRUE(script.finished());
}

TEST_F(UsersScreen, AddingAnExistingLoginIsRefused) {
    script.type(u"{Ins}");
    script.check([&] { EXPECT_EQ(con.text(8, 23, 9), QStringLiteral("<Agregar>")); });
    script.type(u"ut_garcia{Enter}");
    script.check([&] {
        // The repeated login is reported and the cursor stays on the login row, so the add form
        // stays open.
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), strings({"Usuario ya existe"}));
        EXPECT_EQ(con.row(), 9); // still on the login
    });
    script.type(u"{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    sql::Result r = db().run("select count(*) from usuarios");
    // Still the five users of SetUp: nothing was inserted.
    EXPECT_EQ(r.value(1).toInt(), 5);
}

TEST_F(UsersScreen, AddsAUserKeepsItsMailPasswordHiddenAndSetsItsPassword) {
    // One yes for each Confirma actualizar asked in this test: the add, then the modify.
    ui.answers = {true, true};
    script.type(u"{Ins}ut_nuevo{Enter}Nuevo Usuario{Enter}nuevo@orvan.test{Enter}secreto1");
    script.check([&] {
        // The mail password shows as eight asterisks, and no screen row holds its text.
        EXPECT_EQ(con.text(13, 36, 10), QStringLiteral("********  "));
        EXPECT_EQ(rowWith(QStringLiteral("secreto1")), -1);
    });
    // Enter ends the mail password, 2 goes to tipo_user_adquisiciones, and the last Enter saves.
    // password_md5 stays empty, because the login password is set only from the access menu.
    script.type(u"{Enter}2{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(value("nombre", "ut_nuevo"), QStringLiteral("Nuevo Usuario"));
        EXPECT_EQ(value("passmail", "ut_nuevo"), QStringLiteral("secreto1"));
        EXPECT_EQ(value("tipo_user_adquisiciones", "ut_nuevo"), QStringLiteral("2"));
        EXPECT_EQ(value("l_activo", "ut_nuevo"), QStringLiteral("true"));
        EXPECT_EQ(value("password_md5", "ut_nuevo"), QString());
        EXPECT_TRUE(listed().contains(QStringLiteral("ut_nuevo")));
    });
    // Modified with nothing typed in the mail password, the stored one stays.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(8, 23, 11), QStringLiteral("<Modificar>"));
        EXPECT_EQ(con.text(9, 33, 8), QStringLiteral("ut_nuevo"));
        EXPECT_EQ(con.text(13, 36, 10), QStringLiteral("********  "));
    });
    // Typing overwrites the name from its start, so Viejo over Nuevo gives Viejo Usuario. The
    // Enters pass the other fields with the mail password left blank.
    script.type(u"Viejo{Enter}{Enter}{Enter}{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(value("nombre", "ut_nuevo"), QStringLiteral("Viejo Usuario"));
        EXPECT_EQ(value("passmail", "ut_nuevo"), QStringLiteral("secreto1"));
    });
    // The access menu: a new password, stored as its digest.
    script.type(u"{F4}{Enter}abc{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(27, 61, 23), QStringLiteral("Ingrese nueva password:"));
        EXPECT_EQ(value("password_md5", "ut_nuevo"), QString()); // too short, still asking
    });
    // 12 continues the same prompt, so the stored digest is that of abc12: five characters are
    // accepted where three were not.
    script.type(u"12{Enter}");
    script.check([&] {
        EXPECT_EQ(value("password_md5", "ut_nuevo"),
                  common::passwordDigest(QStringLiteral("abc12")));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).constLast(),
                  QStringLiteral("La password se ha registrado correctamente"));
    });
    script.type(u"{Enter}{Esc}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).constLast(),
                  QStringLiteral("Password no valida"));
    });
    script.type(u"{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    // Exactly two update confirmations were asked.
    EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
              strings({"Confirma actualizar", "Confirma actualizar"}));
}

TEST_F(UsersScreen, PlainFormOfProtectedLoginsAsksTheSupervisorPasswordByExactName) {
    // usr_alfa is a protected login and usr_alf only a prefix of it. Their names, AAA ALFA and AAB
    // ALF, put usr_alfa first, so the list is in name order; by login, usr_alf would come first.
    exec("insert into usuarios (usuario, nombre, l_activo) values "
         "('usr_alfa','AAA ALFA',1), ('usr_alf','AAB ALF',1)");
    // usr_alfa is first: the password box comes before any form.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(17, 51, 17), QStringLiteral("Ingrese password:"));
        // The form is not drawn before the password is given.
        EXPECT_EQ(rowWith(QStringLiteral("<Modificar>")), -1);
    });
    script.type(u"mala1{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), strings({"Clave incorrecta"}));
        // After a wrong password the form still has not opened.
        EXPECT_EQ(rowWith(QStringLiteral("<Modificar>")), -1);
    });
    // usr_alf is only part of a protected login: its form opens at once.
    script.type(u"{Down}{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(8, 23, 11), QStringLiteral("<Modificar>"));
        EXPECT_EQ(con.text(9, 33, 7), QStringLiteral("usr_alf"));
    });
    script.type(u"{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
}

TEST_F(UsersScreen, ExtendedFormSetsLimitsAfterTheSupervisorPassword) {
    ui.answers = {true};
    find(QStringLiteral("BRAVO"));
    // Ctrl+Enter opens the extended form only after the supervisor password.
    script.type(u"{Ctrl+Enter}clave99{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(20, 24, 20), QStringLiteral("Máx. Monto Crédito :"));
        EXPECT_NE(rowWith(QStringLiteral("Permite Administración de usuarios (S/N):")), -1);
    });
    // Name, mail (empty: no mail password), Ventas, then the level: below -1 is refused.
    script.type(u"{Enter}{Enter}{Enter}S{Enter}-2{Enter}");
    // -2 is refused, and the cursor stays on the level row, row 17.
    script.check([&] { EXPECT_EQ(con.row(), 17); });
    // PgDn saves the form with the queued yes answer; Esc then leaves the list.
    script.type(u"15{Enter}{Enter}1000000{PgDn}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(value("acc_mod_nivel_condvta", "ut_bravo"), QStringLiteral("true"));
    EXPECT_EQ(value("nivel_condvta_otorgable", "ut_bravo"), QStringLiteral("15"));
    EXPECT_EQ(value("max_credito_otorgable", "ut_bravo"), QStringLiteral("1000000"));
    EXPECT_EQ(value("acc_sistema_ventas2", "ut_bravo"), QStringLiteral("false"));
    // Ventas and user administration were passed over, so both stay false.
    EXPECT_EQ(value("acc_admin_usuarios", "ut_bravo"), QStringLiteral("false"));
}

TEST_F(UsersScreen, PermissionEditorListsSectionsAndTogglesAPermissionTwice) {
    find(QStringLiteral("GARCIA"));
    // F4, Down, Enter chooses the second entry of the access menu, the permission editor.
    script.type(u"{F4}{Down}{Enter}");
    const QString orvan = QStringLiteral("Acceso al sistema ORVAN").leftJustified(55, u'.') +
                          QStringLiteral("> Acceso :");
    script.check([&] {
        EXPECT_EQ(con.text(3, 1, 40).trimmed(),
                  QStringLiteral("Usuario:  ut_garcia - GARCIA PEREZ JUAN"));
        EXPECT_EQ(con.text(5, 1, 5).trimmed(), QStringLiteral("-"));
        EXPECT_EQ(con.text(6, 1, 30).trimmed(), QStringLiteral("==> ACCESO A SISTEMAS"));
        // Each permission line pads its description with dots to 55 columns before > Acceso :,
        // then shows SI or NO.
        EXPECT_EQ(con.text(7, 1, 67), orvan + QStringLiteral("SI"));
        // Not in the catalogue: named as missing.
        EXPECT_TRUE(
            con.text(8, 1, 60).startsWith(QStringLiteral("acc_sistema_vales ==> NO EXISTE....")));
        // The second section's header lands on row 14.
        EXPECT_EQ(rowWith(QStringLiteral("==> ACCESOS GENERALES")), 14);
    });
    // Enter on the first permission toggles it and writes it at once; the second Enter restores
    // it.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(value("acc_sistema_orvan", "ut_garcia"), QStringLiteral("false"));
        EXPECT_EQ(con.text(7, 1, 67), orvan + QStringLiteral("NO"));
    });
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(value("acc_sistema_orvan", "ut_garcia"), QStringLiteral("true"));
        EXPECT_EQ(con.text(7, 1, 67), orvan + QStringLiteral("SI"));
    });
    script.type(u"{Esc}{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(u'\n').toStdString();
}

TEST_F(UsersScreen, EditsAWarehouseList) {
    find(QStringLiteral("GARCIA"));
    script.type(u"{F4}{Down}{Enter}");
    // Moves down from the first permission, through every section, to this one.
    script.type(downsTo(QStringLiteral("acc_add_transferencias")));
    const QString prefix = QStringLiteral("Ingresar transferencias").leftJustified(55, u'.') +
                           QStringLiteral("> Bodegas:");
    int row = -1;
    script.check([&] {
        row = rowWith(QStringLiteral("Ingresar transferencias"));
        // A warehouse permission shows its list where the others show SI or NO.
        EXPECT_EQ(con.text(row, 1, 68), prefix + QStringLiteral("1,3"));
    });
    // Anything but numbers and commas is refused; Esc leaves the list as it was.
    script.type(u"{Enter}{Del}{Del}{Del}1') or (1{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  strings({"Ingrese sólo números de bodega separados por una coma"}));
        // After the refusal the edit stays open and still offers Confirmar.
        EXPECT_TRUE(con.rowText(35).contains(QStringLiteral("[Enter]Confirmar")));
    });
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(value("acc_add_transferencias", "ut_garcia"), QStringLiteral("1,3"));
        EXPECT_EQ(con.text(row, 1, 68), prefix + QStringLiteral("1,3"));
    });
    // Three Del clear the old 1,3 before the new list is typed.
    script.type(u"{Enter}{Del}{Del}{Del}2,4,12{Enter}");
    script.check([&] {
        EXPECT_EQ(value("acc_add_transferencias", "ut_garcia"), QStringLiteral("2,4,12"));
        // Read three columns wider to fit the longer list.
        EXPECT_EQ(con.text(row, 1, 71), prefix + QStringLiteral("2,4,12"));
        EXPECT_TRUE(con.rowText(35).contains(QStringLiteral("[Escape]Salir")));
    });
    script.type(u"{Esc}{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
}

TEST_F(UsersScreen, SqlTextInALoginOrAPermissionNameChangesNothingElse) {
    // A login holding quotes and SQL text; the doubled quotes store it as x' or '1'='1.
    exec(
        "insert into usuarios (usuario, nombre, l_activo) values ('x'' or ''1''=''1','ZZ RARO',1)");
    // Every user gets the same marker digest, so any row whose password changes stands out.
    exec("update usuarios set password_md5='antes'");
    find(QStringLiteral("ZZ"));
    script.type(u"{F4}{Enter}clave1{Enter}{Esc}{Esc}");
    run();
    EXPECT_TRUE(script.finished());
    // Only the quoted login got a new digest; the text inside it matched no other row.
    sql::Result r = db().run("select usuario from usuarios where password_md5<>'antes'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("x' or '1'='1"));

    // None of these names is a catalogue permission: one adds a second assignment, one is a real
    // column outside the permissions, and one carries a backquote and a comment.
    const QStringList names = {QStringLiteral("acc_ver_productos=1, l_full_accesos"),
                               QStringLiteral("password_md5"),
                               QStringLiteral("acc_ver_productos`=1 -- ")};
    for (const QString& name : names) {
        ui.clear();
        // Both setters refuse each name, return false and show the same error.
        EXPECT_FALSE(
            common::users::setPermission(*session, QStringLiteral("ut_bravo"), name, true));
        EXPECT_FALSE(common::users::setWarehouses(*session, QStringLiteral("ut_bravo"), name,
                                                  QStringLiteral("1")));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).value(0),
                  QStringLiteral("ERROR: No se pudo actualizar permiso"));
    }
    sql::Result bravo = db().run("select acc_ver_productos, l_full_accesos, password_md5 from "
                                 "usuarios where usuario='ut_bravo'");
    // ut_bravo's columns keep their earlier values.
    EXPECT_FALSE(bravo.value(1).toBool());
    EXPECT_FALSE(bravo.value(2).toBool());
    EXPECT_EQ(bravo.value(3).trimmed(), QStringLiteral("antes"));
}

TEST_F(UsersScreen, PicturesAreStoredAndShownFromASafeFileName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // workDir points to the temporary directory, so the picture files stay inside it.
    session->settings().workDir = dir.path();
    const QString jpg = dir.filePath(QStringLiteral("cara.jpg"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(jpg, "JPG"));
    // A login with a parent-directory step, to check that file names made from it stay in the
    // temporary folder.
    const QString login = QStringLiteral("../ut_x");
    exec(Sql("insert into usuarios (usuario, nombre, l_activo) values (")
         << sql::text(login) << ",'ZZ FOTO',1)");

    // Saving before a picture is chosen stops with a message.
    script.type(u"{click:btn_grabarUsuario}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  strings({"No se ha definido la imagen a grabar"}));
    });
    script.type(u"{click:btn_imagenUsuario}");
    // The set: step fills the file dialog's name box before Enter accepts it.
    script.type(QString(QStringLiteral("{set:fileNameEdit=") + jpg + QStringLiteral("}{Enter}")));
    script.type(u"{click:btn_grabarUsuario}{click:btn_salir}");
    common::users::picturesWindow(*session, login);
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), strings({"Imagen grabada correctamente"}));
    QFile file(jpg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The column holds the picture base64-encoded; decoded, it equals the file byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(value("imagen_usuario", login).toLatin1()), file.readAll());

    // Opened again, the stored picture is written to the temporary folder under a name that
    // stays inside it.
    script.type(u"{click:btn_salir}");
    common::users::picturesWindow(*session, login);
    const QString shown = common::users::pictureFile(*session, QStringLiteral("foto_"), login);
    EXPECT_TRUE(shown.startsWith(session->tempFolder()));
    // No slash follows the folder prefix, so the ../ in the login does not climb out of the
    // folder.
    EXPECT_FALSE(shown.mid(session->tempFolder().size()).contains(u'/'));
    EXPECT_FALSE(QImage(shown).isNull());
}

TEST_F(UsersScreen, APictureLargerThanTheServerTakesIsRefusedBeforeItIsSent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    session->settings().workDir = dir.path();
    const QString login = QStringLiteral("ut_bravo");
    // The largest picture the server takes for imagen_usuario; the two files are sized around it.
    const qint64 largest =
        common::users::largestPicture(*session, login, QStringLiteral("imagen_usuario"));
    ASSERT_GT(largest, 0);
    // One byte over the limit, then the largest there is.
    const QString over = dir.filePath(QStringLiteral("grande.jpg"));
    const QString fits = dir.filePath(QStringLiteral("justa.jpg"));
    for (const auto& [file, bytes] : {std::pair{over, largest + 1}, std::pair{fits, largest}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds exactly that many filler bytes; only its size matters.
        ASSERT_EQ(f.write(QByteArray(bytes, '\xd8')), bytes);
    }
    const quint64 before = db().statementCount();
    for (const QString& file : {over, fits})
        script.type(u"{click:btn_imagenUsuario}")
            .type(QString(QStringLiteral("{set:fileNameEdit=") + file + QStringLiteral("}{Enter}")))
            .type(u"{click:btn_grabarUsuario}");
    script.type(u"{click:btn_salir}");
    common::users::picturesWindow(*session, login);

    // Sizes are shown in KB, the refused file rounded up and the limit rounded down. With a limit
    // of 2048 bytes, the 2049-byte file gives (2049 + 1023) / 1024 = 3, against 2048 / 1024 = 2.
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("La imagen (%1 KB) supera el máximo que acepta el "
                                         "servidor (%2 KB)")
                              .arg((largest + 1 + 1023) / 1024)
                              .arg(largest / 1024)});
    // The file at the limit was saved.
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), strings({"Imagen grabada correctamente"}));
    // The window's read and the one update: the refused picture sent nothing, and the session
    // went on.
    EXPECT_EQ(db().statementCount(), before + 2);
    sql::Result stored = db().run(
        "select length(imagen_usuario), imagen_firma from usuarios where usuario='ut_bravo'");
    // Stored as base64, where every 3 bytes become 4 characters, rounded up: 10 bytes give (10 +
    // 2) / 3 * 4 = 16.
    EXPECT_EQ(stored.value(1).toInt(), (largest + 2) / 3 * 4);
    // The signature picture column was left empty.
    EXPECT_EQ(stored.value(2).trimmed(), QString());
}

} // namespace
