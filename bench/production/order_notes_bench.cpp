// Order notes over a slow link (20 ms round trip): statements sent and time to send production's
// committed dates of a 50-item note with 10 items committed late (the dates notice and one
// renegotiation notice per late item included), and to read the 60 items of a note once (what the
// item browse then scrolls through without the server).
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "production/services/order_notes.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Schema handed to freshSchema with the tables listed below; the setup writes to it over the
// direct connection and the timed session reaches it over the slow link.
constexpr char kSchema[] = "bench_order_notes";
// Items per timed note; the product master gets kItems + 10 = 60 products, so the 60-item note
// read at the end finds a product for each of its codes.
constexpr int kItems = 50;
// Items 1 to kLate get a production date later than their sales date, and the rest an earlier one.
constexpr int kLate = 10;
// Notes timed; statements and milliseconds are summed over them and divided by kSample with
// integer division, so the printout is a per-note average.
constexpr int kSample = 3;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    // Setup connection outside the link, so seeding the tables adds no simulated round trips and
    // nothing to the session's statementCount.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"prodvtas", "pedidoc", "pedidoi", "pedidom", "usuarios",
                                    "nombre_accesos", "cliente", "paramet"}))
        return 1;
    // Product codes are 'P' plus the sequence padded to eight digits, e.g. seq 7 gives P00000007;
    // the note items below build the same codes so each item matches a product.
    run(*direct, sql::Sql("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med) "
                          "select concat('P', lpad(seq, 8, '0')), '001', concat('Producto ', seq), "
                          "'UN' from seq_1_to_")
                     << kItems + 10);
    // The access code and, next, a user with that column set to 1, whose user code is the one the
    // session uses below.
    run(*direct, "insert into nombre_accesos (cod_acceso, l_activo) values "
                 "('acc_enviar_fechas_prod',1)");
    run(*direct, "insert into usuarios (usuario, nombre, l_activo, acc_enviar_fechas_prod) values "
                 "('bench','Bench',1,1)");
    run(*direct, "insert into paramet (version_sistema_orvan, desactivar_envios_mail) values "
                 "('bench',1)");
    // The client number keeps its two leading spaces, as in the notes' rut below, where it is
    // followed by a hyphen and the digit.
    run(*direct, "insert into cliente (numero_cl, digito_cl, sucur_cl, nombre_cl) values "
                 "('  123456','7','1','CLIENTE')");

    // The timed connection is opened through the link with the round trip read from the command
    // line; if the link cannot be set up the bench exits with 1.
    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    s.user.codUsuario = QStringLiteral("bench");
    // Maps the company's logical tables to this schema; the keys start with the codEmpresa set
    // just above.
    for (const char* t : {"prodvtas", "cliente"})
        s.dataSources.insert(QStringLiteral("BEN/") + QString::fromLatin1(t),
                             schema + QLatin1Char('.') + QString::fromLatin1(t));

    qint64 datesMs = 0;
    quint64 datesStatements = 0;
    // Each pass seeds a new note numbered i + 1, so every send starts from a note nothing has been
    // sent for.
    for (int i = 0; i < kSample; ++i) {
        run(*direct, sql::Sql("insert into pedidoc (n_pedido, f_emision, rut, sucursal, "
                              "c_priorida, c_estado) values (")
                         << i + 1 << ",'2026-12-01','  123456-7','1','U','3')");
        // Items 1 to 10 are committed after their sales date.
        run(*direct, sql::Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, l_conformula, "
                              "solicitado, f_ventas, f_produc) select ")
                         << i + 1
                         << ", concat('P', lpad(seq, 8, '0')), '001', 1, 100, '2026-12-20', "
                            "if(seq<="
                         << kLate << ", '2026-12-28', '2026-12-18') from seq_1_to_" << kItems);
        // The note is opened before the counter and timer start, so only the send is measured.
        std::optional<production::OpenNote> note = production::openNote(s, i + 1);
        if (!note) return 1;
        // statementCount keeps growing on the session connection; the difference after the send is
        // what this pass sent.
        const quint64 before = s.db().statementCount();
        QElapsedTimer t;
        t.start();
        if (production::sendProductionDates(s, *note) != production::Outcome::Done) {
            std::fprintf(stderr, "sending the dates failed\n");
            return 1;
        }
        datesMs += t.elapsed();
        datesStatements += s.db().statementCount() - before;
    }
    // With kSample 3, a total of 95 statements would print as 31 per note, since integer division
    // drops the remainder.
    std::printf("send committed dates (%d items, %d late): %llu statements, %lld ms per note\n",
                kItems, kLate, static_cast<unsigned long long>(datesStatements / kSample),
                static_cast<long long>(datesMs / kSample));

    // Note 100 is apart from notes 1 to kSample, so its items do not mix with those sent above.
    run(*direct, sql::Sql("insert into pedidoc (n_pedido, f_emision, c_estado) values (100,"
                          "'2026-12-01','3')"));
    run(*direct, sql::Sql("insert into pedidoi (n_pedido, codi_prod, codi_form, solicitado, "
                          "f_ventas) select 100, concat('P', lpad(seq, 8, '0')), '001', 10, "
                          "'2026-12-20' from seq_1_to_60"));
    // Here the timer covers openNote itself, since the read is what is measured.
    const quint64 before = s.db().statementCount();
    QElapsedTimer t;
    t.start();
    const std::optional<production::OpenNote> note = production::openNote(s, 100);
    // Exits with 1 if the note did not load or came back with a different number of items, so only
    // a full read is reported.
    if (!note || note->items.size() != 60) return 1;
    std::printf("read the 60 items of a note for its browse: %llu statements, %lld ms\n",
                static_cast<unsigned long long>(s.db().statementCount() - before),
                static_cast<long long>(t.elapsed()));
    return 0;
}
