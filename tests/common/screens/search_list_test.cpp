/*
 * Drives common::runSearchList over a small demo_catalogo table with scripted keys, and checks
 * what the console shows between keys. Each test queues keys and check callbacks on the script,
 * then calls run, which opens the list and afterwards requires the script to be used up, so every
 * check really ran while the list was open. Helpers read the listed codes, the count and filter
 * marks and the typed text from fixed screen positions. The database's statement counter shows how
 * many queries each key caused.
 */
#include "common/console/console.h"
#include "common/console/exit_request.h"
#include "common/console/key_script.h"
#include "common/console/keys.h"
#include "common/screens/search_list.h"
#include "support/screen_test.h"

using common::SearchList;
using common::SearchListParams;
using console::attr;
using Field = core::WorkTable::Field;
using Record = core::WorkTable::Record;
namespace key = console::key;

namespace {

QString qs(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A small catalogue in the scratch schema and a search list over it.
class SearchListTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Creating the table only when it is absent, then deleting its rows, gives each test the
        // same eleven rows whatever earlier tests left.
        exec("create table if not exists demo_catalogo (codigo varchar(10) not null, "
             "nombre varchar(40) not null, primary key (codigo)) "
             "engine=InnoDB default charset=latin1");
        exec("delete from demo_catalogo");
        // The rows cover the cases the tests type: a quote in O'HIGGINS, a literal underscore, a %
        // beside a near name with 1000, a backslash, and a name starting with Ñ. The four
        // backslashes in C++ become two in the SQL text, which MySQL stores as one.
        exec(sql::Sql("insert into demo_catalogo (codigo, nombre) values "
                      "('A001','ALAMBRE GALVANIZADO'), ('A002','ALAMBRE DE PUAS'), "
                      "('X_01','ALAMBRE_X'), ('B100','BARRA 100 MM'), ('C050','CLAVO 50 MM'), "
                      "('C075','CLAVO 75 MM'), ('Q001','O''HIGGINS TUERCA'), "
                      "('P100','PINTURA 100% ACRILICA'), ('P101','PINTURA 1000 ACRILICA'), "
                      "('S001','SELLO A\\\\B'), ('N001',")
             << sql::text(qs(u"ÑANDÚ PLUMA")) << ")");
    }

    // nameField and codeField must each name one of the fields; the last test breaks this with
    // DESCRIPCION.
    static SearchListParams params() {
        SearchListParams p;
        p.name = QStringLiteral("DEMO");
        p.fields = {{Field::character(QStringLiteral("CODIGO"), 10), QStringLiteral("codigo")},
                    {Field::character(QStringLiteral("NOMBRE"), 40), QStringLiteral("nombre")}};
        p.nameField = QStringLiteral("NOMBRE");
        p.codeField = QStringLiteral("CODIGO");
        // Each row shows the code padded to its field width of 10, a blank, then the name,
        // matching the heading. A code starts at column 27 and its name at column 38.
        p.columns = {{qs(u"Código     Nombre"), 0, [](const Record& r) -> QString {
                          return r.padded(QStringLiteral("CODIGO")) + u' ' +
                                 r.text(QStringLiteral("NOMBRE"));
                      }}};
        // Limited to three rows ordered by name, so the list opens on the three ALAMBRE names
        // before anything is typed.
        p.initialQuery = "select codigo, nombre from demo_catalogo order by nombre limit 3";
        p.select = "select codigo, nombre from demo_catalogo ";
        p.nameColumn = "nombre";
        p.codeColumn = "codigo";
        p.order = "nombre";
        // The legends go on rows 31 and 32 below the frame; the first test reads row 31 back.
        p.legends = {{31, qs(u"[\u2191][\u2193]   [\u2190] Seleccionar   [F8] Filtro")},
                     {32, QStringLiteral("[Enter] Buscar    [INS] Agregar    [Control+Enter] "
                                         "Modificar")}};
        return p;
    }

    // Runs the list; the script must have been used up (every check ran).
    void run(SearchListParams p) {
        common::runSearchList(con, *session, std::move(p));
        EXPECT_TRUE(script.finished());
    }

    // The codes listed, top to bottom, joined by blanks (the list's data rows are 7 to 27 from
    // column 27).
    QString codes() const {
        QStringList out;
        // Blank rows are skipped, so an empty list gives an empty string rather than blanks.
        for (int r = 7; r <= 27; ++r) {
            const QString line = con.text(r, 27, 64).trimmed();
            if (!line.isEmpty()) out << line.section(u' ', 0, 0);
        }
        return out.join(u' ');
    }
    // Both marks sit on the frame's bottom row, the count at column 55 and the filter at column
    // 80, and each overwrites the frame's dashes; this is why they are compared with kDashes.
    QString countMark() const { return con.text(28, 55, 8); }
    QString filterMark() const { return con.text(28, 80, 8); }
    // The search text starts at column 36, just after Buscar:< at 28 to 35; trimming drops the
    // field padding and any trailing blank.
    QString typed() const { return con.text(29, 36, 50).trimmed(); }
    quint64 statements() { return db().statementCount(); }
    // The keys left in the keyboard buffer, as text (named keys in braces).
    QString buffered() {
        QString out;
        // Drains the buffer, so a second call returns empty; the tests use this to show that
        // nothing was left behind.
        while (con.keyboard().hasKey()) {
            const int k = con.inkey(0, console::Bindings::Ignore);
            out +=
                key::isPrintable(k) ? QString(key::toChar(k)) : u'{' + console::keyName(k) + u'}';
        }
        return out;
    }
};

// Eight horizontal frame characters. A count mark such as (3) takes three columns and leaves five
// dashes, so countMark reads (3) followed by kDashes.left(5).
const QString kDashes = QString(8, QChar(u'\u2500'));

TEST_F(SearchListTest, OpensOnTheInitialQueryAndSearchesByPrefixOnEnter) {
    const QString before = con.rowText(5);
    script.check([&] {
        EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01"));
        EXPECT_EQ(countMark(), QStringLiteral("(3)") + kDashes.left(5));
        EXPECT_EQ(filterMark(), kDashes);
        EXPECT_EQ(con.text(29, 28, 8), QStringLiteral("Buscar:<"));
        EXPECT_EQ(con.text(5, 27, 17), qs(u"Código     Nombre"));
        EXPECT_EQ(con.charAt(4, 26), QChar(u'\u2554')); // the double frame
        EXPECT_EQ(con.text(31, 27, 64).trimmed(),
                  qs(u"[\u2191][\u2193]   [\u2190] Seleccionar   [F8] Filtro"));
    });
    script.type(u"cla");
    script.check([&] {
        EXPECT_EQ(typed(), QStringLiteral("CLA"));
        // The typed text changes attribute once Enter runs the search; until then the rows still
        // come from the initial query.
        EXPECT_EQ(con.attrAt(29, 36), attr("+g/bg")); // typed, not searched yet
        EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01"));
    });
    script.type(u"{Enter}");
    script.check([&] {
        // A search matches the start of the name: CLA finds the two CLAVO rows.
        EXPECT_EQ(codes(), QStringLiteral("C050 C075"));
        EXPECT_EQ(countMark(), QStringLiteral("(2)") + kDashes.left(5));
        EXPECT_EQ(con.attrAt(29, 36), attr("+w/bg"));
        EXPECT_FALSE(con.text(21, 50, 16).contains(QStringLiteral("Buscando")));
        EXPECT_EQ(con.attrAt(7, 27), attr("+w/r")); // the first row highlighted
    });
    script.type(u"{Esc}");
    run(params());
    EXPECT_EQ(con.rowText(5), before); // the screen is put back
    // No message box was raised during any step.
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(u'\n').toStdString();
}

TEST_F(SearchListTest, EnterTwiceSearchesOnceAndBackspaceSearchesAgainOrEmpties) {
    quint64 start = 0;
    script.check([&] { start = statements(); });
    script.type(u"ALAMBRE{Enter}");
    script.check([&] {
        // The first Enter runs exactly one query; the second Enter on unchanged text adds none.
        EXPECT_EQ(statements() - start, 1u);
        EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01"));
    });
    script.type(u"{Enter}");
    script.check([&] { EXPECT_EQ(statements() - start, 1u); });
    script.type(u" G{Backspace}");
    script.check([&] { // "ALAMBRE " searched at once
        EXPECT_EQ(statements() - start, 2u);
        EXPECT_EQ(typed(), QStringLiteral("ALAMBRE"));
        // X_01 drops out because ALAMBRE_X has an underscore where the searched text has a blank;
        // typed() trims that blank away.
        EXPECT_EQ(codes(), QStringLiteral("A002 A001"));
    });
    script.type(u"{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}");
    script.check([&] { // "A", one search per key
        EXPECT_EQ(typed(), QStringLiteral("A"));
        EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01"));
        // Seven Backspaces take the eight characters of ALAMBRE plus the blank down to A, each
        // running its own search: 2 + 7 = 9 statements.
        EXPECT_EQ(statements() - start, 9u);
    });
    script.type(u"{Backspace}");
    script.check([&] {
        // Emptying the text clears the list without a query, so the count stays at 9 and the mark
        // reads (0).
        EXPECT_EQ(statements() - start, 9u);
        EXPECT_TRUE(codes().isEmpty());
        EXPECT_EQ(countMark(), QStringLiteral("(0)") + kDashes.left(5));
        EXPECT_EQ(typed(), QString());
    });
    // The text given up can be searched again.
    script.type(u"A{Enter}");
    script.check([&] { EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01")); });
    script.type(u"{Del}");
    script.check([&] {
        // Del empties the list and shows (0) without needing Enter.
        EXPECT_TRUE(codes().isEmpty());
        EXPECT_EQ(countMark(), QStringLiteral("(0)") + kDashes.left(5));
    });
    script.type(u"{Esc}");
    run(params());
}

TEST_F(SearchListTest, WordFilterMatchesEveryWordInNameOrCodeAsTheCatalogueSays) {
    using FilterCode = SearchListParams::FilterCode;
    struct Case {
        FilterCode filterCode;
        const char16_t* keys;
        const char16_t* expected;
    };
    // EveryWord needs each typed word in the name or the code: alambre matches two names but 002
    // only the code of A002, acril matches both paint names, and a00 matches two codes. SingleWord
    // looks at the code only when one word is typed, so alambre 002 finds nothing. Never ignores
    // codes, so a00 finds nothing.
    const Case cases[] = {
        // One word a name fragment, one a code fragment.
        {FilterCode::EveryWord, u"alambre 002{F8}", u"A002"},
        {FilterCode::EveryWord, u"acril{F8}", u"P100 P101"},
        {FilterCode::EveryWord, u"a00{F8}", u"A002 A001"},
        // The code only for a single word.
        {FilterCode::SingleWord, u"alambre 002{F8}", u""},
        {FilterCode::SingleWord, u"a00{F8}", u"A002 A001"},
        {FilterCode::Never, u"a00{F8}", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.keys).toStdString());
        quint64 start = 0;
        script.check([&] { start = statements(); });
        script.type(c.keys);
        script.check([&] {
            EXPECT_EQ(codes(), QString::fromUtf16(c.expected));
            // F8 runs one query whatever the filter code, even when nothing is found.
            EXPECT_EQ(statements() - start, 1u);
            EXPECT_EQ(filterMark(), QStringLiteral("(filtro)"));
            // The expected count is derived from the expected codes: A002 gives (1), P100 P101
            // gives (2), an empty case gives (0).
            const qsizetype n =
                QString::fromUtf16(c.expected).split(u' ', Qt::SkipEmptyParts).size();
            EXPECT_EQ(countMark().left(3), QString(u'(' + QString::number(n) + u')'));
        });
        // The Esc queued after the keys closes this list, so each case opens a fresh one on the
        // initial query.
        script.type(u"{Esc}");
        SearchListParams p = params();
        p.filterCode = c.filterCode;
        run(std::move(p));
    }
}

TEST_F(SearchListTest, TypedQuotesBackslashesAndWildcardsMatchThemselves) {
    struct Case {
        const char16_t* keys;
        const char16_t* expected;
    };
    // Each typed special character matches only itself. The quote finds O'HIGGINS, 100% skips
    // PINTURA 1000, the underscore skips the other ALAMBRE names, the backslash finds SELLO A\B,
    // backslash then quote finds nothing, and lowercase ñ matches the upper-case Ñ.
    const Case cases[] = {
        {u"o'h{Enter}", u"Q001"},       {u"100%{F8}", u"P100"}, // not "1000"
        {u"alambre_{Enter}", u"X_01"}, // not "ALAMBRE DE ..." nor "ALAMBRE GALV..."
        {u"sello a\\{Enter}", u"S001"}, {u"\\'{F8}", u""},      {u"ñan{Enter}", u"N001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.keys).toStdString());
        script.type(c.keys);
        script.check([&] { EXPECT_EQ(codes(), QString::fromUtf16(c.expected)); });
        script.type(u"{Esc}");
        run(params());
    }
    // No case raised a message, so none of these texts broke the query.
    EXPECT_TRUE(ui.messages.empty()) << ui.lines().join(u'\n').toStdString();
}

TEST_F(SearchListTest, TypingIgnoresALeadingBlankAndStopsAtFiftyCharacters) {
    script.type(u" x");
    // The leading blank is dropped and the letter is upper-cased.
    script.check([&] { EXPECT_EQ(typed(), QStringLiteral("X")); });
    script.type(QString(60, u'y'));
    // Sixty more letters stop at fifty characters in all: X plus 49 Y.
    script.check([&] { EXPECT_EQ(typed(), QString(u'X' + QString(49, u'Y'))); });
    script.type(u"{Esc}");
    run(params());
}

TEST_F(SearchListTest, LeftHandsTheCodeBackInSelectionModeOnlyOnARow) {
    SearchListParams p = params();
    // With selecting set, Left hands the highlighted row back through the keyboard buffer and
    // closes the list.
    p.selecting = true;
    script.type(u"clavo{Enter}{Down}{Left}");
    run(p);
    // C075 is padded to the CODIGO width of 10 and framed by Home and Enter, so the caller's field
    // reads it like typed input.
    EXPECT_EQ(buffered(), QStringLiteral("{Home}C075      {Enter}"));

    // On an empty list Left does nothing; the list stays until Esc.
    script.type(u"zzz{Enter}{Left}");
    script.check([&] { EXPECT_EQ(typed(), QStringLiteral("ZZZ")); });
    script.type(u"{Esc}");
    run(p);
    // Nothing was pushed for the empty list.
    EXPECT_EQ(buffered(), QString());

    // A catalogue that hands back two fields.
    p.handBack = [](console::Keyboard& kb, const Record& row) {
        SearchList::pushFields(kb, row, {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")});
    };
    script.type(u"barra{Enter}{Left}");
    run(p);
    // B100 is padded to 10, then BARRA 100 MM, twelve characters, gets 28 blanks to reach the
    // NOMBRE width of 40.
    EXPECT_EQ(buffered(),
              QString(u"{Home}B100      {Enter}BARRA 100 MM" + QString(28, u' ') + u"{Enter}"));

    // Outside selection mode Left does not close the list.
    script.type(u"barra{Enter}{Left}");
    script.check([&] { EXPECT_EQ(codes(), QStringLiteral("B100")); });
    script.type(u"{Esc}");
    run(params());
    // Left without selecting pushed nothing.
    EXPECT_EQ(buffered(), QString());
}

TEST_F(SearchListTest, ServerErrorsShowErrorAndKeepTheRows) {
    // The initial query fails: the list stays empty, searching still works.
    SearchListParams p = params();
    p.initialQuery = "select codigo, nombre from tabla_que_no_existe";
    script.check([&] {
        // The failed initial query raises exactly one message box, and its text names the missing
        // table.
        ASSERT_EQ(ui.texts(QStringLiteral("msgBox")).size(), 1);
        EXPECT_TRUE(ui.texts(QStringLiteral("msgBox"))[0].startsWith(QStringLiteral("Error:")));
        EXPECT_TRUE(ui.texts(QStringLiteral("msgBox"))[0].contains(u"tabla_que_no_existe"));
        EXPECT_TRUE(codes().isEmpty());
        EXPECT_EQ(countMark().left(3), QStringLiteral("(0)"));
    });
    script.type(u"clavo{Enter}");
    script.check([&] { EXPECT_EQ(codes(), QStringLiteral("C050 C075")); });
    script.type(u"{Esc}");
    run(std::move(p));

    // A search that fails keeps the rows it would have replaced.
    ui.clear();
    p = params();
    // The condition is added only to searches: the list still opens on the three rows, and only
    // the Enter search fails, with a single message.
    p.condition = "and columna_que_no_existe=1 ";
    script.type(u"clavo{Enter}");
    script.check([&] {
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")).size(), 1);
        EXPECT_EQ(codes(), QStringLiteral("A002 A001 X_01"));
        EXPECT_EQ(countMark().left(3), QStringLiteral("(3)"));
    });
    script.type(u"{Esc}");
    run(std::move(p));
}

TEST_F(SearchListTest, CatalogueKeysConditionsAndFormsWorkOnTheList) {
    SearchListParams p = params();
    // Excludes C050 from searches, so clavo finds only C075.
    p.condition = "and codigo<>'C050' ";
    QStringList seen;
    // A catalogue key gets the list and the highlighted row; returning true takes the key, and
    // false leaves it to the list.
    p.keys[key::F1] = [&](SearchList&, const Record& row) {
        seen << QString(u"F1 " + row.text(QStringLiteral("CODIGO")));
        return true;
    };
    // Enter with nothing typed belongs to the catalogue; with text, to the search.
    p.keys[key::Enter] = [&](SearchList& list, const Record& row) {
        if (!list.searchText().isEmpty()) return false;
        seen << QString(u"Enter " + row.text(QStringLiteral("CODIGO")));
        return true;
    };
    p.onAdd = [&](SearchList& list) {
        exec("insert into demo_catalogo values ('C099','CLAVO 99 MM')");
        list.appendRow({{QStringLiteral("CODIGO"), QStringLiteral("C099")},
                        {QStringLiteral("NOMBRE"), QStringLiteral("CLAVO 99 MM")}});
    };
    p.onModify = [&](SearchList& list, const Record& row) {
        seen << QString(u"modify " + row.text(QStringLiteral("CODIGO")));
        list.replaceCurrent({{QStringLiteral("NOMBRE"), QStringLiteral("CLAVO LARGO")}});
    };
    bool boundHelpRan = false;
    // A console binding for F1. While the list is open the catalogue's F1 runs instead, and after
    // the list closes the binding is back.
    con.keyboard().setKey(key::F1, [&] { boundHelpRan = true; });

    // The first Enter comes with no text, so the catalogue's handler takes it on A002, the top row
    // of the initial query; the second Enter runs a search.
    script.type(u"{Enter}clavo{Enter}");
    script.check([&] { EXPECT_EQ(codes(), QStringLiteral("C075")); });
    script.type(u"{F1}{Ins}");
    script.check([&] { // the new row highlighted where the old one was
        EXPECT_EQ(codes(), QStringLiteral("C099"));
        EXPECT_EQ(con.attrAt(7, 27), attr("+w/r"));
    });
    // Ctrl+Enter calls onModify on C099, which renames it; Ctrl+PgUp goes to the top, so both rows
    // show.
    script.type(u"{Ctrl+Enter}{Ctrl+PgUp}");
    script.check([&] {
        EXPECT_EQ(codes(), QStringLiteral("C075 C099"));
        EXPECT_EQ(con.text(8, 27, 30).trimmed(),
                  QString(u"C099" + QString(7, u' ') + u"CLAVO LARGO"));
    });
    // A form that drew over the list: code 254 draws it again.
    script.check([&] { con.clear(0, 0, 35, 99); });
    script.key(254);
    // The redraw restores the rows, the typed text and the count mark. The count stays (1) from
    // the clavo search, although C099 was appended.
    script.check([&] {
        EXPECT_EQ(codes(), QStringLiteral("C075 C099"));
        EXPECT_EQ(countMark().left(3), QStringLiteral("(1)"));
        EXPECT_EQ(typed(), QStringLiteral("CLAVO"));
    });
    script.type(u"{Esc}");
    run(std::move(p));
    // Only three catalogue calls were recorded: the F1 binding never fired, and Ins went to onAdd,
    // which records nothing in seen.
    EXPECT_EQ(seen.join(u','), QStringLiteral("Enter A002,F1 C075,modify C099"));
    EXPECT_FALSE(boundHelpRan);
    EXPECT_TRUE(con.keyboard().isBound(key::F1)); // the caller's binding is back
}

TEST_F(SearchListTest, AWorkTableThatCannotBeMadeEndsTheProgram) {
    SearchListParams p = params();
    p.nameField = QStringLiteral("DESCRIPCION");
    // DESCRIPCION is not among the fields, so the work table cannot be built. The list shows a
    // message naming DEMO and throws ExitRequest instead of returning.
    EXPECT_THROW(run(std::move(p)), console::ExitRequest);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("ERROR: No se puede abrir archivo de ayuda <DEMO>")});
}

} // namespace
