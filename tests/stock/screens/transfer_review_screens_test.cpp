/*
 * Drives the transfer list screen with scripted keys to check how a receiving warehouse reviews a
 * transfer that was already sent. The fixture seeds users, warehouses, two formulas of one product
 * and opening stock, and sent() builds and closes a transfer through the services, so each test
 * starts at the review step. Each test queues keys with script.type and checks with script.check,
 * then runs ORVAN_TRANSFERENCIAS, which consumes the script; the checks run as the screen reaches
 * them. ui.answers and ui.typed preload replies for the dialogs that the next keys open, so they
 * are set in the check before those keys.
 */
#include "common/console/keys.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/transfer_screens.h"
#include "stock/services/transfers.h"
#include "support/screen_test.h"

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Planta", 3 "Laboratorio" (quality control) and 4 "Patio"; LADRILLO 001 and 002
// with 500 each in 1. usr_alfa sends from 1, receives in 3 and 4 and does quality control.
class TransferReviewScreens : public testsupport::ScreenTest {
protected:
    // Empties every table the transfer screens read, then seeds access rights whose values are
    // warehouse lists: usr_alfa sends from '1' and confirms in '3,4'.
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t :
             {"usuarios", "nombre_accesos", "bodegas", "stock_bodegas", "mov_stock", "prodvtas",
              "prodcmp", "trfbodc", "trfbodi", "pedidoa", "pedidoi", "pedidoc"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_transferencias',1),('acc_conf_transferencias',1),('acc_add_ensayos',1)");
        exec("insert into usuarios (usuario, nombre, password_md5, l_activo, acc_sistema_orvan, "
             "acc_add_transferencias, acc_conf_transferencias, acc_add_ensayos) values "
             "('usr_alfa','Alfa','',1,1,'1','3,4',1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(3,'Laboratorio',1,0,0,1),"
             "(4,'Patio',1,0,0,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, "
             "l_activo) values ('LAD000001','001','LADRILLO ROJO','ESTANDAR','UN',1),"
             "('LAD000001','002','LADRILLO GRIS','GRIS','UN',1)");
        // Opening stock goes through recordStockChanges so that stock_bodegas and mov_stock agree;
        // the ASSERT stops SetUp if that write fails.
        for (const Item& item : {ladrillo1, ladrillo2}) {
            StockChange c;
            c.warehouse = 1;
            c.item = item;
            c.quantity = 500;
            c.docType = QStringLiteral("B");
            c.docDate = QDate(2026, 12, 1);
            ASSERT_TRUE(recordStockChanges(*session, {c}));
        }
    }

    // Column indexes are 1-based, so value(1) is the first column of the single row the query
    // returns.
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    QString state(int n) {
        return db()
            .run(Sql("select c_estado from trfbodc where n_transfer=") << n)
            .value(1)
            .toString();
    }
    // A transfer of 10 of each formula from Planta, sent.
    int sent(int destination) {
        TransferHeader h;
        h.origin = 1;
        h.destination = destination;
        h.subject = QStringLiteral("Envio");
        // EXPECT is used because ASSERT cannot appear in a function that returns int;
        // createTransfer fills h.number, which the lines and closeTransfer use.
        EXPECT_NE(createTransfer(*session, h), 0);
        EXPECT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 10));
        EXPECT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo2, 10));
        EXPECT_TRUE(closeTransfer(*session, h.number).closed);
        return h.number;
    }

    const Item ladrillo1 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    const Item ladrillo2 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
};

// Accepting 6 of 10 on the first line and nothing on the second makes the acceptance partial:
// Patio gains only the accepted 6, and the shortfall goes into a new transfer numbered above n.
TEST_F(TransferReviewScreens, TheDestinationEntersAcceptedQuantitiesAndAccepts) {
    const int n = sent(4);
    // The transfer's lines; the first line's accepted quantity, 6 of 10.
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(rowWith(QStringLiteral("LADRILLO ROJO")), 13); });
    // Enter edits the highlighted line's accepted quantity, and the value is stored at once,
    // before F8.
    script.type(u"{Enter}6{Enter}");
    script.check([&] {
        EXPECT_EQ(number(Sql("select recibido from trfbodi where codi_form='001' and "
                             "n_transfer=")
                         << n),
                  6);
        // The accepted column, cut by the list's right edge.
        EXPECT_TRUE(con.text(13, 84, 15).trimmed().startsWith(QStringLiteral("6,0")))
            << con.text(13, 0, 99).toStdString();
        // Replies for F8: "faltan" answers the prompt for text and true confirms the partial
        // update.
        ui.typed = {QStringLiteral("faltan")};
        ui.answers = {true};
    });
    script.type(u"{F8}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")).last(),
                  QStringLiteral("Confirma actualizar transferencia parcial"));
        EXPECT_EQ(state(n), QStringLiteral("2"));
        EXPECT_EQ(STOCK(*session, 4, ladrillo1), 6);
        EXPECT_EQ(STOCK(*session, 4, ladrillo2), 0);
        // The remainder holds 4 and 10, and the list shows it.
        EXPECT_EQ(number(Sql("select sum(cantidad) from trfbodi where n_transfer>") << n), 14);
        EXPECT_GE(rowWith(QStringLiteral("Confirmado")), 6);
    });
    script.type(u"{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    // finished() fails if any scripted key was left unconsumed; the message dumps what the dialogs
    // showed.
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
}

// In a quality-control warehouse, Space toggles an OK mark per line; F8 keeps the passed line in n
// and moves the unpassed one into a new transfer.
TEST_F(TransferReviewScreens, QualityControlMarksALineWithSpaceAndPassesIt) {
    const int n = sent(3);
    // The first line marked, the second marked and cleared again.
    script.type(u"{Enter}{Space}{Down}{Space}{Space}");
    script.check([&] {
        EXPECT_TRUE(con.text(13, 0, 99).contains(QStringLiteral(" OK ")))
            << con.text(13, 0, 99).toStdString();
        EXPECT_FALSE(con.text(14, 0, 99).contains(QStringLiteral(" OK ")));
        ui.answers = {true};
        ui.typed = {QStringLiteral("color")};
    });
    script.type(u"{F8}");
    script.check([&] {
        EXPECT_EQ(state(n), QStringLiteral("4"));
        // Only formula 001, which was marked, remains in transfer n.
        EXPECT_EQ(
            number(Sql("select count(*) from trfbodi where codi_form='001' and n_transfer=") << n),
            1);
        // The unmarked formula 002 is in a transfer numbered above n, in state '6'.
        EXPECT_EQ(number(Sql("select count(*) from trfbodi i inner join trfbodc c on "
                             "c.n_transfer=i.n_transfer where c.c_estado='6' and "
                             "i.codi_form='002' and c.n_transfer>")
                         << n),
                  1);
    });
    script.type(u"{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
