/*
 * Turns values into statement text: escaped and quoted strings, LIKE patterns, date literals,
 * numbers, and names that must pass a word-character check. Sql collects text and a validity flag;
 * a name that fails the check marks it invalid with the first reason, and appending one Sql to
 * another carries that over, so Connection::run refuses the whole statement. trusted() takes text
 * as it is.
 */
#include "common/sql/sql.h"

#include "common/sql/value.h"

namespace sql {

// Backslash-escapes each character the server treats specially inside a quoted string: "it's"
// becomes it\'s.
QString escape(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0:
            out += QLatin1String("\\0");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case 0x1a:
            out += QLatin1String("\\Z");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString quote(QStringView text) {
    return QLatin1Char('\'') + escape(text) + QLatin1Char('\'');
}

QString dateLiteral(QDate d) {
    // An invalid date becomes the zero date, which the session's sql_mode still accepts.
    if (!d.isValid()) return QStringLiteral("'00000000'");
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
}

static bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Only ASCII letters, digits and underscore, at most 64, since names are written unquoted.
bool isIdentifier(QStringView name) {
    if (name.isEmpty() || name.size() > 64) return false;
    for (const QChar c : name)
        if (!isWordChar(c)) return false;
    return true;
}

bool isQualifiedIdentifier(QStringView name) {
    // Only the first dot splits, so "a.b.c" fails: "b.c" holds a dot.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return isIdentifier(name);
    return isIdentifier(name.left(dot)) && isIdentifier(name.mid(dot + 1));
}

void Sql::appendLiteral(const char* literal, std::size_t size) {
    // A literal written with an embedded terminator ends there, as it always has.
    m_text += QString::fromUtf8(literal, qsizetype(qstrnlen(literal, size)));
}

Sql& Sql::operator<<(const Sql& other) {
    m_text += other.m_text;
    // Only the first invalid piece's reason is kept.
    if (!other.m_valid && m_valid) {
        m_valid = false;
        m_reason = other.m_reason;
    }
    return *this;
}

Sql& Sql::operator<<(const Text& v) {
    m_text += quote(v.value);
    return *this;
}

Sql& Sql::operator<<(const Like& v) {
    QString pattern;
    pattern.reserve(v.value.size() + 4);
    // Escapes LIKE wildcards so they match literally: "50%" without prefix becomes %50\%%, which
    // quote() writes as '%50\\%%'.
    for (const QChar c : v.value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    if (!v.prefix) pattern.prepend(QLatin1Char('%'));
    pattern += QLatin1Char('%');
    m_text += quote(pattern);
    return *this;
}

Sql& Sql::operator<<(const Ident& v) {
    if (!isQualifiedIdentifier(v.value)) {
        // The name is not appended and the reason of an earlier failure stays.
        if (m_valid) m_reason = QStringLiteral("Nombre no válido: ") + v.value;
        m_valid = false;
        return *this;
    }
    m_text += v.value;
    return *this;
}

Sql& Sql::operator<<(const Date& v) {
    m_text += dateLiteral(v.value);
    return *this;
}

Sql& Sql::operator<<(const Bool& v) {
    m_text += v.value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

Sql& Sql::operator<<(int v) {
    return *this << static_cast<long long>(v);
}
Sql& Sql::operator<<(unsigned v) {
    return *this << static_cast<unsigned long long>(v);
}
Sql& Sql::operator<<(long v) {
    return *this << static_cast<long long>(v);
}
Sql& Sql::operator<<(unsigned long v) {
    return *this << static_cast<unsigned long long>(v);
}

Sql& Sql::operator<<(long long v) {
    m_text += QString::number(v);
    return *this;
}

Sql& Sql::operator<<(unsigned long long v) {
    m_text += QString::number(v);
    return *this;
}

Sql& Sql::operator<<(double v) {
    m_text += formatNumber(v);
    return *this;
}

// No escaping or name check happens here.
Sql Sql::trusted(const QString& text) {
    Sql s;
    s.m_text = text;
    return s;
}

} // namespace sql
