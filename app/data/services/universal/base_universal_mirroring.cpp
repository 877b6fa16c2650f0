// The cache writes of one table in turn: load pages, realtime batches and the mirrors of own writes
// one after another, with the versions a running load has written.
#include "data/services/universal/base_universal_service.h"

#include <QCoreApplication>

#include <coroutine>
#include <deque>

namespace halvex {

// One table's writers pass through here one at a time, first come first served. There is no mutex,
// so turn() and done() must run on the thread that owns qApp, where waiting writers are resumed.
struct BaseUniversalService::WriteOrder {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
    // While a load runs: per id the newest updated_at written, none for a row deleted by realtime.
    bool tracking = false;
    std::unordered_map<qint64, std::optional<Timestamp>> versions;

    struct Turn {
        WriteOrder* order;
        bool await_ready() {
            // A free turn is taken without suspending; otherwise the handle joins the queue and
            // busy stays as it is.
            if (order->busy) return false;
            order->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { order->waiting.push_back(h); }
        void await_resume() {}
    };
    Turn turn() { return Turn{this}; }
    // Each turn taken needs exactly one done(). If A holds the turn while B and C wait, A's done()
    // leaves busy true and schedules B, so a D arriving before B resumes still queues behind C.
    void done() {
        if (waiting.empty()) {
            busy = false;
            return;
        }
        // The next writer keeps the turn; it resumes from the event loop, not inside this one.
        auto next = waiting.front();
        waiting.pop_front();
        QMetaObject::invokeMethod(qApp, [next] { next.resume(); }, Qt::QueuedConnection);
    }
};

namespace {

// A missing or non-string updated_at gives no version, so such a row cannot be judged older than
// another.
std::optional<Timestamp> updatedAt(const Json& row) {
    auto it = row.find("updated_at");
    if (it == row.end() || !it->is_string()) return std::nullopt;
    return Timestamp::parseIso(QString::fromStdString(it->get<std::string>()));
}

}  // namespace

BaseUniversalService::WriteOrder& BaseUniversalService::writeOrder(const QString& table) {
    auto& order = m_writeOrders[table];
    if (!order) order = std::make_shared<WriteOrder>();
    return *order;
}

// Switching either way forgets all recorded versions and deletions, and takes effect at once
// without waiting for a turn.
void BaseUniversalService::trackLoadVersions(const QString& table, bool on) {
    WriteOrder& order = writeOrder(table);
    order.tracking = on;
    order.versions.clear();
}

// The local shared_ptr keeps the order alive while this coroutine is suspended.
QCoro::Task<void> BaseUniversalService::writeRowsInOrder(std::shared_ptr<TableOps> ops, Json rows) {
    std::shared_ptr<WriteOrder> order = m_writeOrders[ops->table];
    if (!order) order = m_writeOrders[ops->table] = std::make_shared<WriteOrder>();
    co_await order->turn();
    std::exception_ptr error;
    try {
        if (order->tracking && rows.is_array()) {
            Json kept = Json::array();
            for (auto& row : rows) {
                const auto id = row.is_object() && row.contains("id") && row["id"].is_number_integer()
                                    ? std::optional<qint64>(row["id"].get<qint64>())
                                    : std::nullopt;
                const auto version = row.is_object() ? updatedAt(row) : std::nullopt;
                if (id) {
                    auto seen = order->versions.find(*id);
                    // With 10:05 recorded for id 7, a row from 10:00 is dropped, while one from
                    // 10:05 or without a version is written. An id marked deleted is dropped
                    // whatever its version.
                    if (seen != order->versions.end() && (!seen->second || (version && *version < *seen->second)))
                        continue;  // deleted meanwhile, or a newer version is already written
                    // Recording inside the loop also lets a newer row shut out an older duplicate
                    // later in the same batch.
                    if (version) order->versions[*id] = version;
                }
                kept.push_back(std::move(row));
            }
            rows = std::move(kept);
        }
        co_await ops->writeRows(std::move(rows));
    } catch (...) {
        error = std::current_exception();
    }
    // The turn is released before the error is rethrown; otherwise a failed write would leave
    // every later writer waiting.
    order->done();
    if (error) std::rethrow_exception(error);
}

QCoro::Task<void> BaseUniversalService::deleteRowsInOrder(std::shared_ptr<TableOps> ops, std::vector<qint64> ids) {
    std::shared_ptr<WriteOrder> order = m_writeOrders[ops->table];
    if (!order) order = m_writeOrders[ops->table] = std::make_shared<WriteOrder>();
    co_await order->turn();
    std::exception_ptr error;
    try {
        // Marked within the turn, so a load page queued behind this delete cannot bring the rows
        // back.
        if (order->tracking)
            for (qint64 id : ids) order->versions[id] = std::nullopt;
        co_await ops->deleteIds(std::move(ids));
    } catch (...) {
        error = std::current_exception();
    }
    order->done();
    if (error) std::rethrow_exception(error);
}

// The work must not await another ordered write to the same table: that write would wait for this
// turn, which ends only after the work does. Versions are neither checked nor recorded here.
QCoro::Task<void> BaseUniversalService::inWriteTurn(QString table, std::function<QCoro::Task<void>()> work) {
    std::shared_ptr<WriteOrder> order = m_writeOrders[table];
    if (!order) order = m_writeOrders[table] = std::make_shared<WriteOrder>();
    co_await order->turn();
    std::exception_ptr error;
    try {
        co_await work();
    } catch (...) {
        error = std::current_exception();
    }
    order->done();
    if (error) std::rethrow_exception(error);
}

}  // namespace halvex
