/*
 * Tests replenishment settings and the figures computed from them. It covers parsing warehouse and
 * adjustment-type lists, and saving a per-input consumption configuration locally or to group
 * companies registered in sistemas.empresas. It also covers computing consumption from transfers,
 * vouchers and adjustments, and supplier lead times from purchase orders and receipts. SetUp
 * empties every table these functions read and removes companies Z81 to Z83 before and after each
 * test, so group saves reach only the companies a test registers itself.
 */
#include "products/services/replenishment.h"
#include "support/db_fixture.h"

using namespace products;
using sql::Sql;

namespace {

class Replenishment : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Products and suppliers are named through the company's data-source map.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        for (const char* t : {"cfg_consumo", "tablas", "vales", "trfbodc", "trfbodi", "mov_stock",
                              "prodvtas", "enordcmp", "deordcmp", "mvordcmp", "ingreso_bodega_itm",
                              "ingreso_bodega_cab", "provee"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Also run here so rows left by an interrupted earlier run cannot join the group.
        dropGroup();
    }
    void TearDown() override { dropGroup(); }
    void dropGroup() {
        exec("delete from sistemas.empresas where cod_empresa in ('Z81','Z82','Z83')");
    }
    // A separate schema named after the scratch schema, created and dropped by the group test
    // itself.
    QString groupSchema() const { return testsupport::scratchSchema() + QStringLiteral("_g"); }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    // A complete, valid configuration: transfers from warehouses 1 and 2 into 5, vouchers and "M"
    // adjustments in 5, lead time 12, criticality A. Tests change one field at a time.
    static ConsumptionConfig config() {
        ConsumptionConfig c;
        c.calculate = true;
        c.transfers = true;
        c.originWarehouses = QStringLiteral("1, 2");
        c.destinationWarehouses = QStringLiteral("5");
        c.vouchers = true;
        c.voucherWarehouses = QStringLiteral("5");
        c.adjustments = true;
        c.adjustmentWarehouses = QStringLiteral("5");
        c.adjustmentTypes = QStringLiteral("\"M\"");
        c.leadTime = 12;
        c.criticality = QStringLiteral("A");
        return c;
    }
};

// Each case goes through both parsers. Either one gives nullopt for anything that is not exactly
// its list; the empty text is an empty list, not nullopt. Warehouses must be non-negative numbers
// and types double-quoted codes.
TEST(ReplenishmentLists, OnlyNumbersOrQuotedCodesSeparatedByCommas) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> warehouses;
        std::optional<QStringList> types;
    } cases[] = {
        {"", std::vector<int>{}, QStringList{}},
        {" 1, 2 ,30", std::vector<int>{1, 2, 30}, std::nullopt},
        {"\"M\",\"X1\"", std::nullopt, QStringList{QStringLiteral("M"), QStringLiteral("X1")}},
        {"1,2');x", std::nullopt, std::nullopt},
        {"1,,2", std::nullopt, std::nullopt},
        {"1;2", std::nullopt, std::nullopt},
        {"\"M\") or (\"1\"", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warehouseList(QString::fromUtf8(c.text)), c.warehouses) << c.text;
        EXPECT_EQ(adjustmentTypeList(QString::fromUtf8(c.text)), c.types) << c.text;
    }
    // Builds the quoted text that adjustmentTypeList reads back.
    EXPECT_EQ(adjustmentTypeText({QStringLiteral("M"), QStringLiteral("X1")}),
              QStringLiteral("\"M\",\"X1\""));
}

TEST_F(Replenishment, SavingRefusesFreeTextAndKeepsOneRowPerInput) {
    ConsumptionConfig bad = config();
    bad.originWarehouses = QStringLiteral("1,2');x");
    // A list that does not parse is refused with a stop message; the last argument false saves for
    // this company only.
    EXPECT_FALSE(saveConsumptionConfig(*session, QStringLiteral("INS000001"), bad, false));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("Ingrese sólo números separados por una coma")});
    ConsumptionConfig none = config();
    none.criticality.clear();
    // An empty criticality is refused too; neither refused save writes a row.
    EXPECT_FALSE(saveConsumptionConfig(*session, QStringLiteral("INS000001"), none, false));
    EXPECT_EQ(count("select count(*) from cfg_consumo"), 0);

    ConsumptionConfig c = config();
    EXPECT_TRUE(saveConsumptionConfig(*session, QStringLiteral("INS000001"), c, false));
    c.leadTime = 20;
    c.stockWarehouses = QStringLiteral("1,2");
    // A second save for the same input updates its row instead of adding one.
    EXPECT_TRUE(saveConsumptionConfig(*session, QStringLiteral("INS000001"), c, false));
    EXPECT_EQ(count("select count(*) from cfg_consumo"), 1);
    const auto read = readConsumptionConfig(*session, QStringLiteral("INS000001"));
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->leadTime, 20);
    EXPECT_EQ(read->stockWarehouses, QStringLiteral("1,2"));
    EXPECT_EQ(read->adjustmentTypes, QStringLiteral("\"M\""));
    // No group notice appears when saving for this company only.
    EXPECT_TRUE(ui.texts(QStringLiteral("msgInfo2")).isEmpty());
}

TEST_F(Replenishment, GroupSavesReachOnlyExistingRowsAllOrNone) {
    const QString group = groupSchema();
    exec(Sql("create database if not exists ") << sql::ident(group));
    exec(Sql("drop table if exists ") << sql::ident(group + QStringLiteral(".cfg_consumo")));
    // The group copy of cfg_consumo has the local table's layout and starts with one row, for
    // ZZT000001, with lead time 3 and stock list "9"; Z81 points to it with group replenishment
    // on.
    exec(Sql("create table ") << sql::ident(group + QStringLiteral(".cfg_consumo"))
                              << " like cfg_consumo");
    exec(Sql("insert into ") << sql::ident(group + QStringLiteral(".cfg_consumo"))
                             << " (codi_prod, tiempo_reposicion, bodegas_stock) values "
                                "('ZZT000001', 3, '9')");
    exec(Sql("insert into sistemas.empresas (cod_empresa, base_datos, l_reposicion_grupal) "
             "values ('Z81',")
         << sql::text(group) << ",1)");

    ConsumptionConfig c = config();
    // With the group flag each save shows one notice; ZZT000002 succeeds even though the group
    // company has no row for it.
    EXPECT_TRUE(saveConsumptionConfig(*session, QStringLiteral("ZZT000001"), c, true));
    EXPECT_TRUE(saveConsumptionConfig(*session, QStringLiteral("ZZT000002"), c, true));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList(2, QStringLiteral("Grabación de configuración multiempresas")));
    // The planning figures reached the row the group company had; its own lists stay, and no
    // row was made for the other input.
    EXPECT_EQ(count(Sql("select count(*) from ")
                    << sql::ident(group + QStringLiteral(".cfg_consumo"))
                    << " where codi_prod='ZZT000001' and tiempo_reposicion=12 and "
                       "criticidad='A' and bodegas_stock='9'"),
              1);
    EXPECT_EQ(
        count(Sql("select count(*) from ") << sql::ident(group + QStringLiteral(".cfg_consumo"))),
        1);

    // A group company whose schema name is not a name: nothing is written anywhere.
    exec("insert into sistemas.empresas (cod_empresa, base_datos, l_reposicion_grupal) "
         "values ('Z83','x`; drop table y',1)");
    c.leadTime = 40;
    EXPECT_FALSE(saveConsumptionConfig(*session, QStringLiteral("ZZT000001"), c, true));
    EXPECT_EQ(count("select count(*) from cfg_consumo where tiempo_reposicion=40"), 0);
    EXPECT_EQ(count(Sql("select count(*) from ")
                    << sql::ident(group + QStringLiteral(".cfg_consumo"))
                    << " where tiempo_reposicion=40"),
              0);
    // TearDown removes only the company rows, so the group schema is dropped here.
    exec(Sql("drop database ") << sql::ident(group));
}

TEST_F(Replenishment, ConsumptionCountsWhatTheConfigurationNames) {
    ConsumptionConfig c = config();
    ASSERT_TRUE(saveConsumptionConfig(*session, QStringLiteral("INS000001"), c, false));
    // Transfers 1->5 of 10 in January, 5->2 of 4 back in February, one unconfirmed.
    exec("insert into trfbodc (n_transfer, fecha, bodega_ori, bodega_des, c_estado) values "
         "(1,'2026-01-10',1,5,'2'),(2,'2026-02-10',5,2,'2'),(3,'2026-02-11',1,5,'1')");
    exec("insert into trfbodi (n_transfer, tipo_prd, codi_prod, recibido) values "
         "(1,'I','INS000001',10),(2,'I','INS000001',4),(3,'I','INS000001',100)");
    // Vouchers in warehouse 5: 2 x 3 counted, an annulled one and one of another warehouse not.
    exec("insert into vales (fecha_prod, cantidad, numero_bod, tipo_insu, codi_insu, consumo, "
         "c_estado) values ('2026-02-01',2,5,'I','INS000001',3,'2'),"
         "('2026-02-02',7,5,'I','INS000001',1,'3'),('2026-02-03',7,6,'I','INS000001',1,'2')");
    // Adjustments: an "M" out of warehouse 5 counts, another type does not.
    exec("insert into mov_stock (tipo_doc, fecha_doc, tipo_prd, codi_prod, cantidad, numero_bod) "
         "values ('M','2026-01-20','I','INS000001',-5,5),('N','2026-01-21','I','INS000001',-50,5)");
    // 10 in, 4 back, vouchers 2 x 3 = 6, and the -5 "M" adjustment out of 5 counted as 5: 10 - 4 +
    // 6 + 5 = 17.
    const Consumption total = CALCULOCONSUMO(*session, QStringLiteral("INS000001"),
                                             QDate(2026, 1, 1), QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(total.total, 10 - 4 + 6 + 5);
    // With the last argument set, figures are split into "YYYYMM" periods, one per month in the
    // range, including March with no activity.
    const Consumption months = CALCULOCONSUMO(*session, QStringLiteral("INS000001"),
                                              QDate(2026, 1, 1), QDate(2026, 3, 31), false, true);
    ASSERT_EQ(months.months.size(), 3u);
    EXPECT_EQ(months.months[0].period, QStringLiteral("202601"));
    EXPECT_DOUBLE_EQ(months.months[0].transfers, 10);
    EXPECT_DOUBLE_EQ(months.months[0].adjustments, 5);
    EXPECT_DOUBLE_EQ(months.months[1].transfers, -4);
    EXPECT_DOUBLE_EQ(months.months[1].vouchers, 6);
    EXPECT_DOUBLE_EQ(months.months[2].vouchers, 0);
    // Switched off, or not configured: 0 and the reason.
    exec("update cfg_consumo set l_calcula_consumo=0");
    // The fourth argument shows the reason in an info box when the result is 0 because the
    // calculation is off or the input has no configuration.
    EXPECT_DOUBLE_EQ(CALCULOCONSUMO(*session, QStringLiteral("INS000001"), QDate(2026, 1, 1),
                                    QDate(2026, 2, 28), true)
                         .total,
                     0);
    EXPECT_DOUBLE_EQ(
        CALCULOCONSUMO(*session, QStringLiteral("INS000009"), QDate(), QDate(), true).total, 0);
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")),
              (QStringList{QStringLiteral("Calculo de consumo se encuentra desactivado"),
                           QStringLiteral("No existe configuración de consumo")}));
}

TEST_F(Replenishment, LeadTimesCountFromTheLatestDateKnownUnderFullGroupBy) {
    // Appended to the session's mode, so the lead-time query must be valid when every selected
    // column is grouped or aggregated.
    exec("set session sql_mode=concat(@@sql_mode, ',ONLY_FULL_GROUP_BY')");
    exec("insert into provee values ('76000000-1','Proveedor Uno')");
    // Order 1: mailed; order 2: only authorised; order 3: neither; order 4 annulled.
    exec("insert into enordcmp values (1,'76000000-1','2026-01-02','A'),"
         "(2,'76000000-1','2026-02-01','F'),(3,'76000000-1','2026-03-01','A'),"
         "(4,'76000000-1','2026-03-05','N')");
    exec("insert into deordcmp values (1,11,'INS000001'),(2,21,'INS000001'),(3,31,'INS000001'),"
         "(4,41,'INS000001')");
    exec("insert into mvordcmp values (1,'5','2026-01-03'),(1,'C','2026-01-05'),"
         "(1,'C','2026-01-06'),(2,'6','2026-02-04')");
    exec("insert into ingreso_bodega_cab values (100,'2026-01-15 10:00:00'),"
         "(101,'2026-01-20 08:00:00'),(102,'2026-02-14 09:00:00'),(103,'2026-03-08 09:00:00'),"
         "(104,'2026-03-09 09:00:00')");
    exec("insert into ingreso_bodega_itm values (100,11),(101,11),(102,21),(103,31),(104,41)");
    const auto rows = orderDeliveries(*session, QStringLiteral("INS000001"), false);
    // On failure the collected UI lines are printed to show why no rows came back.
    ASSERT_TRUE(rows) << ui.lines().join(u'\n').toStdString();
    // Order 4, in state "N", is left out.
    ASSERT_EQ(rows->size(), 3u);
    std::vector<int> days;
    for (const OrderDelivery& d : *rows)
        days.push_back(leadDays(d));
    // Newest order first: from the issue, the authorisation, the first mail to the first receipt.
    EXPECT_EQ(days, (std::vector<int>{7, 10, 10}));
    EXPECT_EQ((*rows)[2].supplier, QStringLiteral("Proveedor Uno"));
    // The average rounds to the nearest day: 27 / 3 = 9, and 1.5 gives 2; an empty list gives 0.
    EXPECT_EQ(averageDays(days), 9);
    EXPECT_EQ(averageDays({1, 2}), 2);
    EXPECT_EQ(averageDays({}), 0);
}

} // namespace
