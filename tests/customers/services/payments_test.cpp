/*
 * Tests the customer account services on one demo customer. These are the payment search and
 * per-customer detail with their lateness and real-day averages, ticking payments out of those
 * averages, open balances and their totals, movements with a running balance, monthly and yearly
 * billing, changes of sale condition with their log, and documents attached to a log entry. SetUp
 * loads the demo rows and points the session at the scratch company and user vendedor. It then
 * inserts the customer's documents, how the payments were applied to them and each payment's value
 * type. Each test then calls the services with that session and checks the rows returned, the
 * table counts or the messages left on the recording ui.
 */
#include "customers/services/payments.h"
#include "support/db_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace customers;
using sql::Sql;

namespace {

// Stored form of the rut; the search test passes it with dots and still expects this customer's
// branches.
const QString kRut = QStringLiteral("76123456-0");

// The demo customer 76123456-0 (branches "" and "01") and its account in 2026:
//   F 1  10/01 due 09/02  1000  paid by P 10, cashed 04/02 (5 days early)
//   F 4  01/02 due 01/03   800  open
//   F 2  01/03 due 31/03  2000  paid by P 11, cashed 10/04 (10 days late)
//   C 7  05/05             300  open credit
//   E 3  01/06 due 01/07   500  200 paid by P 12 on 10/06
//   G 9  12/06              50  an advance already used (no balance)
class Payments : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        testsupport::loadDemoRows();
        // Only branch 01 is inserted below, yet the change tests count two rows for this rut, so
        // branch "" comes with the demo rows.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("vendedor");
        // Condition 030 and limit 5000000 are the current values the "Valores no han cambiado"
        // case repeats.
        exec("insert into cliente (numero_cl, digito_cl, rut_cl, sucur_cl, nombre_cl, c_condvta, "
             "lim_credit) values ('76123456','0','76123456-0','01','Andina Sur','030',5000000)");
        // Condition 120, which the change test expects refused for this user as "No Autorizado".
        exec("insert into condvtas values ('120','Crédito 120 días',4,120,1)");
        // Rows with l_consaldo 1 are the open ones; F 5 also has it but carries state '9' and must
        // not be read.
        exec("insert into ctacte_doc_cli (rut, sucursal, t_docum, n_docum, f_emision, f_vencim, "
             "n_importe, c_estado, l_consaldo) values "
             "('76123456-0','','F',1,'2026-01-10','2026-02-09',1000,'2',0),"
             "('76123456-0','','F',4,'2026-02-01','2026-03-01',800,'2',1),"
             "('76123456-0','','F',2,'2026-03-01','2026-03-31',2000,'2',0),"
             "('76123456-0','','C',7,'2026-05-05',NULL,300,'2',1),"
             "('76123456-0','','E',3,'2026-06-01','2026-07-01',500,'2',1),"
             "('76123456-0','','G',9,'2026-06-12',NULL,50,'2',0),"
             "('76123456-0','','P',10,'2026-02-04',NULL,1000,'2',0),"
             "('76123456-0','','P',11,'2026-04-10',NULL,2000,'2',0),"
             "('76123456-0','','P',12,'2026-06-10',NULL,200,'2',0),"
             "('76123456-0','','F',5,'2026-03-03','2026-04-02',999,'9',1)");
        // Links each payment to the document it paid, by record numbers 101 to 103; E 3 gets only
        // 200 of its 500.
        exec("insert into ctacte_apl_cli (n_registro, t_docum, n_docum, t_docum_rel, n_docum_rel, "
             "rut, sucursal, n_importe) values (101,'P',10,'F',1,'76123456-0','',1000),"
             "(102,'P',11,'F',2,'76123456-0','',2000),(103,'P',12,'E',3,'76123456-0','',200)");
        // Value type per payment; CH is expected to show as "Cheque" in the detail.
        exec("insert into ctacte_pag_cli (n_docum, t_valor, f_cheque) values "
             "(10,'CH','2026-02-04'),(11,'TR','2026-04-10'),(12,'EF','2026-06-10')");
    }

    // First half of 2026, which holds all three payments.
    StatsFilter period() const {
        StatsFilter f;
        f.from = QDate(2026, 1, 1);
        f.to = QDate(2026, 6, 30);
        return f;
    }

    // Result::value(1) is the first column, as everywhere in these tests.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
};

TEST_F(Payments, NegativeLapsesCountOnlyWhenAsked) {
    StatsFilter f = period();
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        f.negativeLapses = negative;
        // Without a rut only the branch that has payments in the period comes back, so one row.
        const auto rows = searchPayments(*session, f);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].rut, kRut);
        // Late by -5, 10 and -21 days; 25, 40 and 9 days after the invoice.
        EXPECT_DOUBLE_EQ(rows[0].daysLate, negative ? -5.33 : 3.33);
        // Real days 25, 40 and 9 average to 74 / 3 = 24.67; with negatives off, -5 and -21 count
        // as 0, giving 10 / 3 = 3.33.
        EXPECT_DOUBLE_EQ(rows[0].realDays, 24.67);
        const auto detail = customerPayments(*session, f, kRut, QString());
        ASSERT_EQ(detail.size(), 3u);
        EXPECT_EQ(detail[0].daysLate, negative ? -5 : 0);
        // F 1 runs from 10/01 to 09/02, 30 days.
        EXPECT_EQ(detail[0].termDays, 30);
        EXPECT_EQ(detail[0].valueType, QStringLiteral("Cheque"));
        // The third payment, P 12, covers 200 of E 3's 500, so 40 percent.
        EXPECT_DOUBLE_EQ(detail[2].percent, 40);
    }
}

TEST_F(Payments, ATickedPaymentLeavesTheAveragesAtOnce) {
    StatsFilter f = period();
    auto detail = customerPayments(*session, f, kRut, QString());
    ASSERT_EQ(detail.size(), 3u);
    // detail[1] is P 11 against F 2, the only late one (10 days, 40 real days).
    ASSERT_TRUE(setPaymentIgnored(*session, detail[1].record, true));
    ASSERT_TRUE(setPaymentIgnored(*session, detail[1].record, true)); // ticked twice: one row
    EXPECT_EQ(count("select count(*) from ctacte_cli_pag_ignorar"), 1);
    // paymentAverages works on the list in memory, so the local copy is ticked by hand to match
    // what was stored.
    detail[1].ignored = true;
    const Averages a = paymentAverages(detail);
    EXPECT_EQ(a.daysLate, 0);
    EXPECT_EQ(a.realDays, 17); // (25 + 9) / 2
    // The stored tick already changes the search's averages, with no further step.
    const auto rows = searchPayments(*session, f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].realDays, 17);
    // Shown ticked, or hidden when asked.
    EXPECT_TRUE(customerPayments(*session, f, kRut, QString())[1].ignored);
    // hideIgnored drops the ticked row instead of returning it marked.
    f.hideIgnored = true;
    EXPECT_EQ(customerPayments(*session, f, kRut, QString()).size(), 2u);
    // Unticking deletes the row, bringing the table back to zero.
    ASSERT_TRUE(setPaymentIgnored(*session, detail[1].record, false));
    EXPECT_EQ(count("select count(*) from ctacte_cli_pag_ignorar"), 0);
}

TEST_F(Payments, ARutWithoutPaymentsListsItsBranchesAndNothingFoundSaysSo) {
    StatsFilter f = period();
    f.from = QDate(2025, 1, 1);
    f.to = QDate(2025, 12, 31);
    // 2025 has no payments, but given a rut both branches are listed with zero lateness, branch ""
    // first.
    f.rut = QStringLiteral("76.123.456-0");
    const auto rows = searchPayments(*session, f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].branch, QStringLiteral("01"));
    EXPECT_EQ(rows[1].daysLate, 0);
    f.rut.clear();
    // With no rut and no payments the result is empty and the user is told no data was found.
    EXPECT_TRUE(searchPayments(*session, f).empty());
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              QStringList{QStringLiteral("No se encontraron datos")});
    f = period();
    // A search word holding a quote still runs and just finds nothing.
    f.words = QStringLiteral("O'Higgins");
    EXPECT_TRUE(searchPayments(*session, f).empty());
}

TEST_F(Payments, OpenBalancesInOneStatementAndTheirTotals) {
    const auto before = db().statementCount();
    bool ok = false;
    const auto docs = openDocuments(*session, kRut, QString(), &ok);
    // All open documents come from a single statement.
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_TRUE(ok);
    ASSERT_EQ(docs.size(), 3u); // F 4, C 7, E 3; the annulled F 5 is not read
    EXPECT_EQ(docs[0].number, 4);
    EXPECT_EQ(docs[1].type, QStringLiteral("C"));
    EXPECT_FALSE(docs[1].debit);
    // E 3's balance is 500 less the 200 applied.
    EXPECT_DOUBLE_EQ(docs[2].balance, 300);
    // On 15/06, F 4 (due 01/03) is overdue at 800, E 3 (due 01/07) is not due at 300, C 7 is a
    // credit of 300, and the total is 800 + 300 - 300 = 800.
    const AccountTotals t = accountTotals(docs, QDate(2026, 6, 15));
    EXPECT_DOUBLE_EQ(t.overdue, 800);
    EXPECT_DOUBLE_EQ(t.notDue, 300);
    EXPECT_DOUBLE_EQ(t.credit, 300);
    EXPECT_DOUBLE_EQ(t.total, 800);
    EXPECT_DOUBLE_EQ(SALDODOCUM(*session, kRut, QString(), QStringLiteral("E"), 3), 300);
    // (1000 + 800 + 2000 + 500) / 4 = 1075: invoices F 1, F 4 and F 2 plus E 3, without the
    // annulled F 5.
    EXPECT_DOUBLE_EQ(averageInvoice(*session, period(), kRut, QString()), 1075);
}

TEST_F(Payments, MovementsRunFromTheBalanceBeforeThePeriod) {
    // The opening row on 28/02 is F 1 1000 - P 10 1000 + F 4 800 = 800.
    const auto rows = movements(*session, kRut, QString(), QDate(2026, 3, 1), QDate(2026, 6, 30));
    ASSERT_EQ(rows.size(), 6u); // the used advance is not shown
    EXPECT_EQ(rows[0].description, QStringLiteral("Saldo anterior..."));
    EXPECT_EQ(rows[0].issued, QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(rows[0].balance, 800);
    // Then F 2 +2000, P 11 -2000, C 7 -300, E 3 +500 and P 12 -200.
    const double balances[] = {800, 2800, 800, 500, 1000, 800};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_DOUBLE_EQ(rows[i].balance, balances[i]) << i;
    EXPECT_DOUBLE_EQ(rows[3].credit, 300);
    EXPECT_EQ(rows[3].description, QStringLiteral("Nota de crédito"));
    // Unknown codes come back unchanged.
    EXPECT_EQ(DESCRIPDOCUM(QStringLiteral("Q"), false), QStringLiteral("Q"));
    EXPECT_EQ(DESCRIPTIPOVALOR(QStringLiteral("XX")), QStringLiteral("XX"));
}

TEST_F(Payments, AMonthWithoutBillingShowsZero) {
    // Starting on 05/01 still gives a row for all of January; April has no documents and shows 0,
    // May's credit note counts as -300, and G 9 is left out of June.
    const auto months =
        monthlyBilling(*session, kRut, QString(), QDate(2026, 1, 5), QDate(2026, 6, 30));
    ASSERT_EQ(months.size(), 6u);
    const std::pair<const char*, double> expected[] = {{"Jan/2026", 1000}, {"Feb/2026", 800},
                                                       {"Mar/2026", 2000}, {"Apr/2026", 0},
                                                       {"May/2026", -300}, {"Jun/2026", 500}};
    for (size_t i = 0; i < months.size(); ++i) {
        EXPECT_EQ(months[i].label, QString::fromLatin1(expected[i].first));
        EXPECT_DOUBLE_EQ(months[i].total, expected[i].second) << i;
    }
    const auto years = yearlyBilling(*session, kRut, QString(), 2026);
    // Ten years ending in the given one, 2017 to 2026; 2026 sums 1000 + 800 + 2000 - 300 + 500 =
    // 4000.
    ASSERT_EQ(years.size(), 10u);
    EXPECT_EQ(years.front().label, QStringLiteral("2017"));
    EXPECT_DOUBLE_EQ(years.front().total, 0);
    EXPECT_DOUBLE_EQ(years.back().total, 4000);
}

TEST_F(Payments, AChangeOfConditionIsRefusedBeyondTheUsersLevelAndLimit) {
    struct Case {
        const char* code;
        qint64 limit;
        const char* message;
    } cases[] = {
        {"", 0, "Seleccione Condición de Venta"},
        {"060", -1, "Ingrese límite de crédito valido"},
        {"030", 5000000, "Valores no han cambiado"},
        {"120", 100, "No Autorizado"},
        {"060", 5000001, "No autorizado (Max: 5.000.000)"},
    };
    // Each case must be refused with its one message and nothing written; ui.clear keeps messages
    // from piling up across cases.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        ui.clear();
        const ChangeOutcome outcome = changeCondition(
            *session, {kRut, QString(), QString::fromLatin1(k.code), k.limit, true});
        EXPECT_EQ(outcome, ChangeOutcome::Refused);
        EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")), QStringList{QString::fromUtf8(k.message)});
    }
    // A user without the permission is refused even within the limits.
    session->user.codUsuario = QStringLiteral("sinpermiso");
    EXPECT_EQ(changeCondition(*session, {kRut, QString(), QStringLiteral("060"), 1, true}),
              ChangeOutcome::Refused);
    // Neither branch may have left condition 030, and no log row may exist.
    EXPECT_EQ(count("select count(*) from cliente where c_condvta<>'030'"), 0);
    EXPECT_EQ(count("select count(*) from cliente_cvta_log"), 0);
}

TEST_F(Payments, AChangeWithinTheLimitsWritesEveryBranchAndItsLog) {
    // Turns on mail for the demo user, so the save also tries to send one and reports its failure.
    exec("update usuarios set acc_mail_autoriza_ventas=1 where usuario='demo'");
    // Answers yes to the confirmation the save asks.
    ui.answers = {true};
    ASSERT_EQ(changeCondition(*session, {kRut, QString(), QStringLiteral("060"), 4000000, true}),
              ChangeOutcome::Saved)
        << ui.lines().join(u'\n').toStdString();
    // An empty branch with the last flag true writes both branches and one log row each.
    EXPECT_EQ(count("select count(*) from cliente where c_condvta='060' and lim_credit=4000000"),
              2);
    EXPECT_EQ(count("select count(*) from cliente_cvta_log where usuario='vendedor' and "
                    "c_condvta='060' and lim_credito=4000000"),
              2);
    // Mail is switched off for the demo company: the change stays written.
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")).first(), QStringLiteral("Grabado OK"));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")).last(),
              QStringLiteral("No se pudo enviar mail"));

    ui.answers = {true};
    // Branch 01 with the flag false changes that branch only.
    ASSERT_EQ(
        changeCondition(*session, {kRut, QStringLiteral("01"), QStringLiteral("001"), 0, false}),
        ChangeOutcome::Saved);
    EXPECT_EQ(count("select count(*) from cliente where c_condvta='001'"), 1);
    const auto log = conditionLog(*session, kRut, QStringLiteral("01"));
    // Two entries for branch 01, newest first.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.front().condition, QStringLiteral("Contado"));
    EXPECT_EQ(log.front().userName, QStringLiteral("Vendedor Zona Sur"));
    const CurrentCondition now = currentCondition(*session, kRut, QStringLiteral("01"));
    EXPECT_EQ(now.description, QStringLiteral("Contado"));
    EXPECT_EQ(now.limit, 0);
}

TEST_F(Payments, DocumentsAttachToALogEntryAndAnOversizeOneIsRefused) {
    exec("insert into cliente_cvta_log (usuario, rut, sucursal, c_condvta, lim_credito) values "
         "('demo','76123456-0','','030',1)");
    // The attachment tests hang off this log entry's id.
    const qint64 entry = static_cast<qint64>(db().lastInsertId());
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("acta o'neil.pdf"));
    const QString large = dir.filePath(QStringLiteral("grande.pdf"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the bytes contain a NUL, where a plain char pointer would
        // end the array.
        f.write(QByteArray("%PDF-1.4\n\x00\xff", 11));
        QFile g(large);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // One byte over the largest attachment the server takes.
        ASSERT_TRUE(g.resize(largestAttachment(*session) + 1));
    }
    // Counts stored files by path, quoted through sql::text because the small file's name holds a
    // quote.
    auto stored = [&](const QString& path) {
        return count(Sql("select count(*) from documentos.archivos_datos where archivo=")
                     << sql::text(path));
    };
    auto never = [] { return false; };

    const auto sent = db().statementCount();
    // An oversize file is refused with at most one statement and without asking the user anything.
    EXPECT_FALSE(attachDocument(*session, entry, QStringLiteral("Acta"), large, never));
    EXPECT_LE(db().statementCount() - sent, 1u); // at most the server's limit, asked once
    EXPECT_TRUE(ui.texts(QStringLiteral("msgInfo2"))
                    .first()
                    .startsWith(QStringLiteral("Archivo demasiado grande para el servidor")));
    EXPECT_EQ(stored(large), 0);
    EXPECT_TRUE(ui.texts(QStringLiteral("yesNo")).isEmpty());

    ui.clear();
    // An empty subject and a path that does not exist are each refused with their own message.
    EXPECT_FALSE(attachDocument(*session, entry, QString(), small, never));
    EXPECT_FALSE(attachDocument(*session, entry, QStringLiteral("x"), small + u'x', never));
    EXPECT_EQ(ui.texts(QStringLiteral("msgInfo2")),
              (QStringList{QStringLiteral("Agregue asunto"), QStringLiteral("Archivo no existe")}));

    ui.answers = {true};
    ASSERT_TRUE(attachDocument(*session, entry, QStringLiteral("Acta de O'Neil"), small, never));
    EXPECT_EQ(stored(small), 1);
    const auto docs = attachments(*session, entry);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs.front().subject, QStringLiteral("Acta de O'Neil"));
    EXPECT_EQ(conditionLog(*session, kRut, QString()).front().documents, 1);
    const auto file = storedDocument(*session, docs.front().record);
    ASSERT_TRUE(file);
    // The bytes read back match what was written, NUL and 0xff included.
    EXPECT_EQ(file->bytes, QByteArray("%PDF-1.4\n\x00\xff", 11));
    // The stored row is in the documentos schema, named explicitly, and is removed by the test
    // itself.
    exec(Sql("delete from documentos.archivos_datos where archivo=") << sql::text(small));
}

} // namespace
