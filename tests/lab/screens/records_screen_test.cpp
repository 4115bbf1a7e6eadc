/*
 * Drives the laboratory records screen with scripted keys and checks what it shows and writes:
 * console text, message boxes and rows of ensayos_ingresos. Keys and checks are queued on the
 * script first and are played while ORVAN_ENSAYOS_INGRESO runs, so script.finished() afterwards
 * confirms that every queued key and check was used. Each test starts from the LabScreen fixture
 * plus test VIS and input I1. The tests cover limit pairs and the warnings a result raises against
 * them, picking a test from its list with F1, the history and grid views, and refusals of unknown
 * tests and bad search dates.
 */
#include "common/console/keys.h"
#include "common/screens/help.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/kit.h"
#include "lab/screens/records_screen.h"
#include "lab/screens/register.h"
#include "lab_fixture.h"

using namespace lab;

namespace {

// Test "VIS" measures a time (3 digits, 2 decimals) and a temperature; input I1 exists.
class RecordsScreen : public labtest::LabScreen {
protected:
    void SetUp() override {
        LabScreen::SetUp();
        exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
             "desc_unidmed_1, cant_enteros_1, cant_decimales_1, desc_medicion_2, desc_unidmed_2, "
             "cant_enteros_2) values ('VIS','Viscosidad','Tiempo','seg',3,2,'Temp','C',2)");
        exec("insert into prodcmp (codi_prod, desc_prod) values ('I1','Resina')");
    }
    // The first stage of a new record on input I1 (the production order only in result mode).
    static QString newOnInput(bool results) {
        // Ins opens a new record and the Enters step past fields left as they are. Result mode has
        // one more Enter, for the production order. Then come test VIS, product type I, code I1,
        // and a final Enter that closes the stage.
        return QString(QStringLiteral("{Ins}{Enter}{Enter}") +
                       (results ? QStringLiteral("{Enter}") : QString()) +
                       QStringLiteral("VIS{Enter}I{Enter}I1{Enter}{Enter}"));
    }
    // The list shows the newest record here: the upper limit, saved after the lower one, is on
    // this row.
    static constexpr int kFirstRow = 7; // the first row of the list
};

TEST_F(RecordsScreen, LimitsAreAddedAsAPairThatAResultThenWarnsAbout) {
    // Limit mode: lower 2, upper 10,5 for the time; the temperature 0 to 0.
    script.check([&] {
        EXPECT_EQ(con.rows(), 42);
        EXPECT_EQ(con.text(2, 30, 35), QStringLiteral("Laboratorio / Ingreso de Parámetros"));
    });
    script.type(newOnInput(false));
    // Numbers are typed with a decimal comma. The two empty Enters leave the temperature at 0, and
    // S confirms the save.
    script.type(u"2{Enter}10,5{Enter}{Enter}{Enter}S");
    script.check([&] {
        // A limit pair is stored as two rows: tipo_ensayo '-' for the lower and '+' for the upper.
        // An input has an empty formula and production order 0.
        EXPECT_EQ(count("select count(*) from ensayos_ingresos where codi_prod='I1' and "
                        "codi_form='' and num_orden_produc=0 and ((tipo_ensayo='-' and "
                        "medicion_1=2) or (tipo_ensayo='+' and medicion_1=10.5))"),
                  2);
        EXPECT_EQ(con.text(kFirstRow, 22, 25), QStringLiteral("Viscosidad            (+)"));
        EXPECT_EQ(con.text(kFirstRow + 1, 22, 25), QStringLiteral("Viscosidad            (-)"));
        EXPECT_EQ(con.text(kFirstRow, 48, 22), QStringLiteral("I I1            Resina"));
    });
    script.type(u"{Esc}");
    // Plays the limit-mode keys. When the screen ends, the console is back to 36 rows.
    ORVAN_ENSAYOS_INGRESO(con, *session, true);
    EXPECT_EQ(con.rows(), 36);

    // Result mode: 10,5 (equal to the limit) says nothing, 11 warns and is kept.
    script.type(newOnInput(true));
    // Up leaves measurement 1 holding 10,5, which equals the upper limit 10,50 and raises no
    // message. Then 11 is typed over it and is warned about but kept. N is stored as l_normal 0,
    // and the quoted observation is stored exactly as typed.
    script.type(u"10,5{Up}11{Enter}{Enter}N{Enter}grumos 'finos'{Enter}S");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("ADVERTENCIA: Medición sobre el límite (10,50)")});
        EXPECT_EQ(column("select concat(medicion_1,'|',l_normal,'|',observ,'|',usuario) from "
                         "ensayos_ingresos where tipo_ensayo='I'"),
                  QStringLiteral("11.0000|0|grumos 'finos'|lab_user"));
        // The detail panel of the new record, which is on top.
        EXPECT_EQ(con.text(25, 27, 46),
                  QStringLiteral("[1]  Tiempo........................  11,00 seg"));
        EXPECT_EQ(con.text(26, 27, 40), QStringLiteral("[2]  Temp..........................  0 C"));
        EXPECT_EQ(con.text(27, 27, 10).trimmed(), QString());
        // The label comes from the result's l_normal of 0.
        EXPECT_EQ(con.text(28, 3, 17), QStringLiteral("Prod. NO CONFORME"));
    });
    // The history of a result holds only results.
    script.type(u"{F5}");
    script.check([&] {
        EXPECT_EQ(con.text(5, 2, 26), QStringLiteral("Insumo  :        I1 Resina"));
        // Row 12 holds the one result. Row 13 is empty because the two limit rows are left out.
        EXPECT_TRUE(con.text(12, 1, 98).contains(QStringLiteral("11,00 seg")));
        EXPECT_EQ(con.text(13, 1, 98).trimmed(), QString());
    });
    // Its grid window: 18 columns, the measurements as shown.
    script.type(u"{F5}");
    script.check([&] {
        auto* grid =
            qobject_cast<window::Grid*>(window::openWindow(QStringLiteral("form_ensayos"))
                                            ->findChild<QWidget*>(QStringLiteral("grd_ensayos")));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->columnCount(), 18);
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->gridColumn(3).heading.trimmed(), QStringLiteral("Tiempo"));
        EXPECT_EQ(grid->value(0, 3).toString(), QStringLiteral("11,00 seg"));
        // Column 3 is measurement 1 as displayed, with unit. Column 5 is empty for this record.
        EXPECT_EQ(grid->value(0, 5).toString(), QString());
    });
    // The click closes the grid window; the two Esc keys leave the history and then the screen.
    script.type(u"{click:btn_salir}{Esc}{Esc}");
    ORVAN_ENSAYOS_INGRESO(con, *session, false);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(con.rows(), 36);
    // Two limit rows plus one result row.
    EXPECT_EQ(count("select count(*) from ensayos_ingresos"), 3);
}

TEST_F(RecordsScreen, InvertedLimitsGiveBothWarningsAndKeepTheValue) {
    // These limits are inverted (lower 9, upper 3), so a value of 5 is both under the lower and
    // over the upper.
    exec("insert into ensayos_ingresos (fecha, hora, tipo_ensayo, codi_ensayo, tipo_prod, "
         "codi_prod, medicion_1) values ('2026-03-01','08:00','-','VIS','I','I1',9),"
         "('2026-03-01','08:00','+','VIS','I','I1',3)");
    // The test is picked from its list with F1.
    common::ScreenRegistry screens;
    lab::registerScreens(screens);
    session->setScreens(&screens);
    // F1 has to be bound to helpKey, with the registry set on the session, for the test field to
    // open its list.
    con.keyboard().setKey(console::key::F1, [this] { common::helpKey(con, *session); });
    // On the test field, F1 opens the list and Enter takes its highlighted row, VIS, the only
    // configured test.
    script.type(u"{Ins}{Enter}{Enter}{Enter}{F1}{Enter}");
    // Back from the list of 54 rows: the form's 42-row screen with the list's status line.
    script.check([&] {
        EXPECT_EQ(con.rows(), 42);
        EXPECT_TRUE(con.rowText(41).contains(QStringLiteral("[F10]Todos")));
    });
    script.type(u"I{Enter}I1{Enter}{Enter}");
    // 5 raises both warnings, S saves anyway and Esc leaves the screen.
    script.type(u"5{Enter}{Enter}{Enter}{Enter}S{Esc}");
    ORVAN_ENSAYOS_INGRESO(con, *session, false);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{QStringLiteral("ADVERTENCIA: Medición bajo el límite (9,00)"),
                           QStringLiteral("ADVERTENCIA: Medición sobre el límite (3,00)")}));
    EXPECT_EQ(count("select count(*) from ensayos_ingresos where tipo_ensayo='I' and "
                    "medicion_1=5"),
              1);
}

TEST_F(RecordsScreen, ATestWithoutConfigurationIsRefusedAndSearchesCheckTheirDates) {
    // ZZZ has no configuration. With this key sequence the refusal appears twice and nothing is
    // written.
    script.type(u"{Ins}{Enter}{Enter}{Enter}ZZZ{Enter}I{Enter}I1{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(
            ui.texts(QStringLiteral("msgBox")),
            (QStringList{QStringLiteral("Ensayo no existe"), QStringLiteral("Ensayo no existe")}));
        EXPECT_EQ(count("select count(*) from ensayos_ingresos"), 0);
        // Clearing here means the next check sees only the date message.
        ui.clear();
    });
    // "Hasta" before "Desde" is refused; the form stays until Esc.
    script.type(u"{F8}10032026{Enter}01032026{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Fecha hasta no puede ser anterior a fecha desde")});
        // The form is still on screen with its <Buscar> button.
        EXPECT_EQ(con.text(10, 22, 8), QStringLiteral("<Buscar>"));
    });
    script.type(u"{Esc}{Esc}");
    ORVAN_ENSAYOS_INGRESO(con, *session, false);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(con.rows(), 36);
}

} // namespace
