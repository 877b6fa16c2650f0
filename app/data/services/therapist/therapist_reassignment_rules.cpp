/*
 * Decides which appointments a changed working time leaves uncovered and which colleague could
 * take them, by filtering the lists it is given; nothing is stored here. `futureAppointments`
 * narrows a list to one therapist's live appointments, and the conflict filters rely on that, as
 * they test neither therapist nor cancellation themselves. `planTransfer` and `unfitForTarget`
 * then hold appointments against a colleague through `isFree`. Working hours and meetings are
 * compared in local minutes of the day, overlaps between appointments as instants.
 */
#include "data/services/therapist/therapist_reassignment_rules.h"

#include "data/entities/db/therapist_working_hour.h"
#include "data/services/appointmentfinder/local_time.h"
#include "data/services/appointmentfinder/scheduling_utils.h"

#include <QTime>

#include <algorithm>
#include <unordered_set>

namespace halvex {

namespace {

// The local wall-clock minute of an instant, seconds ignored.
int wallMinute(const Timestamp& t) {
    // Cutting the seconds makes 12:00:30 count as 720, so it still fits a range that ends at
    // 12:00.
    const QTime time = t.toLocal().toQDateTime().time();
    return time.hour() * 60 + time.minute();
}

int minuteOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

// Live, not cancelled: the appointment takes its therapist's time.
bool occupies(const Appointment& a) { return !a.deleted && !a.wasCanceled(); }

bool sharesRole(const Therapist& candidate, const std::vector<TherapistRole>& roles) {
    if (roles.empty()) return true;
    const std::vector<TherapistRole> own = candidate.roleList();
    return std::any_of(roles.begin(), roles.end(),
                       [&own](TherapistRole r) { return std::find(own.begin(), own.end(), r) != own.end(); });
}

// A treatment of the appointment without an id cannot be looked up and does not rule the candidate
// out; one of the candidate's without an id adds nothing to the offer. An appointment without
// treatments passes.
bool offersTreatments(const TherapistWithDetails& candidate, const AppointmentWithDetails& a) {
    std::unordered_set<qint64> offered;
    for (const Treatment& t : candidate.treatments)
        if (t.id) offered.insert(*t.id);
    return std::all_of(a.treatments.begin(), a.treatments.end(),
                       [&offered](const Treatment& t) { return !t.id || offered.count(*t.id) > 0; });
}

// An unset and an empty wish both mean no preference. A set wish needs the exact string, so a
// candidate with no gender recorded fails it.
bool matchesPreferredGender(const Therapist& candidate, const Patient& patient) {
    const QString wanted = patient.preferredTherapistGender.value_or(QString());
    return wanted.isEmpty() || candidate.gender.value_or(QString()) == wanted;
}

template <typename Keep>
std::vector<AppointmentWithDetails> keepIf(const std::vector<AppointmentWithDetails>& list, Keep keep) {
    std::vector<AppointmentWithDetails> out;
    for (const AppointmentWithDetails& d : list)
        if (keep(d)) out.push_back(d);
    return out;
}

}  // namespace

std::vector<AppointmentWithDetails> TherapistReassignmentRules::futureAppointments(
    const std::vector<AppointmentWithDetails>& all, qint64 therapistId, const Timestamp& now) {
    return keepIf(all, [&](const AppointmentWithDetails& d) {
        const Appointment& a = d.appointment;
        // Testing the end, not the start, keeps an appointment that is running at `now`.
        return a.therapistId == therapistId && occupies(a) && !a.blocker && a.end > now;
    });
}

std::vector<AppointmentWithDetails> TherapistReassignmentRules::conflictsForAbsence(
    const std::vector<AppointmentWithDetails>& future, const DateTimeRange& range) {
    const QDateTime localEnd = range.end.toLocal().toQDateTime();
    // With the range end on Friday 00:00, an appointment on Friday from 09:00 to 10:00 collides,
    // since the end moves to Friday 23:59:59. An end at Friday 12:00 stays as it is.
    const Timestamp end = localEnd.time().hour() == 0 && localEnd.time().minute() == 0
                              ? Timestamp::localFromParts(localEnd.date(), QTime(23, 59, 59))
                              : range.end;
    return keepIf(future, [&](const AppointmentWithDetails& d) {
        return d.appointment.start < end && d.appointment.end > range.start;
    });
}

std::vector<AppointmentWithDetails> TherapistReassignmentRules::conflictsForWorkingHours(
    const std::vector<AppointmentWithDetails>& future, const WorkingHoursPlan& plan,
    const std::optional<Timestamp>& rotationAnchor, int rotationWeeks) {
    return keepIf(future, [&](const AppointmentWithDetails& d) {
        const QDate date = localDate(d.appointment.start);
        const int week = rotationWeekIndex(rotationWeeks, rotationAnchor, date);
        const auto days = plan.find(week);
        if (days == plan.end()) return true;
        // Qt counts weekdays from 1 for Monday, the plan's keys from 0, so a Wednesday looks up
        // key 2. A day without an entry counts as not worked, like a rotation week missing from
        // the plan.
        const auto ranges = days->second.find(date.dayOfWeek() - 1);
        return ranges == days->second.end() || !coveredByRanges(d.appointment, ranges->second);
    });
}

std::vector<AppointmentWithDetails> TherapistReassignmentRules::conflictsForShifts(
    const std::vector<AppointmentWithDetails>& future, const ShiftRoster& roster) {
    return keepIf(future, [&](const AppointmentWithDetails& d) {
        const auto day = roster.find(localDate(d.appointment.start));
        return day == roster.end() || !coveredByRanges(d.appointment, day->second);
    });
}

namespace {

// `now` without the appointments of `before`.
std::vector<AppointmentWithDetails> without(const std::vector<AppointmentWithDetails>& now,
                                            const std::vector<AppointmentWithDetails>& before) {
    // The span is compared besides the id. Entries without an id match by span alone, which is
    // enough here: coverage depends on start and end, so equal spans get the same verdict under
    // one plan.
    return keepIf(now, [&](const AppointmentWithDetails& d) {
        return std::none_of(before.begin(), before.end(), [&](const AppointmentWithDetails& b) {
            return b.appointment.id == d.appointment.id && b.appointment.start == d.appointment.start &&
                   b.appointment.end == d.appointment.end;
        });
    });
}

}  // namespace

std::vector<AppointmentWithDetails> TherapistReassignmentRules::conflictsForPlanChange(
    const std::vector<AppointmentWithDetails>& future, const RotatedPlan& before, const RotatedPlan& after) {
    // Each plan is judged with its own anchor and rotation length, as the same date can fall in a
    // different week of either. If hours shrink from 08:00–18:00 to 08:00–16:00, an appointment
    // from 16:30 to 17:00 fails just the new plan and is reported; one at 19:00 fails both and is
    // dropped.
    return without(conflictsForWorkingHours(future, after.plan, after.anchor, after.rotationWeeks),
                   conflictsForWorkingHours(future, before.plan, before.anchor, before.rotationWeeks));
}

std::vector<AppointmentWithDetails> TherapistReassignmentRules::conflictsForRosterChange(
    const std::vector<AppointmentWithDetails>& future, const ShiftRoster& before, const ShiftRoster& after) {
    return without(conflictsForShifts(future, after), conflictsForShifts(future, before));
}

// Ranges 08:00–12:00 and 12:00–16:00 do not cover 11:30 to 12:30: the appointment is 690 to 750,
// the first range ends at 720 and the second starts there. An empty list covers nothing.
bool TherapistReassignmentRules::coveredByRanges(const Appointment& appointment, const std::vector<TimeRange>& ranges) {
    const int start = wallMinute(appointment.start);
    const int end = wallMinute(appointment.end);
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const TimeRange& r) { return minuteOf(r.start) <= start && minuteOf(r.end) >= end; });
}

bool TherapistReassignmentRules::isFree(const TherapistWithDetails& candidate, const Timestamp& start,
                                        const Timestamp& end, const std::vector<AppointmentWithDetails>& all,
                                        SchedulingMode mode) {
    const QDate date = localDate(start);
    Appointment span;
    span.start = start;
    span.end = end;
    if (!coveredByRanges(span, availabilityPeriodsForDate(candidate, date, mode))) return false;
    if (isTherapistAbsentDuring(candidate, start, end)) return false;
    const int startMin = wallMinute(start);
    const int endMin = wallMinute(end);
    // Strict on both sides, so a meeting that ends at 10:00 leaves a span from 10:00 free.
    for (const TimeRange& m : meetingWindowsOnDate(candidate, date))
        if (minuteOf(m.start) < endMin && minuteOf(m.end) > startMin) return false;
    const std::optional<qint64> id = candidate.therapist.id;
    return std::none_of(all.begin(), all.end(), [&](const AppointmentWithDetails& d) {
        const Appointment& a = d.appointment;
        return id && a.therapistId == *id && occupies(a) && a.start < end && a.end > start;
    });
}

// Leaving out the appointment's own id keeps its stored entry from counting as a clash with
// itself, for instance when it already lies with this therapist.
bool TherapistReassignmentRules::hasOverlappingAppointment(qint64 therapistId, const Appointment& appointment,
                                                           const std::vector<AppointmentWithDetails>& all) {
    return std::any_of(all.begin(), all.end(), [&](const AppointmentWithDetails& d) {
        const Appointment& a = d.appointment;
        return a.therapistId == therapistId && a.id != appointment.id && occupies(a) && a.start < appointment.end &&
               a.end > appointment.start;
    });
}

AppointmentTransferPlan TherapistReassignmentRules::planTransfer(const std::vector<AppointmentWithDetails>& appointments,
                                                                 qint64 sourceTherapistId,
                                                                 const std::vector<TherapistWithDetails>& therapists,
                                                                 const std::vector<AppointmentWithDetails>& all,
                                                                 SchedulingMode mode) {
    // Stays empty when the source is not in `therapists` or has no roles; `sharesRole` then
    // accepts anyone.
    std::vector<TherapistRole> sourceRoles;
    std::vector<const TherapistWithDetails*> others;
    for (const TherapistWithDetails& t : therapists) {
        if (t.therapist.id == sourceTherapistId) {
            sourceRoles = t.therapist.roleList();
            continue;
        }
        if (!t.therapist.deleted && t.therapist.active && t.therapist.id) others.push_back(&t);
    }
    // Roles are filtered into a second list because the size of `others` decides whether a
    // colleague is chosen. With two active colleagues of whom one shares a role, the appointments
    // still go to `unassigned`.
    std::vector<const TherapistWithDetails*> candidates;
    for (const TherapistWithDetails* t : others)
        if (sharesRole(t->therapist, sourceRoles)) candidates.push_back(t);

    AppointmentTransferPlan plan;
    for (const AppointmentWithDetails& a : appointments) {
        const TherapistWithDetails* found = nullptr;
        // With several colleagues the choice is the user's, and with none there is nobody to take it.
        if (others.size() == 1) {
            for (const TherapistWithDetails* c : candidates) {
                if (offersTreatments(*c, a) && matchesPreferredGender(c->therapist, a.patient) &&
                    isFree(*c, a.appointment.start, a.appointment.end, all, mode)) {
                    found = c;
                    break;
                }
            }
        }
        // The pair needs an id as its key, so an appointment without one goes to `unassigned` even
        // when a colleague was found. Both transfer lists grow together, so equal positions match.
        if (found && a.appointment.id) {
            plan.autoTransfers.push_back(a);
            plan.targetByAppointmentId.emplace_back(*a.appointment.id, found->therapist);
        } else {
            plan.unassigned.push_back(a);
        }
    }
    return plan;
}

std::vector<AppointmentWithDetails> TherapistReassignmentRules::unfitForTarget(
    const std::vector<AppointmentWithDetails>& appointments, const TherapistWithDetails& target,
    const std::vector<AppointmentWithDetails>& all, SchedulingMode mode) {
    std::unordered_set<qint64> moved;
    for (const AppointmentWithDetails& a : appointments)
        if (a.appointment.id) moved.insert(*a.appointment.id);
    // The removal matters when `all` already lists an appointment under the target: it would
    // overlap its own span and come back as unfit. Entries without an id cannot be matched and
    // stay in.
    const std::vector<AppointmentWithDetails> rest = keepIf(
        all, [&](const AppointmentWithDetails& d) { return !d.appointment.id || moved.count(*d.appointment.id) == 0; });
    return keepIf(appointments, [&](const AppointmentWithDetails& a) {
        return !isFree(target, a.appointment.start, a.appointment.end, rest, mode);
    });
}

}  // namespace halvex
