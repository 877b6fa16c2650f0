/*
 * Compares booked minutes with the working minutes available, once per calendar week for a chart
 * and once per therapist for a ranking. Available time comes from weekly working-hour rows in
 * fixed mode or from dated shifts in roster mode; holidays are left out and absences subtracted.
 * Both computations clip slots and appointments to a window that starts at most twelve months
 * back, apart from rounding to a Monday; the weekly one runs on into the future, the other ends at
 * `now`. The functions at the end turn the weekly points into axis labels, tooltips, a marker for
 * today and the chart's upper limit. The lookup structures hold pointers into the input lists,
 * which must stay unchanged during a computation.
 */
#include "ui/office/screens/statistics/statistics_utilization.h"

#include "data/services/holiday/holiday_service.h"
#include "utils/date_time_formatting.h"

#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace halvex {

namespace {

constexpr qint64 kMicrosPerMinute = 60'000'000;

// Rounds towards zero: 90 seconds count as 1 minute. The result is negative when `to` lies a
// minute or more before `from`.
qint64 wholeMinutes(const Timestamp& from, const Timestamp& to) { return (to.micros() - from.micros()) / kMicrosPerMinute; }

// A negative count goes forward, which utilizationFutureEnd uses to look three months ahead.
Timestamp monthsAgo(const Timestamp& now, int months) {
    return Timestamp::fromQDateTime(monthsAgoClamped(now.toLocal().toQDateTime(), months));
}

Timestamp at(const QDate& day, const TimeOfDay& t) { return Timestamp::localFromParts(day, QTime(t.hour, t.minute)); }

// One calendar day of a window: its local midnight, and whether it has 24 hours (then a time of day is
// midnight plus that time; on the days the clocks change it goes through the zone).
struct WindowDay {
    QDate date;
    Timestamp midnight;
    bool regular = true;
    Timestamp at(const TimeOfDay& t) const {
        // On a 24-hour day 08:30 is midnight plus 510 minutes, with no time zone lookup. The free
        // function needs its namespace here because this method hides its name.
        return regular ? midnight.addMicros((qint64(t.hour) * 60 + t.minute) * kMicrosPerMinute) : halvex::at(date, t);
    }
};

// The days from `first` up to and including `last`.
std::vector<WindowDay> windowDays(const QDate& first, const QDate& last) {
    std::vector<WindowDay> out;
    Timestamp midnight = Timestamp::localMidnight(first);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const Timestamp next = Timestamp::localMidnight(d.addDays(1));
        // Compares real instants, so a day of 23 or 25 hours comes out as not regular. Each
        // following midnight is kept for the next round, so it is computed once.
        out.push_back({.date = d, .midnight = midnight, .regular = next.micros() - midnight.micros() == 24 * 60 * kMicrosPerMinute});
        midnight = next;
    }
    return out;
}

// Holidays of a date range for quick lookup. Without a service the set is empty and no day counts
// as a holiday.
class HolidaySet {
public:
    HolidaySet(HolidayService* service, const QDate& first, const QDate& last, const std::optional<QString>& zip) {
        if (service) m_days = service->holidaysInRange(first, last, zip);
        // The binary search in contains needs sorted days.
        std::sort(m_days.begin(), m_days.end());
    }
    bool contains(const QDate& d) const { return std::binary_search(m_days.begin(), m_days.end(), d); }

private:
    std::vector<QDate> m_days;
};

// Absences by therapist id, sorted by start.
std::unordered_map<qint64, std::vector<const TherapistAbsence*>> absencesByTherapist(const std::vector<TherapistAbsence>& list) {
    std::unordered_map<qint64, std::vector<const TherapistAbsence*>> out;
    for (const TherapistAbsence& a : list) out[a.therapistId].push_back(&a);
    for (auto& [id, v] : out)
        std::sort(v.begin(), v.end(), [](const auto* x, const auto* y) { return x->startDate < y->startDate; });
    return out;
}

const std::vector<const TherapistAbsence*>& absencesOf(
    const std::unordered_map<qint64, std::vector<const TherapistAbsence*>>& map, qint64 therapistId) {
    // Shared empty list, so that a therapist without absences also gets a reference that stays
    // valid.
    static const std::vector<const TherapistAbsence*> none;
    const auto it = map.find(therapistId);
    return it == map.end() ? none : it->second;
}

// The minutes of a slot left after the absences, 0 … the slot's minutes.
qint64 availableMinutes(const std::vector<const TherapistAbsence*>& absences, const Timestamp& start, const Timestamp& end) {
    const qint64 minutes = wholeMinutes(start, end);
    // blockedMinutesInShift takes the slot's end before its start. The inner max keeps the upper
    // limit at 0 or more, as clamp needs a lower limit no greater than the upper one. A slot from
    // 08:00 to 12:00 with an absence from 10:00 to 11:00 leaves 240 - 60 = 180.
    return std::clamp(minutes - blockedMinutesInShift(absences, end, start), qint64(0), std::max(minutes, qint64(0)));
}

// Working-hour rows by therapist and weekday (0 = Monday), in list order.
using WeekPlan = std::array<std::vector<const TherapistWorkingHour*>, 7>;
// Therapists come out in the order of their first row, and `position` maps an id to its index in
// the result. The rows are pointers into the argument, which has to outlive the plans.
std::vector<std::pair<qint64, WeekPlan>> plansByTherapist(const std::vector<TherapistWorkingHour>& rows) {
    std::vector<std::pair<qint64, WeekPlan>> out;
    std::unordered_map<qint64, std::size_t> position;
    for (const TherapistWorkingHour& r : rows) {
        // The weekday is used as an index into an array of seven, so other values have to be
        // skipped first.
        if (r.weekday < 0 || r.weekday > 6) continue;
        auto [it, inserted] = position.emplace(r.therapistId, out.size());
        if (inserted) out.emplace_back(r.therapistId, WeekPlan{});
        out[it->second].second[std::size_t(r.weekday)].push_back(&r);
    }
    return out;
}

// Week index in force for a therapist on a day, to be compared with the weekIndex of the rows.
// Without a rotation, or with one of a single week, it is 0, so only rows with index 0 apply.
int rotationWeekOn(const std::map<qint64, StatisticsRotation>& rotations, qint64 therapistId, const QDate& day) {
    const auto it = rotations.find(therapistId);
    if (it == rotations.end() || it->second.weeks <= 1) return 0;
    return rotationWeekIndex(it->second.weeks, it->second.anchor, day);
}

}  // namespace

// Minutes of a slot covered by absences, counting overlapping ones once. The absences are cut to
// the slot, sorted by start and joined into separate blocks. In a slot from 08:00 to 12:00,
// absences 07:00-09:00, 08:30-10:00 and 11:00-13:00 become 08:00-10:00 and 11:00-12:00, which
// makes 180.
qint64 blockedMinutesInShift(const std::vector<const TherapistAbsence*>& absences, const Timestamp& slotEnd,
                             const Timestamp& slotStart) {
    std::vector<std::pair<Timestamp, Timestamp>> kept;
    for (const TherapistAbsence* a : absences) {
        const Timestamp start = std::max(a->startDate, slotStart);
        const Timestamp end = std::min(a->endDate, slotEnd);
        if (start < end) kept.emplace_back(start, end);
    }
    if (kept.empty()) return 0;
    std::sort(kept.begin(), kept.end());
    qint64 sum = 0;
    auto current = kept.front();
    for (std::size_t i = 1; i < kept.size(); ++i) {
        // Blocks that only touch are joined as well, so rounding happens once per joined block.
        // 08:00:00-09:00:30 and 09:00:30-10:00:00 give 120 minutes, where separate rounding would
        // give 60 + 59.
        if (kept[i].first > current.second) {
            sum += wholeMinutes(current.first, current.second);
            current = kept[i];
        } else if (kept[i].second > current.second) {
            current.second = kept[i].second;
        }
    }
    // The last block is still open when the loop ends and is added here.
    return sum + wholeMinutes(current.first, current.second);
}

// Local midnight of the Monday on or before `t`. Wednesday has dayOfWeek 3 and goes back two days:
// 17 June 2026 gives 15 June. Stepping by date rather than by hours keeps the result at midnight
// across clock changes.
Timestamp startOfWeek(const Timestamp& t) {
    const QDate d = t.toLocal().date();
    return Timestamp::localMidnight(d.addDays(-(d.dayOfWeek() - 1)));
}

Timestamp utilizationRangeStart(std::optional<StatisticsTimeRange> range, const Timestamp& now) {
    const Timestamp floor = monthsAgo(now, 12);
    const std::optional<Timestamp> start = range ? statisticsRangeStart(*range, now) : std::nullopt;
    // No range and `all` both start twelve months back, and no other range can reach further.
    return start ? std::max(*start, floor) : floor;
}

// The end itself is not part of the window. last30Days looks 30 days ahead, up to local midnight;
// the other ranges, and no range, look three months ahead.
Timestamp utilizationFutureEnd(std::optional<StatisticsTimeRange> range, const Timestamp& now) {
    if (range == StatisticsTimeRange::last30Days) return Timestamp::localMidnight(now.toLocal().date().addDays(30));
    return monthsAgo(now, -3);
}

// Sets up the weeks, adds available minutes by scheduling mode, adds booked minutes, and then
// derives the percentages. The three vectors for starts, ends and dates share one index per week.
// Bookings on holidays or during absences still count while that time is missing from the
// available side, so a week can exceed 100 percent.
std::vector<WeeklyUtilizationPoint> computeWeeklyUtilization(const UtilizationInputs& in,
                                                             std::optional<StatisticsTimeRange> range, const Timestamp& now) {
    // Moved back to a Monday so that the first week is complete; it can begin up to six days
    // before the range does.
    const Timestamp windowStart = startOfWeek(utilizationRangeStart(range, now));
    const Timestamp windowEnd = utilizationFutureEnd(range, now);

    // The weeks: calendar steps of seven days, the last one cut at the window's end.
    std::vector<WeeklyUtilizationPoint> points;
    std::vector<Timestamp> weekEnds;
    std::vector<QDate> weekDays;
    for (QDate day = windowStart.toLocal().date();; day = day.addDays(7)) {
        const Timestamp weekStart = Timestamp::localMidnight(day);
        if (!(weekStart < windowEnd)) break;
        points.push_back({.weekStart = weekStart});
        weekDays.push_back(day);
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        weekEnds.push_back(i + 1 < points.size() ? std::min(points[i + 1].weekStart, windowEnd) : windowEnd);
    // The code below calls front and back on weekDays, so an empty window has to leave here.
    if (points.empty()) return points;

    const HolidaySet holidays(in.holidays, windowStart.toLocal().date(), windowEnd.toLocal().date(), in.zip);
    const auto absences = absencesByTherapist(*in.absences);

    if (in.mode == SchedulingMode::fixed) {
        // Holds seven days for each week, the last week included even when the window cuts it, so
        // w * 7 + i is always in range. Day 3 of week 2 is entry 17.
        const std::vector<WindowDay> days = windowDays(weekDays.front(), weekDays.back().addDays(6));
        for (const auto& [therapistId, plan] : plansByTherapist(*in.workingHours)) {
            const auto& away = absencesOf(absences, therapistId);
            for (std::size_t w = 0; w < points.size(); ++w) {
                for (std::size_t i = 0; i < 7; ++i) {
                    const WindowDay& day = days[w * 7 + i];
                    // The days ascend, so once one starts at or after the week's end the rest do
                    // too.
                    if (!(day.midnight < weekEnds[w])) break;
                    if (holidays.contains(day.date)) continue;
                    const int rotation = rotationWeekOn(*in.rotations, therapistId, day.date);
                    for (const TherapistWorkingHour* row : plan[std::size_t(day.date.dayOfWeek() - 1)]) {
                        if (row->weekIndex != rotation) continue;
                        Timestamp start = day.at(row->startTime), end = day.at(row->endTime);
                        // Checked before clipping: a row whose end isn't after its start adds
                        // nothing.
                        if (!(start < end)) continue;
                        start = std::max(start, windowStart);
                        if (!(end < weekEnds[w])) end = weekEnds[w];
                        if (!(start < end)) continue;
                        points[w].availableMinutes += availableMinutes(away, start, end);
                    }
                }
            }
        }
    } else {
        const QDate firstDay = weekDays.front();
        for (const TherapistShift& s : *in.shifts) {
            const QDate day = s.date.toLocal().date();
            const qint64 offset = firstDay.daysTo(day);
            // Has to come before the division, which rounds towards zero: a shift three days
            // before the window would otherwise give -3 / 7 = 0 and land in the first week. A
            // shift 16 days after the first day belongs to week 2.
            if (offset < 0) continue;
            const std::size_t w = std::size_t(offset / 7);
            // The order matters: `w` has to be checked against the number of weeks before
            // weekEnds[w] is read.
            if (w >= points.size() || !(Timestamp::localMidnight(day) < weekEnds[w]) || holidays.contains(day)) continue;
            Timestamp start = at(day, s.startTime), end = at(day, s.endTime);
            if (!(start < end)) continue;
            start = std::max(start, windowStart);
            if (!(end < weekEnds[w])) end = weekEnds[w];
            if (!(start < end)) continue;
            points[w].availableMinutes += availableMinutes(absencesOf(absences, s.therapistId), start, end);
        }
    }

    // Booked: each appointment overlapping the window adds its whole minutes to each week it touches.
    for (const AppointmentWithDetails& a : *in.appointments) {
        const Appointment& ap = a.appointment;
        if (ap.wasCanceled() || !(ap.start < windowEnd && ap.end > windowStart)) continue;
        // The last week starting at or before the appointment's start (the first when it starts earlier).
        auto it = std::upper_bound(points.begin(), points.end(), ap.start,
                                   [](const Timestamp& t, const WeeklyUtilizationPoint& p) { return t < p.weekStart; });
        std::size_t w = it == points.begin() ? 0 : std::size_t(it - points.begin()) - 1;
        for (; w < points.size() && points[w].weekStart < ap.end; ++w) {
            // Cut at the week's bounds, so an appointment from Sunday 23:30 to Monday 00:30 adds
            // 30 minutes to each of two weeks.
            const qint64 minutes = wholeMinutes(std::max(ap.start, points[w].weekStart), std::min(ap.end, weekEnds[w]));
            if (minutes > 0) points[w].bookedMinutes += minutes;
        }
    }

    for (WeeklyUtilizationPoint& p : points)
        p.utilizationPercent = p.availableMinutes > 0 ? double(p.bookedMinutes) / double(p.availableMinutes) * 100.0 : 0.0;

    // Without a specific range, the weeks before the first booking are dropped. Empty weeks after
    // it stay, and if nothing is booked at all, the list is left whole.
    if (!range || *range == StatisticsTimeRange::all) {
        const auto first = std::find_if(points.begin(), points.end(), [](const auto& p) { return p.bookedMinutes > 0; });
        if (first != points.end()) points.erase(points.begin(), first);
    }
    return points;
}

// Looks only at time already past, from the range's start to `now`. Results are gathered by
// therapist id first and matched with the active therapists at the end, so minutes of other
// therapists don't show up.
std::vector<TherapistUtilization> computeTherapistUtilization(const UtilizationInputs& in, StatisticsTimeRange range,
                                                              const Timestamp& now) {
    const Timestamp floor = monthsAgo(now, 12);
    const Timestamp start = std::max(statisticsRangeStart(range, now).value_or(floor), floor);
    if (!(start < now)) return {};

    const HolidaySet holidays(in.holidays, start.toLocal().date(), now.toLocal().date(), in.zip);
    const auto absences = absencesByTherapist(*in.absences);
    std::unordered_map<qint64, qint64> available, booked;
    // Both scheduling modes add their slots through this helper. A shift in progress counts up to
    // `now`: 08:00 to 16:00 seen at 12:00 gives 240 minutes before absences.
    const auto addAvailable = [&](qint64 therapistId, const Timestamp& shiftStart, const Timestamp& shiftEnd) {
        if (!(shiftStart < shiftEnd)) return;
        const Timestamp from = std::max(shiftStart, start), to = std::min(shiftEnd, now);
        if (!(from < to)) return;
        available[therapistId] += availableMinutes(absencesOf(absences, therapistId), from, to);
    };

    if (in.mode == SchedulingMode::roster) {
        for (const TherapistShift& s : *in.shifts) {
            const QDate day = s.date.toLocal().date();
            if (holidays.contains(day)) continue;
            addAvailable(s.therapistId, at(day, s.startTime), at(day, s.endTime));
        }
    } else {
        const auto plans = plansByTherapist(*in.workingHours);
        for (const WindowDay& day : windowDays(start.toLocal().date(), now.toLocal().date())) {
            // The day list includes today, so at exactly midnight today has no past time yet and
            // is skipped.
            if (!(day.midnight < now) || holidays.contains(day.date)) continue;
            for (const auto& [therapistId, plan] : plans) {
                const int rotation = rotationWeekOn(*in.rotations, therapistId, day.date);
                for (const TherapistWorkingHour* row : plan[std::size_t(day.date.dayOfWeek() - 1)])
                    if (row->weekIndex == rotation) addAvailable(therapistId, day.at(row->startTime), day.at(row->endTime));
            }
        }
    }

    for (const AppointmentWithDetails& a : *in.appointments) {
        const Appointment& ap = a.appointment;
        const Timestamp from = std::max(ap.start, start), to = std::min(ap.end, now);
        if (!(from < to)) continue;
        const qint64 minutes = wholeMinutes(from, to);
        if (minutes >= 1) booked[ap.therapistId] += minutes;
    }

    std::vector<TherapistUtilization> out;
    for (const Therapist& t : *in.activeTherapists) {
        if (!t.id) continue;
        const auto it = available.find(*t.id);
        // Therapists without available minutes are left out of the ranking, so the ones kept have
        // at least 1 minute to divide by.
        if (it == available.end() || it->second < 1) continue;
        const auto b = booked.find(*t.id);
        out.push_back({.therapist = t, .bookedMinutes = b == booked.end() ? 0 : b->second, .availableMinutes = it->second});
    }
    // Highest percentage first; the stable sort keeps the order of activeTherapists for equal
    // values.
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.percent() > y.percent(); });
    return out;
}

// Number of weeks from one axis label to the next, allowing 44 units of width per label. For 53
// points at width 440 there are 10 slots, and rounding up gives (53 + 9) / 10 = 6. The early
// return also keeps the clamp valid, as its lower limit of 2 would exceed a count of 1.
int weekLabelInterval(int pointCount, qreal width) {
    if (pointCount <= 1) return 1;
    const int slots = std::clamp(int(std::floor(width / 44)), 2, pointCount);
    return std::clamp((pointCount + slots - 1) / slots, 1, pointCount);
}

// The last week is always labelled, and a regular label closer to it than one step gives way. With
// 53 points and step 6, the labels are 0, 6 and so on up to 42, then 52; 48 is hidden because only
// 4 weeks remain.
bool weekLabelShown(int index, int pointCount, int step) {
    if (index < 0 || index >= pointCount) return false;
    const int last = pointCount - 1;
    if (index == last) return true;
    // A step of 0 would make the remainder below a division by zero.
    step = std::max(step, 1);
    return index % step == 0 && last - index >= step;
}

QString weekLabel(const std::vector<WeeklyUtilizationPoint>& points, int index) {
    if (index < 0 || index >= int(points.size())) return {};
    return points[std::size_t(index)].weekStart.toLocal().toQDateTime().toString(u"dd.MM"_qs);
}

// Gives for example "15.06: 75.0%" with "900 / 1200 Min" on a second line. An index without a week
// falls back to the chart's own y value.
QString weekTooltip(const std::vector<WeeklyUtilizationPoint>& points, int index, double spotY) {
    if (index < 0 || index >= int(points.size())) return QString::number(spotY, 'f', 1) + u'%';
    const WeeklyUtilizationPoint& p = points[std::size_t(index)];
    return weekLabel(points, index) + u": "_qs + QString::number(p.utilizationPercent, 'f', 1) + u"%\n"_qs +
           QString::number(p.bookedMinutes) + u" / "_qs + QString::number(p.availableMinutes) + u" Min"_qs;
}

// Position of today on the axis, where one week is one unit. A Wednesday in the week with index 4
// gives 4 + 2/7, about 4.29. There is none when no listed week contains today.
std::optional<double> weekTodayX(const std::vector<WeeklyUtilizationPoint>& points, const QDate& today) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QDate start = points[i].weekStart.toLocal().date();
        const qint64 days = start.daysTo(today);
        if (days >= 0 && days < 7) return double(i) + double(days) / 7.0;
    }
    return std::nullopt;
}

double weeklyChartTop(const std::vector<WeeklyUtilizationPoint>& points) {
    double highest = 0;
    for (const auto& p : points) highest = std::max(highest, p.utilizationPercent);
    // Above 100 the limit is rounded up to the next ten, so 123.4 gives 130; otherwise, or without
    // points, it stays at 100.
    return highest > 100 ? std::ceil(highest / 10) * 10 : 100;
}

}  // namespace halvex
