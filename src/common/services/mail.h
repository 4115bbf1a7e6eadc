#pragma once

#include "common/sql/session.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace common {

// One recipient of a list: an address, with a display name when the caller has one.
struct MailAddress {
    QString name;
    QString address;

    MailAddress(QString addr) : address(std::move(addr)) {} // NOLINT: a bare address is fine
    MailAddress(QString displayName, QString addr)
        : name(std::move(displayName)), address(std::move(addr)) {}
};

// The recipients of a mail: one address as text, or a list of addresses and name-address pairs.
class MailRecipients {
public:
    MailRecipients(QString single) : m_single(std::move(single)), m_isList(false) {} // NOLINT
    MailRecipients(std::vector<MailAddress> list) : m_list(std::move(list)) {}       // NOLINT
    MailRecipients(std::initializer_list<MailAddress> list) : m_list(list) {}

    // The recipient text: a single address unchanged; for a list, each address followed by "; ".
    QString text() const;
    // Every address the message goes to, in order: the recipient text split at ";" and ",".
    QStringList addresses() const;

private:
    QString m_single;
    std::vector<MailAddress> m_list;
    bool m_isList = true;
};

// What a sending may change; the defaults are those of the notices.
struct MailOptions {
    // Empty: the installation's sender name, else "Sistemas " + the company name.
    QString senderName;
    // Empty: the installation's sender account (address and password from the settings).
    QString senderAddress;
    QString senderPassword;
    // Accepted so callers can pass what they have; the message names the addresses only.
    QStringList recipientNames;
    // Show the failure box when the message could not be handed over.
    bool reportFailure = false;
    // Also send the body as the HTML part.
    bool htmlBody = false;
    // A file to attach; empty for none.
    QString attachment;
    // Send even when mail is switched off for the company.
    bool force = false;
    // Show the progress window while sending.
    bool progressWindow = false;
};

// Submits a mail through the installation's SMTP service (implicit TLS, authenticated, server
// certificate verified). The company's mail switches are read at every sending: mail switched off
// (unless forced) gives a one-second notice and false; the log copy goes as blind copy. True only
// when the server accepted the message.
bool ENVIARMAIL(Session& session, const MailRecipients& recipients, const QString& subject,
                const QString& body, const MailOptions& options = {});

} // namespace common
