#include "common/console/keys.h"
#include "common/screens/screen_registry.h"
#include "lab/screens/config_screen.h"
#include "lab/screens/register.h"
#include "lab_fixture.h"

using namespace lab;

namespace {

class ConfigScreen : public labtest::LabScreen {
protected:
    void SetUp() override {
        LabScreen::SetUp();
        exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
             "desc_unidmed_1, cant_enteros_1) values ('PH','pH','Valor','u',2)");
    }
};

TEST_F(ConfigScreen, ANewTestTypeStopsAtTheFirstEmptyMeasurementAndKeepsItsQuote) {
    script.check([&] {
        EXPECT_EQ(con.rows(), 54);
        EXPECT_EQ(con.text(2, 28, 39), QStringLiteral("Laboratorio / Ensayos  /  Configuración"));
        EXPECT_EQ(con.text(7, 1, 8), QStringLiteral("PH   pH "));
    });
    // Measurement 1 named, measurement 2 left empty: Enter there ends the form.
    script.type(u"{Ins}VIS{Enter}Visc 'alta'{Enter}Tiempo{Enter}seg{Enter}3{Enter}2{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(column("select desc_ensayo from ensayos_configuracion where codi_ensayo='VIS'"),
                  QStringLiteral("Visc 'alta'"));
        EXPECT_EQ(column("select concat(desc_medicion_1,'|',desc_unidmed_1,'|',cant_enteros_1,'|',"
                         "cant_decimales_1,'|',desc_medicion_2) from ensayos_configuracion "
                         "where codi_ensayo='VIS'"),
                  QStringLiteral("Tiempo|seg|3|2|"));
        // The new row is highlighted where the current row was; the list is in description
        // order.
        EXPECT_EQ(con.text(7, 1, 17), QStringLiteral("VIS  Visc 'alta' "));
    });
    script.type(u"{Ctrl+PgUp}");
    script.check([&] {
        EXPECT_EQ(con.text(7, 1, 17), QStringLiteral("PH   pH          "));
        EXPECT_EQ(con.text(8, 1, 17), QStringLiteral("VIS  Visc 'alta' "));
    });
    // A code that exists is refused by the key and the form stays with what was typed.
    script.type(u"{Ins}PH{Enter}Otro{Enter}M{Enter}u{Enter}1{Enter}0{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Ensayo ya existe")});
        EXPECT_EQ(column("select desc_ensayo from ensayos_configuracion where codi_ensayo='PH'"),
                  QStringLiteral("pH"));
    });
    script.type(u"{Esc}{Esc}");
    ORVAN_ENSAYOS_CONFIG(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(con.rows(), 36);
}

TEST_F(ConfigScreen, SelectionTypesTheCodeAndTheMenuListOnlyMaintains) {
    // From a menu Enter does nothing; Esc leaves.
    script.type(u"{Enter}{Esc}");
    ORVAN_ENSAYOS_CONFIG(con, *session, false);
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(con.keyboard().hasKey());
    script.type(u"{Enter}");
    ORVAN_ENSAYOS_CONFIG(con, *session, true);
    EXPECT_EQ(con.rows(), 36);
    QList<int> typed;
    while (con.keyboard().hasKey())
        typed << con.inkey();
    EXPECT_EQ(typed, (QList<int>{console::key::Home, 'P', 'H', console::key::Enter}));
}

TEST_F(ConfigScreen, EditingKeepsTheCodeAndClearingAMeasurementTakesTheRestAlong) {
    exec("update ensayos_configuracion set desc_medicion_2='Temp', desc_unidmed_2='C', "
         "cant_enteros_2=2 where codi_ensayo='PH'");
    // The code is not editable: the form starts on the description. Measurement 1 is cleared
    // only by the check refusing it, so clear measurement 2 instead.
    script.type(u"{Ctrl+Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
    script.type(u"{Del*30}{Enter}");
    script.check([&] {
        EXPECT_EQ(column("select concat(codi_ensayo,'|',desc_medicion_2,'|',desc_unidmed_2,'|',"
                         "cant_enteros_2) from ensayos_configuracion"),
                  QStringLiteral("PH|||0"));
    });
    script.type(u"{Esc}");
    ORVAN_ENSAYOS_CONFIG(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from ensayos_configuracion"), 1);
}

TEST_F(ConfigScreen, TheMainMenuNameRunsTheLaboratoryMenu) {
    common::ScreenRegistry screens;
    lab::registerScreens(screens);
    session->setScreens(&screens);
    EXPECT_TRUE(screens.has(QStringLiteral("ORVAN_ENSAYOS_MENU")));
    script.check([&] {
        EXPECT_EQ(con.text(25, 20, 23), QStringLiteral("Ensayos - Ingresos     "));
        EXPECT_EQ(con.text(29, 20, 23), QStringLiteral("Equipos de producción  "));
    });
    // "Ensayos - Configuración" opens the list; the menu comes back on that entry.
    script.type(u"{Down}{Down}{Enter}");
    script.check([&] { EXPECT_EQ(con.rows(), 54); });
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(con.rows(), 36);
        EXPECT_EQ(con.text(25, 20, 18), QStringLiteral("Ensayos - Ingresos"));
    });
    script.type(u"{End}{Enter}");
    common::runScreen(con, *session, QStringLiteral("ORVAN_ENSAYOS_MENU"));
    EXPECT_TRUE(script.finished());
}

} // namespace
