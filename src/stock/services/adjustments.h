#pragma once

#include "common/services/catalogue_search.h"
#include "common/sql/session.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Stock adjustments: a signed change of one item in one warehouse under a user-defined type,
// the transformation of one item into another, the pending reversals that types marked for it
// leave behind, and the list of adjustment types (rows of the code table of type '5').
namespace stock {

// The permission that allows adjustments and reversals in a warehouse.
inline constexpr char kAdjustPermission[] = "acc_add_ajustes_stk";
// The widest remark a movement row holds (mov_stock.observ).
inline constexpr int kAdjustmentRemarkWidth = 250;

struct AdjustmentType {
    QString letter; // the movement's document type
    QString name;
    bool mandatoryReversal = false;
};

// Whether a type code may be used for adjustments: a single letter that is not one of those the
// ledger keeps for other documents ("A" inventories, "P" the tool store, "S" batches).
bool isAdjustmentLetter(const QString& code);

// The adjustment types by name; the same for adjustments and transformations. ok false (after
// "No se pueden leer tipos de Mov. de Stock" and the server's text) when they cannot be read.
std::vector<AdjustmentType> adjustmentTypes(common::Session& s, bool* ok = nullptr);

struct Adjustment {
    QDate date;
    int warehouse = 0;
    Item item;
    double quantity = 0; // signed
    AdjustmentType type;
    QString remark;
};

// The question asked before an adjustment is saved.
QString adjustmentQuestion(const AdjustmentType& type);

// Saves an adjustment as one unit of work: the balance, the movement and, for a type with
// mandatory reversal, its pending-reversal record. Nothing is written when any of them fails
// ("ERROR: No se puede actualizar registro de stock").
bool saveAdjustment(common::Session& s, const Adjustment& adjustment);

struct Transformation {
    QDate date;
    int warehouse = 0;
    Item source;
    Item target;
    double quantity = 0; // > 0: leaves the source, enters the target
    QString typeLetter;
    QString remark;
};

// Saves a transformation as one unit of work: both balances and both movements, or nothing
// (alert "Error:;" and the server's text).
bool saveTransformation(common::Session& s, const Transformation& transformation);

// Whether any adjustment waits to be reversed.
bool EXISTENREVERSASPENDIENTES(common::Session& s);

// The reversal window's search.
enum class ReversalState { All, Pending, Reversed }; // "TODOS", "Sin Reversar", "Ya Reversados"
struct ReversalFilter {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString words;
    ReversalState state = ReversalState::Pending;
};
inline constexpr int kReversalLimit = 1000;

struct ReversalRow {
    qint64 record = 0;
    QDate date;
    QString user;
    QString typeName;
    Item item;
    QString description;
    double quantity = 0;
    int warehouse = 0;
    QString warehouseName;
    bool pending = true;
    QString remark; // observ as stored
};
std::vector<ReversalRow> searchReversals(common::Session& s, const ReversalFilter& filter,
                                         bool* ok = nullptr);

// Reverses one pending adjustment. Asks "Confirma reversar ajuste"; refuses a record that is not
// pending ("Ajuste no se encuentra pendiente por reversar") or a warehouse the user may not
// adjust; when the reversal would leave the balance below zero asks "Stock quedará negativo al
// crear este ajuste - Desea continuar ?" and then supervisorPassword. The record's state, the
// balance and the movement change in one unit of work whose first step takes the record only
// while it is still pending, so two users can never reverse it twice. On success remark holds
// the record's remark as it now stands.
struct ReversalOutcome {
    bool done = false;
    QString remark;
};
ReversalOutcome reverseAdjustment(common::Session& s, qint64 record,
                                  const std::function<bool()>& supervisorPassword);

// The statements of the type list: every type by name; a search takes the names beginning with
// the text, the filter those holding the whole text.
common::Catalogue adjustmentTypeCatalogue();
// The width of the type name (nombre_tab).
int typeNameWidth(common::Session& s);
// Why a code cannot become a new type ("Tipo de movimiento reservado por el sistema", "Código ya
// existe"), or empty text when it can.
QString newTypeRefusal(common::Session& s, const QString& code);
// Why an existing type cannot be changed, or empty text.
QString changeTypeRefusal(const QString& code);
// Adds or renames a type; false after alert "Error:;" and the server's text.
bool addAdjustmentType(common::Session& s, const QString& code, const QString& name);
bool renameAdjustmentType(common::Session& s, const QString& code, const QString& name);

} // namespace stock
