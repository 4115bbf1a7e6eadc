/*
 * Checks values against the column definitions the session reads from the server's catalogue
 * before a write. valuesFit looks up each column, stops at the first value that misfit rejects and
 * shows the reason in a message box. misfit picks a rule from the column's type and leaves latin1
 * text and decimals to the core text and decimal checks. columnLength reads the same column data
 * to size a text box.
 */
#include "common/services/field_checks.h"

#include "common/core/decimal.h"
#include "common/core/text.h"

#include <climits>
#include <cmath>

namespace common {

namespace {

// Matches char, varchar, text, mediumtext and any other type name ending in "char" or "text".
bool isText(const QString& type) {
    return type.endsWith(QLatin1String("char")) || type.endsWith(QLatin1String("text"));
}

// The range of the integer types, signed and unsigned.
std::optional<std::pair<double, double>> integerRange(const sql::Column& c) {
    int bits = 0;
    if (c.type == QLatin1String("tinyint"))
        bits = 8;
    else if (c.type == QLatin1String("smallint"))
        bits = 16;
    else if (c.type == QLatin1String("mediumint"))
        bits = 24;
    else if (c.type == QLatin1String("int"))
        bits = 32;
    else if (c.type == QLatin1String("bigint"))
        bits = 64;
    else
        return std::nullopt;
    // The span is 2 to the number of bits: a signed tinyint gives -128 to 127, an unsigned one 0
    // to 255.
    const double span = std::ldexp(1.0, bits);
    if (c.isUnsigned) return std::pair{0.0, span - 1};
    return std::pair{-span / 2, span / 2 - 1};
}

} // namespace

void showFailure(Session& s) {
    s.ui().msgBox(QStringLiteral("Error: ") + s.db().errorText());
}

std::optional<QString> misfit(const sql::Column& column, const FieldValue& value) {
    if (const auto* text = std::get_if<QString>(&value.value)) {
        // A text value meant for a column that is not text is not checked here.
        if (!isText(column.type)) return std::nullopt;
        // Lengths above INT_MAX are clamped so they fit the int that the checks take.
        const int length = static_cast<int>(std::min<qint64>(column.length, INT_MAX));
        if (column.charset == QLatin1String("latin1"))
            return core::textMisfit(value.caption, *text, length);
        // Other character sets store every character; the length still counts, in characters.
        const auto characters = text->toUcs4().size();
        if (length > 0 && characters > length)
            return QStringLiteral("%1: admite hasta %2 caracteres (tiene %3)")
                .arg(value.caption)
                .arg(length)
                .arg(characters);
        return std::nullopt;
    }
    const double number = std::get<double>(value.value);
    if (column.type == QLatin1String("decimal")) {
        if (column.isUnsigned && number < 0)
            return QStringLiteral("%1: no admite valores negativos").arg(value.caption);
        return core::decimalMisfit(value.caption, number, column.digits, column.decimals);
    }
    if (const auto range = integerRange(column)) {
        // Rounded half away from zero before the range test: 127.5 for a signed tinyint becomes
        // 128 and is refused, while 127.4 becomes 127 and fits.
        const double whole = core::roundHalfAway(number, 0);
        if (std::isfinite(number) && whole >= range->first && whole <= range->second)
            return std::nullopt;
        return QStringLiteral("%1: fuera de rango (de %2 a %3)")
            .arg(value.caption)
            .arg(range->first, 0, 'f', 0)
            .arg(range->second, 0, 'f', 0);
    }
    // Any other column type refuses a number only when it is infinite or not a number.
    if (!std::isfinite(number)) return QStringLiteral("%1: no es un número").arg(value.caption);
    return std::nullopt;
}

bool valuesFit(Session& s, const QString& table, const std::vector<FieldValue>& values) {
    for (const FieldValue& v : values) {
        const auto column = s.columns.column(s.db(), table, v.column);
        // With no column, a failed catalogue read is shown as the server's error; otherwise the
        // message says the column does not exist.
        if (!column) {
            if (s.db().errorFlag())
                showFailure(s);
            else
                s.ui().msgBox(
                    QStringLiteral("Error: no existe la columna %1 de %2").arg(v.column, table));
            return false;
        }
        if (const auto why = misfit(*column, v)) {
            s.ui().msgBox(*why);
            return false;
        }
    }
    return true;
}

int columnLength(Session& s, const QString& table, const QString& column, int fallback) {
    const auto c = s.columns.column(s.db(), table, column);
    // An unknown column, or one without a length, gives the fallback; the pending error text is
    // read here and not shown.
    if (!c || c->length <= 0) {
        s.db().errorText(); // the failure is shown when the write is checked
        return fallback;
    }
    return static_cast<int>(std::min<qint64>(c->length, INT_MAX));
}

} // namespace common
