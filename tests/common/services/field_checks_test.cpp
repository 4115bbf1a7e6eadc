/*
 * Tests valuesFit and columnLength against a scratch table whose columns cover Latin-1 and utf8mb4
 * text, signed and unsigned decimals, integers and a double. Each value is judged as the server
 * would store it. A refusal shows one message box that starts with the field's label. The table's
 * column catalogue is read with one statement and then reused. When the server cannot be reached,
 * the check fails with the access layer's error, and columnLength falls back to the default it is
 * given.
 */
#include "common/services/field_checks.h"
#include "support/db_fixture.h"

#include <variant>

using namespace common;

namespace {

class FieldChecks : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // "if not exists" lets each test's SetUp reuse the table. The latin1 default is what makes
        // the c5 cases refuse characters outside that character set.
        exec("create table if not exists fc_sample (c5 varchar(5) not null default '', "
             "u3 varchar(3) character set utf8mb4 not null default '', "
             "d52 decimal(5,2) not null default 0, du decimal(4,1) unsigned not null default 0, "
             "t tinyint not null default 0, iu int unsigned not null default 0, "
             "f double not null default 0) engine=InnoDB default charset=latin1");
    }
    // The statement count is compared before and after calls to prove that the catalogue is
    // cached.
    quint64 statements() { return db().statementCount(); }
};

// Text length counts characters, not UTF-16 units: the emoji in u3 counts as one character. For
// decimal(5,2), 999.994 rounds to 999.99 and fits, while 999.996 rounds to 1000.00 and is refused.
// Unsigned columns refuse negatives with their own message.
TEST_F(FieldChecks, ValuesAreCheckedAgainstTheirColumnsAsTheServerWouldStoreThem) {
    using V = std::variant<QString, double>;
    const struct {
        const char* column;
        V value;
        const char* refusal; // nullptr: it fits
    } cases[] = {
        {"c5", QStringLiteral("abcde"), nullptr},
        {"c5", QStringLiteral("\u00F1and\u00FA"), nullptr},
        {"c5", QStringLiteral("\u20AC\u2122\u0152"), nullptr}, // Windows-1252's own
        {"c5", QStringLiteral("abcdef"), "Campo: admite hasta 5 caracteres (tiene 6)"},
        {"c5", QStringLiteral("a\u2500b"), "Campo: el carácter \"\u2500\" no se puede guardar"},
        {"c5", QStringLiteral("\U0001F600"),
         "Campo: el carácter \"\U0001F600\" no se puede guardar"},
        {"u3", QStringLiteral("\U0001F600\u4E2D\u2500"), nullptr}, // characters, not halves
        {"u3", QStringLiteral("abcd"), "Campo: admite hasta 3 caracteres (tiene 4)"},
        {"d52", 999.99, nullptr},
        {"d52", -999.99, nullptr},
        {"d52", 999.994, nullptr}, // rounds to 999.99
        {"d52", 999.996, "Campo: fuera de rango (máximo 999.99)"},
        {"d52", 1000.0, "Campo: fuera de rango (máximo 999.99)"},
        {"du", -0.5, "Campo: no admite valores negativos"},
        {"du", 999.9, nullptr},
        {"t", 127.0, nullptr},
        {"t", 128.0, "Campo: fuera de rango (de -128 a 127)"},
        {"iu", 4294967295.0, nullptr},
        {"iu", -1.0, "Campo: fuera de rango (de 0 a 4294967295)"},
        {"f", 1e300, nullptr},
    };
    for (const auto& c : cases) {
        // Message boxes accumulate across calls, so each case starts from an empty record.
        ui.clear();
        const bool fits =
            valuesFit(*session, QStringLiteral("fc_sample"),
                      {{QString::fromLatin1(c.column), QStringLiteral("Campo"), c.value}});
        // Labels each failure with the column and the value. Doubles get four decimals so that
        // 999.994 and 999.996 read differently.
        const QString what = QString::fromLatin1(c.column) + QLatin1Char(' ') +
                             (std::holds_alternative<QString>(c.value)
                                  ? std::get<QString>(c.value)
                                  : QString::number(std::get<double>(c.value), 'f', 4));
        // A null refusal means the value fits and no message is expected.
        EXPECT_EQ(fits, c.refusal == nullptr) << what.toStdString();
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList())
            << what.toStdString();
    }
}

TEST_F(FieldChecks, TheCatalogueIsReadOncePerTableAndItsFailuresAreShown) {
    const quint64 before = statements();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(valuesFit(*session, QStringLiteral("fc_sample"),
                              {{QStringLiteral("c5"), QStringLiteral("Campo"), QStringLiteral("x")},
                               {QStringLiteral("d52"), QStringLiteral("Otro"), 1.0}}));
    // Three calls on two columns of the same table cost a single catalogue statement in total.
    EXPECT_EQ(statements() - before, 1u);
    // The real length 5 wins over the fallback 99 when the column is known.
    EXPECT_EQ(columnLength(*session, QStringLiteral("fc_sample"), QStringLiteral("c5"), 99), 5);

    // A column the table lacks is refused, never taken as fitting.
    EXPECT_FALSE(
        valuesFit(*session, QStringLiteral("fc_sample"),
                  {{QStringLiteral("nope"), QStringLiteral("Campo"), QStringLiteral("x")}}));
    // Without the server the check fails with the access layer's message.
    ui.clear();
    // paramet has not been cached yet, so after disconnecting, this valuesFit must reach the
    // server and fails.
    session->disconnect();
    EXPECT_FALSE(
        valuesFit(*session, QStringLiteral("paramet"),
                  {{QStringLiteral("mail_log"), QStringLiteral("Mail Log"), QStringLiteral("x")}}));
    EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
              QStringList{QStringLiteral("Error: No connection to server")});
    // When the column's length cannot be read, the caller's default (60 here) is returned.
    EXPECT_EQ(columnLength(*session, QStringLiteral("paramet"), QStringLiteral("mail_log"), 60),
              60);
    // The test expects the failed check to leave the connection's error flag clear.
    EXPECT_FALSE(db().errorFlag());
}

} // namespace
