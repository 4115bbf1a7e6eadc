#pragma once

#include "common/sql/session.h"
#include "production/notices/notices.h"
#include "stock/services/transfers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The receiving side of a transfer: quality control marks the lines that pass and accepts or
// rejects the transfer; the destination enters the accepted quantities and accepts (moving the
// stock) or rejects it; what is not taken goes to a remainder transfer the origin can send again.
// Each step is one unit of work taken only while the transfer is still in the state the step
// expects, so two users acting at once never both succeed and a lost link leaves all or nothing.
// Notices go after the commit.
namespace stock {

inline constexpr char kAcceptPermission[] = "acc_conf_transferencias";
inline constexpr char kQualityPermission[] = "acc_add_ensayos";

// The accepted quantity of a line (0 to the quantity sent), while the transfer waits in "4" for
// the destination. False (after its message) when out of range, refused or no longer in "4".
bool setAcceptedQuantity(common::Session& s, int number, const Item& item, double accepted);
// Whether the warehouse records where its goods lie (after an accepted quantity, the item's
// positions there are asked for).
bool keepsPositions(common::Session& s, int warehouse);

struct ReviewOutcome {
    bool done = false;
    int remainder = 0;                              // the remainder transfer created, if any
    std::optional<production::NoticeResult> notice; // the notice sent after the commit
};

// Quality control (state "5"). marked holds the lines marked "OK".
ReviewOutcome rejectByQuality(common::Session& s, int number, const std::vector<Item>& marked);
ReviewOutcome acceptByQuality(common::Session& s, int number, const std::vector<Item>& marked);

// The destination's rejection (state "4"); refused while any line has an accepted quantity.
ReviewOutcome rejectAtDestination(common::Session& s, int number);

// The destination's acceptance as one unit, without questions: the reusable core. The state
// change comes first; then, under a lock on the origin's balances, every accepted quantity is
// checked against them; each line moves with its pair of movements, its assignments are reduced
// to what was accepted and delivered; a remainder transfer in "7", owned by the transfer's
// author, takes what was not; the log gets its entries and the notes concerned their completion
// check. logText is the acceptance's log entry.
struct AcceptResult {
    enum class Status { Accepted, Stale, Shortage, NothingAccepted, Failed };
    Status status = Status::Failed;
    int remainder = 0;
    // The lines the origin cannot give, as the shortage list shows them.
    QStringList shortage;
};
AcceptResult acceptReceived(common::Session& s, const TransferHeader& header,
                            const QString& logText);
// The same inside the caller's unit of work (for a document that writes its own rows before the
// acceptance): false when the caller must roll back, out.status telling why (Failed: a server
// error). On true the caller still has to commit.
bool acceptInUnit(common::Session& s, const TransferHeader& header, const QString& logText,
                  AcceptResult& out);

// The heading of the shortage list.
QString shortageHeading();

// F8 at the destination (state "4"): the checks, the order-note control on the accepted
// quantities, the reason of a partial acceptance and its confirmation, the unit above, then the
// notices (accepted lines, delivered assignments, the excesses to the supervisor's address).
struct AcceptOutcome {
    bool accepted = false;
    int remainder = 0;
    QStringList shortage;
    std::optional<production::NoticeResult> notice;
    std::optional<production::NoticeResult> assignmentsNotice;
    bool excessMailed = false;
};
AcceptOutcome acceptTransfer(common::Session& s, int number,
                             const std::function<std::optional<Credentials>()>& override = {});

// F6: a transfer rejected by the destination ("7") goes back to editing ("1").
bool backToEditing(common::Session& s, int number);

// F7: a transfer rejected by quality control ("6") is copied into a new transfer in "1" with its
// lines and the assignments they still carry. Returns the new number, 0 when none was made.
int duplicateTransfer(common::Session& s, int number);

// Ctrl+F8 on an accepted transfer ("2"): the acceptance notice and the assignments notice again,
// each after its question.
void resendNotices(common::Session& s, int number);

} // namespace stock
