/*
 * Tests PASSROOT, which compares a typed supervisor password with the clave_maestra column of the
 * paramet table on the test database. Each test stores a password or none, scripts the keys and
 * calls PASSROOT. It then checks the boolean result, the messages the ui support recorded, and
 * that the box leaves the screen as it found it.
 */
#include "common/console/console.h"
#include "common/console/key_script.h"
#include "common/console/primitives.h"
#include "console_test_support.h"
#include "support/db_fixture.h"

using namespace console;

// The supervisor password against the company's paramet row on the test server.
class Passroot : public testsupport::DbTest {
protected:
    // Every test starts from an empty paramet table, so PASSROOT sees no password until
    // storePassword inserts one row.
    void SetUp() override {
        DbTest::SetUp();
        exec("delete from paramet");
    }
    void storePassword(const QString& password) {
        exec(sql::Sql("insert into paramet set clave_maestra=") << sql::text(password));
    }

    // The script is built from con, so it must stay declared after con: members are constructed in
    // declaration order.
    Console con{clock};
    KeyScript script{con};
};

TEST_F(Passroot, ABlankPasswordIsNotConfigured) {
    // SetUp runs once per test, so the loop empties the table itself. A stored value of only
    // blanks must give the same "not configured" alert as having no row at all, and the typed
    // "1234" is never compared.
    for (const bool withRow : {true, false}) {
        exec("delete from paramet");
        if (withRow) storePassword(QStringLiteral("   "));
        ui.clear();
        script.type(u"1234{Enter}");
        EXPECT_FALSE(PASSROOT(con, *session)) << withRow;
        EXPECT_EQ(ui.lines(), QStringList{QStringLiteral(
                                  "alert: Clave maestra no configurada para esta empresa")})
            << withRow;
        EXPECT_TRUE(script.finished());
    }
}

TEST_F(Passroot, TheTypedPasswordMustMatchExactly) {
    // The stored password is "Ab12ñx" with two padding blanks. Only typing exactly "Ab12ñx"
    // passes: a lower-case a, n for ñ or a missing last character all fail. Esc also counts as a
    // wrong password and shows the same message box.
    storePassword(QStringLiteral("Ab12ñx  ")); // blanks that pad the column do not count
    struct Case {
        const char16_t* keys;
        bool accepted;
    };
    const Case cases[] = {
        {u"Ab12ñx{Enter}", true},  {u"ab12ñx{Enter}", false}, // case counts
        {u"Ab12nx{Enter}", false}, {u"Ab12ñ{Enter}", false},  {u"{Esc}", false},
    };
    for (const Case& c : cases) {
        // The ui log builds up across calls, so it is emptied before each case is checked.
        ui.clear();
        script.type(QString::fromUtf16(c.keys));
        EXPECT_EQ(PASSROOT(con, *session), c.accepted) << QString::fromUtf16(c.keys).toStdString();
        EXPECT_EQ(ui.lines(), c.accepted ? QStringList()
                                         : QStringList{QStringLiteral("msgBox: Clave incorrecta")})
            << QString::fromUtf16(c.keys).toStdString();
        EXPECT_TRUE(script.finished());
    }
}

// A row of 'z' at row 17 sits under where the box opens. Once the box closes, both that row and
// the whole saved screen must come back unchanged.
TEST_F(Passroot, TheBoxAsksAndPutsTheScreenBack) {
    storePassword(QStringLiteral("clave99"));
    con.setColor(u"w/b");
    con.clearScreen();
    con.write(17, 40, QString(50, u'z'));
    const ScreenArea before = con.saveScreen();
    script
        .check([&] {
            EXPECT_EQ(con.charAt(15, 50), QChar(u'┌'));
            EXPECT_EQ(con.charAt(19, 79), QChar(u'┘'));
            EXPECT_EQ(con.text(17, 51, 17), QStringLiteral("Ingrese password:"));
            EXPECT_EQ(con.attrAt(17, 51), Attr(Black, White));
            EXPECT_EQ(con.attrAt(17, 68), Attr(BrightWhite, White));
            EXPECT_EQ(con.cursorShape(), CursorShape::Block);
            EXPECT_EQ(con.row(), 17);
            EXPECT_EQ(con.col(), 68);
        })
        .type(u"clave9")
        .check([&] { EXPECT_EQ(con.text(17, 68, 10), QStringLiteral("******    ")); })
        .type(u"9{Enter}");
    EXPECT_TRUE(PASSROOT(con, *session));
    EXPECT_EQ(con.text(17, 40, 50), QString(50, u'z'));
    const ScreenArea after = con.saveScreen();
    EXPECT_TRUE(after.cells == before.cells);
}
