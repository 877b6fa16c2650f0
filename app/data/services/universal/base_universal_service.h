#pragma once

#include "core/debug_log.h"
#include "core/stream.h"
#include "core/subscription.h"
#include "core/timestamp.h"
#include "data/entities/configs/entity_config.h"
#include "data/entities/configs/record_type_name.h"
#include "data/entities/db/base_entity.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/async_support.h"
#include "data/services/universal/own_write_echo_filter.h"
#include "data/services/universal/realtime_supervision.h"
#include "data/services/universal/update_result.h"

#include <QElapsedTimer>
#include <QPointer>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace halvex {

// The id of a record whether it keeps it optional or as a plain number (0: none yet).
template <typename T>
std::optional<qint64> recordIdOf(const T& record) {
    if constexpr (std::is_same_v<std::decay_t<decltype(record.id)>, qint64>)
        return record.id != 0 ? std::optional<qint64>(record.id) : std::nullopt;
    else
        return record.id;
}

class BackendClient;
class SyncStateService;

namespace detail {
inline bool markedDeleted(const Json& row) {
    const auto it = row.is_object() ? row.find("deleted") : row.end();
    return it != row.end() && it->is_boolean() && it->template get<bool>();
}
}  // namespace detail

// The generic core of the sync engine, base of the entity, one-to-many and association services: a
// registry of synchronised tables by record type, one shared replaying stream of local rows per record
// type, and the loads that fill the cache from the backend.
// Beside this header: the loads (base_universal_loads.cpp), the write path (base_universal_writes.h and
// .cpp), the ordered cache writes and mirrors (base_universal_mirroring.h and .cpp) and the realtime
// channels (base_universal_realtime.cpp).
class BaseUniversalService : public QObject {
    Q_OBJECT
public:
    // Pages and chunks of the loads.
    static constexpr int kPageSize = 1000;
    static constexpr int kDeleteChunk = 500;
    static constexpr int kFetchChunk = 300;
    // Loads that follow one another within this time overlap by kOverlapSeconds.
    static constexpr qint64 kOverlapWindowSeconds = 3600;
    static constexpr qint64 kOverlapSeconds = 300;

    // Attempts of one load request: a time limit per attempt and the wait before the next.
    struct RetryPolicy {
        int attempts = 3;
        int timeoutMs = 90000;
        int firstDelayMs = 500;  // doubled after each further failure
    };

    // `syncState` is asked for the sync-state store at every use.
    BaseUniversalService(BackendClient& client, std::function<SyncStateService&()> syncState,
                         QObject* parent = nullptr);
    ~BaseUniversalService() override;

    BackendClient& client() const { return m_client; }

    // Progress hook of the orchestrator: rows loaded per page or chunk, by table. Set while a load with
    // a progress display runs.
    static std::function<void(const QString& table, int rows)> onRowsLoaded;

    // ---- Registry

    // Stores the configuration of T (replacing an earlier one) and the loader of its table.
    template <typename T>
    void registerEntity(std::shared_ptr<EntityConfig<T>> config) {
        registerConfig<T>(config, TableKind::Entity, {}, config);
    }
    template <typename T>
    void registerEntity(EntityConfig<T> config) {
        registerEntity<T>(std::make_shared<EntityConfig<T>>(std::move(config)));
    }

    // The configuration registered for T; a logic_error when there is none.
    template <typename T>
    EntityConfig<T>& getConfig() const {
        return *static_cast<EntityConfig<T>*>(entryFor(RecordTypeName<T>::name()).base);
    }
    bool isRegistered(const QString& typeName) const { return m_entries.count(typeName) > 0; }

    // Registered table names, in registration order.
    QStringList tableNames() const;
    // Whether this service has a loader for the table.
    bool hasLoader(const QString& table) const { return m_loaders.count(table) > 0; }
    // Runs the loader of a table (initialLoadFromRemote of its record type); false without one.
    QCoro::Task<bool> loadTable(QString table);
    // Writes the remote rows of a table that `filter` selects (all without one), paged by id, ahead of
    // the table's load: its sync state stays as it is and its load takes the rows again. The rows
    // written; throws when a page fails, gives none for a table without a loader.
    QCoro::Task<Json> loadRowsAhead(QString table, std::function<void(QueryBuilder&)> filter = {});

    // ---- Local streams

    // The shared stream of the live rows of T: one observing query for all listeners, the latest list
    // replayed to each new listener, kept subscribed until disposeStreams().
    template <typename T>
    Stream<std::vector<T>> observe() {
        return sharedStream<T>(m_liveStreams, m_liveKeepAlive, [](db::BaseDao<T>& d) { return d.observeAll(); });
    }
    // The same over all local rows of T, deleted ones included.
    template <typename T>
    Stream<std::vector<T>> observeAllIncludingDeleted() {
        return sharedStream<T>(m_allStreams, m_allKeepAlive,
                               [](db::BaseDao<T>& d) { return d.observeAllIncludingDeleted(); });
    }
    // The live row of T with an id (none when missing or deleted); listeners of one id share one query
    // while any listens.
    template <typename T>
    Stream<std::optional<T>> observeById(qint64 id) {
        auto& config = getConfig<T>();
        const QString key = RecordTypeName<T>::name() + u'#' + QString::number(id);
        using S = typename Stream<std::optional<T>>::State;
        if (auto it = m_byIdStreams.find(key); it != m_byIdStreams.end()) {
            if (auto state = std::static_pointer_cast<S>(it->second.lock())) return Stream<std::optional<T>>(state);
        }
        auto stream = config.dao->observeById(id);
        m_byIdStreams[key] = std::static_pointer_cast<void>(stream.state());
        return stream;
    }

    // Cancels the keep-alive listeners and forgets the shared streams; the next observe() builds new ones.
    void disposeStreams();

    // ---- Remote loads

    // Loads the table of T from the backend: a paged load of the changes since its watermark (all rows
    // without one), or a reconciliation by ids for hard-delete tables. False when it failed; never
    // throws for backend failures. One load per table runs at a time: a call while one runs waits for
    // one more load that starts after it.
    template <typename T>
    QCoro::Task<bool> initialLoadFromRemote() {
        getConfig<T>();
        return loadTable(getConfig<T>().tableName);
    }

    // Row counts at the backend per table: all rows for hard-delete tables and tables without
    // watermark, the rows changed since the lower bound otherwise. Failed tables are left out.
    QCoro::Task<std::map<QString, qint64>> countAllRemoteRows(bool includeHardDeleteTables = true);

    // The lower bound of a delta load of a table: none for a full load.
    QCoro::Task<std::optional<Timestamp>> resolveLastSync(QString table, bool hardDeletes);

    // Runs a request with the retry policy (time limit per attempt, waits between attempts); the last
    // error after the final attempt.
    QCoro::Task<Json> requestWithRetry(std::function<QCoro::Task<Json>()> request, QString label);
    template <typename T>
    QCoro::Task<T> retrying(std::function<QCoro::Task<T>()> request, QString label);

    void setRetryPolicy(RetryPolicy policy) { m_retry = policy; }
    const RetryPolicy& retryPolicy() const { return m_retry; }

    // ---- Realtime: one channel per table, changes written into the cache in batches

    // Timing of the realtime path: the batch window and the reconnect back-off. Set before the first
    // subscription.
    struct RealtimeTiming {
        int batchWindowMs = 300;
        RealtimeReconnectTiming reconnect;
    };
    void setRealtimeTiming(RealtimeTiming timing, TimerSource& timers = TimerSource::system()) {
        m_realtimeTiming = timing;
        m_timers = &timers;
    }

    // Makes sure the table of T has a live realtime channel (rebuilt with `force`).
    template <typename T>
    void startSubscription(bool force = false) {
        startTableSubscription(getConfig<T>().tableName, force);
    }
    void startTableSubscription(const QString& table, bool force = false);
    // Stops every channel; pending changes are dropped, not written.
    QCoro::Task<void> pauseSubscriptions();
    // pauseSubscriptions, then the shared streams and their keep-alive listeners go.
    QCoro::Task<void> disposeAll();
    // The supervisor of this service's channels, created on first use.
    RealtimeChannelSupervisor& channelSupervisor();

    // One change of a table's feed: buffered as an upsert or a delete, own echoes skipped once,
    // malformed ones logged and ignored.
    void handleRealtimeChange(const QString& table, const RealtimeChange& change);
    // Changes of a table waiting for their batch (upserts, deletes).
    std::pair<int, int> pendingRealtimeChanges(const QString& table) const;

    // ---- Local writes of other parts of the engine

    // Notes ids written into the local cache outside a load (own writes, realtime), so that a running
    // load does not prune them.
    void noteLocalWrites(const QString& table, const std::vector<qint64>& ids);
    // Placeholder ids of writes in flight; a prune never removes them.
    void addPendingPlaceholders(const QString& table, const std::vector<qint64>& ids);
    // Deletes the placeholder rows that an earlier run of the program left in the cache (it ended
    // between an optimistic insert and its answer); the tables that held any. Runs at start-up, before
    // anything reads the cache; the caller makes the next load of those tables a full one, which brings
    // the rows whose inserts reached the backend.
    QCoro::Task<QStringList> removeLeftoverPlaceholders();
    void removePendingPlaceholders(const QString& table, const std::vector<qint64>& ids);

    // ---- Writes: the backend first, then the row it returned into the cache

    // Inserts the record (without its id); with `optimistic` a placeholder with a negative id shows it
    // at once. The stored record as the backend returned it, or none on failure.
    template <typename T>
    QCoro::Task<std::optional<T>> add(T record, bool optimistic = false);
    // Updates the row of `changed` from `base`, the version of the row the change was made on (the
    // record a form loaded): only the columns in which the two differ are sent, so what another device
    // changed meanwhile in the other columns stays. True when the backend changed the row. A row that
    // is marked deleted at the backend is not changed (the edit cannot bring it back): false, and the
    // cache receives the deleted row (see takeDeletedElsewhere).
    template <typename T>
    QCoro::Task<bool> update(T changed, T base);
    // As update, silent; the backend's error or a logic_error when no row changed.
    template <typename T>
    QCoro::Task<void> updateOrThrow(T changed, T base);
    // Updates every record at once, each from the base at the same position; true when every row was
    // changed.
    template <typename T>
    QCoro::Task<bool> updateAll(std::vector<T> changed, std::vector<T> bases);
    // Puts the cached row back after a write of `changed` (made from `base`, and shown in the cache before
    // the backend answered) that failed: to the row the backend holds when it can be read, else (no
    // answer, or no such row there) the cached row with the columns the change touched set back to the
    // base's values.
    template <typename T>
    QCoro::Task<void> restoreCachedRow(T changed, T base);
    // Whether the last update of the row of T with the id changed nothing because the row is marked
    // deleted at the backend (it was deleted elsewhere); asked once.
    template <typename T>
    bool takeDeletedElsewhere(qint64 id) {
        return m_deletedElsewhere.erase(getConfig<T>().tableName + u'#' + QString::number(id)) > 0;
    }
    // Marks the row deleted at the backend; true when it did.
    template <typename T>
    QCoro::Task<bool> delete_(qint64 id);

    void rememberOwnWrite(const QString& table, const Json& row) { m_echoFilter.remember(table, row); }
    // Writes a row that the backend returned to a write of this device into the cache as the write
    // path does; the record, or none when that failed (logged).
    template <typename T>
    QCoro::Task<std::optional<T>> mirrorOwnWrite(Json row, QString operation) {
        return mirrorReturnedRow<T>(configPtr<T>(), std::move(row), std::move(operation));
    }
    OwnWriteEchoFilter& echoFilter() { return m_echoFilter; }

    // Whether a replacement of children was refused because they changed elsewhere since they were loaded.
    static bool childrenChangedElsewhere(std::exception_ptr error);
    // What a refused save of a parent's children tells: Changed (a line it changed or removed was changed
    // elsewhere), Gone (the parent was deleted), Overlapping (a therapist's times over each other on one
    // day); Failed for any other error.
    static UpdateResult childRowsRefusal(std::exception_ptr error);
    // Runs local writes of a table in turn with its other writes (load pages, realtime batches, mirrors).
    QCoro::Task<void> inWriteTurn(QString table, std::function<QCoro::Task<void>()> work);
    // Deletes cached rows in turn with the table's other writes.
    QCoro::Task<void> deleteCachedRows(QString table, std::vector<qint64> ids) {
        return deleteRowsInOrder(opsFor(table), std::move(ids));
    }
    // Writes rows the backend returned to a write of this device into the cache, in turn with the
    // table's other writes.
    template <typename T>
    QCoro::Task<void> storeRows(Json rows) {
        co_await storeReturnedRows<T>(configPtr<T>(), rows, false);
    }

    // The table a foreign-key violation (23503) found a row missing in: the one its details name, else
    // the table the constraint's column references; none for other errors.
    std::optional<QString> foreignKeyViolationTable(std::exception_ptr error) const;
    // Reloads the named table in full when this service owns it.
    QCoro::Task<void> repairCacheAfterForeignKeyViolation(std::exception_ptr error);

protected:
    enum class TableKind { Entity, OneToMany, Association };

    // The type-erased operations of one registered table that the loads use.
    struct TableOps {
        QString table;
        bool hardDeletes = false;
        // Reads the rows with the row reader and stores them with one insertAll.
        std::function<QCoro::Task<void>(Json rows)> writeRows;
        // Ids of all local rows, deleted ones included.
        std::function<QCoro::Task<std::vector<qint64>>()> localIds;
        std::function<QCoro::Task<void>(std::vector<qint64> ids)> deleteIds;
        // Deletes the local rows with placeholder ids; their number.
        std::function<QCoro::Task<int>()> deletePlaceholders;
    };

    struct Entry {
        TableKind kind = TableKind::Entity;
        QString typeName;
        QStringList associationTypes;  // link, parent, child
        std::shared_ptr<void> config;  // the registered configuration (its most derived type)
        void* base = nullptr;          // the EntityConfig<T> inside it
        std::shared_ptr<TableOps> ops;
    };

    const Entry& entryFor(const QString& typeName) const;
    std::shared_ptr<TableOps> opsFor(const QString& table) const { return m_loaders.at(table); }

    template <typename T>
    std::shared_ptr<EntityConfig<T>> configPtr() const {
        const Entry& e = entryFor(RecordTypeName<T>::name());
        return std::shared_ptr<EntityConfig<T>>(e.config, static_cast<EntityConfig<T>*>(e.base));
    }

    // Sends an update of one row; rows marked deleted are left alone (see update). The changed rows.
    template <typename T>
    QCoro::Task<Json> sendUpdate(std::shared_ptr<EntityConfig<T>> config, qint64 id, Json patch);

    // Placeholder ids: minus the epoch milliseconds, kept below every earlier one of this service.
    qint64 nextPlaceholderBase(int count);

    // Reads a returned row, writes it locally, remembers it as an own write; a failure is only logged
    // ("⚠️ <operation>: failed to mirror to local DAO: <error>"). The record, or none when it failed.
    // The row is written in turn with the pages of a load and the realtime batches of its table, so
    // that a page read before this write cannot replace it afterwards.
    template <typename T>
    QCoro::Task<std::optional<T>> mirrorReturnedRow(std::shared_ptr<EntityConfig<T>> config, Json row,
                                                    QString operation);

    // Reads rows, writes them with one insertAll (in turn, as mirrorReturnedRow) and notes them as
    // written; errors reach the caller.
    template <typename T>
    QCoro::Task<std::vector<T>> storeReturnedRows(std::shared_ptr<EntityConfig<T>> config, const Json& rows,
                                                  bool remember);

    static QString describeError(std::exception_ptr error);
    QCoro::Task<void> deleteRowsInOrder(std::shared_ptr<TableOps> ops, std::vector<qint64> ids);
    const std::vector<QString>& registrationOrder() const { return m_order; }
    SyncStateService& syncState() const { return m_syncState(); }

    template <typename T>
    void registerOneToMany(OneToManyConfig<T> config) {
        auto c = std::make_shared<OneToManyConfig<T>>(std::move(config));
        registerConfig<T>(c, TableKind::OneToMany, {}, std::shared_ptr<EntityConfig<T>>(c, c.get()));
    }
    template <typename Link, typename Parent, typename Child>
    void registerAssociation(AssociationConfig<Link, Parent, Child> config) {
        auto c = std::make_shared<AssociationConfig<Link, Parent, Child>>(std::move(config));
        registerConfig<Link>(
            c, TableKind::Association,
            {RecordTypeName<Link>::name(), RecordTypeName<Parent>::name(), RecordTypeName<Child>::name()},
            std::shared_ptr<EntityConfig<Link>>(c, c.get()));
    }

    // The configuration of a child table; a logic_error when T is not registered as one.
    template <typename T>
    OneToManyConfig<T>& oneToManyConfigOf() const {
        const QString name = RecordTypeName<T>::name();
        const Entry& e = entryFor(name);
        if (e.kind != TableKind::OneToMany)
            throw std::logic_error(
                (u"Configuration for "_qs + name + u" is not a OneToManyConfig<"_qs + name + u'>').toStdString());
        return *static_cast<OneToManyConfig<T>*>(e.config.get());
    }
    // The configuration of a link table; a logic_error when Link is not registered with these types.
    template <typename Link, typename Parent, typename Child>
    AssociationConfig<Link, Parent, Child>& associationConfigOf() const {
        const QStringList types{RecordTypeName<Link>::name(), RecordTypeName<Parent>::name(),
                                RecordTypeName<Child>::name()};
        const Entry& e = entryFor(types[0]);
        if (e.kind != TableKind::Association || e.associationTypes != types)
            throw std::logic_error(
                (u"Config for "_qs + types[0] + u" is not an AssociationConfig<"_qs + types.join(u", "_qs) + u'>')
                    .toStdString());
        return *static_cast<AssociationConfig<Link, Parent, Child>*>(e.config.get());
    }

    template <typename T, typename C>
    void registerConfig(std::shared_ptr<C> config, TableKind kind, QStringList associationTypes,
                        std::shared_ptr<EntityConfig<T>> base) {
        const QString name = RecordTypeName<T>::name();
        auto ops = std::make_shared<TableOps>();
        ops->table = base->tableName;
        ops->hardDeletes = base->hardDeletes;
        ops->writeRows = [base](Json rows) { return writeRowsWith<T>(base, std::move(rows)); };
        ops->localIds = [base] { return base->dao->getAllIds(); };
        ops->deleteIds = [base](std::vector<qint64> ids) { return base->dao->deleteByIds(ids); };
        ops->deletePlaceholders = [base] { return deletePlaceholderRows(base->dao->core(), base->dao->tableName()); };
        Entry e{kind, name, std::move(associationTypes), std::static_pointer_cast<void>(config), base.get(), ops};
        if (!m_entries.count(name)) m_order.push_back(name);
        // A re-registration under another table leaves the old table without a loader.
        if (auto old = m_entries.find(name); old != m_entries.end() && old->second.ops->table != ops->table)
            m_loaders.erase(old->second.ops->table);
        m_entries[name] = std::move(e);
        m_loaders[ops->table] = ops;
        logRegistered(name);
    }

    static QCoro::Task<int> deletePlaceholderRows(std::shared_ptr<db::DatabaseCore> core, QString localTable);

    // A backend row its reader refused: the row's id ("?" without one) and the reader's error.
    struct UnreadRow {
        QString id;
        QString error;
    };
    static UnreadRow unreadRow(const Json& row, const std::exception& error);
    // "⚠️ Row <id> of <table> not read, left out: <error>"
    static void logUnreadRow(const QString& table, const UnreadRow& row);

    // Reads the rows on a worker (deciphering is the costly part of a large page), then stores them with
    // one insertAll. A row that does not read is logged and left out; its local copy, if any, stays as
    // it was. The table's database is taken first: the database object may close while the worker reads.
    template <typename T>
    static QCoro::Task<void> writeRowsWith(std::shared_ptr<EntityConfig<T>> config, Json rows);

    template <typename T, typename Open>
    Stream<std::vector<T>> sharedStream(std::unordered_map<QString, std::shared_ptr<void>>& streams,
                                        std::unordered_map<QString, Subscription>& keepAlive, Open open) {
        auto& config = getConfig<T>();
        const QString name = RecordTypeName<T>::name();
        if (auto it = streams.find(name); it != streams.end())
            return *std::static_pointer_cast<Stream<std::vector<T>>>(it->second);
        auto stream = std::make_shared<Stream<std::vector<T>>>(open(*config.dao));
        keepAlive[name] = stream->listen(nullptr, [](const std::vector<T>&) {});
        streams[name] = stream;
        return *stream;
    }

private:
    struct LoadGate;
    struct RealtimeBuffer;

    struct WriteOrder;

    // Writes of load pages and realtime batches of one table, one after another. While a load of the
    // table runs, a row older (by updated_at) than the version already written in that load, or one
    // deleted by realtime meanwhile, is left out: the two paths can deliver a row out of order.
    QCoro::Task<void> writeRowsInOrder(std::shared_ptr<TableOps> ops, Json rows);
    WriteOrder& writeOrder(const QString& table);
    void trackLoadVersions(const QString& table, bool on);

    RealtimeChannel* buildChannel(RealtimeClient& realtime, const QString& table);
    RealtimeBuffer& realtimeBuffer(const QString& table);
    void bufferRealtimeUpsert(const QString& table, Json row);
    void bufferRealtimeDelete(const QString& table, qint64 id);
    void scheduleRealtimeFlush(const QString& table, RealtimeBuffer& buffer);
    QCoro::Task<void> flushRealtime(QString table);

    void logRegistered(const QString& typeName) const;
    QCoro::Task<bool> runLoad(std::shared_ptr<TableOps> ops);
    QCoro::Task<bool> loadSoftDeleteTable(std::shared_ptr<TableOps> ops);
    QCoro::Task<bool> reconcileByIds(std::shared_ptr<TableOps> ops);
    // Loads the rows changed after an instant (keyset pages); the number of rows.
    QCoro::Task<qint64> fetchEditsSince(std::shared_ptr<TableOps> ops, Timestamp since);
    // Walks the remote rows page by page (by id, or by updated_at and id above a lower bound).
    QCoro::Task<void> forEachRemotePage(QString table, std::optional<Timestamp> lowerBound,
                                        std::function<QCoro::Task<void>(Json&)> handle, QString columns);
    // Deletes local rows missing at the backend, except those written since the load began and the
    // placeholders of writes in flight; the number deleted.
    QCoro::Task<int> deleteMissingLocally(std::shared_ptr<TableOps> ops, std::vector<qint64> candidates);
    QCoro::Task<void> deleteLocalRows(std::shared_ptr<TableOps> ops, std::vector<qint64> ids);
    std::set<qint64> protectedIds(const QString& table) const;

    BackendClient& m_client;
    std::function<SyncStateService&()> m_syncState;
    RetryPolicy m_retry;

    std::unordered_map<QString, Entry> m_entries;  // by record type name
    std::vector<QString> m_order;
    std::unordered_map<QString, std::shared_ptr<TableOps>> m_loaders;  // by table name

    std::unordered_map<QString, std::shared_ptr<void>> m_liveStreams;
    std::unordered_map<QString, std::shared_ptr<void>> m_allStreams;
    std::unordered_map<QString, Subscription> m_liveKeepAlive;
    std::unordered_map<QString, Subscription> m_allKeepAlive;
    std::unordered_map<QString, std::weak_ptr<void>> m_byIdStreams;

    std::unordered_map<QString, std::shared_ptr<LoadGate>> m_gates;            // by table name
    std::unordered_map<QString, std::set<qint64>> m_writtenDuringLoad;         // by table name
    std::unordered_map<QString, std::multiset<qint64>> m_pendingPlaceholders;  // by table name
    OwnWriteEchoFilter m_echoFilter;
    qint64 m_lastPlaceholder = 0;

    RealtimeTiming m_realtimeTiming;
    TimerSource* m_timers = &TimerSource::system();
    std::unique_ptr<RealtimeChannelSupervisor> m_supervisor;
    std::unordered_map<QString, std::shared_ptr<RealtimeBuffer>> m_realtimeBuffers;  // by table name
    std::unordered_map<QString, Subscription> m_changeListeners;                     // by table name
    std::unordered_map<QString, std::shared_ptr<WriteOrder>> m_writeOrders;          // by table name
    std::set<QString> m_deletedElsewhere;  // "table#id" of rows an update found deleted
};

}  // namespace halvex

// The write path's and the cache mirror's member templates.
#include "data/services/universal/base_universal_mirroring.h"
#include "data/services/universal/base_universal_writes.h"
