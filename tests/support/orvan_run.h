#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// What a run of the real program left.
struct OrvanRun {
    int exitCode = -1; // -1: it did not end in time, or crashed
    QString log;       // the screen log: "--- wait N" blocks, "--- end", "--- error: ..."
    QString errors;    // its standard error
    QStringList logLines() const { return log.split(u'\n'); }
};

// Runs the real program (orvan --keys FILE --screen-log FILE) under the offscreen platform in a
// temporary folder, its working folder too. Its settings file is a copy of the test server's that
// lists the scratch company (scratchCompany()), so typing that company's code at the start screen
// logs into this test program's scratch schema.
OrvanRun runOrvan(const QByteArray& keys, int timeoutMs = 120000);

} // namespace testsupport
