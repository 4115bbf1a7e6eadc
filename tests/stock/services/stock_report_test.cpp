/*
 * Tests the stock reports: the item search with its kind, stock, word, code, formula and warehouse
 * filters and its costs; one item's balances by warehouse; one item's movements in a period with
 * the balance carried from before it; and MovementLog, whose search keeps its filter so that later
 * refresh calls return only rows that arrived since. The fixture's move helper writes each
 * movement and adds it to the balance table, so reports and balances agree. Items are compared as
 * keys of type code, stored code and stored formula.
 */
#include "stock/services/stock_report.h"
#include "support/db_fixture.h"

#include <functional>
#include <string>

using namespace stock;
using sql::Sql;

namespace {

// Warehouses 1 "Central" and 2 "Planta" (active) and 3 "Vieja" (inactive); product LADRILLO
// (formulas 001 and 002), product TEJA, input ARCILLA ROJA (currency 2), input ARENA without
// stock, and the activity 900000001 that carries a balance nobody should see.
class StockReport : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        for (const char* t : {"bodegas", "stock_bodegas", "mov_stock", "prodvtas", "prodcmp",
                              "cambios", "tablas", "cliente", "provee"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Warehouse 3 is inactive and must not appear in warehouse lists.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo) values (1,'Central',1),"
             "(2,'Planta',1),(3,'Vieja',0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, costo_cst) values "
             "('LAD000001','001','LADRILLO ROJO','UN',10),('LAD000001','002','LADRILLO ROJO',"
             "'UN',11),('TEJ000001','001','TEJA COLONIAL','UN',20)");
        // Purchase prices are stored as text with a comma decimal. The clay is priced in currency
        // 2.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, moneda, prec_comp) values "
             "('101000001','ARCILLA ROJA','KG',2,'12,5'),('102000001','ARENA','KG',1,'3'),"
             "('900000001','ROJO MOLIENDA','HH',1,'1')");
        // Currency 2 has two rates, and the later one, 2, is the one costs use.
        exec("insert into cambios (codigo_c, fecha_c, valor_c) values (2,'2026-01-01',1.5),"
             "(2,'2026-02-01',2)");
        // Table type 5 names document types. B2 sits next to B, so a loose match on B would show
        // up as a wrong name or a duplicated row.
        exec("insert into tablas (tipo_tabla, codigo_tab, codi_tabla, nombre_tab) values "
             "('5',1,'B','Ajuste merma'),('5',2,'B2','Ajuste merma bis'),"
             "('5',3,'6','Transferencia'),('5',4,'5','Compra'),('5',5,'1','Factura')");
        // A customer without a key must not meet the movements this system writes.
        exec("insert into cliente (rut_cl, sucur_cl, nombre_cl) values ('','','SIN RUT'),"
             "('11111111-1','01','Cliente Uno')");
        exec("insert into provee (codigo_pr, nombre_pr) values ('P01','Proveedor Uno')");
    }

    // One movement and its balance, as the ledger keeps them.
    void move(int warehouse, const char* type, const char* code, const char* formula, double qty,
              const char* date, const char* recorded, const char* docType = "B", int related = 0,
              const char* rut = "", const char* branch = "") {
        // Every movement gets document number 7 and remark nota. Rut and branch stay empty unless
        // given, which is why the fixture's customer without a key matters.
        exec(Sql("insert into mov_stock (tipo_doc, nume_doc, fecha_doc, fecha_hora_real, rut_doc, "
                 "sucursal, tipo_prd, codi_prod, codi_form, cantidad, numero_bod, bodega_rel, "
                 "usuario, observ) values (")
             << sql::text(QString::fromLatin1(docType)) << ",7,"
             << sql::text(QString::fromLatin1(date)) << ","
             << sql::text(QString::fromLatin1(recorded)) << ","
             << sql::text(QString::fromLatin1(rut)) << "," << sql::text(QString::fromLatin1(branch))
             << "," << sql::text(QString::fromLatin1(type)) << ","
             << sql::text(QString::fromLatin1(code)) << ","
             << sql::text(QString::fromLatin1(formula)) << "," << qty << "," << warehouse << ","
             << related << ",'ana','nota')");
        // The balance is upserted, so repeated moves of the same item and warehouse add up.
        exec(Sql("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "values (")
             << warehouse << "," << sql::text(QString::fromLatin1(type)) << ","
             << sql::text(QString::fromLatin1(code)) << ","
             << sql::text(QString::fromLatin1(formula)) << "," << qty
             << ") on duplicate key update stock=stock+" << qty);
    }
    // Balances: brick 001 has 5 and brick 002 has 7 in warehouse 1; tile has -1 and clay has 3 in
    // warehouse 2; the activity has 4 in warehouse 1.
    void standardStock() {
        move(1, "P", "LAD000001", "001", 5, "2026-01-10", "2026-01-10 08:00:00");
        move(1, "P", "LAD000001", "002", 7, "2026-01-10", "2026-01-10 08:01:00");
        move(2, "P", "TEJ000001", "001", -1, "2026-01-10", "2026-01-10 08:02:00");
        move(2, "I", "101000001", "", 3, "2026-01-10", "2026-01-10 08:03:00");
        move(1, "I", "900000001", "", 4, "2026-01-10", "2026-01-10 08:04:00");
    }
    static std::vector<std::string> keys(const std::vector<ReportItem>& items) {
        std::vector<std::string> out;
        for (const ReportItem& i : items)
            out.push_back(QString(i.item.typeCode() + i.item.storedCode() + i.item.storedFormula())
                              .toStdString());
        return out;
    }
};

TEST_F(StockReport, ItemSearchFollowsItsFilters) {
    standardStock();
    struct Case {
        const char* name;
        ReportFilter filter;
        std::vector<std::string> expected;
    };
    const auto f = [](ItemKind kind, bool withStock, const char* words, const char* code = "",
                      const char* formula = "", int warehouse = 0) {
        return ReportFilter{kind,
                            withStock,
                            QString::fromUtf8(words),
                            QString::fromLatin1(code),
                            QString::fromLatin1(formula),
                            warehouse};
    };
    // The tile's balance is -1, so "with stock" means above zero, not non-zero. The activity's 4
    // never counts.
    const Case cases[] = {
        {"with stock, activities never",
         f(ItemKind::All, true, ""),
         {"I101000001", "PLAD000001001", "PLAD000001002"}},
        {"every item",
         f(ItemKind::All, false, ""),
         {"I101000001", "I102000001", "PLAD000001001", "PLAD000001002", "PTEJ000001001"}},
        {"inputs only", f(ItemKind::Inputs, false, ""), {"I101000001", "I102000001"}},
        {"products only", f(ItemKind::Products, true, ""), {"PLAD000001001", "PLAD000001002"}},
        {"a word anywhere, never an activity",
         f(ItemKind::All, false, "ROJ"),
         {"I101000001", "PLAD000001001", "PLAD000001002"}},
        {"two words", f(ItemKind::All, false, "ROJO LAD"), {"PLAD000001001", "PLAD000001002"}},
        {"descriptions beginning with the text first",
         f(ItemKind::All, false, "la"),
         {"PLAD000001001", "PLAD000001002", "I101000001"}},
        {"a formula leaves inputs out", f(ItemKind::All, false, "", "", "002"), {"PLAD000001002"}},
        {"code", f(ItemKind::All, false, "", "101000001"), {"I101000001"}},
        {"warehouse", f(ItemKind::All, true, "", "", "", 2), {"I101000001"}},
        {"quotes stay text", f(ItemKind::All, false, "x') or true or ('"), {}},
        {"activity by its code", f(ItemKind::All, false, "", "900000001"), {}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        // true allows costs in the result.
        EXPECT_EQ(keys(reportItems(*session, c.filter, true, &ok)), c.expected) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST_F(StockReport, CostsInLocalCurrencyOnlyWhenAllowed) {
    standardStock();
    // With stock, the items come back as clay, brick 001 and brick 002, in that order.
    const ReportFilter filter{ItemKind::All, true, {}, {}, {}, 0};
    const auto items = reportItems(*session, filter, true);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_DOUBLE_EQ(items[0].lastCost, 25); // 12,5 at the latest rate 2
    // Total cost is last cost times stock: 25 × 3 = 75 for clay and 10 × 5 = 50 for brick 001.
    EXPECT_DOUBLE_EQ(items[0].totalCost, 75);
    EXPECT_DOUBLE_EQ(items[1].lastCost, 10);
    EXPECT_DOUBLE_EQ(items[1].totalCost, 50);
    EXPECT_EQ(items[0].typeName, QStringLiteral("Insumo"));
    EXPECT_EQ(items[0].unit, QStringLiteral("KG"));
    // Without permission, both costs come back as 0.
    for (const ReportItem& i : reportItems(*session, filter, false)) {
        EXPECT_EQ(i.lastCost, 0);
        EXPECT_EQ(i.totalCost, 0);
    }
}

TEST_F(StockReport, ListStopsAtTheLimit) {
    // The sequence table seq_1_to_5001 yields 5001 inputs with nine-digit, zero-padded codes, more
    // than the list returns.
    exec("insert into prodcmp (codi_prod, desc_prod) select lpad(seq,9,'0'), concat('ITEM ',seq) "
         "from seq_1_to_5001");
    const auto items = reportItems(*session, {ItemKind::Inputs, false, {}, {}, {}, 0}, false);
    // kReportLimit caps the list even when no filter narrows it.
    EXPECT_EQ(static_cast<int>(items.size()), kReportLimit);
}

TEST_F(StockReport, WarehousesOfAnItemNonZeroFirst) {
    standardStock();
    // Brick 001 now has 5 in warehouse 1, 9 in warehouse 2 and 2 in inactive warehouse 3.
    move(2, "P", "LAD000001", "001", 9, "2026-01-11", "2026-01-11 08:00:00");
    move(3, "P", "LAD000001", "001", 2, "2026-01-11", "2026-01-11 08:01:00");
    const auto balances =
        itemWarehouses(*session, Item::product(QStringLiteral("LAD000001"), QStringLiteral("001")));
    ASSERT_EQ(balances.size(), 2U); // the inactive warehouse is left out
    // Warehouse 2, with 9, comes before warehouse 1, with 5.
    EXPECT_EQ(balances[0].warehouse, 2);
    EXPECT_EQ(balances[0].name, QStringLiteral("Planta"));
    EXPECT_EQ(balances[0].stock, 9);
    EXPECT_EQ(balances[1].warehouse, 1);
    // Sand has no balance rows, yet both active warehouses are still listed, with 0.
    const auto none = itemWarehouses(*session, Item::input(QStringLiteral("102000001")));
    ASSERT_EQ(none.size(), 2U);
    EXPECT_EQ(none[0].warehouse, 1);
    EXPECT_EQ(none[0].stock, 0);
}

TEST_F(StockReport, MovementsCarryTheRunningBalanceFromThePreviousOne) {
    const Item brick = Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
    move(1, "P", "LAD000001", "001", 100, "2026-02-20", "2026-02-20 09:00:00");
    // Formula 002 must not reach formula 001's balances.
    move(1, "P", "LAD000001", "002", 50, "2026-02-20", "2026-02-20 09:00:00"); // other formula
    // This movement's document date comes before the next movement's, but it is recorded after it,
    // so the two orders differ.
    move(1, "P", "LAD000001", "001", -30, "2026-03-10", "2026-03-12 09:00:00");
    move(1, "P", "LAD000001", "001", 10, "2026-03-11", "2026-03-11 09:00:00");
    move(2, "P", "LAD000001", "001", 5, "2026-03-15", "2026-03-15 09:00:00", "6", 1);
    move(1, "P", "LAD000001", "001", 1, "2026-04-01", "2026-04-01 09:00:00"); // after

    // Warehouse 0 means all warehouses. previous is 100, from the only brick 001 movement before
    // the period. The -30 gives 70, the +10 gives 80 and the +5 transfer into warehouse 2 gives
    // 85. The row after the period is left out.
    const auto all = itemMovements(*session, brick, 0, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                   LogOrder::DocumentDate);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.previous, 100);
    ASSERT_EQ(all.rows.size(), 3U);
    EXPECT_EQ(all.rows[0].out, 30);
    EXPECT_EQ(all.rows[0].balance, 70);
    EXPECT_EQ(all.rows[1].in, 10);
    EXPECT_EQ(all.rows[1].balance, 80);
    EXPECT_EQ(all.rows[2].balance, 85);
    // Recorded times read as day/month/year hours:minutes.
    EXPECT_EQ(all.rows[0].recorded, QStringLiteral("12/03/2026 09:00"));
    EXPECT_EQ(all.rows[0].date, QDate(2026, 3, 10));
    EXPECT_EQ(all.rows[0].docTypeName, QStringLiteral("Ajuste merma")); // listed once
    // An adjustment without a related warehouse has no counterparty. The transfer names its
    // related warehouse 1, Central.
    EXPECT_EQ(all.rows[0].counterparty, QString());
    EXPECT_EQ(all.rows[2].counterparty, QStringLiteral("Central"));
    EXPECT_EQ(all.rows[2].warehouseName, QStringLiteral("Planta"));

    // In warehouse 1, ordered by recording time, the +10 comes first, and the balance after the
    // -30 is 100 + 10 - 30 = 80.
    const auto byRecord = itemMovements(*session, brick, 1, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                        LogOrder::RecordedAt);
    ASSERT_EQ(byRecord.rows.size(), 2U);
    EXPECT_EQ(byRecord.rows[0].in, 10);
    EXPECT_EQ(byRecord.rows[1].balance, 80);

    // With no rows in the period, previous still carries warehouse 2's 5.
    const auto empty = itemMovements(*session, brick, 2, QDate(2026, 5, 1), QDate(2026, 5, 31),
                                     LogOrder::DocumentDate);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.previous, 5);
}

TEST_F(StockReport, CounterpartiesOfSalesAndPurchases) {
    // A purchase (type 5) names its supplier by rut; a sale (type 1) names its customer by rut and
    // branch.
    move(1, "I", "101000001", "", 4, "2026-03-02", "2026-03-02 09:00:00", "5", 0, "P01");
    move(1, "I", "101000001", "", -1, "2026-03-03", "2026-03-03 09:00:00", "1", 0, "11111111-1",
         "01");
    const auto m = itemMovements(*session, Item::input(QStringLiteral("101000001")), 0,
                                 QDate(2026, 3, 1), QDate(2026, 3, 31), LogOrder::DocumentDate);
    ASSERT_EQ(m.rows.size(), 2U);
    EXPECT_EQ(m.rows[0].counterparty, QStringLiteral("Proveedor Uno"));
    EXPECT_EQ(m.rows[0].docTypeName, QStringLiteral("Compra"));
    EXPECT_EQ(m.rows[1].counterparty, QStringLiteral("Cliente Uno"));
}

class MovementLogTest : public StockReport {
protected:
    void SetUp() override {
        StockReport::SetUp();
        move(1, "P", "LAD000001", "001", 5, "2026-03-01", "2026-03-01 08:00:00");
        move(1, "P", "LAD000001", "002", 7, "2026-03-01", "2026-03-01 08:01:00", "7");
        // The transfer out of warehouse 2 then gets its own user.
        move(2, "I", "101000001", "", -3, "2026-03-02", "2026-03-02 08:00:00", "6", 1);
        exec("update mov_stock set usuario='beto' where tipo_doc='6'");
        // Sand's document date falls before the period although it is recorded inside it. The
        // period filter goes by document date, so it leaves sand out.
        move(1, "I", "102000001", "", 2, "2026-02-27", "2026-03-02 09:00:00");
    }
    // The period is one whole month.
    static LogFilter march() {
        LogFilter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        return f;
    }
    static std::vector<std::string> codes(const std::vector<LogRow>& rows) {
        std::vector<std::string> out;
        for (const LogRow& r : rows)
            out.push_back(QString(r.item.storedCode() + r.item.storedFormula()).toStdString());
        return out;
    }
};

TEST_F(MovementLogTest, SearchFollowsItsFilters) {
    struct Case {
        const char* name;
        std::function<void(LogFilter&)> set;
        std::vector<std::string> expected;
    };
    // Group Producción matches type 7 and Ajustes Stock matches type B. ROJ ARC finds only clay,
    // because LADRILLO ROJO has ROJ but not ARC, so every word must appear.
    const Case cases[] = {
        {"period", [](LogFilter&) {}, {"LAD000001001", "LAD000001002", "101000001"}},
        {"products",
         [](LogFilter& f) { f.kind = ItemKind::Products; },
         {"LAD000001001", "LAD000001002"}},
        {"inputs", [](LogFilter& f) { f.kind = ItemKind::Inputs; }, {"101000001"}},
        {"group", [](LogFilter& f) { f.group = QStringLiteral("Producción"); }, {"LAD000001002"}},
        {"adjustments",
         [](LogFilter& f) { f.group = QStringLiteral("Ajustes Stock"); },
         {"LAD000001001"}},
        {"warehouse", [](LogFilter& f) { f.warehouse = 2; }, {"101000001"}},
        {"user", [](LogFilter& f) { f.user = QStringLiteral("beto"); }, {"101000001"}},
        {"words", [](LogFilter& f) { f.words = QStringLiteral("ROJ ARC"); }, {"101000001"}},
        {"code and formula",
         [](LogFilter& f) {
             f.code = QStringLiteral("LAD000001");
             f.formula = QStringLiteral("002");
         },
         {"LAD000001002"}},
        {"quotes stay text", [](LogFilter& f) { f.user = QStringLiteral("x' or '1'='1"); }, {}},
    };
    for (const Case& c : cases) {
        LogFilter f = march();
        // Each case changes only its own field of a fresh one-month filter.
        c.set(f);
        MovementLog log;
        bool ok = false;
        EXPECT_EQ(codes(log.search(*session, f, &ok)), c.expected) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
}

TEST_F(MovementLogTest, RowsShowTheirItemAndItsBalanceForTheirOwnFormula) {
    // A second brick 001 row makes 4 rows and raises that formula's balance to 6.
    move(1, "P", "LAD000001", "001", 1, "2026-03-05", "2026-03-05 08:00:00");
    MovementLog log;
    const auto rows = log.search(*session, march());
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].description, QStringLiteral("LADRILLO ROJO"));
    // currentStock is the present balance of the row's own formula: 6 for 001 and 7 for 002, not
    // their sum.
    EXPECT_EQ(rows[0].currentStock, 6);
    EXPECT_EQ(rows[1].currentStock, 7);
    EXPECT_EQ(rows[1].remark, QStringLiteral("nota"));
    EXPECT_EQ(rows[2].description, QStringLiteral("ARCILLA ROJA"));
    EXPECT_EQ(rows[2].out, 3);
    // The clay's -3 shows as 3 out, with warehouse 1 as the counterparty of the transfer.
    EXPECT_EQ(rows[2].currentStock, -3);
    EXPECT_EQ(rows[2].counterparty, QStringLiteral("Central"));
    EXPECT_EQ(rows[2].warehouse, 2);
    EXPECT_EQ(rows[2].user, QStringLiteral("beto"));
}

TEST_F(MovementLogTest, RefreshBringsOnlyNewRowsOfTheSearch) {
    MovementLog log;
    LogFilter f = march();
    f.kind = ItemKind::Products;
    ASSERT_EQ(log.search(*session, f).size(), 2U);
    // Right after a search nothing new exists, so refresh returns nothing.
    EXPECT_TRUE(log.refresh(*session).empty());

    // Of these three rows, only the first is a product dated within the period.
    move(2, "P", "TEJ000001", "001", 4, "2026-03-20", "2026-03-20 10:00:00");
    move(2, "I", "101000001", "", 4, "2026-03-20", "2026-03-20 10:00:00");    // not a product
    move(2, "P", "TEJ000001", "001", 4, "2026-04-02", "2026-03-20 10:00:00"); // after the period
    const auto fresh = log.refresh(*session);
    EXPECT_EQ(codes(fresh), std::vector<std::string>{"TEJ000001001"});
    // A row is returned by one refresh only.
    EXPECT_TRUE(log.refresh(*session).empty());

    // A row whose unit of work commits after one with a higher key still arrives, once.
    const qint64 top = db().run("select max(n_registro) from mov_stock").value(1).toInt();
    // Rows are inserted with explicit keys, the lower key second, as a late commit would leave
    // them. Each still arrives exactly once.
    const auto keyed = [&](qint64 key, const char* code) {
        exec(Sql("insert into mov_stock (n_registro, tipo_doc, fecha_doc, tipo_prd, codi_prod, "
                 "codi_form, cantidad, numero_bod) values (")
             << key << ",'B','2026-03-22','P'," << sql::text(QString::fromLatin1(code))
             << ",'001',1,1)");
    };
    keyed(top + 5, "LATE00002");
    EXPECT_EQ(codes(log.refresh(*session)), std::vector<std::string>{"LATE00002001"});
    keyed(top + 3, "LATE00001");
    EXPECT_EQ(codes(log.refresh(*session)), std::vector<std::string>{"LATE00001001"});
    EXPECT_TRUE(log.refresh(*session).empty());

    // A search that found nothing still follows what arrives afterwards.
    MovementLog quiet;
    f.code = QStringLiteral("NUEVO0001");
    // A search without results still sets the filter that later refreshes follow.
    EXPECT_TRUE(quiet.search(*session, f).empty());
    EXPECT_TRUE(quiet.refresh(*session).empty());
    move(1, "P", "NUEVO0001", "001", 1, "2026-03-21", "2026-03-21 10:00:00");
    EXPECT_EQ(codes(quiet.refresh(*session)), std::vector<std::string>{"NUEVO0001001"});
    EXPECT_TRUE(quiet.refresh(*session).empty());
}

TEST_F(MovementLogTest, GroupsOfDocumentTypes) {
    EXPECT_EQ(
        movementGroups(),
        (QStringList{QStringLiteral("TODOS"), QStringLiteral("Ventas"), QStringLiteral("Compras"),
                     QStringLiteral("Transferencias"), QStringLiteral("Producción"),
                     QStringLiteral("Consumo Pañol"), QStringLiteral("Autoajuste Inventario"),
                     QStringLiteral("Ajustes Stock"), QStringLiteral("Generación Lotes")}));
    EXPECT_TRUE(movementGroupTypes(QStringLiteral("TODOS")).isEmpty());
    EXPECT_EQ(movementGroupTypes(QStringLiteral("Ventas")).join(QString()),
              QStringLiteral("012349"));
    EXPECT_EQ(movementGroupTypes(QStringLiteral("Generación Lotes")),
              QStringList{QStringLiteral("S")});
}

} // namespace
