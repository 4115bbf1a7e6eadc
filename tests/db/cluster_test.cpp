// The program's units of work on the three-node cluster of scripts/db: every node takes writes,
// conflicts between nodes are retried like deadlocks, and the nodes end up with the same rows.

#include "common/sql/statements.h"
#include "production/services/vouchers.h"
#include "products/services/inputs.h"
#include "stock/ledger/ledger.h"
#include "support/db_fixture.h"
#include "support/orvan_run.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <csignal>
#include <set>
#include <thread>

using namespace stock;
using sql::Sql;

namespace {

// The cluster's settings file (scripts/db cluster start writes it): node 1 is the "local"
// server the fixture uses; remote1 and remote2 are nodes 2 and 3.
const bool kOnTheCluster = [] {
    const QString dir = qEnvironmentVariableIsSet("ORVAN_DB_DIR")
                            ? qEnvironmentVariable("ORVAN_DB_DIR")
                            : QDir::homePath() + QStringLiteral("/.local/share/orvan-db");
    qputenv("ORVAN_CONFIG", (dir + QStringLiteral("/cluster/orvan.ini")).toUtf8());
    return true;
}();

QString nodeHost(int node) {
    return QStringLiteral("127.0.0.%1").arg(node);
}

class Cluster : public testsupport::DbTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOnTheCluster);
        DbTest::SetUp();
        // A node that has just joined again may still be applying what it missed: every test
        // starts on a settled cluster (each node synced, with nothing queued to apply).
        for (int node = 1; node <= 3; ++node) {
            auto c = sql::connectTo(testsupport::testSettings(), nodeHost(node));
            ASSERT_TRUE(c->isOpen()) << "node " << node << " is not running";
            QString state;
            for (int wait = 0; wait < 600; ++wait) {
                state = c->run("select group_concat(variable_value order by variable_name) from "
                               "information_schema.global_status where variable_name in "
                               "('wsrep_local_recv_queue','wsrep_local_state_comment',"
                               "'wsrep_ready')")
                            .value(1)
                            .toString();
                if (state == QLatin1String("0,Synced,ON")) break;
                QThread::msleep(100);
            }
            ASSERT_EQ(state, QStringLiteral("0,Synced,ON")) << "node " << node;
        }
        exec("delete from stock_bodegas");
        exec("delete from mov_stock");
        session->user.codUsuario = QStringLiteral("demo");
    }

    // A session of its own on the scratch schema through one node. Reads on it wait until the
    // node has applied everything the cluster committed before them.
    std::unique_ptr<common::Session> nodeSession(int node, testsupport::RecordingUi& nodeUi,
                                                 core::ManualClock& nodeClock) {
        auto s = std::make_unique<common::Session>(testsupport::testSettings(), nodeUi, nodeClock);
        auto c = sql::connectTo(testsupport::testSettings(), nodeHost(node));
        if (c->isOpen()) {
            c->selectSchema(testsupport::scratchSchema());
            c->run("set session wsrep_sync_wait=1");
        }
        s->setConnection(std::move(c));
        s->user.codUsuario = QStringLiteral("user%1").arg(node);
        s->user.codEmpresa = testsupport::scratchCompany().code;
        return s;
    }

    // What one node holds of the ledger: every balance, and the differences the check finds.
    struct NodeView {
        QString balances;
        int differences = -1;
        qint64 movements = -1;
    };
    NodeView viewOf(int node) {
        testsupport::RecordingUi nodeUi;
        core::ManualClock nodeClock;
        auto s = nodeSession(node, nodeUi, nodeClock);
        NodeView v;
        if (!s->db().isOpen()) return v;
        sql::Result r = s->db().run(
            "select group_concat(concat_ws(':',numero_bod,tipo_prd,codi_prod,codi_form,stock) "
            "order by numero_bod,tipo_prd,codi_prod,codi_form separator ' ') from stock_bodegas");
        v.balances = r.value(1).toString();
        v.movements = s->db().run("select count(*) from mov_stock").value(1).toInt();
        bool ok = false;
        const auto diffs = checkLedger(*s, &ok);
        v.differences = ok ? static_cast<int>(diffs.size()) : -1;
        return v;
    }

    static StockChange change(const QString& code, double quantity, qint64 doc) {
        StockChange c;
        c.warehouse = 9;
        c.item = Item::input(code);
        c.quantity = quantity;
        c.docType = QStringLiteral("B");
        c.docNumber = doc;
        c.docDate = QDate(2026, 12, 1);
        return c;
    }

    // users writers, each through node 1 + (writer % nodes.size()) of nodes, each adding
    // changes signed quantities to one item; returns the failures.
    int write(const std::vector<int>& nodes, int users, int changes, const QString& code,
              const std::function<void()>& midway = {}) {
        std::atomic<int> failures{0}, done{0};
        std::vector<std::thread> threads;
        for (int u = 0; u < users; ++u) {
            threads.emplace_back([&, u] {
                testsupport::RecordingUi userUi;
                core::ManualClock userClock;
                auto user =
                    nodeSession(nodes[static_cast<size_t>(u) % nodes.size()], userUi, userClock);
                for (int i = 0; i < changes; ++i) {
                    if (!recordStockChanges(*user, {change(code, quantity(i), u * 1000 + i)}))
                        ++failures;
                    ++done;
                }
            });
        }
        if (midway) {
            while (done < users * changes / 3)
                QThread::msleep(20);
            midway();
        }
        for (auto& t : threads)
            t.join();
        return failures;
    }
    static double quantity(int i) { return (i % 3 == 0 ? -1 : 1) * (0.25 + (i % 7)); }
    static double total(int users, int changes) {
        double sum = 0;
        for (int i = 0; i < changes; ++i)
            sum += quantity(i);
        return sum * users;
    }

    static QString clusterScript() {
        return testsupport::sourceDir() + QStringLiteral("/scripts/db");
    }
};

// Eight users on the three nodes add 500 signed quantities each to one item at once: the
// conflicts between nodes are retried, and every node ends with the exact sum.
TEST_F(Cluster, SimultaneousChangesOnEveryNodeAddUp) {
    constexpr int kUsers = 8, kChanges = 500;
    EXPECT_EQ(write({1, 2, 3}, kUsers, kChanges, QStringLiteral("CLU000001")), 0);
    const QString expected =
        QStringLiteral("9:I:CLU000001::%1").arg(total(kUsers, kChanges), 0, 'f', 4);
    for (int node = 1; node <= 3; ++node) {
        const NodeView v = viewOf(node);
        EXPECT_EQ(v.balances, expected) << "node " << node;
        EXPECT_EQ(v.movements, kUsers * kChanges) << "node " << node;
        EXPECT_EQ(v.differences, 0) << "node " << node;
    }
}

// A node stopped while users write through the other two: the writes go on, and once the node
// has joined again it holds the same balances as the others.
TEST_F(Cluster, ANodeThatLeavesAndRejoinsCatchesUp) {
    const QString dir = qEnvironmentVariableIsSet("ORVAN_DB_DIR")
                            ? qEnvironmentVariable("ORVAN_DB_DIR")
                            : QDir::homePath() + QStringLiteral("/.local/share/orvan-db");
    QFile pid(dir + QStringLiteral("/cluster/node3/mysqld.pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly)) << "node 3 is not running";
    const pid_t node3 = static_cast<pid_t>(pid.readAll().trimmed().toLongLong());
    ASSERT_GT(node3, 0);

    constexpr int kUsers = 4, kChanges = 150;
    const int failures = write({1, 2}, kUsers, kChanges, QStringLiteral("CLU000002"),
                               [&] { ASSERT_EQ(::kill(node3, SIGTERM), 0); });
    EXPECT_EQ(failures, 0);
    // Writes after the node stopped still go through.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(recordStockChanges(*session, {change(QStringLiteral("CLU000003"), 1, i)}));

    QProcess start;
    start.start(QStringLiteral("bash"),
                {clusterScript(), QStringLiteral("cluster"), QStringLiteral("start")});
    ASSERT_TRUE(start.waitForFinished(300000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();

    const NodeView first = viewOf(1);
    EXPECT_TRUE(first.balances.contains(
        QStringLiteral("CLU000002::%1").arg(total(kUsers, kChanges), 0, 'f', 4)))
        << first.balances.toStdString();
    EXPECT_TRUE(first.balances.contains(QStringLiteral("CLU000003::3.0000")));
    EXPECT_EQ(first.differences, 0);
    for (int node = 2; node <= 3; ++node) {
        const NodeView v = viewOf(node);
        EXPECT_EQ(v.balances, first.balances) << "node " << node;
        EXPECT_EQ(v.movements, first.movements) << "node " << node;
        EXPECT_EQ(v.differences, 0) << "node " << node;
    }
}

// New input codes taken at once on different nodes: every input is saved under a code of its
// own, the later ones moving on to the next free code.
TEST_F(Cluster, NewCodesTakenOnDifferentNodesNeverCollide) {
    testsupport::loadDemoRows(); // subfamily 104 has no inputs yet
    constexpr int kUsers = 6, kInputs = 15;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int u = 0; u < kUsers; ++u) {
        threads.emplace_back([&, u] {
            testsupport::RecordingUi userUi;
            core::ManualClock userClock;
            auto user = nodeSession(1 + u % 3, userUi, userClock);
            const auto lengths = products::codeLengths(*user);
            for (int i = 0; i < kInputs; ++i) {
                products::Input in;
                in.code = products::nextInputCode(*user, QStringLiteral("104"), *lengths);
                in.description = QStringLiteral("Insumo %1-%2").arg(u).arg(i);
                in.unit = QStringLiteral("KG");
                if (in.code.isEmpty() || !products::saveInput(*user, in, std::nullopt, {})) {
                    ++failures;
                    ADD_FAILURE() << "user " << u << " input " << i << ": "
                                  << (userUi.messages.empty()
                                          ? std::string("no message")
                                          : userUi.messages.back().text.toStdString());
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    for (int node = 1; node <= 3; ++node) {
        testsupport::RecordingUi nodeUi;
        core::ManualClock nodeClock;
        auto s = nodeSession(node, nodeUi, nodeClock);
        sql::Result r = s->db().run("select count(*), count(distinct codi_prod), "
                                    "count(distinct desc_prod) from prodcmp where codi_prod "
                                    "like '104%' and codi_prod<>'104000000'");
        EXPECT_EQ(r.value(1).toInt(), kUsers * kInputs) << "node " << node;
        EXPECT_EQ(r.value(2).toInt(), kUsers * kInputs) << "node " << node;
        EXPECT_EQ(r.value(3).toInt(), kUsers * kInputs) << "node " << node;
    }
}

// A user logs in through "Conexión Remota 1" (node 2) and adds an input; node 3 shows it.
TEST_F(Cluster, AnInputAddedThroughNodeTwoIsSeenOnNodeThree) {
    testsupport::loadDemoRows();
    testsupport::RecordingUi nodeUi;
    core::ManualClock nodeClock;
    const auto connectionsOf = [&](int node) {
        return nodeSession(node, nodeUi, nodeClock)
            ->db()
            .run("select variable_value from information_schema.global_status where "
                 "variable_name='Connections'")
            .value(1)
            .toInt();
    };
    const qint64 connectionsBefore = connectionsOf(2) + 1; // this reading's own connection
    const QByteArray logIn = "{Down}{Enter}" + testsupport::scratchCompany().code.toLatin1() +
                             "{Enter}demo{Enter}demo1234{Enter}";
    const testsupport::OrvanRun run = testsupport::runOrvan(
        // The menu starts on the entry of the server choice (3): two Ups reach entry 1.
        logIn + "{Up*2}{Enter}{Ins}{Enter}{Down*4}{Enter}Insumo en nodo dos{Enter}KG{Enter*6}S"
                "{Esc}{Esc}S");
    ASSERT_EQ(run.exitCode, 0) << run.log.right(4000).toStdString() << run.errors.toStdString();
    // The program connected to node 2 (nothing else here talks to it).
    EXPECT_GT(connectionsOf(2), connectionsBefore);
    auto node3 = nodeSession(3, nodeUi, nodeClock);
    sql::Result r = node3->db().run("select desc_prod from prodcmp where codi_prod='104000001'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(1).trimmed(), QStringLiteral("Insumo en nodo dos"));
}

// Vouchers saved at once through two nodes: the counter never hands one number out twice (the
// later of two conflicting commits is refused by the cluster and the save runs again).
TEST_F(Cluster, VoucherNumbersTakenOnTwoNodesAtOnceNeverRepeat) {
    testsupport::loadDemoRows();
    exec("delete from vales");
    exec("update paramet set num_vales=0");
    exec("replace into prodvtas (codi_prod, codi_form, desc_prod, unid_med) values "
         "('SAI010001','001','SERVICIO','UN')");
    exec("delete from formulas where prd_sale='SAI010001001'");
    exec("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) values "
         "('SAI010001001','901000001','I','',1,1)");
    constexpr int kVouchers = 10;
    std::vector<int> numbers[2];
    std::vector<std::thread> threads;
    for (int u = 0; u < 2; ++u) {
        threads.emplace_back([&, u] {
            testsupport::RecordingUi userUi;
            core::ManualClock userClock;
            auto user = nodeSession(1 + u, userUi, userClock);
            for (int i = 0; i < kVouchers; ++i) {
                production::VoucherItem it;
                it.product = QStringLiteral("SAI010001");
                it.formula = QStringLiteral("001");
                it.quantity = 1;
                it.date = QDate(2026, 3, 1);
                production::VoucherActivity a;
                a.activity = QStringLiteral("901000001");
                a.operators = {1};
                a.start = QStringLiteral("08:00");
                a.end = QStringLiteral("09:00");
                it.activities = {a};
                const int number = production::GRABARVALE(*user, 9, it, false);
                // A save refused is a fault here: say what the user was told.
                if (number == 0)
                    ADD_FAILURE() << "node " << 1 + u << ": "
                                  << userUi.lines().join(QStringLiteral("; ")).toStdString();
                numbers[u].push_back(number);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<int> all(numbers[0].begin(), numbers[0].end());
    all.insert(numbers[1].begin(), numbers[1].end());
    all.erase(0);
    EXPECT_EQ(all.size(), 2u * kVouchers);
    for (int node = 1; node <= 3; ++node) {
        testsupport::RecordingUi nodeUi;
        core::ManualClock nodeClock;
        auto s = nodeSession(node, nodeUi, nodeClock);
        sql::Result r = s->db().run("select count(*), count(distinct nume_folio), "
                                    "(select num_vales from paramet) from vales");
        EXPECT_EQ(r.value(1).toInt(), 2 * kVouchers) << "node " << node;
        EXPECT_EQ(r.value(2).toInt(), 2 * kVouchers) << "node " << node;
        EXPECT_EQ(r.value(3).toInt(), 2 * kVouchers) << "node " << node;
        EXPECT_EQ(viewOf(node).differences, 0) << "node " << node;
    }
}

} // namespace
