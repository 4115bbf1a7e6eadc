#pragma once

#include "common/sql/session.h"
#include "production/services/vouchers.h"
#include "stock/ledger/item.h"

#include <QString>
#include <optional>
#include <vector>

// What the voucher window reads besides the vouchers themselves: its warehouses, the activities
// of the products made, the operators and specifications of an activity, the product search of
// the add dialog with its suggested quantities, and the stock panels of an item here and in the
// companies that share the product master. Each answer costs one statement (two at most),
// whatever the number of rows, results or companies it covers.
namespace production {

// The most rows the product search shows.
inline constexpr int kProductSearchLimit = 1000;

// A warehouse of the combo.
struct VoucherWarehouse {
    int number = 0;
    QString name;
};

// The active warehouses where vouchers are made, by number or by name; none when they cannot be
// read.
enum class WarehouseOrder { Number, Name };
std::vector<VoucherWarehouse> voucherWarehouses(common::Session& s,
                                                WarehouseOrder order = WarehouseOrder::Number);

// ACTIVIDADES: the activities of the formula of each row (in the order of the rows given), with
// their names, quantity per unit and the row's product description; empty operators,
// specification and times. One statement for all the rows; none when they cannot be read.
std::optional<std::vector<std::vector<VoucherActivity>>>
ACTIVIDADES(common::Session& s, const std::vector<VoucherItem>& items);

// An operator of the activity editor.
struct VoucherOperator {
    int number = 0;
    QString name;
};
// A specification of an activity: its code (3 characters) and name.
struct VoucherSpecification {
    QString code;
    QString name;
};
// What the activity editor offers for an activity: its specifications, and the active production
// operators, those who did the activity most recently first.
struct ActivityChoices {
    std::vector<VoucherOperator> operators;
    std::vector<VoucherSpecification> specifications;
};
// None after "ERROR: Actividad sin especificaciones definidas" when the activity has no
// specification (the operators are not read then), or after the error when the rows cannot be
// read.
std::optional<ActivityChoices> activityChoices(common::Session& s, const QString& activity);

// A product of the add dialog's search, or the product read when it is accepted.
struct VoucherProduct {
    QString code;
    QString formula;
    QString description;
    QString unit;
    bool active = true;
};

// The active products whose description holds every word of the text: those beginning with the
// text first, then by description and code, the formulas of one product by their most recent
// voucher; at most kProductSearchLimit. None when they cannot be read.
std::optional<std::vector<VoucherProduct>> searchVoucherProducts(common::Session& s,
                                                                 const QString& text);

// The product and formula as the add dialog accepts them; none when there is no such row, and
// none with ok false when it cannot be read.
std::optional<VoucherProduct> voucherProduct(common::Session& s, const QString& code,
                                             const QString& formula, bool* ok = nullptr);

// What the warehouse can make of each product (in the order given): for each requirement of its
// formula, activities left out, the balance divided by the quantity per unit, rounded to 4
// decimals and not below 0 (a quantity per unit of 0 gives 0), the smallest of them; a whole
// number unless decimals are asked for; 0 for a product without requirements. One statement;
// none when it cannot be read.
std::optional<std::vector<double>> suggestQuantities(common::Session& s, int warehouse,
                                                     const std::vector<VoucherProduct>& products,
                                                     bool decimals);

// The item's balance in a warehouse of this company.
struct WarehouseStock {
    int number = 0;
    QString name;
    double stock = 0;
};
// The item's balance in every active warehouse: those with stock first, largest first, then by
// number. Empty when it cannot be read.
std::vector<WarehouseStock> itemStock(common::Session& s, const stock::Item& item);

// The item's balance in a warehouse of another company.
struct CompanyStock {
    QString company;
    int number = 0;
    QString name;
    double stock = 0;
};
// The item's non-zero balances in the other companies that take their product master (for an
// input, their input master) from the same schema as this one, largest first. A company whose
// schema name is not a plain name, or whose schema is not on this server, is left out. Two
// statements whatever the number of companies; none when they cannot be read.
std::optional<std::vector<CompanyStock>> otherCompaniesStock(common::Session& s,
                                                             const stock::Item& item);

} // namespace production
