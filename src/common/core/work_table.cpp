/*
 * An in-memory table of typed fields, stored column by column with a deleted flag per row, plus
 * cursor navigation and any number of sorted orders. Rows are only appended: removal marks a row
 * deleted, and zap empties everything. Each order keeps a sorted set of key/row entries and a
 * per-row iterator into it. Changes do not re-sort at once; they leave rows dirty or pending, and
 * ready brings an order up to date on its next use. The cursor (m_row, m_bof, m_found) walks the
 * current order, or physical row order when the order is 0. A row of -1 means past the end.
 */
#include "common/core/work_table.h"

#include "common/core/decimal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace core {

namespace {

// A static empty string lets text() return a reference, even for a number key or the end record.
const QString& emptyText() {
    static const QString empty;
    return empty;
}

// Misuse such as a bad field, a wrong type or a missing key throws std::invalid_argument. Bad
// order numbers throw std::out_of_range instead.
[[noreturn]] void fault(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

// A number as text that sorts by value among numbers of the same field: "1" and the digits for
// zero and up, "0" and the digits' complement below zero.
QString sortableNumber(double value, int width, int decimals) {
    // The stored value has at most the field's decimals: its digits without the point.
    const Decimal rounded = Decimal::fromDouble(std::abs(value)).rounded(decimals);
    // Every value of a field has the same number of decimals, so the point can go, and padding to
    // the width gives one length for the whole field.
    QString digits = rounded.toString(decimals).remove(u'.').rightJustified(width, u'0');
    // Zero, including a negative value that rounds to zero, sorts among the non-negative numbers.
    if (value >= 0 || rounded.isZero()) return u'1' + digits;
    // Nine's complement makes larger magnitudes sort lower. At width 3, -12 gives "0987" and -5
    // gives "0994", both below zero's "1000".
    for (QChar& c : digits)
        c = QChar(u'0' + (u'9' - c.unicode()));
    return u'0' + digits;
}

} // namespace

// ---- Key ------------------------------------------------------------------------------------

Key::Key(const QDate& date)
    : m_value(date.isValid() ? double(date.toJulianDay())
                             : -std::numeric_limits<double>::infinity()) {}

const QString& Key::text() const {
    return isText() ? std::get<QString>(m_value) : emptyText();
}

double Key::number() const {
    return isText() ? 0 : std::get<double>(m_value);
}

// The first eight UTF-16 units are packed into two 64-bit words of four units each, first unit
// highest, so compare usually decides with integer comparisons. Four 16-bit shifts replace
// whatever a word held before.
void Key::setHead() {
    // Missing characters count as code 0, below any character, so a shorter text still sorts
    // first; equal heads leave the decision to the whole texts.
    const QString& text = std::get<QString>(m_value);
    for (qsizetype i = 0; i < 8; ++i) {
        quint64& part = m_head[i / 4];
        part = (part << 16) | (i < text.size() ? text[i].unicode() : 0u);
    }
}

int Key::compare(const Key& a, const Key& b) {
    // Keys of different kinds order by the variant's alternative, so every key of one kind sorts
    // apart from every key of the other. An invalid date's key, minus infinity, sorts before every
    // other number.
    if (a.m_value.index() != b.m_value.index())
        return a.m_value.index() < b.m_value.index() ? -1 : 1;
    if (a.isText()) {
        // Comparing the heads as unsigned numbers agrees with QString::compare, which compares
        // UTF-16 units, so the shortcut never reverses the order.
        if (a.m_head[0] != b.m_head[0]) return a.m_head[0] < b.m_head[0] ? -1 : 1;
        if (a.m_head[1] != b.m_head[1]) return a.m_head[1] < b.m_head[1] ? -1 : 1;
        const int c = QString::compare(std::get<QString>(a.m_value), std::get<QString>(b.m_value));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = std::get<double>(a.m_value);
    const double y = std::get<double>(b.m_value);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool Key::startsWith(const Key& prefix) const {
    // Only text keys match by prefix. Any other pair must compare equal, which keys of different
    // kinds never do.
    if (isText() && prefix.isText())
        return std::get<QString>(m_value).startsWith(std::get<QString>(prefix.m_value));
    return compare(*this, prefix) == 0;
}

bool containsEveryWord(const QString& text, const QStringList& words) {
    // The test ignores case and looks for substrings. An empty word list always matches.
    const QString upper = text.toUpper();
    return std::all_of(words.begin(), words.end(),
                       [&](const QString& word) { return upper.contains(word.toUpper()); });
}

// ---- orders ---------------------------------------------------------------------------------

bool WorkTable::EntryLess::operator()(const Entry& a, const Entry& b) const {
    int c = Key::compare(a.key, b.key);
    if (descending) c = -c;
    // Ties on key fall back to the row ascending, even in a descending order. Equal keys therefore
    // keep physical order, and each entry is unique in the set.
    return c != 0 ? c < 0 : a.row < b.row;
}

// A sought key falls just before the first entry that starts with it, so lower_bound finds the
// first match, or the first entry after the key when nothing matches.
static int prefixCompare(const Key& entry, const Key& sought, bool descending) {
    // Because text keys that share a prefix are contiguous in either direction, treating them all
    // as equal keeps the probe consistent with the entry order. For entries "AB1", "AB2", "AC", a
    // probe for "AB" lands on "AB1".
    if (entry.startsWith(sought)) return 0;
    const int c = Key::compare(entry, sought);
    return descending ? -c : c;
}

bool WorkTable::EntryLess::operator()(const Entry& e, const Probe& p) const {
    // These two overloads let lower_bound take a Probe in place of an Entry.
    return prefixCompare(e.key, p.key, descending) < 0;
}

bool WorkTable::EntryLess::operator()(const Probe& p, const Entry& e) const {
    return prefixCompare(e.key, p.key, descending) > 0;
}

// ---- Record ---------------------------------------------------------------------------------

int WorkTable::Record::recNo() const {
    // Rows are 0-based internally and record numbers 1-based. The end position reports one past
    // the last physical row.
    return m_row < 0 ? m_table->lastRec() + 1 : m_row + 1;
}

bool WorkTable::Record::isDeleted() const {
    // Deleted rows stay in the columns; this flag alone hides them.
    return m_row >= 0 && m_table->m_deleted[m_row];
}

const QString& WorkTable::Record::text(const FieldRef& field) const {
    // Every read checks the field's type. The end record reads as empty text, 0, an invalid date
    // or false.
    const int f = m_table->resolve(field, FieldType::Character);
    return m_row < 0 ? emptyText() : m_table->m_columns[f].texts[m_row];
}

QString WorkTable::Record::padded(const FieldRef& field) const {
    const int f = m_table->resolve(field, FieldType::Character);
    const QString& value = m_row < 0 ? emptyText() : m_table->m_columns[f].texts[m_row];
    // store drops trailing blanks, and this puts them back up to the field width.
    return value.leftJustified(m_table->m_fields[f].width, u' ');
}

double WorkTable::Record::number(const FieldRef& field) const {
    const int f = m_table->resolve(field, FieldType::Numeric);
    return m_row < 0 ? 0 : m_table->m_columns[f].numbers[m_row];
}

QDate WorkTable::Record::date(const FieldRef& field) const {
    const int f = m_table->resolve(field, FieldType::Date);
    return m_row < 0 ? QDate() : m_table->m_columns[f].dates[m_row];
}

bool WorkTable::Record::logical(const FieldRef& field) const {
    const int f = m_table->resolve(field, FieldType::Logical);
    return m_row >= 0 && m_table->m_columns[f].flags[m_row];
}

// ---- structure ------------------------------------------------------------------------------

WorkTable::Field WorkTable::Field::character(const QString& name, int width) {
    return {name, FieldType::Character, width, 0};
}

WorkTable::Field WorkTable::Field::numeric(const QString& name, int width, int decimals) {
    return {name, FieldType::Numeric, width, decimals};
}

WorkTable::Field WorkTable::Field::date(const QString& name) {
    // Eight is also the length of the yyyyMMdd text that dates take in composite keys.
    return {name, FieldType::Date, 8, 0};
}

WorkTable::Field WorkTable::Field::logical(const QString& name) {
    return {name, FieldType::Logical, 1, 0};
}

WorkTable::WorkTable(std::vector<Field> fields)
    : m_fields(std::move(fields)), m_columns(m_fields.size()) {
    for (int i = 0; i < int(m_fields.size()); ++i) {
        // Names are kept in upper case, so an empty name, or a name repeated in any case, throws.
        const QString name = m_fields[i].name.toUpper();
        if (name.isEmpty() || m_names.contains(name)) fault(u"work table: bad field name " + name);
        m_names.insert(name, i);
    }
}

WorkTable::~WorkTable() = default;

int WorkTable::fieldIndex(const QString& name) const {
    // The name is tried as given and then in upper case, so lookups ignore case. The result is -1
    // when the name is absent.
    auto it = m_names.constFind(name);
    if (it == m_names.cend()) it = m_names.constFind(name.toUpper());
    return it == m_names.cend() ? -1 : *it;
}

int WorkTable::resolve(const FieldRef& field) const {
    const int f =
        field.m_index >= 0 && field.m_name.isEmpty() ? field.m_index : fieldIndex(field.m_name);
    if (f < 0 || f >= fieldCount())
        fault(u"work table: no field " +
              (field.m_name.isEmpty() ? QString::number(field.m_index) : field.m_name));
    return f;
}

int WorkTable::resolve(const FieldRef& field, FieldType type) const {
    const int f = resolve(field);
    if (m_fields[f].type != type)
        fault(u"work table: field " + m_fields[f].name + u" read as another type");
    return f;
}

int WorkTable::check(const Assignment& assignment) const {
    const int f = resolve(assignment.field);
    static constexpr FieldType kinds[] = {FieldType::Character, FieldType::Numeric, FieldType::Date,
                                          FieldType::Logical};
    // The value's variant alternative indexes this array, so FieldValue's alternatives must stay
    // in the order text, number, date, flag.
    if (kinds[assignment.value.m_value.index()] != m_fields[f].type)
        fault(u"work table: value of another type for field " + m_fields[f].name);
    return f;
}

void WorkTable::store(int row, int f, const FieldValue& value) {
    const Field& def = m_fields[f];
    Column& column = m_columns[f];
    switch (def.type) {
    case FieldType::Character: {
        // Texts are cut to the width and lose trailing blanks: at width 5, "AB   CD" becomes "AB".
        QString text = std::get<QString>(value.m_value).left(def.width);
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        column.texts[row] = std::move(text);
        break;
    }
    case FieldType::Numeric:
        // Numbers are rounded to the field's decimals when stored, so keys and sortableNumber see
        // the stored value.
        column.numbers[row] = roundHalfAway(std::get<double>(value.m_value), def.decimals);
        break;
    case FieldType::Date:
        column.dates[row] = std::get<QDate>(value.m_value);
        break;
    case FieldType::Logical:
        column.flags[row] = std::get<bool>(value.m_value);
        break;
    }
}

// ---- order maintenance ----------------------------------------------------------------------

WorkTable::OrderData& WorkTable::orderData(int order) const {
    // Orders are numbered from 1. The method is const but hands out a mutable order through the
    // owning pointer, which lets const readers such as count() bring an order up to date.
    if (order < 1 || order > orderCount())
        throw std::out_of_range("work table: no order " + std::to_string(order));
    return *m_orders[order - 1];
}

bool WorkTable::isMember(const OrderData& order, int row) const {
    if (m_deleted[row]) return false;
    // Deleted rows never belong. With no condition, every live row does.
    return !order.definition.condition || order.definition.condition(Record(this, row));
}

void WorkTable::build(OrderData& order) const {
    order.entries.clear();
    // where gets one slot per physical row, and end() marks a non-member.
    order.where.assign(m_deleted.size(), order.entries.end());
    std::vector<Entry> sorted;
    sorted.reserve(m_live);
    for (int row = 0; row < int(m_deleted.size()); ++row) {
        if (isMember(order, row)) sorted.push_back({order.definition.key(Record(this, row)), row});
    }
    // Sorting once and inserting in order with an end hint is cheaper than inserting each row
    // unsorted.
    std::sort(sorted.begin(), sorted.end(), order.entries.key_comp());
    for (Entry& entry : sorted) {
        const int row = entry.row;
        order.where[row] = order.entries.emplace_hint(order.entries.end(), std::move(entry));
    }
    order.placed = lastRec();
    order.dirty.clear();
}

WorkTable::OrderData& WorkTable::ready(int order) const {
    OrderData& data = orderData(order);
    // placed is how many physical rows the order has examined. Rows appended since are pending,
    // and rows taken out by place are dirty.
    const int pending = lastRec() - data.placed;
    if (pending == 0 && data.dirty.empty()) return data;
    // A reload, or a change to most rows, sorts once like a new order; a few rows go in one by
    // one.
    if (pending + int(data.dirty.size()) > data.placed / 4) {
        build(data);
        return data;
    }
    auto insert = [&](int row) {
        // A row already in the set, or no longer a member, is skipped, so a row that is both dirty
        // and pending, or dirty twice, goes in once.
        if (data.where[row] == data.entries.end() && isMember(data, row))
            data.where[row] =
                data.entries.insert({data.definition.key(Record(this, row)), row}).first;
    };
    for (int row : data.dirty)
        insert(row);
    data.dirty.clear();
    for (int row = data.placed; row < lastRec(); ++row)
        insert(row);
    data.placed = lastRec();
    return data;
}

// Takes a changed or deleted row out of an order when its key or its membership changed.
void WorkTable::place(OrderData& order, int row) const {
    // Rows at or beyond placed are not in the set yet, and ready examines them anyway.
    if (row >= order.placed) return; // still pending
    auto& at = order.where[row];
    const bool member = isMember(order, row);
    if (at != order.entries.end()) {
        // When the key and membership are unchanged the entry stays, so a change to a field
        // outside the key costs one key computation per order.
        if (member && at->key == order.definition.key(Record(this, row))) return;
        order.entries.erase(at);
        at = order.entries.end();
    }
    // A row that is still a member goes back in lazily through ready.
    if (member) order.dirty.push_back(row);
}

// The order is built against the current rows and its number is returned; it does not become the
// current order.
int WorkTable::addOrder(OrderDefinition definition) {
    if (!definition.key) fault(QStringLiteral("work table: an order needs a key"));
    auto order = std::make_unique<OrderData>(std::move(definition));
    build(*order);
    m_orders.push_back(std::move(order));
    return orderCount();
}

void WorkTable::redefineOrder(int order, OrderDefinition definition) {
    if (!definition.key) fault(QStringLiteral("work table: an order needs a key"));
    orderData(order); // checks the number
    m_orders[order - 1] = std::make_unique<OrderData>(std::move(definition));
    build(*m_orders[order - 1]);
}

// 0 selects physical order. The cursor row is kept, not repositioned.
void WorkTable::setOrder(int order) {
    if (order != 0) orderData(order);
    m_order = order;
}

WorkTable::KeyFunction WorkTable::fieldsKey(const QStringList& names, bool upperCase) const {
    std::vector<int> fields;
    for (const QString& name : names)
        fields.push_back(resolve(name));
    if (fields.empty()) fault(QStringLiteral("work table: a key needs a field"));
    // A single field keys on its own value: a number key for numeric, date and logical fields
    // (logical as 1 or 0), and a text key for text.
    if (fields.size() == 1) {
        const int f = fields.front();
        switch (m_fields[f].type) {
        case FieldType::Character:
            if (upperCase) return [f](const Record& r) { return Key(r.text(f).toUpper()); };
            return [f](const Record& r) { return Key(r.text(f)); };
        case FieldType::Numeric:
            return [f](const Record& r) { return Key(r.number(f)); };
        case FieldType::Date:
            return [f](const Record& r) { return Key(r.date(f)); };
        case FieldType::Logical:
            return [f](const Record& r) { return Key(r.logical(f) ? 1 : 0); };
        }
    }
    // Several fields join into one text key. With CODE (text, width 4) holding "AB" and AMOUNT
    // (numeric 3,0) holding 7, the key is "AB  1007". The sum is only a reserve size.
    int width = 0;
    for (int f : fields)
        width += m_fields[f].type == FieldType::Date ? 8 : m_fields[f].width + 1;
    // The function captures this and the resolved field indexes, so it must not outlive the table
    // or be used on another.
    return [this, fields, upperCase, width](const Record& r) {
        QString key;
        key.reserve(width);
        for (int f : fields) {
            const Field& def = m_fields[f];
            switch (def.type) {
            case FieldType::Character: {
                const QString& text = r.text(f);
                key += text;
                // store keeps texts within the width, so this only ever pads.
                key.resize(key.size() + def.width - text.size(), u' ');
                break;
            }
            case FieldType::Numeric:
                key += sortableNumber(r.number(f), def.width, def.decimals);
                break;
            case FieldType::Date: {
                const QDate d = r.date(f);
                key += d.isValid() ? d.toString(u"yyyyMMdd") : QString(8, u' ');
                break;
            }
            case FieldType::Logical:
                key += r.logical(f) ? u'T' : u'F';
                break;
            }
        }
        // Digits, blanks, T and F are the same in upper case.
        return upperCase ? Key(std::move(key).toUpper()) : Key(std::move(key));
    };
}

// ---- navigation -----------------------------------------------------------------------------

bool WorkTable::visible(int order, int row) const {
    // In physical order every live row is visible. In an order, a row is visible only when it has
    // an entry after ready.
    if (m_deleted[row]) return false;
    if (order == 0) return true;
    const OrderData& data = ready(order);
    return data.where[row] != data.entries.end();
}

int WorkTable::count() const {
    // A conditional order counts only its members.
    return m_order == 0 ? m_live : int(ready(m_order).entries.size());
}

// Where a row is, or would be, in an order: its own entry, or the first entry after it.
WorkTable::EntrySet::iterator WorkTable::positionOf(const OrderData& order, int row) const {
    // A row outside the order has its key computed now, so stepping from a deleted or filtered-out
    // row continues from where it would sort.
    if (order.where[row] != order.entries.end()) return order.where[row];
    return order.entries.lower_bound(Entry{order.definition.key(Record(this, row)), row});
}

int WorkTable::firstRow() const {
    if (m_order != 0) {
        const OrderData& data = ready(m_order);
        return data.entries.empty() ? -1 : data.entries.begin()->row;
    }
    for (int row = 0; row < lastRec(); ++row)
        if (!m_deleted[row]) return row;
    return -1;
}

int WorkTable::lastRow() const {
    if (m_order != 0) {
        const OrderData& data = ready(m_order);
        return data.entries.empty() ? -1 : data.entries.rbegin()->row;
    }
    for (int row = lastRec() - 1; row >= 0; --row)
        if (!m_deleted[row]) return row;
    return -1;
}

int WorkTable::nextRow(int row) const {
    if (m_order != 0) {
        const OrderData& data = ready(m_order);
        auto it = positionOf(data, row);
        // For a row in the order, step past its entry. Otherwise the position found is already the
        // next row.
        if (it != data.entries.end() && it->row == row) ++it;
        return it == data.entries.end() ? -1 : it->row;
    }
    for (int next = row + 1; next < lastRec(); ++next)
        if (!m_deleted[next]) return next;
    return -1;
}

int WorkTable::prevRow(int row) const {
    if (m_order != 0) {
        const OrderData& data = ready(m_order);
        auto it = positionOf(data, row);
        // Both cases take the entry before the position, because for a row outside the order
        // positionOf already points after it.
        if (it == data.entries.begin()) return -1;
        return std::prev(it)->row;
    }
    for (int prev = row - 1; prev >= 0; --prev)
        if (!m_deleted[prev]) return prev;
    return -1;
}

void WorkTable::goTop() {
    m_row = firstRow();
    // bof is set only when there is no row at all.
    m_bof = m_row < 0;
}

void WorkTable::goBottom() {
    m_row = lastRow();
    m_bof = m_row < 0;
}

void WorkTable::skip(int n) {
    if (n == 0) return;
    m_bof = false;
    // Forward steps stop at the end (-1). Backward steps from the end start at the last row.
    for (int i = 0; i < n && m_row >= 0; ++i)
        m_row = nextRow(m_row);
    for (int i = 0; i > n; --i) {
        const int prev = m_row < 0 ? lastRow() : prevRow(m_row);
        if (prev < 0) {
            m_bof = true;
            // Stepping back past the first row sets bof and leaves the cursor on the first row.
            // This happens even when the current row has dropped out of the order.
            if (m_row < 0 || !isVisible()) m_row = firstRow();
            return;
        }
        m_row = prev;
    }
}

// Unlike skip, move stops on the first or last row instead of going past it, and returns the steps
// taken, negative backward. On a five-row table at the fourth row, move(3) returns 1.
int WorkTable::move(int n) {
    int moved = 0;
    while (moved < n && m_row >= 0) {
        const int next = nextRow(m_row);
        if (next < 0) break;
        m_row = next;
        ++moved;
    }
    while (moved > n) {
        const int prev = m_row < 0 ? lastRow() : prevRow(m_row);
        if (prev < 0) break;
        m_row = prev;
        --moved;
    }
    if (moved != 0) m_bof = false;
    return moved;
}

bool WorkTable::goTo(int recNo) {
    m_bof = false;
    // A record number is reached even when it is deleted or outside the current order; settle
    // moves off such a row.
    if (recNo < 1 || recNo > lastRec()) {
        m_row = -1;
        return false;
    }
    m_row = recNo - 1;
    return true;
}

void WorkTable::settle() {
    if (m_row < 0 || isVisible()) return;
    // The next row in the current order is preferred, then the previous. With neither, the cursor
    // goes to the end with bof set.
    int row = nextRow(m_row);
    if (row < 0) row = prevRow(m_row);
    m_row = row;
    m_bof = row < 0;
}

bool WorkTable::seek(const Key& key, bool soft) {
    if (m_order == 0) fault(QStringLiteral("work table: seek needs an order"));
    const OrderData& data = ready(m_order);
    // For text keys the search finds the first entry that starts with the key.
    const auto it = data.entries.lower_bound(Probe{key});
    m_found = it != data.entries.end() && it->key.startsWith(key);
    // A soft miss lands on the entry after where the key would sort; a hard miss goes to the end.
    m_row = (m_found || (soft && it != data.entries.end())) ? it->row : -1;
    m_bof = false;
    return m_found;
}

bool WorkTable::contains(int order, const Key& key) const {
    // The same search, without moving the cursor.
    const OrderData& data = ready(order);
    const auto it = data.entries.lower_bound(Probe{key});
    return it != data.entries.end() && it->key.startsWith(key);
}

WorkTable::State WorkTable::state() const {
    return {m_order, m_row, m_bof, eof(), m_found};
}

void WorkTable::restore(const State& state) {
    // After the table has changed, an order number beyond the count falls back to physical order,
    // and a row beyond the rows becomes the end with bof cleared.
    m_order = state.order <= orderCount() ? state.order : 0;
    m_found = state.found;
    if (state.row >= 0 && state.row < lastRec()) {
        m_row = state.row;
        m_bof = state.bof;
    } else {
        m_row = -1;
        m_bof = state.row >= 0 ? false : state.bof;
    }
}

// ---- changes --------------------------------------------------------------------------------

template <typename Values> void WorkTable::appendValues(const Values& values) {
    std::vector<int> fields;
    fields.reserve(values.size());
    // All assignments are checked before the row grows, so a bad field or type throws with the
    // table unchanged.
    for (const Assignment& assignment : values)
        fields.push_back(check(assignment));
    const int row = lastRec();
    // Fields left unassigned get empty text, 0, an invalid date or false.
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        Column& column = m_columns[f];
        switch (m_fields[f].type) {
        case FieldType::Character:
            column.texts.emplace_back();
            break;
        case FieldType::Numeric:
            column.numbers.push_back(0);
            break;
        case FieldType::Date:
            column.dates.emplace_back();
            break;
        case FieldType::Logical:
            column.flags.push_back(0);
            break;
        }
    }
    m_deleted.push_back(0);
    ++m_live;
    auto field = fields.begin();
    for (const Assignment& assignment : values)
        store(row, *field++, assignment.value);
    // The new row has no entry yet. It lies at or beyond placed, so ready picks it up.
    for (auto& order : m_orders)
        order->where.push_back(order->entries.end());
    m_row = row;
    m_bof = false;
}

void WorkTable::append(std::initializer_list<Assignment> values) {
    appendValues(values);
}

void WorkTable::append(const std::vector<Assignment>& values) {
    appendValues(values);
}

template <typename Values> bool WorkTable::replaceValues(const Values& values) {
    // At the end there is no row to change, so nothing is stored.
    if (m_row < 0) return false;
    std::vector<int> fields;
    fields.reserve(values.size());
    for (const Assignment& assignment : values)
        fields.push_back(check(assignment));
    auto field = fields.begin();
    for (const Assignment& assignment : values)
        store(m_row, *field++, assignment.value);
    for (auto& order : m_orders)
        place(*order, m_row);
    return true;
}

bool WorkTable::replace(const FieldRef& field, const FieldValue& value) {
    return replaceValues(std::initializer_list<Assignment>{{field, value}});
}

bool WorkTable::replace(std::initializer_list<Assignment> values) {
    return replaceValues(values);
}

bool WorkTable::replace(const std::vector<Assignment>& values) {
    return replaceValues(values);
}

bool WorkTable::remove() {
    // An already deleted row, or the end, gives false. The row keeps its data and its record
    // number.
    if (m_row < 0 || m_deleted[m_row]) return false;
    m_deleted[m_row] = 1;
    --m_live;
    for (auto& order : m_orders)
        place(*order, m_row);
    return true;
}

void WorkTable::zap() {
    for (Column& column : m_columns) {
        column.texts.clear();
        column.numbers.clear();
        column.dates.clear();
        column.flags.clear();
    }
    m_deleted.clear();
    m_live = 0;
    // Fresh orders: their pools go back at once and the reload gets compact memory.
    for (auto& order : m_orders)
        order = std::make_unique<OrderData>(std::move(order->definition));
    // Order definitions survive. The cursor goes to the end with bof set.
    m_row = -1;
    m_bof = true;
    m_found = false;
}

void WorkTable::reserve(int rows) {
    // Only the column vectors and where get capacity; the entry sets get none.
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        Column& column = m_columns[f];
        switch (m_fields[f].type) {
        case FieldType::Character:
            column.texts.reserve(rows);
            break;
        case FieldType::Numeric:
            column.numbers.reserve(rows);
            break;
        case FieldType::Date:
            column.dates.reserve(rows);
            break;
        case FieldType::Logical:
            column.flags.reserve(rows);
            break;
        }
    }
    m_deleted.reserve(rows);
    for (auto& order : m_orders)
        order->where.reserve(rows);
}

bool SEEK(Ui& ui, const WorkTable& table, const Key& key, int order) {
    // An empty key is a prefix of every key: it names no code.
    if (order < 1 || order > table.orderCount() || (key.isText() && key.text().isEmpty()))
        return false;
    if (!table.contains(order, key)) return false;
    ui.msgBox(QStringLiteral("ADVERTENCIA: Código ya existe"));
    return true;
}

} // namespace core
