/*
 * Sends the difference between the edited rows and the rows the page started from in one backend
 * call, then copies the answer into the local cache. A refusal or failed call ends the function
 * early; once the answer is a JSON object and both services still exist, the result is Updated,
 * whatever becomes of the cache. Both services are plain references held across suspensions, so
 * QPointers are checked before the references are used again.
 */
#include "data/services/therapist/working_hours_plan_write.h"

#include "core/debug_log.h"
#include "data/entities/db/therapist.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QPointer>

namespace halvex {

QCoro::Task<UpdateResult> replaceWorkingHoursPlan(UniversalEntityService& entities, UniversalOneToManyService& children,
                                                  qint64 therapistId, std::optional<int> rotationWeeks,
                                                  std::optional<QDate> anchor, std::vector<TherapistWorkingHour> rows,
                                                  std::vector<TherapistWorkingHour> base) {
    QPointer<UniversalEntityService> entitiesAlive(&entities);
    QPointer<UniversalOneToManyService> childrenAlive(&children);
    auto& hours = children.getOneToManyConfig<TherapistWorkingHour>();
    ChildRowChanges changes = childRowChangesOf(rows, base, hours.parentColumn, therapistId);
    // An unchanged plan needs no call, but a given rotationWeeks is sent even when no row changed.
    if (changes.empty() && !rotationWeeks) co_return UpdateResult::Updated;
    // Without an anchor this is JSON null. The text is only sent together with rotationWeeks.
    const Json anchorText = anchor ? Json(anchor->toString(u"yyyy-MM-dd"_qs).toStdString()) : Json();
    Json stored;
    QString failure;
    // Failed is the starting value, so an exception not derived from std::exception, or an answer
    // that is no object, ends with it.
    UpdateResult refused = UpdateResult::Failed;
    try {
        stored = co_await entities.client().rpc(u"save_working_hours_plan_from"_qs,
                                                {{"p_therapist_id", therapistId},
                                                 {"p_rotation_weeks", rotationWeeks ? Json(*rotationWeeks) : Json()},
                                                 {"p_rotation_anchor_date", rotationWeeks ? anchorText : Json()},
                                                 {"p_base", std::move(changes.base)},
                                                 {"p_rows", std::move(changes.rows)}});
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // std::current_exception() is only set inside the handler, and co_await is not allowed
        // there. So the handler just records the outcome and the refresh waits until after it.
        refused = BaseUniversalService::childRowsRefusal(std::current_exception());
    } catch (...) {
        failure = u"unknown error"_qs;
    }
    if (!entitiesAlive || !childrenAlive) co_return UpdateResult::Failed;
    // stored stays null when the call threw, so the is_object() test also catches an exception
    // whose text is empty.
    if (!failure.isEmpty() || !stored.is_object()) {
        debugLog(u"❌ Failed to store the working hours of therapist "_qs + QString::number(therapistId) + u": "_qs +
                 failure);
        // The page reopened starts from what the backend holds now.
        if (refused == UpdateResult::Changed || refused == UpdateResult::Overlapping)
            co_await children.refreshParentRows<TherapistWorkingHour>(therapistId);
        co_return refused;
    }

    // The cache follows: the therapist's row (remembered, so that its realtime echo is skipped), then the
    // therapist's rows as the backend holds them after the save.
    QString mirrorFailure;
    // The backend has already stored the plan here, so a cache error is kept for the log and does
    // not change the result.
    try {
        if (const Json& row = stored["therapist"]; row.is_object())
            co_await entities.mirrorOwnWrite<Therapist>(row, u"replaceWorkingHoursPlan"_qs);
        // The service may have gone during the wait above. The plan is stored all the same, hence
        // Updated.
        if (!childrenAlive) co_return UpdateResult::Updated;
        co_await children.mirrorParentRows<TherapistWorkingHour>(therapistId, stored["rows"]);
    } catch (const std::exception& e) {
        mirrorFailure = QString::fromUtf8(e.what());
    }
    if (!mirrorFailure.isEmpty()) debugLog(u"⚠️ replaceWorkingHoursPlan: failed to mirror to local DAO: "_qs + mirrorFailure);
    // Counts the rows of the plan, not the changes sent.
    debugLog(u"✅ Working hours of therapist "_qs + QString::number(therapistId) + u" stored: "_qs +
             QString::number(rows.size()) + u" rows"_qs +
             (rotationWeeks ? u", rotation "_qs + QString::number(*rotationWeeks) : QString()) + u"."_qs);
    co_return UpdateResult::Updated;
}

}  // namespace halvex
