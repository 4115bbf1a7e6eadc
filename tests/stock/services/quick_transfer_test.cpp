/*
 * Tests the one-step transfer of a product between warehouses. GRABARTRANSFER checks the request
 * and the user's warehouse permissions, then asks an assignment step to spread the quantity over
 * open order notes. It then writes the transfer, its item and the assignments; when the transfer
 * is accepted at once it also writes the stock movements and deliveries and mails any excess to
 * the supervisor. The suite starts a local SMTP test server once and reads the messages it
 * receives. After each outcome the tests check the ledger, the order notes and the stock.
 * Refusals, a stock drop during assignment and a cut connection must all leave nothing written.
 */
#include "smtp_test_server.h"
#include "stock/ledger/ledger.h"
#include "stock/services/quick_transfer.h"
#include "support/db_fixture.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <map>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Planta" (vouchers), 2 "Central" (order notes), 3 "Laboratorio" (order notes
// under quality control), 4 "Patio"; 500 of LADRILLO 001 in 1. usr_alfa sends from 1 and 2,
// accepts in 2 and does no quality control. Notes 10 (10 of formula 001 fixed), 11 (100 of any
// formula) and 13 (30 of formula 002 fixed) are sent; note 12 is still with sales; note 14's item
// is suspended. The supervisor's address of the settings gets the excess notices.
class QuickTransfers : public testsupport::DbTest {
protected:
    // One server and one random 16-letter password serve every test of the suite. A failed start
    // ends the run, since no mail check could pass without the server.
    static void SetUpTestSuite() {
        password = new QString;
        for (int i = 0; i < 16; ++i)
            *password += QChar(u'a' + QRandomGenerator::global()->bounded(26));
        server = new testsupport::SmtpTestServer;
        QString error;
        if (!server->start(kSender, *password, &error)) qFatal("%s", qPrintable(error));
    }
    static void TearDownTestSuite() {
        delete server;
        delete password;
    }

    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        // The mail settings point at the local test server, its port and its CA file, so sent mail
        // is read back with server->takeMessages().
        core::Settings& st = session->settings();
        st.mailHost = QStringLiteral("127.0.0.1");
        st.mailPort = server->port();
        st.mailSender = kSender;
        st.mailPassword = *password;
        st.mailCaFile = server->caFile();
        st.mailTransferSupervisor = QStringLiteral("jefe.bodega@orvan.test");
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "trfbodc", "trfbodi", "pedidoa",
              "pedidoi", "pedidoc", "usuarios", "nombre_accesos", "paramet"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Mail sending is left enabled, so the excess notice is really sent.
        exec("insert into paramet set desactivar_envios_mail=false");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_transferencias',1),('acc_conf_transferencias',1),('acc_add_ensayos',1)");
        // These flags set each warehouse's role: 1 issues vouchers, 2 and 3 serve order notes, 3
        // is also under quality control, and 4 does neither.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(2,'Central',1,0,1,0),"
             "(3,'Laboratorio',1,0,1,1),(4,'Patio',1,0,0,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        // The user may send from warehouses 1 and 2, may accept only in 2, and has no
        // quality-control access. This decides the states the tests expect.
        exec("insert into usuarios (usuario, l_activo, acc_sistema_orvan, l_full_accesos, "
             "acc_add_transferencias, acc_conf_transferencias, acc_add_ensayos) values "
             "('usr_alfa',1,1,0,'1,2','2',0)");
        // Only notes in state 3 count as sent, so note 12, in state 1, is never offered.
        exec("insert into pedidoc (n_pedido, c_estado) values (10,'3'),(11,'3'),(12,'1'),"
             "(13,'3'),(14,'3')");
        // l_conformula 1 fixes the formula of notes 10 and 13. Note 11 takes any formula, and note
        // 14's item is suspended.
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
             "ent_produc, f_ventas, suspendido) values "
             "(11,'LAD000001','002',0,100,0,'2026-12-22',0),"
             "(10,'LAD000001','001',1,10,0,'2026-12-20',0),"
             "(12,'LAD000001','001',0,50,0,'2026-12-01',0),"
             "(13,'LAD000001','002',1,30,0,'2026-12-21',0),"
             "(14,'LAD000001','001',0,40,0,'2026-12-02',1)");
        StockChange c;
        c.warehouse = 1;
        c.item = ladrillo;
        c.quantity = 500;
        c.docType = QStringLiteral("B");
        c.docDate = QDate(2026, 12, 1);
        // The 500 enter warehouse 1 through the ledger, so checkLedger balances from the start.
        ASSERT_TRUE(recordStockChanges(*session, {c}));
        // Drains anything the setup mailed, so each test counts only its own messages.
        server->takeMessages();
    }

    // Both helpers read column 1 of the first row. text trims the value so padded fields compare
    // equal.
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    QString text(const Sql& q) { return db().run(q).value(1).toString().trimmed(); }
    // The assignments as "note quantity state", by note.
    QStringList assignments() {
        QStringList out;
        sql::Result r =
            db().run("select n_pedido, cantidad, c_estado from pedidoa order by n_pedido");
        for (; !r.end(); r.skip())
            out << QStringLiteral("%1 %2 %3")
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toDouble())
                       .arg(r.value(3).toString());
        return out;
    }
    void expectLedgerBalanced() {
        bool ok = false;
        // An empty list of differences together with ok true means the movements and balances
        // agree.
        EXPECT_TRUE(checkLedger(*session, &ok).empty()) << "the ledger shows differences";
        EXPECT_TRUE(ok);
    }
    // Checks that every table a transfer writes is untouched and that warehouse 1 still has its
    // 500.
    void expectNothingWritten() {
        EXPECT_EQ(number("select count(*) from trfbodc"), 0);
        EXPECT_EQ(number("select count(*) from trfbodi"), 0);
        EXPECT_EQ(number("select count(*) from pedidoa"), 0);
        EXPECT_EQ(number("select count(*) from mov_stock where tipo_doc='6'"), 0);
        EXPECT_EQ(number("select sum(ent_produc) from pedidoi"), 0);
        EXPECT_EQ(STOCK(*session, 1, ladrillo), 500);
        expectLedgerBalanced();
    }

    QuickTransferRequest request(int origin, int destination, double quantity) const {
        // Every request moves LADRILLO 001 on the same date; only the warehouses and the quantity
        // vary.
        return {QDate(2026, 12, 10), origin, destination, ladrillo, quantity,
                QStringLiteral("LADRILLO ROJO")};
    }
    // An assignment step that records the notes offered and assigns the quantities given by
    // note.
    AssignStep assigning(std::map<int, double> byNote) {
        // The second argument is ignored. offered is cleared on each call, so after a run it lists
        // exactly the notes of the last offer. Notes missing from byNote get no assignment.
        return [this, byNote](const std::vector<QuickCandidate>& candidates, double) {
            std::vector<QuickAssignment> out;
            offered.clear();
            for (const QuickCandidate& c : candidates) {
                offered << c.note;
                // The note's sales date and id are passed back unchanged from the candidate.
                if (auto it = byNote.find(c.note); it != byNote.end())
                    out.push_back({c.note, c.salesDate, it->second, c.id});
            }
            return out;
        };
    }

    static inline const QString kSender = QStringLiteral("avisos@orvan.test");
    static inline testsupport::SmtpTestServer* server = nullptr;
    static inline QString* password = nullptr;
    const Item ladrillo = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    QList<int> offered;
};

TEST_F(QuickTransfers, RefusalsWriteNothing) {
    struct Case {
        int origin;
        int destination;
        double quantity;
        QStringList stops;
    };
    // Warehouse 4 is not one of the user's sending warehouses 1 and 2, so it fails the permission
    // check. 500.01 exceeds the 500 in stock by a cent.
    const Case cases[] = {
        {1, 1, 5, {QStringLiteral("Bodegas deben ser dintintas")}},
        {1, 2, 0, {QStringLiteral("Cantidad no valida")}},
        {1, 2, -3, {QStringLiteral("Cantidad no valida")}},
        {1, 2, 500.01, {QStringLiteral("Stock insuficiente")}},
        {4, 2, 5,
         {QStringLiteral("Acceso no permitido para esta bodega"), QStringLiteral("No autorizado")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stops.join(u'|').toStdString());
        ui.clear();
        // -1 is a sentinel: the assignment step would clear it, so if it survives, the refusal
        // came before any offer.
        offered = {-1};
        EXPECT_FALSE(GRABARTRANSFER(*session, request(c.origin, c.destination, c.quantity),
                                    assigning({{10, 1}})));
        // The permission refusal is the message box, the window's own refusals stop boxes.
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")) + ui.texts(QStringLiteral("stopBox")),
                  c.stops);
        EXPECT_EQ(offered, QList<int>{-1}) << "the assignment step ran";
        expectNothingWritten();
    }
    // No refusal sends mail.
    EXPECT_TRUE(server->takeMessages().empty());
}

TEST_F(QuickTransfers, AcceptedAtOnceMovesTheStockDeliversAndMailsTheExcess) {
    // The user accepts in destination 2, so the transfer is accepted on creation. Of the 30, 10
    // plus 15 are assigned.
    const auto made = GRABARTRANSFER(*session, request(1, 2, 30), assigning({{10, 10}, {11, 15}}));
    ASSERT_TRUE(made) << ui.lines().join(u'\n').toStdString();
    const int n = made->number;
    EXPECT_EQ(made->state, QStringLiteral("2"));
    EXPECT_TRUE(made->excessMailed);
    // Note 13 is fixed to formula 002, note 12 is not sent and note 14's item is suspended, which
    // leaves 10 and 11, with the earlier sales date first.
    EXPECT_EQ(offered, (QList<int>{10, 11}));
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Se crea nueva transferencia Nº %1 en estado: ACEPTADA")
                              .arg(n)});
    EXPECT_EQ(text(Sql("select concat(c_estado,' ',fecha,' ',bodega_ori,'>',bodega_des,' ',"
                       "usuario) from trfbodc where n_transfer=")
                   << n),
              QStringLiteral("2 2026-12-10 1>2 usr_alfa"));
    const QString log = text(Sql("select log from trfbodc where n_transfer=") << n);
    // The log holds one row, the creation.
    EXPECT_EQ(log.count(QStringLiteral("<tr>")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Se crea nueva transferencia en estado: ACEPTADA")));
    // Accepted at once, the item is received in full: 30 of 30.
    EXPECT_EQ(text(Sql("select concat(tipo_prd,codi_prod,'/',codi_form,' ',cantidad*1e0,'/',"
                       "recibido*1e0) from trfbodi where n_transfer=")
                   << n),
              QStringLiteral("PLAD000001/001 30/30"));
    // The pair of movements, dated as the transfer, each naming the other warehouse.
    EXPECT_EQ(STOCK(*session, 1, ladrillo), 470);
    EXPECT_EQ(STOCK(*session, 2, ladrillo), 30);
    EXPECT_EQ(text(Sql("select group_concat(concat(numero_bod,'<',bodega_rel,' ',cantidad*1e0,' ',"
                       "fecha_doc) order by numero_bod) from mov_stock where tipo_doc='6' and "
                       "nume_doc=")
                   << n),
              QStringLiteral("1<2 -30 2026-12-10,2<1 30 2026-12-10"));
    // Delivered: note 10 is complete, note 11 still waits for 85.
    EXPECT_EQ(assignments(), (QStringList{QStringLiteral("10 10 2"), QStringLiteral("11 15 2")}));
    EXPECT_EQ(text("select group_concat(concat(n_pedido,':',ent_produc*1e0) order by n_pedido) "
                   "from pedidoi where n_pedido in (10,11)"),
              QStringLiteral("10:10,11:15"));
    // Note 10 reaches its 10 requested and moves to state 5. Note 11, at 15 of 100, stays in state
    // 3.
    EXPECT_EQ(text("select group_concat(c_estado order by n_pedido) from pedidoc where n_pedido "
                   "in (10,11)"),
              QStringLiteral("5,3"));
    expectLedgerBalanced();
    // The 5 left over, told to the supervisor.
    const auto messages = server->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0][u"rcpt_tos"].toVariant().toStringList(),
              QStringList{QStringLiteral("jefe.bodega@orvan.test")});
    EXPECT_EQ(testsupport::headerValue(messages[0], QStringLiteral("Subject")),
              QStringLiteral("Excesos en transferencia Nº %1").arg(n));
    QString body;
    for (const auto& part : messages[0][u"parts"].toArray())
        body += part[u"text"].toString();
    const QStringList lines = body.split(QRegularExpression(QStringLiteral("\r?\n")));
    // The body is checked line by line. Amounts use a comma decimal and padding: transferred 30,
    // assigned 10 + 15 = 25, excess 30 - 25 = 5.
    for (const QString& wanted :
         {QStringLiteral("Excesos en transferencia:"), QStringLiteral("Producto:LAD000001"),
          QStringLiteral("Fórmula:001"), QStringLiteral("Descrip.:LADRILLO ROJO"),
          QStringLiteral("Transferido:         30,00"), QStringLiteral("Asignado:         25,00"),
          QStringLiteral("Exceso:          5,00")})
        EXPECT_TRUE(lines.contains(wanted)) << wanted.toStdString() << "\n" << body.toStdString();
}

TEST_F(QuickTransfers, WaitingTransfersMoveNoStockAndKeepTheirAssignmentsOpen) {
    struct Case {
        int destination;
        const char* state;
        const char* log;
        const char* shown;
        QStringList assignments;
    };
    // The user accepts only in warehouse 2, so both transfers wait: warehouse 3 for quality
    // control (state 5), warehouse 4 for its own control (state 4). Warehouse 4 serves no order
    // notes, so it gets no offer and no assignment.
    const Case cases[] = {
        {3, "5", "Control de Calidad", "Control de calidad", {QStringLiteral("11 12 1")}},
        {4, "4", "Control Bodega", "Control bodega de destino", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case starts without assignments, so the first case's row does not reach the second.
        exec("delete from pedidoa");
        ui.clear();
        offered.clear();
        const auto made =
            GRABARTRANSFER(*session, request(1, c.destination, 12), assigning({{11, 12}}));
        ASSERT_TRUE(made) << ui.lines().join(u'\n').toStdString();
        EXPECT_EQ(made->state, QString::fromLatin1(c.state));
        EXPECT_FALSE(made->excessMailed);
        EXPECT_EQ(text(Sql("select c_estado from trfbodc where n_transfer=") << made->number),
                  QString::fromLatin1(c.state));
        EXPECT_TRUE(text(Sql("select log from trfbodc where n_transfer=") << made->number)
                        .contains(QStringLiteral("Se crea nueva transferencia en estado: ") +
                                  QString::fromLatin1(c.log)));
        EXPECT_TRUE(ui.texts(QStringLiteral("infoBox"))
                        .contains(QStringLiteral("Se crea nueva transferencia Nº %1 en estado: ")
                                      .arg(made->number) +
                                  QString::fromUtf8(c.shown)));
        // A waiting transfer has received nothing yet.
        EXPECT_EQ(number(Sql("select recibido from trfbodi where n_transfer=") << made->number),
                  0);
        // The assignment kept for warehouse 3 stays open, in state 1.
        EXPECT_EQ(assignments(), c.assignments);
        // Only warehouses serving order notes ask for assignments.
        EXPECT_EQ(offered.isEmpty(), c.assignments.isEmpty());
    }
    // Neither waiting transfer writes movements or deliveries, and neither mails an excess.
    EXPECT_EQ(number("select count(*) from mov_stock where tipo_doc='6'"), 0);
    EXPECT_EQ(number("select sum(ent_produc) from pedidoi"), 0);
    EXPECT_EQ(STOCK(*session, 1, ladrillo), 500);
    EXPECT_TRUE(server->takeMessages().empty());
}

TEST_F(QuickTransfers, CandidatesAreItemsOfSentNotesOfTheFormulaWhenFixed) {
    // Another transfer on its way already takes 40 of note 11.
    exec("insert into pedidoa (n_transfer, n_pedido, codi_prod, codi_form, f_ventas, cantidad, "
         "c_estado) values (900,11,'LAD000001','002','2026-12-22',40,'1'),"
         "(901,13,'LAD000001','002','2026-12-21',30,'2')");
    struct Case {
        const char* formula;
        QStringList rows; // note, balance
    };
    // Transfer 900's 40 of note 11 is in state 1, and transfer 901's 30 of note 13 is in state 2.
    // Formula 001 offers fixed note 10 and free note 11; formula 002 offers fixed note 13 and note
    // 11. Note 11's balance is 100 - 40 = 60, while note 13 keeps 30 because the state 2 row does
    // not lower it.
    for (const Case& c :
         {Case{"001", {QStringLiteral("10 10"), QStringLiteral("11 60")}},
          Case{"002", {QStringLiteral("13 30"), QStringLiteral("11 60")}}}) {
        SCOPED_TRACE(c.formula);
        bool ok = false;
        const quint64 before = db().statementCount();
        QStringList rows;
        for (const QuickCandidate& q : quickTransferCandidates(
                 *session, QStringLiteral("LAD000001"), QString::fromLatin1(c.formula), &ok))
            rows << QStringLiteral("%1 %2").arg(q.note).arg(q.balance);
        EXPECT_TRUE(ok);
        // All candidates come from a single statement.
        EXPECT_EQ(db().statementCount() - before, 1u);
        EXPECT_EQ(rows, c.rows);
    }
    // Fully taken by transfers on their way, an item is not offered.
    exec("update pedidoa set cantidad=100 where n_transfer=900");
    // With 100 of note 11 now taken, its balance is 0, so only note 10 remains.
    bool ok = false;
    const auto left =
        quickTransferCandidates(*session, QStringLiteral("LAD000001"), QStringLiteral("001"), &ok);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].note, 10);
    // The rule the assignment window applies to each value.
    const std::vector<QuickCandidate> two{left[0], left[0]};
    // Both entries are note 10, with balance 10. With entry 1 at 5, setting entry 0 to 10 makes a
    // total of 15, within the quantity of 15.
    EXPECT_TRUE(assignmentFits(two, {0, 5}, 0, 10, 15));
    EXPECT_FALSE(assignmentFits(two, {0, 5}, 0, 10.01, 20)); // above its balance
    EXPECT_FALSE(assignmentFits(two, {0, 6}, 0, 10, 15));    // total above the quantity
    // A negative value is refused.
    EXPECT_FALSE(assignmentFits(two, {0, 0}, 0, -1, 15));
}

TEST_F(QuickTransfers, StockTakenWhileAssigningRollsEverythingBack) {
    const auto made = GRABARTRANSFER(
        *session, request(1, 2, 30),
        [this](const std::vector<QuickCandidate>& candidates, double) {
            // Meanwhile another user takes most of the stock.
            StockChange c;
            c.warehouse = 1;
            c.item = ladrillo;
            // This leaves 20 in warehouse 1, less than the 30 requested.
            c.quantity = -480;
            c.docType = QStringLiteral("B");
            c.docDate = QDate(2026, 12, 1);
            EXPECT_TRUE(recordStockChanges(*session, {c}));
            return std::vector<QuickAssignment>{
                {candidates[0].note, candidates[0].salesDate, 10, candidates[0].id}};
        });
    // The stock is checked again after the assignment step, and the whole transfer is undone.
    EXPECT_FALSE(made);
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{QStringLiteral("Stock insuficiente")});
    EXPECT_EQ(number("select count(*) from trfbodc"), 0);
    EXPECT_EQ(number("select count(*) from pedidoa"), 0);
    EXPECT_EQ(number("select sum(ent_produc) from pedidoi"), 0);
    // The other change stays: only the transfer's work is rolled back.
    EXPECT_EQ(STOCK(*session, 1, ladrillo), 20);
    EXPECT_TRUE(server->takeMessages().empty());
    expectLedgerBalanced();
}

TEST_F(QuickTransfers, ACutLinkLeavesTheWholeTransferOrNothing) {
    auto make = [&] {
        return GRABARTRANSFER(*session, request(1, 2, 30), assigning({{10, 10}, {11, 20}}));
    };
    // The probe counts the statements of one successful run. The loop below then tries each cut
    // point from 0 up to one below that count.
    const quint64 before = db().statementCount();
    const auto probe = make();
    ASSERT_TRUE(probe);
    const int statements = static_cast<int>(db().statementCount() - before);
    ASSERT_GT(statements, 10);
    EXPECT_LE(statements, 20); // checks, assignment candidates, the unit and its commit
    // Start again from the stock and notes of the fixture.
    for (const char* t : {"trfbodc", "trfbodi", "pedidoa"})
        exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
    // Resets the stock, the deliveries and note 10's state to what the fixture left, and drains
    // the probe's mail.
    exec("delete from mov_stock where tipo_doc='6'");
    exec("update stock_bodegas set stock=if(numero_bod=1,500,0)");
    exec("update pedidoi set ent_produc=0");
    exec("update pedidoc set c_estado='3' where n_pedido=10");
    server->takeMessages();

    for (int cut = 0; cut < statements; ++cut) {
        SCOPED_TRACE(cut);
        {
            // The session runs over the proxy for this attempt and gets a fresh connection before
            // anything is checked.
            testsupport::LinkProxy link(cut);
            session->setConnection(link.connect());
            ASSERT_TRUE(db().isOpen());
            EXPECT_FALSE(make());
            session->setConnection(newConnection());
        }
        // innodb_trx lists open InnoDB transactions. The loop waits up to five seconds, in 100 ms
        // steps, for the dropped link's transaction to end before checking.
        for (int wait = 0; wait < 50 && number("select count(*) from information_schema."
                                               "innodb_trx") > 0;
             ++wait)
            QThread::msleep(100);
        expectNothingWritten();
        // Note 10 keeps state 3, because its completion was never committed.
        EXPECT_EQ(text("select c_estado from pedidoc where n_pedido=10"), QStringLiteral("3"));
    }
    // No cut attempt sends mail.
    EXPECT_TRUE(server->takeMessages().empty());
}

} // namespace
