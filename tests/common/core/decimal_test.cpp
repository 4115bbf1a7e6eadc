#include "common/core/decimal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using core::Decimal;

namespace {

// Rounding half away from zero done by hand on the digits of a plain number text, as on paper:
// keep the digits up to the decimals, add one to the last kept digit when the first dropped one
// is 5 or more, carrying to the left. Independent of the arithmetic under test.
std::string paperRound(std::string text, int decimals) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    std::size_t point = text.find('.');
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    const auto places = static_cast<std::size_t>(decimals);
    text.append(places + 1, '0');
    const bool up = text[point + 1 + places] >= '5';
    std::string kept = text.substr(0, point) + text.substr(point + 1, places);
    if (up) {
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[std::size_t(i)] == '9'; --i)
            kept[std::size_t(i)] = '0';
        if (i < 0)
            kept.insert(0, 1, '1');
        else
            ++kept[std::size_t(i)];
    }
    // Back to a text without leading zeros and without trailing zero decimals.
    std::string whole = kept.substr(0, kept.size() - std::size_t(decimals));
    std::string fraction = kept.substr(kept.size() - std::size_t(decimals));
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (whole.empty()) whole = "0";
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = fraction.empty() ? whole : whole + '.' + fraction;
    return negative && out != "0" ? '-' + out : out;
}

// A random plain number text: up to 13 whole digits and up to 9 decimals (1e-6 to 1e12 and
// beyond), either sign.
std::string randomText(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> wholeDigits(0, 13), decimals(0, 9), digit(0, 9), coin(0, 1);
    std::string t = coin(rng) ? "-" : "";
    const int w = wholeDigits(rng);
    t += w == 0 ? "0" : std::to_string(1 + digit(rng) % 9);
    for (int i = 1; i < w; ++i)
        t += char('0' + digit(rng));
    const int d = decimals(rng);
    if (d > 0) t += '.';
    for (int i = 0; i < d; ++i)
        t += char('0' + digit(rng));
    return t;
}

Decimal dec(const char* text) {
    const auto d = Decimal::parse(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

TEST(Decimal, RoundingAgreesWithRoundingOnPaperAndIsStable) {
    std::mt19937_64 rng(41);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = randomText(rng);
        const Decimal value = dec(text.c_str());
        for (int d = 0; d <= 6; ++d) {
            const Decimal once = value.rounded(d);
            ASSERT_EQ(once.toString().toStdString(), paperRound(text, d)) << text << " to " << d;
            ASSERT_EQ(once.rounded(d), once) << text; // rounding twice changes nothing
            ASSERT_LE(once.normalized().scale(), d);
            // A value that already has at most d decimals is unchanged.
            if (value.normalized().scale() <= d) {
                ASSERT_EQ(once, value) << text;
            }
        }
    }
}

TEST(Decimal, ExactHalvesGoAwayFromZeroAtEveryMagnitude) {
    // k + 0.5 units of the last kept decimal, for magnitudes from 1e-6 to 1e12.
    for (int d = 0; d <= 6; ++d) {
        for (const Decimal::Units k :
             {0LL, 1LL, 4LL, 47LL, 12345LL, 99999LL, 600000000LL, 999999999999LL}) {
            for (const Decimal::Units sign : {1, -1}) {
                const Decimal half = Decimal::fromUnits(sign * (k * 10 + 5), d + 1);
                const Decimal expected = Decimal::fromUnits(sign * (k + 1), d);
                EXPECT_EQ(half.rounded(d), expected) << half.toString().toStdString();
                // One unit below the half rounds toward zero.
                const Decimal below = Decimal::fromUnits(sign * (k * 100 + 49), d + 2);
                EXPECT_EQ(below.rounded(d), Decimal::fromUnits(sign * k, d))
                    << below.toString().toStdString();
            }
        }
    }
}

TEST(Decimal, DoublesRoundAsTheDecimalTheyStandFor) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {0.475, 2, 0.48},
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {-0.475, 2, -0.48},
        {0.474999, 2, 0.47},
        {1.000005, 5, 1.00001},
        {123456.125, 2, 123456.13},
        {60000.0, 4, 60000.0}, // a whole value is never pushed up
        {50000.00005, 4, 50000.0001},
        {5000000.004, 2, 5000000.0},
        {999999999999.995, 2, 1000000000000.0},
        {123456789012.34565, 4, 123456789012.3457},
        {0.000001, 5, 0.0},
        {0.0000015, 6, 0.000002},
        {-2.5, 0, -3.0},
        {1e300, 2, 1e300},
        {0.0, 2, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::roundHalfAway(c.value, c.decimals), c.rounded)
            << c.value << " to " << c.decimals;
    // Every value with at most d decimals, written as a double, comes back unchanged.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long long> units(-999999999999999LL, 999999999999999LL);
    for (int n = 0; n < 20000; ++n) {
        const int d = int(n % 7);
        const Decimal exact = Decimal::fromUnits(units(rng) / (d < 3 ? 1000 : 1), d);
        const double v = exact.toDouble();
        ASSERT_EQ(Decimal::fromDouble(v), exact) << v;
        ASSERT_EQ(core::roundHalfAway(v, d), v) << v;
    }
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ(dec("0.1") * dec("0.2"), dec("0.02"));
    EXPECT_EQ(dec("125.5") * dec("4") * dec("950.25"), dec("477025.5"));
    EXPECT_EQ(dec("1") - dec("0.00001"), dec("0.99999"));
    EXPECT_EQ(dec("999999999999.9999") + dec("0.0001"), dec("1000000000000"));
    // 27 significant digits, beyond any double.
    EXPECT_EQ((dec("12345678901.23456") * dec("98765.4321")).toString(),
              QStringLiteral("1219326311248284.541853376"));
    EXPECT_LT(dec("-0.5"), dec("0.4"));
    EXPECT_GT(dec("100000000000000000000000000000"), dec("0.00000000000000000000001"));
    EXPECT_EQ(dec("12.50"), dec("12.5"));
    EXPECT_EQ(dec("12.50").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(dec("-0.005").toString(2), QStringLiteral("-0.01"));
    EXPECT_EQ(dec("7").toString(3), QStringLiteral("7.000"));
    EXPECT_EQ(dec(".5").toString(), QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(core::compareAt(1.00004, 1.0, 4), std::strong_ordering::equal);
    EXPECT_EQ(core::compareAt(1.00005, 1.0, 4), std::strong_ordering::greater);
}

TEST(Decimal, QuotientsAndProductsRoundOnTheExactValue) {
    struct Case {
        const char* a;
        const char* b;
        int decimals;
        const char* quotient;
    } cases[] = {
        {"1", "3", 4, "0.3333"},
        {"2", "3", 4, "0.6667"},
        {"1", "8", 2, "0.13"},
        {"-1", "8", 2, "-0.13"},
        {"1", "-8", 2, "-0.13"},
        {"0.0005", "2", 4, "0.0003"},
        {"7", "2", 0, "4"},
        {"-7", "2", 0, "-4"},
        {"1.25000001", "1", 1, "1.3"},
        {"-1.25000001", "1", 1, "-1.3"},
        {"1.2499999", "1", 1, "1.2"},
        {"10", "0", 2, "0"},
        {"123456789012.3456", "0.0001", 0, "1234567890123456"},
        {"5", "3", 0, "2"},
        {"0.15", "1", 2, "0.15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dec(c.a).divided(dec(c.b), c.decimals), dec(c.quotient)) << c.a << " / " << c.b;
    EXPECT_EQ(core::roundedProduct(1.00005, 3, 4), 3.0002);
    EXPECT_EQ(core::roundedProduct(0.475, 1, 2), 0.48);
    EXPECT_EQ(core::roundedQuotient(0.0005, 2, 4), 0.0003);
    EXPECT_EQ(core::roundedQuotient(1, 0, 2), 0.0);
}

TEST(Decimal, NumberTextsAndTheirReadings) {
    struct Case {
        const char* text;
        const char* normalised; // nullptr: not a number
        const char* leadingNormalised;
    } cases[] = {
        {"12,5", "12.5", "12.5"},
        {"12.5", "12.5", "12.5"},
        {" 12.50 ", "12.5", "12.5"},
        {"-3", "-3", "-3"},
        {",5", "0.5", "0.5"},
        {"7.", "7", "7"},
        {"abc", nullptr, "0"},
        {"NaN", nullptr, "0"},
        {"inf", nullptr, "0"},
        {"1e308", nullptr, "1"},
        {"0x1F", nullptr, "0"},
        {"1,2,3", nullptr, "1.2"},
        {"1.234,5", nullptr, "1.234"},
        {"7 kg", nullptr, "7"},
        {"", nullptr, "0"},
        {"-", nullptr, "0"},
        {"١٢", nullptr, "0"}, // digits of another script
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto n = core::normalisedNumber(text);
        if (c.normalised)
            EXPECT_EQ(n.value_or(Decimal(-999)), dec(c.normalised)) << c.text;
        else
            EXPECT_FALSE(n.has_value()) << c.text;
        EXPECT_EQ(core::normalisedLeadingNumber(text), dec(c.leadingNormalised)) << c.text;
    }
    // More significant digits than any column holds are no number.
    EXPECT_FALSE(Decimal::parse(QString(40, QLatin1Char('9'))).has_value());
}

} // namespace
