/*
 * Tests Form, a data-entry screen driven by a KeyScript that stands in for the keyboard. The tests
 * check what may be typed, field checks and their messages, skipped fields, Esc, field kinds and
 * pictures, PgDn and Ctrl+W, cursor shapes, help and per-field hooks. Each test declares the
 * fields, queues keys with script.type, and places script.check callbacks between keys; a callback
 * runs at that point of the key sequence while run is in progress. After run the test reads the
 * field values, exitKey, escaped and changed, and uses script.finished to confirm every queued key
 * was used.
 */
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "console_test_support.h"

#include <functional>

using namespace console;

namespace {

class Forms : public ConsoleTest {
protected:
    void SetUp() override {
        // The standard colour w/b is used for labels, the enhanced colour +w/r for the field being
        // edited, and the fifth slot n/w for the other fields. The fixture's label, active and
        // inactive match these.
        con.setColor(u"w/b,+w/r,,,n/w");
        // The hidden cursor lets the cursor-shape test check that run puts the shape back
        // afterwards.
        con.setCursorShape(CursorShape::Hidden);
    }
    const Attr label{White, Blue};
    const Attr active{BrightWhite, Red};
    const Attr inactive{Black, White};
};

// A text field takes only what the company tables can store: the console's line-drawing and
// shading characters sound the refusal tone and leave the field as it was.
TEST_F(Forms, CharactersTheTablesCannotStoreAreNotTyped) {
    Form form(con);
    form.text(QStringLiteral("NOMBRE"), 6, 10, QStringLiteral("Nombre:"), QString()).length(8);
    // The box-drawing and shading characters are refused, so two refusal tones are recorded. The
    // other letters fill four of the eight columns.
    script.type(u"a\u2500\u2591b\u00F1\u00BA{Enter}");
    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.text(QStringLiteral("NOMBRE")), QStringLiteral("ab\u00F1\u00BA    "));
    EXPECT_EQ(con.tones(), std::vector<Tone>(2, Tone{kRefusedTone, 1}));
    EXPECT_TRUE(script.finished());
}

TEST_F(Forms, AFailedCheckShowsItsMessageAndKeepsTheCursorInTheField) {
    Form form(con);
    form.text(QStringLiteral("CODIGO"), 5, 10, QStringLiteral("Código:"), QString(),
              QStringLiteral("@!"))
        .length(6)
        .check([&](Form& f) {
            // The check passes when the code is not blank. Otherwise it shows the message and
            // returns what MSGBOX2 returns, which here keeps the cursor in the field.
            return !f.text(QStringLiteral("CODIGO")).trimmed().isEmpty() ||
                   MSGBOX2(con, QStringLiteral("Código no puede quedar vacío"));
        });
    form.text(QStringLiteral("NOMBRE"), 6, 10, QStringLiteral("Nombre:"), QString()).length(20);

    bool boxShown = false;
    script.type(u"{Enter}");
    // The message appears on screen row 16 while the check fails.
    script.check([&] {
        boxShown = con.rowText(16).contains(QStringLiteral("Código no puede quedar vacío"));
    });
    script.type(u"a");
    script.check([&] {
        // Still in the code field, one column on.
        EXPECT_EQ(con.row(), 5);
        // The label "Código:" is seven characters at column 10, so the field starts at column 18.
        // The "@!" picture turns the typed "a" into "A".
        EXPECT_EQ(con.col(), 19);
        EXPECT_EQ(con.text(5, 18, 6), QStringLiteral("A     "));
        EXPECT_EQ(con.attrAt(5, 18), active);
    });
    script.type(u"b{Enter}");
    script.check([&] {
        EXPECT_EQ(con.row(), 6);
        EXPECT_EQ(con.col(), 18);
        EXPECT_EQ(con.text(5, 18, 6), QStringLiteral("AB    "));
        // Leaving the field redraws it in the inactive colour.
        EXPECT_EQ(con.attrAt(5, 18), inactive);
    });
    script.type(u"{Enter}");

    EXPECT_TRUE(form.run());
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(form.text(QStringLiteral("CODIGO")), QStringLiteral("AB    "));
    EXPECT_EQ(form.exitKey(), key::Enter);
    EXPECT_TRUE(script.finished());
}

TEST_F(Forms, FieldsOutsideTheirConditionAreShownButSkipped) {
    const bool adding = false;
    Form form(con);
    form.text(QStringLiteral("USUARIO"), 10, 24, QStringLiteral("Usuario:"),
              QStringLiteral("jperez"))
        .length(15)
        .active(adding);
    form.text(QStringLiteral("NOMBRE"), 11, 24, QStringLiteral("Nombre :"),
              QStringLiteral("Juan Pérez"))
        .length(40);
    form.text(QStringLiteral("MAIL"), 12, 24, QStringLiteral("Mail      :"), QString()).length(30);
    form.text(QStringLiteral("PASSMAIL"), 13, 24, QStringLiteral("Clave Mail:"), QString())
        .length(20)
        .activeWhen([](Form& f) { return !f.text(QStringLiteral("MAIL")).trimmed().isEmpty(); });
    form.logical(QStringLiteral("ACTIVO"), 14, 24, QStringLiteral("Usuario Activo (S/N):"), true);

    auto cursorRow = [&](int row) { script.check([&, row] { EXPECT_EQ(con.row(), row); }); };
    script.check([&] {
        EXPECT_EQ(con.text(10, 24, 8), QStringLiteral("Usuario:"));
        EXPECT_EQ(con.attrAt(10, 24), label);
        EXPECT_EQ(con.text(10, 33, 15), QStringLiteral("jperez         "));
        EXPECT_EQ(con.attrAt(10, 33), inactive);
        EXPECT_EQ(con.attrAt(11, 33), active);
        EXPECT_EQ(con.row(), 11);
    });
    script.type(u"{Enter}");
    cursorRow(12);
    script.type(u"{Enter}");
    cursorRow(14); // the mail password is skipped while the mail is empty
    // Up from the logical field goes back to MAIL and again passes over the inactive password
    // field.
    script.type(u"{Up}");
    cursorRow(12);
    script.type(u"j@x.cl{Enter}");
    cursorRow(13);
    script.type(u"{Enter}n{Enter}");

    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.text(QStringLiteral("USUARIO")).trimmed(), QStringLiteral("jperez"));
    EXPECT_EQ(form.text(QStringLiteral("MAIL")).trimmed(), QStringLiteral("j@x.cl"));
    EXPECT_FALSE(form.logical(QStringLiteral("ACTIVO")));
    // The label is 21 characters at column 24, so the logical field shows "N" at column 46.
    EXPECT_EQ(con.text(14, 46, 1), QStringLiteral("N"));
    EXPECT_TRUE(form.changed());
    EXPECT_TRUE(script.finished());
}

TEST_F(Forms, EscAbandonsTheFormAndPutsEveryValueBack) {
    Form form(con);
    form.text(QStringLiteral("NOMBRE"), 3, 0, QStringLiteral("Nombre:"), QStringLiteral("Ana"))
        .length(10);
    form.number(QStringLiteral("CANTIDAD"), 4, 0, QStringLiteral("Cantidad:"), 5,
                QStringLiteral("@E 999.99"));
    // "Beatriz" changes the name and "7" starts changing the quantity. Esc then drops both edits.
    script.type(u"Beatriz{Enter}7{Esc}");

    EXPECT_FALSE(form.run());
    EXPECT_TRUE(form.escaped());
    EXPECT_FALSE(form.changed());
    EXPECT_EQ(form.exitKey(), key::Esc);
    EXPECT_EQ(form.text(QStringLiteral("NOMBRE")), QStringLiteral("Ana       "));
    EXPECT_EQ(form.number(QStringLiteral("CANTIDAD")), 5);
    EXPECT_EQ(con.text(3, 8, 10), QStringLiteral("Ana       "));
    // "Cantidad:" is nine characters, so the number starts at column 10. The "@E" picture shows 5
    // as "  5,00" with a decimal comma.
    EXPECT_EQ(con.text(4, 10, 6), QStringLiteral("  5,00"));
}

TEST_F(Forms, AFullFieldIsLeftOnlyWithEnter) {
    Form form(con);
    form.text(QStringLiteral("COD"), 5, 0, QStringLiteral("Cod:"), QString(), QStringLiteral("@!"))
        .length(3);
    form.text(QStringLiteral("DESC"), 6, 0, QStringLiteral("Des:"), QString()).length(5);
    // A three-column field takes "ABC" and ignores the fourth key. Filling it does not move on to
    // the next field.
    script.type(u"abcd");
    script.check([&] {
        EXPECT_EQ(con.row(), 5);
        EXPECT_EQ(con.text(5, 5, 3), QStringLiteral("ABC"));
    });
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(con.row(), 6); });
    script.type(u"{Enter}");

    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.text(QStringLiteral("COD")), QStringLiteral("ABC"));
    EXPECT_TRUE(script.finished());
}

// One field typed from its starting value; the value it reads afterwards.
struct EntryCase {
    const char* what;
    // Builds the field inside the Form handed to it and returns it, so the test can read the value
    // after run.
    std::function<FormField&(Form&)> field;
    const char16_t* keys;
    QString expected;
};

// Turns any field kind into text. Numbers go through QString::number, so 12.5 reads "12.5" with a
// dot, and dates use ISO form.
QString valueOf(const FormField& f) {
    switch (f.kind()) {
    case core::ValueKind::Text:
        return f.text();
    case core::ValueKind::Number:
        return QString::number(f.number());
    case core::ValueKind::Date:
        return f.date().toString(Qt::ISODate);
    case core::ValueKind::Logical:
        return f.logical() ? QStringLiteral("S") : QStringLiteral("N");
    }
    return QString();
}

TEST_F(Forms, TypingIntoFieldsOfEveryKind) {
    const QString x = QStringLiteral("X");
    auto text = [&](const QString& value, const QString& picture, int length = 0) {
        return [=](Form& f) -> FormField& {
            FormField& field = f.text(x, 2, 0, QString(), value, picture);
            // With no length given, the field is as wide as its starting value, for example six
            // columns for "abcdef".
            return length > 0 ? field.length(length) : field;
        };
    };
    auto number = [&](double value, const QString& picture) {
        return [=](Form& f) -> FormField& { return f.number(x, 2, 0, QString(), value, picture); };
    };
    auto date = [&](const QDate& value) {
        return [=](Form& f) -> FormField& { return f.date(x, 2, 0, QString(), value); };
    };
    const EntryCase cases[] = {
        {"typing over keeps the rest", text(QStringLiteral("abcdef"), QString()), u"XY{Enter}",
         QStringLiteral("XYcdef")},
        {"@K empties the field on the first key",
         text(QStringLiteral("abcdef"), QStringLiteral("@K")), u"XY{Enter}",
         QStringLiteral("XY    ")},
        {"@K after a movement key does not empty",
         text(QStringLiteral("abcdef"), QStringLiteral("@K")), u"{Right}XY{Enter}",
         QStringLiteral("aXYdef")},
        {"@K empties on Del", text(QStringLiteral("abcdef"), QStringLiteral("@K")), u"{Del}{Enter}",
         QStringLiteral("      ")},
        {"@! upper-cases", text(QString(), QStringLiteral("@!"), 4), u"añ1{Enter}",
         QStringLiteral("AÑ1 ")},
        {"Ins inserts", text(QStringLiteral("abcd"), QString(), 6), u"{Ins}XY{Enter}",
         QStringLiteral("XYabcd")},
        {"Backspace and Del", text(QStringLiteral("abcdef"), QString()),
         u"{End}{Backspace}{Home}{Del}{Enter}", QStringLiteral("bcde  ")},
        {"a mask keeps its own characters", text(QString(), QStringLiteral("99:99")),
         u"0930{Enter}", QStringLiteral("09:30")},
        {"a digit slot refuses a letter", text(QString(), QStringLiteral("999")), u"1a2{Enter}",
         QStringLiteral("12 ")},
        {"typing replaces a number", number(1234.5, QStringLiteral("@E 99,999.99")), u"12,5{Enter}",
         QStringLiteral("12.5")},
        {"the decimal point works with @E too", number(0, QStringLiteral("@E 99,999.99")),
         u"7.25{Enter}", QStringLiteral("7.25")},
        {"a negative number", number(0, QStringLiteral("@E 99,999.99")), u"-3,25{Enter}",
         QStringLiteral("-3.25")},
        {"@EK empties on the first key", number(88, QStringLiteral("@EK 99,999,999.99")),
         u"4{Enter}", QStringLiteral("4")},
        {"moving first edits the number in place", number(123, QStringLiteral("999")),
         u"{Right}{Right}7{Enter}", QStringLiteral("127")},
        {"year 59 is 2059", date(QDate()), u"010259{Enter}", QStringLiteral("2059-02-01")},
        {"year 60 is 1960", date(QDate()), u"311260{Enter}", QStringLiteral("1960-12-31")},
        {"a date that does not exist is typed again", date(QDate()), u"310226{Enter}280226{Enter}",
         QStringLiteral("2026-02-28")},
        {"logical S/N", [&](Form& f) -> FormField& { return f.logical(x, 2, 0, QString(), true); },
         u"n{Enter}", QStringLiteral("N")},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new Form on the shared console and script. SCOPED_TRACE names the case
        // in any failure.
        Form form(con);
        const FormField& field = c.field(form);
        script.type(c.keys);
        EXPECT_TRUE(form.run());
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(valueOf(field), c.expected);
    }
}

TEST_F(Forms, ADateOrNumberThatCannotBeReadKeepsTheCursorWithAMessage) {
    Form form(con);
    form.date(QStringLiteral("FECHA"), 2, 0, QStringLiteral("Fecha:"), QDate(2026, 3, 1));
    QString message;
    // A date that cannot be read shows "Fecha no válida" on row 16 and keeps the cursor in the
    // field. The following Esc leaves the starting date in place.
    script.type(u"3102{Enter}");
    script.check([&] { message = con.rowText(16).trimmed(); });
    script.type(u"{Esc}");
    EXPECT_FALSE(form.run());
    EXPECT_TRUE(message.contains(QStringLiteral("Fecha no válida")));
    EXPECT_EQ(form.date(QStringLiteral("FECHA")), QDate(2026, 3, 1));
}

TEST_F(Forms, EndingWithPgDnRunsTheChecksNotYetPassed) {
    Form form(con);
    int codeChecks = 0;
    form.text(QStringLiteral("CODIGO"), 2, 0, QStringLiteral("Código:"), QStringLiteral("A1"))
        .length(4)
        .check([&](Form&) { return ++codeChecks > 0; });
    form.text(QStringLiteral("NOMBRE"), 3, 0, QStringLiteral("Nombre:"), QString())
        .length(10)
        .check([&](Form& f) {
            return !f.text(QStringLiteral("NOMBRE")).trimmed().isEmpty() ||
                   MSGBOX2(con, QStringLiteral("Nombre no puede quedar vacío"));
        });
    form.text(QStringLiteral("OBS"), 4, 0, QStringLiteral("Obs:"), QString()).length(10);
    // PgDn runs the checks of fields not yet passed, in order. The NOMBRE check fails, so its
    // message shows and the cursor moves to that field.
    script.type(u"{PgDn}");
    script.check([&] { EXPECT_TRUE(con.rowText(16).contains(QStringLiteral("Nombre no puede"))); });
    script.type(u"x");
    script.check([&] { EXPECT_EQ(con.row(), 3); });
    script.type(u"{Ctrl+W}");

    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.exitKey(), key::CtrlW);
    EXPECT_EQ(form.text(QStringLiteral("NOMBRE")).trimmed(), QStringLiteral("x"));
    // Ctrl+W ends the form without running CODIGO's check again, because it already passed once.
    EXPECT_EQ(codeChecks, 1); // passed once, not run again
    EXPECT_TRUE(form.changed());
}

TEST_F(Forms, InsertModeAndTheFieldDecideTheCursorShape) {
    Form form(con);
    form.text(QStringLiteral("A"), 2, 0, QString(), QStringLiteral("aa"));
    // blockCursor gives field B a block cursor whatever the insert mode. Field A shows underline
    // in overwrite mode and block in insert mode.
    form.text(QStringLiteral("B"), 3, 0, QString(), QStringLiteral("bb")).blockCursor();
    auto shape = [&](CursorShape s) { script.check([&, s] { EXPECT_EQ(con.cursorShape(), s); }); };
    shape(CursorShape::Underline);
    script.type(u"{Ins}");
    shape(CursorShape::Block);
    script.type(u"{Ins}");
    shape(CursorShape::Underline);
    script.type(u"{Enter}");
    shape(CursorShape::Block);
    script.type(u"{Enter}");
    EXPECT_TRUE(form.run());
    EXPECT_TRUE(script.finished());
    // run puts back the hidden cursor the fixture set before the form started.
    EXPECT_EQ(con.cursorShape(), CursorShape::Hidden);
}

TEST_F(Forms, TheHelpKeyGetsTheCurrentFieldName) {
    QStringList asked;
    // The global F1 binding asks the keyboard for the current field's name, which changes as Enter
    // moves from CRUT to FECHA.
    con.keyboard().setKey(key::F1, [&] { asked << con.keyboard().currentField(); });
    {
        Form form(con);
        form.text(QStringLiteral("CRUT"), 2, 0, QString(), QStringLiteral("1"));
        form.date(QStringLiteral("FECHA"), 3, 0, QString(), QDate());
        script.type(u"{F1}{Enter}{F1}{Enter}");
        form.run();
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("CRUT"), QStringLiteral("FECHA")}));

    // A form with its own help: the global binding is left alone and comes back afterwards.
    QStringList own;
    Form form(con);
    form.text(QStringLiteral("CINSUMO"), 2, 0, QString(), QStringLiteral("1"));
    // onHelp takes F1 for this form only. The global handler is not called, and its binding stays
    // in place after run.
    form.onHelp([&](Form&, const QString& name) { own << name; });
    script.type(u"{F1}{Enter}");
    form.run();
    EXPECT_EQ(own, QStringList{QStringLiteral("CINSUMO")});
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(con.keyboard().isBound(key::F1));
}

TEST_F(Forms, HooksAnswerForAFieldSkipItAndDrawBesideIt) {
    Form form(con);
    form.text(QStringLiteral("CODIGO"), 2, 0, QStringLiteral("Código:"), QString(),
              QStringLiteral("999"))
        .afterCheck([&](Form& f) {
            // afterCheck runs once the field is accepted and writes beside it. "7" in a "999"
            // field is "7  ", which is trimmed to "Producto 7".
            con.write(
                2, 20,
                QString(QStringLiteral("Producto ") + f.text(QStringLiteral("CODIGO")).trimmed()));
        });
    // Entering the priority picks a value and pushes Enter, which accepts the field.
    form.text(QStringLiteral("PRIORIDAD"), 3, 0, QStringLiteral("Prioridad:"), QStringLiteral(" "))
        .onEnter([&](Form& f) {
            // The hook sets the value and queues Enter, so the field is accepted without a typed
            // key.
            f.current().setText(QStringLiteral("A"));
            con.keyboard().push(key::Enter);
        });
    form.text(QStringLiteral("OBS"), 4, 0, QStringLiteral("Obs:"), QString())
        .length(5)
        .onEnter([](Form&) { return false; });
    script.type(u"7{Enter}");

    EXPECT_TRUE(form.run());
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(con.text(2, 20, 12), QStringLiteral("Producto 7  "));
    EXPECT_EQ(form.text(QStringLiteral("PRIORIDAD")), QStringLiteral("A"));
    // "Prioridad:" is ten characters, so the one-column field sits at column 11.
    EXPECT_EQ(con.text(3, 11, 1), QStringLiteral("A"));
}

TEST_F(Forms, AScrollingFieldShowsTheColumnsAroundTheCursor) {
    Form form(con);
    // "@S5" shows five columns of a twenty-column value, starting at screen column 66.
    form.text(QStringLiteral("BODEGAS"), 2, 66, QString(), QStringLiteral("1,3"),
              QStringLiteral("@S5"))
        .length(20);
    script.type(u"{End},12,14");
    script.check([&] {
        // "1,3,12,14": the window of five columns follows the cursor past the last "4".
        EXPECT_EQ(con.text(2, 66, 5), QStringLiteral("2,14 "));
        EXPECT_EQ(con.col(), 70);
    });
    script.type(u"{Enter}");
    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.text(QStringLiteral("BODEGAS")).trimmed(), QStringLiteral("1,3,12,14"));
    // Once the form ends, the field is redrawn from the start of its value.
    EXPECT_EQ(con.text(2, 66, 5), QStringLiteral("1,3,1"));
}

} // namespace
