/*
 * Tests the window that reverses adjustments whose type needs a later reversal, driven by script
 * commands for menus, combo boxes and grid selection. SetUp saves two loan adjustments of clay
 * through saveAdjustment and marks the one of 4 as reversed, leaving only the one of 10 pending.
 * It also replaces the stock report entry with a lambda that records its arguments. The test
 * reverses the pending adjustment, tries a second reversal, filters by state and opens the report.
 * It then runs the window by name so the queued script plays.
 */
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/adjustment_windows.h"
#include "stock/screens/register.h"
#include "stock/services/adjustments.h"
#include "support/screen_test.h"

#include <QPlainTextEdit>

using namespace stock;
using sql::Sql;

namespace {

// The reversal window of usr_alfa (warehouse 1) on 15 March 2026: a pending loan of 10 clay
// bricks and one already reversed.
class ReversalWindow : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Registers the stock screens, then overrides the stock report entry so that opening it
        // only records type, code, formula and warehouse in reports.
        stock::registerScreens(screens);
        screens.add(entries::INFORMESTOCK,
                    [this](console::Console&, common::Session&, const QString& type,
                           const QString& code, const QString& formula, int warehouse, QDate,
                           QDate) {
                        reports << type + QLatin1Char(' ') + code + QLatin1Char(' ') + formula +
                                       QLatin1Char(' ') + QString::number(warehouse);
                    });
        // Attaching the registry sends screens opened from the window, such as the report, through
        // the override above.
        session->setScreens(&screens);
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t : {"usuarios", "nombre_accesos", "bodegas", "stock_bodegas", "mov_stock",
                              "prodvtas", "prodcmp", "tablas", "ajustes_reversa"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_add_ajustes_stk',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_ajustes_stk) values "
             "('usr_alfa','Alfa',1,'1')");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG')");
        exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
             "('5',1,'R','Préstamo')");
        const Item clay = Item::input(QStringLiteral("101000001"));
        // true marks the loan as a type that needs reversal.
        const AdjustmentType loan{QStringLiteral("R"), QStringLiteral("Préstamo"), true};
        // Two saved adjustments raise clay by 10 and 4, for a balance of 14.
        EXPECT_TRUE(saveAdjustment(
            *session, {QDate(2026, 3, 2), 1, clay, 10, loan, QStringLiteral("a la obra")}));
        EXPECT_TRUE(saveAdjustment(*session, {QDate(2026, 3, 3), 1, clay, 4, loan, QString()}));
        // Only the adjustment of 10 stays pending after this update.
        exec("update ajustes_reversa set estado='R' where cantidad=4");
    }

    // Returns null when no window is active or no child has the name.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Collects the trimmed display text of one grid column, chosen by heading. The single no grid
    // entry makes any comparison fail when the grid is missing.
    static QStringList column(const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>("grd_ajustes");
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }

    common::ScreenRegistry screens;
    QStringList reports;
};

TEST_F(ReversalWindow, ReversesThePendingAdjustmentOnceAndOpensTheReport) {
    script.check([&] {
        EXPECT_EQ(column("Estado"), QStringList{QStringLiteral("Pendiente")});
        EXPECT_EQ(column("Ajuste"), QStringList{QStringLiteral("Préstamo")});
        EXPECT_EQ(column("Descripción"), QStringList{QStringLiteral("ARCILLA")});
        // Quantities are shown with a comma as decimal separator.
        EXPECT_EQ(column("Cantidad"), QStringList{QStringLiteral("10,00")});
        EXPECT_EQ(child<QPlainTextEdit>("edt_observ")->toPlainText(),
                  QStringLiteral("Usuario: usr_alfa\na la obra"));
        // The yes is queued before the menu action that asks for it.
        ui.answers = {true};
    });
    script.type(u"{menu:grd_ajustes:Reversar Ajuste}");
    script.check([&] {
        EXPECT_EQ(column("Estado"), QStringList{QStringLiteral("Reversado")});
        EXPECT_TRUE(child<QPlainTextEdit>("edt_observ")
                        ->toPlainText()
                        .endsWith(QStringLiteral("Usuario: usr_alfa")));
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("Reversa de ajuste realizado correctamente")});
        // Reversing takes off the 10, so 14 - 10 = 4.
        EXPECT_EQ(STOCK(*session, 1, Item::input(QStringLiteral("101000001"))), 4);
        EXPECT_TRUE(checkLedger(*session).empty());
        ui.clear();
        ui.answers = {true};
    });
    // The row still shows; a second reversal is refused.
    script.type(u"{menu:grd_ajustes:Reversar Ajuste}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Ajuste no se encuentra pendiente por reversar")});
        // The refused reversal leaves the balance unchanged.
        EXPECT_EQ(STOCK(*session, 1, Item::input(QStringLiteral("101000001"))), 4);
    });
    script.type(u"{set:cmb_estado=TODOS}");
    script.check([&] {
        EXPECT_EQ(column("Estado"),
                  (QStringList{QStringLiteral("Reversado"), QStringLiteral("Reversado")}));
    });
    script.type(u"{set:cmb_estado=Sin Reversar}");
    script.check([&] { EXPECT_EQ(column("Estado"), QStringList()); });
    // Under the reversed filter a row is selected, and its stock report opens for type I, the
    // code, a blank formula and warehouse 1.
    script.type(u"{set:cmb_estado=Ya Reversados}{select:grd_ajustes:1}"
                u"{menu:grd_ajustes:Informe de Stock}");
    script.check([&] {
        // The double space is the empty formula between the code and the warehouse.
        EXPECT_EQ(reports, QStringList{QStringLiteral("I 101000001  1")});
        // A second opening is refused.
        AJUSTESREVERSA(con, *session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    script.type(u"{Esc}");
    // Running the window by its registered name plays the queued script.
    common::runScreen(con, *session, QStringLiteral("AJUSTESREVERSA"));
    EXPECT_TRUE(script.finished());
}

} // namespace
