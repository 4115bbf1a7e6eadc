#pragma once

#include "common/sql/sql.h"
#include "common/sql/value.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace sql {

class Result;

// Server error numbers callers act on.
constexpr unsigned kErrorDuplicateKey = 1062;

// The sql_mode of every session the program opens, whatever the server's default: values that do
// not fit their column (too long, out of range, not a number or a date, a character the column
// cannot hold) and divisions by zero in a write are errors, never silent changes. Empty dates are
// stored as the zero date, so the zero date stays allowed, and grouping follows the server's
// older, looser rule. Every table is InnoDB, so strict transactional tables are strict for all.
inline constexpr char kSessionSqlMode[] =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

// Statements a connection sends while it is opened (the session's settings above). They are not
// counted by Connection::statementCount().
constexpr int kStatementsAtOpen = 1;

// How long the link may take, in seconds: to connect, and for each read of an answer or write of
// a statement. A statement whose answer does not come within the link timeout fails as a lost
// connection. 0: no limit of our own.
struct LinkTimeouts {
    unsigned connect = 10;
    unsigned link = 60;
};

// One column of a result, as the client library reports it.
struct Field {
    QString name;
    QString table;
    int type = 0;            // enum_field_types
    unsigned long width = 0; // declared width in characters
    unsigned long maxWidth = 0;
    unsigned flags = 0;
    unsigned decimals = 0;
    unsigned charset = 0;
};

// A row of a result. It lives no longer than its result.
class Row {
public:
    Row() = default;
    // The typed value by position (0-based here; see Result::value for 1-based access).
    Value at(int pos) const;
    // The typed value by column name, without regard to case; no value when no column matches.
    Value value(const QString& name) const;
    Value operator[](const QString& name) const { return value(name); }
    // A copy that outlives the result.
    Record record() const;
    int size() const;
    bool isNull() const { return m_result == nullptr; } // "no row at all"

private:
    friend class Result;
    const Result* m_result = nullptr;
    char** m_data = nullptr; // nullptr: a row of empty values (past the end)
    QVarLengthArray<unsigned long, 24> m_lengths;
};

// The outcome of one statement: its rows (for a select), its error flag and a cursor.
class Result {
public:
    Result();
    ~Result();
    Result(Result&&) noexcept;
    Result& operator=(Result&&) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool errorFlag() const { return m_error; }
    // The connection's text of this statement's error; reading it clears the flag.
    QString errorText();
    const QString& statement() const { return m_statement; }

    bool hasResultSet() const { return m_res != nullptr; }
    qint64 rowCount() const { return m_rowCount; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    // 1-based, "" out of range.
    QString fieldName(int i) const;
    const std::vector<Field>& fields() const { return m_fields; }
    // 0-based position of a column, -1 when none matches; case is ignored.
    int fieldIndex(const QString& name) const;
    // The width in characters of a column (forms size their fields by it), or the fallback when
    // the column is absent or reports none.
    int fieldWidth(const QString& name, int fallback) const;

    bool end() const { return m_end; }
    qint64 currentRow() const { return m_current; }

    // Moves to row n (1-based) and returns it; a row out of range moves past the end and gives a
    // row of empty values. Without a result set there is no row (Row::isNull()).
    Row row(qint64 n);
    // The current row.
    Row row() const;
    // Moves by n rows: no further than one past the last row, no further back than row 1.
    void skip(qint64 n = 1);

    // Typed value of the current row, by name (case ignored) or 1-based position.
    Value value(const QString& name) const;
    Value value(int position) const;

    // Frees the rows now (the destructor does it otherwise).
    void release();

private:
    friend class Connection;
    friend class Row;
    Value typed(int pos, const char* data, unsigned long length) const;
    void fetchCurrent();

    QString m_statement;
    st_mysql_res* m_res = nullptr;
    std::vector<Field> m_fields;
    std::vector<unsigned char> m_typeClass; // per column: how values are typed
    mutable QHash<QString, int> m_nameIndex;
    qint64 m_rowCount = 0;
    qint64 m_current = 1;
    qint64 m_libNext = 1; // the row the client library will hand out next
    bool m_end = true;
    bool m_error = false;
    QString m_errorText;
    Row m_row;
};

// The one connection to the server.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects over TCP without a default schema, with the link timeouts, and sets the session's
    // sql_mode. On failure the handle stays empty and the error flag is set.
    bool open(const QString& server, const QString& user, const QString& password,
              unsigned port = 3306, LinkTimeouts timeouts = {});
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    const QString& server() const { return m_server; }

    bool selectSchema(const QString& name);
    const QString& schema() const { return m_schema; }

    // Runs one statement. An invalid statement (a name that failed its check) is not sent: it
    // fails like a statement the server refused; nor is one larger than the server takes
    // (CR_NET_PACKET_TOO_LARGE), which would cost the connection.
    //
    // When the link is lost during a statement (it closed, or went silent for the link timeout),
    // the statement fails, and so does every later one, at once, until the connection is opened
    // again. The server session behind a link that went silent is ended from a side connection,
    // so that its open transaction is rolled back and its row locks freed even when the server
    // never learns that the link died.
    Result run(const Sql& statement);

    // The largest statement, in bytes of UTF-8, the server accepts (its max_allowed_packet less
    // the packet's own overhead). Asked of the server once per connection, the first time it is
    // needed; 0 when it could not be asked.
    qint64 maxStatementBytes();

    bool errorFlag() const { return m_error; }
    // "No connection to server" without a handle, else the client library's last error text.
    // Reading it clears the error flag.
    QString errorText();
    // The last error text without clearing the flag.
    QString peekErrorText() const;
    unsigned lastErrorNumber() const;

    // Rolls back the open transaction; the error that led here stays readable.
    void rollbackKeepingError();

    // Rows changed by the last insert, update or delete.
    qint64 affectedRows() const { return m_affected; }
    // The auto-increment key of the last insert that made one (as the server's last_insert_id()).
    quint64 lastInsertId() const { return m_lastInsertId; }

    // Statements sent to the server since the connection was made.
    quint64 statementCount() const { return m_statements; }

    // The server's id of this connection's session; 0 without one, or once its link is lost.
    quint64 threadId() const { return m_threadId; }

    // The client handle, for benchmarks that compare against the bare library.
    st_mysql* handle() const { return m_mysql; }

private:
    void fail(const QString& text, unsigned number);
    // After a failure of the client library in a statement that waited so long: ends the server
    // session left behind by a link that went silent.
    void checkLinkLost(qint64 waitedMs);

    st_mysql* m_mysql = nullptr;
    QString m_server;
    QString m_user;
    QString m_password;
    unsigned m_port = 0;
    LinkTimeouts m_timeouts;
    quint64 m_threadId = 0;
    qint64 m_maxStatementBytes = 0; // 0: not asked yet
    QString m_schema;
    bool m_error = false;
    QString m_localError; // set when the failure came from this layer, not the library
    unsigned m_localErrno = 0;
    qint64 m_affected = 0;
    quint64 m_lastInsertId = 0;
    quint64 m_statements = 0;
    unsigned m_mbMaxLen = 4;
};

} // namespace sql
