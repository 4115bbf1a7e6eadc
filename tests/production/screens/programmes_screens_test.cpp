/*
 * Tests the production programme screens in three ways: pending items of a sent note are marked
 * and turned into a programme, items of one programme are marked and deleted one at a time, and a
 * programme is added from its list. The fixture fixes the clock and logs in as planta. It clears
 * the tables it touches and seeds two currencies with their rates, two components with text
 * prices, three products, a formula for LADRILLO and note 10 with three items. count() reads one
 * integer from a query, and screen() joins every console row into text for failure output. Each
 * test queues keys and checks on script before calling the screen it tests.
 */
#include "production/screens/programmes_screens.h"

#include "common/sql/sql.h"
#include "support/screen_test.h"

using namespace production;
using sql::Sql;

namespace {

// planta plans production. LAD000001/001 needs 2 ARCILLA (cost "125,50") and 1 PRENSADO
// (activity, "2" dollars at 800) a unit. Note 10 was sent to production with LADRILLO (due
// 20/12), MEZCLA (due 10/12) and TEJA (no committed date).
class ProgrammeScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("planta");
        for (const char* t : {"usuarios", "nombre_accesos", "tablas", "cambios", "prodcmp",
                              "prodvtas", "formulas", "pedidoc", "pedidoi", "programa_cab",
                              "programa_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        for (const char* flag : {"acc_add_programas_produccion", "acc_ver_programas_produccion"})
            exec(Sql("insert into nombre_accesos (cod_acceso, l_activo) values (")
                 << sql::text(QString::fromLatin1(flag)) << ",1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_programas_produccion, "
             "acc_ver_programas_produccion) values ('planta','Planta',1,1,1)");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',1,'Pesos'),"
             "('2',2,'Dolar')");
        // Currency 1 is at rate 1 and currency 2 at 800, both from 2026-01-01.
        exec("insert into cambios values (1,'2026-01-01',1),(2,'2026-01-01',800)");
        // Prices are text: ARCILLA's "125,50" uses a comma as the decimal mark, and PRENSADO costs
        // "2" in currency 2.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','ARCILLA','KG','125,50',1),('900000001','PRENSADO','HR','2',2)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO','UN',1),('MEZ000001','001','MEZCLA','KG',1),"
             "('TEJ000001','001','TEJA','UN',1)");
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','100000001','I','',2,1),('LAD000001001','900000001','I','',1,2)");
        exec("insert into pedidoc (n_pedido, c_estado) values (10,'2')");
        // TEJA's zero date counts as no committed date, and the pending list puts it first.
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, solicitado, f_produc) values "
             "(10,'LAD000001','001',30,'2026-12-20'),(10,'MEZ000001','001',5,'2026-12-10'),"
             "(10,'TEJ000001','001',8,'0000-00-00')");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString screen() const {
        QStringList rows;
        for (int r = 0; r < con.rows(); ++r) rows << con.text(r, 0, con.cols());
        return rows.join(u'\n');
    }
};

TEST_F(ProgrammeScreens, MarkedPendingItemsBecomeAProgramme) {
    script.check([&] {
        // Due-date order: no date first.
        EXPECT_LT(rowWith(QStringLiteral("TEJ000001")), rowWith(QStringLiteral("MEZ000001")));
        EXPECT_LT(rowWith(QStringLiteral("MEZ000001")), rowWith(QStringLiteral("LAD000001")));
        EXPECT_EQ(con.text(3, 84, 1), QStringLiteral("▼"));
    });
    // Mark TEJA and LADRILLO; F8: start and end as offered, the detail, confirmed.
    script.type(u"{Space}{Down}{Down}{Space}{F8}{Enter}{Enter}Semana 51{Enter}S");
    int number = 0;
    script.check([&] {
        number = static_cast<int>(count("select max(n_programa) from programa_cab"));
        ASSERT_GT(number, 0) << screen().toStdString();
        EXPECT_GE(rowWith(QStringLiteral("Se ha creado programa de producción Nº %1 con 2 items")
                              .arg(number)),
                  0)
            << screen().toStdString();
        // Each marked item becomes one programa_itm row with its quantity and note number.
        // group_concat joins with commas, so the expected text swaps | for commas.
        EXPECT_EQ(db().run(Sql("select group_concat(concat(codi_prod,':',cantidad,':',n_pedido) "
                               "order by codi_prod) from programa_itm where n_programa=")
                           << number)
                      .value(1)
                      .trimmed(),
                  QStringLiteral("LAD000001:30:10|TEJ000001:8:10").replace(u'|', u','));
        // Both marked pedidoi rows now carry the new programme number, which is why they leave the
        // pending rows checked below.
        EXPECT_EQ(count(Sql("select count(*) from pedidoi where n_programa=") << number), 2);
        EXPECT_EQ(db().run("select c_descrip from programa_cab").value(1).trimmed(),
                  QStringLiteral("Semana 51"));
    });
    // The message goes by itself. F5 to the programme order, then to the marked rows: none
    // left, and F8 says so.
    script.type(u"{F5}");
    script.check([&] {
        // The first F5 moves the ▼ to column 94 and puts LADRILLO ahead of MEZCLA. The second
        // shows only marked rows, and with none left F8 reports it.
        EXPECT_EQ(con.text(3, 94, 1), QStringLiteral("▼"));
        EXPECT_LT(rowWith(QStringLiteral("LAD000001")), rowWith(QStringLiteral("MEZ000001")));
    });
    script.type(u"{F5}");
    script.check([&] { EXPECT_EQ(rowWith(QStringLiteral("LAD000001")), -1); });
    script.type(u"{F8}");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("No existen productos marcados")), 0); });
    script.type(u"{Esc}");
    VERPRGPRODUC(con, *session);
    EXPECT_TRUE(script.finished()) << script.remaining();
}

TEST_F(ProgrammeScreens, ItemsOfTheSameProductAreMarkedAndDeletedOneAtATime) {
    exec("insert into programa_cab (n_programa, c_descrip, c_estado) values (7,'Semana','1')");
    // Two rows of the same product and formula: 10 with 4 produced, and 6 with none.
    exec("insert into programa_itm (n_programa, codi_prod, codi_form, cantidad, producido) values "
         "(7,'LAD000001','001',10,4),(7,'LAD000001','001',6,0)");
    // Space marks the first row only; F8: marked items, programmed, inputs only.
    script.type(u"{Space}{F8}{Down}{Down}{Enter}{Enter}{Down}{Enter}");
    script.check([&] {
        EXPECT_EQ(db().run("select group_concat(l_marca order by id_fila) from programa_itm")
                      .value(1)
                      .trimmed(),
                  QStringLiteral("1,0"));
        const int row = rowWith(QStringLiteral("ARCILLA"));
        ASSERT_GE(row, 0) << screen().toStdString();
        // ARCILLA needs 2 per unit of the 10 programmed, which gives 20,000. Then 20 times 125,50
        // gives 2.510, which is also the total on row 34.
        EXPECT_EQ(con.text(row, 0, 100).simplified(),
                  QStringLiteral("I 100000001 ARCILLA KG 20,000 2.510"));
        // The inputs-only choice leaves out the activity PRENSADO.
        EXPECT_EQ(rowWith(QStringLiteral("PRENSADO")), -1);
        EXPECT_EQ(con.text(34, 84, 16).trimmed(), QStringLiteral("2.510"));
    });
    // Esc back to the menus, Esc out of them, Del the first row.
    script.type(u"{Esc}{Esc}{Del}");
    script.check([&] {
        // Del removes only the highlighted first row, leaving the row with 6.
        EXPECT_EQ(db().run("select group_concat(cantidad) from programa_itm").value(1).trimmed(),
                  QStringLiteral("6"));
    });
    script.type(u"{Esc}");
    programme::BROWS_ITEM(con, *session, 7, true);
    EXPECT_TRUE(script.finished()) << script.remaining();
}

TEST_F(ProgrammeScreens, AProgrammeIsAddedFromTheListWithAnItem) {
    // Ins: the detail and both dates as offered; the item browse: Ins, product, formula, 12, 0.
    script.type(u"{Ins}Semana 52{Enter}{Enter}{Enter}");
    // In the item browse, Ins adds LADRILLO with formula 001 and quantity 12, and the last Enter
    // leaves produced at 0.
    script.type(u"{Ins}LAD000001{Enter}001{Enter}12{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(db().run("select concat_ws('|',c_descrip,usuario,c_estado,f_inicio) from "
                           "programa_cab")
                      .value(1)
                      .trimmed(),
                  QStringLiteral("Semana 52|planta|1|2026-12-14"));
        EXPECT_EQ(db().run("select concat_ws('|',codi_prod,cantidad,producido) from programa_itm")
                      .value(1)
                      .trimmed(),
                  QStringLiteral("LAD000001|12|0"));
        EXPECT_GE(rowWith(QStringLiteral("LADRILLO")), 8) << screen().toStdString();
    });
    script.type(u"{Esc}");
    // Esc from the item browse returns to the list, where the new programme now shows.
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("Semana 52")), 4); });
    script.type(u"{Esc}");
    ORVAN_PROGRAMAS(con, *session);
    EXPECT_TRUE(script.finished()) << script.remaining();
}

} // namespace
