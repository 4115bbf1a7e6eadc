/*
 * Keeps the buffer of key codes, waits for the next one and runs handlers bound to keys. inkey()
 * sets a deadline on the clock and loops over readKey(), dispatching bound keys until it gets one
 * to return. readKey() takes a buffered key, polls once, asks the feeder, or runs a nested event
 * loop that post(), push() and requestExit() quit. Bindings live in a screen layer consulted
 * before a program layer, and the waiting screen's own key table overrides both.
 */
#include "common/console/keyboard.h"

#include "common/console/exit_request.h"
#include "common/console/keys.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace console {

Keyboard::Keyboard(core::Clock& clock) : m_clock(&clock) {}

Keyboard::~Keyboard() = default;

int Keyboard::inkey(int timeoutMs, Bindings bindings) {
    // A static empty set, so the pointer the claim stores stays valid for the whole wait.
    static const KeySet none;
    return inkey(timeoutMs, bindings, none);
}

// Claim restores the outer wait's table even when a handler throws, so a wait nested inside a
// handler has its own table only while it runs.
int Keyboard::inkey(int timeoutMs, Bindings bindings, const KeySet& ownKeys) {
    // Each wait has its own key table; the outer one's comes back when this wait ends.
    struct Claim {
        const KeySet*& slot;
        const KeySet* outer;
        Claim(const KeySet*& s, const KeySet* own) : slot(s), outer(s) { slot = own; }
        ~Claim() { slot = outer; }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
    } claim(m_ownKeys, &ownKeys);
    // The deadline is fixed once, so handlers dispatched inside the loop use up the same budget.
    // Example: with 3000 ms and a 1000 ms handler, the next read waits 2000 ms.
    const qint64 deadline =
        timeoutMs > 0 ? m_clock->now().toMSecsSinceEpoch() + timeoutMs : qint64(0);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            const qint64 left = deadline - m_clock->now().toMSecsSinceEpoch();
            // Once the deadline has passed the wait becomes 0: readKey polls one last time,
            // without the feeder, and the timed wait ends.
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        const int k = readKey(wait, deadline);
        // With a zero wait a dispatched key ends the call with None; other waits go on reading.
        // Dispatched keys never become lastKey.
        if (k != key::None && bindings == Bindings::Run && dispatch(k)) {
            if (timeoutMs == 0) return key::None;
            continue;
        }
        m_lastKey = k;
        return k;
    }
}

int Keyboard::readKey(int timeoutMs, qint64 deadline) {
    // Exit is checked first, so no key is returned after requestExit().
    if (m_exitRequested) throw ExitRequest(0);
    if (!m_buffer.empty()) return pop();
    if (timeoutMs == 0) {
        QCoreApplication::processEvents();
        if (m_exitRequested) throw ExitRequest(0);
        return m_buffer.empty() ? key::None : pop();
    }
    if (m_feeder) {
        // Let the window show what was drawn before the script goes on.
        QCoreApplication::processEvents();
        // The feeder is asked until a key arrives or it declines; a token step fills nothing and
        // so leads to another call.
        while (m_buffer.empty() && m_feeder->feed(*this, timeoutMs)) {
            if (m_exitRequested) throw ExitRequest(0);
        }
        if (!m_buffer.empty()) return pop();
        // An untimed wait cannot run out, so a feeder that declines one has no key to give.
        if (timeoutMs < 0) throw std::logic_error("a key script left a wait without a key");
        // The whole timeout is slept on the clock, so scripted timed waits end at once in real
        // time.
        m_clock->sleep(timeoutMs);
        return key::None;
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The outer loop pointer is saved so post(), push() and requestExit() always quit the
    // innermost wait; it is restored afterwards.
    QEventLoop* const outer = m_loop;
    m_loop = &loop;
    while (m_buffer.empty() && !m_exitRequested) {
        if (timeoutMs > 0) {
            const qint64 left = deadline - m_clock->now().toMSecsSinceEpoch();
            if (left <= 0) break;
            // The timer is restarted with the time left each pass; untimed waits run without one.
            timer.start(static_cast<int>(left));
        }
        loop.exec();
    }
    m_loop = outer;
    if (m_exitRequested) throw ExitRequest(0);
    return m_buffer.empty() ? key::None : pop();
}

int Keyboard::pop() {
    const int k = m_buffer.front();
    m_buffer.pop_front();
    return k;
}

bool Keyboard::dispatch(int code) {
    if (m_ownKeys && m_ownKeys->count(code)) return false; // the waiting screen's own key
    const Handler handler = this->handler(code); // a copy: the handler may bind the key anew
    if (!handler) return false;
    // A per-code count guards against recursion: a handler that waits for keys gets its own key
    // back as an ordinary key.
    if (m_running[code] > 0) return false; // its handler is running: the key is an ordinary key
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    } running(m_running[code]);
    handler();
    return true;
}

void Keyboard::post(int code, bool autoRepeat) {
    if (code == key::None) return;
    // A repeat is dropped while any key is buffered, not only an earlier repeat of the same key.
    if (autoRepeat && !m_buffer.empty()) return;
    // Keys past the limit of 32 are silently dropped.
    if (m_buffer.size() >= kTypeAheadLimit) return;
    m_buffer.push_back(code);
    if (m_loop) m_loop->quit();
}

// Unlike post(), push() has no limit and never drops repeats.
void Keyboard::push(int code) {
    if (code == key::None) return;
    m_buffer.push_back(code);
    if (m_loop) m_loop->quit();
}

void Keyboard::push(QStringView text) {
    for (const QChar ch : text)
        push(key::ofChar(ch));
}

// An empty handler removes the screen binding, letting a program binding show through.
void Keyboard::setKey(int code, Handler handler) {
    if (handler)
        m_bindings[code] = std::move(handler);
    else
        m_bindings.erase(code);
}

void Keyboard::setGlobalKey(int code, Handler handler) {
    if (handler)
        m_globals[code] = std::move(handler);
    else
        m_globals.erase(code);
}

Keyboard::Handler Keyboard::handler(int code) const {
    if (Handler h = screenHandler(code)) return h;
    return globalHandler(code);
}

Keyboard::Handler Keyboard::screenHandler(int code) const {
    const auto it = m_bindings.find(code);
    return it == m_bindings.end() ? Handler() : it->second;
}

Keyboard::Handler Keyboard::globalHandler(int code) const {
    const auto it = m_globals.find(code);
    return it == m_globals.end() ? Handler() : it->second;
}

void Keyboard::requestExit() {
    m_exitRequested = true;
    if (m_loop) m_loop->quit();
}

// Only the screen layer's handler is saved. If there was none, the destructor's setKey with an
// empty handler removes the binding.
ScopedKey::ScopedKey(Keyboard& keyboard, int code, Keyboard::Handler handler)
    : m_keyboard(keyboard), m_code(code), m_previous(keyboard.screenHandler(code)) {
    m_keyboard.setKey(code, std::move(handler));
}

ScopedKey::~ScopedKey() {
    m_keyboard.setKey(m_code, std::move(m_previous));
}

} // namespace console
