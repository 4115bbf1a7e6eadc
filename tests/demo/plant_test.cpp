/*
 * Generates the demo plant once into the scratch company and checks what it left. generated()
 * builds it on first use with its own session, a fixed end date and seed. The DemoPlant fixture
 * refuses to run a test whose generation failed and reads single numbers with count queries. The
 * tests compare the data with the ledger check, with one another, with costs valued again from the
 * formulas and with the plan. They also run the program through its menu, and test planFor and
 * rutCheckDigit without the database.
 */
#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "demo/master_data.h"
#include "demo/plant.h"
#include "products/formulas/cost_text.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"
#include "support/orvan_run.h"

#include <QHash>
#include <cmath>
#include <functional>
#include <optional>

using sql::Sql;

namespace {

// The demo plant of the first start, generated once into the scratch company; every test reads
// what it left. Its end date and seed are fixed so that a failure can be replayed.
const QDate kEnd(2026, 12, 14);

// Keeps what planFor asked for next to what generatePlant reported, so tests can compare the
// database both with the plan's targets and with the counts the generator actually wrote.
struct Generated {
    demo::PlantReport report;
    demo::PlantPlan plan;
};

// A function-local static set by a lambda, so the plant is generated only on the first call and
// every later test reads the same result. A failed generation is not retried; each DemoPlant test
// then stops in SetUp with the same error.
const Generated& generated() {
    static const Generated g = [] {
        // Demo rows go in before the session opens, because the generator builds on them.
        testsupport::loadDemoRows();
        demo::QuietUi ui;
        // The clock stands still at 18:00 on kEnd, so every date the generator derives from "now"
        // is the same on every run.
        core::ManualClock clock(QDateTime(kEnd, QTime(18, 0)));
        common::Session session(testsupport::testSettings(), ui, clock);
        auto db =
            sql::connectTo(testsupport::testSettings(), testsupport::testSettings().serverLocal);
        db->selectSchema(testsupport::scratchSchema());
        session.setConnection(std::move(db));
        const testsupport::ScratchCompany& company = testsupport::scratchCompany();
        session.user.codEmpresa = company.code;
        session.user.empresa = company.name;
        session.user.bdEmpresa = company.schema;
        demo::PlantOptions options;
        options.end = kEnd;
        options.seed = 7;
        Generated out;
        // The plan is computed from the same options and end date as the generation, so its counts
        // are the targets this exact run aimed at.
        out.plan = demo::planFor(options, kEnd);
        out.report = demo::generatePlant(session, ui, clock, options);
        return out;
    }();
    return g;
}

class DemoPlant : public testsupport::DbTest {
protected:
    // The company code points the test's session at the scratch company that generated() filled.
    // The first test to reach this line pays for the generation.
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        ASSERT_TRUE(generated().report.ok) << generated().report.error.toStdString();
    }
    // Reads the first column of the first row as a double; a failing query is reported together
    // with its text.
    double number(const Sql& q) {
        sql::Result r = db().run(q);
        EXPECT_FALSE(r.errorFlag()) << q.str().toStdString() << ": " << r.errorText().toStdString();
        return r.value(1).toDouble();
    }
};

// The ledger check must return an empty list and report ok. Then each document type listed below
// must have at least one stock movement.
TEST_F(DemoPlant, LedgerHasNoDifferenceAndEveryDocumentKindMovedStock) {
    bool ok = false;
    EXPECT_TRUE(stock::checkLedger(*session, &ok).empty());
    EXPECT_TRUE(ok);
    // Purchases, transfers, vouchers in and out, inventories, breakage, samples, loans, batches,
    // dispatches to customers.
    for (const char* type : {"E", "6", "7", "8", "A", "C", "D", "R", "S", "2"})
        EXPECT_GT(number(Sql("select count(*) from mov_stock where tipo_doc=")
                         << sql::text(QString::fromLatin1(type))),
                  0)
            << type;
}

// Each state a user meets on the demo, at least once.
TEST_F(DemoPlant, EveryDocumentStateExists) {
    // Each pair is a label, printed when its count is zero, and a query that must count at least
    // one row. The two queries ending in -11 need at least twelve distinct months: 12 periods give
    // 12-11 = 1.
    const std::pair<const char*, Sql> states[] = {
        {"note being written", "select count(*) from pedidoc where c_estado='1'"},
        {"note sent, nothing delivered", "select count(*) from pedidoc where c_estado='3'"},
        {"note fulfilled", "select count(*) from pedidoc where c_estado='5'"},
        {"note suspended", "select count(*) from pedidoc where c_estado='6'"},
        {"item dated", "select count(*) from pedidoi where c_estado='C'"},
        {"item renegotiated", "select count(*) from pedidoi where f_renego>'1900-01-01'"},
        {"renegotiation still open", "select count(*) from pedidoi where "
                                     "f_reneg_produc>'1900-01-01' and ent_produc<solicitado"},
        {"item changed", "select count(*) from pedidom"},
        {"item suspended", "select count(*) from pedidoi where suspendido=1"},
        {"item declared fulfilled", "select count(*) from pedidoi where c_estado='3'"},
        {"voucher entered", "select count(*) from vales where c_estado='1'"},
        {"voucher confirmed", "select count(*) from vales where c_estado='2'"},
        {"voucher annulled", "select count(*) from vales where c_estado='3'"},
        {"voucher rows kept pending", "select count(*) from vales_pendientes_cab"},
        {"transfer being edited", "select count(*) from trfbodc where c_estado='1'"},
        {"transfer accepted", "select count(*) from trfbodc where c_estado='2'"},
        {"transfer cancelled", "select count(*) from trfbodc where c_estado='3'"},
        {"transfer at the destination", "select count(*) from trfbodc where c_estado='4'"},
        {"transfer at quality control", "select count(*) from trfbodc where c_estado='5'"},
        {"transfer rejected by quality", "select count(*) from trfbodc where c_estado='6'"},
        {"transfer rejected or remainder", "select count(*) from trfbodc where c_estado='7'"},
        {"transfer accepted in part",
         "select count(*) from trfbodc where c_estado='2' and log like '%en forma parcial%'"},
        {"inventory pending", "select count(*) from invent_cab where c_estado='1'"},
        {"inventory processed", "select count(*) from invent_cab where c_estado='2'"},
        {"monthly inventory periods", "select count(distinct periodo)-11 from invent_log"},
        {"adjustment waiting for reversal",
         "select count(*) from ajustes_reversa where estado='P'"},
        {"adjustment reversed", "select count(*) from ajustes_reversa where estado<>'P'"},
        {"lab result within limits",
         "select count(*) from ensayos_ingresos where tipo_ensayo='I' and l_normal=1"},
        {"lab result outside limits",
         "select count(*) from ensayos_ingresos where tipo_ensayo='I' and l_normal=0"},
        {"lab limits", "select count(*) from ensayos_ingresos where tipo_ensayo='+'"},
        {"batch approved", "select count(*) from ensayos_traspaso_cab where estado='A'"},
        {"batch rejected", "select count(*) from ensayos_traspaso_cab where estado='R'"},
        {"batch pending", "select count(*) from ensayos_traspaso_cab where estado='P'"},
        {"monthly costs of a year", "select count(distinct codi_mes)-11 from formulas_bak_ins"},
        {"input cost changes",
         "select count(*) from prodcmp_log_costos where usuario='supervisor'"},
        {"programmes", "select count(*) from programa_itm"},
        {"production orders", "select count(*) from ordprodu"},
        {"positions", "select count(*) from posicion_productos"},
        {"alternative formulas", "select count(*) from prodvtas where codi_form like 'A%'"},
        {"three-level formulas",
         "select count(*) from formulas f join formulas g on g.prd_sale=concat(f.prd_buy,'   ') "
         "join formulas h on h.prd_sale=concat(g.prd_buy,'   ') where f.tipo_prd='P' and "
         "g.tipo_prd='P'"},
        {"service formula", "select count(*) from formula_servicios"},
        {"two-level formulas",
         "select count(*) from formulas f join formulas g on g.prd_sale=concat(f.prd_buy,'   ') "
         "where f.tipo_prd='P'"},
        {"payment late",
         "select count(*) from ctacte_doc_cli f join ctacte_doc_cli p on p.t_docum='P' and "
         "p.n_docum=f.n_docum+100000 where f.t_docum='F' and p.f_emision>f.f_vencim"},
        {"payment early",
         "select count(*) from ctacte_doc_cli f join ctacte_doc_cli p on p.t_docum='P' and "
         "p.n_docum=f.n_docum+100000 where f.t_docum='F' and p.f_emision<f.f_vencim"},
        {"payment partial",
         "select count(*) from ctacte_doc_cli f join ctacte_doc_cli p on p.t_docum='P' and "
         "p.n_docum=f.n_docum+100000 where f.t_docum='F' and p.n_importe<f.n_importe"},
        {"supervisor",
         "select count(*) from usuarios where l_full_accesos=1 and usuario='supervisor'"},
        {"blind counter", "select count(*) from usuarios where acc_ver_toma_inventario<>'' and "
                          "ifnull(acc_add_toma_inventario,'')='' and l_full_accesos=0"},
    };
    // Every state is checked even after one fails, since EXPECT does not stop the loop.
    for (const auto& [what, query] : states)
        EXPECT_GE(number(query), 1) << what;
}

// A fulfilled note's items were delivered by the transfers assigned to them: what the accepted
// assignments carried is what the item counts as delivered, and no less than it asked. An item
// both sides declared fulfilled counts as delivered in full after transfers brought part of it.
TEST_F(DemoPlant, FulfilledNotesAreDeliveredByTheirTransfers) {
    // A correlated subquery on the outer alias i: it sums the quantities of assignments to this
    // item (same note, product, formula and f_ventas) whose transfer is in state '2'. ifnull turns
    // "no assignments" into 0.
    const char delivered[] = "(select ifnull(sum(a.cantidad),0) from pedidoa a join trfbodc t on "
                             "t.n_transfer=a.n_transfer and t.c_estado='2' where "
                             "a.n_pedido=i.n_pedido and a.codi_prod=i.codi_prod and "
                             "a.codi_form=i.codi_form and a.f_ventas=i.f_ventas)";
    // Items of fulfilled notes that are neither suspended nor declared fulfilled must show as
    // delivered exactly what their accepted assignments carried.
    EXPECT_EQ(number(Sql("select count(*) from pedidoi i join pedidoc c on c.n_pedido=i.n_pedido "
                         "where c.c_estado='5' and i.suspendido=0 and i.c_estado<>'3' and "
                         "i.ent_produc <> ")
                     << delivered),
              0);
    // Items declared fulfilled must have received part of their request by transfer: with
    // solicitado 10, a delivered sum of 1 to 9 passes, while 0 or 10 is counted as a failure.
    EXPECT_EQ(number(Sql("select count(*) from pedidoi i where i.c_estado='3' and not (")
                     << delivered << " between 1 and i.solicitado - 1)"),
              0);
    // The same items of fulfilled notes may not be short: ent_produc must reach solicitado.
    EXPECT_EQ(number("select count(*) from pedidoi i join pedidoc c on c.n_pedido=i.n_pedido "
                     "where c.c_estado='5' and i.suspendido=0 and i.c_estado<>'3' and "
                     "i.ent_produc < i.solicitado"),
              0);
    // And the destination's balance took what every accepted transfer's lines received.
    EXPECT_EQ(number("select count(*) from trfbodi l join trfbodc t on t.n_transfer=l.n_transfer "
                     "where t.c_estado='2' and l.recibido <> (select ifnull(sum(m.cantidad),0) "
                     "from mov_stock m where m.tipo_doc='6' and m.nume_doc=t.n_transfer and "
                     "m.numero_bod=t.bodega_des and m.codi_prod=l.codi_prod and "
                     "m.codi_form=l.codi_form)"),
              0);
}

// The saved cost of every plant product is its formula valued again here: each input at its cost
// text times its currency's latest rate, each sub-product at its own cost, walked recursively.
TEST_F(DemoPlant, SavedCostsMatchTheFormulas) {
    // The latest rate of each currency, keyed by currency code. The correlated max picks each
    // currency's newest date.
    QHash<qint64, double> rate;
    for (sql::Result r =
             db().run("select c.codigo_c, c.valor_c from cambios c where c.fecha_c="
                      "(select max(d.fecha_c) from cambios d where d.codigo_c=c.codigo_c)");
         !r.end(); r.skip())
        rate.insert(r.value(1).toInt(), r.value(2).toDouble());
    // Each input's cost is its cost text's value times its currency's rate. A currency with no
    // rate gives 0, because QHash::value defaults.
    QHash<QString, double> inputs;
    for (sql::Result r = db().run("select codi_prod, prec_comp, moneda from prodcmp"); !r.end();
         r.skip())
        inputs.insert(r.value(1).trimmed(),
                      products::costValue(r.value(2).toString()) * rate.value(r.value(3).toInt()));
    // One formula row: the line's type, the code it consumes, that code's formula and the quantity
    // consumed.
    struct Line {
        QString type, code, formula;
        double consumption;
    };
    // Keyed by prd_sale as stored, untrimmed, so it matches keys built as product code plus a
    // three-character formula code.
    QHash<QString, std::vector<Line>> formulas;
    for (sql::Result r =
             db().run("select prd_sale, tipo_prd, prd_buy, codi_form, consumo from formulas");
         !r.end(); r.skip())
        formulas[r.value(1).toString()].push_back({r.value(2).trimmed(), r.value(3).trimmed(),
                                                   r.value(4).trimmed(), r.value(5).toDouble()});
    // Values a formula key recursively. Type "I" lines take the input's cost; other lines recurse
    // into the sub-product's own formula key. A key with no rows costs 0. Example: 2 units of an
    // input at 3 plus 0.5 of a sub-product costing 10 give 6 + 5 = 11.
    std::function<double(const QString&)> cost = [&](const QString& key) {
        double total = 0;
        for (const Line& l : formulas.value(key))
            total += l.consumption * (l.type == QLatin1String("I")
                                          ? inputs.value(l.code)
                                          : cost(l.code + l.formula.leftJustified(3)));
        return total;
    };
    // The loop's comma expression increments checked once per row read, so it counts the products
    // compared.
    int checked = 0;
    for (sql::Result r = db().run("select codi_prod, codi_form, costo_cst from prodvtas where "
                                  "codi_prod like '10101%' or codi_prod like '10199%' or "
                                  "codi_prod like '10201%'");
         !r.end(); r.skip(), ++checked) {
        // A trimmed code plus its formula padded to three characters: formula "A" becomes "A" and
        // two spaces, and a blank formula three spaces.
        const QString key = r.value(1).trimmed() + r.value(2).trimmed().leftJustified(3);
        // Rounding in the saved cost is allowed up to 0.05. The cost must also be positive, and
        // more than 150 products must be compared.
        EXPECT_NEAR(r.value(3).toDouble(), cost(key), 0.05) << key.toStdString();
        EXPECT_GT(r.value(3).toDouble(), 0) << key.toStdString();
    }
    EXPECT_GT(checked, 150);
}

// The plan's counts: the history holds what the scale asked for, and every item moved stock.
TEST_F(DemoPlant, HoldsWhatTheScaleAsks) {
    // The default scale plans one year. The movements must number at least ten per planned item,
    // and the dates must span at least 350 days.
    const Generated& g = generated();
    EXPECT_EQ(g.plan.years, 1);
    EXPECT_GE(number("select count(*) from pedidoi"), g.plan.noteItems);
    EXPECT_GE(number("select count(*) from prodvtas where codi_prod like '10101%'"),
              g.plan.products);
    EXPECT_GE(number("select count(*) from mov_stock"), 10 * g.plan.noteItems);
    EXPECT_GE(number("select count(*) from cliente"), g.plan.customers);
    EXPECT_GE(number("select datediff(max(fecha_doc), min(fecha_doc)) from mov_stock"), 350);
}

// The program itself on the plant, as a newcomer opens the menu: each list shows the demo's
// documents at once.
TEST_F(DemoPlant, MenuEntriesOpenOnTheirDocuments) {
    // One menu visit: keys typed after login, texts that must appear in the run's log, and the
    // login to use, "demo" unless given.
    struct Entry {
        const char* keys; // from the menu's first position (entry 2)
        std::vector<const char*> shown;
        const char* user = "demo";
    };
    // Each entry is a separate run of the program, so one entry's windows never carry over into
    // the next.
    const Entry entries[] = {
        {"{Down*9}{Enter}", {"En Edición", "Ctrl. C.C.", "RECHAZO CC", "RECHAZO BD", "Confirmado"}},
        {"{Down*10}{Enter}", {"No enviado a Producción", "Pedido suspendido", "entrega completa"}},
        {"{Down*6}{Enter}", {"Programa 12/2026"}},
        {"{Down*8}{Enter}", {"Ladrillo"}},
        {"{Down*17}{Enter}", {"Pendiente", "Confirmado"}},
        {"{Down*20}{Enter}", {"Ladrillo", "Chamota 3 mm"}},
        // The catalogues: inputs and activities, families, rates, groups, grades, customers
        // and users (the products list starts empty until a search, as it should).
        {"{Up}{Enter}", {"Alúmina calcinada", "Análisis de lote"}},
        {"{Enter}", {"MATERIAS PRIMAS"}},
        {"{Down*2}{Enter}", {"LADRILLOS REFRACTARIOS"}},
        {"{Down*5}{Enter}", {"Cocción en horno túnel"}},
        {"{Down*7}{Enter}", {"Dólar", "Euro"}},
        {"{Down*11}{Enter}", {"Operarios de producción"}},
        {"{Down*12}{Enter}", {"Difícil"}},
        {"{Down*13}{Enter}", {"Aceros Penco"}},
        {"{Down*14}{Enter}", {"Contador de Inventario"}},
        {"{Down*3}{Enter}{Enter}{Esc}", {"Prensado y cocido"}}, // Definiciones > Procesos
        // Production's own pending voucher rows, in the voucher window of its sub-menu.
        {"{Down*19}{Enter}{Enter}{Esc}", {"PENDIENTE", "Prensado de ladrillos"}, "produccion"},
        // The laboratory's results, from its sub-menu.
        {"{Down*21}{Enter}{Enter}{Esc}",
         {"Densidad y porosidad", "Análisis químico"},
         "laboratorio"},
    };
    for (const Entry& e : entries) {
        // Keystrokes: confirm, company code, user, the password demo1234, the entry's keys, then
        // three Escapes and S to leave the program.
        const testsupport::OrvanRun run =
            testsupport::runOrvan("{Enter}" + testsupport::scratchCompany().code.toLatin1() +
                                  "{Enter}" + QByteArray(e.user) + "{Enter}demo1234{Enter}" +
                                  QByteArray(e.keys) + "{Esc}{Esc}{Esc}S");
        // A non-zero exit stops this test; the log's tail and the error output are shown.
        ASSERT_EQ(run.exitCode, 0) << run.log.right(4000).toStdString() << run.errors.toStdString();
        for (const char* text : e.shown)
            EXPECT_TRUE(run.log.contains(QString::fromUtf8(text)))
                << e.keys << " " << text << "\n"
                << run.log.right(6000).toStdString();
    }
}

// Scale 100 runs without the database: ten years ending on kEnd start the day after the same date
// ten years earlier, 2016-12-15.
TEST(DemoPlan, GrowsToTenYearsAndTwentyThousandKeys) {
    demo::PlantOptions large;
    large.scale = 100;
    const demo::PlantPlan plan = demo::planFor(large, kEnd);
    EXPECT_EQ(plan.years, 10);
    EXPECT_EQ(plan.noteItems, 100000);
    // Every product has its standard formula and one in two has alternatives.
    EXPECT_GE(plan.products + plan.mixtures, 11000);
    EXPECT_EQ(plan.start, QDate(2016, 12, 15));
}

// Known number and check-digit pairs; the result is compared as a QChar.
TEST(DemoPlan, RutCheckDigits) {
    const std::pair<qint64, char> known[] = {{76123456, '0'}, {11111111, '1'}, {12345678, '5'}};
    for (const auto& [number, digit] : known)
        EXPECT_EQ(demo::rutCheckDigit(number), QChar::fromLatin1(digit)) << number;
}

} // namespace
