// The reads of the voucher window over a slow link (20 ms round trip): statements sent and time
// to suggest the quantities of 1,000 search results (a formula of 25 requirements each) in one
// statement, beside one formula read per result; the product search; and the stock of an item in
// 10 companies sharing the product master, beside one read per company.
#include "production/services/voucher_lookups.h"

#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_vouchers";
// Products LAD000001 to LAD001000, each described as LADRILLO plus its number, the word searched
// below.
constexpr int kProducts = 1000;
// Inputs; each product's formula lists all of them, so the formulas table gets 1000 × 25 = 25,000
// rows.
constexpr int kRequirements = 25;
// Other companies, each with a schema of its own holding one stock row of input 100000001.
constexpr int kCompanies = 10;
constexpr int kSample = 5;

// e.g. 3 gives bench_vouchers_c3; these schemas are dropped at the end.
QString companySchema(int n) {
    return QStringLiteral("bench_vouchers_c") + QString::number(n);
}
// Only the last digit is kept: 3 gives BV3 and 10 gives BV0, so n from 1 to 10 still give distinct
// codes, all matching the 'BV%' deletes.
QString companyCode(int n) {
    return QStringLiteral("BV") + QString::number(n % 10);
}

// Divides both totals by kSample: statements as a decimal, milliseconds by integer division.
void report(const char* what, quint64 statements, qint64 ms, int rtt) {
    std::printf("%s: %.1f statements, %lld ms each (link %d ms)\n", what,
                double(statements) / kSample, static_cast<long long>(ms / kSample), rtt);
}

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
    if (!benchsupport::freshSchema(
            *direct, schema,
            {"prodcmp", "prodvtas", "formulas", "bodegas", "stock_bodegas", "vales"}))
        return 1;
    run(*direct, Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                     "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' "
                     "from seq_1_to_")
                     << kRequirements);
    run(*direct, Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) select "
                     "concat('LAD', lpad(seq, 6, '0')), '001', concat('LADRILLO ', seq), 'UN' "
                     "from seq_1_to_")
                     << kProducts);
    // A join with no condition: every product gets every input at 0.25, keyed by product code plus
    // formula.
    run(*direct, "insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                 "select concat(p.codi_prod, p.codi_form), i.codi_prod, 'I', '', 0.25, 1 "
                 "from prodvtas p join prodcmp i");
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
                 "(1,'PLANTA',1,1),(2,'CENTRAL',1,0)");
    // Every input gets 1000 in warehouse 1, which the one-read-per-result loop below joins on.
    run(*direct, "insert into stock_bodegas select 1, 'I', codi_prod, '', 1000 from prodcmp");
    // Companies sharing this schema's masters, each with its own stock of the item.
    run(*direct, "delete from sistemas.origen_datos where cod_empresa like 'BV%' or "
                 "cod_empresa='BEN'");
    // Clears mappings and company rows that a run before this one left, so the inserts below do
    // not meet existing rows.
    run(*direct, "delete from sistemas.empresas where cod_empresa like 'BV%'");
    // n 0 maps BEN itself; n 1 to kCompanies also get a schema and a company row.
    for (int n = 0; n <= kCompanies; ++n) {
        const QString code = n == 0 ? QStringLiteral("BEN") : companyCode(n);
        Sql map("insert into sistemas.origen_datos values (");
        map << sql::text(code);
        // All ten data-source columns point at this schema, so every company shares its masters.
        for (int i = 0; i < 10; ++i)
            map << "," << sql::text(schema);
        run(*direct, map << ")");
        // BEN only needs the mapping; its stock is in this schema.
        if (n == 0) continue;
        const QString other = companySchema(n);
        // Dropped first so a schema left behind does not make create database fail.
        run(*direct, Sql("drop database if exists ") << sql::ident(other));
        run(*direct, Sql("create database ") << sql::ident(other));
        // Tables copied by structure from this schema, so the rows inserted next follow the same
        // columns.
        for (const char* t : {"bodegas", "stock_bodegas"})
            run(*direct, Sql("create table ")
                             << sql::ident(other + QLatin1Char('.') + QLatin1String(t)) << " like "
                             << sql::ident(schema + QLatin1Char('.') + QLatin1String(t)));
        run(*direct, Sql("insert into ") << sql::ident(other + QStringLiteral(".bodegas"))
                                         << " values (1,'BODEGA',1,0,1,0,0,'',0,0)");
        // Company n holds a stock of n of input 100000001, so company 3 shows 3 and the rows can
        // be told apart.
        run(*direct, Sql("insert into ") << sql::ident(other + QStringLiteral(".stock_bodegas"))
                                         << " values (1,'I','100000001',''," << n << ")");
        // The company row points at its own schema; the one-read-per-company loop below joins
        // origen_datos to this table.
        run(*direct, Sql("insert into sistemas.empresas (cod_empresa, base_datos) values (")
                         << sql::text(code) << "," << sql::text(other) << ")");
    }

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

    quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    std::size_t found = 0;
    std::vector<production::VoucherProduct> results;
    for (int i = 0; i < kSample; ++i) {
        // Same search each pass; results keeps the last list, which the quantity suggestion and
        // the one-read-per-result loop both reuse.
        results = *production::searchVoucherProducts(s, QStringLiteral("ladrillo"));
        found = results.size();
    }
    report(qPrintable(QStringLiteral("the product search (%1 results)").arg(found)),
           s.db().statementCount() - before, t.elapsed(), rtt);

    before = s.db().statementCount();
    t.restart();
    for (int i = 0; i < kSample; ++i)
        if (!production::suggestQuantities(s, 1, results, false)) return 1;
    report("suggesting the quantities of 1,000 results", s.db().statementCount() - before,
           t.elapsed(), rtt);

    // The same the old way: one formula read per result.
    before = s.db().statementCount();
    t.restart();
    // One statement per result: with 1000 results, 1000 round trips, each joining the formula to
    // the stock of warehouse 1.
    for (const production::VoucherProduct& p : results)
        s.db().run(Sql("select f.consumo, ifnull(sb.stock,0) from formulas f left join "
                       "stock_bodegas sb on sb.numero_bod=1 and sb.tipo_prd=f.tipo_prd and "
                       "sb.codi_prod=f.prd_buy where f.prd_sale=")
                   << sql::text(p.code + p.formula));
    std::printf("  beside one read per result: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));

    // Input 100000001, the only item stocked in the other companies.
    const stock::Item sand = stock::Item::input(QStringLiteral("100000001"));
    before = s.db().statementCount();
    t.restart();
    std::size_t rows = 0;
    for (int i = 0; i < kSample; ++i)
        rows = production::otherCompaniesStock(s, sand)->size();
    report(
        qPrintable(QStringLiteral("the stock of %1 companies (%2 rows)").arg(kCompanies).arg(rows)),
        s.db().statementCount() - before, t.elapsed(), rtt);
    before = s.db().statementCount();
    t.restart();
    // The companies and their schemas are read first, then each schema's stock: 1 + 10 = 11
    // statements. The loop names each schema with companySchema instead of taking it from the rows
    // read.
    s.db().run("select d.cod_empresa, e.base_datos from sistemas.origen_datos d "
               "join sistemas.empresas e on e.cod_empresa=d.cod_empresa where d.cod_empresa like "
               "'BV%'");
    for (int n = 1; n <= kCompanies; ++n)
        s.db().run(Sql("select s.numero_bod, b.nombre_bod, s.stock from ")
                   << sql::ident(companySchema(n) + QStringLiteral(".stock_bodegas")) << " s join "
                   << sql::ident(companySchema(n) + QStringLiteral(".bodegas"))
                   << " b on b.numero_bod=s.numero_bod where s.codi_prod='100000001'");
    std::printf("  beside one read per company: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));

    // Removes the mappings, the company rows and the company schemas created above.
    run(*direct, "delete from sistemas.origen_datos where cod_empresa like 'BV%' or "
                 "cod_empresa='BEN'");
    run(*direct, "delete from sistemas.empresas where cod_empresa like 'BV%'");
    for (int n = 1; n <= kCompanies; ++n)
        run(*direct, Sql("drop database if exists ") << sql::ident(companySchema(n)));
    return 0;
}
