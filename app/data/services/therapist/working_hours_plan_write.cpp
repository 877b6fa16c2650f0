#include "data/services/therapist/working_hours_plan_write.h"

#include "core/debug_log.h"
#include "data/entities/db/therapist.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QPointer>

namespace halvex {

QCoro::Task<UpdateResult> replaceWorkingHoursPlan(UniversalEntityService& entities, UniversalOneToManyService& children,
                                                  qint64 therapistId, int rotationWeeks, std::optional<QDate> anchor,
                                                  std::vector<TherapistWorkingHour> rows,
                                                  std::vector<TherapistWorkingHour> base) {
    QPointer<UniversalEntityService> entitiesAlive(&entities);
    QPointer<UniversalOneToManyService> childrenAlive(&children);
    auto& hours = children.getOneToManyConfig<TherapistWorkingHour>();
    const QString table = hours.tableName;
    const QString column = hours.parentColumn;
    Json rowList = Json::array();
    for (const TherapistWorkingHour& row : rows) {
        Json r = row.toJson();
        r.erase("id");
        r[column.toStdString()] = therapistId;
        rowList.push_back(std::move(r));
    }
    const Json anchorText = anchor ? Json(anchor->toString(u"yyyy-MM-dd"_qs).toStdString()) : Json();
    Json stored;
    QString failure;
    bool changedElsewhere = false;
    try {
        stored = co_await entities.client().rpc(u"replace_working_hours_plan_from"_qs,
                                                {{"p_therapist_id", therapistId},
                                                 {"p_rotation_weeks", rotationWeeks},
                                                 {"p_rotation_anchor_date", anchorText},
                                                 {"p_base_ids", childIdsOf(base)},
                                                 {"p_rows", rowList}});
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        changedElsewhere = BaseUniversalService::childrenChangedElsewhere(std::current_exception());
    } catch (...) {
        failure = u"unknown error"_qs;
    }
    if (!entitiesAlive || !childrenAlive) co_return UpdateResult::Failed;
    if (!failure.isEmpty() || !stored.is_object()) {
        debugLog(u"❌ Failed to store the working hours of therapist "_qs + QString::number(therapistId) + u": "_qs +
                 failure);
        co_return changedElsewhere ? UpdateResult::Changed : UpdateResult::Failed;
    }

    // The cache follows: the therapist's row (remembered, so that its realtime echo is skipped), then the
    // therapist's rows replaced by the stored ones, as a child-row replacement does.
    QString mirrorFailure;
    try {
        auto& therapists = entities.getConfig<Therapist>();
        if (const Json& row = stored["therapist"]; row.is_object())
            co_await entities.mirrorOwnWrite<Therapist>(row, u"replaceWorkingHoursPlan"_qs);
        if (!childrenAlive) co_return UpdateResult::Updated;
        std::vector<qint64> old;
        for (const TherapistWorkingHour& row : co_await hours.childDao->getAllByParentId(therapistId))
            if (row.id) old.push_back(*row.id);
        if (!childrenAlive) co_return UpdateResult::Updated;
        if (!old.empty()) co_await children.deleteCachedRows(table, std::move(old));
        if (!childrenAlive) co_return UpdateResult::Updated;
        if (const Json& list = stored["rows"]; list.is_array() && !list.empty())
            co_await children.storeRows<TherapistWorkingHour>(list);
        (void)therapists;
    } catch (const std::exception& e) {
        mirrorFailure = QString::fromUtf8(e.what());
    }
    if (!mirrorFailure.isEmpty()) debugLog(u"⚠️ replaceWorkingHoursPlan: failed to mirror to local DAO: "_qs + mirrorFailure);
    debugLog(u"✅ Working hours of therapist "_qs + QString::number(therapistId) + u" stored: "_qs +
             QString::number(rows.size()) + u" rows, rotation "_qs + QString::number(rotationWeeks) + u"."_qs);
    co_return UpdateResult::Updated;
}

}  // namespace halvex
