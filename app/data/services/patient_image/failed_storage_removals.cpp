/*
 * Keeps the files still to be removed from storage in a local table and tracks how often a removal
 * was retried. A file enters with zero attempts; a later retry reads the practice's entries and
 * then either forgets an entry or counts a failure, which deletes it at the limit. Each method
 * does its SQL in a single job handed to the database core and awaits it.
 */
#include "data/services/patient_image/failed_storage_removals.h"

#include "core/clock.h"
#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"

namespace halvex {

using db::SqliteConnection;

QCoro::Task<void> FailedStorageRemovals::remember(qint64 officeId, QString bucket, QString path) {
    // Microseconds become milliseconds: 1,500,000 is stored as 1500.
    const qint64 now = Clock::nowUtc().micros() / 1000;
    co_await m_core->run([officeId, bucket, path, now](SqliteConnection& c) {
        // A file already listed keeps its row, and with it the attempts counted so far.
        if (!c.query(u"SELECT id FROM storage_removal_retry WHERE office_id = ?1 AND bucket = ?2 AND path = ?3"_qs,
                     db::sqlArgs(officeId, bucket, path))
                 .empty())
            return;
        c.execute(
            u"INSERT INTO storage_removal_retry (office_id, bucket, path, attempts, created_at) "
            u"VALUES (?1, ?2, ?3, 0, ?4)"_qs,
            db::sqlArgs(officeId, bucket, path, now));
    });
}

QCoro::Task<std::vector<FailedStorageRemovals::Entry>> FailedStorageRemovals::forOffice(qint64 officeId) const {
    co_return co_await m_core->run([officeId](SqliteConnection& c) {
        std::vector<Entry> out;
        for (const auto& r : c.query(u"SELECT id, office_id, bucket, path, attempts FROM storage_removal_retry "
                                     u"WHERE office_id = ?1 ORDER BY id"_qs,
                                     db::sqlArgs(officeId)))
            out.push_back({.id = r.integer(u"id"),
                           .officeId = r.integer(u"office_id"),
                           .bucket = r.text(u"bucket"),
                           .path = r.text(u"path"),
                           .attempts = int(r.integer(u"attempts"))});
        return out;
    });
}

QCoro::Task<void> FailedStorageRemovals::forget(qint64 id) {
    co_await m_core->run(
        [id](SqliteConnection& c) { c.execute(u"DELETE FROM storage_removal_retry WHERE id = ?1"_qs, db::sqlArgs(id)); });
}

QCoro::Task<bool> FailedStorageRemovals::countFailure(qint64 id) {
    co_return co_await m_core->run([id](SqliteConnection& c) {
        c.execute(u"UPDATE storage_removal_retry SET attempts = attempts + 1 WHERE id = ?1"_qs, db::sqlArgs(id));
        // Runs after the increment, so an entry at 19 goes to 20 and is deleted at once. An
        // unknown id changes no row and gives false.
        const int dropped = c.execute(u"DELETE FROM storage_removal_retry WHERE id = ?1 AND attempts >= ?2"_qs,
                                      db::sqlArgs(id, kMaxAttempts));
        return dropped > 0;
    });
}

}  // namespace halvex
