/*
 * Turns a weekly plan into minute totals, German texts, warnings and a comparable key, and
 * converts it between database rows, the plan map and the lists handed to QML. Totals and
 * comparisons work on minutes since midnight, and weekday 0 is Monday. completePlan gives the full
 * grid of three weeks by seven days, on which planFromRows and dirtyKey build. Other readers look
 * days up with find, so a missing day and an empty one mean the same. The hour texts for days,
 * weeks and averages all end in hoursText, which keeps their rounding alike.
 */
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"

#include "data/services/availability/availability_service.h"
#include "utils/date_time_formatting.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

namespace halvex::working_hours {

int minutesOf(const TimeOfDay& t) { return t.hour * 60 + t.minute; }

// Negative when the end lies before the start, so the sums below expect ranges that end on the day
// they start.
int rangeMinutes(const TimeRange& r) { return minutesOf(r.end) - minutesOf(r.start); }

// Adds the ranges as they stand: two that overlap count their shared time twice.
int dayMinutes(const std::vector<TimeRange>& day) {
    int sum = 0;
    for (const TimeRange& r : day) sum += rangeMinutes(r);
    return sum;
}

int weekMinutes(const std::map<int, std::vector<TimeRange>>& week) {
    int sum = 0;
    for (const auto& [day, ranges] : week) sum += dayMinutes(ranges);
    return sum;
}

// Tests for a non-empty list rather than counting map entries, because completePlan also creates
// entries for free days.
int workedDays(const std::map<int, std::vector<TimeRange>>& week) {
    return int(std::count_if(week.begin(), week.end(), [](const auto& entry) { return !entry.second.empty(); }));
}

bool hasWeekendRange(const std::map<int, std::vector<TimeRange>>& week) {
    // 5 is Saturday and 6 is Sunday.
    for (int day : {5, 6})
        if (const auto it = week.find(day); it != week.end() && !it->second.empty()) return true;
    return false;
}

QString hoursText(int minutes) {
    if (minutes % 60 == 0) return QString::number(minutes / 60) + u" Std"_qs;
    // Tenths of an hour, halves up, in whole numbers (a binary fraction would round 7.25 down).
    const int tenths = (std::max(minutes, 0) + 3) / 6;
    // Minutes to spare always give one decimal, even a zero: 59 minutes are (59 + 3) / 6 = 10
    // tenths, so "1,0 Std" and not "1 Std".
    return QString::number(tenths / 10) + u',' + QString::number(tenths % 10) + u" Std"_qs;
}

QString dayHoursLabel(const std::vector<TimeRange>& day) { return day.empty() ? u"frei"_qs : hoursText(dayMinutes(day)); }

QString weekTotalsText(const std::map<int, std::vector<TimeRange>>& week) {
    const int n = workedDays(week);
    // Only exactly one day takes the singular; an empty week reads "0 Std · 0 Tage".
    return hoursText(weekMinutes(week)) + u" · "_qs + QString::number(n) + (n == 1 ? u" Tag"_qs : u" Tage"_qs);
}

QString timeText(const TimeOfDay& t) { return TimeOfDayFormatting::formattedTime(t.hour, t.minute); }

QString rangeText(const TimeRange& r, const QString& separator) { return timeText(r.start) + separator + timeText(r.end); }

bool overlapsAny(const std::vector<TimeRange>& day, const TimeRange& range) {
    const int start = minutesOf(range.start), end = minutesOf(range.end);
    // Both comparisons are strict, so 08:00–12:00 and 12:00–13:00 do not overlap, while a start at
    // 11:59 does. A range inside another, or around it, is caught by the same test.
    return std::any_of(day.begin(), day.end(),
                       [&](const TimeRange& r) { return minutesOf(r.start) < end && start < minutesOf(r.end); });
}

void sortByStart(std::vector<TimeRange>& day) {
    // Stable, so ranges with the same start keep their given order.
    std::stable_sort(day.begin(), day.end(),
                     [](const TimeRange& a, const TimeRange& b) { return minutesOf(a.start) < minutesOf(b.start); });
}

WorkingHoursPlan completePlan(const WorkingHoursPlan& plan) {
    WorkingHoursPlan out;
    for (int w = 0; w < kWeeks; ++w)
        for (int d = 0; d < kDays; ++d) {
            // Starts empty and is stored in any case, so each of the 21 days exists in the result.
            // Weeks or weekdays of `plan` outside the grid are never looked up and fall away.
            std::vector<TimeRange> day;
            if (const auto week = plan.find(w); week != plan.end())
                if (const auto it = week->second.find(d); it != week->second.end()) day = it->second;
            sortByStart(day);
            out[w][d] = std::move(day);
        }
    return out;
}

WorkingHoursPlan planFromRows(const std::vector<TherapistWorkingHour>& rows) {
    WorkingHoursPlan plan = completePlan({});
    for (const TherapistWorkingHour& row : rows) {
        // Must come before the push: operator[] would otherwise create a fourth week or an eighth
        // day.
        if (row.weekIndex < 0 || row.weekIndex >= kWeeks || row.weekday < 0 || row.weekday >= kDays) continue;
        plan[row.weekIndex][row.weekday].push_back({row.startTime, row.endTime});
    }
    // Rows may come in any order, and completePlan has only sorted lists that were still empty, so
    // sorting has to wait until all rows are in.
    for (auto& [w, week] : plan)
        for (auto& [d, day] : week) sortByStart(day);
    return plan;
}

WorkingHoursPlan restrictedPlan(const WorkingHoursPlan& plan, int rotationWeeks) {
    WorkingHoursPlan out;
    // Copies just the weeks that are present; a missing week is not filled in.
    for (const auto& [w, week] : plan)
        if (w < rotationWeeks) out[w] = week;
    return out;
}

QString dirtyKey(int rotationWeeks, const WorkingHoursPlan& plan) {
    QString key = QString::number(rotationWeeks) + u'|';
    // Completing first makes the key independent of how the plan was built: absent and empty days
    // add nothing, and ranges are written sorted by start. All three weeks go in, so an edit in a
    // week outside the rotation counts as a change too.
    const WorkingHoursPlan full = completePlan(plan);
    for (const auto& [w, week] : full)
        for (const auto& [d, day] : week)
            for (const TimeRange& r : day)
                key += u"%1:%2:%3:%4-%5:%6;"_qs.arg(w).arg(d).arg(r.start.hour).arg(r.start.minute).arg(r.end.hour).arg(
                    r.end.minute);
    return key;
}

QString overlapMessage(const std::map<int, std::vector<TimeRange>>& written) {
    std::optional<std::pair<TimeRange, TimeRange>> first;
    QStringList days;
    for (int d = 0; d < kDays; ++d) {
        const auto it = written.find(d);
        if (it == written.end()) continue;
        const std::vector<TimeRange>& ranges = it->second;
        std::optional<std::pair<TimeRange, TimeRange>> pair;
        // Compares each range with the later ones in written order and stops at the first hit, so
        // a day yields at most one pair. For 08–12, 11–19 and 18–20 that is 08–12 with 11–19.
        for (std::size_t i = 0; i < ranges.size() && !pair; ++i)
            for (std::size_t j = i + 1; j < ranges.size() && !pair; ++j)
                if (overlapsAny({ranges[i]}, ranges[j])) pair = std::make_pair(ranges[i], ranges[j]);
        if (!pair) continue;
        // The message quotes the pair of the earliest weekday; later days add just their name.
        if (!first) first = pair;
        days << formattedWeekDayLong(d);
    }
    if (!first) return {};
    const QString dash = u"–"_qs;
    return u"Die Zeiten "_qs + rangeText(first->first, dash) + u" und "_qs + rangeText(first->second, dash) +
           u" überschneiden sich ("_qs + days.join(u", "_qs) + u")."_qs;
}

QStringList weekdaysLosingTimes(const std::map<int, std::vector<TimeRange>>& week,
                                const std::map<int, std::vector<TimeRange>>& parsed) {
    QStringList names;
    for (int d = 0; d < kDays; ++d) {
        const auto now = week.find(d);
        const auto after = parsed.find(d);
        // Only a day that ends up without ranges is a loss; changed times on a day that stays
        // worked are not reported.
        if (now != week.end() && !now->second.empty() && (after == parsed.end() || after->second.empty()))
            names << formattedWeekDayLong(d);
    }
    return names;
}

bool hasClampedNightRange(const AvailabilityService& parser, const QString& text) {
    static const QRegularExpression token(u"§(\\d{2}):(\\d{2})-(\\d{2}):(\\d{2})"_qs);
    // Searches the prepared text, not the parsed result: there the range already ends at 23:59 and
    // looks like any late shift. In "Mo 22-2" the end, 120 minutes, lies before the start, 1320.
    auto it = token.globalMatch(parser.prepareForParsing(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int start = m.captured(1).toInt() * 60 + m.captured(2).toInt();
        const int end = m.captured(3).toInt() * 60 + m.captured(4).toInt();
        if (end < start) return true;
    }
    return false;
}

namespace {

int weekMinutesOf(const WorkingHoursPlan& plan, int w) {
    const auto it = plan.find(w);
    // A week the plan does not hold counts as 0 minutes, so callers may ask for every week of the
    // rotation.
    return it == plan.end() ? 0 : weekMinutes(it->second);
}

}  // namespace

QString summaryLine(const WorkingHoursPlan& plan, int rotationWeeks) {
    QStringList weeks;
    for (int w = 0; w < rotationWeeks; ++w)
        weeks << u"Woche "_qs + QString::number(w + 1) + u' ' + hoursText(weekMinutesOf(plan, w));
    return weeks.join(u" · "_qs);
}

QString averageLine(const WorkingHoursPlan& plan, int rotationWeeks) {
    // A single week has no average to show; the check also keeps a rotation of 0 away from the
    // division.
    if (rotationWeeks < 2) return {};
    int sum = 0;
    for (int w = 0; w < rotationWeeks; ++w) sum += weekMinutesOf(plan, w);
    // Rounds in two steps: 301 minutes over three weeks become 100 whole minutes, which hoursText
    // shows as "1,7 Std". Empty weeks count in the divisor.
    return u"Ø "_qs + hoursText(sum / rotationWeeks) + u" / Woche · "_qs + QString::number(rotationWeeks) +
           u"-Wochen-Rotation"_qs;
}

int rotationOf(const Therapist& t) { return int(t.rotationWeeks.value_or(1)); }

int currentWeekIndex(const Therapist& t, const QDate& today) { return rotationWeekIndex(t, today); }

QVariantList rangesToVariant(const std::vector<TimeRange>& day) {
    QVariantList out;
    for (const TimeRange& r : day)
        out << QVariantMap{{u"start"_qs, minutesOf(r.start)}, {u"end"_qs, minutesOf(r.end)}};
    return out;
}

std::vector<TimeRange> rangesFromVariant(const QVariant& value) {
    std::vector<TimeRange> out;
    for (const QVariant& item : value.toList()) {
        const QVariantMap m = item.toMap();
        bool startOk = false, endOk = false;
        const int start = m.value(u"start"_qs).toInt(&startOk);
        const int end = m.value(u"end"_qs).toInt(&endOk);
        // A missing or non-numeric value drops the whole range. The last accepted minute is 1439,
        // 23:59, so an end of 24:00 (1440) is dropped as well. Order and overlaps are not checked
        // here.
        if (!startOk || !endOk || start < 0 || end < 0 || start >= 24 * 60 || end >= 24 * 60) continue;
        out.push_back({{start / 60, start % 60}, {end / 60, end % 60}});
    }
    return out;
}

QVariantList planToVariant(const WorkingHoursPlan& plan) {
    QVariantList weeks;
    // The list keeps position, not week index, so the plan's weeks must run from 0 without gaps to
    // come back unchanged.
    for (const auto& [w, week] : plan) {
        QVariantList days;
        for (int d = 0; d < kDays; ++d) {
            const auto it = week.find(d);
            // Wrapped in a QVariant because << with a bare QVariantList would append its elements
            // one by one instead of nesting the day as one entry.
            days << QVariant(it == week.end() ? QVariantList{} : rangesToVariant(it->second));
        }
        weeks << QVariant(days);
    }
    return weeks;
}

WorkingHoursPlan planFromVariant(const QVariant& value) {
    WorkingHoursPlan plan;
    const QVariantList weeks = value.toList();
    for (int w = 0; w < int(weeks.size()) && w < kWeeks; ++w) {
        const QVariantList days = weeks[w].toList();
        // Each week handed over gets all seven days, short lists being filled with empty ones.
        // Weeks that are not in the list stay absent, so the result can have fewer than three.
        for (int d = 0; d < kDays; ++d) plan[w][d] = d < int(days.size()) ? rangesFromVariant(days[d]) : std::vector<TimeRange>{};
    }
    return plan;
}

}  // namespace halvex::working_hours
