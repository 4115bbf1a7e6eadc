#pragma once

#include "common/core/clock.h"

#include <QString>
#include <QStringView>
#include <deque>
#include <functional>
#include <map>
#include <set>

class QEventLoop;

namespace console {

class Keyboard;

// Waits without a timeout.
inline constexpr int kForever = -1;

// Whether a wait runs the handlers bound to keys (screens, menus and forms do; the dialogue
// boxes read their own keys).
enum class Bindings { Run, Ignore };

// The keys a screen's own key table handles: at a wait that names them, no binding runs for them
// and the screen gets the key.
using KeySet = std::set<int>;

// Something that supplies the keys at a wait instead of a person: a key script.
class KeyFeeder {
public:
    virtual ~KeyFeeder() = default;
    // Called when a wait finds the buffer empty. Pushes a key into the keyboard and returns true,
    // or returns false to let a timed wait (timeoutMs > 0) run out. May throw to end the run.
    virtual bool feed(Keyboard& keyboard, int timeoutMs) = 0;
};

// The keyboard of the text screens: the buffer of keys typed ahead or pushed by the program,
// the waits for a key and the handlers bound to keys.
class Keyboard {
public:
    using Handler = std::function<void()>;
    using BindingSet = std::map<int, Handler>;

    explicit Keyboard(core::Clock& clock);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The next key. timeoutMs: kForever waits until a key comes; a positive value waits at most
    // that long (on the clock) and gives 0 when it runs out; 0 does not wait: a key already typed,
    // or 0. With Bindings::Run a key that has a handler runs it and the wait goes on. The wait
    // gives way to the event loop, so the window keeps painting and taking keys.
    int inkey(int timeoutMs = kForever, Bindings bindings = Bindings::Run);
    // The same for a screen with a key table: its own keys come back to it even where a binding
    // exists (the program-wide F1, Alt+F11 and Alt+F12 are only a fallback).
    int inkey(int timeoutMs, Bindings bindings, const KeySet& ownKeys);
    // The last key inkey() returned.
    int lastKey() const { return m_lastKey; }

    // A key typed by the user. Typing ahead is kept up to a limit; a key that repeats because it
    // is held down is dropped while an earlier key still waits, so holding a key never makes the
    // screen run on after it is released.
    void post(int code, bool autoRepeat = false);
    static constexpr std::size_t kTypeAheadLimit = 32;

    // Puts keys in the buffer as if typed: the search lists hand a chosen code back this way.
    void push(int code);
    void push(QStringView text); // each character as its key code
    void clear() { m_buffer.clear(); }
    bool hasKey() const { return !m_buffer.empty(); }
    std::size_t pending() const { return m_buffer.size(); }

    // Key bindings, in two layers. A bound key that arrives in a wait with Bindings::Run runs its
    // handler instead of being returned; while a handler runs, its own key is not dispatched
    // again. The screen layer (setKey) is what screens and forms bind for a while; the program
    // layer (setGlobalKey) holds the keys bound for the whole run after login, and runs only for
    // a key the screen layer does not bind and the waiting screen does not claim.
    void setKey(int code, Handler handler);
    void unsetKey(int code) { m_bindings.erase(code); }
    void setGlobalKey(int code, Handler handler);
    // Whether the key runs a handler of either layer.
    bool isBound(int code) const { return static_cast<bool>(handler(code)); }
    // The handler the key runs: the screen layer's, else the program's.
    Handler handler(int code) const;
    Handler screenHandler(int code) const;
    Handler globalHandler(int code) const;
    // The screen layer's bindings, to put back later (a screen that binds its own keys restores
    // the caller's).
    const BindingSet& bindings() const { return m_bindings; }
    void setBindings(BindingSet bindings) { m_bindings = std::move(bindings); }

    // The name of the input field being typed and whether it holds a date, read by the help
    // key's handler.
    void setCurrentField(const QString& name, bool isDate = false) {
        m_field = name;
        m_fieldIsDate = isDate;
    }
    const QString& currentField() const { return m_field; }
    bool currentFieldIsDate() const { return m_fieldIsDate; }

    // A key script in place of the user; nullptr for the user.
    void setFeeder(KeyFeeder* feeder) { m_feeder = feeder; }
    KeyFeeder* feeder() const { return m_feeder; }

    // Asks the program to end (the main window was closed): the current or next wait throws
    // ExitRequest.
    void requestExit();
    bool exitRequested() const { return m_exitRequested; }

    core::Clock& clock() { return *m_clock; }

private:
    int readKey(int timeoutMs, qint64 deadline);
    int pop();
    bool dispatch(int code);

    core::Clock* m_clock;
    std::deque<int> m_buffer;
    BindingSet m_bindings;
    BindingSet m_globals;
    const KeySet* m_ownKeys = nullptr; // the waiting screen's key table
    std::map<int, int> m_running;      // keys whose handler is running
    QString m_field;
    bool m_fieldIsDate = false;
    KeyFeeder* m_feeder = nullptr;
    QEventLoop* m_loop = nullptr;
    int m_lastKey = 0;
    bool m_exitRequested = false;
};

// Binds a key in the screen layer for the life of a scope and then puts back what was bound
// before.
class ScopedKey {
public:
    ScopedKey(Keyboard& keyboard, int code, Keyboard::Handler handler);
    ~ScopedKey();
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

private:
    Keyboard& m_keyboard;
    int m_code;
    Keyboard::Handler m_previous;
};

// Keeps all bindings of a scope's caller and puts them back when the scope ends.
class ScopedBindings {
public:
    explicit ScopedBindings(Keyboard& keyboard)
        : m_keyboard(keyboard), m_saved(keyboard.bindings()) {}
    ~ScopedBindings() { m_keyboard.setBindings(std::move(m_saved)); }
    ScopedBindings(const ScopedBindings&) = delete;
    ScopedBindings& operator=(const ScopedBindings&) = delete;

private:
    Keyboard& m_keyboard;
    Keyboard::BindingSet m_saved;
};

} // namespace console
