/*
 * Tests for the cost sheet. The first tests cost hand-built CostData in memory with calculateCosts
 * and check each row's new cost, note and calculated flag. sheet() builds one row for each problem
 * the calculation reports. The CostSave fixture seeds inputs, products and formulas in the
 * database, reads them with readCostData and costs them with its own rate table. Its tests check
 * what saveCosts writes to prodvtas and the formulas_bak_* snapshot tables, the order of its
 * progress callbacks, and that a failed save changes nothing.
 */
#include "products/services/cost_sheet.h"
#include "support/db_fixture.h"

using core::Decimal;
using namespace products;
using sql::Sql;

namespace {

// Expected costs go through Decimal::fromDouble, so they compare as Decimal with newCost.
Decimal money(double v) {
    return Decimal::fromDouble(v);
}

CostRow row(const char* code, const char* formula, double oldCost = 0) {
    CostRow r;
    r.code = QString::fromLatin1(code);
    r.formula = QString::fromLatin1(formula);
    r.oldCost = oldCost;
    return r;
}
// An input item has no formula code; a product item carries the sub-product's formula code so that
// its key can be built.
CostItem input(const char* code, double consumption) {
    return {QStringLiteral("I"), QString::fromLatin1(code), QString(), money(consumption)};
}
CostItem product(const char* code, const char* formula, double consumption) {
    return {QStringLiteral("P"), QString::fromLatin1(code), QString::fromLatin1(formula),
            money(consumption)};
}
// After a failure is recorded, a static empty row is returned, so the caller's checks still run,
// against default values.
const CostRow& find(const CostData& d, const char* code) {
    for (const CostRow& r : d.rows)
        if (r.code == QLatin1String(code)) return r;
    static const CostRow none;
    ADD_FAILURE() << "no row " << code;
    return none;
}

// Currency 2 costs 800 and currency 3 costs 0. Currencies 7 and 9 have no entry, which the
// calculation treats as a missing rate.
const CurrencyArray kRates{{1, QStringLiteral("Peso"), QDate(2026, 1, 1), 1},
                           {2, QStringLiteral("Dolar"), QDate(2026, 1, 1), 800},
                           {3, QStringLiteral("Euro"), QDate(2026, 1, 1), 0}};

// A small sheet with every problem the calculation knows, each in a row of its own.
CostData sheet() {
    // Each input maps to its cost and its currency.
    CostData d;
    d.inputs.insert(QStringLiteral("100000001"), {money(12.5), 1});
    d.inputs.insert(QStringLiteral("100000002"), {2, 2}); // 1600 in local currency
    d.inputs.insert(QStringLiteral("100000003"), {5, 7}); // a currency without rate
    d.inputs.insert(QStringLiteral("100000004"), {5, 3}); // a currency with rate 0
    d.inputs.insert(QStringLiteral("100000005"), {0, 1}); // cost 0
    d.inputs.insert(QStringLiteral("900000001"), {0, 1}); // an activity at cost 0
    // The rows are in code order, and index 1 is the batch row.
    d.rows = {row("A00000001", "001", 100), row("B00000001", "   "), row("C00000001", "001"),
              row("C00000002", "001"),      row("M00000001", "001"), row("S00000001", "001"),
              row("T00000001", "001"),      row("U00000001", "001"), row("V00000001", "001"),
              row("W00000001", "001"),      row("X00000001", "001")};
    // A batch row is costed from batchCost and batchCurrency, not from a formula.
    CostRow& batch = d.rows[1];
    batch.batch = true;
    batch.batchCost = money(10.55456);
    batch.batchCurrency = 2;
    // A formula is keyed by product code plus formula code with trailing blanks dropped, so B's
    // blank formula gives the key "B00000001".
    auto& f = d.formulas;
    // A = 2 x 12.5 + 0.5 x S + 1600
    f[QStringLiteral("A00000001001")] = {input("100000001", 2), product("S00000001", "001", 0.5),
                                         input("100000002", 1)};
    f[QStringLiteral("B00000001")] = {input("100000001", 1)}; // ignored: costed from its input
    // C1 and C2 contain each other.
    f[QStringLiteral("C00000001001")] = {input("100000001", 1), product("C00000002", "001", 1)};
    f[QStringLiteral("C00000002001")] = {input("100000001", 2), product("C00000001", "001", 1)};
    // A sub-product without a row of the sheet (a code ending in 000000).
    f[QStringLiteral("M00000001001")] = {input("100000001", 1), product("Z00000000", "000", 1)};
    // S = 4 x 12.5 = 50, plus 2 units of an input at rate 0, which adds nothing. A takes 0.5 x 50
    // = 25.
    f[QStringLiteral("S00000001001")] = {input("100000001", 4), input("100000004", 2)};
    // Input 100000003 is in currency 7, which has no rate.
    f[QStringLiteral("T00000001001")] = {input("100000001", 1), input("100000003", 1)};
    // The zero-cost input and the zero-cost activity both raise a note. Only the activity's note,
    // the last one met, is kept.
    f[QStringLiteral("U00000001001")] = {input("100000001", 1), input("100000005", 1),
                                         input("900000001", 1)};
    // One input does not exist and one consumption is 0. The zero consumption comes last, so its
    // note is kept.
    f[QStringLiteral("V00000001001")] = {input("100000001", 1), input("100000009", 1),
                                         input("100000002", 0)};
    // S at consumption 0 is skipped. X has no formula, so it costs 0 and W gets the null
    // sub-product note.
    f[QStringLiteral("W00000001001")] = {input("100000001", 1), product("S00000001", "001", 0),
                                         product("X00000001", "001", 1)};
    return d;
}

// C1 is taken first: 12.5 + 1 x C2. C2 meets C1 while C1 is still being costed, so C1 counts as 0
// there and C2 gets the note: C2 = 25, then C1 = 37.5.
TEST(CostCalculation, EveryRowIsCostedOnceWithItsNotes) {
    CostData d = sheet();
    calculateCosts(d, kRates);
    struct Case {
        const char* code;
        double cost;
        const char* note;
    } cases[] = {
        {"A00000001", 25 + 25 + 1600, ""},
        {"B00000001", 8443.65, ""}, // 10.55456 x 800 = 8443.648
        {"C00000001", 12.5 + 25, ""},
        {"C00000002", 25, "SUBPRODUCTO C00000001 001  con costo nulo"},
        {"M00000001", 12.5, "Subproducto en formula no existe"},
        {"S00000001", 50, ""}, // the input at rate 0 adds 0 without a note
        {"T00000001", 12.5, "Cotización de moneda en cero:"},
        {"U00000001", 12.5, "Costo de actividad en cero:900000001"},
        {"V00000001", 12.5, "Consumo nulo:V00000001/001"},
        {"W00000001", 12.5, "SUBPRODUCTO X00000001 001  con costo nulo"},
        {"X00000001", 0, "Producto sin formula"},
    };
    // Every row must come out marked calculated, including the batch row and X, which has no
    // formula.
    for (const Case& c : cases) {
        const CostRow& r = find(d, c.code);
        EXPECT_TRUE(r.calculated) << c.code;
        EXPECT_EQ(r.newCost, money(c.cost)) << c.code;
        EXPECT_EQ(r.note, QString::fromUtf8(c.note)) << c.code;
    }
    // The variation is a percentage of the old cost: (1650 - 100) / 100 x 100 = 1550. An old cost
    // of 0 gives 0.
    EXPECT_DOUBLE_EQ(find(d, "A00000001").variation(), (1650.0 - 100) / 100 * 100);
    EXPECT_DOUBLE_EQ(find(d, "S00000001").variation(), 0); // old cost 0

    // Each problem of an input item in turn, the last one met is the note kept.
    CostData one;
    // One row is recalculated three times with a changed formula. Each run must rebuild the note
    // from scratch.
    one.rows = {row("P00000001", "001")};
    one.inputs.insert(QStringLiteral("100000005"), {0, 1});
    one.formulas[QStringLiteral("P00000001001")] = {input("100000005", 1), input("100000007", 1)};
    calculateCosts(one, kRates);
    // The zero-cost input comes first and the missing input last, so the missing input's note
    // wins.
    EXPECT_EQ(one.rows[0].note, QStringLiteral("No existe insumo:100000007"));
    one.formulas[QStringLiteral("P00000001001")] = {input("100000007", 1), input("100000005", 1),
                                                    product("P00000001", "001", 0)};
    calculateCosts(one, kRates);
    // The last item here is the product item at consumption 0. Its note has no code suffix, unlike
    // the input-item note in V.
    EXPECT_EQ(one.rows[0].note, QStringLiteral("Consumo nulo"));
    one.formulas[QStringLiteral("P00000001001")].pop_back();
    calculateCosts(one, kRates);
    // With the product item removed, the zero-cost input is the last problem met.
    EXPECT_EQ(one.rows[0].note, QStringLiteral("Costo de insumo en cero:100000005"));
}

TEST(CostCalculation, TheWalkTellsOfEachRowItTakesUpBeforeCostingIt) {
    CostData d = sheet();
    QStringList taken;
    // The callback fires before a row is costed, so it must always see calculated false and an
    // empty note.
    calculateCosts(d, kRates, [&taken](const CostRow& r) {
        EXPECT_FALSE(r.calculated) << r.code.toStdString();
        EXPECT_TRUE(r.note.isEmpty()) << r.code.toStdString();
        taken << r.code;
    });
    // Code order, without the batch product (costed from its input) and the rows costed on the
    // way down from an earlier one (S from A, C2 from C1, X from W).
    EXPECT_EQ(taken, (QStringList{QStringLiteral("A00000001"), QStringLiteral("C00000001"),
                                  QStringLiteral("M00000001"), QStringLiteral("T00000001"),
                                  QStringLiteral("U00000001"), QStringLiteral("V00000001"),
                                  QStringLiteral("W00000001")}));
}

// Currency 9 is not in kRates, so the cost is 0 and the rate note ends with nothing after the
// colon.
TEST(CostCalculation, ABatchProductWithoutRateCostsNothingWithANote) {
    CostData d;
    d.rows = {row("B00000001", "   ")};
    d.rows[0].batch = true;
    d.rows[0].batchCost = 10;
    d.rows[0].batchCurrency = 9;
    calculateCosts(d, kRates);
    EXPECT_TRUE(d.rows[0].calculated);
    EXPECT_TRUE(d.rows[0].newCost.isZero());
    EXPECT_EQ(d.rows[0].note, QStringLiteral("Cotización de moneda en cero:"));
}

TEST(CostCalculation, ASumOnAHalfCentRoundsUp) {
    CostData d;
    d.rows = {row("R00000001", "001")};
    d.inputs.insert(QStringLiteral("100000001"), {money(0.125), 1});
    d.inputs.insert(QStringLiteral("100000002"), {money(0.35), 1});
    // 0.125 + 0.35 = 0.475 (in doubles 0.47499999...) -> 0.48
    d.formulas[QStringLiteral("R00000001001")] = {input("100000001", 1), input("100000002", 1)};
    // The sum is rounded to cents half up on its exact decimal value, so the result is 0.48 and
    // not 0.47.
    calculateCosts(d, kRates);
    EXPECT_EQ(d.rows[0].newCost, money(0.48));
}

// A company: a product with a sub-product and a sub-product without a row of the sheet, a batch
// product and a base code ending in "000000".
class CostSave : public testsupport::DbTest {
protected:
    // The scratch company and the user are set before the tables are cleared and seeded.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("demo");
        for (const char* t :
             {"prodcmp", "prodvtas", "formulas", "formulas_log", "formulas_bak_mov",
              "formulas_bak_ins", "formulas_bak_mon", "formulas_bak_cab", "formulas_bak_itm"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Cost texts use a decimal comma: '125,50' is read as 125.5. B00000001 is also an input,
        // and its 10.554 in currency 2 prices the batch row: 10.554 x 800 = 8443.2.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','Arcilla','KG','125,50',1),('100000002','Esmalte','KG','2',2),"
             "('B00000001','Lote','KG','10,554',2),('100000009','Sin uso','KG','3',1)");
        // Z00000000 ends in 000000, so it is not a row of the sheet. B is the batch product
        // through codi_lote and is inactive (l_activo 0).
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, codi_lote, "
             "costo_cst, "
             "l_activo) values ('P00000001','001','Ladrillo','UN','',99,1),"
             "('P00000002','001','Pasta','KG','',0,1),('B00000001','   ','Lote','KG','L1',5,0),"
             "('Z00000000','000','Base','UN','',7,1)");
        // P2 = 4 x 125.50 + 2 x 800 = 2102; P1 = 2 x 125.50 + 0.5 x P2 (Z is no row of the sheet)
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('P00000001001','100000001','I','',2,1),('P00000001001','P00000002','P','001',0.5,2),"
             "('P00000001001','Z00000000','P','000',1,3),"
             "('P00000002001','100000001','I','',4,1),('P00000002001','100000002','I','',1,2)");
    }
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    double number(const Sql& q) { return db().run(q).value(1).toDouble(); }
    // Reads one column of a product's prodvtas row: costo_cst by default, or a period column such
    // as cost12.
    double cost(const char* code, const char* column = "costo_cst") {
        return number(Sql("select ")
                      << sql::ident(QString::fromLatin1(column))
                      << " from prodvtas where codi_prod=" << sql::text(QString::fromLatin1(code)));
    }
    // On a failed read the failure is recorded and empty data is returned, so the caller's checks
    // fail instead of crashing.
    CostData calculated() {
        std::optional<CostData> d = readCostData(*session);
        EXPECT_TRUE(d.has_value());
        if (!d) return {};
        calculateCosts(*d, rates);
        return std::move(*d);
    }
    // This is not const because one test overrides currency 2's rate.
    CurrencyArray rates{{1, QStringLiteral("Peso"), QDate(2026, 1, 1), 1},
                        {2, QStringLiteral("Dolar"), QDate(2026, 1, 1), 800}};
};

TEST_F(CostSave, EveryRowItemAndInputIsReadInThreeStatements) {
    // The first call resolves the table names, so the counted call measures only the reads of
    // rows, items and inputs.
    ASSERT_TRUE(readCostData(*session)); // the table names are resolved once per session
    const quint64 before = db().statementCount();
    const std::optional<CostData> d = readCostData(*session);
    EXPECT_EQ(db().statementCount() - before, 3u);
    ASSERT_TRUE(d.has_value());
    // The rows come back in code order: B, P1, P2.
    ASSERT_EQ(d->rows.size(), 3u); // the base code is left out
    EXPECT_EQ(d->rows[0].code, QStringLiteral("B00000001"));
    EXPECT_TRUE(d->rows[0].batch);
    EXPECT_EQ(d->rows[0].batchCost, money(10.554));
    EXPECT_DOUBLE_EQ(d->rows[1].oldCost, 99);
    EXPECT_TRUE(d->rows[1].active);
    EXPECT_FALSE(d->rows[0].active);
    EXPECT_EQ(d->formulas.value(QStringLiteral("P00000001001")).size(), 3u);
    EXPECT_EQ(d->inputs.value(QStringLiteral("100000001")).cost, money(125.5));

    CostData c = calculated();
    // P1 = 2 x 125.5 + 0.5 x 2102 = 251 + 1051. Z adds nothing and leaves a note.
    EXPECT_DOUBLE_EQ(c.rows[0].newCost.toDouble(), 8443.2);
    EXPECT_DOUBLE_EQ(c.rows[1].newCost.toDouble(), 251 + 1051);
    EXPECT_EQ(c.rows[1].note, QStringLiteral("Subproducto en formula no existe"));
    EXPECT_DOUBLE_EQ(c.rows[2].newCost.toDouble(), 2102);

    // A formula edited meanwhile: its items and the inputs are read again, the old costs kept.
    exec("update formulas set consumo=5 where prd_sale='P00000002001' and prd_buy='100000001'");
    exec("update prodvtas set costo_cst=1 where codi_prod='P00000001'");
    const quint64 again = db().statementCount();
    // The reread takes two statements, formula items and inputs; the rows are not read again.
    ASSERT_TRUE(rereadFormulas(*session, c));
    EXPECT_EQ(db().statementCount() - again, 2u);
    calculateCosts(c, rates);
    EXPECT_DOUBLE_EQ(c.rows[2].newCost.toDouble(), 2227.5);
    EXPECT_DOUBLE_EQ(c.rows[1].newCost.toDouble(), 251 + 1113.75);
    EXPECT_DOUBLE_EQ(c.rows[1].oldCost, 99);
}

TEST_F(CostSave, SavingAPeriodTwiceKeepsOneSnapshotOfInputsRatesAndUnchangedFormulas) {
    CostData d = calculated();
    // Month 12 of 2026 writes to column cost12 and to snapshot period '122026'.
    ASSERT_TRUE(saveCosts(*session, d, rates, 12, 2026));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_DOUBLE_EQ(cost("P00000001"), 1302);
    EXPECT_DOUBLE_EQ(cost("P00000001", "cost12"), 1302);
    EXPECT_DOUBLE_EQ(cost("P00000002", "cost12"), 2102);
    EXPECT_DOUBLE_EQ(cost("B00000001"), 8443.2);
    EXPECT_DOUBLE_EQ(cost("Z00000000"), 0); // not in the sheet
    EXPECT_DOUBLE_EQ(cost("P00000001", "cost11"), 0);
    // After a save, each row's oldCost takes the cost just saved.
    EXPECT_DOUBLE_EQ(d.rows[1].oldCost, 1302);
    // The inputs of formulas, the normalised cost text.
    EXPECT_EQ(count("select count(*) from formulas_bak_ins where codi_mes='122026'"), 2);
    EXPECT_DOUBLE_EQ(number("select costo from formulas_bak_ins where codi_insumo='100000001'"),
                     125.5);
    EXPECT_DOUBLE_EQ(number("select valor from formulas_bak_mon where moneda=2"), 800);
    // One header per sheet key, B included, on a first save.
    EXPECT_EQ(count("select count(*) from formulas_bak_cab"), 3); // every key, first time
    EXPECT_EQ(count("select count(*) from formulas_bak_itm i join formulas_bak_cab c "
                    "on c.n_interno=i.n_interno where c.codi_prod='P00000001'"),
              3);
    // Each header is matched to a movement row by date and time.
    EXPECT_EQ(count("select count(*) from formulas_bak_cab c join formulas_bak_mov m "
                    "on m.fecha=c.fecha and m.hora=c.hora"),
              3);

    // rates[1] is currency 2. At 900, P2 = 4 x 125.5 + 2 x 900 = 2302.
    rates[1].rate = 900; // an override: saved with the costs it gave
    calculateCosts(d, rates);
    ASSERT_TRUE(saveCosts(*session, d, rates, 12, 2026));
    // Saving the same period again replaces the input and rate snapshots instead of adding to
    // them. Movements grow to 2, and headers stay at 3 because no formula changed.
    EXPECT_EQ(count("select count(*) from formulas_bak_ins where codi_mes='122026'"), 2);
    EXPECT_EQ(count("select count(*) from formulas_bak_mon where codi_mes='122026'"), 2);
    EXPECT_DOUBLE_EQ(number("select valor from formulas_bak_mon where moneda=2"), 900);
    EXPECT_EQ(count("select count(*) from formulas_bak_mov where codi_mes='122026'"), 2);
    EXPECT_EQ(count("select count(*) from formulas_bak_cab"), 3);
    EXPECT_DOUBLE_EQ(cost("P00000002"), 4 * 125.5 + 1800);

    // A change logged in the snapshot's own minute is not snapshotted again; a later one is.
    exec("insert into formulas_log (prd_sale, c_accion, fecha, hora) "
         "select 'P00000002001', 'U', fecha, hora from formulas_bak_cab limit 1");
    // The log entry carries the snapshot's own date and time, so it is not newer and no header is
    // added.
    ASSERT_TRUE(saveCosts(*session, d, rates, 12, 2026));
    EXPECT_EQ(count("select count(*) from formulas_bak_cab"), 3);
    exec("insert into formulas_log (prd_sale, c_accion, fecha, hora) "
         "select 'P00000002001', 'U', fecha + interval 1 day, hora from formulas_bak_cab limit 1");
    // A change a day later gives P2 a second header with its 2 items: 5 items from the first
    // snapshot plus 2 is 7, and there is one movement per save, 4.
    ASSERT_TRUE(saveCosts(*session, d, rates, 11, 2026));
    EXPECT_EQ(count("select count(*) from formulas_bak_cab where codi_prod='P00000002'"), 2);
    EXPECT_EQ(count("select count(*) from formulas_bak_itm"), 3 + 2 + 2);
    EXPECT_EQ(count("select count(*) from formulas_bak_mov"), 4);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CostSave, ASaveTellsEachStepAndRowBeforeItsCommit) {
    CostData d = calculated();
    // A second connection sees only committed data. costo_cst must still read 99 in every
    // callback, so the whole save commits after the last callback.
    const std::unique_ptr<sql::Connection> other = newConnection();
    // What another user sees of the current costs while the save goes on.
    const auto seen = [&other] {
        return other->run("select costo_cst from prodvtas where codi_prod='P00000001'")
            .value(1)
            .toDouble();
    };
    QStringList told;
    // There are three callbacks: a step message, one call per row with its description, and a
    // final call with the row count.
    const CostSaveProgress progress{[&](const QString& message) {
                                        EXPECT_DOUBLE_EQ(seen(), 99) << message.toStdString();
                                        told << message;
                                    },
                                    [&](const CostRow& r) { told << r.description.trimmed(); },
                                    [&](std::size_t rows) {
                                        EXPECT_DOUBLE_EQ(seen(), 99);
                                        told << QStringLiteral("= %1").arg(rows);
                                    }};
    ASSERT_TRUE(saveCosts(*session, d, rates, 12, 2026, progress));
    EXPECT_EQ(told, (QStringList{QStringLiteral("Reseteando costos actuales..."),
                                 QStringLiteral("Creando respaldo insumos..."),
                                 QStringLiteral("Creando respaldo monedas..."),
                                 QStringLiteral("Ladrillo"), QStringLiteral("Lote"),
                                 QStringLiteral("Pasta"), QStringLiteral("= 3")}));
    // Once saveCosts returns, the other connection sees P1's new cost, 1302.
    EXPECT_DOUBLE_EQ(seen(), 1302);
}

TEST_F(CostSave, ASaveThatFailsWritesNothing) {
    CostData d = calculated();
    // With this table renamed, a later statement of the save fails. The name is restored before
    // the checks so that other tests find the table.
    exec("rename table formulas_bak_itm to formulas_bak_itm_x");
    const bool saved = saveCosts(*session, d, rates, 12, 2026);
    exec("rename table formulas_bak_itm_x to formulas_bak_itm");
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.texts(QStringLiteral("alert")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("alert")).front().startsWith(QStringLiteral("Error:")));
    // Costs, the base code's 7, oldCost and every snapshot table are left as before, so the
    // failure undoes all of the save's writes.
    EXPECT_DOUBLE_EQ(cost("P00000001"), 99);
    EXPECT_DOUBLE_EQ(cost("Z00000000"), 7);
    EXPECT_DOUBLE_EQ(d.rows[1].oldCost, 99);
    for (const char* t :
         {"formulas_bak_mov", "formulas_bak_ins", "formulas_bak_mon", "formulas_bak_cab"})
        EXPECT_EQ(count(Sql("select count(*) from ") << sql::ident(QString::fromLatin1(t))), 0)
            << t;
}

} // namespace
