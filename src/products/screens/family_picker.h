#pragma once

#include <QString>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace products {

// A family and subfamily chosen for a new input (the subfamily is all zeros for a family that
// has none).
struct FamilyChoice {
    QString family;
    QString subfamily;
};

// The family picker: the family headings of the inputs in a box from the left column to the
// right edge (rows 0 to 24); Enter opens or closes a family and chooses a subfamily, Esc gives
// nothing. With activities only the activity families (codes starting with 9) are offered.
std::optional<FamilyChoice> ARRFAMILIA(console::Console& con, common::Session& s, int left = 40,
                                       bool activities = false);

// The code of a new input: a family and subfamily from the picker and the next serial after the
// highest code there. Empty when the picker was left with Esc or the code could not be read.
QString GENCODIGO(console::Console& con, common::Session& s, bool activities = false);

} // namespace products
