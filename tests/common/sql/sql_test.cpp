#include "common/sql/statements.h"
#include "common/sql/transaction.h"
#include "support/db_fixture.h"

#include <mysql.h>

using namespace sql;
using testsupport::DbTest;

namespace {

class SqlLayer : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        exec("create temporary table t_types (id int auto_increment primary key, b tinyint, "
             "n int, d decimal(12,4), f date, v varchar(10), c char(5), dt datetime, "
             "tx text, tm time)");
    }
};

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

TEST_F(SqlLayer, InsertSucceedsWithoutRows) {
    Result r = db().run("insert into t_types (n) values (1)");
    EXPECT_FALSE(r.errorFlag());
    EXPECT_FALSE(r.hasResultSet());
    EXPECT_EQ(r.rowCount(), 0);
    EXPECT_TRUE(r.row(1).isNull());
    EXPECT_EQ(db().affectedRows(), 1);
}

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
    EXPECT_EQ(r.value(5), r.value(QStringLiteral("v")));
    EXPECT_TRUE(r.value(QStringLiteral("missing")).isNone());
    EXPECT_TRUE(r.value(99).isNone());
    EXPECT_EQ(r.fieldName(1), QStringLiteral("b"));
    EXPECT_EQ(r.fieldName(10), QString());
}

TEST_F(SqlLayer, RowAndSkipStopAtTheEnds) {
    exec("insert into t_types (n) values (1), (2), (3)");
    Result r = db().run("select n from t_types order by n");
    EXPECT_EQ(r.value(1).toInt(), 1);
    r.skip(2);
    EXPECT_EQ(r.value(1).toInt(), 3);
    r.skip();
    EXPECT_TRUE(r.end());
    EXPECT_EQ(r.currentRow(), 4);
    r.skip(10);
    EXPECT_EQ(r.currentRow(), 4);
    r.skip(-10);
    EXPECT_EQ(r.currentRow(), 1);
    EXPECT_FALSE(r.end());
    EXPECT_EQ(r.row(2).at(0).toInt(), 2);
    EXPECT_EQ(r.row(0).at(0), Value::number(0));
    EXPECT_TRUE(r.end());
    EXPECT_EQ(r.currentRow(), 4);
}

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
        r = db().run("select tx from t_types where id=last_insert_id()");
        EXPECT_EQ(r.value(1).toString(), s);
    }
    Result all = db().run("select count(*) from t_types");
    EXPECT_EQ(all.value(1).toInt(), static_cast<qint64>(std::size(samples)));
}

TEST_F(SqlLayer, EscapingMatchesTheClientLibrary) {
    const QString samples[] = {QStringLiteral("a'b\"c\\d\ne\rf\x1ag"), QString::fromUtf8("ñ'\\€"),
                               QString(QChar(0))};
    for (const QString& s : samples) {
        const QByteArray in = s.toUtf8();
        QByteArray out(in.size() * 2 + 1, '\0');
        const unsigned long n =
            mysql_real_escape_string(db().handle(), out.data(), in.constData(), in.size());
        EXPECT_EQ(DATATOSQL(s), QString::fromUtf8(out.constData(), static_cast<qsizetype>(n)));
    }
}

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
    EXPECT_EQ(count(likePrefix(QStringLiteral("a"))), 2);
}

TEST_F(SqlLayer, NamesFromDataAreCheckedAndBadOnesNeverSent) {
    const quint64 before = db().statementCount();
    Result r = db().run(Sql("select ") << ident(QStringLiteral("n from t_types; drop")) << " x");
    EXPECT_TRUE(r.errorFlag());
    EXPECT_EQ(db().statementCount(), before);
    EXPECT_TRUE(db().errorFlag());
    db().errorText();
    r = db().run(
        Sql("select ") << ident(QStringLiteral("n")) << " from "
                       << ident(testsupport::scratchSchema() + QStringLiteral(".t_types")));
    EXPECT_FALSE(r.errorFlag());
    EXPECT_EQ(db().statementCount(), before + 1);
}

TEST_F(SqlLayer, StatementFunctionsAndTheirMessages) {
    exec("insert into t_types (v, c) values ('uno', 'a'), ('dos', 'b')");
    auto rows = SQL_SELECTARR(*session, "select v, n from t_types order by id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("dos       "));
    EXPECT_EQ(rows[1][1], Value::number(0));

    auto hashes = SQL_SELECTARRHASH(*session, "select v as Nombre from t_types order by id");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_TRUE(hashes[0].contains(QStringLiteral("Nombre")));
    EXPECT_FALSE(hashes[0].contains(QStringLiteral("nombre")));

    EXPECT_EQ(SQL_SELECTSTRCSV(*session, "select 'f1' as a, 'f2' as b union all select 'g1', 'g2'",
                               QStringLiteral(";")),
              QStringLiteral("f1;f2\r\ng1;g2"));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_TRUE(SQL_SELECTARR(*session, "select nope").empty());
    EXPECT_TRUE(SQL_SELECTARRHASH(*session, "select nope").empty());
    EXPECT_FALSE(EJECUTA_SQL(*session, "update nope set x=1"));
    const QStringList info = ui.texts(QStringLiteral("infoBox"));
    ASSERT_EQ(info.size(), 3);
    EXPECT_TRUE(info[0].contains(QStringLiteral("nope")));
    EXPECT_EQ(info[1], QStringLiteral("select nope"));
    EXPECT_TRUE(info[2].startsWith(QStringLiteral("Error: ")));

    ui.clear();
    EXPECT_FALSE(EJECUTA_SQL(*session, "update nope set x=1", false, true));
    EXPECT_EQ(ui.lines(), QStringList{QStringLiteral("textWindow: update nope set x=1")});
}

TEST_F(SqlLayer, LastIdIsTheKeyOfTheLastInsert) {
    exec("insert into t_types (n) values (10)");
    const quint64 first = LAST_ID(*session);
    exec("insert into t_types (n) values (11)");
    exec("update t_types set n=12 where n=11");
    const quint64 second = NUEVACLAVE(*session);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db().run("select last_insert_id()").value(1).toInt(), static_cast<qint64>(second));
}

TEST_F(SqlLayer, TransactionRollsBackUnlessCommitted) {
    exec("create temporary table t_tx (n int) engine=InnoDB");
    {
        Transaction tx(db());
        ASSERT_TRUE(tx.ok());
        exec("insert into t_tx values (1)");
    }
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
    EXPECT_EQ(db().run("select group_concat(n) from t_tx").value(1).trimmed(), QStringLiteral("2"));
}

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

} // namespace
