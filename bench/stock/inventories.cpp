// Inventories over a slow link (20 ms round trip): statements sent and time to create an
// inventory of a warehouse with 2,000 balances (immediate and deferred), to process 300
// differences, to find the items with recent movements over a 5,000-item catalogue, and to
// generate a month's inventories for 10 warehouses x 2 types x 2,500 balances.
#include "stock/services/inventories.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "stock/services/monthly_inventories.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// These sizes are what the printed labels describe. Change the label text together with the sizes.
constexpr char kSchema[] = "bench_inventories";
constexpr int kCatalogue = 5000;
constexpr int kBalances = 2000;
constexpr int kDifferences = 300;
constexpr int kWarehouses = 10;
constexpr int kPeriodBalances = 2500;

// Takes the statement count and starts its timer at construction, and print reports both deltas.
// Each instance lives in its own block, so it measures only the call made just after it.
struct Measure {
    common::Session& s;
    QElapsedTimer t;
    quint64 before;
    explicit Measure(common::Session& session)
        : s(session), before(session.db().statementCount()) {
        t.start();
    }
    void print(const char* what) const {
        std::printf("%s: %llu statements, %lld ms\n", what,
                    static_cast<unsigned long long>(s.db().statementCount() - before),
                    static_cast<long long>(t.elapsed()));
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    // This connection goes straight to the local server, without the slow link. It does the setup,
    // the direct updates of counts and the final drop, so none of these appear in the measured
    // counts.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodvtas", "prodcmp", "bodegas", "stock_bodegas", "mov_stock",
                                    "invent_cab", "invent_itm", "invent_log", "usuarios",
                                    "nombre_accesos"}))
        return 1;
    // Codes are 'P' followed by 8 digits: seq 42 gives 'P00000042'.
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) "
                          "select concat('P', lpad(seq, 8, '0')), '001', concat('Producto ', "
                          "seq), 'UN' from seq_1_to_")
                     << kCatalogue);
    // Warehouses 1 to 10 are active, with both auto-inventory flags set.
    run(*direct, sql::Sql("insert into bodegas (numero_bod, nombre_bod, l_activo, "
                          "l_autoinventario_prd, l_autoinventario_ins) select seq, "
                          "concat('Bodega ', seq), 1, 1, 1 from seq_1_to_")
                     << kWarehouses);
    // Warehouse 99 holds the 2,000 balances that the two single-warehouse inventories count. Its
    // auto-inventory flags are left at their column defaults.
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo) values (99,'Conteo',1)");
    run(*direct, sql::Sql("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, "
                          "stock) select 99, 'P', concat('P', lpad(seq, 8, '0')), '001', 100 "
                          "from seq_1_to_")
                     << kBalances);
    run(*direct, sql::Sql("insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, "
                          "stock) select b.seq, t.tipo, concat('P', lpad(i.seq, 8, '0')), "
                          "if(t.tipo='P','001',''), 10 from seq_1_to_")
                     << kWarehouses << " b join (select 'P' as tipo union all select 'I') t "
                     << "join seq_1_to_" << kPeriodBalances << " i");
    // There is one movement per item in warehouse 99, dated seq mod 200 days back: seq 250 lands
    // 50 days ago and seq 1999 lands 199 days ago.
    run(*direct, sql::Sql("insert into mov_stock (tipo_doc, fecha_doc, tipo_prd, codi_prod, "
                          "codi_form, cantidad, numero_bod) select 'B', curdate() - interval "
                          "(seq mod 200) day, 'P', concat('P', lpad(seq, 8, '0')), '001', 1, 99 "
                          "from seq_1_to_")
                     << kBalances);
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_ver_toma_inventario',1),('acc_add_toma_inventario',1)");
    // Both inventory access columns of user 'bench' hold '99'.
    run(*direct, "insert into usuarios (usuario, nombre, l_activo, acc_ver_toma_inventario, "
                 "acc_add_toma_inventario) values ('bench','Bench',1,'99','99')");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    // The system clock makes the created inventories and the activity window use today's date.
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    // The keys "BEN/prodcmp" and "BEN/prodvtas" match the company code set above and point at the
    // tables in the bench schema.
    for (const char* t : {"prodcmp", "prodvtas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));
    std::printf("link %d ms\n", rtt);

    qint64 number = 0;
    {
        const Measure m(s);
        // Only this immediate inventory's number is kept. The direct updates below and processing
        // work on it, not on the deferred one.
        number = stock::createInventory(s, {99, QStringLiteral("P"), std::nullopt});
        m.print("creating an inventory of 2000 balances");
    }
    {
        const Measure m(s);
        stock::createInventory(s, {99, QStringLiteral("P"), QDate::currentDate().addDays(-30)});
        m.print("creating a deferred inventory of 2000 balances");
    }
    // Every item counted, 300 of them one short.
    run(*direct, sql::Sql("update ") << sql::ident(schema + QStringLiteral(".invent_itm"))
                                     << " set stock_fisico=stock_sistema where n_inventario="
                                     << number);
    // Ordering by code and limiting to kDifferences makes exactly the first 300 items by code
    // count one less than the system stock.
    run(*direct, sql::Sql("update ") << sql::ident(schema + QStringLiteral(".invent_itm"))
                                     << " set stock_fisico=stock_sistema-1 where n_inventario="
                                     << number << " order by codi_prod limit " << kDifferences);
    // The header is read after the direct updates, and a missing header stops the bench.
    const std::optional<stock::InventoryHeader> h = stock::inventoryHeader(s, number);
    if (!h) return 1;
    {
        const Measure m(s);
        const stock::ProcessOutcome done = stock::processInventory(s, *h);
        std::printf("  (%d movements)\n", done.movements);
        m.print("processing 300 differences");
    }
    {
        const Measure m(s);
        bool ok = false;
        const auto active = stock::itemsWithRecentMovements(s, *h, &ok);
        std::printf("  (%lld of %d items moved in 90 days)\n", static_cast<long long>(active.size()),
                    kCatalogue);
        m.print("activity filter over the catalogue");
    }
    {
        const Measure m(s);
        // The returned count is printed as the number of inventories generated.
        const int generated = stock::PROCESAR(s, 1, 2030);
        std::printf("  (%d inventories)\n", generated);
        m.print("generating a month: 10 warehouses x 2 types x 2500 balances");
    }
    // The schema is dropped over the direct connection.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
