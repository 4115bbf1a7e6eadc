#pragma once

#include "production/services/activities.h"

#include <QString>
#include <optional>

namespace common {
class Session;
}
namespace console {
class Console;
}

namespace production {

// The activity list; in selection mode Left hands the code back to the calling field.
void ORVAN_ACTIVIDADES(console::Console& con, common::Session& s, bool selection = false);
// The activity form; an empty code adds one. The activity written, nothing otherwise.
std::optional<Activity> EDIT_ACTIVIDADES(console::Console& con, common::Session& s,
                                         const QString& code);
// The specifications of an activity, and the points of one specification.
void EDIT_ESPECIFICACIONES(console::Console& con, common::Session& s, const QString& activity);
void EDIT_PUNTAJES(console::Console& con, common::Session& s, const QString& activity,
                   const QString& specification);

// The work groups, their form and their bonus scale.
void ORVAN_GRUPOS(console::Console& con, common::Session& s);
std::optional<WorkGroup> EDIT_GRUPO(console::Console& con, common::Session& s,
                                    const std::optional<WorkGroup>& group);
void BROWPRIMAS(console::Console& con, common::Session& s, int group);

// The difficulty grades and their form (read-only without the right to change them).
void ORVAN_GRADOSDIFICULTAD(console::Console& con, common::Session& s, bool selection = false);
std::optional<DifficultyGrade> EDIT_GRADOS(console::Console& con, common::Session& s,
                                           const QString& code, bool editable);

} // namespace production
