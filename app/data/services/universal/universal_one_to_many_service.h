#pragma once

#include "data/services/universal/base_universal_service.h"
#include "data/services/universal/child_row_changes.h"

#include <algorithm>

namespace halvex {

// The sync service of the child tables with a parent column (working hours, shifts, absences,
// meetings, invoice items, block items, appointment fee items).
class UniversalOneToManyService : public BaseUniversalService {
    Q_OBJECT
public:
    using BaseUniversalService::BaseUniversalService;
    using BaseUniversalService::registerEntity;

    template <typename T>
    void registerEntity(OneToManyConfig<T> config) {
        registerOneToMany<T>(std::move(config));
    }

    template <typename T>
    OneToManyConfig<T>& getOneToManyConfig() const {
        return oneToManyConfigOf<T>();
    }

    // The live children of a parent.
    template <typename T>
    Stream<std::vector<T>> observeForParent(qint64 parentId) {
        return getOneToManyConfig<T>().childDao->observeByParentId(parentId);
    }
    template <typename T>
    QCoro::Task<std::vector<T>> getAllForParent(qint64 parentId) {
        return getOneToManyConfig<T>().childDao->getAllByParentId(parentId);
    }

    // Saves this desk's change of a parent's children (`children`, the lines it wants) against the live
    // lines it loaded (`base`; none for a new parent), line by line (`childRowChangesOf`): lines it left
    // alone keep their ids and whatever another desk did to them, changed lines are updated, new ones
    // inserted, removed ones deleted. Changed, with nothing written, when a line this desk changed or
    // removed was changed or removed elsewhere since it loaded; the cache then holds the backend's
    // current lines before the answer, so that a reopened editor starts from them. The parent's lines
    // after the save are mirrored in turn with the table's other writes. Gone, with nothing written, when
    // the parent was deleted; Overlapping, likewise and with the cache brought current, when a therapist's
    // time written would lie over another of that day. Failed when the call failed (the cache stays as
    // it was).
    template <typename T>
    QCoro::Task<UpdateResult> replaceAllForParent(std::vector<T> children, qint64 parentId, std::vector<T> base,
                                                  LineMatching matching = LineMatching::byIdOrContent);

    // Makes the cached children of a parent the given backend rows: these stored, then the others
    // removed, in turn with the table's other writes.
    template <typename T>
    QCoro::Task<void> mirrorParentRows(qint64 parentId, Json rows);
    // Reads the parent's children at the backend and mirrors them; false when they could not be read.
    template <typename T>
    QCoro::Task<bool> refreshParentRows(qint64 parentId);
};

template <typename T>
QCoro::Task<void> UniversalOneToManyService::mirrorParentRows(qint64 parentId, Json rows) {
    auto& c = getOneToManyConfig<T>();
    db::BaseOneToManyDao<T>* dao = c.childDao;
    const QString table = c.tableName;
    QPointer<UniversalOneToManyService> self(this);
    if (!rows.is_array()) rows = Json::array();
    std::vector<qint64> now;
    for (const Json& row : rows)
        if (row.is_object() && row.contains("id") && row["id"].is_number_integer()) now.push_back(row["id"].get<qint64>());
    if (!rows.empty()) co_await storeReturnedRows<T>(configPtr<T>(), rows, false);
    if (!self) co_return;
    std::vector<qint64> gone;
    for (const auto& child : co_await dao->getAllByParentId(parentId))
        if (const auto id = recordIdOf(child); id && std::find(now.begin(), now.end(), *id) == now.end())
            gone.push_back(*id);
    if (!self) co_return;
    if (!gone.empty()) co_await deleteCachedRows(table, std::move(gone));
}

template <typename T>
QCoro::Task<bool> UniversalOneToManyService::refreshParentRows(qint64 parentId) {
    auto& c = getOneToManyConfig<T>();
    const QString table = c.tableName;
    const QString column = c.parentColumn;
    QPointer<UniversalOneToManyService> self(this);
    Json rows;
    QString failure;
    try {
        rows = co_await client().from(table).select().eq(column, parentId).order(u"id"_qs).rows();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return false;
    if (!failure.isEmpty() || !rows.is_array()) {
        debugLog(u"⚠️ "_qs + table + u" of parent "_qs + QString::number(parentId) + u" not read: "_qs + failure);
        co_return false;
    }
    try {
        co_await mirrorParentRows<T>(parentId, std::move(rows));
    } catch (const std::exception& e) {
        debugLog(u"⚠️ "_qs + table + u" of parent "_qs + QString::number(parentId) + u" not mirrored: "_qs +
                 QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return true;
}

template <typename T>
QCoro::Task<UpdateResult> UniversalOneToManyService::replaceAllForParent(std::vector<T> children, qint64 parentId,
                                                                         std::vector<T> base, LineMatching matching) {
    auto& c = getOneToManyConfig<T>();
    const QString table = c.tableName;
    const QString column = c.parentColumn;
    const QString parent = QString::number(parentId);
    QPointer<UniversalOneToManyService> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    ChildRowChanges changes = childRowChangesOf(children, base, column, parentId, matching);
    debugLog(u"🧩 Saving "_qs + table + u" children for "_qs + column + u'=' + parent + u" (rows="_qs +
             QString::number(changes.rows.size()) + u", base="_qs + QString::number(changes.base.size()) + u")..."_qs);
    if (changes.empty()) co_return UpdateResult::Updated;
    std::exception_ptr error;
    Json stored;
    try {
        stored = co_await client().rpc(u"save_child_rows_from"_qs, {{"p_table", table.toStdString()},
                                                                    {"p_parent_column", column.toStdString()},
                                                                    {"p_parent_id", parentId},
                                                                    {"p_base", std::move(changes.base)},
                                                                    {"p_rows", std::move(changes.rows)}});
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return UpdateResult::Failed;
    if (error) {
        debugLog(u"❌ Failed to replace records in "_qs + table + u" for parent ID "_qs + parent + u": "_qs +
                 describeError(error));
        const UpdateResult refused = childRowsRefusal(error);
        if (refused == UpdateResult::Changed || refused == UpdateResult::Overlapping)
            co_await refreshParentRows<T>(parentId);
        co_return refused;
    }
    QString failure;
    try {
        co_await mirrorParentRows<T>(parentId, std::move(stored));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ replaceAllForParent: failed to mirror to local DAO: "_qs + failure);
    debugLog(u"✅ Successfully replaced children in "_qs + table + u" for parent ID "_qs + parent + u". New count: "_qs +
             QString::number(children.size()) + u". Took "_qs + QString::number(stopwatch.elapsed()) + u"ms."_qs);
    co_return UpdateResult::Updated;
}

}  // namespace halvex
