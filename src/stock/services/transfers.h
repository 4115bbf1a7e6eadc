#pragma once

#include "common/services/print_document.h"
#include "common/sql/session.h"
#include "common/sql/sql.h"
#include "production/notices/notices.h"
#include "stock/ledger/item.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Warehouse transfers on the editing side: the header, its lines, closing and sending, and
// cancelling. A transfer in "1" has moved no stock; stock moves only when the destination accepts
// it. Every change of state is taken only while the transfer still is in the state the action
// expects, so two users acting at once never both succeed.
namespace stock {

inline constexpr char kTransferPermission[] = "acc_add_transferencias";

// The state's name as lists, logs and the PDF show it (10 characters).
QString transferStateName(const QString& state);

// Whether the warehouse's goods go through quality control before its acceptance.
bool CONTROLCALIDAD(common::Session& s, int warehouse);

// The transfer's log: its event rows as HTML table rows. ok false when it cannot be read.
QString transferLog(common::Session& s, int number, bool* ok = nullptr);

// Appends one event (server date and time, computer, user, text escaped as HTML) to the
// transfer's log in one statement; user defaults to the login.
bool LOGTRANSFER(common::Session& s, int number, const QString& text,
                 const QString& user = QString());
// The "log=..." assignment appending that event, for statements that change the transfer too.
sql::Sql logAssignment(common::Session& s, const QString& text, const QString& user = QString());

struct TransferHeader {
    int number = 0;
    QDate date;
    int origin = 0;
    int destination = 0;
    int order = 0;
    QString subject;
    QString author;
    QString state;
};

struct TransferLine {
    Item item;
    double quantity = 0;
    double received = 0;
    QString description;
    QString unit;
};

// " left join ... " naming the items of transfer lines aliased i: products as p, inputs as c.
sql::Sql lineItemJoins(common::Session& s);

std::optional<TransferHeader> readTransfer(common::Session& s, int number);
// The lines with their description and unit, in one statement.
std::vector<TransferLine> transferLines(common::Session& s, int number, bool* ok = nullptr);

// Whether the login may edit the transfer: state "1" and its author.
bool isEditable(common::Session& s, const TransferHeader& header);

// The subject a production order gives: "(" formula ")" and the product's description, 30 wide.
// None (after "Orden no existe") when there is no such order.
std::optional<QString> orderSubject(common::Session& s, int order);

// Creates a transfer in "1" authored by the login, dated by the server. With a production order,
// the order's elements become its lines, one per item with the quantities of an item's elements
// added. Header, lines and the log entry "Se crea nueva transferencia" are one unit. Returns the
// number, 0 after the server's error.
int createTransfer(common::Session& s, TransferHeader& header);

// Saves an existing header; only its author and only while it is in "1". When a warehouse
// changes, the assignments of its lines are removed (they belonged to the old route). The log
// gets "Se modifica transferencia" in the same unit.
bool saveTransferHeader(common::Session& s, const TransferHeader& header);

// One assignment of a line to an order-note item.
struct NoteAssignment {
    int note = 0;
    QDate salesDate;
    double quantity = 0;
};

// Why a line cannot be stored ("Item repetido - Verifique", "Stock insuficiente"), or empty.
QString lineRefusal(common::Session& s, const TransferHeader& header,
                    const std::optional<Item>& old, const Item& item, double quantity);

// Adds (old empty) or changes a line, and with assignments given replaces the transfer's
// assignments of the item by them: one unit, re-checking each note item's pending quantity under
// its lock. Changing the item removes the old item's assignments. Only the author, in "1".
bool saveTransferLine(common::Session& s, const TransferHeader& header,
                      const std::optional<Item>& old, const Item& item, double quantity,
                      const std::optional<std::vector<NoteAssignment>>& assignments = std::nullopt);
// Removes a line and its assignments in one unit.
bool deleteTransferLine(common::Session& s, const TransferHeader& header, const Item& item);

// Cancels a transfer in "1": its author or the supervisor login of the settings. State, log,
// assignments and lines go in one unit, only if it is still in "1". Asks "Confirma anular".
bool cancelTransfer(common::Session& s, int number);

// The override of the order-note control: login and password as typed; none when the user left.
struct Credentials {
    QString login;
    QString password;
};

// The excess of a line over what it assigns to order notes.
struct Excess {
    QString code;
    QString description;
    double quantity = 0;
    double assigned = 0;
};

struct CloseOutcome {
    bool closed = false;
    QString state;                                  // the new state
    std::optional<production::NoticeResult> notice; // the destination's notice, when sent
};

// Closes and sends: refuses a transfer without lines ("Transferencia sin items"), one whose
// origin lacks the stock of a line (notice "Stock insuficiente" listing them), and under order-
// note control one that fails the control (unless overridden) or whose excesses the user does
// not accept. Then "5" when the destination has quality control, else "4", with its log entry in
// one unit; the destination's notice goes after the commit, for state "4" only. confirm, when
// given, is asked once the order-note control passed and before anything else; false stops.
CloseOutcome closeTransfer(common::Session& s, int number,
                           const std::function<std::optional<Credentials>()>& override = {},
                           const std::function<bool()>& confirm = {});

// The whole transfer as the notices take it.
production::TransferNotice transferNotice(common::Session& s, const TransferHeader& header,
                                          const std::vector<TransferLine>& lines);

// A row of the transfer list.
struct TransferRow {
    TransferHeader header;
    QString originName;
    QString destinationName;
    bool quality = false; // the destination's quality control
};
// Which transfers the list loads: the last `limit` (0: all) by number, from `upTo` down when not
// 0, only those being edited or only those to review.
struct TransferListFilter {
    enum class Only { All, Editing, ToReview };
    int limit = 100;
    int upTo = 0;
    Only only = Only::All;
};
// The list, newest first, in one statement; ok false (after "Error:" and the server's text) when
// it cannot be read.
std::vector<TransferRow> loadTransfers(common::Session& s, const TransferListFilter& filter,
                                       bool* ok = nullptr);

// The other transfers out of the origin that carry the item and are not finished ("1", "4",
// "5"), newest first: what the pending-transfers window lists.
struct PendingTransfer {
    int number = 0;
    QDate date;
    QString destinationName;
    double quantity = 0;
    QString formula;
    QString state;
};
std::vector<PendingTransfer> REVISATRANSFER(common::Session& s, int origin, int number,
                                            const Item& item);

// The transfer as a printed document ("transfer_" and its number), from one statement. ok false
// when it cannot be read.
common::PrintDocument transferDocument(common::Session& s, int number, bool* ok = nullptr);
// Writes the transfer's PDF into the temporary folder and returns its path; empty after
// "ERROR: al crear PDF" when it cannot be written.
QString PDF_TRANSFER(common::Session& s, int number);

} // namespace stock
