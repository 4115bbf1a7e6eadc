#pragma once

#include "common/sql/session.h"

#include <QString>

namespace console {
class Console;
}

namespace stock {

inline const QString kPositionWindow = QStringLiteral("frm_posicionProductos");

// "Ubicación de Productos e Insumos": items by name, code, warehouse or position, with their
// positions, balances and position log. A type and warehouse preset the filters; with a code the
// search runs at once, and with add the add dialog opens on the item found.
void POSICIONPRODUCTOS(console::Console& con, common::Session& s, const QString& type = QString(),
                       const QString& code = QString(), const QString& formula = QString(),
                       int warehouse = 0, bool add = false);

// "Agregar Posición de Producto": true when a position was added. offset places the dialog 20
// pixels right and down, over the dialog it was opened from.
bool AGREGARPOSICION(common::Session& s, const QString& type, const QString& code,
                     const QString& formula, const QString& description, int warehouse = 0,
                     bool offset = false);

} // namespace stock
