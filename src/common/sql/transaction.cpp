#include "common/sql/transaction.h"

#include <mysqld_error.h>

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
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        Transaction tx(db);
        if (!tx.ok()) return false;
        if (work()) {
            if (tx.commit()) return true;
        }
        const unsigned err = db.lastErrorNumber();
        tx.rollback();
        if (!isRetryable(err)) return false;
    }
    return false;
}

} // namespace sql
