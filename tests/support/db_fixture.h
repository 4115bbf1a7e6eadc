#pragma once

#include "common/core/clock.h"
#include "common/core/settings.h"
#include "common/sql/session.h"
#include "common/sql/sql.h"
#include "support/qt_print.h"
#include "support/recording_ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// Settings of the test server (ORVAN_CONFIG, written by scripts/db). Fails the test when absent.
const core::Settings& testSettings();
QString sourceDir();

// Runs a script of several statements in the given schema on a private connection.
bool runScript(const QString& schema, const QString& script, QString* error = nullptr);

// The scratch schema of this test program: made afresh from db/schema/company.sql on first use.
QString scratchSchema();

// The company this test program's scratch schema stands for. Its three-digit code comes from the
// scratch name; on first use it is claimed in sistemas.origen_datos (every shared table in the
// scratch schema), the next free code when another program holds it, and it is given back when
// the program ends.
struct ScratchCompany {
    QString code;
    QString schema;
    QString name;
};
const ScratchCompany& scratchCompany();
// The test server's settings with the scratch company listed among the installation's companies.
core::Settings scratchSettings();

// Empties every table of the scratch schema and loads the demo company's rows from db/demo into
// it (parameters, permissions, the demo logins, warehouses, inputs ...), so that it can stand in
// for the demo company without writing the demo schema.
void loadDemoRows();

// A session on the test server (scratch schema selected) with a recording UI and a manual clock.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;

    sql::Connection& db() { return session->db(); }
    // Runs a statement that must succeed.
    void exec(const sql::Sql& statement);
    // A new connection of its own on the scratch schema.
    std::unique_ptr<sql::Connection> newConnection();

    core::ManualClock clock;
    RecordingUi ui;
    std::unique_ptr<common::Session> session;
};

} // namespace testsupport

namespace testsupport {

// A relay in front of the test server (tests/support/link_proxy.py) that can cut the link
// before a chosen statement, freeze it, or slow it down. Statements are counted on each
// connection as the program runs them (Connection::run), after the ones opening it sends.
class LinkProxy {
public:
    struct Options {
        int cutAfter = -1;   // the link dies before statement cutAfter + 1; < 0: never
        int stallAfter = -1; // the link freezes at statement stallAfter + 1; < 0: never
        QString stallOn;     // the link freezes at the first statement with this text in it
        int rttMs = 0;
    };
    explicit LinkProxy(int cutAfter = -1, int rttMs = 0);
    explicit LinkProxy(const Options& options);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;
    unsigned port() const { return m_port; }
    // The test server's settings with the relay as the local server.
    core::Settings settings() const;
    // A connection through the relay on the scratch schema, with the timeouts of settings().
    std::unique_ptr<sql::Connection> connect() const;

private:
    struct Process;
    std::unique_ptr<Process> m_process;
    unsigned m_port = 0;
};

} // namespace testsupport
