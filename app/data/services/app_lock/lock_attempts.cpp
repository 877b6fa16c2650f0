/*
 * Counts failed unlock attempts per person and keeps the counts in a local table, one row per
 * practice and entity key. recordFailedAttempt only computes the next record, so the caller has to
 * save it. The load, save and clear methods each create the table if needed before touching it, so
 * they work in any order on a new database.
 */
#include "data/services/app_lock/lock_attempts.h"

#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"

#include <algorithm>

namespace halvex {

namespace {

const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS `app_lock_attempt` (`office_id` INTEGER NOT NULL, `entity_key` TEXT NOT NULL, "
    "`failed_count` INTEGER NOT NULL, `cooldown_until` INTEGER, `locked_out` INTEGER NOT NULL, "
    "PRIMARY KEY (`office_id`, `entity_key`))");

}  // namespace

QString userProfileEntityKey(qint64 id) { return u"user_profile_"_qs + QString::number(id); }
QString therapistEntityKey(std::optional<qint64> id) { return u"therapist_"_qs + QString::number(id.value_or(0)); }

LockAttemptInfo recordFailedAttempt(const LockAttemptInfo& before, qint64 nowMs) {
    LockAttemptInfo next;
    next.failedCount = before.failedCount + 1;
    // The first failure leaves the wait unset. The check also keeps the shift count from going
    // negative. The fourth failure gives 2 doublings, so 20000 << 2 = 80000 ms after nowMs; the
    // cap of 7 stops growth at 2560000 ms.
    if (next.failedCount >= 2) {
        const int doublings = std::min(next.failedCount - 2, 7);
        next.cooldownUntilMs = nowMs + (qint64(20000) << doublings);
    }
    // Once set, a lock-out carries over into each later record, whatever the count.
    next.lockedOut = before.lockedOut || next.failedCount >= kLockoutThreshold;
    return next;
}

QCoro::Task<std::map<QString, LockAttemptInfo>> DatabaseLockAttemptStore::load(qint64 officeId) {
    co_return co_await m_core->run([officeId](db::SqliteConnection& c) {
        c.exec(kCreate);
        std::map<QString, LockAttemptInfo> out;
        for (const auto& row : c.query(u"SELECT * FROM `app_lock_attempt` WHERE `office_id` = ?1"_qs, db::sqlArgs(officeId)))
            out[row.text(u"entity_key")] = LockAttemptInfo{.failedCount = int(row.integer(u"failed_count")),
                                                           .cooldownUntilMs = row.optInteger(u"cooldown_until"),
                                                           .lockedOut = row.boolean(u"locked_out")};
        return out;
    });
}

QCoro::Task<void> DatabaseLockAttemptStore::save(qint64 officeId, QString entityKey, LockAttemptInfo info) {
    co_await m_core->run([officeId, entityKey, info](db::SqliteConnection& c) {
        c.exec(kCreate);
        // A record with no failures is still stored when it is locked out, so the lock-out is not
        // lost with the row.
        if (info.failedCount < 1 && !info.lockedOut) {
            c.execute(u"DELETE FROM `app_lock_attempt` WHERE `office_id` = ?1 AND `entity_key` = ?2"_qs,
                      db::sqlArgs(officeId, entityKey));
            return;
        }
        db::SqlParams p = db::sqlArgs(officeId, entityKey, qint64(info.failedCount));
        // A missing wait is stored as NULL, which keeps it distinct from a wait ending at time 0.
        p.push_back(info.cooldownUntilMs ? QVariant(*info.cooldownUntilMs) : QVariant());
        p.push_back(QVariant(qint64(info.lockedOut ? 1 : 0)));
        // The primary key on practice and entity key makes this replace the person's earlier row.
        c.execute(u"INSERT OR REPLACE INTO `app_lock_attempt` (`office_id`, `entity_key`, `failed_count`, "
                  "`cooldown_until`, `locked_out`) VALUES (?1, ?2, ?3, ?4, ?5)"_qs,
                  p);
    });
}

QCoro::Task<void> DatabaseLockAttemptStore::clear(qint64 officeId) {
    co_await m_core->run([officeId](db::SqliteConnection& c) {
        c.exec(kCreate);
        c.execute(u"DELETE FROM `app_lock_attempt` WHERE `office_id` = ?1"_qs, db::sqlArgs(officeId));
    });
}

}  // namespace halvex
