// Production programmes over a slow link (20 ms round trip): statements sent and time to create
// a programme from 200 marked pending items as one unit of work, beside a header insert, a read
// of the highest number and an insert and a note update per item; and to compute the inputs and
// activities of a programme of 40 items with their costs, beside an explosion per item and a
// cost read per element.
#include "production/services/programmes.h"

#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "products/formulas/formula_cost.h"
#include "products/formulas/rates.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_programmes";
// Products, notes and note items seeded: note n holds one item for product n.
constexpr int kPending = 200;
// The requirements are computed over only the first kItems items of the programme created below.
constexpr int kItems = 40;
constexpr int kSample = 3;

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
                                   {"prodcmp", "prodvtas", "formulas", "tablas", "cambios",
                                    "pedidoc", "pedidoi", "programa_cab", "programa_itm"}))
        return 1;
    run(*direct, "insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',1,'Pesos')");
    run(*direct, "insert into cambios values (1,'2026-01-01',1)");
    // 60 inputs (the last 10 activities) costing "12,5"; every product uses 6 of them and the
    // shared sub-product SUB000001, made of two more.
    run(*direct, "insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) select "
                 "concat(if(seq > 50, '9', '1'), lpad(seq, 8, '0')), concat('Insumo ', seq), "
                 "'KG', '12,5', 1 from seq_1_to_60");
    // Products PRD000001 to PRD000200, one for each pending item.
    run(*direct, Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) "
                     "select concat('PRD', lpad(seq, 6, '0')), '001', concat('Producto ', seq), "
                     "'UN', 1 from seq_1_to_")
                     << kPending);
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, l_activo) "
                 "values ('SUB000001','001','Sub','KG',1)");
    // Each product takes the inputs whose number plus its own is a multiple of 10: for PRD000003
    // that is inputs 7, 17, 27, 37, 47 and 57, six of the 60, at 1.5.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select concat(p.codi_prod, '001'), i.codi_prod, 'I', '', 1.5, 1 from prodvtas p "
                 "join prodcmp i on mod(cast(substr(i.codi_prod, 2) as unsigned) + "
                 "cast(substr(p.codi_prod, 4) as unsigned), 10) = 0 where p.codi_prod like 'PRD%'");
    // Every product also uses SUB000001 as type 'P' with formula 001, at 0.5 and order 2.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select concat(codi_prod, '001'), 'SUB000001', 'P', '001', 0.5, 2 from prodvtas "
                 "where codi_prod like 'PRD%'");
    // SUB000001's formula holds inputs 1 and 2 at 2 and 3, so every product has a second level.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "values ('SUB000001001','100000001','I','',2,1),"
                 "('SUB000001001','100000002','I','',3,2)");
    // Notes 1 to 200; pedidoi then gets one item per note, for the product of the same number, 10
    // units each.
    run(*direct, Sql("insert into pedidoc (n_pedido, c_estado) select seq, '2' from seq_1_to_")
                     << kPending);
    run(*direct, "insert into pedidoi (n_pedido, codi_prod, codi_form, solicitado, f_produc) "
                 "select n_pedido, concat('PRD', lpad(n_pedido, 6, '0')), '001', 10, "
                 "'2026-12-20' from pedidoc");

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

    // Read before the timer; the bench stops unless exactly kPending items come back.
    const auto pending = production::loadPendingItems(s);
    if (!pending || pending->size() != std::size_t(kPending)) return 1;
    // The header's description and two dates are reused for every programme created.
    const production::ProgrammeHeader header{QStringLiteral("Bench"), QDate(2026, 12, 14),
                                             QDate(2026, 12, 21)};
    quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    int number = 0;
    for (int i = 0; i < kSample; ++i) {
        // Each pass creates a programme from the same items and must report all kPending of them;
        // number keeps the last one for the requirements below.
        const auto made = production::createProgramme(s, header, *pending, true);
        if (!made || made->items != kPending) return 1;
        number = made->number;
    }
    std::printf("creating a programme from %d marked items as one unit: %.1f statements, %lld ms "
                "each (link %d ms)\n",
                kPending, double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample), rtt);

    // The same programme the old way: the header, the highest number, then per item its insert
    // and the note item's update.
    before = s.db().statementCount();
    t.restart();
    // Header, then the highest number, then two statements per item: 2 + 2 × 200 = 402 statements.
    s.db().run("insert into programa_cab set c_descrip='Bench', c_estado='1', f_emision=curdate()");
    const int old = int(s.db().run("select max(n_programa) from programa_cab").value(1).toInt());
    for (const production::PendingItem& p : *pending) {
        s.db().run(Sql("insert into programa_itm set n_programa=")
                   << old << ", codi_prod=" << sql::text(p.code) << ", codi_form="
                   << sql::text(p.formula) << ", cantidad=" << p.pending << ", n_pedido=" << p.note);
        // Marks the note item with the programme number, matching on note, product and formula.
        s.db().run(Sql("update pedidoi set n_programa=")
                   << old << " where n_pedido=" << p.note << " and codi_prod=" << sql::text(p.code)
                   << " and codi_form=" << sql::text(p.formula));
    }
    std::printf("  beside an insert and an update per item: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));

    // Items of the last programme created above, cut to the first kItems.
    auto items = production::loadProgrammeItems(s, number);
    if (!items) return 1;
    items->resize(kItems);
    before = s.db().statementCount();
    t.restart();
    std::size_t elements = 0;
    qint64 total = 0;
    for (int i = 0; i < kSample; ++i) {
        // Every item, programmed quantities and every kind of element.
        const auto view = production::programmeRequirements(
            s, *items, 0, production::ItemScope::All, production::QuantityBasis::Programmed,
            production::ElementKind::All);
        if (!view) return 1;
        // Kept from the last pass for the printout.
        elements = view->elements.size();
        total = view->total;
    }
    std::printf("the requirements of %d items (%zu elements, total %lld): %.1f statements, %lld ms "
                "each\n",
                kItems, elements, static_cast<long long>(total),
                double(s.db().statementCount() - before) / kSample,
                static_cast<long long>(t.elapsed() / kSample));

    // The old way: an explosion per item, and the cost of each element read on its own.
    before = s.db().statementCount();
    t.restart();
    // Rates are read once, outside the loop, and passed to every cost read.
    const products::CurrencyArray rates = products::MONEDAS(s);
    QSet<QString> seen;
    for (const production::ProgrammeItem& it : *items) {
        // Explodes one item at a time, one call per item.
        const auto e = products::INSUMOS_PRODUCCION(s, it.code, it.formula, double(it.quantity),
                                                    false);
        if (!e) return 1;
        for (const products::Requirement& r : e->inputs) {
            // One cost read per requirement line of each item, repeated for a code that several
            // items share.
            products::COSTO_INSUMO(s, r.code, rates);
            seen.insert(r.code);
        }
    }
    std::printf("  beside an explosion per item and a cost per element: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));
    // The schema is dropped over the direct connection after all timings are printed.
    run(*direct, Sql("drop database ") << sql::ident(schema));
    return 0;
}
