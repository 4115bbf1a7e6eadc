#pragma once

#include "common/screens/screen_registry.h"

#include <QString>

// The entry functions of the program's screens, as menus and other screens call them through
// the registry. The subsystem that builds a screen registers it under the entry declared here;
// until then every way in shows "OPCION NO DISPONIBLE".
namespace entries {

using common::Screen;

// Shared screens
inline constexpr Screen<void()> ORVAN_USUARIOS{"ORVAN_USUARIOS"};
// The help key: the selection list of the field being typed.
inline constexpr Screen<void()> ORVAN_HELP{"ORVAN_HELP"};

// Products, inputs, formulas
inline constexpr Screen<void(bool selection)> ORVAN_INSUMOS{"ORVAN_INSUMOS"};
inline constexpr Screen<void(QString code, QString description, bool editable)>
    ORVAN_FORMULASERVICIOS{"ORVAN_FORMULASERVICIOS"};
// True when the configuration was saved.
inline constexpr Screen<bool(QString code, QString description, QString unit, bool style,
                             QString titleSuffix, bool group)>
    CONFIGINSUMO{"CONFIGINSUMO"};

// Stock
// Type "P"/"I" and warehouse preset the filters (empty, 0: none); with a code the search runs
// at once; with add and a found row the add dialog opens.
inline constexpr Screen<void(QString type, QString code, QString formula, int warehouse, bool add)>
    POSICIONPRODUCTOS{"POSICIONPRODUCTOS"};

} // namespace entries
