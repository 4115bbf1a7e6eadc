// Reads 100,000 rows of mixed types through the result layer, beside a bare mysql_fetch_row loop
// over the same rows: the bare loop is the most any layer over the client library can reach.
#include "common/core/settings.h"
#include "common/sql/connection.h"
#include "common/sql/statements.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// kRuns repeats each reader, and only the fastest of the runs is reported.
constexpr int kRows = 100000;
constexpr int kRuns = 5;
const char* kQuery = "select b, n, d, f, v, c, dt, tx from bench_rows";

// Times one store-and-fetch pass straight through the client library. The checksum adds the byte
// length of every non-null cell, so each cell is actually read; a NULL cell adds 0.
double bare(MYSQL* m, quint64& checksum) {
    QElapsedTimer t;
    t.start();
    mysql_query(m, kQuery);
    // mysql_store_result copies the whole result to the client, so the time includes moving all
    // rows over the connection.
    MYSQL_RES* res = mysql_store_result(m);
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* len = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < n; ++i)
            checksum += row[i] ? len[i] : 0;
    }
    mysql_free_result(res);
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Times the same query through sql::Result. Each text cell adds its string length and each other
// cell adds 1 when it is nonzero. The two checksums therefore differ and are only tested for zero.
double layer(sql::Connection& db, quint64& checksum) {
    QElapsedTimer t;
    t.start();
    sql::Result r = db.run(sql::Sql::trusted(QString::fromLatin1(kQuery)));
    const int n = r.fieldCount();
    while (!r.end()) {
        const sql::Row row = r.row();
        for (int i = 0; i < n; ++i) {
            const sql::Value v = row.at(i);
            checksum += static_cast<quint64>(
                v.kind() == sql::Value::Kind::Text ? v.toString().size() : v.toInt() != 0);
        }
        // skip advances to the next row; end() becomes true after the last row.
        r.skip();
    }
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto db = sql::connectTo(*settings, settings->serverLocal);
    if (!db->isOpen() || !db->selectSchema(QStringLiteral("test"))) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db->errorText()));
        return 1;
    }
    // A temporary table is visible only on this connection. bare() gets db->handle(), the same
    // session, so both readers see the same rows, and the table goes away when the connection
    // closes.
    db->run("create temporary table bench_rows (b tinyint, n int, d decimal(14,4), f date, "
            "v varchar(30), c char(9), dt datetime, tx text)");
    // For seq 7 the row is b=1, n=7, d=1.0000, f=2024-01-08, v='descripción 7', c='000000007', the
    // current datetime, and tx='xxxxxxx'.
    sql::Result fill = db->run(sql::Sql("insert into bench_rows select seq % 2, seq, seq / 7, "
                                        "'2024-01-01' + interval (seq % 365) day, "
                                        "concat('descripción ', seq), lpad(seq, 9, '0'), "
                                        "now(), repeat('x', seq % 40) from seq_1_to_")
                               << kRows);
    if (fill.errorFlag()) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(fill.errorText()));
        return 1;
    }

    // Both bests start at 1e9 seconds, so the first run always replaces them.
    double bestBare = 1e9, bestLayer = 1e9;
    quint64 sumBare = 0, sumLayer = 0;
    const quint64 before = db->statementCount();
    for (int i = 0; i < kRuns; ++i) {
        bestBare = std::min(bestBare, bare(db->handle(), sumBare));
        bestLayer = std::min(bestLayer, layer(*db, sumLayer));
    }
    // The count covers both readers in each run and is divided by kRuns to give a per-run figure.
    const quint64 statements = (db->statementCount() - before) / kRuns;
    std::printf("rows: %d, columns: 8 (tinyint, int, decimal, date, varchar, char, datetime, "
                "text)\n",
                kRows);
    std::printf("bare mysql_fetch_row loop: %8.0f rows/s (%.1f ms)\n", kRows / bestBare,
                bestBare * 1000);
    std::printf("result layer, typed values: %8.0f rows/s (%.1f ms), %llu statement per read\n",
                kRows / bestLayer, bestLayer * 1000, static_cast<unsigned long long>(statements));
    // bestBare / bestLayer is the layer's throughput as a share of the bare loop's: 0.10 s bare
    // against 0.125 s layer prints 0.80.
    std::printf("ratio layer/bare: %.2f\n", bestBare / bestLayer);
    // Exits with 1 when either checksum stayed at zero, that is, when a reader saw no data.
    return (sumBare == 0 || sumLayer == 0) ? 1 : 0;
}
