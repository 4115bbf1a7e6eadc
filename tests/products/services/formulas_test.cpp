/*
 * Tests the formula services against a database that SetUp empties and refills with a small
 * catalogue: priced inputs, product formulas whose keys join product code and formula code, and a
 * pair of products that contain each other. Costs, input explosions, sheet loads and saves,
 * alternatives and flags are each checked through their return values and by reading the tables
 * back afterwards. Some tests also count statements with db().statementCount(), so they check how
 * many queries each call makes. Messages shown to the user are read from the recording ui by their
 * msgBox texts.
 */
#include "products/formulas/formula_cost.h"
#include "products/services/formulas.h"
#include "support/db_fixture.h"

using namespace products;
using sql::Sql;

namespace {

// Inputs in two currencies, an activity, a product with a sub-product, a batch product and two
// products that contain each other.
class Formulas : public testsupport::DbTest {
protected:
    // Every test starts from the same rows, so the expected costs below can be worked out by hand
    // from these inserts.
    void SetUp() override {
        DbTest::SetUp();
        // The user code is set because a save writes it into formulas_log; the log test reads
        // "demo" back from the usuario column.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("demo");
        // The tables are emptied before the inserts, so rows left by an earlier test never reach
        // the counts.
        for (const char* t : {"prodcmp", "prodvtas", "formulas", "formulas_log", "stock_bodegas",
                              "familias"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // Prices use both a comma and a point, and the dollar inputs are converted at the
        // fixture's rate of 800: Esmalte costs 2 x 800 = 1600. The batch's price has three
        // decimals, but its expected cost is worked out from 10.55.
        exec("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values "
             "('100000001','Arcilla','KG','12,5',1),('100000002','Esmalte','KG','2',2),"
             "('900000001','Prensado','HR','3',1),('B00000001','Lote','KG','10,554',2)");
        // B00000001 is both a priced input and a batch product with a blank formula code, and its
        // formula row uses the bare product code as the key.
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, codi_lote, peso) "
             "values ('P00000001','001','Ladrillo','UN','',2.5),"
             "('P00000002','001','Pasta','KG','',0),('B00000001','   ','Lote','KG','L1',0),"
             "('C00000001','001','Ciclo uno','UN','',0),('C00000002','001','Ciclo dos','UN','',0)");
        // P1 = 2 x 12.5 + 0.5 x P2 + 1 x 2 x 800; P2 = 4 x 12.5 + 1 x 3 = 53
        exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
             "('P00000001001','100000001','I','',2,1),('P00000001001','P00000002','P','001',0.5,2),"
             "('P00000001001','100000002','I','',1,3),"
             "('P00000002001','100000001','I','',4,1),('P00000002001','900000001','I','',1,2),"
             "('B00000001','100000001','I','',1,1),"
             "('C00000001001','100000001','I','',1,1),('C00000001001','C00000002','P','001',1,2),"
             "('C00000002001','100000001','I','',1,1),('C00000002001','C00000001','P','001',1,2)");
    }
    // Result::value is 1-based here, so value(1) is the single count(*) column.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    qint64 logRows(const char* action) {
        return count(Sql("select count(*) from formulas_log where c_accion=")
                     << sql::text(QString::fromLatin1(action)));
    }
    // A failed load is still recorded as a test failure, but it returns an empty sheet so that the
    // test can go on.
    FormulaSheet load(const QString& code) {
        std::optional<FormulaSheet> sheet = loadFormula(*session, code, QStringLiteral("001"), rates);
        EXPECT_TRUE(sheet.has_value());
        return sheet.value_or(FormulaSheet());
    }
    // Builds a type "I" item the way the editor would before it has been saved, with no stored row
    // behind it.
    static FormulaItem input(const char* code, double consumption, int order) {
        FormulaItem i;
        i.type = QStringLiteral("I");
        i.code = QString::fromLatin1(code);
        i.consumption = consumption;
        i.order = order;
        return i;
    }
    // Rates are passed in as an argument, so each test picks its own: pesos at 1 and dollars at
    // 800.
    CurrencyArray rates{{1, QStringLiteral("Peso"), QDate(2026, 1, 1), 1},
                        {2, QStringLiteral("Dolar"), QDate(2026, 1, 1), 800}};
};

// P1 = 2 x 12.5 + 0.5 x 53 + 1 x 1600 = 1651.5. On the cycle, C1 = 12.5 plus C2's 12.5, and the
// path back into C1 is dropped, giving 25. In strict mode any skipped part makes the whole result
// 0.
TEST_F(Formulas, TheCostOfAKeyAddsItsInputsAndSubProductsReadingOneLevelAtATime) {
    struct Case {
        const char* code;
        const char* formula;
        bool strict;
        double cost;
    } cases[] = {
        {"P00000001", "001", false, 25 + 26.5 + 1600},
        {"P00000001", "001", true, 25 + 26.5 + 1600},
        {"P00000002", "001", false, 53},
        {"B00000001", "   ", false, 10.55 * 800}, // the batch input, not its items
        {"C00000001", "001", false, 25},          // the cycle back to itself is skipped
        {"C00000001", "001", true, 0},
        {"X00000001", "001", false, 0}, // no items
    };
    // The table names are resolved once per session: not counted below.
    ASSERT_TRUE(CALCULACOSTO(*session, QStringLiteral("P00000002"), QStringLiteral("001"), false,
                             rates));
    // Each case is measured from its own starting count. The warm-up call above has already
    // resolved the table names, so only the product read and the formula levels are counted.
    for (const Case& c : cases) {
        const quint64 before = db().statementCount();
        const std::optional<double> cost =
            CALCULACOSTO(*session, QString::fromLatin1(c.code), QString::fromLatin1(c.formula),
                         c.strict, rates);
        ASSERT_TRUE(cost.has_value()) << c.code;
        EXPECT_NEAR(*cost, c.cost, 1e-9) << c.code << " strict " << c.strict;
        // The product row, then one statement per level of formulas.
        EXPECT_LE(db().statementCount() - before, 3u) << c.code;
    }
    // A problem below: the sub-product's input has no rate.
    CurrencyArray localOnly{rates.front()};
    // With only pesos there is no rate for Esmalte. Non-strict mode drops its 1600 and keeps 25 +
    // 26.5.
    EXPECT_NEAR(CALCULACOSTO(*session, QStringLiteral("P00000001"), QStringLiteral("001"), false,
                             localOnly)
                    .value(),
                25 + 26.5, 1e-9);
    // The same missing rate in strict mode gives a cost of 0 rather than a failure.
    EXPECT_EQ(CALCULACOSTO(*session, QStringLiteral("P00000001"), QStringLiteral("001"), true,
                           localOnly)
                  .value(),
              0);
    // Skipped items and rates do not produce any message.
    EXPECT_TRUE(ui.messages.empty());
}

// COSTO_INSUMO converts each price with the currency stored on the input row.
TEST_F(Formulas, InputCostsReadCommaOrPointAndTheirCurrency) {
    EXPECT_DOUBLE_EQ(COSTO_INSUMO(*session, QStringLiteral("100000001"), rates), 12.5);
    EXPECT_DOUBLE_EQ(COSTO_INSUMO(*session, QStringLiteral("100000002"), rates), 1600);
    // An unknown code costs 0 and is not an error.
    EXPECT_DOUBLE_EQ(COSTO_INSUMO(*session, QStringLiteral("999999999"), rates), 0);
    const quint64 before = db().statementCount();
    // inputCosts reads every code in one statement. Codes that are not found are simply left out
    // of the map, so three codes give two entries.
    const auto costs = inputCosts(
        *session, {QStringLiteral("100000001"), QStringLiteral("100000002"), QStringLiteral("999")},
        rates);
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_TRUE(costs.has_value());
    EXPECT_EQ(costs->size(), 2);
    EXPECT_DOUBLE_EQ(costs->value(QStringLiteral("100000002")), 1600);
}

// Exploding 10 of P1 passes the sub-product's quantity down: Arcilla = 2 x 10 + 0.5 x 10 x 4 = 40.
// The sub-product's Prensado is expected before P1's own third item.
TEST_F(Formulas, TheExplosionListsEachInputOnceWithItsTotal) {
    const std::optional<Explosion> e =
        INSUMOS_PRODUCCION(*session, QStringLiteral("P00000001"), QStringLiteral("001"), 10, false);
    ASSERT_TRUE(e.has_value());
    ASSERT_EQ(e->inputs.size(), 3u);
    EXPECT_EQ(e->inputs[0].code, QStringLiteral("100000001"));
    EXPECT_DOUBLE_EQ(e->inputs[0].quantity, 2 * 10 + 0.5 * 10 * 4);
    EXPECT_EQ(e->inputs[1].code, QStringLiteral("900000001"));
    // 0.5 x 10 x 1 = 5.
    EXPECT_DOUBLE_EQ(e->inputs[1].quantity, 5);
    EXPECT_EQ(e->inputs[2].code, QStringLiteral("100000002"));
    EXPECT_DOUBLE_EQ(e->inputs[2].quantity, 10);
    EXPECT_FALSE(e->stopped);

    // A stored cycle ends; each product of it is exploded once on the way.
    const auto cycle =
        INSUMOS_PRODUCCION(*session, QStringLiteral("C00000001"), QStringLiteral("001"), 1, false);
    // C1 brings one Arcilla and C2 brings another, so the total is 2. The walk stops when it
    // reaches C1 again.
    ASSERT_TRUE(cycle && cycle->inputs.size() == 1u);
    EXPECT_DOUBLE_EQ(cycle->inputs[0].quantity, 2);

    // The only sub-product with consumption 0: no inputs; strict stops there.
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('Z00000001001','P00000002','P','001',0,1)");
    // A zero consumption gives no inputs in either mode, but only strict mode reports that it
    // stopped.
    for (bool strict : {false, true}) {
        const auto zero = INSUMOS_PRODUCCION(*session, QStringLiteral("Z00000001"),
                                             QStringLiteral("001"), 1, strict);
        ASSERT_TRUE(zero.has_value());
        EXPECT_TRUE(zero->inputs.empty());
        EXPECT_EQ(zero->stopped, strict);
    }
}

// The stored costo_cst of 1 is ignored: the product item is shown at its calculated cost of 53, so
// the total is 25 + 26.5 + 1600 = 1651.5.
TEST_F(Formulas, TheEditorShowsAProductItemAtItsCalculatedCost) {
    exec("update prodvtas set costo_cst=1 where codi_prod='P00000002'");
    const FormulaSheet sheet = load(QStringLiteral("P00000001"));
    ASSERT_EQ(sheet.items.size(), 3u);
    EXPECT_EQ(sheet.items[1].kind(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(sheet.items[1].unitCost, 53);
    EXPECT_DOUBLE_EQ(totalCost(sheet, rates), 1651.5);
    // An empty formula is one blank line.
    const FormulaSheet empty = load(QStringLiteral("Q00000001"));
    ASSERT_EQ(empty.items.size(), 1u);
    EXPECT_TRUE(empty.items[0].isBlank());
}

// A freshly loaded sheet has changed false, so neither a save nor an alternative writes anything,
// and each shows the same message.
TEST_F(Formulas, WithoutChangesOrWithAZeroConsumptionNothingIsWritten) {
    FormulaSheet sheet = load(QStringLiteral("P00000001"));
    EXPECT_EQ(saveFormula(*session, sheet, rates), FormulaWrite::NoChanges);
    EXPECT_EQ(saveAlternative(*session, sheet, QStringLiteral("002"), 1, QStringLiteral("Otra"),
                              rates),
              FormulaWrite::NoChanges);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList(2, QStringLiteral("No se registran modificaciones")));

    // Once the sheet is marked changed, a single zero-consumption item refuses the whole save. The
    // first item's new consumption of 3 is not stored either, and no log row is written.
    sheet.changed = true;
    sheet.items[0].consumption = 3;
    sheet.items.push_back(input("900000001", 0, 4));
    EXPECT_EQ(saveFormula(*session, sheet, rates), FormulaWrite::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("ERROR: Existen items con consumo nulo"));
    EXPECT_EQ(count("select count(*) from formulas_log"), 0);
    EXPECT_EQ(count("select consumo from formulas where prd_sale='P00000001001' and orden=1"), 2);
}

// The edits give one update, one insert and one delete. The new cost is 4 x 12.5 + 26.5 + 2 x 3 =
// 82.5.
TEST_F(Formulas, ASaveLogsWhatChangedAndWritesTheCost) {
    FormulaSheet sheet = load(QStringLiteral("P00000001"));
    sheet.changed = true;
    sheet.items[0].consumption = 4;                  // "U"
    sheet.deleted.push_back(sheet.items[2]);         // saved: "D"
    sheet.items.erase(sheet.items.begin() + 2);
    sheet.items.push_back(input("900000001", 2, 3)); // "I"
    // Added and deleted again before the save (no stored row): no log row.
    sheet.deleted.push_back(input("100000002", 1, 9));
    ASSERT_EQ(saveFormula(*session, sheet, rates), FormulaWrite::Done);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(),
              QStringLiteral("Se han grabado correctamente los datos en el servidor"));
    EXPECT_EQ(logRows("U"), 1);
    EXPECT_EQ(logRows("I"), 1);
    EXPECT_EQ(logRows("D"), 1);
    // The log keeps both the old and the new consumption together with the user, in that column
    // order.
    sql::Result u = db().run("select consumo_old, consumo_new, usuario from formulas_log "
                             "where c_accion='U'");
    EXPECT_DOUBLE_EQ(u.value(1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(u.value(2).toDouble(), 4);
    EXPECT_EQ(u.value(3).trimmed(), QStringLiteral("demo"));
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001'"), 3);
    EXPECT_DOUBLE_EQ(db().run("select costo_cst from prodvtas where codi_prod='P00000001'")
                         .value(1)
                         .toDouble(),
                     50 + 26.5 + 6);

    // Every item deleted: no rows stored, a "D" row each.
    FormulaSheet again = load(QStringLiteral("P00000001"));
    // The reloaded sheet has three stored items. All of them are moved to deleted, and the
    // editor's single blank line is left behind; the blank line must not be saved as a row.
    again.changed = true;
    again.deleted = again.items;
    again.items.assign(1, FormulaItem());
    ASSERT_EQ(saveFormula(*session, again, rates), FormulaWrite::Done);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001'"), 0);
    // The three new "D" rows are added to the one from the first save, and the earlier "I" row
    // stays alone.
    EXPECT_EQ(logRows("D"), 1 + 3);
    EXPECT_EQ(logRows("I"), 1);
}

// A second session with its own connection and clock stands in for another user on the same
// company and user code.
TEST_F(Formulas, OfTwoUsersSavingTheSameFormulaTheSecondIsToldAndNothingDoubles) {
    testsupport::RecordingUi otherUi;
    core::ManualClock otherClock;
    common::Session other(testsupport::testSettings(), otherUi, otherClock);
    other.setConnection(newConnection());
    other.user = session->user;

    FormulaSheet mine = load(QStringLiteral("P00000001"));
    std::optional<FormulaSheet> theirs =
        loadFormula(other, QStringLiteral("P00000001"), QStringLiteral("001"), rates);
    ASSERT_TRUE(theirs);
    mine.changed = theirs->changed = true;
    mine.items.push_back(input("900000001", 1, 4));
    theirs->items.push_back(input("100000002", 5, 4));

    // Their save, made first, succeeds and adds a fourth row. Mine was loaded before that save, so
    // it is detected as stale, and none of its items are written.
    EXPECT_EQ(saveFormula(other, *theirs, rates), FormulaWrite::Done);
    EXPECT_EQ(saveFormula(*session, mine, rates), FormulaWrite::Stale);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{kStaleFormula});
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001'"), 4);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001' and "
                    "prd_buy='900000001'"),
              0);
    // Read again, the formula saves.
    FormulaSheet reloaded = load(QStringLiteral("P00000001"));
    reloaded.changed = true;
    reloaded.items.push_back(input("900000001", 1, 5));
    EXPECT_EQ(saveFormula(*session, reloaded, rates), FormulaWrite::Done);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001'"), 5);
}

// The familias row lets finishedProductFamily find a finished family for P00000001.
TEST_F(Formulas, AnAlternativeIsANewVariantWithItsItemsLogAndCost) {
    exec("insert into familias (codi_familia, codi_subfamilia, tipo_estado) values ('P','00','T')");
    FormulaSheet sheet = load(QStringLiteral("P00000001"));
    sheet.changed = true;
    sheet.items[2].consumption = 2;
    ASSERT_EQ(saveAlternative(*session, sheet, QStringLiteral("002"), 3.5,
                              QStringLiteral("Más esmalte"), rates),
              FormulaWrite::Done);
    sql::Result p = db().run("select desc_form, peso, costo_cst, l_activo, unid_med from prodvtas "
                             "where codi_prod='P00000001' and codi_form='002'");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.value(1).trimmed(), QStringLiteral("Más esmalte"));
    EXPECT_DOUBLE_EQ(p.value(2).toDouble(), 3.5);
    // The alternative's cost uses the sheet's edited Esmalte consumption of 2, giving 2 x 1600.
    // The 001 rows keep their old values.
    EXPECT_DOUBLE_EQ(p.value(3).toDouble(), 25 + 26.5 + 3200);
    EXPECT_TRUE(p.value(4).toBool());
    EXPECT_EQ(p.value(5).trimmed(), QStringLiteral("UN"));
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001002'"), 3);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001001'"), 3);
    // Three "I" rows, one for each item copied into the new formula.
    EXPECT_EQ(logRows("I"), 3);
    EXPECT_TRUE(finishedProductFamily(*session, QStringLiteral("P00000001")));

    // The code is taken now: nothing more is written.
    EXPECT_EQ(saveAlternative(*session, sheet, QStringLiteral("002"), 1, QStringLiteral("x"),
                              rates),
              FormulaWrite::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).last(), QStringLiteral("Código ya existe"));
    EXPECT_EQ(logRows("I"), 3);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P00000001002'"), 3);
}

// P2's formula 002 exists only as a product row with no items. dependants finds P1 because P1's
// formula contains P2 001.
TEST_F(Formulas, ADependantAlternativeUsesTheParentsNewFormula) {
    exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values ('P00000002','002','Pasta')");
    const auto deps = dependants(*session, QStringLiteral("P00000002"), QStringLiteral("001"));
    ASSERT_TRUE(deps && deps->size() == 1u);
    EXPECT_EQ(deps->front().code, QStringLiteral("P00000001"));
    EXPECT_EQ(deps->front().description, QStringLiteral("Ladrillo"));
    // P1's items are copied into 00B, with the P2 item pointed at formula 002.
    ASSERT_EQ(createDependantAlternative(*session, deps->front(), QStringLiteral("00B"),
                                         QStringLiteral("Con pasta 002"),
                                         QStringLiteral("P00000002"), QStringLiteral("001"),
                                         QStringLiteral("002"), rates),
              FormulaWrite::Done);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P0000000100B' and "
                    "prd_buy='P00000002' and codi_form='002'"),
              1);
    EXPECT_EQ(count("select count(*) from formulas where prd_sale='P0000000100B'"), 3);
    EXPECT_EQ(logRows("I"), 3);
    // P2 002 has no items: the sub-product costs nothing and is skipped.
    EXPECT_DOUBLE_EQ(db().run("select costo_cst from prodvtas where codi_prod='P00000001' and "
                              "codi_form='00B'")
                         .value(1)
                         .toDouble(),
                     25 + 1600);
}

// Every formula of P1 starts as standard. After markStandard only 001 keeps l_vigente.
TEST_F(Formulas, TheStandardFormulaIsOnePerProduct) {
    exec("insert into prodvtas (codi_prod, codi_form, l_vigente) values ('P00000001','002',1),"
         "('P00000001','003',1)");
    ASSERT_TRUE(markStandard(*session, QStringLiteral("P00000001"), QStringLiteral("001")));
    EXPECT_EQ(count("select count(*) from prodvtas where codi_prod='P00000001' and l_vigente"), 1);
    EXPECT_EQ(count("select count(*) from prodvtas where codi_prod='P00000001' and l_vigente and "
                    "codi_form='001'"),
              1);
}

// A negative stock counts as non-zero, just as a positive one would, so deactivating is refused
// and the product stays active.
TEST_F(Formulas, AProductWithStockAnywhereStaysActive) {
    exec("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) values "
         "(1,'P','P00000001','001',0),(2,'P','P00000001','001',-3)");
    EXPECT_FALSE(setProductActive(*session, QStringLiteral("P00000001"), QStringLiteral("001"),
                                  false));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: Producto figura con stock no nulo")});
    EXPECT_TRUE(productActive(*session, QStringLiteral("P00000001"), QStringLiteral("001")).value());
    // Once every warehouse holds zero, the product can be deactivated and then activated again.
    exec("update stock_bodegas set stock=0");
    EXPECT_TRUE(setProductActive(*session, QStringLiteral("P00000001"), QStringLiteral("001"),
                                 false));
    EXPECT_FALSE(productActive(*session, QStringLiteral("P00000001"), QStringLiteral("001")).value());
    EXPECT_TRUE(setProductActive(*session, QStringLiteral("P00000001"), QStringLiteral("001"),
                                 true));
}

// treeContains(x, y) is true when y appears anywhere below x's formula.
TEST_F(Formulas, AProductContainingTheEditedOneIsSeenHoweverDeep) {
    // A -> B: B may not take A; a stored cycle is still seen and ends.
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('A00000001001','B00000009','P','001',1,1),('B00000009001','100000001','I','',1,1)");
    const QString a = formulaKey(QStringLiteral("A00000001"), QStringLiteral("001"));
    const QString b = formulaKey(QStringLiteral("B00000009"), QStringLiteral("001"));
    EXPECT_TRUE(treeContains(*session, a, b).value());
    EXPECT_FALSE(treeContains(*session, b, a).value());
    const QString c1 = formulaKey(QStringLiteral("C00000001"), QStringLiteral("001"));
    // C2 reaches C1 directly. Checking C1 for A has to walk the stored cycle, and it ends with
    // false.
    EXPECT_TRUE(treeContains(*session, formulaKey(QStringLiteral("C00000002"),
                                                  QStringLiteral("001")), c1)
                    .value());
    EXPECT_FALSE(treeContains(*session, c1, a).value());
}

} // namespace
