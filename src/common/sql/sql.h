#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstddef>

namespace sql {

// Escapes text for use between single quotes. The connection always speaks utf8mb4, where no
// byte of a multibyte character is below 0x80, so escaping the ASCII specials (NUL, line feed,
// carriage return, backslash, quotes, Ctrl+Z) is exactly what the client library does for it.
QString escape(QStringView text);

// True for names that may stand as a table, column or schema name taken from data.
bool isIdentifier(QStringView name);
// The same, allowing one "schema.table" qualification.
bool isQualifiedIdentifier(QStringView name);

// Value wrappers: the only way outside values enter a statement.
struct Text {
    QString value;
};
struct Like { // a LIKE pattern; '%' and '_' typed by the user match themselves
    QString value;
    bool prefix; // value%  (else %value%)
};
struct Ident { // a name checked as an identifier
    QString value;
};
struct Date {
    QDate value;
};
struct Bool {
    bool value;
};

inline Text text(QString v) {
    return Text{std::move(v)};
}
inline Like likePrefix(QString v) {
    return Like{std::move(v), true};
}
inline Like likeContains(QString v) {
    return Like{std::move(v), false};
}
inline Ident ident(QString v) {
    return Ident{std::move(v)};
}
inline Date date(QDate v) {
    return Date{v};
}
inline Bool boolean(bool v) {
    return Bool{v};
}

// A statement under construction. Literal pieces are the program's own text (string literals);
// every value goes through one of the wrappers above. A name that fails the identifier check
// makes the statement invalid, and an invalid statement is never sent.
class Sql {
public:
    Sql() = default;
    // Statement text written in the source: only a character array (a string literal) converts,
    // never a pointer to text made at run time, which must go through text(), ident() and the
    // other wrappers.
    template <std::size_t N>
    Sql(const char (&literal)[N]) { // NOLINT(google-explicit-constructor): literals read as SQL
        appendLiteral(literal, N - 1);
    }

    template <std::size_t N> Sql& operator<<(const char (&literal)[N]) {
        appendLiteral(literal, N - 1);
        return *this;
    }
    Sql& operator<<(const Sql& other);
    Sql& operator<<(const Text& v);
    Sql& operator<<(const Like& v);
    Sql& operator<<(const Ident& v);
    Sql& operator<<(const Date& v);
    Sql& operator<<(const Bool& v);
    Sql& operator<<(int v);
    Sql& operator<<(unsigned v);
    Sql& operator<<(long v);
    Sql& operator<<(unsigned long v);
    Sql& operator<<(long long v);
    Sql& operator<<(unsigned long long v);
    Sql& operator<<(double v);
    // A char would read as a number; say text() or write a literal. A pointer to text made at
    // run time lands on the deleted bool overload, so it cannot pass for a literal either.
    Sql& operator<<(char) = delete;
    Sql& operator<<(bool) = delete;

    const QString& str() const { return m_text; }
    bool valid() const { return m_valid; }
    // What made the statement invalid.
    const QString& invalidReason() const { return m_reason; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Trusted text the program built itself from checked pieces (a qualified table name from the
    // data-source map, a statement read from a resource). Never outside input.
    static Sql trusted(const QString& text);

private:
    void appendLiteral(const char* literal, std::size_t size);

    QString m_text;
    bool m_valid = true;
    QString m_reason;
};

// Quoted text literal: 'escaped'.
QString quote(QStringView text);
// 'YYYYMMDD'; the zero date for an empty date.
QString dateLiteral(QDate d);

} // namespace sql
