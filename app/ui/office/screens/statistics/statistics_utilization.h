#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/enums/staff_enums.h"
#include "ui/office/screens/statistics/statistics_filters.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

class HolidayService;

// How a therapist's working-hour plan rotates: the anchor's week is rotation week 0.
struct StatisticsRotation {
    std::optional<Timestamp> anchor;
    qint64 weeks = 1;
    friend bool operator==(const StatisticsRotation&, const StatisticsRotation&) = default;
};

// One calendar week of the weekly utilisation chart.
struct WeeklyUtilizationPoint {
    Timestamp weekStart;  // Monday 00:00, local
    double utilizationPercent = 0;
    qint64 availableMinutes = 0;
    qint64 bookedMinutes = 0;
    friend bool operator==(const WeeklyUtilizationPoint&, const WeeklyUtilizationPoint&) = default;
};

// Booked against available time of one therapist up to now.
struct TherapistUtilization {
    Therapist therapist;
    qint64 bookedMinutes = 0;
    qint64 availableMinutes = 0;
    double percent() const { return availableMinutes > 0 ? double(bookedMinutes) / double(availableMinutes) * 100.0 : 0.0; }
};

// What the utilisation figures read. The working hours and shifts are those of the active therapists.
struct UtilizationInputs {
    const std::vector<AppointmentWithDetails>* appointments = nullptr;  // not deleted, not cancelled, no blockers
    const std::vector<TherapistWorkingHour>* workingHours = nullptr;
    const std::vector<TherapistShift>* shifts = nullptr;
    const std::vector<TherapistAbsence>* absences = nullptr;
    const std::vector<Therapist>* activeTherapists = nullptr;
    const std::map<qint64, StatisticsRotation>* rotations = nullptr;
    SchedulingMode mode = SchedulingMode::fixed;
    std::optional<QString> zip;
    HolidayService* holidays = nullptr;
};

// The minutes of [slotStart, slotEnd) covered by the union of the absences; each merged interval is cut
// to whole minutes on its own.
qint64 blockedMinutesInShift(const std::vector<const TherapistAbsence*>& absences, const Timestamp& slotEnd,
                             const Timestamp& slotStart);

// The weekly chart's window: from the Monday of the selection's start (at most twelve months back) to
// 30 days ahead for the last 30 days, else three months ahead.
Timestamp utilizationRangeStart(std::optional<StatisticsTimeRange> range, const Timestamp& now);
Timestamp utilizationFutureEnd(std::optional<StatisticsTimeRange> range, const Timestamp& now);
Timestamp startOfWeek(const Timestamp& t);

// One point per calendar week of the window; for `all` (or none) the leading weeks without bookings are left out.
std::vector<WeeklyUtilizationPoint> computeWeeklyUtilization(const UtilizationInputs& in,
                                                             std::optional<StatisticsTimeRange> range, const Timestamp& now);
// Every active therapist with available time in the operations window up to now, busiest first.
std::vector<TherapistUtilization> computeTherapistUtilization(const UtilizationInputs& in, StatisticsTimeRange range,
                                                              const Timestamp& now);

// The weekly chart: every how many points a bottom label stands (44 per label), whether index i has
// one (the last always, no regular one closer to it than the step), its text "dd.MM", the tooltip and
// the x of the "Heute" line (none when no shown week holds today).
int weekLabelInterval(int pointCount, qreal width);
bool weekLabelShown(int index, int pointCount, int step);
QString weekLabel(const std::vector<WeeklyUtilizationPoint>& points, int index);
QString weekTooltip(const std::vector<WeeklyUtilizationPoint>& points, int index, double spotY);
std::optional<double> weekTodayX(const std::vector<WeeklyUtilizationPoint>& points, const QDate& today);
// The y axis's top: 100, or the highest value rounded up to a multiple of ten above that.
double weeklyChartTop(const std::vector<WeeklyUtilizationPoint>& points);

}  // namespace halvex
