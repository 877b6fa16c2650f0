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
    co_return TherapistReassignmentRules::futureAppointments(all, therapistId, Clock::now());
}

QCoro::Task<std::vector<TherapistWithDetails>> TherapistReassignmentServiceImpl::therapistsWithDetails() {
    std::optional<std::vector<TherapistWithDetails>> list = co_await m_therapists.observeTherapistsWithDetails().first();
    co_return list.value_or(std::vector<TherapistWithDetails>{});
}

QCoro::Task<SchedulingMode> TherapistReassignmentServiceImpl::schedulingMode() {
    std::optional<Office> office;
    try {
        office = co_await m_office.getOffice();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Praxis für den Planungsmodus nicht lesbar: "_qs + QString::fromUtf8(e.what()));
    }
    co_return officeSchedulingMode(office);
}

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

QCoro::Task<AppointmentTransferPlan> TherapistReassignmentServiceImpl::planTransfer(
    std::vector<AppointmentWithDetails> appointments, qint64 therapistId) {
    const std::vector<TherapistWithDetails> therapists = co_await therapistsWithDetails();
    const std::vector<AppointmentWithDetails> all = co_await allAppointments();
    const SchedulingMode mode = co_await schedulingMode();
    co_return TherapistReassignmentRules::planTransfer(appointments, therapistId, therapists, all, mode);
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::unfitForTarget(
    std::vector<AppointmentWithDetails> appointments, qint64 targetTherapistId) {
    if (appointments.empty()) co_return std::vector<AppointmentWithDetails>{};
    const std::vector<TherapistWithDetails> therapists = co_await therapistsWithDetails();
    const auto target = std::find_if(therapists.begin(), therapists.end(),
                                     [&](const TherapistWithDetails& t) { return t.therapist.id == targetTherapistId; });
    if (target == therapists.end()) co_return std::vector<AppointmentWithDetails>{};
    const std::vector<AppointmentWithDetails> all = co_await allAppointments();
    const SchedulingMode mode = co_await schedulingMode();
    co_return TherapistReassignmentRules::unfitForTarget(appointments, *target, all, mode);
}

QCoro::Task<bool> TherapistReassignmentServiceImpl::writeOne(qint64 appointmentId, Json fields) {
    try {
        co_return co_await m_entities.updateFields<Appointment>(appointmentId, std::move(fields));
    } catch (const std::exception& e) {
        debugLog(u"❌ Termin "_qs + QString::number(appointmentId) + u" nicht geändert: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<bool> TherapistReassignmentServiceImpl::writeEach(std::vector<AppointmentWithDetails> appointments,
                                                              Json fields) {
    bool all = true;
    for (const AppointmentWithDetails& d : appointments) {
        if (!d.appointment.id) continue;
        const bool written = co_await writeOne(*d.appointment.id, fields);
        all = all && written;
    }
    co_return all;
}

QCoro::Task<bool> TherapistReassignmentServiceImpl::applyTransfer(AppointmentTransferPlan plan,
                                                                  std::optional<qint64> fallbackTargetId) {
    bool all = true;
    for (const auto& entry : plan.targetByAppointmentId) {
        bool written = false;
        if (const std::optional<qint64> target = entry.second.id)
            written = co_await writeOne(entry.first, Json{{"therapist_id", *target}});
        all = all && written;
    }
    bool rest = false;
    if (fallbackTargetId)
        rest = co_await transferAllTo(plan.unassigned, *fallbackTargetId);
    else
        rest = co_await cancelAll(plan.unassigned);
    co_return all && rest;
}

QCoro::Task<bool> TherapistReassignmentServiceImpl::transferAllTo(std::vector<AppointmentWithDetails> appointments,
                                                                  qint64 targetTherapistId) {
    co_return co_await writeEach(std::move(appointments), Json{{"therapist_id", targetTherapistId}});
}

QCoro::Task<bool> TherapistReassignmentServiceImpl::cancelAll(std::vector<AppointmentWithDetails> appointments) {
    co_return co_await writeEach(std::move(appointments), Json{{"status", "canceledByOffice"}});
}

}  // namespace halvex
