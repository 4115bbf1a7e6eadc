/*
 * Tests core::Picture, which turns a picture text (optional "@" letters such as E, Z, K, S or !,
 * then a mask) into a layout for showing numbers, texts, dates and logicals. The same picture also
 * decides which typed key each position accepts, and it reads shown text back into values. Each
 * test builds its own picture with Picture::parse or the default Picture, so no state is shared
 * between cases. ReadsNumbersBack links the two directions: whatever formatNumber shows must read
 * back as a value that formatNumber shows the same way.
 */
#include "common/core/picture.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using core::Picture;
using core::ValueKind;

namespace {

// One row of the number table: the picture text, the double to show, and the exact expected text,
// with every padding space counted.
struct NumberCase {
    const char* picture;
    double value;
    const char* shown;
};

// Holds no state; it exists only so TEST_P can take each NumberCase through GetParam.
class NumberDisplay : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberDisplay, ShowsTheNumberInThePicture) {
    const NumberCase& c = GetParam();
    const Picture p = Picture::parse(QString::fromUtf8(c.picture));
    // Each row parses its own picture, so one row's flags never carry into the next.
    EXPECT_EQ(p.formatNumber(c.value), QString::fromUtf8(c.shown))
        << c.picture << " with " << c.value;
}

// Worked row: "@E 999,999.99" is 10 positions wide, so 1234.5 fills the right with "1.234,50" and
// leaves two leading blanks. Another: 99.995 in "99.99" rounds to 100.00, which needs three whole
// digits, so all five positions show asterisks.
INSTANTIATE_TEST_SUITE_P(
    Pictures, NumberDisplay,
    testing::Values(
        // decimal comma and thousands point
        NumberCase{"@E 999,999.99", 1234.5, "  1.234,50"},
        NumberCase{"999,999.99", 1234.5, "  1,234.50"},
        NumberCase{"@E 999,999,999", 1234567, "  1.234.567"},
        // a separator with no digit on its left stays blank; a lone zero stays before the point
        NumberCase{"999,999.99", 12.5, "     12.50"}, NumberCase{"999,999.99", 0.5, "      0.50"},
        NumberCase{".99", 0.5, ".50"},
        // negatives: the sign sits just left of the first digit, on a separator if need be
        NumberCase{"@E 999,999.99", -1234.5, " -1.234,50"}, NumberCase{"9,999", -123, " -123"},
        NumberCase{"#####", -42, "  -42"}, NumberCase{"999", -12, "-12"},
        NumberCase{"999.99", -0.001, "  0.00"},
        // rounding half away from zero, also where the binary value is just below the half
        NumberCase{"999.99", 1.005, "  1.01"}, NumberCase{"999.99", -2.675, " -2.68"},
        NumberCase{"99999", 2.5, "    3"},
        // numbers that do not fit
        NumberCase{"999", 1000, "***"}, NumberCase{"999", -123, "***"},
        NumberCase{"99.99", 99.995, "*****"}, NumberCase{"@E 999,999.99", 1234567, "**********"},
        NumberCase{".99", -0.5, "***"},
        // zero as blanks
        NumberCase{"@Z 99999999", 0, "        "}, NumberCase{"@Z 99999999", 5, "       5"},
        NumberCase{"@EZ 999,999.99", 0, "          "},
        NumberCase{"@EK 99,999,999.99", 0, "         0,00"},
        // natural width without a mask
        NumberCase{"", 1234.5, "1234.5"}, NumberCase{"@E", -1234.25, "-1234,25"},
        NumberCase{"", 7, "7"}, NumberCase{"@Z", 0, " "}));

TEST(Picture, NaturalWidthWithDecimals) {
    // With no mask, the second argument sets the decimals. Under @E, -0.125 to 2 places goes away
    // from zero to -0,13, and 1234567.891 to 0 places gives 1234568.
    EXPECT_EQ(Picture().formatNumber(3, 2), u"3.00");
    EXPECT_EQ(Picture::parse(QStringLiteral("@E")).formatNumber(-0.125, 2), u"-0,13");
    EXPECT_EQ(Picture().formatNumber(1234567.891, 0), u"1234568");
}

TEST(Picture, ParsesFlagsAndMask) {
    const Picture ek = Picture::parse(QStringLiteral("@EK 99,999,999.99"));
    EXPECT_TRUE(ek.decimalComma());
    EXPECT_TRUE(ek.clearOnFirstKey());
    EXPECT_FALSE(ek.blankWhenZero());
    EXPECT_EQ(ek.mask(), u"99,999,999.99");
    // The width counts every mask character, separators included: "99,999,999.99" has 13, and the
    // point sits at index 10.
    EXPECT_EQ(ek.width(ValueKind::Number), 13);
    EXPECT_EQ(ek.decimalPosition(), 10);

    // Without a mask, the text width comes from the @S number.
    const Picture scroll = Picture::parse(QStringLiteral("@S33"));
    EXPECT_EQ(scroll.scrollWidth(), 33);
    EXPECT_FALSE(scroll.hasMask());
    EXPECT_EQ(scroll.width(ValueKind::Text), 33);

    const Picture upper = Picture::parse(QStringLiteral("@!S10"));
    EXPECT_TRUE(upper.upperCase());
    EXPECT_EQ(upper.scrollWidth(), 10);

    const Picture plain = Picture::parse(QStringLiteral("!!!-999"));
    // A "!" inside the mask is a position character, not the flag; only "@!" sets upperCase.
    EXPECT_FALSE(plain.upperCase());
    EXPECT_EQ(plain.mask(), u"!!!-999");
    // With no mask the width depends on the kind: 0 for numbers (natural width), 10 for a
    // dd/mm/yyyy date, 1 for a logical.
    EXPECT_EQ(Picture().width(ValueKind::Number), 0);
    EXPECT_EQ(Picture().width(ValueKind::Date), 10);
    EXPECT_EQ(Picture().width(ValueKind::Logical), 1);
}

TEST(Picture, ShowsTextsDatesAndLogicals) {
    struct TextCase {
        const char* picture;
        const char* value;
        const char* shown;
    };
    // Value characters map to mask positions one for one. In "99:99" with "0830", the literal
    // colon takes position 2 and hides the value's '3', its '0' lands at 3, and position 4 has no
    // character left, so it shows a blank.
    for (const TextCase& c : {
             TextCase{"@!", "año nuevo", "AÑO NUEVO"},
             TextCase{"!!!XX", "abcde", "ABCde"},
             TextCase{"XXXXX", "ab", "ab   "},
             TextCase{"XXX", "abcdef", "abc"},
             TextCase{"99:99", "08:30", "08:30"},
             TextCase{"99:99", "0830", "08:0 "},
             TextCase{"@S5", "abcdefgh", "abcde"},
             TextCase{"@S5", "ab", "ab   "},
             TextCase{"", "as is ", "as is "},
         }) {
        EXPECT_EQ(
            Picture::parse(QString::fromUtf8(c.picture)).formatText(QString::fromUtf8(c.value)),
            QString::fromUtf8(c.shown))
            << c.picture << " with " << c.value;
    }
    const Picture any;
    // The default picture shows dates as dd/mm/yyyy, and an invalid QDate as blanks with the
    // slashes kept.
    EXPECT_EQ(any.formatDate(QDate(2024, 3, 5)), u"05/03/2024");
    EXPECT_EQ(any.formatDate(QDate()), u"  /  /    ");
    EXPECT_EQ(any.formatLogical(true), u"S");
    EXPECT_EQ(any.formatLogical(false), u"N");
}

TEST(Picture, AcceptsTypedKeysByPosition) {
    struct KeyCase {
        const char* picture;
        ValueKind kind;
        int position;
        char16_t typed;
        // Zero marks a refused key, because no case expects a NUL to be stored.
        char16_t left; // 0: refused
    };
    // In "999.99", index 3 is the point and index 6 lies past the mask, so both refuse a digit. A
    // 9 takes '-' but not '+' or a space, while '#' takes both. A date refuses a digit on the
    // slash at 2 and anything at 10, past its ten characters.
    for (const KeyCase& c : {
             KeyCase{"999.99", ValueKind::Number, 0, u'5', u'5'},
             KeyCase{"999.99", ValueKind::Number, 0, u'-', u'-'},
             KeyCase{"999.99", ValueKind::Number, 0, u'+', 0},
             KeyCase{"999.99", ValueKind::Number, 0, u'a', 0},
             KeyCase{"999.99", ValueKind::Number, 3, u'5', 0},
             KeyCase{"999.99", ValueKind::Number, 6, u'5', 0},
             KeyCase{"#99", ValueKind::Number, 0, u' ', u' '},
             KeyCase{"#99", ValueKind::Number, 0, u'+', u'+'},
             KeyCase{"#99", ValueKind::Number, 1, u' ', 0},
             KeyCase{"9,999", ValueKind::Number, 1, u'1', 0},
             KeyCase{"@E", ValueKind::Number, 4, u',', u','},
             KeyCase{"@E", ValueKind::Number, 4, u'.', 0},
             KeyCase{"", ValueKind::Number, 2, u'.', u'.'},
             KeyCase{"AAA", ValueKind::Text, 0, u'q', u'q'},
             KeyCase{"AAA", ValueKind::Text, 1, u'ñ', u'ñ'},
             KeyCase{"AAA", ValueKind::Text, 1, u'1', 0},
             KeyCase{"!!!", ValueKind::Text, 2, u'é', u'É'},
             KeyCase{"@! XXX", ValueKind::Text, 0, u'q', u'Q'},
             KeyCase{"99:99", ValueKind::Text, 2, u'1', 0},
             KeyCase{"99:99", ValueKind::Text, 3, u'x', 0},
             KeyCase{"99:99", ValueKind::Text, 3, u'-', 0},
             KeyCase{"##", ValueKind::Text, 0, u'-', u'-'},
             KeyCase{"", ValueKind::Text, 40, u'z', u'z'},
             KeyCase{"XX", ValueKind::Text, 2, u'z', 0},
             KeyCase{"", ValueKind::Date, 0, u'3', u'3'},
             KeyCase{"", ValueKind::Date, 2, u'3', 0},
             KeyCase{"", ValueKind::Date, 9, u'a', 0},
             KeyCase{"", ValueKind::Date, 10, u'1', 0},
             KeyCase{"", ValueKind::Logical, 0, u's', u'S'},
             KeyCase{"", ValueKind::Logical, 0, u'N', u'N'},
             KeyCase{"", ValueKind::Logical, 0, u'x', 0},
         }) {
        // accept gives the character to store, which may differ from the one typed (é becomes É
        // under '!'), or nothing when the key is refused.
        const auto left =
            Picture::parse(QString::fromUtf8(c.picture)).accept(c.kind, c.position, QChar(c.typed));
        if (c.left == 0) {
            EXPECT_FALSE(left.has_value()) << c.picture << " at " << c.position;
        } else {
            ASSERT_TRUE(left.has_value()) << c.picture << " at " << c.position;
            EXPECT_EQ(*left, QChar(c.left)) << c.picture << " at " << c.position;
        }
    }
}

TEST(Picture, ReadsNumbersBack) {
    const Picture e = Picture::parse(QStringLiteral("@E 999,999.99"));
    EXPECT_EQ(e.readNumber(QStringLiteral("  1.234,50")), 1234.5);
    EXPECT_EQ(e.readNumber(QStringLiteral(" -1.234,50")), -1234.5);
    EXPECT_EQ(e.readNumber(QStringLiteral("          ")), 0.0);
    // what the user typed over the mask, separators left where they were
    EXPECT_EQ(e.readNumber(QStringLiteral("12     ,5 ")), 12.5);
    EXPECT_EQ(Picture::parse(QStringLiteral("99999")).readNumber(QStringLiteral("12a45")),
              std::nullopt);

    const Picture natural = Picture::parse(QStringLiteral("@E"));
    EXPECT_EQ(natural.readNumber(QStringLiteral("1.234,5")), 1234.5);
    // Two decimal commas make the text no number at all.
    EXPECT_EQ(natural.readNumber(QStringLiteral("12,3,4")), std::nullopt);
    EXPECT_EQ(Picture().readNumber(QStringLiteral("-0.75")), -0.75);

    // Whatever a picture shows reads back as a value that shows the same.
    for (const char* picture : {"@E 999,999.99", "999,999.99", "@EK 99,999,999.99", "9,999",
                                "#####", "@E 999,999.9999", "@E", ""}) {
        const Picture p = Picture::parse(QString::fromLatin1(picture));
        for (double value : {0.0, 1.0, -7.25, 1234.5, -999.99, 5003.1}) {
            const QString shown = p.formatNumber(value);
            // Asterisks mean the value did not fit, and there is nothing to read back.
            if (shown.contains(u'*')) continue;
            const auto read = p.readNumber(shown);
            ASSERT_TRUE(read.has_value()) << picture << " shows " << shown.toStdString();
            EXPECT_EQ(p.formatNumber(*read), shown) << picture;
            // The tolerance of 0.5 allows for pictures without decimals: "9,999" shows -7.25 as
            // -7, which is 0.25 away.
            EXPECT_NEAR(*read, value, 0.5) << picture << " shows " << shown.toStdString();
        }
    }
}

TEST(Picture, ReadsDatesWithTheTwoDigitYearWindow) {
    const Picture p;
    struct DateCase {
        const char* typed;
        // When accepted, an invalid QDate stands for a date left blank; when refused, read is not
        // compared.
        QDate read; // invalid: refused
        bool accepted;
    };
    for (const DateCase& c : {
             // Two-digit years 00 to 59 become 20xx and 60 to 99 become 19xx. Four digits are
             // taken as written, while a three-digit year or a half-blank date is refused.
             DateCase{"01/02/59  ", QDate(2059, 2, 1), true},
             DateCase{"01/02/60  ", QDate(1960, 2, 1), true},
             DateCase{"31/12/99", QDate(1999, 12, 31), true},
             DateCase{"15/08/00  ", QDate(2000, 8, 15), true},
             DateCase{"05/03/2024", QDate(2024, 3, 5), true},
             DateCase{"05/03/1959", QDate(1959, 3, 5), true},
             DateCase{" 5/ 3/7   ", QDate(2007, 3, 5), true},
             DateCase{"  /  /    ", QDate(), true},
             DateCase{"29/02/2023", QDate(), false},
             DateCase{"01/13/2020", QDate(), false},
             DateCase{"01/02/195 ", QDate(), false},
             DateCase{"01/  /2020", QDate(), false},
             DateCase{"0a/02/2020", QDate(), false},
         }) {
        const auto read = p.readDate(QString::fromLatin1(c.typed));
        ASSERT_EQ(read.has_value(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(*read, c.read) << c.typed;
        }
    }
    EXPECT_EQ(core::fullYear(59), 2059);
    EXPECT_EQ(core::fullYear(60), 1960);
    EXPECT_EQ(core::fullYear(0), 2000);
}

TEST(Picture, ReadsTextsAndLogicals) {
    EXPECT_EQ(Picture::parse(QStringLiteral("@!")).readText(QStringLiteral("mezcla ñ ")),
              u"MEZCLA Ñ ");
    // '!' uppercases only its own position; X keeps the character as typed.
    EXPECT_EQ(Picture::parse(QStringLiteral("!XX")).readText(QStringLiteral("abc")), u"Abc");
    EXPECT_TRUE(Picture().readLogical(QStringLiteral("s")));
    EXPECT_FALSE(Picture().readLogical(QStringLiteral("N")));
    // The width includes the point: 8 with 2 decimals leaves five whole 9s.
    EXPECT_EQ(Picture::numberMask(8, 2), u"99999.99");
    EXPECT_EQ(Picture::numberMask(4, 0), u"9999");
}

TEST(Picture, EditablePositionsFollowTheMask) {
    const Picture p = Picture::parse(QStringLiteral("@E 9,999.99"));
    QString editable;
    for (int i = 0; i < p.width(ValueKind::Number); ++i)
        editable += p.isEditable(ValueKind::Number, i) ? u'e' : u'-';
    // Only digit positions are editable; the comma at index 1 and the point at index 5 are
    // skipped, even though @E swaps how they show.
    EXPECT_EQ(editable, u"e-eee-ee");
    const Picture time = Picture::parse(QStringLiteral("99:99"));
    EXPECT_FALSE(time.isEditable(ValueKind::Text, 2));
    EXPECT_TRUE(time.isEditable(ValueKind::Text, 3));
    EXPECT_FALSE(time.isEditable(ValueKind::Text, 5));
}

} // namespace
