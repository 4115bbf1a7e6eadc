/*
 * Helpers that lay values out as fixed-width console text (zero-padded numbers, month names, month
 * periods, cut or centred columns) and that check, before a save, whether typed text fits a latin1
 * text column and a number fits a DECIMAL column. CODMES and MESES build on MES, and textMisfit
 * builds on firstUnstorable and storable. STRZERO and decimalMisfit both round the magnitude
 * through Decimal, so a number is checked with the same rounding it is shown with.
 */
#include "common/core/text.h"

#include "common/core/decimal.h"

#include <algorithm>
#include <cmath>

namespace core {

// The magnitude is rounded before the sign is decided, so a value that rounds to zero prints
// without a minus. STRZERO(-5, 4) gives "-005"; STRZERO(123456, 4) gives "****".
QString STRZERO(double number, int width, int decimals) {
    // A width below 1 is raised to 1, so the asterisk result always has at least one character.
    width = std::max(1, width);
    decimals = std::max(0, decimals);
    // Half away from zero, as the console's number formatting rounds.
    const Decimal rounded = Decimal::fromDouble(std::fabs(number)).rounded(decimals);
    const bool negative = number < 0 && !rounded.isZero();
    const QString digits = rounded.toString(decimals);
    // The minus sign uses one of the width's places.
    const int room = width - (negative ? 1 : 0);
    if (digits.size() > room) return QString(width, u'*');
    return (negative ? QStringLiteral("-") : QString()) + digits.rightJustified(room, u'0');
}

QStringList CTOARR(const QString& text, const QString& separator) {
    const QString trimmed = text.trimmed();
    // An empty separator cannot split, so the whole trimmed text is one piece, or there are none
    // when it is blank.
    if (separator.isEmpty()) return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
    // Runs of the separator give no empty pieces: " a  b " split on " " gives "a" and "b".
    return trimmed.split(separator, Qt::SkipEmptyParts);
}

namespace {
const char* const kMonths[] = {"enero",      "febrero", "marzo",     "abril",
                               "mayo",       "junio",   "julio",     "agosto",
                               "septiembre", "octubre", "noviembre", "diciembre"};
}

QString MES(int month) {
    if (month < 1 || month > 12) return QString();
    return QString::fromLatin1(kMonths[month - 1]);
}

QString CODMES(int month) {
    // Outside 1 to 12 MES gives empty text, so this does too.
    return MES(month).left(3);
}

QStringList MESES() {
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << MES(m).leftJustified(10, u' ');
    return out;
}

QStringList PERIODOMESES(const QDate& first, const QDate& last) {
    QStringList out;
    if (!first.isValid() || !last.isValid()) return out;
    // Both ends move to the first of their month, so the day of either date does not matter. A
    // last month before the first gives an empty list. November of one year to February of the
    // next gives four entries.
    QDate month(first.year(), first.month(), 1);
    const QDate end(last.year(), last.month(), 1);
    for (; month <= end; month = month.addMonths(1))
        out << QStringLiteral("%1%2")
                   .arg(month.year(), 4, 10, QLatin1Char('0'))
                   .arg(month.month(), 2, 10, QLatin1Char('0'));
    return out;
}

ColumnFit fitColumn(QStringView value, int width, QChar fill) {
    // A negative width counts as 0, so everything goes into lost.
    width = std::max(0, width);
    ColumnFit out;
    if (value.size() <= width) {
        out.text = value.toString() + QString(width - value.size(), fill);
        return out;
    }
    out.text = value.left(width).toString();
    QStringView cut = value.mid(width);
    // "ABCDE " at width 3 gives text "ABC" and lost "DE". A cut that takes off only blanks reports
    // nothing lost.
    while (!cut.isEmpty() && cut.back() == u' ')
        cut.chop(1);
    out.lost = cut.toString();
    return out;
}

QString padCenter(const QString& text, int width) {
    if (width <= 0) return QString();
    if (text.size() >= width) return text.left(width);
    // "ab" at width 6 gives 2 blanks on each side; at width 7 it gives 2 on the left and 3 on the
    // right.
    const int left = static_cast<int>((width - text.size()) / 2);
    return QString(left, u' ') + text + QString(width - left - text.size(), u' ');
}

bool storable(QChar ch) {
    const char16_t c = ch.unicode();
    // ASCII, and Latin-1 from 0xA0 up, keep their codes in Windows-1252. Only 0x80 to 0x9F need
    // the checks below.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    // The five codes Windows-1252 leaves unassigned keep their C1 control characters.
    switch (c) {
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
        return true;
    default:
        break;
    }
    // Any other character is storable only if it is in this table, which holds the characters that
    // code page places where latin1 has C1 controls.
    static constexpr char16_t kWindows1252[] = {
        u'\u20AC', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u017D', u'\u2018',
        u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', u'\u02DC',
        u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u017E', u'\u0178'};
    return std::find(std::begin(kWindows1252), std::end(kWindows1252), c) !=
           std::end(kWindows1252);
}

std::optional<QChar> firstUnstorable(const QString& text) {
    for (const QChar ch : text)
        if (!storable(ch)) return ch;
    return std::nullopt;
}

std::optional<QString> textMisfit(const QString& caption, const QString& text, int maxLength) {
    // The character check comes first, so a text that is too long and also holds an unstorable
    // character reports only the character. The length counts UTF-16 units.
    if (const auto ch = firstUnstorable(text)) {
        // A character outside the basic plane is two halves; name it whole.
        const qsizetype at = text.indexOf(*ch);
        const QString shown = ch->isHighSurrogate() && at + 1 < text.size() ? text.mid(at, 2)
                                                                             : QString(*ch);
        return QStringLiteral("%1: el carácter \"%2\" no se puede guardar").arg(caption, shown);
    }
    if (maxLength > 0 && text.size() > maxLength)
        return QStringLiteral("%1: admite hasta %2 caracteres (tiene %3)")
            .arg(caption)
            .arg(maxLength)
            .arg(text.size());
    return std::nullopt;
}

std::optional<QString> decimalMisfit(const QString& caption, double number, int digits,
                                     int decimals) {
    // Rounded to the column's decimals, the whole digits must fit in the rest.
    if (std::isfinite(number) && Decimal::fromDouble(std::fabs(number)).rounded(decimals) <
                                     Decimal::fromUnits(1, decimals - digits))
        return std::nullopt;
    // The maximum is built from the two sizes alone: DECIMAL(5,2) gives "999.99" and DECIMAL(3,0)
    // gives "999".
    const QString largest =
        QString(digits - decimals, QLatin1Char('9')) +
        (decimals > 0 ? QLatin1Char('.') + QString(decimals, QLatin1Char('9')) : QString());
    return QStringLiteral("%1: fuera de rango (máximo %2)").arg(caption, largest);
}

} // namespace core
