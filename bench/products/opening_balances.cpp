// The opening-balance routine behind a slow link (20 ms round trip) over 10 warehouses, for
// 5,000 inputs and for 3,000 product keys (1,500 codes in two formula variants): statements sent
// and time, beside the per-warehouse-and-key sequence (sum the movements, read the balance,
// insert the difference), measured on a sample and scaled up.
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "products/services/opening_balances.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// kSample keys are read one at a time to measure the per-pair sequence, whose cost is then scaled
// to every key and warehouse.
constexpr int kInputs = 5000, kProductCodes = 1500, kWarehouses = 10, kSample = 100;
const char* kSchema = "b_opening";

// One measured case: the item kind passed to openingBalances, a label, the tipo_prd letter used by
// the sampled reads, and the number of keys used for scaling.
struct Kind {
    products::StockItem item;
    const char* name;
    const char* type; // tipo_prd
    int keys;
};

// Statements and milliseconds per warehouse and key of the one-at-a-time sequence, measured on
// a sample of keys in one warehouse.
std::pair<double, double> perPair(common::Session& s, const Kind& k) {
    // For i = 1 the code is "100000001". Both reads target warehouse 1 with formula '   '. The
    // insert of the difference is not sent, which is why the printout adds it separately. The
    // returned pair is the averages per key: statements first, then milliseconds.
    QElapsedTimer t;
    const quint64 before = s.db().statementCount();
    t.start();
    for (int i = 1; i <= kSample; ++i) {
        const QString code = QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0'));
        const sql::Sql key = sql::Sql(" and tipo_prd=")
                             << sql::text(QString::fromLatin1(k.type))
                             << " and codi_prod=" << sql::text(code) << " and codi_form='   '";
        s.db().run(sql::Sql("select sum(cantidad) as total from mov_stock where numero_bod=1")
                   << key);
        s.db().run(sql::Sql("select stock from stock_bodegas where numero_bod=1") << key);
    }
    return {static_cast<double>(s.db().statementCount() - before) / kSample,
            static_cast<double>(t.elapsed()) / kSample};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    // Fill a schema of its own directly, then measure through the slow link.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    // Dropping first lets a run start over a schema left by an earlier run. Any failed setup
    // statement ends with 1.
    sql::Sql setup[] = {
        sql::Sql("drop database if exists ") << sql::ident(schema),
        sql::Sql("create database ") << sql::ident(schema),
    };
    for (auto& q : setup)
        if (!run(*direct, q)) return 1;
    // Makes the new schema current, so the unqualified create table statements land in it.
    direct->selectSchema(schema);
    // Each table copies the structure of the same table in schema test.
    for (const char* t : {"prodcmp", "prodvtas", "bodegas", "stock_bodegas", "mov_stock"})
        if (!run(*direct, sql::Sql("create table ")
                              << sql::ident(QString::fromLatin1(t)) << " like test."
                              << sql::ident(QString::fromLatin1(t))))
            return 1;
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod) select "
                          "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq) from seq_1_to_")
                     << kInputs);
    // 1500 codes × two formula variants ('   ' and 'A01') gives the 3,000 product keys.
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod) select "
                          "concat('1', lpad(seq, 8, '0')), f.codi_form, concat('Producto ', seq) "
                          "from seq_1_to_")
                     << kProductCodes << ", (select '   ' as codi_form union select 'A01') f");
    run(*direct, sql::Sql("insert into bodegas (numero_bod, nombre_bod, l_activo) select seq, "
                          "concat('Bodega ', seq), 1 from seq_1_to_")
                     << kWarehouses);
    // Every third key has a balance in every warehouse; half of those have no movements.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select b.numero_bod, 'I', p.codi_prod, '', 10 from bodegas b, prodcmp p "
                 "where right(p.codi_prod, 1) in ('0','3','6')");
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select b.numero_bod, 'P', p.codi_prod, p.codi_form, 10 from bodegas b, "
                 "prodvtas p where right(p.codi_prod, 1) in ('0','3','6')");
    // Only keys ending in 0 get a 'B' movement equal to their balance. Keys ending in 3 or 6 keep
    // a balance with no movements.
    run(*direct, "insert into mov_stock (tipo_doc, tipo_prd, codi_prod, codi_form, cantidad, "
                 "numero_bod) select 'B', tipo_prd, codi_prod, codi_form, stock, numero_bod "
                 "from stock_bodegas where right(codi_prod, 1) = '0'");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    for (const char* t : {"prodcmp", "prodvtas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QLatin1String(t),
                             schema + QLatin1Char('.') + QLatin1String(t));

    bool ok = true;
    const Kind kinds[] = {{products::StockItem::Input, "inputs", "I", kInputs},
                          {products::StockItem::Product, "product keys", "P", kProductCodes * 2}};
    for (const Kind& k : kinds) {
        // The sample runs before openingBalances, so its reads see the seeded data rather than any
        // rows openingBalances inserts.
        const auto [pairStatements, pairMs] = perPair(s, k);
        QElapsedTimer t;
        const quint64 before = s.db().statementCount();
        t.start();
        const int inserted = products::openingBalances(s, k.item);
        const qint64 ms = t.elapsed();
        const quint64 statements = s.db().statementCount() - before;
        // A negative return counts as a failure; the loop still goes on to the next kind.
        ok = ok && inserted >= 0;
        // Every key is paired with every warehouse, e.g. 5,000 × 10 = 50,000 pairs. At 2 sampled
        // statements per pair that scales to about 100,000 statements.
        const double pairs = static_cast<double>(k.keys) * kWarehouses;
        std::printf("opening balances: %d %s x %d warehouses, link round trip %d ms\n", k.keys,
                    k.name, kWarehouses, rtt);
        std::printf("grouped, one unit of work: %llu statements, %lld ms, %d rows inserted\n",
                    static_cast<unsigned long long>(statements), static_cast<long long>(ms),
                    inserted);
        std::printf("per warehouse and key:     about %.0f statements (plus one insert per "
                    "difference), about %.0f s (%.1f ms per pair, measured on %d pairs)\n",
                    pairs * pairStatements, pairs * pairMs / 1000.0, pairMs, kSample);
    }
    direct->run(sql::Sql("drop database ") << sql::ident(schema));
    return ok ? 0 : 1;
}
