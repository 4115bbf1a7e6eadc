/*
 * Reports unexpected faults through one process-wide FaultHandler. install() stores it in
 * g_handler, sets onTerminate as the terminate handler, copies the log path into a fixed buffer
 * and routes crash signals to onSignal on an alternate stack. Exceptions that reach std::terminate
 * or GuardedApplication::notify go to report(), which runs the cleanups, disconnects the session,
 * appends an HTML entry through writeLog, shows a stop box and ends the process. A crash signal
 * allows far less: onSignal writes its own entry into the same file with raw system calls, then
 * re-raises the signal. symbolize turns frame addresses into readable lines.
 */
#include "common/window/fault_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace window {

namespace detail {
int lastThrowFrames(void** out, int max);
}

namespace {

// Caps every captured stack, so deeper stacks keep only their innermost 64 frames.
constexpr int kMaxFrames = 64;
// Written only at the top of a new or empty log, by writeLog and by onSignal when it creates the
// file; entries are appended after it.
const char kLogHeader[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                          "<title>Registro de errores</title></head><body>\n";

// Set by install and cleared by the destructor only if it still points to that handler;
// onTerminate reports nothing while it is null.
FaultHandler* g_handler = nullptr;
// The log path as NUL-terminated bytes, copied at install time because the signal handler cannot
// build a QString; a path longer than 4095 bytes is cut.
char g_signalLog[4096];
// A stack overflow leaves no room on the normal stack, so onSignal runs here instead.
alignas(16) char g_signalStack[64 * 1024];

QString hex(quintptr n) {
    return QStringLiteral("0x") + QString::number(n, 16);
}

QStringList symbolize(void* const* frames, int count, int skip) {
    QStringList out;
    for (int i = skip; i < count; ++i) {
        Dl_info info{};
        QString line = QStringLiteral("??");
        const bool known = dladdr(frames[i], &info) != 0;
        if (known && info.dli_sname) {
            int status = 0;
            // The demangled name is malloc'ed and freed below; when demangling fails (status not
            // 0), the raw mangled name is shown.
            char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            line = QString::fromLocal8Bit(status == 0 && plain ? plain : info.dli_sname);
            std::free(plain);
            line += QStringLiteral(" +") + hex(reinterpret_cast<quintptr>(frames[i]) -
                                               reinterpret_cast<quintptr>(info.dli_saddr));
        }
        if (known && info.dli_fname)
            line += QStringLiteral(" (") +
                    QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() +
                    QLatin1Char('+') +
                    hex(reinterpret_cast<quintptr>(frames[i]) -
                        reinterpret_cast<quintptr>(info.dli_fbase)) +
                    QLatin1Char(')');
        out << line;
    }
    return out;
}

// Loops because write may take fewer bytes than asked; on an error it gives up silently, since a
// signal handler has nowhere to report it.
void writeAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "acceso a memoria no válido (SIGSEGV)";
    case SIGBUS:
        return "error de bus (SIGBUS)";
    case SIGILL:
        return "instrucción ilegal (SIGILL)";
    case SIGFPE:
        return "error aritmético (SIGFPE)";
    case SIGABRT:
        return "fin anormal (SIGABRT)";
    default:
        return "señal";
    }
}

// Runs in the crashed process: only plain system calls, no memory allocation.
void onSignal(int sig) {
    // With O_EXCL only the call that creates the file writes the header; an existing file gets the
    // entry appended.
    int fd = ::open(g_signalLog, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
        writeAll(fd, kLogHeader);
    else
        fd = ::open(g_signalLog, O_WRONLY | O_APPEND);
    // Whether or not the log opens, the handler ends by restoring the default action and raising
    // the signal again, so the process dies by the original signal.
    if (fd >= 0) {
        writeAll(fd, "<hr>\n<p><b>Error:</b> ");
        writeAll(fd, signalName(sig));
        writeAll(fd, "</p>\n<pre>\n");
        void* frames[kMaxFrames];
        backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), fd);
        writeAll(fd, "</pre>\n");
        ::close(fd);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// If an exception is active, its text is recovered by rethrowing and catching it, and the stack is
// the one recorded at its throw; a non-std exception keeps the generic text. Without one, the
// current stack minus this frame is used.
void onTerminate() {
    QString what = QStringLiteral("Excepción no controlada");
    QStringList stack;
    if (const std::exception_ptr e = std::current_exception()) {
        stack = FaultHandler::lastThrowStack();
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = QString::fromLocal8Bit(x.what());
        } catch (...) {
        }
    } else {
        stack = FaultHandler::callStack(1);
    }
    ::signal(SIGABRT, SIG_DFL); // the abort below is the end of this report, not a new fault
    if (g_handler) g_handler->report(what, stack);
    // Also ends the process when no handler is set or report returns, as it does when
    // QCoreApplication::exit only asks the event loops to leave.
    std::abort();
}

} // namespace

FaultHandler::FaultHandler(common::Session& s) : m_session(s) {}

FaultHandler::~FaultHandler() {
    if (g_handler == this) g_handler = nullptr;
}

void FaultHandler::addCleanup(std::function<void()> cleanup) {
    m_cleanups.push_back(std::move(cleanup));
}

QString FaultHandler::logPath() const {
    const QString folder =
        m_session.settings().workDir.isEmpty() ? QDir::currentPath() : m_session.settings().workDir;
    return QDir(folder).filePath(QStringLiteral("error_log.htm"));
}

// skip + 1 also drops callStack's own frame, so callStack(0) starts at its caller.
QStringList FaultHandler::callStack(int skip) {
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    return symbolize(frames, n, skip + 1);
}

QStringList FaultHandler::lastThrowStack() {
    void* frames[kMaxFrames];
    const int n = detail::lastThrowFrames(frames, kMaxFrames);
    return symbolize(frames, n, 1); // the first frame is the recorder itself
}

// Returns the path written, or empty text when the file cannot be opened or written, so report
// leaves the path out of the box. Every field is HTML-escaped.
QString FaultHandler::writeLog(const QString& what, const QStringList& stack) {
    const QString path = logPath();
    QFile f(path);
    const bool fresh = !f.exists() || f.size() == 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return {};
    QString html;
    if (fresh) html += QString::fromUtf8(kLogHeader);
    const common::UserContext& u = m_session.user;
    html += QStringLiteral("<hr>\n<h3>") +
            m_session.clock().now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
            QStringLiteral("</h3>\n<p><b>Error:</b> ") + what.toHtmlEscaped() +
            QStringLiteral("</p>\n<p>Usuario: ") + u.codUsuario.toHtmlEscaped() +
            QStringLiteral(" &middot; Empresa: ") + u.codEmpresa.toHtmlEscaped() +
            QLatin1Char(' ') + u.empresa.toHtmlEscaped() + QStringLiteral(" &middot; Equipo: ") +
            QSysInfo::machineHostName().toHtmlEscaped() + QStringLiteral("</p>\n<pre>\n");
    for (const QString& frame : stack)
        html += frame.toHtmlEscaped() + QLatin1Char('\n');
    html += QStringLiteral("</pre>\n");
    if (f.write(html.toUtf8()) < 0) return {};
    return path;
}

void FaultHandler::report(const QString& what, const QStringList& stack) {
    // m_reporting is reset at the end only for the case where the process end returns.
    if (m_reporting) return; // a fault inside the report itself: the first one stands
    m_reporting = true;
    // An exception from one cleanup is swallowed so the rest of the cleanups and the report still
    // run.
    for (const auto& cleanup : m_cleanups) {
        try {
            cleanup();
        } catch (...) {
        }
    }
    // Disconnects before the log and the box, so an open transaction is already dropped while the
    // box waits for the user.
    m_session.disconnect();
    const QString path = writeLog(what, stack);
    QString box = QStringLiteral("Error: ") + what;
    // The box shows at most the 12 innermost frames; the log keeps them all.
    if (!stack.isEmpty()) box += QStringLiteral("\n\n") + stack.mid(0, 12).join(QLatin1Char('\n'));
    if (!path.isEmpty()) box += QStringLiteral("\n\nDetalle en ") + QDir::toNativeSeparators(path);
    m_session.ui().stopBox(box);
    if (m_end)
        m_end(1);
    else
        QCoreApplication::exit(1);
    m_reporting = false;
}

void FaultHandler::install() {
    g_handler = this;
    std::set_terminate(onTerminate);

    // The path is fixed now: later changes to the working folder reach writeLog, which recomputes
    // it, but not onSignal.
    const QByteArray log = QFile::encodeName(logPath());
    std::memset(g_signalLog, 0, sizeof g_signalLog);
    std::memcpy(g_signalLog, log.constData(),
                std::min(sizeof g_signalLog - 1, static_cast<size_t>(log.size())));
    void* warm[1];
    // backtrace's first call may load libraries and allocate, which is unsafe inside a signal
    // handler.
    backtrace(warm, 1); // loads the unwinder now, not inside a crash

    stack_t alternate{};
    alternate.ss_sp = g_signalStack;
    alternate.ss_size = sizeof g_signalStack;
    sigaltstack(&alternate, nullptr); // a stack overflow still gets its entry
    struct sigaction action {};
    action.sa_handler = onSignal;
    // SA_ONSTACK selects the alternate stack; SA_RESETHAND restores the default action on entry,
    // so a fault inside onSignal ends the process instead of looping.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(sig, &action, nullptr);
}

// Exceptions accepted by the pass-through test are rethrown unchanged; any other exception is
// reported with the stack recorded at its throw, and the event then counts as not handled.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    if (!m_handler) return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (m_passThrough && m_passThrough(e)) throw;
        m_handler->report(QString::fromLocal8Bit(e.what()), FaultHandler::lastThrowStack());
    } catch (...) {
        m_handler->report(QStringLiteral("Excepción no controlada"),
                          FaultHandler::lastThrowStack());
    }
    return false;
}

} // namespace window
