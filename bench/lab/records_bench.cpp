// The laboratory's record list over a slow link (20 ms round trip), driven by keys as a user
// would: opening the list of results (the newest 300 of 600), walking its 300 rows with the
// detail panel drawn at every row, and entering a result on an input with its limits.
#include "common/console/console.h"
#include "common/console/key_script.h"
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "lab/screens/records_screen.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr char kSchema[] = "b_lab_records";
// The insert below creates kRecords results. Per the header, the list opens with the newest 300 of
// them.
constexpr int kRecords = 600;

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
                                   {"ensayos_configuracion", "ensayos_ingresos", "prodvtas",
                                    "prodcmp", "usuarios", "nombre_accesos"}))
        return 1;
    // This access code, together with the matching column on user "bench", is the permission the
    // entry step relies on. The session logs in as that user.
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values ('acc_add_ensayos',1)");
    run(*direct, "insert into usuarios (usuario, nombre, l_activo, acc_add_ensayos) values "
                 "('bench','Bench',1,1)");
    // VIS has three measurements with their digit counts set, while PH has a single measurement.
    run(*direct, "insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
                 "cant_enteros_1, cant_decimales_1, desc_medicion_2, cant_enteros_2, "
                 "desc_medicion_3, cant_enteros_3) values ('VIS','Viscosidad','Tiempo',3,2,"
                 "'Temp',2,'Densidad',4),('PH','pH','Valor',2,0,'',0,'',0)");
    run(*direct, "insert into prodcmp (codi_prod, desc_prod) select concat('I', seq), "
                 "concat('Insumo ', seq) from seq_1_to_50");
    // The results are spread over 60 days. A seq divisible by 3 gives PH, and any other gives VIS.
    // For example, seq = 3 is a PH result on I4 with l_normal false only when seq mod 7 is 0.
    run(*direct, sql::Sql("insert into ensayos_ingresos (fecha, hora, tipo_ensayo, codi_ensayo, "
                          "tipo_prod, codi_prod, medicion_1, medicion_2, l_normal) select "
                          "'2026-01-01' + interval (seq mod 60) day, '10:00', 'I', "
                          "if(seq mod 3, 'VIS', 'PH'), 'I', concat('I', seq mod 50 + 1), "
                          "seq mod 100, seq mod 40, seq mod 7 > 0 from seq_1_to_")
                     << kRecords);
    // Two VIS rows on I1, typed '-' and '+', carry 10 and 90. The 50 entered later falls between
    // them.
    run(*direct, "insert into ensayos_ingresos (fecha, hora, tipo_ensayo, codi_ensayo, tipo_prod, "
                 "codi_prod, medicion_1) values ('2026-01-01','08:00','-','VIS','I','I1',10),"
                 "('2026-01-01','08:00','+','VIS','I','I1',90)");

    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::ManualClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    for (const char* t : {"prodcmp", "prodvtas"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    console::Console con(clock);
    // The script only queues keys and checks here. They run when ORVAN_ENSAYOS_INGRESO reads input
    // at the end of main, so every interval is measured inside that call.
    console::KeyScript script(con);
    QElapsedTimer t;
    quint64 before = s.db().statementCount();
    quint64 opened = 0, walked = 0, entered = 0;
    qint64 openMs = 0, walkMs = 0, enterMs = 0;
    // The timer starts before the screen opens, so the first check's elapsed time includes opening
    // the list.
    t.start();
    // Each check stores the statements and milliseconds since the previous mark, then resets both
    // marks for the next interval.
    script.check([&] {
        opened = s.db().statementCount() - before;
        openMs = t.elapsed();
        before = s.db().statementCount();
        t.restart();
    });
    // 299 moves take the cursor across 300 rows, which is why the walk time is printed divided by
    // 299.
    script.type(u"{Down*299}");
    script.check([&] {
        walked = s.db().statementCount() - before;
        walkMs = t.elapsed();
        before = s.db().statementCount();
        t.restart();
    });
    // A result on I1: time 50 (within its limits), temperature and density left at 0.
    script.type(u"{Ins}{Enter}{Enter}{Enter}VIS{Enter}I{Enter}I1{Enter}{Enter}");
    script.type(u"50{Enter}{Enter}{Enter}{Enter}{Enter}S");
    script.check([&] {
        entered = s.db().statementCount() - before;
        enterMs = t.elapsed();
    });
    // Esc is queued last so that the screen closes and the call returns.
    script.type(u"{Esc}");
    // The false argument is passed to the screen unchanged.
    lab::ORVAN_ENSAYOS_INGRESO(con, s, false);

    std::printf(
        "opening the results list (300 of %d rows): %llu statements, %lld ms (link %d ms)\n",
        kRecords, static_cast<unsigned long long>(opened), static_cast<long long>(openMs), rtt);
    std::printf("walking its 300 rows with the detail panel: %llu statements, %.2f ms per move\n",
                static_cast<unsigned long long>(walked), double(walkMs) / 299);
    std::printf("entering a result on an input with limits: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(entered), static_cast<long long>(enterMs));
    // The schema is dropped through the direct connection, outside the slow link.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
