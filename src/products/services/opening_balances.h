#pragma once

#include "common/sql/session.h"

#include <QString>
#include <vector>

namespace products {

// What kind of item an opening-balance run covers: inputs (keyed by code) or products (keyed by
// code and formula code).
enum class StockItem { Input, Product };

// An opening movement written by openingBalances.
struct OpeningMovement {
    int warehouse = 0;
    QString code;
    QString formula; // three blanks for an input
    double quantity = 0;
};

// Makes the movement ledger of every item of the kind agree with its balances, in every
// warehouse: one opening movement (document 99999999 of 1 January 1980) per warehouse and item
// key whose balance differs from the sum of its movements. One grouped insert in one unit of
// work, whatever the number of keys. Returns the rows inserted, -1 on failure ("Error:" and the
// server's text; nothing inserted then). When asked, lists them by warehouse, code and formula.
int openingBalances(common::Session& s, StockItem item,
                    std::vector<OpeningMovement>* inserted = nullptr);

} // namespace products
