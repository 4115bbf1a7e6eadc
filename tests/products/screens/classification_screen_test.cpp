#include "common/console/keys.h"
#include "products/screens/classification_screen.h"
#include "support/screen_test.h"

using namespace products;
using sql::Sql;

namespace {

// Family A with subfamily 01; family B mirrors A's products, family C the input family X
// (subfamily 1, sub-subfamily 1, material 07).
class ClassificationScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The user code matches the row inserted below, which grants the access flag this screen's
        // editing checks.
        session->user.codUsuario = QStringLiteral("cl_user");
        // Empties every table the screens read or write, so each test sees only the rows inserted
        // here; names go through sql::ident rather than being spliced in raw.
        for (const char* t : {"usuarios", "nombre_accesos", "familias", "tipo_material",
                              "familias_insumos", "tipo_material_insumos", "procesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_tablas_codificacion',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_tablas_codificacion) "
             "values ('cl_user','Usuario',1,1)");
        // Subfamily 00 holds each family's own row: B names A in codi_espejo and C names the input
        // family X in codi_espejo_insumos.
        exec("insert into familias (codi_familia, codi_subfamilia, descripcion, tipo_estado, "
             "codi_espejo, codi_espejo_insumos, tipo_formato) values "
             "('A','00','Ladrillos','T','','',''),('A','01','Macizos','','','','F'),"
             "('B','00','Tejas','T','A','',''),('C','00','Mezclas','P','','X','')");
        // X has subfamily 1 with sub-subfamily 1, which owns the single material inserted next.
        exec("insert into familias_insumos (codi_familia, codi_subfamilia, codi_subsub_familia, "
             "descripcion, tipo_formato) values ('X','0','0','Aridos',''),"
             "('X','1','0','Arenas','F'),('X','1','1','Finas','')");
        exec("insert into tipo_material_insumos values ('X','1','1','07','Silice')");
    }
    // Both helpers read the value at index 1 of the query result; count turns it into an integer,
    // column trims surrounding spaces.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }
};

TEST_F(ClassificationScreens, AMirrorFamilyShowsItsMirrorAndKeepsOnlyItsOwnKind) {
    // B's subfamilies are A's; adding is refused and editing asks only the kind.
    script.type(u"{Down}{Enter}");
    // The screen is driven only by the runClassification call at the end, so the keys and checks
    // queued here are consumed in order during that call.
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("<SubFamilias> <Espejo de familia A>")), 0);
        EXPECT_GE(rowWith(QStringLiteral("01 Macizos")), 0);
    });
    // Ins is refused with a message; Ctrl+Enter then edits the highlighted row, writing kind M
    // into a B row whose description is set to (espejo).
    script.type(u"{Ins}{Ctrl+Enter}M{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Función espejo no permite agregar registros")});
        EXPECT_EQ(column("select concat(descripcion,'/',tipo_formato) from familias "
                         "where codi_familia='B' and codi_subfamilia='01'"),
                  QStringLiteral("(espejo)/M"));
        // A's own subfamily is untouched.
        EXPECT_EQ(column("select tipo_formato from familias where codi_familia='A' and "
                         "codi_subfamilia='01'"),
                  QStringLiteral("F"));
    });
    // A blank kind removes the family's row for it.
    script.type(u"{Ctrl+Enter} {Enter}");
    // With the blank kind only B's own 00 row is left, so the count is 1.
    script.check(
        [&] { EXPECT_EQ(count("select count(*) from familias where codi_familia='B'"), 1); });
    // One Esc leaves the subfamily list and one leaves the family list, which empties the script.
    script.type(u"{Esc}{Esc}");
    runClassification(con, *session, Level::Family, {});
    EXPECT_TRUE(script.finished());
}

TEST_F(ClassificationScreens, ChoosingThroughAnInputMirrorGivesTheProductFamilyCode) {
    // Two Downs reach C, whose input mirror X supplies the subfamilies listed.
    script.type(u"{Down}{Down}{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("<SubFamilias>")), 0);
        EXPECT_GE(rowWith(QStringLiteral("1 Arenas")), 0);
    });
    // The Enters pick subfamily 1, sub-subfamily 1 and material 07, so the result joins C, 1, 1
    // and 07 into C1107.
    script.type(u"{Enter}{Enter}{Enter}");
    ClassListOptions o;
    o.selection = true;
    o.giveBack = true;
    EXPECT_EQ(runClassification(con, *session, Level::Family, o), QStringLiteral("C1107"));
    EXPECT_TRUE(script.finished());
    // No queued key may be left over once the chosen code is returned.
    EXPECT_FALSE(con.keyboard().hasKey());
}

TEST_F(ClassificationScreens, ANewRowTakesItsRemarksAsTypedAndRefusesATakenCode) {
    exec("insert into procesos (codi_proceso, nombre_proceso) values ('1','Prensado')");
    // A taken code comes back to the form; another is written with its remarks.
    script.type(u"{Ins}1{Enter}Secado{Enter}{Ctrl+W}");
    // Code 1 already exists, so saving stops with this message and keeps the form open.
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Código ya existe")});
    });
    // Home returns to the code, the second Enter keeps the name Secado, and the remark with its
    // apostrophe must be stored exactly as typed.
    script.type(u"{Home}2{Enter}{Enter}it's ok{Ctrl+W}");
    script.check([&] {
        EXPECT_EQ(column("select concat(nombre_proceso,'|',observaciones) from procesos "
                         "where codi_proceso='2'"),
                  QStringLiteral("Secado|it's ok"));
        EXPECT_GE(rowWith(QStringLiteral("2 Secado")), 0);
    });
    script.type(u"{Esc}");
    runClassification(con, *session, Level::Process, {});
    EXPECT_TRUE(script.finished());
    // Only the preset row and row 2 exist; the refused code 1 wrote nothing.
    EXPECT_EQ(count("select count(*) from procesos"), 2);
}

TEST_F(ClassificationScreens, AFamilyRefusesItsReservedCodeAndTakesOneMirrorOnly) {
    // "0" is the reserved code and "X" no state; with a product mirror the input mirror is not
    // asked.
    script.type(u"{Ins}0{Enter}");
    // The cell still shows 0, so the form stayed on the code field after refusing it.
    script.check([&] { EXPECT_EQ(con.text(9, 32, 1), QStringLiteral("0")); });
    // State X is not accepted, so family D is not written yet.
    script.type(u"{Home}D{Enter}Bloques{Enter}X{Enter}");
    script.check(
        [&] { EXPECT_EQ(count("select count(*) from familias where codi_familia='D'"), 0); });
    // State T and product mirror A are given, then Ctrl+W saves; the input mirror is stored empty
    // because it was never asked.
    script.type(u"{Home}T{Enter}A{Enter}{Ctrl+W}");
    script.check([&] {
        EXPECT_EQ(column("select concat(descripcion,'|',tipo_estado,'|',codi_espejo,'|',"
                         "codi_espejo_insumos) from familias where codi_familia='D'"),
                  QStringLiteral("Bloques|T|A|"));
    });
    // F9 shows every family with its subfamilies and their kinds.
    script.type(u"{F9}{Esc}");
    runClassification(con, *session, Level::Family, {});
    EXPECT_TRUE(script.finished());
    const QStringList shown = ui.texts(QStringLiteral("textViewer"));
    // F9 must open exactly one text viewer.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral(
        "- Archivo de Familias y SubFamilias -\nA - Ladrillos\n    01 (F) - Macizos\n")))
        << shown.first().toStdString();
}

} // namespace
