#pragma once

#include "common/console/keyboard.h"
#include "common/console/keys.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace console {

class Console;

// A wait for a key found the script empty (in a test: the screen asked for more keys than the
// test gave).
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script has no more keys") {}
};
// A key the script cannot type, or a brace token nobody handles.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keys and checks in place of a person at the keyboard.
//
// Steps run in order at the waits for a key. At each wait the script first writes the screen to
// its screen log (when it has one), then runs the checks that come next, then takes one step: a
// key goes to whoever waits (the console's inkey(), or the focused control of an open modal
// window), a brace token goes to the token handlers. A timed wait (the three-second message box)
// takes no key from the script: it runs out at once, advancing the clock by its time. When a wait
// for a key finds no steps left the run ends: by default ScriptExhausted is thrown, so a screen
// that wants more keys than the test gave fails instead of hanging.
//
// Key notation (key files and type()): plain text is typed as it stands; named keys go between
// braces, "{Enter}", "{Esc}", "{F4}", "{Ctrl+Enter}", "{Alt+F11}", "{Down}", "{Ctrl+PgUp}",
// "{Backspace}" (see keyStrokeForName); "{Down*14}" types a named key fourteen times (1 to 999);
// "{{" types a brace. Line breaks are not keys (type
// "{Enter}"). Any other brace token, such as "{click:btn_ok}", is handed to the token handlers.
//
// Other kits plug in here:
//   addTokenHandler(f)  f(token) runs a brace token the keyboard does not know ("click:btn_ok",
//                       "set:txt_a=1", without the braces) and returns true when it did;
//   addLogProvider(f)   f() gives extra lines for the screen log, written after the console rows
//                       at every wait (an open window's title and controls).
// Windows: while a modal window is open, the widget layer (DialogScriptDriver) calls
// windowWait() whenever that window waits for input, and carries the step out: a key goes to the
// focused control, a token to runToken(). A window that closes by itself is a timed wait
// (timedWindowWait()). A token handler that knows a token but cannot apply it calls fail(): the
// fault is logged and the run ends at the next console wait. A key meant for a console wait while
// a modal window is open ends the run too (see setModalWindow).
class KeyScript final : public KeyFeeder {
public:
    struct Step {
        enum class Kind { Key, Token, Check };
        Kind kind = Kind::Key;
        int code = 0;     // Key: the program's key code
        KeyStroke stroke; // Key: the same key for a window
        QString token;    // Key: as written; Token: the text between the braces
        std::function<void()> check;
    };

    using TokenHandler = std::function<bool(const QString& token)>;
    using LogProvider = std::function<QStringList()>;

    // Becomes the console keyboard's source of keys until destroyed.
    explicit KeyScript(Console& console);
    ~KeyScript() override;
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    // Appends keys in key notation; throws ScriptError for notation it cannot type.
    KeyScript& type(QStringView keys);
    KeyScript& key(int code);
    KeyScript& check(std::function<void()> check);
    // Appends the keys of a key file; false with a message when it cannot be read or typed.
    bool load(const QString& path, QString* error);
    // Parses key notation into steps; false with a message on the first fault.
    static bool parse(QStringView keys, std::vector<Step>& steps, QString* error);

    void addTokenHandler(TokenHandler handler) { m_tokenHandlers.push_back(std::move(handler)); }
    void addLogProvider(LogProvider provider) { m_logProviders.push_back(std::move(provider)); }

    // Writes "--- wait N" and the screen at every wait to this file (created afresh), each after
    // a line "--- draw fault: ..." per fault the console's draw audit (turned on here) noted.
    bool openScreenLog(const QString& path, QString* error);
    // Writes "--- what" and the screen (the program's last screen when it ends).
    void logScreen(const QString& what);
    // Writes "--- error: message".
    void logError(const QString& message);

    // Names the modal window open now (empty text when none is). A key for a text-screen wait
    // while one is open is a fault: a person could not type it there, the window has the
    // keyboard. The window layer sets it.
    void setModalWindow(std::function<QString()> modalWindow) {
        m_modalWindow = std::move(modalWindow);
    }

    // What a wait for a key does when no steps are left; by default it throws ScriptExhausted.
    void setEndOfKeys(std::function<void()> end) { m_endOfKeys = std::move(end); }

    int waits() const { return m_waits; }
    bool finished() const { return m_steps.empty(); }
    std::size_t remaining() const { return m_steps.size(); }
    // True while a wait is being served (the window layer must not start another).
    bool busy() const { return m_busy; }

    // A modal window waits for input: writes the screen log, runs the checks that come next and
    // takes the next key or token off the script; nothing when none is left. The caller carries
    // the step out after this returns (sending a key to the focused control, or runToken()).
    std::optional<Step> windowWait();
    // A window that closes by itself after a time waits: like a timed console wait it takes no
    // key; the screen is logged, the checks that come next run and the clock moves on by that
    // time, so the window sees its time has passed.
    void timedWindowWait(int milliseconds);
    // Offers a brace token to the token handlers; true when one of them ran it.
    bool runToken(const QString& token);
    // A fault found while a window waited; it is logged and the next console wait throws it.
    void fail(const QString& message);
    bool failed() const { return !m_failure.isEmpty(); }

    bool feed(Keyboard& keyboard, int timeoutMs) override;

private:
    void beginWait();
    void runChecks();

    Console& m_console;
    std::deque<Step> m_steps;
    std::vector<TokenHandler> m_tokenHandlers;
    std::vector<LogProvider> m_logProviders;
    std::function<void()> m_endOfKeys;
    std::function<QString()> m_modalWindow;
    QFile m_log;
    qsizetype m_faultsLogged = 0; // draw faults already written to the log
    int m_waits = 0;
    int m_timedWaitsAfterEnd = 0;
    QString m_failure;
    bool m_busy = false;
    KeyFeeder* m_previousFeeder = nullptr;
};

} // namespace console
