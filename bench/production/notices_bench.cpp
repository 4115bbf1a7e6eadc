// The notice of a new order note of 100 items over a slow link (20 ms round trip): statements
// sent and time, composed from what the note's screen holds, beside reading each item's name
// from the server as the note is composed (one lookup per item). Mail is switched off inside a
// transaction that is rolled back, so nothing leaves the machine and nothing stays behind.
#include "common/core/clock.h"
#include "common/services/lookups.h"
#include "production/notices/notices.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr int kItems = 100;

production::OrderNote note() {
    production::OrderNote n;
    n.number = 999999;
    n.customerName = QStringLiteral("Cliente de prueba");
    n.priorityName = QStringLiteral("Normal");
    for (int i = 0; i < kItems; ++i)
        n.items.push_back({QStringLiteral("BEN%1").arg(i, 6, 10, QLatin1Char('0')),
                           QStringLiteral("001"), QStringLiteral("Producto %1").arg(i), 10.0 + i,
                           0, QDate::currentDate(), QDate(), QString()});
    return n;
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
    s.user.codEmpresa = QStringLiteral("999");
    s.setConnection(link.connect(QStringLiteral("test")));
    if (!s.db().isOpen()) return 1;
    if (!benchsupport::run(s.db(), sql::Sql("start transaction")) ||
        !benchsupport::run(s.db(), sql::Sql("update paramet set desactivar_envios_mail=true")) ||
        !benchsupport::run(s.db(), sql::Sql("insert into usuarios set usuario='bench_sub', "
                                            "l_activo=1, mail='sub@orvan.test', "
                                            "acc_mail_notas_pedidos=1")) ||
        !benchsupport::run(s.db(), sql::Sql("insert into pedidoc set n_pedido=999999")))
        return 1;

    const production::OrderNote n = note();
    std::printf("new order note of %d items, link round trip %d ms\n", kItems, rtt);

    quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    for (const auto& item : n.items)
        common::NOMBRE_PRODUCTO(s, item.code);
    production::MAILPEDIDO(s, n);
    const qint64 perItemMs = t.elapsed();
    const quint64 perItem = s.db().statementCount() - before;

    before = s.db().statementCount();
    t.restart();
    production::MAILPEDIDO(s, n);
    const qint64 heldMs = t.elapsed();
    const quint64 held = s.db().statementCount() - before;

    std::printf("names read per item: %3llu statements %5lld ms | names the screen holds: %llu "
                "statements %4lld ms\n",
                static_cast<unsigned long long>(perItem), static_cast<long long>(perItemMs),
                static_cast<unsigned long long>(held), static_cast<long long>(heldMs));
    s.db().run("rollback");
    return 0;
}
