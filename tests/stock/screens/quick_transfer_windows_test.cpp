/*
 * Exercises the quick transfer flow from Planta to Central. One call first shows a window to
 * create the transfer; once that is accepted, a second window spreads the quantity over pending
 * order notes. SetUp gives Planta 500 bricks through the stock ledger and two order notes for the
 * brick, so the assignment grid has known balances. Each test queues UI steps and checks, then
 * calls TRANSFERBOD, which runs them in its windows and returns the transfer made or nothing. The
 * tests cover the refusal of a missing code, out-of-range assignments, the question asked on a
 * partial assignment, the rows and stock written, and what each Cancelar leaves behind.
 */
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/quick_transfer_windows.h"
#include "support/screen_test.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

using namespace stock;
using sql::Sql;

namespace {

// 500 of LADRILLO 001 in "Planta" (1); "Central" (2) serves order notes, where usr_alfa accepts.
// Notes 10 (10 of formula 001) and 11 (100 of any formula) are sent to production.
class QuickTransferWindows : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        // Every table the flow touches is emptied first, so the grid, the counts and the
        // group_concat below see only the rows inserted here.
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "trfbodc", "trfbodi", "pedidoa",
              "pedidoi", "pedidoc", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_transferencias',1),('acc_conf_transferencias',1),('acc_add_ensayos',1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(2,'Central',1,0,1,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN')");
        exec("insert into usuarios (usuario, l_activo, acc_sistema_orvan, l_full_accesos, "
             "acc_add_transferencias, acc_conf_transferencias, acc_add_ensayos) values "
             "('usr_alfa',1,1,0,'1','2',1)");
        exec("insert into pedidoc (n_pedido, c_estado) values (10,'3'),(11,'3')");
        // Note 10's line has l_conformula set for formula 001 and note 11's has it clear. With
        // ent_produc at 0 in both, their balances are 10 and 100.
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
             "ent_produc, f_ventas) values (10,'LAD000001','001',1,10,0,'2026-12-20'),"
             "(11,'LAD000001','002',0,100,0,'2026-12-22')");
        StockChange c;
        c.warehouse = 1;
        c.item = ladrillo;
        c.quantity = 500;
        c.docType = QStringLiteral("B");
        c.docDate = QDate(2026, 12, 1);
        // The starting 500 go through recordStockChanges. The test stops here if that fails, since
        // every later balance depends on it.
        ASSERT_TRUE(recordStockChanges(*session, {c}));
    }
    template <class T> static T* child(const char* name) {
        QWidget* w = window::script::activeWindow();
        return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Returns the text of the label in the active window, or a marker that matches no expected
    // value when the label is missing.
    static QString shown(const char* label) {
        auto* l = child<QLabel>(label);
        return l ? l->text() : QStringLiteral("no label");
    }
    static QStringList column(const char* heading) {
        QStringList out;
        auto* g = child<window::Grid>("grd_pedidos");
        if (!g) return {QStringLiteral("no grid")};
        const int c = g->columnOf(QString::fromUtf8(heading));
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->displayText(r, c).trimmed();
        return out;
    }
    // The value is trimmed so padded database text compares equal to plain strings.
    QString text(const Sql& q) { return db().run(q).value(1).toString().trimmed(); }

    const Item ladrillo = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
};

TEST_F(QuickTransferWindows, WithoutACodeNoWindowOpens) {
    // An empty product code is refused before any window is created.
    EXPECT_FALSE(TRANSFERBOD(*session, QDate(2026, 12, 10), 1, 2, QStringLiteral("P"), QString(),
                             QStringLiteral("001"), 5));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{QStringLiteral("Datos invalidos")});
    EXPECT_TRUE(window::script::openWindows().isEmpty());
}

TEST_F(QuickTransferWindows, CreatesTheTransferWithTheAssignmentsTyped) {
    // All three refused cells below report this same message.
    const QString outOfBounds = QString::fromLatin1(kAssignmentOutOfBounds);
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Crear Transferencia"));
        EXPECT_EQ(shown("lbl_descripcion"), QStringLiteral("LADRILLO ROJO"));
        EXPECT_EQ(child<QComboBox>("cmb_bodOrigen")->currentText(), QStringLiteral("Planta"));
        EXPECT_EQ(child<QComboBox>("cmb_bodDestino")->currentText(), QStringLiteral("Central"));
        // The first window starts from the arguments passed to TRANSFERBOD: the description found
        // for the code, origin 1 shown as Planta, destination 2 as Central, and quantity 30.
        EXPECT_EQ(child<QDoubleSpinBox>("txt_cantidad")->value(), 30);
    });
    script.type(u"{click:btn_aceptar}");
    script.check([&] {
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Asignar transferencia"));
        // Both notes for the brick are offered. "Esp" reads SI only for note 10, whose line has
        // l_conformula set.
        EXPECT_EQ(column("Nº pedido"), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
        EXPECT_EQ(column("Esp"), (QStringList{QStringLiteral("SI"), QString()}));
        EXPECT_EQ(column("Saldo"), (QStringList{QStringLiteral("10,00"), QStringLiteral("100,00")}));
        EXPECT_EQ(shown("lbl_totalTransferir"), QStringLiteral("30,00"));
        // The total to transfer is the quantity 30. The total of balances is 10 + 100 = 110.
        EXPECT_EQ(shown("lbl_totalSaldos"), QStringLiteral("110,00"));
    });
    // Above the item's balance, then a total above the quantity, then below 0: refused.
    script.type(u"{cell:grd_pedidos:1:Asignar=11}{cell:grd_pedidos:1:Asignar=10}"
                u"{cell:grd_pedidos:2:Asignar=21}{cell:grd_pedidos:2:Asignar=-1}"
                u"{cell:grd_pedidos:2:Asignar=15}");
    script.check([&] {
        // Traced: 11 on note 10 exceeds its balance of 10. 21 on note 11 would make 10 + 21 = 31,
        // above the 30 to transfer. −1 is below zero. The accepted 10 and 15 leave 25 assigned.
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList(3, outOfBounds));
        EXPECT_EQ(column("Asignar"), (QStringList{QStringLiteral("10,00"), QStringLiteral("15,00")}));
        EXPECT_EQ(shown("lbl_totalAsignado"), QStringLiteral("25,00"));
        ui.clear();
        // Queues the reply to the next yes/no question before the click that asks it.
        ui.answers = {false};
    });
    // Not fully assigned: the question first; "No" stays in the window.
    script.type(u"{click:btn_aceptar}");
    script.check([&] {
        // Because 25 assigned is below the 30 to transfer, accepting asks first. Answering No
        // keeps the assignment window open.
        EXPECT_EQ(ui.texts(QStringLiteral("yesNo")),
                  QStringList{QStringLiteral(
                      "ADVERTENCIA: No se ha asignado completamente a pedidos - Desear continuar?")});
        EXPECT_EQ(window::script::activeWindow()->windowTitle(),
                  QStringLiteral("Asignar transferencia"));
        ui.answers = {true};
    });
    script.type(u"{click:btn_aceptar}");
    // Runs every step queued above. The transfer returned has state "2".
    const auto made = TRANSFERBOD(*session, QDate(2026, 12, 10), 1, 2, QStringLiteral("P"),
                                  QStringLiteral("LAD000001"), QStringLiteral("001"), 30);
    // Appends the recorded UI messages to the failure output, so a step left unused can be traced.
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->state, QStringLiteral("2"));
    EXPECT_TRUE(window::script::openWindows().isEmpty());
    // Multiplying by 1e0 makes the quantities print as plain numbers such as 10 and 15. Each note
    // gets one pedidoa row with its assigned quantity and state 2, joined in note order.
    EXPECT_EQ(text(Sql("select group_concat(concat(n_pedido,' ',cantidad*1e0,' ',c_estado) order "
                       "by n_pedido) from pedidoa where n_transfer=")
                   << made->number),
              QStringLiteral("10 10 2,11 15 2"));
    // All 30 reach Central, warehouse 2, even though only 25 were assigned to notes.
    EXPECT_EQ(STOCK(*session, 2, ladrillo), 30);
}

TEST_F(QuickTransferWindows, LeavingEitherWindowCreatesNothingOrNoAssignment) {
    // "Cancelar" on the assignments: the transfer goes without them.
    script.type(u"{set:txt_cantidad=5}{click:btn_aceptar}{cell:grd_pedidos:1:Asignar=5}"
                u"{click:btn_cancelar}");
    // The quantity typed over the passed 30, namely 5, is what the transfer stores. Cancelar in
    // the assignment window still creates the transfer but writes no pedidoa rows.
    const auto made = TRANSFERBOD(*session, QDate(2026, 12, 10), 1, 2, QStringLiteral("P"),
                                  QStringLiteral("LAD000001"), QStringLiteral("001"), 30,
                                  QStringLiteral("LADRILLO"));
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
    ASSERT_TRUE(made);
    EXPECT_EQ(text(Sql("select cantidad*1e0 from trfbodi where n_transfer=") << made->number),
              QStringLiteral("5"));
    EXPECT_EQ(text("select count(*) from pedidoa"), QStringLiteral("0"));
    // "Cancelar" on the transfer: nothing.
    script.type(u"{click:btn_cancelar}");
    // The queued Cancelar closes the first window, so the call returns false and trfbodc keeps
    // only the earlier transfer.
    EXPECT_FALSE(TRANSFERBOD(*session, QDate(2026, 12, 10), 1, 2, QStringLiteral("P"),
                             QStringLiteral("LAD000001"), QStringLiteral("001"), 30));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(text("select count(*) from trfbodc"), QStringLiteral("1"));
}

} // namespace
