// A document of 50 stock changes over a slow link (20 ms round trip): statements sent and time,
// written as one unit of work, beside the statement-per-step sequence (read the balance, update
// or insert it, then insert the movement, for every change).
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "stock/ledger/ledger.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// kChanges is the number of changes in each document, and so 150 statements for the step-by-step
// path.
constexpr int kChanges = 50;

std::vector<stock::StockChange> document(int number) {
    std::vector<stock::StockChange> doc;
    for (int i = 0; i < kChanges; ++i) {
        stock::StockChange c;
        c.warehouse = 1 + i % 4;
        c.item = stock::Item::input(QStringLiteral("BEN%1").arg(i, 6, 10, QLatin1Char('0')));
        c.quantity = (i % 2 ? -1.5 : 2.25);
        c.docType = QStringLiteral("A");
        c.docNumber = number;
        c.docDate = QDate::currentDate();
        doc.push_back(c);
    }
    return doc;
}

// Each change as three statements of its own, no unit of work.
void stepByStep(common::Session& s, const std::vector<stock::StockChange>& doc) {
    for (const auto& c : doc) {
        // One where clause keys the balance by warehouse, type and code, and it is shared by the
        // select and the update.
        sql::Sql key;
        key << "where numero_bod=" << c.warehouse
            << " and tipo_prd=" << sql::text(c.item.typeCode())
            << " and codi_prod=" << sql::text(c.item.code);
        sql::Result r = s.db().run(sql::Sql("select * from stock_bodegas ") << key);
        // A balance found means an update, otherwise an insert, so each change costs exactly three
        // statements either way.
        if (r.rowCount() > 0)
            s.db().run(sql::Sql("update stock_bodegas set stock=stock+")
                       << c.quantity << " " << key);
        else
            s.db().run(sql::Sql("insert into stock_bodegas set stock=")
                       << c.quantity << ", numero_bod=" << c.warehouse
                       << ", tipo_prd=" << sql::text(c.item.typeCode())
                       << ", codi_prod=" << sql::text(c.item.code) << ", codi_form=''");
        // The movement row is inserted for every change, whichever branch ran.
        s.db().run(sql::Sql("insert into mov_stock set tipo_doc=")
                   << sql::text(c.docType) << ", nume_doc=" << c.docNumber << ", fecha_doc="
                   << sql::date(c.docDate) << ", tipo_prd=" << sql::text(c.item.typeCode())
                   << ", codi_prod=" << sql::text(c.item.code) << ", cantidad=" << c.quantity
                   << ", numero_bod=" << c.warehouse);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;

    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.user.codUsuario = QStringLiteral("bench");
    // The session works in schema test through the slow link. If the connection did not open, the
    // bench stops.
    s.setConnection(link.connect(QStringLiteral("test")));
    if (!s.db().isOpen()) return 1;
    // Removes only rows whose code starts with BEN. It runs once before the passes and once after
    // them.
    auto cleanup = [&] {
        s.db().run("delete from stock_bodegas where codi_prod like 'BEN%'");
        s.db().run("delete from mov_stock where codi_prod like 'BEN%'");
    };
    cleanup();

    std::printf("document of %d stock changes, link round trip %d ms\n", kChanges, rtt);
    // Both paths use the same 50 items, under document numbers 1 and 2.
    for (int pass = 0; pass < 2; ++pass) { // first pass creates the balances, second updates
        quint64 before = s.db().statementCount();
        QElapsedTimer t;
        t.start();
        stepByStep(s, document(1));
        const qint64 stepMs = t.elapsed();
        const quint64 stepStatements = s.db().statementCount() - before;

        before = s.db().statementCount();
        t.restart();
        // A failed unit of work returns 1 right away.
        if (!stock::recordStockChanges(s, document(2))) return 1;
        const qint64 unitMs = t.elapsed();
        const quint64 unitStatements = s.db().statementCount() - before;
        // The label is padded to 8 characters so the two result lines align.
        std::printf("%s balances: step by step %3llu statements %6lld ms | one unit of work %llu "
                    "statements %5lld ms\n",
                    pass == 0 ? "new     " : "existing",
                    static_cast<unsigned long long>(stepStatements), static_cast<long long>(stepMs),
                    static_cast<unsigned long long>(unitStatements),
                    static_cast<long long>(unitMs));
    }
    cleanup();
    return 0;
}
