#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace sql {

// A value read from a result row, typed by the column's server type:
// TINYINT -> boolean; integer and decimal kinds -> number; DATE -> date; CHAR, VARCHAR and
// DATETIME -> text padded to the column width; TEXT/BLOB -> text; anything else -> the server's
// text. A NULL gives the empty value of the kind (false, 0, empty date, empty text) or, for the
// other types, no value at all.
class Value {
public:
    enum class Kind { None, Boolean, Number, Date, Text };

    Value() = default;
    static Value boolean(bool b);
    static Value number(double n);
    static Value date(QDate d);
    static Value text(QString t);

    Kind kind() const { return m_kind; }
    bool isNone() const { return m_kind == Kind::None; }

    bool toBool() const;
    double toDouble() const;
    qint64 toInt() const;
    QDate toDate() const;
    // Text as stored (padding kept); numbers in plain decimal; dates as dd/mm/yyyy.
    QString toString() const;
    QString trimmed() const { return toString().trimmed(); }

    bool operator==(const Value& other) const;

private:
    Kind m_kind = Kind::None;
    double m_number = 0;
    QDate m_date;
    QString m_text;
};

// A copy of one result row that outlives its result: values by column name (case ignored).
class Record {
public:
    void append(const QString& name, Value v) {
        m_names.push_back(name.toLower());
        m_values.push_back(std::move(v));
    }
    Value value(const QString& name) const;
    Value operator[](const QString& name) const { return value(name); }
    bool isEmpty() const { return m_values.empty(); }
    int size() const { return static_cast<int>(m_values.size()); }
    void clear() {
        m_names.clear();
        m_values.clear();
    }

private:
    std::vector<QString> m_names;
    std::vector<Value> m_values;
};

// Plain decimal with "." and no exponent, the shortest that reads back as the same number.
QString formatNumber(double n);

// The value, or the default when the column was NULL or absent.
inline Value IFNULL(const Value& value, const Value& fallback) {
    return value.isNone() ? fallback : value;
}

} // namespace sql
