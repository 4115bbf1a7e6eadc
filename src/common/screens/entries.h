#pragma once

#include "common/screens/screen_registry.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The entry functions of the program's screens, as menus and other screens call them through
// the registry. The subsystem that builds a screen registers it under the entry declared here;
// until then every way in shows "OPCION NO DISPONIBLE". An argument the caller leaves out is
// passed as its empty value: empty text, 0, an invalid date, false.
namespace entries {

using common::Screen;

// Shared screens
inline constexpr Screen<void()> ORVAN_USUARIOS{"ORVAN_USUARIOS"};
// The help key: the selection list of the field being typed.
inline constexpr Screen<void()> ORVAN_HELP{"ORVAN_HELP"};

// Inputs, products, formulas, costs, currencies, classification tables
inline constexpr Screen<void(bool selection)> ORVAN_INSUMOS{"ORVAN_INSUMOS"};
inline constexpr Screen<void(QString code, QString baseUnit)> ORVAN_UNID{"ORVAN_UNID"};
// twoFields: the calling form has separate fields for the product code and the formula code.
inline constexpr Screen<void(bool selection, bool twoFields)> ORVAN_PRODUCTOS{"ORVAN_PRODUCTOS"};
// The product form; an empty code adds a product. True when a row was written.
inline constexpr Screen<bool(QString code, QString formula, bool editable)> EDIT_PRODUCTOS{
    "EDIT_PRODUCTOS"};
// The cost of one unit of a product key in the local currency; nothing when it was not
// calculated.
inline constexpr Screen<std::optional<double>(QString code, QString formula, bool verbose)>
    CALCULACOSTO{"CALCULACOSTO"};
// With a product key the editor opens on it; restart empties the level list.
inline constexpr Screen<void(QString code, QString formula, bool restart)> ORVAN_FORMULAS{
    "ORVAN_FORMULAS"};
inline constexpr Screen<void(QString code, QString description, bool editable)>
    ORVAN_FORMULASERVICIOS{"ORVAN_FORMULASERVICIOS"};
inline constexpr Screen<void()> ORVAN_CALC_COSTOS{"ORVAN_CALC_COSTOS"};
inline constexpr Screen<void()> ORVAN_MONEDAS{"ORVAN_MONEDAS"};
// The classification lists. With selection, Enter on a row of the last level chooses it: the
// code of every level from the first down is typed into the calling field, or with giveBack
// only returned. extraKey (0: none) runs extraAction on every level.
using ClassificationList =
    Screen<QString(bool selection, bool giveBack, int extraKey, std::function<void()> extraAction)>;
inline constexpr ClassificationList ORVAN_FAMILIAS{"ORVAN_FAMILIAS"};
inline constexpr ClassificationList ORVAN_FAMILIA_INSUMOS{"ORVAN_FAMILIA_INSUMOS"};
inline constexpr ClassificationList ORVAN_FORMATOS{"ORVAN_FORMATOS"};
inline constexpr ClassificationList ORVAN_MALLAS{"ORVAN_MALLAS"};
inline constexpr ClassificationList ORVAN_PROCESOS{"ORVAN_PROCESOS"};
inline constexpr ClassificationList ORVAN_EMBALAJES{"ORVAN_EMBALAJES"};
// The levels of an input family reached from a product family that names it as its mirror.
inline constexpr Screen<QString(QString inputFamily, QString productFamily, bool selection,
                                bool giveBack, int extraKey, std::function<void()> extraAction)>
    ORVAN_SUBFAMILIAS_INSUMOS{"ORVAN_SUBFAMILIAS_INSUMOS"};
// True when the configuration was saved.
inline constexpr Screen<bool(QString code, QString description, QString unit, bool style,
                             QString titleSuffix, bool group)>
    CONFIGINSUMO{"CONFIGINSUMO"};

// Stock
// Type "P"/"I" and warehouse preset the filters (empty, 0: none); with a code the search runs
// at once; with add and a found row the add dialog opens.
inline constexpr Screen<void(QString type, QString code, QString formula, int warehouse, bool add)>
    POSICIONPRODUCTOS{"POSICIONPRODUCTOS"};
// Adds a position to an item; true when one was added. offset places the dialog over the one it
// was opened from.
inline constexpr Screen<bool(QString type, QString code, QString formula, QString description,
                             int warehouse, bool offset)>
    AGREGARPOSICION{"AGREGARPOSICION"};
// Filters given are applied and the search runs; an invalid date takes the screen's default.
inline constexpr Screen<void(QString type, QString code, QString formula, int warehouse, QDate from,
                             QDate to)>
    INFORMESTOCK{"INFORMESTOCK"};
inline constexpr Screen<void(QString type, QString code, QString formula, int warehouse, QDate from,
                             QDate to)>
    LOGSTOCK{"LOGSTOCK"};
// In selection mode Left hands the number back through the keyboard buffer.
inline constexpr Screen<void(bool selection)> ORVAN_TRANSFERENCIAS{"ORVAN_TRANSFERENCIAS"};
inline constexpr Screen<void()> AJUSTESREVERSA{"AJUSTESREVERSA"};

// Production
// With automatic, the creation form starts at once on the product, formula and quantity.
inline constexpr Screen<bool(bool automatic, QString code, QString formula, double quantity)>
    ORVAN_ORDENPRD{"ORVAN_ORDENPRD"};
inline constexpr Screen<void()> ORVAN_PEDIDOS{"ORVAN_PEDIDOS"};
inline constexpr Screen<void()> VERPRGPRODUC{"VERPRGPRODUC"};
inline constexpr Screen<void()> PROCESOVALES{"PROCESOVALES"};
// Filters given are applied and the search runs at once.
inline constexpr Screen<void(QDate from, QDate to, int warehouse, QString code, QString formula,
                             int operatorNumber, QString activity, QString state,
                             QString requirement)>
    INFORMEVALES{"INFORMEVALES"};
inline constexpr Screen<void(bool selection)> ORVAN_ACTIVIDADES{"ORVAN_ACTIVIDADES"};
inline constexpr Screen<void(bool selection)> ORVAN_GRADOSDIFICULTAD{"ORVAN_GRADOSDIFICULTAD"};

// Laboratory
// The laboratory menu: the main menu's "Laboratorio" entry.
inline constexpr Screen<void()> ORVAN_ENSAYOS_MENU{"ORVAN_ENSAYOS_MENU"};
inline constexpr Screen<void(bool selection)> ORVAN_ENSAYOS_CONFIG{"ORVAN_ENSAYOS_CONFIG"};
inline constexpr Screen<void(bool limits)> ORVAN_ENSAYOS_INGRESO{"ORVAN_ENSAYOS_INGRESO"};
inline constexpr Screen<void(QString type, QString code, QString formula, QString test,
                             QString recordType)>
    ORVAN_ENSAYOS_DETALLES{"ORVAN_ENSAYOS_DETALLES"};
inline constexpr Screen<void()> PROCESOLOTES{"PROCESOLOTES"};

// Customers
inline constexpr Screen<void(bool selection)> ORVAN_CLIENTES{"ORVAN_CLIENTES"};

} // namespace entries
