/*
 * Drives the review of a closed transfer. It covers entering accepted quantities, accepting all or
 * part of it, rejecting at the destination, passing or splitting it in quality control, refusing
 * it on short stock, accepting it from two sessions at once, and accepting it over a link cut
 * partway through. Each test builds a transfer with sent(), which creates it, saves its lines with
 * any note assignment and closes it. The test then calls the review functions, scripting prompts
 * through ui.typed and ui.answers. Helpers read state, log, lines and note assignments straight
 * from the tables. expectLedgerBalanced then checks that the ledger shows no differences after
 * stock has moved.
 */
#include "common/sql/transaction.h"
#include "stock/ledger/ledger.h"
#include "stock/services/transfer_review.h"
#include "stock/services/transfers.h"
#include "support/db_fixture.h"

#include <QThread>
#include <thread>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Planta" (vouchers), 2 "Central" (order notes), 3 "Laboratorio" (quality
// control), 4 "Patio"; the product LADRILLO (formulas 001, 002) and the input ARCILLA, 500 of
// each product and 8 of the input in 1. usr_alfa sends from 1 and 4, receives in 2, 3 and 4 and
// does quality control. Note 10 asks 10 of LADRILLO 001, note 11 asks 100 of any formula.
class TransferReview : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("usr_alfa");
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp", "trfbodc", "trfbodi",
              "pedidoa", "pedidoi", "pedidoc", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The permission columns in usuarios hold comma lists of warehouses. usr_alfa may add in 1
        // and 4 and confirm in 2, 3 and 4, while miron has empty lists.
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_add_transferencias',1),('acc_conf_transferencias',1),('acc_add_ensayos',1)");
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos, "
             "l_ctrl_calidad) values (1,'Planta',1,1,0,0),(2,'Central',1,0,1,0),"
             "(3,'Laboratorio',1,0,0,1),(4,'Patio',1,0,0,0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('LAD000001','002','LADRILLO ROJO','UN')");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med) values "
             "('101000001','ARCILLA','KG')");
        exec("insert into usuarios (usuario, l_activo, acc_sistema_orvan, l_full_accesos, "
             "acc_add_transferencias, acc_conf_transferencias, acc_add_ensayos) values "
             "('usr_alfa',1,1,0,'1,4','2,3,4',1),('miron',1,1,0,'','',0)");
        // Both notes start in state '3'. Accepting all 10 units of note 10 moves it to '5', and a
        // partial acceptance leaves it at '3'.
        exec("insert into pedidoc (n_pedido, c_estado) values (10,'3'),(11,'3')");
        exec("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, solicitado, "
             "ent_produc, f_ventas) values (10,'LAD000001','001',1,10,0,'2026-12-20'),"
             "(11,'LAD000001','001',0,100,0,'2026-12-22')");
        // Opening stock goes through recordStockChanges, the same recording path the code under
        // test uses, rather than direct inserts.
        put(1, ladrillo1, 500);
        put(1, ladrillo2, 500);
        put(1, arcilla, 8);
    }

    void put(int warehouse, const Item& item, double quantity) {
        StockChange c;
        c.warehouse = warehouse;
        c.item = item;
        c.quantity = quantity;
        c.docType = QStringLiteral("B");
        c.docDate = QDate(2026, 12, 1);
        ASSERT_TRUE(recordStockChanges(*session, {c}));
    }
    // Sql results are read 1-based: value(1) is the first column of the current row.
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    QString text(const Sql& q) { return db().run(q).value(1).toString().trimmed(); }
    QString state(int n) {
        return text(Sql("select c_estado from trfbodc where n_transfer=") << n);
    }
    QString log(int n) { return text(Sql("select log from trfbodc where n_transfer=") << n); }
    // The transfer's lines as "code/formula sent/accepted", in order.
    QStringList lines(int n) {
        QStringList out;
        // An input's stored formula is empty, so an input line reads as "101000001/ 8/0".
        for (const TransferLine& l : transferLines(*session, n))
            out << l.item.storedCode() + QLatin1Char('/') + l.item.storedFormula() +
                       QLatin1Char(' ') + QString::number(l.quantity) + QLatin1Char('/') +
                       QString::number(l.received);
        return out;
    }
    // The transfer's assignments as "note quantity state", by note.
    QStringList assignments(int n) {
        QStringList out;
        sql::Result r = db().run(Sql("select n_pedido, cantidad, c_estado from pedidoa where "
                                     "n_transfer=")
                                 << n << " order by n_pedido");
        // Walks the result with end()/skip(), one formatted string per assignment row, ordered by
        // note.
        for (; !r.end(); r.skip())
            out << QStringLiteral("%1 %2 %3")
                       .arg(r.value(1).toInt())
                       .arg(r.value(2).toDouble())
                       .arg(r.value(3).toString());
        return out;
    }
    void expectLedgerBalanced() {
        bool ok = false;
        // checkLedger returns the differences it finds and reports through ok whether the check
        // itself ran.
        EXPECT_TRUE(checkLedger(*session, &ok).empty()) << "the ledger shows differences";
        EXPECT_TRUE(ok);
    }
    // A transfer sent from origin to destination with the lines given; each product line may
    // carry an assignment to a note.
    struct Line {
        Item item;
        double quantity;
        int note = 0;
        double assigned = 0;
    };
    // Each assignment's date matches the note's f_ventas: the 20th for note 10 and the 22nd for
    // note 11. Closing must succeed, and the number is read back from h after createTransfer fills
    // it.
    int sent(int origin, int destination, const std::vector<Line>& items) {
        TransferHeader h;
        h.origin = origin;
        h.destination = destination;
        h.subject = QStringLiteral("Envio");
        EXPECT_NE(createTransfer(*session, h), 0);
        for (const Line& l : items) {
            std::optional<std::vector<NoteAssignment>> a;
            if (l.note != 0)
                a = std::vector<NoteAssignment>{
                    {l.note, QDate(2026, 12, l.note == 10 ? 20 : 22), l.assigned}};
            EXPECT_TRUE(saveTransferLine(*session, h, std::nullopt, l.item, l.quantity, a));
        }
        EXPECT_TRUE(closeTransfer(*session, h.number).closed);
        return h.number;
    }
    // Takes the highest transfer number above n as the remainder. With none, max() is NULL and
    // converts to 0, which the cut-link test expects.
    int remainderOf(int n) {
        return static_cast<int>(
            number(Sql("select max(n_transfer) from trfbodc where n_transfer>") << n));
    }

    const Item arcilla = Item::input(QStringLiteral("101000001"));
    const Item ladrillo1 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    const Item ladrillo2 = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
};

TEST_F(TransferReview, TheDestinationAcceptsAllOrPartOfALine) {
    struct Case {
        double accepted;
        bool partial;
        const char* assignment; // what the note got
        const char* note;       // its state afterwards
    };
    // Accepting 6 of 10 leaves the assignment at 6 in state 2, leaves note 10 at '3' and splits
    // off a remainder of 4. Accepting all 10 assigns 10, moves the note to '5' and creates no
    // remainder.
    for (const Case& c : {Case{6, true, "10 6 2", "3"}, Case{10, false, "10 10 2", "5"}}) {
        SCOPED_TRACE(c.accepted);
        // Both rounds reuse note 10, so its delivered quantity and state are reset first.
        exec("update pedidoi set ent_produc=0");
        exec("update pedidoc set c_estado='3'");
        const int n = sent(1, 4, {{ladrillo1, 10, 10, 10}});
        const double before = STOCK(*session, 1, ladrillo1);
        ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, c.accepted));
        // The typed reason holds angle brackets and quotes. The log must escape < and > as
        // entities and keep the quotes as typed.
        ui.typed = {QStringLiteral("faltan <4> 'rotos'")};
        ui.answers = {true};
        const AcceptOutcome out = acceptTransfer(*session, n);
        ASSERT_TRUE(out.accepted);
        EXPECT_EQ(state(n), QStringLiteral("2"));
        EXPECT_EQ(lines(n), QStringList{QStringLiteral("LAD000001/001 %1/%1").arg(c.accepted)});
        EXPECT_EQ(STOCK(*session, 1, ladrillo1), before - c.accepted);
        // Each accepted line writes two movements of type '6'. The destination's row, with the
        // origin as related warehouse, sums to the accepted quantity.
        EXPECT_EQ(
            number(Sql("select count(*) from mov_stock where tipo_doc='6' and nume_doc=") << n), 2);
        EXPECT_EQ(number(Sql("select sum(cantidad) from mov_stock where tipo_doc='6' and "
                             "numero_bod=4 and bodega_rel=1 and nume_doc=")
                         << n),
                  c.accepted);
        EXPECT_EQ(assignments(n), QStringList{QString::fromLatin1(c.assignment)});
        EXPECT_EQ(number("select ent_produc from pedidoi where n_pedido=10"), c.accepted);
        EXPECT_EQ(text("select c_estado from pedidoc where n_pedido=10"),
                  QString::fromLatin1(c.note));
        EXPECT_EQ(out.remainder != 0, c.partial);
        EXPECT_TRUE(log(n).contains(
            c.partial ? QStringLiteral("en forma parcial<BR>faltan &lt;4&gt; 'rotos'")
                      : QStringLiteral("en forma completa")))
            << log(n).toStdString();
        if (c.partial) {
            // The remainder: 4, in "7", the author's, which the origin takes back and sends.
            EXPECT_EQ(state(out.remainder), QStringLiteral("7"));
            EXPECT_EQ(lines(out.remainder), QStringList{QStringLiteral("LAD000001/001 4/0")});
            EXPECT_TRUE(assignments(out.remainder).isEmpty());
            EXPECT_TRUE(log(n).contains(QStringLiteral("Se crea nueva transferencia (Nº %1) con "
                                                       "items rechazados")
                                            .arg(out.remainder)));
            ui.answers = {true};
            ASSERT_TRUE(backToEditing(*session, out.remainder));
            EXPECT_EQ(state(out.remainder), QStringLiteral("1"));
            EXPECT_TRUE(closeTransfer(*session, out.remainder).closed);
            EXPECT_EQ(state(out.remainder), QStringLiteral("4"));
        }
        // Accepted once: the key does nothing any more.
        EXPECT_FALSE(acceptTransfer(*session, n).accepted);
        EXPECT_FALSE(setAcceptedQuantity(*session, n, ladrillo1, 1));
    }
    expectLedgerBalanced();
}

TEST_F(TransferReview, ALineAcceptedAsNothingMovesToTheRemainderWithItsAssignments) {
    // Both lines carry assignments: 10 units to note 10 and 20 units to note 11.
    const int n = sent(1, 2, {{ladrillo1, 10, 10, 10}, {ladrillo2, 20, 11, 20}});
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 10));
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo2, 0));
    ui.typed = {QStringLiteral("no llegó")};
    ui.answers = {true};
    const AcceptOutcome out = acceptTransfer(*session, n);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(lines(n), QStringList{QStringLiteral("LAD000001/001 10/10")});
    EXPECT_EQ(assignments(n), QStringList{QStringLiteral("10 10 2")});
    // The line accepted as 0 moves to the remainder with its assignment still in state 1. Note 11
    // gets no delivery, and the origin keeps all 500.
    EXPECT_EQ(lines(out.remainder), QStringList{QStringLiteral("LAD000001/002 20/0")});
    EXPECT_EQ(assignments(out.remainder), QStringList{QStringLiteral("11 20 1")});
    EXPECT_EQ(number("select ent_produc from pedidoi where n_pedido=11"), 0);
    EXPECT_EQ(STOCK(*session, 1, ladrillo2), 500);
    EXPECT_EQ(STOCK(*session, 2, ladrillo1), 10);
    expectLedgerBalanced();
}

TEST_F(TransferReview, AcceptedQuantitiesAndTheDestinationsRejection) {
    const int n = sent(1, 4, {{ladrillo1, 10}});
    // 11 exceeds the 10 sent and -1 is negative, so both are refused with the same message.
    EXPECT_FALSE(setAcceptedQuantity(*session, n, ladrillo1, 11));
    EXPECT_FALSE(setAcceptedQuantity(*session, n, ladrillo1, -1));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList(2, QStringLiteral("Cantidad no valida")));
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 5));
    ui.answers = {true};
    // Rejection is refused while any accepted quantity is nonzero, and the transfer stays in "4".
    EXPECT_FALSE(rejectAtDestination(*session, n).done);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("Error: Existen cantidades aceptadas"));
    EXPECT_EQ(state(n), QStringLiteral("4"));
    // Nobody without the destination's permission enters quantities.
    session->user.codUsuario = QStringLiteral("miron");
    EXPECT_FALSE(setAcceptedQuantity(*session, n, ladrillo1, 0));
    session->user.codUsuario = QStringLiteral("usr_alfa");
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 0));
    ui.answers = {true};
    ui.typed = {QStringLiteral("mal <embalado>")};
    // Once the quantity is back to 0, the rejection goes through, puts the transfer in "7" and
    // moves no stock.
    ASSERT_TRUE(rejectAtDestination(*session, n).done);
    EXPECT_EQ(state(n), QStringLiteral("7"));
    EXPECT_TRUE(log(n).contains(
        QStringLiteral("Bodega de destino rechaza transferencia<BR>mal &lt;embalado&gt;")));
    EXPECT_EQ(STOCK(*session, 1, ladrillo1), 500);
}

TEST_F(TransferReview, QualityControlPassesTheMarkedLinesAndSplitsOffTheRest) {
    // Warehouse 3 does quality control, so closing leaves the transfer in "5" rather than "4".
    const int n = sent(1, 3, {{ladrillo1, 10, 10, 10}, {arcilla, 8}});
    EXPECT_EQ(state(n), QStringLiteral("5"));
    ui.answers = {true};
    // Rejecting while items are marked OK fails, and so does passing with nothing marked.
    EXPECT_FALSE(rejectByQuality(*session, n, {arcilla}).done);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("Error: Existen items aprobados (OK)"));
    ui.answers = {true};
    EXPECT_FALSE(acceptByQuality(*session, n, {}).done);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("No existen items de marcados CONFORME (OK)"));
    ui.answers = {true};
    ui.typed = {QStringLiteral("humedad")};
    // The marked input stays on this transfer, which goes on to "4". The unmarked product moves,
    // with its assignment, to a remainder in state "6".
    const ReviewOutcome out = acceptByQuality(*session, n, {arcilla});
    ASSERT_TRUE(out.done);
    EXPECT_EQ(state(n), QStringLiteral("4"));
    EXPECT_EQ(lines(n), QStringList{QStringLiteral("101000001/ 8/0")});
    EXPECT_TRUE(assignments(n).isEmpty());
    EXPECT_EQ(state(out.remainder), QStringLiteral("6"));
    EXPECT_EQ(lines(out.remainder), QStringList{QStringLiteral("LAD000001/001 10/0")});
    EXPECT_EQ(assignments(out.remainder), QStringList{QStringLiteral("10 10 1")});
    EXPECT_TRUE(log(n).contains(QStringLiteral("en forma parcial<BR>humedad")));
    // The rejected part is copied, assignments and all, into a transfer being edited.
    ui.answers = {true};
    // Duplicating the rejected remainder gives a new transfer in editing state "1" whose log names
    // the source.
    const int copy = duplicateTransfer(*session, out.remainder);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(state(copy), QStringLiteral("1"));
    EXPECT_EQ(lines(copy), QStringList{QStringLiteral("LAD000001/001 10/0")});
    EXPECT_EQ(assignments(copy), QStringList{QStringLiteral("10 10 1")});
    EXPECT_TRUE(
        log(copy).contains(QStringLiteral("COPIA DE RECHAZADA C.C. Nº %1").arg(out.remainder)));
    // Neither the quality review nor the copy writes any stock movement.
    EXPECT_EQ(number("select count(*) from mov_stock where tipo_doc='6'"), 0);
}

TEST_F(TransferReview, AnOriginShortOfStockMovesNothing) {
    const int n = sent(1, 4, {{ladrillo1, 10}, {ladrillo2, 10}});
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 10));
    ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo2, 10));
    // Leaves 5 of formula 002 at the origin, under the 10 accepted.
    put(1, ladrillo2, -495); // taken meanwhile
    ui.answers = {true};
    const AcceptOutcome out = acceptTransfer(*session, n);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(state(n), QStringLiteral("4"));
    // One entry per short line: type-code and formula, the description padded to 50 characters,
    // then the 5,00 in stock and the 10,00 needed, each right-aligned in 13 characters.
    EXPECT_EQ(out.shortage, QStringList{QStringLiteral("P-LAD000001 002 ") +
                                        QStringLiteral("LADRILLO ROJO").leftJustified(50) +
                                        QStringLiteral(" %1 %2")
                                            .arg(QStringLiteral("5,00"), 13)
                                            .arg(QStringLiteral("10,00"), 13)});
    EXPECT_TRUE(
        log(n).contains(QStringLiteral("ERROR: No se puede actualizar por falta de Stock")));
    // The whole acceptance is refused: no movements, not even for formula 001 which had enough
    // stock, and no remainder transfer.
    EXPECT_EQ(number("select count(*) from mov_stock where tipo_doc='6'"), 0);
    EXPECT_EQ(STOCK(*session, 1, ladrillo1), 500);
    EXPECT_EQ(number("select count(*) from trfbodc"), 1);
    expectLedgerBalanced();
}

TEST_F(TransferReview, TwoSessionsAcceptingAtOnceAcceptOnce) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int n = sent(1, 4, {{ladrillo1, 10}, {ladrillo2, 10}});
        ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 10));
        ASSERT_TRUE(setAcceptedQuantity(*session, n, ladrillo2, 4));
        // Both threads get the same header snapshot, taken before either acceptance runs.
        const TransferHeader h = *readTransfer(*session, n);
        testsupport::RecordingUi otherUi;
        common::Session other(session->settings(), otherUi, clock);
        other.setConnection(newConnection());
        other.user = session->user;
        AcceptResult a;
        AcceptResult b;
        std::thread ta([&] { a = acceptReceived(other, h, QStringLiteral("uno")); });
        std::thread tb([&] { b = acceptReceived(*session, h, QStringLiteral("dos")); });
        ta.join();
        tb.join();
        const bool first = a.status == AcceptResult::Status::Accepted;
        // Exactly one session reports Accepted and the other reports Stale. The 4 movements are
        // two per accepted line, and the single remainder holds the 6 of formula 002 not accepted.
        EXPECT_NE(first, b.status == AcceptResult::Status::Accepted);
        EXPECT_EQ((first ? b : a).status, AcceptResult::Status::Stale);
        EXPECT_EQ(number(Sql("select count(*) from mov_stock where nume_doc=") << n), 4);
        EXPECT_EQ(number(Sql("select count(*) from trfbodc where n_transfer>") << n), 1);
    }
    // Four rounds each take 4 of formula 002 from the origin.
    EXPECT_EQ(STOCK(*session, 1, ladrillo2), 500 - 4 * 4);
    expectLedgerBalanced();
}

TEST_F(TransferReview, ACutLinkLeavesTheWholeAcceptanceOrNothingAndARetryAcceptsOnce) {
    // Note 11's request is raised to 10000, so the 6 units delivered by each of the many
    // acceptances below all fit within it.
    exec("update pedidoi set solicitado=10000 where n_pedido=11");
    // How many statements an acceptance sends when the link holds.
    auto prepare = [&] {
        // Both lines assign 10 to note 11. Accepting 6 of the first and 0 of the second yields a
        // partial acceptance with a remainder.
        const int n = sent(1, 2, {{ladrillo1, 10, 11, 10}, {ladrillo2, 10, 11, 10}});
        EXPECT_TRUE(setAcceptedQuantity(*session, n, ladrillo1, 6));
        EXPECT_TRUE(setAcceptedQuantity(*session, n, ladrillo2, 0));
        return *readTransfer(*session, n);
    };
    const TransferHeader probe = prepare();
    const quint64 before = db().statementCount();
    ASSERT_EQ(acceptReceived(*session, probe, QStringLiteral("ok")).status,
              AcceptResult::Status::Accepted);
    // Counts the statements a successful acceptance sends. More than 8 are required, so there are
    // several points at which to cut the link.
    const int statements = static_cast<int>(db().statementCount() - before);
    ASSERT_GT(statements, 8);

    // For each count from 0 to one below the probe's total, the session connects through LinkProxy
    // built with that count, and the acceptance must not report Accepted.
    for (int cut = 0; cut < statements; ++cut) {
        SCOPED_TRACE(cut);
        const TransferHeader h = prepare();
        {
            testsupport::LinkProxy link(cut);
            session->setConnection(link.connect());
            ASSERT_TRUE(db().isOpen());
            EXPECT_NE(acceptReceived(*session, h, QStringLiteral("ok")).status,
                      AcceptResult::Status::Accepted);
            // A fresh connection replaces the proxied one before the proxy goes out of scope.
            session->setConnection(newConnection());
        }
        // Polls innodb_trx for up to 50 × 100 ms, so the server has finished with the dropped
        // connection's open transaction before the checks below.
        for (int wait = 0; wait < 50 && number("select count(*) from information_schema."
                                               "innodb_trx") > 0;
             ++wait)
            QThread::msleep(100);
        // Nothing of it stayed.
        EXPECT_EQ(state(h.number), QStringLiteral("4"));
        EXPECT_EQ(number(Sql("select count(*) from mov_stock where nume_doc=") << h.number), 0);
        EXPECT_EQ(remainderOf(h.number), 0);
        // Both assignments are still 10 in state 1, as before the attempt.
        EXPECT_EQ(assignments(h.number),
                  (QStringList{QStringLiteral("11 10 1"), QStringLiteral("11 10 1")}));
        expectLedgerBalanced();
        // A retry accepts it once.
        const AcceptResult again = acceptReceived(*session, h, QStringLiteral("ok"));
        ASSERT_EQ(again.status, AcceptResult::Status::Accepted);
        EXPECT_EQ(acceptReceived(*session, h, QStringLiteral("ok")).status,
                  AcceptResult::Status::Stale);
        EXPECT_EQ(number(Sql("select count(*) from mov_stock where nume_doc=") << h.number), 2);
        EXPECT_EQ(assignments(h.number), QStringList{QStringLiteral("11 6 2")});
        EXPECT_EQ(assignments(again.remainder), QStringList{QStringLiteral("11 10 1")});
    }
    // The probe and every cut round each delivered 6 to note 11, giving 6 × (statements + 1) in
    // total.
    EXPECT_EQ(number("select ent_produc from pedidoi where n_pedido=11"), 6 * (statements + 1));
    expectLedgerBalanced();
}

} // namespace
