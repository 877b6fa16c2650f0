#pragma once

#include "data/services/universal/base_universal_service.h"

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

    // Replaces all children of a parent at the backend in one call, when they are still the ones this
    // device loaded (`base`, none for a new parent): every replacement gives the rows new ids, so one
    // made elsewhere since shows in their ids and is not overwritten (Changed, nothing written). The
    // rows it stored are mirrored in turn with the table's other writes. Failed when the call failed
    // (the cache stays as it was).
    template <typename T>
    QCoro::Task<UpdateResult> replaceAllForParent(std::vector<T> children, qint64 parentId, std::vector<T> base);
};

// The ids of the children a replacement starts from: the live ones.
template <typename T>
Json childIdsOf(const std::vector<T>& children) {
    Json ids = Json::array();
    for (const auto& child : children) {
        const auto id = recordIdOf(child);
        if (id && *id > 0 && !detail::markedDeleted(child.toJson())) ids.push_back(*id);
    }
    return ids;
}

template <typename T>
QCoro::Task<UpdateResult> UniversalOneToManyService::replaceAllForParent(std::vector<T> children, qint64 parentId,
                                                                         std::vector<T> base) {
    auto& c = getOneToManyConfig<T>();
    auto config = configPtr<T>();
    db::BaseOneToManyDao<T>* dao = c.childDao;
    const QString table = c.tableName;
    const QString column = c.parentColumn;
    const QString parent = QString::number(parentId);
    QPointer<UniversalOneToManyService> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    debugLog(u"🧩 Replacing "_qs + table + u" children for "_qs + column + u'=' + parent + u" (count="_qs +
             QString::number(children.size()) + u")..."_qs);
    Json rows = Json::array();
    for (const auto& child : children) {
        Json row = detail::insertRowOf(child);
        row[column.toStdString()] = parentId;
        rows.push_back(std::move(row));
    }
    std::exception_ptr error;
    Json stored;
    try {
        stored = co_await client().rpc(u"replace_child_rows_from"_qs, {{"p_table", table.toStdString()},
                                                                       {"p_parent_column", column.toStdString()},
                                                                       {"p_parent_id", parentId},
                                                                       {"p_base_ids", childIdsOf(base)},
                                                                       {"p_rows", rows}});
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return UpdateResult::Failed;
    if (error) {
        debugLog(u"❌ Failed to replace records in "_qs + table + u" for parent ID "_qs + parent + u": "_qs +
                 describeError(error));
        co_return childrenChangedElsewhere(error) ? UpdateResult::Changed : UpdateResult::Failed;
    }
    QString failure;
    try {
        std::vector<qint64> old;
        for (const auto& child : co_await dao->getAllByParentId(parentId))
            if (const auto id = recordIdOf(child)) old.push_back(*id);
        if (!self) co_return UpdateResult::Updated;
        if (!old.empty()) co_await deleteCachedRows(table, std::move(old));
        if (stored.is_array() && !stored.empty()) co_await storeReturnedRows<T>(config, stored, false);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ replaceAllForParent: failed to mirror to local DAO: "_qs + failure);
    debugLog(u"✅ Successfully replaced children in "_qs + table + u" for parent ID "_qs + parent + u". New count: "_qs +
             QString::number(children.size()) + u". Took "_qs + QString::number(stopwatch.elapsed()) + u"ms."_qs);
    co_return UpdateResult::Updated;
}

}  // namespace halvex
