// The search list over a catalogue of 50,000 rows: a prefix search from Enter to the redrawn
// list, for a wide prefix (a fifth of the catalogue) and a narrow one, with the statements sent.
#include "common/console/console.h"
#include "common/console/key_script.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/screens/search_list.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// kRows is the number of catalogue rows inserted; kRounds is the number of searches per case, and
// after sorting, the median is read at index kRounds / 2, which is 5 of 10.
constexpr int kRows = 50000, kRounds = 10;
// The schema is dropped and recreated before the run and dropped again at the end, so every run
// starts from an empty catalogue.
const char* kSchema = "b_search_list";

// Builds the parameters that runSearchList gets: a two-field work table (CODIGO of 9, NOMBRE of
// 50) bound to the columns codigo and nombre, one display column, the first query and the select
// text that searches run from.
common::SearchListParams catalogue() {
    using Field = core::WorkTable::Field;
    common::SearchListParams p;
    p.name = QStringLiteral("CATALOGO");
    p.fields = {{Field::character(QStringLiteral("CODIGO"), 9), QStringLiteral("codigo")},
                {Field::character(QStringLiteral("NOMBRE"), 50), QStringLiteral("nombre")}};
    p.nameField = QStringLiteral("NOMBRE");
    p.codeField = QStringLiteral("CODIGO");
    p.columns = {
        {QStringLiteral("Código    Nombre"), 0, [](const core::WorkTable::Record& r) -> QString {
             return r.padded(QStringLiteral("CODIGO")) + u' ' + r.text(QStringLiteral("NOMBRE"));
         }}};
    // The first page reads at most 21 rows whose name starts with 'a', in the table's default
    // collation.
    p.initialQuery = "select codigo, nombre from catalogo where nombre like 'a%' limit 21";
    p.select = "select codigo, nombre from catalogo ";
    p.nameColumn = "nombre";
    p.codeColumn = "codigo";
    return p;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    benchsupport::QuietUi ui;
    core::ManualClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(sql::connectTo(*settings, settings->serverLocal));
    const QString schema = QString::fromLatin1(kSchema);
    // Any failure in the rebuild stops the bench with exit code 1. Rows come from the seq_1_to_N
    // sequence table: seq 7 gives codigo '000000007' and elt(1 + 7 % 5 = 3) gives 'CLAVO 7 MM'.
    // Each of the five words covers one fifth of the rows, so CLAVO has 10,000.
    if (!run(s.db(), sql::Sql("drop database if exists ") << sql::ident(schema)) ||
        !run(s.db(), sql::Sql("create database ") << sql::ident(schema)) ||
        !s.db().selectSchema(schema) ||
        !run(s.db(), "create table catalogo (codigo varchar(9) not null primary key, "
                     "nombre varchar(50) not null, key (nombre)) "
                     "engine=InnoDB default charset=latin1") ||
        !run(s.db(), sql::Sql("insert into catalogo select lpad(seq, 9, '0'), concat(elt(1 + "
                              "seq % 5, 'ALAMBRE', 'BARRA', 'CLAVO', 'PERNO', 'TUERCA'), ' ', "
                              "seq, ' MM') from seq_1_to_")
                         << kRows))
        return 1;

    struct Case {
        const char16_t* text;
        const char* what;
    };
    // Only seq 49992 and 49997 start with 'CLAVO 4999', because seq 4999 itself has 4999 % 5 = 4
    // and names a TUERCA row. The wide case matches the whole CLAVO fifth.
    const Case cases[] = {{u"CLAVO", "wide prefix"}, {u"CLAVO 4999", "narrow prefix"}};
    console::Console con(clock);
    for (const Case& c : cases) {
        std::vector<qint64> times;
        quint64 statements = 0;
        int rows = 0;
        // The keys and checks are queued here and replayed while runSearchList reads keys further
        // down. Each check therefore fires between the keys around it, which is what makes the
        // timer and the counter bracket one Enter.
        console::KeyScript script(con);
        QElapsedTimer t;
        quint64 before = 0;
        for (int i = 0; i < kRounds; ++i) {
            script.type(u"{Del}").type(c.text);
            script.check([&] {
                // Statements are counted from just before Enter. Only the count for the last round
                // survives the loop.
                before = s.db().statementCount();
                t.start();
            });
            script.type(u"{Enter}");
            script.check([&] {
                // nsecsElapsed / 1000 stores microseconds, and the print divides by 1000.0 again:
                // 2,345,000 ns becomes 2345 µs, printed as 2.3 ms.
                times.push_back(t.nsecsElapsed() / 1000);
                statements = s.db().statementCount() - before;
            });
        }
        // Takes the console text before the first ')' as the hit count, so "10000) …" gives 10000.
        // Text that is not a number gives 0.
        script.check([&] { rows = con.text(28, 56, 7).section(u')', 0, 0).toInt(); });
        // Esc is the last queued key, after the count has been read.
        script.type(u"{Esc}");
        common::runSearchList(con, s, catalogue());
        // Sorting puts the best time at the front and the upper median at times[size / 2].
        std::sort(times.begin(), times.end());
        std::printf("%s \"%s\": %d of %d rows, %llu statement(s) per search, Enter to redrawn "
                    "list: median %.1f ms, best %.1f ms (%d searches)\n",
                    c.what, qPrintable(QString::fromUtf16(c.text)), rows, kRows,
                    static_cast<unsigned long long>(statements),
                    static_cast<double>(times[times.size() / 2]) / 1000.0,
                    static_cast<double>(times.front()) / 1000.0, kRounds);
    }
    // The result of the final drop is not checked, and the exit code is 0.
    run(s.db(), sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
