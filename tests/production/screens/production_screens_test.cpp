/*
 * Exercises the production order screen and the specifications editor with scripted keys. The
 * fixture logs in as op_uno with four access flags and turns off mail in paramet. It seeds
 * LAD000001/001 with a formula made of ARENA at 0.3333 per unit and the activity PRENSADO. The
 * first test covers the inputs panel, the rounding digit, the F7 stock panel and a single save on
 * F4. The second checks that the specifications screen stays open on Esc while its percentages do
 * not sum to 100, yet still leaves on F12. count() reads one integer from a query.
 */
#include "production/screens/labour_screens.h"
#include "production/screens/orders_screen.h"
#include "support/screen_test.h"

using namespace production;
using sql::Sql;

namespace {

// LAD000001/001 is made of ARENA (0.3333 a unit) and the activity PRENSADO; op_uno may create
// orders.
class ProductionScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("op_uno");
        for (const char* t : {"usuarios", "nombre_accesos", "prodvtas", "prodcmp", "formulas",
                              "ordprodu", "ordprodu_itm", "unidmed", "paramet"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Sets desactivar_envios_mail so the order save runs with mail disabled.
        exec("insert into paramet set desactivar_envios_mail=true");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_ordenes_produccion',1),('acc_ver_ordenes_produccion',1),"
             "('acc_ver_puntajes',1),('acc_add_actividades',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_ordenes_produccion, "
             "acc_ver_ordenes_produccion, acc_ver_puntajes, acc_add_actividades) values "
             "('op_uno','Uno',1,1,1,1,1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, "
             "l_activo) values ('LAD000001','001','LADRILLO','Normal','UN',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARENA','KG'),('901000001','PRENSADO','HR')");
        // prd_sale joins the product and formula codes, LAD000001 followed by 001, and orden lists
        // ARENA before PRENSADO.
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','101000001','I','',0.3333,1),"
             "('LAD000001001','901000001','I','',1,2)");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
};

TEST_F(ProductionScreens, AnOrderIsSavedOnceWithTheRoundingChosenAndNoActivity) {
    // Product, formula, quantity 10, 2 loads, order note 55; rounding 2, then F4 twice.
    script.type(u"LAD000001{Enter}001{Enter}10{Enter}2{Enter}55{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("ARENA")), 11);
        // The activity PRENSADO does not appear in the inputs panel.
        EXPECT_EQ(rowWith(QStringLiteral("PRENSADO")), -1);
        EXPECT_GE(rowWith(QStringLiteral("< Sin redondeos >")), 0);
    });
    script.type(u"2");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("< Redondeos : 2 >")), 0); });
    // The stock panel of F7 goes away with its wait, giving the order's header back.
    script.key(console::key::F7);
    script.check([&] {
        EXPECT_EQ(con.text(4, 2, 19), QStringLiteral("Bodega       Stock("));
        // F7 covers the header with the stock panel and waits for a key on row 35. The next key,
        // here "2", dismisses the panel and the header comes back.
        EXPECT_EQ(rowWith(QStringLiteral("- Pulse una tecla para continuar -")), 35);
    });
    script.type(u"2");
    script.check([&] {
        EXPECT_EQ(con.text(4, 3, 10), QStringLiteral("Producto :"));
        EXPECT_TRUE(con.rowText(4).contains(QStringLiteral("LAD000001")));
        EXPECT_EQ(rowWith(QStringLiteral("Bodega       Stock(")), -1);
        EXPECT_EQ(rowWith(QStringLiteral("- Pulse una tecla para continuar -")), -1);
    });
    script.key(console::key::F4);
    script.check([&] {
        // One F4 saves exactly one ordprodu row, and its number appears both in a message box and
        // on screen.
        EXPECT_EQ(count("select count(*) from ordprodu"), 1);
        const int number = int(count("select max(n_orden) from ordprodu"));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).filter(QStringLiteral("Se ha grabado")),
                  QStringList{QStringLiteral("Se ha grabado esta orden con el Nº ") +
                              QString::number(number)});
        EXPECT_GE(rowWith(QStringLiteral("Orden Nº ") + QString::number(number)), 0);
    });
    // Saved: F4 sends again without a second order; a rounding digit changes nothing.
    script.key(console::key::F4);
    script.type(u"0");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from ordprodu"), 1);
        EXPECT_GE(rowWith(QStringLiteral("< Redondeos : 2 >")), 0);
    });
    script.type(u"{Esc}");
    EXPECT_GT(CREAR_ORDEN(con, *session), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from ordprodu_itm"), 1);
    // Only ARENA reaches ordprodu_itm, with the 3.33 given by the chosen rounding, and the detail
    // text holds neither "Nº Pedido" nor PRENSADO.
    EXPECT_EQ(count("select count(*) from ordprodu_itm where consumo_total=3.33"), 1);
    const QString detail = db().run("select detalle from ordprodu").value(1).toString();
    EXPECT_FALSE(detail.contains(QStringLiteral("Nº Pedido")));
    EXPECT_FALSE(detail.contains(QStringLiteral("PRENSADO")));
}

TEST_F(ProductionScreens, SpecificationsStayOpenUntilTheyAddUpToAHundred) {
    // Two units for PRENSADO; the Esc check shows that the screen opens with percentages that do
    // not sum to 100, so it stays open with a message.
    exec("insert into unidmed (codi_prod, codi_unid, desc_unid, equi_unid, prec_unid) values "
         "('901000001','A  ','Manual',1,40),('901000001','B  ','Maquina',1,50)");
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Porcentajes deben sumar 100%")});
        EXPECT_GE(rowWith(QStringLiteral("Maquina")), 0);
    });
    // F12 leaves the screen even though the percentages still do not sum to 100.
    script.key(console::key::F12);
    EDIT_ESPECIFICACIONES(con, *session, QStringLiteral("901000001"));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(rowWith(QStringLiteral("Maquina")), -1);
}

} // namespace
