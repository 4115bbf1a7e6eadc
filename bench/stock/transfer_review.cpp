// Transfer acceptance over a slow link (20 ms round trip): statements sent and time to accept a
// 300-line transfer of which 150 lines are accepted in part, for the unit of work alone and for
// the whole key (reads, order-note control, the unit and the notices after it).
#include "stock/services/transfer_review.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The schema is dropped and made again at the start and dropped at the end, so each run begins
// from empty copies of the listed tables.
constexpr char kSchema[] = "bench_transfer_review";
// sentTransfer gives recibido 4 to lines with seq up to kPartial and 10 to the rest. With 300 and
// 150, half the lines are short of their cantidad of 10.
constexpr int kLines = 300;
constexpr int kPartial = 150;
// Each printed figure is the total over kSample rounds divided by kSample. For example, 270
// statements over 3 rounds print as 90.0.
constexpr int kSample = 3;

// Answers every question yes and gives a reason when asked for one.
class AnsweringUi : public benchsupport::QuietUi {
public:
    // Every prompt for text gets the same reason. The yes answers to questions still come from
    // QuietUi.
    QString textPrompt(const QString&, const QString&, int) override {
        return QStringLiteral("parcial");
    }
};

// A transfer in "4" from Planta to Central with kLines input lines of 10, the first kPartial of
// them accepted as 4 and the rest whole.
int sentTransfer(sql::Connection& db) {
    // Built through the direct connection, not the session, so setting up a transfer adds nothing
    // to the session's statement count or to the timed span.
    benchsupport::run(db, "insert into trfbodc (fecha, bodega_ori, bodega_des, usuario, c_estado) "
                          "values (curdate(), 1, 2, 'bench', '4')");
    const int number = static_cast<int>(db.lastInsertId());
    // The join rebuilds each product code the way main inserted them ('1' followed by seq padded
    // to eight digits), so each of the kLines products gets one line.
    benchsupport::run(db, sql::Sql("insert into trfbodi (n_transfer, tipo_prd, codi_prod, "
                                   "codi_form, cantidad, recibido) select ")
                              << number << ", 'I', codi_prod, '', 10, if(seq<=" << kPartial
                              << ",4,10) from prodcmp inner join seq_1_to_" << kLines
                              << " on codi_prod=concat('1', lpad(seq, 8, '0'))");
    return number;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    // The direct connection to the local server builds and removes the data. Only the session
    // below goes through the slow link.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    // freshSchema has already printed the reason when it fails; the run then ends with 1.
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodcmp", "prodvtas", "bodegas", "stock_bodegas", "mov_stock",
                                    "trfbodc", "trfbodi", "pedidoa", "pedidoi", "pedidoc",
                                    "usuarios", "nombre_accesos", "cliente"}))
        return 1;
    run(*direct, sql::Sql("insert into prodcmp (codi_prod, desc_prod, unid_med) select "
                          "concat('1', lpad(seq, 8, '0')), concat('Insumo ', seq), 'KG' "
                          "from seq_1_to_")
                     << kLines);
    run(*direct, "insert into bodegas (numero_bod, nombre_bod, l_activo, l_vales, l_pedidos) "
                 "values (1,'Planta',1,1,0),(2,'Central',1,0,1)");
    // Warehouse 1 (Planta) gets a stock of 1000000 for every product.
    run(*direct, "insert into stock_bodegas (numero_bod, tipo_prd, codi_prod, codi_form, stock) "
                 "select 1, 'I', codi_prod, '', 1000000 from prodcmp");
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_conf_transferencias',1)");
    run(*direct, "insert into usuarios (usuario, l_activo, acc_sistema_orvan, "
                 "acc_conf_transferencias) values ('bench',1,1,'2')");

    // The link must be up before the session connects through it.
    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    AnsweringUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    // Names such as "BEN/prodcmp" map onto the bench schema's tables, matching the codEmpresa set
    // above.
    for (const char* t : {"prodcmp", "prodvtas", "cliente"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    QElapsedTimer t;
    quint64 statements = 0;
    qint64 elapsed = 0;
    int accepted = 0;
    for (int i = 0; i < kSample; ++i) {
        const int number = sentTransfer(*direct);
        // The header is read before the timer starts, so the first figure covers acceptReceived
        // alone.
        const auto header = stock::readTransfer(s, number);
        // The session's statement count is read before and after each call; the difference is what
        // the call sent over the link.
        const quint64 before = s.db().statementCount();
        t.start();
        // A round counts as accepted only when the header was read and the status is Accepted. A
        // failed read still adds its time and statements.
        if (header && stock::acceptReceived(s, *header, QStringLiteral("bench")).status ==
                          stock::AcceptResult::Status::Accepted)
            ++accepted;
        elapsed += t.elapsed();
        statements += s.db().statementCount() - before;
    }
    std::printf("accepting a %d-line transfer, %d lines in part (the unit of work): %.1f "
                "statements, %lld ms each (%d of %d accepted, link %d ms)\n",
                kLines, kPartial, double(statements) / kSample,
                static_cast<long long>(elapsed / kSample), accepted, kSample, rtt);

    // The counters are reset. acceptTransfer gets only the number, so its own reads and the steps
    // around the unit fall inside the measure.
    statements = 0;
    elapsed = 0;
    accepted = 0;
    for (int i = 0; i < kSample; ++i) {
        // Each round builds a new transfer, set up the same way as in the first loop.
        const int number = sentTransfer(*direct);
        const quint64 before = s.db().statementCount();
        t.start();
        if (stock::acceptTransfer(s, number).accepted) ++accepted;
        elapsed += t.elapsed();
        statements += s.db().statementCount() - before;
    }
    std::printf("accepting it from the key (reads, order-note control, the unit and the notices): "
                "%.1f statements, %lld ms each (%d of %d accepted)\n",
                double(statements) / kSample, static_cast<long long>(elapsed / kSample), accepted,
                kSample);
    // The bench schema is dropped through the direct connection after both loops.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
