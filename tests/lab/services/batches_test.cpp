/*
 * Exercises the laboratory batch service against a scratch database. It creates test series for an
 * input and writes their measurements. It reads the per-measurement statistics back, and decides
 * on or approves a pending candidate. An approval turns a quantity of the input into a product lot
 * with a three-digit formula code, its stock movements, formula lines and log rows. The fixture
 * empties the tables involved and seeds warehouses, one test configuration, two inputs and a stock
 * balance recorded through the stock ledger, so stock::checkLedger can confirm balances still
 * match movements. Refusals are proved by an unchanged written() snapshot. Concurrency runs use
 * one session and connection per thread, and a link proxy cuts the connection mid-approval to show
 * it is all or nothing.
 */
#include "lab/services/batches.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace lab;
using sql::Sql;

namespace {

// Batch warehouses 50 and 51 ("Quilor"), an ordinary warehouse 1. Input I1 ("Resina", unit KG,
// test VIS of two measurements) holds 1000 in warehouse 50, with the movement that put it there;
// I1 already has an ordinary product row I1/006.
class Batches : public testsupport::DbTest {
protected:
    // VIS describes measurements 1 and 3 but not 2, which is why readSeries reports the
    // measurements {1, 3}. Warehouse 52 is an inactive warehouse of the batch category.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("lab1");
        for (const char* t : {"bodegas", "prodcmp", "prodvtas", "stock_bodegas", "mov_stock",
                              "formulas", "formulas_log", "ensayos_configuracion",
                              "ensayos_ingresos", "ensayos_traspaso_cab", "ensayos_traspaso_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("insert into bodegas (numero_bod, nombre_bod, l_activo, categoria) values "
             "(1,'Central',1,''),(50,'Quilor Norte',1,'Quilor'),(51,'Quilor Sur',1,'Quilor'),"
             "(52,'Quilor Viejo',0,'Quilor')");
        exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
             "desc_unidmed_1, desc_medicion_3, desc_unidmed_3) values "
             "('VIS','Viscosidad','Tiempo','s','Temp','C')");
        // I2 has an empty test code, giving inputTest its empty-but-present case.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, codigo_ensayo, prec_comp) "
             "values ('I1','Resina','KG','VIS','12.5'),('I2','Solvente','LT','',0)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values ('I1','006','Resina')");
        // The balance is written with its movement so that the ledger check passes from the start.
        setStock(50, QStringLiteral("I"), QStringLiteral("I1"), QString(), 1000);
    }

    // A balance with the movement that explains it.
    void setStock(int warehouse, const QString& type, const QString& code, const QString& formula,
                  double quantity) {
        const auto item = stock::Item::fromStored(type, code, formula);
        // Records one stock change of type A. ASSERT_TRUE stops the calling test if the change is
        // refused.
        ASSERT_TRUE(stock::recordStockChanges(
            *session, {{warehouse, *item, quantity, QStringLiteral("A"), 1, QDate(2012, 1, 1), 0,
                        false, QString()}}));
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }

    // createSeries gives no number when it refuses; value_or(0) turns that into 0, which callers
    // catch with ASSERT_GT.
    qint64 newCandidate(double quantity = 500, int series = 2) {
        return createSeries(*session, QStringLiteral("I1"), QStringLiteral("VIS"), series, quantity)
            .value_or(0);
    }
    // The default approval moves 500 of I1 from warehouse 50 into warehouse 51. The lot date gives
    // lot codes of the form 20120305.<code>. Tests change one field at a time from here.
    Approval approval(qint64 candidate, CodeChoice choice = CodeChoice::New) {
        Approval a;
        a.candidate = candidate;
        a.input = QStringLiteral("I1");
        a.origin = 50;
        a.choice = choice;
        a.lotDate = QDate(2012, 3, 5);
        a.quantity = 500;
        a.destination = 51;
        return a;
    }
    // Everything an approval writes, as one text.
    QString written() {
        // Snapshot of every table an approval touches: row counts, balances per warehouse and
        // candidate states. Multiplying by 1e0 makes the stored number a double, so a whole
        // balance prints as 500. Two equal snapshots mean nothing was written in between.
        return column("select concat((select count(*) from prodvtas), '/', "
                      "(select count(*) from formulas), '/', (select count(*) from formulas_log), "
                      "'/', (select count(*) from mov_stock), '/', (select group_concat(concat("
                      "numero_bod,tipo_prd,codi_prod,codi_form,'=',stock*1e0) order by numero_bod) "
                      "from stock_bodegas), '/', (select group_concat(estado order by n_traspaso) "
                      "from ensayos_traspaso_cab))");
    }
};

// Variance is taken over n, not n-1. For {10, 14}: mean 12, squared deviations 4 and 4, sum 8 / 2
// = 4, deviation 2. For {1, 2, 3, 4}: 2.25+0.25+0.25+2.25 = 5, divided by 4 = 1.25. An empty list
// gives zeros.
TEST(BatchStatistics, MeanVarianceOverNAndDeviation) {
    struct Case {
        std::vector<double> values;
        double mean, variance, deviation;
    };
    const std::vector<Case> cases{
        {{10, 14}, 12, 4, 2},
        {{7.5, 7.5, 7.5}, 7.5, 0, 0},
        {{1, 2, 3, 4}, 2.5, 1.25, std::sqrt(1.25)},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Statistics st = statistics(c.values);
        EXPECT_DOUBLE_EQ(st.mean, c.mean);
        EXPECT_DOUBLE_EQ(st.variance, c.variance);
        EXPECT_DOUBLE_EQ(st.deviation, c.deviation);
    }
}

TEST(BatchCodes, LotCodeAndInternalCode) {
    // The lot code is the date as yyyyMMdd, a dot, then the formula code as a number without
    // leading zeros: "007" gives 7 and "120" stays 120.
    EXPECT_EQ(lotCode(QDate(2012, 3, 5), QStringLiteral("007")), QStringLiteral("20120305.7"));
    EXPECT_EQ(lotCode(QDate(2026, 12, 31), QStringLiteral("120")), QStringLiteral("20261231.120"));
    // An internal code is exactly three digits. Empty, two or four characters, a letter or a
    // leading space is refused.
    for (const char* good : {"001", "999", "120"})
        EXPECT_TRUE(isInternalCode(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "12", "1234", "01a", " 12"})
        EXPECT_FALSE(isInternalCode(QString::fromLatin1(bad))) << bad;
}

TEST_F(Batches, ASeriesIsWrittenWholeAndItsStatisticsFollowTheValues) {
    // A new candidate header holds the input, the user, the series count, the represented quantity
    // and state P.
    const qint64 number = newCandidate(500, 2);
    ASSERT_GT(number, 0);
    EXPECT_EQ(column(Sql("select concat(codi_prod,'|',usuario,'|',series,'|',representativo*1e0,'|',"
                         "estado) from ensayos_traspaso_cab where n_traspaso=")
                     << number),
              QStringLiteral("I1|lab1|2|500|P"));
    // Each series is its own result record of the input's test, linked in order.
    EXPECT_EQ(column(Sql("select group_concat(concat(l.n_serie,e.tipo_ensayo,e.codi_ensayo,"
                         "e.tipo_prod,e.codi_prod,e.num_orden_produc,e.l_normal) order by "
                         "l.n_serie) from ensayos_traspaso_itm l join ensayos_ingresos e on "
                         "e.n_ingreso=l.n_ingreso where l.n_traspaso=")
                     << number),
              QStringLiteral("1IVISII101,2IVISII101"));

    std::optional<SeriesSheet> sheet = readSeries(*session, number);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->measurements, (std::vector<int>{1, 3}));
    ASSERT_EQ(sheet->records.size(), 2u);
    // Measurement 1 gets 10 and 14; measurement 3 gets 20 twice, so its variance is 0.
    EXPECT_TRUE(writeMeasurement(*session, number, sheet->records[0], 1, 10));
    EXPECT_TRUE(writeMeasurement(*session, number, sheet->records[1], 1, 14));
    EXPECT_TRUE(writeMeasurement(*session, number, sheet->records[0], 3, 20));
    EXPECT_TRUE(writeMeasurement(*session, number, sheet->records[1], 3, 20));
    sheet = readSeries(*session, number);
    ASSERT_TRUE(sheet);
    EXPECT_DOUBLE_EQ(sheet->of(1).mean, 12);
    EXPECT_DOUBLE_EQ(sheet->of(1).variance, 4);
    EXPECT_DOUBLE_EQ(sheet->of(1).deviation, 2);
    EXPECT_DOUBLE_EQ(sheet->of(3).variance, 0);
    EXPECT_EQ(sheet->candidate.state, kPending);
    EXPECT_EQ(sheet->config.measurements[0].unit, QStringLiteral("s"));
}

TEST_F(Batches, SeriesChecksRefuseInOrderAndWriteNothing) {
    struct Case {
        QString test;
        int series;
        double quantity;
        QString message;
    };
    // The case order shows the check order: the missing test first, then the series count (0 and
    // 100 are both refused), then a zero quantity. The messages are compared as shown.
    const std::vector<Case> cases{
        {QString(), 0, 0, QStringLiteral("Insumo no posee ensayo asociado")},
        {QStringLiteral("VIS"), 0, 0, QStringLiteral("Cantidad de Series debe ser mayor o gual a 1")},
        {QStringLiteral("VIS"), 100, 5,
         QStringLiteral("Cantidad de Series debe ser mayor o gual a 1")},
        {QStringLiteral("VIS"), 3, 0, QStringLiteral("Cantidad representada debe ser mayor a cero")},
    };
    for (const Case& c : cases) {
        ui.clear();
        EXPECT_FALSE(createSeries(*session, QStringLiteral("I1"), c.test, c.series, c.quantity));
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{c.message});
    }
    // No refused call left a header or a series row.
    EXPECT_EQ(count("select count(*) from ensayos_traspaso_cab"), 0);
    EXPECT_EQ(count("select count(*) from ensayos_ingresos"), 0);
    // The input's test: none for a missing input, empty for an input without one.
    EXPECT_FALSE(inputTest(*session, QStringLiteral("NOPE")));
    EXPECT_EQ(inputTest(*session, QStringLiteral("I2")), QString());
    EXPECT_EQ(inputTest(*session, QStringLiteral("I1")), QStringLiteral("VIS"));
}

TEST_F(Batches, AnApprovalWithANewCodeMovesTheQuantityIntoTheBatch) {
    // I1 already has formula 006, so a new code is the next one, 007, and the lot is 20120305.7.
    const qint64 number = newCandidate(500);
    const ApprovalResult r = approveCandidate(*session, approval(number));
    ASSERT_EQ(r.outcome, ApprovalOutcome::Approved) << ui.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.lot, QStringLiteral("20120305.7"));
    EXPECT_EQ(r.formula, QStringLiteral("007"));
    // The new product row takes its lot code, description and unit from the input. moneda,
    // l_activo and l_ctrl_stk are all 1.
    EXPECT_EQ(column("select concat(codi_lote,'|',desc_prod,'|',unid_med,'|',moneda,l_activo,"
                     "l_ctrl_stk) from prodvtas where codi_prod='I1' and codi_form='007'"),
              QStringLiteral("20120305.7|Resina|KG|111"));
    // Two S movements: input I1 leaves warehouse 50 (-500), related to 51, and product I1/007
    // enters 51 (+500), related to 50.
    EXPECT_EQ(column("select group_concat(concat(tipo_doc,tipo_prd,codi_prod,codi_form,':',"
                     "cantidad*1e0,'@',numero_bod,'>',bodega_rel,usuario) order by n_registro) "
                     "from mov_stock where tipo_doc='S'"),
              QStringLiteral("SII1:-500@50>51lab1,SPI1007:500@51>50lab1"));
    // Warehouse 50 keeps 1000 - 500 = 500 of the input, and warehouse 51 now holds 500 of the lot.
    EXPECT_EQ(column("select group_concat(concat(numero_bod,tipo_prd,codi_form,'=',stock*1e0) "
                     "order by numero_bod) from stock_bodegas"),
              QStringLiteral("50I=500,51P007=500"));
    EXPECT_EQ(column("select concat(estado,'|',codi_lote,'|',bodega_origen,'|',bodega_destino) "
                     "from ensayos_traspaso_cab"),
              QStringLiteral("A|20120305.7|50|51"));
    // The new formula I1007 gets two lines, at orders 1 and 2, each with consumption 1.
    EXPECT_EQ(column("select group_concat(concat(prd_sale,'>',prd_buy,tipo_prd,consumo*1e0,orden,"
                     "'[',codi_form,']') order by orden) from formulas"),
              QStringLiteral("I1007>I1I11[],I1007>910000036I12[]"));
    // Each formula line has a log row with action I, empty old values and the approving user.
    EXPECT_EQ(column("select group_concat(concat(prd_sale,c_accion,'[',tipo_prd_old,prd_buy_old,"
                     "codi_form_old,consumo_old*1e0,']',tipo_prd_new,prd_buy_new,'[',codi_form_new,"
                     "']',consumo_new*1e0,usuario) order by prd_buy_new desc) from formulas_log"),
              QStringLiteral("I1007I[0]II1[]1lab1,I1007I[0]I910000036[]1lab1"));
    EXPECT_TRUE(stock::checkLedger(*session).empty());
    // The batch shows among the products, and its approved candidate is found by its lot.
    const auto products = searchProducts(*session, {0, {}, QStringLiteral("201203"), true, {}});
    ASSERT_TRUE(products && products->size() == 1);
    EXPECT_EQ(products->front().warehouseName, QStringLiteral("Quilor Sur"));
    const auto found = approvedCandidate(*session, QStringLiteral("I1"), r.lot);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->destinationName, QStringLiteral("Quilor Sur"));
}

TEST_F(Batches, RefusedApprovalsWriteNothing) {
    // An existing lot dated the 6th means a lot date of the 6th is refused; the message names only
    // the date part.
    exec("insert into prodvtas (codi_prod, codi_form, codi_lote) values ('I1','003',"
         "'20120306.3')");
    // With 003 at 4 and 006 at -1 in warehouse 51, every existing code has a nonzero balance
    // there, so Reuse finds nothing.
    setStock(51, QStringLiteral("P"), QStringLiteral("I1"), QStringLiteral("003"), 4);
    setStock(51, QStringLiteral("P"), QStringLiteral("I1"), QStringLiteral("006"), -1);
    // 1500 is more than the 1000 in warehouse 50, and the annulled candidate is no longer pending.
    const qint64 big = newCandidate(1500);
    const qint64 decided = newCandidate(10);
    ASSERT_TRUE(decideCandidate(*session, decided, kAnnulled));
    const qint64 pending = newCandidate(500);
    const QString before = written();

    struct Case {
        Approval a;
        QString message;
    };
    // Copies the default approval for candidate n and applies one change to it.
    auto with = [&](qint64 n, auto change) {
        Approval a = approval(n);
        change(a);
        return a;
    };
    const std::vector<Case> cases{
        {with(pending, [](Approval& a) { a.choice = CodeChoice::None; }),
         QStringLiteral("Debe elegir opción de código interno a utilizar")},
        {with(pending, [](Approval& a) { a.lotDate = QDate(); }),
         QStringLiteral("Debe indicar fecha de lote")},
        {with(pending, [](Approval& a) { a.quantity = 0; }),
         QStringLiteral("Cantidad de Lote debe ser mayor a cero")},
        {with(pending, [](Approval& a) { a.destination = 0; }),
         QStringLiteral("Debe seleccionar bodega de destino")},
        {with(pending, [](Approval& a) { a.lotDate = QDate(2012, 3, 6); }),
         QStringLiteral("Lote 20120306 ya existe")},
        {with(big, [](Approval&) {}), QStringLiteral("Stock insuficiente en bodega")},
        {with(pending, [](Approval& a) { a.origin = 1; }),
         QStringLiteral("Stock insuficiente en bodega")},
        {with(decided, [](Approval&) {}), QStringLiteral("Lote no se encuentra pendiente")},
        // Every code holds stock here (a negative balance counts too).
        {with(pending, [](Approval& a) { a.choice = CodeChoice::Reuse; }),
         QStringLiteral("No existen códigos disponibles")},
        {with(pending, [](Approval& a) { a.typedCode = QStringLiteral("12"); }),
         QStringLiteral("Fórmula debe ser de tres carácteres")},
        {with(pending, [](Approval& a) { a.typedCode = QStringLiteral("006"); }),
         QStringLiteral("Ya existe fórmula 006")},
    };
    // Each case must give exactly one stopBox, the Refused outcome and an unchanged snapshot.
    for (const Case& c : cases) {
        ui.clear();
        const ApprovalResult r = approveCandidate(*session, c.a);
        EXPECT_EQ(r.outcome, ApprovalOutcome::Refused) << c.message.toStdString();
        EXPECT_EQ(ui.texts(QStringLiteral("stopBox")), QStringList{c.message});
        EXPECT_EQ(written(), before) << c.message.toStdString();
    }
}

TEST_F(Batches, ReuseSkipsCodesWithStockHereAndCodesReachNineHundredNinetyNine) {
    // 001 holds stock here; 002 never had a balance; 004 is back to 0.
    exec("insert into prodvtas (codi_prod, codi_form, codi_lote) values ('I1','001','x'),"
         "('I1','002','y'),('I1','004','z')");
    setStock(51, QStringLiteral("P"), QStringLiteral("I1"), QStringLiteral("001"), 3);
    setStock(51, QStringLiteral("P"), QStringLiteral("I1"), QStringLiteral("004"), 3);
    // +3 then -3 brings 004 back to a zero balance. Reuse still picks 002, which is lower and also
    // has no stock here.
    setStock(51, QStringLiteral("P"), QStringLiteral("I1"), QStringLiteral("004"), -3);
    const ApprovalResult r =
        approveCandidate(*session, approval(newCandidate(100), CodeChoice::Reuse));
    ASSERT_EQ(r.outcome, ApprovalOutcome::Approved);
    EXPECT_EQ(r.formula, QStringLiteral("002"));
    // The reused code keeps its row but takes the new lot code, 20120305.2. Code 001, which holds
    // stock, is left as it was.
    EXPECT_EQ(column("select codi_lote from prodvtas where codi_prod='I1' and codi_form='002'"),
              QStringLiteral("20120305.2"));
    EXPECT_EQ(column("select codi_lote from prodvtas where codi_prod='I1' and codi_form='001'"),
              QStringLiteral("x"));

    // At 999 the user types the code.
    exec("insert into prodvtas (codi_prod, codi_form) values ('I1','999')");
    Approval a = approval(newCandidate(100));
    // A different lot date avoids the lot-exists refusal against the lot the first approval made.
    a.lotDate = QDate(2012, 3, 7);
    ui.clear();
    EXPECT_EQ(approveCandidate(*session, a).outcome, ApprovalOutcome::NeedsCode);
    EXPECT_TRUE(ui.messages.empty());
    a.typedCode = QStringLiteral("500");
    const ApprovalResult typed = approveCandidate(*session, a);
    ASSERT_EQ(typed.outcome, ApprovalOutcome::Approved);
    EXPECT_EQ(typed.lot, QStringLiteral("20120307.500"));
    EXPECT_TRUE(stock::checkLedger(*session).empty());
}

TEST_F(Batches, OfTwoApprovalsAtOnceOneWins) {
    const qint64 number = newCandidate(500);
    std::atomic<int> approved{0}, refused{0};
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u) {
        // Each thread has its own UI, clock, session and connection, so the two approvals really
        // compete in the database.
        users.emplace_back([&, u] {
            testsupport::RecordingUi userUi;
            core::ManualClock userClock;
            common::Session user(testsupport::testSettings(), userUi, userClock);
            user.setConnection(newConnection());
            user.user.codEmpresa = session->user.codEmpresa;
            user.user.codUsuario = QStringLiteral("user%1").arg(u);
            const ApprovalResult r = approveCandidate(user, approval(number));
            if (r.outcome == ApprovalOutcome::Approved) ++approved;
            if (r.outcome == ApprovalOutcome::Refused &&
                userUi.texts(QStringLiteral("stopBox")) ==
                    QStringList{QStringLiteral("Lote no se encuentra pendiente")})
                ++refused;
        });
    }
    for (auto& t : users)
        t.join();
    EXPECT_EQ(approved, 1);
    EXPECT_EQ(refused, 1);
    // Only one approval's pair of movements exists, and warehouse 50 lost 500 only once.
    EXPECT_EQ(count("select count(*) from mov_stock where tipo_doc='S'"), 2);
    EXPECT_EQ(count("select count(*) from prodvtas where codi_lote<>''"), 1);
    EXPECT_EQ(count("select stock from stock_bodegas where numero_bod=50"), 500);
    EXPECT_TRUE(stock::checkLedger(*session).empty());
}

// Two approvals of one input from two warehouses at once both take the next code: the one that
// finds it taken moves on to the one after.
TEST_F(Batches, ATakenNewCodeIsRetriedWithTheNextOne) {
    // Stock in 51 lets the second user approve from 51 into 50, the reverse direction.
    setStock(51, QStringLiteral("I"), QStringLiteral("I1"), QString(), 1000);
    const qint64 first = newCandidate(100), second = newCandidate(100);
    std::atomic<int> approved{0};
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u) {
        users.emplace_back([&, u] {
            testsupport::RecordingUi userUi;
            core::ManualClock userClock;
            common::Session user(testsupport::testSettings(), userUi, userClock);
            user.setConnection(newConnection());
            user.user.codEmpresa = session->user.codEmpresa;
            user.user.codUsuario = QStringLiteral("user%1").arg(u);
            // Both approvals use New and both first look for 007. The one that finds it taken must
            // retry with 008.
            Approval a = approval(u == 0 ? first : second);
            a.origin = 50 + u;
            a.destination = 51 - u;
            // Distinct lot dates keep the lot-exists check from refusing the second approval.
            a.lotDate = QDate(2012, 3, 5 + u);
            if (approveCandidate(user, a).outcome == ApprovalOutcome::Approved) ++approved;
        });
    }
    for (auto& t : users)
        t.join();
    EXPECT_EQ(approved, 2);
    EXPECT_EQ(column("select group_concat(codi_form order by codi_form) from prodvtas where "
                     "codi_lote<>''"),
              QStringLiteral("007,008"));
    EXPECT_TRUE(stock::checkLedger(*session).empty());
}

TEST_F(Batches, DecisionsAndEditsNeedAPendingCandidate) {
    const qint64 number = newCandidate(500);
    const std::optional<SeriesSheet> sheet = readSeries(*session, number);
    ASSERT_TRUE(sheet);
    // After the rejection, another decision, a measurement write and an approval are each refused
    // with the same message. The state stays rejected and no measurement is stored.
    EXPECT_TRUE(decideCandidate(*session, number, kRejected));
    ui.clear();
    EXPECT_FALSE(decideCandidate(*session, number, kAnnulled));
    EXPECT_FALSE(writeMeasurement(*session, number, sheet->records[0], 1, 3));
    EXPECT_EQ(approveCandidate(*session, approval(number)).outcome, ApprovalOutcome::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList(3, QStringLiteral("Lote no se encuentra pendiente")));
    EXPECT_EQ(column(Sql("select estado from ensayos_traspaso_cab where n_traspaso=") << number),
              kRejected);
    EXPECT_EQ(count("select count(*) from ensayos_ingresos where medicion_1<>0"), 0);
    // A candidate without series.
    ui.clear();
    // number + 100 has no series, which reads as an info box and no sheet.
    EXPECT_FALSE(readSeries(*session, number + 100));
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), QStringList{QStringLiteral("Sin Datos")});
}

TEST_F(Batches, SearchesKeepToBatchWarehousesAndNoneGivesEmptyLists) {
    // I1 gets 7 more in 51, I2 has 9 in the ordinary warehouse 1, and I2 has a zero balance in 50.
    setStock(51, QStringLiteral("I"), QStringLiteral("I1"), QString(), 7);
    setStock(1, QStringLiteral("I"), QStringLiteral("I2"), QString(), 9);
    setStock(50, QStringLiteral("I"), QStringLiteral("I2"), QString(), 0);
    // With the fourth field true, only I1 in 50 and 51 comes back. I2 is in a non-batch warehouse
    // or at zero.
    auto rows = searchInputs(*session, {0, {}, {}, true, {}});
    ASSERT_TRUE(rows);
    QStringList seen;
    for (const StockRow& r : *rows)
        seen << r.code + QLatin1Char('@') + QString::number(r.warehouse);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("I1@50"), QStringLiteral("I1@51")}));
    rows = searchInputs(*session, {51, QStringLiteral("res xyz"), {}, false, {}});
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
    // With the fourth field false, I2 is found in warehouse 50 despite its zero balance.
    rows = searchInputs(*session, {50, QStringLiteral("solv"), {}, false, {}});
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(rows->front().description, QStringLiteral("Solvente"));

    // Once no warehouse belongs to the batch category, every search returns an empty list, with no
    // alert.
    exec("update bodegas set categoria='' where categoria='Quilor'");
    for (int warehouse : {0, 50}) {
        rows = searchInputs(*session, {warehouse, {}, {}, false, {}});
        ASSERT_TRUE(rows);
        EXPECT_TRUE(rows->empty());
        const auto products = searchProducts(*session, {warehouse, {}, {}, false, {}});
        ASSERT_TRUE(products);
        EXPECT_TRUE(products->empty());
    }
    EXPECT_TRUE(ui.texts(QStringLiteral("alert")).isEmpty());
}

TEST_F(Batches, GeneratingFormulasWritesOnlyTheMissingOnes) {
    // I1/002 already has a formula line, so it is skipped. I1/001 and I2/001 get two lines each,
    // giving 4 log rows. I1/006 from the fixture gets none, and a second run writes nothing.
    exec("insert into prodvtas (codi_prod, codi_form, codi_lote) values ('I1','001','a.1'),"
         "('I1','002','b.2'),('I2','001','c.1')");
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, consumo, orden) values "
         "('I1002','X',  'I', 3, 1)");
    EXPECT_EQ(generateBatchFormulas(*session), 2);
    EXPECT_EQ(column("select group_concat(concat(prd_sale,prd_buy,orden) order by prd_sale, orden) "
                     "from formulas"),
              QStringLiteral("I1001I11,I10019100000362,I1002X1,I2001I21,I20019100000362"));
    EXPECT_EQ(count("select count(*) from formulas_log where c_accion='I'"), 4);
    EXPECT_EQ(generateBatchFormulas(*session), 0);
    EXPECT_EQ(count("select count(*) from formulas"), 5);
}

// The link dies before each statement of an approval in turn: the approval writes everything or
// nothing.
TEST_F(Batches, ACutLinkLeavesAnApprovalWholeOrAbsent) {
    // One full approval gives the after snapshot. reset then brings the tables back to the before
    // one.
    const qint64 number = newCandidate(500);
    const QString before = written();
    ASSERT_EQ(approveCandidate(*session, approval(number)).outcome, ApprovalOutcome::Approved);
    const QString after = written();
    ASSERT_NE(before, after);
    // Undo the approval to start each round from the same rows.
    auto reset = [&] {
        exec("delete from prodvtas where codi_lote<>''");
        exec("delete from formulas");
        exec("delete from formulas_log");
        exec("delete from mov_stock where tipo_doc='S'");
        exec("delete from stock_bodegas where tipo_prd='P'");
        // Once the product rows are deleted, only the input balance in warehouse 50 is left, and
        // it goes back to 1000.
        exec("update stock_bodegas set stock=1000");
        exec("update ensayos_traspaso_cab set estado='P', codi_lote='', bodega_origen=0, "
             "bodega_destino=0");
    };
    reset();
    ASSERT_EQ(written(), before);
    // Cut before statement 1, 2, ... until the approval gets through whole.
    bool through = false;
    // LinkProxy(cut) drops the connection before statement number cut. Every attempt that fails
    // must report Failed and leave the before snapshot; the first one that gets through must leave
    // the after snapshot.
    for (int cut = 0; cut < 30 && !through; ++cut) {
        testsupport::LinkProxy link(cut);
        session->setConnection(link.connect());
        ASSERT_TRUE(db().isOpen());
        const ApprovalOutcome outcome = approveCandidate(*session, approval(number)).outcome;
        session->setConnection(newConnection());
        // Waits up to 5 seconds for open server transactions to end, so a rollback of the cut
        // connection is finished before the tables are compared.
        for (int wait = 0;
             wait < 50 && count("select count(*) from information_schema.innodb_trx") > 0; ++wait)
            QThread::msleep(100);
        through = outcome == ApprovalOutcome::Approved;
        if (through) {
            EXPECT_GE(cut, 11); // every statement of the unit was cut once before
            EXPECT_EQ(written(), after);
        } else {
            EXPECT_EQ(outcome, ApprovalOutcome::Failed) << "cut " << cut;
            EXPECT_EQ(written(), before) << "cut " << cut;
        }
        EXPECT_TRUE(stock::checkLedger(*session).empty()) << "cut " << cut;
        reset();
    }
    EXPECT_TRUE(through);
}

} // namespace
