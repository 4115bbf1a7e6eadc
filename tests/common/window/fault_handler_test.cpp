/*
 * Tests the fault handler: an exception that reaches the guarded event loop, one nobody catches,
 * and a crash signal. Each must be written as an HTML entry to the error log in the work folder,
 * shown to the user with its stack, and end the process through the handler's process-end function
 * after its cleanups run. FaultReport installs a handler into the GuardedApplication and records
 * cleanups and exit codes instead of ending the test program. FaultEnd runs the handler in a
 * death-test child process and reads the log it left behind afterwards.
 */
#include "common/window/fault_handler.h"

#include "support/db_fixture.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>

// Named, out of line and exported, so that the error log can show where the fault was.
[[gnu::noinline]] void orvanFaultTestThrowDeepInside(int depth) {
    if (depth == 0) throw std::runtime_error("índice <fuera> de rango");
    orvanFaultTestThrowDeepInside(depth - 1);
    asm volatile(""); // keeps the recursion a real call
}

namespace {

// Gives empty text when the file cannot be opened, so a missing log fails the checks instead of
// stopping the test.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Points the work folder at a temporary directory, sets a user code, and records cleanups and
// process ends instead of running them.
class FaultReport : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->settings().workDir = dir.path();
        session->user.codUsuario = QStringLiteral("jperez");
        handler = std::make_unique<window::FaultHandler>(*session);
        handler->addCleanup([this] { cleanups << QStringLiteral("tablas cerradas"); });
        handler->setProcessEnd([this](int code) { ends << code; });
        static_cast<window::GuardedApplication*>(qApp)->setFaultHandler(handler.get());
    }
    void TearDown() override {
        // The handler is destroyed with the fixture after this, so the application must not keep
        // pointing at it.
        static_cast<window::GuardedApplication*>(qApp)->setFaultHandler(nullptr);
    }

    QTemporaryDir dir;
    std::unique_ptr<window::FaultHandler> handler;
    QStringList cleanups;
    QList<int> ends;
};

TEST_F(FaultReport, AnExceptionInAnEventHandlerIsLoggedShownAndEndsTheProcess) {
    ASSERT_TRUE(db().isOpen());
    // The throw comes from inside the event loop, where the GuardedApplication catches it and
    // hands it to the handler.
    QTimer::singleShot(0, qApp, [] { orvanFaultTestThrowDeepInside(3); });
    QTest::qWait(50);

    EXPECT_EQ(cleanups, QStringList{QStringLiteral("tablas cerradas")});
    // The handler closes the database connection as part of ending.
    EXPECT_FALSE(db().isOpen()); // what a transaction had not committed is dropped
    EXPECT_EQ(ends, QList<int>{1});

    const QString log = readAll(handler->logPath());
    EXPECT_EQ(QFileInfo(handler->logPath()).absolutePath(),
              QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(log.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(log.contains(QStringLiteral("<b>Error:</b> índice &lt;fuera&gt; de rango")));
    EXPECT_TRUE(log.contains(QStringLiteral("jperez")));
    EXPECT_TRUE(log.contains(QStringLiteral("15/03/2026 10:30:00"))); // the session's clock
    // The stack is the one where the exception was thrown, not where it was caught: the three
    // calls that led to the throw are in it.
    EXPECT_GE(log.count(QStringLiteral("orvanFaultTestThrowDeepInside(int)")), 3)
        << log.toStdString();

    const QStringList boxes = ui.texts(QStringLiteral("stopBox"));
    ASSERT_EQ(boxes.size(), 1);
    // The box shows the raw message without HTML escaping, then the stack, then the log's path.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error: índice <fuera> de rango\n\n")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("orvanFaultTestThrowDeepInside(int)")));
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("Detalle en ") +
                                  QDir::toNativeSeparators(handler->logPath())));
}

struct OrderlyExit : std::exception {};

// An object whose events fail the way the test says.
class Failing : public QObject {
public:
    std::function<void()> fail;
    bool event(QEvent*) override {
        fail();
        return true;
    }
};

// An exception the pass-through function accepts leaves the event loop untouched; any other one is
// caught and reported as a fault.
TEST_F(FaultReport, TheProgramsOwnWayOutIsNotAFault) {
    auto* app = static_cast<window::GuardedApplication*>(qApp);
    app->setPassThrough(
        [](const std::exception& e) { return dynamic_cast<const OrderlyExit*>(&e); });
    Failing target;
    QEvent event(QEvent::User);
    target.fail = [] { throw OrderlyExit(); };
    EXPECT_THROW(QCoreApplication::sendEvent(&target, &event), OrderlyExit);
    EXPECT_TRUE(ends.isEmpty());
    target.fail = [] { throw std::logic_error("otra cosa"); };
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &event));
    // Clears the pass-through function so later tests are not affected.
    app->setPassThrough({});
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")).size(), 1);
}

// The log is appended to: one document header in all, one hr per entry, entries in the order
// reported, and each report ends the process with code 1.
TEST_F(FaultReport, EachFaultAddsAnEntryToTheLog) {
    handler->report(QStringLiteral("primero"), {QStringLiteral("f1")});
    handler->report(QStringLiteral("segundo"), {QStringLiteral("f2")});
    const QString log = readAll(handler->logPath());
    EXPECT_EQ(log.count(QStringLiteral("<!DOCTYPE html>")), 1);
    EXPECT_EQ(log.count(QStringLiteral("<hr>")), 2);
    EXPECT_LT(log.indexOf(QStringLiteral("primero")), log.indexOf(QStringLiteral("segundo")));
    EXPECT_EQ(ends, (QList<int>{1, 1}));
}

// The handler for what escapes everything: run in a child process, which it ends.
class FaultEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style runs the child as a fresh copy of the test program.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        folder = QDir::temp().filePath(QStringLiteral("orvan_window_fault_") +
                                       QString::number(getuid()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        core::Settings settings;
        settings.workDir = folder;
        session = std::make_unique<common::Session>(settings, ui, clock);
    }
    void TearDown() override { QDir(folder).removeRecursively(); }
    QString log() const { return readAll(QDir(folder).filePath(QStringLiteral("error_log.htm"))); }

    QString folder;
    testsupport::RecordingUi ui;
    core::ManualClock clock;
    std::unique_ptr<common::Session> session;
};

// Exit code 7 can come only from the process-end function, so it shows the handler ran on the
// exception that escaped the noexcept function.
TEST_F(FaultEnd, AnExceptionNobodyCatchesIsReported) {
    EXPECT_EXIT(
        {
            window::FaultHandler handler(*session);
            handler.setProcessEnd([](int) { std::_Exit(7); });
            handler.install();
            // Escaping a noexcept function is the uncaught exception this test is about.
            // NOLINTNEXTLINE(bugprone-exception-escape)
            [&]() noexcept { orvanFaultTestThrowDeepInside(1); }();
        },
        ::testing::ExitedWithCode(7), "");
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("índice &lt;fuera&gt; de rango")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("orvanFaultTestThrowDeepInside(int)")));
}

// The child must still die by SIGSEGV once the handler has written its entry, with a pre block in
// it.
TEST_F(FaultEnd, ACrashLeavesItsEntryInTheLog) {
    EXPECT_EXIT(
        {
            window::FaultHandler handler(*session);
            handler.install();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const QString text = log();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SIGSEGV")));
    EXPECT_TRUE(text.contains(QStringLiteral("<pre>")));
}

} // namespace
