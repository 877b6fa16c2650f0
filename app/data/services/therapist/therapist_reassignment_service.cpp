#include "data/services/therapist/therapist_reassignment_service.h"

#include "core/clock.h"
#include "data/services/appointments/appointment_service.h"

#include <QTime>

namespace halvex {

TherapistReassignmentServiceImpl::TherapistReassignmentServiceImpl(AppointmentService& appointments, QObject* parent)
    : QObject(parent) {
    m_subscription = appointments.observeAppointmentsWithDetails().listen(
        this, [this](const std::vector<AppointmentWithDetails>& list) { m_latest = list; });
}

std::vector<AppointmentWithDetails> TherapistReassignmentServiceImpl::conflictsForAbsenceIn(
    const std::vector<AppointmentWithDetails>& all, qint64 therapistId, const DateTimeRange& range,
    const Timestamp& now) {
    const QDateTime localEnd = range.end.toLocal().toQDateTime();
    const Timestamp end = localEnd.time().hour() == 0 && localEnd.time().minute() == 0
                              ? Timestamp::localFromParts(localEnd.date(), QTime(23, 59, 59))
                              : range.end;
    std::vector<AppointmentWithDetails> out;
    for (const AppointmentWithDetails& d : all) {
        const Appointment& a = d.appointment;
        if (a.therapistId != therapistId || a.deleted || a.wasCanceled() || a.blocker || !(a.end > now)) continue;
        if (a.start < end && a.end > range.start) out.push_back(d);
    }
    return out;
}

QCoro::Task<std::vector<AppointmentWithDetails>> TherapistReassignmentServiceImpl::conflictsForAbsence(
    qint64 therapistId, DateTimeRange range) {
    co_return conflictsForAbsenceIn(m_latest, therapistId, range, Clock::now());
}

}  // namespace halvex
