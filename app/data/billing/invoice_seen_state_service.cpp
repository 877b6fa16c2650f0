/*
 * Remembers which invoice-related ids have been seen, in four buckets that live both in the table
 * invoice_seen_state and in m_current. The first use loads the table once, and the marking and
 * clearing methods wait for that load. They then write to the database first, and only after that
 * change m_current and publish it through m_snapshots, so a failed write leaves memory and
 * observers as they were. Since the service may be destroyed during a wait, the coroutines hold a
 * weak reference to m_alive and test it before touching members again.
 */
#include "data/billing/invoice_seen_state_service.h"

#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/entities/db/base_entity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace halvex {

namespace {

// These strings are the stored bucket_key values. After a change to one, rows saved under the old
// key are no longer found and that bucket reads as empty.
constexpr const char* kCompleted = "abrechenbar_completed";
constexpr const char* kStale = "abrechenbar_stale";
constexpr const char* kOpen = "waiting_for_payment_open_invoices";
constexpr const char* kPaid = "completed_paid_invoices";

// QSet has no fixed iteration order. Sorting makes equal sets give equal text, for example {9, 2}
// becomes [2,9].
std::vector<qint64> sortedIds(const QSet<qint64>& ids) {
    std::vector<qint64> v(ids.begin(), ids.end());
    std::sort(v.begin(), v.end());
    return v;
}

db::SqlRow bucketRow(const char* key, const QSet<qint64>& ids, qint64 nowMs) {
    Json array = Json::array();
    for (qint64 id : sortedIds(ids)) array.push_back(id);
    db::SqlRow row;
    row.set(u"bucket_key"_qs, QString::fromLatin1(key));
    row.set(u"seen_ids_json"_qs, QString::fromStdString(array.dump()));
    row.set(u"updated_at"_qs, nowMs);
    return row;
}

qint64 nowMillis() { return Clock::nowUtc().millisFloor(); }

// Throws when the service has gone while its coroutine waited; touches nothing of the service.
void checkAlive(const std::weak_ptr<bool>& alive) {
    if (alive.expired()) throw std::runtime_error("invoice seen state closed");
}

}  // namespace

InvoiceSeenStateService::InvoiceSeenStateService(db::AppDatabase& database) : m_database(database) {}

// Tolerant by design of its steps: with exceptions turned off, unparsable text gives a value that
// is not an array and so an empty set. Unusable entries are skipped one by one, while a numeric
// string such as "7" is accepted.
QSet<qint64> InvoiceSeenStateService::decodeIds(const QString& json) {
    QSet<qint64> ids;
    if (json.isEmpty()) return ids;
    const Json parsed = Json::parse(json.toStdString(), nullptr, false);
    if (!parsed.is_array()) return ids;
    for (const Json& e : parsed) {
        if (e.is_number_integer()) {
            ids.insert(e.get<qint64>());
        } else if (e.is_number_float()) {
            // Fractions are cut towards zero, 3.9 to 3. The bound lies just under the qint64
            // maximum of about 9.22e18, because converting a double beyond the range is undefined.
            const double d = std::trunc(e.get<double>());
            if (std::isfinite(d) && std::abs(d) < 9.2e18) ids.insert(qint64(d));
        } else {
            bool ok = false;
            const qint64 n =
                (e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump()))
                    .toLongLong(&ok);
            if (ok) ids.insert(n);
        }
    }
    return ids;
}

Stream<InvoiceSeenStateSnapshot> InvoiceSeenStateService::observeSnapshot() {
    // The service is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, whereas the closure is gone at the end of this statement. Errors are swallowed
    // because nobody awaits this task; a failed load still reaches callers of the marking methods.
    [](InvoiceSeenStateService* self) -> QCoro::Task<void> {
        try {
            co_await self->ensureInitialised();
        } catch (...) {
        }
    }(this);
    return m_snapshots;
}

// Started by observeSnapshot without being awaited: the service may go while the stored state is read.
QCoro::Task<void> InvoiceSeenStateService::ensureInitialised() {
    const std::weak_ptr<bool> alive = m_alive;
    if (m_init == Init::NotStarted) {
        // Set before the first wait, so that a second caller arriving meanwhile waits for this
        // load instead of starting its own.
        m_init = Init::Running;
        std::exception_ptr error;
        InvoiceSeenStateSnapshot stored;
        try {
            stored = co_await readStored();
        } catch (...) {
            // Kept instead of thrown at once, so that the state can move to Failed and the waiting
            // callers are released too.
            error = std::current_exception();
        }
        checkAlive(alive);
        if (!error) m_current = std::move(stored);
        m_initError = error;
        m_init = error ? Init::Failed : Init::Ready;
        if (!error) m_snapshots.add(m_current);
        // Comes last: callers resumed by it read m_init and m_current, which must be final by
        // then.
        m_initDone.add(true);
    } else if (m_init == Init::Running) {
        co_await m_initDone.first();
        checkAlive(alive);
    }
    // Failed is kept, so later calls rethrow the same error without reading again.
    if (m_init == Init::Failed) std::rethrow_exception(m_initError);
}

QCoro::Task<InvoiceSeenStateSnapshot> InvoiceSeenStateService::readStored() {
    const std::vector<db::SqlRow> rows = co_await m_database.core()->run([](db::SqliteConnection& c) {
        // Runs before the query in the same job, so the table exists on first use.
        c.exec(QString::fromLatin1(kCreateTable));
        return c.query(u"SELECT bucket_key, seen_ids_json FROM invoice_seen_state"_qs);
    });
    std::map<QString, QString> byKey;
    for (const db::SqlRow& r : rows) byKey[r.text(u"bucket_key")] = r.text(u"seen_ids_json");
    const auto ids = [&](const char* key) {
        const auto it = byKey.find(QString::fromLatin1(key));
        return it == byKey.end() ? QSet<qint64>() : decodeIds(it->second);
    };
    co_return InvoiceSeenStateSnapshot{.abrechenbarCompleted = ids(kCompleted),
                                       .abrechenbarStale = ids(kStale),
                                       .openInvoices = ids(kOpen),
                                       .paidInvoices = ids(kPaid)};
}

QCoro::Task<void> InvoiceSeenStateService::markBucket(QSet<qint64> InvoiceSeenStateSnapshot::*bucket, const char* key,
                                                      QSet<qint64> ids) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await ensureInitialised();
    // The new set replaces the old one and is not merged: marking {3} after {1, 2} leaves {3}. An
    // equal set causes no write and no snapshot.
    if (m_current.*bucket == ids) co_return;
    const db::SqlRow row = bucketRow(key, ids, nowMillis());
    co_await m_database.core()->run([row](db::SqliteConnection& c) { c.insertOrReplace(u"invoice_seen_state"_qs, row); });
    checkAlive(alive);
    m_current.*bucket = std::move(ids);
    m_snapshots.add(m_current);
}

QCoro::Task<void> InvoiceSeenStateService::markOpenInvoicesSeen(QSet<qint64> invoiceIds) {
    return markBucket(&InvoiceSeenStateSnapshot::openInvoices, kOpen, std::move(invoiceIds));
}

QCoro::Task<void> InvoiceSeenStateService::markPaidInvoicesSeen(QSet<qint64> invoiceIds) {
    return markBucket(&InvoiceSeenStateSnapshot::paidInvoices, kPaid, std::move(invoiceIds));
}

QCoro::Task<void> InvoiceSeenStateService::markAbrechenbarSeen(QSet<qint64> completedIds, QSet<qint64> staleIds) {
    const std::weak_ptr<bool> alive = m_alive;
    co_await ensureInitialised();
    if (m_current.abrechenbarCompleted == completedIds && m_current.abrechenbarStale == staleIds) co_return;
    const qint64 now = nowMillis();
    std::vector<db::SqlRow> rows{bucketRow(kCompleted, completedIds, now), bucketRow(kStale, staleIds, now)};
    co_await m_database.core()->run([rows](db::SqliteConnection& c) {
        // Both rows are saved together or not at all, and observers get one snapshot for the pair,
        // never one with only half of the change.
        db::inTransaction(c, [&] {
            for (const db::SqlRow& r : rows) c.insertOrReplace(u"invoice_seen_state"_qs, r);
        });
    });
    checkAlive(alive);
    m_current.abrechenbarCompleted = std::move(completedIds);
    m_current.abrechenbarStale = std::move(staleIds);
    m_snapshots.add(m_current);
}

QCoro::Task<void> InvoiceSeenStateService::clearAll() {
    const std::weak_ptr<bool> alive = m_alive;
    // Waiting for the load matters here too, since a load finishing later would put the old sets
    // back into m_current.
    co_await ensureInitialised();
    co_await m_database.core()->run([](db::SqliteConnection& c) { c.exec(u"DELETE FROM invoice_seen_state"_qs); });
    checkAlive(alive);
    m_current = InvoiceSeenStateSnapshot{};
    m_snapshots.add(m_current);
}

}  // namespace halvex
