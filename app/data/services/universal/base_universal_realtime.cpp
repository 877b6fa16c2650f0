// The realtime half of the sync engine: one channel per table, its changes buffered per table and
// written into the cache in one batch a window after the first of them.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/universal/base_universal_service.h"

#include <list>

namespace halvex {

// An id waits either as an upsert or as a delete, not as both: each buffering method removes the
// id from the other side. Held by shared_ptr, so a running flush keeps its buffer when
// pauseSubscriptions empties the map.
struct BaseUniversalService::RealtimeBuffer {
    // Newest pending row per id, in the order the ids first arrived.
    std::list<std::pair<qint64, std::shared_ptr<const Json>>> upserts;
    // Points into `upserts`; list iterators stay valid while other nodes come and go. Both must
    // change together, which is what setUpsert and eraseUpsert are for.
    std::unordered_map<qint64, decltype(upserts)::iterator> upsertIndex;
    std::set<qint64> deletes;
    Subscription flushTimer;
    // True while a flush is suspended in its cache writes; a second flush of the table then puts
    // itself off.
    bool flushing = false;
    // Failures in a row; a success or a discarded batch sets it back to 0.
    int failedFlushes = 0;

    // A known id keeps its place and gets a new pointer: ids 7, 9, 7 leave the newer 7 before 9.
    // The old row object is not altered, because a flush may still hold it in its snapshot.
    void setUpsert(qint64 id, std::shared_ptr<const Json> row) {
        if (auto it = upsertIndex.find(id); it != upsertIndex.end()) {
            it->second->second = std::move(row);
            return;
        }
        upserts.emplace_back(id, std::move(row));
        upsertIndex[id] = std::prev(upserts.end());
    }
    void eraseUpsert(qint64 id) {
        if (auto it = upsertIndex.find(id); it != upsertIndex.end()) {
            // The list node goes first, since its iterator is stored in the index entry erased
            // next.
            upserts.erase(it->second);
            upsertIndex.erase(it);
        }
    }
};

namespace {

// The integer id of a row; none when it is absent or null, an error when it is of another kind.
std::optional<qint64> rowId(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find("id");
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer()) throw std::runtime_error("id is not an integer: " + it->dump());
    return it->get<qint64>();
}

}  // namespace

// The timer source is handed over at creation, so a later setRealtimeTiming does not give an
// existing supervisor another one.
RealtimeChannelSupervisor& BaseUniversalService::channelSupervisor() {
    if (!m_supervisor) {
        m_supervisor = std::make_unique<RealtimeChannelSupervisor>(
            [this] { return m_client.auth().currentSession().has_value(); },
            [this]() -> RealtimeClient& { return m_client.realtime(); }, *m_timers, m_realtimeTiming.reconnect);
    }
    return *m_supervisor;
}

void BaseUniversalService::startTableSubscription(const QString& table, bool force) {
    // Refused before a channel exists, because flushRealtime needs the table's loader to write
    // what the channel delivers.
    if (!m_loaders.count(table)) throw std::logic_error(("No table registered: " + table).toStdString());
    channelSupervisor().ensure(
        table, [this, table](RealtimeClient& realtime) { return buildChannel(realtime, table); }, force);
}

RealtimeChannel* BaseUniversalService::buildChannel(RealtimeClient& realtime, const QString& table) {
    debugLog(u"📡 Subscribing to realtime changes for "_qs + table + u"..."_qs);
    RealtimeChannel* channel = realtime.tableChannel(table);
    // Stored by table name, so a rebuilt channel's listener takes the place of the earlier one.
    m_changeListeners[table] = channel->changes().listen(
        nullptr, [this, table](const RealtimeChange& change) { handleRealtimeChange(table, change); });
    return channel;
}

void BaseUniversalService::handleRealtimeChange(const QString& table, const RealtimeChange& change) {
    try {
        if (change.type == u"DELETE") {
            // A deletion carries its id in the old record.
            const auto id = rowId(change.oldRecord);
            if (!id) {
                debugLog(u"ℹ️ Subscription: DELETE für "_qs + table + u" ohne id im Payload — ignoriert."_qs);
                return;
            }
            bufferRealtimeDelete(table, *id);
            return;
        }
        if (change.type != u"INSERT" && change.type != u"UPDATE") return;
        // A missing or null id makes the row unreadable and it is ignored; an id such as "12"
        // (text) makes rowId throw and ends in the catch below.
        const bool readable = change.record.is_object() && !change.record.empty() && rowId(change.record);
        if (!readable) {
            debugLog(u"ℹ️ Subscription: "_qs + change.type + u" für "_qs + table +
                     u" ohne lesbare Zeile (RLS-gefiltert) — ignoriert."_qs);
            return;
        }
        bufferRealtimeUpsert(table, change.record);
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to process subscription payload for "_qs + table + u": "_qs + QString::fromUtf8(e.what()));
    }
}

BaseUniversalService::RealtimeBuffer& BaseUniversalService::realtimeBuffer(const QString& table) {
    auto& buffer = m_realtimeBuffers[table];
    if (!buffer) buffer = std::make_shared<RealtimeBuffer>();
    return *buffer;
}

// The row must have an integer id, as handleRealtimeChange has checked; the optional is
// dereferenced unchecked.
void BaseUniversalService::bufferRealtimeUpsert(const QString& table, Json row) {
    const qint64 id = *rowId(row);
    if (m_echoFilter.isEcho(table, row)) {
        // What waits in the batch for this row came before the echo and is older than the mirrored row.
        realtimeBuffer(table).eraseUpsert(id);
        debugLog(u"⏭️ Realtime-Echo der eigenen Aenderung uebersprungen ("_qs + table + u" id "_qs +
                 QString::number(id) + u")."_qs);
        return;
    }
    RealtimeBuffer& buffer = realtimeBuffer(table);
    // The later change wins: DELETE 7 followed by INSERT 7 leaves only the upsert.
    buffer.deletes.erase(id);
    buffer.setUpsert(id, std::make_shared<const Json>(std::move(row)));
    scheduleRealtimeFlush(table, buffer);
}

void BaseUniversalService::bufferRealtimeDelete(const QString& table, qint64 id) {
    RealtimeBuffer& buffer = realtimeBuffer(table);
    buffer.eraseUpsert(id);
    buffer.deletes.insert(id);
    scheduleRealtimeFlush(table, buffer);
}

void BaseUniversalService::scheduleRealtimeFlush(const QString& table, RealtimeBuffer& buffer) {
    // A pending timer is not restarted: the batch is written one window after its first change.
    if (buffer.flushTimer.active()) return;
    // With the default window of 300 ms, changes at 0, 100 and 290 ms are written together at 300
    // ms. The callback copies the table name because it runs after this call has returned.
    buffer.flushTimer = m_timers->singleShot(std::chrono::milliseconds(m_realtimeTiming.batchWindowMs),
                                             [this, table] { flushRealtime(table); });
}

// Looks up without creating a buffer. Changes being flushed still count, as they leave the buffer
// only after the flush succeeded or gave up.
std::pair<int, int> BaseUniversalService::pendingRealtimeChanges(const QString& table) const {
    auto it = m_realtimeBuffers.find(table);
    if (it == m_realtimeBuffers.end()) return {0, 0};
    return {int(it->second->upserts.size()), int(it->second->deletes.size())};
}

QCoro::Task<void> BaseUniversalService::flushRealtime(QString table) {
    auto found = m_realtimeBuffers.find(table);
    if (found == m_realtimeBuffers.end()) co_return;
    std::shared_ptr<RealtimeBuffer> buffer = found->second;
    // Frees the timer slot, so a change that arrives while this flush is suspended can start a
    // window of its own.
    buffer->flushTimer.cancel();
    // Two flushes of one buffer would write the same rows twice; this one tries again a window
    // later.
    if (buffer->flushing) {
        scheduleRealtimeFlush(table, *buffer);
        co_return;
    }
    const auto snapshot = buffer->upserts;  // shares the rows: identity tells a newer version apart
    const std::vector<qint64> deletes(buffer->deletes.begin(), buffer->deletes.end());
    if (snapshot.empty() && deletes.empty()) co_return;
    auto ops = m_loaders.at(table);
    // Turns null when the service is destroyed during one of the awaits below.
    QPointer<BaseUniversalService> self(this);

    // Takes out only what this flush handled. If row 7 was replaced during the write, its pointer
    // differs from the snapshot's and the newer version stays for the next batch.
    auto removeSnapshot = [&] {
        for (qint64 id : deletes) buffer->deletes.erase(id);
        for (const auto& [id, row] : snapshot)
            if (auto it = buffer->upsertIndex.find(id); it != buffer->upsertIndex.end() && it->second->second == row)
                buffer->eraseUpsert(id);
    };

    buffer->flushing = true;
    QString failure;
    try {
        if (!deletes.empty()) co_await deleteRowsInOrder(ops, deletes);
        // Leaves through the catch, so that `flushing` is reset before the coroutine ends.
        if (!self) throw std::runtime_error("sync service closed");
        if (!snapshot.empty()) {
            Json rows = Json::array();
            std::vector<qint64> ids;
            ids.reserve(snapshot.size());
            for (const auto& [id, row] : snapshot) {
                // A change that arrived before the answer to an own write of the row, and that the
                // row mirrored from that answer (or a later one) already holds.
                if (m_echoFilter.isSuperseded(table, *row)) continue;
                rows.push_back(*row);
                ids.push_back(id);
            }
            // Empty when every row was superseded. The ids are noted before the write suspends, so
            // a load that prunes meanwhile already finds them.
            if (!ids.empty()) {
                // A running load must not prune rows that arrived here.
                if (self) noteLocalWrites(table, ids);
                co_await writeRowsInOrder(ops, std::move(rows));
                debugLog(u"✅ Subscription: "_qs + QString::number(ids.size()) + u" Zeile(n) fuer "_qs + table +
                         u" gebuendelt geschrieben."_qs);
            }
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty text means success further down, so an error without a message needs one.
        if (failure.isEmpty()) failure = u"unbekannter Fehler"_qs;
    }
    buffer->flushing = false;
    if (!self) co_return;
    if (failure.isEmpty()) {
        // No new flush is scheduled here: changes that came in meanwhile have started their own
        // timer.
        removeSnapshot();
        buffer->failedFlushes = 0;
        co_return;
    }
    debugLog(u"❌ Failed to flush realtime buffer for "_qs + table + u": "_qs + failure);
    // The first and second failure schedule another try, the third discards. Nothing has left the
    // buffer yet, so a retry repeats the deletes too and takes along what arrived since.
    if (++buffer->failedFlushes < 3) {
        scheduleRealtimeFlush(table, *buffer);
        co_return;
    }
    debugLog(u"⚠️ Realtime-Puffer fuer "_qs + table + u" nach 3 Versuchen verworfen ("_qs +
             QString::number(deletes.size()) + u" Loeschungen, "_qs + QString::number(snapshot.size()) +
             u" Zeilen)."_qs);
    // Newer changes stay buffered and, with the counter at 0, get three attempts of their own.
    removeSnapshot();
    buffer->failedFlushes = 0;
}

QCoro::Task<void> BaseUniversalService::pauseSubscriptions() {
    // Cancelled one by one, because a running flush may hold its buffer, and with it the timer,
    // beyond the clear().
    for (auto& [table, buffer] : m_realtimeBuffers) buffer->flushTimer.cancel();
    m_realtimeBuffers.clear();
    m_changeListeners.clear();
    if (m_supervisor) co_await m_supervisor->stopAll();
}

QCoro::Task<void> BaseUniversalService::disposeAll() {
    QPointer<BaseUniversalService> self(this);
    co_await pauseSubscriptions();
    // The service may have been destroyed while the channels were stopping.
    if (self) disposeStreams();
}

}  // namespace halvex
