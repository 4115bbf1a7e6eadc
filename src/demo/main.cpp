// orvan_demo: writes the demo plant into a company of the installation.
//   orvan_demo [--company 999] [--scale N] [--seed S] [--end yyyy-mm-dd]
// The company must hold the demo rows of db/demo and nothing more (scripts/db demo makes it so).
// Prints a line per month, the totals and the time taken, then checks the ledger; the exit code
// is 0 only when every document was saved and the ledger has no difference.
#include "common/core/settings.h"
#include "common/sql/statements.h"
#include "demo/plant.h"
#include "startup/services/companies.h"
#include "stock/ledger/ledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString companyCode = QStringLiteral("999");
    demo::PlantOptions options;
    const QStringList args = app.arguments();
    // Arguments are read as name-value pairs from index 1. The loop stops before a last name that
    // has no value, and the parity check after the loop rejects that case.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (name == QLatin1String("--company"))
            companyCode = value;
        else if (name == QLatin1String("--scale"))
            options.scale = value.toInt(&ok);
        else if (name == QLatin1String("--seed"))
            options.seed = value.toULongLong(&ok);
        else if (name == QLatin1String("--end"))
            ok = (options.end = QDate::fromString(value, Qt::ISODate)).isValid();
        else
            ok = false;
        // Each value is checked as soon as it is read. The scale is checked on every pair, so a
        // --scale below 1 exits with code 2 just like a number that cannot be parsed.
        if (!ok || options.scale < 1) {
            err << "orvan_demo: bad argument " << name << " " << value << Qt::endl;
            return 2;
        }
    }
    // The program name sits at index 0, so a complete set of pairs gives an odd count. An even
    // count means some name was left without its value.
    if (args.size() % 2 == 0) {
        err << "usage: orvan_demo [--company 999] [--scale N] [--seed S] [--end yyyy-mm-dd]"
            << Qt::endl;
        return 2;
    }

    QString error;
    const auto settings = core::Settings::load(core::Settings::defaultPath(), &error);
    if (!settings) {
        err << error << Qt::endl;
        return 2;
    }
    const auto company = startup::findCompany(*settings, companyCode);
    if (!company) {
        err << "orvan_demo: no company " << companyCode << Qt::endl;
        return 2;
    }
    auto db = sql::connectTo(*settings, settings->serverLocal);
    // If the connection opens but cannot select the company's schema, it is treated like a failed
    // connection: both exit with code 2 and print the connection's error text.
    if (!db->isOpen() || !db->selectSchema(company->schema)) {
        err << "orvan_demo: cannot connect: " << db->errorText() << Qt::endl;
        return 2;
    }
    demo::QuietUi ui;
    // The clock starts at the current time and is given to both the plan and the generator, so the
    // period and the documents read the same today.
    core::ManualClock clock(QDateTime::currentDateTime());
    common::Session session(*settings, ui, clock);
    session.setConnection(std::move(db));
    // The session's user gets the found company's code, name and schema before anything is
    // generated.
    session.user.codEmpresa = company->code;
    session.user.empresa = company->name;
    session.user.bdEmpresa = company->schema;

    QElapsedTimer timer;
    timer.start();
    const demo::PlantPlan plan = demo::planFor(options, clock.today());
    out << "orvan_demo: company " << company->code << ", scale " << options.scale << ", "
        << plan.start.toString(Qt::ISODate) << " to " << plan.end.toString(Qt::ISODate) << Qt::endl;
    // Each progress line from the generator is printed, indented, as soon as it arrives.
    const demo::PlantReport report = demo::generatePlant(
        session, ui, clock, options, [&](const QString& line) { out << "  " << line << Qt::endl; });
    // The totals and the statement count are printed before the failure check, so a failed run
    // still shows how far it got.
    out << "orvan_demo: " << report.notes << " order notes (" << report.noteItems << " items), "
        << report.vouchers << " vouchers, " << report.transfers << " transfers, "
        << report.inventories << " inventories, " << report.adjustments
        << " adjustments: " << session.db().statementCount() << " statements in "
        << static_cast<double>(timer.elapsed()) / 1000.0 << " s" << Qt::endl;
    // A failed generation exits with 1 and skips the ledger check.
    if (!report.ok) {
        err << "orvan_demo: failed at " << report.error << Qt::endl;
        return 1;
    }
    // The exit code is 0 only when the ledger check reports no differences.
    const int differences = stock::printLedgerCheck(session, out, err);
    return differences == 0 ? 0 : 1;
}
