/*
 * Covers the stock report window and the stock log window, both started through the screen
 * registry and driven by queued UI scripts. The fixture gives a user without the cost right, two
 * warehouses, brick movements (one earlier and two within the checked period) and one clay
 * movement, all agreeing with the stored stock. The tests check running balances, the refused
 * second opening, the cost check, empty periods, and the statements spent on choosing an item.
 * They also check the log's timed refresh on the test clock, opening the report from the log, menu
 * starts with empty grids, and the row-limit warning. Each window runs the steps queued before the
 * call that opens it.
 */
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/screens/register.h"
#include "stock/screens/stock_report_windows.h"
#include "stock/services/stock_report.h"
#include "support/screen_test.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>

using namespace stock;
using sql::Sql;

namespace {

// The stock windows of a user without the cost right, on 15 March 2026. The brick has 100
// before March, then -30 and +10; the clay moved once in March.
class StockWindows : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        stock::registerScreens(screens);
        session->setScreens(&screens);
        session->user.codUsuario = QStringLiteral("sw_user");
        // Every table the windows read is cleared first, so other tests' rows reach neither the
        // grids nor the statement counts.
        for (const char* t : {"usuarios", "nombre_accesos", "bodegas", "stock_bodegas", "mov_stock",
                              "prodvtas", "prodcmp", "tablas"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ver_costos',1)");
        // acc_ver_costos is 0 for this user, which is why ticking the cost box is refused below.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_costos) values "
             "('sw_user','Usuario',1,0)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1),"
             "(2,'Planta',1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG')");
        // The brick runs 100, then 100 − 30 = 70, then 70 + 10 = 80, matching its stored 80. The
        // clay's single 5 matches its stored 5.
        exec("insert into mov_stock (tipo_doc, fecha_doc, fecha_hora_real, tipo_prd, codi_prod, "
             "codi_form, cantidad, numero_bod, usuario) values "
             "('B','2026-02-20','2026-02-20 09:00','P','LAD000001','001',100,1,'ana'),"
             "('B','2026-03-10','2026-03-10 09:00','P','LAD000001','001',-30,1,'ana'),"
             "('B','2026-03-11','2026-03-11 09:00','P','LAD000001','001',10,1,'ana'),"
             "('B','2026-03-12','2026-03-12 09:00','I','101000001','',5,2,'ana')");
        exec("insert into stock_bodegas values (1,'P','LAD000001','001',80),"
             "(2,'I','101000001','',5)");
    }

    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static QStringList column(const char* grid, const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>(grid);
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    // Lets the windows' timers run for a moment of real time.
    static void settle() {
        // These 400 ms are real time. The log's refresh interval is counted on the test clock,
        // which only clock.sleep advances; this loop just lets due timers fire.
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
    }

    common::ScreenRegistry screens;
};

TEST_F(StockWindows, ReportShowsTheRunningBalanceAndOpensOnce) {
    script.check([&] {
        EXPECT_EQ(column("grd_items", "Código"), QStringList{QStringLiteral("LAD000001")});
        EXPECT_EQ(column("grd_bodegas", "Bodega"),
                  (QStringList{QStringLiteral("Central"), QStringLiteral("Planta")}));
        EXPECT_EQ(column("grd_movimientos", "Saldo"),
                  (QStringList{QStringLiteral("100,00"), QStringLiteral("70,00"),
                               QStringLiteral("80,00")}));
        // The first row is the balance carried in from before the period, followed by the two
        // movements inside it.
        EXPECT_EQ(column("grd_movimientos", "Bodega").first(), QStringLiteral("Saldo Anterior..."));
        // The selection lands on the last row, index 2, which holds the latest balance.
        EXPECT_EQ(child<window::Grid>("grd_movimientos")->selectedRow(), 2);
        // A second opening, from anywhere, is refused.
        INFORMESTOCK(*session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    // Costs need the right: the box does not stay ticked.
    script.type(u"{click:chk_verCostos}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("No autorizado")});
        EXPECT_FALSE(child<QCheckBox>("chk_verCostos")->isChecked());
        EXPECT_TRUE(child<window::Grid>("grd_items")->isColumnHidden(7));
    });
    script.type(u"{set:dpk_hasta=31/05/2026}{set:dpk_desde=01/05/2026}");
    script.check([&] {
        // A period with no movements shows one marker row, and the balance carried in, 80, is the
        // only Saldo.
        EXPECT_EQ(column("grd_movimientos", "Bodega"),
                  QStringList{QStringLiteral("- Sin movimientos en periodo -")});
        EXPECT_EQ(column("grd_movimientos", "Saldo"), QStringList{QStringLiteral("80,00")});
    });
    // The warehouse without movements of the brick, double-clicked.
    script.type(u"{set:dpk_desde=01/03/2026}{set:dpk_hasta=31/03/2026}{dblclick:grd_bodegas:2}");
    // Planta, row 2 of the warehouses, has no brick movements, so the marker row appears for it.
    script.check([&] {
        EXPECT_EQ(column("grd_movimientos", "Bodega"),
                  QStringList{QStringLiteral("- Sin movimientos en periodo -")});
    });
    // Choosing an item takes three statements: its warehouses, its previous balance, its
    // movements.
    quint64 before = 0;
    script.type(u"{set:cmb_tipo=TODOS}{set:txt_codigo=}{set:txt_formula=}{click:btn_buscar}");
    // With every type and no code both items are found, ordered by code, and the clay's single 5
    // is shown first.
    script.check([&] {
        EXPECT_EQ(column("grd_items", "Código"),
                  (QStringList{QStringLiteral("101000001"), QStringLiteral("LAD000001")}));
        EXPECT_EQ(column("grd_movimientos", "Saldo"), QStringList{QStringLiteral("5,00")});
        // Taken inside the check, so the difference below covers only the selection step.
        before = db().statementCount();
    });
    script.type(u"{select:grd_items:2}");
    script.check([&] {
        EXPECT_EQ(db().statementCount() - before, 3U);
        EXPECT_EQ(column("grd_movimientos", "Saldo"),
                  (QStringList{QStringLiteral("100,00"), QStringLiteral("70,00"),
                               QStringLiteral("80,00")}));
    });
    script.type(u"{click:btn_salir}");
    // Opens the report already searched for the brick with formula 001 over the given period. The
    // steps above run inside it.
    INFORMESTOCK(*session, QStringLiteral("P"), QStringLiteral("LAD000001"), QStringLiteral("001"),
                 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
}

TEST_F(StockWindows, LogFollowsNewMovementsAndOpensTheReport) {
    script.type(u"{click:btn_buscar}");
    script.check([&] {
        // Unfiltered, the log lists the two later brick movements and the clay's, but not the
        // earliest brick movement. Stk Actual shows each item's current stock, such as 5 for the
        // clay.
        EXPECT_EQ(column("grd_movimientos", "Código"),
                  (QStringList{QStringLiteral("LAD000001"), QStringLiteral("LAD000001"),
                               QStringLiteral("101000001")}));
        EXPECT_EQ(column("grd_movimientos", "Stk Actual").last(), QStringLiteral("5,00"));
    });
    script.type(u"{set:cmb_tipo=Producto}{set:chk_actualizable=S}");
    script.check([&] {
        const QStringList bricks{QStringLiteral("LAD000001"), QStringLiteral("LAD000001")};
        EXPECT_EQ(column("grd_movimientos", "Código"), bricks);
        // Inserts one new movement for the brick and one for the clay while the log refreshes
        // itself. The Producto filter must keep the clay's out.
        exec("insert into mov_stock (tipo_doc, fecha_doc, tipo_prd, codi_prod, codi_form, "
             "cantidad, numero_bod, usuario) values ('B','2026-03-15','P','LAD000001','001',1,1,"
             "'ana'),('B','2026-03-15','I','101000001','',1,2,'ana')");
        settle();
        EXPECT_EQ(column("grd_movimientos", "Código"), bricks); // not yet 30 seconds
        // Advancing the test clock 30000 ms makes the refresh due, and settle lets it run.
        clock.sleep(30000);
        settle();
        auto* g = child<window::Grid>("grd_movimientos");
        ASSERT_EQ(g->rowCount(), 3); // only the new product movement, added once
        // The newly added row is drawn in red, while the older rows are not.
        EXPECT_EQ(g->item(2, 0)->foreground().color(), QColor(Qt::red));
        EXPECT_NE(g->item(1, 0)->foreground().color(), QColor(Qt::red));
        // Counting from here isolates a tick that finds nothing new.
        const quint64 before = db().statementCount();
        clock.sleep(30000);
        settle();
        EXPECT_EQ(g->rowCount(), 3);
        EXPECT_EQ(db().statementCount() - before, 1U); // an idle tick is one statement
    });
    script.type(u"{set:chk_actualizable=N}{dblclick:grd_movimientos:1}");
    script.check([&] {
        // With refresh off, double-clicking a log row opens the stock report for that row's item.
        EXPECT_EQ(window::script::activeWindow()->objectName(), kStockReportWindow);
        EXPECT_EQ(column("grd_items", "Código"), QStringList{QStringLiteral("LAD000001")});
        // The log is still open beneath the report, so a second start is refused.
        LOGSTOCK(con, *session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    script.type(u"{click:btn_salir}{set:txt_codigo=ZZZ}{click:btn_buscar}");
    script.check([&] {
        // An unknown code gives one marker row.
        EXPECT_EQ(column("grd_movimientos", "Ingreso"),
                  QStringList{QStringLiteral("- Sin movimientos -")});
    });
    script.type(u"{Esc}");
    // Starts the log. The steps queued above run inside it, and the final Esc closes it.
    LOGSTOCK(con, *session);
}

// The main menu and the Aplicaciones buttons start both windows by name, without a search.
TEST_F(StockWindows, MenuStartsOpenBothWindowsEmpty) {
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->objectName(), kStockReportWindow);
        EXPECT_EQ(child<window::Grid>("grd_items")->rowCount(), 0);
        // The report starts with nothing searched and the focus on the product field.
        EXPECT_TRUE(child<QWidget>("txt_producto")->hasFocus());
    });
    script.type(u"{click:btn_salir}");
    // Starting by name runs the first check and the Salir queued above.
    common::runScreen(con, *session, QStringLiteral("INFORMESTOCK"));
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->objectName(), kLogWindow);
        EXPECT_EQ(child<window::Grid>("grd_movimientos")->rowCount(), 0);
    });
    script.type(u"{Esc}");
    // Starts the log by name, which runs the check and the Esc queued after the report.
    common::runScreen(con, *session, QStringLiteral("LOGSTOCK"));
    EXPECT_TRUE(script.finished());
    // Neither start shows a message.
    EXPECT_TRUE(ui.texts(QStringLiteral("msgInfo2")).isEmpty());
}

TEST_F(StockWindows, ReportWarnsAtTheLimit) {
    // seq_1_to_5001 is a MariaDB sequence table, so this adds 5001 inputs with codes padded to
    // nine digits; for example, 42 becomes "000000042" with description "ITEM 42".
    exec("insert into prodcmp (codi_prod, desc_prod) select lpad(seq,9,'0'), concat('ITEM ',seq) "
         "from seq_1_to_5001");
    script.type(u"{set:cmb_stock=TODOS}");
    script.check([&] {
        // The grid stops at kReportLimit rows, and the warning names that limit.
        EXPECT_EQ(child<window::Grid>("grd_items")->rowCount(), kReportLimit);
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
                  QStringList{QStringLiteral("ADVERTENCIA: limite de registros 5000")});
    });
    script.type(u"{click:btn_salir}");
    // Opens the report with no search, so the steps queued above run inside it.
    INFORMESTOCK(*session);
}

} // namespace
