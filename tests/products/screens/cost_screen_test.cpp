#include "products/screens/cost_screen.h"
#include "products/services/cost_sheet.h"
#include "support/screen_test.h"

using namespace products;
using sql::Sql;

namespace {

// P2 = 4 x 125.50 + 2 x 800 = 2102; P1 = 2 x 125.50 + 0.5 x P2 and a sub-product without a row.
class CostScreenTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* t : {"paramet", "tablas", "cambios", "prodcmp", "prodvtas", "formulas",
                              "formulas_log", "formulas_bak_mov", "formulas_bak_ins",
                              "formulas_bak_mon", "formulas_bak_cab", "formulas_bak_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into paramet (clave_maestra) values ('clave99')");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',1,'Pesos'),"
             "('2',2,'Dolar')");
        exec("insert into cambios values (1,'2026-01-01',1),(2,'2026-01-01',800)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','Arcilla','KG','125,50',1),('100000002','Esmalte','KG','2',2)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, costo_cst, "
             "l_activo) values ('P00000001','001','Ladrillo','UN',99,1),"
             "('P00000002','001','Pasta','KG',0,1),('Z00000000','000','Base','UN',7,1)");
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('P00000001001','100000001','I','',2,1),('P00000001001','P00000002','P','001',0.5,2),"
             "('P00000001001','Z00000000','P','000',1,3),"
             "('P00000002001','100000001','I','',4,1),('P00000002001','100000002','I','',1,2)");
    }
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
};

TEST_F(CostScreenTest, LeavingWithoutSavingWarnsThenASaveWritesThePeriod) {
    // Calculate; Esc warns, N stays, Esc and S leave without writing.
    script.type(u"S");
    script.check([&] {
        const int row = rowWith(QStringLiteral("* P00000001 001 Ladrillo"));
        ASSERT_GE(row, 6);
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("1.302,0000")));
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("ERROR")));
        EXPECT_GE(rowWith(QStringLiteral("2.102,0000")), 6);
    });
    script.type(u"{Esc}N{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000001'"), 99);

    // Calculate again and save: confirm, the password, the year and month offered.
    const QDate ago = clock.today().addDays(-30);
    script.type(u"S{F8}Sclave99{Enter}{Enter}{Enter}");
    script.check([&] { EXPECT_EQ(ui.texts(QStringLiteral("alert")).size(), 0); });
    script.type(u"{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000001'"), 1302);
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='Z00000000'"), 0);
    EXPECT_DOUBLE_EQ(number(Sql("select ") << sql::ident(QStringLiteral("cost%1").arg(
                                                  ago.month(), 2, 10, QLatin1Char('0')))
                                           << " from prodvtas where codi_prod='P00000002'"),
                     2102);
    EXPECT_EQ(number(Sql("select count(*) from formulas_bak_mov where codi_mes=")
                     << sql::text(periodCode(ago.month(), ago.year()))),
              1);
    EXPECT_EQ(number("select count(*) from formulas_bak_cab"), 2);
}

TEST_F(CostScreenTest, TheFilterKeepsTheRowsWithEveryWordAndF5GoesBackToCodeOrder) {
    script.type(u"S{F10}pas{Enter}");
    script.check([&] {
        EXPECT_GE(rowWith(QStringLiteral("P00000002 001 Pasta")), 6);
        EXPECT_LT(rowWith(QStringLiteral("Ladrillo")), 0);
        EXPECT_GE(rowWith(QStringLiteral("Filtro: pas")), 0);
    });
    script.type(u"{F5}");
    script.check([&] {
        const int first = rowWith(QStringLiteral("P00000001 001 Ladrillo"));
        EXPECT_GE(first, 6);
        EXPECT_EQ(rowWith(QStringLiteral("P00000002 001 Pasta")), first + 1);
        EXPECT_LT(rowWith(QStringLiteral("Filtro: pas")), 0);
    });
    script.type(u"{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
}

TEST_F(CostScreenTest, ARateOverriddenWithF4IsWhatTheCostsAndTheSaveUse) {
    // Pesos first, then Dolar (one date, by code): Dolar at 900.
    script.type(u"S{F4}{Down}{Enter}900{Enter}{Esc}");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("2.302,0000")), 6); });
    script.type(u"{F8}Sclave99{Enter}{Enter}{Enter}{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000002'"), 2302);
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000001'"), 1402);
    EXPECT_DOUBLE_EQ(number("select valor from formulas_bak_mon where moneda=2"), 900);
}

} // namespace
