// Browse lists over a large work table: what a page redraw costs when a user holds PgDn through
// a list of 100,000 rows, and what the whole walk to the end costs.
#include "common/console/browse.h"
#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/core/clock.h"
#include "common/core/work_table.h"

#include <benchmark/benchmark.h>

#include <memory>

using console::Browse;
using core::WorkTable;

namespace {

constexpr int kRows = 100000;

// The users list: login, name, mail and the active flag, in name order.
std::unique_ptr<WorkTable> usersTable() {
    auto t = std::make_unique<WorkTable>(
        std::vector<WorkTable::Field>{WorkTable::Field::character(QStringLiteral("USUARIO"), 15),
                                      WorkTable::Field::character(QStringLiteral("NOMBRE"), 40),
                                      WorkTable::Field::character(QStringLiteral("MAIL"), 50),
                                      WorkTable::Field::logical(QStringLiteral("L_ACTIVO"))});
    t->reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number((i * 7919LL) % 1000003).rightJustified(7, u'0');
        t->append({{0, QStringLiteral("usr") + n},
                   {1, QStringLiteral("Nombre Apellido ") + n},
                   {2, QStringLiteral("usuario") + n + QStringLiteral("@empresa.cl")},
                   {3, i % 3 != 0}});
    }
    t->addOrder({t->fieldsKey({QStringLiteral("NOMBRE")}, true)});
    t->setOrder(1);
    t->goTop();
    return t;
}

struct Screen {
    core::ManualClock clock;
    console::Console con{clock};
    std::unique_ptr<WorkTable> table = usersTable();
    Browse list{con, *table, 4, 0, 32, 99};
    QString description;
    int lastRow = 0; // the record number of the last row in name order

    Screen() {
        table->goBottom();
        lastRow = table->recNo();
        table->goTop();
        list.column(QStringLiteral("Usuario         Nombre                                   "
                                   "Mail                                 Activo"),
                    [](const WorkTable::Record& r) -> QString {
                        return r.padded(0) + u' ' + r.padded(1) + u' ' + r.padded(2).left(40) +
                               u' ' + (r.logical(3) ? u"SI" : u"NO");
                    })
            .colors(QStringLiteral("w/b,+w/bg"))
            .onSettle([this](Browse& b) { description = b.table().text(1); });
        list.draw();
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

// One PgDn: 27 rows formatted and written, the settle hook run. At the end of the list the
// walk starts again from the top (not timed).
void BM_BrowsePageDown(benchmark::State& state) {
    Screen& s = screen();
    s.list.goTop();
    for (auto _ : state) {
        s.list.handleKey(console::key::PgDn);
        if (s.table->recNo() == s.lastRow) {
            state.PauseTiming();
            s.list.handleKey(console::key::CtrlPgUp);
            state.ResumeTiming();
        }
    }
    state.counters["rows per page"] = s.list.visibleRows();
}
BENCHMARK(BM_BrowsePageDown)->Unit(benchmark::kMicrosecond);

// From the first row to the last, page by page.
void BM_BrowseWholeListPageByPage(benchmark::State& state) {
    Screen& s = screen();
    int pages = 0;
    for (auto _ : state) {
        s.list.handleKey(console::key::CtrlPgUp);
        pages = 0;
        do {
            s.list.handleKey(console::key::PgDn);
            ++pages;
        } while (s.table->recNo() != s.lastRow);
        benchmark::DoNotOptimize(s.description);
    }
    state.counters["pages"] = pages;
    state.counters["time per page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BrowseWholeListPageByPage)->Unit(benchmark::kMillisecond);

// Type-ahead: one character added to the search text and the list redrawn at the row found.
void BM_BrowseTypeAheadSeek(benchmark::State& state) {
    Screen& s = screen();
    s.list.typeAhead(30, false);
    const QString typed = QStringLiteral("NOMBRE APELLIDO 05");
    int i = 0;
    for (auto _ : state) {
        if (i == typed.size()) {
            state.PauseTiming();
            s.list.handleKey(console::key::Del);
            i = 0;
            state.ResumeTiming();
        }
        s.list.handleKey(console::key::ofChar(typed[i++]));
    }
}
BENCHMARK(BM_BrowseTypeAheadSeek)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
