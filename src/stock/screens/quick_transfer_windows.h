#pragma once

#include "common/sql/session.h"
#include "stock/services/quick_transfer.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// The quick transfer a voucher window creates on the spot: one item from one warehouse to
// another, with the assignment of what it carries to open order-note items when the destination
// serves order notes.
namespace stock {

// The transfer created: its number and state ("2" accepted at once, "4" waiting for the
// destination, "5" waiting for quality control).
struct QuickTransfer {
    int number = 0;
    QString state;
};

// TRANSFERBOD: "Datos invalidos" without a type or code; otherwise the window "Crear Transferencia"
// preset with the arguments. None when the user left it without creating a transfer.
std::optional<QuickTransfer> TRANSFERBOD(common::Session& s, const QDate& date, int origin,
                                         int destination, const QString& type,
                                         const QString& code, const QString& formula,
                                         double quantity, const QString& description = QString());

// ASIGNARTRANFER: the window "Asignar transferencia" over the candidates, each taking at most its
// balance and all of them together at most the quantity. The assignments with a quantity; none
// when the user left with "Cancelar" or Esc.
std::vector<QuickAssignment> ASIGNARTRANFER(common::Session& s,
                                            const std::vector<QuickCandidate>& candidates,
                                            double quantity);

} // namespace stock
