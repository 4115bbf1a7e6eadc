#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "demo/plant.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"

using sql::Sql;

namespace {

// A company twice the demo's size, generated into this program's own scratch company: what it
// holds grows with the scale, and its ledger still balances.
class LargerPlant : public testsupport::DbTest {
protected:
    static void SetUpTestSuite() {
        testsupport::loadDemoRows();
        demo::QuietUi ui;
        const QDate end(2026, 6, 30);
        core::ManualClock clock(QDateTime(end, QTime(18, 0)));
        common::Session s(testsupport::testSettings(), ui, clock);
        auto db =
            sql::connectTo(testsupport::testSettings(), testsupport::testSettings().serverLocal);
        db->selectSchema(testsupport::scratchSchema());
        s.setConnection(std::move(db));
        s.user.codEmpresa = testsupport::scratchCompany().code;
        demo::PlantOptions options;
        options.scale = 2;
        options.seed = 11;
        options.end = end;
        plan = demo::planFor(options, end);
        report = demo::generatePlant(s, ui, clock, options);
    }
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(report.ok) << report.error.toStdString();
    }
    double number(const Sql& q) {
        sql::Result r = db().run(q);
        EXPECT_FALSE(r.errorFlag()) << r.errorText().toStdString();
        return r.value(1).toDouble();
    }
    static inline demo::PlantReport report;
    static inline demo::PlantPlan plan;
};

TEST_F(LargerPlant, HoldsTwiceTheDemoAndBalances) {
    bool ok = false;
    EXPECT_TRUE(stock::checkLedger(*session, &ok).empty());
    EXPECT_TRUE(ok);
    // Product keys: every product has its standard formula, the mixes theirs.
    EXPECT_GE(number("select count(*) from prodvtas where codi_form='   ' and (codi_prod like "
                     "'10101%' or codi_prod like '10201%')"),
              plan.products + plan.mixtures);
    EXPECT_GE(number("select count(*) from pedidoi"), 2000);
    EXPECT_EQ(number("select count(*) from pedidoi"), report.noteItems);
    EXPECT_EQ(number("select count(*) from pedidoc"), report.notes);
    EXPECT_EQ(number("select count(distinct nume_folio) from vales"), report.vouchers);
    EXPECT_EQ(number("select count(*) from trfbodc"), report.transfers);
    // Every item moved stock many times over: vouchers, transfers, dispatches, purchases.
    EXPECT_GE(number("select count(*) from mov_stock"), 15 * 2000);
    EXPECT_GE(number("select count(*) from cliente"), plan.customers);
}

} // namespace
