/*
 * Helpers shared by the bench programs. A bench loads the settings, builds a fresh schema over a
 * direct connection with freshSchema and run, starts a SlowLink, and opens its measured session
 * through SlowLink::connect, which goes through a local proxy process instead of straight to the
 * server. roundTrip reads the delay from the command line, QuietUi stands in for the user, and
 * serverCpuMs reads the server process's processor time from /proc.
 */
#include "support/bench_support.h"

#include <QFile>
#include <QTcpServer>
#include <cstdio>
#include <unistd.h>

namespace benchsupport {

// Every kind of message that QuietUi forwards ends up here, one line each on stderr.
void QuietUi::msgBox(const QString& m) {
    std::fprintf(stderr, "%s\n", qPrintable(m));
}

std::optional<core::Settings> loadSettings() {
    QString error;
    // On failure the error is printed and the empty optional is returned as it is, so callers only
    // test it.
    auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) std::fprintf(stderr, "%s\n", qPrintable(error));
    return settings;
}

SlowLink::SlowLink(const core::Settings& settings, int rttMs) : m_settings(settings) {
    {
        // Listening on port 0 lets the system choose a free port; the probe closes at the end of
        // the block so the proxy can listen on that port.
        QTcpServer probe; // a free port
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    // The proxy listens on m_port, forwards to serverLocal at the configured port, and adds rttMs
    // of round trip.
    m_process.start(QStringLiteral("python3"),
                    {QStringLiteral(ORVAN_SOURCE_DIR "/tests/support/link_proxy.py"),
                     QStringLiteral("--listen"), QString::number(m_port), QStringLiteral("--to"),
                     settings.serverLocal + QLatin1Char(':') + QString::number(settings.port),
                     QStringLiteral("--rtt-ms"), QString::number(rttMs)});
    // The proxy counts as started once it writes any output within 10 seconds; ok() reports this
    // and the benches stop with 1 when it is false.
    m_ok = m_process.waitForReadyRead(10000);
    if (!m_ok) std::fprintf(stderr, "the slow link did not start\n");
}

SlowLink::~SlowLink() {
    // The proxy is killed and then waited for, so it has exited before the object is gone.
    m_process.kill();
    m_process.waitForFinished();
}

std::unique_ptr<sql::Connection> SlowLink::connect(const QString& schema) const {
    auto db = std::make_unique<sql::Connection>();
    if (!db->open(QStringLiteral("127.0.0.1"), m_settings.dbUser, m_settings.dbPassword, m_port,
                  sql::LinkTimeouts{m_settings.connectTimeout, m_settings.linkTimeout}) ||
        !db->selectSchema(schema))
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db->peekErrorText()));
    return db;
}

bool run(sql::Connection& db, const sql::Sql& statement) {
    sql::Result r = db.run(statement);
    if (r.errorFlag())
        std::fprintf(stderr, "%s: %s\n", qPrintable(statement.str()), qPrintable(r.errorText()));
    return !r.errorFlag();
}

bool freshSchema(sql::Connection& db, const QString& schema,
                 std::initializer_list<const char*> demoTables) {
    // Drop, create and select run in that order, and the first failure stops the rest.
    if (!run(db, sql::Sql("drop database if exists ") << sql::ident(schema)) ||
        !run(db, sql::Sql("create database ") << sql::ident(schema)) || !db.selectSchema(schema))
        return false;
    for (const char* t : demoTables) {
        const QString table = QString::fromLatin1(t);
        // "create table ... like test.<name>" copies each table's structure from the test schema
        // without its rows.
        if (!run(db, sql::Sql("create table ")
                         << sql::ident(table) << " like test." << sql::ident(table)))
            return false;
    }
    return true;
}

int roundTrip(int argc, char** argv) {
    // A first argument that is not a number gives 0 from toInt, so "abc" means a 0 ms round trip,
    // not the default.
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
}

qint64 serverCpuMs() {
    QFile pidFile(qEnvironmentVariable("ORVAN_DB_DIR") + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pid = pidFile.readAll().trimmed();
    QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    // The fields after the command's closing bracket: user and system time are the 12th and 13th.
    const QByteArray line = stat.readAll();
    // The command name may contain spaces or ')', so splitting starts two characters past the last
    // ')', at the state field. Counted from there, indexes 11 and 12 are user and system time in
    // clock ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    // Ticks become milliseconds through the ticks per second: at 100 ticks a second, 250 ticks
    // give 2500 ms.
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

} // namespace benchsupport
