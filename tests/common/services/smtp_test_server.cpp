/*
 * Runs the Python SMTP script as a child process, learns its port from the first stdout line, and
 * reads the messages it stores as JSON files. start must succeed before port() or the folder paths
 * mean anything. takeMessages consumes the files it reads, and the destructor stops the process by
 * closing its input.
 */
#include "smtp_test_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace testsupport {

bool SmtpTestServer::start(const QString& user, const QString& password, QString* error) {
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    m_process.setProgram(QStringLiteral(ORVAN_SYSTEM_PYTHON));
    m_process.setArguments({QStringLiteral(ORVAN_SMTP_SERVER_SCRIPT), QStringLiteral("--dir"),
                            m_dir.path(), QStringLiteral("--user"), user,
                            QStringLiteral("--password"), password});
    // stderr goes straight to the test's own stderr, so stdout carries only the PORT line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot run ") + m_process.program();
        return false;
    }
    // It prints "PORT <n>" once it listens; making the certificates comes first.
    while (!m_process.canReadLine()) {
        // Loops because a read may deliver only part of a line; each wait allows 30 s, since the
        // certificates are made before the server listens.
        if (!m_process.waitForReadyRead(30000)) {
            *error = QStringLiteral("the SMTP test server did not start");
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        *error = QStringLiteral("unexpected start line: ") + QString::fromUtf8(line);
        stop();
        return false;
    }
    // For "PORT 2525", mid(5) is "2525"; unparsable text gives 0, which makes start return false.
    m_port = line.mid(5).toUInt();
    return m_port != 0;
}

void SmtpTestServer::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel(); // the server ends when its input closes
    // Five seconds to exit on its own, then a kill.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::vector<QJsonObject> SmtpTestServer::takeMessages() {
    std::vector<QJsonObject> out;
    QDir folder(m_dir.filePath(QStringLiteral("mail")));
    // Files are taken in name order. Every listed file is removed, even one that could not be
    // opened, and invalid JSON yields an empty object.
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(folder.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.push_back(QJsonDocument::fromJson(f.readAll()).object());
        f.remove();
    }
    return out;
}

QString headerValue(const QJsonObject& message, const QString& name, bool raw) {
    const QJsonArray headers =
        message.value(raw ? QStringLiteral("raw_headers") : QStringLiteral("headers")).toArray();
    for (const QJsonValue& h : headers) {
        const QJsonArray pair = h.toArray();
        // Case-insensitive match; the first matching pair wins.
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

QStringList headerNames(const QJsonObject& message) {
    QStringList out;
    for (const QJsonValue& h : message.value(QStringLiteral("headers")).toArray())
        out << h.toArray().at(0).toString();
    return out;
}

} // namespace testsupport
