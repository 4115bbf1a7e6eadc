// Production orders over a slow link (20 ms round trip): statements sent and time to save an
// order of 300 elements as one unit of work, beside a header insert, a read of the highest
// number and one insert per element; and to read the product tree of a product with 40
// sub-products level by level, beside one read per sub-product.
#include "production/services/production_orders.h"

#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_orders";
// Inputs seeded in prodcmp; LAD000001's formula lists every one of them, so its order has this
// many elements.
constexpr int kElements = 300;
// Sub-products in ARB000001's formula, each with a formula of its own made of two inputs.
constexpr int kSubProducts = 40;
// Repeats for the saves and the tree reads; their totals are divided by it.
constexpr int kSample = 5;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    using sql::Sql;
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodcmp", "prodvtas", "formulas", "ordprodu",
                                    "ordprodu_itm"}))
        return 1;
    // Input codes are '1' plus eight digits, e.g. seq 1 gives 100000001; the last formula insert
    // picks the first two of them.
    run(*direct, Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                     "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' "
                     "from seq_1_to_")
                     << kElements);
    run(*direct, Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) select "
                     "concat('SUB', lpad(seq, 6, '0')), '001', concat('Sub ', seq), 'KG' "
                     "from seq_1_to_")
                     << kSubProducts);
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
                 "('LAD000001','001','LADRILLO','UN'),('ARB000001','001','ARBOL','UN')");
    // Formula keys are the product code followed by formula 001; LAD000001 gets every input as
    // type 'I' at 0.3333.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select 'LAD000001001', codi_prod, 'I', '', 0.3333, 1 from prodcmp");
    // ARB000001 gets every SUB product as type 'P' with formula 001 at 2.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select 'ARB000001001', codi_prod, 'P', '001', 2, 1 from prodvtas "
                 "where codi_prod like 'SUB%'");
    // Each sub-product's own formula gets inputs 100000001 and 100000002, so the tree has a second
    // level of 40 × 2 = 80 lines.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select concat(p.codi_prod, '001'), i.codi_prod, 'I', '', 1, 1 from prodvtas p "
                 "join prodcmp i on i.codi_prod in ('100000001','100000002') "
                 "where p.codi_prod like 'SUB%'");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "formulas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    // Draft for 1000 units of LAD000001 in 4 loads; its elements are read from the formula next
    // rather than built by hand.
    production::OrderDraft d;
    d.code = QStringLiteral("LAD000001");
    d.formula = QStringLiteral("001");
    d.quantity = 1000;
    d.loads = 4;
    quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    // The elements read here are the ones every save below and the one-insert-per-element loop
    // write.
    d.elements = *production::orderElements(s, d.code, d.formula, d.quantity, 2);
    std::printf("reading the %zu elements of a formula: %llu statements, %lld ms (link %d ms)\n",
                d.elements.size(), static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()), rtt);

    before = s.db().statementCount();
    t.restart();
    // Each pass saves the same draft again, so kSample orders are written; a save returning 0 ends
    // the bench with 1.
    for (int i = 0; i < kSample; ++i)
        if (production::saveOrder(s, d, false) == 0) return 1;
    std::printf("saving an order of %d elements as one unit: %.1f statements, %lld ms each\n",
                kElements, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));

    // The same order the old way: the header, the highest number, one insert per element.
    before = s.db().statementCount();
    t.restart();
    // The old way runs on the same session connection, so its statements are counted and timed
    // alike.
    s.db().run(Sql("insert into ordprodu set fecha=curdate(), codi_prod='LAD000001', "
                   "codi_form='001', cantidad=1000"));
    // The highest number is read back after the header insert, one more round trip, and used for
    // every element row.
    const int number = int(s.db().run("select max(n_orden) from ordprodu").value(1).toInt());
    // One insert per element: with 300 elements this adds 300 statements to the two above.
    for (const auto& e : d.elements)
        s.db().run(Sql("insert into ordprodu_itm set n_orden=")
                   << number << ", tipo_prd=" << sql::text(e.type)
                   << ", codi_prd=" << sql::text(e.code) << ", consumo_total=" << e.total);
    std::printf("  beside one insert per element: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));

    before = s.db().statementCount();
    t.restart();
    std::size_t lines = 0;
    // Each pass reads the same tree; lines keeps the last count for the printout.
    for (int i = 0; i < kSample; ++i)
        lines = production::productTree(s, QStringLiteral("ARB000001"), QStringLiteral("001"), 10)
                    ->size();
    std::printf("the product tree of %d sub-products (%zu lines): %.1f statements, %lld ms each\n",
                kSubProducts, lines, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));
    before = s.db().statementCount();
    t.restart();
    // One read of the sub-products, then one read per sub-product: 1 + 40 = 41 statements.
    sql::Result subs = s.db().run("select prd_buy from formulas where prd_sale='ARB000001001' "
                                  "and tipo_prd='P'");
    for (; !subs.end(); subs.skip())
        s.db().run(Sql("select prd_buy, codi_form, consumo from formulas where prd_sale=")
                   << sql::text(subs.value(1).trimmed() + QStringLiteral("001"))
                   << " and tipo_prd='P'");
    std::printf("  beside one read per sub-product: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));
    // The schema is dropped over the direct connection once every timing is printed.
    run(*direct, Sql("drop database ") << sql::ident(schema));
    return 0;
}
