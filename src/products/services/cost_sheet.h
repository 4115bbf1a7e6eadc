#pragma once

#include "common/core/decimal.h"
#include "common/sql/session.h"
#include "products/formulas/rates.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace products {

// One product key of the cost sheet.
struct CostRow {
    QString code;
    QString formula;
    QString description;
    QString formulaDescription;
    double oldCost = 0;    // costo_cst when read; the new cost once saved
    core::Decimal newCost; // 2 decimals
    bool calculated = false;
    bool active = false;
    QString note; // the last problem met while calculating the row
    // A batch product whose code is also an input: costed from that input.
    bool batch = false;
    core::Decimal batchCost; // the input's cost, rounded to 5 decimals
    qint64 batchCurrency = 0;

    QString key() const;
    // (new - old) / old x 100, signed; 0 when the old cost is 0.
    double variation() const;
};

// One item of a stored formula, as the sheet needs it.
struct CostItem {
    QString type; // "I" input, "P" product, anything else is ignored
    QString code;
    QString formula;
    core::Decimal consumption;
};

// An input's cost (rounded to 5 decimals) and currency.
struct CostInput {
    core::Decimal cost;
    qint64 currency = 0;
};

// Everything the sheet is calculated from, read in bulk.
struct CostData {
    std::vector<CostRow> rows;                      // by code and formula code
    QHash<QString, std::vector<CostItem>> formulas; // items by product key, inputs first
    QHash<QString, CostInput> inputs;               // by input code
};

// Calculates every row in memory, in exact decimals: batch products from their input, then every
// other row in code order, each from its items. Every row is calculated once (a sub-product met on
// the way is calculated first and remembered); a row is marked before its items are walked, so a
// product met again on its own way down still costs 0 and is reported "con costo nulo". Problems
// skip the item and leave their note in the row being calculated. Earlier results and notes are
// dropped. onRow, when given, is told of every row the walk takes up in code order, before its
// items are walked (a row already costed on the way down from an earlier one is not taken up
// again).
using CostRowHook = std::function<void(const CostRow&)>;
void calculateCosts(CostData& data, const CurrencyArray& rates, const CostRowHook& onRow = {});

// Reads every product row (codes ending in "000000" left out), every formula item and every input
// cost: three statements. Nothing after "Error:" + the server's text was shown.
std::optional<CostData> readCostData(common::Session& s);
// Reads the formula items and input costs again (after a formula was edited). False after the
// server's error was shown.
bool rereadFormulas(common::Session& s, CostData& data);

// The period "MMYYYY".
QString periodCode(int month, int year);

// Saves the sheet as the current and monthly (month of the period) cost of every row, with the
// snapshot of the period's input costs and rates and a new formula snapshot of every key whose
// formula changed after its last one: one unit of work. Every product row not in the sheet gets
// cost 0. On success the old costs of the rows become their new costs. False, with nothing
// written, after the server's error was shown.
//
// progress, when given, is told as the save goes: step gets the message of each step as it starts
// ("Reseteando costos actuales...", "Creando respaldo insumos...", "Creando respaldo monedas..."),
// then row every row as its cost is written, in description order, and written the number of
// rows written so far after each statement of them. Everything it is told of is still
// uncommitted: the save is done only when saveCosts returns true.
struct CostSaveProgress {
    std::function<void(const QString& message)> step;
    CostRowHook row;
    std::function<void(std::size_t rows)> written;
};
bool saveCosts(common::Session& s, CostData& data, const CurrencyArray& rates, int month, int year,
               const CostSaveProgress& progress = {});

} // namespace products
