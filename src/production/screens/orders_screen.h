#pragma once

#include <QString>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace production {

// The order list; with automatic the creation form starts at once on the product, formula and
// quantity (1 load). Always true.
bool ORVAN_ORDENPRD(console::Console& con, common::Session& s, bool automatic = false,
                    const QString& code = QString(), const QString& formula = QString(),
                    double quantity = 0);

// The creation form; the number of the order saved, 0 when none was.
int CREAR_ORDEN(console::Console& con, common::Session& s, bool automatic = false,
                const QString& code = QString(), const QString& formula = QString(),
                double quantity = 0);

// Prints an order's stored detail with the preview.
void GENERARPDF(common::Session& s, int number);

// The product-tree picker: the chosen product, formula and quantity; nothing after Esc.
struct TreeChoice {
    QString code;
    QString formula;
    double quantity = 0;
};
std::optional<TreeChoice> GENERAMATRIZORDEN(console::Console& con, common::Session& s,
                                            const QString& code, const QString& formula,
                                            double quantity);

} // namespace production
