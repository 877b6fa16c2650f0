#pragma once

#include "data/services/app_lock/app_lock_service.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

namespace halvex {

namespace db {
class DatabaseCore;
}

// The failed-attempt rules: from the second failure on a wait of 20 s that doubles with each further
// failure up to 2560 s (the ninth failure and later); the tenth failure in a row locks the person out.
inline constexpr int kLockoutThreshold = 10;
LockAttemptInfo recordFailedAttempt(const LockAttemptInfo& before, qint64 nowMs);

// Where the failed attempts of this device live across restarts. Keys are scoped by practice.
class LockAttemptStore {
public:
    virtual ~LockAttemptStore() = default;
    virtual QCoro::Task<std::map<QString, LockAttemptInfo>> load(qint64 officeId) = 0;
    // Writes one person's record; a record with no failures removes it.
    virtual QCoro::Task<void> save(qint64 officeId, QString entityKey, LockAttemptInfo info) = 0;
    // Ends every lock-out and wait of a practice (a password sign-in).
    virtual QCoro::Task<void> clear(qint64 officeId) = 0;
};

// The store in the encrypted local database, in a table of its own (`app_lock_attempt`) that the
// cache wipe at logout leaves alone.
class DatabaseLockAttemptStore : public LockAttemptStore {
public:
    explicit DatabaseLockAttemptStore(std::shared_ptr<db::DatabaseCore> core) : m_core(std::move(core)) {}
    QCoro::Task<std::map<QString, LockAttemptInfo>> load(qint64 officeId) override;
    QCoro::Task<void> save(qint64 officeId, QString entityKey, LockAttemptInfo info) override;
    QCoro::Task<void> clear(qint64 officeId) override;

private:
    std::shared_ptr<db::DatabaseCore> m_core;
};

}  // namespace halvex
