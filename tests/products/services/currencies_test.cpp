#include "products/services/currencies.h"
#include "support/db_fixture.h"

using namespace products;
using sql::Sql;

namespace {

class Currencies : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("delete from tablas");
        exec("delete from cambios");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values "
             "('2',1,'Pesos'),('2',2,'Dolar'),('2',3,'Euro'),('2',4,'Yen')");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    static QDate day(int y, int m, int d) { return QDate(y, m, d); }
};

TEST_F(Currencies, TheArrayHoldsTheLatestRateOfEveryCurrencyInOneStatement) {
    // Euro's only rates are older than 1,000 newer rows of the dollar; Pesos and Dolar share
    // their latest date; Yen has no rate at all.
    exec("insert into cambios values (3,'2020-01-01',800),(3,'2020-06-01',810),"
         "(1,'2026-03-01',1)");
    exec("insert into cambios (codigo_c, fecha_c, valor_c) "
         "select 2, date_add('2023-06-05', interval seq day), 900 + seq / 100 "
         "from seq_0_to_1000");
    const quint64 before = db().statementCount();
    const CurrencyArray a = MONEDAS(*session);
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_EQ(a.size(), 3u);
    // Newest date first; on one date by code.
    EXPECT_EQ(a[0].code, 1);
    EXPECT_EQ(a[0].date, day(2026, 3, 1));
    EXPECT_DOUBLE_EQ(a[0].rate, 1);
    EXPECT_EQ(a[1].code, 2);
    EXPECT_EQ(a[1].name, QStringLiteral("Dolar"));
    EXPECT_EQ(a[1].date, day(2026, 3, 1));
    EXPECT_DOUBLE_EQ(a[1].rate, 910);
    EXPECT_EQ(a[2].code, 3);
    EXPECT_EQ(a[2].date, day(2020, 6, 1));
    EXPECT_DOUBLE_EQ(a[2].rate, 810);
    ASSERT_NE(findCurrency(a, 3), nullptr);
    EXPECT_EQ(findCurrency(a, 3)->name, QStringLiteral("Euro"));
    EXPECT_EQ(findCurrency(a, 4), nullptr);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Currencies, RateDatesAreUniquePerCurrencyAndAnEditMustFindItsRow) {
    exec("insert into cambios values (2,'2026-01-05',950),(2,'2026-02-01',940),(3,'2026-02-01',1)");
    // Another currency may use the date; this one may not, neither new nor by an edit.
    EXPECT_EQ(addRate(*session, 3, {day(2026, 1, 5), 1.1}), Write::Done);
    EXPECT_EQ(addRate(*session, 2, {day(2026, 2, 1), 999}), Write::Refused);
    EXPECT_EQ(changeRate(*session, 2, {day(2026, 1, 5), 950}, {day(2026, 2, 1), 951}),
              Write::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList(2, QStringLiteral("ERROR: Fecha ya existe")));
    // Keeping its own date is an edit like any other; so is saving it unchanged.
    EXPECT_EQ(changeRate(*session, 2, {day(2026, 1, 5), 950}, {day(2026, 1, 5), 955.5}),
              Write::Done);
    EXPECT_EQ(changeRate(*session, 2, {day(2026, 1, 5), 955.5}, {day(2026, 1, 5), 955.5}),
              Write::Done);
    EXPECT_EQ(count("select count(*) from cambios where codigo_c=2 and valor_c=955.50 "
                    "and fecha_c='2026-01-05'"),
              1);
    // A row another user changed meanwhile is not overwritten, and the user is told.
    ui.clear();
    exec("update cambios set valor_c=941 where codigo_c=2 and fecha_c='2026-02-01'");
    EXPECT_EQ(changeRate(*session, 2, {day(2026, 2, 1), 940}, {day(2026, 2, 2), 942}),
              Write::Stale);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: El registro fue modificado por otro usuario")});
    EXPECT_EQ(count("select count(*) from cambios where codigo_c=2 and valor_c=941"), 1);
    EXPECT_EQ(count("select count(*) from cambios"), 4);
}

TEST_F(Currencies, CodesAreUniqueAndNamesAreStoredAsTyped) {
    EXPECT_EQ(addCurrency(*session, 7, QStringLiteral(" it's ok ")), Write::Done);
    EXPECT_EQ(readCurrencyName(*session, 7), QStringLiteral("it's ok"));
    EXPECT_EQ(addCurrency(*session, 2, QStringLiteral("Otro")), Write::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Código ya existe")});
    EXPECT_EQ(renameCurrency(*session, 2, QStringLiteral("Dólar \"US\"")), Write::Done);
    EXPECT_EQ(readCurrencyName(*session, 2), QStringLiteral("Dólar \"US\""));
    // A name the column cannot hold is refused before anything is written.
    ui.clear();
    EXPECT_EQ(renameCurrency(*session, 2, QStringLiteral("Rublo ₽")), Write::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).size(), 1);
    EXPECT_EQ(readCurrencyName(*session, 2), QStringLiteral("Dólar \"US\""));
    // A currency that is not there is the read's failure, not an empty name.
    ui.clear();
    EXPECT_EQ(readCurrencyName(*session, 99), std::nullopt);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Error en base de datos...")});
}

} // namespace
