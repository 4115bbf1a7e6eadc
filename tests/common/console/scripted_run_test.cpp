#include "support/orvan_run.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

// The real program run from a key file under the offscreen platform.
class ScriptedRun : public ::testing::Test {
protected:
    // Runs orvan with the keys; the exit code, and the screen log in lines.
    int run(const QByteArray& keys, QStringList* log, QString* errors = nullptr) {
        const testsupport::OrvanRun run = testsupport::runOrvan(keys, 60000);
        if (errors) *errors = run.errors;
        if (log) *log = run.logLines();
        return run.exitCode;
    }
};

TEST_F(ScriptedRun, TheScreenLogShowsEveryWaitAndTheLastScreen) {
    QStringList log;
    ASSERT_EQ(run("ab{F4}{Alt+F11}\n{Ctrl+PgUp}", &log), 0);
    // Wait 1 is the start-up window's two seconds, 2 to 6 take the five keys, and at wait 7 the
    // keys have run out: the last screen follows.
    QStringList markers, expected;
    for (const QString& line : log)
        if (line.startsWith(QStringLiteral("--- ")) &&
            !line.startsWith(QStringLiteral("--- window")))
            markers << line;
    for (int n = 1; n <= 7; ++n)
        expected << QStringLiteral("--- wait %1").arg(n);
    expected << QStringLiteral("--- end");
    EXPECT_EQ(markers, expected);
    // Each block holds the console's 36 rows, no longer than 100 columns.
    const qsizetype second = log.indexOf(QStringLiteral("--- wait 2"));
    const qsizetype third = log.indexOf(QStringLiteral("--- wait 3"));
    EXPECT_EQ(third - second, 37);
    for (const QString& line : log)
        EXPECT_LE(line.size(), 100);
    // The start-up window shows at the first wait and is gone by the second.
    const QString firstBlock = log.mid(0, second).join(u'\n');
    EXPECT_TRUE(firstBlock.contains(QStringLiteral("\n--- window \"Sistema ORVAN\"")));
    EXPECT_TRUE(firstBlock.contains(QStringLiteral("Iniciando sistema...")));
    EXPECT_FALSE(log.mid(second).join(u'\n').contains(QStringLiteral("Iniciando sistema...")));
}

TEST_F(ScriptedRun, FaultsInTheKeyFileEndTheRunWithAnError) {
    QStringList log;
    QString errors;
    EXPECT_EQ(run("a{nada:x}b", &log, &errors), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("--- error: nothing handles {nada:x}")));
    EXPECT_TRUE(errors.contains(QStringLiteral("nada:x"))) << errors.toStdString();
    EXPECT_EQ(log.last(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("--- end")));

    // A window token with no window open.
    EXPECT_EQ(run("a{click:btn_ok}", &log, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("click:btn_ok"))) << errors.toStdString();

    EXPECT_EQ(run("a{Enter", &log, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("unclosed"))) << errors.toStdString();
}
