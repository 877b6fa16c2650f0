/*
 * Sends inserts and column updates to the backend and stores the rows it returns in the local
 * cache, which getAll reads without a request. Errors travel in two ways: addAll and
 * updateFieldsForIds throw a failed request, while updateFields and updateFieldFromCurrent log it
 * and return false. Once the backend has accepted a batch, a failure to cache it is only logged.
 * The coroutines hold a QPointer to the service and stop after a request if the service was
 * destroyed meanwhile.
 */
#pragma once

#include "data/crypto/field_crypto.h"
#include "data/services/universal/base_universal_service.h"

namespace halvex {

// The sync service of the plain tables (patients, appointments, invoices, the practice record …).
class UniversalEntityService : public BaseUniversalService {
    Q_OBJECT
public:
    // An update of 450 ids becomes three requests of 200, 200 and 50.
    static constexpr int kUpdateChunk = 200;

    using BaseUniversalService::BaseUniversalService;

    // The live records of T.
    template <typename T>
    QCoro::Task<std::vector<T>> getAll() {
        return getConfig<T>().dao->getAll();
    }

    // Inserts all records in one request; with `optimistic` placeholders show them at once. The stored
    // records in the backend's order; the backend's error is thrown (placeholders removed).
    template <typename T>
    QCoro::Task<std::vector<T>> addAll(std::vector<T> records, bool optimistic = false);

    // Updates the named columns of one row (enciphered columns enciphered); true when the row changed.
    // As update, a row marked deleted stays as it is unless the fields set `deleted`.
    template <typename T>
    QCoro::Task<bool> updateFields(qint64 id, Json fields);

    // Sets one unenciphered column of one row to what `change` makes of its value at the backend, by an
    // update on the condition that the value is still the one read, read again and retried when another
    // device changed it in between (a list kept in one column gains or loses one member without losing
    // another device's). True when the row holds the changed value; false when it is missing or deleted,
    // the writes kept failing, or a request failed.
    template <typename T>
    QCoro::Task<bool> updateFieldFromCurrent(qint64 id, QString column, std::function<Json(const Json& current)> change,
                                             int attempts = 5);

    // Updates some columns of many rows, 200 ids per request; the number of rows changed. A failed
    // request is thrown; chunks sent before it stay changed.
    template <typename T>
    QCoro::Task<int> updateFieldsForIds(std::vector<qint64> ids, Json fields);

private:
    // Lists column names without their values for the log. Callers build the text before they move
    // the fields away.
    static QString keysOf(const Json& fields) {
        QStringList keys;
        for (const auto& [k, v] : fields.items()) keys << QString::fromStdString(k);
        return keys.join(u", "_qs);
    }
};

template <typename T>
QCoro::Task<std::vector<T>> UniversalEntityService::addAll(std::vector<T> records, bool optimistic) {
    auto config = configPtr<T>();
    const QString table = config->tableName;
    if (records.empty()) {
        debugLog(u"Attempted to add an empty list of entities to "_qs + table + u". Operation skipped."_qs);
        co_return std::vector<T>{};
    }
    QPointer<UniversalEntityService> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString n = QString::number(records.size());
    debugLog(u"➕ Adding "_qs + n + u" entities to "_qs + table + u"..."_qs);

    std::vector<qint64> placeholders;
    if (optimistic) {
        QString failure;
        try {
            // The ids count down from the base: with a base of -10, three records get -10, -11 and
            // -12.
            const qint64 base = nextPlaceholderBase(int(records.size()));
            std::vector<T> shown;
            std::vector<qint64> ids;
            for (std::size_t i = 0; i < records.size(); ++i) {
                Json row = records[i].toJson();
                row["id"] = base - qint64(i);
                shown.push_back(config->fromJson(row));
                ids.push_back(base - qint64(i));
            }
            // Registered before the rows enter the cache, so no placeholder row is there without
            // its id being known as pending.
            addPendingPlaceholders(table, ids);
            // Set before the insert, so that if the insert throws, the handling below still knows
            // which ids to take back.
            placeholders = ids;
            co_await config->dao->insertAll(std::move(shown));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The preview is optional: its failure is logged and the request still goes out. Clearing
        // the list turns the later removal into a no-op.
        if (!failure.isEmpty()) {
            debugLog(u"⚠️ addAll: optimistic placeholders skipped: "_qs + failure);
            removePendingPlaceholders(table, placeholders);
            placeholders.clear();
        }
    }
    // Takes everything as parameters because a coroutine copies those into its own frame, whereas
    // captures would live in the lambda object. The pending marks are dropped even when deleting
    // the rows fails.
    auto removePlaceholders = [](BaseUniversalService* s, std::shared_ptr<EntityConfig<T>> c,
                                 std::vector<qint64> ids) -> QCoro::Task<void> {
        if (ids.empty()) co_return;
        QString failure;
        try {
            co_await c->dao->deleteByIds(ids);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        s->removePendingPlaceholders(c->tableName, ids);
        if (!failure.isEmpty()) debugLog(u"⚠️ addAll: failed to remove placeholders: "_qs + failure);
    };

    std::exception_ptr error;
    Json returned;
    std::vector<T> stored;
    try {
        Json rows = Json::array();
        // Built from the caller's records and not from the shown copies, so placeholder ids stay
        // out of the request.
        for (const auto& r : records) rows.push_back(detail::insertRowOf(r));
        returned = co_await client().from(table).insert(rows).select().rows();
        // An answer that is no array counts as no rows, and the caller gets an empty list.
        if (!returned.is_array()) returned = Json::array();
        for (const auto& row : returned) stored.push_back(config->fromJson(row));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return stored;
    if (error) {
        debugLog(u"❌ Failed to add a batch of "_qs + n + u" entities to "_qs + table + u": "_qs + describeError(error));
        // Removed before the error is thrown, so the caller does not meet it while the cache still
        // shows records that were not stored.
        co_await removePlaceholders(this, config, placeholders);
        std::rethrow_exception(error);
    }
    QString failure;
    try {
        co_await storeReturnedRows<T>(config, returned, true);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ addAll: failed to mirror to local DAO: "_qs + failure);
    // Comes after the stored rows are cached. In the reverse order the cache would for a moment
    // hold neither the placeholders nor the real records.
    co_await removePlaceholders(this, config, placeholders);
    debugLog(u"✅ Successfully added a batch of "_qs + n + u" entities to "_qs + table + u" in "_qs +
             QString::number(stopwatch.elapsed()) + u"ms."_qs);
    co_return stored;
}

template <typename T>
QCoro::Task<bool> UniversalEntityService::updateFields(qint64 id, Json fields) {
    auto config = configPtr<T>();
    const QString table = config->tableName;
    const QString keys = keysOf(fields);
    // Nothing to change counts as success: the result is true without any request.
    if (!fields.is_object() || fields.empty()) {
        debugLog(u"⚠️ updateFields called with empty fields for "_qs + table + u" (id="_qs + QString::number(id) +
                 u"). Skipping."_qs);
        co_return true;
    }
    QPointer<UniversalEntityService> self(this);
    std::exception_ptr error;
    Json rows;
    try {
        // Enciphering sits inside the try block, so its failure also ends as a logged false and no
        // request is sent.
        rows = co_await sendUpdate<T>(config, id, FieldCrypto::instance().encryptEntityJson(table, std::move(fields)));
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch block, and the cache
        // repair below has to be awaited.
        error = std::current_exception();
    }
    if (!self) co_return false;
    if (error) {
        debugLog(u"❌ Failed to update fields for entity with id "_qs + QString::number(id) + u" in "_qs + table +
                 u"."_qs);
        debugLog(describeError(error));
        co_await repairCacheAfterForeignKeyViolation(error);
        co_return false;
    }
    // An empty answer is no error: the update matched no row, for instance because the id does not
    // exist.
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ updateFields: no row affected for id "_qs + QString::number(id) + u" in "_qs + table +
                 u". Fields: "_qs + keys);
        co_return false;
    }
    debugLog(u"✅ Successfully updated fields for entity with id "_qs + QString::number(id) + u" in "_qs + table +
             u". Fields: "_qs + keys);
    // Caches the row as the backend returned it, not the fields that were sent.
    co_await mirrorReturnedRow<T>(config, rows[0], u"updateFields"_qs);
    co_return true;
}

// Suppose the column holds [1, 2] and the change appends 3. If another device stores [1, 2, 4]
// after the read, the write conditioned on [1, 2] matches no row; the next round reads [1, 2, 4]
// and writes [1, 2, 4, 3]. The change can therefore run several times and must depend on its
// argument alone.
template <typename T>
QCoro::Task<bool> UniversalEntityService::updateFieldFromCurrent(qint64 id, QString column,
                                                                 std::function<Json(const Json& current)> change,
                                                                 int attempts) {
    auto config = configPtr<T>();
    const QString table = config->tableName;
    // Placeholders and unset ids have no row at the backend.
    if (id <= 0) co_return false;
    QPointer<UniversalEntityService> self(this);
    const std::string key = column.toStdString();
    const bool guarded = detail::guardsDeleted<T>(Json::object());
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Json rows;
        try {
            QueryBuilder read = client().from(table);
            read.select().eq(u"id"_qs, id);
            rows = co_await read.rows();
            if (!self) co_return false;
            if (!rows.is_array() || rows.empty() || (guarded && detail::markedDeleted(rows[0]))) {
                debugLog(u"⚠️ updateFieldFromCurrent: no live row "_qs + table + u'#' + QString::number(id) + u'.');
                // A row found marked deleted is still cached, so the cache learns of the deletion;
                // for a missing row there is nothing to store.
                if (rows.is_array() && !rows.empty()) co_await mirrorReturnedRow<T>(config, rows[0], u"updateFields"_qs);
                co_return false;
            }
            // An absent column is treated as null, so the change has to accept null.
            const Json current = rows[0].contains(key) ? rows[0][key] : Json(nullptr);
            const Json next = change(current);
            // The value is already as wanted, such as a member that is in the list, so no write is
            // sent. The row just read is cached all the same, as the cached copy may be older.
            if (next == current) {
                co_await mirrorReturnedRow<T>(config, rows[0], u"updateFields"_qs);
                co_return true;
            }
            QueryBuilder write = client().from(table);
            write.update(Json{{key, next}}).eq(u"id"_qs, id);
            // In SQL a comparison with NULL is never true, so an equality condition would match no
            // row and use up all attempts; null needs the separate test.
            if (current.is_null())
                write.is(column, nullptr);
            else
                write.eq(column, current);
            // If the row is marked deleted between read and write, the write matches nothing, and
            // the next round's read ends the call with false.
            if (guarded) write.eq(u"deleted"_qs, false);
            rows = co_await write.select().rows();
        } catch (...) {
            if (self)
                debugLog(u"❌ updateFieldFromCurrent failed for "_qs + table + u'#' + QString::number(id) + u": "_qs +
                         describeError(std::current_exception()));
            // A failed request is not retried; further rounds are for writes that matched no row.
            // An exception from the change ends here too.
            co_return false;
        }
        if (!self) co_return false;
        // The select on the write returns the rows it changed, so an empty answer is the sign that
        // the condition no longer held.
        if (rows.is_array() && !rows.empty()) {
            co_await mirrorReturnedRow<T>(config, rows[0], u"updateFields"_qs);
            co_return true;
        }
        debugLog(u"🔁 updateFieldFromCurrent: "_qs + table + u'#' + QString::number(id) + u" changed meanwhile, again."_qs);
    }
    co_return false;
}

template <typename T>
QCoro::Task<int> UniversalEntityService::updateFieldsForIds(std::vector<qint64> ids, Json fields) {
    auto config = configPtr<T>();
    const QString table = config->tableName;
    if (ids.empty() || !fields.is_object() || fields.empty()) co_return 0;
    const QString keys = keysOf(fields);
    // Enciphered once before the loop, so all chunks send the same stored values.
    const Json enciphered = FieldCrypto::instance().encryptFieldUpdate(table, std::move(fields));
    // Placeholders exist only in this cache.
    std::vector<qint64> remote;
    for (qint64 id : ids)
        if (id > 0) remote.push_back(id);
    QPointer<UniversalEntityService> self(this);
    int total = 0;
    for (std::size_t i = 0; i < remote.size(); i += kUpdateChunk) {
        Json chunk = Json::array();
        for (std::size_t k = i; k < std::min(remote.size(), i + kUpdateChunk); ++k) chunk.push_back(remote[k]);
        // The ids are the sole condition, so rows marked deleted are matched as well. No try
        // surrounds the request, which is how its error reaches the caller.
        const Json rows = co_await client().from(table).update(enciphered).in(u"id"_qs, chunk).select().rows();
        if (!self) co_return total;
        if (!rows.is_array()) continue;
        // Counted before caching, because the backend's rows have changed even if the cache cannot
        // take them.
        total += int(rows.size());
        QString failure;
        try {
            co_await storeReturnedRows<T>(config, rows, true);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) debugLog(u"⚠️ updateFieldsForIds: failed to mirror to local DAO: "_qs + failure);
    }
    // The second number is the size of the list as given, placeholders included: three real ids
    // and two placeholders log at most 3/5.
    debugLog(u"✅ updateFieldsForIds: "_qs + QString::number(total) + u'/' + QString::number(ids.size()) +
             u" rows in "_qs + table + u". Fields: "_qs + keys);
    co_return total;
}

}  // namespace halvex
