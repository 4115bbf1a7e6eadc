#pragma once

#include "common/sql/session.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace products {

// The product key as formulas.prd_sale holds it: the code in 9 characters followed by the
// formula code, trailing blanks dropped (the server compares keys without them).
QString formulaKey(const QString& code, const QString& formula);

// One item of a stored formula with the row of what it refers to.
struct TreeItem {
    qint64 record = 0;
    QString type; // "I" input (activities included), "P" product
    QString code;
    QString formula; // of a product item
    double consumption = 0;
    int order = 0;
    // The input or product row of the item; exists is false when there is none.
    bool exists = false;
    QString name;
    QString unit;
    bool active = false;
    QString costText;      // an input's cost as typed
    qint64 currency = 0;   // an input's currency
    double storedCost = 0; // a product's costo_cst
    // The sub-product's key (product items).
    QString key() const { return formulaKey(code, formula); }
};

// A product row as the cost calculation needs it.
struct ProductRow {
    bool exists = false;
    bool batchInput = false; // a batch product whose code is also an input: costed from it
    QString batchCost;
    qint64 batchCurrency = 0;
};

// Formulas read together: a product key and everything below it.
struct FormulaTree {
    QHash<QString, std::vector<TreeItem>> formulas; // the items of every formula read, by key
    QHash<QString, ProductRow> products;            // the product rows met, by key
    // The items of a key; none when it was not read or has none.
    const std::vector<TreeItem>& items(const QString& key) const;
    bool has(const QString& key) const { return formulas.contains(key); }
};

// How a reader reports the server's error: shown as "Error:" + the server's text, or left to
// the caller (inside a unit of work, which reports it once after the rollback).
enum class Report { Show, Quiet };

// The product rows of keys, locked for update when asked. One statement. Nothing after the
// server's error.
std::optional<QHash<QString, ProductRow>> readProductRows(common::Session& s,
                                                          const QStringList& keys, bool lock,
                                                          Report report = Report::Show);

// Reads the formulas of keys and, level by level, of every sub-product below them: one statement
// per level (prd_sale in (...)), every formula read once however often it is used, so a cycle in
// the stored formulas ends the reading. A sub-product costed from its batch input is read further
// only intoBatches. Items come in order (orden, then row). Formulas already in the tree are not
// read again. False after "Error:" + the server's text was shown.
bool readFormulaLevels(common::Session& s, FormulaTree& tree, QStringList keys,
                       bool intoBatches = false, Report report = Report::Show);

// The tree below roots: their product rows (one statement) and their formulas level by level;
// a root costed from its batch input is not read further. Nothing after the error was shown.
std::optional<FormulaTree> readFormulaTree(common::Session& s, const QStringList& roots);

} // namespace products
