#pragma once

#include "common/core/ui_port.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

namespace core {

// The key of a work-table row in one order: a text or a number (dates key by their day number,
// the empty date first). Numbers sort before texts, texts by character code.
class Key {
public:
    Key() : m_value(QString()) {}
    Key(const QString& text) : m_value(text) { setHead(); }
    Key(QString&& text) : m_value(std::move(text)) { setHead(); }
    Key(const char*) = delete;
    template <typename A, typename B> Key(const QStringBuilder<A, B>& text) : Key(QString(text)) {}
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) Key(T number)
        : m_value(double(number)) {}
    Key(const QDate& date);

    bool isText() const { return m_value.index() == 1; }
    const QString& text() const;
    double number() const;

    static int compare(const Key& a, const Key& b);
    // A text key starts with any shorter text it begins with; a number only with itself.
    bool startsWith(const Key& prefix) const;
    bool operator==(const Key& other) const { return compare(*this, other) == 0; }

private:
    // The first eight characters packed in sort order, so most comparisons never read the text.
    void setHead();

    std::variant<double, QString> m_value;
    quint64 m_head[2] = {0, 0};
};

// A field named by its position or by its name (names are case-insensitive).
class FieldRef {
public:
    FieldRef(int index) : m_index(index) {}
    FieldRef(const QString& name) : m_name(name) {}
    FieldRef(const char*) = delete;

private:
    friend class WorkTable;
    int m_index = -1;
    QString m_name;
};

// A value written into a field; its kind must match the field's type.
class FieldValue {
public:
    FieldValue(const QString& text) : m_value(text) {}
    FieldValue(const char*) = delete;
    template <typename A, typename B>
    FieldValue(const QStringBuilder<A, B>& text) : m_value(QString(text)) {}
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) FieldValue(T number)
        : m_value(double(number)) {}
    FieldValue(bool flag) : m_value(flag) {}
    FieldValue(const QDate& date) : m_value(date) {}

private:
    friend class WorkTable;
    std::variant<QString, double, QDate, bool> m_value;
};

// True when the upper-cased text contains every upper-cased word; no words match every text.
bool containsEveryWord(const QString& text, const QStringList& words);

// An in-memory table for a text screen: a list copied from a query, browsed, searched and
// changed while the screen is open. Rows are numbered from 1 in the order they were added.
//
// Orders: order 0 is the order rows were added in; orders 1, 2, ... are added with a key
// function (ascending or descending, equal keys in row order) and an optional condition, and
// stay sorted as rows are added, changed and deleted. A row outside an order's condition is not
// in that order; a deleted row is in none and navigation never lands on it. Keys and conditions
// are worked out when an order is next used, so they must depend on the row alone (a filter
// captures its words by value; new words mean redefineOrder).
//
// Position: the current row, or the end position after the last row (eof()), whose fields read
// blank. Moving back past the first row stays on it with bof() set.
class WorkTable {
public:
    enum class FieldType { Character, Numeric, Date, Logical };
    struct Field {
        QString name;
        FieldType type = FieldType::Character;
        int width = 0;
        int decimals = 0;

        static Field character(const QString& name, int width);
        static Field numeric(const QString& name, int width, int decimals = 0);
        static Field date(const QString& name);
        static Field logical(const QString& name);
    };

    // One row, read-only. A character field reads without trailing blanks (padded() gives it at
    // its width); numbers are rounded to the field's decimals when written.
    class Record {
    public:
        int recNo() const;
        bool isDeleted() const;
        const QString& text(const FieldRef& field) const;
        QString padded(const FieldRef& field) const;
        double number(const FieldRef& field) const;
        QDate date(const FieldRef& field) const;
        bool logical(const FieldRef& field) const;

    private:
        friend class WorkTable;
        Record(const WorkTable* table, int row) : m_table(table), m_row(row) {}
        const WorkTable* m_table;
        int m_row; // -1: the blank end record
    };

    using KeyFunction = std::function<Key(const Record&)>;
    using Condition = std::function<bool(const Record&)>;
    struct OrderDefinition {
        KeyFunction key;
        bool descending = false;
        Condition condition; // empty: every row
    };
    struct Assignment {
        FieldRef field;
        FieldValue value;
    };
    // Order and position, for a screen that opens another list over the same table.
    struct State {
        int order = 0;
        int row = -1;
        bool bof = true;
        bool eof = true;
        bool found = false;
    };

    explicit WorkTable(std::vector<Field> fields);
    ~WorkTable();
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;

    int fieldCount() const { return int(m_fields.size()); }
    const Field& field(int index) const { return m_fields.at(index); }
    // -1 when there is no field of that name.
    int fieldIndex(const QString& name) const;

    // Orders. addOrder sorts the rows already there and returns the order's number; the current
    // order does not change. redefineOrder rebuilds an order with a new key or condition.
    int addOrder(OrderDefinition definition);
    void redefineOrder(int order, OrderDefinition definition);
    int orderCount() const { return int(m_orders.size()); }
    // Switches order keeping the current row.
    void setOrder(int order);
    int order() const { return m_order; }
    // A key made of fields: one field keys by its value (texts without trailing blanks); several
    // fields key by their joined text, each at its width (numbers so that they sort by value,
    // dates as yyyymmdd, logicals as F or T). upperCase upper-cases the character fields.
    KeyFunction fieldsKey(const QStringList& names, bool upperCase = false) const;

    // Navigation in the current order.
    void goTop();
    void goBottom();
    // Moves n rows (back when negative): forward past the last row to the end position, back
    // past the first row to the first row with bof() set. From the end position, one row back
    // is the last row.
    void skip(int n = 1);
    // Moves at most n rows without leaving the visible rows; returns how many it moved (signed).
    int move(int n);
    // Any row by number, deleted ones included (their fields stay readable); an unknown number
    // goes to the end position. Returns whether the row exists.
    bool goTo(int recNo);
    // After a delete, or a change that takes the current row out of the current order, the row
    // stays current until the next movement; settle() moves to the next visible row, else the
    // previous one, else the end position.
    void settle();
    bool bof() const { return m_bof; }
    bool eof() const { return m_row < 0; }
    // Whether the last seek found its key.
    bool found() const { return m_found; }
    // The current row's number; lastRec() + 1 at the end position.
    int recNo() const { return m_row < 0 ? lastRec() + 1 : m_row + 1; }
    // Rows ever added since the last zap, deleted ones included.
    int lastRec() const { return int(m_deleted.size()); }
    // Visible rows in the current order.
    int count() const;
    // Whether the current row is in the current order (and not deleted).
    bool isVisible() const { return m_row >= 0 && visible(m_order, m_row); }

    // Seeks in the current order (not order 0) the first row whose key starts with the given
    // one. When there is none: with soft the first row whose key comes after it, else (or when
    // there is none either) the end position. Returns whether it was found.
    bool seek(const Key& key, bool soft = false);
    // Whether a key is in an order, without moving.
    bool contains(int order, const Key& key) const;

    State state() const;
    void restore(const State& state);

    // The current row (blank at the end position).
    Record record() const { return Record(this, m_row); }
    const QString& text(const FieldRef& field) const { return record().text(field); }
    QString padded(const FieldRef& field) const { return record().padded(field); }
    double number(const FieldRef& field) const { return record().number(field); }
    QDate date(const FieldRef& field) const { return record().date(field); }
    bool logical(const FieldRef& field) const { return record().logical(field); }

    // Adds a row with the given values (blank elsewhere) and makes it current.
    void append(std::initializer_list<Assignment> values = {});
    void append(const std::vector<Assignment>& values);
    // Changes fields of the current row; false at the end position.
    bool replace(const FieldRef& field, const FieldValue& value);
    bool replace(std::initializer_list<Assignment> values);
    bool replace(const std::vector<Assignment>& values);
    // Deletes the current row (see settle()); false at the end position or when already deleted.
    bool remove();
    // Removes every row; the orders stay defined, empty.
    void zap();
    void reserve(int rows);

private:
    struct Entry {
        Key key;
        int row;
    };
    struct Probe {
        const Key& key;
    };
    struct EntryLess {
        using is_transparent = void;
        bool descending = false;
        bool operator()(const Entry& a, const Entry& b) const;
        bool operator()(const Entry& e, const Probe& p) const;
        bool operator()(const Probe& p, const Entry& e) const;
    };
    using EntrySet = std::pmr::set<Entry, EntryLess>;
    struct OrderData {
        explicit OrderData(OrderDefinition d)
            : definition(std::move(d)), entries(EntryLess{definition.descending}, &pool) {}
        OrderDefinition definition;
        // The order's entries come from its own pool: allocation stays cheap and entries that
        // sort together tend to sit together in memory.
        std::pmr::unsynchronized_pool_resource pool;
        EntrySet entries;
        std::vector<EntrySet::iterator> where; // per row; entries.end() when not in the order
        // Rows from this one on were added after the order was last brought up to date, and
        // dirty rows were changed since; both are put in place when the order is next used, in
        // one sort when there are many.
        int placed = 0;
        std::vector<int> dirty;
    };
    struct Column {
        std::vector<QString> texts;
        std::vector<double> numbers;
        std::vector<QDate> dates;
        std::vector<quint8> flags;
    };

    int resolve(const FieldRef& field) const;
    int resolve(const FieldRef& field, FieldType type) const;
    // The field an assignment writes, after checking the value's kind.
    int check(const Assignment& assignment) const;
    void store(int row, int field, const FieldValue& value);
    template <typename Values> void appendValues(const Values& values);
    template <typename Values> bool replaceValues(const Values& values);
    bool isMember(const OrderData& order, int row) const;
    void build(OrderData& order) const;
    void place(OrderData& order, int row) const;
    bool visible(int order, int row) const;
    OrderData& orderData(int order) const;
    // The order with the rows added since it was last used put in place.
    OrderData& ready(int order) const;
    int firstRow() const;
    int lastRow() const;
    int nextRow(int row) const;
    int prevRow(int row) const;
    EntrySet::iterator positionOf(const OrderData& order, int row) const;

    std::vector<Field> m_fields;
    QHash<QString, int> m_names;
    std::vector<Column> m_columns;
    std::vector<quint8> m_deleted;
    int m_live = 0;
    std::vector<std::unique_ptr<OrderData>> m_orders;
    int m_order = 0;
    int m_row = -1;
    bool m_bof = true;
    bool m_found = false;
};

// Whether key is in the given order of the table (a prefix of a row's key, as seek finds it);
// when it is, the message box "ADVERTENCIA: Código ya existe". The table's order and position
// stay as they were. Order 0 and orders the table lacks find nothing.
bool SEEK(Ui& ui, const WorkTable& table, const Key& key, int order);

} // namespace core
