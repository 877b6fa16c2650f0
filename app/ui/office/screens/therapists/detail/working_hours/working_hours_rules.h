#pragma once

#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/working_time_plan.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace halvex {

class AvailabilityService;

// The rules of a therapist's weekly plan as the working-hours editor and section show it: three weeks
// of seven weekdays, each day's ranges sorted by start.
namespace working_hours {

inline constexpr int kWeeks = 3;
inline constexpr int kDays = 7;

int minutesOf(const TimeOfDay& t);
int rangeMinutes(const TimeRange& r);
int dayMinutes(const std::vector<TimeRange>& day);
int weekMinutes(const std::map<int, std::vector<TimeRange>>& week);
// Weekdays with at least one range.
int workedDays(const std::map<int, std::vector<TimeRange>>& week);
bool hasWeekendRange(const std::map<int, std::vector<TimeRange>>& week);

// "38 Std" for whole hours, else the hours to one decimal, halves rounded up, with a decimal comma
// ("7,5 Std", "7,3 Std" for 435 minutes).
QString hoursText(int minutes);
// "frei" for a day without ranges, else the hours of its ranges.
QString dayHoursLabel(const std::vector<TimeRange>& day);
// "<hours> · 1 Tag" or "<hours> · <n> Tage" over all seven weekdays.
QString weekTotalsText(const std::map<int, std::vector<TimeRange>>& week);
// "HH:MM" and a range joined by `separator`.
QString timeText(const TimeOfDay& t);
QString rangeText(const TimeRange& r, const QString& separator);

// The first two ranges of a day, as written, that lie partly over each other (touching is no overlap),
// named with the days that have them: "Die Zeiten 08:00–12:00 und 11:00–19:00 überschneiden sich
// (Dienstag, Mittwoch)." Empty when no day has such ranges.
QString overlapMessage(const std::map<int, std::vector<TimeRange>>& written);

// Whether a range lies partly over one of the day's ranges (touching is no overlap).
bool overlapsAny(const std::vector<TimeRange>& day, const TimeRange& range);
void sortByStart(std::vector<TimeRange>& day);

// Every week 0 … 2 with all seven weekdays (empty lists where `plan` has none), lists sorted.
WorkingHoursPlan completePlan(const WorkingHoursPlan& plan);
// The plan of a therapist's rows: rows of week index 3 or more are left out.
WorkingHoursPlan planFromRows(const std::vector<TherapistWorkingHour>& rows);
// Weeks 0 … rotationWeeks - 1 of the plan.
WorkingHoursPlan restrictedPlan(const WorkingHoursPlan& plan, int rotationWeeks);

// The key that tells an edited plan from the one opened: "<rotation>|" then, for week 0 … 2, weekday
// 0 … 6 and each range in order, "week:weekday:h:m-h:m;" in plain decimals.
QString dirtyKey(int rotationWeeks, const WorkingHoursPlan& plan);

// The long German names, in weekday order, of the days of `week` that have ranges and have none in
// `parsed` (missing or empty there).
QStringList weekdaysLosingTimes(const std::map<int, std::vector<TimeRange>>& week, const std::map<int, std::vector<TimeRange>>& parsed);
// The text holds a range that runs over midnight (the parser ends it at 23:59).
bool hasClampedNightRange(const AvailabilityService& parser, const QString& text);

// The summary lines of the editor: "Woche 1 38 Std · Woche 2 40,5 Std", and from two weeks on
// "Ø <hours> / Woche · <n>-Wochen-Rotation" (the whole minutes of the weeks divided by n, remainder dropped).
QString summaryLine(const WorkingHoursPlan& plan, int rotationWeeks);
QString averageLine(const WorkingHoursPlan& plan, int rotationWeeks);

// The rotation of a therapist: 1 when unset.
int rotationOf(const Therapist& t);
// The rotation week that runs on `today`.
int currentWeekIndex(const Therapist& t, const QDate& today);

// The plan as QML hands it over: a list of weeks, each a list of seven days, each a list of
// {start, end} in minutes of the day; and back (anything unreadable is left out).
QVariantList planToVariant(const WorkingHoursPlan& plan);
WorkingHoursPlan planFromVariant(const QVariant& value);
QVariantList rangesToVariant(const std::vector<TimeRange>& day);
std::vector<TimeRange> rangesFromVariant(const QVariant& value);

}  // namespace working_hours

}  // namespace halvex
