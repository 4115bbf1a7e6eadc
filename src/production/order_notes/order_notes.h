#pragma once

#include "common/sql/session.h"
#include "common/sql/sql.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// Order notes as every subsystem sees them: the header and item rows, the names of priorities
// and states, and the completion check that transfer acceptance and vouchers run after they raise
// what production delivered.
namespace production {

// NOMBREPRIORIDAD: "URGENTE", " ALTA  ", " MEDIA ", " BAJA  " for U, A, M, B; else "-ERROR-".
QString NOMBREPRIORIDAD(const QString& priority);
// The display name of a note state, padded to 25.
QString noteStateName(const QString& state);

// A note's header row with its customer's name.
struct NoteHeader {
    int number = 0;
    QDate date; // f_emision
    QString purchaseOrder;
    QString salesman;
    QString rut; // right-aligned to 10
    QString branch;
    QString customerName;
    QString priority;
    QString user;
    bool formulasConfirmed = false;
    QString state = QStringLiteral("1");
    int customerOrder = 0;
};

// A pending change request of an item ("1" entered, "2" sent).
struct PendingChange {
    QString state;
    QString product;
    QString formula;
    double quantity = 0;
    QString productName;
    QString formulaName;
};

// One item of a note, with what its detail panel shows.
struct NoteItemRow {
    int row = 0; // n_registro: the item's own key
    int note = 0;
    QString code;
    QString formula;
    QString description;
    bool withFormula = true; // l_conformula
    double requested = 0;    // solicitado
    QDate salesDate;         // f_ventas
    QDate productionDate;    // f_produc; invalid when empty
    QDate renegotiatedDate;  // f_renego
    QDate salesRequest;      // f_reneg_ventas: sales' open renegotiation request
    QDate productionRequest; // f_reneg_produc: production's open renegotiation request
    double delivered = 0;    // ent_produc
    double deliveredToCustomer = 0;
    bool suspended = false;
    QString state; // "", "C", "1", "2", "3"
    bool onTime = false;
    int programme = 0;
    std::optional<PendingChange> change; // none for a suspended item

    double pending() const { return requested - delivered; }
};

// The header of a note; nothing when it does not exist or could not be read (ok tells which).
std::optional<NoteHeader> loadNoteHeader(common::Session& s, int note, bool* ok = nullptr);

// The items of a note by product code, with their description and pending change, in one
// statement. ok is false on a server error (shown as "Error:" and the server's text).
std::vector<NoteItemRow> loadNoteItems(common::Session& s, int note, bool* ok = nullptr);

// The completion check as one statement on the server's rows: the note becomes "5" when it has
// left state "1", is not complete yet, and no item is both not suspended and short of what was
// asked. True when it did; false when something is still pending; nothing on a server error.
// For callers inside their own unit of work: it shows nothing.
std::optional<bool> completeNote(common::Session& s, int note);
// The same check over the notes a subquery (or a list of numbers) names, in one statement: how
// many notes it completed.
std::optional<int> completeNotes(common::Session& s, const sql::Sql& notes);

// PEDIDO_COMPLETO: the completion check with its messages: on a server error the alert "Error: No
// se puede registrar pedido como completo", and with showMessage "ATENCION: El sistema registrará
// el pedido como cumplido" when the note was completed. True when the note became "5".
bool PEDIDO_COMPLETO(common::Session& s, int note, bool showMessage);

} // namespace production
