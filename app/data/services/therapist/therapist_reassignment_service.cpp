/*
 * Fetches the current appointments, therapists and scheduling mode, hands them to the functions of
 * TherapistReassignmentRules, and writes the resulting transfers or cancellations. The conflict
 * queries share one path: futureAppointments, then a single rule. Writes go through writeOne,
 * which turns an exception into false, so a failed write becomes an entry in the outcome's refused
 * list and the run goes on. applyTransfer builds on transferOne, transferAllTo and cancelAll and
 * merges their outcomes with add. The class keeps no state beyond references to four services,
 * which must outlive it and its running tasks.
 */
#include "data/services/therapist/therapist_reassignment_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::allAppointments() {
    // Replaying: the latest list at once, else the first one when it arrives.
    std::optional<std::vector<AppointmentWithDetails>> all = co_await m_appointments.observeAppointmentsWithDetails().first();
    co_return all.value_or(std::vector<AppointmentWithDetails>{});
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::futureAppointments(qint64 therapistId) {
    const std::vector<AppointmentWithDetails> all = co_await allAppointments();
    // The clock is read after the list has arrived, so appointments that slipped into the past
    // during the wait are judged by the later time.
    co_return TherapistReassignmentRules::futureAppointments(all, therapistId, Clock::now());
}

QCoro::Task<std::vector<TherapistWithDetails>> TherapistReassignmentServiceImpl::therapistsWithDetails() {
    std::optional<std::vector<TherapistWithDetails>> list = co_await m_therapists.observeTherapistsWithDetails().first();
    co_return list.value_or(std::vector<TherapistWithDetails>{});
}

// An office that cannot be read does not stop the caller: the error is logged, office stays empty,
// and officeSchedulingMode picks the mode for that case.
QCoro::Task<SchedulingMode> TherapistReassignmentServiceImpl::schedulingMode() {
    std::optional<Office> office;
    try {
        office = co_await m_office.getOffice();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Praxis für den Planungsmodus nicht lesbar: "_qs + QString::fromUtf8(e.what()));
    }
    co_return officeSchedulingMode(office);
}

// Takes its arguments by value, like the other coroutines here. The copies live in the coroutine's
// frame and stay valid while it is suspended, when a reference to a caller's temporary could
// already dangle.
QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForAbsence(
    qint64 therapistId, DateTimeRange range) {
    const std::vector<AppointmentWithDetails> future = co_await futureAppointments(therapistId);
    co_return TherapistReassignmentRules::conflictsForAbsence(future, range);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForWorkingHours(
    qint64 therapistId, WorkingHoursPlan plan, std::optional<Timestamp> rotationAnchor, int rotationWeeks) {
    const std::vector<AppointmentWithDetails> future = co_await futureAppointments(therapistId);
    co_return TherapistReassignmentRules::conflictsForWorkingHours(future, plan, rotationAnchor, rotationWeeks);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForShifts(qint64 therapistId,
                                                                                                     ShiftRoster roster) {
    const std::vector<AppointmentWithDetails> future = co_await futureAppointments(therapistId);
    co_return TherapistReassignmentRules::conflictsForShifts(future, roster);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForPlanChange(
    qint64 therapistId, RotatedPlan before, RotatedPlan after) {
    const std::vector<AppointmentWithDetails> future = co_await futureAppointments(therapistId);
    co_return TherapistReassignmentRules::conflictsForPlanChange(future, before, after);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForRosterChange(
    qint64 therapistId, ShiftRoster before, ShiftRoster after) {
    const std::vector<AppointmentWithDetails> future = co_await futureAppointments(therapistId);
    co_return TherapistReassignmentRules::conflictsForRosterChange(future, before, after);
}

QCoro::Task<AppointmentTransferPlan> TherapistReassignmentServiceImpl::planTransfer(
    std::vector<AppointmentWithDetails> appointments, qint64 therapistId) {
    const std::vector<TherapistWithDetails> therapists = co_await therapistsWithDetails();
    // The full list is needed besides the appointments to move, because the colleagues' own
    // bookings are found only there.
    const std::vector<AppointmentWithDetails> all = co_await allAppointments();
    const SchedulingMode mode = co_await schedulingMode();
    co_return TherapistReassignmentRules::planTransfer(appointments, therapistId, therapists, all, mode);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::unfitForTarget(
    std::vector<AppointmentWithDetails> appointments, qint64 targetTherapistId) {
    if (appointments.empty()) co_return std::vector<AppointmentWithDetails>{};
    const std::vector<TherapistWithDetails> therapists = co_await therapistsWithDetails();
    // The iterator points into therapists, so that list must stay alive and unchanged until the
    // rule has run.
    const auto target = std::find_if(therapists.begin(), therapists.end(),
                                     [&](const TherapistWithDetails& t) { return t.therapist.id == targetTherapistId; });
    if (target == therapists.end()) co_return std::vector<AppointmentWithDetails>{};
    const std::vector<AppointmentWithDetails> all = co_await allAppointments();
    const SchedulingMode mode = co_await schedulingMode();
    co_return TherapistReassignmentRules::unfitForTarget(appointments, *target, all, mode);
}

// Reduces both kinds of failure, a false from updateFields and an exception derived from
// std::exception, to false, so callers have one refusal to handle. Only the exception is logged.
QCoro::Task<bool> TherapistReassignmentServiceImpl::writeOne(qint64 appointmentId, Json fields) {
    try {
        co_return co_await m_entities.updateFields<Appointment>(appointmentId, std::move(fields));
    } catch (const std::exception& e) {
        debugLog(u"❌ Termin "_qs + QString::number(appointmentId) + u" nicht geändert: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<std::optional<Therapist>> TherapistReassignmentServiceImpl::therapistById(qint64 id) {
    const std::vector<TherapistWithDetails> all = co_await therapistsWithDetails();
    for (const TherapistWithDetails& t : all)
        if (t.therapist.id == id) co_return Therapist(t.therapist);
    co_return std::nullopt;
}

QCoro::Task<AppointmentWritesOutcome> TherapistReassignmentServiceImpl::transferOne(AppointmentWithDetails appointment,
                                                                                   std::optional<Therapist> target) {
    AppointmentWritesOutcome outcome;
    const std::optional<qint64> id = appointment.appointment.id;
    const std::optional<qint64> targetId = target ? target->id : std::nullopt;
    // The order of the conditions matters: both ids are checked before they are dereferenced, and
    // nothing is sent unless both exist. A missing id therefore ends as a refusal below.
    if (id && targetId && co_await writeOne(*id, Json{{"therapist_id", *targetId}})) {
        outcome.written = 1;
        co_return outcome;
    }
    bool overlaps = false;
    if (targetId) {
        // Read only after a refusal, so a successful transfer costs no extra read. The overlap has
        // to be worked out before the appointment is moved into the refused entry.
        const std::vector<AppointmentWithDetails> all = co_await allAppointments();
        overlaps = TherapistReassignmentRules::hasOverlappingAppointment(*targetId, appointment.appointment, all);
    }
    outcome.refused.push_back({.appointment = std::move(appointment), .target = std::move(target),
                               .overlapsAtTarget = overlaps});
    co_return outcome;
}

QCoro::Task<AppointmentWritesOutcome> TherapistReassignmentServiceImpl::applyTransfer(
    AppointmentTransferPlan plan, std::optional<qint64> fallbackTargetId) {
    AppointmentWritesOutcome outcome;
    for (const AppointmentWithDetails& a : plan.autoTransfers) {
        std::optional<Therapist> target;
        // An appointment without an id matches no pair here. It reaches transferOne without a
        // target and is reported as refused, with nothing written.
        for (const auto& [appointmentId, therapist] : plan.targetByAppointmentId)
            if (appointmentId == a.appointment.id) target = therapist;
        outcome.add(co_await transferOne(a, target));
    }
    // No fitness check takes place at this point; a caller who wants to know which appointments
    // the fallback colleague cannot take asks unfitForTarget beforehand.
    if (fallbackTargetId)
        outcome.add(co_await transferAllTo(plan.unassigned, *fallbackTargetId));
    else
        outcome.add(co_await cancelAll(plan.unassigned));
    co_return outcome;
}

QCoro::Task<AppointmentWritesOutcome> TherapistReassignmentServiceImpl::transferAllTo(
    std::vector<AppointmentWithDetails> appointments, qint64 targetTherapistId) {
    AppointmentWritesOutcome outcome;
    if (appointments.empty()) co_return outcome;
    std::optional<Therapist> target = co_await therapistById(targetTherapistId);
    // A therapist who is not in the list does not stop the transfer: a Therapist holding just the
    // id is enough for the write, and a refusal can still name that id.
    if (!target) {
        target = Therapist{};
        target->id = targetTherapistId;
    }
    for (const AppointmentWithDetails& a : appointments)
        if (a.appointment.id) outcome.add(co_await transferOne(a, target));
    co_return outcome;
}

QCoro::Task<AppointmentWritesOutcome> TherapistReassignmentServiceImpl::cancelAll(
    std::vector<AppointmentWithDetails> appointments) {
    AppointmentWritesOutcome outcome;
    // Not const, because a refused appointment is moved out of the list into the outcome; its id
    // is used before that.
    for (AppointmentWithDetails& a : appointments) {
        // A skipped appointment counts neither as written nor as refused, here and in
        // transferAllTo. Of three appointments, one without an id and one refused, the outcome
        // shows one written and one refused.
        if (!a.appointment.id) continue;
        if (co_await writeOne(*a.appointment.id, Json{{"status", "canceledByOffice"}}))
            ++outcome.written;
        else
            outcome.refused.push_back({.appointment = std::move(a)});
    }
    co_return outcome;
}

// Takes the other outcome by value so that its refused entries can be moved. They are appended
// behind the existing ones, which keeps refusals in the order of the writes.
void AppointmentWritesOutcome::add(AppointmentWritesOutcome other) {
    written += other.written;
    for (Refused& r : other.refused) refused.push_back(std::move(r));
}

}  // namespace halvex
