#pragma once

#include "common/sql/session.h"
#include "lab/services/test_config.h"
#include "lab/services/test_records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Batches: a quantity of an input lying in a batch warehouse ("Quilor") is tested in series; an
// approved candidate becomes a batch, a product row under the input's code with a three-digit
// internal code and a lot code, into which the quantity moves.
namespace lab {

// The fixed second component of every batch formula.
inline const QString kBatchComponent = QStringLiteral("910000036");

struct Warehouse {
    int number = 0;
    QString name;
};

// The active batch warehouses, by name; nothing after a server error.
std::vector<Warehouse> batchWarehouses(common::Session& s);

// A filter on warehouses: one of them, or every batch warehouse (warehouse 0).
struct StockFilter {
    int warehouse = 0; // 0: every batch warehouse
    QString words;     // blank-separated words the description must hold
    QString lot;       // start of the lot code (products only)
    bool nonZero = true;
    QString code;      // one input's code (products only); empty: every one
};

// One row per input (or batch product) and batch warehouse.
struct StockRow {
    QString code;
    QString formula; // products only
    QString lot;     // products only
    QString description;
    QString warehouseName;
    int warehouse = 0;
    QString unit;
    double stock = 0;
};

// The inputs in batch warehouses, by description. No batch warehouse (or a warehouse that is not
// one) gives no rows and sends no statement. Nothing after a server error (alert shown).
std::optional<std::vector<StockRow>> searchInputs(common::Session& s, const StockFilter& filter);
// The batch products (rows of prodvtas with their balances in batch warehouses), by description,
// newest lot first.
std::optional<std::vector<StockRow>> searchProducts(common::Session& s, const StockFilter& filter);

// Candidate states.
inline const QString kPending = QStringLiteral("P");
inline const QString kRejected = QStringLiteral("R");
inline const QString kApproved = QStringLiteral("A");
inline const QString kAnnulled = QStringLiteral("X");
// "Pendiente", "Reprobado", "Aprobado", "-Anulado-"; the letter itself for any other.
QString stateName(const QString& state);

struct Candidate {
    qint64 number = 0;
    QString code; // the input
    QDate date;
    QString time;
    QString user;
    int series = 0;
    double quantity = 0;
    QString lot;
    int origin = 0;
    int destination = 0;
    QString originName; // empty while the candidate has no warehouses
    QString destinationName;
    QString state;
};

// The candidates of an input, newest first, with their warehouses' names. Nothing after a server
// error (alert "Error:;" and the server's text).
std::optional<std::vector<Candidate>> candidatesOf(common::Session& s, const QString& input);
// The approved candidate of a batch (product code and lot); nothing when there is none.
std::optional<Candidate> approvedCandidate(common::Session& s, const QString& code,
                                           const QString& lot);

// The test associated with an input: nothing when the input does not exist, an empty text when
// it has no test.
std::optional<QString> inputTest(common::Session& s, const QString& input);
// Associates a test with an input; false after a server error (message shown).
bool associateTest(common::Session& s, const QString& input, const QString& test);

// Creates a candidate of an input with its series: the candidate, one result record per series
// and the links between them, written as one unit. The check messages, in order: "Insumo no
// posee ensayo asociado", "Cantidad de Series debe ser mayor o gual a 1" (also above 99),
// "Cantidad representada debe ser mayor a cero". The candidate's number; nothing after a
// refusal or a failure (message shown; nothing was written).
inline constexpr int kMaxSeries = 99;
std::optional<qint64> createSeries(common::Session& s, const QString& input, const QString& test,
                                   int series, double quantity);

// The statistics of one measurement over the series.
struct Statistics {
    double mean = 0;
    double variance = 0; // over n, not n - 1
    double deviation = 0;
};
Statistics statistics(const std::vector<double>& values);

// A candidate with its series, as the series window shows it.
struct SeriesSheet {
    Candidate candidate;
    QString testDescription;
    std::vector<int> measurements; // the numbers (1-based) of the measurements with a name
    TestConfig config;
    std::vector<qint64> records;   // the result record of each series, in series order
    std::vector<Values> values;    // the values of each series
    // The statistics of measurement n over every series.
    Statistics of(int n) const;
};
// Reads a candidate and every series in one statement. Nothing when the candidate has no series
// ("Sin Datos" shown) or after a server error (alert shown).
std::optional<SeriesSheet> readSeries(common::Session& s, qint64 candidate);

// Writes measurement n of a series' record, only while its candidate is pending; false when the
// candidate was decided meanwhile ("Lote no se encuentra pendiente") or after a server error.
bool writeMeasurement(common::Session& s, qint64 candidate, qint64 record, int n, double value);

// Rejects ("R") or annuls ("X") a pending candidate; "Lote no se encuentra pendiente" when it is
// not pending any more.
bool decideCandidate(common::Session& s, qint64 candidate, const QString& state);

// How the approval chooses the batch's internal code.
enum class CodeChoice { None, Reuse, New };

struct Approval {
    qint64 candidate = 0;
    QString input;
    int origin = 0;
    CodeChoice choice = CodeChoice::None;
    QDate lotDate;
    double quantity = 0; // the candidate's quantity, as the window shows it
    int destination = 0;
    // The code typed by the user when the input's internal codes have reached 999.
    QString typedCode;
};

enum class ApprovalOutcome {
    Approved,
    Refused,   // a check failed; its message was shown
    NeedsCode, // every code up to 999 is taken: the user types one (typedCode) and tries again
    Failed,    // server error or lost link; nothing was written
};

struct ApprovalResult {
    ApprovalOutcome outcome = ApprovalOutcome::Failed;
    QString lot;
    QString formula;
    QString message; // the refusal's text
};

// The lot code of a batch: yyyymmdd, a point and the internal code without leading zeros.
QString lotCode(const QDate& date, const QString& internalCode);
// True for an internal code of three digits.
bool isInternalCode(const QString& code);

// Approves a candidate: the batch product (a new code, or a reused code of the input that holds
// no stock here nor in the sister companies), its formula with the log rows, the quantity out of
// the input's balance in the origin and into the batch's in the destination (document type "S",
// with their movements) and the candidate's state, all as one unit. The candidate's state is
// changed only when it is still pending, as the last statement: of two simultaneous approvals
// one wins and the other writes nothing. Every refusal shows its message.
ApprovalResult approveCandidate(common::Session& s, const Approval& approval);

// Writes the formula (two components, with their log rows) of every batch product that has none,
// as one unit. The number written; nothing after a failure (alert shown).
std::optional<int> generateBatchFormulas(common::Session& s);

// Batch products and their input's cost, for the cost review.
struct CostRow {
    QString code;
    QString lot;
    QString description;
    QString unit;
    QString currency; // "Pesos", "Dolar"
    QString inputCost; // the input's cost text with "," as decimal mark
    double productCost = 0;
};
std::optional<std::vector<CostRow>> batchCosts(common::Session& s);

} // namespace lab
