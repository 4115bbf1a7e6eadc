#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace core {

// What a picture is applied to: forms and lists show and read these four kinds of value.
enum class ValueKind { Text, Number, Date, Logical };

// A display and entry picture: an optional function part ("@" with flags, then a blank) and a
// mask. The same object formats a value for a list or a form and checks what is typed into it.
//
//   flags: E  "," as decimal mark and "." between thousands (the mask is always written with
//             "," for thousands and "." for decimals)
//          Z  a zero number shows as blanks
//          K  the first key that is not a movement key empties the field
//          !  every letter upper case
//          S n  a longer text edited in a window of n columns
//   mask:  9 a digit (or the sign of a number), # a digit, sign or blank, X any character,
//          ! any character upper-cased, A a letter, "," a thousands separator shown only between
//          digits, "." the decimal point; any other character is shown as it is.
//
// Dates are always dd/mm/yyyy, logical values "S" or "N".
class Picture {
public:
    Picture() = default;
    static Picture parse(const QString& picture);

    bool decimalComma() const { return m_decimalComma; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    bool clearOnFirstKey() const { return m_clearOnFirstKey; }
    bool upperCase() const { return m_upperCase; }
    // The window width of a scrolling text field; 0 when the field does not scroll.
    int scrollWidth() const { return m_scrollWidth; }
    const QString& mask() const { return m_mask; }
    bool hasMask() const { return !m_mask.isEmpty(); }

    // Without a mask a number takes its natural width: the given decimals, or as many as it
    // needs when decimals is negative. With a mask the number is right-aligned in it, and a
    // number that does not fit fills the mask with asterisks.
    QString formatNumber(double value, int decimals = -1) const;
    QString formatText(const QString& value) const;
    QString formatDate(const QDate& value) const;
    QString formatLogical(bool value) const;

    // Columns the value takes on screen; 0 when the width follows the value (no mask).
    int width(ValueKind kind) const;
    // Whether the cursor stops at this column of the field when typing.
    bool isEditable(ValueKind kind, int position) const;
    // The column of the decimal point of a number mask, or -1.
    int decimalPosition() const;
    // The character a typed key leaves at that column (upper-cased where the picture says so),
    // or nothing when the key is refused there.
    std::optional<QChar> accept(ValueKind kind, int position, QChar typed) const;

    // Reading an edited field back. A number field with no digits reads as 0; a text that is not
    // a number gives nothing.
    std::optional<double> readNumber(const QString& buffer) const;
    // A blank date field reads as the empty date; a date that does not exist gives nothing.
    // One- or two-digit years fall in 1960 to 2059.
    std::optional<QDate> readDate(const QString& buffer) const;
    QString readText(const QString& buffer) const;
    bool readLogical(const QString& buffer) const;

    // The mask a number field of that width and decimals is edited with when its picture has
    // none, e.g. 8 and 2 give "99999.99".
    static QString numberMask(int width, int decimals);

private:
    QString numberInMask(double value) const;

    bool m_decimalComma = false;
    bool m_blankWhenZero = false;
    bool m_clearOnFirstKey = false;
    bool m_upperCase = false;
    int m_scrollWidth = 0;
    QString m_mask;
};

// The year a one- or two-digit year typed in a date field stands for: 60 to 99 are 1960 to
// 1999, 0 to 59 are 2000 to 2059.
int fullYear(int shortYear);

} // namespace core
