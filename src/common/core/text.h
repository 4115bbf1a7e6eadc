#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace core {

// The number right-aligned in width with leading zeros; a negative number keeps its minus sign
// first ("-005"). A number that does not fit gives asterisks.
QString STRZERO(double number, int width = 10, int decimals = 0);

// The pieces of the trimmed text between separators; empty pieces are dropped.
QStringList CTOARR(const QString& text, const QString& separator = QStringLiteral(" "));

// The value, or the default when there is none.
template <class T> T IFNULL(const std::optional<T>& value, const T& fallback) {
    return value ? *value : fallback;
}
inline QVariant IFNULL(const QVariant& value, const QVariant& fallback) {
    return value.isNull() ? fallback : value;
}

// The value at the key's position in keys, or the default.
template <class K, class V>
V GETVALOR(const K& key, const QList<K>& keys, const QList<V>& values, const V& fallback) {
    const auto pos = keys.indexOf(key);
    if (pos < 0 || pos >= values.size()) return fallback;
    return values.at(pos);
}

// Month names: "enero" ... "diciembre"; "ene" ... "dic"; empty text outside 1 to 12.
QString MES(int month);
QString CODMES(int month);
// The twelve names of MES, each padded with blanks to 10 characters.
QStringList MESES();
// "YYYYMM" of every month from the first date's month to the last date's, in order.
QStringList PERIODOMESES(const QDate& first, const QDate& last);

// A value laid into a column: cut or padded with the fill character to width characters. lost is
// what the cut took off, trailing blanks aside; empty when the value fits.
struct ColumnFit {
    QString text;
    QString lost;
};
ColumnFit fitColumn(QStringView value, int width, QChar fill = QChar(u' '));

// Pads or cuts text to a width, centring it (the spare blank of an odd split goes right).
QString padCenter(const QString& text, int width);

// Whether a text column of the company tables (latin1, which the server takes as the
// Windows-1252 set) stores the character as it is; anything else would come back as "?".
bool storable(QChar ch);
// The first character of the text such a column cannot store, or nothing.
std::optional<QChar> firstUnstorable(const QString& text);

// Why a typed text cannot go into a text column of maxLength characters (0: any length), or
// nothing when it can; the message begins with the field's caption.
std::optional<QString> textMisfit(const QString& caption, const QString& text, int maxLength);
// Why a number cannot go into a DECIMAL(digits, decimals) column (rounded to its decimals, as
// the server would), or nothing when it can.
std::optional<QString> decimalMisfit(const QString& caption, double number, int digits,
                                     int decimals);

} // namespace core
