#pragma once

#include "products/services/classification.h"

#include <QString>
#include <functional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// How a classification list is run by its caller: in selection mode Enter on a row of the last
// level chooses it; the code of every level from the first one down is typed into the calling
// field (Home, code, Enter) or, with giveBack, only returned. The extra key runs the caller's
// action on every level (0: none).
struct ClassListOptions {
    bool selection = false;
    bool giveBack = false;
    int extraKey = 0;
    std::function<void()> extraAction;
};

// A classification list from its first level; the code chosen, or empty.
QString runClassification(console::Console& con, common::Session& s, Level first,
                          const ClassListOptions& options);

// The input subfamilies of an input family reached from a product family that names it as its
// mirror: the code chosen begins with the product family's code.
QString inputMirrorLevels(console::Console& con, common::Session& s, const QString& inputFamily,
                          const QString& productFamily, const ClassListOptions& options);

} // namespace products
