#pragma once

// The programme screens: the programme list, the header form, the item browse with its item
// form and requirement views, and the view of pending order-note items programmes are built from.

#include "common/console/console.h"
#include "common/sql/session.h"
#include "production/services/programmes.h"

namespace production {

void ORVAN_PROGRAMAS(console::Console& con, common::Session& s);
void VERPRGPRODUC(console::Console& con, common::Session& s);

namespace programme {

// The header form; the programme's number (a new one's too) when saved, 0 otherwise. escaped
// tells whether it was left with Esc.
int EDIT_PROGRAMA(console::Console& con, common::Session& s, const Programme& header, bool isNew,
                  bool* escaped = nullptr);
void BROWS_ITEM(console::Console& con, common::Session& s, int number, bool editable);
// The item form: item nullptr adds one. True when something was written.
bool EDIT_ITEM(console::Console& con, common::Session& s, int number, const ProgrammeItem* item);
void BROWS_CONSUMO(console::Console& con, common::Session& s,
                   const std::vector<ProgrammeItem>& items, int current, ItemScope scope,
                   QuantityBasis basis, ElementKind kind);

} // namespace programme

} // namespace production
