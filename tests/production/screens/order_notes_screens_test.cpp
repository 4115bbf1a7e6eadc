/*
 * Drives the order-note screens with scripted keys and checks what they show and store. The
 * fixture fixes the clock and logs in as ventas. It empties the tables it touches and seeds access
 * flags, a user, a customer and one product. It then registers the common and production screens
 * in registry so that one screen can open another. note() inserts a note in state "3" with items
 * whose quantities grow by 10 and whose dates advance by one day. Each test queues keys and checks
 * on script, calls the screen function under test, and uses script.finished() to confirm every
 * queued step was consumed.
 */
#include "common/screens/register.h"
#include "common/screens/screen_registry.h"
#include "production/screens/order_notes_screens.h"
#include "production/screens/register.h"
#include "support/screen_test.h"

using namespace production;
using sql::Sql;

namespace {

// ventas builds notes of CONSTRUCTORA SUR for LADRILLO 001; nobody subscribes to notices.
class OrderNoteScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The fixed clock makes "today" 2026-12-14, so the item added a week ahead in the add test
        // lands on 2026-12-21.
        clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("ventas");
        // Each table name passes through sql::ident before it goes into the delete.
        for (const char* t : {"pedidoc", "pedidoi", "pedidom", "prodvtas", "usuarios",
                              "nombre_accesos", "cliente", "paramet"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        for (const char* flag : {"acc_add_notas_pedidos", "acc_enviar_nota_pedido"})
            exec(Sql("insert into nombre_accesos (cod_acceso, l_activo) values (")
                 << sql::text(QString::fromLatin1(flag)) << ",1)");
        exec("insert into usuarios (usuario, nombre, l_activo, acc_add_notas_pedidos, "
             "acc_enviar_nota_pedido) values ('ventas','Ventas',1,1,1)");
        exec("insert into paramet (version_sistema_orvan) values ('test')");
        exec("insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl) values "
             "('  123456','7','123456-7','1','CONSTRUCTORA SUR')");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, l_activo, "
             "l_vigente) values ('LAD000001','001','LADRILLO','BASE',1,1)");
        common::registerScreens(registry);
        production::registerScreens(registry);
        session->setScreens(&registry);
    }
    // A sent note with items of LADRILLO 001 asked for 10, 20, ... on consecutive days.
    int note(int items) {
        exec("insert into pedidoc (f_emision, rut, sucursal, c_priorida, c_estado) values "
             "('2026-12-14','  123456-7','1','U','3')");
        const int n = static_cast<int>(db().lastInsertId());
        // Item i asks for (i+1)*10 with i delivered, due 2026-12-20 plus i days. With 60 items the
        // last asks for 600, has 59 delivered and is due 17/02/2027.
        for (int i = 0; i < items; ++i)
            exec(Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, "
                     "solicitado, ent_produc, f_ventas) values (")
                 << n << ",'LAD000001','001',1," << (i + 1) * 10 << "," << i << ","
                 << sql::date(QDate(2026, 12, 20).addDays(i)) << ")");
        return n;
    }
    common::ScreenRegistry registry;
};

TEST_F(OrderNoteScreens, ScrollingTheItemsReadsNothingAndTheDetailFollows) {
    const int n = note(60);
    quint64 before = 0;
    script.check([&] {
        // The statement count is taken while the first item is shown, so the later check proves
        // that 59 Down keys ran no statement.
        before = db().statementCount();
        // Row 30 shows the detail of the highlighted item, and the first item asks for 10.
        EXPECT_EQ(con.text(30, 50, 44).simplified(),
                  QStringLiteral("Cantidad solicitada por ventas: 10"));
    });
    for (int i = 0; i < 59; ++i)
        script.type(u"{Down}");
    script.check([&] {
        EXPECT_EQ(db().statementCount(), before) << "the browse read the server while scrolling";
        EXPECT_EQ(con.text(30, 50, 44).simplified(),
                  QStringLiteral("Cantidad solicitada por ventas: 600"));
        EXPECT_EQ(con.text(31, 50, 44).simplified(),
                  QStringLiteral("Cant. Entregada por producción: 59"));
        EXPECT_EQ(con.text(30, 6, 40).simplified(),
                  QStringLiteral("Fecha Solicitada por ventas :17/02/2027"));
    });
    script.type(u"{Esc}");
    BROWS_ITEM(con, *session, n, false);
    EXPECT_TRUE(script.finished());
}

TEST_F(OrderNoteScreens, ANoteIsAddedFromTheListAndSentFromItsItems) {
    // Ins: date (today), purchase order, the priority picker (second: ALTA), customer, branch.
    script.type(u"{Ins}{Enter}OC77{Enter}{Down}{Enter}123456-7{Enter}1{Enter}");
    script.check([&] {
        EXPECT_EQ(db().run("select concat_ws('|',c_ocompra,c_priorida,rut,c_estado) from pedidoc")
                      .value(1)
                      .trimmed(),
                  QStringLiteral("OC77|A|  123456-7|1"))
            << ui.lines().join(u'\n').toStdString();
    });
    // The item browse: Ins adds LADRILLO with its formula, 25, the sales date a week ahead.
    script.type(u"{Ins}LAD000001{Enter}S001{Enter}25{Enter}{Enter}");
    script.check([&] {
        EXPECT_EQ(db().run("select concat_ws('|',codi_prod,codi_form,l_conformula,solicitado,"
                           "f_ventas) from pedidoi")
                      .value(1)
                      .trimmed(),
                  QStringLiteral("LAD000001|001|1|25.00|2026-12-21"));
        EXPECT_GE(rowWith(QStringLiteral("LADRILLO")), 9);
    });
    // Space, the first option: the note goes to production and the browse closes.
    ui.answers = {true};
    script.type(u"{Space}{Enter}");
    script.check([&] {
        // After sending, the note's state is "3" and the list shows it as "Pedido sin entregas".
        EXPECT_EQ(db().run("select c_estado from pedidoc").value(1).trimmed(), QStringLiteral("3"));
        EXPECT_GE(rowWith(QStringLiteral("Pedido sin entregas")), 5);
    });
    script.type(u"{Esc}");
    // The list screen runs against the keys and checks queued above.
    ORVAN_PEDIDOS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(u'\n').toStdString();
}

} // namespace
