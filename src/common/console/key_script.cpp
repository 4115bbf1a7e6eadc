/*
 * Drives the console keyboard from a queue of scripted steps instead of a person. parse() turns
 * key notation into Key and Token steps, and type(), key(), check() and load() append to the
 * queue. The constructor installs the script as the keyboard's feeder, and the destructor puts the
 * earlier feeder back. Each wait logs the screen and runs the checks at the head of the queue;
 * feed() comes from a console wait, while windowWait() and timedWindowWait() come from a modal
 * window. The untimed waits then hand out one step. A failure reported through fail() is kept and
 * thrown at the next feed().
 */
#include "common/console/key_script.h"

#include "common/console/console.h"

#include <QTextStream>
#include <algorithm>

namespace console {

namespace {

// A screen that keeps running out timed waits after the keys are gone never asks for a key;
// past this many the run ends as if it had.
constexpr int kTimedWaitsAfterEnd = 1000;

// Sets the flag for one scope and clears it on the way out, also when an exception leaves the
// scope; busy() reports this flag.
struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};

} // namespace

// Remembers whichever feeder the keyboard had, so the destructor can hand the keyboard back to it.
KeyScript::KeyScript(Console& console)
    : m_console(console), m_previousFeeder(console.keyboard().feeder()) {
    m_console.keyboard().setFeeder(this);
}

KeyScript::~KeyScript() {
    // Restores the earlier feeder only while this script is still installed, so a feeder set since
    // is left in place.
    if (m_console.keyboard().feeder() == this) m_console.keyboard().setFeeder(m_previousFeeder);
}

// Steps are appended to the caller's vector as they are read, so on a fault it may already hold
// the steps before it. Example: "ab{Down*3}" gives five Key steps: a, b and three Downs.
bool KeyScript::parse(QStringView keys, std::vector<Step>& steps, QString* error) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    // Fails for characters ofChar cannot map, which are those below code 32 and code 127.
    auto addChar = [&](QChar ch) {
        const int code = key::ofChar(ch);
        if (code == key::None) return false;
        Step s;
        s.code = code;
        s.stroke = keyStrokeForChar(ch);
        s.token = QString(ch);
        steps.push_back(std::move(s));
        return true;
    };
    for (qsizetype i = 0; i < keys.size();) {
        const QChar ch = keys[i];
        // Line breaks are dropped, so a key file may be split over lines freely.
        if (ch == u'\r' || ch == u'\n') {
            ++i;
            continue;
        }
        if (ch != u'{') {
            if (!addChar(ch))
                return fail(QStringLiteral("cannot type the character U+%1 at position %2")
                                .arg(ch.unicode(), 4, 16, QLatin1Char('0'))
                                .arg(i + 1));
            ++i;
            continue;
        }
        // "{{" yields one '{' step; a lone '}' outside braces is typed as a plain character.
        if (i + 1 < keys.size() && keys[i + 1] == u'{') {
            addChar(ch);
            i += 2;
            continue;
        }
        // The name runs to the first '}', so neither a key name nor a token can hold a '}'.
        const qsizetype close = keys.indexOf(u'}', i + 1);
        if (close < 0) return fail(QStringLiteral("unclosed \"{\" at position %1").arg(i + 1));
        const QString name = keys.mid(i + 1, close - i - 1).toString();
        if (name.trimmed().isEmpty())
            return fail(QStringLiteral("empty braces at position %1").arg(i + 1));
        // "{Down*14}": a named key typed that many times.
        QString keyName = name;
        int times = 1;
        // The split at the last '*' happens only when '*' is not first and the text before it is a
        // known key name. So "{Down*14}" repeats, while "{click:a*b}" stays one whole token.
        if (const qsizetype star = name.lastIndexOf(u'*');
            star > 0 && keyStrokeForName(name.left(star))) {
            keyName = name.left(star);
            const QString count = name.mid(star + 1);
            // One to three digits, so "0", "000", "1000" and "12a" are all refused.
            bool ok = !count.isEmpty() && count.size() <= 3 &&
                      std::all_of(count.begin(), count.end(),
                                  [](QChar c) { return c >= u'0' && c <= u'9'; });
            times = ok ? count.toInt() : 0;
            if (times < 1)
                return fail(QStringLiteral("bad repeat count in {%1} at position %2 (1 to 999)")
                                .arg(name)
                                .arg(i + 1));
        }
        Step s;
        // A name that parses as a stroke but maps to no program key code is an error rather than a
        // token.
        if (const auto stroke = keyStrokeForName(keyName)) {
            s.code = keyCode(*stroke);
            if (s.code == key::None)
                return fail(QStringLiteral("{%1} is not a key the program uses").arg(keyName));
            s.stroke = *stroke;
            s.token = u'{' + keyName + u'}';
        } else {
            // Any other name becomes a token, handed over unchanged at feed time.
            s.kind = Step::Kind::Token;
            s.token = name;
        }
        // Copies times−1 steps and then moves the original in, giving exactly times steps.
        for (int n = 1; n < times; ++n)
            steps.push_back(s);
        steps.push_back(std::move(s));
        i = close + 1;
    }
    return true;
}

// Parses into a local vector first, so notation that fails adds nothing to the script before
// ScriptError is thrown.
KeyScript& KeyScript::type(QStringView keys) {
    std::vector<Step> steps;
    QString error;
    if (!parse(keys, steps, &error)) throw ScriptError(error.toStdString());
    for (Step& s : steps)
        m_steps.push_back(std::move(s));
    return *this;
}

// The token is keyName's text. The stroke comes from that name when it parses, else from the
// character of a printable code; otherwise it keeps its default.
KeyScript& KeyScript::key(int code) {
    Step s;
    s.code = code;
    s.token = keyName(code);
    if (const auto stroke = keyStrokeForName(s.token))
        s.stroke = *stroke;
    else if (key::isPrintable(code))
        s.stroke = keyStrokeForChar(key::toChar(code));
    m_steps.push_back(std::move(s));
    return *this;
}

// The check runs at a later wait, before the step that follows it is taken.
KeyScript& KeyScript::check(std::function<void()> check) {
    Step s;
    s.kind = Step::Kind::Check;
    s.check = std::move(check);
    m_steps.push_back(std::move(s));
    return *this;
}

bool KeyScript::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read the key file %1").arg(path);
        return false;
    }
    std::vector<Step> steps;
    QString fault;
    // The file is read whole as UTF-8. As with type(), nothing is appended unless every line
    // parses.
    if (!parse(QString::fromUtf8(file.readAll()), steps, &fault)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, fault);
        return false;
    }
    for (Step& s : steps)
        m_steps.push_back(std::move(s));
    return true;
}

// Any earlier log is closed first; the draw audit is turned on only once the new file is open.
bool KeyScript::openScreenLog(const QString& path, QString* error) {
    m_log.close();
    m_log.setFileName(path);
    if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error) *error = QStringLiteral("cannot write the screen log %1").arg(path);
        return false;
    }
    // A logged run notes what the screen cuts or draws over a frame.
    m_console.setDrawAudit(true);
    return true;
}

// Each entry holds, in order: the draw faults new since the last entry, the header, the console
// rows, then the provider lines. Both the stream and the file are flushed, so the log stays
// complete if the run throws right after.
void KeyScript::logScreen(const QString& what) {
    if (!m_log.isOpen()) return;
    QTextStream out(&m_log);
    out.setEncoding(QStringConverter::Utf8);
    // The faults stay with the console, so a test that logs its screens still fails on them.
    const QStringList& faults = m_console.drawFaults();
    // If the console's fault list shrank, the count restarts at zero. Example: with 5 logged and 2
    // now listed, both current faults are written.
    if (m_faultsLogged > faults.size()) m_faultsLogged = 0; // taken since
    for (qsizetype i = m_faultsLogged; i < faults.size(); ++i)
        out << "--- draw fault: " << faults[i] << '\n';
    m_faultsLogged = faults.size();
    out << "--- " << what << '\n';
    for (const QString& line : m_console.lines())
        out << line << '\n';
    for (const LogProvider& provider : m_logProviders) {
        if (!provider) continue;
        for (const QString& line : provider())
            out << line << '\n';
    }
    out.flush();
    m_log.flush();
}

void KeyScript::logError(const QString& message) {
    if (!m_log.isOpen()) return;
    QTextStream out(&m_log);
    out.setEncoding(QStringConverter::Utf8);
    out << "--- error: " << message << '\n';
    out.flush();
    m_log.flush();
}

// Waits are numbered from 1, and every wait, timed or not, adds one.
void KeyScript::beginWait() {
    ++m_waits;
    logScreen(QStringLiteral("wait %1").arg(m_waits));
}

// Stops at the first Key or Token step, so only the checks directly ahead run.
void KeyScript::runChecks() {
    while (!m_steps.empty() && m_steps.front().kind == Step::Kind::Check) {
        // The check is taken off the queue before it runs, so a check that throws or appends steps
        // leaves the queue consistent.
        const auto check = std::move(m_steps.front().check);
        m_steps.pop_front();
        if (check) check();
    }
}

bool KeyScript::runToken(const QString& token) {
    for (const TokenHandler& handler : m_tokenHandlers) {
        if (handler && handler(token)) return true;
    }
    return false;
}

bool KeyScript::feed(Keyboard& keyboard, int timeoutMs) {
    // A failure recorded by fail() during a window wait surfaces here, at the next console wait.
    if (!m_failure.isEmpty()) throw ScriptError(m_failure.toStdString());
    const Busy busy(m_busy);
    beginWait();
    runChecks();
    // A timed wait never takes a step; returning false lets the keyboard sleep the time out on the
    // clock.
    if (timeoutMs > 0) {
        // The counter moves only once the queue is empty. On the 1001st timed wait after that, the
        // run ends the same way an untimed wait on an empty queue does.
        if (m_steps.empty() && ++m_timedWaitsAfterEnd > kTimedWaitsAfterEnd) {
            if (m_endOfKeys) m_endOfKeys();
            throw ScriptExhausted();
        }
        return false;
    }
    // Any untimed wait resets the count of timed waits.
    m_timedWaitsAfterEnd = 0;
    // The end callback runs first; ScriptExhausted is then thrown unless the callback threw
    // already.
    if (m_steps.empty()) {
        if (m_endOfKeys) m_endOfKeys();
        throw ScriptExhausted();
    }
    // Only Key steps are refused while a modal window is named; tokens still go through.
    if (m_steps.front().kind == Step::Kind::Key && m_modalWindow) {
        if (const QString window = m_modalWindow(); !window.isEmpty()) {
            const QString message =
                QStringLiteral("%1 is typed on the text screen while the window \"%2\" is open")
                    .arg(m_steps.front().token, window);
            logError(message);
            throw ScriptError(message.toStdString());
        }
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step.kind == Step::Kind::Key) {
        keyboard.push(step.code);
        return true;
    }
    // A token pushes no key, yet true is returned, so the keyboard's loop calls feed() again,
    // which counts and logs another wait.
    if (!runToken(step.token)) {
        const QString message = QStringLiteral("nothing handles {%1}").arg(step.token);
        logError(message);
        throw ScriptError(message.toStdString());
    }
    return true;
}

// Unlike feed(), this skips the modal and failure tests and hands out Key and Token steps alike.
// It gives nothing when the queue is empty.
std::optional<KeyScript::Step> KeyScript::windowWait() {
    const Busy busy(m_busy);
    beginWait();
    runChecks();
    if (m_steps.empty()) return std::nullopt;
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    return step;
}

// The busy scope closes before the sleep, so busy() is already false while the clock advances.
void KeyScript::timedWindowWait(int milliseconds) {
    {
        const Busy busy(m_busy);
        beginWait();
        runChecks();
    }
    if (milliseconds > 0) m_console.clock().sleep(milliseconds);
}

// Every failure is logged, but only the first is kept to be thrown.
void KeyScript::fail(const QString& message) {
    logError(message);
    if (m_failure.isEmpty()) m_failure = message;
}

} // namespace console
