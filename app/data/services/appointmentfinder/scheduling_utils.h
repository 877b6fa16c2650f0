#pragma once

#include "core/timestamp.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/time_range.h"
#include "data/entities/enums/staff_enums.h"
#include "data/utils/therapist_availability.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace halvex {

// Weeks and rotation weeks, a therapist's working periods, meetings and absences on a date.
// Weekdays of working-hour rows and meetings count 0 = Monday; weekdays of dates Monday = 1.

// The stored appointment statuses that occupy a slot.
inline constexpr std::array<QStringView, 2> slotBlockingAppointmentStatuses{u"planned", u"requested"};
bool isSlotBlockingStatus(QStringView status);

// Monday, 1 January 2024, 00:00 UTC: the rotation anchor of a therapist without one.
Timestamp rotationEpochMonday();

// The Monday of the date's week as a UTC date (00:00 UTC), so that two results are always whole weeks apart.
Timestamp mondayOfWeek(const QDate& date);
// The Monday of the current local week (now from Clock) as a UTC date: an anchor that makes the
// current week rotation week 0.
Timestamp anchorForCurrentWeekIndex();
// The rotation week of a date is `rotationWeekIndex` of therapist_working_hour.h.

// Working-hour rows of weekday `weekdayIndex` (0 = Monday) in the date's rotation week.
std::vector<TherapistWorkingHour> workingHoursForWeekday(const TherapistWithDetails& t, const QDate& date,
                                                         int weekdayIndex);
std::vector<TherapistWorkingHour> workingHoursOnDate(const TherapistWithDetails& t, const QDate& date);
// Rows of one rotation week, whatever the weekday.
std::vector<TherapistWorkingHour> workingHoursForWeek(const TherapistWithDetails& t, int rotationWeek);

// Roster mode: the shifts on the date; fixed mode: the working hours on the date. Stored order.
std::vector<TimeRange> availabilityPeriodsForDate(const TherapistWithDetails& t, const QDate& date,
                                                  SchedulingMode mode);
// The live meetings on the date's weekday.
std::vector<TimeRange> meetingWindowsOnDate(const TherapistWithDetails& t, const QDate& date);

// The end of an absence as it counts: an end at 00:00 means the whole last date (23:59:59 local).
Timestamp effectiveAbsenceEnd(const TherapistAbsence& absence);
// An absence in force (live, not requested) overlaps the span.
bool isTherapistAbsentDuring(const TherapistWithDetails& t, const Timestamp& spanStart, const Timestamp& spanEnd);

// Minutes of a day, 0 to 1440, end exclusive.
struct MinuteWindow {
    int startMin = 0;
    int endMin = 0;
    friend bool operator==(const MinuteWindow&, const MinuteWindow&) = default;
};
struct MinuteWindowWithReason {
    int startMin = 0;
    int endMin = 0;
    QString reason;
    friend bool operator==(const MinuteWindowWithReason&, const MinuteWindowWithReason&) = default;
};
// The parts of the date that absences in force take, in the therapist's order of absences.
std::vector<MinuteWindowWithReason> absenceWindowsWithReasonOnDate(const TherapistWithDetails& t, const QDate& date);
std::vector<MinuteWindow> absenceWindowsOnDate(const TherapistWithDetails& t, const QDate& date);

// The practice's scheduling mode; fixed without a practice.
SchedulingMode officeSchedulingMode(const std::optional<Office>& office);
// Roster: no shifts at all; fixed: no working-hour rows at all. The count over a team is
// `therapistsWithoutAvailabilityCount` of data/utils/therapist_availability.h.
bool therapistHasNoAvailabilityForMode(const TherapistWithDetails& t, SchedulingMode mode);

// "Abwesenheits-Antrag" for one request, else "<n> Abwesenheits-Anträge".
QString absenceRequestPillLabel(int count);

}  // namespace halvex
