#include "common/sql/connection.h"

#include <errmsg.h>
#include <mysql.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sql {

namespace {

enum TypeClass : unsigned char { Boolean, Number, DateClass, PaddedText, PlainText, Other };

TypeClass classify(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return Boolean;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return Number;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return DateClass;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_DATETIME:
        return PaddedText;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return PlainText;
    default:
        return Other;
    }
}

constexpr unsigned kBinaryCharset = 63;

// Seconds a side connection may wait for the server (see Connection::checkLinkLost).
constexpr unsigned kSideTimeout = 3;

// Statements up to this size are sent without asking the server's limit: every server takes them.
constexpr qsizetype kUncheckedStatementBytes = qsizetype(1) << 20; // 1 MiB

// A client handle for TCP with the link's timeouts. The client library waits for each read once,
// for exactly its read timeout (it does not retry a timed-out read), so a silent link fails after
// the link timeout and not a multiple of it.
MYSQL* newHandle(LinkTimeouts timeouts) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) return nullptr;
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.connect);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &timeouts.link);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.link);
    return m;
}

// Parses the server's "YYYY-MM-DD"; the zero date and anything unreadable give an empty date.
QDate parseDate(const char* s, unsigned long n) {
    if (n < 10) return QDate();
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y <= 0 || m <= 0 || d <= 0) return QDate();
    return QDate(y, m, d);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Row

int Row::size() const {
    return m_result ? m_result->fieldCount() : 0;
}

Value Row::at(int pos) const {
    if (!m_result || pos < 0 || pos >= m_result->fieldCount()) return Value();
    if (!m_data) return m_result->typed(pos, nullptr, 0);
    return m_result->typed(pos, m_data[pos], m_lengths[pos]);
}

Record Row::record() const {
    Record out;
    if (!m_result) return out;
    for (int i = 0; i < m_result->fieldCount(); ++i)
        out.append(m_result->fields()[static_cast<size_t>(i)].name, at(i));
    return out;
}

Value Row::value(const QString& name) const {
    if (!m_result) return Value();
    return at(m_result->fieldIndex(name));
}

// ---------------------------------------------------------------------------------------------
// Result

Result::Result() = default;

Result::~Result() {
    release();
}

Result::Result(Result&& o) noexcept {
    *this = std::move(o);
}

Result& Result::operator=(Result&& o) noexcept {
    if (this == &o) return *this;
    release();
    m_statement = std::move(o.m_statement);
    m_res = o.m_res;
    o.m_res = nullptr;
    m_fields = std::move(o.m_fields);
    m_typeClass = std::move(o.m_typeClass);
    m_nameIndex = std::move(o.m_nameIndex);
    m_rowCount = o.m_rowCount;
    m_current = o.m_current;
    m_libNext = o.m_libNext;
    m_end = o.m_end;
    m_error = o.m_error;
    m_errorText = std::move(o.m_errorText);
    m_row = o.m_row;
    m_row.m_result = m_row.m_result ? this : nullptr;
    return *this;
}

QString Result::errorText() {
    m_error = false;
    return m_errorText;
}

QString Result::fieldName(int i) const {
    if (i < 1 || i > fieldCount()) return QString();
    return m_fields[static_cast<size_t>(i - 1)].name;
}

int Result::fieldIndex(const QString& name) const {
    if (m_nameIndex.isEmpty() && !m_fields.empty()) {
        for (int i = static_cast<int>(m_fields.size()) - 1; i >= 0; --i)
            m_nameIndex.insert(m_fields[static_cast<size_t>(i)].name.toLower(), i);
    }
    return m_nameIndex.value(name.toLower(), -1);
}

int Result::fieldWidth(const QString& name, int fallback) const {
    const int i = fieldIndex(name);
    if (i < 0) return fallback;
    const int width = static_cast<int>(m_fields[static_cast<size_t>(i)].width);
    return width > 0 ? width : fallback;
}

void Result::fetchCurrent() {
    m_row.m_result = this;
    m_row.m_data = nullptr;
    m_row.m_lengths.clear();
    if (!m_res) return;
    if (m_current < 1 || m_current > m_rowCount) {
        m_current = m_rowCount + 1;
        m_end = true;
        return;
    }
    // Seeking walks the stored rows from the first, so step forward without it when we can.
    if (m_libNext != m_current) mysql_data_seek(m_res, static_cast<my_ulonglong>(m_current - 1));
    MYSQL_ROW r = mysql_fetch_row(m_res);
    m_libNext = m_current + 1;
    if (!r) {
        m_current = m_rowCount + 1;
        m_end = true;
        return;
    }
    const unsigned long* lengths = mysql_fetch_lengths(m_res);
    m_row.m_data = r;
    m_row.m_lengths.clear();
    m_row.m_lengths.append(lengths, static_cast<qsizetype>(m_fields.size()));
    m_end = false;
}

Row Result::row(qint64 n) {
    if (!m_res) return Row();
    m_current = n;
    fetchCurrent();
    return m_row;
}

Row Result::row() const {
    if (!m_res) return Row();
    return m_row;
}

void Result::skip(qint64 n) {
    if (!m_res) return;
    qint64 target = m_current + n;
    if (target > m_rowCount + 1) target = m_rowCount + 1;
    if (target < 1) target = 1;
    m_current = target;
    fetchCurrent();
}

Value Result::value(const QString& name) const {
    return m_row.value(name);
}

Value Result::value(int position) const {
    return m_row.at(position - 1);
}

void Result::release() {
    if (m_res) {
        mysql_free_result(m_res);
        m_res = nullptr;
    }
    m_row = Row();
}

Value Result::typed(int pos, const char* data, unsigned long length) const {
    const auto cls = static_cast<TypeClass>(m_typeClass[static_cast<size_t>(pos)]);
    switch (cls) {
    case Boolean:
        return Value::boolean(data && std::strtol(data, nullptr, 10) != 0);
    case Number:
        return Value::number(data ? std::strtod(data, nullptr) : 0.0);
    case DateClass:
        return Value::date(data ? parseDate(data, length) : QDate());
    case PaddedText: {
        if (!data) return Value::text(QString());
        QString t = QString::fromUtf8(data, static_cast<qsizetype>(length));
        const auto width = static_cast<qsizetype>(m_fields[static_cast<size_t>(pos)].width);
        if (t.size() < width) t.append(QString(width - t.size(), QLatin1Char(' ')));
        return Value::text(std::move(t));
    }
    case PlainText:
        return Value::text(data ? QString::fromUtf8(data, static_cast<qsizetype>(length))
                                : QString());
    case Other:
        break;
    }
    if (!data) return Value();
    return Value::text(QString::fromUtf8(data, static_cast<qsizetype>(length)));
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    m_schema.clear();
    m_threadId = 0;
    m_maxStatementBytes = 0;
}

void Connection::fail(const QString& text, unsigned number) {
    m_error = true;
    m_localError = text;
    m_localErrno = number;
}

bool Connection::open(const QString& server, const QString& user, const QString& password,
                      unsigned port, LinkTimeouts timeouts) {
    close();
    m_server = server;
    m_user = user;
    m_password = password;
    m_port = port;
    m_timeouts = timeouts;
    m_localError.clear();
    m_localErrno = 0;
    MYSQL* m = newHandle(timeouts);
    if (!m) {
        fail(QStringLiteral("Out of memory"), CR_OUT_OF_MEMORY);
        return false;
    }
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Part of the login: a session never runs a statement under the server's default mode.
    const QByteArray init = QByteArrayLiteral("set session sql_mode='") + kSessionSqlMode + '\'';
    mysql_options(m, MYSQL_INIT_COMMAND, init.constData());

    const QByteArray host = server.toUtf8();
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    if (!mysql_real_connect(m, host.constData(), u.constData(), p.constData(), nullptr, port,
                            nullptr, 0)) {
        // Keep the library's text; the handle itself is gone.
        const QString text = QString::fromUtf8(mysql_error(m));
        const unsigned number = mysql_errno(m);
        mysql_close(m);
        fail(text, number);
        return false;
    }
    m_mysql = m;
    m_threadId = mysql_thread_id(m_mysql);
    MY_CHARSET_INFO cs;
    mysql_get_character_set_info(m_mysql, &cs);
    m_mbMaxLen = cs.mbmaxlen ? cs.mbmaxlen : 1;
    m_error = false;
    return true;
}

void Connection::checkLinkLost(qint64 waitedMs) {
    const unsigned number = mysql_errno(m_mysql);
    if (number != CR_SERVER_LOST && number != CR_SERVER_GONE_ERROR) return;
    const quint64 thread = m_threadId;
    m_threadId = 0;
    // A link that closed was seen closing by the server too, which then ends the session itself;
    // a link that went silent until the link timeout may never be (a dead route, a router on the
    // way that dropped the connection), and then the server keeps the session, with its open
    // transaction and the rows it locked, for as long as its idle timeout: hours, during which
    // other users' writes to those rows wait and fail. So that session is ended here, from a
    // short-lived side connection with the same account, ignoring any failure (the server may be
    // out of reach too). Here rather than at the next reconnect: now is when other users are
    // blocked, and a session id is only sure to be ours while the server that gave it keeps
    // running; ids start again after a restart and every user shares the account, so a late
    // kill could end someone else's session. A restart closes its links, which fail at once and
    // so never come here. The side connection's own waits are short: the statement has already
    // failed after the full link timeout.
    // (Most of the timeout: a timed-out wait may end a little early of the clock measured here.)
    if (thread == 0 || m_timeouts.link == 0 || waitedMs < qint64(m_timeouts.link) * 900) return;
    const unsigned sideTimeout = std::clamp(m_timeouts.connect, 1U, kSideTimeout);
    MYSQL* side = newHandle({sideTimeout, sideTimeout});
    if (!side) return;
    const QByteArray host = m_server.toUtf8();
    const QByteArray u = m_user.toUtf8();
    const QByteArray p = m_password.toUtf8();
    if (mysql_real_connect(side, host.constData(), u.constData(), p.constData(), nullptr, m_port,
                           nullptr, 0)) {
        const QByteArray kill = QByteArrayLiteral("kill ") + QByteArray::number(thread);
        mysql_real_query(side, kill.constData(), static_cast<unsigned long>(kill.size()));
    }
    mysql_close(side);
}

bool Connection::selectSchema(const QString& name) {
    if (!m_mysql) {
        m_error = true;
        m_schema.clear();
        return false;
    }
    m_localError.clear();
    QElapsedTimer waited;
    waited.start();
    if (mysql_select_db(m_mysql, name.toUtf8().constData()) != 0) {
        m_error = true;
        m_schema.clear();
        checkLinkLost(waited.elapsed());
        return false;
    }
    m_error = false;
    m_schema = name;
    return true;
}

QString Connection::peekErrorText() const {
    if (!m_localError.isEmpty()) return m_localError;
    if (!m_mysql) return QStringLiteral("No connection to server");
    return QString::fromUtf8(mysql_error(m_mysql));
}

QString Connection::errorText() {
    const QString text = peekErrorText();
    m_error = false;
    return text;
}

unsigned Connection::lastErrorNumber() const {
    if (m_localErrno) return m_localErrno;
    return m_mysql ? mysql_errno(m_mysql) : CR_SERVER_LOST;
}

void Connection::rollbackKeepingError() {
    const bool hadError = m_error;
    const QString text = peekErrorText();
    const unsigned number = lastErrorNumber();
    run("rollback");
    if (hadError) fail(text, number);
}

qint64 Connection::maxStatementBytes() {
    if (m_maxStatementBytes > 0 || !m_mysql) return m_maxStatementBytes;
    Result r = run("select @@max_allowed_packet");
    if (r.errorFlag()) return 0;
    // A statement travels as one command: a byte of its own before the text, and the server
    // refuses a command that reaches max_allowed_packet.
    m_maxStatementBytes = r.value(1).toInt() - 2;
    return m_maxStatementBytes;
}

Result Connection::run(const Sql& statement) {
    Result r;
    r.m_statement = statement.str();
    m_affected = 0;
    m_localError.clear();
    m_localErrno = 0;
    auto failed = [&](const QString& text) {
        m_error = true;
        r.m_error = true;
        r.m_errorText = text;
        return std::move(r);
    };
    if (!statement.valid()) {
        m_localError = statement.invalidReason();
        m_localErrno = CR_UNKNOWN_ERROR;
        return failed(m_localError);
    }
    if (!m_mysql) return failed(QStringLiteral("No connection to server"));
    const QByteArray text = statement.str().toUtf8();
    if (text.contains('\0')) {
        m_localError = QStringLiteral("Statement contains a NUL character");
        m_localErrno = CR_UNKNOWN_ERROR;
        return failed(m_localError);
    }
    if (text.size() > kUncheckedStatementBytes) {
        const qint64 max = maxStatementBytes();
        if (max > 0 && text.size() > max) {
            m_localError = QStringLiteral("Statement of %1 bytes is larger than the server "
                                          "accepts (%2 bytes)")
                               .arg(text.size())
                               .arg(max);
            m_localErrno = CR_NET_PACKET_TOO_LARGE;
            return failed(m_localError);
        }
    }
    // The library's own failure: its text, after ending the server session of a lost link.
    QElapsedTimer waited;
    auto libraryFailed = [&] {
        const QString error = QString::fromUtf8(mysql_error(m_mysql));
        checkLinkLost(waited.elapsed());
        return failed(error);
    };
    ++m_statements;
    waited.start();
    if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        return libraryFailed();

    MYSQL_RES* res = mysql_store_result(m_mysql);
    if (!res) {
        if (mysql_field_count(m_mysql) != 0) return libraryFailed();
        // insert, update, delete: no rows
        m_affected = static_cast<qint64>(mysql_affected_rows(m_mysql));
        const my_ulonglong id = mysql_insert_id(m_mysql);
        if (id != 0) m_lastInsertId = id;
        return r;
    }
    r.m_res = res;
    r.m_rowCount = static_cast<qint64>(mysql_num_rows(res));
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    r.m_fields.reserve(n);
    r.m_typeClass.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD& f = fields[i];
        Field fd;
        fd.name = QString::fromUtf8(f.name, static_cast<qsizetype>(f.name_length));
        fd.table = QString::fromUtf8(f.table, static_cast<qsizetype>(f.table_length));
        fd.type = f.type;
        const unsigned div = f.charsetnr == kBinaryCharset ? 1 : m_mbMaxLen;
        fd.width = f.length / div;
        fd.maxWidth = f.max_length;
        fd.flags = f.flags;
        fd.decimals = f.decimals;
        fd.charset = f.charsetnr;
        r.m_fields.push_back(std::move(fd));
        r.m_typeClass.push_back(classify(f));
    }
    r.m_current = 1;
    r.m_end = r.m_rowCount == 0;
    r.fetchCurrent();
    if (r.m_rowCount == 0) r.m_end = true;
    return r;
}

} // namespace sql
