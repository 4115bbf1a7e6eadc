/*
 * Database test support. It loads settings once from the default path, builds a scratch schema per
 * test program from db/schema/company.sql, and claims a company code for that schema in
 * sistemas.origen_datos, released at exit. DbTest gives each test a session whose connection
 * selects the scratch schema, and runScript runs multi-statement scripts through the MySQL client
 * library. LinkProxy starts a relay script between a connection and the server that can cut, stall
 * or delay the link after a given number of statements.
 */
#include "support/db_fixture.h"

#include "common/sql/statements.h"
#include "startup/services/companies.h"

#include <mysql.h>

#include <QCryptographicHash>
#include <QFile>
#include <cstdlib>
#include <mutex>

namespace testsupport {

const core::Settings& testSettings() {
    // Loaded once on first use; a missing or unreadable settings file stops the whole program.
    static const std::optional<core::Settings> settings = [] {
        QString error;
        auto s = core::Settings::load(core::Settings::defaultPath(), &error);
        if (!s) qFatal("%s (start the test server with scripts/db start)", qPrintable(error));
        return s;
    }();
    return *settings;
}

QString sourceDir() {
    return QStringLiteral(ORVAN_SOURCE_DIR);
}

// Opens its own TCP connection in utf8mb4 with multiple statements enabled, so a whole script goes
// in one query. An empty schema connects with no default database, which lets a script drop and
// create that schema.
bool runScript(const QString& schema, const QString& script, QString* error) {
    const core::Settings& s = testSettings();
    MYSQL* m = mysql_init(nullptr);
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = s.serverLocal.toUtf8(), user = s.dbUser.toUtf8(),
                     pass = s.dbPassword.toUtf8(), db = schema.toUtf8();
    bool ok = mysql_real_connect(m, host.constData(), user.constData(), pass.constData(),
                                 db.isEmpty() ? nullptr : db.constData(), s.port, nullptr,
                                 CLIENT_MULTI_STATEMENTS) != nullptr;
    if (ok) {
        const QByteArray text = script.toUtf8();
        ok = mysql_real_query(m, text.constData(), static_cast<unsigned long>(text.size())) == 0;
        // Drain every result; stop at the first failing statement.
        while (ok) {
            if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
            // mysql_next_result returns 0 while more results follow, -1 when all are read and a
            // positive value on error, so the loop continues only on 0.
            const int next = mysql_next_result(m);
            if (next > 0) ok = false;
            if (next != 0) break;
        }
    }
    // The error text is read before the handle is closed.
    if (!ok && error) *error = QString::fromUtf8(mysql_error(m));
    mysql_close(m);
    return ok;
}

extern const char* const kScratchSchema; // one per test program

QString scratchSchema() {
    static const QString name = QString::fromLatin1(kScratchSchema);
    static std::once_flag once;
    // The schema is dropped, recreated and loaded only once per program, even when several threads
    // ask for it.
    std::call_once(once, [] {
        QFile f(sourceDir() + QStringLiteral("/db/schema/company.sql"));
        if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read db/schema/company.sql");
        const QString ddl = QString::fromUtf8(f.readAll());
        QString error;
        if (!runScript(QString(),
                       QStringLiteral("drop database if exists %1; create database %1").arg(name),
                       &error))
            qFatal("cannot create scratch schema %s: %s", qPrintable(name), qPrintable(error));
        if (!runScript(name, ddl, &error))
            qFatal("cannot load company.sql into %s: %s", qPrintable(name), qPrintable(error));
    });
    return name;
}

namespace {

// The code at a step of the probe sequence of a name: 100 to 998, from its digest.
QString probeCode(const QString& name, int step) {
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).left(4);
    // The first four digest bytes, read big-endian, form the starting point; adding the step and
    // taking modulo 899 gives 100 to 998. A start whose remainder is 898 yields 998 at step 0 and
    // wraps to 100 at step 1.
    const quint32 start = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) |
                          (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return QString::number(100 + (start + quint32(step)) % 899);
}

void releaseScratchCompany() {
    // Deletes the claim only while origen_prodcmp still names this program's schema, so a row
    // another program holds for that code is left alone.
    const ScratchCompany& c = scratchCompany();
    runScript(QString(), QStringLiteral("delete from sistemas.origen_datos where cod_empresa='%1' "
                                        "and origen_prodcmp='%2'")
                             .arg(c.code, c.schema));
}

QString readSource(const QString& relative) {
    QFile f(sourceDir() + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(relative));
    return QString::fromUtf8(f.readAll());
}

} // namespace

const ScratchCompany& scratchCompany() {
    static const ScratchCompany company = [] {
        const QString schema = scratchSchema();
        auto db = sql::connectTo(testSettings(), testSettings().serverLocal);
        if (!db->isOpen()) qFatal("cannot connect: %s", qPrintable(db->errorText()));
        // 899 steps visit each of the 899 codes once.
        for (int step = 0; step < 899; ++step) {
            const QString code = probeCode(schema, step);
            // A code of the program's own directory always means that company.
            if (startup::findCompany(core::Settings(), code)) continue;
            // insert ignore leaves an existing row for the code untouched. The code is followed by
            // ten columns, each set to the schema name.
            sql::Sql claim("insert ignore into sistemas.origen_datos values (");
            claim << sql::text(code);
            for (int i = 0; i < 10; ++i)
                claim << "," << sql::text(schema);
            if (db->run(claim << ")").errorFlag())
                qFatal("cannot claim a company code: %s", qPrintable(db->errorText()));
            // Ours when just inserted, or left by an earlier run of this program.
            sql::Result holder = db->run(
                sql::Sql("select origen_prodcmp from sistemas.origen_datos where cod_empresa=")
                << sql::text(code));
            // The claim is this program's only if the row's origen_prodcmp is this schema;
            // otherwise the next code is tried.
            if (holder.rowCount() == 1 && holder.value(1).trimmed() == schema)
                return ScratchCompany{code, schema, QStringLiteral("Empresa de pruebas ") + code};
        }
        // Reached only when every code is taken by other schemas or by the program's own company
        // directory.
        qFatal("no free company code for %s", qPrintable(schema));
    }();
    // Registered once the company is built, so the release runs before it is destroyed.
    static const bool releasedAtExit = (std::atexit(releaseScratchCompany), true);
    Q_UNUSED(releasedAtExit);
    return company;
}

core::Settings scratchSettings() {
    core::Settings s = testSettings();
    const ScratchCompany& c = scratchCompany();
    // Adds the scratch company to the test settings, so services that search the company list find
    // it.
    s.companies.push_back({c.code, c.schema, c.name});
    return s;
}

// Empties every base table of the scratch schema, then loads three demo files rewritten to that
// schema, all as one script.
void loadDemoRows() {
    const QString schema = scratchSchema();
    auto db = sql::connectTo(testSettings(), testSettings().serverLocal);
    sql::Result tables =
        db->run(sql::Sql("select table_name from information_schema.tables where table_schema=")
                << sql::text(schema) << " and table_type='BASE TABLE'");
    QString script;
    // One delete per table name, until the result ends or fails.
    while (!tables.errorFlag() && !tables.end()) {
        script += QStringLiteral("delete from `%1`;\n").arg(tables.value(1).trimmed());
        tables.skip();
    }
    // The demo files name every table with the demo schema.
    for (const char* file :
         {"db/demo/20_test_company.sql", "db/demo/40_users.sql", "db/demo/50_inputs.sql"})
        script += readSource(QString::fromLatin1(file))
                      .replace(QStringLiteral("INSERT INTO test."),
                               QStringLiteral("INSERT INTO `%1`.").arg(schema));
    QString error;
    if (!runScript(schema, script, &error))
        qFatal("cannot load the demo rows into %s: %s", qPrintable(schema), qPrintable(error));
}

void DbTest::SetUp() {
    session = std::make_unique<common::Session>(testSettings(), ui, clock);
    session->setConnection(newConnection());
    // A connection that did not open stops SetUp here, before the test body runs.
    ASSERT_TRUE(db().isOpen()) << db().peekErrorText().toStdString();
}

std::unique_ptr<sql::Connection> DbTest::newConnection() {
    auto c = sql::connectTo(testSettings(), testSettings().serverLocal);
    // The scratch schema is selected only on an open connection; callers check isOpen themselves.
    if (c->isOpen()) c->selectSchema(scratchSchema());
    return c;
}

void DbTest::exec(const sql::Sql& statement) {
    sql::Result r = db().run(statement);
    // On failure the statement text and the server's error are printed together.
    ASSERT_FALSE(r.errorFlag()) << statement.str().toStdString() << ": "
                                << r.errorText().toStdString();
}

} // namespace testsupport

#include <QProcess>
#include <QTcpServer>

namespace testsupport {

struct LinkProxy::Process {
    QProcess process;
};

// Cuts after cutAfter statements with no stall and adds rttMs of delay.
LinkProxy::LinkProxy(int cutAfter, int rttMs) : LinkProxy(Options{cutAfter, -1, {}, rttMs}) {}

LinkProxy::LinkProxy(const Options& options) : m_process(std::make_unique<Process>()) {
    {
        // Binding port 0 lets the system pick a free port. The probe closes at the end of this
        // block, so the relay can listen on that port.
        QTcpServer probe; // a free port
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    const core::Settings& s = testSettings();
    QStringList args{sourceDir() + QStringLiteral("/tests/support/link_proxy.py"),
                     QStringLiteral("--listen"), QString::number(m_port), QStringLiteral("--to"),
                     s.serverLocal + QLatin1Char(':') + QString::number(s.port)};
    // The relay counts every query, the ones sent while opening a connection too.
    if (options.cutAfter >= 0)
        args << QStringLiteral("--cut-after")
             << QString::number(options.cutAfter + sql::kStatementsAtOpen);
    if (options.stallAfter >= 0)
        args << QStringLiteral("--stall-after")
             << QString::number(options.stallAfter + sql::kStatementsAtOpen);
    if (!options.stallOn.isEmpty()) args << QStringLiteral("--stall-on") << options.stallOn;
    if (options.rttMs > 0) args << QStringLiteral("--rtt-ms") << QString::number(options.rttMs);
    m_process->process.start(QStringLiteral("python3"), args);
    // The relay's first output is taken as the sign that it is listening; none within 10 seconds
    // stops the program.
    if (!m_process->process.waitForReadyRead(10000))
        qFatal("link proxy did not start: %s",
               m_process->process.readAllStandardError().constData());
}

LinkProxy::~LinkProxy() {
    // The relay is killed and awaited for up to 5 seconds so it does not outlive the test.
    m_process->process.kill();
    m_process->process.waitForFinished(5000);
}

core::Settings LinkProxy::settings() const {
    core::Settings s = testSettings();
    // Points at the relay on the loopback address, so connections made from these settings pass
    // through it.
    s.serverLocal = QStringLiteral("127.0.0.1");
    s.port = m_port;
    return s;
}

std::unique_ptr<sql::Connection> LinkProxy::connect() const {
    const core::Settings s = settings();
    auto c = sql::connectTo(s, s.serverLocal);
    if (c->isOpen()) c->selectSchema(scratchSchema());
    return c;
}

} // namespace testsupport
