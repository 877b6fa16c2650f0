#pragma once

#include "core/stream.h"

#include <QSet>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace halvex {

namespace db {
class AppDatabase;
}

// Which entries of the invoice lists the user has seen, per bucket.
struct InvoiceSeenStateSnapshot {
    QSet<qint64> abrechenbarCompleted;
    QSet<qint64> abrechenbarStale;
    QSet<qint64> openInvoices;
    QSet<qint64> paidInvoices;
    friend bool operator==(const InvoiceSeenStateSnapshot&, const InvoiceSeenStateSnapshot&) = default;
};

// The seen state of the invoice lists in the local table `invoice_seen_state` (created here, beside
// the cached tables), kept in memory and announced as a snapshot on every change. Database errors reach
// the caller; a failed start stays the answer of every later call. A service destroyed while one of its
// calls waits for the database ends that call (it throws) without touching the service.
class InvoiceSeenStateService {
public:
    static constexpr const char* kCreateTable =
        "CREATE TABLE IF NOT EXISTS invoice_seen_state (bucket_key TEXT NOT NULL PRIMARY KEY, "
        "seen_ids_json TEXT NOT NULL, updated_at INTEGER)";

    explicit InvoiceSeenStateService(db::AppDatabase& database);

    // The current snapshot once the stored state is read, then every later one.
    Stream<InvoiceSeenStateSnapshot> observeSnapshot();

    QCoro::Task<void> markAbrechenbarSeen(QSet<qint64> completedIds, QSet<qint64> staleIds);
    QCoro::Task<void> markOpenInvoicesSeen(QSet<qint64> invoiceIds);
    QCoro::Task<void> markPaidInvoicesSeen(QSet<qint64> invoiceIds);
    // Deletes every row and announces the empty snapshot (at sign-out).
    QCoro::Task<void> clearAll();

    // The ids of a stored JSON array: numbers truncated, other elements parsed as decimal text,
    // unreadable ones dropped; anything but a non-empty array text gives none.
    static QSet<qint64> decodeIds(const QString& json);

private:
    enum class Init { NotStarted, Running, Ready, Failed };

    QCoro::Task<void> ensureInitialised();
    // The stored state; touches nothing of the service after its read.
    QCoro::Task<InvoiceSeenStateSnapshot> readStored();
    QCoro::Task<void> markBucket(QSet<qint64> InvoiceSeenStateSnapshot::*bucket, const char* key, QSet<qint64> ids);

    db::AppDatabase& m_database;
    Stream<InvoiceSeenStateSnapshot> m_snapshots = Stream<InvoiceSeenStateSnapshot>::replaying();
    InvoiceSeenStateSnapshot m_current;
    Init m_init = Init::NotStarted;
    std::exception_ptr m_initError;
    Stream<bool> m_initDone = Stream<bool>::replaying();
    // Expires with the service: a coroutine resumed after it ends instead of using it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
