#pragma once

#include "common/sql/session.h"
#include "products/formulas/formula_cost.h"

#include <QString>
#include <optional>
#include <vector>

namespace products {

// One item of a formula as the editor holds it.
struct FormulaItem {
    QString type; // "I" input or activity, "P" product; empty for the line of an empty formula
    QString code;
    QString formula; // of a product item
    double consumption = 0;
    int order = 0;
    qint64 record = 0; // the stored row; 0 for an item not saved yet
    // What is shown of it.
    QString name;
    QString unit;
    bool active = true;
    double unitCost = 0;   // an input's cost, a product's calculated cost
    qint64 currency = 1;   // an input's currency; 1 for a product
    // The kind shown: "A" activity, "I" input, "P" product, "?" otherwise.
    QString kind() const;
    bool isBlank() const { return type.isEmpty(); }
    // The sub-product's key (product items).
    QString key() const { return formulaKey(code, formula); }
};

// A formula open in the editor.
struct FormulaSheet {
    QString code;
    QString formula;
    std::vector<FormulaItem> items;
    std::vector<FormulaItem> deleted; // saved items taken out of the list
    std::vector<qint64> loaded;       // the stored rows it was read from, to see another save
    bool changed = false;
    bool inactiveItems = false; // some item refers to an inactive or missing row
    QString key() const { return formulaKey(code, formula); }
};

// Reads a formula: its items in order with their names, units and costs (a product item costs
// its current calculated cost). An empty formula gets one blank line. Nothing after the error.
std::optional<FormulaSheet> loadFormula(common::Session& s, const QString& code,
                                        const QString& formula, const CurrencyArray& rates);

// The line cost of an item: unit cost x consumption x the rate of an input's currency.
double lineCost(const FormulaItem& item, const CurrencyArray& rates);
// The total cost of the formula as the editor shows it.
double totalCost(const FormulaSheet& sheet, const CurrencyArray& rates);

// An item as the database gives it (name, unit, active mark, unit cost and currency), keeping
// consumption, order and row. Nothing when the input or product key does not exist.
std::optional<FormulaItem> completeItem(common::Session& s, FormulaItem item,
                                        const CurrencyArray& rates);

// Whether the formula tree of a product key contains another (a product item of it, however
// deep). Nothing after the error was shown.
std::optional<bool> treeContains(common::Session& s, const QString& key, const QString& other);

// What a write of the editor came to; the message was shown.
enum class FormulaWrite {
    Done,
    NoChanges, // "No se registran modificaciones"
    Refused,   // a value or a key refused: nothing written
    Stale,     // another user saved the formula since it was read: nothing written
    Failed     // the server's error: nothing written
};

inline const QString kStaleFormula = QStringLiteral(
    "ERROR: Otro usuario grabó esta fórmula mientras se editaba; se vuelve a leer");

// Saves the edited formula in one unit of work under a lock on the product row: the log rows
// ("U" changed, "I" added, "D" deleted, from the stored rows), the items (blank lines are not
// stored) and the product's calculated cost. Refused with "ERROR: Existen items con consumo nulo"
// when an item has consumption 0; Stale when the stored rows are not the ones loaded.
FormulaWrite saveFormula(common::Session& s, const FormulaSheet& sheet, const CurrencyArray& rates);

// Saves the edited list as a new formula code of the product in one unit of work: the product
// row copied from the master (description, unit, account, currency, tax, quantity) with the
// weight, the observation as formula description, active, and its calculated cost; the items with
// an "I" log row each. "Código ya existe" when the code is taken.
FormulaWrite saveAlternative(common::Session& s, const FormulaSheet& sheet,
                             const QString& newFormula, double weight, const QString& observation,
                             const CurrencyArray& rates);

// The master's weight (the default of a new alternative); nothing after the error was shown.
std::optional<double> productWeight(common::Session& s, const QString& code, const QString& formula);

// Whether the product's family is one of finished products (the new-formula notice is offered).
bool finishedProductFamily(common::Session& s, const QString& code);

// A formula that uses a product key as an item.
struct Dependant {
    QString code;
    QString formula;
    QString description;
};
// The formulas that use a product key, each once. Nothing after "ERROR: No se pueden leer
// registros".
std::optional<std::vector<Dependant>> dependants(common::Session& s, const QString& code,
                                                 const QString& formula);

// Gives a dependant a new formula code that uses the parent's new formula where its old formula
// used the parent's old one: the product row copied (with the description), every item copied,
// an "I" log row each, and its calculated cost, in one unit of work. "Código ya existe" when the
// code is taken.
FormulaWrite createDependantAlternative(common::Session& s, const Dependant& dependant,
                                        const QString& newFormula, const QString& description,
                                        const QString& parentCode, const QString& parentOld,
                                        const QString& parentNew, const CurrencyArray& rates);

// Marks the formula as the product's standard one, clearing the others in the same statement.
bool markStandard(common::Session& s, const QString& code, const QString& formula);

// Whether the product key is active; nothing after "ERROR: No se puede registrar en base de
// datos".
std::optional<bool> productActive(common::Session& s, const QString& code, const QString& formula);
// Makes the product key active, or inactive only when no warehouse holds stock of it (one
// statement; "ERROR: Producto figura con stock no nulo" when that changed nothing).
bool setProductActive(common::Session& s, const QString& code, const QString& formula, bool on);

// The production procedure of a product key; nothing after "ERROR: Sistema no puede recuperar
// procedimiento de producción".
std::optional<QString> readProcedure(common::Session& s, const QString& code,
                                     const QString& formula);
bool writeProcedure(common::Session& s, const QString& code, const QString& formula,
                    const QString& text);

// Writes a cost as the product key's cost; "Error:" + the server's text on failure.
bool writeProductCost(common::Session& s, const QString& code, const QString& formula,
                      double cost);

// The folio of the document of an input's last cost: its number and its period (MMYYYY).
struct InputFolio {
    qint64 folio = 0;
    QString period;
};
std::optional<InputFolio> inputFolio(common::Session& s, const QString& code);

// One stock movement of a service formula: what one unit of a service input moves.
struct ServiceLine {
    qint64 record = 0;
    QString type = QStringLiteral("I"); // "I" input, "P" product
    QString code;
    QString formula;                     // of a product
    QString movement = QStringLiteral("E"); // "E" entry, "S" exit
    double quantity = 0;
    QString description;
};
// The lines of a service, exits first, with the description of what they move; one statement.
// Nothing after "Error: No se pueden recuperar datos".
std::optional<std::vector<ServiceLine>> serviceLines(common::Session& s, const QString& service);
// Adds the line (record 0; its record is set) or changes it. "No existe formula de producto"
// when a product key does not exist, "No existe insumo" for an input; nothing is written then.
bool saveServiceLine(common::Session& s, const QString& service, ServiceLine& line);
bool deleteServiceLine(common::Session& s, qint64 record);

} // namespace products
