#pragma once

#include "common/sql/session.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// The mail notices of production and stock events. A notice goes to the active users who
// subscribe to its kind (a flag column of usuarios) and have not opted out of notices, never to the
// user who causes it. The composers take what the calling screen already holds (the note or the
// transfer with its items and their names) and read nothing per item.
//
// A notice is never sent inside a transaction of the caller: callers commit first, then notify, so
// a mail that fails never undoes what was saved, and a slow mail server never holds locks.
namespace production {

// What came of a notice.
class NoticeResult {
public:
    enum State {
        Sent,          // the mail server took it
        NothingToSend, // there was nothing to announce (counts as done)
        NoRecipients,  // nobody subscribes: nothing sent, and the mail server is not to blame
        Failed,        // the recipients could not be read, mail is switched off, or the sending
                       // failed (the reason was shown)
    };
    constexpr NoticeResult(State state) : m_state(state) {} // NOLINT(google-explicit-constructor)
    // True when the notice was sent, or there was nothing to send.
    bool done() const { return m_state == Sent || m_state == NothingToSend; }
    explicit operator bool() const { return done(); }
    bool noRecipients() const { return m_state == NoRecipients; }
    bool failed() const { return m_state == Failed; }
    State state() const { return m_state; }
    friend bool operator==(NoticeResult, NoticeResult) = default;

private:
    State m_state;
};

struct Recipient {
    QString name;
    QString address; // trimmed
};

// BUSCAMAIL: the subscribers of any of one to three flags. A flag that is not a permission name
// is refused (a message, and nothing); a failed statement shows the access layer's error. Both
// give nothing, which the composers report as Failed.
std::optional<std::vector<Recipient>> BUSCAMAIL(common::Session& s, const QStringList& flags);
// BUSCAMAILBOD: the users whose flag (a list of warehouse numbers separated by commas) holds the
// warehouse: "3,12" holds 3 and 12, never 1 or 2.
std::optional<std::vector<Recipient>> BUSCAMAILBOD(common::Session& s, const QString& flag,
                                                   int warehouse);

// OBSERVACIONES: free observations asked through the UI's text prompt, as the HTML block a notice
// carries (escaped, line ends as "<br>"); empty when the user typed nothing or left without
// keeping the text. With title, the block has its "Observaciones" heading row.
QString OBSERVACIONES(common::Session& s, bool title = true);

// MSGROBOT: the standard footer naming the user who caused the notice.
QString MSGROBOT(const QString& login);

// HISTORIALPEDIDO: appends an entry (server date and time, login, title, body) to the history of
// an order note in one statement. The body's apostrophes, double quotes and double slashes become
// blanks in the stored entry.
bool HISTORIALPEDIDO(common::Session& s, int note, const QString& title, const QString& body);
// Several entries appended in the same one statement, in the order given.
struct HistoryEntry {
    QString title;
    QString body;
};
bool HISTORIALPEDIDO(common::Session& s, int note, const std::vector<HistoryEntry>& entries);

// An order note as its screen holds it.
struct NoteItem {
    QString code;
    QString formula;
    QString description;
    double requested = 0; // solicitado
    double delivered = 0; // ent_produc
    QDate salesDate;      // f_ventas
    QDate productionDate; // f_produc: the date production committed to
    QString state;        // c_estado
};
struct OrderNote {
    int number = 0;
    QString customerName;
    QString priorityName;
    std::vector<NoteItem> items;
    int current = 0; // the item a notice about one item is about
};

// Order-note notices: each asks for observations, sends to its subscribers, and appends its body
// to the note's history whether or not a mail went out.
NoticeResult MAILPEDIDO(common::Session& s, const OrderNote& note);
NoticeResult MAILFECHAS(common::Session& s, const OrderNote& note);
NoticeResult MAILFORMULAS(common::Session& s, const OrderNote& note);
NoticeResult MAILCAMBIOS(common::Session& s, const OrderNote& note);
// who: "ventas" or "producción".
NoticeResult MAILCUMPLIDO(common::Session& s, const OrderNote& note,
                          const QString& who = QStringLiteral("se"));
// Renegotiation of the current item's date, to the holders of the flag given.
NoticeResult MAILRENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                        const QDate& date);
// The same for several items of one note, given as (item index, date): a mail for each, with the
// sender's name, the recipients and the history entries read and written once for all.
std::vector<NoticeResult> MAILRENEGO(common::Session& s, const OrderNote& note,
                                     const QString& flag,
                                     const std::vector<std::pair<int, QDate>>& items);
NoticeResult MAILACEPTARENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                              const QDate& date);
NoticeResult MAILANULARENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                             const QDate& date);
NoticeResult MAILMENSAJERENEGO(common::Session& s, const OrderNote& note, const QString& flag,
                               const QDate& date);
NoticeResult MAILMENSAJEPEDIDO(common::Session& s, const OrderNote& note, const QString& flag,
                               const QString& otherFlag);

// A new production order. elements is the element table as HTML, built by the caller from what it
// shows (its texts escaped).
struct ProductionOrderNotice {
    int number = 0;
    QString code;
    QString formula;
    QString productName;
    QString formulaName;
    double quantity = 0;
    QString unit;
    QString elements;
    QString procedure; // plain text
};
NoticeResult MAILORDENPRODUC(common::Session& s, const ProductionOrderNotice& order);

// A new product, or a new alternative formula of a product.
NoticeResult MAILNUEVOPRODUCTO(common::Session& s, const QString& code, const QString& formula,
                               const QString& description, const QString& detail);
NoticeResult MAILNUEVAFORMULA(common::Session& s, const QString& code, const QString& formula,
                              const QString& description, const QString& detail);

// A transfer as its screen holds it.
struct TransferItem {
    QString type; // "P" product, "I" input
    QString code;
    QString formula;
    QString description;
    double quantity = 0;
    bool conforming = false;
    double received = 0;
};
struct TransferNotice {
    int number = 0;
    int origin = 0;
    int destination = 0;
    QString originName;
    QString destinationName;
    std::vector<TransferItem> items;
};

// Goods assigned to order notes that entered a warehouse with a transfer: sent only when there are
// delivered assignments (NothingToSend otherwise).
NoticeResult MAILASIGNACIONES(common::Session& s, int transfer, int warehouse);
// A confirmed transfer, as plain text.
NoticeResult MAILTRANSFER(common::Session& s, const TransferNotice& transfer);
// A transfer that waits for the destination's confirmation, to the destination's subscribers.
NoticeResult MAIL2TRANSFER(common::Session& s, const TransferNotice& transfer);
// A transfer rejected by the destination or by quality control, to the origin's subscribers; the
// reason is plain text.
NoticeResult MAILRECHAZOTRANSFER(common::Session& s, const TransferNotice& transfer,
                                 bool byQuality, const QString& reason);

} // namespace production
