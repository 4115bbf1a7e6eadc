/*
 * Runs the transfer list screen end to end with scripted keys: creating a transfer and its lines,
 * the pending-transfers window, the dialog that assigns a line to open order items, the login that
 * forces a close with unassigned demand, cancelling, selection mode and the mail sent on closing.
 * The fixture reseeds the tables for every test and replaces the desktop opener, so the log page
 * that F3 writes is captured as a file path. Tests mix service calls (make, saveTransferLine) for
 * setup with keystrokes for the behaviour under test, and read state back through SQL and console
 * text at fixed rows and columns. ClosingNotice adds one local SMTP server shared by the whole
 * suite.
 */
#include "common/console/keys.h"
#include "common/services/desktop.h"
#include "common/services/password_digest.h"
#include "common/window/grid.h"
#include "common/window/script_driver.h"
#include "stock/ledger/ledger.h"
#include "stock/screens/transfer_screens.h"
#include "stock/services/transfers.h"
#include "smtp_test_server.h"
#include "support/screen_test.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrl>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Planta" (vouchers), 2 "Central" (order notes), 3 "Laboratorio" (quality
// control), 4 "Patio"; usr_alfa may send from 1 and 4. The product LADRILLO 001 has 500 in 1 and
// in 4. jefe may force a transfer with unassigned demand.
class TransferScreens : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t :
             {"usuarios", "nombre_accesos", "bodegas", "stock_bodegas", "mov_stock", "prodvtas",
              "prodcmp", "trfbodc", "trfbodi", "pedidoa", "pedidoi", "pedidoc", "vales"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Only acc_add_transferencias is registered; the users' send rights are warehouse lists
        // ('1,4'), while jefe has none but holds the override flag.
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_transferencias',1)");
        Sql users("insert into usuarios (usuario, nombre, password_md5, l_activo, "
                  "acc_sistema_orvan, acc_add_transferencias, acc_conf_transf_no_asignadas) "
                  "values ('usr_alfa','Alfa','',1,1,'1,4',0),('usr_beta','Beta','',1,1,'1,4',0),"
                  "('jefe','Jefe',");
        // jefe's password is stored as the digest of "clave1", so the override login must hash the
        // typed text to match it.
        users << sql::text(common::passwordDigest(QStringLiteral("clave1"))) << ",1,1,'',1)";
        exec(users);
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(2,'Central',1,0,1,0),"
             "(3,'Laboratorio',1,0,0,1),(4,'Patio',1,0,0,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, desc_form, unid_med, "
             "l_activo) values ('LAD000001','001','LADRILLO ROJO','ESTANDAR','UN',1)");
        // Patio and Planta each start with 500, so a transfer from either one has stock to show.
        for (int warehouse : {1, 4}) {
            StockChange c;
            c.warehouse = warehouse;
            c.item = ladrillo;
            c.quantity = 500;
            c.docType = QStringLiteral("B");
            c.docDate = QDate(2026, 12, 1);
            ASSERT_TRUE(recordStockChanges(*session, {c}));
        }
        // The lambda captures this; the replacement returns true so the screen treats the page as
        // opened.
        common::setOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // Restores the default opener so a later test cannot call a lambda whose fixture is
        // already destroyed.
        common::setOpener({});
        ScreenTest::TearDown();
    }

    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString state(int number) {
        return db().run(Sql("select c_estado from trfbodc where n_transfer=") << number)
            .value(1)
            .toString();
    }
    // createTransfer fills h.number; the returned header feeds saveTransferLine and the state
    // checks.
    TransferHeader make(int origin, int destination) {
        TransferHeader h;
        h.origin = origin;
        h.destination = destination;
        h.subject = QStringLiteral("Pedido");
        EXPECT_NE(createTransfer(*session, h), 0);
        return h;
    }
    // Two open items of LADRILLO 001, pending 60 (note 10) and 80 (note 11).
    void twoOpenItems() {
        // Pending is solicitado minus ent_produc: 60-0=60 for note 10 and 100-20=80 for note 11.
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
             "ent_produc, f_ventas, f_produc) values "
             "(10,'LAD000001','001',1,60,0,'2026-12-20','2026-12-15'),"
             "(11,'LAD000001','001',0,100,20,'2026-12-22','2026-12-18')");
    }

    const Item ladrillo = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    QStringList opened;
};

TEST_F(TransferScreens, ANewTransferTakesALineAndIsClosedIntoQualityControl) {
    // A new transfer from Patio to Laboratorio, then a line left with Esc at its quantity.
    script.type(u"{Ins}4{Enter}3{Enter}{Enter}Envio{Enter}");
    int number = 0;
    script.check([&] {
        // The tables were emptied in SetUp, so the highest number is the transfer just created.
        number = int(count("select max(n_transfer) from trfbodc"));
        ASSERT_NE(number, 0);
        EXPECT_EQ(con.text(4, 20, 8).trimmed(), QString::number(number));
        EXPECT_EQ(con.text(7, 25, 11), QStringLiteral("Laboratorio"));
    });
    script.type(u"{Ins}{Down}{Enter}LAD000001{Enter}001{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(20, 51, 13), QStringLiteral("LADRILLO ROJO"));
        EXPECT_EQ(con.text(21, 50, 8), QStringLiteral("ESTANDAR"));
        EXPECT_GE(rowWith(QStringLiteral("Patio")), 4); // the stock panel
    });
    // Esc at the quantity prompt discards the line entirely: no trfbodi row and no list row.
    script.type(u"{Esc}");
    script.check([&] {
        EXPECT_EQ(count("select count(*) from trfbodi"), 0);
        EXPECT_EQ(rowWith(QStringLiteral("LADRILLO ROJO")), -1);
    });
    script.type(u"{Ins}{Down}{Enter}LAD000001{Enter}001{Enter}100{Enter}");
    script.check([&] {
        EXPECT_EQ(count(Sql("select count(*) from trfbodi where cantidad=100 and n_transfer=")
                        << number),
                  1);
        EXPECT_EQ(rowWith(QStringLiteral("P LAD000001  001  LADRILLO ROJO")), 13);
        // The quantities end under their headings, the accepted one in the list's last column.
        EXPECT_EQ(con.text(11, 75, 8), QStringLiteral("Cantidad"));
        // Quantities use a decimal comma and are right-aligned in 8 columns under their heading.
        EXPECT_EQ(con.text(13, 75, 8), QStringLiteral("  100,00"));
        EXPECT_EQ(con.text(11, 91, 8), QStringLiteral("Aceptado"));
        EXPECT_EQ(con.text(13, 91, 8), QStringLiteral("    0,00"));
        ui.answers = {true};
    });
    script.type(u"{F5}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
                  QStringList{QStringLiteral("Cerrar y enviar transferencia")});
        // The destination does quality control, so closing gives state "5" rather than the state a
        // plain destination gets.
        EXPECT_EQ(state(number), QStringLiteral("5"));
        // Back in the list, whose row shows the new state.
        EXPECT_GE(rowWith(QStringLiteral("Envio                usr_alfa   Ctrl. C.C.")), 6);
    });
    // F3 writes the transfer's log as an HTML file and hands its URL to the opener, which stores
    // the local path for this check to read.
    script.type(u"{F3}");
    script.check([&] {
        ASSERT_EQ(opened.size(), 1);
        QFile page(opened.front());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>Log transferencia Nº ") +
                                  QString::number(number) + QStringLiteral("</title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<td>Se crea nueva transferencia</td>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<td>Se cambia estado a: Ctrl. C.C.</td>")));
    });
    script.type(u"{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
    // Runs after the screen returns, so this reflects the whole session.
    EXPECT_EQ(STOCK(*session, 4, ladrillo), 500); // nothing moves before acceptance
}

TEST_F(TransferScreens, TheAssignmentDialogFillsTheOpenItemsInTurn) {
    twoOpenItems();
    // This open transfer already holds 30 of Planta's 500, which is why the window below shows 470
    // available.
    const TransferHeader other = make(1, 4);
    ASSERT_TRUE(saveTransferLine(*session, other, std::nullopt, ladrillo, 30));
    // Central keeps order notes, so a line on h opens the assignment dialog.
    const TransferHeader h = make(1, 2);
    // The header left with Esc still opens the lines; the item is on its way in the other
    // transfer, which the pending-transfers window shows with what the origin has left.
    script.type(u"{Enter}{Esc}{Ins}{Down}{Enter}LAD000001{Enter}001{Enter}");
    script.check([&] {
        QWidget* w = window::script::activeWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Transferencias pendientes para este producto"));
        auto* grid = w->findChild<window::Grid*>(QStringLiteral("grd_transferencias"));
        ASSERT_NE(grid, nullptr);
        QStringList shown;
        // Columns 0, 2 and 3 hold number, warehouse and quantity; the last rows are a separator,
        // the total, the origin's stock and what remains available.
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << QString(grid->displayText(r, 0) + QLatin1Char('|') +
                             grid->displayText(r, 2) + QLatin1Char('|') + grid->displayText(r, 3));
        EXPECT_EQ(shown, (QStringList{QString::number(other.number) + QStringLiteral("|Patio|30,00"),
                                      QStringLiteral("||--------------"), QStringLiteral("||30,00"),
                                      QStringLiteral("|Stock Bodega de Origen|500,00"),
                                      QStringLiteral("|Stock Disponible|470,00")}));
    });
    // A line of 100 under order-note control.
    script.type(u"{click:btn_salir}100{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(24, 36, 63),
                  QStringLiteral("NºPedido F.Vencim   Solicitado  Pendiente Tot. Vales    Asignar"));
        // The due date shown, 15/12/2026, is the note's f_produc, not its f_ventas.
        EXPECT_EQ(con.text(26, 36, 63), QStringLiteral("      10 15/12/2026         60         60"
                                                       "          0          0"));
        EXPECT_EQ(con.text(27, 36, 8).trimmed(), QStringLiteral("11"));
        EXPECT_EQ(con.text(27, 67, 10).trimmed(), QStringLiteral("80"));
    });
    // Each Enter assigns the smaller of what is left and the row's pending: min(100,60)=60 on note
    // 10, then min(40,80)=40 on note 11, leaving an excess of 0.
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(con.text(26, 89, 10).trimmed(), QStringLiteral("60")); });
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(con.text(27, 89, 10).trimmed(), QStringLiteral("40")); });
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(con.text(25, 13, 10), QStringLiteral("Asignado :"));
        EXPECT_EQ(con.text(25, 23, 10).trimmed(), QStringLiteral("100"));
        EXPECT_EQ(con.text(27, 13, 10), QStringLiteral("Excedente:"));
        EXPECT_EQ(con.text(27, 23, 10).trimmed(), QStringLiteral("0"));
        EXPECT_EQ(count("select count(*) from pedidoa"), 0); // nothing before F8
    });
    script.type(u"{F8}");
    script.check([&] {
        EXPECT_EQ(count(Sql("select count(*) from trfbodi where cantidad=100 and n_transfer=")
                        << h.number),
                  1);
        // F8 writes one pedidoa row per assigned note, in state '1'.
        EXPECT_EQ(db().run("select group_concat(n_pedido,':',round(cantidad) order by n_pedido) "
                           "from pedidoa where c_estado='1'")
                      .value(1)
                      .toString(),
                  QStringLiteral("10:60,11:40"));
    });
    // The first Esc leaves the lines and the second leaves the list.
    script.type(u"{Esc}{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TransferScreens, TheOverrideRefusesAWrongLoginAndLetsTheEntitledOneClose) {
    twoOpenItems();
    const TransferHeader h = make(1, 2);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo, 30));
    // Four yes answers cover every confirmation the two F5 attempts could raise.
    ui.answers = {true, true, true, true};
    // F5 with 30 units against open notes but unassigned reports the error and asks for a login; a
    // user name made of quotes and "or" is refused like any wrong login.
    script.type(u"{Enter}{Esc}{F5}x' or '1'='1{Enter}clave1{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  (QStringList{QStringLiteral("ERROR: Existen productos sin asignar "
                                              "(código=LAD000001)"),
                               QStringLiteral("Usuario y/o password incorrecto")}));
        // After the refused login the transfer stays in state "1" and no close confirmation is
        // shown.
        EXPECT_EQ(state(h.number), QStringLiteral("1"));
        EXPECT_TRUE(ui.texts(QStringLiteral("confirm")).isEmpty());
        // Clearing keeps the next check to the dialogs of the second attempt only.
        ui.clear();
    });
    // jefe has the override flag and the right password, so the close goes ahead.
    script.type(u"{F5}jefe{Enter}clave1{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("confirm")),
                  QStringList{QStringLiteral("Cerrar y enviar transferencia")});
        ASSERT_EQ(ui.texts(QStringLiteral("textWindow")).size(), 1);
        EXPECT_TRUE(ui.texts(QStringLiteral("textWindow"))
                        .front()
                        .contains(QStringLiteral("Exceso     : 30,00")));
        EXPECT_EQ(state(h.number), QStringLiteral("4"));
    });
    script.type(u"{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TransferScreens, OnlyTheAuthorCancelsAndSelectionHandsTheNumberBack) {
    // beta creates first, so the list, newest first, shows alfa's transfer above beta's.
    session->user.codUsuario = QStringLiteral("usr_beta");
    const TransferHeader others = make(4, 2);
    session->user.codUsuario = QStringLiteral("usr_alfa");
    const TransferHeader mine = make(4, 2);
    ui.answers = {true};
    // The newest first: alfa's, then beta's.
    script.type(u"{Down}{F2}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  QStringList{QStringLiteral("Transferencia solo puede ser eliminada por el "
                                             "autor")});
        EXPECT_EQ(state(others.number), QStringLiteral("1"));
    });
    // Up returns to alfa's own transfer, which F2 cancels into state "3".
    script.type(u"{Up}{F2}");
    script.check([&] {
        EXPECT_EQ(state(mine.number), QStringLiteral("3"));
        EXPECT_GE(rowWith(QStringLiteral("usr_alfa   Anulado---")), 6);
    });
    // Enter on a cancelled transfer only reports that it is cancelled.
    script.type(u"{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
                  QStringLiteral("Transferencia anulada"));
    });
    // The third argument runs the screen in selection mode, in which Left on beta's row ends it
    // and hands that row's number back.
    script.type(u"{Down}{Left}");
    ORVAN_TRANSFERENCIAS(con, *session, true);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
    QList<int> handed;
    // The number comes back as keys in the console buffer: Home, its digits, then Enter.
    while (con.keyboard().hasKey())
        handed << con.keyboard().inkey(0);
    QList<int> expected{console::key::Home};
    for (const QChar c : QString::number(others.number))
        expected << c.unicode();
    expected << console::key::Enter;
    EXPECT_EQ(handed, expected);
}

// The notice of a transfer sent to Central goes, through the test SMTP server, to bod2, who
// watches warehouse 2.
class ClosingNotice : public TransferScreens {
protected:
    static void SetUpTestSuite() {
        // Created once per suite and deleted in TearDownTestSuite; the 16 random lowercase letters
        // serve as the server password.
        password = new QString;
        for (int i = 0; i < 16; ++i)
            *password += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        server = new testsupport::SmtpTestServer;
        QString error;
        // Without a server no test in the suite can run, so a start failure aborts the process.
        if (!server->start(kSender, *password, &error)) qFatal("%s", qPrintable(error));
    }
    static void TearDownTestSuite() {
        delete server;
        delete password;
    }
    void SetUp() override {
        TransferScreens::SetUp();
        // Points the session's mail settings at the local server, using its port and CA file.
        core::Settings& st = session->settings();
        st.mailHost = QStringLiteral("127.0.0.1");
        st.mailPort = server->port();
        st.mailSender = kSender;
        st.mailPassword = *password;
        st.mailCaFile = server->caFile();
        exec("delete from paramet");
        // A paramet row with desactivar_envios_mail false lets closing send mail.
        exec("insert into paramet set desactivar_envios_mail=false");
        // bod2 has a mail address and watches warehouse 2, so it receives notices for transfers to
        // Central.
        exec("insert into usuarios set usuario='bod2', nombre='Bodega Dos', l_activo=1, "
             "mail='bod2@orvan.test', acc_mail_aviso_transfer='2'");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, l_activo) values "
             "('101000001','ARCILLA','KG',1)");
        // Drains messages left from earlier tests so that each test counts only its own.
        server->takeMessages();
    }

    static inline const QString kSender = QStringLiteral("avisos@orvan.test");
    static inline testsupport::SmtpTestServer* server = nullptr;
    static inline QString* password = nullptr;
};

TEST_F(ClosingNotice, ClosingMailsTheDestinationTheLinesWithAQuantity) {
    const TransferHeader h = make(4, 2);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo, 25));
    // A line for an input ('I') with quantity 0, inserted directly, which the notice must leave
    // out.
    exec(Sql("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form, cantidad) values (")
         << h.number << ",'I','101000001','',0)");
    ui.answers = {true};
    // Patio to Central with no open notes needs no override, so F5 and one yes close it.
    script.type(u"{Enter}{Esc}{F5}");
    script.check([&] { EXPECT_EQ(state(h.number), QStringLiteral("4")); });
    script.type(u"{Esc}");
    ORVAN_TRANSFERENCIAS(con, *session);
    EXPECT_TRUE(script.finished()) << ui.lines().join(QLatin1Char('\n')).toStdString();
    // An empty msgBox list shows that sending the notice raised no error dialog.
    EXPECT_TRUE(ui.texts(QStringLiteral("msgBox")).isEmpty()) << ui.lines().join(u'\n').toStdString();
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0][u"rcpt_tos"].toVariant().toStringList(),
              QStringList{QStringLiteral("bod2@orvan.test")});
    EXPECT_EQ(testsupport::headerValue(messages[0], QStringLiteral("Subject")),
              QStringLiteral("Aviso de transferencia entre bodegas"));
    QString body;
    // The body may span several MIME parts, so their texts are joined before searching.
    for (const auto& part : messages[0][u"parts"].toArray())
        body += part[u"text"].toString();
    EXPECT_TRUE(body.contains(QStringLiteral("LADRILLO ROJO")));
    EXPECT_FALSE(body.contains(QStringLiteral("ARCILLA")));
}

} // namespace
