// Batches over a slow link (20 ms round trip): creating a candidate with 10 and with 99 series,
// reading a candidate's series as its window opens, approving a candidate into a new batch, and
// writing the missing formulas of 1,500 batch products of which 100 have none.
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "lab/services/batches.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

// The schema is recreated at the start and dropped at the end of main.
constexpr char kSchema[] = "b_lab_batches";
constexpr int kBatchProducts = 1500;
// The last kMissing batch products receive no formula row, so generateBatchFormulas is expected to
// return this count.
constexpr int kMissing = 100;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    // The program ends with exit code 1 if the schema cannot be set up.
    if (!benchsupport::freshSchema(
            *direct, schema,
            {"bodegas", "prodcmp", "prodvtas", "stock_bodegas", "mov_stock", "formulas",
             "formulas_log", "ensayos_configuracion", "ensayos_ingresos", "ensayos_traspaso_cab",
             "ensayos_traspaso_itm"}))
        return 1;
    // The approval below takes warehouse 50 as its origin and warehouse 51 as its destination.
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, categoria) values "
                 "(50,'Quilor Norte',1,'Quilor'),(51,'Quilor Sur',1,'Quilor')");
    run(*direct, "insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
                 "desc_medicion_2) values ('VIS','Viscosidad','Tiempo','Temp')");
    run(*direct, "insert into prodcmp (codi_prod, desc_prod, unid_med, codigo_ensayo) values "
                 "('I1','Resina','KG','VIS')");
    // This is a positional insert, so it relies on the column order of stock_bodegas. It puts
    // 100,000 of I1 in warehouse 50.
    run(*direct, "insert into stock_bodegas values (50,'I','I1','',100000)");
    // Batch products of other inputs: every one but the last kMissing has its formula.
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, codi_lote, desc_prod) "
                          "select concat('B', seq), '001', concat('20120101.', seq), "
                          "concat('Lote ', seq) from seq_1_to_")
                     << kBatchProducts);
    // Only products B1 to B1400 get a formula. The prd_sale value joins the product code to
    // formula '001', so seq 7 gives 'B7001' from 'B7'.
    run(*direct, sql::Sql("insert into formulas (prd_sale, prd_buy, tipo_prd, consumo, orden) "
                          "select concat('B', seq, '001'), concat('B', seq), 'I', 1, 1 from "
                          "seq_1_to_")
                     << kBatchProducts - kMissing);

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::ManualClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    // Each of the three tables is mapped under the key "BEN/" plus its name, matching codEmpresa.
    for (const char* t : {"prodcmp", "prodvtas", "formulas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    // Each measure prints the statements sent and the milliseconds taken, adds "FAILED" when work
    // returns false, and passes that result on.
    auto measure = [&](const char* what, const std::function<bool()>& work) {
        const quint64 before = s.db().statementCount();
        QElapsedTimer t;
        t.start();
        const bool ok = work();
        std::printf("%s: %llu statements, %lld ms (link %d ms)%s\n", what,
                    static_cast<unsigned long long>(s.db().statementCount() - before),
                    static_cast<long long>(t.elapsed()), rtt, ok ? "" : " FAILED");
        return ok;
    };
    // The second measure sets candidate, and the reading and approving steps use it, so those
    // steps must keep their order.
    qint64 candidate = 0;
    bool ok = measure("creating a candidate with 10 series", [&] {
        return lab::createSeries(s, QStringLiteral("I1"), QStringLiteral("VIS"), 10, 500)
            .has_value();
    });
    // measure comes before "&& ok" so that every step still runs after an earlier one fails.
    // Written the other way, the && would skip it.
    ok = measure("creating a candidate with 99 series", [&] {
             const auto n =
                 lab::createSeries(s, QStringLiteral("I1"), QStringLiteral("VIS"), 99, 500);
             // If the creation fails, candidate stays 0 and the later steps receive 0.
             candidate = n.value_or(0);
             return n.has_value();
         }) && ok;
    ok = measure("reading its 99 series (opening the series window)", [&] {
             return lab::readSeries(s, candidate).has_value();
         }) && ok;
    ok = measure("approving it into a new batch", [&] {
             lab::Approval a;
             a.candidate = candidate;
             a.input = QStringLiteral("I1");
             a.origin = 50;
             // The batch gets a new code, and the input, origin, date, quantity and destination
             // come from the fields set here.
             a.choice = lab::CodeChoice::New;
             a.lotDate = QDate(2012, 3, 5);
             a.quantity = 500;
             a.destination = 51;
             return lab::approveCandidate(s, a).outcome == lab::ApprovalOutcome::Approved;
         }) && ok;
    ok = measure("writing the formulas of 1,500 batch products, 100 missing", [&] {
             // The step succeeds only when exactly kMissing formulas are written.
             return lab::generateBatchFormulas(s) == kMissing;
         }) && ok;
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    // The exit code is 1 if any step failed.
    return ok ? 0 : 1;
}
