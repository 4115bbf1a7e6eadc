/*
 * Drives the formula editor and the service-formula window against a scratch company in which A's
 * formula holds one input, 2 of 100000001 at 12,5, and B's formula holds A. Each test queues its
 * keys or widget actions on script before calling the screen entry, which reads them as it runs;
 * script.check places assertions at that point of the script, and script.finished is expected once
 * the entry returns. What was saved is then read back from formulas, formulas_log, prodvtas and
 * formula_servicios.
 */
#include "common/console/keys.h"
#include "products/screens/formulas_screen.h"
#include "products/screens/service_formula_window.h"
#include "support/screen_test.h"

using namespace products;
using sql::Sql;

namespace {

// The editor of a user who may see and edit formulas: A (one input) is used by B.
class FormulaScreens : public testsupport::ScreenTest {
protected:
    // Every table the screens read or write is emptied first, so the counts asserted later start
    // from this data alone.
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("fs_user");
        for (const char* t : {"usuarios", "nombre_accesos", "prodcmp", "prodvtas", "formulas",
                              "formulas_log", "tablas", "cambios", "formula_servicios"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_formulas',1),"
             "('acc_edit_formulas',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_formulas, "
             "acc_edit_formulas) values ('fs_user','Usuario',1,1,1)");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',1,'Pesos')");
        exec("insert into cambios values (1,'2026-01-01',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','Arcilla','KG','12,5',1),('100000002','Esmalte','KG','2',1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('A00000001','001','Pasta','KG'),('B00000001','001','Ladrillo','UN')");
        // A uses the input 100000001 twice; B uses A (tipo 'P', formula 001) once, which makes A a
        // sub-product of B.
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('A00000001001','100000001','I','',2,1),('B00000001001','A00000001','P','001',1,1)");
    }
    // value(1) is the first column, so the count of the query.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
};

TEST_F(FormulaScreens, FromTheMenuAnItemIsAddedAndSaved) {
    // Key and formula typed at the menu's prompts, since the call below passes them empty.
    script.type(u"A00000001{Enter}001{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("01 I 100000001")), 11);
        EXPECT_GE(rowWith(QStringLiteral("25,0000")), 11); // 2 x 12,5
        // The longest help line ends left of the cost box's frame.
        EXPECT_EQ(con.text(34, 0, 79),
                  QStringLiteral("[Del]Eliminar  [Control+Enter]SubFormulas  [Espacio]Ver Niveles  "
                                 "[Escape]Salir│"));
    });
    // Ins, Insumo, the code, consumption 3, the order offered (2); then F8.
    script.type(u"{Ins}{Enter}100000002{Enter}3{Enter}{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("02 I 100000002")), 11);
        // The total is the old line plus the new one: 25 + 3 x 2 = 31.
        EXPECT_GE(rowWith(QStringLiteral("31,0000")), 31); // the total
    });
    script.type(u"{F8}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
                  QStringLiteral("Se han grabado correctamente los datos en el servidor"));
    });
    // Saved, the editor closed: the menu asks for the next key; Esc leaves.
    script.type(u"{Esc}");
    // With an empty key and formula the menu asks for them, and after a save it asks again until
    // Esc.
    ORVAN_FORMULAS(con, *session, QString(), QString(), true);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='A00000001001'"), 2);
    EXPECT_EQ(count("select count(*) from formulas_log where c_accion='I' and "
                    "prd_buy_new='100000002'"),
              1);
    // The save also writes the formula's total into the product's stored cost.
    EXPECT_EQ(count("select costo_cst from prodvtas where codi_prod='A00000001'"), 31);
}

// Adding B to A would make A contain itself through B, so the check must reject it before the item
// enters the grid.
TEST_F(FormulaScreens, AProductThatContainsTheEditedOneIsRefused) {
    // In A's editor: Ins, Producto, B 001 (which holds A).
    script.type(u"{Ins}{Down}{Enter}B00000001{Enter}001{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral(
                      "ERROR: Producto contiene en su fórmula el producto que se edita")});
    });
    // Esc leaves the dialog, then the editor without changes, then F8 has nothing to save.
    script.type(u"{Esc}{F8}{Esc}");
    // Given a key and formula, the editor opens directly on A 001.
    ORVAN_FORMULAS(con, *session, QStringLiteral("A00000001"), QStringLiteral("001"), true);
    EXPECT_TRUE(script.finished());
    // F8 with nothing changed reports that instead of writing, so A keeps its one item.
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("No se registran modificaciones"));
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='A00000001001'"), 1);
}

// The key is checked as product plus formula: A exists, but only with formula 001.
TEST_F(FormulaScreens, AServiceLineNeedsAnExistingProductKey) {
    // Formula 002 of A does not exist: refused, nothing written; 001 is written.
    script.type(u"{click:btn_agregar}{set:cmb_tipo=Producto}{set:txt_codigo=A00000001}"
                u"{set:txt_formula=002}{set:cmb_tipoMov=Salida}{set:txt_cantidad=2}"
                u"{click:btn_grabar}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("No existe formula de producto")});
        EXPECT_EQ(count("select count(*) from formula_servicios"), 0);
    });
    // Only the formula is changed; the rest of the form keeps what was set before the refusal.
    script.type(u"{set:txt_formula=001}{click:btn_grabar}{click:btn_salir}");
    ORVAN_FORMULASERVICIOS(*session, QStringLiteral("900000005"), QStringLiteral("Servicio"), true);
    EXPECT_TRUE(script.finished());
    sql::Result r = db().run("select cod_servicio, tip_movstock, tip_producto, cod_producto, "
                             "frm_producto, num_cantidad from formula_servicios");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("900000005"));
    // Salida is stored as 'S'.
    EXPECT_EQ(r.value(2).trimmed(), QStringLiteral("S"));
    // Producto is stored as 'P'.
    EXPECT_EQ(r.value(3).trimmed(), QStringLiteral("P"));
    EXPECT_EQ(r.value(4).trimmed(), QStringLiteral("A00000001"));
    EXPECT_EQ(r.value(5).trimmed(), QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(r.value(6).toDouble(), 2);
}

} // namespace
