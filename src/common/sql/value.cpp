/*
 * Makes Values of one kind each through the static makers and converts them on demand. Boolean
 * keeps its 0 or 1 in m_number, so Boolean and Number share the numeric conversions. Record pairs
 * lowercased names with values for lookup after a result is gone, and formatNumber gives the
 * decimal text toString() uses.
 */
#include "common/sql/value.h"

#include <charconv>
#include <cmath>

namespace sql {

Value Value::boolean(bool b) {
    Value v;
    v.m_kind = Kind::Boolean;
    v.m_number = b ? 1 : 0;
    return v;
}

Value Value::number(double n) {
    Value v;
    v.m_kind = Kind::Number;
    v.m_number = n;
    return v;
}

Value Value::date(QDate d) {
    Value v;
    v.m_kind = Kind::Date;
    v.m_date = d;
    return v;
}

Value Value::text(QString t) {
    Value v;
    v.m_kind = Kind::Text;
    v.m_text = std::move(t);
    return v;
}

bool Value::toBool() const {
    switch (m_kind) {
    case Kind::Boolean:
    case Kind::Number:
        return m_number != 0;
    case Kind::Text: {
        const QString t = m_text.trimmed();
        // Only S, s or 1 after trimming count as true; "N", "si" or an empty text give false.
        return t == QLatin1String("S") || t == QLatin1String("s") || t == QLatin1String("1");
    }
    case Kind::Date:
        return m_date.isValid();
    case Kind::None:
        break;
    }
    return false;
}

double Value::toDouble() const {
    switch (m_kind) {
    case Kind::Boolean:
    case Kind::Number:
        return m_number;
    case Kind::Text:
        return m_text.trimmed().toDouble();
    default:
        return 0;
    }
}

qint64 Value::toInt() const {
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<qint64>(std::llround(toDouble()));
}

QDate Value::toDate() const {
    return m_kind == Kind::Date ? m_date : QDate();
}

QString Value::toString() const {
    switch (m_kind) {
    case Kind::Text:
        return m_text;
    case Kind::Number:
        return formatNumber(m_number);
    case Kind::Boolean:
        return m_number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Date:
        return m_date.isValid() ? m_date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case Kind::None:
        break;
    }
    return QString();
}

bool Value::operator==(const Value& other) const {
    // Kinds must match, so Number 1 never equals Boolean true.
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
    case Kind::Boolean:
    case Kind::Number:
        return m_number == other.m_number;
    case Kind::Date:
        return m_date == other.m_date;
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::None:
        return true;
    }
    return false;
}

Value Record::value(const QString& name) const {
    const QString key = name.toLower();
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == key) return m_values[i];
    return Value();
}

QString formatNumber(double n) {
    if (!std::isfinite(n)) return QStringLiteral("0");
    if (n == 0) return QStringLiteral("0"); // also turns -0 into 0
    char buf[400];
    // Fixed format without a precision gives the shortest digits that read back exactly, e.g. 0.1
    // as "0.1" and 1e20 as "100000000000000000000"; 400 chars holds the longest such form.
    auto res = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    if (res.ec != std::errc()) return QStringLiteral("0");
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

} // namespace sql
