/*
 * Turns a parsed picture into shown text and back. parse splits the "@" flags from the mask; the
 * format functions lay a number, text, date or logical value into that mask; isEditable, accept
 * and the read functions check the keys typed into a field and read the edited buffer back.
 * Numbers are rounded through Decimal in roundedDigits, so the digits shown are those of the
 * decimal a double stands for, and numberInMask places them right to left in the mask's digit
 * slots. The flags and mask set by parse are the only state, and every other member only reads
 * them.
 */
#include "common/core/picture.h"

#include "common/core/decimal.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// The slots a number's digits go into; X, A and ! take text but never a number's digits.
bool isDigitSlot(QChar c) {
    return c == u'9' || c == u'#';
}

bool isTextSlot(QChar c) {
    return c == u'9' || c == u'#' || c == u'X' || c == u'A' || c == u'!';
}

// Empty strings count as zero, so a value with no decimals is judged by its whole digits alone;
// callers use this to keep a value that rounds to zero from showing a minus sign.
bool isZeroDigits(const QString& whole, const QString& fraction) {
    const auto zero = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == u'0'; });
    };
    return zero(whole) && zero(fraction);
}

// |value| rounded half away from zero to the decimals, as whole digits ("0" at least) and
// exactly that many decimal digits; nothing when the value is too large for any picture.
std::optional<std::pair<QString, QString>> roundedDigits(double value, int decimals) {
    // Infinities, NaN and magnitudes from 1e30 up give nothing, so each caller falls back to its
    // own overflow text.
    if (!std::isfinite(value) || std::abs(value) >= 1e30) return std::nullopt;
    // The digits come from the decimal the double stands for, so 0.475 with 2 decimals gives ("0",
    // "48"); the sign is left to the callers.
    QString text = Decimal::fromDouble(std::abs(value)).toString(decimals);
    const qsizetype point = text.indexOf(u'.');
    // With 0 decimals the text has no point, so the fraction is empty.
    if (point < 0) return std::pair{text, QString()};
    return std::pair{text.left(point), text.mid(point + 1)};
}

QString naturalNumber(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("*");
    QString text;
    if (decimals >= 0) {
        const auto digits = roundedDigits(value, decimals);
        // The value is too large for the digits path, so Qt's fixed formatting is used instead.
        if (!digits) return QString::number(value, 'f', decimals);
        const auto& [whole, fraction] = *digits;
        text = decimals > 0 ? whole + u'.' + fraction : whole;
        // The minus is added only when a digit survives rounding: -0.004 with 2 decimals shows
        // 0.00.
        if (value < 0 && !isZeroDigits(whole, fraction)) text.prepend(u'-');
        return text;
    }
    // With no decimals asked for, ten fixed decimals are printed, then trailing zeros and a bare
    // point are dropped: 12.5 gives 12.5000000000 and then 12.5. A tiny negative value ends as -0,
    // which is shown as 0.
    text = QString::number(value, 'f', 10);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

} // namespace

int fullYear(int shortYear) {
    return shortYear >= 60 ? 1900 + shortYear : 2000 + shortYear;
}

// Without a leading @ the whole text is the mask. Otherwise the flags run from after the @ to the
// first blank, and the mask is everything after that blank; with no blank there is no mask. Flags
// are upper-cased, so @e works as @E.
Picture Picture::parse(const QString& picture) {
    Picture p;
    if (!picture.startsWith(u'@')) {
        p.m_mask = picture;
        return p;
    }
    const qsizetype blank = picture.indexOf(u' ');
    const QString flags = picture.mid(1, blank < 0 ? -1 : blank - 1).toUpper();
    if (blank >= 0) p.m_mask = picture.mid(blank + 1);
    for (qsizetype i = 0; i < flags.size(); ++i) {
        switch (flags[i].unicode()) {
        case u'E':
            p.m_decimalComma = true;
            break;
        case u'Z':
            p.m_blankWhenZero = true;
            break;
        case u'K':
            p.m_clearOnFirstKey = true;
            break;
        case u'!':
            p.m_upperCase = true;
            break;
        case u'S': {
            // S takes the digits right after it as the width, and the loop resumes after them:
            // "@S30" gives 30. An S with no digits gives 0, which means no scrolling.
            qsizetype end = i + 1;
            while (end < flags.size() && flags[end].isDigit())
                ++end;
            p.m_scrollWidth = flags.mid(i + 1, end - i - 1).toInt();
            i = end - 1;
            break;
        }
        default: // flags this program has no use for are ignored
            break;
        }
    }
    return p;
}

QString Picture::formatNumber(double value, int decimals) const {
    QString text;
    if (hasMask()) {
        // A mask fixes its own decimals, so the decimals argument only matters without one.
        text = numberInMask(value);
    } else {
        text = naturalNumber(value, decimals);
        // Without a mask the E flag only changes the decimal point; no thousands separators are
        // added.
        if (m_decimalComma) text.replace(u'.', u',');
    }
    // Blanking tests the value itself, not its rounded text, so 0.001 shown as 0.00 is not
    // blanked; the blanks keep the text's width.
    if (m_blankWhenZero && value == 0) return QString(text.size(), u' ');
    return text;
}

// Worked case: mask "999,999.99" with -1234.5 gives 2 decimals and the digits 1234 and 50. The
// whole digits fill columns 6, 5, 4 and 2; the comma at column 3 lies right of the leftmost digit,
// so it shows; the sign takes column 1. The result is " -1,234.50".
QString Picture::numberInMask(double value) const {
    const qsizetype point = m_mask.indexOf(u'.');
    const qsizetype intEnd = point < 0 ? m_mask.size() : point;
    int decimals = 0;
    // The decimals are the digit slots after the point, so the rounding matches the columns the
    // fraction must fill.
    if (point >= 0) {
        for (qsizetype i = point + 1; i < m_mask.size(); ++i)
            if (isDigitSlot(m_mask[i])) ++decimals;
    }
    const QString overflow(m_mask.size(), u'*');
    if (!std::isfinite(value)) return overflow;
    const auto digits = roundedDigits(value, decimals);
    if (!digits) return overflow;
    const auto& [whole, fraction] = *digits;
    const bool negative = value < 0 && !isZeroDigits(whole, fraction);

    QString out = m_mask;
    // Whole digits right-aligned in the slots before the point; a lone zero may be left out when
    // the mask has no room for it (".99").
    qsizetype leftmost = intEnd;
    qsizetype next = whole.size() - 1;
    for (qsizetype i = intEnd - 1; i >= 0; --i) {
        if (!isDigitSlot(m_mask[i])) continue;
        if (next >= 0) {
            out[i] = whole[next--];
            leftmost = i;
        } else {
            out[i] = u' ';
        }
    }
    // Digits left over mean the number is too wide, except the single 0 of a value below one when
    // the mask has no whole slot for it.
    if (next >= 0 && !(whole == u"0" && next == 0)) return overflow;
    for (qsizetype i = 0; i < intEnd; ++i) {
        // A separator shows only right of the leftmost digit placed; one further left becomes a
        // blank, so 12 in "999,999" shows as "     12".
        if (m_mask[i] == u',') out[i] = i > leftmost ? (m_decimalComma ? u'.' : u',') : u' ';
    }
    if (negative) {
        // The sign takes the column just left of the leftmost digit. If that column is outside the
        // mask or holds a literal, the number does not fit, so -123 in "999" overflows.
        const qsizetype sign = leftmost - 1;
        if (sign < 0 || !(isDigitSlot(m_mask[sign]) || m_mask[sign] == u',')) return overflow;
        out[sign] = u'-';
    }
    if (point >= 0) {
        out[point] = m_decimalComma ? u',' : u'.';
        qsizetype d = 0;
        for (qsizetype i = point + 1; i < m_mask.size(); ++i)
            if (isDigitSlot(m_mask[i])) out[i] = fraction[d++];
    }
    return out;
}

QString Picture::formatText(const QString& value) const {
    QString out;
    if (hasMask()) {
        out = m_mask;
        // Each text slot takes the value's character at the same column, not the next unused one,
        // so literal mask characters hide the value's characters at their columns; a short value
        // is padded with blanks.
        for (qsizetype i = 0; i < m_mask.size(); ++i) {
            if (!isTextSlot(m_mask[i])) continue;
            const QChar c = i < value.size() ? value[i] : QChar(u' ');
            out[i] = m_mask[i] == u'!' ? c.toUpper() : c;
        }
    } else {
        out = value;
    }
    if (m_upperCase) out = out.toUpper();
    // leftJustified with truncation makes the text exactly the window width, padding or cutting
    // it.
    if (m_scrollWidth > 0) out = out.leftJustified(m_scrollWidth, u' ', true);
    return out;
}

QString Picture::formatDate(const QDate& value) const {
    // An invalid date shows as the empty dd/mm/yyyy frame, in the same ten columns that width
    // gives a date.
    if (!value.isValid()) return QStringLiteral("  /  /    ");
    return value.toString(u"dd/MM/yyyy");
}

QString Picture::formatLogical(bool value) const {
    return value ? QStringLiteral("S") : QStringLiteral("N");
}

int Picture::width(ValueKind kind) const {
    switch (kind) {
    case ValueKind::Date:
        return 10;
    case ValueKind::Logical:
        return 1;
    case ValueKind::Number:
        return int(m_mask.size());
    case ValueKind::Text:
        return m_scrollWidth > 0 ? m_scrollWidth : int(m_mask.size());
    }
    return 0;
}

bool Picture::isEditable(ValueKind kind, int position) const {
    if (position < 0) return false;
    switch (kind) {
    case ValueKind::Date:
        // Columns 2 and 5 hold the slashes of dd/mm/yyyy and are skipped.
        return position < 10 && position != 2 && position != 5;
    case ValueKind::Logical:
        return position == 0;
    case ValueKind::Number:
        // Without a mask every column is open, since the width follows the value.
        if (!hasMask()) return true;
        return position < m_mask.size() && isDigitSlot(m_mask[position]);
    case ValueKind::Text:
        if (!hasMask()) return true;
        return position < m_mask.size() && isTextSlot(m_mask[position]);
    }
    return false;
}

int Picture::decimalPosition() const {
    return int(m_mask.indexOf(u'.'));
}

std::optional<QChar> Picture::accept(ValueKind kind, int position, QChar typed) const {
    if (!isEditable(kind, position) || !typed.isPrint()) return std::nullopt;
    const bool sign = typed == u'-' || typed == u'+';
    switch (kind) {
    case ValueKind::Logical: {
        const QChar up = typed.toUpper();
        if (up == u'S' || up == u'N') return up;
        return std::nullopt;
    }
    case ValueKind::Date:
        if (typed.isDigit()) return typed;
        return std::nullopt;
    case ValueKind::Number: {
        if (typed.isDigit()) return typed;
        // Without a mask a number column acts as a # slot and also takes the decimal mark. With a
        // mask the point has its own column, which is not editable.
        const QChar slot = hasMask() ? m_mask[position] : QChar(u'#');
        // A 9 slot takes a minus but not a plus.
        if (slot == u'9' && typed == u'-') return typed;
        if (slot == u'#' && (sign || typed == u' ')) return typed;
        if (!hasMask() && typed == (m_decimalComma ? u',' : u'.')) return typed;
        return std::nullopt;
    }
    case ValueKind::Text: {
        // Without a mask a text column behaves as X.
        const QChar slot = hasMask() ? m_mask[position] : QChar(u'X');
        bool ok = false;
        switch (slot.unicode()) {
        case u'9':
            ok = typed.isDigit();
            break;
        case u'#':
            ok = typed.isDigit() || sign || typed == u' ';
            break;
        case u'A':
            ok = typed.isLetter();
            break;
        default: // X and !
            ok = true;
            break;
        }
        if (!ok) return std::nullopt;
        return (slot == u'!' || m_upperCase) ? typed.toUpper() : typed;
    }
    }
    return std::nullopt;
}

// Under E with no mask, "1.234,5" collects as 1234.5: the dot is a thousands mark and is dropped,
// and the comma becomes the point. A minus anywhere makes the number negative, so "12-" reads as
// -12.
std::optional<double> Picture::readNumber(const QString& buffer) const {
    // Gather sign, digits and the decimal point; separators, blanks and the mask's own
    // characters are dropped.
    QString clean;
    bool negative = false;
    bool point = false;
    const QChar decimalMark = m_decimalComma ? u',' : u'.';
    const QChar thousandsMark = m_decimalComma ? u'.' : u',';
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        QChar c = buffer[i];
        if (hasMask()) {
            // Columns past the end of the mask are ignored.
            if (i >= m_mask.size()) break;
            // The mask's point column always reads as the decimal mark, whatever was typed there.
            if (m_mask[i] == u'.') {
                c = decimalMark;
            } else if (!isDigitSlot(m_mask[i])) {
                // the sign of a number may sit on a separator's column
                if (c == u'-') negative = true;
                continue;
            }
        }
        if (c.isDigit()) {
            clean += c;
        } else if (c == u'-') {
            negative = true;
        } else if (c == decimalMark) {
            // A second decimal mark makes the text unreadable.
            if (point) return std::nullopt;
            point = true;
            clean += u'.';
        } else if (c != thousandsMark && c != u' ' && c != u'+') {
            return std::nullopt;
        }
    }
    // No digits at all, as in a blank field or a lone minus, reads as 0 rather than failing.
    if (std::none_of(clean.begin(), clean.end(), [](QChar c) { return c.isDigit(); })) return 0.0;
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -value : value;
}

std::optional<QDate> Picture::readDate(const QString& buffer) const {
    // The parts sit in fixed columns: day 0-1, month 3-4, year 6-9. The separator columns are not
    // read, and padding to ten makes a short buffer read as blanks.
    const QString padded = buffer.leftJustified(10, u' ');
    const QString day = padded.mid(0, 2).trimmed();
    const QString month = padded.mid(3, 2).trimmed();
    const QString year = padded.mid(6, 4).trimmed();
    // All three parts blank is the empty date, a null QDate; a single blank part fails toInt and
    // gives nothing.
    if (day.isEmpty() && month.isEmpty() && year.isEmpty()) return QDate();
    bool okDay = false, okMonth = false, okYear = false;
    const int d = day.toInt(&okDay);
    const int m = month.toInt(&okMonth);
    int y = year.toInt(&okYear);
    // Three-digit years are refused, since they are neither short nor full years.
    if (!okDay || !okMonth || !okYear || year.size() == 3) return std::nullopt;
    // toInt would accept a sign, so each part must be digits only.
    for (const QString* part : {&day, &month, &year})
        for (QChar c : *part)
            if (!c.isDigit()) return std::nullopt;
    // A year of 05 becomes 2005 and 75 becomes 1975; four digits are taken as written.
    if (year.size() <= 2) y = fullYear(y);
    const QDate date(y, m, d);
    // QDate checks the calendar, so a 31st of February gives nothing.
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString Picture::readText(const QString& buffer) const {
    QString out = buffer;
    if (hasMask()) {
        // Only ! columns are upper-cased; literal mask characters are returned as they stand in
        // the buffer.
        for (qsizetype i = 0; i < out.size() && i < m_mask.size(); ++i)
            if (m_mask[i] == u'!') out[i] = out[i].toUpper();
    }
    if (m_upperCase) out = out.toUpper();
    return out;
}

bool Picture::readLogical(const QString& buffer) const {
    // Only S, ignoring case and surrounding blanks, is true; anything else, a blank field
    // included, is false.
    return buffer.trimmed().toUpper() == u"S";
}

QString Picture::numberMask(int width, int decimals) {
    // The whole part keeps at least one digit, so the mask can be wider than asked: width 3 with 2
    // decimals gives "9.99".
    if (decimals <= 0) return QString(std::max(width, 1), u'9');
    const int whole = std::max(width - decimals - 1, 1);
    return QString(whole, u'9') + u'.' + QString(decimals, u'9');
}

} // namespace core
