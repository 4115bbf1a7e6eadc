#pragma once

#include "common/sql/session.h"

#include <QApplication>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace window {

// The end of an unexpected fault (a programming error, never a user's mistake): the cleanups run
// (the screens' work tables close), the connection closes so that the server drops whatever an
// open transaction had not committed, the error and its call stack go to the HTML error log in
// the working folder, a stop box shows them, and the process ends.
class FaultHandler {
public:
    explicit FaultHandler(common::Session& s);
    ~FaultHandler();
    FaultHandler(const FaultHandler&) = delete;
    FaultHandler& operator=(const FaultHandler&) = delete;

    void addCleanup(std::function<void()> cleanup);
    // How the process ends; the application installs it. Without one the event loops are told
    // to leave with the code.
    void setProcessEnd(std::function<void(int code)> end) { m_end = std::move(end); }

    // The HTML error log: error_log.htm in the working folder.
    QString logPath() const;

    // Reports a fault with the stack where it happened, innermost frame first.
    void report(const QString& what, const QStringList& stack);

    // Makes this the process's handler: for exceptions that escape every handler
    // (std::terminate) and for crashes (invalid memory access, illegal instruction, arithmetic
    // fault, abort), whose entry is written straight to the log before the process ends.
    void install();

    // The current call stack, innermost first, without the given number of innermost frames.
    static QStringList callStack(int skip = 0);
    // The call stack where the last exception of this thread was thrown.
    static QStringList lastThrowStack();

private:
    QString writeLog(const QString& what, const QStringList& stack);

    common::Session& m_session;
    std::vector<std::function<void()>> m_cleanups;
    std::function<void(int)> m_end;
    bool m_reporting = false;
};

// An application whose event handlers hand escaping exceptions to the fault handler, with the
// stack where they were thrown.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    void setFaultHandler(FaultHandler* handler) { m_handler = handler; }
    // Exceptions that are the program's own way out (an orderly exit, a key script's end), not
    // faults: they go on to whoever catches them.
    void setPassThrough(std::function<bool(const std::exception&)> isWayOut) {
        m_passThrough = std::move(isWayOut);
    }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    FaultHandler* m_handler = nullptr;
    std::function<bool(const std::exception&)> m_passThrough;
};

} // namespace window
