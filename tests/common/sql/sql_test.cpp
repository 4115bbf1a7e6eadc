/*
 * Tests the SQL layer against a live server through the DbTest fixture: running statements,
 * reading typed values from a result, escaping data and names, transactions, connecting, and the
 * statement-size limit. Every statement goes through db() or the session-level functions, and the
 * tests check both their return values and the messages left in the recording ui. Error state is
 * kept twice, on the connection and on each Result, and reading a text clears only its own flag.
 * Tests that change the server's global sql_mode go through ServerDefaultMode, which holds its own
 * connection and restores the previous mode.
 */
#include "common/sql/statements.h"
#include "common/sql/transaction.h"
#include "support/db_fixture.h"

#include <errmsg.h>
#include <mysql.h>

using namespace sql;
using testsupport::DbTest;

namespace {

// Gives every test in this suite an empty t_types table with one column of each type the value
// mapping handles.
class SqlLayer : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A temporary table belongs to the connection that made it, so it never clashes with other
        // programs on the same server.
        exec("create temporary table t_types (id int auto_increment primary key, b tinyint, "
             "n int, d decimal(12,4), f date, v varchar(10), c char(5), dt datetime, "
             "tx text, tm time)");
    }
};

// An empty result is already at its end, yet asking for row 1 still gives a non-null row of each
// column's empty value, and the cursor stays at the end.
TEST_F(SqlLayer, EmptySelectHasEndAtOnceAndARowOfEmptyValues) {
    Result r = db().run("select b, n, d, f, v, tx, tm from t_types");
    ASSERT_FALSE(r.errorFlag());
    EXPECT_TRUE(r.hasResultSet());
    EXPECT_EQ(r.rowCount(), 0);
    EXPECT_TRUE(r.end());
    const Row row = r.row(1);
    ASSERT_FALSE(row.isNull());
    EXPECT_TRUE(r.end());
    EXPECT_EQ(row.at(0), Value::boolean(false));
    EXPECT_EQ(row.at(1), Value::number(0));
    EXPECT_EQ(row.at(3), Value::date(QDate()));
    EXPECT_EQ(row.at(4), Value::text(QString()));
    EXPECT_TRUE(row.at(6).isNone()); // TIME: no value
}

// A statement without a result set has no rows, so row(1) gives a null row; the affected count
// still comes from the connection.
TEST_F(SqlLayer, InsertSucceedsWithoutRows) {
    Result r = db().run("insert into t_types (n) values (1)");
    EXPECT_FALSE(r.errorFlag());
    EXPECT_FALSE(r.hasResultSet());
    EXPECT_EQ(r.rowCount(), 0);
    EXPECT_TRUE(r.row(1).isNull());
    EXPECT_EQ(db().affectedRows(), 1);
}

// The connection and each Result keep separate error flags: a later good statement clears neither,
// and reading one error text clears only that holder's flag.
TEST_F(SqlLayer, ErrorFlagStaysUntilTheTextIsRead) {
    Result bad = db().run("select nope from t_types");
    EXPECT_TRUE(bad.errorFlag());
    Result good = db().run("select 1");
    EXPECT_FALSE(good.errorFlag());
    EXPECT_TRUE(db().errorFlag());
    db().errorText();
    EXPECT_FALSE(db().errorFlag());
    // The result keeps its own flag and text until its text is read.
    EXPECT_TRUE(bad.errorFlag());
    EXPECT_TRUE(bad.errorText().contains(QStringLiteral("nope")));
    EXPECT_FALSE(bad.errorFlag());
}

// Each column type maps to one kind of Value; varchar and char come back padded to the column
// width (10 and 5), tinyint 2 reads as true, and NULL gives the type's empty value, except that
// TIME gives no value.
TEST_F(SqlLayer, ValuesAreTypedByColumnType) {
    exec("insert into t_types (b, n, d, f, v, c, dt, tx, tm) values "
         "(2, -7, 12.5, '2024-02-29', 'ab', 'x', '2024-01-02 03:04:05', 'long text', "
         "'10:20:30'), (null, null, null, null, null, null, null, null, null)");
    Result r = db().run("select b, n, d, f, v, c, dt, tx, tm from t_types order by id");
    ASSERT_EQ(r.rowCount(), 2);
    struct Case {
        const char* column;
        Value first;
        Value nulls;
    };
    const Case cases[] = {
        {"b", Value::boolean(true), Value::boolean(false)},
        {"n", Value::number(-7), Value::number(0)},
        {"d", Value::number(12.5), Value::number(0)},
        {"f", Value::date(QDate(2024, 2, 29)), Value::date(QDate())},
        {"v", Value::text(QStringLiteral("ab        ")), Value::text(QString())},
        {"c", Value::text(QStringLiteral("x    ")), Value::text(QString())},
        {"dt", Value::text(QStringLiteral("2024-01-02 03:04:05")), Value::text(QString())},
        {"tx", Value::text(QStringLiteral("long text")), Value::text(QString())},
        {"tm", Value::text(QStringLiteral("10:20:30")), Value()},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.column);
        EXPECT_EQ(r.row(1).value(name), c.first) << c.column;
        EXPECT_EQ(r.row(2).value(name), c.nulls) << c.column;
    }
    // Names are matched without regard to case; unknown names and positions give no value.
    r.row(1);
    EXPECT_EQ(r.value(QStringLiteral("V")), r.value(QStringLiteral("v")));
    // Positions count from 1, so column 5 of the select list is v.
    EXPECT_EQ(r.value(5), r.value(QStringLiteral("v")));
    EXPECT_TRUE(r.value(QStringLiteral("missing")).isNone());
    EXPECT_TRUE(r.value(99).isNone());
    EXPECT_EQ(r.fieldName(1), QStringLiteral("b"));
    // There are nine columns, so position 10 has no name.
    EXPECT_EQ(r.fieldName(10), QString());
}

// Covers how the cursor is clamped: skipping past the last row stops at rowCount+1, which is the
// end, and skipping back stops at row 1.
TEST_F(SqlLayer, RowAndSkipStopAtTheEnds) {
    exec("insert into t_types (n) values (1), (2), (3)");
    Result r = db().run("select n from t_types order by n");
    EXPECT_EQ(r.value(1).toInt(), 1);
    r.skip(2);
    EXPECT_EQ(r.value(1).toInt(), 3);
    // From row 3 of 3, one more step reaches 4, the end position.
    r.skip();
    EXPECT_TRUE(r.end());
    EXPECT_EQ(r.currentRow(), 4);
    r.skip(10);
    EXPECT_EQ(r.currentRow(), 4);
    r.skip(-10);
    EXPECT_EQ(r.currentRow(), 1);
    EXPECT_FALSE(r.end());
    EXPECT_EQ(r.row(2).at(0).toInt(), 2);
    // Row 0 is out of range: it gives the empty row, number 0 for the int column, and leaves the
    // cursor at the end.
    EXPECT_EQ(r.row(0).at(0), Value::number(0));
    EXPECT_TRUE(r.end());
    EXPECT_EQ(r.currentRow(), 4);
}

// Each sample is written through text() and must match by equality and come back intact; if any
// one broke out of its quotes, the final count of rows would differ or the table would be gone.
TEST_F(SqlLayer, HostileTextIsStoredAndReadBackUnchanged) {
    const QString samples[] = {
        QStringLiteral("O'Higgins"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("' or 1 #"),
        QStringLiteral("'; drop table t_types; --"),
        QStringLiteral("line\nbreak\r\n\x1a end"),
        QString::fromUtf8("Ñandú cañón ÁÉÍÓÚ ü"),
        QStringLiteral("quote\" and %_ wildcards"),
        QString(QChar(0)) + QStringLiteral("nul"),
    };
    for (const QString& s : samples) {
        exec(Sql("insert into t_types (tx) values (") << text(s) << ")");
        Result r = db().run(Sql("select count(*) from t_types where tx=") << text(s));
        EXPECT_EQ(r.value(1).toInt(), 1) << s.toStdString();
        // last_insert_id() picks the row just inserted, so the read-back does not depend on
        // comparing the text again.
        r = db().run("select tx from t_types where id=last_insert_id()");
        EXPECT_EQ(r.value(1).toString(), s);
    }
    Result all = db().run("select count(*) from t_types");
    EXPECT_EQ(all.value(1).toInt(), static_cast<qint64>(std::size(samples)));
}

// DATATOSQL must give the same escaped bytes as the client library for quotes, backslash, control
// characters, multibyte text and NUL.
TEST_F(SqlLayer, EscapingMatchesTheClientLibrary) {
    const QString samples[] = {QStringLiteral("a'b\"c\\d\ne\rf\x1ag"), QString::fromUtf8("ñ'\\€"),
                               QString(QChar(0))};
    for (const QString& s : samples) {
        const QByteArray in = s.toUtf8();
        // The output buffer is twice the input plus one, enough for every byte escaped and a
        // terminator.
        QByteArray out(in.size() * 2 + 1, '\0');
        const unsigned long n =
            mysql_real_escape_string(db().handle(), out.data(), in.constData(), in.size());
        EXPECT_EQ(DATATOSQL(s), QString::fromUtf8(out.constData(), static_cast<qsizetype>(n)));
    }
}

// like patterns built from typed text escape % and _, so they match only themselves: '50%' as a
// prefix finds '50%off' but not '50 off'.
TEST_F(SqlLayer, LikePatternsMatchTypedWildcardsLiterally) {
    exec("insert into t_types (v) values ('50%off'), ('50 off'), ('a_b'), ('axb')");
    auto count = [&](const Like& pattern) {
        return db()
            .run(Sql("select count(*) from t_types where v like ") << pattern)
            .value(1)
            .toInt();
    };
    EXPECT_EQ(count(likePrefix(QStringLiteral("50%"))), 1);
    EXPECT_EQ(count(likeContains(QStringLiteral("_"))), 1);
    // A plain 'a' prefix finds both 'a_b' and 'axb', giving 2.
    EXPECT_EQ(count(likePrefix(QStringLiteral("a"))), 2);
}

// ident() checks a name before anything is sent: a bad one fails the run and leaves statementCount
// unchanged, while a schema-qualified name is accepted and sent.
TEST_F(SqlLayer, NamesFromDataAreCheckedAndBadOnesNeverSent) {
    const quint64 before = db().statementCount();
    Result r = db().run(Sql("select ") << ident(QStringLiteral("n from t_types; drop")) << " x");
    EXPECT_TRUE(r.errorFlag());
    EXPECT_EQ(db().statementCount(), before);
    EXPECT_TRUE(db().errorFlag());
    // Reading the text clears the connection's flag so the next check starts clean.
    db().errorText();
    r = db().run(
        Sql("select ") << ident(QStringLiteral("n")) << " from "
                       << ident(testsupport::scratchSchema() + QStringLiteral(".t_types")));
    EXPECT_FALSE(r.errorFlag());
    EXPECT_EQ(db().statementCount(), before + 1);
}

// The session-level select and execute functions succeed without messages, and on failure return
// empty or false and tell the user through the ui.
TEST_F(SqlLayer, StatementFunctionsAndTheirMessages) {
    exec("insert into t_types (v, c) values ('uno', 'a'), ('dos', 'b')");
    auto rows = SQL_SELECTARR(*session, "select v, n from t_types order by id");
    ASSERT_EQ(rows.size(), 2u);
    // These rows are indexed from 0, unlike Result positions; v comes back padded to 10
    // characters.
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("dos       "));
    // n was never set, so its NULL reads as number 0.
    EXPECT_EQ(rows[1][1], Value::number(0));

    auto hashes = SQL_SELECTARRHASH(*session, "select v as Nombre from t_types order by id");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_TRUE(hashes[0].contains(QStringLiteral("Nombre")));
    // Hash keys keep the alias exactly as written and are matched with case.
    EXPECT_FALSE(hashes[0].contains(QStringLiteral("nombre")));

    // Fields are joined by the given separator and rows by CR LF, with no break after the last
    // row.
    EXPECT_EQ(SQL_SELECTSTRCSV(*session, "select 'f1' as a, 'f2' as b union all select 'g1', 'g2'",
                               QStringLiteral(";")),
              QStringLiteral("f1;f2\r\ng1;g2"));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_TRUE(SQL_SELECTARR(*session, "select nope").empty());
    EXPECT_TRUE(SQL_SELECTARRHASH(*session, "select nope").empty());
    EXPECT_FALSE(EJECUTA_SQL(*session, "update nope set x=1"));
    // The three failures above leave three infoBox texts, checked in order: the server's message,
    // the statement, and a line starting with Error.
    const QStringList info = ui.texts(QStringLiteral("infoBox"));
    ASSERT_EQ(info.size(), 3);
    EXPECT_TRUE(info[0].contains(QStringLiteral("nope")));
    EXPECT_EQ(info[1], QStringLiteral("select nope"));
    EXPECT_TRUE(info[2].startsWith(QStringLiteral("Error: ")));

    ui.clear();
    // With these two extra arguments the failure is shown as a single textWindow line holding the
    // statement, with no infoBox.
    EXPECT_FALSE(EJECUTA_SQL(*session, "update nope set x=1", false, true));
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("textWindow: update nope set x=1")});
}

// LAST_ID and NUEVACLAVE both read the key of the last insert; the update between them does not
// change it, and auto_increment makes it first + 1.
TEST_F(SqlLayer, LastIdIsTheKeyOfTheLastInsert) {
    exec("insert into t_types (n) values (10)");
    const quint64 first = LAST_ID(*session);
    exec("insert into t_types (n) values (11)");
    exec("update t_types set n=12 where n=11");
    const quint64 second = NUEVACLAVE(*session);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db().run("select last_insert_id()").value(1).toInt(), static_cast<qint64>(second));
}

// A Transaction rolls back on leaving its scope unless commit() ran; inTransaction rolls back when
// its function returns false.
TEST_F(SqlLayer, TransactionRollsBackUnlessCommitted) {
    // InnoDB is named so that the rollback has something to undo.
    exec("create temporary table t_tx (n int) engine=InnoDB");
    {
        Transaction tx(db());
        ASSERT_TRUE(tx.ok());
        exec("insert into t_tx values (1)");
    }
    // The insert of 1 was undone when tx went out of scope uncommitted.
    EXPECT_EQ(db().run("select count(*) from t_tx").value(1).toInt(), 0);
    {
        Transaction tx(db());
        exec("insert into t_tx values (2)");
        EXPECT_TRUE(tx.commit());
    }
    // A failed statement inside the unit of work undoes the rest; the error stays readable.
    EXPECT_FALSE(inTransaction(db(), [&] {
        return !db().run("insert into t_tx values (3)").errorFlag() &&
               !db().run("insert into t_tx values ('x', 'y')").errorFlag();
    }));
    EXPECT_TRUE(db().errorFlag());
    EXPECT_TRUE(db().errorText().contains(QStringLiteral("Column count")));
    // Only the committed 2 is left: the 3 was undone with the failed insert.
    EXPECT_EQ(db().run("select group_concat(n) from t_tx").value(1).trimmed(), QStringLiteral("2"));
}

// A failed open leaves the connection closed with the server's reason; a later run reports the
// missing connection, and a failed schema selection leaves no schema set.
TEST_F(SqlLayer, FailedConnectAndSchemaSelection) {
    const auto& s = testsupport::testSettings();
    Connection c;
    EXPECT_FALSE(c.open(s.serverLocal, s.dbUser, s.dbPassword + QStringLiteral("x"), s.port));
    EXPECT_FALSE(c.isOpen());
    EXPECT_TRUE(c.errorFlag());
    EXPECT_TRUE(c.errorText().contains(QStringLiteral("Access denied")));
    EXPECT_TRUE(c.run("select 1").errorFlag());
    EXPECT_EQ(c.errorText(), QStringLiteral("No connection to server"));

    ASSERT_TRUE(c.open(s.serverLocal, s.dbUser, s.dbPassword, s.port));
    EXPECT_FALSE(c.selectSchema(QStringLiteral("no_such_schema")));
    EXPECT_TRUE(c.errorFlag());
    EXPECT_EQ(c.schema(), QString());
    EXPECT_TRUE(c.errorText().contains(QStringLiteral("no_such_schema")));
    EXPECT_TRUE(c.selectSchema(testsupport::scratchSchema()));
    EXPECT_EQ(c.schema(), testsupport::scratchSchema());
}

// RECONECTAR announces success in an infoBox and failure in a stopBox that names the schema; with
// the last argument false it still returns false.
TEST_F(SqlLayer, ReconnectReplacesTheConnectionAndAnnounces) {
    const auto& s = testsupport::testSettings();
    EXPECT_TRUE(RECONECTAR(*session, s.serverLocal, testsupport::scratchSchema()));
    EXPECT_EQ(db().schema(), testsupport::scratchSchema());
    EXPECT_EQ(ui.texts(QStringLiteral("infoBox")), QStringList{QStringLiteral("reconexión OK")});
    ui.clear();
    EXPECT_FALSE(RECONECTAR(*session, s.serverLocal, QStringLiteral("no_such_schema"), false));
    EXPECT_EQ(ui.texts(QStringLiteral("stopBox")),
              QStringList{QStringLiteral("ERROR: No se puede conectar con base de datos "
                                         "no_such_schema")});
    // The password never shows in what the user sees.
    for (const QString& line : ui.lines())
        EXPECT_FALSE(line.contains(s.dbPassword));
}

TEST_F(SqlLayer, AStatementLargerThanTheServerTakesIsRefusedWithoutSendingIt) {
    // Checked only above a size every server takes: no question to the server for the rest.
    quint64 before = db().statementCount();
    // A statement this small is sent without first asking the server its limit, so the count grows
    // by exactly one.
    exec("select 1");
    EXPECT_EQ(db().statementCount(), before + 1);

    // The limit is asked of the server once for the connection.
    before = db().statementCount();
    // The first call asks the server and counts one statement; the second is answered from what
    // was kept.
    const qint64 max = db().maxStatementBytes();
    ASSERT_GT(max, 1024 * 1024);
    EXPECT_EQ(db().maxStatementBytes(), max);
    EXPECT_EQ(db().statementCount(), before + 1);
    // The largest statement is sent; one byte more is refused here, and the connection goes on
    // working.
    const auto ofSize = [](qint64 bytes) {
        const QString head = QStringLiteral("select length('");
        const QString tail = QStringLiteral("')");
        return Sql::trusted(head + QString(bytes - head.size() - tail.size(), u'a') + tail);
    };
    before = db().statementCount();
    Result largest = db().run(ofSize(max));
    ASSERT_FALSE(largest.errorFlag()) << largest.errorText().toStdString();
    // length() counts the filler only: max minus the 15 head and 2 tail bytes, that is max - 17.
    EXPECT_EQ(largest.value(1).toInt(), max - 17);
    // Frees the large result before the next statement runs.
    largest.release();
    Result over = db().run(ofSize(max + 1));
    // Only the largest statement reached the server; the one over the limit was refused before
    // sending.
    EXPECT_EQ(db().statementCount(), before + 1);
    EXPECT_TRUE(over.errorFlag());
    EXPECT_EQ(db().lastErrorNumber(), unsigned(CR_NET_PACKET_TOO_LARGE));
    EXPECT_EQ(over.errorText(), QStringLiteral("Statement of %1 bytes is larger than the server "
                                               "accepts (%2 bytes)")
                                    .arg(max + 1)
                                    .arg(max));
    EXPECT_EQ(db().run("select 2").value(1).toInt(), 2);
    // A statement of multibyte characters is measured in bytes.
    EXPECT_TRUE(db().run(Sql("select ") << text(QString(max / 2, QChar(0xF1)))).errorFlag());
    EXPECT_EQ(db().lastErrorNumber(), unsigned(CR_NET_PACKET_TOO_LARGE));
}

// The server's default sql_mode, set for the test and restored however it ends. Other test
// programs share the server, so it is changed only for as long as a connection takes to open.
class ServerDefaultMode {
public:
    // m_admin is opened by its member initializer before this body runs, so the old mode is read
    // and the new one set through that separate connection.
    explicit ServerDefaultMode(const QString& mode) {
        m_previous = m_admin->run("select @@global.sql_mode").value(1).trimmed();
        Result set = m_admin->run(Sql("set global sql_mode=") << text(mode));
        EXPECT_FALSE(set.errorFlag()) << set.errorText().toStdString();
    }
    ~ServerDefaultMode() { restore(); }
    ServerDefaultMode(const ServerDefaultMode&) = delete;
    ServerDefaultMode& operator=(const ServerDefaultMode&) = delete;
    // Can be called early and again from the destructor: clearing m_previous makes every later
    // call do nothing.
    void restore() {
        if (m_previous.isNull()) return;
        Result r = m_admin->run(Sql("set global sql_mode=") << text(m_previous));
        EXPECT_FALSE(r.errorFlag()) << r.errorText().toStdString();
        m_previous = QString();
    }

private:
    // A connection of its own, so the change of global mode never runs through the test's db().
    std::unique_ptr<Connection> m_admin =
        connectTo(testsupport::testSettings(), testsupport::testSettings().serverLocal);
    QString m_previous;
};

// Restores the server's mode in TearDown as well, for a test that leaves early through a failed
// ASSERT before its own restore.
class SessionMode : public DbTest {
protected:
    void TearDown() override {
        if (m_serverMode) m_serverMode->restore();
        DbTest::TearDown();
    }
    std::optional<ServerDefaultMode> m_serverMode;
};

// The connection is opened while the server's default is strict, then the default is put back at
// once; the session must still get kSessionSqlMode.
TEST_F(SessionMode, IsTheProgramsWhateverTheServersDefault) {
    // MySQL 8's defaults: no zero dates, full group by.
    m_serverMode.emplace(QStringLiteral("ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,"
                                        "NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
                                        "NO_ENGINE_SUBSTITUTION"));
    auto c = connectTo(testsupport::testSettings(), testsupport::testSettings().serverLocal);
    m_serverMode->restore();
    ASSERT_TRUE(c->isOpen()) << c->peekErrorText().toStdString();
    ASSERT_TRUE(c->selectSchema(testsupport::scratchSchema()));
    EXPECT_EQ(c->run("select @@session.sql_mode").value(1).trimmed(),
              QString::fromLatin1(kSessionSqlMode));

    auto ok = [&](const Sql& statement) {
        Result r = c->run(statement);
        EXPECT_FALSE(r.errorFlag())
            << statement.str().toStdString() << ": " << r.errorText().toStdString();
        return r;
    };
    // fecha is not null, so an empty date must be stored as the zero date rather than as NULL.
    ok("create temporary table t_mode (id int primary key, codigo char(9), nombre varchar(20), "
       "fecha date not null, cantidad decimal(12,2)) engine=InnoDB");
    // An empty date is written as the zero date, and read back as an empty date.
    ok(Sql("insert into t_mode values (1, 'A', 'UNO', ")
       << date(QDate()) << ", 2), (2, 'A', 'UNO', " << date(QDate(2024, 3, 1))
       << ", 3), (3, 'B', 'DOS', " << date(QDate()) << ", 4)");
    Result empty = ok(Sql("select fecha from t_mode where fecha=") << date(QDate()));
    // Rows 1 and 3 were written with an empty date.
    EXPECT_EQ(empty.rowCount(), 2);
    EXPECT_EQ(empty.value(1), Value::date(QDate()));
    // A total by code that shows the name of the code beside it, not grouped by.
    Result totals = ok("select codigo, nombre, sum(cantidad) from t_mode group by codigo "
                       "order by codigo");
    ASSERT_EQ(totals.rowCount(), 2);
    EXPECT_EQ(totals.value(2).trimmed(), QStringLiteral("UNO"));
    // Code A totals 2 + 3 = 5, and its name comes back though it is not in the group by.
    EXPECT_EQ(totals.value(3).toDouble(), 5.0);
}

// Each statement below must fail with the server's message instead of storing a changed value, and
// the one row inserted first must survive every attempt unchanged.
TEST_F(SessionMode, AValueThatDoesNotFitIsAnErrorNotAChange) {
    exec("create temporary table t_fit (v varchar(10), l varchar(10) character set latin1, "
         "d decimal(6,2), n int, f date) engine=InnoDB");
    struct Case {
        const char* what;
        Sql statement;
        const char* error;
    };
    const Case cases[] = {
        {"a text one character longer than its column",
         Sql("insert into t_fit (v) values (") << text(QStringLiteral("ABCDEFGHIJK")) << ")",
         "Data too long"},
        {"a number beyond the column's range",
         Sql("insert into t_fit (d) values (") << 12345.5 << ")", "Out of range"},
        {"a character the column's character set lacks",
         Sql("insert into t_fit (l) values (")
             << text(QStringLiteral("caf\u00e9 \U0001F600")) << ")",
         "Incorrect string value"},
        {"empty text as a number", Sql("insert into t_fit (n) values ('')"), "Incorrect integer"},
        {"empty text as a date", Sql("insert into t_fit (f) values ('')"), "Incorrect date"},
        {"a division by zero", Sql("insert into t_fit (n) values (1/0)"), "Division by 0"},
        {"a change that overflows the column", Sql("update t_fit set d=d*100"), "Out of range"},
    };
    // 9999.99 is the largest value decimal(6,2) holds, so multiplying it by 100 in the last case
    // overflows.
    exec("insert into t_fit (v, d) values ('keep', 9999.99)");
    for (const Case& c : cases) {
        Result r = db().run(c.statement);
        EXPECT_TRUE(r.errorFlag()) << c.what;
        EXPECT_TRUE(r.errorText().contains(QString::fromLatin1(c.error))) << c.what;
    }
    Result kept = db().run("select count(*), max(v), max(d) from t_fit");
    EXPECT_EQ(kept.value(1).toInt(), 1);
    EXPECT_EQ(kept.value(2).trimmed(), QStringLiteral("keep"));
    EXPECT_EQ(kept.value(3).toDouble(), 9999.99);
}

} // namespace
