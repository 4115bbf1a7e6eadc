// The stock report, the movement log and adjustments over a slow link (20 ms round trip):
// statements sent and time to choose an item in the report (its warehouses, previous balance and
// movements), for an idle refresh tick of the log, to save an adjustment of a mandatory-reversal
// type and to reverse it.
#include "stock/services/stock_report.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "stock/services/adjustments.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_stock_report";
// These sizes set up 2,000 inputs, 20,000 movements and 10 timed calls per operation.
constexpr int kItems = 2000;
constexpr int kMovements = 20000;
constexpr int kSample = 10;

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
                                   {"prodcmp", "prodvtas", "bodegas", "stock_bodegas", "mov_stock",
                                    "tablas", "cliente", "provee", "ajustes_reversa", "usuarios",
                                    "nombre_accesos"}))
        return 1;
    // Codes are '1' followed by 8 digits: seq 5 gives '100000005'.
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod) select "
                          "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq) from seq_1_to_")
                     << kItems);
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo) select seq, "
                 "concat('Bodega ', seq), 1 from seq_1_to_8");
    // Since 2,000 is a multiple of 8 and of 200, every movement of one item shares a warehouse and
    // a date. Item '100000001' gets seq 2000, 4000 … 20000, all in warehouse 1 and dated today,
    // giving 10 movements per item.
    run(*direct, sql::Sql("insert into mov_stock (tipo_doc, fecha_doc, tipo_prd, codi_prod, "
                          "cantidad, numero_bod) select 'B', date_sub(curdate(), interval seq % "
                          "200 day), 'I', concat('1', lpad(seq % ")
                     << kItems << " + 1, 8, '0')), 1, seq % 8 + 1 from seq_1_to_" << kMovements);
    // Balances are summed from the movements, so each item has one balance of 10 in its single
    // warehouse.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select numero_bod, 'I', codi_prod, '', sum(cantidad) from mov_stock "
                 "group by numero_bod, codi_prod");

    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_add_ajustes_stk',1)");
    // User 'bench' gets '1,2' in the adjustment access column.
    run(*direct, "insert into usuarios (usuario, nombre, l_activo, acc_add_ajustes_stk) values "
                 "('bench','Bench',1,'1,2')");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "cliente", "provee"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    const QDate today = QDate::currentDate();
    QElapsedTimer t;
    quint64 before = s.db().statementCount();
    t.start();
    // Items 1 to 10 have movements 0 to 9 days back, inside the 90-day window passed here.
    for (int i = 1; i <= kSample; ++i) {
        const auto item = stock::Item::input(QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0')));
        stock::itemWarehouses(s, item);
        stock::itemMovements(s, item, 0, today.addDays(-90), today, stock::LogOrder::DocumentDate);
    }
    std::printf("choosing an item in the report: %.1f statements, %lld ms each (link %d ms)\n",
                double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample), rtt);

    stock::MovementLog log;
    stock::LogFilter f;
    f.from = QDate(today.year(), today.month(), 1);
    f.to = QDate(today.year(), today.month(), today.daysInMonth());
    // The first search over the current month runs before timing, so the loop measures only
    // refresh ticks on an already loaded log.
    log.search(s, f);
    before = s.db().statementCount();
    t.restart();
    for (int i = 0; i < kSample; ++i)
        log.refresh(s);
    std::printf("idle refresh tick of the log: %.1f statements, %lld ms each\n",
                double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));

    // The third field is true for this type, which the print describes as saving with a pending
    // reversal.
    const stock::AdjustmentType loan{QStringLiteral("R"), QStringLiteral("Préstamo"), true};
    before = s.db().statementCount();
    t.restart();
    // Each save is 5 units of one of the items '100000001' to '100000010'.
    for (int i = 1; i <= kSample; ++i)
        stock::saveAdjustment(
            s, {today, 1, stock::Item::input(QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0'))),
                5, loan, QStringLiteral("prestado")});
    std::printf("saving an adjustment with its pending reversal: %.1f statements, %lld ms each\n",
                double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));

    std::vector<qint64> records;
    // Every n_registro in ajustes_reversa is read over the direct connection, so this read is
    // outside the measured count.
    for (sql::Result r = direct->run("select n_registro from ajustes_reversa"); !r.end(); r.skip())
        records.push_back(r.value(1).toInt());
    before = s.db().statementCount();
    t.restart();
    for (qint64 record : records)
        stock::reverseAdjustment(s, record, [] { return true; });
    // The averages divide by the number of records read, not by kSample.
    std::printf("reversing an adjustment: %.1f statements, %lld ms each\n",
                double(s.db().statementCount() - before) / double(records.size()),
                static_cast<long long>(t.elapsed() / qint64(records.size())));
    // The schema is dropped over the direct connection.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
