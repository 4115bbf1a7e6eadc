// The text and date helpers the screens share.
#include "common/core/text.h"
#include "common/sql/value.h"

#include <gtest/gtest.h>

#include <optional>

using namespace core;

namespace {

// Zeros fill the width, and a minus sign takes the first place (-3 in 3 gives "-03"). 2.5 rounds
// away from zero to "03", -0.2 rounds to zero and loses its sign, a value too wide shows
// asterisks, and the defaults are width 10 and no decimals.
TEST(SmallFunctions, Strzero) {
    struct Case {
        double n;
        int width, decimals;
        const char* expected;
    };
    const Case cases[] = {
        {7, 3, 0, "007"},       {-5, 4, 0, "-005"},  {-3, 3, 0, "-03"},
        {12.5, 6, 1, "0012.5"}, {1234, 3, 0, "***"}, {0, 3, 0, "000"},
        {2.5, 2, 0, "03"},      {-0.2, 3, 0, "000"}, {45, 10, 0, "0000000045"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(STRZERO(c.n, c.width, c.decimals), QString::fromLatin1(c.expected))
            << c.n << " " << c.width;
    EXPECT_EQ(STRZERO(45), QStringLiteral("0000000045"));
}

TEST(SmallFunctions, CtoarrDropsEmptyPieces) {
    // Pieces are split on the separator, or on whitespace when none is given, and empty pieces are
    // dropped.
    EXPECT_EQ(CTOARR(QStringLiteral("1,2,,3"), QStringLiteral(",")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(CTOARR(QStringLiteral("  uno   dos ")),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    EXPECT_TRUE(CTOARR(QStringLiteral("   ")).isEmpty());
}

TEST(SmallFunctions, ValuesAndDefaults) {
    EXPECT_EQ(IFNULL(std::optional<int>(), 5), 5);
    EXPECT_EQ(IFNULL(std::optional<int>(2), 5), 2);
    EXPECT_EQ(sql::IFNULL(sql::Value(), sql::Value::number(1)).toInt(), 1);
    // An empty text value is not null, so sql::IFNULL keeps it.
    EXPECT_EQ(sql::IFNULL(sql::Value::text(QString()), sql::Value::number(1)).toString(),
              QString());
    const QList<QString> keys{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QList<int> values{10, 20};
    // The value is taken at the key's index; a key that is missing, or whose index lies past the
    // values, gives the fallback.
    EXPECT_EQ(GETVALOR(QStringLiteral("B"), keys, values, -1), 20);
    EXPECT_EQ(GETVALOR(QStringLiteral("C"), keys, values, -1), -1); // no value at that place
    EXPECT_EQ(GETVALOR(QStringLiteral("Z"), keys, values, -1), -1);
}

TEST(SmallFunctions, Months) {
    EXPECT_EQ(MES(1), QStringLiteral("enero"));
    EXPECT_EQ(MES(9), QStringLiteral("septiembre"));
    EXPECT_EQ(MES(13), QString());
    EXPECT_EQ(CODMES(8), QStringLiteral("ago"));
    EXPECT_EQ(CODMES(0), QString());
    const QStringList all = MESES();
    ASSERT_EQ(all.size(), 12);
    // MESES pads each name to 10 characters, the length of "septiembre".
    EXPECT_EQ(all.first(), QStringLiteral("enero     "));
    EXPECT_EQ(all.at(8), QStringLiteral("septiembre"));
}

TEST(SmallFunctions, PeriodsOfMonths) {
    // Each month touched from start to end is listed as yyyymm, whatever the days; an end before
    // the start gives an empty list.
    EXPECT_EQ(PERIODOMESES(QDate(2026, 1, 31), QDate(2026, 2, 1)),
              (QStringList{QStringLiteral("202601"), QStringLiteral("202602")}));
    EXPECT_EQ(PERIODOMESES(QDate(2025, 11, 15), QDate(2026, 2, 2)),
              (QStringList{QStringLiteral("202511"), QStringLiteral("202512"),
                           QStringLiteral("202601"), QStringLiteral("202602")}));
    EXPECT_EQ(PERIODOMESES(QDate(2026, 3, 1), QDate(2026, 3, 31)),
              QStringList{QStringLiteral("202603")});
    EXPECT_TRUE(PERIODOMESES(QDate(2026, 3, 1), QDate(2026, 2, 1)).isEmpty());
}

} // namespace
