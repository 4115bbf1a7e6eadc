// The payment statistics over a slow link (20 ms round trip), for a customer with 400 documents
// and 300 payments: statements sent and time to select the customer (open balances, average
// invoice, payments), for the "Saldos" page (nothing more to read), "Movim" and "Facturación";
// and, beside it, the open balances read one document at a time.
#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "customers/services/payments.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The schema is created fresh before the run and dropped at the end of main.
constexpr char kSchema[] = "bench_customer_payments";
// Documents 1 to kDocuments are invoices or credit notes. The first kPayments of them are paid,
// and the rest stay open.
constexpr int kDocuments = 400;
constexpr int kPayments = 300;
// The timed sections that loop repeat kSample times, and report divides their statements and
// milliseconds by this count.
constexpr int kSample = 5;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The round trip comes from the command line and is printed with each result.
    const int rtt = benchsupport::roundTrip(argc, argv);
    const auto settings = benchsupport::loadSettings();
    if (!settings) return 1;
    using benchsupport::run;
    // Setup and teardown go through this direct connection, not through the slow link, so none of
    // their statements add to the session's statementCount.
    auto direct = sql::connectTo(*settings, settings->serverLocal);
    const QString schema = QString::fromLatin1(kSchema);
    // The program ends with exit code 1 if the schema and its tables cannot be set up.
    if (!benchsupport::freshSchema(*direct, schema,
                                   {"cliente", "condvtas", "ctacte_doc_cli", "ctacte_apl_cli",
                                    "ctacte_pag_cli", "ctacte_cli_pag_ignorar"}))
        return 1;
    run(*direct, "insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl) values "
                 "('76123456','0','76123456-0','','Constructora Andina Ltda.')");
    // Invoices over the last 400 days; the first 300 paid, late or early; the rest open.
    run(*direct, sql::Sql("insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, "
                          "f_emision, f_vencim, n_importe, c_estado, l_consaldo) select "
                          "'76123456-0', '', if(seq % 10 = 0, 'C', 'F'), seq, "
                          "curdate() - interval seq day, curdate() - interval seq day + interval "
                          "30 day, 1000 * seq, '2', seq > ")
                     << kPayments << " from seq_1_to_" << kDocuments);
    // Payment documents are numbered 10000 + seq so that they never collide with invoice numbers 1
    // to 400. Each is dated 25 days after the issue date of invoice seq. For seq = 5 the invoice
    // is issued today − 5 and falls due today + 25, and the payment is dated today + 20.
    run(*direct, sql::Sql("insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, "
                          "f_emision, n_importe, c_estado) select '76123456-0', '', 'P', "
                          "10000 + seq, curdate() - interval seq day + interval 25 day, "
                          "1000 * seq, '2' from seq_1_to_")
                     << kPayments);
    // Each application ties payment 10000 + seq to the document with number seq, using the same
    // 'C'/'F' rule and the same amount of 1000 × seq, so the applied amount equals that document's
    // amount.
    run(*direct, sql::Sql("insert into ctacte_apl_cli (t_docum, n_docum, t_docum_rel, "
                          "n_docum_rel, rut, sucursal, n_importe) select 'P', 10000 + seq, "
                          "if(seq % 10 = 0, 'C', 'F'), seq, '76123456-0', '', 1000 * seq from "
                          "seq_1_to_")
                     << kPayments);
    // The cheque date is offset by seq % 40 days. For seq = 45 it is today − 45 + 5.
    run(*direct, sql::Sql("insert into ctacte_pag_cli (n_docum, t_valor, f_cheque) select "
                          "10000 + seq, 'CH', curdate() - interval seq day + interval (seq % 40) "
                          "day from seq_1_to_")
                     << kPayments);

    // The session's traffic goes through this link, so the times measured include its round-trip
    // delay.
    benchsupport::SlowLink link(*settings, rtt);
    if (!link.ok()) return 1;
    benchsupport::QuietUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.setConnection(link.connect(schema));
    s.user.codEmpresa = QStringLiteral("BEN");
    // The key is the company code "BEN" set on the line above, followed by the table name.
    s.dataSources.insert(QStringLiteral("BEN/cliente"), schema + QStringLiteral(".cliente"));

    const QString rut = QStringLiteral("76123456-0");
    const QDate today = QDate::currentDate();
    customers::StatsFilter f;
    // The filter reaches back kDocuments days, so it starts on the issue date of document 400 and
    // covers every document inserted above.
    f.from = today.addDays(-kDocuments);
    f.to = today;
    // Both statements and milliseconds are divided by the number of repeats. The millisecond
    // division is integer division, so fractions of a millisecond are dropped.
    auto report = [&](const char* what, quint64 before, qint64 ms, int times) {
        std::printf("%s: %.1f statements, %lld ms each (link %d ms)\n", what,
                    double(s.db().statementCount() - before) / times,
                    static_cast<long long>(ms / times), rtt);
    };

    QElapsedTimer t;
    quint64 before = s.db().statementCount();
    t.start();
    std::vector<customers::OpenDocument> open;
    for (int i = 0; i < kSample; ++i) {
        // open is reassigned on every pass, so after the loop it holds the last pass's result,
        // which the Saldos section and the printed count use.
        open = customers::openDocuments(s, rut, QString());
        customers::accountTotals(open, today);
        customers::averageInvoice(s, f, rut, QString());
        customers::customerPayments(s, f, rut, QString());
    }
    report("selecting the customer", before, t.elapsed(), kSample);
    std::printf("  (%zu open documents)\n", open.size());

    before = s.db().statementCount();
    t.restart();
    double running = 0;
    // This sums open balances with a sign: debit documents add their balance and credit documents
    // subtract theirs. It uses only the vector already read, so the statement delta shows whether
    // the page sends anything to the server.
    for (const auto& d : open)
        running += d.debit ? d.balance : -d.balance;
    report("the Saldos page", before, t.elapsed(), 1);

    before = s.db().statementCount();
    t.restart();
    for (int i = 0; i < kSample; ++i)
        customers::movements(s, rut, QString(), f.from, f.to);
    report("the Movim page", before, t.elapsed(), kSample);

    before = s.db().statementCount();
    t.restart();
    for (int i = 0; i < kSample; ++i) {
        customers::monthlyBilling(s, rut, QString(), f.from, f.to);
        // The yearly figures are always taken for the current year, whatever the filter dates are.
        customers::yearlyBilling(s, rut, QString(), today.year());
    }
    report("the Facturación page", before, t.elapsed(), kSample);

    // What selecting would cost with one balance statement per document.
    before = s.db().statementCount();
    t.restart();
    // This applies the same type rule as the insert: n = 10 is asked as "C" and n = 7 as "F", so
    // every call names a document that exists.
    for (int n = 1; n <= kDocuments; ++n)
        customers::SALDODOCUM(s, rut, QString(),
                              n % 10 == 0 ? QStringLiteral("C") : QStringLiteral("F"), n);
    report("one balance statement per document, all of them", before, t.elapsed(), 1);

    // The schema is dropped through the direct connection, with sql::ident quoting its name.
    run(*direct, sql::Sql("drop database ") << sql::ident(schema));
    return 0;
}
