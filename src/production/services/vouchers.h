#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Production vouchers: what a user prepares in the voucher window (products made, with the
// operators, specification and hours of each activity of their formula), its saving into the
// voucher rows and the stock ledger as one unit of work, the annulment that reverses exactly what a
// save wrote, and the pending items each user keeps between two sessions of the window.
namespace production {

// The voucher warehouse's state names in the window.
inline constexpr char kVoucherPending[] = "PENDIENTE";
inline constexpr char kVoucherSaved[] = "GRABADO";
inline constexpr char kVoucherAnnulled[] = "ANULADO";

// The product that may be saved without requirements.
inline constexpr char kProductWithoutRequirements[] = "SAI010001";

// The permission a user needs to annul a voucher.
inline constexpr char kVoucherAnnulPermission[] = "acc_ingreso";

// One activity of a product row: the formula rows of type "I" whose code begins with "9".
struct VoucherActivity {
    QString activity;     // activity code
    QString activityName; // its description (prodcmp)
    QString productName;  // the product's description, as the grid shows it
    double perUnit = 0;   // the formula's quantity per unit (consumo)
    std::vector<int> operators;
    QString operatorName; // the operator's trimmed name, or "VARIOS (n)"
    QString specification;     // specification code (3 characters)
    QString specificationName; // its name
    QString start;             // "HH:MM", or empty until edited
    QString end;

    // Whether the activity editor has completed it: operators and both times.
    bool complete() const;
};

// A product row of the voucher window.
struct VoucherItem {
    QString product;
    QString formula;
    QString description;
    QString unit;
    double quantity = 0;
    QDate date;
    QString state = QString::fromLatin1(kVoucherPending);
    int number = 0; // the saved voucher's number; 0 until saved
    std::vector<VoucherActivity> activities;

    bool pending() const { return state == QLatin1String(kVoucherPending); }
};

// "VARIOS (n)" for several operators, the trimmed name for one.
QString operatorCaption(const std::vector<QString>& names);

// Whether a time typed in the activity editor is valid: 5 characters "HH:MM", hours 0 to 23 and
// minutes 0 to 59.
bool validVoucherTime(const QString& time);

// VERIFICAFORMULA: the formula has at least one row, and every sub-product row names an active
// product and every input row an active input. One statement; false on a server error.
bool VERIFICAFORMULA(common::Session& s, const QString& product, const QString& formula);

// A requirement of the rows made in a warehouse: a sub-product ("P", with its formula) or an
// input ("I") of their formulas, activities left out.
struct VoucherRequirement {
    QString type;
    QString code;
    QString formula;
    QString description;
    QString unit;
    double required = 0; // per row: per unit × the row's quantity rounded to 4 decimals, summed
    double balance = 0;  // in the warehouse
    // What the warehouse lacks: required − balance when the balance is smaller, else 0.
    double missing() const { return balance < required ? required - balance : 0; }
};

// INSUMOS: the requirements of the given rows made in the warehouse, in one statement whatever the
// number of rows, sorted by description. Nothing without a warehouse (no statement then); ok false
// when they cannot be read.
std::vector<VoucherRequirement> INSUMOS(common::Session& s, int warehouse,
                                        const std::vector<VoucherItem>& items, bool* ok = nullptr);

// GRABARVALE: saves the voucher of one pending row made in the warehouse.
// The checks, in order, each stopping the save with its message (shown only with messages):
// "No se encuentra pendiente", "Error en cantidad", "Error en fecha", "No se encuentran
// actividades", "Falta completar datos de actividades", "Debe seleccionar bodega", "Error en
// fórmula" (no requirement; the product without requirements excepted), "Stock insuficiente"; a
// date after today asks "Confirma fecha futura ?" ("Fecha de Vale" when refused). Then askNote gives
// the order-note number (0: none; not given: 0).
// The save is one unit of work: the number from the counter raised atomically, a row per operator
// of every activity (with the operator group's unit price) and per requirement, the requirements
// out of the warehouse (movements "8") and the product into it (movement "7"), with the
// requirements re-checked under a lock on their balances: "Stock insuficiente" then rolls everything
// back. On success the row gets the number and "GRABADO" (its activities too) and, with messages,
// "Se ha grabado vale Nº " and the number is shown. Returns the number, 0 when nothing was saved.
int GRABARVALE(common::Session& s, int warehouse, VoucherItem& item, bool messages = true,
               const std::function<int()>& askNote = {});

// ANULARVALEPRODUC: annuls a saved voucher after its checks ("No existe Vale", "Vale Confirmado -
// No se puede anular", "Vale ya se encuentra anulado", "Error en estado de Vale", "Error - Cantidad
// nula", the permission) and the confirmation. One unit of work that starts with the conditional
// state change (nothing changed: "Vale ya se encuentra anulado") and reverses exactly the movements
// the voucher wrote, as its movement rows record them, marking them annulled. True when done.
bool ANULARVALEPRODUC(common::Session& s, int number);

// The pending items of the login: replaced as a whole in one unit of work (a failure keeps the old
// ones, and returns false after its message); only the rows still "PENDIENTE" are kept, in order.
bool GRABARPENDIENTES(common::Session& s, int warehouse, const std::vector<VoucherItem>& items);

// The pending items of the login, as they were kept: the warehouse (0 none) and the rows, each with
// its description, unit and activities (names of activity and operator looked up). None when the
// login keeps nothing; ok false when they cannot be read.
struct PendingVouchers {
    int warehouse = 0;
    std::vector<VoucherItem> items;
};
std::optional<PendingVouchers> RECUPERARPENDIENTES(common::Session& s, bool* ok = nullptr);

} // namespace production
