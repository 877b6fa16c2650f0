/*
 * Carries single and grouped changes to the backend and mirrors the rows it answers with, so the
 * cache shows what was stored rather than what was sent. Updates go through sendUpdate, which
 * sends changed columns and notes rows found deleted elsewhere; updateChecked reads that note to
 * tell Gone from Failed. An optimistic add shows a row with a negative id until the answer is in,
 * and restoreCachedRow takes a local change back. The coroutines may outlive their service, so
 * many hold a QPointer and test it after a wait before using members.
 */
#pragma once

// The write path of BaseUniversalService: the backend first, then the row it returned into the cache.
// Included by base_universal_service.h.
#include "data/services/universal/base_universal_service.h"
#include "data/services/universal/changed_columns.h"

namespace halvex {

namespace detail {
// The record's backend row without its id: the backend gives new rows their ids.
template <typename T>
Json insertRowOf(const T& record) {
    Json row = record.toJson();
    if (row.is_object()) row.erase("id");
    return row;
}
// What an update of the record sends: the columns of its backend row whose values differ from the
// base's by sameSavedValue (cipher texts are equal for equal texts, and the empty text stays as it is),
// and `id` alone when none differs, so that the backend still answers with the row.
template <typename T>
Json updateRowOf(const T& record, const T& base) {
    Json row = record.toJson();
    if (!row.is_object()) return row;
    // Taken out before the comparison, so the id never counts as a change. If name went from A to
    // B the patch is just the name; if nothing differs for row 7 the patch is its id, 7.
    const Json id = row["id"];
    row.erase("id");
    Json patch = changedColumnsOf(std::move(row), base.toJson());
    if (patch.empty()) patch["id"] = id;
    return patch;
}
// Whether an update of a row of T with this patch leaves rows marked deleted alone: the record keeps a
// deleted mark and the patch does not set it.
template <typename T>
bool guardsDeleted(const Json& patch) {
    // A type without a deleted member gets no guard, as its table has no such column to filter on.
    // A patch with only a name is guarded; one that carries deleted is not, otherwise a deleted
    // row could never be brought back.
    if constexpr (requires(const T& t) { t.deleted; })
        return !patch.contains("deleted");
    else
        return false;
}
}  // namespace detail

// Gives the stored record with its real id, or nothing when the insert failed; backend errors are
// logged and do not reach the caller.
template <typename T>
QCoro::Task<std::optional<T>> BaseUniversalService::add(T record, bool optimistic) {
    // Held as a shared pointer, so the configuration stays alive across the waits even if the type
    // is registered again meanwhile.
    auto config = configPtr<T>();
    const QString table = config->tableName;
    QPointer<BaseUniversalService> self(this);
    debugLog(u"➕ Adding entity to "_qs + table + u"..."_qs);

    std::optional<qint64> placeholder;
    if (optimistic) {
        // Trouble with the placeholder costs only the early display; the insert below goes ahead
        // regardless.
        QString failure;
        try {
            const qint64 id = nextPlaceholderBase(1);
            Json row = record.toJson();
            row["id"] = id;
            const T shown = config->fromJson(row);
            // Marked as pending before the row is written, so removeLeftoverPlaceholders cannot
            // take the row for a leftover while the insert is under way.
            addPendingPlaceholders(table, {id});
            placeholder = id;
            co_await config->dao->insertOrUpdate(shown);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) {
            debugLog(u"⚠️ add: optimistic placeholder skipped: "_qs + failure);
            if (placeholder) removePendingPlaceholders(table, {*placeholder});
            placeholder.reset();
        }
    }
    // Everything comes in as a parameter, because a coroutine keeps its parameters in its own
    // frame, while captures would stay behind in the lambda object.
    auto removePlaceholder = [](BaseUniversalService* s, std::shared_ptr<EntityConfig<T>> c,
                                qint64 id) -> QCoro::Task<void> {
        QString failure;
        try {
            co_await c->dao->deleteById(id);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // The pending mark goes even when the delete failed; a later cleanup can then remove the
        // row, which it would skip as long as the mark stood.
        s->removePendingPlaceholders(c->tableName, {id});
        if (!failure.isEmpty())
            debugLog(u"⚠️ add: failed to remove placeholder "_qs + QString::number(id) + u": "_qs + failure);
    };

    // The error is kept and handled further down, since C++ does not allow co_await inside a catch
    // block.
    std::exception_ptr error;
    Json returned;
    std::optional<T> stored;
    try {
        returned = co_await m_client.from(table).insert(detail::insertRowOf(record)).select().single().rows();
        stored = config->fromJson(returned);
    } catch (...) {
        error = std::current_exception();
    }
    // Nothing of the service may be used from here if it is gone, so a placeholder row then stays
    // in the cache for removeLeftoverPlaceholders.
    if (!self) co_return std::nullopt;
    if (!error) {
        // The stored row first, then the placeholder goes: the record never vanishes from a list.
        co_await mirrorReturnedRow<T>(config, returned, u"add"_qs);
        if (placeholder) co_await removePlaceholder(this, config, *placeholder);
        debugLog(u"✅ Successfully added entity to "_qs + table + u", id: "_qs +
                 (stored->id ? QString::number(*stored->id) : u"null"_qs) + u'.');
        co_return stored;
    }
    debugLog(u"❌ Failed to add entity to "_qs + table + u": "_qs + describeError(error));
    if (placeholder) co_await removePlaceholder(this, config, *placeholder);
    if (self) co_await repairCacheAfterForeignKeyViolation(error);
    co_return std::nullopt;
}

// Returns the changed rows, an empty array when no row matched. Errors of the update itself reach
// the caller; errors of the follow-up read do not.
template <typename T>
QCoro::Task<Json> BaseUniversalService::sendUpdate(std::shared_ptr<EntityConfig<T>> config, qint64 id, Json patch) {
    // A placeholder exists only here: the backend has no such row.
    if (id <= 0) co_return Json::array();
    const bool guarded = detail::guardsDeleted<T>(patch);
    QueryBuilder query = m_client.from(config->tableName);
    query.update(patch).eq(u"id"_qs, id);
    // With this filter a row deleted elsewhere is not changed by a user who still sees it; the
    // update matches nothing instead.
    if (guarded) query.eq(u"deleted"_qs, false);
    QPointer<BaseUniversalService> self(this);
    Json rows = co_await query.select().rows();
    // Only an empty answer to a guarded update goes on, since it alone leaves open whether the row
    // is deleted or not there at all.
    if (!guarded || (rows.is_array() && !rows.empty()) || !self) co_return rows;
    // Nothing changed: when the row was deleted elsewhere, the cache learns it now.
    Json current;
    try {
        current = co_await m_client.from(config->tableName).select().eq(u"id"_qs, id).rows();
    } catch (...) {
        // The read only serves to find the reason. Without it the caller still learns that no row
        // was changed.
        co_return rows;
    }
    if (!self) co_return rows;
    if (current.is_array() && !current.empty() && detail::markedDeleted(current[0])) {
        debugLog(u"⚠️ update: "_qs + config->tableName + u'#' + QString::number(id) + u" was deleted meanwhile."_qs);
        // Leaves a note under a key such as room#7, which updateChecked picks up. The rows
        // returned stay empty, so the update itself still counts as not done.
        m_deletedElsewhere.insert(config->tableName + u'#' + QString::number(id));
        co_await mirrorReturnedRow<T>(config, current[0], u"update"_qs);
    }
    co_return rows;
}

// A missing id is a caller's error and throws. Everything that goes wrong with the request gives
// false, as does an answer without rows.
template <typename T>
QCoro::Task<bool> BaseUniversalService::update(T record, T base) {
    if (!record.id) throw std::invalid_argument("Entity must have an ID to be updated.");
    auto config = configPtr<T>();
    const QString table = config->tableName;
    const qint64 id = *record.id;
    QPointer<BaseUniversalService> self(this);
    debugLog(u"✏️ Updating entity in "_qs + table + u", id: "_qs + QString::number(id) + u"..."_qs);
    std::exception_ptr error;
    Json rows;
    try {
        rows = co_await sendUpdate<T>(config, id, detail::updateRowOf(record, base));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    if (error) {
        debugLog(u"❌ Failed to update entity with id "_qs + QString::number(id) + u" in "_qs + table + u": "_qs +
                 describeError(error));
        // Does something only for a foreign-key violation; other errors leave the cache as it is.
        co_await repairCacheAfterForeignKeyViolation(error);
        co_return false;
    }
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ update: no row affected for id "_qs + QString::number(id) + u" in "_qs + table + u'.');
        co_return false;
    }
    co_await mirrorReturnedRow<T>(config, rows[0], u"update"_qs);
    debugLog(u"✅ Successfully updated entity with id "_qs + QString::number(id) + u" in "_qs + table + u'.');
    co_return true;
}

// For callers that need the reason: backend errors pass through unchanged and no cache repair is
// tried. An update that matched no row becomes a logic_error.
template <typename T>
QCoro::Task<void> BaseUniversalService::updateOrThrow(T record, T base) {
    if (!record.id) throw std::invalid_argument("Entity must have an ID to be updated.");
    auto config = configPtr<T>();
    const QString table = config->tableName;
    const qint64 id = *record.id;
    Json rows = co_await sendUpdate<T>(config, id, detail::updateRowOf(record, base));
    if (!rows.is_array() || rows.empty())
        throw std::logic_error((u"update betraf keine Zeile: "_qs + table + u'#' + QString::number(id) +
                                u" existiert remote nicht (mehr) oder ist nicht sichtbar."_qs)
                                   .toStdString());
    co_await mirrorReturnedRow<T>(config, rows[0], u"updateOrThrow"_qs);
}

// The row at each position of bases is the state its record was changed from. There is no
// rollback: rows that went through stay changed and are cached, even when others fail and the
// result is false.
template <typename T>
QCoro::Task<bool> BaseUniversalService::updateAll(std::vector<T> records, std::vector<T> bases) {
    if (records.empty()) co_return true;
    if (bases.size() != records.size()) throw std::invalid_argument("Every entity needs the base it was changed from.");
    for (const auto& r : records)
        if (!r.id) throw std::invalid_argument("Every entity must have an ID to be updated.");
    auto config = configPtr<T>();
    const QString table = config->tableName;
    QPointer<BaseUniversalService> self(this);
    debugLog(u"✏️ Updating "_qs + QString::number(records.size()) + u" entities in "_qs + table + u"..."_qs);

    // Each request deals with its own error and answers with nothing, so one failed row does not
    // end the loop that collects the others.
    auto one = [](BaseUniversalService* s, std::shared_ptr<EntityConfig<T>> c, qint64 id,
                  Json patch) -> QCoro::Task<std::optional<Json>> {
        const QString t = c->tableName;
        std::exception_ptr error;
        Json rows;
        try {
            rows = co_await s->sendUpdate<T>(c, id, std::move(patch));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            debugLog(u"❌ Failed to update entity with id "_qs + QString::number(id) + u" in "_qs + t + u": "_qs +
                     describeError(error));
            co_await s->repairCacheAfterForeignKeyViolation(error);
            co_return std::nullopt;
        }
        if (!rows.is_array() || rows.empty()) {
            debugLog(u"❌ updateAll: no row with id "_qs + QString::number(id) + u" in "_qs + t + u'.');
            co_return std::nullopt;
        }
        co_return std::move(rows[0]);  // the local answer's row
    };
    // A QCoro task starts running when it is created, so all requests are under way before the
    // first is awaited. Awaiting them in order only collects the answers.
    std::vector<QCoro::Task<std::optional<Json>>> requests;
    for (std::size_t i = 0; i < records.size(); ++i)
        requests.push_back(one(this, config, *records[i].id, detail::updateRowOf(records[i], bases[i])));
    Json returned = Json::array();
    for (auto& request : requests)
        if (auto row = co_await std::move(request)) returned.push_back(std::move(*row));
    // Checked after all tasks are done, because each of them works on this service.
    if (!self) co_return false;

    QString failure;
    try {
        co_await storeReturnedRows<T>(config, returned, true);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ updateAll: failed to mirror to local DAO: "_qs + failure);
    // With three records and two returned rows, one has failed: the two are in the cache by now
    // and the result is still false.
    const std::size_t failed = records.size() - returned.size();
    if (failed > 0) {
        debugLog(u"❌ updateAll: "_qs + QString::number(failed) + u" of "_qs + QString::number(records.size()) +
                 u" rows failed in "_qs + table + u'.');
        co_return false;
    }
    debugLog(u"✅ Successfully updated "_qs + QString::number(records.size()) + u" entities in "_qs + table + u'.');
    co_return true;
}

// Takes back a change shown in the cache but not saved. The backend's current row is the first
// choice; if it cannot be read or does not come back, the base supplies the old values.
template <typename T>
QCoro::Task<void> BaseUniversalService::restoreCachedRow(T changed, T base) {
    const std::optional<qint64> id = recordIdOf(changed);
    // A placeholder has no backend row to return to.
    if (!id || *id <= 0) co_return;
    auto config = configPtr<T>();
    QPointer<BaseUniversalService> self(this);
    Json rows;
    bool read = false;
    try {
        rows = co_await m_client.from(config->tableName).select().eq(u"id"_qs, *id).rows();
        read = true;
    } catch (...) {
    }
    if (!self) co_return;
    if (read && rows.is_array() && !rows.empty()) {
        co_await mirrorReturnedRow<T>(config, rows[0], u"restore"_qs);
        co_return;
    }
    QString failure;
    try {
        // The same comparison as for an update, so exactly the columns the change would have sent
        // are set back. If the cached row has a new name and a phone number that arrived
        // meanwhile, the name returns to the base's and the phone number stays.
        const Json touched = detail::updateRowOf(changed, base);
        const Json was = base.toJson();
        // The cached row as it is (the base when the cache shows it deleted), the touched columns as
        // they were.
        const std::optional<T> cached = co_await config->dao->getById(*id);
        Json row = cached ? cached->toJson() : was;
        // The patch holds the id alone when nothing differed, so it is skipped here and the row is
        // written back as it was read.
        for (const auto& [column, value] : touched.items())
            if (column != "id" && was.contains(column)) row[column] = was[column];
        if (!self) co_return;
        co_await writeRowsInOrder(opsFor(config->tableName), Json::array({row}));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ restore: failed to write the local row: "_qs + failure);
}

// Sets the deleted mark and keeps the row. The cache gets the row the backend returned, mark
// included, by the same path as an update.
template <typename T>
QCoro::Task<bool> BaseUniversalService::delete_(qint64 id) {
    auto config = configPtr<T>();
    const QString table = config->tableName;
    QPointer<BaseUniversalService> self(this);
    debugLog(u"🗑️ Marking "_qs + table + u" id="_qs + QString::number(id) + u" as deleted..."_qs);
    std::exception_ptr error;
    Json rows;
    try {
        // For a placeholder no request is sent. The rows stay null, which is not an array, so the
        // call ends below as "no row affected" and returns false.
        if (id > 0)
            rows = co_await m_client.from(table).update(Json{{"deleted", true}}).eq(u"id"_qs, id).select().rows();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    if (error) {
        debugLog(u"❌ Failed to delete entity with id "_qs + QString::number(id) + u" in "_qs + table + u": "_qs +
                 describeError(error));
        co_return false;
    }
    if (!rows.is_array() || rows.empty()) {
        debugLog(u"⚠️ delete: no row affected for id "_qs + QString::number(id) + u" in "_qs + table + u'.');
        co_return false;
    }
    co_await mirrorReturnedRow<T>(config, rows[0], u"delete"_qs);
    debugLog(u"✅ Successfully marked entity with id "_qs + QString::number(id) + u" as deleted in "_qs + table + u'.');
    co_return true;
}

// update() from the base, and when it changed nothing whether the row was deleted elsewhere meanwhile.
template <typename T>
QCoro::Task<UpdateResult> updateChecked(BaseUniversalService& service, T changed, T base) {
    // Read before changed is moved into the update. A record without an id gives 0 here, and
    // update then throws.
    const qint64 id = recordIdOf(changed).value_or(0);
    // Discards a note left by an earlier update of the same row; otherwise a plain failure now
    // could be reported as Gone.
    service.takeDeletedElsewhere<T>(id);
    if (co_await service.update(std::move(changed), std::move(base))) co_return UpdateResult::Updated;
    co_return service.takeDeletedElsewhere<T>(id) ? UpdateResult::Gone : UpdateResult::Failed;
}

}  // namespace halvex
