#pragma once

#include "common/console/console.h"
#include "common/sql/session.h"
#include "products/formulas/rates.h"

#include <QString>
#include <optional>

namespace products {

// The formula editor ("Especificación de fórmulas"). With a product key it opens on it; without
// one it asks "Producto:" and "Fórmula :" until Esc. restart starts the nesting levels afresh.
void ORVAN_FORMULAS(console::Console& con, common::Session& s, const QString& code = QString(),
                    const QString& formula = QString(), bool restart = false);

// The dependants wizard after a product key got a new formula code: the formulas that use the
// old one, each of which may get a new formula code of its own that uses the new one, level by
// level. parentCreated: the new formula of (code, oldFormula) exists.
void FORMULAALTERNATIVA(console::Console& con, common::Session& s, const QString& code,
                        const QString& oldFormula, const QString& newFormula,
                        const QString& description, bool parentCreated, bool firstCall);

// The cost of a product key with the currency array read on the first call of the run;
// nothing after a server error.
std::optional<double> runCost(common::Session& s, const QString& code, const QString& formula,
                              bool strict);

} // namespace products
