/*
 * Exercises WorkTable, an in-memory table of typed, fixed-size fields with record numbers, keyed
 * orders (each with an optional condition and direction), a current position with bof and eof,
 * seeks, deletes and saved state. BigTable loads 100000 generated rows and keeps a parallel vector
 * of Items; Expected works out from those Items what each order must hold, so forward walks,
 * backward walks, counts and seeks can be checked after random edits. SmallTable checks movement,
 * the end position, deleted rows, conditional and redefined orders, nested state, field typing and
 * keys of several fields on a few rows. SEEK is checked against a recording UI, and
 * containsEveryWord on its own.
 */
#include "common/core/work_table.h"

#include "support/qt_print.h"
#include "support/recording_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

using core::Key;
using core::WorkTable;

namespace {

// The rows a test puts in the table, kept beside it to work out what every order must hold.
struct Item {
    QString code;
    QString name;
    // Kept beside name because the name order keys on the upper-cased text, so the expectations
    // compare this and not name.
    QString upperName;
    double cost = 0;
    QDate date;
    bool active = false;
    bool marked = false;
    // Set when the row is removed; the Item stays in the vector so index + 1 is still the record
    // number.
    bool deleted = false;
};

// Mixed case makes the upper-cased key sort unlike the raw text: raw "Tuerca" comes before
// "arandela", but "ARANDELA" comes before "TUERCA".
const QStringList kWords = {
    QStringLiteral("perno"),    QStringLiteral("Tuerca"), QStringLiteral("arandela"),
    QStringLiteral("TORNILLO"), QStringLiteral("clavo"),  QStringLiteral("resorte"),
    QStringLiteral("bisagra"),  QStringLiteral("cadena"), QStringLiteral("polea"),
    QStringLiteral("eje"),      QStringLiteral("ñandú"),  QStringLiteral("Acero"),
    QStringLiteral("zinc"),     QStringLiteral("bronce"), QStringLiteral("grande"),
    QStringLiteral("chico"),    QStringLiteral("largo"),  QStringLiteral("mediano"),
};

// Draws every generated value from one mt19937 stream, so the same seed builds the same table on
// each run, and any change in the order of calls shifts every later value.
class Rows {
public:
    explicit Rows(unsigned seed) : m_random(seed) {}

    Item next(int serial) {
        Item item;
        // The serial is scrambled into a code and padded to the CODIGO width of 9, e.g. serial 3
        // gives 23757, stored as "000023757".
        item.code = QString::number((serial * 7919LL) % 1000003).rightJustified(9, u'0');
        item.name = word() + u' ' + word() + u' ' + word();
        item.upperName = item.name.toUpper();
        // Cost in cents from -500000 to 1499999, i.e. -5000.00 to 14999.99 with two decimals,
        // which fits COSTO as numeric(12,2) and includes negatives.
        item.cost = double(int(m_random() % 2000000) - 500000) / 100.0;
        item.date = QDate(2020, 1, 1).addDays(int(m_random() % 2000));
        // Active about two times in three; marked about one time in ten, so the two conditional
        // orders hold very different row counts.
        item.active = m_random() % 3 != 0;
        item.marked = m_random() % 10 == 0;
        return item;
    }
    QString word() { return kWords[int(m_random() % kWords.size())]; }
    // A value in [0, n), taken from the same stream as the rows.
    unsigned pick(unsigned n) { return unsigned(m_random() % n); }

private:
    std::mt19937 m_random;
};

// One pair per column, in the shape append and replace take.
std::vector<WorkTable::Assignment> assignments(const Item& item) {
    return {{QStringLiteral("CODIGO"), item.code},     {QStringLiteral("DESCRIP"), item.name},
            {QStringLiteral("COSTO"), item.cost},      {QStringLiteral("FECHA"), item.date},
            {QStringLiteral("L_ACTIVO"), item.active}, {QStringLiteral("L_MARCA"), item.marked}};
}

// Record numbers of the visible rows, walking the current order from the top.
std::vector<int> walk(WorkTable& t) {
    std::vector<int> rows;
    // Ends when skip moves past the last visible row of the order into eof.
    for (t.goTop(); !t.eof(); t.skip())
        rows.push_back(t.recNo());
    return rows;
}

// Gathers the same rows from the bottom with skip(-1) and reverses them, so comparing with walk
// checks that moving back visits the order in the same sequence. The eof test covers an empty
// order, where goBottom lands at the end position; bof ends the walk once skip(-1) cannot go above
// the first row.
std::vector<int> walkBack(WorkTable& t) {
    std::vector<int> rows;
    for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1))
        rows.push_back(t.recNo());
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// What an order must hold: the matching rows by key (ties in row order), worked out on the side.
struct Expected {
    // An empty condition keeps every undeleted row.
    std::function<bool(const Item&)> condition;
    std::function<bool(const Item&, const Item&)> less; // by key, ascending
    // Reverses the comparison, not the sorted result, so rows with equal keys stay in row order in
    // both directions.
    bool descending = false;

    // Returns 1-based record numbers of the undeleted rows that meet the condition.
    std::vector<int> rows(const std::vector<Item>& items) const {
        std::vector<int> out;
        for (int i = 0; i < int(items.size()); ++i)
            if (!items[i].deleted && (!condition || condition(items[i]))) out.push_back(i + 1);
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            const Item& x = items[a - 1];
            const Item& y = items[b - 1];
            // Descending swaps the arguments: names "A" in row 5 and "B" in row 2 give [2, 5];
            // equal keys compare neither way and stable_sort keeps them in row order.
            return descending ? less(y, x) : less(x, y);
        });
        return out;
    }
};

class BigTable : public testing::Test {
protected:
    static constexpr int kRows = 100000;

    BigTable()
        : t({WorkTable::Field::character(QStringLiteral("CODIGO"), 9),
             WorkTable::Field::character(QStringLiteral("DESCRIP"), 50),
             WorkTable::Field::numeric(QStringLiteral("COSTO"), 12, 2),
             WorkTable::Field::date(QStringLiteral("FECHA")),
             WorkTable::Field::logical(QStringLiteral("L_ACTIVO")),
             WorkTable::Field::logical(QStringLiteral("L_MARCA"))}) {
        // The index is captured by value in the name key below, which reads the field by position.
        const int desc = t.fieldIndex(QStringLiteral("DESCRIP"));
        // The code order exists before the rows come in, the others are built over them.
        byCode = t.addOrder({t.fieldsKey({QStringLiteral("CODIGO")})});
        t.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            items.push_back(rows.next(i));
            // Each append also has to insert the new row into the code order already there.
            t.append(assignments(items.back()));
        }
        // Key is the upper-cased description; the true matches the descending flag of its
        // expectation below.
        byName = t.addOrder(
            {[desc](const WorkTable::Record& r) { return Key(r.text(desc).toUpper()); }, true});
        // The third member is the condition: only rows with L_ACTIVO true enter the order, ranked
        // by cost.
        activeByCost = t.addOrder(
            {t.fieldsKey({QStringLiteral("COSTO")}), false,
             [](const WorkTable::Record& r) { return r.logical(QStringLiteral("L_ACTIVO")); }});
        markedByDate = t.addOrder(
            {t.fieldsKey({QStringLiteral("FECHA")}), false,
             [](const WorkTable::Record& r) { return r.logical(QStringLiteral("L_MARCA")); }});
        // Pairs each order number with its expectation as {condition, less, descending}; {} as
        // condition means no filter.
        expected = {
            {byCode, {{}, [](const Item& a, const Item& b) { return a.code < b.code; }}},
            {byName,
             {{}, [](const Item& a, const Item& b) { return a.upperName < b.upperName; }, true}},
            {activeByCost,
             {[](const Item& i) { return i.active; },
              [](const Item& a, const Item& b) { return a.cost < b.cost; }}},
            {markedByDate,
             {[](const Item& i) { return i.marked; },
              [](const Item& a, const Item& b) { return a.date < b.date; }}},
        };
    }

    // For each order, the count and the forward and backward walks must equal the expected rows.
    // Order 0, with no key, must then walk every undeleted row by record number.
    void expectOrdersMatch() {
        for (const auto& [order, expectation] : expected) {
            t.setOrder(order);
            const std::vector<int> want = expectation.rows(items);
            EXPECT_EQ(t.count(), int(want.size())) << "order " << order;
            EXPECT_TRUE(walk(t) == want) << "order " << order;
            EXPECT_TRUE(walkBack(t) == want) << "order " << order;
        }
        t.setOrder(0);
        std::vector<int> live;
        for (int i = 0; i < int(items.size()); ++i)
            if (!items[i].deleted) live.push_back(i + 1);
        EXPECT_EQ(t.count(), int(live.size()));
        EXPECT_TRUE(walk(t) == live);
    }

    WorkTable t;
    // A fixed seed, so a failure repeats on every run.
    Rows rows{20240611};
    std::vector<Item> items;
    int byCode = 0, byName = 0, activeByCost = 0, markedByDate = 0;
    std::vector<std::pair<int, Expected>> expected;
};

TEST_F(BigTable, OrdersHoldTheirRowsByKeyAndCondition) {
    expectOrdersMatch();
}

TEST_F(BigTable, OrdersFollowChangesDeletesAndAppends) {
    // 3000 edits cycle through four kinds by n % 4: rename, new cost with active flipped, mark
    // flipped with the date moved, and delete. Each edit is applied to both the table and its Item
    // so the expectations follow.
    for (int n = 0; n < 3000; ++n) {
        // The picked row may already be deleted; goTo still reaches it, and its later edits only
        // change an Item that the expectations skip.
        const int row = int(rows.pick(kRows));
        Item& item = items[row];
        ASSERT_TRUE(t.goTo(row + 1));
        switch (n % 4) {
        case 0:
            item.name = rows.word() + u' ' + rows.word();
            item.upperName = item.name.toUpper();
            t.replace(QStringLiteral("DESCRIP"), item.name);
            break;
        case 1:
            item.cost = double(int(rows.pick(100000)) - 50000) / 100.0;
            item.active = !item.active;
            t.replace(
                {{QStringLiteral("COSTO"), item.cost}, {QStringLiteral("L_ACTIVO"), item.active}});
            break;
        case 2:
            item.marked = !item.marked;
            // Moving the date back 400 days shifts the row inside the date order as well as
            // possibly in or out of it.
            item.date = item.date.addDays(-400);
            t.replace(
                {{QStringLiteral("L_MARCA"), item.marked}, {QStringLiteral("FECHA"), item.date}});
            break;
        case 3:
            // remove answers true only the first time a row is removed.
            EXPECT_EQ(t.remove(), !item.deleted);
            item.deleted = true;
            break;
        }
    }
    for (int i = 0; i < 500; ++i) {
        // Serials go on from kRows, so the new codes come from the same formula.
        items.push_back(rows.next(kRows + i));
        t.append(assignments(items.back()));
    }
    expectOrdersMatch();
}

// The first row, in the order's direction, whose key starts with the sought text or comes after
// it: what a seek must find, worked out by walking the expected order.
int firstAtOrAfter(const std::vector<int>& order, const std::function<QString(int)>& keyOf,
                   const QString& sought, bool descending) {
    // The rows arrive in the expected order, so the first one that qualifies is where a seek must
    // land. In a descending order "after" means a smaller key. -1 stands for no such row, i.e.
    // eof.
    for (int row : order) {
        const QString key = keyOf(row);
        if (key.startsWith(sought) || (descending ? key < sought : key > sought)) return row;
    }
    return -1;
}

TEST_F(BigTable, SeeksExactAndNearestKeys) {
    // Codes: exact, by prefix, missing.
    t.setOrder(byCode);
    // Entry 0 is byCode, from the order in which the expectations were listed.
    const std::vector<int> codeOrder = expected[0].second.rows(items);
    const auto codeOf = [&](int row) { return items[row - 1].code; };
    const int some = codeOrder[codeOrder.size() / 3];
    EXPECT_TRUE(t.seek(codeOf(some)));
    EXPECT_EQ(t.recNo(), some);
    // The first five characters of a code: a seek by partial key must land on the first code in
    // order that starts with them.
    const QString prefix = codeOf(some).left(5);
    EXPECT_TRUE(t.seek(prefix));
    EXPECT_EQ(t.recNo(), firstAtOrAfter(codeOrder, codeOf, prefix, false));

    std::set<QString> codes;
    for (const Item& item : items)
        codes.insert(item.code);
    int misses = 0;
    for (int n = 0; misses < 50; ++n) {
        // Candidate codes come from a different multiplier; those that exist are skipped, so 50
        // codes absent from the table are tried.
        const QString missing = QString::number(n * 20011 % 1000003).rightJustified(9, u'0');
        if (codes.count(missing)) continue;
        ++misses;
        // A plain seek that misses leaves the table at eof. With true as the second argument it
        // still returns false and found() stays false, but it lands on the next greater key, or
        // eof when there is none.
        EXPECT_FALSE(t.seek(missing));
        EXPECT_TRUE(t.eof());
        EXPECT_FALSE(t.seek(missing, true));
        EXPECT_FALSE(t.found());
        const int nearest = firstAtOrAfter(codeOrder, codeOf, missing, false);
        EXPECT_EQ(t.eof() ? -1 : t.recNo(), nearest) << missing.toStdString();
    }
    // This key sorts after every nine-digit code, so even the nearest seek ends at eof.
    EXPECT_FALSE(t.seek(QStringLiteral("999999999z"), true));
    EXPECT_TRUE(t.eof());

    // Names, descending: the type-ahead of a list. A character is kept while some name starts
    // with the text; otherwise the list goes to the nearest name of the text so far.
    t.setOrder(byName);
    const std::vector<int> nameOrder = expected[1].second.rows(items);
    const auto nameOf = [&](int row) { return items[row - 1].upperName; };
    QString typed;
    // Every generated name is three words joined by spaces, so after "TUERCA" only a space can
    // follow, and the final X is refused.
    for (QChar c : QStringLiteral("TUERCAX")) {
        if (t.seek(typed + c)) {
            typed += c;
            EXPECT_EQ(t.recNo(), firstAtOrAfter(nameOrder, nameOf, typed, true));
        } else {
            // On a refused character the kept text is sought again with true, which puts the list
            // back on its nearest row.
            t.seek(typed, true);
            EXPECT_EQ(t.recNo(), firstAtOrAfter(nameOrder, nameOf, typed, true));
        }
    }
    EXPECT_EQ(typed, u"TUERCA");
    for (const QString& sought :
         {QStringLiteral("PERNO TUERCAS"), QStringLiteral("B"), QStringLiteral("ZZZ"),
          QStringLiteral("AAAA"), QStringLiteral("0")}) {
        const bool found = t.seek(sought, true);
        const int want = firstAtOrAfter(nameOrder, nameOf, sought, true);
        // found is true only when the row it lands on starts with the sought text.
        EXPECT_EQ(found, want > 0 && nameOf(want).startsWith(sought)) << sought.toStdString();
        EXPECT_EQ(t.eof() ? -1 : t.recNo(), want) << sought.toStdString();
    }

    // Numbers: exact value, or the next greater one among the active rows.
    t.setOrder(activeByCost);
    const std::vector<int> costOrder = expected[2].second.rows(items);
    // A cost from inside the active order, well away from its first row.
    const double cost = items[costOrder[100] - 1].cost;
    EXPECT_TRUE(t.seek(cost));
    EXPECT_DOUBLE_EQ(t.number(QStringLiteral("COSTO")), cost);
    EXPECT_TRUE(t.logical(QStringLiteral("L_ACTIVO")));
    // Half a cent lies between two-decimal costs, so no row matches exactly and the nearest seek
    // must land on the first greater cost.
    const double between = cost + 0.005;
    t.seek(between, true);
    const auto next = std::find_if(costOrder.begin(), costOrder.end(),
                                   [&](int row) { return items[row - 1].cost > between; });
    EXPECT_EQ(t.recNo(), *next);
    // contains answers for a given order by key: the exact cost is there, the value between costs
    // is not.
    EXPECT_TRUE(t.contains(activeByCost, cost));
    EXPECT_FALSE(t.contains(activeByCost, between));
}

// A small table for the movement rules.
class SmallTable : public testing::Test {
protected:
    // CODIGO is only 4 wide and NOMBRE 10, small enough to show cutting and padding.
    SmallTable()
        : t({WorkTable::Field::character(QStringLiteral("CODIGO"), 4),
             WorkTable::Field::character(QStringLiteral("NOMBRE"), 10),
             WorkTable::Field::numeric(QStringLiteral("CANT"), 8, 2),
             WorkTable::Field::date(QStringLiteral("FECHA")),
             WorkTable::Field::logical(QStringLiteral("L_MARCA"))}) {}

    // The values are built before append runs, so lastRec() is the count before this row: the
    // third name gets code "3", CANT 3.0, the start date plus 2 days and L_MARCA true. Rows 1, 3
    // and 5 come out marked.
    void fill(const QStringList& names) {
        for (const QString& name : names)
            t.append({{QStringLiteral("CODIGO"), QString::number(t.lastRec() + 1)},
                      {QStringLiteral("NOMBRE"), name},
                      {QStringLiteral("CANT"), t.lastRec() * 1.5},
                      {QStringLiteral("FECHA"), QDate(2024, 1, 1).addDays(t.lastRec())},
                      {QStringLiteral("L_MARCA"), t.lastRec() % 2 == 0}});
    }
    // text drops the trailing padding; padded keeps the full width.
    QString name() const { return t.text(QStringLiteral("NOMBRE")); }

    WorkTable t;
};

TEST_F(SmallTable, EndPositionReadsBlankAndBeginningHolds) {
    // An empty table is at both bof and eof, and moving back keeps it at eof.
    t.goTop();
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    t.skip(-1);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.count(), 0);

    fill({QStringLiteral("delta"), QStringLiteral("alfa"), QStringLiteral("echo"),
          QStringLiteral("charlie"), QStringLiteral("bravo")});
    // The name order is alfa, bravo, charlie, delta, echo.
    t.setOrder(t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")})}));
    t.goBottom();
    EXPECT_EQ(name(), u"echo");
    // Skipping past the last row gives the end position: record number lastRec() + 1, with every
    // field reading blank, zero, an invalid date or false.
    t.skip();
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(t.recNo(), t.lastRec() + 1);
    EXPECT_EQ(name(), u"");
    EXPECT_EQ(t.padded(QStringLiteral("NOMBRE")), QString(10, u' '));
    EXPECT_EQ(t.number(QStringLiteral("CANT")), 0);
    EXPECT_FALSE(t.date(QStringLiteral("FECHA")).isValid());
    EXPECT_FALSE(t.logical(QStringLiteral("L_MARCA")));
    // More skips stay at eof; one step back from there returns to the last row.
    t.skip(3);
    EXPECT_TRUE(t.eof());
    t.skip(-1);
    EXPECT_EQ(name(), u"echo");

    t.goTop();
    t.skip(2);
    EXPECT_EQ(name(), u"charlie");
    // From charlie, five steps back stop on the first row with bof set, not at eof.
    t.skip(-5);
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(name(), u"alfa");
    t.skip();
    EXPECT_FALSE(t.bof());
    EXPECT_EQ(name(), u"bravo");

    // A list moves within the rows and says how far it got.
    EXPECT_EQ(t.move(10), 3);
    EXPECT_EQ(name(), u"echo");
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.move(-10), -4);
    EXPECT_EQ(name(), u"alfa");
    t.goBottom();
    t.skip();
    // From the end position the step off eof counts: eof to echo to delta is -2.
    EXPECT_EQ(t.move(-2), -2);
    EXPECT_EQ(name(), u"delta");
}

// SEEK answers whether a code is taken in an order, warns when it is, and leaves the table
// where the list had it.
TEST_F(SmallTable, SeekWarnsOfATakenCodeAndKeepsOrderAndPosition) {
    // Codes follow append order: delta "1", alfa "2", echo "3".
    fill({QStringLiteral("delta"), QStringLiteral("alfa"), QStringLiteral("echo")});
    const int byName = t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")})});
    const int byCode = t.addOrder({t.fieldsKey({QStringLiteral("CODIGO")})});
    t.setOrder(byName);
    t.goTop();
    t.skip(); // delta
    testsupport::RecordingUi ui;
    struct Case {
        const char16_t* key;
        int order;
        bool found;
    };
    // "ech" is found as a prefix, "3" is echo's code only in the code order, order 0 has no key,
    // an empty key is never found, and order 9 does not exist yet answers false.
    const Case cases[] = {
        {u"echo", byName, true}, {u"ech", byName, true},   {u"foxtrot", byName, false},
        {u"3", byCode, true},    {u"echo", byCode, false}, {u"3", byName, false},
        {u"alfa", 0, false},     {u"", byName, false},     {u"alfa", 9, false}};
    for (const Case& c : cases) {
        ui.clear();
        EXPECT_EQ(core::SEEK(ui, t, QString::fromUtf16(c.key), c.order), c.found)
            << QString::fromUtf16(c.key).toStdString() << " in order " << c.order;
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  c.found ? QStringList{QStringLiteral("ADVERTENCIA: Código ya existe")}
                          : QStringList());
        // Whatever order was sought in, the table comes back in the name order on delta.
        EXPECT_EQ(t.order(), byName);
        EXPECT_EQ(name(), u"delta");
    }
}

TEST_F(SmallTable, DeletedRowsAreInvisible) {
    fill({QStringLiteral("delta"), QStringLiteral("alfa"), QStringLiteral("echo"),
          QStringLiteral("charlie"), QStringLiteral("bravo")});
    const int byName = t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")})});
    t.setOrder(byName);
    // Exact seek in the name order.
    ASSERT_TRUE(t.seek(QStringLiteral("charlie")));
    const int charlie = t.recNo();
    EXPECT_TRUE(t.remove());
    // A second remove of the same row answers false.
    EXPECT_FALSE(t.remove());
    // Still current, readable, out of every order; movement goes to its neighbours.
    EXPECT_EQ(t.recNo(), charlie);
    EXPECT_EQ(name(), u"charlie");
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.count(), 4);
    // From the removed row, skip goes to its neighbours in the order: delta forward, bravo back.
    t.skip();
    EXPECT_EQ(name(), u"delta");
    ASSERT_TRUE(t.goTo(charlie));
    t.skip(-1);
    EXPECT_EQ(name(), u"bravo");
    ASSERT_TRUE(t.goTo(charlie));
    // settle moves off an invisible row to the next row of the order.
    t.settle();
    EXPECT_EQ(name(), u"delta");
    // A removed row can no longer be found.
    EXPECT_FALSE(t.seek(QStringLiteral("charlie")));

    t.goBottom();
    t.remove(); // echo: nothing after it, so the list settles on the row before
    t.settle();
    EXPECT_EQ(name(), u"delta");

    // Natural order keeps record order: records 1, 2 and 5 remain.
    t.setOrder(0);
    QStringList natural;
    for (t.goTop(); !t.eof(); t.skip())
        natural << name();
    EXPECT_EQ(natural, (QStringList{QStringLiteral("delta"), QStringLiteral("alfa"),
                                    QStringLiteral("bravo")}));
    EXPECT_EQ(t.count(), 3);

    t.setOrder(byName);
    // Removes the top row and goes to the top again until none are left; settle then leaves the
    // end position.
    for (t.goTop(); !t.eof(); t.goTop())
        t.remove();
    t.settle();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.count(), 0);
}

TEST_F(SmallTable, ChangesMoveRowsInAndOutOfConditionalOrders) {
    fill({QStringLiteral("delta"), QStringLiteral("alfa"), QStringLiteral("echo"),
          QStringLiteral("charlie"), QStringLiteral("bravo")});
    // Only marked rows, by name: bravo, delta and echo, from fill's numbering.
    const int marked =
        t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")}), false, [](const WorkTable::Record& r) {
                        return r.logical(QStringLiteral("L_MARCA"));
                    }});
    t.setOrder(marked);
    auto names = [&] {
        QStringList out;
        for (t.goTop(); !t.eof(); t.skip())
            out << name();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("bravo"), QStringLiteral("delta"),
                                    QStringLiteral("echo")}));

    t.goTop();
    // Unmarking the current row leaves it current and readable but out of the order, and the count
    // drops at once.
    t.replace(QStringLiteral("L_MARCA"), false);
    EXPECT_EQ(name(), u"bravo");
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.count(), 2);
    t.settle();
    EXPECT_EQ(name(), u"delta");

    t.setOrder(0);
    t.goTop();
    // Record 1 (delta) is already marked; renaming it to zulu moves it to the end of the marked
    // order.
    t.replace(
        {{QStringLiteral("L_MARCA"), true}, {QStringLiteral("NOMBRE"), QStringLiteral("zulu")}});
    // The appended row becomes current, and switching order keeps it.
    t.append(
        {{QStringLiteral("NOMBRE"), QStringLiteral("beta")}, {QStringLiteral("L_MARCA"), true}});
    t.setOrder(marked);
    EXPECT_EQ(name(), u"beta"); // the order changes, the row stays
    EXPECT_EQ(names(), (QStringList{QStringLiteral("beta"), QStringLiteral("echo"),
                                    QStringLiteral("zulu")}));

    // A filter order built on demand, and rebuilt with other words.
    const int filter = t.addOrder(
        {t.fieldsKey({QStringLiteral("NOMBRE")}, true), false, [](const WorkTable::Record& r) {
             return core::containsEveryWord(r.text(QStringLiteral("NOMBRE")),
                                            {QStringLiteral("A")});
         }});
    t.setOrder(filter);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("alfa"), QStringLiteral("beta"),
                                    QStringLiteral("bravo"), QStringLiteral("charlie")}));
    // Redefining swaps key, direction and condition in place: only charlie and bravo hold both R
    // and a, now in descending order.
    t.redefineOrder(filter,
                    {t.fieldsKey({QStringLiteral("NOMBRE")}), true, [](const WorkTable::Record& r) {
                         return core::containsEveryWord(r.text(QStringLiteral("NOMBRE")),
                                                        {QStringLiteral("R"), QStringLiteral("a")});
                     }});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("charlie"), QStringLiteral("bravo")}));
}

TEST_F(SmallTable, StateIsRestoredAfterANestedList) {
    fill({QStringLiteral("delta"), QStringLiteral("alfa"), QStringLiteral("echo")});
    const int byName = t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")})});
    // Dates follow fill order, so descending by date gives echo, alfa, delta.
    const int byDate = t.addOrder({t.fieldsKey({QStringLiteral("FECHA")}), true});
    t.setOrder(byName);
    t.goTop();
    t.skip();
    // The saved state is the name order on delta.
    const WorkTable::State outer = t.state();
    const int row = t.recNo();

    // Changing the order keeps the current row.
    t.setOrder(byDate);
    EXPECT_EQ(t.recNo(), row);
    t.goTop();
    EXPECT_EQ(name(), u"echo");
    t.skip(5);
    EXPECT_TRUE(t.eof());

    // restore brings back order and row and leaves eof, so the next skip continues the name order.
    t.restore(outer);
    EXPECT_EQ(t.order(), byName);
    EXPECT_EQ(t.recNo(), row);
    EXPECT_FALSE(t.eof());
    t.skip();
    EXPECT_EQ(name(), u"echo");

    t.zap(); // the saved row is gone: back at the end position
    t.restore(outer);
    EXPECT_TRUE(t.eof());
}

TEST_F(SmallTable, FieldsKeepTheirTypeAndSize) {
    // Field names are matched without regard to case. The name keeps its leading spaces, the code
    // is cut to its width of 4, and CANT is rounded to two decimals.
    t.append({{QStringLiteral("nombre"), QStringLiteral("  abc   ")},
              {QStringLiteral("CANT"), 2.675},
              {QStringLiteral("CODIGO"), QStringLiteral("ABCDEFG")}});
    EXPECT_EQ(name(), u"  abc");
    EXPECT_EQ(t.padded(QStringLiteral("NOMBRE")), u"  abc     ");
    EXPECT_EQ(t.text(QStringLiteral("CODIGO")), u"ABCD");
    EXPECT_DOUBLE_EQ(t.number(QStringLiteral("CANT")), 2.68);
    t.replace(QStringLiteral("CANT"), -2.675);
    // Rounding goes away from zero on both sides: 2.675 gives 2.68 and -2.675 gives -2.68.
    EXPECT_DOUBLE_EQ(t.number(QStringLiteral("CANT")), -2.68);
    EXPECT_EQ(t.record().recNo(), 1);

    // A value of the wrong type, an unknown field, reading a character field as a number, an order
    // that does not exist, or seeking with no key all throw.
    EXPECT_THROW(t.replace(QStringLiteral("CANT"), QStringLiteral("12")), std::invalid_argument);
    EXPECT_THROW(t.replace(QStringLiteral("NOMBRE"), 12), std::invalid_argument);
    EXPECT_THROW(t.append({{QStringLiteral("NO_EXISTE"), 1}}), std::invalid_argument);
    EXPECT_THROW((void)t.number(QStringLiteral("NOMBRE")), std::invalid_argument);
    EXPECT_THROW(t.setOrder(3), std::out_of_range);
    EXPECT_THROW(t.seek(QStringLiteral("x")), std::invalid_argument);
    // A failed append or replace leaves nothing half-written.
    EXPECT_THROW(t.replace({{QStringLiteral("NOMBRE"), QStringLiteral("new")},
                            {QStringLiteral("CANT"), false}}),
                 std::invalid_argument);
    EXPECT_EQ(t.lastRec(), 1);
    EXPECT_EQ(name(), u"  abc");

    t.goBottom();
    t.skip();
    // At the end position there is no row, so replace and remove answer false.
    EXPECT_FALSE(t.replace(QStringLiteral("CANT"), 1));
    EXPECT_FALSE(t.remove());
}

TEST_F(SmallTable, KeysOfSeveralFieldsSortByEachField) {
    const std::vector<std::pair<QString, double>> rows = {
        {QStringLiteral("b"), -10.5}, {QStringLiteral("a"), 3},     {QStringLiteral("b"), 2},
        {QStringLiteral("a"), -200},  {QStringLiteral("b"), -0.25}, {QStringLiteral("a"), 0},
        {QStringLiteral("ab"), -1},
    };
    for (const auto& [code, quantity] : rows)
        t.append({{QStringLiteral("CODIGO"), code},
                  {QStringLiteral("CANT"), quantity},
                  {QStringLiteral("FECHA"), QDate(2024, 5, int(quantity + 201) % 28 + 1)}});
    // A key of code then quantity must sort like std::sort on the pairs, negative quantities
    // included.
    t.setOrder(t.addOrder({t.fieldsKey({QStringLiteral("CODIGO"), QStringLiteral("CANT")})}));
    std::vector<std::pair<QString, double>> walked;
    for (t.goTop(); !t.eof(); t.skip())
        walked.emplace_back(t.text(QStringLiteral("CODIGO")), t.number(QStringLiteral("CANT")));
    auto want = rows;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(walked, want);
    // A code padded to its width finds exactly that code.
    EXPECT_TRUE(t.seek(QStringLiteral("a   ")));
    EXPECT_DOUBLE_EQ(t.number(QStringLiteral("CANT")), -200);
    EXPECT_TRUE(t.seek(QStringLiteral("ab")));
    EXPECT_DOUBLE_EQ(t.number(QStringLiteral("CANT")), -1);

    t.setOrder(t.addOrder({t.fieldsKey({QStringLiteral("FECHA"), QStringLiteral("CODIGO")})}));
    // A null QDate compares before any valid date, so the first row always passes.
    QDate last;
    for (t.goTop(); !t.eof(); t.skip()) {
        EXPECT_LE(last, t.date(QStringLiteral("FECHA")));
        last = t.date(QStringLiteral("FECHA"));
    }
}

TEST_F(SmallTable, ZapEmptiesAndKeepsOrders) {
    fill({QStringLiteral("uno"), QStringLiteral("dos")});
    const int byName = t.addOrder({t.fieldsKey({QStringLiteral("NOMBRE")})});
    t.setOrder(byName);
    // zap empties the rows and resets lastRec to 0 but keeps the name order, which then sorts the
    // new rows.
    t.zap();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.lastRec(), 0);
    EXPECT_TRUE(t.eof());
    fill({QStringLiteral("tres"), QStringLiteral("cuatro")});
    // The last appended row is current, and numbering starts again at 1.
    EXPECT_EQ(t.recNo(), 2);
    t.goTop();
    EXPECT_EQ(name(), u"cuatro");
    EXPECT_EQ(t.count(), 2);
}

TEST(ContainsEveryWord, MatchesUpperCasedWords) {
    // An empty word list always matches; words match as parts of the text, in any case, and every
    // word must be there.
    EXPECT_TRUE(core::containsEveryWord(QStringLiteral("Perno de acero"), {}));
    EXPECT_TRUE(core::containsEveryWord(QStringLiteral("Perno de acero"),
                                        {QStringLiteral("ACE"), QStringLiteral("per")}));
    EXPECT_FALSE(core::containsEveryWord(QStringLiteral("Perno de acero"),
                                         {QStringLiteral("acero"), QStringLiteral("zinc")}));
    EXPECT_TRUE(core::containsEveryWord(QStringLiteral("ÑANDÚ"), {QStringLiteral("ñandú")}));
}

} // namespace
