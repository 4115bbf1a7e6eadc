// The opening-balance routine over 5,000 inputs and 10 warehouses behind a slow link (20 ms
// round trip): statements sent and time, beside the per-warehouse-and-input sequence (sum the
// movements, read the balance, insert the difference), measured on a sample and scaled up.
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "products/services/inputs.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kInputs = 5000, kWarehouses = 10, kSample = 100;
const char* kSchema = "b_opening";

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
    sql::Sql setup[] = {
        sql::Sql("drop database if exists ") << sql::ident(schema),
        sql::Sql("create database ") << sql::ident(schema),
    };
    for (auto& q : setup)
        if (!run(*direct, q)) return 1;
    direct->selectSchema(schema);
    for (const char* t : {"prodcmp", "bodegas", "stock_bodegas", "mov_stock", "paramet"})
        if (!run(*direct, sql::Sql("create table ")
                              << sql::ident(QString::fromLatin1(t)) << " like test."
                              << sql::ident(QString::fromLatin1(t))))
            return 1;
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod) select "
                          "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq) from seq_1_to_")
                     << kInputs);
    run(*direct, sql::Sql("insert into bodegas (numero_bod, nombre_bod, l_activo) select seq, "
                          "concat('Bodega ', seq), 1 from seq_1_to_")
                     << kWarehouses);
    // Every third input has a balance in every warehouse; half of those have no movements.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select b.numero_bod, 'I', p.codi_prod, '', 10 from bodegas b, prodcmp p "
                 "where right(p.codi_prod, 1) in ('0','3','6')");
    run(*direct, "insert into mov_stock (tipo_doc, tipo_prd, codi_prod, cantidad, numero_bod) "
                 "select 'B', tipo_prd, codi_prod, stock, numero_bod from stock_bodegas "
                 "where right(codi_prod, 1) = '0'");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.dataSources.insert(QStringLiteral("BEN/prodcmp"), schema + QStringLiteral(".prodcmp"));

    // The per-pair sequence on a sample of inputs in one warehouse.
    QElapsedTimer t;
    quint64 before = s.db().statementCount();
    t.start();
    for (int i = 1; i <= kSample; ++i) {
        const QString code = QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0'));
        const double moved =
            s.db()
                .run(sql::Sql("select sum(cantidad) as total from mov_stock where tipo_prd='I' "
                              "and codi_prod=")
                     << sql::text(code) << " and numero_bod=1")
                .value(1)
                .toDouble();
        const double balance =
            s.db()
                .run(sql::Sql("select stock from stock_bodegas where numero_bod=1 and "
                              "tipo_prd='I' and codi_prod=")
                     << sql::text(code))
                .value(1)
                .toDouble();
        (void)(balance - moved); // the sample inserts nothing, so it can be measured repeatedly
    }
    const double perPairMs = static_cast<double>(t.elapsed()) / kSample;
    const double perPairStatements =
        static_cast<double>(s.db().statementCount() - before) / kSample;

    before = s.db().statementCount();
    t.restart();
    const int inserted = products::openingBalances(s);
    const qint64 ms = t.elapsed();
    const quint64 statements = s.db().statementCount() - before;

    const double pairs = static_cast<double>(kInputs) * kWarehouses;
    std::printf("opening balances: %d inputs x %d warehouses, link round trip %d ms\n", kInputs,
                kWarehouses, rtt);
    std::printf("grouped, one unit of work: %llu statements, %lld ms, %d rows inserted\n",
                static_cast<unsigned long long>(statements), static_cast<long long>(ms), inserted);
    std::printf("per warehouse and input:   about %.0f statements (plus one insert per "
                "difference), about %.0f s (%.1f ms per pair, measured on %d pairs)\n",
                pairs * perPairStatements, pairs * perPairMs / 1000.0, perPairMs, kSample);
    direct->run(sql::Sql("drop database ") << sql::ident(schema));
    return inserted >= 0 ? 0 : 1;
}
