/*
 * Exercises the stock ledger against a live database: the balance reads STOCK and EXISTE_STOCK,
 * the increment SUMA_STOCK, the document writer recordStockChanges, the consistency check
 * checkLedger, the pending-transfer lookup and the cross-company calls. Each test starts from the
 * empty stock_bodegas, mov_stock, trfbodc and trfbodi tables left by the fixture's SetUp. It reads
 * results back through the same session the code under test uses, while the recording UI collects
 * every message shown. The last two tests drive the ledger from eight threads and through a link
 * that drops before each statement in turn, to check that balances and movements appear only
 * together.
 */
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace stock;
using sql::Sql;
using testsupport::DbTest;

namespace {

// Each test starts with empty balances, movements and transfers. The fixture adds helpers to count
// rows, run the ledger check and build one-line stock changes.
class Ledger : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Clearing all four tables keeps an earlier test's rows out of the counts, the balances
        // and checkLedger.
        exec("delete from stock_bodegas");
        exec("delete from mov_stock");
        exec("delete from trfbodc");
        exec("delete from trfbodi");
        // recordStockChanges writes this code as usuario on each movement, which
        // ADocumentWritesBalancesAndMovementsTogether checks as demo.
        session->user.codUsuario = QStringLiteral("demo");
    }
    // value(1) is the first column. InputsIgnoreTheFormulaEverywhere reads codi_form, the first of
    // two selected columns, the same way.
    qint64 count(const sql::Sql& statement) { return db().run(statement).value(1).toInt(); }
    int differences() {
        // The ok flag is checked so that a zero count can never come from a check that failed to
        // run.
        bool ok = false;
        const auto diffs = checkLedger(*session, &ok);
        EXPECT_TRUE(ok);
        return static_cast<int>(diffs.size());
    }
    // Builds a change of quantity units in warehouse for the stored type, code and formula, under
    // document type B at a fixed date. doc sets the document number, so tests can keep changes in
    // one document or split them.
    StockChange change(int warehouse, const QString& type, const QString& code,
                       const QString& formula, double quantity, qint64 doc = 1) {
        StockChange c;
        c.warehouse = warehouse;
        // The item is built from the same three stored fields the stock tables hold: type letter,
        // code and formula.
        c.item = *Item::fromStored(type, code, formula);
        c.quantity = quantity;
        c.docType = QStringLiteral("B");
        c.docNumber = doc;
        c.docDate = QDate(2026, 12, 1);
        return c;
    }
};

// Stored type letters for products and inputs, as passed to change.
const QString P = QStringLiteral("P"), I = QStringLiteral("I");

// An item with no row reads as zero and as missing. Only the call with true shows the not-found
// message. The first change creates the row even when its quantity is negative.
TEST_F(Ledger, BalancesOfItemsNeverMovedAndFirstNegativeChange) {
    EXPECT_EQ(STOCK(*session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))),
              0);
    EXPECT_FALSE(EXISTE_STOCK(*session, 1,
                              Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))));
    // Without the last argument EXISTE_STOCK shows nothing.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(EXISTE_STOCK(
        *session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001")), true));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Registro de Stock no existe")});

    // SUMA_STOCK creates the missing row with the signed quantity, so 0 - 2.5 gives -2.5.
    ASSERT_TRUE(SUMA_STOCK(
        *session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001")), -2.5));
    EXPECT_EQ(STOCK(*session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))),
              -2.5);
    // Another formula of the same product is another balance.
    EXPECT_EQ(STOCK(*session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("002"))),
              0);
    // The second change adds to the same row, -2.5 + 4 = 1.5, so the row count stays at one.
    ASSERT_TRUE(SUMA_STOCK(*session, 1,
                           Item::product(QStringLiteral("PRD000001"), QStringLiteral("001")), 4));
    EXPECT_EQ(STOCK(*session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))),
              1.5);
    EXPECT_EQ(count("select count(*) from stock_bodegas"), 1);
}

// For inputs the formula takes no part. Changes with formula 007 and with none land on one row
// stored with a blank formula, and any formula reads that 3 + 1 = 4 balance.
TEST_F(Ledger, InputsIgnoreTheFormulaEverywhere) {
    ASSERT_TRUE(
        SUMA_STOCK(*session, 2,
                   Item{Item::Type::Input, QStringLiteral("INS000001"), QStringLiteral("007")}, 3));
    ASSERT_TRUE(SUMA_STOCK(*session, 2, Item::input(QStringLiteral("INS000001")), 1));
    EXPECT_EQ(db().run("select codi_form, stock from stock_bodegas").value(1).trimmed(), QString());
    EXPECT_EQ(count("select count(*) from stock_bodegas"), 1);
    EXPECT_EQ(STOCK(*session, 2,
                    Item{Item::Type::Input, QStringLiteral("INS000001"), QStringLiteral("999")}),
              4);
    EXPECT_TRUE(EXISTE_STOCK(
        *session, 2, Item{Item::Type::Input, QStringLiteral("INS000001"), QStringLiteral("abc")}));
}

// With a balance of 5, STOCK called with a needed quantity and true still returns 5. It warns only
// when the need is above the balance: 5 and 4.99 stay quiet, 5.01 warns.
TEST_F(Ledger, WarnsOnlyWhenTheNeedExceedsTheBalance) {
    ASSERT_TRUE(SUMA_STOCK(*session, 1, Item::input(QStringLiteral("INS000002")), 5));
    struct Case {
        double needed;
        bool warned;
    } cases[] = {{5, false}, {4.99, false}, {5.01, true}};
    for (const Case& c : cases) {
        // Messages are cleared per case so each check sees only its own call's warning.
        ui.clear();
        EXPECT_EQ(STOCK(*session, 1, Item::input(QStringLiteral("INS000002")), c.needed, true), 5);
        EXPECT_EQ(
            ui.texts(QStringLiteral("msgBox")).contains(QStringLiteral("Stock insuficiente...")),
            c.warned)
            << c.needed;
    }
}

// With stock_bodegas renamed away, every call fails. Reads give 0 or false, writes give false, and
// each shows its own error text in call order. One alert carries the failed insert statement, and
// no movement is written.
TEST_F(Ledger, ServerErrorsGiveTheMessagesAndNoChange) {
    exec("rename table stock_bodegas to stock_bodegas_away");
    EXPECT_EQ(STOCK(*session, 1, Item::input(QStringLiteral("X")), 1, true), 0);
    EXPECT_FALSE(EXISTE_STOCK(*session, 1, Item::input(QStringLiteral("X"))));
    EXPECT_FALSE(SUMA_STOCK(*session, 1, Item::input(QStringLiteral("X")), 1));
    EXPECT_FALSE(recordStockChanges(*session, {change(1, I, QStringLiteral("X"), {}, 1)}));
    // The table is restored before the assertions, so a failed expectation cannot leave the schema
    // broken for later tests.
    exec("rename table stock_bodegas_away to stock_bodegas");
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{QStringLiteral("ERROR: No se puede encontrar stock de producto"),
                           QStringLiteral("ERROR: No se puede conectar a registros de stock"),
                           QStringLiteral("ERROR: No se puede actualizar registro de stock"),
                           QStringLiteral("ERROR: No se puede actualizar registro de stock")}));
    ASSERT_EQ(ui.texts(QStringLiteral("alert")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("alert"))[0].startsWith(
        QStringLiteral("insert into stock_bodegas")));
    // recordStockChanges writes no movement when its balance update fails.
    EXPECT_EQ(count("select count(*) from mov_stock"), 0);
}

TEST_F(Ledger, ADocumentWritesBalancesAndMovementsTogether) {
    const std::vector<StockChange> transfer = {
        [&] {
            auto c = change(1, P, QStringLiteral("PRD000001"), QStringLiteral("001"), -10, 77);
            c.docType = QStringLiteral("6");
            // relatedWarehouse names the other side of the transfer and is stored as bodega_rel,
            // checked as 2 on the first row.
            c.relatedWarehouse = 2;
            return c;
        }(),
        [&] {
            auto c = change(2, P, QStringLiteral("PRD000001"), QStringLiteral("001"), 10, 77);
            c.docType = QStringLiteral("6");
            c.relatedWarehouse = 1;
            return c;
        }(),
        change(2, I, QStringLiteral("INS'0001"), QStringLiteral("XX"), 1.25, 77),
        change(2, I, QStringLiteral("INS'0001"), QString(), 0.75, 77),
    };
    ASSERT_TRUE(recordStockChanges(*session, transfer));
    EXPECT_EQ(STOCK(*session, 1, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))),
              -10);
    EXPECT_EQ(STOCK(*session, 2, Item::product(QStringLiteral("PRD000001"), QStringLiteral("001"))),
              10);
    EXPECT_EQ(STOCK(*session, 2, Item::input(QStringLiteral("INS'0001"))), 2);
    // n_registro order makes the first row the first change of the document.
    sql::Result r = db().run("select tipo_doc, nume_doc, fecha_doc, numero_bod, bodega_rel, "
                             "cantidad, usuario, codi_form from mov_stock order by n_registro");
    ASSERT_EQ(r.rowCount(), 4);
    EXPECT_EQ(r.value(QStringLiteral("tipo_doc")).trimmed(), QStringLiteral("6"));
    EXPECT_EQ(r.value(QStringLiteral("nume_doc")).toInt(), 77);
    EXPECT_EQ(r.value(QStringLiteral("fecha_doc")).toDate(), QDate(2026, 12, 1));
    EXPECT_EQ(r.value(QStringLiteral("bodega_rel")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("cantidad")).toDouble(), -10);
    EXPECT_EQ(r.value(QStringLiteral("usuario")).trimmed(), QStringLiteral("demo"));
    r.row(3);
    // Input lines are stored with a blank formula, whatever formula was passed.
    EXPECT_EQ(r.value(QStringLiteral("codi_form")).trimmed(), QString());
    // Every balance matches the sum of its movements.
    EXPECT_EQ(differences(), 0);
}

// Three kinds of break are made on a consistent ledger: a balance moved off its movements, a
// balance with no movements, and movements with no balance. checkLedger reports each one once, in
// the order the assertions show.
TEST_F(Ledger, TheCheckFindsEveryKindOfDifference) {
    ASSERT_TRUE(recordStockChanges(*session,
                                   {change(1, I, QStringLiteral("A"), {}, 5),
                                    change(1, P, QStringLiteral("B"), QStringLiteral("001"), 2)}));
    EXPECT_EQ(differences(), 0);
    // A's balance becomes 6 against movements that sum to 5.
    exec("update stock_bodegas set stock=stock+1 where codi_prod='A'"); // drift
    exec("insert into stock_bodegas values (3,'I','C','',4)");          // no rows
    exec("insert into mov_stock (tipo_prd, codi_prod, cantidad, numero_bod) values "
         "('P','D',3,1)"); // no balance
    // Called here without the ok flag.
    const auto diffs = checkLedger(*session);
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_EQ(diffs[0].code, QStringLiteral("A"));
    EXPECT_EQ(diffs[0].balance, 6);
    EXPECT_EQ(diffs[0].movements, 5);
    EXPECT_EQ(diffs[1].code, QStringLiteral("D"));
    EXPECT_EQ(diffs[2].warehouse, 3);
}

// Transfer 10 is in state 1 and transfer 11 in state 2. Only state 1 counts as pending, as
// PRD000002 shows. Formula::Other looks for the same product under a different formula, and an
// empty formula matches any formula.
TEST_F(Ledger, TransfersInEditingAreFoundBySameOrOtherFormula) {
    exec("insert into trfbodc (n_transfer, c_estado) values (10, '1'), (11, '2')");
    exec("insert into trfbodi (n_transfer, tipo_prd, codi_prod, codi_form) values "
         "(10, 'P', 'PRD000001', '001'), (11, 'P', 'PRD000002', '001')");
    const QString p1 = QStringLiteral("PRD000001");
    EXPECT_TRUE(EXISTEN_TRANSF_PEND(*session, Item::product(p1, QStringLiteral("001"))));
    EXPECT_FALSE(
        EXISTEN_TRANSF_PEND(*session, Item::product(p1, QStringLiteral("001")), Formula::Other));
    EXPECT_TRUE(
        EXISTEN_TRANSF_PEND(*session, Item::product(p1, QStringLiteral("002")), Formula::Other));
    EXPECT_TRUE(EXISTEN_TRANSF_PEND(*session, Item::product(p1, QString())));
    EXPECT_FALSE(
        EXISTEN_TRANSF_PEND(*session, Item::product(QStringLiteral("PRD000002"), QString())));
}

// Company T01 is registered with the scratch schema as its database, so SUMARSTOCKEMPRESA reaches
// the same schema by company code or by schema name. The two changes add to 6 + 1 = 7, and an
// unknown company reads 0.
TEST_F(Ledger, OtherCompaniesAreReachedThroughTheirSchema) {
    // The scratch schema plays the other company.
    const QString schema = testsupport::scratchSchema();
    // Deleting T01 first lets the test insert it again on a rerun.
    exec(Sql("delete from sistemas.empresas where cod_empresa='T01'"));
    exec(Sql("insert into sistemas.empresas (cod_empresa, base_datos) values ('T01', ")
         << sql::text(schema) << ")");
    EXPECT_TRUE(SUMARSTOCKEMPRESA(*session, QStringLiteral("T01"), QString(), 4,
                                  Item::input(QStringLiteral("INS000009")), 6));
    EXPECT_TRUE(SUMARSTOCKEMPRESA(*session, QString(), schema, 4,
                                  Item::input(QStringLiteral("INS000009")), 1));
    EXPECT_EQ(STOCK_PRODUCTOEMPRESA(*session, QStringLiteral("T01"), QString(), 4,
                                    Item::input(QStringLiteral("INS000009"))),
              7);
    EXPECT_EQ(STOCK_PRODUCTOEMPRESA(*session, QStringLiteral("ZZZ"), QString(), 4,
                                    Item::input(QStringLiteral("INS000009"))),
              0);
    // A schema name that is not a plain name never reaches a statement.
    const quint64 before = db().statementCount();
    EXPECT_FALSE(SUMARSTOCKEMPRESA(*session, QString(), QStringLiteral("x; drop table y"), 4,
                                   Item::input(QStringLiteral("INS000009")), 1));
    EXPECT_EQ(db().statementCount(), before);
    // The company row is removed so later tests do not see T01.
    exec(Sql("delete from sistemas.empresas where cod_empresa='T01'"));
}

// Eight users add 500 signed quantities each to the same new item at once.
TEST_F(Ledger, SimultaneousChangesAddUp) {
    // 4000 changes in all, each under its own document number u*1000+i.
    constexpr int kUsers = 8, kChanges = 500;
    std::atomic<int> failures{0};
    std::vector<std::thread> users;
    for (int u = 0; u < kUsers; ++u) {
        // Each thread has its own UI, clock, session and connection, so the database is the only
        // state the threads share.
        users.emplace_back([&, u] {
            testsupport::RecordingUi userUi;
            core::ManualClock userClock;
            common::Session user(testsupport::testSettings(), userUi, userClock);
            user.setConnection(newConnection());
            user.user.codUsuario = QStringLiteral("user%1").arg(u);
            for (int i = 0; i < kChanges; ++i) {
                // Every third change is negative and sizes cycle from 0.25 to 6.25. For example,
                // i=0 gives -0.25, i=1 gives 1.25 and i=3 gives -3.25.
                const double q = (i % 3 == 0 ? -1 : 1) * (0.25 + (i % 7));
                StockChange c = change(9, I, QStringLiteral("NEW000001"), {}, q, u * 1000 + i);
                // failures is atomic because every thread adds to it.
                if (!recordStockChanges(user, {c})) ++failures;
            }
        });
    }
    for (auto& t : users)
        t.join();
    EXPECT_EQ(failures, 0);
    // Every user adds the same sequence, so one pass of the sum scaled by kUsers gives the total.
    double expected = 0;
    for (int i = 0; i < kChanges; ++i)
        expected += (i % 3 == 0 ? -1 : 1) * (0.25 + (i % 7));
    expected *= kUsers;
    // The item was new, so the simultaneous first changes must still end in a single balance row.
    EXPECT_EQ(count("select count(*) from stock_bodegas"), 1);
    EXPECT_DOUBLE_EQ(STOCK(*session, 9, Item::input(QStringLiteral("NEW000001"))), expected);
    EXPECT_EQ(count("select count(*) from mov_stock"), kUsers * kChanges);
    EXPECT_EQ(differences(), 0);
}

// A document of several changes whose link dies before each of its statements in turn.
TEST_F(Ledger, ACutLinkLeavesNoTraceOfTheDocument) {
    // Six changes over warehouses 1 to 3, alternating input and product, all in document 555.
    std::vector<StockChange> doc;
    for (int i = 0; i < 6; ++i)
        doc.push_back(change(1 + i % 3, i % 2 ? P : I, QStringLiteral("CUT00000%1").arg(i),
                             QStringLiteral("001"), i + 1.5, 555));
    // How many statements the document sends when the link holds.
    const quint64 before = db().statementCount();
    ASSERT_TRUE(recordStockChanges(*session, doc));
    // The number of statements one clean run sends sets how many cut points follow.
    const int statements = static_cast<int>(db().statementCount() - before);
    // Both tables are emptied so each cut run starts from nothing, and any row found later belongs
    // to that run.
    exec("delete from stock_bodegas");
    exec("delete from mov_stock");

    for (int cut = 0; cut < statements; ++cut) {
        // The proxy lets cut statements through and drops the link before the next one, as the
        // failure message below reports.
        testsupport::LinkProxy link(cut);
        session->setConnection(link.connect());
        // The link is open when the call starts, so the failure comes part way through the
        // document.
        ASSERT_TRUE(db().isOpen());
        EXPECT_FALSE(recordStockChanges(*session, doc)) << "cut before statement " << cut + 1;
        // A fresh connection is needed for the checks, because the proxied one is gone.
        session->setConnection(newConnection());
        // The server drops the half-done transaction when it notices the link is gone.
        for (int wait = 0; wait < 50 && count("select count(*) from information_schema."
                                              "innodb_trx") > 0;
             ++wait)
            QThread::msleep(100);
        // Neither table may keep any row from the cut document.
        EXPECT_EQ(count("select count(*) from mov_stock"), 0) << "cut " << cut;
        EXPECT_EQ(count("select count(*) from stock_bodegas"), 0) << "cut " << cut;
        EXPECT_EQ(differences(), 0);
    }
}

} // namespace
