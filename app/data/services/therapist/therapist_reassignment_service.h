#pragma once

#include "core/date_time_range.h"
#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/appointment_with_details.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class AppointmentService;

// Finds the appointments that a change of a therapist's working time leaves without the therapist.
class TherapistReassignmentService {
public:
    virtual ~TherapistReassignmentService() = default;
    // The therapist's live, not cancelled, non-blocker appointments that end after now and overlap the
    // range; an end at 00:00 counts until 23:59:59 of that day. Empty until the first list arrived.
    virtual QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForAbsence(qint64 therapistId,
                                                                                 DateTimeRange range) = 0;
};

class TherapistReassignmentServiceImpl final : public QObject, public TherapistReassignmentService {
public:
    // Keeps the appointment service's latest list of all appointments.
    explicit TherapistReassignmentServiceImpl(AppointmentService& appointments, QObject* parent = nullptr);

    QCoro::Task<std::vector<AppointmentWithDetails>> conflictsForAbsence(qint64 therapistId,
                                                                         DateTimeRange range) override;

    // The rule on a given list, at the given moment.
    static std::vector<AppointmentWithDetails> conflictsForAbsenceIn(const std::vector<AppointmentWithDetails>& all,
                                                                     qint64 therapistId, const DateTimeRange& range,
                                                                     const Timestamp& now);

private:
    std::vector<AppointmentWithDetails> m_latest;
    Subscription m_subscription;
};

}  // namespace halvex
