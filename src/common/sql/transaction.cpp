/*
 * Wraps a unit of work in start transaction and commit on a Connection, and runs it again when a
 * lock conflict makes the server refuse it. m_active tells whether a begun transaction is still
 * open; commit and rollback both clear it first, so each runs at most once and the destructor
 * rolls back only what was never committed.
 */
#include "common/sql/transaction.h"

#include <mysqld_error.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <thread>

namespace sql {

Transaction::Transaction(Connection& db) : m_db(db) {
    m_active = !m_db.run("start transaction").errorFlag();
}

Transaction::~Transaction() {
    rollback();
}

bool Transaction::commit() {
    if (!m_active) return false;
    m_active = false;
    return !m_db.run("commit").errorFlag();
}

void Transaction::rollback() {
    if (!m_active) return;
    m_active = false;
    m_db.rollbackKeepingError();
}

bool isRetryable(unsigned errorNumber) {
    return errorNumber == ER_LOCK_DEADLOCK || errorNumber == ER_LOCK_WAIT_TIMEOUT;
}

bool inTransaction(Connection& db, const std::function<bool()>& work, int attempts) {
    QElapsedTimer since;
    since.start();
    for (int attempt = 1;; ++attempt) {
        Transaction tx(db);
        if (!tx.ok()) return false;
        if (work()) {
            if (tx.commit()) return true;
        }
        // Read before the rollback, so the number is the one the failing statement or commit left.
        const unsigned err = db.lastErrorNumber();
        tx.rollback();
        if (!isRetryable(err)) return false;
        if (attempt >= attempts || since.elapsed() >= kRetryWindowMs) return false;
        // Units that keep meeting on the same rows (on a cluster: two nodes changing one row at
        // once, the later commit refused) are moved apart.
        retryPause(attempt);
    }
}

void retryPause(int attempt) {
    // bounded excludes its upper end: attempt 1 waits 1 to 9 ms, attempt 3 up to 39 ms, and from
    // attempt 6 on up to 319 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(
        QRandomGenerator::global()->bounded(1, 10 << std::clamp(attempt - 1, 0, 5))));
}

} // namespace sql
