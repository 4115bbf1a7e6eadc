/*
 * Runs the ledger check on the scratch company against settings files copied into a temporary
 * folder, then checks its exit code and what it writes. Each case runs its setup statements and
 * calls the check with text streams for out and err. It then undoes its setup and empties both
 * stock tables before its expectations, so no case sees another's rows. Codes 0 and 1 mean a check
 * was made, without or with differences; 2 and 3 mean no check was made.
 */
#include "startup/services/ledger_check.h"
#include "support/db_fixture.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The check as `orvan --check-ledger` runs it, on settings files made from the test server's:
// one listing the scratch company, and one whose port nothing answers on.
class LedgerCheck : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        exec("delete from stock_bodegas");
        exec("delete from mov_stock");
        const testsupport::ScratchCompany& company = testsupport::scratchCompany();
        // Both files list the scratch company under a companies/<code> key whose value is its
        // schema and its name, joined by a comma.
        for (const char* name : {"orvan.ini", "closed.ini"}) {
            const QString path = dir.filePath(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(testsupport::testSettings().path, path));
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue(QStringLiteral("companies/") + company.code,
                         QString(company.schema + u',' + company.name));
        }
        // The temporary QSettings writes the port nothing answers on when it is destroyed at the
        // end of this statement, so only closed.ini gets it.
        QSettings(dir.filePath(QStringLiteral("closed.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("servers/port"), 1);
    }

    QTemporaryDir dir;
};

TEST_F(LedgerCheck, TheExitCodeTellsAgreementDifferencesAndWhyNoCheckWasMade) {
    struct Case {
        const char* what;
        const char* before;   // statements run before the check, ";" between them
        const char* after;    // and after it
        const char* company;  // nullptr: the scratch company
        const char* settings; // a file of the test's folder
        int code;
        const char* out; // what out says
        const char* err; // what err says; "" nothing
    } cases[] = {
        {"balances agree",
         "insert into stock_bodegas values (1,'I','A','',5);"
         "insert into mov_stock (tipo_prd, codi_prod, cantidad, numero_bod) values ('I','A',5,1)",
         "", nullptr, "orvan.ini", 0, "0 differences", ""},
        {"a balance without movements", "insert into stock_bodegas values (2,'P','B','001',4)", "",
         nullptr, "orvan.ini", 1, "warehouse 2 P B/001: balance 4, movements 0\n1 differences", ""},
        {"the movements cannot be read", "rename table mov_stock to mov_stock_aparte",
         "rename table mov_stock_aparte to mov_stock", nullptr, "orvan.ini", 3, "",
         "mov_stock' doesn't exist"},
        {"an unknown company", "", "", "98", "orvan.ini", 2, "", "no company 98"},
        {"no settings file", "", "", nullptr, "falta.ini", 2, "", "falta.ini"},
        {"no server on the port", "", "", nullptr, "closed.ini", 2, "", "cannot connect"},
    };
    // The statements are the test's own text.
    const auto run = [this](const char* statements) {
        // Skipping empty parts lets an empty string run no statement at all.
        for (const QString& statement :
             QString::fromLatin1(statements).split(u';', Qt::SkipEmptyParts))
            exec(sql::Sql::trusted(statement));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.before);
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const QString code =
            c.company ? QString::fromLatin1(c.company) : testsupport::scratchCompany().code;
        const int result = startup::checkCompanyLedger(dir.filePath(QLatin1String(c.settings)),
                                                       code, ui, clock, out, err);
        // The streams buffer their text, so they are flushed before their strings are read.
        out.flush();
        err.flush();
        // The setup is undone before the expectations, so the next case finds mov_stock under its
        // own name.
        run(c.after);
        exec("delete from stock_bodegas");
        exec("delete from mov_stock");
        EXPECT_EQ(result, c.code);
        EXPECT_TRUE(outText.contains(QString::fromUtf8(c.out))) << outText.toStdString();
        if (*c.err) {
            EXPECT_TRUE(errText.contains(QString::fromUtf8(c.err))) << errText.toStdString();
        } else {
            EXPECT_EQ(errText, QString());
        }
        // A check that was never made prints no count of differences.
        if (c.code >= 2) {
            EXPECT_FALSE(outText.contains(QStringLiteral("differences"))) << outText.toStdString();
        }
    }
}

} // namespace
