// The voucher report over a slow link (20 ms round trip): statements sent and time of a search as
// the report window makes it (the vouchers, the rows of the first, the five summaries) among
// 5,000 vouchers of ten rows each (two activities by three operators, four requirements): over
// the whole year, and over one month (about 500) by production date and by entry time stamp. The
// statements do not grow with the vouchers found.
#include "production/services/voucher_report.h"

#include "common/core/clock.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "bench_voucher_report";
constexpr int kVouchers = 5000;
constexpr int kSample = 3;

struct Search {
    std::size_t vouchers = 0;
    std::size_t summaryLines = 0;
    bool ok = true;
};

// What the window asks for one search.
Search search(common::Session& s, const production::VoucherFilter& f) {
    Search out;
    const auto lines = production::findVouchers(s, f);
    if (!lines) return {0, 0, false};
    out.vouchers = lines->size();
    if (!lines->empty() && !production::DETALLEVALE(s, lines->front().number)) out.ok = false;
    const auto products = production::productSummary(s, f);
    const auto requirements = production::requirementSummary(s, f);
    const auto activities = production::activitySummary(s, f);
    const auto operators = production::operatorSummary(s, f);
    const auto both = production::operatorActivitySummary(s, f);
    if (!products || !requirements || !activities || !operators || !both) out.ok = false;
    if (out.ok)
        out.summaryLines = products->size() + requirements->size() + activities->size() +
                           operators->size() + both->size();
    return out;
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
            {"prodcmp", "prodvtas", "operario", "bodegas", "stock_bodegas", "vales"}))
        return 1;
    // The keys of an upgraded installation, whatever the age of the schema copied.
    run(*direct, "alter table vales add key if not exists ix_vales_hora (fecha_hora)");
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales) values "
                 "(1,'Planta',1,1),(2,'Norte',1,1)");
    run(*direct, "insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) select "
                 "concat('PRD', lpad(seq, 6, '0')), '001', concat('Producto ', seq), 'UN' "
                 "from seq_1_to_50");
    run(*direct, "insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                 "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' from seq_1_to_40");
    run(*direct, "insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                 "concat('9010', lpad(seq, 5, '0')), concat('Labor ', seq), 'HR' from seq_1_to_10");
    run(*direct, "insert into operario (codi_oper, nom_oper, tipo_oper, codi_grupo, ope_activo) "
                 "select seq, concat('Operario ', seq), 'O', 9, 1 from seq_1_to_30");
    run(*direct, "insert into stock_bodegas select b.numero_bod, 'P', p.codi_prod, p.codi_form, "
                 "100 from bodegas b join prodvtas p");
    // Every voucher: two activities by three operators each, four requirements.
    Sql rows(
        "insert into vales (nume_folio, fecha_prod, fecha_hora, codi_prod, codi_form, "
        "cantidad_orig, numero_bod, n_pedido, c_estado, tipo_insu, codi_insu, form_insu, "
        "cantidad, consumo, codi_oper, puntaje_un) select v.seq, "
        "'2026-01-01' + interval (v.seq mod 300) day, "
        "'2026-01-01 08:00' + interval (v.seq mod 300) day, "
        "concat('PRD', lpad(1 + v.seq mod 50, 6, '0')), '001', 30, 1 + v.seq mod 2, 0, '1', "
        "'I', if(r.seq<=6, concat('9010', lpad(1 + (v.seq + (r.seq-1) div 3) mod 10, 5, '0')), "
        "concat('1', lpad(1 + (v.seq + r.seq) mod 40, 8, '0'))), '', "
        "if(r.seq<=6, 10, 30), if(r.seq<=6, 0.5, 2), "
        "if(r.seq<=6, 1 + (v.seq + r.seq) mod 30, 0), if(r.seq<=6, 1.5, 0) from seq_1_to_");
    rows << kVouchers << " v join seq_1_to_10 r";
    if (!run(*direct, rows)) return 1;

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas", "operario"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    // The whole period, then one month by production date and by entry time stamp.
    const struct {
        const char* name;
        bool byEntry;
        QDate from, to;
    } cases[] = {
        {"the year", false, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"one month by production date", false, QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {"one month by entry time stamp", true, QDate(2026, 3, 1), QDate(2026, 3, 31)},
    };
    for (const auto& c : cases) {
        production::VoucherFilter f;
        f.byEntry = c.byEntry;
        f.from = c.from;
        f.to = c.to;
        search(s, f); // the data-source map and the server's caches warm up
        const quint64 before = s.db().statementCount();
        QElapsedTimer t;
        t.start();
        Search found;
        for (int i = 0; i < kSample; ++i)
            found = search(s, f);
        if (!found.ok) return 1;
        std::printf("%s, %zu vouchers found of %d (%zu summary lines): %.1f statements, "
                    "%lld ms each (link %d ms)\n",
                    c.name, found.vouchers, kVouchers, found.summaryLines,
                    double(s.db().statementCount() - before) / kSample,
                    static_cast<long long>(t.elapsed() / kSample), rtt);
    }
    run(*direct, Sql("drop database ") << sql::ident(schema));
    return 0;
}
