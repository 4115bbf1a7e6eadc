/*
 * Exercises the transfer services against the scratch schema. Each test seeds warehouses,
 * products, inputs and users, creates headers with make, adds lines with saveTransferLine, and
 * then closes, cancels, assigns or lists them. It checks both the return values and the rows left
 * in trfbodc, trfbodi and pedidoa. Messages are read back from the recording ui, whose answers
 * list supplies the replies to confirmations. Several tests end with expectLedgerBalanced, so any
 * stock a service moves must leave the ledger check without differences.
 */
#include "common/services/password_digest.h"
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"
#include "stock/services/transfer_assignments.h"
#include "stock/services/transfers.h"
#include "support/db_fixture.h"

#include <thread>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Planta" (vouchers), 2 "Central" (order notes), 3 "Laboratorio" (quality
// control), 4 "Patio"; the product LADRILLO (formulas 001, 002), the inputs ARCILLA and ARENA.
// usr_alfa authors the transfers; jefe may force a transfer with unassigned demand, bodeguero
// and todo (full access) may not.
class Transfers : public testsupport::DbTest {
protected:
    // Empties every table the transfer services read or write before seeding, so each test starts
    // from the same rows whatever an earlier test left in the shared scratch schema. The session
    // then acts as usr_alfa of the scratch company.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        // Each table is emptied by its own statement, with the name passed through sql::ident as
        // an identifier.
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp", "trfbodc", "trfbodi",
              "pedidoa", "pedidoi", "pedidoc", "vales", "ordprodu", "ordprodu_itm", "usuarios"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Only Laboratorio has l_ctrl_calidad set, which is why a transfer closed toward warehouse
        // 3 ends in state 5 while one toward Patio ends in state 4.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(2,'Central',1,0,1,0),"
             "(3,'Laboratorio',1,0,0,1),(4,'Patio',1,0,0,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG'),('102000001','ARENA','KG')");
        Sql users("insert into usuarios (usuario, password_md5, l_activo, acc_sistema_orvan, "
                  "l_full_accesos, acc_conf_transf_no_asignadas) values ('jefe',");
        users << sql::text(common::passwordDigest(QStringLiteral("clave1"))) << ",1,1,0,1),"
              << "('bodeguero'," << sql::text(common::passwordDigest(QStringLiteral("clave2")))
              << ",1,1,0,0),('todo'," << sql::text(common::passwordDigest(QStringLiteral("clave3")))
              << ",1,1,1,0)";
        exec(users);
        // Starting balances are 500 LADRILLO 001 in Planta and in Patio and 8 ARCILLA in Planta.
        // The checks that Planta still holds 500 after closing depend on these.
        put(1, ladrillo1, 500);
        put(1, arcilla, 8);
        put(4, ladrillo1, 500);
    }

    // Records one stock change through recordStockChanges. The ASSERT only returns from this
    // helper, so a failed put is reported but the calling test goes on.
    void put(int warehouse, const Item& item, double quantity) {
        StockChange c;
        c.warehouse = warehouse;
        c.item = item;
        c.quantity = quantity;
        c.docType = QStringLiteral("B");
        c.docDate = QDate(2026, 12, 1);
        ASSERT_TRUE(recordStockChanges(*session, {c}));
    }
    // Reads column 1, the only column each query passed here selects. It serves both counts and
    // single numeric columns such as ent_produc, and toInt drops any fraction.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString text(const Sql& q) { return db().run(q).value(1).toString(); }
    // c_estado as text: the tests show 1 while editable, 3 once cancelled, 4 sent to the
    // destination, 5 held in quality control, and 2 set by hand for a finished transfer.
    QString state(int number) {
        return text(Sql("select c_estado from trfbodc where n_transfer=") << number);
    }
    // Passes only when checkLedger returns no differences and also sets ok to true.
    void expectLedgerBalanced() {
        bool ok = false;
        EXPECT_TRUE(checkLedger(*session, &ok).empty()) << "the ledger shows differences";
        EXPECT_TRUE(ok);
    }
    // createTransfer fills in the header's number, state and author, which later calls read from
    // the returned copy. A zero result is a non-fatal failure, so the header is still returned.
    TransferHeader make(int origin, int destination, int order = 0,
                        const QString& subject = QStringLiteral("Envio")) {
        TransferHeader h;
        h.origin = origin;
        h.destination = destination;
        h.order = order;
        h.subject = subject;
        EXPECT_NE(createTransfer(*session, h), 0);
        return h;
    }
    // Two open items of LADRILLO 001 pending 60 (note 10) and 80 (note 11).
    void twoOpenItems() {
        // Pending is solicitado less ent_produc: note 10 gives 60 - 0 = 60 and note 11 gives 100 -
        // 20 = 80.
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
             "ent_produc, f_ventas, f_produc) values "
             "(10,'LAD000001','001',1,60,0,'2026-12-20','2026-12-15'),"
             "(11,'LAD000001','001',0,100,20,'2026-12-22','2026-12-18')");
    }

    // An input is identified by its code alone, a product by code and formula, so ladrillo1 and
    // ladrillo2 share a code but are different items to every check below.
    const Item arcilla = Item::input(QStringLiteral("101000001"));
    const Item ladrillo1 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    const Item ladrillo2 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
};

// Patio gets 8 ARCILLA. The line is saved at 8 and then raised to 10, so at closing the origin
// holds less than the line asks for.
TEST_F(Transfers, ClosingWithoutTheStockOfALineKeepsItBeingEdited) {
    TransferHeader h = make(4, 2);
    put(4, arcilla, 8);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, arcilla, 8));
    ASSERT_TRUE(saveTransferLine(*session, h, arcilla, arcilla, 10)); // the balance fell meanwhile
    // closeTransfer compares the lines with the origin's stock. The short item is listed in
    // msgInfo2 with its balance of 8, and the transfer stays in state 1.
    const CloseOutcome out = closeTransfer(*session, h.number);
    EXPECT_FALSE(out.closed);
    EXPECT_EQ(state(h.number), QStringLiteral("1"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("101000001  ARCILLA stock:           8,00")});
    // lineRefusal gives the reason a save would be refused, here the stock of 8 against 10.
    EXPECT_EQ(lineRefusal(*session, h, arcilla, arcilla, 10), QStringLiteral("Stock insuficiente"));
    expectLedgerBalanced();
}

TEST_F(Transfers, ClosingGoesToQualityControlOrToTheDestinationWithItsNotice) {
    struct Case {
        int destination;
        const char* state;
        bool notified;
    };
    // Destination 3 has quality control and closes to state 5 with no notice; destination 4 closes
    // to state 4 and yields a notice.
    for (const Case& c : {Case{3, "5", false}, Case{4, "4", true}}) {
        SCOPED_TRACE(c.destination);
        // The subject carries markup characters and a quote to show it is stored as typed.
        TransferHeader h = make(1, c.destination, 0, QStringLiteral("Envío <a> 'x'"));
        ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 100));
        transferLines(*session, h.number); // resolves the catalogue tables once
        // Only the statements issued by closeTransfer itself are counted, after transferLines has
        // already done the catalogue lookups.
        const quint64 before = db().statementCount();
        const CloseOutcome out = closeTransfer(*session, h.number);
        ASSERT_TRUE(out.closed);
        EXPECT_EQ(out.state, QString::fromLatin1(c.state));
        EXPECT_EQ(state(h.number), QString::fromLatin1(c.state));
        EXPECT_EQ(out.notice.has_value(), c.notified);
        // The bound of 5 statements is checked only for the close without a notice.
        if (!c.notified) {
            EXPECT_LE(db().statementCount() - before, 5u);
        }
        const QString log = text(Sql("select log from trfbodc where n_transfer=") << h.number);
        EXPECT_TRUE(log.contains(QStringLiteral("Se crea nueva transferencia")));
        // The log is kept as HTML table cells, one cell per event with the state's display name.
        EXPECT_TRUE(log.contains(QStringLiteral("<td>Se cambia estado a: ") +
                                 transferStateName(QString::fromLatin1(c.state)) +
                                 QStringLiteral("</td>")));
        EXPECT_EQ(text(Sql("select asunto from trfbodc where n_transfer=") << h.number).trimmed(),
                  QStringLiteral("Envío <a> 'x'"));
        // A closed transfer is no longer the author's to change.
        EXPECT_FALSE(saveTransferLine(*session, h, ladrillo1, ladrillo1, 5));
        EXPECT_FALSE(closeTransfer(*session, h.number).closed);
    }
    // Stock moves only at acceptance.
    EXPECT_EQ(STOCK(*session, 1, ladrillo1), 500);
    expectLedgerBalanced();
}

// Closing a header with no lines is refused with a message and leaves state 1.
TEST_F(Transfers, ATransferWithoutLinesCannotBeClosed) {
    TransferHeader h = make(1, 4);
    EXPECT_FALSE(closeTransfer(*session, h.number).closed);
    EXPECT_EQ(state(h.number), QStringLiteral("1"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Transferencia sin items")});
}

TEST_F(Transfers, AnOrderGivesOneLinePerItemInTheSameUnitAsItsHeader) {
    exec("insert into ordprodu (n_orden, codi_prod, codi_form) values (7,'LAD000001','002')");
    // The two ARCILLA rows (5 and 2.5) become one line of 7.5, so four order rows give three lines
    // in the unit KG of the input catalogue.
    exec("insert into ordprodu_itm (n_orden, tipo_prd, codi_prd, form_prd, consumo_total) values "
         "(7,'I','101000001','',5),(7,'I','101000001','',2.5),(7,'P','LAD000001','001',3),"
         "(7,'I','102000001','',1)");
    // The subject is the order product's formula in parentheses followed by its description,
    // padded to 30 characters. Order 8 does not exist and yields no subject.
    EXPECT_EQ(*orderSubject(*session, 7), QStringLiteral("(002)LADRILLO ROJO").leftJustified(30));
    EXPECT_FALSE(orderSubject(*session, 8));
    TransferHeader h = make(1, 4, 7);
    EXPECT_EQ(h.state, QStringLiteral("1"));
    EXPECT_EQ(h.author, QStringLiteral("usr_alfa"));
    bool ok = false;
    const auto lines = transferLines(*session, h.number, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].item.storedCode(), QStringLiteral("101000001"));
    EXPECT_EQ(lines[0].quantity, 7.5);
    EXPECT_EQ(lines[0].unit, QStringLiteral("KG"));
    EXPECT_EQ(lines[2].item.storedFormula(), QStringLiteral("001"));
    EXPECT_EQ(lines[2].description, QStringLiteral("LADRILLO ROJO"));

    // A failing line leaves no header either.
    exec("create trigger t_fail before insert on trfbodi for each row "
         "signal sqlstate '45000' set message_text='forced failure'");
    TransferHeader failed;
    failed.origin = 1;
    failed.destination = 4;
    failed.order = 7;
    failed.subject = QStringLiteral("x");
    const qint64 headers = count("select count(*) from trfbodc");
    // The header count is unchanged, so the header insert was rolled back along with the failed
    // line.
    EXPECT_EQ(createTransfer(*session, failed), 0);
    // The trigger lives in the shared schema and would block every later insert of lines, so it is
    // dropped at once.
    exec("drop trigger t_fail");
    EXPECT_EQ(count("select count(*) from trfbodc"), headers);
}

TEST_F(Transfers, TheListAndThePendingTransfersOfAnItem) {
    TransferHeader a = make(1, 3);
    TransferHeader b = make(1, 4);
    TransferHeader c = make(1, 4);
    for (const TransferHeader& h : {a, b, c})
        ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 10));
    // After setup b is closed (state 4), a is forced to state 2, and only c is still being edited.
    ASSERT_TRUE(closeTransfer(*session, b.number).closed);
    exec(Sql("update trfbodc set c_estado='2' where n_transfer=") << a.number);

    bool ok = false;
    // An empty filter lists all three with the newest number first, so a, bound for Laboratorio
    // with quality control, comes last.
    auto rows = loadTransfers(*session, {}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].header.number, c.number);
    EXPECT_EQ(rows[2].destinationName, QStringLiteral("Laboratorio"));
    EXPECT_TRUE(rows[2].quality);
    TransferListFilter editing;
    editing.only = TransferListFilter::Only::Editing;
    rows = loadTransfers(*session, editing);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].header.number, c.number);
    TransferListFilter upTo;
    // upTo caps the transfer number and limit keeps the first row of that newest-first order,
    // which is b itself.
    upTo.upTo = b.number;
    upTo.limit = 1;
    rows = loadTransfers(*session, upTo);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].header.number, b.number);

    // Seen from c: b waits for its destination, a is finished, and another formula is not the
    // same item.
    const auto pending = REVISATRANSFER(*session, 1, c.number, ladrillo1);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].number, b.number);
    EXPECT_EQ(pending[0].state, QStringLiteral("4"));
    EXPECT_EQ(pending[0].destinationName, QStringLiteral("Patio"));
    EXPECT_TRUE(REVISATRANSFER(*session, 1, c.number, ladrillo2).empty());
}

TEST_F(Transfers, ATransferHoldsAnItemOnce) {
    TransferHeader h = make(1, 4);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 5));
    // With no previous item the line counts as new, so an item already on the transfer is refused.
    EXPECT_EQ(lineRefusal(*session, h, std::nullopt, ladrillo1, 5),
              QStringLiteral("Item repetido - Verifique"));
    // Editing the existing ladrillo1 line to keep ladrillo1 is not a repeat, so no refusal.
    EXPECT_TRUE(lineRefusal(*session, h, ladrillo1, ladrillo1, 6).isEmpty());
    EXPECT_FALSE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 5));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("Item repetido - Verifique"));
    // The refused save stored nothing, so the transfer still holds one line.
    EXPECT_EQ(count(Sql("select count(*) from trfbodi where n_transfer=") << h.number), 1);
}

TEST_F(Transfers, CancelOnlyByTheAuthorOrTheSupervisorAndOnlyWhilePending) {
    twoOpenItems();
    TransferHeader h = make(1, 2);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 50,
                                 std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 50}}));
    // Another login, neither the author nor the configured supervisor.
    session->user.codUsuario = QStringLiteral("usr_gama");
    // The confirmation is answered yes, so only the author rule can refuse the cancel.
    ui.answers = {true};
    EXPECT_FALSE(cancelTransfer(*session, h.number));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Transferencia solo puede ser eliminada por el autor")});
    // The supervisor login of the settings, compared exactly.
    session->settings().transferSupervisor = QStringLiteral("usr_gam");
    // usr_gam is only a prefix of the current login, so the supervisor match fails.
    EXPECT_FALSE(cancelTransfer(*session, h.number));
    session->settings().transferSupervisor = QStringLiteral("usr_gama");
    ui.answers = {true};
    ASSERT_TRUE(cancelTransfer(*session, h.number));
    // Cancelling sets state 3 and deletes the transfer's lines and its note assignments.
    EXPECT_EQ(state(h.number), QStringLiteral("3"));
    EXPECT_EQ(count(Sql("select count(*) from trfbodi where n_transfer=") << h.number), 0);
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 0);
    EXPECT_TRUE(text(Sql("select log from trfbodc where n_transfer=") << h.number)
                    .contains(QStringLiteral("<td>usr_gama</td><td>Se anula transferencia</td>")));
    ui.clear();
    ui.answers = {true};
    // The transfer is no longer in state 1, so a second cancel is refused even with a yes answer.
    EXPECT_FALSE(cancelTransfer(*session, h.number));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Solo se permiten anular transferencias pendientes")});
}

TEST_F(Transfers, CancelAndCloseAtTheSameMomentExactlyOneWins) {
    // Several rounds give the two threads different interleavings.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TransferHeader h = make(1, 4);
        ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 10));
        // A second session with its own ui and connection but the same user, so both calls pass
        // the author check and only the transfer's state decides which one wins.
        testsupport::RecordingUi otherUi;
        otherUi.answers = {true};
        common::Session other(session->settings(), otherUi, clock);
        other.setConnection(newConnection());
        other.user = session->user;
        bool cancelled = false;
        CloseOutcome closed;
        std::thread a([&] { cancelled = cancelTransfer(other, h.number); });
        std::thread b([&] { closed = closeTransfer(*session, h.number); });
        a.join();
        b.join();
        // Exactly one of cancel and close may succeed.
        EXPECT_NE(cancelled, closed.closed);
        const QString st = state(h.number);
        // A won close toward Patio gives state 4 and keeps the line; a won cancel gives state 3
        // and deletes it.
        EXPECT_EQ(st, cancelled ? QStringLiteral("3") : QStringLiteral("4"));
        EXPECT_EQ(count(Sql("select count(*) from trfbodi where n_transfer=") << h.number),
                  cancelled ? 0 : 1);
    }
    expectLedgerBalanced();
}

TEST_F(Transfers, ALineIsAssignedOverTheOpenItemsInTurn) {
    twoOpenItems();
    exec("insert into vales (nume_folio, codi_prod, codi_form, n_pedido, cantidad_orig, "
         "c_estado) values (1,'LAD000001','001',10,15,'1'),(1,'LAD000001','001',10,15,'1'),"
         "(2,'LAD000001','001',10,5,'2'),(3,'LAD000001','001',10,9,'3')");
    TransferHeader h = make(1, 2);
    // Only the statements issued by VERPEDIDOS are counted, so it must load its candidates in one
    // statement.
    const quint64 before = db().statementCount();
    AssignmentDialog d =
        VERPEDIDOS(*session, h.number, QStringLiteral("LAD000001"), QStringLiteral("001"), 100);
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_EQ(d.candidates.size(), 2u);
    EXPECT_EQ(d.candidates[0].pending, 60);
    EXPECT_EQ(d.candidates[0].vouchers, 20);
    EXPECT_EQ(d.candidates[1].pending, 80);
    // Note 10 is offered min(60 pending, 100 unassigned) = 60. Once 60 is set, note 11 is offered
    // 100 - 60 = 40 rather than its pending 80.
    EXPECT_EQ(d.proposal(0), 60);
    ASSERT_TRUE(d.set(0, 60));
    EXPECT_EQ(d.proposal(1), 40);
    EXPECT_FALSE(d.set(1, 41)); // above the unassigned rest
    // A refused set leaves the candidate's assignment at 0.
    EXPECT_EQ(d.candidates[1].assigned, 0);
    ASSERT_TRUE(d.set(1, 40));
    // 60 + 40 covers the whole 100, leaving no excess.
    EXPECT_EQ(d.excess(), 0);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 100, d.assignments()));
    // Both assignments are stored in pedidoa in state 1 under the transfer.
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where c_estado='1' and n_transfer=")
                    << h.number
                    << " and ((n_pedido=10 and cantidad=60) or (n_pedido=11 and "
                       "cantidad=40))"),
              2);
    // Reopened, the dialog shows what the transfer holds.
    d = VERPEDIDOS(*session, h.number, QStringLiteral("LAD000001"), QStringLiteral("001"), 100);
    // The reopened dialog already carries the stored 60 + 40 for this transfer.
    EXPECT_EQ(d.total(), 100);

    // 70 against a pending 60 is refused.
    AssignmentDialog e;
    e.quantity = 100;
    e.candidates = {AssignmentCandidate{10, {}, {}, 60, 60, 0, 0}};
    // 70 is over the candidate's pending 60 even though the quantity of 100 would leave room.
    EXPECT_FALSE(e.set(0, 70));
    EXPECT_EQ(e.candidates[0].assigned, 0);

    // Saving the header on the same route keeps them; another destination drops them.
    ASSERT_TRUE(saveTransferHeader(*session, h));
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 2);
    TransferHeader moved = h;
    // Warehouse 4 does not take order notes, so saving this route deletes the transfer's
    // assignments.
    moved.destination = 4;
    ASSERT_TRUE(saveTransferHeader(*session, moved));
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 0);
    EXPECT_TRUE(text(Sql("select log from trfbodc where n_transfer=") << h.number)
                    .contains(QStringLiteral("Se modifica transferencia")));
    // Restores the route to 2, then stores the line again with the dialog's assignments to rebuild
    // them.
    ASSERT_TRUE(saveTransferHeader(*session, h));
    ASSERT_TRUE(saveTransferLine(*session, h, ladrillo1, ladrillo1, 100, d.assignments()));
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 2);
    // Another user cannot save it.
    session->user.codUsuario = QStringLiteral("usr_gama");
    // The header and its lines can be saved only by the author.
    EXPECT_FALSE(saveTransferHeader(*session, h));
    EXPECT_FALSE(saveTransferLine(*session, h, ladrillo1, ladrillo1, 1));
    session->user.codUsuario = QStringLiteral("usr_alfa");

    // Changing the line's formula leaves no assignment of the old item behind.
    ASSERT_TRUE(saveTransferLine(*session, h, ladrillo1, ladrillo2, 100));
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 0);
}

TEST_F(Transfers, TwoTransfersCannotOverAssignOneItem) {
    twoOpenItems();
    TransferHeader first = make(1, 2);
    ASSERT_TRUE(saveTransferLine(*session, first, std::nullopt, ladrillo1, 40,
                                 std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 40}}));
    TransferHeader second = make(1, 2);
    AssignmentDialog d =
        VERPEDIDOS(*session, second.number, QStringLiteral("LAD000001"), QStringLiteral("001"), 40);
    ASSERT_EQ(d.candidates.size(), 2u);
    // Note 10's pending 60 less the 40 held by the first transfer leaves 20.
    EXPECT_EQ(d.candidates[0].pending, 20); // less the first transfer's 40
    EXPECT_EQ(assignmentWarnings(d),
              QStringList{QStringLiteral(
                  "ADVERTENCIA: Producto se encuentra asignado en otra nota de transferencia")});
    // What a stale dialog offered is re-checked when stored: the line is not stored either.
    EXPECT_FALSE(saveTransferLine(*session, second, std::nullopt, ladrillo1, 40,
                                  std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 40}}));
    // The refusal is reported as an invalid quantity, and neither the line nor its assignment is
    // stored.
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(), QStringLiteral("Cantidad no valida"));
    EXPECT_EQ(count(Sql("select count(*) from trfbodi where n_transfer=") << second.number), 0);
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << second.number), 0);
}

TEST_F(Transfers, UnassignedDemandStopsClosingUnlessAnEntitledUserForcesIt) {
    twoOpenItems();
    TransferHeader h = make(1, 2);
    ASSERT_TRUE(saveTransferLine(*session, h, std::nullopt, ladrillo1, 100,
                                 std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 30}}));
    // Each case gives the credentials offered when forcing the close and the second message
    // expected.
    struct Case {
        const char* login;
        const char* password;
        const char* refusal;
    };
    for (const Case& c :
         {Case{"bodeguero", "clave2",
               "No autorizado a confirmar transferencia con asignaciones pendientes"},
          Case{"todo", "clave3",
               "No autorizado a confirmar transferencia con asignaciones pendientes"},
          Case{"x' or '1'='1", "x' or '1'='1", "Usuario y/o password incorrecto"},
          Case{"' or 1 #", "", "Usuario y/o password incorrecto"},
          Case{"jefe", "mala", "Usuario y/o password incorrecto"}}) {
        SCOPED_TRACE(c.login);
        ui.clear();
        // The single yes accepts the offer to force the close, which then asks for credentials.
        ui.answers = {true};
        // The callback supplies the credentials of the user who forces the close.
        const CloseOutcome out = closeTransfer(*session, h.number, [&] {
            return std::optional<Credentials>(
                Credentials{QString::fromUtf8(c.login), QString::fromUtf8(c.password)});
        });
        EXPECT_FALSE(out.closed);
        // Each attempt first reports the unassigned item and then the refusal of the given
        // credentials.
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  (QStringList{QStringLiteral("ERROR: Existen productos sin asignar "
                                              "(código=LAD000001)"),
                               QString::fromUtf8(c.refusal)}));
        EXPECT_EQ(state(h.number), QStringLiteral("1"));
    }
    ui.clear();
    // jefe's forced close is answered yes twice.
    ui.answers = {true, true};
    const CloseOutcome out = closeTransfer(*session, h.number, [] {
        return std::optional<Credentials>(
            Credentials{QStringLiteral("jefe"), QStringLiteral("clave1")});
    });
    ASSERT_TRUE(out.closed);
    EXPECT_EQ(out.state, QStringLiteral("4"));
    const QStringList windows = ui.texts(QStringLiteral("textWindow"));
    ASSERT_EQ(windows.size(), 1);
    // 100 transferred against 30 assigned leaves an excess of 100 - 30 = 70, shown in one text
    // window.
    EXPECT_EQ(windows[0], QStringLiteral("\r\nADVERTENCIA: Excesos en transferencia:\r\n"
                                         "LAD000001 LADRILLO ROJO\r\nTransferido: 100,00\r\n"
                                         "Asignado   : 30,00\r\nExceso     : 70,00\r\n"));
    // The same warning is kept in the transfer's log.
    EXPECT_TRUE(text(Sql("select log from trfbodc where n_transfer=") << h.number)
                    .contains(QStringLiteral("Ctrl. Bod.<BR>ADVERTENCIA: Excesos")));
    expectLedgerBalanced();
}

TEST_F(Transfers, APartialAcceptanceTakesTheNewestNoteFirstThenDelivers) {
    // Note 10 has 60 pending and note 11 has 40 pending, with note 11 the newer of the two.
    exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
         "ent_produc, f_ventas) values (10,'LAD000001','001',1,60,0,'2026-12-20'),"
         "(11,'LAD000001','001',0,40,0,'2026-12-22')");
    TransferHeader h = make(1, 2);
    ASSERT_TRUE(saveTransferLine(
        *session, h, std::nullopt, ladrillo1, 100,
        std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 60}, {11, QDate(2026, 12, 22), 40}}));
    const QString p = QStringLiteral("LAD000001");
    const QString f = QStringLiteral("001");
    // Reduction and delivery run in one transaction, so a failure in either leaves the assignments
    // as they were.
    ASSERT_TRUE(sql::inTransaction(db(), [&] {
        // Reducing 100 to 50 removes 50 newest first: note 11's 40 goes entirely, then 10 of note
        // 10's 60, leaving 50.
        return reduceAssignments(*session, h.number, p, f, 50) &&
               deliverAssignments(*session, h.number, p, f);
    }));
    // The emptied assignment of note 11 is deleted, not kept at zero.
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_transfer=") << h.number), 1);
    EXPECT_EQ(count(Sql("select count(*) from pedidoa where n_pedido=10 and cantidad=50 and "
                        "c_estado='2' and n_transfer=")
                    << h.number),
              1);
    // Delivery moves note 10's 50 into ent_produc and marks the assignment state 2.
    EXPECT_EQ(count("select ent_produc from pedidoi where n_pedido=10"), 50);
    EXPECT_EQ(count("select ent_produc from pedidoi where n_pedido=11"), 0);
    // Delivered once only.
    ASSERT_TRUE(deliverAssignments(*session, h.number, p, f));
    // A second delivery finds no undelivered assignment, so ent_produc stays at 50.
    EXPECT_EQ(count("select ent_produc from pedidoi where n_pedido=10"), 50);
}

TEST_F(Transfers, TheAssignmentsViewListsEachLineWithItsNotes) {
    twoOpenItems();
    TransferHeader h = make(1, 2);
    ASSERT_TRUE(saveTransferLine(
        *session, h, std::nullopt, ladrillo1, 100,
        std::vector<NoteAssignment>{{10, QDate(2026, 12, 20), 60}, {11, QDate(2026, 12, 22), 30}}));
    // Planta gets 5 ARENA so the sand line can be saved.
    put(1, Item::input(QStringLiteral("102000001")), 5);
    ASSERT_TRUE(
        saveTransferLine(*session, h, std::nullopt, Item::input(QStringLiteral("102000001")), 5));
    VERASIGNACION(*session, h.number); // resolves the catalogue tables once
    const quint64 before = db().statementCount();
    const QStringList view = VERASIGNACION(*session, h.number);
    // Only the second call is counted, after the first has done the catalogue lookups, so the view
    // costs one statement.
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_EQ(view.size(), 10);
    // The ARENA line comes first, and an item with no notes says so.
    EXPECT_EQ(view[0], QStringLiteral("=> 102000001  ARENA    Transferido=>5,00"));
    EXPECT_EQ(view[1], QStringLiteral("   Producto no asignado a pedidos"));
    EXPECT_EQ(view[5], QStringLiteral("=> LAD000001 001 LADRILLO ROJO   Transferido =>100,00"));
    EXPECT_TRUE(view[6].startsWith(QStringLiteral("   N. pedido: 10 ")));
    EXPECT_TRUE(view[6].endsWith(QStringLiteral(" Asignado =>60,00")));
    // The excess is 100 - (60 + 30) = 10, indented 52 spaces.
    EXPECT_EQ(view[8], QString(52, QLatin1Char(' ')) + QStringLiteral("Excedente =>10,00"));
    // Note 11 still has 50 open: the excess could have gone there. The sand has no demand.
    EXPECT_EQ(view[9],
              QStringLiteral("   ADVERTENCIA: Existen pedidos pendientes de este producto"));
}

} // namespace
