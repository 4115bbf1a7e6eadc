/*
 * Runs the real program end to end for a test. It builds a temporary folder holding a copy of the
 * settings, the key file and the screen log path, starts the binary there on the offscreen
 * platform, and collects what it left. If a setup step fails, the function records a non-fatal
 * test failure and returns an OrvanRun still at its defaults, so callers must check the result.
 */
#include "support/orvan_run.h"

#include "support/db_fixture.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

OrvanRun runOrvan(const QByteArray& keys, int timeoutMs) {
    OrvanRun run;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return run;
    }
    const QString ini = dir.filePath(QStringLiteral("orvan.ini"));
    if (!QFile::copy(testSettings().path, ini)) {
        ADD_FAILURE() << "cannot copy " << testSettings().path.toStdString();
        return run;
    }
    {
        const ScratchCompany& company = scratchCompany();
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("companies/") + company.code,
                          QString(company.schema + u',' + company.name));
        settings.setValue(QStringLiteral("paths/workdir"), dir.path());
    }
    const QString keyPath = dir.filePath(QStringLiteral("keys.txt"));
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << keyPath.toStdString();
        return run;
    }
    keyFile.write(keys);
    keyFile.close();
    const QString logPath = dir.filePath(QStringLiteral("screen.log"));

    QProcess orvan;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVAN_CONFIG"), ini);
    orvan.setProcessEnvironment(env);
    orvan.setWorkingDirectory(dir.path());
    orvan.start(QStringLiteral(ORVAN_BINARY),
                {QStringLiteral("--keys"), keyPath, QStringLiteral("--screen-log"), logPath});
    // On timeout the process is killed and given up to five seconds to end. Only a normal exit
    // sets exitCode, so a timeout or a crash leaves it at -1.
    if (!orvan.waitForFinished(timeoutMs)) {
        orvan.kill();
        orvan.waitForFinished(5000);
        ADD_FAILURE() << "orvan did not end";
    } else if (orvan.exitStatus() == QProcess::NormalExit) {
        run.exitCode = orvan.exitCode();
    }
    // Standard error and the screen log are read whatever the outcome, so a run that timed out or
    // crashed still shows what it wrote.
    run.errors = QString::fromUtf8(orvan.readAllStandardError());
    QFile logFile(logPath);
    if (logFile.open(QIODevice::ReadOnly)) run.log = QString::fromUtf8(logFile.readAll());
    return run;
}

} // namespace testsupport
