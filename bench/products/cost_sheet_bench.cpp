// The cost screen's calculation and save behind a slow link (20 ms round trip by default):
// generated companies of 2,000 and 20,000 product keys (four levels) with as many inputs as a
// level has keys, 12 items per formula, one item in ten a sub-product. Statements sent and time
// of each; the walk in memory also with every row it takes up written to a console, as the
// screen shows it.
#include "common/console/colors.h"
#include "common/console/console.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "products/services/cost_sheet.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

const char* kSchema = "b_cost_sheet";
constexpr int kItems = 12;

struct Measure {
    quint64 statements = 0;
    qint64 ms = 0;
    qint64 serverMs = -1; // processor time of the server
};

template <class F> Measure measure(common::Session& s, F&& work) {
    QElapsedTimer t;
    const quint64 before = s.db().statementCount();
    const qint64 cpu = benchsupport::serverCpuMs();
    t.start();
    work();
    const qint64 ms = t.elapsed();
    const qint64 cpuAfter = benchsupport::serverCpuMs();
    return {s.db().statementCount() - before, ms, cpu < 0 ? -1 : cpuAfter - cpu};
}

void print(const char* what, const Measure& m, const char* target) {
    std::printf("%-44s %5llu statements %7lld ms (server cpu %5lld ms)   (target %s)\n", what,
                static_cast<unsigned long long>(m.statements), static_cast<long long>(m.ms),
                static_cast<long long>(m.serverMs), target);
}

// A company of four levels of perLevel keys, and perLevel inputs: calculated, then saved twice.
bool runSize(const core::Settings& settings, int rtt, int perLevel) {
    const int kPerLevel = perLevel, kInputs = perLevel;
    using benchsupport::run;
    auto direct = sql::connectTo(settings, settings.serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodcmp", "prodvtas", "formulas", "formulas_log",
                                    "formulas_bak_mov", "formulas_bak_ins", "formulas_bak_mon",
                                    "formulas_bak_cab", "formulas_bak_itm"}))
        return false;
    const sql::Sql levels("(select 'A' as c union select 'B' union select 'C' union select 'D') l");
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) "
                          "select concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG', "
                          "concat(seq mod 100 + 1, ',25'), 1 + seq mod 2 from seq_1_to_")
                     << kInputs);
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, "
                          "costo_cst, l_activo) select concat(l.c, lpad(seq, 8, '0')), '001', "
                          "concat('Producto ', l.c, seq), 'UN', seq mod 50, seq mod 3 > 0 "
                          "from seq_1_to_")
                     << kPerLevel << ", " << levels);
    // Levels A to C: two sub-products of the next level for three keys in five, one for the
    // others (1.6 on average: one item in ten); the rest of the twelve items are inputs.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select concat(l.c, lpad(p.seq, 8, '0'), '001'), "
                          "concat('1', lpad((p.seq * 13 + i.seq * 7) mod ")
                     << kInputs << " + 1, 8, '0')), 'I', '', 0.5, i.seq from seq_1_to_" << kPerLevel
                     << " p, seq_1_to_" << kItems << " i, " << levels
                     << " where i.seq <= " << kItems
                     << " - (case when l.c = 'D' then 0 when p.seq mod 5 < 3 then 2 else 1 end)");
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select concat(l.c, lpad(p.seq, 8, '0'), '001'), "
                          "concat(char(ascii(l.c) + 1), lpad(p.seq, 8, '0')), 'P', '001', 1, 20 "
                          "from seq_1_to_")
                     << kPerLevel << " p, " << levels << " where l.c <> 'D'");
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, "
                          "orden) select concat(l.c, lpad(p.seq, 8, '0'), '001'), "
                          "concat(char(ascii(l.c) + 1), lpad(p.seq mod ")
                     << kPerLevel << " + 1, 8, '0')), 'P', '001', 2, 21 from seq_1_to_" << kPerLevel
                     << " p, " << levels << " where l.c <> 'D' and p.seq mod 5 < 3");

    benchsupport::SlowLink link(settings, rtt);
    if (!link.ok()) return false;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "formulas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QLatin1String(t),
                             schema + QLatin1Char('.') + QLatin1String(t));
    const products::CurrencyArray rates{{1, QStringLiteral("Pesos"), QDate(2026, 1, 1), 1},
                                        {2, QStringLiteral("Dolar"), QDate(2026, 1, 1), 950}};
    // The table names are resolved once per session: not counted.
    s.db().run(sql::Sql("select 1"));
    (void)products::readCostData(s);

    const qint64 items = direct->run(sql::Sql("select count(*) from formulas")).value(1).toInt();
    std::printf("\ncost sheet: %d product keys in four levels, %d inputs, %lld formula items, "
                "link round trip %d ms\n",
                4 * kPerLevel, kInputs, static_cast<long long>(items), rtt);
    std::optional<products::CostData> data;
    const Measure read = measure(s, [&] { data = products::readCostData(s); });
    if (!data || data->rows.size() != 4 * static_cast<std::size_t>(kPerLevel)) {
        std::printf("the products were not read\n");
        return false;
    }
    QElapsedTimer t;
    t.start();
    products::calculateCosts(*data, rates);
    const qint64 bareMs = t.elapsed();
    // The screen's walk: the code and description of every row taken up on a row of the screen.
    console::Console con(clock);
    const console::Attr colour = console::attr("+g/b");
    int shown = 0;
    t.restart();
    products::calculateCosts(*data, rates, [&](const products::CostRow& r) {
        con.write(34, 1, QString(r.code + QLatin1Char(' ') + r.description).leftJustified(98),
                  colour);
        ++shown;
    });
    const qint64 calcMs = t.elapsed();
    const Measure all{read.statements, read.ms + calcMs, read.serverMs};
    print("calculate all (bulk reads + walk)", all, "at most 5 statements, 3 s");
    std::printf("   of which the walk in memory %lld ms showing %d rows (%lld ms without "
                "showing them)\n",
                static_cast<long long>(calcMs), shown, static_cast<long long>(bareMs));
    // The save as the screen runs it: each step's message and every row's description shown.
    const products::CostSaveProgress progress{
        [&](const QString& message) { con.write(35, 0, message.leftJustified(100), colour); },
        [&](const products::CostRow& r) {
            con.write(34, 1, r.description.leftJustified(98), colour);
        },
        [&](std::size_t rows) {
            con.write(2, 80, QStringLiteral("Registros= %1").arg(rows, 9), colour);
        }};
    bool saved = false;
    const Measure first =
        measure(s, [&] { saved = products::saveCosts(s, *data, rates, 11, 2026, progress); });
    print("save a period, first (every formula snapshot)", first,
          "at most 20 statements, one transaction, 5 s");
    bool again = false;
    const Measure second =
        measure(s, [&] { again = products::saveCosts(s, *data, rates, 11, 2026, progress); });
    print("save the same period again", second, "at most 20 statements, 5 s");
    const double perStatement = rtt;
    std::printf("the step-by-step sequence: calculate %d statements (about %.0f s at this link); "
                "save 3 to 5 statements per key, %d to %d (about %.0f to %.0f s)\n",
                4 * kPerLevel, 4 * kPerLevel * perStatement / 1000, 3 * 4 * kPerLevel,
                5 * 4 * kPerLevel, 3 * 4 * kPerLevel * perStatement / 1000,
                5 * 4 * kPerLevel * perStatement / 1000);
    direct->run(sql::Sql("drop database ") << sql::ident(schema));
    return saved && again;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    bool ok = true;
    for (const int perLevel : {500, 5000})
        ok = runSize(*settings, rtt, perLevel) && ok;
    return ok ? 0 : 1;
}
