// The quick transfer over a slow link (20 ms round trip): statements sent and time to create one
// accepted at once with assignments to 5 of 200 open order-note items, and one left waiting for
// the destination.
#include "stock/services/quick_transfer.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_quick_transfer";
// kItems order notes are open, kAssigned of them get assignments per transfer, and kSample
// transfers are timed per destination.
constexpr int kItems = 200;
constexpr int kAssigned = 5;
constexpr int kSample = 5;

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
                                   {"prodvtas", "bodegas", "stock_bodegas", "mov_stock", "trfbodc",
                                    "trfbodi", "pedidoa", "pedidoi", "pedidoc", "usuarios",
                                    "nombre_accesos"}))
        return 1;
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
                 "('LAD000001','001','LADRILLO ROJO','UN')");
    // Warehouse 1 has l_vales set, 2 has l_pedidos, and 3 has neither. The print labels 2 as
    // accepted at once and 3 as waiting.
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos) "
                 "values (1,'Planta',1,1,0),(2,'Central',1,0,1),(3,'Patio',1,0,0)");
    // A stock of 1,000,000 at the origin covers every transfer: 2 destinations x 5 samples x 10
    // units is 100.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "values (1,'P','LAD000001','001',1000000)");
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_add_transferencias',1),('acc_conf_transferencias',1),"
                 "('acc_add_ensayos',1)");
    run(*direct, "insert into usuarios (usuario, l_activo, acc_sistema_orvan, "
                 "acc_add_transferencias, acc_conf_transferencias, acc_add_ensayos) values "
                 "('bench',1,1,'1','2',1)");
    // Each of the 200 notes is in state '3' and has one item of the single product, with a sales
    // date seq days after today.
    run(*direct, sql::Sql("insert into pedidoc (n_pedido, c_estado) select seq, '3' from seq_1_to_")
                     << kItems);
    run(*direct, sql::Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, "
                          "solicitado, f_ventas) select seq, 'LAD000001', '001', 0, 1000000, "
                          "curdate() + interval seq day from seq_1_to_")
                     << kItems);

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codUsuario = QStringLiteral("bench");

    // Given the candidates, this picks the first min(5, count), each for 2 units; the double
    // argument is ignored. Five picks of 2 make 10, which equals r.quantity below.
    const stock::AssignStep firstFive = [](const std::vector<stock::QuickCandidate>& candidates,
                                           double) {
        std::vector<stock::QuickAssignment> out;
        for (size_t i = 0; i < candidates.size() && i < kAssigned; ++i)
            out.push_back({candidates[i].note, candidates[i].salesDate, 2, candidates[i].id});
        return out;
    };
    for (const int destination : {2, 3}) {
        QElapsedTimer t;
        quint64 statements = 0;
        qint64 elapsed = 0;
        int made = 0;
        for (int i = 0; i < kSample; ++i) {
            stock::QuickTransferRequest r;
            r.date = QDate::currentDate();
            r.origin = 1;
            r.destination = destination;
            r.item = stock::Item::product(QStringLiteral("LAD000001"), QStringLiteral("001"));
            // 2 * kAssigned = 10, the same total the assign step hands out.
            r.quantity = 2 * kAssigned;
            const quint64 before = s.db().statementCount();
            t.start();
            // made counts only the successes, but time and statements accumulate for every
            // attempt.
            if (stock::GRABARTRANSFER(s, r, firstFive)) ++made;
            elapsed += t.elapsed();
            statements += s.db().statementCount() - before;
        }
        // Statements are averaged as a double. Time uses integer division and truncates, so 1234
        // ms over 5 prints 246.
        std::printf("quick transfer %s: %.1f statements, %lld ms each (%d of %d made, link %d "
                    "ms)\n",
                    destination == 2 ? "accepted at once, 5 of 200 items assigned"
                                     : "waiting for the destination",
                    double(statements) / kSample, static_cast<long long>(elapsed / kSample), made,
                    kSample, rtt);
    }
    // Dropping the schema over the direct connection removes every row the transfers wrote.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
