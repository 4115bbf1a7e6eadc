/*
 * Tests the service for test records, which are results and limits that belong to an item: a
 * product with a formula, or an input. Limits are saved as a pair of rows, '-' for the lower limit
 * and '+' for the upper, and currentLimits later picks the newest pair. limitWarnings and
 * ADVIERTELIMITES compare a value with those limits, and VALIDAHORA checks times. The tests also
 * cover saving, editing, history and the searchable list of records. SetUp sets the session's
 * company and user and seeds one configuration (VIS, with two measurements), one product and one
 * input. Tests build records with item(), save them with saveRecord in a Mode, and check them
 * through raw SQL, the read functions and statement counts.
 */
#include "common/services/data_source.h"
#include "lab/services/test_records.h"
#include "support/db_fixture.h"

using namespace lab;
using sql::Sql;

namespace {

// Test "VIS" measures two things; product P1/001 and input I1 exist.
class TestRecords : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Company and user are set before anything is written, so the records saved later carry
        // the scratch company and the user lab1.
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("lab1");
        for (const char* t : {"ensayos_configuracion", "ensayos_ingresos", "prodvtas", "prodcmp"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        // VIS measurement 1 is Tiempo with 3 integer digits and 2 decimals. Measurement 2 is Temp
        // with 2 integer digits.
        exec("insert into ensayos_configuracion (codi_ensayo, desc_ensayo, desc_medicion_1, "
             "cant_enteros_1, cant_decimales_1, desc_medicion_2, cant_enteros_2) values "
             "('VIS','Viscosidad','Tiempo',3,2,'Temp',2)");
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod) values "
             "('P1','001','Pintura blanca')");
        // The doubled quote stores a single quote in the input's description. The list must return
        // that quote as typed, and the text search must match across it.
        exec("insert into prodcmp (codi_prod, desc_prod) values ('I1','Resina O''Neil')");
    }
    // Reads value(1) of a count query as an integer.
    qint64 count(const Sql& q) { return db().run(q).value(1).toInt(); }
    QString column(const Sql& q) { return db().run(q).value(1).trimmed(); }

    // Builds a record for VIS by lab1, dated 10 March at 10:00. The formula defaults to empty, as
    // it does for inputs.
    TestRecord item(const QString& type, const QString& code, const QString& formula = {}) {
        TestRecord t;
        t.date = QDate(2026, 3, 10);
        t.time = QStringLiteral("10:00");
        t.user = QStringLiteral("lab1");
        t.test = QStringLiteral("VIS");
        t.itemType = type;
        t.code = code;
        t.formula = formula;
        return t;
    }
    // The record is taken by value, so the caller's values stay as they were. low goes into the
    // record's own values and high into a separate Values passed as the upper side, and both are
    // saved as new Limits rows. On a failed save the result is an empty vector, so callers can
    // check its size.
    std::vector<qint64> addLimits(TestRecord t, double low, double high) {
        t.values[0] = low;
        Values upper{};
        upper[0] = high;
        auto numbers = saveRecord(*session, t, true, Mode::Limits, upper);
        return numbers.value_or(std::vector<qint64>());
    }
};

TEST_F(TestRecords, NewLimitsAreAPairThatALaterResultFinds) {
    const std::vector<qint64> numbers =
        addLimits(item(QStringLiteral("I"), QStringLiteral("I1"), QStringLiteral("XX")), 2.5, 10.5);
    // One number per row of the pair.
    ASSERT_EQ(numbers.size(), 2u);
    // Each number is its own row's key: "-" first, then "+"; both carry the input's code and no
    // formula, and no production order.
    EXPECT_EQ(column(Sql("select concat(tipo_ensayo,codi_prod,'|',codi_form,'|',num_orden_produc,"
                         "'|',medicion_1) from ensayos_ingresos where n_ingreso=")
                     << numbers[0]),
              QStringLiteral("-I1||0|2.5000"));
    // The upper row gets 10.5 stored with four decimals. The formula XX given to the input was
    // dropped here as well.
    EXPECT_EQ(column(Sql("select concat(tipo_ensayo,codi_prod,'|',codi_form,'|',medicion_1) from "
                         "ensayos_ingresos where n_ingreso=")
                     << numbers[1]),
              QStringLiteral("+I1||10.5000"));

    // The formula is passed empty, which matches what was stored for an input.
    const Limits limits = currentLimits(*session, QStringLiteral("VIS"), QStringLiteral("I"),
                                        QStringLiteral("I1"), QString());
    ASSERT_TRUE(limits.lower && limits.upper);
    EXPECT_DOUBLE_EQ((*limits.lower)[0], 2.5);
    EXPECT_DOUBLE_EQ((*limits.upper)[0], 10.5);
    // Another item has none.
    const Limits none = currentLimits(*session, QStringLiteral("VIS"), QStringLiteral("P"),
                                      QStringLiteral("P1"), QStringLiteral("001"));
    // Neither side is set for P1/001, because no pair was ever saved for that item.
    EXPECT_FALSE(none.lower || none.upper);
}

// Four pairs: 10 March (1,9), 11 March (2,8), 11 March at the same 10:00 (3,7), and 1 March (4,6).
// The newest moment is 11 March 10:00, and the two pairs tied there are decided by the higher row
// number, giving 3 and 7. The 1 March pair has the highest numbers but loses on date, so date is
// compared before number.
TEST_F(TestRecords, TheCurrentLimitsAreTheNewestPairTiesInOneMinuteByNumber) {
    TestRecord t = item(QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("001"));
    addLimits(t, 1, 9);
    t.date = QDate(2026, 3, 11);
    addLimits(t, 2, 8);
    addLimits(t, 3, 7); // the same minute, written later
    t.date = QDate(2026, 3, 1);
    addLimits(t, 4, 6); // written last, but older
    const quint64 before = db().statementCount();
    const Limits limits = currentLimits(*session, QStringLiteral("VIS"), QStringLiteral("P"),
                                        QStringLiteral("P1"), QStringLiteral("001"));
    // Both sides of the pair come from a single statement.
    EXPECT_EQ(db().statementCount() - before, 1u);
    EXPECT_DOUBLE_EQ((*limits.lower)[0], 3);
    EXPECT_DOUBLE_EQ((*limits.upper)[0], 7);
}

TEST_F(TestRecords, WarningsQuoteTheLimitAndNeverRefuseTheValue) {
    const Measurement m{QStringLiteral("Tiempo"), QString(), 3, 2};
    Limits limits;
    limits.lower = Values{};
    limits.upper = Values{};
    (*limits.lower)[1] = 2;
    (*limits.upper)[1] = 10.5;
    const QString below = QStringLiteral("ADVERTENCIA: Medición bajo el límite (2,00)");
    const QString above = QStringLiteral("ADVERTENCIA: Medición sobre el límite (10,50)");
    // The limits sit at index 1, and the calls below pass measurement 2, so the measurement number
    // counts from one. A value equal to a limit, 10.5 or 2, gives no warning. 10.51 and 1.99 each
    // give one warning. The limit is quoted with the measurement's 2 decimals and a comma, so 10.5
    // is quoted as '10,50'.
    struct Case {
        double value;
        QStringList warnings;
    };
    const Case cases[] = {{10.5, {}}, {2, {}}, {5, {}}, {10.51, {above}}, {1.99, {below}}};
    for (const Case& c : cases)
        EXPECT_EQ(limitWarnings(c.value, limits, 2, m), c.warnings) << c.value;

    // Inverted limits: both warnings, in that order, and the value is accepted.
    Limits inverted;
    inverted.lower = Values{};
    inverted.upper = Values{};
    (*inverted.lower)[0] = 10.5;
    (*inverted.upper)[0] = 2;
    // Measurement 1 reads index 0. 5 is below the lower limit of 10.5 and above the upper limit of
    // 2, so the lower warning comes first, then the upper one. Both are shown as message boxes,
    // and the call still returns true.
    EXPECT_TRUE(ADVIERTELIMITES(*session, 5, inverted, 1, m));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              (QStringList{QStringLiteral("ADVERTENCIA: Medición bajo el límite (10,50)"),
                           QStringLiteral("ADVERTENCIA: Medición sobre el límite (2,00)")}));
    // A side without limits says nothing.
    Limits lowerOnly;
    lowerOnly.lower = Values{};
    // The upper side is absent, so even 1e6 produces no warning.
    EXPECT_TRUE(limitWarnings(1e6, lowerOnly, 1, m).isEmpty());
}

TEST_F(TestRecords, TimesAreHoursAndMinutes) {
    struct Case {
        const char* time;
        bool valid;
    };
    // Valid times are two-digit hours 00 to 23 and two-digit minutes 00 to 59. A trailing blank,
    // blanks alone or letters are rejected.
    const Case cases[] = {{"00:00", true},  {"23:59", true},  {"24:00", false}, {"12:60", false},
                          {"12:5 ", false}, {"  :  ", false}, {"ab:cd", false}};
    for (const Case& c : cases)
        EXPECT_EQ(VALIDAHORA(QLatin1String(c.time)), c.valid) << c.time;
}

TEST_F(TestRecords, AResultIsOneInsertAndAnEditKeepsTypeAndCreator) {
    TestRecord t = item(QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("001"));
    t.order = 77;
    t.values[0] = 12.25;
    t.conforms = false;
    t.observation = QStringLiteral("grumos 'finos'");
    const quint64 before = db().statementCount();
    const auto numbers = saveRecord(*session, t, true, Mode::Results);
    // A new result is saved with a single statement.
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_TRUE(numbers && numbers->size() == 1);
    std::optional<TestRecord> read = readRecord(*session, numbers->front());
    ASSERT_TRUE(read);
    // A record saved in Results mode reads back with type I.
    EXPECT_EQ(read->recordType, QStringLiteral("I"));
    EXPECT_EQ(read->order, 77);
    EXPECT_DOUBLE_EQ(read->values[0], 12.25);
    EXPECT_FALSE(read->conforms);
    EXPECT_EQ(read->observation, QStringLiteral("grumos 'finos'"));

    // Another user moves it to an input: the formula goes, the creator and type stay.
    read->user = QStringLiteral("lab1");
    read->itemType = QStringLiteral("I");
    read->code = QStringLiteral("I1");
    ASSERT_TRUE(saveRecord(*session, *read, false, Mode::Results));
    // Expected after the spaces are removed: 'III1||lab1'. That is record type I, item type I,
    // code I1, an empty formula (the 001 is dropped for an input) and creator lab1.
    EXPECT_EQ(column(Sql("select concat(tipo_ensayo,tipo_prod,codi_prod,'|',codi_form,'|',usuario) "
                         "from ensayos_ingresos where n_ingreso=")
                     << numbers->front()),
              QStringLiteral("II I1||lab1").remove(QLatin1Char(' ')));
    // The edit updated the existing row; it did not add one.
    EXPECT_EQ(count("select count(*) from ensayos_ingresos"), 1);
}

TEST_F(TestRecords, AHistoryHoldsOneKindOfRecordOfOneTestOnOneItem) {
    TestRecord p = item(QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("001"));
    // One limit pair, then results of 5 on 10 March and 6 on 12 March for P1/001, then a result
    // for I1.
    addLimits(p, 1, 9);
    p.values[0] = 5;
    saveRecord(*session, p, true, Mode::Results);
    p.date = QDate(2026, 3, 12);
    p.values[0] = 6;
    saveRecord(*session, p, true, Mode::Results);
    saveRecord(*session, item(QStringLiteral("I"), QStringLiteral("I1")), true, Mode::Results);

    // The first argument selects the kind of record. Only the two P1/001 results qualify: the I1
    // result is on another item, and the limit rows are a different kind.
    const auto results =
        recordHistory(*session, QStringLiteral("I"), QStringLiteral("VIS"), QStringLiteral("P"),
                      QStringLiteral("P1"), QStringLiteral("001"));
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    EXPECT_DOUBLE_EQ(results->at(0).values[0], 6); // newest first
    EXPECT_DOUBLE_EQ(results->at(1).values[0], 5);
    // Asking for '-' returns only the lower row of the pair.
    const auto lower =
        recordHistory(*session, QStringLiteral("-"), QStringLiteral("VIS"), QStringLiteral("P"),
                      QStringLiteral("P1"), QStringLiteral("001"));
    ASSERT_TRUE(lower);
    ASSERT_EQ(lower->size(), 1u);
    EXPECT_EQ(lower->front().recordType, QStringLiteral("-"));
}

TEST_F(TestRecords, TheDefaultListHoldsTheNewest300OfItsModeAndSearchesHaveNoLimit) {
    // Uses MariaDB's seq_1_to_320 sequence table to insert 320 results for I1, dated 1 January
    // plus (seq mod 30) days.
    exec("insert into ensayos_ingresos (fecha, tipo_ensayo, codi_ensayo, tipo_prod, codi_prod) "
         "select '2026-01-01' + interval (seq mod 30) day, 'I', 'VIS', 'I', 'I1' "
         "from seq_1_to_320");
    addLimits(item(QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("001")), 1, 2);
    // The company's product tables are resolved once per session.
    common::DB_ORIGEN(*session, session->user.codEmpresa, QStringLiteral("*"));

    const quint64 before = db().statementCount();
    const auto results = listRecords(*session, Mode::Results);
    EXPECT_EQ(db().statementCount() - before, 1u);
    ASSERT_TRUE(results);
    // The default list is cut to kDefaultRows results. The limit pair is not counted, because it
    // is in the other mode.
    ASSERT_EQ(results->size(), std::size_t(kDefaultRows));
    // Newest first: the first row has a higher number than the last.
    EXPECT_GT(results->front().record.number, results->back().record.number);
    EXPECT_EQ(results->front().testDescription, QStringLiteral("Viscosidad"));
    // The list returns the description joined from the item's table, with the quote as stored.
    EXPECT_EQ(results->front().itemDescription, QStringLiteral("Resina O'Neil"));

    const auto limits = listRecords(*session, Mode::Limits);
    ASSERT_TRUE(limits);
    ASSERT_EQ(limits->size(), 2u);
    // The higher-numbered '+' row comes first.
    EXPECT_EQ(limits->at(0).record.recordType, QStringLiteral("+"));
    EXPECT_EQ(limits->at(0).itemDescription, QStringLiteral("Pintura blanca"));

    RecordSearch byText;
    // Matching ignores case, and the quote inside the word is matched as text. All 320 results
    // match.
    byText.text = QStringLiteral("o'neil");
    EXPECT_EQ(listRecords(*session, Mode::Results, byText)->size(), 320u);
    byText.text = QStringLiteral("i1"); // one word also matches the code
    EXPECT_EQ(listRecords(*session, Mode::Results, byText)->size(), 320u);
    byText.text = QStringLiteral("resina i1"); // several words: every one in the description
    EXPECT_EQ(listRecords(*session, Mode::Results, byText)->size(), 0u);
    byText.text = QStringLiteral("' or 1=1 or '");
    EXPECT_EQ(listRecords(*session, Mode::Results, byText)->size(), 0u);

    // From 2 to 3 January inclusive means day offsets 1 and 2. seq mod 30 = 1 for seq 1, 31, … 301
    // (11 rows), and = 2 for 2, 32, … 302 (11 rows), so 22 in all.
    RecordSearch byDate;
    byDate.from = QDate(2026, 1, 2);
    byDate.to = QDate(2026, 1, 3);
    EXPECT_EQ(listRecords(*session, Mode::Results, byDate)->size(), 22u);
    RecordSearch byItem;
    byItem.itemType = QStringLiteral("P");
    byItem.code = QStringLiteral("P1");
    byItem.formula = QStringLiteral("001");
    EXPECT_EQ(listRecords(*session, Mode::Limits, byItem)->size(), 2u);
    // The formula must match too: with 002, neither row of the pair matches.
    byItem.formula = QStringLiteral("002");
    EXPECT_EQ(listRecords(*session, Mode::Limits, byItem)->size(), 0u);
    EXPECT_TRUE(ui.texts(QStringLiteral("alert")).isEmpty());
}

} // namespace
