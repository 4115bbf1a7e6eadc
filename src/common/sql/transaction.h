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

// The pause before attempt number `attempt` + 1 of work that lost a race: short and random, so
// that the users who met on the same rows move apart, and growing with each attempt (at most
// 10, 20, 40, 80, 160, then 320 ms).
void retryPause(int attempt);

// Runs work in a transaction and commits it. When a statement or the commit fails with a deadlock
// or a lock wait (on a cluster also a commit another node's conflicting change overtook),
// everything is rolled back and the work runs again after a short random pause: at most attempts
// times, and no new attempt once kRetryWindowMs have passed since the first began. work returns
// false to give up (the transaction is rolled back). The result tells whether it was committed;
// the connection's error text then tells why not.
inline constexpr qint64 kRetryWindowMs = 10000;
bool inTransaction(Connection& db, const std::function<bool()>& work, int attempts = 40);

} // namespace sql
