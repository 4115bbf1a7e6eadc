// Work tables and pictures: the costs a text screen pays to fill, sort, walk and show a list.
#include "common/core/picture.h"
#include "common/core/work_table.h"

#include <benchmark/benchmark.h>

#include <random>

using core::Key;
using core::WorkTable;

namespace {

// Every fill appends this many rows, and the benchmarks report it as the "rows" counter.
constexpr int kRows = 100000;

// One source row. Its six members feed, in order, columns 0 to 5 of the table that newTable
// builds.
struct Item {
    QString code;
    QString formula;
    QString name;
    double cost;
    QDate date;
    bool active;
};

// Rows as a query would hand them over: a product list of codes, formulas, names and costs.
const std::vector<Item>& items() {
    // The lambda runs once, on the first call, and every later call returns the same vector. The
    // benchmarks call items() before their timed loops so that building 100,000 rows is not
    // counted in the first iteration.
    static const std::vector<Item> rows = [] {
        const QStringList words = {
            QStringLiteral("PERNO"),    QStringLiteral("TUERCA"), QStringLiteral("ARANDELA"),
            QStringLiteral("tornillo"), QStringLiteral("clavo"),  QStringLiteral("resorte"),
            QStringLiteral("bisagra"),  QStringLiteral("cadena"), QStringLiteral("polea"),
            QStringLiteral("eje"),      QStringLiteral("acero"),  QStringLiteral("zinc"),
        };
        // The fixed seed gives the same draws on every run, so the names, costs, dates and flags,
        // and with them every sort order, repeat between runs.
        std::mt19937 random(7);
        std::vector<Item> out;
        // Reserving up front means the vector is not reallocated while it grows to kRows.
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // A braced list evaluates its elements left to right, so the random draws always
            // happen in this order. For i = 2 the code is 15838 padded to "000015838" and the
            // formula is "002". The cost is a whole number below 10,000,000 divided by 100, the
            // date falls within 2000 days of 2020-01-01, and the active flag is false when the
            // draw is divisible by 3.
            out.push_back({QString::number((i * 7919LL) % 1000003).rightJustified(9, u'0'),
                           QString::number(i % 7).rightJustified(3, u'0'),
                           words[int(random() % words.size())] + u' ' +
                               words[int(random() % words.size())] + u' ' +
                               words[int(random() % words.size())],
                           double(int(random() % 10000000)) / 100.0,
                           QDate(2020, 1, 1).addDays(int(random() % 2000)), random() % 3 != 0});
        }
        return out;
    }();
    return rows;
}

// Later code reaches these fields by position (text(2), number(3), replace(3), logical(5)), so
// reordering them changes what the fills and orders read.
std::unique_ptr<WorkTable> newTable() {
    return std::make_unique<WorkTable>(
        std::vector<WorkTable::Field>{WorkTable::Field::character(QStringLiteral("CODI_PROD"), 9),
                                      WorkTable::Field::character(QStringLiteral("CODI_FORM"), 3),
                                      WorkTable::Field::character(QStringLiteral("DESC_PROD"), 50),
                                      WorkTable::Field::numeric(QStringLiteral("COSTO"), 14, 4),
                                      WorkTable::Field::date(QStringLiteral("FECHA")),
                                      WorkTable::Field::logical(QStringLiteral("L_ACTIVO"))});
}

// This only appends rows and never clears the table, so callers pass either a new table or one
// that has just been zapped.
void fill(WorkTable& t) {
    t.reserve(kRows);
    for (const Item& item : items())
        t.append({{0, item.code},
                  {1, item.formula},
                  {2, item.name},
                  {3, item.cost},
                  {4, item.date},
                  {5, item.active}});
}

// Code + formula, upper-cased description, cost of the active rows.
void addThreeOrders(WorkTable& t) {
    // Order 1 sorts by code, then by formula.
    t.addOrder({t.fieldsKey({QStringLiteral("CODI_PROD"), QStringLiteral("CODI_FORM")})});
    // Order 2 sorts by a key computed from the upper-cased description, so the lower-case words
    // sort among the upper-case ones. For the same reason, the strings sought in BM_SoftSeekByName
    // are written in upper case.
    t.addOrder({[](const WorkTable::Record& r) { return Key(r.text(2).toUpper()); }});
    // Order 3 sorts by COSTO and passes a predicate that reads each record's field 5, L_ACTIVO.
    t.addOrder({t.fieldsKey({QStringLiteral("COSTO")}), false,
                [](const WorkTable::Record& r) { return r.logical(5); }});
}

void BM_FillThenBuildThreeOrders(benchmark::State& state) {
    // The static rows are built here, before timing starts.
    items();
    for (auto _ : state) {
        auto t = newTable();
        fill(*t);
        addThreeOrders(*t);
        benchmark::DoNotOptimize(t->count());
        // Destroying a 100,000-row table with three orders happens outside the timed region.
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_FillThenBuildThreeOrders)->Unit(benchmark::kMillisecond);

// A screen reloading a list: the orders exist while the rows come in, and each is used after.
void BM_RefillWithThreeOrders(benchmark::State& state) {
    // The orders are added once, to the empty table. Each iteration then zaps and refills it, so
    // the time includes keeping all three orders up to date while rows arrive.
    auto t = newTable();
    addThreeOrders(*t);
    for (auto _ : state) {
        t->zap();
        fill(*t);
        // Orders are numbered from 1, in the sequence in which addOrders added them.
        for (int order = 1; order <= 3; ++order) {
            t->setOrder(order);
            t->goTop();
            benchmark::DoNotOptimize(t->count());
        }
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RefillWithThreeOrders)->Unit(benchmark::kMillisecond);

// This is the same work as BM_FillThenBuildThreeOrders without the orders. The difference between
// the two shows what the orders cost.
void BM_FillWithoutOrders(benchmark::State& state) {
    items();
    for (auto _ : state) {
        auto t = newTable();
        fill(*t);
        benchmark::DoNotOptimize(t->count());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillWithoutOrders)->Unit(benchmark::kMillisecond);

WorkTable& sharedTable() {
    // The table is built once and shared by the three benchmarks below it. Its current order, its
    // position and its costs carry over from one benchmark to the next.
    static std::unique_ptr<WorkTable> table = [] {
        auto t = newTable();
        fill(*t);
        addThreeOrders(*t);
        return t;
    }();
    return *table;
}

// One page of a 25-row list: 25 skips and the fields a row shows.
void BM_PageDownByName(benchmark::State& state) {
    WorkTable& t = sharedTable();
    // Order 2 is the upper-cased description.
    t.setOrder(2);
    t.goTop();
    for (auto _ : state) {
        for (int i = 0; i < 25; ++i) {
            benchmark::DoNotOptimize(t.text(2));
            benchmark::DoNotOptimize(t.number(3));
            t.skip();
        }
        // When a page ends at end of file, the next page starts again from the top.
        if (t.eof()) t.goTop();
    }
}
BENCHMARK(BM_PageDownByName)->Unit(benchmark::kMicrosecond);

void BM_SoftSeekByName(benchmark::State& state) {
    WorkTable& t = sharedTable();
    t.setOrder(2);
    // "ZZ" compares greater than every description the generator can produce, since the highest
    // word is "ZINC". That string tests a soft seek that lands past the last key.
    const QStringList sought = {QStringLiteral("PERNO TU"), QStringLiteral("CLAVO Z"),
                                QStringLiteral("EJE EJE P"), QStringLiteral("ZZ")};
    int i = 0;
    // The modulo cycles i through the four strings: 0, 1, 2, 3, 0, and so on.
    for (auto _ : state)
        benchmark::DoNotOptimize(t.seek(sought[i++ % sought.size()], true));
}
BENCHMARK(BM_SoftSeekByName);

// The cost screen's calculation: every row gets a new cost, which moves it in the cost order.
void BM_ReplaceKeyOfEveryRow(benchmark::State& state) {
    WorkTable& t = sharedTable();
    // The walk uses order 1, whose key does not contain COSTO, so changing a row's cost does not
    // move it in the order being walked.
    t.setOrder(1);
    double delta = 0;
    for (auto _ : state) {
        // Increasing delta each iteration makes every pass write new values. Because the table is
        // shared, the increases add up: after three iterations each cost has gained 1 + 2 + 3 = 6.
        delta += 1;
        for (t.goTop(); !t.eof(); t.skip())
            t.replace(3, t.number(3) + delta);
        t.setOrder(3); // the cost order catches up
        benchmark::DoNotOptimize(t.count());
        // Order 1 is restored so that the next iteration's walk starts in the same order.
        t.setOrder(1);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReplaceKeyOfEveryRow)->Unit(benchmark::kMillisecond);

void BM_FormatNumber(benchmark::State& state) {
    // The picture is parsed once, outside the loop, so only formatNumber is timed.
    const core::Picture p = core::Picture::parse(QStringLiteral("@E 999,999,999.9999"));
    double value = -1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.formatNumber(value));
        // The 17.25 steps move value from negative to positive: after 71 steps it is -9.8178, and
        // after 72 it is 7.4322.
        value += 17.25;
    }
}
BENCHMARK(BM_FormatNumber);

} // namespace

BENCHMARK_MAIN();
