/*
 * Tests the production notices. Each sender (MAILPEDIDO, MAIL2TRANSFER and the others) picks its
 * recipients among the users by permission columns, or by warehouse lists for transfers. It mails
 * them through an SMTP test server running locally, and order notices also add an entry to the
 * order's history. One server and a random password are created for the whole suite. Each SetUp
 * points the session's mail settings at that server, seeds the users, the parameters and order 5,
 * and then discards messages left by earlier tests. Each test sends a notice, takes the captured
 * messages as JSON objects and checks recipients, subject, HTML body, the returned NoticeResult
 * and the stored history.
 */
#include "production/notices/notices.h"

#include "smtp_test_server.h"
#include "support/db_fixture.h"

#include <QJsonArray>
#include <functional>
#include <QRandomGenerator>

using namespace production;
using sql::Sql;

namespace {

// Used both as the server's login and as the session's sender address.
const QString kSender = QStringLiteral("avisos@orvan.test");

// Notices of the scratch company, sent to the test SMTP server. nt_yo causes them; nt_ana
// subscribes to everything; nt_off opted out and nt_inactivo is not active (both subscribe);
// nt_bod3 watches warehouses 3 and 12 for transfers, nt_bod1 warehouses 1 and 2.
class Notices : public testsupport::DbTest {
protected:
    // Runs once for the suite. It builds a 16-letter lowercase password and starts the server with
    // it. If the server fails to start, qFatal stops the whole run.
    static void SetUpTestSuite() {
        password = new QString;
        for (int i = 0; i < 16; ++i)
            *password += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        server = new testsupport::SmtpTestServer;
        QString error;
        if (!server->start(kSender, *password, &error)) qFatal("%s", qPrintable(error));
    }
    // Frees the two objects that SetUpTestSuite allocated.
    static void TearDownTestSuite() {
        delete server;
        delete password;
    }

    void SetUp() override {
        DbTest::SetUp();
        // The mail settings include the server's CA file, so the session connects to the local
        // server with its own certificate.
        core::Settings& st = session->settings();
        st.mailHost = QStringLiteral("127.0.0.1");
        st.mailPort = server->port();
        st.mailSender = kSender;
        st.mailPassword = *password;
        st.mailCaFile = server->caFile();
        session->user.codUsuario = QStringLiteral("nt_yo");
        session->user.codEmpresa = testsupport::scratchCompany().code;
        for (const char* t : {"usuarios", "paramet", "pedidoc", "pedidoa", "cliente", "prodvtas",
                              "bodegas"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Sending mail is enabled in the parameters; the notices are sent only under this setting.
        exec("insert into paramet set desactivar_envios_mail=false");
        // Turns on every notice permission. It is applied to the four users below, and only the
        // first of them is active, not opted out and has an address.
        const QString all = QStringLiteral(
            "acc_mail_notas_pedidos=1, acc_mail_fechas_produc=1, acc_mail_conf_formulas=1, "
            "acc_mail_pedido_cumplido=1, acc_mail_nuevos_productos=1, acc_mail_asignaciones=1, "
            "acc_mail_transfer_bod=1, acc_enviar_fechas_prod=1");
        // nt_yo, the sender, also subscribes to order notes and watches warehouses 3 and 12. It
        // still receives nothing, because a notice is never sent to its own sender.
        exec(Sql("insert into usuarios set usuario='nt_yo', nombre='Yo Mismo', l_activo=1, "
                 "mail='yo@orvan.test', "
                 "acc_mail_aviso_transfer='3,12', acc_mail_notas_pedidos=1"));
        for (const char* row :
             {"usuario='nt_ana', nombre='Ana Pérez', l_activo=1, mail=' ana@orvan.test '",
              "usuario='nt_off', nombre='Opta', l_activo=1, l_anular_mail=1, mail='off@orvan.test'",
              "usuario='nt_inactivo', nombre='Ina', l_activo=0, mail='ina@orvan.test'",
              "usuario='nt_sinmail', nombre='Sin', l_activo=1, mail=''"})
            ASSERT_TRUE(testsupport::runScript(
                testsupport::scratchSchema(),
                QStringLiteral("insert into usuarios set %1, %2").arg(QString::fromUtf8(row), all)));
        exec("insert into usuarios set usuario='nt_bod3', nombre='Bodega Tres', l_activo=1, "
             "mail='bod3@orvan.test', acc_mail_aviso_transfer='3,12'");
        exec("insert into usuarios set usuario='nt_bod1', nombre='Bodega Uno', l_activo=1, "
             "mail='bod1@orvan.test', acc_mail_aviso_transfer='1,2'");
        // Order 5 starts with the history 'inicio', which the notices append to.
        exec("insert into pedidoc set n_pedido=5, rut='1-9', sucursal='0', historial='inicio'");
        // The server lives for the whole suite, so messages from earlier tests are taken and
        // dropped here.
        server->takeMessages();
    }

    // Order 5 has two items. The first has markup in its description and a quantity of 1500, shown
    // as '1.500'. The second, Mortero, has a null second date.
    OrderNote note() const {
        OrderNote n;
        n.number = 5;
        n.customerName = QStringLiteral("Cliente & Cía");
        n.priorityName = QStringLiteral("Urgente");
        n.items = {{QStringLiteral("PRD000001"), QStringLiteral("001"),
                    QStringLiteral("Ladrillo <refractario>"), 1500, 500, QDate(2026, 12, 20),
                    QDate(2026, 12, 18), QString()},
                   {QStringLiteral("PRD000002"), QStringLiteral("002"), QStringLiteral("Mortero"),
                    20, 0, QDate(2026, 12, 22), QDate(), QString()}};
        return n;
    }
    TransferNotice transfer(int origin, int destination) const {
        TransferNotice t;
        t.number = 77;
        t.origin = origin;
        t.destination = destination;
        t.originName = QStringLiteral("Central");
        t.destinationName = QStringLiteral("Planta");
        t.items = {{QStringLiteral("P"), QStringLiteral("PRD000001"), QStringLiteral("001"),
                    QStringLiteral("Ladrillo"), 10, true, 8},
                   {QStringLiteral("I"), QStringLiteral("INS000001"), QString(),
                    QStringLiteral("Arcilla"), 0, true, 0}};
        return t;
    }
    // Reads the stored history of order 5.
    QString history() {
        return db().run("select historial from pedidoc where n_pedido=5").value(1).toString();
    }
    // Returns the text of the text/html part. If no part is text/html, it returns the first part's
    // text.
    static QString html(const QJsonObject& m) {
        for (const auto& p : m[u"parts"].toArray())
            if (p[u"content_type"].toString() == QLatin1String("text/html"))
                return p[u"text"].toString();
        return m[u"parts"].toArray().first()[u"text"].toString();
    }
    // The envelope recipients (rcpt_tos) that the server received, not the To header.
    static QStringList to(const QJsonObject& m) { return m[u"rcpt_tos"].toVariant().toStringList(); }

    // Static members, so every test uses the server and password made in SetUpTestSuite.
    static inline testsupport::SmtpTestServer* server = nullptr;
    static inline QString* password = nullptr;
};

// Who receives a notice: subscribers other than its sender, active, not opted out, with an
// address; transfer notices by the warehouses listed.
TEST_F(Notices, RecipientsAreTheOtherActiveSubscribers) {
    // A plain transfer goes to whoever watches its destination: 12 reaches nt_bod3 and 2 reaches
    // nt_bod1. A rejected transfer with true goes back to its origin, 12.
    const QStringList ana{QStringLiteral("ana@orvan.test")};
    const struct {
        const char* what;
        std::function<NoticeResult()> send;
        QStringList recipients;
        QString subject;
    } cases[] = {
        {"order note", [&] { return MAILPEDIDO(*session, note()); }, ana,
         QStringLiteral("Nuevo pedido Nº 5")},
        {"fulfilment", [&] { return MAILCUMPLIDO(*session, note(), QStringLiteral("ventas")); },
         ana, QStringLiteral("Cambios en el pedido Nº5")},
        {"new product",
         [&] {
             return MAILNUEVOPRODUCTO(*session, QStringLiteral("PRD000009"), QStringLiteral("001"),
                                      QStringLiteral("Nuevo"), QStringLiteral("detalle"));
         },
         ana, QStringLiteral("Nuevo producto en el sistema")},
        {"transfer to 12", [&] { return MAIL2TRANSFER(*session, transfer(1, 12)); },
         {QStringLiteral("bod3@orvan.test")}, QStringLiteral("Aviso de transferencia entre bodegas")},
        {"transfer to 2", [&] { return MAIL2TRANSFER(*session, transfer(12, 2)); },
         {QStringLiteral("bod1@orvan.test")}, QStringLiteral("Aviso de transferencia entre bodegas")},
        {"rejected back to 12",
         [&] { return MAILRECHAZOTRANSFER(*session, transfer(12, 2), true, QStringLiteral("roto")); },
         {QStringLiteral("bod3@orvan.test")}, QStringLiteral("Aviso de transferencia rechazada")},
        {"renegotiation", [&] {
             return MAILRENEGO(*session, note(), QStringLiteral("acc_enviar_fechas_prod"),
                               QDate(2027, 1, 5));
         },
         ana, QStringLiteral("Renegociar Fecha de entrega")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.send(), NoticeResult::Sent) << c.what;
        const auto messages = server->takeMessages();
        // Every notice in the table is sent as exactly one message.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(to(messages[0]), c.recipients) << c.what;
        EXPECT_EQ(testsupport::headerValue(messages[0], QStringLiteral("Subject")), c.subject)
            << c.what;
    }
    // Nobody watches warehouse 21.
    EXPECT_EQ(MAIL2TRANSFER(*session, transfer(3, 21)), NoticeResult::NoRecipients);
    EXPECT_TRUE(server->takeMessages().empty());
}

// Typed text arrives as text: accents, "ñ" and markup in the observations and in the names are
// escaped, line ends become "<br>"; the note's history grows by one entry per notice.
TEST_F(Notices, ObservationsArriveEscapedAndTheHistoryGrowsByOneEntry) {
    // Queues the text typed as the observations of the next notice.
    ui.typed.push_back(QStringLiteral("Año <script>alert('x')</script> \\ ñandú\nsegunda línea"));
    ASSERT_TRUE(MAILPEDIDO(*session, note()));
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    const QString body = html(messages[0]);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "Año &lt;script&gt;alert('x')&lt;/script&gt; \\ ñandú<br>segunda línea")))
        << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(body.contains(QStringLiteral("Cliente: <B>Cliente &amp; Cía</B>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<td>Ladrillo &lt;refractario&gt;</td>")));
    // The quantity 1500 is shown with a dot as the thousands separator.
    EXPECT_TRUE(body.contains(QStringLiteral("<td align='right'>1.500</td>")));
    EXPECT_TRUE(body.contains(QStringLiteral("Prioridad: <B>Urgente</B>")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("Usuario que generó este mail => nt_yo</font>")));

    QString h = history();
    EXPECT_EQ(h.count(QStringLiteral("<hr>")), 1);
    // The entry is added after a '<br><hr><br>' separator that follows the previous text.
    EXPECT_TRUE(h.startsWith(QStringLiteral("inicio<br><hr><br>")));
    EXPECT_TRUE(h.contains(QStringLiteral(" nt_yo Enviar nota de pedido a producción<br>")));
    // Quotes and double slashes are blanks in the stored entry; a backslash stays.
    EXPECT_TRUE(h.contains(QStringLiteral("alert( x )")));
    EXPECT_TRUE(h.contains(QStringLiteral(" \\ ñandú")));
    EXPECT_FALSE(h.contains(QLatin1Char('\'')));

    // Left empty, the observations add nothing; the history still grows, by one.
    ASSERT_TRUE(MAILFORMULAS(*session, note()));
    EXPECT_FALSE(html(server->takeMessages().at(0)).contains(QStringLiteral("Observaciones")));
    h = history();
    EXPECT_EQ(h.count(QStringLiteral("<hr>")), 2);
}

// Requests for several items go out as one mail per item, each naming its own item and date,
// and land in the history as one entry each, in order.
TEST_F(Notices, RenegotiationsOfSeveralItemsAreOneMailAndOneHistoryEntryEach) {
    // Each pair is an item index and a date. Index 1 is Mortero on 1 February and index 0 is
    // Ladrillo on 5 January, and the mails go out in that order.
    const std::vector<NoticeResult> results =
        MAILRENEGO(*session, note(), QStringLiteral("acc_enviar_fechas_prod"),
                   {{1, QDate(2027, 2, 1)}, {0, QDate(2027, 1, 5)}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], NoticeResult::Sent);
    EXPECT_EQ(results[1], NoticeResult::Sent);
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    const QString first = html(messages[0]);
    const QString second = html(messages[1]);
    EXPECT_TRUE(first.contains(QStringLiteral("Mortero")) && first.contains(QStringLiteral("01/02/2027")))
        << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Ladrillo")));
    EXPECT_TRUE(second.contains(QStringLiteral("Ladrillo")) && second.contains(QStringLiteral("05/01/2027")))
        << second.toStdString();
    const QString h = history();
    EXPECT_EQ(h.count(QStringLiteral("<hr>")), 2);
    EXPECT_LT(h.indexOf(QStringLiteral("01/02/2027")), h.indexOf(QStringLiteral("05/01/2027")));
    // An empty list sends nothing and leaves the history with its two entries.
    const std::vector<std::pair<int, QDate>> none;
    EXPECT_TRUE(MAILRENEGO(*session, note(), QStringLiteral("acc_enviar_fechas_prod"), none).empty());
    EXPECT_EQ(history().count(QStringLiteral("<hr>")), 2);
}

// Nobody to tell is not a failure of the mail server, and a transfer without delivered
// assignments has nothing to announce.
TEST_F(Notices, NothingToSendIsToldApartFromAFailure) {
    // The permissions granted in SetUp do not include this notice's, so nobody receives it, but
    // the history entry is still written.
    const NoticeResult none = MAILCAMBIOS(*session, note()); // nobody subscribes to changes
    EXPECT_TRUE(none.noRecipients());
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.failed());
    EXPECT_EQ(history().count(QStringLiteral("<hr>")), 1); // kept all the same

    // Cleared first, so the empty check below covers only the assignment notice.
    ui.clear();
    // Transfer 77 has no assignment rows, so the result is NothingToSend, which still counts as
    // true.
    const NoticeResult nothing = MAILASIGNACIONES(*session, 77, 3);
    EXPECT_EQ(nothing, NoticeResult::NothingToSend);
    EXPECT_TRUE(nothing);
    EXPECT_TRUE(server->takeMessages().empty());
    EXPECT_TRUE(ui.messages.empty());

    // A flag that is not a permission name is never made a column name.
    EXPECT_FALSE(BUSCAMAIL(*session, {QStringLiteral("acc_mail_asignaciones=1 or 1")}));
    EXPECT_TRUE(MAILRENEGO(*session, note(), QStringLiteral("1=1) or (1"), QDate()).failed());
    EXPECT_TRUE(server->takeMessages().empty());
}

TEST_F(Notices, DeliveredAssignmentsAreAnnouncedWithTheirCustomerAndProduct) {
    // Warehouse 3 is the one named in the body.
    exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (3,'Planta Sur',1)");
    // The customer's number, digit and branch line up with order 5's rut '1-9' and sucursal '0',
    // and the body names that customer.
    exec("insert into cliente (numero_cl, digito_cl, sucur_cl, nombre_cl) values "
         "('1','9','0','Constructora <Andes>')");
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values "
         "('PRD000001','001','Ladrillo')");
    // Two assignments for transfer 77: 1250 with c_estado '2' and 99 with c_estado '1'. Only the
    // first appears in the notice.
    exec("insert into pedidoa (n_transfer, n_pedido, codi_prod, codi_form, cantidad, c_estado) "
         "values (77,5,'PRD000001','001',1250,'2'),(77,5,'PRD000001','001',99,'1')");
    EXPECT_EQ(MAILASIGNACIONES(*session, 77, 3), NoticeResult::Sent);
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    const QString body = html(messages[0]);
    EXPECT_TRUE(body.contains(QStringLiteral("<font color='blue'>Planta Sur</font>")));
    // Order number, escaped customer, product and quantity 1250 shown as '1.250', in that order in
    // one table row.
    EXPECT_TRUE(body.contains(QStringLiteral("<td>5</td><td>Constructora &lt;Andes&gt;</td>"
                                             "<td>Ladrillo</td><td align='right'>1.250</td>")));
    EXPECT_FALSE(body.contains(QStringLiteral(">99<")));
}

} // namespace
