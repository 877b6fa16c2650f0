#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/working_time_plan.h"
#include "data/entities/enums/staff_enums.h"

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// Which colleague could take each of a therapist's conflicting appointments.
struct AppointmentTransferPlan {
    std::vector<AppointmentWithDetails> autoTransfers;                // a colleague was found, input order
    std::vector<std::pair<qint64, Therapist>> targetByAppointmentId;  // the colleague of each of them
    std::vector<AppointmentWithDetails> unassigned;                   // no colleague (or no id), input order

    friend bool operator==(const AppointmentTransferPlan&, const AppointmentTransferPlan&) = default;
};

// The rules of moving appointments off a therapist whose working time shrinks, over given lists.
// Times of day are local wall-clock minutes (seconds ignored); dates are local calendar dates.
struct TherapistReassignmentRules {
    // The therapist's appointments that a change can leave uncovered: live, not cancelled, no blocker,
    // ending after now; every other status counts. In list order.
    static std::vector<AppointmentWithDetails> futureAppointments(const std::vector<AppointmentWithDetails>& all,
                                                                  qint64 therapistId, const Timestamp& now);

    // Those that overlap the range (both ends strict); an end at 00:00 counts until 23:59:59 of its date.
    static std::vector<AppointmentWithDetails> conflictsForAbsence(const std::vector<AppointmentWithDetails>& future,
                                                                   const DateTimeRange& range);
    // Those that the plan's ranges on their weekday of their rotation week do not cover.
    static std::vector<AppointmentWithDetails> conflictsForWorkingHours(
        const std::vector<AppointmentWithDetails>& future, const WorkingHoursPlan& plan,
        const std::optional<Timestamp>& rotationAnchor, int rotationWeeks);
    // Those whose date has no roster entry or whose entry's ranges do not cover them.
    static std::vector<AppointmentWithDetails> conflictsForShifts(const std::vector<AppointmentWithDetails>& future,
                                                                  const ShiftRoster& roster);
    // Those a change puts outside the working time: covered by the plan (roster) before, not after.
    // Appointments the plan before did not cover already lay outside it; the change did not move them.
    static std::vector<AppointmentWithDetails> conflictsForPlanChange(const std::vector<AppointmentWithDetails>& future,
                                                                      const RotatedPlan& before, const RotatedPlan& after);
    static std::vector<AppointmentWithDetails> conflictsForRosterChange(const std::vector<AppointmentWithDetails>& future,
                                                                        const ShiftRoster& before, const ShiftRoster& after);

    // One single range starts at or before the appointment's start and ends at or after its end;
    // adjacent ranges are not joined.
    static bool coveredByRanges(const Appointment& appointment, const std::vector<TimeRange>& ranges);

    // The candidate works the whole span on its date (shifts in roster mode, else the working hours of
    // its own rotation week), is not absent, has no meeting of the practice overlapping it and no
    // appointment of `all` (blockers and requests included, cancelled and deleted ones not) at that time.
    static bool isFree(const TherapistWithDetails& candidate, const Timestamp& start, const Timestamp& end,
                       const std::vector<AppointmentWithDetails>& all, SchedulingMode mode);

    // The therapist has another appointment of `all` (blockers and requests included, cancelled and
    // deleted ones not) overlapping the appointment's span.
    static bool hasOverlappingAppointment(qint64 therapistId, const Appointment& appointment,
                                          const std::vector<AppointmentWithDetails>& all);

    // A colleague for each appointment, looked for only when exactly one other active therapist exists:
    // one who shares a role with the source (any, when the source has none), offers every treatment of
    // the appointment, matches the patient's preferred gender and is free.
    static AppointmentTransferPlan planTransfer(const std::vector<AppointmentWithDetails>& appointments,
                                                qint64 sourceTherapistId,
                                                const std::vector<TherapistWithDetails>& therapists,
                                                const std::vector<AppointmentWithDetails>& all, SchedulingMode mode);

    // The appointments for which the target is not free; the appointments themselves are left out of
    // `all` first, so those moved together do not block each other. Roles, treatments and gender are
    // not tested.
    static std::vector<AppointmentWithDetails> unfitForTarget(const std::vector<AppointmentWithDetails>& appointments,
                                                              const TherapistWithDetails& target,
                                                              const std::vector<AppointmentWithDetails>& all,
                                                              SchedulingMode mode);
};

}  // namespace halvex
