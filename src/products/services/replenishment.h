#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace products {

// The warehouse numbers of a list typed as numbers separated by commas ("1, 2,3"; blank: none),
// or nothing when it holds anything else.
std::optional<std::vector<int>> warehouseList(const QString& text);
// The adjustment type codes of a list written as codes in double quotes separated by commas
// ("\"A\",\"B\""; blank: none), or nothing when it holds anything else.
std::optional<QStringList> adjustmentTypeList(const QString& text);
// The same list written back.
QString adjustmentTypeText(const QStringList& codes);

// How an input's consumption is calculated and its replenishment planned (cfg_consumo).
struct ConsumptionConfig {
    bool calculate = false;
    QString stockWarehouses;
    bool transfers = false;
    QString originWarehouses;
    QString destinationWarehouses;
    bool vouchers = false;
    QString voucherWarehouses;
    bool adjustments = false;
    QString adjustmentWarehouses;
    QString adjustmentTypes;
    double leadTime = 0;
    double safetyStock = 0;
    double purchaseLot = 0;
    QString criticality;
    int mode = 1; // 1 "Por Consumos", 2 "Por Stock de Seguridad"
};

// The configuration of an input; nothing when it has none or (failed set) it cannot be read.
std::optional<ConsumptionConfig> readConsumptionConfig(common::Session& s, const QString& code,
                                                       bool* failed = nullptr);

// A code of the code table with its name: criticality levels (type "B", by value) and
// adjustment types (type "5", by name).
struct CodeName {
    QString code;
    QString name;
};
std::vector<CodeName> criticalityLevels(common::Session& s);
// The adjustment types that may count as consumption (those whose code reads as a number other
// than 0 are left out); nothing when they cannot be read.
std::optional<std::vector<CodeName>> adjustmentTypes(common::Session& s);

// Whether the company belongs to the replenishment group; nothing after the access layer's error.
std::optional<bool> inReplenishmentGroup(common::Session& s);

// Saves an input's configuration: the lists must be numbers separated by commas ("Ingrese sólo
// números separados por una coma") and a criticality must be chosen ("Falta nivel de
// criticidad"). In the replenishment group (group, or the company marked in the directory) the
// planning figures are also copied to every group company's existing row of the input, after
// "Grabación de configuración multiempresas"; the row and the copies are written in one
// transaction, all or none. Messages in windows.
bool saveConsumptionConfig(common::Session& s, const QString& code, const ConsumptionConfig& c,
                           bool group);

// A purchase order line of the input with the dates its lead time is counted from.
struct OrderDelivery {
    QString company;
    int line = 0;
    int order = 0;
    QString supplierRut;
    QString supplier;
    QDate issued;
    QDate authorised;
    QDate mailed;
    QDate received;
};
// Days from the mail (else the authorisation, else the issue) to the receipt; 0 without one.
int leadDays(const OrderDelivery& d);
// The average rounded to whole days, half away from zero; 0 for none.
int averageDays(const std::vector<int>& days);
// The ten most recent order lines of the input with a receipt, of the company or of every group
// company (one statement); nothing after "Error:" + the server's text.
std::optional<std::vector<OrderDelivery>> orderDeliveries(common::Session& s, const QString& code,
                                                          bool group);

// The consumption of a month (period YYYYMM) by source.
struct MonthConsumption {
    QString period;
    double transfers = 0;
    double vouchers = 0;
    double adjustments = 0;
};
struct Consumption {
    double total = 0;
    std::vector<MonthConsumption> months; // one per month of the range when asked by month
};
// The consumption of an input between two dates as its configuration describes it. With
// messages, what is switched off or missing is told (information boxes).
Consumption CALCULOCONSUMO(common::Session& s, const QString& code, QDate from = QDate(),
                           QDate to = QDate(), bool messages = false, bool byMonth = false);

} // namespace products
