#pragma once

#include "common/sql/session.h"
#include "customers/services/account.h"
#include "customers/services/customers.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The payment statistics: how customers pay their invoices, their open balances, movements and
// billing, and the change of their sale condition and credit limit with its log and documents.
namespace customers {

enum class StatsOrder { Rut, Name, DaysLate, RealDays }; // "RUT", "Nombre", "Días atraso", ...

struct StatsFilter {
    QDate from;
    QDate to;
    QString words; // every blank-separated word must be in the name
    QString rut;
    StatsOrder order = StatsOrder::RealDays;
    bool negativeLapses = false; // else a payment before its date counts 0 days
    bool hideIgnored = false;
};

struct CustomerStats {
    QString rut;
    QString branch;
    QString name;
    double daysLate = 0;
    double realDays = 0;
};
// The customers with the average delay of the payments of their invoices issued in the period,
// ignored payments left out. With no rows and a RUT, the RUT's branches with 0 days; with no rows
// and no RUT, "No se encontraron datos". ok false when a statement failed.
std::vector<CustomerStats> searchPayments(common::Session& s, const StatsFilter& f,
                                          bool* ok = nullptr);

struct Payment {
    qint64 record = 0; // the application
    QString rut, branch, name;
    qint64 invoice = 0;
    QDate issued, due;
    qint64 termDays = 0;
    double invoiceAmount = 0, paid = 0, percent = 0;
    QString valueType; // the kind of value's name
    QDate cashed;
    double daysLate = 0, realDays = 0;
    bool ignored = false;
};
// The payments of the customer's invoices issued in the period, ignored ones included unless
// hidden.
std::vector<Payment> customerPayments(common::Session& s, const StatsFilter& f, const QString& rut,
                                      const QString& branch);
// Marks a payment to be ignored, or no longer; true when written.
bool setPaymentIgnored(common::Session& s, qint64 record, bool ignored);
// The averages of the payments not ignored, rounded to whole days (0 without any).
struct Averages {
    double daysLate = 0;
    double realDays = 0;
};
Averages paymentAverages(const std::vector<Payment>& payments);

// The totals of the open documents: overdue and not yet due debts, credits and the balance.
struct AccountTotals {
    double overdue = 0;
    double notDue = 0;
    double credit = 0;
    double total = 0;
};
AccountTotals accountTotals(const std::vector<OpenDocument>& docs, const QDate& today);
// The average amount of the customer's invoices issued in the period.
double averageInvoice(common::Session& s, const StatsFilter& f, const QString& rut,
                      const QString& branch);

// A row of the movement page; the first is the balance before the period ("Saldo anterior...").
struct Movement {
    QDate issued, due;
    QString type;
    QString description;
    qint64 number = 0;
    double debit = 0, credit = 0, balance = 0;
};
std::vector<Movement> movements(common::Session& s, const QString& rut, const QString& branch,
                                const QDate& from, const QDate& to);

// Billing per month ("Jan/2026") of the period, or per year of the ten years up to the given
// one: invoices add, credit notes subtract, a month or year without billing shows 0.
struct Billing {
    QString label;
    double total = 0;
};
std::vector<Billing> monthlyBilling(common::Session& s, const QString& rut, const QString& branch,
                                    const QDate& from, const QDate& to);
std::vector<Billing> yearlyBilling(common::Session& s, const QString& rut, const QString& branch,
                                   int lastYear);

// The sale-condition page.
struct CurrentCondition {
    QString code;
    QString description;
    qint64 limit = 0;
    QString name;
};
CurrentCondition currentCondition(common::Session& s, const QString& rut, const QString& branch);
struct LogEntry {
    qint64 record = 0;
    QString moment, userName, condition;
    qint64 limit = 0;
    int documents = 0;
};
std::vector<LogEntry> conditionLog(common::Session& s, const QString& rut, const QString& branch);
struct Attachment {
    qint64 record = 0;
    QString user, moment, subject, file;
};
std::vector<Attachment> attachments(common::Session& s, qint64 logRecord);

// The active sale conditions a change may choose, by description.
std::vector<Choice> changeableConditions(common::Session& s);
// The branches of a RUT.
QStringList customerBranches(common::Session& s, const QString& rut);

// A change of sale condition and credit limit asked for in the change window.
struct ConditionChange {
    QString rut;
    QString branch;
    QString code;     // empty: none chosen
    qint64 limit = 0; // as typed
    bool allBranches = true;
};
// Checks the change against the user's permission and limits, asks for confirmation, writes the
// customer rows and their log rows as one unit, and mails the users who authorise sales. Saved
// only when at least one row changed.
enum class ChangeOutcome { Refused, Failed, Saved };
ChangeOutcome changeCondition(common::Session& s, const ConditionChange& change);

// The largest file the server accepts as one attached document, in bytes.
qint64 largestAttachment(common::Session& s);
// Attaches a file to a log entry: the document and its link are one unit. askMasterKey is asked
// for files above 100,000,000 bytes. True when written.
bool attachDocument(common::Session& s, qint64 logRecord, const QString& subject,
                    const QString& path, const std::function<bool()>& askMasterKey);
// A stored document: its original path and its bytes; nothing when it cannot be read.
struct StoredDocument {
    QString file;
    QByteArray bytes;
};
std::optional<StoredDocument> storedDocument(common::Session& s, qint64 record);

} // namespace customers
