// A therapist's weekly working hours: the plan stored with its rotation after the conflict step, the values
// of the working-time sections and the way to the roster page.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/clock.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/working_hours_plan_write.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "ui/office/screens/therapists/detail/working_hours/working_time_values.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"

#include <QPointer>

namespace halvex {

// A snapshot of the shown rows with their rotation and anchor, taken when the editor opens and
// later compared with what is stored. Without a therapist it is empty.
OpenedWorkingHours TherapistDetailViewModel::openedWorkingHours() const {
    if (!state().therapist) return {};
    const Therapist& t = state().therapist->therapist;
    return {.rows = state().therapist->workingHours, .rotationWeeks = working_hours::rotationOf(t), .anchor = t.rotationAnchorDate};
}

// QML only passes this value along and hands it back to saveWorkingHours(), which recognises it by
// its type.
QVariant TherapistDetailViewModel::workingHoursBase() const { return QVariant::fromValue(openedWorkingHours()); }

// Brings the plan into range, looks for appointments it would conflict with, and passes the write
// as a function to the conflict step, which decides when it runs. Nothing is stored before that.
QCoro::Task<bool> TherapistDetailViewModel::saveWorkingHoursPlan(int rotationWeeks, WorkingHoursPlan hoursByWeek,
                                                                 std::optional<OpenedWorkingHours> opened) {
    const Therapist* t = record();
    if (!t || !t->id) {
        toast().logErrorUnreported(context(), u"Kein Therapeut ausgewählt."_qs);
        co_return false;
    }
    if (!m_deps.entities || !m_deps.children || !m_deps.office) co_return false;
    const qint64 therapistId = *t->id;
    // The change starts from what the editor showed, not from rows that reached the page since.
    const OpenedWorkingHours base = opened ? std::move(*opened) : openedWorkingHours();
    // Keeps both counts between 1 and kWeeks, so a 0 becomes 1. Plan, anchor and conflict check
    // below then work with the same number of weeks.
    const int baseWeeks = std::clamp(base.rotationWeeks, 1, working_hours::kWeeks);
    rotationWeeks = std::clamp(rotationWeeks, 1, working_hours::kWeeks);
    const WorkingHoursPlan plan = working_hours::restrictedPlan(hoursByWeek, rotationWeeks);
    // A new rotation starts with the current week as its first week.
    std::optional<Timestamp> anchor;
    // A single-week plan has no anchor. From two weeks on an existing anchor is kept, because a
    // new one could shift which week counts as the first.
    if (rotationWeeks >= 2) anchor = base.anchor ? *base.anchor : anchorForCurrentWeekIndex();
    // Going from 1 to 2 weeks is a change, and so is an anchor gained or dropped at the same
    // count. The dates are compared last: by then both anchors are known to exist or to be missing
    // together, so base.anchor can be read. The time of day doesn't count.
    const bool rotationChanged = rotationWeeks != baseWeeks || (anchor.has_value() != base.anchor.has_value()) ||
                                 (anchor && anchor->date() != base.anchor->date());

    // The page can be closed during the wait below. The guard is checked right after it, before
    // any member is used again.
    OwnerGuard<TherapistDetailViewModel> self(this);
    std::vector<AppointmentWithDetails> conflicts;
    if (m_deps.reassignment) {
        // The old plan comes from the base too, so the conflicts are those between what the editor
        // showed and what is to be saved.
        const RotatedPlan before{.plan = working_hours::restrictedPlan(working_hours::planFromRows(base.rows), baseWeeks),
                                 .anchor = base.anchor,
                                 .rotationWeeks = baseWeeks};
        conflicts = co_await m_deps.reassignment->conflictsForPlanChange(
            therapistId, before, RotatedPlan{.plan = plan, .anchor = anchor, .rotationWeeks = rotationWeeks});
        if (!self) co_return false;
    }
    const std::optional<QDate> anchorDate = anchor ? std::optional<QDate>(anchor->date()) : std::nullopt;
    // Rotation and rows in one write; the conflict step moves appointments only after it.
    // A confirmed change is stored and told also when the page closes while it is written.
    const WorkingTimeChange store = [office = m_deps.office, entities = m_deps.entities, children = m_deps.children,
                                     toasts = &toast(), where = QPointer<QObject>(context()), therapistId, rotationWeeks,
                                     anchorDate, plan, rotationChanged, shown = base.rows]() -> QCoro::Task<bool> {
        const qint64 officeId = co_await office->getOfficeId();
        const Timestamp now = Clock::now();
        std::vector<TherapistWorkingHour> rows;
        // One row per time range: two weeks with 8 to 12 and 13 to 17 on one weekday give four
        // rows. They carry no id, and a day without ranges gives none.
        for (const auto& [week, days] : plan)
            for (const auto& [weekday, ranges] : days)
                for (const TimeRange& r : ranges)
                    rows.push_back({.createdAt = now,
                                    .therapistId = therapistId,
                                    .weekday = weekday,
                                    .startTime = r.start,
                                    .endTime = r.end,
                                    .officeId = officeId,
                                    .weekIndex = week});
        // The rotation only when this page changed it: another desk's rotation stays otherwise.
        const UpdateResult result =
            co_await replaceWorkingHoursPlan(*entities, *children, therapistId,
                                             rotationChanged ? std::optional<int>(rotationWeeks) : std::nullopt,
                                             anchorDate, std::move(rows), shown);
        // Each refusal has its own message, since the user has to reopen the editor after a change
        // or an overlap but can do nothing about a deleted therapist.
        if (result == UpdateResult::Updated)
            toasts->logInfo(where, u"Arbeitszeiten aktualisiert."_qs);
        else if (result == UpdateResult::Changed)
            toasts->logBlocked(where, u"Die Arbeitszeiten wurden inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
        else if (result == UpdateResult::Overlapping)
            toasts->logBlocked(where, u"Die Arbeitszeiten überschneiden sich mit inzwischen gespeicherten Zeiten. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
        else if (result == UpdateResult::Gone)
            tellDeletedElsewhere(*toasts, where, u"Der Therapeut"_qs);
        else
            // Nothing was stored: with a new rotation that is what failed to be kept.
            toasts->logError(where, rotationChanged ? u"Rotation konnte nicht gespeichert werden."_qs
                                                    : u"Arbeitszeiten konnten nicht aktualisiert werden."_qs);
        co_return result == UpdateResult::Updated;
    };
    // The lambda is a coroutine whose captures live in the lambda object, so store must outlast
    // its run. Awaiting here keeps this local alive until the conflict step is done.
    co_return co_await resolveAppointmentConflicts(std::move(conflicts), store, WorkingTimeChangeKind::weeklyPlan);
}

// Entry point for QML. A base of any other type, such as undefined, is left out, and the save then
// starts from the rows shown at that moment.
QmlAnswer* TherapistDetailViewModel::saveWorkingHours(int rotationWeeks, const QVariant& hoursByWeek,
                                                      const QVariant& opened) {
    std::optional<OpenedWorkingHours> base;
    if (opened.metaType() == QMetaType::fromType<OpenedWorkingHours>()) base = opened.value<OpenedWorkingHours>();
    return QmlAnswer::of(saveWorkingHoursPlan(rotationWeeks, working_hours::planFromVariant(hoursByWeek), std::move(base)));
}

void TherapistDetailViewModel::openShiftSchedule() {
    // Needs both: the therapist goes into the route's arguments and the context is what the
    // navigation starts from.
    if (!state().therapist || !context()) return;
    navigate(context(), routeTo(ShiftScheduleRouteArgs{.therapist = *state().therapist}));
}

QVariantMap TherapistDetailViewModel::workingTimeValueMap() const {
    // An empty map in place of a null value, so the reader gets a map in either case.
    return state().therapist ? workingTimeValues(*state().therapist) : QVariantMap{};
}

}  // namespace halvex
