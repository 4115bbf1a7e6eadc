// Transfers over a slow link (20 ms round trip): statements sent and time to create a transfer
// from a production order of 300 elements, to close a 300-line transfer under order-note control
// (with the destination's notice), and to open the assignment of a product with 40 open
// order-note items.
#include "stock/services/transfers.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "stock/services/transfer_assignments.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The schema is made afresh at the start and dropped at the end.
constexpr char kSchema[] = "bench_transfers";
// kElements sets the number of products and of production order items (consumo_total 2 each), and
// so of the lines of each transfer created from the order.
constexpr int kElements = 300;
// One pedidoi row per n_pedido from 1 to kOpenItems, all for LAD000001 format 001 with solicitado
// 50.
constexpr int kOpenItems = 40;
// The averages are integer division for time: 5 creations in 2000 ms print 400 ms each.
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
                                   {"prodcmp", "prodvtas", "bodegas", "stock_bodegas", "mov_stock",
                                    "trfbodc", "trfbodi", "pedidoa", "pedidoi", "pedidoc", "vales",
                                    "ordprodu", "ordprodu_itm", "usuarios", "nombre_accesos",
                                    "cliente"}))
        return 1;
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                          "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' "
                          "from seq_1_to_")
                     << kElements);
    // The one sales product: production order 1 makes it and every open pedidoi item asks for it.
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
                 "('LAD000001','001','LADRILLO','UN')");
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos) "
                 "values (1,'Planta',1,1,0),(2,'Central',1,0,1)");
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select 1, 'I', codi_prod, '', 1000000 from prodcmp");
    run(*direct, "insert into ordprodu (n_orden, codi_prod, codi_form) values "
                 "(1,'LAD000001','001')");
    // Order 1 gets one item per product, each of type 'I', like the stock rows in warehouse 1.
    run(*direct, "insert into ordprodu_itm (n_orden, tipo_prd, codi_prd, form_prd, consumo_total) "
                 "select 1, 'I', codi_prod, '', 2 from prodcmp");
    run(*direct, sql::Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, solicitado, "
                          "f_ventas) select seq, 'LAD000001', '001', 50, '2026-12-31' "
                          "from seq_1_to_")
                     << kOpenItems);
    // The access code row that nombre_accesos lists for the destination's notice.
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_mail_aviso_transfer',1)");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "cliente"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    // The created numbers are kept so the closing loop works on exactly these kSample transfers.
    std::vector<int> numbers;
    QElapsedTimer t;
    // The count and the timer cover the whole loop at once; the average is the total divided by
    // kSample.
    quint64 before = s.db().statementCount();
    t.start();
    for (int i = 0; i < kSample; ++i) {
        stock::TransferHeader h;
        h.origin = 1;
        h.destination = 2;
        // Each header points at production order 1, whose kElements items were inserted above.
        h.order = 1;
        h.subject = QStringLiteral("Orden 1");
        numbers.push_back(stock::createTransfer(s, h));
    }
    std::printf("creating a transfer from an order of %d elements: %.1f statements, %lld ms each "
                "(link %d ms)\n",
                kElements, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample), rtt);

    // The count and the clock start again, so closing is measured apart from creating.
    before = s.db().statementCount();
    t.restart();
    int closed = 0;
    for (int number : numbers)
        closed += stock::closeTransfer(s, number).closed ? 1 : 0;
    std::printf("closing a %d-line transfer under order-note control: %.1f statements, %lld ms "
                "each (%d of %d closed)\n",
                kElements, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample), closed, kSample);

    // This header has no order. It is created before the count is read, so its creation stays
    // outside the measure.
    stock::TransferHeader open;
    open.origin = 1;
    open.destination = 2;
    open.subject = QStringLiteral("Asignaciones");
    const int number = stock::createTransfer(s, open);
    before = s.db().statementCount();
    t.restart();
    std::size_t candidates = 0;
    // candidates keeps the size from the last call only; every call uses the same transfer,
    // product and arguments.
    for (int i = 0; i < kSample; ++i)
        candidates =
            stock::VERPEDIDOS(s, number, QStringLiteral("LAD000001"), QStringLiteral("001"), 1000)
                .candidates.size();
    std::printf("opening the assignment of a product with %zu open items: %.1f statements, "
                "%lld ms each\n",
                candidates, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));
    // The bench schema is dropped through the direct connection.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
