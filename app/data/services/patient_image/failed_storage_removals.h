#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace halvex {

namespace db {
class DatabaseCore;
}

// Storage files whose removal failed, kept in the local database (table "storage_removal_retry") until
// a later removal succeeds. Each entry belongs to the practice whose file it is: only a session of that
// practice may remove it, and a sign-out keeps it for the practice's next session.
class FailedStorageRemovals {
public:
    struct Entry {
        qint64 id = 0;
        qint64 officeId = 0;
        QString bucket;
        QString path;
        int attempts = 0;
        bool operator==(const Entry&) const = default;
    };
    // After this many failed retries an entry is given up (logged).
    static constexpr int kMaxAttempts = 20;

    explicit FailedStorageRemovals(std::shared_ptr<db::DatabaseCore> core) : m_core(std::move(core)) {}

    // Remembers one file of the practice; a path already remembered for it is kept once.
    QCoro::Task<void> remember(qint64 officeId, QString bucket, QString path);
    // The practice's remembered files, oldest first.
    QCoro::Task<std::vector<Entry>> forOffice(qint64 officeId) const;
    QCoro::Task<void> forget(qint64 id);
    // Counts one more failed attempt; drops the entry once it reached kMaxAttempts (true then).
    QCoro::Task<bool> countFailure(qint64 id);

private:
    std::shared_ptr<db::DatabaseCore> m_core;
};

}  // namespace halvex
