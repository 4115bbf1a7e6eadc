/*
 * Drives the production voucher report window through a scripted session against a seeded
 * database, and checks what each grid, message box and stored voucher state shows. The fixture
 * registers the production and stock screens, empties the tables it uses and seeds users,
 * warehouses, products, inputs, operators and voucher rows. Each test queues script.type input and
 * script.check assertions. These steps can only run once the report is open, so the test ends by
 * opening it with runScreen or openScreen and then asserts script.finished(). The helpers read a
 * grid column or a voucher's stored state from whichever window is active at that point in the
 * script.
 */
#include "common/screens/entries.h"
#include "common/screens/screen_registry.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "production/screens/register.h"
#include "production/screens/voucher_report_window.h"
#include "production/services/voucher_report.h"
#include "stock/screens/register.h"
#include "stock/screens/stock_report_windows.h"
#include "support/screen_test.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace production;
using sql::Sql;

namespace {

// On 15 March 2026: voucher 100 (30 LADRILLO in Planta, PRENSADO by ANA and BRUNO, ARCILLA),
// voucher 101 (10 TEJA in Norte, annulled) and voucher 80 of December, before the window's
// default period. The user may confirm.
class VoucherReportWindow : public testsupport::ScreenTest {
protected:
    // Stock screens are registered as well because the report's "Informe de Stock" menu opens
    // stock::kStockReportWindow. The session is given the registry, a scratch company and the user
    // jefe, who is seeded below.
    void SetUp() override {
        ScreenTest::SetUp();
        production::registerScreens(screens);
        stock::registerScreens(screens);
        session->setScreens(&screens);
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("jefe");
        // Each table the report reads is emptied first so that rows left by other tests cannot
        // appear in the grids. The table name goes through sql::ident rather than being pasted in.
        for (const char* t : {"usuarios", "nombre_accesos", "prodvtas", "prodcmp", "operario",
                              "bodegas", "stock_bodegas", "vales", "mov_stock"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Both access codes are declared active and granted to jefe, the session user.
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_confirma',1),"
             "('acc_ingreso',1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_confirma, acc_ingreso) values "
             "('jefe','Jefe',1,1,1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
             "(1,'Planta',1,1),(2,'Norte',1,1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO','UN'),('TEJ000001','001','TEJA','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('100000001','ARCILLA','KG'),('901000001','PRENSADO','HR')");
        exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
             "(7,'ANA','O',9,1),(8,'BRUNO','O',9,1)");
        // Only LADRILLO in warehouse 1 has stock (45). This is why the Stock column expects
        // "45,00" for voucher 100 and "0,00" for TEJA in Norte, which has no row.
        exec("insert into stock_bodegas values (1,'P','LAD000001','001',45)");
        // Each vales row is one requirement line of a voucher, and the header fields repeat on
        // each line. Voucher 100 has three lines: two PRENSADO lines with operators 7 and 8, and
        // one ARCILLA line with operator 0. The expectations agree with quantity × consumo:
        // ARCILLA totals 30×2 + 10×3 = 90, PRENSADO totals 15×0.5 twice = 15, and each operator's
        // points are 15×0.5×2 = 15.
        exec("insert into vales (nume_folio, fecha_prod, fecha_hora, codi_prod, codi_form, "
             "cantidad_orig, numero_bod, c_estado, tipo_insu, codi_insu, form_insu, cantidad, "
             "consumo, codi_oper, puntaje_un) values "
             "(100,'2026-03-10','2026-03-10 08:00','LAD000001','001',30,1,'1','I','901000001','',"
             "15,0.5,7,2),"
             "(100,'2026-03-10','2026-03-10 08:00','LAD000001','001',30,1,'1','I','901000001','',"
             "15,0.5,8,2),"
             "(100,'2026-03-10','2026-03-10 08:00','LAD000001','001',30,1,'1','I','100000001','',"
             "30,2,0,0),"
             "(101,'2026-03-11','2026-03-11 09:00','TEJ000001','001',10,2,'3','I','100000001','',"
             "10,3,0,0),"
             "(80,'2025-12-20','2025-12-20 09:00','TEJ000001','001',5,2,'1','I','100000001','',"
             "5,3,0,0)");
    }

    // Looks up a named widget in the window active when the check runs. It returns null when no
    // window is active, so callers that dereference it assume the window is open.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Returns the trimmed display text of every row under a heading. A missing grid yields the
    // single entry "no grid", so a comparison fails with a readable value instead of crashing.
    static QStringList column(const char* grid, const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>(grid);
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    // Joins the distinct c_estado values of all of a voucher's rows. A single value such as "2"
    // therefore means that every line of the voucher carries that state. value(1) is the first
    // column.
    QString state(int number) {
        return db()
            .run(Sql("select group_concat(distinct c_estado) from vales where nume_folio=")
                 << number)
            .value(1)
            .trimmed();
    }

    // The session holds a pointer to this registry (set in SetUp), so the registry lives as long
    // as the fixture.
    common::ScreenRegistry screens;
};

TEST_F(VoucherReportWindow, TheSearchFillsEveryGridAndAVoucherIsConfirmed) {
    script.check([&] {
        QWidget* w = window::script::activeWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), kVoucherReportWindow);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Informe Vales de Producción"));
        EXPECT_EQ(w->size(), QSize(1155, 650));
        // The default period starts on the first day of the month 60 days ago: not December.
        EXPECT_EQ(column("grd_vales", "Nº Vale"),
                  (QStringList{QStringLiteral("100"), QStringLiteral("101")}));
        EXPECT_EQ(column("grd_vales", "Estado"),
                  (QStringList{QStringLiteral("Grabado"), QStringLiteral("Anulado")}));
        // Column 10 is checked by index. The annulled voucher's cell is painted red, and a
        // confirmed one blue further down.
        EXPECT_EQ(child<window::Grid>("grd_vales")->item(1, 10)->foreground().color(),
                  QColor(Qt::red));
        EXPECT_EQ(column("grd_vales", "Stock"),
                  (QStringList{QStringLiteral("45,00"), QStringLiteral("0,00")}));
        // grd_requerim shows the lines of the first voucher. The ARCILLA line has no operator, and
        // the two PRENSADO lines show ANA and BRUNO.
        EXPECT_EQ(column("grd_requerim", "Operario"),
                  (QStringList{QString(), QStringLiteral("ANA"), QStringLiteral("BRUNO")}));
        EXPECT_EQ(column("grd_requerim", "Puntaje"),
                  (QStringList{QString(), QStringLiteral("15,0000"), QStringLiteral("15,0000")}));
        EXPECT_EQ(column("grd_resumenProductos", "Cantidad"),
                  (QStringList{QStringLiteral("30,00"), QStringLiteral("10,00")}));
        EXPECT_EQ(column("grd_resumenRequerim", "Cantidad"), QStringList{QStringLiteral("90,00")});
        EXPECT_EQ(column("grd_resumenActividad", "Cantidad"), QStringList{QStringLiteral("15,00")});
        EXPECT_EQ(column("grd_resumenOperario", "Puntaje"),
                  (QStringList{QStringLiteral("15,0000"), QStringLiteral("15,0000")}));
        EXPECT_EQ(column("grd_resumenOperarioActividad", "Actividad"),
                  (QStringList{QStringLiteral("PRENSADO"), QStringLiteral("PRENSADO")}));
        EXPECT_EQ(child<QTabWidget>("tab_informe")->count(), 6);
        // A second opening, from anywhere, is refused.
        INFORMEVALES(con, *session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  QStringList{QStringLiteral("Ya se encuentra abierta la aplicación")});
    });
    // A search is seven statements: the vouchers, the first one's rows, five summaries.
    quint64 before = 0;
    // The count is read inside a check, so it is taken at that point in the script rather than
    // when the test body runs.
    script.check([&] { before = db().statementCount(); });
    script.type(u"{set:cmb_estado=Anulado}{click:btn_buscar}");
    script.check([&] {
        // Exactly seven statements. A query issued per voucher or per row would change this count.
        EXPECT_EQ(db().statementCount() - before, 7U);
        EXPECT_EQ(column("grd_vales", "Nº Vale"), QStringList{QStringLiteral("101")});
        EXPECT_EQ(column("grd_requerim", "Descripción"), QStringList{QStringLiteral("ARCILLA")});
        EXPECT_EQ(column("grd_resumenProductos", "Descripción"),
                  QStringList{QStringLiteral("TEJA")});
        // Voucher 101's only line has operator 0, so the operator summary stays empty.
        EXPECT_TRUE(column("grd_resumenOperario", "Operario").isEmpty());
    });
    // Nothing found: every grid empty.
    script.type(u"{set:cmb_estado=TODOS}{set:txt_codigo=ZZZ}{click:btn_buscar}");
    script.check([&] {
        for (const char* g :
             {"grd_vales", "grd_requerim", "grd_resumenProductos", "grd_resumenRequerim",
              "grd_resumenActividad", "grd_resumenOperario", "grd_resumenOperarioActividad"})
            EXPECT_EQ(child<window::Grid>(g)->rowCount(), 0) << g;
    });
    // Confirmed once; the second time refused.
    script.type(u"{set:txt_codigo=}{set:cmb_operario=BRUNO}{click:btn_buscar}"
                u"{menu:grd_vales:Confirmar Vale de Producción}");
    script.check([&] {
        EXPECT_EQ(column("grd_vales", "Nº Vale"), QStringList{QStringLiteral("100")});
        EXPECT_EQ(column("grd_vales", "Estado"), QStringList{QStringLiteral("Confirmado")});
        EXPECT_EQ(child<window::Grid>("grd_vales")->item(0, 10)->foreground().color(),
                  QColor(Qt::blue));
        // All three lines of voucher 100 moved to state 2 together.
        EXPECT_EQ(state(100), QStringLiteral("2"));
        EXPECT_TRUE(ui.texts(QStringLiteral("stopBox")).isEmpty());
    });
    script.type(u"{menu:grd_vales:Confirmar Vale de Producción}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{kNotPendingConfirmation});
    });
    // The stock report of the voucher's product in its warehouse.
    script.type(u"{menu:grd_vales:Informe de Stock}");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->objectName(), stock::kStockReportWindow);
        EXPECT_EQ(child<QLineEdit>("txt_codigo")->text(), QStringLiteral("LAD000001"));
    });
    // From the rows: nothing for an activity, the report of an input.
    script.type(u"{click:btn_salir}{select:grd_requerim:2}{menu:grd_requerim:Informe de Stock}");
    script.check(
        [&] { EXPECT_EQ(window::script::activeWindow()->objectName(), kVoucherReportWindow); });
    // Row 1 is the ARCILLA line, so the stock report opens for input 100000001.
    script.type(u"{select:grd_requerim:1}{menu:grd_requerim:Informe de Stock}");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->objectName(), stock::kStockReportWindow);
        EXPECT_EQ(child<QLineEdit>("txt_codigo")->text(), QStringLiteral("100000001"));
    });
    // The first btn_salir closes the stock report and the second closes the voucher report, so the
    // queued script can finish.
    script.type(u"{click:btn_salir}{click:btn_salir}");
    // Opens the report by name through the registry. Every step queued above runs inside this
    // call.
    common::runScreen(con, *session, QStringLiteral("INFORMEVALES"));
    EXPECT_TRUE(script.finished());
}

// Opened from the voucher window: the filters given are applied at once. A voucher annulled
// from the report gives its product back.
TEST_F(VoucherReportWindow, FiltersGivenByTheCallerAreAppliedAndAVoucherIsAnnulled) {
    // TEJA gets 5 in Norte, plus a stock movement for document 80 with the same product, quantity
    // and warehouse. Annulling voucher 80 is expected to bring that stock to 0.
    exec("insert into stock_bodegas values (2,'P','TEJ000001','001',5)");
    exec("insert into mov_stock (tipo_doc, nume_doc, fecha_doc, tipo_prd, codi_prod, codi_form, "
         "cantidad, numero_bod, usuario) values ('7',80,'2025-12-20','P','TEJ000001','001',5,2,"
         "'jefe')");
    // These filters come from the openScreen call at the end. Its period starts on 1 December, so
    // voucher 80 is listed next to 101.
    script.check([&] {
        EXPECT_EQ(child<QLineEdit>("txt_codigo")->text(), QStringLiteral("TEJ000001"));
        EXPECT_EQ(child<QComboBox>("cmb_bodega")->currentText(), QStringLiteral("Norte"));
        EXPECT_EQ(column("grd_vales", "Nº Vale"),
                  (QStringList{QStringLiteral("80"), QStringLiteral("101")}));
        ui.live = true; // the question is answered in the box the user sees
    });
    // Asked from the window, the question is a window; Enter there answers Yes.
    script.type(u"{menu:grd_vales:Anular    Vale de Producción}");
    script.check([&] {
        const QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QStringLiteral("Msg_YesNo"));
    });
    script.type(u"{Enter}");
    // ui.live is switched off before reading the recorded lines. The question must appear once on
    // the window surface and never on the text screen.
    script.check([&] {
        ui.live = false;
        const QStringList asked =
            ui.lines(core::Surface::Window).filter(QStringLiteral("confirm: "));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(
            asked.front().startsWith(QStringLiteral("confirm: Confirma anular vale Nº 80\n")));
        EXPECT_TRUE(ui.lines(core::Surface::TextScreen).isEmpty());
        EXPECT_EQ(column("grd_vales", "Estado"),
                  (QStringList{QStringLiteral("Anulado"), QStringLiteral("Anulado")}));
        EXPECT_EQ(child<window::Grid>("grd_vales")->item(0, 10)->foreground().color(),
                  QColor(Qt::red));
        // All of voucher 80's lines are now in state 3, and the warehouse stock below drops from 5
        // to 0.
        EXPECT_EQ(state(80), QStringLiteral("3"));
        EXPECT_EQ(
            db().run("select stock from stock_bodegas where numero_bod=2").value(1).toDouble(),
            0.0);
    });
    // Annulled already: refused, nothing changes.
    script.type(u"{menu:grd_vales:Anular    Vale de Producción}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
                  QStringList{QStringLiteral("Vale ya se encuentra anulado")});
    });
    // Esc dismisses the refusal and closes the report, letting openScreen return.
    script.type(u"{Esc}");
    // Opens the report with caller-supplied filters: the period from December to March, warehouse
    // 2, product TEJ000001 with formula 001, and the text "arcilla".
    common::openScreen(con, *session, entries::INFORMEVALES, QDate(2025, 12, 1), QDate(2026, 3, 31),
                       2, QStringLiteral("TEJ000001"), QStringLiteral("001"), 0, QString(),
                       QString(), QStringLiteral("arcilla"));
    EXPECT_TRUE(script.finished());
}

} // namespace
