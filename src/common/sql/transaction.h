#pragma once

#include "common/sql/connection.h"

#include <functional>

namespace sql {

// A unit of work: begun on construction, rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin.
    bool ok() const { return m_active; }
    bool commit();
    void rollback();

private:
    Connection& m_db;
    bool m_active = false;
};

// True for the errors after which the whole unit of work may simply be tried again
// (deadlock, lock wait timeout).
bool isRetryable(unsigned errorNumber);

// Runs work in a transaction and commits it. When a statement fails with a deadlock or a lock
// wait, everything is rolled back and the work runs again, at most attempts times. work returns
// false to give up (the transaction is rolled back). The result tells whether it was committed;
// the connection's error text then tells why not.
bool inTransaction(Connection& db, const std::function<bool()>& work, int attempts = 5);

} // namespace sql
