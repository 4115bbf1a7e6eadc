/*
 * Turns the customer receivables tables into the figures of the payment statistics, account and
 * billing windows, and records changes of a customer's sale condition and credit limit.
 * searchPayments and customerPayments share the join built by paymentJoins, so a payment
 * application marked by setPaymentIgnored drops out of the customer averages and can be hidden
 * from the detail list. movements, monthlyBilling and yearlyBilling read the issued documents of
 * one RUT and branch. changeCondition writes the customer rows together with cliente_cvta_log
 * rows. conditionLog lists those log rows, attachDocument stores files against one of them, and
 * attachments and storedDocument read those files back.
 */
#include "customers/services/payments.h"

#include "common/core/decimal.h"
#include "common/core/picture.h"
#include "common/services/companions.h"
#include "common/services/data_source.h"
#include "common/services/field_checks.h"
#include "common/services/mail.h"
#include "common/services/permissions.h"
#include "common/sql/statements.h"
#include "common/sql/transaction.h"
#include "customers/services/rows.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <map>

namespace customers {

using common::Session;
using sql::Sql;
using sql::text;

namespace {

// The customer table's name, given to common::origin wherever a statement here reads or updates
// customers.
const QString kCliente = QStringLiteral("cliente");

// The statistics run in a window: failures show there.
std::vector<sql::ValueRow> windowRows(Session& s, const Sql& q, bool* ok = nullptr) {
    return rowsOf(s, q, ok);
}

// The invoices with the payments applied to them and the values of those payments. The RUT
// columns are compared as they are, so that their indexes serve.
Sql paymentJoins(Session& s) {
    // Each row pairs an issued invoice (d, state '2') with one payment application to it (a), the
    // issued payment document (p) and its value (t). i stays null unless that application is in
    // the ignore table. The text ends inside the WHERE clause with a trailing space, so callers
    // append further conditions that begin with "and".
    Sql q("FROM ctacte_doc_cli d INNER JOIN ");
    q << common::origin(s, kCliente)
      << " c ON c.rut_cl = d.rut and c.sucur_cl = d.sucursal "
         "INNER JOIN ctacte_apl_cli a on a.t_docum = 'P' and a.t_docum_rel = d.t_docum and "
         "a.n_docum_rel = d.n_docum and a.rut = d.rut and a.sucursal = d.sucursal "
         "LEFT JOIN ctacte_cli_pag_ignorar i on i.n_rec_ctacte=a.n_registro "
         "INNER JOIN ctacte_doc_cli p on p.t_docum ='P' and p.n_docum = a.n_docum and "
         "p.c_estado ='2' INNER JOIN ctacte_pag_cli t on t.n_docum = a.n_docum "
         "where d.t_docum in ('F','B','J','E','H') and d.c_estado = '2' ";
    return q;
}

// Both ends are inclusive. The leading and trailing blanks let the fragment sit between any other
// fragments, and the column goes through sql::ident.
Sql period(const QDate& from, const QDate& to, const char* column) {
    Sql q;
    q << " and " << sql::ident(QString::fromLatin1(column)) << ">=" << sql::date(from) << " and "
      << sql::ident(QString::fromLatin1(column)) << "<=" << sql::date(to) << " ";
    return q;
}

// Amounts for the refusal and mail texts: the picture's format with the surrounding blanks
// trimmed.
QString money(double v) {
    return core::Picture::parse(QStringLiteral("@E 999,999,999,999")).formatNumber(v).trimmed();
}

// For example, month 3 gives "Mar", then "/" and the year.
QString monthLabel(int year, int month) {
    // As the server's DATE_FORMAT '%b/%Y' writes it.
    return QLocale::c().monthName(month, QLocale::ShortFormat) + QLatin1Char('/') +
           QString::number(year);
}

} // namespace

// One row per RUT and branch, averaging the days over the non-ignored applications. With
// negativeLapses an early payment counts with its negative days; otherwise GREATEST(0, …) counts
// it as 0. A cheque dated 5 days before the due date adds -5 in the first case and 0 in the
// second.
std::vector<CustomerStats> searchPayments(Session& s, const StatsFilter& f, bool* ok) {
    Sql q("SELECT d.rut , d.sucursal , c.nombre_cl, ");
    if (f.negativeLapses)
        q << "round(AVG(DATEDIFF(t.f_cheque, d.f_vencim)),2) as dias_atraso, "
             "round(avg(DATEDIFF(t.f_cheque, d.f_emision)),2) as dias_reales ";
    else
        q << "round(AVG(GREATEST(0, DATEDIFF(t.f_cheque, d.f_vencim))),2) as dias_atraso, "
             "round(avg(GREATEST(0, DATEDIFF(t.f_cheque, d.f_emision))),2) as dias_reales ";
    q << paymentJoins(s) << "and i.n_rec_ctacte is null" << period(f.from, f.to, "d.f_emision");
    // Every blank-separated word must occur in the name, because the conditions are joined by
    // "and" and instr gives 0 for an absent word.
    for (const QString& word : f.words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        q << "and instr(c.nombre_cl," << text(word) << ") ";
    // The RUT filter is applied only when FORMATORUT yields non-empty text.
    const QString rut = common::CTACTE_CLI::FORMATORUT(f.rut);
    if (!rut.isEmpty()) q << "and d.rut=" << text(rut) << " ";
    q << "GROUP BY d.rut , d.sucursal ORDER BY ";
    switch (f.order) {
    case StatsOrder::Rut:
        q << "d.rut , d.sucursal ";
        break;
    case StatsOrder::Name:
        q << "c.nombre_cl ";
        break;
    case StatsOrder::DaysLate:
        q << "dias_atraso desc ";
        break;
    case StatsOrder::RealDays:
        q << "dias_reales desc ";
        break;
    }
    bool fine = true;
    std::vector<CustomerStats> out;
    for (const auto& r : windowRows(s, q, &fine))
        out.push_back(
            {r[0].trimmed(), r[1].trimmed(), r[2].trimmed(), r[3].toDouble(), r[4].toDouble()});
    if (ok) *ok = fine;
    // Once rows have been found or the statement has failed, the result stands. An empty search
    // without a RUT only shows the message.
    if (!fine || !out.empty()) return out;
    if (rut.isEmpty()) {
        s.ui().msgInfo2(QStringLiteral("No se encontraron datos"));
        return out;
    }
    // With a RUT but no payments, the customer's branches are listed with zero averages so the
    // window still shows the customer. ok is passed on, so this statement's outcome replaces the
    // first one's.
    for (const auto& r : windowRows(s,
                                    Sql("select sucur_cl, nombre_cl from ")
                                        << common::origin(s, kCliente)
                                        << " where rut_cl=" << text(rut) << " order by sucur_cl",
                                    ok))
        out.push_back({rut, r[0].trimmed(), r[1].trimmed(), 0, 0});
    return out;
}

// One row per payment application to an invoice of the given RUT and branch, oldest invoice first.
// Ignored applications are included and flagged unless hideIgnored is set.
std::vector<Payment> customerPayments(Session& s, const StatsFilter& f, const QString& rut,
                                      const QString& branch) {
    Sql q("SELECT a.n_registro, d.rut , d.sucursal , c.nombre_cl , d.n_docum , d.f_emision , "
          "d.f_vencim , d.n_importe as monto_factura, a.n_importe as monto_pago, t.t_valor , "
          "t.f_cheque, i.n_rec_ctacte is not null as ignorado, ");
    if (f.negativeLapses)
        q << "DATEDIFF(t.f_cheque, d.f_vencim) as dias_atraso, "
             "DATEDIFF(t.f_cheque, d.f_emision) as dias_reales ";
    else
        q << "GREATEST(0, DATEDIFF(t.f_cheque, d.f_vencim)) as dias_atraso, "
             "GREATEST(0, DATEDIFF(t.f_cheque, d.f_emision)) as dias_reales ";
    q << paymentJoins(s) << period(f.from, f.to, "d.f_emision")
      << "and d.rut=" << text(rut.trimmed()) << " and d.sucursal=" << text(branch) << " ";
    if (f.hideIgnored) q << "and i.n_rec_ctacte is null ";
    q << "ORDER BY d.f_emision, d.n_docum, a.n_registro";
    std::vector<Payment> out;
    for (const auto& r : windowRows(s, q)) {
        Payment p;
        p.record = r[0].toInt();
        p.rut = r[1].trimmed();
        p.branch = r[2].trimmed();
        p.name = r[3].trimmed();
        p.invoice = r[4].toInt();
        p.issued = r[5].toDate();
        p.due = r[6].toDate();
        // The agreed term in days; it is 0 when the invoice has no due date.
        p.termDays = p.due.isValid() ? p.issued.daysTo(p.due) : 0;
        p.invoiceAmount = r[7].toDouble();
        // These two values feed percent below. For example, 50,000 paid on an invoice of 200,000
        // gives 25.00.
        p.paid = r[8].toDouble();
        // A division by zero yields 0.
        p.percent = (core::Decimal::fromDouble(p.paid) * 100)
                        .divided(core::Decimal::fromDouble(p.invoiceAmount), 2)
                        .toDouble();
        p.valueType = DESCRIPTIPOVALOR(r[9].trimmed());
        p.cashed = r[10].toDate();
        p.ignored = r[11].toInt() != 0;
        // These are already clamped at 0 or left negative in the statement, according to
        // negativeLapses.
        p.daysLate = r[12].toDouble();
        p.realDays = r[13].toDouble();
        out.push_back(std::move(p));
    }
    return out;
}

// Marking writes the application's record number with the user. When a row for that record already
// exists under a unique key, ON DUPLICATE KEY UPDATE only replaces the user instead of failing.
// Unmarking deletes the row. Returns what EJECUTA_SQL reports.
bool setPaymentIgnored(Session& s, qint64 record, bool ignored) {
    Sql q;
    if (ignored)
        q << "insert into ctacte_cli_pag_ignorar set n_rec_ctacte=" << record
          << ", usuario=" << text(s.user.codUsuario)
          << " ON DUPLICATE KEY UPDATE usuario=" << text(s.user.codUsuario);
    else
        q << "delete from ctacte_cli_pag_ignorar where n_rec_ctacte=" << record;
    return sql::EJECUTA_SQL(s, q);
}

// Ignored payments take no part. With no payments, or only ignored ones, the default Averages is
// returned. Days late of 2 and 3 sum to 5; divided by 2 that is 2.5, which becomes 3.
Averages paymentAverages(const std::vector<Payment>& payments) {
    // Summed in exact decimals, so that an average on a half day rounds away from zero.
    core::Decimal late, real;
    int n = 0;
    for (const Payment& p : payments) {
        if (p.ignored) continue;
        late += core::Decimal::fromDouble(p.daysLate);
        real += core::Decimal::fromDouble(p.realDays);
        ++n;
    }
    if (n == 0) return {};
    return {late.divided(n, 0).toDouble(), real.divided(n, 0).toDouble()};
}

// A debit with no valid due date falls due on its issue date. A debit due on or before today
// counts as overdue. Credits add to credit and are subtracted from total. For example, a debit of
// 1000 due yesterday, a debit of 500 due tomorrow and a credit of 200 give overdue 1000, notDue
// 500, credit 200 and total 1300.
AccountTotals accountTotals(const std::vector<OpenDocument>& docs, const QDate& today) {
    AccountTotals t;
    for (const OpenDocument& d : docs) {
        if (d.debit) {
            const QDate due = d.due.isValid() ? d.due : d.issued;
            (due <= today ? t.overdue : t.notDue) += d.balance;
            t.total += d.balance;
        } else {
            t.credit += d.balance;
            t.total -= d.balance;
        }
    }
    return t;
}

// The average issued invoice in the period. ifnull gives 0 when there are no invoices, and an
// empty result from a failed statement also gives 0.
double averageInvoice(Session& s, const StatsFilter& f, const QString& rut, const QString& branch) {
    Sql q("SELECT ifnull(AVG(d.n_importe),0) as promedio FROM ctacte_doc_cli d "
          "WHERE d.t_docum IN ('F','B','J','E','H') AND d.c_estado = '2' and d.rut=");
    q << text(rut.trimmed()) << " and d.sucursal=" << text(branch)
      << period(f.from, f.to, "d.f_emision");
    const auto rows = windowRows(s, q);
    return rows.empty() ? 0 : rows.front().front().toDouble();
}

// The first line carries the balance up to the day before from, dated that day. Every later line
// carries the running balance after its own document, in the order of issue and then record
// number.
std::vector<Movement> movements(Session& s, const QString& rut, const QString& branch,
                                const QDate& from, const QDate& to) {
    std::vector<Movement> out;
    Movement first;
    first.issued = first.due = from.addDays(-1);
    first.description = QStringLiteral("Saldo anterior...");
    first.balance = SUMATOTALDOCUM_2(s, rut, branch, from.addDays(-1));
    out.push_back(first);
    Sql q("select n_registro, f_emision, ifnull(f_vencim,f_emision) as f_vencim, t_docum, "
          "n_docum, n_importe, l_consaldo from ctacte_doc_cli where rut=");
    q << text(rut.trimmed()) << " and sucursal=" << text(branch) << " and c_estado='2'"
      << period(from, to, "f_emision")
      << "and t_docum in ('F','E','H','C','P','D','+','-','I','N','Y','Z','R','S','V','G') "
         "order by f_emision, n_registro";
    double balance = first.balance;
    for (const auto& r : windowRows(s, q)) {
        Movement m;
        m.type = r[3].trimmed();
        // A G document only appears when its l_consaldo flag is set; a skipped one leaves the
        // running balance untouched.
        if (m.type == QLatin1String("G") && !r[6].toBool()) continue;
        m.issued = r[1].toDate();
        m.due = r[2].toDate();
        m.description = DESCRIPDOCUM(m.type, false);
        m.number = r[4].toInt();
        const double amount = r[5].toDouble();
        // For example, a previous balance of 1000 becomes 1500 after an invoice of 500, then 1200
        // after a payment of 300.
        if (ESDEBITO(m.type)) {
            m.debit = amount;
            balance += amount;
        } else {
            m.credit = amount;
            balance -= amount;
        }
        m.balance = balance;
        out.push_back(std::move(m));
    }
    return out;
}

namespace {

// Billing per year and month of the customer between two dates.
std::map<std::pair<int, int>, double> billed(Session& s, const QString& rut, const QString& branch,
                                             const QDate& from, const QDate& to) {
    Sql q("select year(f_emision), month(f_emision), "
          "sum(if(t_docum='C',-n_importe,n_importe)) from ctacte_doc_cli where rut=");
    q << text(rut.trimmed()) << " and sucursal=" << text(branch)
      << " and c_estado='2' and t_docum in ('F','E','H','C')" << period(from, to, "f_emision")
      << "group by year(f_emision), month(f_emision)";
    std::map<std::pair<int, int>, double> out;
    for (const auto& r : windowRows(s, q))
        out[{static_cast<int>(r[0].toInt()), static_cast<int>(r[1].toInt())}] = r[2].toDouble();
    return out;
}

} // namespace

std::vector<Billing> monthlyBilling(Session& s, const QString& rut, const QString& branch,
                                    const QDate& from, const QDate& to) {
    std::vector<Billing> out;
    // An invalid or reversed range gives an empty list, and no statement is run.
    if (!from.isValid() || !to.isValid() || from > to) return out;
    const auto sums = billed(s, rut, branch, from, to);
    // The loop starts at the first of from's month and runs while that first day is no later than
    // to, so every month the range touches gets a label. A range from the 15th of March to the
    // 10th of May gives Mar, Apr and May. The March sum covers only the days from the 15th on.
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1)) {
        const auto it = sums.find({m.year(), m.month()});
        out.push_back({monthLabel(m.year(), m.month()), it == sums.end() ? 0 : it->second});
    }
    return out;
}

std::vector<Billing> yearlyBilling(Session& s, const QString& rut, const QString& branch,
                                   int lastYear) {
    // Ten entries, from lastYear - 9 through lastYear; a year without billing gets 0.
    const auto sums = billed(s, rut, branch, QDate(lastYear - 9, 1, 1), QDate(lastYear, 12, 31));
    std::vector<Billing> out;
    for (int y = lastYear - 9; y <= lastYear; ++y) {
        double total = 0;
        // Adds up the months of year y from the map.
        for (const auto& [key, value] : sums)
            if (key.first == y) total += value;
        out.push_back({QString::number(y), total});
    }
    return out;
}

// Gives an empty CurrentCondition when the customer does not exist or the statement failed. The
// left join keeps a customer whose condition has no condvtas row, with an empty description, and a
// null limit reads as 0.
CurrentCondition currentCondition(Session& s, const QString& rut, const QString& branch) {
    Sql q("select c.c_condvta, ifnull(v.c_descrip,'') as c_descrip, ifnull(c.lim_credit,0) as "
          "lim_credit, c.nombre_cl from ");
    q << common::origin(s, kCliente)
      << " c left join condvtas v on v.c_condvta=c.c_condvta where c.rut_cl=" << text(rut.trimmed())
      << " and c.sucur_cl=" << text(branch);
    const auto rows = windowRows(s, q);
    if (rows.empty()) return {};
    const auto& r = rows.front();
    return {r[0].trimmed(), r[1].trimmed(), r[2].toInt(), r[3].trimmed()};
}

// Newest first, at most 1000 entries. cant_doc is the number of documents linked to each log row.
std::vector<LogEntry> conditionLog(Session& s, const QString& rut, const QString& branch) {
    Sql q("select l.n_registro, TRIM(DATE_FORMAT(l.momento,'%d/%c/%Y %H:%i')) as momento, "
          "u.nombre, c.c_descrip, l.lim_credito, (select count(*) from ");
    q << common::origin(s, QStringLiteral("cliente_cvta_doc"))
      << " d where d.n_rec_log=l.n_registro) as cant_doc from "
      << common::origin(s, QStringLiteral("cliente_cvta_log"))
      << " l left join usuarios u ON u.usuario=l.usuario left join condvtas c on "
         "c.c_condvta=l.c_condvta where l.rut="
      << text(rut.trimmed()) << " and l.sucursal=" << text(branch)
      << " order by l.momento desc, l.n_registro desc limit 1000";
    std::vector<LogEntry> out;
    for (const auto& r : windowRows(s, q))
        out.push_back({r[0].toInt(), r[1].trimmed(), r[2].trimmed(), r[3].trimmed(), r[4].toInt(),
                       static_cast<int>(r[5].toInt())});
    return out;
}

// The files linked to one log row through cliente_cvta_doc, in the order their records were
// created.
std::vector<Attachment> attachments(Session& s, qint64 logRecord) {
    Sql q("select a.n_registro, a.usuario, TRIM(DATE_FORMAT(a.momento,'%d/%c/%Y %H:%i')) as "
          "momento, a.asunto, a.archivo from documentos.archivos_datos a inner join ");
    q << common::origin(s, QStringLiteral("cliente_cvta_doc"))
      << " d on d.n_rec_doc=a.n_registro where d.n_rec_log=" << logRecord
      << " order by a.n_registro";
    std::vector<Attachment> out;
    for (const auto& r : windowRows(s, q))
        out.push_back(
            {r[0].toInt(), r[1].trimmed(), r[2].trimmed(), r[3].trimmed(), r[4].trimmed()});
    return out;
}

// Only active conditions, sorted by description.
std::vector<Choice> changeableConditions(Session& s) {
    std::vector<Choice> out;
    for (const auto& r : windowRows(s, Sql("select c_condvta, c_descrip, n_nivel from condvtas "
                                           "where l_activo order by c_descrip")))
        out.push_back({r[0].trimmed(), r[1].trimmed(), static_cast<int>(r[2].toInt())});
    return out;
}

// Every branch on record for the RUT, sorted.
QStringList customerBranches(Session& s, const QString& rut) {
    QStringList out;
    for (const auto& r : windowRows(s, Sql("select sucur_cl from ")
                                           << common::origin(s, kCliente) << " where rut_cl="
                                           << text(rut.trimmed()) << " order by sucur_cl"))
        out << r[0].trimmed();
    return out;
}

// The checks run in this order: a code is chosen, the limit is not negative, something differs
// from the stored values, the user holds acc_autoriza_ventas, the condition exists, it is within
// the level cap, the limit is within the credit cap, and the user confirms. After that come the
// write and the mail. The permission refusal shows no message of its own here.
ChangeOutcome changeCondition(Session& s, const ConditionChange& change) {
    auto refuse = [&](const QString& m) {
        s.ui().msgInfo2(m);
        return ChangeOutcome::Refused;
    };
    if (change.code.trimmed().isEmpty())
        return refuse(QStringLiteral("Seleccione Condición de Venta"));
    if (change.limit < 0) return refuse(QStringLiteral("Ingrese límite de crédito valido"));
    const CurrentCondition now = currentCondition(s, change.rut, change.branch);
    // When the customer is missing, now is empty, so only an empty code with a limit of 0 counts
    // as unchanged.
    if (now.code == change.code.trimmed() && now.limit == change.limit)
        return refuse(QStringLiteral("Valores no han cambiado"));
    if (!common::SISTEMA_PERMITE(s, QStringLiteral("acc_autoriza_ventas")))
        return ChangeOutcome::Refused;
    const auto chosen =
        windowRows(s, Sql("select n_nivel, c_descrip from condvtas where c_condvta=")
                          << text(change.code.trimmed()));
    if (chosen.empty()) return refuse(QStringLiteral("Seleccione Condición de Venta"));
    const double maxLevel = common::MAXNIVEL_OTORGABLE(s);
    // A cap of -1 means no cap. With a cap of 3, a condition of level 4 is refused.
    if (maxLevel != -1 && chosen.front()[0].toDouble() > maxLevel)
        return refuse(QStringLiteral("No Autorizado"));
    const double maxCredit = common::MAXCRED_OTORGABLE(s);
    if (maxCredit != -1 && static_cast<double>(change.limit) > maxCredit)
        return refuse(QStringLiteral("No autorizado (Max: ") + money(maxCredit) + QLatin1Char(')'));
    if (!s.ui().yesNo(QStringLiteral("Confirma grabar cambios ?"))) return ChangeOutcome::Refused;

    // The customer rows and their log rows are one unit; a change that reaches no row is no
    // change at all.
    Sql where(" where rut_cl=");
    where << text(change.rut.trimmed());
    // With allBranches the same clause covers every branch of the RUT, both in the update and in
    // the log insert.
    if (!change.allBranches) where << " and sucur_cl=" << text(change.branch);
    const bool written = sql::inTransaction(s.db(), [&] {
        sql::Result u =
            s.db().run(Sql("update ") << common::origin(s, kCliente)
                                      << " set c_condvta=" << text(change.code.trimmed())
                                      << ", lim_credit=" << change.limit << where);
        if (u.errorFlag() || s.db().affectedRows() < 1) return false;
        // The log insert selects the rows that match the same where clause, so every updated
        // branch gets one log row with the new values.
        sql::Result l = s.db().run(Sql("insert into ")
                                   << common::origin(s, QStringLiteral("cliente_cvta_log"))
                                   << " (usuario, rut, sucursal, c_condvta, lim_credito) select "
                                   << text(s.user.codUsuario) << ", rut_cl, sucur_cl, "
                                   << text(change.code.trimmed()) << ", " << change.limit
                                   << " from " << common::origin(s, kCliente) << where);
        return !l.errorFlag() && s.db().affectedRows() >= 1;
    });
    if (!written) {
        s.db().errorText();
        s.ui().stopBox(QStringLiteral("Error al grabar"));
        return ChangeOutcome::Failed;
    }
    s.ui().msgInfo2(QStringLiteral("Grabado OK"));

    // The recipients are the users flagged for these notices who have a non-blank mail. When there
    // are none, the change is saved without a notice.
    QStringList to;
    for (const auto& r :
         windowRows(s, Sql("select mail from usuarios where acc_mail_autoriza_ventas "
                           "and trim(mail)<>''")))
        to << r[0].trimmed();
    if (to.isEmpty()) return ChangeOutcome::Saved;
    const QString newDescription = chosen.front()[1].trimmed();
    const QString crlf = QStringLiteral("\r\n");
    QString body = QStringLiteral("Se ha modificado la condición de venta y/o crédito máximo.") +
                   crlf + crlf + QStringLiteral("Empresa: ") + s.user.empresa + crlf +
                   QStringLiteral("Cliente: ") + now.name + crlf + QStringLiteral("Cond.Vta: ") +
                   now.description;
    // now still holds the values from before the update. "Cambia a" is added only to the value
    // that changed.
    if (now.code != change.code.trimmed())
        body += QStringLiteral(" ==> Cambia a: ") + newDescription;
    body += crlf + QStringLiteral("Crédito Max.: ") + money(static_cast<double>(now.limit));
    if (now.limit != change.limit)
        body += QStringLiteral(" ==> Cambia a: ") + money(static_cast<double>(change.limit));
    body += crlf + crlf + QStringLiteral("Cambio realizado por usuario: ") + s.user.codUsuario +
            crlf + crlf + crlf + QStringLiteral("(*) Mail enviado por sistema de Ventas");
    common::MailOptions options;
    options.senderName = QStringLiteral("Gestión ventas");
    // A failed mail only changes the message shown; the outcome stays Saved.
    const bool sent = common::ENVIARMAIL(
        s, common::MailRecipients(to.join(QStringLiteral("; "))),
        QStringLiteral("Cambio en Condición de venta de cliente: ") + now.name, body, options);
    s.ui().msgInfo2(sent ? QStringLiteral("Mensaje enviado OK")
                         : QStringLiteral("No se pudo enviar mail"));
    return ChangeOutcome::Saved;
}

// 4096 bytes of the statement are kept for the rest of it. A limit of 16,777,216 leaves
// (16,777,216 - 4096) / 4 * 3 = 12,579,840 bytes of file. When the limit is not positive, the
// result is 0, so any file with content is refused.
qint64 largestAttachment(Session& s) {
    // Base64 makes four characters of three bytes; the rest of the statement is small.
    const qint64 statement = s.db().maxStatementBytes();
    if (statement <= 0) return 0;
    return std::max<qint64>(0, (statement - 4096) / 4 * 3);
}

bool attachDocument(Session& s, qint64 logRecord, const QString& subject, const QString& path,
                    const std::function<bool()>& askMasterKey) {
    auto refuse = [&](const QString& m) {
        s.ui().msgInfo2(m);
        return false;
    };
    if (path.trimmed().isEmpty()) return refuse(QStringLiteral("Agregue archivo"));
    if (subject.trimmed().isEmpty()) return refuse(QStringLiteral("Agregue asunto"));
    const QFileInfo info(path);
    if (!info.isFile()) return refuse(QStringLiteral("Archivo no existe"));
    // A file above 100,000,000 bytes needs the master key first, and it must still fit within the
    // server limit below.
    if (info.size() > 100000000) {
        s.ui().msgInfo2(QStringLiteral("Archivo de gran tamaño"));
        if (!askMasterKey()) return false;
    }
    if (info.size() > largestAttachment(s))
        return refuse(QStringLiteral("Archivo demasiado grande para el servidor (máximo ") +
                      QLocale(QLocale::Spanish, QLocale::Chile).toString(largestAttachment(s)) +
                      QStringLiteral(" bytes)"));
    if (!s.ui().yesNo(QStringLiteral("Confirma agregar archivo ?"))) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("Archivo no existe"));
    // The whole file is read into memory and stored as base64 text.
    const QString data = QString::fromLatin1(file.readAll().toBase64());
    // The link row takes last_insert_id(), the id generated by the document insert just before it,
    // so the two inserts must run in this order. Either both are kept or neither is.
    const bool written = sql::inTransaction(s.db(), [&] {
        sql::Result d =
            s.db().run(Sql("insert into documentos.archivos_datos set usuario=")
                       << text(s.user.codUsuario) << ", asunto=" << text(subject.trimmed())
                       << ", archivo=" << text(path) << ", data_doc=" << text(data));
        if (d.errorFlag()) return false;
        sql::Result l = s.db().run(Sql("insert into ")
                                   << common::origin(s, QStringLiteral("cliente_cvta_doc"))
                                   << " set n_rec_doc=last_insert_id(), n_rec_log=" << logRecord);
        return !l.errorFlag();
    });
    if (!written) {
        s.db().errorText();
        s.ui().stopBox(QStringLiteral("Error al grabar"));
        return false;
    }
    s.ui().msgInfo2(QStringLiteral("Archivo agregado OK"));
    return true;
}

// Returns nothing when the record does not exist or the statement failed. Otherwise it decodes the
// base64 text that attachDocument stored back into the file's bytes.
std::optional<StoredDocument> storedDocument(Session& s, qint64 record) {
    const auto rows = windowRows(
        s, Sql("select archivo, data_doc from documentos.archivos_datos where n_registro=")
               << record);
    if (rows.empty()) return std::nullopt;
    return StoredDocument{rows.front()[0].trimmed(),
                          QByteArray::fromBase64(rows.front()[1].toString().toLatin1())};
}

} // namespace customers
