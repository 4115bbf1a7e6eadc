#include "common/sql/statements.h"
#include "common/sql/transaction.h"
#include "support/db_fixture.h"

#include <QElapsedTimer>
#include <QThread>

using namespace sql;
using testsupport::LinkProxy;

namespace {

// A session whose link freezes: the relay swallows a statement and everything after it, answers
// nothing and keeps the server's socket open, as a dead remote link does.
class FrozenLink : public testsupport::DbTest {
protected:
    static constexpr unsigned kTimeout = 2; // seconds
    // A statement on the frozen link fails after the timeout, and no later than the timeout and
    // what ending the frozen server session on the side takes.
    static constexpr qint64 kAtLeastMs = qint64(kTimeout) * 900;
    static constexpr qint64 kAtMostMs = qint64(kTimeout) * 1000 + 3000;

    void SetUp() override {
        DbTest::SetUp();
        exec("create table if not exists t_link (id int primary key, v int not null) "
             "engine=InnoDB");
        exec("delete from t_link");
        exec("insert into t_link values (1, 10)");
    }

    // A session of its own through the relay, with a short link timeout.
    std::unique_ptr<common::Session> sessionThrough(const LinkProxy& link) {
        core::Settings s = link.settings();
        s.linkTimeout = kTimeout;
        auto frozen = std::make_unique<common::Session>(s, ui, clock);
        EXPECT_TRUE(RECONECTAR(*frozen, s.serverLocal, testsupport::scratchSchema(), false));
        return frozen;
    }

    qint64 number(const Sql& statement) { return db().run(statement).value(1).toInt(); }
};

TEST_F(FrozenLink, ASearchFailsWithinTheTimeoutAndTheSessionRecoversByReconnecting) {
    LinkProxy link(LinkProxy::Options{.stallAfter = 1});
    auto frozen = sessionThrough(link);
    EXPECT_EQ(SQL_SELECTSTRCSV(*frozen, "select 1"), QStringLiteral("1"));

    QElapsedTimer clockOnTheWall;
    clockOnTheWall.start();
    const std::vector<ValueRow> rows = SQL_SELECTARR(*frozen, "select id, v from t_link");
    const qint64 waited = clockOnTheWall.elapsed();
    EXPECT_TRUE(rows.empty());
    EXPECT_GE(waited, kAtLeastMs);
    EXPECT_LT(waited, kAtMostMs);
    // The usual failure path: the connection's error text, then the statement.
    const QStringList shown = ui.texts(QStringLiteral("infoBox"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Lost connection"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("select id, v from t_link"));

    // Later statements fail at once, until the user reconnects.
    for (const Sql& statement : {Sql("select 2"), Sql("update t_link set v=11 where id=1")}) {
        clockOnTheWall.restart();
        Result r = frozen->db().run(statement);
        EXPECT_LT(clockOnTheWall.elapsed(), 1000) << statement.str().toStdString();
        EXPECT_TRUE(r.errorFlag());
        EXPECT_TRUE(r.errorText().contains(QStringLiteral("gone away")));
    }
    ui.clear();
    EXPECT_TRUE(RECONECTAR(*frozen, frozen->settings().serverLocal, testsupport::scratchSchema()));
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), QStringList{QStringLiteral("reconexión OK")});
    EXPECT_EQ(SQL_SELECTSTRCSV(*frozen, "select v from t_link where id=1"), QStringLiteral("10"));
}

TEST_F(FrozenLink, ASaveThatFreezesLeavesNoLocksAndNoChange) {
    // Statements of the save: begin, update, insert (frozen).
    LinkProxy link(LinkProxy::Options{.stallAfter = 2});
    auto frozen = sessionThrough(link);
    Connection& save = frozen->db();
    const quint64 thread = save.threadId();
    ASSERT_NE(thread, 0U);
    QElapsedTimer clockOnTheWall;
    {
        Transaction tx(save);
        ASSERT_TRUE(tx.ok());
        ASSERT_FALSE(save.run("update t_link set v=20 where id=1").errorFlag());
        clockOnTheWall.start();
        Result r = save.run("insert into t_link values (2, 5)");
        EXPECT_LT(clockOnTheWall.elapsed(), kAtMostMs);
        EXPECT_TRUE(r.errorFlag());
        EXPECT_TRUE(save.errorText().contains(QStringLiteral("Lost connection")));
        EXPECT_FALSE(tx.commit());
    }
    // The relay still holds the server's socket open, yet the frozen session is gone (a killed
    // session ends as soon as its thread sees the kill, which on a busy server takes a moment)
    // and the row it locked can be written by another user.
    auto sessionsLeft = [&] {
        return number(Sql("select count(*) from information_schema.processlist where id=")
                      << thread);
    };
    QElapsedTimer waited;
    waited.start();
    while (sessionsLeft() > 0 && waited.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(sessionsLeft(), 0);
    exec("set session innodb_lock_wait_timeout=3");
    exec("update t_link set v=v+1 where id=1");
    EXPECT_EQ(number("select v from t_link where id=1"), 11);
    EXPECT_EQ(number("select count(*) from t_link"), 1);
}

} // namespace
