#pragma once

#include "common/sql/session.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The quick transfer: one item carried from one warehouse to another on the spot, created in the
// state the user's permissions allow (accepted at once, or waiting for the destination or for
// quality control), with what it carries assigned to open order-note items when the destination
// serves order notes. Header, line, state, stock and assignments are one unit of work.
namespace stock {

// What is carried, from where to where, on which date.
struct QuickTransferRequest {
    QDate date;
    int origin = 0;
    int destination = 0;
    Item item;
    double quantity = 0;
    QString description; // the item's name, for the excess notice
};

// An open order-note item the transfer may deliver to.
struct QuickCandidate {
    int note = 0;
    QDate salesDate;
    QDate productionDate;
    bool fixedFormula = false;
    QString formula;
    double requested = 0;
    double delivered = 0;
    // What may still be assigned to it: what is not delivered, less what other transfers on
    // their way assign to it.
    double balance = 0;
    int id = 0; // n_registro
};

// A quantity assigned to a candidate.
struct QuickAssignment {
    int note = 0;
    QDate salesDate;
    double quantity = 0;
    int id = 0; // n_registro of the item
};

// The items a transfer of the product and formula may be assigned to, oldest sales date first,
// in one statement: items of notes already sent to production, neither suspended nor fully
// delivered, of the transferred formula when the item fixes its formula, with something left to
// assign. ok false (after the server's error) when they cannot be read.
std::vector<QuickCandidate> quickTransferCandidates(common::Session& s, const QString& product,
                                                    const QString& formula, bool* ok = nullptr);

// The refusal of an assignment out of bounds.
inline constexpr char kAssignmentOutOfBounds[] =
    "Cantidad no Valida o total asignaciones exceden cantidad a transferir";

// Whether the quantities assigned cover the whole quantity (to the decimals quantities keep).
bool fullyAssigned(double assigned, double quantity);

// Whether candidate i may take value while the others keep what they have (assigned, one per
// candidate): not below 0, not above its balance, and the total not above the quantity.
bool assignmentFits(const std::vector<QuickCandidate>& candidates,
                    const std::vector<double>& assigned, size_t i, double value, double quantity);

// The assignment step: given the candidates and the quantity, the assignments chosen (none when
// the user assigned nothing or left).
using AssignStep = std::function<std::vector<QuickAssignment>(
    const std::vector<QuickCandidate>& candidates, double quantity)>;

struct QuickTransferResult {
    int number = 0;
    QString state;             // "2" accepted, "4" waiting for the destination, "5" for quality
    bool excessMailed = false; // the supervisor was told of the quantity left unassigned
};

// GRABARTRANSFER: the checks ("Bodegas deben ser dintintas", "Cantidad no valida", "Stock
// insuficiente", the origin's permission), the assignment step when the destination serves order
// notes and the product has candidates, then the unit of work: header and line in the state the
// permissions give, for "2" the pair of movements under a lock and re-check of the origin's
// balance, the assignments (delivered to their items and the notes' completion checked when
// accepted) and the log entry. The excess notice goes after the commit to the supervisor's
// address of the settings. None, after its message, when nothing was created.
std::optional<QuickTransferResult> GRABARTRANSFER(common::Session& s,
                                                  const QuickTransferRequest& request,
                                                  const AssignStep& assign);

// The text of the excess notice.
QString quickExcessText(const QuickTransferRequest& request, double assigned);

} // namespace stock
