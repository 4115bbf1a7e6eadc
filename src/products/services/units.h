#pragma once

#include "common/services/lookups.h"
#include "common/sql/session.h"

#include <QString>
#include <vector>

namespace products {

// An alternative unit of an input: its equivalence in base units and its last price.
struct Unit {
    QString code;
    QString description;
    double equivalence = 0;
    double price = 0;
};

// The units of an input by code; after a failure (shown) none.
std::vector<Unit> inputUnits(common::Session& s, const QString& input);

// Whether the input already has a unit of that code; a failure is shown (message box).
common::Lookup unitExists(common::Session& s, const QString& input, const QString& unit);

// Adds a unit, or changes the one of code `was`; "Error: " + the server's text on failure.
bool addUnit(common::Session& s, const QString& input, const Unit& unit);
bool changeUnit(common::Session& s, const QString& input, const QString& was, const Unit& unit);

} // namespace products
