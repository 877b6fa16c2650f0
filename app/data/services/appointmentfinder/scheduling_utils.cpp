/*
 * Works out when a therapist works, meets or is absent on a given date, from the rows held in
 * TherapistWithDetails. Recurring hours depend on the rotation week, whereas shifts are matched by
 * their own date and meetings by weekday alone. Absence checks share inForce and
 * effectiveAbsenceEnd, so the overlap test and the minute windows agree on which absences count
 * and when they end. Results keep the stored order and are neither sorted nor merged.
 */
#include "data/services/appointmentfinder/scheduling_utils.h"

#include "core/clock.h"
#include "data/services/appointmentfinder/local_time.h"

namespace halvex {

namespace {

// A request does not take time away until its status changes.
bool inForce(const TherapistAbsence& a) { return !a.deleted && !a.isRequested(); }

TimeRange timeRange(const db::TimeOfDay& start, const db::TimeOfDay& end) {
    return TimeRange{.start = start, .end = end};
}

int minuteOfDay(const Timestamp& t) {
    const QTime time = t.toLocal().time();
    return time.hour() * 60 + time.minute();
}

}  // namespace

bool isSlotBlockingStatus(QStringView status) {
    for (QStringView s : slotBlockingAppointmentStatuses)
        if (s == status) return true;
    return false;
}

Timestamp rotationEpochMonday() { return Timestamp::utcFromParts(QDate(2024, 1, 1)); }

// Qt counts Monday as 1 and Sunday as 7, so Sunday 31 March 2024 goes back six days to the 25th.
Timestamp mondayOfWeek(const QDate& date) { return Timestamp::utcFromParts(date.addDays(1 - date.dayOfWeek())); }

Timestamp anchorForCurrentWeekIndex() { return mondayOfWeek(localDate(Clock::now())); }

std::vector<TherapistWorkingHour> workingHoursForWeekday(const TherapistWithDetails& t, const QDate& date,
                                                         int weekdayIndex) {
    // The date selects only the rotation week; the weekday comes from weekdayIndex and may differ
    // from the date's own.
    const int week = rotationWeekIndex(t.therapist, date);
    std::vector<TherapistWorkingHour> out;
    for (const auto& row : t.workingHours)
        if (row.weekday == weekdayIndex && row.weekIndex == week) out.push_back(row);
    return out;
}

std::vector<TherapistWorkingHour> workingHoursOnDate(const TherapistWithDetails& t, const QDate& date) {
    return workingHoursOn(t.therapist, t.workingHours, date);
}

std::vector<TherapistWorkingHour> workingHoursForWeek(const TherapistWithDetails& t, int rotationWeek) {
    std::vector<TherapistWorkingHour> out;
    for (const auto& row : t.workingHours)
        if (row.weekIndex == rotationWeek) out.push_back(row);
    return out;
}

std::vector<TimeRange> availabilityPeriodsForDate(const TherapistWithDetails& t, const QDate& date,
                                                  SchedulingMode mode) {
    std::vector<TimeRange> out;
    if (mode == SchedulingMode::roster) {
        for (const auto& shift : t.shifts)
            if (shift.date.date() == date) out.push_back(timeRange(shift.startTime, shift.endTime));
    } else {
        for (const auto& row : workingHoursOnDate(t, date)) out.push_back(timeRange(row.startTime, row.endTime));
    }
    return out;
}

std::vector<TimeRange> meetingWindowsOnDate(const TherapistWithDetails& t, const QDate& date) {
    std::vector<TimeRange> out;
    for (const auto& m : t.meetings)
        if (!m.deleted && m.weekday == date.dayOfWeek() - 1) out.push_back(timeRange(m.startTime, m.endTime));
    return out;
}

Timestamp effectiveAbsenceEnd(const TherapistAbsence& absence) {
    const Timestamp end = absence.endDate.toLocal();
    const QTime time = end.time();
    // Seconds are not looked at, so an end at 00:00:30 local time also counts as midnight.
    if (time.hour() != 0 || time.minute() != 0) return absence.endDate;
    return Timestamp::localFromParts(end.date(), QTime(23, 59, 59));
}

bool isTherapistAbsentDuring(const TherapistWithDetails& t, const Timestamp& spanStart, const Timestamp& spanEnd) {
    for (const auto& a : t.absences)
        if (inForce(a) && spanStart < effectiveAbsenceEnd(a) && spanEnd > a.startDate) return true;
    return false;
}

std::vector<MinuteWindowWithReason> absenceWindowsWithReasonOnDate(const TherapistWithDetails& t, const QDate& date) {
    const Timestamp dayStart = localMidnight(date);
    const Timestamp dayEnd = localMidnight(date.addDays(1));
    std::vector<MinuteWindowWithReason> out;
    for (const auto& a : t.absences) {
        if (!inForce(a)) continue;
        const Timestamp end = effectiveAbsenceEnd(a);
        if (!(a.startDate < dayEnd) || !(dayStart < end)) continue;
        // Start and end are clipped to the day, and their minutes are read from the wall clock. A
        // day of 23 or 25 hours therefore still runs from 0 to 1440.
        const int startMin = a.startDate >= dayStart ? minuteOfDay(a.startDate) : 0;
        int endMin = end < dayEnd ? minuteOfDay(end) : 1440;
        // An absence ending at midnight has the effective end 23:59:59, which reads as minute
        // 1439. Raising it to 1440 closes the gap of one minute before the next day.
        if (endMin >= 1439) endMin = 1440;
        // Drops absences that start and end within the same minute, for example 09:00:10 to
        // 09:00:50, both minute 540.
        if (startMin >= endMin) continue;
        out.push_back({.startMin = startMin, .endMin = endMin, .reason = a.reason.trimmed()});
    }
    return out;
}

std::vector<MinuteWindow> absenceWindowsOnDate(const TherapistWithDetails& t, const QDate& date) {
    std::vector<MinuteWindow> out;
    for (const auto& w : absenceWindowsWithReasonOnDate(t, date))
        out.push_back({.startMin = w.startMin, .endMin = w.endMin});
    return out;
}

SchedulingMode officeSchedulingMode(const std::optional<Office>& office) {
    return office ? office->effectiveSchedulingMode() : SchedulingMode::fixed;
}

bool therapistHasNoAvailabilityForMode(const TherapistWithDetails& t, SchedulingMode mode) {
    return mode == SchedulingMode::roster ? t.shifts.empty() : t.workingHours.empty();
}

QString absenceRequestPillLabel(int count) {
    if (count == 1) return u"Abwesenheits-Antrag"_qs;
    // Zero takes the plural as well.
    return QString::number(count) + u" Abwesenheits-Anträge"_qs;
}

}  // namespace halvex
