#include "common/console/colors.h"
#include "common/console/primitives.h"
#include "common/screens/screen_registry.h"
#include "products/screens/cost_screen.h"
#include "products/screens/register.h"
#include "products/services/cost_sheet.h"
#include "support/screen_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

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
    // The row of the list showing the key, highlighted or not.
    int listRow(const char* code) const {
        return rowWith(QString::fromLatin1(code) + QStringLiteral(" 001"));
    }
    bool highlighted(const char* code) const {
        const int row = listRow(code);
        return row >= 7 && con.attrAt(row, 2) == console::attr("+w/bg");
    }
    qsizetype tonesOf(const console::Tone& tone) const {
        return std::count(con.tones().begin(), con.tones().end(), tone);
    }
};

const console::Tone kBoxTone{100, 3};
const console::Tone kMissTone{100, 2};

TEST_F(CostScreenTest, LeavingWithoutSavingWarnsThenASaveWritesThePeriod) {
    // Calculate; Esc warns (the list under the warning), N stays, Esc and S leave without
    // writing.
    script.type(u"S{Esc}");
    script.check([&] {
        const int row = rowWith(QStringLiteral("* P00000001 001 Ladrillo"));
        ASSERT_GE(row, 7);
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("1.302,0000")));
        EXPECT_TRUE(con.rowText(row).contains(QStringLiteral("ERROR")));
        EXPECT_GE(rowWith(QStringLiteral("2.102,0000")), 7);
        // The count at the top right, its last digit in the last column.
        EXPECT_EQ(con.text(2, 78, 11), QStringLiteral("Registros= "));
        EXPECT_TRUE(con.charAt(2, 99).isDigit());
    });
    script.type(u"N{Esc}S");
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
        EXPECT_GE(rowWith(QStringLiteral("P00000002 001 Pasta")), 7);
        EXPECT_LT(rowWith(QStringLiteral("Ladrillo")), 0);
        EXPECT_GE(rowWith(QStringLiteral("Filtro: pas")), 0);
    });
    script.type(u"{F5}");
    script.check([&] {
        const int first = rowWith(QStringLiteral("P00000001 001 Ladrillo"));
        EXPECT_GE(first, 7);
        EXPECT_EQ(rowWith(QStringLiteral("P00000002 001 Pasta")), first + 1);
        EXPECT_LT(rowWith(QStringLiteral("Filtro: pas")), 0);
    });
    script.type(u"{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
}

TEST_F(CostScreenTest, ARateOverriddenWithF4IsWhatTheCostsAndTheSaveUse) {
    // Pesos first, then Dolar (one date, by code): Dolar at 900.
    // The recalculated list under the warning of Esc; N stays.
    script.type(u"S{F4}{Down}{Enter}900{Enter}{Esc}{Esc}");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("2.302,0000")), 7); });
    script.type(u"N{F8}Sclave99{Enter}{Enter}{Enter}{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000002'"), 2302);
    EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000001'"), 1402);
    EXPECT_DOUBLE_EQ(number("select valor from formulas_bak_mon where moneda=2"), 900);
}

TEST_F(CostScreenTest, TheCalculationShowsItsRowsThenItsEndAndTimeInMessageBoxes) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("screen.log"));
    ASSERT_TRUE(script.openScreenLog(logPath, nullptr));
    // The sheet is calculated over the menu that called it: the row of the walk must not be
    // written over the menu's frame (the draw audit fails the test).
    console::BOX(con, 2, 1, 35, 19);
    script.type(u"S");
    // The end box comes first; the last row the walk took up is still shown under it (P2 was
    // costed on the way down from P1 and is not taken up again).
    script.check([&] {
        EXPECT_EQ(rowWith(QStringLiteral("Proceso de calcular costos terminado")), 16);
        EXPECT_EQ(con.rowText(34).trimmed(), QStringLiteral("P00000001 Ladrillo"));
    });
    // The list under the warning box of Esc: the heading on row 5 with its separator, the rows
    // from row 7 in order 5 (P2 at 0 % first), the order's mark above the variation column.
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_TRUE(con.rowText(5).startsWith(QStringLiteral("A Código    Frm Producto")));
        EXPECT_EQ(con.charAt(6, 0), QChar(u'─'));
        EXPECT_TRUE(con.rowText(7).startsWith(QStringLiteral("* P00000002 001 Pasta")));
        EXPECT_TRUE(con.rowText(8).startsWith(QStringLiteral("* P00000001 001 Ladrillo")));
        EXPECT_EQ(con.rowText(4).trimmed(), QStringLiteral("↓↓"));
        EXPECT_EQ(con.rowText(4).indexOf(QStringLiteral("↓↓")), 82);
        EXPECT_TRUE(con.rowText(34).trimmed().isEmpty());
        EXPECT_TRUE(con.rowText(35).contains(QStringLiteral("[Espacio]Ver [Enter]Fórmula")));
    });
    script.type(u"S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString screens = QString::fromUtf8(log.readAll());
    const qsizetype end = screens.indexOf(QStringLiteral("Proceso de calcular costos terminado"));
    ASSERT_GE(end, 0);
    EXPECT_GT(screens.indexOf(QStringLiteral("Tiempo de proceso: 0 segundos")), end);
}

TEST_F(CostScreenTest, SpaceShowsARowsNoteAndF2KeepsTheActiveRowsWithoutSearchOrFilter) {
    exec("update prodvtas set l_activo=0 where codi_prod='P00000002'");
    // Order 5: P2 (no note) first, then P1 with its note. Only the calculation's two boxes.
    script.type(u"S{Space}");
    script.check([&] { EXPECT_EQ(tonesOf(kBoxTone), 2); });
    script.type(u"{Down}{Space}");
    script.check([&] {
        EXPECT_EQ(rowWith(QStringLiteral("Subproducto en formula no existe")), 16);
        EXPECT_EQ(tonesOf(kBoxTone), 3);
    });
    // A filter and a search, then F2.
    script.type(u"{F10}pas{Enter}P");
    script.check([&] { EXPECT_TRUE(highlighted("P00000002")); });
    script.type(u"{F2}");
    script.check([&] {
        EXPECT_TRUE(highlighted("P00000001"));
        EXPECT_LT(listRow("P00000002"), 0);
        EXPECT_EQ(con.rowText(33).simplified(), QStringLiteral("Buscar: Filtro:"));
        EXPECT_EQ(con.rowText(4).indexOf(QStringLiteral("↓↓")), 82);
    });
    script.type(u"{Esc}S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
}

TEST_F(CostScreenTest, TypeAheadSearchesTheTextOrdersOnlyAndBeepsOnAMiss) {
    struct Case {
        const char16_t* keys;
        const char* search;
        const char* highlighted;
        qsizetype beeps;
    } cases[] = {
        {u"P", "", "P00000002", 0},                      // order 5, costs: typing does nothing
        {u"{F5}{F5}{F5}1", "", "P00000002", 0},          // order 3, costs
        {u"{F5}P00000002", "P00000002", "P00000002", 0}, // order 1, codes
        {u"{F5}P0X", "P0", "P00000001", 1},              // a miss keeps the text and beeps
        {u"{F5}P00000002{Backspace}", "P0000000", "P00000001", 0},
        {u"{F5}P00000002{Del}", "", "P00000002", 0},
        {u"{F5}{F5}PA", "PA", "P00000002", 0},    // order 2, descriptions
        {u"{F10}a{Enter}L", "L", "P00000001", 0}, // order 7, the filtered descriptions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.keys).toStdString());
        con.clearTones();
        script.type(u"S");
        script.type(c.keys);
        script.check([&] {
            EXPECT_EQ(con.rowText(33).mid(1, 38),
                      QStringLiteral("Buscar: ") +
                          QString::fromLatin1(c.search).leftJustified(30, u' '));
            EXPECT_TRUE(highlighted(c.highlighted));
            EXPECT_EQ(tonesOf(kMissTone), c.beeps);
        });
        script.type(u"{Esc}S");
        ORVAN_CALC_COSTOS(con, *session);
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(CostScreenTest, ASaveLeftBeforeItsPeriodIsChosenWritesNothing) {
    const char16_t* cancels[] = {
        u"{F8}N",                           // the confirmation
        u"{F8}Sclave00{Enter}",             // a wrong supervisor password
        u"{F8}Sclave99{Enter}{Esc}",        // the year
        u"{F8}Sclave99{Enter}{Enter}{Esc}", // the month
    };
    for (const char16_t* keys : cancels) {
        SCOPED_TRACE(QString::fromUtf16(keys).toStdString());
        script.type(u"S");
        script.type(keys);
        // Nothing saved: leaving takes the warning path.
        script.type(u"{Esc}");
        script.check([&] {
            EXPECT_EQ(rowWith(QStringLiteral("ADVERTENCIA: No se han grabado los costos")), 16);
        });
        script.type(u"S");
        ORVAN_CALC_COSTOS(con, *session);
        EXPECT_TRUE(script.finished());
        EXPECT_DOUBLE_EQ(number("select costo_cst from prodvtas where codi_prod='P00000001'"), 99);
        for (const char* t :
             {"formulas_bak_mov", "formulas_bak_ins", "formulas_bak_mon", "formulas_bak_cab"})
            EXPECT_EQ(number(Sql("select count(*) from ") << sql::ident(QString::fromLatin1(t))), 0)
                << t;
    }
}

TEST_F(CostScreenTest, EnterEditsTheHighlightedFormulaAndTheCostsFollowTheEdit) {
    common::ScreenRegistry screens;
    registerScreens(screens);
    session->setScreens(&screens);
    session->user.codUsuario = QStringLiteral("cs_user");
    for (const char* t : {"usuarios", "nombre_accesos", "formula_servicios"})
        exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
    exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_formulas',1),"
         "('acc_edit_formulas',1)");
    exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_formulas, "
         "acc_edit_formulas) values ('cs_user','Usuario',1,1,1)");
    exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
         "('100000003','Agua','LT','10',1)");
    // Order 5 starts on P2: in its editor an input item, 3 x 10, saved with F8.
    script.type(u"S{Enter}");
    script.check([&] { EXPECT_GE(rowWith(QStringLiteral("Producto: P00000002 Pasta")), 0); });
    script.type(u"{Ins}{Enter}100000003{Enter}3{Enter}{Enter}{F8}");
    // Back in the list: P2 = 2102 + 30, P1 = 2 x 125.50 + 0.5 x 2132.
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_TRUE(con.rowText(7).contains(QStringLiteral("2.132,0000")));
        EXPECT_TRUE(con.rowText(8).contains(QStringLiteral("1.317,0000")));
        EXPECT_TRUE(con.rowText(35).contains(QStringLiteral("[Espacio]Ver [Enter]Fórmula")));
    });
    script.type(u"S");
    ORVAN_CALC_COSTOS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(number("select count(*) from formulas where prd_sale='P00000002001'"), 3);
}

} // namespace
