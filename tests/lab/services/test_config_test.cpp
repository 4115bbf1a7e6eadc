/*
 * Tests the service that stores test configurations, each a code, a description and a fixed set of
 * measurement slots. SetUp empties the configuration table, so each test starts with only the rows
 * it writes itself. A test then writes through saveTestConfig or raw SQL. It reads the result back
 * two ways: through readTestConfig and TestConfigCache, and straight from the columns with
 * column(). The fixture's statement counter is read before and after a call, and the difference
 * shows how many queries the read paths send.
 */
#include "lab/services/test_config.h"
#include "support/db_fixture.h"

using namespace lab;
using sql::Sql;

namespace {

class TestConfigs : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Runs after the base fixture's setup, so every test sees only the configurations it
        // inserts itself.
        exec("delete from ensayos_configuracion");
    }
    // Returns value(1) of the query's result, trimmed, so blanks around a stored text do not
    // affect the comparisons.
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }
    // Only the code and description are set; every measurement slot keeps its default, unnamed
    // value.
    static TestConfig config(const QString& code, const QString& description) {
        TestConfig c;
        c.code = code;
        c.description = description;
        return c;
    }
};

// Slot 1 is named, slot 2 is left unnamed and slot 3 is named. The save must store slot 3 blank,
// because it follows the first slot without a name.
TEST_F(TestConfigs, SavingBlanksEveryMeasurementAfterTheFirstWithoutAName) {
    TestConfig c = config(QStringLiteral("VIS"), QStringLiteral("Viscosidad"));
    c.measurements[0] = {QStringLiteral("Tiempo"), QStringLiteral("seg"), 3, 2};
    // Measurement 2 cleared; 3 still holds what it had before.
    c.measurements[2] = {QStringLiteral("Temperatura"), QStringLiteral("C"), 2, 1};
    ASSERT_EQ(saveTestConfig(*session, c, true), Write::Done);
    // The concat joins slot 3's name, unit, integer digits and decimals. '||0|0' means two empty
    // texts and two zeros, so none of Temperatura's values reached the row.
    EXPECT_EQ(column("select concat(desc_medicion_3,'|',desc_unidmed_3,'|',cant_enteros_3,'|',"
                     "cant_decimales_3) from ensayos_configuracion where codi_ensayo='VIS'"),
              QStringLiteral("||0|0"));
    const std::optional<TestConfig> read = readTestConfig(*session, QStringLiteral("VIS"));
    ASSERT_TRUE(read);
    // count() is 1 here: slot 1 is the only slot still named after the save.
    EXPECT_EQ(read->count(), 1);
    EXPECT_EQ(read->measurements[0].name, QStringLiteral("Tiempo"));
    EXPECT_EQ(read->measurements[0].unit, QStringLiteral("seg"));
    EXPECT_EQ(read->measurements[0].integers, 3);
    EXPECT_EQ(read->measurements[0].decimals, 2);
    // The read copy also comes back with slot 3 unnamed, so the blanking is in what readTestConfig
    // returns as well as in the raw columns.
    EXPECT_TRUE(read->measurements[2].name.isEmpty());

    // The same on an update: a measurement cleared later takes the ones after it along.
    c.measurements[1] = {QStringLiteral("Densidad"), QStringLiteral("g/l"), 4, 0};
    // With slot 2 named, all three slots are now consecutive. The update (false) keeps them all,
    // so the read count is 3.
    ASSERT_EQ(saveTestConfig(*session, c, false), Write::Done);
    EXPECT_EQ(readTestConfig(*session, QStringLiteral("VIS"))->count(), 3);
    // Clearing slot 1's name on an update makes it the first unnamed slot, so slots 2 and 3 are
    // blanked too and the three concatenated names come out empty.
    c.measurements[0].name.clear();
    ASSERT_EQ(saveTestConfig(*session, c, false), Write::Done);
    EXPECT_EQ(column("select concat(desc_medicion_1,desc_medicion_2,desc_medicion_3) from "
                     "ensayos_configuracion where codi_ensayo='VIS'"),
              QString());
}

TEST_F(TestConfigs, AnExistingCodeIsRefusedByTheKeyAndTextIsStoredAsTyped) {
    TestConfig c = config(QStringLiteral("PH"), QStringLiteral("pH 'ácido'"));
    // The literal u\\n is the three characters u, backslash and n. The read-back must return the
    // backslash as it was typed, not a line end.
    c.measurements[0] = {QStringLiteral("Valor \"x\""), QStringLiteral("u\\n"), 2, 2};
    ASSERT_EQ(saveTestConfig(*session, c, true), Write::Done);
    EXPECT_EQ(column("select desc_ensayo from ensayos_configuracion where codi_ensayo='PH'"),
              QStringLiteral("pH 'ácido'"));
    EXPECT_EQ(readTestConfig(*session, QStringLiteral("PH"))->measurements[0].unit,
              QStringLiteral("u\\n"));

    const TestConfig again = config(QStringLiteral("PH"), QStringLiteral("Otro"));
    // true asks for an insert. The existing code makes the save return Refused with a message box,
    // and the stored description stays as it was.
    EXPECT_EQ(saveTestConfig(*session, again, true), Write::Refused);
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")), QStringList{QStringLiteral("Ensayo ya existe")});
    EXPECT_EQ(column("select desc_ensayo from ensayos_configuracion where codi_ensayo='PH'"),
              QStringLiteral("pH 'ácido'"));
    // No alert is raised: the duplicate is reported as a refusal and not as a failed statement.
    EXPECT_TRUE(ui.texts(QStringLiteral("alert")).isEmpty());
}

TEST_F(TestConfigs, ACodeWithAQuoteNeverLeavesItsValue) {
    exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo) values ('A','Uno')");
    // Starts true, so the false checked after the call shows that readTestConfig wrote the flag.
    bool failed = true;
    // The whole text is compared as one code value. No row has that code, so nothing is found even
    // though row A exists.
    EXPECT_FALSE(readTestConfig(*session, QStringLiteral("' or '1'='1"), &failed));
    EXPECT_FALSE(failed);
    ASSERT_TRUE(readTestConfig(*session, QStringLiteral("A")));
    // A missing configuration is not a failure; a failed read is, with the alert.
    exec("rename table ensayos_configuracion to ensayos_configuracion_x");
    EXPECT_FALSE(readTestConfig(*session, QStringLiteral("A"), &failed));
    EXPECT_TRUE(failed);
    // Renamed back before the assertions, because a failing ASSERT returns from the test and would
    // otherwise leave the table renamed.
    exec("rename table ensayos_configuracion_x to ensayos_configuracion");
    ASSERT_EQ(ui.texts(QStringLiteral("alert")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("alert")).first().startsWith(QStringLiteral("Error:;")));
}

TEST_F(TestConfigs, PicturesFollowTheDigitsAndDecimals) {
    struct Case {
        int integers, decimals;
        bool blankZero;
        const char* picture;
        double value;
        const char* shown;
    };
    // The picture is '@E ', then one 9 per integer digit, then '.' and one 9 per decimal when
    // there are decimals. blankZero adds Z. For example, 3 and 2 give '@E 999.99', and 12.5 shows
    // as '12,50' with a comma. A zero with blankZero shows empty, and 123 does not fit 2 digits,
    // so it shows one asterisk per digit.
    const Case cases[] = {
        {3, 2, false, "@E 999.99", 12.5, "12,50"},  {1, 0, false, "@E 9", 7, "7"},
        {6, 3, false, "@E 999999.999", 0, "0,000"}, {2, 1, true, "@EZ 99.9", 0, ""},
        {2, 0, false, "@E 99", 123, "**"},
    };
    for (const Case& c : cases) {
        const Measurement m{QStringLiteral("M"), QString(), c.integers, c.decimals};
        EXPECT_EQ(measurementPicture(m, c.blankZero), QLatin1String(c.picture));
        // The picture is streamed into the failure message to name the case that failed.
        EXPECT_EQ(formatMeasurement(m, c.value, c.blankZero), QLatin1String(c.shown)) << c.picture;
    }
}

TEST_F(TestConfigs, TheCacheReadsEachConfigurationOnce) {
    exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1) values "
         "('A','Uno','m1'),('B','Dos','')");
    TestConfigCache cache;
    quint64 before = db().statementCount();
    ASSERT_TRUE(cache.load(*session));
    // load reads every configuration in a single statement.
    EXPECT_EQ(db().statementCount() - before, 1u);
    before = db().statementCount();
    ASSERT_NE(cache.find(*session, QStringLiteral("A")), nullptr);
    EXPECT_EQ(cache.find(*session, QStringLiteral("A"))->count(), 1);
    // B's first measurement name is empty, so it has no measurements.
    EXPECT_EQ(cache.find(*session, QStringLiteral("B"))->count(), 0);
    // Codes A and B were both loaded, so none of the three finds reaches the database.
    EXPECT_EQ(db().statementCount() - before, 0u);
    // A code unknown at loading is asked once, found or not.
    EXPECT_EQ(cache.find(*session, QStringLiteral("Z")), nullptr);
    EXPECT_EQ(cache.find(*session, QStringLiteral("Z")), nullptr);
    // One statement across both finds for Z: the first find records the miss, and the second find
    // returns nullptr without asking again.
    EXPECT_EQ(db().statementCount() - before, 1u);
}

} // namespace
