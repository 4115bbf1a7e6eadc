/*
 * Checks the voucher report queries against a small scratch database. SetUp fills vouchers,
 * warehouses, products, components and operators, and each test calls findVouchers, the summaries,
 * DETALLEVALE, the choice lists or confirmVoucher, then compares the rows with values worked out
 * by hand from that data. A voucher is stored as one vales row per element, with its header
 * repeated on each row. So the tests check that listings and product totals count a header once,
 * while requirement, activity and operator totals still add every row. december() supplies the
 * usual period, and a test may change the session's user before it calls a service.
 */
#include "production/services/voucher_lookups.h"
#include "production/services/voucher_report.h"

#include "common/sql/sql.h"
#include "support/db_fixture.h"

using namespace production;
using sql::Sql;

namespace {

// Three vouchers of December 2026 and one of November:
// - 100: 30 LADRILLO ROJO in Planta for note 55, entered. PRENSADO (0.5 an hour a unit, 2 points)
//   by ANA and BRUNO, 15 units each; HORNEADO (code ending in 0; 0.1 a unit, 4 points) by ANA;
//   requirements 0.5 MEZCLA FINA and 2 ARCILLA ROJA a unit.
// - 101: 10 TEJA COLONIAL in Norte, annulled, entered 00:30 on 12 December; PRENSADO by BRUNO.
// - 102: 20 LADRILLO ROJO in Planta, confirmed, made on the 12th, entered 00:15 on the 13th.
// - 90: November, outside the period.
// The statements run with ONLY_FULL_GROUP_BY, so that a column neither grouped nor aggregated
// fails the test.
class VoucherReport : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("jefe");
        // Every table the reports read is emptied first, so only the rows inserted below can reach
        // a listing or a total.
        for (const char* t : {"prodcmp", "prodvtas", "operario", "bodegas", "stock_bodegas",
                              "vales", "usuarios", "nombre_accesos"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("set session sql_mode=concat(@@sql_mode,',ONLY_FULL_GROUP_BY')");
        exec("insert into nombre_accesos (cod_acceso, l_activo) values ('acc_confirma',1)");
        // jefe holds acc_confirma and ayudante does not; the confirmation test switches between
        // the two logins.
        exec("insert into usuarios (usuario, nombre, l_activo, acc_confirma) values "
             "('jefe','Jefe',1,1),('ayudante','Ayudante',1,0)");
        // Central has l_vales 0 and Vieja is inactive, and the warehouse list is expected to leave
        // out both.
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
             "(1,'Planta',1,1),(2,'Norte',1,1),(3,'Central',1,0),(4,'Vieja',0,1)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
             "('LAD000001','001','LADRILLO ROJO','UN'),('TEJ000001','001','TEJA COLONIAL','UN'),"
             "('MEZ000001','001','MEZCLA FINA','KG')");
        // The list holds the heading LABORES (901000000), the inactive LIJADO and PINTADO, which
        // no voucher uses; the activity list test relies on each of these.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, l_activo) values "
             "('100000001','ARCILLA ROJA','KG',1),('901000000','LABORES','UN',1),"
             "('901000001','PRENSADO','HR',1),('901000010','HORNEADO','HR',1),"
             "('901000020','PINTADO','HR',1),('901000030','LIJADO','HR',0)");
        // CARLOS is inactive and DORA belongs to group 3, and the operator list is expected to
        // show neither.
        exec("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) values "
             "(7,'ANA','O',9,1),(8,'BRUNO','O',9,1),(5,'CARLOS','O',9,0),(6,'DORA','O',3,1)");
        // LADRILLO ROJO has a balance in both warehouses, so the listing has to take the one of
        // the voucher's own warehouse: 45, not 99.
        exec("insert into stock_bodegas values (1,'P','LAD000001','001',45),"
             "(2,'P','LAD000001','001',99)");
        // Voucher 100 splits PRENSADO over two rows of 15 units each, one for ANA and one for
        // BRUNO, which is what makes it a voucher of two operators.
        voucher(100, "2026-12-10", "2026-12-10 08:00:00", "LAD000001", 30, 1, 55, "1",
                "('I','901000001','',15,0.5,7,2),('I','901000001','',15,0.5,8,2),"
                "('I','901000010','',30,0.1,7,4),('P','MEZ000001','001',30,0.5,0,0),"
                "('I','100000001','',30,2,0,0)");
        voucher(101, "2026-12-11", "2026-12-12 00:30:00", "TEJ000001", 10, 2, 0, "3",
                "('I','901000001','',10,1,8,2),('I','100000001','',10,3,0,0)");
        voucher(102, "2026-12-12", "2026-12-13 00:15:00", "LAD000001", 20, 1, 0, "2",
                "('I','901000001','',20,0.5,7,2),('I','100000001','',20,2,0,0)");
        voucher(90, "2026-11-05", "2026-11-05 10:00:00", "LAD000001", 5, 1, 0, "1",
                "('I','100000001','',5,2,0,0)");
    }

    // A voucher: its header repeated in every row (tipo_insu, codi_insu, form_insu, cantidad,
    // consumo, codi_oper, puntaje_un).
    void voucher(int number, const char* date, const char* entered, const char* product,
                 double quantity, int warehouse, int note, const char* state, const char* rows) {
        // The column order must match the last seven names of the vales insert below, because
        // those columns are filled from f.* by position.
        exec(Sql("create temporary table vale_filas (tipo_insu char(1), codi_insu varchar(9), "
                 "form_insu varchar(3), cantidad decimal(16,4), consumo decimal(16,4), "
                 "codi_oper int, puntaje_un decimal(16,5))"));
        // The rows are pasted as literal SQL text and come only from the fixture's own string
        // constants.
        exec(Sql("insert into vale_filas values ") << Sql::trusted(QString::fromLatin1(rows)));
        // Each row of vale_filas becomes one vales row carrying the same header. cantidad_orig
        // takes the voucher's total and cantidad the row's own share.
        exec(Sql("insert into vales (nume_folio, fecha_prod, fecha_hora, codi_prod, codi_form, "
                 "cantidad_orig, numero_bod, n_pedido, c_estado, tipo_insu, codi_insu, "
                 "form_insu, cantidad, consumo, codi_oper, puntaje_un) select ")
             << number << "," << sql::text(QString::fromLatin1(date)) << ","
             << sql::text(QString::fromLatin1(entered)) << ","
             << sql::text(QString::fromLatin1(product)) << ",'001'," << quantity << "," << warehouse
             << "," << note << "," << sql::text(QString::fromLatin1(state))
             << ", f.* from vale_filas f");
        // Dropping the table lets the next voucher() call create it again within the same session.
        exec("drop temporary table vale_filas");
    }

    static VoucherFilter december() {
        VoucherFilter f;
        f.from = QDate(2026, 12, 1);
        f.to = QDate(2026, 12, 31);
        return f;
    }

    // A failed query is recorded by EXPECT_TRUE, and an empty list is still returned so that the
    // case comparison goes on.
    std::vector<int> numbers(const VoucherFilter& f) {
        const auto lines = findVouchers(*session, f);
        EXPECT_TRUE(lines);
        std::vector<int> out;
        if (lines)
            for (const VoucherLine& l : *lines)
                out.push_back(l.number);
        return out;
    }
    // group_concat(distinct) gives a single code only when all of the voucher's rows agree, so "2"
    // shows that every row changed. value(1) reads the first column.
    QString state(int number) {
        return db()
            .run(Sql("select group_concat(distinct c_estado) from vales where nume_folio=")
                 << number)
            .value(1)
            .trimmed();
    }
};

TEST_F(VoucherReport, AVoucherOfTwoOperatorsIsListedOnceAndSummarised) {
    VoucherFilter f = december();
    f.note = 55;
    const auto lines = findVouchers(*session, f);
    ASSERT_TRUE(lines);
    // Five rows for voucher 100 still give one line.
    ASSERT_EQ(lines->size(), 1U);
    const VoucherLine& l = lines->front();
    EXPECT_EQ(l.number, 100);
    EXPECT_EQ(l.date, QDate(2026, 12, 10));
    EXPECT_EQ(l.entered, QStringLiteral("2026-12-10 08:00:00"));
    EXPECT_EQ(l.warehouse, 1);
    EXPECT_EQ(l.note, 55);
    EXPECT_EQ(l.description, QStringLiteral("LADRILLO ROJO"));
    EXPECT_EQ(l.unit, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(l.quantity, 30);
    EXPECT_EQ(voucherStateName(l.state), QStringLiteral("Grabado"));
    EXPECT_DOUBLE_EQ(l.stock, 45); // the balance of its own warehouse

    // The quantity made once, not once per row.
    const auto products = productSummary(*session, f);
    ASSERT_TRUE(products);
    ASSERT_EQ(products->size(), 1U);
    EXPECT_EQ(products->front().code, QStringLiteral("LAD000001"));
    EXPECT_DOUBLE_EQ(products->front().quantity, 30);

    // ARCILLA ROJA needs 30 × 2 = 60 and MEZCLA FINA needs 30 × 0.5 = 15, and the rows come sorted
    // by description.
    const auto requirements = requirementSummary(*session, f);
    ASSERT_TRUE(requirements);
    ASSERT_EQ(requirements->size(), 2U);
    EXPECT_EQ(requirements->at(0).description, QStringLiteral("ARCILLA ROJA"));
    EXPECT_DOUBLE_EQ(requirements->at(0).quantity, 60);
    EXPECT_EQ(requirements->at(1).type, QStringLiteral("P"));
    EXPECT_EQ(requirements->at(1).formula, QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(requirements->at(1).quantity, 15);

    const auto activities = activitySummary(*session, f);
    ASSERT_TRUE(activities);
    ASSERT_EQ(activities->size(), 2U);
    // HORNEADO, at 30 × 0.1 = 3, comes before PRENSADO although its code is larger, so the order
    // is by description. PRENSADO adds its two rows: 15 × 0.5 twice gives 15.
    EXPECT_EQ(activities->at(0).code, QStringLiteral("901000010"));
    EXPECT_DOUBLE_EQ(activities->at(0).quantity, 3);
    EXPECT_EQ(activities->at(1).description, QStringLiteral("PRENSADO"));
    EXPECT_DOUBLE_EQ(activities->at(1).quantity, 15);

    // Points: unit price × the operator's share of the product × the quantity per unit.
    const auto operators = operatorSummary(*session, f);
    ASSERT_TRUE(operators);
    ASSERT_EQ(operators->size(), 2U);
    EXPECT_EQ(operators->at(0).name, QStringLiteral("ANA"));
    // That gives ANA 15 + 12 = 27, which is PRENSADO plus HORNEADO.
    EXPECT_DOUBLE_EQ(operators->at(0).points, 2 * 15 * 0.5 + 4 * 30 * 0.1);
    EXPECT_EQ(operators->at(1).name, QStringLiteral("BRUNO"));
    EXPECT_DOUBLE_EQ(operators->at(1).points, 2 * 15 * 0.5);

    const auto both = operatorActivitySummary(*session, f);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 3U);
    const struct {
        const char* name;
        const char* activity;
        double quantity;
        double points;
    } expected[] = {
        {"ANA", "HORNEADO", 3, 12}, {"ANA", "PRENSADO", 7.5, 15}, {"BRUNO", "PRENSADO", 7.5, 15}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(both->at(k).name, QString::fromLatin1(expected[k].name)) << k;
        EXPECT_EQ(both->at(k).activityName, QString::fromLatin1(expected[k].activity)) << k;
        EXPECT_DOUBLE_EQ(both->at(k).quantity, expected[k].quantity) << k;
        EXPECT_DOUBLE_EQ(both->at(k).points, expected[k].points) << k;
    }

    // The rows: inputs first, activities after the other inputs, then sub-products.
    const auto rows = DETALLEVALE(*session, 100);
    ASSERT_TRUE(rows);
    QStringList seen;
    for (const VoucherDetail& d : *rows)
        seen << voucherElementTypeName(d.type, d.code) + QLatin1Char(' ') + d.description +
                    QLatin1Char(' ') + d.operatorName + QLatin1Char(' ') +
                    QString::number(d.quantity) + QLatin1Char(' ') + QString::number(d.points);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Insumo ARCILLA ROJA  60 0"),
                                 QStringLiteral("Actividad HORNEADO ANA 3 12"),
                                 QStringLiteral("Actividad PRENSADO ANA 7.5 15"),
                                 QStringLiteral("Actividad PRENSADO BRUNO 7.5 15"),
                                 QStringLiteral("Producto MEZCLA FINA  15 0")}));
}

TEST_F(VoucherReport, AnnulledVouchersAreListedAndSummarisedUnlessFiltered) {
    VoucherFilter f = december();
    // The annulled voucher 101 is listed along with the others.
    EXPECT_EQ(numbers(f), (std::vector<int>{100, 101, 102}));
    const auto products = productSummary(*session, f);
    ASSERT_TRUE(products);
    ASSERT_EQ(products->size(), 2U);
    EXPECT_EQ(products->at(0).description, QStringLiteral("LADRILLO ROJO"));
    // 30 from voucher 100 plus 20 from voucher 102.
    EXPECT_DOUBLE_EQ(products->at(0).quantity, 50);
    EXPECT_EQ(products->at(1).description, QStringLiteral("TEJA COLONIAL"));
    EXPECT_DOUBLE_EQ(products->at(1).quantity, 10);
    const auto operators = operatorSummary(*session, f);
    ASSERT_TRUE(operators);
    ASSERT_EQ(operators->size(), 2U);
    EXPECT_DOUBLE_EQ(operators->at(1).points, 15 + 20); // BRUNO, the annulled voucher's too

    // The summaries take every row of the vouchers found, not only the rows that matched.
    f.state = QStringLiteral("1");
    // State 1 together with operator 8 matches only voucher 100, because 101 is annulled. Even so,
    // ANA's rows of voucher 100 are still summed.
    f.operatorNumber = 8;
    const auto filtered = operatorSummary(*session, f);
    ASSERT_TRUE(filtered);
    ASSERT_EQ(filtered->size(), 2U);
    EXPECT_EQ(filtered->at(0).name, QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(filtered->at(1).points, 15);
}

TEST_F(VoucherReport, ASearchThatFindsNothingLeavesTheSummariesEmpty) {
    VoucherFilter f = december();
    f.code = QStringLiteral("ZZZ000001");
    const auto lines = findVouchers(*session, f);
    const auto products = productSummary(*session, f);
    const auto requirements = requirementSummary(*session, f);
    const auto activities = activitySummary(*session, f);
    const auto operators = operatorSummary(*session, f);
    const auto both = operatorActivitySummary(*session, f);
    // Each call must still succeed; only the result lists are empty.
    ASSERT_TRUE(lines && products && requirements && activities && operators && both);
    EXPECT_TRUE(lines->empty());
    EXPECT_TRUE(products->empty());
    EXPECT_TRUE(requirements->empty());
    EXPECT_TRUE(activities->empty());
    EXPECT_TRUE(operators->empty());
    EXPECT_TRUE(both->empty());
}

// With byEntry the filter compares fecha_hora, the time the voucher was entered; without it,
// fecha_prod, the day it was made. An end day includes times after midnight on that day.
TEST_F(VoucherReport, TheEndDayIsIncludedWhole) {
    const struct {
        bool byEntry;
        QDate from, to;
        std::vector<int> found;
    } cases[] = {
        // Entered at 00:30 and 00:15 on the last day of the range.
        {true, QDate(2026, 12, 1), QDate(2026, 12, 12), {100, 101}},
        {true, QDate(2026, 12, 13), QDate(2026, 12, 13), {102}},
        {true, QDate(2026, 12, 11), QDate(2026, 12, 11), {}},
        {false, QDate(2026, 12, 12), QDate(2026, 12, 12), {102}},
        {false, QDate(2026, 11, 1), QDate(2026, 12, 10), {90, 100}},
    };
    // Each case sets only the mode and the two dates on a fresh filter.
    for (const auto& c : cases) {
        VoucherFilter f;
        f.byEntry = c.byEntry;
        f.from = c.from;
        f.to = c.to;
        EXPECT_EQ(numbers(f), c.found) << c.byEntry << " " << c.to.toString().toStdString();
    }
}

// A voucher is found when any one of its rows matches every filter that is set. Several words must
// all appear, in any order and ignoring extra spaces.
TEST_F(VoucherReport, FiltersSelectTheVouchersWithAMatchingRow) {
    const struct {
        const char* name;
        void (*set)(VoucherFilter&);
        std::vector<int> found;
    } cases[] = {
        {"warehouse", [](VoucherFilter& f) { f.warehouse = 2; }, {101}},
        {"product words",
         [](VoucherFilter& f) { f.productWords = QStringLiteral(" rojo  lad "); },
         {100, 102}},
        {"product words all",
         [](VoucherFilter& f) { f.productWords = QStringLiteral("teja rojo"); },
         {}},
        {"code", [](VoucherFilter& f) { f.code = QStringLiteral("TEJ000001"); }, {101}},
        {"formula", [](VoucherFilter& f) { f.formula = QStringLiteral("002"); }, {}},
        {"operator", [](VoucherFilter& f) { f.operatorNumber = 8; }, {100, 101}},
        {"activity ending in 0",
         [](VoucherFilter& f) { f.activity = QStringLiteral("901000010"); },
         {100}},
        {"operator on that activity",
         [](VoucherFilter& f) {
             // Both conditions have to hold on the same row: ANA on PRENSADO appears in 100 and
             // 102, but her HORNEADO row alone would not be enough.
             f.operatorNumber = 7;
             f.activity = QStringLiteral("901000001");
         },
         {100, 102}},
        {"requirement words",
         [](VoucherFilter& f) { f.requirementWords = QStringLiteral("mezcla"); },
         {100}},
        {"requirement words all",
         [](VoucherFilter& f) { f.requirementWords = QStringLiteral("roja arcilla"); },
         {100, 101, 102}},
        {"state", [](VoucherFilter& f) { f.state = QStringLiteral("2"); }, {102}},
        {"note", [](VoucherFilter& f) { f.note = 55; }, {100}},
        {"quoted words",
         [](VoucherFilter& f) {
             // Quotes and a backslash are matched as plain text, so the query still succeeds and
             // finds nothing.
             f.productWords = QStringLiteral("o'brien\\");
             f.requirementWords = QStringLiteral("') or ('1'='1");
         },
         {}},
    };
    // Each case starts from the December period with no other filter set.
    for (const auto& c : cases) {
        VoucherFilter f = december();
        c.set(f);
        EXPECT_EQ(numbers(f), c.found) << c.name;
    }
}

TEST_F(VoucherReport, FilterListsLeaveOutHeadingsAndInactiveRows) {
    QStringList activities;
    // PRENSADO was last used on the 12th (voucher 102), HORNEADO on the 10th, and PINTADO never.
    // The heading LABORES and the inactive LIJADO are left out.
    for (const VoucherChoice& c : voucherActivities(*session))
        activities << c.key;
    // The most recently used first; a code ending in 0 is an activity, a heading is not.
    EXPECT_EQ(activities, (QStringList{QStringLiteral("901000001"), QStringLiteral("901000010"),
                                       QStringLiteral("901000020")}));
    QStringList operators;
    for (const VoucherChoice& c : voucherOperators(*session))
        operators << c.name + QLatin1Char('=') + c.key;
    EXPECT_EQ(operators, (QStringList{QStringLiteral("ANA=7"), QStringLiteral("BRUNO=8")}));
    QStringList warehouses;
    for (const VoucherWarehouse& w : voucherWarehouses(*session, WarehouseOrder::Name))
        warehouses << w.name;
    // Sorted by name; Central, closed to vouchers, and the inactive Vieja do not appear.
    EXPECT_EQ(warehouses, (QStringList{QStringLiteral("Norte"), QStringLiteral("Planta")}));
}

TEST_F(VoucherReport, ConfirmationOnlyFromEnteredWithThePermission) {
    session->user.codUsuario = QStringLiteral("ayudante");
    // ayudante lacks acc_confirma, so the call is refused and the voucher stays entered.
    EXPECT_FALSE(confirmVoucher(*session, 100));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral(" - Acceso no permitido - ")});
    EXPECT_EQ(state(100), QStringLiteral("1"));

    session->user.codUsuario = QStringLiteral("jefe");
    // The recorded messages are cleared so that the next checks see only this call's messages.
    ui.clear();
    EXPECT_TRUE(confirmVoucher(*session, 100));
    EXPECT_EQ(state(100), QStringLiteral("2")); // every row
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(u'/').toStdString();

    // Confirmed, annulled, or no such voucher.
    for (int number : {100, 101, 999}) {
        ui.clear();
        EXPECT_FALSE(confirmVoucher(*session, number)) << number;
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{kNotPendingConfirmation})
            << number;
    }
    // A refused confirmation leaves the annulled voucher in state 3.
    EXPECT_EQ(state(101), QStringLiteral("3"));
}

} // namespace
