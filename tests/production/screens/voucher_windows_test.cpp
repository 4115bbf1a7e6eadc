/*
 * Drives the production voucher entry windows (PROCESOVALES) through scripted input, then inspects
 * the tables those windows write. The fixture seeds LADRILLO's formula of two inputs and one
 * activity, two warehouses, two operators of group 9, the activity's specification with its points
 * row, and the voucher counter in paramet. Opening stock is recorded through the stock ledger.
 * Each test queues steps and checks, plays them by calling PROCESOVALES, asserts that the script
 * finished, and then queries vales, the vales_pendientes_* tables or stock::STOCK. Pending rows
 * are kept per user across sessions in the header, product and activity tables, linked by
 * n_registro/n_interno and n_item.
 */
#include "production/screens/voucher_windows.h"

#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/ledger/ledger.h"
#include "support/screen_test.h"

#include <QComboBox>

using namespace production;
using sql::Sql;

namespace {

// LAD000001/001 (LADRILLO) takes 0.5 ARENA and 2 AGUA a unit and the activity PRENSADO, whose
// specification CALIBRE pays 1.5 to the operators' group 9. PLANTA (1) holds 100 ARENA and 500
// AGUA. Today is 15 March 2026.
class VoucherWindows : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The user vw_user is seeded below with acc_ingreso granted.
        session->user.codUsuario = QStringLiteral("vw_user");
        for (const char* t :
             {"prodvtas", "prodcmp", "formulas", "operario", "unidmed", "bodegas", "stock_bodegas",
              "mov_stock", "vales", "vales_pendientes_bod", "vales_pendientes_cab",
              "vales_pendientes_itm", "paramet", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The counter starts at 100, and the first voucher saved in these tests gets number 101.
        exec("insert into paramet (num_vales) values (100)");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_ingreso',1)");
        exec("insert into usuarios (usuario, l_activo, acc_ingreso) values ('vw_user',1,1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) values "
             "('LAD000001','001','LADRILLO','UN',1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, l_activo) values "
             "('101000001','ARENA','KG',1),('102000001','AGUA','LT',1),"
             "('901000001','PRENSADO','HR',1)");
        // prd_sale is the product code followed by its formula code. The consumo figures are per
        // unit produced: 0.5 ARENA, 2 AGUA and 1 PRENSADO.
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('LAD000001001','101000001','I','',0.5,1),('LAD000001001','102000001','I','',2,2),"
             "('LAD000001001','901000001','I','',1,3)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
             "(1,'PLANTA',1,1),(2,'ANEXO',1,1)");
        exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
             "(11,'JUAN PEREZ','O',9,1),(12,'ANA SOTO','O',9,1)");
        // The second code is the specification followed by group 9 right-aligned in three
        // characters, the form pointsUnit builds. Its 1.5 is the points paid to that group.
        exec("insert into unidmed (codi_prod, codi_unid, desc_unid, prec_unid) values "
             "('901000001','CAL','CALIBRE',0),('901000001','CAL  9','',1.5)");
        // Opening stock goes through stock::recordStockChanges as document type B dated 1 March.
        // If recording fails, the ASSERT stops the setup.
        std::vector<stock::StockChange> opening(2);
        opening[0].item = stock::Item::input(QStringLiteral("101000001"));
        opening[0].quantity = 100;
        opening[1].item = stock::Item::input(QStringLiteral("102000001"));
        opening[1].quantity = 500;
        for (stock::StockChange& c : opening) {
            c.warehouse = 1;
            c.docType = QStringLiteral("B");
            c.docDate = QDate(2026, 3, 1);
        }
        ASSERT_TRUE(stock::recordStockChanges(*session, opening));
    }

    // Finds a named widget in the window active when the check runs, or returns null when none is
    // active.
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Returns the trimmed text of every row under a heading, or the single entry "no grid" when
    // the grid is missing.
    static QStringList column(const char* grid, const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>(grid);
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    // Builds a QStringList from UTF-8 literals so that expectations with accents compare
    // correctly.
    static QStringList texts(std::initializer_list<const char*> items) {
        QStringList out;
        for (const char* i : items)
            out << QString::fromUtf8(i);
        return out;
    }
    // Returns the trimmed first column of the query's first row.
    QString text(const Sql& q) { return db().run(q).value(1).trimmed(); }
};

TEST_F(VoucherWindows, OpensWithThePendingRowsAndKeepsThemOnClosing) {
    // Two rows kept last time in PLANTA, the first with its activity completed.
    exec("insert into vales_pendientes_bod (n_registro, usuario, num_bodega) values "
         "(5,'vw_user',1)");
    exec("insert into vales_pendientes_cab (n_interno, n_item, codi_prod, codi_form, fecha, "
         "cantidad) values (5,1,'LAD000001','001','2026-03-10',12),"
         "(5,2,'LAD000001','001','2026-03-11',3)");
    // The first product row has a complete activity (operator 11, 08:00 to 17:00, CALIBRE). The
    // second row's activity is blank, and its empty start time is displayed as ":".
    exec("insert into vales_pendientes_itm (n_interno, n_item, codi_actividad, codi_especif, "
         "operarios, hora_inicio, hora_final, consumo, nombre_especif, nombre_producto) values "
         "(5,1,'901000001','CAL','11','08:00','17:00',1,'CALIBRE','LADRILLO'),"
         "(5,2,'901000001','','','','',1,'','LADRILLO')");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Ingreso de Vales de Producción - ") + session->user.empresa);
        EXPECT_EQ(child<QComboBox>("cmb_bodegas")->currentText(), QStringLiteral("PLANTA"));
        EXPECT_EQ(column("grd_productos", "Cantidad"), texts({"12,00", "3,00"}));
        EXPECT_EQ(column("grd_productos", "Estado"), texts({"PENDIENTE", "PENDIENTE"}));
        EXPECT_EQ(column("grd_actividades", "Operario"), texts({"JUAN PEREZ", ""}));
        EXPECT_EQ(column("grd_actividades", "H.Inicio"), texts({"08:00", ":"}));
        // The requirements of both rows; the first row's stock here and elsewhere.
        EXPECT_EQ(column("grd_insumos", "Descripción"), texts({"AGUA", "ARENA"}));
        // The requirements cover both pending rows, 15 units in all: AGUA 2×15 = 30 and ARENA
        // 0.5×15 = 7.5, listed by description.
        EXPECT_EQ(column("grd_insumos", "Requerido"), texts({"30,00", "7,50"}));
        EXPECT_EQ(child<window::Grid>("grd_productos")->selectedRow(), 0);
        EXPECT_EQ(column("grd_stock", "Bodega"), texts({"PLANTA", "ANEXO"}));
        EXPECT_EQ(column("grd_stockEmpPrd", "Bodega"), texts({"Sin stock"}));
        // Once only.
        PROCESOVALES(con, *session);
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
                  texts({"Ya se encuentra abierta la aplicación"}));
    });
    // A quantity edited counts at once.
    script.type(u"{cell:grd_productos:1:Cantidad=20}{set:cmb_productos=Todos (Vales Pendientes)}");
    script.check([&] {
        // 23 units now: AGUA 2×23 = 46 and ARENA 0.5×23 = 11.5.
        EXPECT_EQ(column("grd_insumos", "Requerido"), texts({"46,00", "11,50"}));
        // Focus and selection are put on the second row (counted from 0 here) so that the Del key
        // that follows applies to it.
        auto* products = child<window::Grid>("grd_productos");
        products->setFocus();
        products->setSelectedRow(1);
    });
    // Del annuls the second row: it leaves the requirements and its activity goes.
    script.type(u"{Del}{set:cmb_productos=Todos (Vales Pendientes)}");
    script.check([&] {
        EXPECT_EQ(column("grd_productos", "Estado"), texts({"PENDIENTE", "ANULADO"}));
        EXPECT_EQ(column("grd_actividades", "Producto"), texts({"LADRILLO"}));
        // Only the 20 units of the pending row still count (2×20 and 0.5×20), and the annulled row
        // is no longer editable in column 4.
        EXPECT_EQ(column("grd_insumos", "Requerido"), texts({"40,00", "10,00"}));
        EXPECT_FALSE(child<window::Grid>("grd_productos")->canEdit(1, 4));
    });
    // Rows that cannot be kept are not dropped silently: the user may stay, and leave later.
    script.check([&] {
        // Renaming the activity table makes saving the pending rows fail. The prepared No answer
        // then keeps the window open instead of losing the rows.
        exec("rename table vales_pendientes_itm to vales_pendientes_aparte");
        ui.clear();
        ui.answers = {false};
    });
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("yesNo")),
                  texts({"No se han podido guardar los vales pendientes - Desea salir de todos "
                         "modos ?"}));
        EXPECT_EQ(column("grd_productos", "Estado"), texts({"PENDIENTE", "ANULADO"}));
        // The table is restored so that the second Esc can save the rows and close.
        exec("rename table vales_pendientes_aparte to vales_pendientes_itm");
    });
    script.type(u"{Esc}");
    // Every step queued above plays inside this call.
    PROCESOVALES(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
    // Only the pending row is kept, as edited, with its activity and the warehouse.
    EXPECT_EQ(text("select group_concat(concat(c.n_item,' ',c.cantidad*1e0,' ',i.operarios,' ',"
                   "i.hora_inicio,' ',b.num_bodega)) from vales_pendientes_bod b join "
                   "vales_pendientes_cab c on c.n_interno=b.n_registro join vales_pendientes_itm i "
                   "on i.n_interno=c.n_interno and i.n_item=c.n_item where b.usuario='vw_user'"),
              QStringLiteral("1 20 11 08:00 1"));
}

TEST_F(VoucherWindows, InsAddsARowWhoseActivityEditorChecksThenSavesAndAnnuls) {
    // A warehouse must be chosen before Ins opens the product dialog.
    script.type(u"{set:cmb_bodegas=PLANTA}{Ins}");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Agregar Producto"));
    });
    script.type(u"{set:txt_producto=LAD000001}{set:txt_formula=001}{set:txt_cantidad=4}"
                u"{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Editar Actividad"));
        // Both operators offered, the first one checked.
        EXPECT_EQ(column("grd_operarios", "Nombre"), texts({"ANA SOTO", "JUAN PEREZ"}));
        // Operators are listed by name. isChecked counts rows and columns from 0, while the
        // {cell:…} keys below count from 1.
        EXPECT_EQ(child<window::Grid>("grd_operarios")->isChecked(0, 0), true);
    });
    // Each refusal keeps the editor open.
    const struct {
        const char16_t* keys;
        bool noSpecification;
        const char* message;
    } refusals[] = {
        {u"{cell:grd_operarios:1:1=N}", false, "Debe seleccionar operarios"},
        {u"{cell:grd_operarios:1:1=S}", true, "Debe seleccionar especificación"},
        {u"{set:cmb_especificacion=CALIBRE}{set:txt_horaDesde=24:00}", false,
         "Hora inicio erronea"},
        {u"{set:txt_horaDesde=07:30}{set:txt_horaHasta=8:00}", false, "Hora final erronea"},
    };
    for (const auto& r : refusals) {
        script.type(r.keys);
        if (r.noSpecification)
            script.check([] { child<QComboBox>("cmb_especificacion")->setCurrentIndex(-1); });
        script.type(u"{click:btn_aceptar}");
        script.check([&, message = QString::fromUtf8(r.message)] {
            EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{message});
            EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                      QStringLiteral("Editar Actividad"));
            // Clearing the recorded messages lets the next refusal's stopBox comparison see only
            // its own text.
            ui.clear();
        });
    }
    // Accepted and saved for order note 77.
    script.type(u"{set:txt_horaHasta=16:00}");
    // The prepared Yes answers the "Grabar Vale de Producción" question. txt_input=77 then gives
    // the order note.
    script.check([&] { ui.answers = {true}; });
    script.type(u"{click:btn_aceptar}{set:txt_input=77}{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("yesNo")), texts({"Grabar Vale de Producción"}));
        EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), texts({"Se ha grabado vale Nº 101"}));
        EXPECT_EQ(column("grd_productos", "Estado"), texts({"GRABADO"}));
        EXPECT_EQ(column("grd_actividades", "Operario"), texts({"ANA SOTO"}));
        EXPECT_EQ(column("grd_actividades", "Estado"), texts({"GRABADO"}));
        // The saved row's requirements are still shown for it; no pending row requires any.
        EXPECT_EQ(column("grd_insumos", "Stock"), texts({"492,00", "98,00"}));
        EXPECT_EQ(column("grd_stock", "Bodega"), texts({"PLANTA", "ANEXO"}));
    });
    // btn_reqTodos shows the requirements of the pending rows only, and none remain.
    script.type(u"{click:btn_reqTodos}");
    script.check([&] {
        EXPECT_TRUE(column("grd_insumos", "Código").isEmpty());
        EXPECT_EQ(stock::STOCK(*session, 1, stock::Item::input(QStringLiteral("101000001"))), 98);
        ui.clear();
        // The prepared Yes confirms the annulment asked for below.
        ui.answers = {true};
    });
    // Annulled by its number: the row follows and the stock is back.
    script.type(u"{menu:grd_productos:Eliminar Vale indicando número}{set:txt_input=101}"
                u"{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(column("grd_productos", "Estado"), texts({"ANULADO"}));
        EXPECT_TRUE(column("grd_actividades", "Actividad").isEmpty());
        EXPECT_EQ(column("grd_stock", "Bodega"), texts({"PLANTA", "ANEXO"}));
    });
    script.type(u"{Esc}");
    PROCESOVALES(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
    // One line is saved per formula input. The inputs carry operator 0 and no times, while the
    // PRENSADO line carries ANA SOTO's code 12 and 07:30–16:00. All lines carry order 77.
    EXPECT_EQ(
        text("select group_concat(concat(tipo_insu,codi_insu,' ',cantidad*1e0,' ',codi_oper,"
             "' ',h_inicio,h_final,' ',n_pedido) order by codi_insu) from vales "
             "where nume_folio=101"),
        QStringLiteral("I101000001 4 0  77,I102000001 4 0  77,I901000001 4 12 07:3016:00 77"));
    // After the annulment, every stored line is in state 3.
    EXPECT_EQ(text("select group_concat(distinct c_estado) from vales"), QStringLiteral("3"));
    EXPECT_EQ(stock::STOCK(*session, 1, stock::Item::input(QStringLiteral("101000001"))), 100);
    // The only row was saved and then annulled, so nothing is left pending for the next session.
    EXPECT_EQ(text("select count(*) from vales_pendientes_cab"), QStringLiteral("0"));
}

TEST_F(VoucherWindows, SuggestedQuantitiesBecomePendingRows) {
    // The suggested quantity is the smallest one the stock allows: ARENA 100/0.5 = 200 and AGUA
    // 500/2 = 250, so 200 is offered.
    script.type(u"{set:cmb_bodegas=PLANTA}{click:btn_nuevoVale}{set:txt_buscar=LADR}"
                u"{click:btn_sugerir}");
    script.check([&] {
        // ARENA allows 200, AGUA 250.
        EXPECT_EQ(column("grd_buscar", "Cantidad"), texts({"200,00"}));
    });
    // The suggestion is marked, turned into a pending row, and the search window is closed.
    script.type(u"{cell:grd_buscar:1:1=S}{click:btn_generar}{click:btn_cancelar}");
    script.check([&] {
        EXPECT_EQ(column("grd_productos", "Cantidad"), texts({"200,00"}));
        EXPECT_EQ(column("grd_productos", "Fecha"), texts({"15/03/2026"}));
        EXPECT_EQ(column("grd_actividades", "Actividad"), texts({"PRENSADO"}));
        // Nothing is missing: 200 units need exactly the 100 ARENA, and 400 of the 500 AGUA.
        EXPECT_EQ(column("grd_insumos", "Faltante"), texts({"0,00", "0,00"}));
    });
    script.type(u"{Esc}");
    PROCESOVALES(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
    // On closing, the suggested row is kept as a pending row of 200 units.
    EXPECT_EQ(text("select cantidad*1e0 from vales_pendientes_cab"), QStringLiteral("200"));
}

} // namespace
