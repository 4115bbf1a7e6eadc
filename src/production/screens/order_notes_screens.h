#pragma once

#include "common/console/console.h"
#include "common/sql/session.h"
#include "production/services/order_notes.h"

// The order-note screens: the note list, the header form, the item browse with its detail panel,
// options and forms, the history and the requirement view.
namespace production {

void ORVAN_PEDIDOS(console::Console& con, common::Session& s);
// The header form; true when the note was saved (a new note then has its number).
bool EDIT_PEDIDO(console::Console& con, common::Session& s, NoteHeader& header, bool isNew,
                 bool* escaped = nullptr);
void BROWS_ITEM(console::Console& con, common::Session& s, int note, bool editable);
// The detail panel of an item, from what the browse loaded.
void DETALLE_ITEM(console::Console& con, const NoteItemRow& item);
// The item form: index -1 adds an item.
bool EDIT_ITEM(console::Console& con, common::Session& s, OpenNote& note, int index);
void VERHISTORIAL(console::Console& con, common::Session& s, int note);
void VERINSUMOS(console::Console& con, common::Session& s, const QString& product,
                const QString& formula, double quantity, bool summarised);

} // namespace production
