// The formula editor's save (F8), its alternative formula (F12) and the shared cost calculation
// behind a slow link (20 ms round trip by default): a product key whose formula has 300 lines,
// 20 of them sub-products that go four levels deep. Statements sent and time of each.
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "products/formulas/formula_cost.h"
#include "products/services/formulas.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

const char* kSchema = "b_formulas";
// R's formula has kLines lines: 280 inputs and kProducts sub-products. Each S, T and U key has
// kSubInputs input lines.
constexpr int kLines = 300, kProducts = 20, kSubInputs = 10;

// Statements sent through the session and wall-clock milliseconds of one measured call.
struct Measure {
    quint64 statements = 0;
    qint64 ms = 0;
};

// The count is read before and after work, so only statements sent by that call are counted. Setup
// over the direct connection is never counted.
template <class F> Measure measure(common::Session& s, F&& work) {
    QElapsedTimer t;
    const quint64 before = s.db().statementCount();
    t.start();
    work();
    return {s.db().statementCount() - before, t.elapsed()};
}

void print(const char* what, const Measure& m, const char* target) {
    std::printf("%-46s %3llu statements %6lld ms   (target %s)\n", what,
                static_cast<unsigned long long>(m.statements), static_cast<long long>(m.ms),
                target);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodcmp", "prodvtas", "formulas", "formulas_log", "familias"}))
        return 1;
    // Inputs 1..400 at 1,5; the product R with 280 inputs and 20 sub-products S1..S20; each Sn
    // has 10 inputs and Tn, each Tn 10 inputs and Un, each Un 10 inputs.
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) "
                          "select concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG', "
                          "'1,5', 1 from seq_1_to_400"));
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) "
                          "values ('R00000001','001','Producto','UN')"));
    // 20 keys at each of the levels S, T and U, e.g. "S00000001", each under formula 001.
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) "
                          "select concat(l.c, lpad(seq, 8, '0')), '001', concat('Sub ', seq), "
                          "'KG' from seq_1_to_")
                     << kProducts << ", (select 'S' as c union select 'T' union select 'U') l");
    // Inputs 1 to 280 at consumption 0.5. Because orden is seq mod 100, values repeat: seq 100 and
    // 200 both get 0.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select 'R00000001001', concat('1', lpad(seq, 8, '0')), 'I', "
                          "'', 0.5, seq mod 100 from seq_1_to_")
                     << (kLines - kProducts));
    // Each of S1 to S20 becomes a sub-product line of R with formula 001, consumption 1 and orden
    // 99.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select 'R00000001001', concat('S', lpad(seq, 8, '0')), 'P', "
                          "'001', 1, 99 from seq_1_to_")
                     << kProducts);
    // Each of the 60 S, T and U formulas gets inputs 1 to 10 at consumption 2.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select concat(l.c, lpad(p.seq, 8, '0'), '001'), "
                          "concat('1', lpad(i.seq, 8, '0')), 'I', '', 2, i.seq from seq_1_to_")
                     << kProducts << " p, seq_1_to_" << kSubInputs
                     << " i, (select 'S' as c union select 'T' union select 'U') l");
    // Links Sn to Tn and Tn to Un. Un has no sub-product lines, so the deepest chain is R, Sn, Tn,
    // Un.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select concat(l.c, lpad(seq, 8, '0'), '001'), "
                          "concat(l.n, lpad(seq, 8, '0')), 'P', '001', 1, 50 from seq_1_to_")
                     << kProducts << ", (select 'S' as c, 'T' as n union select 'T', 'U') l");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "formulas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QLatin1String(t),
                             schema + QLatin1Char('.') + QLatin1String(t));
    // Only currency 1 at rate 1, the currency every seeded input carries.
    const products::CurrencyArray rates{{1, QStringLiteral("Pesos"), QDate(2026, 1, 1), 1}};
    const QString code = QStringLiteral("R00000001"), formula = QStringLiteral("001");

    std::printf("formulas: %d lines, %d sub-products four levels deep, link round trip %d ms\n",
                kLines, kProducts, rtt);
    std::optional<double> cost;
    const Measure calc =
        measure(s, [&] { cost = products::CALCULACOSTO(s, code, formula, false, rates); });
    print("CALCULACOSTO of the four-level product", calc, "at most 5");
    std::optional<products::FormulaSheet> sheet;
    const Measure load =
        measure(s, [&] { sheet = products::loadFormula(s, code, formula, rates); });
    print("loading the editor", load, "-");
    // Ends with 1 unless the cost was calculated and the editor returned all 300 lines.
    if (!cost || !sheet || sheet->items.size() != std::size_t(kLines)) {
        std::printf("the formula was not read\n");
        return 1;
    }
    sheet->changed = true;
    sheet->items[0].consumption = 0.75;
    // The second line goes to the deleted list and leaves items, so the save sees 1 changed, 1
    // deleted and 1 added line.
    sheet->deleted.push_back(sheet->items[1]);
    sheet->items.erase(sheet->items.begin() + 1);
    // After the erase, index 2 holds what was the fourth line loaded.
    products::FormulaItem added = sheet->items[2];
    added.record = 0;
    // Input 399 exists in prodcmp (1 to 400) but is in none of the formulas seeded above.
    added.code = QStringLiteral("100000399");
    sheet->items.push_back(added);
    products::FormulaWrite saved = products::FormulaWrite::Failed;
    const Measure f8 = measure(s, [&] { saved = products::saveFormula(s, *sheet, rates); });
    print("F8, save (1 changed, 1 deleted, 1 added)", f8, "at most 12 statements, 0.5 s");
    products::FormulaWrite alternative = products::FormulaWrite::Failed;
    const Measure f12 = measure(s, [&] {
        // Saved as formula "002" from the sheet as it stands after the F8 edits.
        alternative = products::saveAlternative(s, *sheet, QStringLiteral("002"), 1,
                                                QStringLiteral("Alternativa"), rates);
    });
    print("F12, alternative formula", f12, "at most 10 statements");
    std::printf("cost %.4f; the step-by-step save reads back and inserts each line and costs "
                "each formula of the tree one statement at a time (about 1,100 statements)\n",
                *cost);
    direct->run(sql::Sql("drop database ") << sql::ident(schema));
    // Exits with 0 only when both writes report Done.
    return saved == products::FormulaWrite::Done && alternative == products::FormulaWrite::Done ? 0
                                                                                                : 1;
}
