#include "common/console/exit_request.h"
#include "common/console/key_script.h"
#include "common/console/keyboard.h"
#include "common/console/keys.h"
#include "console_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

using namespace console;

class KeyboardTest : public ConsoleTest {
protected:
    Keyboard& kb = con.keyboard();
};

TEST_F(KeyboardTest, ScriptedKeysArriveInOrderAndNamedKeysAreRead) {
    script.type(u"aÑ{Enter}{{x}{Ctrl+PgUp}{Alt+F11}");
    const int expected[] = {'a', 165, key::Enter, '{', 'x', '}', key::CtrlPgUp, key::AltF11};
    for (const int k : expected)
        EXPECT_EQ(con.inkey(kForever, Bindings::Ignore), k);
    EXPECT_TRUE(script.finished());
}

TEST_F(KeyboardTest, AWaitWithNoKeysLeftFailsInsteadOfBlocking) {
    script.type(u"a");
    EXPECT_EQ(con.inkey(), 'a');
    EXPECT_THROW(con.inkey(), ScriptExhausted);
}

TEST_F(KeyboardTest, TimedWaitsRunOutOnTheClockWithoutTakingScriptKeys) {
    script.type(u"z");
    EXPECT_EQ(con.inkey(3000), key::None);
    EXPECT_EQ(elapsed(), 3000);
    // The key typed ahead is taken at once by a timed wait, and polling never waits.
    kb.push('q');
    EXPECT_EQ(con.inkey(3000), 'q');
    EXPECT_EQ(con.inkey(0), key::None);
    EXPECT_EQ(elapsed(), 3000);
    EXPECT_EQ(con.inkey(), 'z');
    EXPECT_EQ(script.waits(), 2);
}

TEST_F(KeyboardTest, BadKeyNotationIsRefused) {
    std::vector<KeyScript::Step> steps;
    QString error;
    EXPECT_FALSE(KeyScript::parse(u"ab{Enter", steps, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unclosed"))) << error.toStdString();
    EXPECT_FALSE(KeyScript::parse(u"{}", steps, &error));
    EXPECT_FALSE(KeyScript::parse(u"€", steps, &error));
    steps.clear();
    ASSERT_TRUE(KeyScript::parse(u"ab\n{Esc}\r\n{click:btn_ok}", steps, &error));
    ASSERT_EQ(steps.size(), 4u); // line breaks are not keys
    EXPECT_EQ(steps[3].kind, KeyScript::Step::Kind::Token);
    EXPECT_EQ(steps[3].token, QStringLiteral("click:btn_ok"));
}

TEST_F(KeyboardTest, ARepeatCountTypesANamedKeyThatManyTimes) {
    // What each script types, as "key tokens" joined by spaces; empty: refused.
    struct Case {
        const char16_t* keys;
        const char* typed;
    } cases[] = {
        {u"{Down*3}", "{Down} {Down} {Down}"},
        {u"a{Enter*1}b", "a {Enter} b"},
        {u"{Ctrl+PgUp*2}{Esc}", "{Ctrl+PgUp} {Ctrl+PgUp} {Esc}"},
        {u"{{Down*2}", "{ D o w n * 2 }"}, // a literal brace: no key name at all
        {u"{click:a*2}", "click:a*2"},     // not a key: a token as written, for the handlers
        {u"{Down*0}", ""},
        {u"{Down*x}", ""},
        {u"{Down*}", ""},
        {u"{Down*-2}", ""},
        {u"{Down*1000}", ""},
        {u"{Down*2x}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.keys).toStdString());
        std::vector<KeyScript::Step> steps;
        QString error;
        const bool ok = KeyScript::parse(c.keys, steps, &error);
        if (*c.typed == '\0') {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(QStringLiteral("repeat"))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(ok) << error.toStdString();
        QStringList typed;
        for (const KeyScript::Step& s : steps)
            typed << s.token;
        EXPECT_EQ(typed.join(u' '), QString::fromUtf8(c.typed));
    }
    // The repeated keys arrive as keys, one per wait.
    script.type(u"{Down*14}x");
    for (int n = 0; n < 14; ++n)
        EXPECT_EQ(con.inkey(kForever, Bindings::Ignore), key::Down);
    EXPECT_EQ(con.inkey(kForever, Bindings::Ignore), 'x');
    EXPECT_TRUE(script.finished());
    // A bad count is a fault of the script, not keys typed.
    EXPECT_THROW(script.type(u"{Down*0}"), ScriptError);
    EXPECT_TRUE(script.finished());
}

TEST_F(KeyboardTest, BraceTokensGoToTheRegisteredHandlers) {
    QStringList seen;
    script.addTokenHandler([&](const QString& token) {
        if (!token.startsWith(QStringLiteral("set:"))) return false;
        seen << token;
        return true;
    });
    script.type(u"{set:txt_a=1}x{nadie:sabe}");
    EXPECT_EQ(con.inkey(), 'x');
    EXPECT_EQ(seen, QStringList{QStringLiteral("set:txt_a=1")});
    EXPECT_THROW(con.inkey(), ScriptError);
}

TEST_F(KeyboardTest, ChecksRunAtTheirWait) {
    int seenAt = -1;
    script.type(u"a").check([&] { seenAt = script.waits(); }).type(u"b");
    EXPECT_EQ(con.inkey(), 'a');
    EXPECT_EQ(seenAt, -1);
    EXPECT_EQ(con.inkey(), 'b');
    EXPECT_EQ(seenAt, 2);
}

TEST_F(KeyboardTest, BoundKeysRunTheirHandlerAndTheWaitGoesOn) {
    int helps = 0;
    kb.setKey(key::F1, [&] {
        ++helps;
        // F1 inside the help does not start a second one: it is an ordinary key there.
        EXPECT_EQ(con.inkey(), key::F1);
    });
    script.type(u"{F1}{F1}a{F1}");
    EXPECT_EQ(con.inkey(), 'a');
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(con.inkey(kForever, Bindings::Ignore), key::F1); // the boxes read keys raw
    {
        const ScopedKey f1(kb, key::F1, Keyboard::Handler()); // unbound for a scope
        EXPECT_FALSE(kb.isBound(key::F1));
    }
    EXPECT_TRUE(kb.isBound(key::F1));

    // A screen keeps its caller's bindings and puts them back.
    {
        const ScopedBindings saved(kb);
        kb.setKey(key::F2, [] {});
        kb.unsetKey(key::F1);
    }
    EXPECT_TRUE(kb.isBound(key::F1));
    EXPECT_FALSE(kb.isBound(key::F2));
}

// The program's keys (F1, Alt+F11, Alt+F12) are a fallback: a key the waiting screen's key table
// names reaches the screen, a screen binding runs before the program's, and a wait without a key
// table of its own (a form or a box inside the screen) runs the program's again.
TEST_F(KeyboardTest, AScreensOwnKeysComeBeforeTheProgramsKeys) {
    QStringList ran;
    kb.setGlobalKey(key::F1, [&] { ran << QStringLiteral("help"); });
    kb.setGlobalKey(key::AltF11, [&] { ran << QStringLiteral("aplicaciones"); });
    const KeySet table{key::F1, key::Esc};
    struct Case {
        const char* what;
        const char16_t* keys;
        bool withTable;
        bool screenBinding; // the screen layer binds F1 for the wait
        int returned;
        QStringList ran;
    } cases[] = {
        {"no table: the program's F1", u"{F1}x", false, false, 'x', {QStringLiteral("help")}},
        {"the table's F1 reaches the screen", u"{F1}", true, false, key::F1, {}},
        {"a key outside the table still falls back",
         u"{Alt+F11}{Esc}",
         true,
         false,
         key::Esc,
         {QStringLiteral("aplicaciones")}},
        {"a screen binding before the program's",
         u"{F1}x",
         false,
         true,
         'x',
         {QStringLiteral("campo")}},
        {"the table before any binding", u"{F1}", true, true, key::F1, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        std::optional<ScopedKey> field;
        if (c.screenBinding) field.emplace(kb, key::F1, [&] { ran << QStringLiteral("campo"); });
        script.type(c.keys);
        EXPECT_EQ(c.withTable ? con.inkey(table) : con.inkey(), c.returned) << c.what;
        EXPECT_EQ(ran, c.ran) << c.what;
        EXPECT_TRUE(script.finished()) << c.what;
    }
    // A wait inside a handler has its own table (none here): the program's keys run there even
    // where the screen that waits outside claims them.
    ran.clear();
    kb.setGlobalKey(key::F2, [&] { EXPECT_EQ(con.inkey(), 'y'); });
    script.type(u"{F2}{F1}yz");
    EXPECT_EQ(con.inkey(KeySet{key::F1}), 'z');
    EXPECT_EQ(ran, QStringList{QStringLiteral("help")});
}

TEST_F(KeyboardTest, TypedKeysAreLimitedAndHeldKeysDoNotPileUp) {
    kb.post('a');
    kb.post('b', true); // a repeat while a key waits is dropped
    EXPECT_EQ(kb.pending(), 1u);
    for (int i = 0; i < 100; ++i)
        kb.post('x');
    EXPECT_EQ(kb.pending(), Keyboard::kTypeAheadLimit);
    kb.clear();
    kb.post('c', true); // a repeat with nothing waiting is a key
    EXPECT_EQ(con.inkey(0), 'c');
}

TEST_F(KeyboardTest, TheRealWaitEndsWithATypedKeyOrAnExitRequest) {
    Keyboard real(clock);
    QTimer::singleShot(0, [&] { real.post('k'); });
    EXPECT_EQ(real.inkey(), 'k');
    QTimer::singleShot(0, [&] { real.requestExit(); });
    EXPECT_THROW(real.inkey(), ExitRequest);
}

TEST_F(KeyboardTest, TheScreenLogShowsEveryWait) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.log"));
    ASSERT_TRUE(script.openScreenLog(path, nullptr));
    script.addLogProvider([] { return QStringList{QStringLiteral("extra line")}; });
    script.type(u"a{Enter}");
    con.write(2, 4, u"Hola");
    EXPECT_EQ(con.inkey(), 'a');
    con.write(3, 4, u"Chao");
    EXPECT_EQ(con.inkey(1000), key::None); // timed waits are logged too
    con.write(4, 96, u"Adios");            // cut at the edge: noted before the next wait's screen
    EXPECT_EQ(con.inkey(), key::Enter);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    const qsizetype blockSize = 1 + 36 + 1;
    ASSERT_GE(lines.size(), 3 * blockSize);
    EXPECT_EQ(lines[0], QStringLiteral("--- wait 1"));
    EXPECT_EQ(lines[1 + 2], QStringLiteral("    Hola"));
    EXPECT_EQ(lines[1 + 3], QString());
    EXPECT_EQ(lines[37], QStringLiteral("extra line"));
    EXPECT_EQ(lines[blockSize], QStringLiteral("--- wait 2"));
    EXPECT_EQ(lines[blockSize + 1 + 3], QStringLiteral("    Chao"));
    EXPECT_EQ(lines[2 * blockSize],
              QStringLiteral("--- draw fault: row 4, column 96: \"Adios\" does not fit the "
                             "screen, \"s\" is cut off"));
    EXPECT_EQ(lines[2 * blockSize + 1], QStringLiteral("--- wait 3"));
}
