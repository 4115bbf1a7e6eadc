#pragma once

#include "common/core/settings.h"
#include "common/core/ui_port.h"
#include "common/sql/connection.h"

#include <QProcess>
#include <initializer_list>
#include <memory>
#include <optional>

namespace benchsupport {

// A UI port that prints messages to stderr and answers every question with yes.
class QuietUi : public core::Ui {
public:
    void msgBox(const QString& m) override;
    void alert(const QString& m) override { msgBox(m); }
    bool confirm(const QString&, bool) override { return true; }
    void infoBox(const QString& m) override { msgBox(m); }
    void stopBox(const QString& m) override { msgBox(m); }
    bool yesNo(const QString&) override { return true; }
    void msgInfo2(const QString& m, const QString&, int) override { msgBox(m); }
    void textViewer(const QString& m) override { msgBox(m); }
    void textWindow(const QString&, const QString&) override {}
    void progressOpen(const QString&, const QString&) override {}
    void progressClose() override {}
    QString textPrompt(const QString&, const QString&, int) override { return QString(); }
    QString inputMemo(const QString&, const QString&, int) override { return QString(); }
};

// The settings of the private server, or nothing after a message.
std::optional<core::Settings> loadSettings();

// A link with the given round trip in front of the server (tests/support/link_proxy.py).
class SlowLink {
public:
    SlowLink(const core::Settings& settings, int rttMs);
    ~SlowLink();
    bool ok() const { return m_ok; }
    unsigned port() const { return m_port; }
    // A connection through the link on the schema.
    std::unique_ptr<sql::Connection> connect(const QString& schema) const;

private:
    const core::Settings& m_settings;
    QProcess m_process;
    unsigned m_port = 0;
    bool m_ok = false;
};

// Runs a statement; false after printing its error.
bool run(sql::Connection& db, const sql::Sql& statement);

// Makes the schema afresh with empty copies of the demo company's tables and leaves the
// connection on it; false after printing the error.
bool freshSchema(sql::Connection& db, const QString& schema,
                 std::initializer_list<const char*> demoTables);

// The round trip asked on the command line (first argument), 20 ms by default.
int roundTrip(int argc, char** argv);

// The processor time the private server has used so far, in ms (its process named by the pid
// file in ORVAN_DB_DIR); -1 when it cannot be read. The difference over an operation is the
// server's own work, which a busy machine stretches less than the time on the clock.
qint64 serverCpuMs();

} // namespace benchsupport
