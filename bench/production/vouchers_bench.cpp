// Production vouchers over a slow link (20 ms round trip): statements sent and time to save a
// voucher of a formula of 25 requirements and 5 activities done by 3 operators each, to annul it,
// and to keep 20 pending rows when the voucher window closes; the save and the annulment beside
// the row-by-row sequence of statements they replace (a lookup and an insert per operator, a
// balance change and a movement per requirement, each its own statement).
#include "production/services/vouchers.h"

#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Schema that freshSchema rebuilds with the tables listed in main, filled over the direct
// connection, measured through the slow link and dropped again before main returns 0.
constexpr char kSchema[] = "bench_vouchers";
// Count of generated input products, with codes '1' plus eight digits; each becomes a formula line
// and gets a balance in warehouse 1.
constexpr int kInputs = 20;
constexpr int kSubProducts = 5;
// Used three ways: activities per voucher, activity products with codes starting '9' in prodcmp,
// and the bound of the operator numbers seeded in operario.
constexpr int kActivities = 5;
// Operators per activity, so each voucher carries 5 × 3 = 15 operator entries.
constexpr int kOperators = 3;
// Rows in each pending list that is saved and then read back; the read-back must return exactly
// this many.
constexpr int kPending = 20;
// Repetitions of each unit-of-work call; report divides the totals by it.
constexpr int kSample = 5;

// Builds the same voucher on every call, so the five saves, the requirements read, the row-by-row
// loop and the pending list all use identical content.
production::VoucherItem voucher() {
    production::VoucherItem it;
    it.product = QStringLiteral("LAD000001");
    it.formula = QStringLiteral("001");
    it.quantity = 12;
    it.date = QDate::currentDate();
    for (int a = 1; a <= kActivities; ++a) {
        production::VoucherActivity act;
        // Pads a to two digits, e.g. a = 1 gives "900000001", the same code that concat('9',
        // lpad(1, 8, '0')) gives to the seeded activity product.
        act.activity = QStringLiteral("9000000%1").arg(a, 2, 10, QLatin1Char('0'));
        act.perUnit = 1;
        for (int o = 0; o < kOperators; ++o)
            act.operators.push_back(a * 10 + o);
        act.specification = QStringLiteral("CAL");
        act.specificationName = QStringLiteral("CALIBRE");
        act.start = QStringLiteral("08:00");
        act.end = QStringLiteral("12:00");
        it.activities.push_back(act);
    }
    return it;
}

// Shows per-run averages. The statement count is divided as a double and the milliseconds as
// integers, so 1234 ms over 5 prints 246.
void report(const char* what, quint64 statements, qint64 ms, int count) {
    std::printf("%s: %.1f statements, %lld ms each\n", what, double(statements) / count,
                static_cast<long long>(ms / count));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    using sql::Sql;
    // Seeding and the final drop use this direct connection, so none of their statements reach the
    // session's statementCount.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(
            *direct, schema,
            {"prodcmp", "prodvtas", "formulas", "operario", "unidmed", "bodegas", "stock_bodegas",
             "mov_stock", "vales", "vales_pendientes_bod", "vales_pendientes_cab",
             "vales_pendientes_itm", "paramet", "usuarios", "nombre_accesos"}))
        return 1;
    // One paramet row with num_vales at zero; the row-by-row sequence below raises and reads this
    // column.
    run(*direct, "insert into paramet (num_vales) values (0)");
    // The access code and the user 'bench' holding it match s.user.codUsuario; the row-by-row
    // annulment reads acc_ingreso for this user.
    run(*direct, "insert into nombre_accesos (cod_acceso, des_acceso, l_activo) values "
                 "('acc_ingreso','Ingresar vales',1)");
    run(*direct, "insert into usuarios (usuario, acc_ingreso) values ('bench',1)");
    // Warehouse 1 is the number passed to GRABARVALE, INSUMOS and GRABARPENDIENTES below.
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
                 "(1,'PLANTA',1,1)");
    run(*direct, Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                     "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' "
                     "from seq_1_to_")
                     << kInputs);
    run(*direct, Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                     "concat('9', lpad(seq, 8, '0')), concat('Actividad ', seq), 'HR' "
                     "from seq_1_to_")
                     << kActivities);
    run(*direct, Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) select "
                     "concat('SUB', lpad(seq, 6, '0')), '001', concat('Sub ', seq), 'KG' "
                     "from seq_1_to_")
                     << kSubProducts);
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
                 "('LAD000001','001','LADRILLO','UN')");
    // The formula key is product code plus formula code. Every prodcmp row, activity codes
    // included, becomes an 'I' line with consumption 0.5.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select 'LAD000001001', codi_prod, 'I', '', 0.5, 1 from prodcmp");
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select 'LAD000001001', codi_prod, 'P', '001', 0.25, 2 from prodvtas "
                 "where codi_prod like 'SUB%'");
    // seq runs from 10 to kActivities * 10 + kOperators = 53. The group is 1 + seq % 3, so
    // operator 10 gets group 2.
    run(*direct, Sql("insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, "
                     "ope_activo) select seq, concat('Operario ', seq), 'O', 1 + seq % 3, 1 "
                     "from seq_10_to_")
                     << kActivities * 10 + kOperators);
    // Three specifications per activity product, 'CAL' plus the number padded to three places,
    // priced g.seq * 1.5: 1.5, 3 and 4.5.
    run(*direct, "insert into unidmed (codi_prod, codi_unid, desc_unid, prec_unid) "
                 "select p.codi_prod, concat('CAL', lpad(g.seq, 3, ' ')), '', g.seq * 1.5 "
                 "from prodcmp p join seq_1_to_3 g where p.codi_prod like '9%'");
    // Only '1%' inputs and 'SUB%' sub-products get a balance of 1,000,000 in warehouse 1.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select 1, 'I', codi_prod, '', 1000000 from prodcmp where codi_prod like '1%' "
                 "union all select 1, 'P', codi_prod, '001', 1000000 from prodvtas "
                 "where codi_prod like 'SUB%'");
    // One 'A' movement per balance row with the full stock, so each key's movements add up to its
    // balance.
    run(*direct, "insert into mov_stock (tipo_doc, nume_doc, tipo_prd, codi_prod, codi_form, "
                 "cantidad, numero_bod) select 'A', 1, tipo_prd, codi_prod, codi_form, stock, "
                 "numero_bod from stock_bodegas");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    // Maps "BEN/<table>" to "<schema>.<table>" for the company code set above, e.g. "BEN/prodcmp"
    // to "bench_vouchers.prodcmp".
    for (const char* t : {"prodcmp", "prodvtas", "formulas", "operario", "unidmed"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    std::vector<int> numbers;
    quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    // A returned number of 0 ends the run with 1. The numbers are kept so the annulment below runs
    // over exactly these vouchers.
    for (int i = 0; i < kSample; ++i) {
        production::VoucherItem it = voucher();
        const int number = production::GRABARVALE(s, 1, it, false);
        if (number == 0) return 1;
        numbers.push_back(number);
    }
    std::printf("link %d ms; formula of %d requirements, %d activities x %d operators\n", rtt,
                kInputs + kSubProducts, kActivities, kOperators);
    report("saving a voucher as one unit", s.db().statementCount() - before, t.elapsed(), kSample);

    // The same voucher row by row: the requirements and their balances, the counter raised and
    // read, a group and a price lookup and an insert per operator, an insert, a balance change
    // and a movement per requirement, then the product's.
    const auto reqs = production::INSUMOS(s, 1, {voucher()});
    // INSUMOS runs before the count is taken, so its own statements stay out of the row-by-row
    // figure.
    before = s.db().statementCount();
    t.restart();
    // Each update sets a column to itself, so this sequence pays one round trip per statement
    // without changing any balance.
    s.db().run("select 1 from formulas where prd_sale='LAD000001001'");
    for (const auto& r : reqs)
        s.db().run(Sql("select stock from stock_bodegas where numero_bod=1 and codi_prod=")
                   << sql::text(r.code));
    s.db().run("update paramet set num_vales=num_vales+1");
    s.db().run("select num_vales from paramet");
    // 15 operators × 3 statements gives 45 statements.
    for (const auto& a : voucher().activities)
        for (int op : a.operators) {
            s.db().run(Sql("select codi_grupo from operario where codi_oper=") << op);
            s.db().run(Sql("select prec_unid from unidmed where codi_prod=")
                       << sql::text(a.activity));
            s.db().run(Sql("insert into vales set nume_folio=0, codi_insu=")
                       << sql::text(a.activity) << ", codi_oper=" << op);
        }
    for (const auto& r : reqs) {
        s.db().run(Sql("insert into vales set nume_folio=0, codi_insu=") << sql::text(r.code));
        s.db().run(Sql("update stock_bodegas set stock=stock where numero_bod=1 and codi_prod=")
                   << sql::text(r.code));
        s.db().run(Sql("insert into mov_stock set tipo_doc='8', nume_doc=0, codi_prod=")
                   << sql::text(r.code));
    }
    s.db().run("update stock_bodegas set stock=stock where codi_prod='LAD000001'");
    s.db().run("insert into mov_stock set tipo_doc='7', nume_doc=0, codi_prod='LAD000001'");
    // With R requirements this adds up to 1 + R + 2 + 45 + 3R + 2 = 50 + 4R statements, e.g. 150
    // when R is 25.
    report("  beside row by row", s.db().statementCount() - before, t.elapsed(), 1);

    before = s.db().statementCount();
    t.restart();
    // Annuls each saved voucher once; any false result ends the run with 1.
    for (int number : numbers)
        if (!production::ANULARVALEPRODUC(s, number)) return 1;
    report("annulling it as one unit", s.db().statementCount() - before, t.elapsed(), kSample);

    // The annulment row by row: the voucher, its state, the product's movement marked and
    // reversed, the requirements read, their movements marked and each reversed.
    before = s.db().statementCount();
    t.restart();
    s.db().run("select numero_bod from vales where nume_folio=0 limit 1");
    s.db().run("select acc_ingreso from usuarios where usuario='bench'");
    s.db().run("update vales set c_estado=c_estado where nume_folio=0");
    s.db().run("update mov_stock set l_anular=l_anular where tipo_doc='7' and nume_doc=0");
    s.db().run("update stock_bodegas set stock=stock where codi_prod='LAD000001'");
    s.db().run("insert into mov_stock set tipo_doc='7', nume_doc=0, codi_prod='LAD000001'");
    s.db().run("select tipo_insu, codi_insu, form_insu, consumo from vales where nume_folio=0");
    s.db().run("update mov_stock set l_anular=l_anular where tipo_doc='8' and nume_doc=0");
    for (const auto& r : reqs) {
        s.db().run(Sql("update stock_bodegas set stock=stock where numero_bod=1 and codi_prod=")
                   << sql::text(r.code));
        s.db().run(Sql("insert into mov_stock set tipo_doc='8', nume_doc=0, codi_prod=")
                   << sql::text(r.code));
    }
    // Eight fixed statements plus two per requirement, e.g. 58 when R is 25.
    report("  beside row by row", s.db().statementCount() - before, t.elapsed(), 1);

    // kPending copies of the same voucher.
    std::vector<production::VoucherItem> pending(kPending, voucher());
    before = s.db().statementCount();
    t.restart();
    for (int i = 0; i < kSample; ++i)
        if (!production::GRABARPENDIENTES(s, 1, pending)) return 1;
    report("keeping 20 pending rows on closing", s.db().statementCount() - before, t.elapsed(),
           kSample);
    before = s.db().statementCount();
    t.restart();
    const auto kept = production::RECUPERARPENDIENTES(s);
    // The list is saved five times but must read back with exactly 20 items, so the saves must not
    // pile up copies of the rows.
    if (!kept || kept->items.size() != pending.size()) return 1;
    report("reading them back on opening", s.db().statementCount() - before, t.elapsed(), 1);

    // Dropped over the direct connection; reaching here means every measured step succeeded.
    run(*direct, Sql("drop database ") << sql::ident(schema));
    return 0;
}
