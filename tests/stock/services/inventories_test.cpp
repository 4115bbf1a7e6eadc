/*
 * Exercises the inventory-count services against a live database: creating a count freezes each
 * item's balance at the closing date as its reference, counts are saved, imported from CSV sheets
 * or copied from the reference, and processing a pending inventory writes one adjustment movement
 * per difference and confirms it. Each test builds its data through SetUp and the fixture helpers,
 * then checks rows in invent_cab and invent_itm, stock balances, the messages the RecordingUi
 * collected and, in places, how many statements a call issued. The concurrency tests run the same
 * call from two sessions on separate connections and expect exactly one set of rows. The last
 * tests generate a month's inventories for the active warehouses and write spreadsheets, which an
 * external Python process reads back.
 */
#include "products/services/cost_sheet.h"
#include "stock/ledger/ledger.h"
#include "stock/services/inventories.h"
#include "stock/services/monthly_inventories.h"
#include "support/db_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <map>
#include <string>
#include <thread>

using namespace stock;
using sql::Sql;

namespace {

using Rows = std::vector<std::pair<std::string, double>>;

// Warehouses 1 "Central" (both types counted monthly), 2 "Planta" (products only) and the
// inactive 3; the product LADRILLO in formulas 001 and 002 under a heading row; the inputs
// ARCILLA (currency 2, rate 500), ARENA (currency 1) and CAL (currency 3, rate 7). usr_jefe may
// create inventories in 1 and 2; usr_contador may only count in 1.
class Inventories : public testsupport::DbTest {
protected:
    // Empties every table the services touch before each test, so inventory numbers and counts
    // start fresh. Prices are stored as text, and CAL's is '2,5' with a comma decimal, which the
    // valuation test expects to be read as 2.5.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.empresa = QStringLiteral("Cerámica/Sur");
        session->user.codUsuario = QStringLiteral("usr_jefe");
        for (const char* t :
             {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp", "tablas", "cambios",
              "usuarios", "nombre_accesos", "invent_cab", "invent_itm", "invent_log"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // The last two flags choose which item types a warehouse gets in monthly generation:
        // Central gets both, Planta products only, and Cerrada is inactive and is skipped despite
        // its flags.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_autoinventario_prd, "
             "l_autoinventario_ins) values (1,'Central',1,1,1),(2,'Planta',1,1,0),"
             "(3,'Cerrada',0,1,1)");
        // LAD000000 with formula 000 is the heading row; ItemsMode::All lists only the two
        // LAD000001 formulas, so the heading is never offered for counting.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, costo_cst, "
             "moneda) values ('LAD000000','000','LADRILLOS','UN',0,1),"
             "('LAD000001','001','LADRILLO ROJO','UN',12.5,1),"
             "('LAD000001','002','LADRILLO BLANCO','UN',20,1)");
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('101000001','ARCILLA','KG','10',2),('102000001','ARENA','KG','10',1),"
             "('103000001','CAL','KG','2,5',3)");
        exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
             "('2',2,'2','Dolar'),('2',3,'3','Euro')");
        // Both rates are dated before every closing used below; currency 1 has no rate row, and
        // ARENA's price is used unchanged.
        exec("insert into cambios (codigo_c, fecha_c, valor_c) values (2,'2026-12-01',500),"
             "(3,'2026-12-01',7)");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values "
             "('acc_ver_toma_inventario',1),('acc_add_toma_inventario',1)");
        // Access columns hold comma-separated warehouse numbers: usr_jefe may view and add in 1
        // and 2, while usr_contador may view 1 and add nowhere, which makes that user a blind
        // counter in the tests.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_ver_toma_inventario, "
             "acc_add_toma_inventario) values ('usr_jefe','Jefe',1,'1,2','1,2'),"
             "('usr_contador','Contador',1,'1','')");
    }

    // Reads the first column of the first result row, since sql::Result columns are numbered from
    // 1; it is also used to fetch single inventory numbers.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString text(const Sql& q) { return db().run(q).value(1).toString(); }
    // Records one stock change with document type B through the ledger, so balances move exactly
    // as the services see them; ASSERT_TRUE here aborts only this helper, not the calling test.
    void move(int warehouse, const Item& item, double quantity, QDate date) {
        StockChange c;
        c.warehouse = warehouse;
        c.item = item;
        c.quantity = quantity;
        c.docType = QStringLiteral("B");
        c.docDate = date;
        ASSERT_TRUE(recordStockChanges(*session, {c}));
    }
    // Creates an inventory and reads its header back. On failure the collected UI lines are
    // printed and an empty header is returned, so later expectations fail instead of crashing.
    InventoryHeader create(int warehouse, const char* type,
                           std::optional<QDate> closing = std::nullopt) {
        const qint64 n =
            createInventory(*session, {warehouse, QString::fromLatin1(type), closing});
        EXPECT_GT(n, 0) << ui.lines().join(QLatin1Char('\n')).toStdString();
        return inventoryHeader(*session, n).value_or(InventoryHeader{});
    }
    // Lists every item row of an inventory as 'code/formula' with the chosen quantity column,
    // sorted by code then formula, so the result compares directly with a literal Rows. The column
    // name is passed through sql::ident.
    Rows rowsOf(qint64 number, const char* column) {
        Rows out;
        Sql q("select concat(codi_prod,'/',codi_form), ");
        q << sql::ident(QString::fromLatin1(column)) << " from invent_itm where n_inventario="
          << number << " order by codi_prod, codi_form";
        for (sql::Result r = db().run(q); !r.end(); r.skip())
            out.emplace_back(r.value(1).toString().toStdString(), r.value(2).toDouble());
        return out;
    }
    // Requires both a zero return from the ledger check and a report ending in '0 differences';
    // only the standard output stream is inspected.
    void expectLedgerBalanced() {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        EXPECT_EQ(printLedgerCheck(*session, o, e), 0);
        o.flush();
        EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("0 differences"))) << out.toStdString();
    }
    // Builds a second session with its own connection and the same user and settings, so two
    // threads can run a service at once without sharing a connection.
    common::Session otherSession(testsupport::RecordingUi& otherUi) {
        common::Session other(session->settings(), otherUi, clock);
        other.setConnection(newConnection());
        other.user = session->user;
        return other;
    }

    // Products are keyed by code and formula, inputs by code alone.
    const Item rojo = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    const Item blanco = Item::product(QStringLiteral("LAD000001"), QStringLiteral("002"));
    const Item arcilla = Item::input(QStringLiteral("101000001"));
    const Item arena = Item::input(QStringLiteral("102000001"));
    const Item cal = Item::input(QStringLiteral("103000001"));
};

// Each case creates a new products inventory in warehouse 1, so only LAD000001/001 qualifies:
// blanco nets to zero, the 9 units sit in warehouse 2, and ARCILLA is an input.
TEST_F(Inventories, CreationFreezesTheBalanceAsItStoodAtTheClose) {
    move(1, rojo, 70, QDate(2026, 11, 1));
    move(1, rojo, 30, QDate(2026, 11, 20));
    move(1, blanco, 5, QDate(2026, 11, 1));
    move(1, blanco, -5, QDate(2026, 11, 10)); // a zero balance today and on every close below
    move(2, rojo, 9, QDate(2026, 11, 1));     // another warehouse
    move(1, arcilla, 4, QDate(2026, 11, 1));  // another type
    struct Case {
        const char* name;
        std::optional<QDate> closing;
        Rows reference;
    };
    const std::string r = "LAD000001/001";
    // Closing on 15 November sees only the +70; on 20 November the +30 is included, giving 100, so
    // the close day itself counts; 1 October precedes every move and yields no rows.
    const std::vector<Case> cases = {
        {"immediate", std::nullopt, {{r, 100}}},
        {"deferred before the +30", QDate(2026, 11, 15), {{r, 70}}},
        {"deferred on the day of the +30", QDate(2026, 11, 20), {{r, 100}}},
        {"deferred before anything moved", QDate(2026, 10, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole creation, reference rows included, must take at most four statements.
        const quint64 before = db().statementCount();
        const qint64 n = createInventory(*session, {1, QStringLiteral("P"), c.closing});
        EXPECT_LE(db().statementCount() - before, 4u);
        const InventoryHeader h = inventoryHeader(*session, n).value_or(InventoryHeader{});
        EXPECT_EQ(rowsOf(h.number, "stock_sistema"), c.reference);
        EXPECT_EQ(h.state, QStringLiteral("1"));
        EXPECT_EQ(h.user, QStringLiteral("usr_jefe"));
        EXPECT_EQ(h.warehouseName, QStringLiteral("Central"));
        // Without a closing date the header takes the database's current date.
        EXPECT_EQ(h.closing, c.closing.value_or(db().run("select curdate()").value(1).toDate()));
    }
}

// A trigger rejects every invent_itm insert, so the header insert must be undone along with the
// items. The call returns 0, no header remains, and the server's message reaches the user as an
// alert.
TEST_F(Inventories, ACreationTheServerRefusesLeavesNoInventory) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    // Dropped first in case an aborted run left it behind.
    exec("drop trigger if exists t_fail");
    exec("create trigger t_fail before insert on invent_itm for each row "
         "signal sqlstate '45000' set message_text='forced failure'");
    EXPECT_EQ(createInventory(*session, {1, QStringLiteral("P"), std::nullopt}), 0);
    // Dropped at once, since SetUp's table deletes leave triggers in place and this one would make
    // every later creation fail.
    exec("drop trigger t_fail");
    EXPECT_EQ(count("select count(*) from invent_cab"), 0);
    EXPECT_EQ(ui.texts(QStringLiteral("alert")),
              QStringList{QStringLiteral("Error:;forced failure")});
}

// Rojo's reference is 100 at the 1 December close. Counts of 95 and 3 give adjustments of -5 and
// +3, both dated at the close under document type A with the inventory number.
TEST_F(Inventories, ProcessingTurnsEveryDifferenceIntoOneMovementAtTheClose) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    const InventoryHeader h = create(1, "P", QDate(2026, 12, 1));
    // A receipt after creation stays in the balance: the difference is against the reference.
    move(1, rojo, 10, QDate(2026, 12, 2));
    ASSERT_TRUE(saveCount(*session, h, rojo.code, rojo.formula, 95));
    ASSERT_TRUE(saveCount(*session, h, blanco.code, blanco.formula, 0)); // 0 against 0: no row
    EXPECT_EQ(rowsOf(h.number, "stock_fisico"),
              (Rows{{"LAD000001/001", 95}}));
    ASSERT_TRUE(saveCount(*session, h, blanco.code, blanco.formula, 4));
    ASSERT_TRUE(saveCount(*session, h, blanco.code, blanco.formula, 0)); // taken back: no row
    // The final count for blanco is 3 against a reference of 0.
    ASSERT_TRUE(saveCount(*session, h, blanco.code, blanco.formula, 3));

    const quint64 before = db().statementCount();
    const ProcessOutcome done = processInventory(*session, h);
    // Processing must take at most six statements.
    EXPECT_LE(db().statementCount() - before, 6u);
    ASSERT_TRUE(done.done) << ui.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(done.movements, 2);
    // Both movements must carry an empty rut_doc, bodega_rel 0 and the processing user.
    EXPECT_EQ(count(Sql("select count(*) from mov_stock where tipo_doc='A' and nume_doc=")
                    << h.number
                    << " and fecha_doc='2026-12-01' and rut_doc='' and numero_bod=1 and "
                       "bodega_rel=0 and usuario='usr_jefe' and tipo_prd='P' and "
                       "((codi_form='001' and cantidad=-5) or (codi_form='002' and cantidad=3))"),
              2);
    // 105 = 100 + the later +10 - 5: the adjustment corrects against the frozen reference, not
    // against the balance at processing time.
    EXPECT_EQ(STOCK(*session, 1, rojo), 105);
    EXPECT_EQ(STOCK(*session, 1, blanco), 3);
    // State 2 is confirmed; state 1, seen after creation, is pending.
    EXPECT_EQ(inventoryHeader(*session, h.number)->state, QStringLiteral("2"));
    expectLedgerBalanced();

    // Confirmed: counts, a second processing, cancel and copy are all refused.
    ui.clear();
    EXPECT_FALSE(saveCount(*session, h, rojo.code, rojo.formula, 1));
    EXPECT_FALSE(processInventory(*session, h).done);
    EXPECT_FALSE(cancelInventory(*session, h));
    EXPECT_FALSE(copySystemToCounted(*session, h));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList(4, QStringLiteral("Inventario debe estar en estado Pendiente")));
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='A'"), 2);
    // The confirmed count of 95 is untouched by the refused save of 1.
    EXPECT_EQ(rowsOf(h.number, "stock_fisico").front().second, 95);
}

// Runs three rounds on one warehouse, each with a fresh inventory whose rojo count is one below
// the current balance.
TEST_F(Inventories, TwoSupervisorsProcessingAtOnceWriteOneSetOfMovements) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    move(1, blanco, 50, QDate(2026, 11, 1));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const InventoryHeader h = create(1, "P");
        // Only rojo is counted. Blanco's reference of 50 is adjusted to zero in the first round
        // and stays zero afterwards.
        ASSERT_TRUE(saveCount(*session, h, rojo.code, rojo.formula, STOCK(*session, 1, rojo) - 1));
        testsupport::RecordingUi otherUi;
        common::Session other = otherSession(otherUi);
        ProcessOutcome a;
        ProcessOutcome b;
        // Both threads use the same header value, and each session runs on its own connection.
        std::thread ta([&] { a = processInventory(*session, h); });
        std::thread tb([&] { b = processInventory(other, h); });
        ta.join();
        tb.join();
        // Exactly one of the two concurrent processings succeeds; the other must report not done.
        EXPECT_NE(a.done, b.done);
        // -1 each time, and once -50 for the item nobody counted.
        const int expected = round == 0 ? 2 : 1;
        EXPECT_EQ(a.movements + b.movements, expected);
        EXPECT_EQ(count(Sql("select count(*) from mov_stock where tipo_doc='A' and nume_doc=")
                        << h.number),
                  expected);
    }
    // 100 - 1 three times = 97; blanco 50 - 50 = 0.
    EXPECT_EQ(STOCK(*session, 1, rojo), 97);
    EXPECT_EQ(STOCK(*session, 1, blanco), 0);
    expectLedgerBalanced();
}

// The supervisor's rojo count of 95 is shared by all cases. A blind counter gets system quantities
// of 0 instead of the reference, in both modes.
TEST_F(Inventories, ABlindCounterNeverReceivesTheReference) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    move(1, blanco, 40, QDate(2026, 11, 1));
    const InventoryHeader h = create(1, "P");
    ASSERT_TRUE(saveCount(*session, h, rojo.code, rojo.formula, 95));
    struct Case {
        const char* name;
        const char* login;
        ItemsMode mode;
        bool seeSystem;
        std::vector<std::tuple<QString, double, double>> rows; // code/formula, system, counted
    };
    const QString r = QStringLiteral("LAD000001/001");
    const QString b = QStringLiteral("LAD000001/002");
    const std::vector<Case> cases = {
        {"supervisor", "usr_jefe", ItemsMode::All, true, {{r, 100, 95}, {b, 40, 0}}},
        {"blind counter", "usr_contador", ItemsMode::All, false, {{r, 0, 95}, {b, 0, 0}}},
        {"blind, with stock", "usr_contador", ItemsMode::WithStock, false, {{r, 0, 95}, {b, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the login on the same session switches rights for each case; the last case
        // leaves usr_contador in place for the refusals below.
        session->user.codUsuario = QString::fromLatin1(c.login);
        EXPECT_EQ(maySeeSystem(*session, h), c.seeSystem);
        const InventoryItems items = loadInventoryItems(*session, h, c.mode);
        ASSERT_TRUE(items.ok);
        EXPECT_EQ(items.seeSystem, c.seeSystem);
        std::vector<std::tuple<QString, double, double>> got;
        for (const InventoryItem& it : items.rows)
            got.emplace_back(it.code + QLatin1Char('/') + it.formula, it.system, it.counted);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.rows);
    }
    // Filter mode leaves out the item with neither reference nor count.
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values "
         "('LAD000002','001','TEJA')");
    // TEJA has neither a reference nor a count. All lists it as a third row, while WithStock keeps
    // only the two with a reference, blanco included even for this blind counter.
    EXPECT_EQ(loadInventoryItems(*session, h, ItemsMode::All).rows.size(), 3u);
    EXPECT_EQ(loadInventoryItems(*session, h, ItemsMode::WithStock).rows.size(), 2u);
    // The counter may neither process, cancel nor copy.
    ui.clear();
    // usr_contador lacks add rights in warehouse 1, so all three actions stop at the access check;
    // the inventory stays pending and no movements are written.
    EXPECT_FALSE(processInventory(*session, h).done);
    EXPECT_FALSE(cancelInventory(*session, h));
    EXPECT_FALSE(copySystemToCounted(*session, h));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList(3, QStringLiteral("Acceso no permitido para esta bodega")));
    EXPECT_EQ(inventoryHeader(*session, h.number)->state, QStringLiteral("1"));
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='A'"), 0);
}

// Cost is the purchase price times the rate of the item's currency: ARCILLA 10 × 500 = 5000, ARENA
// in currency 1 keeps 10, and CAL '2,5' × 7 = 17.5.
TEST_F(Inventories, InputsAreValuedAtTheirOwnCurrencysRate) {
    move(1, arcilla, 2, QDate(2026, 11, 1));
    const InventoryHeader h = create(1, "I");
    // YESO is added after creation, so it has no reference, yet All mode still lists it.
    exec("insert into prodcmp (codi_prod, desc_prod, prec_comp, moneda) values "
         "('104000001','YESO','3',9)");
    const InventoryItems items = loadInventoryItems(*session, h, ItemsMode::All);
    ASSERT_TRUE(items.ok);
    std::map<QString, double> cost;
    for (const InventoryItem& it : items.rows) cost[it.code] = it.cost;
    EXPECT_EQ(cost[QStringLiteral("101000001")], 5000);
    EXPECT_EQ(cost[QStringLiteral("102000001")], 10);
    EXPECT_EQ(cost[QStringLiteral("103000001")], 17.5);
    EXPECT_EQ(cost[QStringLiteral("104000001")], 0); // no rate for currency 9
    // An item whose currency has no rate is reported in unvalued by code, and the load still
    // succeeds.
    EXPECT_EQ(items.unvalued, QStringList{QStringLiteral("104000001")});
}

// Copying replaces every count with the reference: rojo's 95 becomes 100 and blanco gets 7. The
// row for LAD000002, which had a count but no reference, is removed.
TEST_F(Inventories, CopyAndCancelActOnlyOnAPendingInventory) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    move(1, blanco, 7, QDate(2026, 11, 1));
    const InventoryHeader h = create(1, "P");
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values ('LAD000002','001','T')");
    ASSERT_TRUE(saveCount(*session, h, rojo.code, rojo.formula, 95));
    ASSERT_TRUE(saveCount(*session, h, QStringLiteral("LAD000002"), QStringLiteral("001"), 6));
    ASSERT_TRUE(copySystemToCounted(*session, h));
    EXPECT_EQ(rowsOf(h.number, "stock_fisico"),
              (Rows{{"LAD000001/001", 100}, {"LAD000001/002", 7}}));
    // Cancelling sets state 3 and removes the item rows, so rowsOf comes back empty; a second
    // cancel is refused.
    ASSERT_TRUE(cancelInventory(*session, h));
    EXPECT_EQ(inventoryHeader(*session, h.number)->state, QStringLiteral("3"));
    EXPECT_TRUE(rowsOf(h.number, "stock_fisico").empty());
    EXPECT_FALSE(cancelInventory(*session, h));
    // The name for state 3 carries trailing spaces; an unknown code such as 7 maps to Desconocido.
    EXPECT_EQ(inventoryStateName(QStringLiteral("3")), QStringLiteral("Anulado   "));
    EXPECT_EQ(inventoryStateName(QStringLiteral("7")), QStringLiteral("Desconocido"));
}

// Sheet lines hold company, warehouse, type, code, formula, a text field, quantity and closing
// date, separated by semicolons, as the cases show.
TEST_F(Inventories, ACountedSheetUpdatesOnlyItsOwnInventory) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    move(1, blanco, 8, QDate(2026, 11, 1));
    move(1, blanco, -8, QDate(2026, 11, 2)); // a balance row of 0: not in the inventory
    move(1, Item::product(QStringLiteral("LAD000002"), QStringLiteral("001")), 12,
         QDate(2026, 11, 1));
    const InventoryHeader h = create(1, "P", QDate(2026, 12, 1));
    exec("delete from invent_itm where codi_prod='LAD000002'"); // as if it had been missed
    const QString company = session->user.codEmpresa;
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString content;
        int updated;
        QStringList messages;
        Rows counts;
    };
    // The company code is written without leading zeros, since toInt drops them, and the mixed
    // case still matches it.
    const QString c = QString::number(company.toInt());
    // A single line for warehouse 2 is read but updates nothing in this warehouse-1 inventory, so
    // rojo keeps its count of 0.
    const QString other = QStringLiteral("%1;2;P;LAD000001;1;x;95;20261201\n").arg(c);
    const QString mixed =
        QStringLiteral("\"%1\";1;productos;LAD000001;1;x;1.234,5;20261201\r\n"
                       "%1;1;P;LAD000002;001;x;7;20261201;extra\r\n"
                       "%1;1;P;LAD000001;2;x;0;20261201\r\n"
                       "%1;1;P;LAD000001;1;x;9;20261130\r\n"
                       "%1;1;I;LAD000001;1;x;9;20261201\r\n"
                       "\r\n")
            .arg(c);
    const QString summary = QStringLiteral("alert: Se han leido %1 registros   /  Se han "
                                           "actualizado %2 items de inventario");
    const std::vector<Case> cases = {
        {"another warehouse", other, 0, {summary.arg(1).arg(0)}, {{"LAD000001/001", 0}}},
        {"mixed",
         mixed,
         3,
         {QStringLiteral("msgBox: ADVERTENCIA: Existen registros con mas columnas de las que "
                         "corresponden (item 2)"),
          summary.arg(5).arg(3)},
         {{"LAD000001/001", 1234.5}, {"LAD000002/001", 7}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case writes its own file in Latin-1, so the final read can compare the bytes
        // exactly.
        const QString path = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.content.toLatin1());
        f.close();
        ui.clear();
        // The import asks for confirmation first; the queued true answers it, and the prompt is
        // removed from the lines before comparing.
        ui.answers = {true};
        EXPECT_EQ(importCountedSheet(*session, h, path), k.updated);
        QStringList got = ui.lines();
        got.removeAll(QStringLiteral("confirm: Confirma actualizar inventario seleccionado ?"));
        EXPECT_EQ(got, k.messages);
        EXPECT_EQ(rowsOf(h.number, "stock_fisico"), k.counts);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), k.content.toLatin1()); // the user's file is never rewritten
    }
    // The item that was missing came in with the current balance as reference.
    EXPECT_EQ(rowsOf(h.number, "stock_sistema"),
              (Rows{{"LAD000001/001", 100},
                                                       {"LAD000002/001", 12}}));
    // A field that tries to break out of its quotes is just an item code nobody has.
    const QString path = dir.filePath(QStringLiteral("odd.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A code containing quote characters is stored as it stands: the import counts it as updated,
    // and one item row starting with X appears.
    f.write(QStringLiteral("%1;1;P;X' OR '1;1;x;5;20261201\n").arg(c).toLatin1());
    f.close();
    ui.answers = {true};
    EXPECT_EQ(importCountedSheet(*session, h, path), 1);
    EXPECT_EQ(count(Sql("select count(*) from invent_itm where codi_prod like 'X%' and "
                        "n_inventario=")
                    << h.number),
              1);
}

// TIENEMOV looks at one item in the inventory's warehouse over the 90 days up to the close. 2
// September is day 90 and counts; 1 September is day 91 and does not.
TEST_F(Inventories, RecentActivityLooksNinetyDaysBackFromTheClose) {
    move(1, rojo, 1, QDate(2026, 9, 2));   // 90 days before the close
    move(1, blanco, 1, QDate(2026, 9, 1)); // 91 days before
    move(2, Item::product(QStringLiteral("LAD000002"), QStringLiteral("001")), 1,
         QDate(2026, 11, 1)); // another warehouse
    const InventoryHeader h = create(1, "P", QDate(2026, 12, 1));
    EXPECT_TRUE(TIENEMOV(*session, h, rojo.code, rojo.formula));
    EXPECT_FALSE(TIENEMOV(*session, h, blanco.code, blanco.formula));
    EXPECT_FALSE(TIENEMOV(*session, h, QStringLiteral("LAD000002"), QStringLiteral("001")));
    bool ok = false;
    const quint64 before = db().statementCount();
    // The set form answers for all items in one statement, keyed as 'code|formula'.
    const QSet<QString> active = itemsWithRecentMovements(*session, h, &ok);
    EXPECT_EQ(db().statementCount() - before, 1u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(active, QSet<QString>{QStringLiteral("LAD000001|001")});
    // BUSCAPALABRAS holds only when every word occurs in the text, ignoring case: 'LAD' matches
    // inside 'Ladrillo', and a missing 'blanco' makes it false.
    EXPECT_TRUE(BUSCAPALABRAS(QStringLiteral("Ladrillo Rojo 18 h"),
                              {QStringLiteral("rojo"), QStringLiteral("LAD")}));
    EXPECT_FALSE(BUSCAPALABRAS(QStringLiteral("Ladrillo Rojo"),
                               {QStringLiteral("rojo"), QStringLiteral("blanco")}));
}

// Generating March creates one inventory per active warehouse and type. Central gives P and I,
// Planta only P, and inactive Cerrada none, so 3.
TEST_F(Inventories, APeriodIsGeneratedOnceEvenFromTwoSessionsAtOnce) {
    move(1, rojo, 100, QDate(2026, 11, 1));
    move(1, arcilla, 4, QDate(2026, 11, 1));
    move(2, blanco, 6, QDate(2026, 11, 1));
    move(3, blanco, 6, QDate(2026, 11, 1)); // an inactive warehouse
    ui.answers = {true};
    EXPECT_EQ(PROCESAR(*session, 3, 2026), 3);
    EXPECT_EQ(ui.texts(QStringLiteral("yesNo")),
              QStringList{QStringLiteral("Generar inventarios 03/2026")});
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              QStringList{QStringLiteral("Proceso terminado\r\nSe han generado 3 tomas de "
                                         "inventario")});
    // Warehouse by warehouse, products first; every inventory with its reference rows.
    std::vector<std::tuple<qint64, std::string, double>> got;
    // Joining log, header and items in inventory-number order shows the creation order and that
    // each new inventory holds its reference row.
    for (sql::Result r = db().run(
             "select c.num_bodega, c.tipo_prd, i.stock_sistema from invent_log l inner join "
             "invent_cab c on c.n_inventario=l.n_inventario inner join invent_itm i on "
             "i.n_inventario=c.n_inventario where l.periodo='032026' and c.c_estado='1' "
             "order by c.n_inventario");
         !r.end(); r.skip())
        got.emplace_back(r.value(1).toInt(), r.value(2).toString().toStdString(),
                         r.value(3).toDouble());
    EXPECT_EQ(got, (std::vector<std::tuple<qint64, std::string, double>>{
                       {1, "P", 100}, {1, "I", 4}, {2, "P", 6}}));
    ui.clear();
    // A second run for the same period is stopped before any question is asked and returns 0.
    EXPECT_EQ(PROCESAR(*session, 3, 2026), 0);
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral(
                              "stopBox: Ya existen tomas de inventario para ese periodo")});

    // For three fresh months, two sessions race. Together they must create exactly 3 inventories
    // and 3 log rows, never a duplicate set.
    for (int month = 4; month <= 6; ++month) {
        SCOPED_TRACE(month);
        testsupport::RecordingUi otherUi;
        otherUi.answers = {true};
        common::Session other = otherSession(otherUi);
        ui.answers = {true};
        int a = 0;
        int b = 0;
        std::thread ta([&] { a = PROCESAR(*session, month, 2026); });
        std::thread tb([&] { b = PROCESAR(other, month, 2026); });
        ta.join();
        tb.join();
        EXPECT_EQ(a + b, 3);
        EXPECT_EQ(count(Sql("select count(*) from invent_log where periodo=")
                        << sql::text(products::periodCode(month, 2026))),
                  3);
    }
    // 4 periods × 3 inventories = 12, and none may be left without item rows.
    EXPECT_EQ(count("select count(*) from invent_cab"), 12);
    EXPECT_EQ(count("select count(*) from invent_cab c where not exists (select 1 from "
                    "invent_itm i where i.n_inventario=c.n_inventario)"),
              0);
}

// The cells of a workbook's sheet as another program reads them.
QJsonArray workbookCells(const QString& path) {
    // Reads the active sheet with openpyxl in a separate Python process and returns every cell as
    // a string, one array per row, in sheet order.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys,openpyxl\n"
                            "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(json.dumps([[str(c.value) for c in r] for r in "
                            "ws.iter_rows()]))"),
             path});
    // A timeout or a nonzero exit is recorded as a test failure along with Python's stderr, and
    // the empty array makes the caller's size check fail.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// February inventories are generated. The inputs inventory is counted 3, 3 and 4 and confirmed,
// while the products inventory stays pending.
TEST_F(Inventories, PeriodSheetsValueEachRowAtItsOwnCurrency) {
    move(1, arcilla, 1, QDate(2026, 11, 1));
    move(1, arena, 1, QDate(2026, 11, 1));
    move(1, cal, 1, QDate(2026, 11, 1));
    move(1, rojo, 1, QDate(2026, 11, 1));
    ui.answers = {true};
    ASSERT_EQ(PROCESAR(*session, 2, 2026), 3);
    const qint64 products =
        count("select n_inventario from invent_cab where num_bodega=1 and tipo_prd='P'");
    const qint64 inputs =
        count("select n_inventario from invent_cab where num_bodega=1 and tipo_prd='I'");
    const InventoryHeader h = inventoryHeader(*session, inputs).value();
    ASSERT_TRUE(saveCount(*session, h, arcilla.code, QString(), 3));
    ASSERT_TRUE(saveCount(*session, h, arena.code, QString(), 3));
    ASSERT_TRUE(saveCount(*session, h, cal.code, QString(), 4));
    ASSERT_TRUE(processInventory(*session, h).done);

    QTemporaryDir dir;
    ui.clear();
    // Asking for both kinds of sheet returns 2 here; pending inventories are skipped after a
    // warning.
    EXPECT_EQ(writePeriodSheets(*session, 2, 2026, SheetChoice::Both, dir.path()), 2);
    // The slash in the company name becomes an underscore in the folder, and the period is written
    // as a month abbreviation plus the year.
    const QString folder = dir.filePath(QStringLiteral("inventarios/Cerámica_Sur/feb2026"));
    const QString general = folder + QStringLiteral("/inventario_general_incompleto_feb2026.xlsx");
    EXPECT_EQ(ui.lines(),
              (QStringList{QStringLiteral("stopBox: ADVERTENCIA: Existen inventarios pendientes - "
                                          "se crearán solo las confirmadas"),
                           QStringLiteral("progressOpen: Generando planillas por bodegas..."),
                           QStringLiteral("progressClose: "),
                           QStringLiteral("infoBox: Se han generado 1 planillas individuales"),
                           QStringLiteral("progressOpen: Generando planilla general de "
                                          "inventario..."),
                           QStringLiteral("progressClose: "),
                           QStringLiteral("infoBox: Se ha generado planilla general de "
                                          "inventario\r\n") +
                               general}));
    const QJsonArray cells = workbookCells(general);
    ASSERT_EQ(cells.size(), 4); // the pending products inventory is left out
    QStringList totals;
    // Row 0 is the header. Column 4 holds the code and column 12 the valued total: 3 × 5000 =
    // 15000, 3 × 10 = 30, 4 × 17.5 = 70.
    for (int r = 1; r < cells.size(); ++r) {
        const QJsonArray row = cells[r].toArray();
        totals << row[4].toString() + QLatin1Char('=') + row[12].toString();
    }
    EXPECT_EQ(totals, (QStringList{QStringLiteral("101000001=15000"),
                                   QStringLiteral("102000001=30"), QStringLiteral("103000001=70")}));
    // Individual sheet names pad the inventory number to ten digits with zeros; only the confirmed
    // inputs inventory gets one.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/invent_%1_INS_001_feb2026.xlsx")
                                           .arg(inputs, 10, 10, QLatin1Char('0'))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/invent_%1_PRD_001_feb2026.xlsx")
                                            .arg(products, 10, 10, QLatin1Char('0'))));

    // The report lists both inventories' reference quantities, whatever their state.
    ui.clear();
    const QString report = writePeriodReport(*session, 2, 2026, dir.path());
    EXPECT_EQ(report, folder + QStringLiteral("/informe_inventario_general_feb2026.xlsx"));
    // Header plus four reference rows: one product and three inputs.
    EXPECT_EQ(workbookCells(report).size(), 5);
    ui.clear();
    // A month with no inventories yields an empty path and a stop message.
    EXPECT_TRUE(writePeriodReport(*session, 7, 2026, dir.path()).isEmpty());
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("stopBox: No existen inventarios")});
}

} // namespace
