#pragma once

#include "common/sql/session.h"
#include "stock/services/transfers.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The assignment of the goods a transfer carries from a voucher warehouse into an order-note
// warehouse to open order-note items, and the control of what is left unassigned before a transfer
// is closed or accepted.
namespace stock {

// Whether the route is under order-note control: the origin keeps vouchers and the destination
// order notes. False when the warehouses cannot be read.
bool orderNoteControl(common::Session& s, int origin, int destination);

// An open order-note item the line may be assigned to.
struct AssignmentCandidate {
    int note = 0;
    QDate salesDate; // with the note, names the item
    QDate date;      // the renegotiated date when set, else the production date
    double requested = 0;
    double pending = 0; // less what other transfers assign to the item
    double vouchers = 0;
    double assigned = 0; // this transfer's
};
// An open item of the product that fixes another formula.
struct OtherFormulaItem {
    int note = 0;
    QString formula;
    double pending = 0;
};

// The dialog's state for one line quantity.
struct AssignmentDialog {
    double quantity = 0;
    std::vector<AssignmentCandidate> candidates;
    std::vector<OtherFormulaItem> otherFormulas;
    bool assignedElsewhere = false; // an item is assigned in another transfer too

    double total() const;
    double excess() const { return quantity - total(); }
    // What entering candidate i proposes: its assignment, or when 0 the smaller of its pending
    // quantity and the unassigned rest.
    double proposal(int i) const;
    // Sets candidate i; a value outside 0 .. min(pending, rest + its old assignment) leaves 0 and
    // returns false ("Cantidad no valida").
    bool set(int i, double value);
    // The assignments to store: the candidates with a non-zero quantity.
    std::vector<NoteAssignment> assignments() const;
};

// The open items of the product for a line of the transfer, in one statement: candidates with
// their pending, voucher and assigned totals (this transfer's assignments prefilled, capped at the
// quantity), and items fixing another formula. ok false (after the server's error) when they
// cannot be read.
AssignmentDialog VERPEDIDOS(common::Session& s, int transfer, const QString& product,
                            const QString& formula, double quantity, bool* ok = nullptr);

// The warnings the dialog shows before its list, in order.
QStringList assignmentWarnings(const AssignmentDialog& dialog);

// Replaces the transfer's assignments of the product and formula, inside the caller's unit of
// work: each note item is locked and its pending quantity re-checked (less what other transfers
// assign to it), so two transfers never over-assign one item. False on a server error or when an
// assignment exceeds what is pending (then why says "Cantidad no valida").
bool writeAssignments(common::Session& s, int transfer, const QString& product,
                      const QString& formula, const std::vector<NoteAssignment>& assignments,
                      QString* why = nullptr);

// The assignments view of a transfer: one text line per line of the view; an item with an excess
// while it still has open demand gets a warning.
QStringList VERASIGNACION(common::Session& s, int transfer);

// The control before closing (byReceived false: quantities sent) and acceptance (accepted
// quantities), in one statement: fills excesses; a line whose item is still in demand while part
// of it is unassigned fails it ("ERROR: Existen productos sin asignar (código=...)"). A failed
// control may be overridden by a user holding acc_conf_transf_no_asignadas.
bool CTRL_PENDIENTE(common::Session& s, int transfer, bool byReceived,
                    std::vector<Excess>& excesses,
                    const std::function<std::optional<Credentials>()>& override);

// Whether the credentials allow forcing a transfer with unassigned demand, checked like the login
// (password digest, login as a value); shows the refusal.
bool checkOverride(common::Session& s, const Credentials& credentials);

// Acceptance of a line, inside the caller's unit of work. The reduction takes the assignments of
// the line down to the accepted quantity, newest note first (a row left at 0 is removed); the
// delivery marks the line's assignments delivered and adds them to their note items.
bool reduceAssignments(common::Session& s, int transfer, const QString& product,
                       const QString& formula, double accepted);
bool deliverAssignments(common::Session& s, int transfer, const QString& product,
                        const QString& formula);
// The same for every line of the transfer at once: each line accepted in part has its open
// assignments reduced to what was accepted; every open assignment is delivered. A fixed number
// of statements whatever the size.
bool reduceTransferAssignments(common::Session& s, int transfer);
bool deliverTransferAssignments(common::Session& s, int transfer);

// The excess text of closing (closing true) or acceptance.
QString excessText(const std::vector<Excess>& excesses, bool closing);

} // namespace stock
