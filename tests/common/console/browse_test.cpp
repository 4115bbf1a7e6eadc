/*
 * Tests Browse, a list over a WorkTable drawn on the test console. The tests cover paging, jumps
 * to either end, an empty table, redrawing after the table changed, keys the list declines, a grid
 * of several columns, type-ahead search and the draw audit. Each BrowseLists test fills a fresh
 * two-field table with fillCodes, draws the list, feeds keys through press and reads back the
 * screen's text and colours. The onSettle hook set in SetUp logs the current code on the first
 * draw and after each handled key, so tests can check in order where the cursor stopped.
 */
#include "common/console/browse.h"
#include "common/console/keys.h"
#include "console_test_support.h"

#include <memory>

using namespace console;
using core::WorkTable;

namespace {

// Builds a table with a 4-wide CODIGO field (index 0) and a 20-wide NOMBRE field (index 1). Order
// 1 is keyed on CODIGO and order 2 on NOMBRE with the extra flag set. The type-ahead test switches
// to order 2 and expects Bisagra, bola and BOTA to sit next to one another whatever their case.
std::unique_ptr<WorkTable> newTable() {
    auto table = std::make_unique<WorkTable>(
        std::vector<WorkTable::Field>{WorkTable::Field::character(QStringLiteral("CODIGO"), 4),
                                      WorkTable::Field::character(QStringLiteral("NOMBRE"), 20)});
    table->addOrder({table->fieldsKey({QStringLiteral("CODIGO")})});
    table->addOrder({table->fieldsKey({QStringLiteral("NOMBRE")}, true)});
    // Orders are counted from 1, so the tests start in code order.
    table->setOrder(1);
    return table;
}

// Codes are zero-padded to four digits, for example 7 becomes "0007", so text order under order 1
// matches numeric order. goTop leaves the table on the first row before a test draws.
void fillCodes(WorkTable& table, int rows) {
    for (int i = 1; i <= rows; ++i)
        table.append({{0, QString::number(i).rightJustified(4, u'0')},
                      {1, QStringLiteral("Nombre %1").arg(i)}});
    table.goTop();
}

// A list at rows 4 to 15: heading on 4, separator on 5, ten rows from 6 to 15.
class BrowseLists : public ConsoleTest {
protected:
    // These match the first two slots of the "w/b,+w/bg" colour string set in SetUp: ordinary rows
    // and the current row.
    const Attr normal{White, Blue};
    const Attr highlight{BrightWhite, Cyan};
    std::unique_ptr<WorkTable> table = newTable();
    // Rows 4 to 15 and columns 0 to 39 give a list 40 columns wide with ten data rows.
    Browse list{con, *table, 4, 0, 15, 39};
    // One entry per settle: the code of the current row, or "-" when the table is at eof.
    QStringList settled;

    void SetUp() override {
        list.column(
                QStringLiteral("Cod  Nombre"),
                [](const WorkTable::Record& r) -> QString { return r.text(0) + u' ' + r.text(1); })
            .colors(QStringLiteral("w/b,+w/bg"))
            .onSettle([this](Browse& b) {
                // With no current row, eof holds, so an empty table logs "-" rather than reading a
                // field.
                settled << (b.table().eof() ? QStringLiteral("-") : b.table().text(0));
            });
    }
    // List row 0 is screen row 6. The first four columns hold the code.
    QString shown(int row) const { return con.text(6 + row, 0, 4); }
    // Scans the ten rows for the highlight colour at column 0 and returns the last row that has
    // it, or -1 when none does.
    int highlightedRow() const {
        int found = -1;
        for (int r = 0; r < 10; ++r)
            if (con.attrAt(6 + r, 0) == highlight) found = r;
        return found;
    }
    // Every key sent here must be consumed by the list. A key the list returns false for fails the
    // test, and the failure message names the key.
    void press(int k, int times = 1) {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(list.handleKey(k)) << keyName(k).toStdString();
    }
};

TEST_F(BrowseLists, ScrollsPastAPageAndBack) {
    fillCodes(*table, 100);
    list.draw();
    EXPECT_EQ(con.text(4, 0, 12), QStringLiteral("Cod  Nombre "));
    EXPECT_EQ(con.text(5, 0, 40), QString(40, u'─'));
    EXPECT_EQ(con.text(6, 0, 14), QStringLiteral("0001 Nombre 1 "));
    EXPECT_EQ(shown(9), QStringLiteral("0010"));
    EXPECT_EQ(highlightedRow(), 0);
    EXPECT_EQ(con.attrAt(7, 0), normal);

    // PgDn moves a whole page. The highlight keeps its place on row 0 and the window shows 0011 to
    // 0020.
    press(key::PgDn);
    EXPECT_EQ(shown(0), QStringLiteral("0011"));
    EXPECT_EQ(shown(9), QStringLiteral("0020"));
    EXPECT_EQ(highlightedRow(), 0);
    press(key::Down, 3);
    EXPECT_EQ(table->text(0), QStringLiteral("0014"));
    EXPECT_EQ(highlightedRow(), 3);
    // The highlight on list row 3 sits on screen row 9, which is 6 plus 3.
    EXPECT_EQ(list.currentScreenRow(), 9);

    // PgUp moves back ten rows, from 0014 to 0004, and keeps the highlight on row 3 of the new
    // page.
    press(key::PgUp);
    EXPECT_EQ(table->text(0), QStringLiteral("0004"));
    EXPECT_EQ(shown(0), QStringLiteral("0001"));
    EXPECT_EQ(highlightedRow(), 3);
    press(key::PgUp); // short of a page: the first row
    EXPECT_EQ(table->text(0), QStringLiteral("0001"));
    EXPECT_EQ(highlightedRow(), 0);
    press(key::Up);
    EXPECT_EQ(table->text(0), QStringLiteral("0001"));

    // Page by page to the end: the last page ends on the last row, at the bottom of the window.
    press(key::PgDn, 9);
    // Nine pages from 0001 land on 0091. Only nine rows remain below it, so the next PgDn cannot
    // move a full page.
    EXPECT_EQ(table->text(0), QStringLiteral("0091"));
    EXPECT_EQ(highlightedRow(), 0);
    press(key::PgDn);
    // The short last page goes to the last row and fills the window from 0091, with 0100 on the
    // bottom row 9.
    EXPECT_EQ(table->text(0), QStringLiteral("0100"));
    EXPECT_EQ(shown(0), QStringLiteral("0091"));
    EXPECT_EQ(highlightedRow(), 9);
    press(key::Down);
    EXPECT_EQ(table->text(0), QStringLiteral("0100"));

    // The log starts with the draw (0001), then the PgDn (0011), then each of the three Downs,
    // then the PgUp (0004).
    EXPECT_EQ(settled.mid(0, 6), (QStringList{QStringLiteral("0001"), QStringLiteral("0011"),
                                              QStringLiteral("0012"), QStringLiteral("0013"),
                                              QStringLiteral("0014"), QStringLiteral("0004")}));
}

TEST_F(BrowseLists, CtrlPgDnGoesToTheLastRowAndCtrlPgUpToTheFirst) {
    fillCodes(*table, 100);
    list.draw();
    press(key::CtrlPgDn);
    EXPECT_EQ(table->text(0), QStringLiteral("0100"));
    EXPECT_EQ(shown(0), QStringLiteral("0091"));
    EXPECT_EQ(highlightedRow(), 9);
    press(key::CtrlPgUp);
    EXPECT_EQ(table->text(0), QStringLiteral("0001"));
    EXPECT_EQ(highlightedRow(), 0);

    // Fewer rows than the window: the last row stays where the rows end.
    table->zap();
    fillCodes(*table, 4);
    list.refreshAll();
    press(key::CtrlPgDn);
    EXPECT_EQ(table->text(0), QStringLiteral("0004"));
    EXPECT_EQ(highlightedRow(), 3);
    // Row 4 lies past the data and shows blanks.
    EXPECT_EQ(shown(4), QStringLiteral("    "));
}

TEST_F(BrowseLists, AnEmptyTableShowsOneBlankHighlightedRow) {
    list.draw();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(con.text(6, 0, 40), QString(40, u' '));
    EXPECT_EQ(con.attrAt(6, 0), highlight);
    EXPECT_EQ(con.attrAt(7, 0), normal);
    press(key::Down);
    press(key::CtrlPgDn);
    EXPECT_EQ(highlightedRow(), 0);
    // The draw and both keys each settle once. All three find no row, so each logs "-".
    EXPECT_EQ(settled,
              (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
}

TEST_F(BrowseLists, RefreshAfterTheScreenChangedTheTable) {
    fillCodes(*table, 30);
    list.draw();
    press(key::Down, 2);
    // Changes field 1 of the current row, 0003. refreshCurrent redraws only that row, on screen
    // row 8.
    table->replace(1, QStringLiteral("Cambiado"));
    list.refreshCurrent();
    EXPECT_EQ(con.text(8, 0, 13), QStringLiteral("0003 Cambiado"));
    // Removes the current row. After refreshAll the row that followed, 0004, becomes current in
    // the same list row 2.
    table->remove();
    list.refreshAll();
    EXPECT_EQ(table->text(0), QStringLiteral("0004"));
    EXPECT_EQ(highlightedRow(), 2);
    EXPECT_EQ(shown(2), QStringLiteral("0004"));
}

TEST_F(BrowseLists, KeysTheListDoesNotUseGoBackToTheScreen) {
    fillCodes(*table, 3);
    list.draw();
    // handleKey returns false for these keys so the calling screen can act on them. Left and Right
    // count here because this list has a single column.
    for (const int k :
         {key::Enter, key::Esc, key::Ins, key::F4, key::Left, key::Right, int(u'a'), key::Home})
        EXPECT_FALSE(list.handleKey(k)) << keyName(k).toStdString();
}

TEST_F(BrowseLists, SeveralColumnsWithSeparatorsAndSideways) {
    fillCodes(*table, 3);
    // Rows 20 to 25 and columns 0 to 29 give 30 columns: six for Cod, then " │ ", then ten for
    // Nombre.
    Browse grid(con, *table, 20, 0, 25, 29);
    grid.column(QStringLiteral("Cod"), 6,
                [](const WorkTable::Record& r) -> QString { return r.text(0); })
        .column(QStringLiteral("Nombre"), 10,
                [](const WorkTable::Record& r) -> QString { return r.text(1); })
        .colors(normal, highlight);
    grid.draw();
    EXPECT_EQ(con.text(20, 0, 30), QStringLiteral("Cod    │ Nombre").leftJustified(30));
    // The separator row puts "┬" under the column divider at column 7: six dashes, then "─┬─",
    // then 21 dashes to fill 30 columns.
    EXPECT_EQ(con.text(21, 0, 30), QString(6, u'─') + QStringLiteral("─┬─") + QString(21, u'─'));
    EXPECT_EQ(con.text(22, 0, 19), QStringLiteral("0001   │ Nombre 1  "));
    EXPECT_EQ(con.attrAt(22, 0), highlight);
    // Only the current column's cell takes the highlight. Column 9, the first cell of Nombre (6
    // plus 3), stays normal until Right moves there.
    EXPECT_EQ(con.attrAt(22, 9), normal);
    EXPECT_TRUE(grid.handleKey(key::Right));
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_EQ(con.attrAt(22, 0), normal);
    EXPECT_EQ(con.attrAt(22, 9), highlight);
    EXPECT_TRUE(grid.handleKey(key::Left));
    EXPECT_EQ(con.attrAt(22, 0), highlight);
}

TEST_F(BrowseLists, TypeAheadSeeksInTheCurrentOrderAndBeepsOnAMiss) {
    for (const char16_t* name : {u"acero", u"Bisagra", u"bola", u"BOTA", u"cadena"})
        table->append({{1, QString::fromUtf16(name)}});
    table->setOrder(2);
    table->goTop();
    // The list starts on "acero", the first name under order 2.
    list.typeAhead(30, true);
    list.draw();
    auto name = [&] { return table->text(1).toUpper(); };

    // A blank is still consumed but leaves the search text empty.
    press(u' '); // a blank does not start a search
    EXPECT_EQ(list.searchText(), QString());
    press(u'b');
    EXPECT_EQ(name(), QStringLiteral("BISAGRA"));
    press(u'o');
    press(u't');
    EXPECT_EQ(name(), QStringLiteral("BOTA"));
    EXPECT_TRUE(con.tones().empty());
    // "BOTZ" matches nothing. The search text stays "BOT", the row stays put, and one tone of 100
    // for 2 is recorded.
    press(u'z');
    EXPECT_EQ(list.searchText(), QStringLiteral("BOT"));
    EXPECT_EQ(name(), QStringLiteral("BOTA"));
    EXPECT_EQ(con.tones(), (std::vector<Tone>{{100, 2}}));
    // Backspace drops the last letter and seeks again. "BO" stops on the first match in order,
    // BOLA.
    press(key::Backspace);
    EXPECT_EQ(list.searchText(), QStringLiteral("BO"));
    EXPECT_EQ(name(), QStringLiteral("BOLA"));
    // A movement key clears the search text and moves on from the row the search reached, BOLA to
    // BOTA.
    press(key::Down);
    EXPECT_EQ(list.searchText(), QString());
    EXPECT_EQ(name(), QStringLiteral("BOTA"));
    press(u'c');
    // Del clears the search text but keeps the row the search found.
    press(key::Del);
    EXPECT_EQ(list.searchText(), QString());
    EXPECT_EQ(name(), QStringLiteral("CADENA"));
}

} // namespace

// A row one character wider than its list is a draw fault that names what was cut; a row that
// fills the list exactly, and the heading, are not.
TEST_F(BrowseLists, ARowWiderThanTheListIsADrawFault) {
    // The list spans columns 1 to 98, which is 98 columns. Row 0001 is 4 + 89 + 5 = 98 characters
    // and fits exactly. Row 0002 is 4 + 90 + 5 = 99, so the single fault names its last character
    // "4".
    fillCodes(*table, 2);
    con.setDrawAudit(true);
    Browse wide(con, *table, 10, 1, 20, 98);
    wide.column(QStringLiteral("Código"), [](const WorkTable::Record& r) -> QString {
        const int blanks = r.text(0) == QLatin1String("0002") ? 90 : 89;
        return r.text(0) + QString(blanks, u' ') + QStringLiteral("12,34");
    });
    wide.draw();
    EXPECT_EQ(con.drawFaults(),
              QStringList{QStringLiteral("\"0002") + QString(90, u' ') +
                          QStringLiteral("12,34\" does not fit 98 columns, \"4\" is cut off")});
    // Row 0001 is on screen row 12, under the heading on 10 and the separator on 11. Its "12,34"
    // starts at column 1 + 4 + 89 = 94.
    EXPECT_EQ(con.text(12, 94, 5), QStringLiteral("12,34"));
    // Row 0002's tail starts at column 95, so only "12,3" reaches column 98.
    EXPECT_EQ(con.text(13, 95, 4), QStringLiteral("12,3"));
}
