#include "common/console/keys.h"
#include "products/screens/currencies_screen.h"
#include "support/screen_test.h"

using namespace products;
using sql::Sql;

namespace {

// The currency screens of a user who may see and change currencies. Pesos has one rate, Dolar
// two; Euro none.
class CurrencyScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("cs_user");
        for (const char* t : {"usuarios", "nombre_accesos", "tablas", "cambios"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_monedas',1),"
             "('acc_add_monedas',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_monedas, acc_add_monedas) "
             "values ('cs_user','Usuario',1,1,1)");
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values "
             "('2',2,'Dolar'),('2',1,'Pesos'),('2',3,'Euro')");
        exec("insert into cambios values (1,'2026-01-01',1),(2,'2026-01-05',950),"
             "(2,'2026-02-01',940)");
    }
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // The rows the currency list shows.
    QStringList listed() {
        QStringList rows;
        for (int r = 7; r <= 27; ++r)
            if (const QString t = con.text(r, 27, 40).trimmed(); !t.isEmpty()) rows << t;
        return rows;
    }
};

TEST_F(CurrencyScreens, TheListAddsAndRenamesCurrenciesInCodeOrder) {
    script.check([&] {
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("1 Pesos"), QStringLiteral("2 Dolar"),
                                         QStringLiteral("3 Euro")}));
    });
    // A code already taken goes back to the form with what was typed; Esc leaves it.
    script.type(u"{Ins}2{Enter}Otra{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Código ya existe")});
        EXPECT_EQ(con.text(10, 37, 4), QStringLiteral("Otra"));
    });
    script.type(u"{Esc}");
    // A name with a quote is kept as typed.
    script.type(u"{Ins}7{Enter}it's ok{Enter}");
    script.check([&] {
        EXPECT_EQ(column("select nombre_tab from tablas where codigo_tab=7"),
                  QStringLiteral("it's ok"));
        EXPECT_TRUE(listed().contains(QStringLiteral("7 it's ok")));
    });
    // Ctrl+Enter renames the highlighted currency.
    script.type(u"{Up}{Up}{Up}{Ctrl+Enter}{Del}{Del}{Del}{Del}{Del}Peso{Enter}");
    script.check([&] {
        EXPECT_EQ(column("select nombre_tab from tablas where codigo_tab=1"),
                  QStringLiteral("Peso"));
        EXPECT_EQ(listed().first(), QStringLiteral("1 Peso"));
    });
    script.type(u"{Esc}");
    ORVAN_MONEDAS(con, *session);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from tablas where tipo_tabla='2'"), 4);
}

TEST_F(CurrencyScreens, RatesAreAddedAndEditedInPlaceNewestFirst) {
    const int first = 5; // the first line of the rate list
    auto line = [&](int i) { return con.text(first + i, 53, 26).trimmed(); };
    script.check([&] {
        EXPECT_EQ(line(0), QStringLiteral("01/02/2026          940,00"));
        EXPECT_EQ(line(1), QStringLiteral("05/01/2026          950,00"));
        EXPECT_FALSE(con.rowText(35).contains(QStringLiteral("Elimina")));
    });
    // A new rate of today goes to the top; 0 is refused until a rate is typed.
    script.type(u"{Ins}{Enter}0{Enter}975,5{Enter}");
    script.check([&] {
        EXPECT_EQ(line(0), QStringLiteral("15/03/2026          975,50"));
        EXPECT_EQ(line(1), QStringLiteral("01/02/2026          940,00"));
    });
    // Another rate's date is refused by the key and the form comes back as typed; the own date
    // is kept with the new rate.
    script.type(u"{Down}{Down}{Enter}01022026{Enter}951{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("ERROR: Fecha ya existe")});
        EXPECT_EQ(con.text(first + 2, 53, 10), QStringLiteral("01/02/2026"));
    });
    script.type(u"05012026{Enter}{Enter}");
    script.check([&] { EXPECT_EQ(line(2), QStringLiteral("05/01/2026          951,00")); });
    script.type(u"{Esc}");
    rateList(con, *session, 2);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(count("select count(*) from cambios where codigo_c=2"), 3);
    EXPECT_EQ(count("select count(*) from cambios where codigo_c=2 and fecha_c='2026-01-05' and "
                    "valor_c=951"),
              1);
    EXPECT_EQ(count("select count(*) from cambios where codigo_c=2 and fecha_c='2026-03-15' and "
                    "valor_c=975.5"),
              1);
}

TEST_F(CurrencyScreens, OverridesChangeOnlyTheArrayAndRefuseZero) {
    CurrencyArray currencies = MONEDAS(*session);
    ASSERT_EQ(currencies.size(), 2u);
    int changes = 0;
    // Dolar is first (the newest rate). 0 is refused; Esc leaves the rate as it was.
    script.type(u"{Enter}0{Enter}");
    script.check([&] { EXPECT_EQ(con.text(19, 83, 12).trimmed(), QStringLiteral("0,0000")); });
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(con.text(13, 24, 56),
                  QStringLiteral("Dolar......................... (01/02/2026)     940,0000"));
    });
    script.type(u"{Down}{Enter}1,25{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(14, 24, 56),
                  QStringLiteral("Pesos......................... (Modificado)       1,2500"));
    });
    script.type(u"{Esc}");
    VERMONEDAS(con, currencies, [&] { ++changes; });
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(findCurrency(currencies, 2)->rate, 940);
    EXPECT_DOUBLE_EQ(findCurrency(currencies, 1)->rate, 1.25);
    // Nothing reached the rates: a fresh array has the stored ones.
    EXPECT_DOUBLE_EQ(findCurrency(MONEDAS(*session), 1)->rate, 1);
}

} // namespace
