/*
 * Exercises the replenishment configuration and lead-time windows through scripted control actions
 * ({set:...}, {click:...}, {cell:grid:row:col=...}) and checks run while a window is open, finding
 * controls by object name in the active window. SetUp empties the configuration, table and
 * purchase-order tables, then seeds two criticality levels and three adjustment types. Outcomes
 * are checked in cfg_consumo, in the entry points' return values and in the recorded stop boxes.
 */
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "products/screens/replenishment_windows.h"
#include "support/screen_test.h"

#include <QLabel>
#include <QLineEdit>

using namespace products;
using sql::Sql;

namespace {

// The replenishment windows of the scratch company (not in the replenishment group), with two
// criticality levels and two adjustment types ("1" reads as a number and is never offered).
class ReplenishmentWindows : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Each name goes through sql::ident, so it is spliced as an identifier, not as text.
        for (const char* t : {"cfg_consumo", "tablas", "enordcmp", "deordcmp", "mvordcmp",
                              "ingreso_bodega_itm", "ingreso_bodega_cab"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into tablas (tipo_tabla, codi_tabla, nombre_tab, valor_tab) values "
             "('B','A','Alta',1),('B','C','Baja',2),('5','M','Merma',0),('5','X','Ajuste X',0),"
             "('5','1','Otro',0)");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // Looks in whichever window is active at call time, so it is only meaningful inside
    // script.check.
    template <class W> W* control(const char* name) {
        return window::script::activeWindow()->findChild<W*>(QString::fromLatin1(name));
    }
};

TEST_F(ReplenishmentWindows, TheConfigurationIsSavedOnceFromCheckedListsOnly) {
    // A list that is not numbers is refused with nothing written.
    script.type(u"{set:chk_procesar=S}{set:chk_transferencias=S}"
                u"{set:txt_bodegasOrigen=1,2');x}{set:txt_bodegasDestino=5}"
                u"{set:cmb_criticidad=Alta}{click:btn_grabar}");
    script.check([&] {
        // The quote and semicolon in the origin list stop the save; adjustment warehouses stay
        // disabled because chk_ajustes is not yet set.
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Ingrese sólo números separados por una coma")});
        EXPECT_EQ(count("select count(*) from cfg_consumo"), 0);
        EXPECT_FALSE(control<QLineEdit>("txt_bodegasAjustes")->isEnabled());
    });
    // The types are chosen in their own window; the numbered one is not offered.
    script.type(u"{set:txt_bodegasOrigen=1,2}{set:chk_ajustes=S}{set:txt_bodegasAjustes=5}"
                u"{click:btn_verAjustes}");
    script.check([&] {
        const auto* grid = control<window::Grid>("grd_tiposAjustes");
        ASSERT_NE(grid, nullptr);
        // Three type-5 rows are seeded; dropping "1" leaves M and X.
        EXPECT_EQ(grid->rowCount(), 2);
    });
    script.type(u"{cell:grd_tiposAjustes:2:3=S}{click:btn_asignar}");
    script.check([&] {
        // The ticked type is written quoted, as the saved tipos_ajustes shows.
        EXPECT_EQ(control<QLineEdit>("txt_tiposAjustes")->text(), QStringLiteral("\"M\""));
    });
    script.type(
        u"{set:rdg_porStock=S}{set:txt_loteCompra=250}{click:btn_grabar}{click:btn_grabar}");
    script.check([&] {
        EXPECT_EQ(control<QLabel>("lbl_unidadSeguridad")->text(), QStringLiteral("(En Cantidad)"));
    });
    script.type(u"{click:btn_salir}");
    // The saved row stores Alta as its code A and the by-stock option as modo_calculo 2.
    EXPECT_TRUE(CONFIGINSUMO(*session, QStringLiteral("INS000001"), QStringLiteral("Arcilla"),
                             QStringLiteral("KG")));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from cfg_consumo"), 1);
    EXPECT_EQ(count("select count(*) from cfg_consumo where codi_prod='INS000001' and "
                    "l_calcula_consumo and bodegas_origen_transfer='1,2' and "
                    "tipos_ajustes='\"M\"' and criticidad='A' and modo_calculo=2 and "
                    "lote_de_compra=250"),
              1);
}

TEST_F(ReplenishmentWindows, LeadTimesAverageTheCheckedOrdersAndRefuseNothingToAssign) {
    // Two received orders: 10 days from the mail, 7 from the issue.
    exec("insert into enordcmp values (1,'1-9','2026-01-02','A'),(2,'1-9','2026-03-01','F')");
    exec("insert into deordcmp values (1,11,'INS000001'),(2,21,'INS000001')");
    exec("insert into mvordcmp values (1,'C','2026-01-05')");
    exec("insert into ingreso_bodega_cab values (100,'2026-01-15 10:00:00'),"
         "(101,'2026-03-08 09:00:00')");
    exec("insert into ingreso_bodega_itm values (100,11),(101,21)");
    // With both orders taken, 10 and 7 days average 8.5, shown as 9.
    script.check([&] { EXPECT_EQ(control<QLabel>("lbl_promedio")->text(), QStringLiteral("9")); });
    // With none of the last orders taken, the average is 0 and cannot be assigned.
    script.type(u"{set:txt_ultimasOC=0}{click:btn_buscar}");
    script.check([&] { EXPECT_EQ(control<QLabel>("lbl_promedio")->text(), QStringLiteral("0")); });
    // The first assign, at average 0, is refused; after ticking grid row 1 the second assign
    // returns 7, the lead of the order measured from its issue.
    script.type(u"{click:btn_asignar}{cell:grd_ordenes:1:1=S}{click:btn_asignar}");
    EXPECT_EQ(
        CALCULO_TIEMPOREPOSICION(*session, QStringLiteral("INS000001"), QStringLiteral("Arcilla")),
        7);
    EXPECT_TRUE(script.finished());
    // Exactly one refusal is recorded, from the first assign.
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("No se puede asignar valor nulo o negativo")});
}

} // namespace
