#pragma once

#include "common/sql/session.h"
#include "common/window/grid.h"
#include "production/services/vouchers.h"

#include <QDate>
#include <QString>
#include <vector>

class QWidget;

// The dialogs of the voucher window: adding products made, and completing an activity.
namespace production {

// The window names.
inline const QString kAddProductWindow = QStringLiteral("frm_agregarProducto");
inline const QString kActivityWindow = QStringLiteral("frm_editarActividad");

// What the add dialog starts with: a product (the cursor then starts on the quantity), its
// quantity, and the date (today when not valid).
struct AddProductDefaults {
    QString product;
    QString formula;
    double quantity = 0;
    QDate date;
};

// What the add dialog gives back: the pending rows to add (one from "Aceptar", one or more from
// "Generar Vales"); none when it was left.
struct AddedProducts {
    std::vector<VoucherItem> items;
    bool generated = false;
};

// AGREGARPRODUCTO: the product and formula typed or found by the search, checked on "Aceptar"
// ("Producto y/o formula no existe", "Producto no se encuentra activo", "Existen errores en
// fórmula de producto"); the requirements of what is typed or selected in the warehouse given (0:
// none); "Sugerir Cantidad" and "Generar Vales" over the search rows.
AddedProducts AGREGARPRODUCTO(common::Session& s, int warehouse, const AddProductDefaults& defaults,
                              QWidget* parent = nullptr);

// EDITARACTIVIDAD: the operators, specification and hours of one activity of a pending row. True
// when accepted, with the activity filled; false when left or when the activity has no
// specification.
bool EDITARACTIVIDAD(common::Session& s, const VoucherItem& item, VoucherActivity& activity,
                     QWidget* parent = nullptr);

// A grid of the voucher windows, its messages on the session's port.
window::Grid* voucherGrid(const QString& name, QWidget* parent, int x, int y, int w, int h,
                          core::Ui& ui);
// A quantity column ("@E 999,999,999.99"); an editable one takes no negative number.
window::GridColumn quantityColumn(const QString& heading, int width, bool editable = false);

// The requirement grids of the window and of the add dialog: "Tp", "Código", "Frm",
// "Descripción", "Unid", "Requerido", "Stock", "Faltante" (in red when something is missing).
void setRequirementColumns(window::Grid* grid);
void showRequirements(window::Grid* grid, const std::vector<VoucherRequirement>& requirements);

// The order-note number a voucher is made for: "Nº de Pedido", "Ingrese Número de Pedido
// Asociado"; 0 for none or for an answer that is not a number.
int askOrderNote();

// The number of a saved voucher to annul: "Vale de Producción Nº", "Ingrese número de vale a
// anular"; 0 when none was given.
int askVoucherToAnnul();

} // namespace production
