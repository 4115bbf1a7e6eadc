#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace testsupport {

// The SMTP server of tests/services/smtp_server.py, on loopback with implicit TLS and AUTH for one
// account. It makes its own certificates in a temporary folder and keeps every message it accepts.
class SmtpTestServer {
public:
    ~SmtpTestServer() { stop(); }

    // Starts it and waits until it listens; on failure error says why.
    bool start(const QString& user, const QString& password, QString* error);
    void stop();

    unsigned port() const { return m_port; }
    // The CA that signed the server's certificate, and one that has nothing to do with it.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString otherCaFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }

    // The messages received since the last call, oldest first, as the server summarised them:
    // login, mail_from, rcpt_tos, from_name, from_address, raw_headers and headers ([name, value]
    // pairs), content_type, parts (content_type, charset, filename, text or base64).
    std::vector<QJsonObject> takeMessages();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    unsigned m_port = 0;
};

// The first value of a header in a received message ("" when absent); raw gives it as sent.
QString headerValue(const QJsonObject& message, const QString& name, bool raw = false);
// Names of every header of a received message.
QStringList headerNames(const QJsonObject& message);

} // namespace testsupport
