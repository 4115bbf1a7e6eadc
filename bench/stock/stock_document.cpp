// A document of 50 stock changes over a slow link (20 ms round trip): statements sent and time,
// written as one unit of work, beside the statement-per-step sequence (read the balance, update
// or insert it, then insert the movement, for every change).
#include "core/clock.h"
#include "core/settings.h"
#include "sql/statements.h"
#include "stock/ledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>

namespace {

class SilentUi : public core::Ui {
public:
    void msgBox(const QString& m) override { std::fprintf(stderr, "%s\n", qPrintable(m)); }
    void alert(const QString& m) override { msgBox(m); }
    bool confirm(const QString&, bool) override { return false; }
    void infoBox(const QString& m) override { msgBox(m); }
    void stopBox(const QString& m) override { msgBox(m); }
    bool yesNo(const QString&) override { return false; }
    void msgInfo2(const QString& m, const QString&, int) override { msgBox(m); }
    void textViewer(const QString&) override {}
    void textWindow(const QString&, const QString&) override {}
    void progressOpen(const QString&, const QString&) override {}
    void progressClose() override {}
};

constexpr int kChanges = 50;

std::vector<stock::StockChange> document(int number) {
    std::vector<stock::StockChange> doc;
    for (int i = 0; i < kChanges; ++i) {
        stock::StockChange c;
        c.warehouse = 1 + i % 4;
        c.type = QStringLiteral("I");
        c.code = QStringLiteral("BEN%1").arg(i, 6, 10, QLatin1Char('0'));
        c.quantity = (i % 2 ? -1.5 : 2.25);
        c.docType = QStringLiteral("A");
        c.docNumber = number;
        c.docDate = QDate::currentDate();
        doc.push_back(c);
    }
    return doc;
}

// Each change as three statements of its own, no unit of work.
void stepByStep(common::Session& s, const std::vector<stock::StockChange>& doc) {
    for (const auto& c : doc) {
        sql::Sql key;
        key << "where numero_bod=" << c.warehouse << " and tipo_prd=" << sql::text(c.type)
            << " and codi_prod=" << sql::text(c.code);
        sql::Result r = s.db().run(sql::Sql("select * from stock_bodegas ") << key);
        if (r.rowCount() > 0)
            s.db().run(sql::Sql("update stock_bodegas set stock=stock+")
                       << c.quantity << " " << key);
        else
            s.db().run(sql::Sql("insert into stock_bodegas set stock=")
                       << c.quantity << ", numero_bod=" << c.warehouse
                       << ", tipo_prd=" << sql::text(c.type) << ", codi_prod=" << sql::text(c.code)
                       << ", codi_form=''");
        s.db().run(sql::Sql("insert into mov_stock set tipo_doc=")
                   << sql::text(c.docType) << ", nume_doc=" << c.docNumber
                   << ", fecha_doc=" << sql::date(c.docDate) << ", tipo_prd=" << sql::text(c.type)
                   << ", codi_prod=" << sql::text(c.code) << ", cantidad=" << c.quantity
                   << ", numero_bod=" << c.warehouse);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rtt = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QString error;
    auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    unsigned port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QProcess link;
    link.start(QStringLiteral("python3"),
               {QStringLiteral(ORVAN_SOURCE_DIR "/tests/support/link_proxy.py"),
                QStringLiteral("--listen"), QString::number(port), QStringLiteral("--to"),
                settings->serverLocal + QLatin1Char(':') + QString::number(settings->port),
                QStringLiteral("--rtt-ms"), QString::number(rtt)});
    if (!link.waitForReadyRead(10000)) return 1;

    SilentUi ui;
    core::SystemClock clock;
    common::Session s(*settings, ui, clock);
    s.user.codUsuario = QStringLiteral("bench");
    auto db = std::make_unique<sql::Connection>();
    if (!db->open(QStringLiteral("127.0.0.1"), settings->dbUser, settings->dbPassword, port) ||
        !db->selectSchema(QStringLiteral("test"))) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db->errorText()));
        return 1;
    }
    s.setConnection(std::move(db));
    auto cleanup = [&] {
        s.db().run("delete from stock_bodegas where codi_prod like 'BEN%'");
        s.db().run("delete from mov_stock where codi_prod like 'BEN%'");
    };
    cleanup();

    std::printf("document of %d stock changes, link round trip %d ms\n", kChanges, rtt);
    for (int pass = 0; pass < 2; ++pass) { // first pass creates the balances, second updates
        quint64 before = s.db().statementCount();
        QElapsedTimer t;
        t.start();
        stepByStep(s, document(1));
        const qint64 stepMs = t.elapsed();
        const quint64 stepStatements = s.db().statementCount() - before;

        before = s.db().statementCount();
        t.restart();
        if (!stock::recordStockChanges(s, document(2))) return 1;
        const qint64 unitMs = t.elapsed();
        const quint64 unitStatements = s.db().statementCount() - before;
        std::printf("%s balances: step by step %3llu statements %6lld ms | one unit of work %llu "
                    "statements %5lld ms\n",
                    pass == 0 ? "new     " : "existing",
                    static_cast<unsigned long long>(stepStatements), static_cast<long long>(stepMs),
                    static_cast<unsigned long long>(unitStatements),
                    static_cast<long long>(unitMs));
    }
    cleanup();
    link.kill();
    link.waitForFinished();
    return 0;
}
