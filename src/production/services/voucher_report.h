#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// The voucher report: the saved production vouchers that match a set of filters, the rows of one
// of them, five summaries of the vouchers found, and their confirmation. A search is a fixed
// number of statements whatever the number of vouchers: the summaries repeat the search's
// conditions on the server instead of receiving the numbers found.
namespace production {

// Voucher states on the server.
inline constexpr char kVoucherEntered[] = "1";
inline constexpr char kVoucherConfirmed[] = "2";
inline constexpr char kVoucherAnnulledState[] = "3";

// The permission a user needs to confirm a voucher.
inline constexpr char kVoucherConfirmPermission[] = "acc_confirma";

// "Grabado", "Confirmado", "Anulado", or "???".
QString voucherStateName(const QString& state);
// "Producto" (type "P"), "Actividad" (an input whose code begins with "9"), "Insumo" (any other
// input), or "???".
QString voucherElementTypeName(const QString& type, const QString& code);

struct VoucherFilter {
    bool byEntry = false; // the entry time stamp rather than the production date
    QDate from;           // invalid: no lower bound
    QDate to;             // the whole day is included; invalid: no upper bound
    int warehouse = 0;
    QString productWords; // every blank-separated word must occur in the product's description
    QString code;
    QString formula;
    int operatorNumber = 0;
    QString activity;
    QString state;            // "1", "2", "3"; empty: any
    QString requirementWords; // every word must occur in the description of one row's element
    qint64 note = 0;
};

// A name and its key, for the filter lists.
struct VoucherChoice {
    QString name;
    QString key;
};
// The active production operators (group 9) by name, key the number.
std::vector<VoucherChoice> voucherOperators(common::Session& s);
// The active activities (headings left out), the most recently used in a voucher first.
std::vector<VoucherChoice> voucherActivities(common::Session& s);

// One line per voucher that has at least one row matching the filter.
struct VoucherLine {
    int number = 0;
    QDate date;
    QString entered; // the entry time stamp as the server gives it
    int warehouse = 0;
    qint64 note = 0;
    QString code;
    QString formula;
    QString description;
    QString unit;
    double quantity = 0;
    QString state;
    double stock = 0; // the product's balance now in the voucher's warehouse
};
// BUSCARVALES: the vouchers in number order; nothing when the statement failed.
std::optional<std::vector<VoucherLine>> findVouchers(common::Session& s, const VoucherFilter& f);

// DETALLEVALE: one row of a voucher; sub-products, then inputs, activities after the other
// inputs.
struct VoucherDetail {
    QString type;
    QString code;
    QString formula;
    QString description;
    QString unit;
    double quantity = 0; // cantidad × consumo
    QString operatorName;
    double points = 0; // puntaje_un × cantidad × consumo
};
std::optional<std::vector<VoucherDetail>> DETALLEVALE(common::Session& s, int number);

// The summaries of the vouchers the filter finds (all their rows, not only the matching ones).
struct ProductSummary { // "Resumen Producción"
    QString code;
    QString formula;
    QString description;
    QString unit;
    double quantity = 0; // the voucher's quantity once per voucher
};
struct RequirementSummary { // "Resumen Requerimientos": the rows that are not activities
    QString type;
    QString code;
    QString formula;
    QString description;
    QString unit;
    double quantity = 0;
};
struct ActivitySummary { // "Resumen Actividades"
    QString code;
    QString description;
    QString unit;
    double quantity = 0;
};
struct OperatorSummary { // "Resumen Operarios"
    int operatorNumber = 0;
    QString name;
    double points = 0;
};
struct OperatorActivitySummary { // "Resumen Operarios/Actividades"
    int operatorNumber = 0;
    QString name;
    QString activity;
    QString activityName;
    double quantity = 0;
    double points = 0;
};
std::optional<std::vector<ProductSummary>> productSummary(common::Session& s,
                                                          const VoucherFilter& f);
std::optional<std::vector<RequirementSummary>> requirementSummary(common::Session& s,
                                                                  const VoucherFilter& f);
std::optional<std::vector<ActivitySummary>> activitySummary(common::Session& s,
                                                            const VoucherFilter& f);
std::optional<std::vector<OperatorSummary>> operatorSummary(common::Session& s,
                                                            const VoucherFilter& f);
std::optional<std::vector<OperatorActivitySummary>> operatorActivitySummary(common::Session& s,
                                                                            const VoucherFilter& f);

// Confirms an entered voucher. Refusals, in order: not entered ("Vale no se encuentra pendiente de
// confirmación"), the permission (its own refusal). The state changes only from entered, so a
// voucher annulled or confirmed by another user in the meantime is refused the same way.
bool confirmVoucher(common::Session& s, int number);
inline const QString kNotPendingConfirmation =
    QStringLiteral("Vale no se encuentra pendiente de confirmación");

} // namespace production
