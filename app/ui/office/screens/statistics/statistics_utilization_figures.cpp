// The utilisation figures of the view model and what the weekly chart and the therapist rows show.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"

#include <QColor>

#include <cmath>
#include <unordered_set>

namespace halvex {

// The result points into hours, shifts and this view model's members, so the caller's two vectors
// must outlive every use of it. Rows are appended without clearing, so both vectors should arrive
// empty. Absences are passed unfiltered, unlike hours and shifts.
UtilizationInputs StatisticsViewModel::utilizationInputs(std::vector<TherapistWorkingHour>& hours,
                                                         std::vector<TherapistShift>& shifts) const {
    std::unordered_set<qint64> active;
    // A therapist without an id cannot be matched by therapistId and is left out of the set.
    for (const Therapist& t : m_activeTherapists)
        if (t.id) active.insert(*t.id);
    for (const TherapistWorkingHour& h : m_workingHours)
        if (active.contains(h.therapistId)) hours.push_back(h);
    for (const TherapistShift& s : m_shifts)
        if (active.contains(s.therapistId)) shifts.push_back(s);
    return {.appointments = &m_activeAppointments,
            .workingHours = &hours,
            .shifts = &shifts,
            .absences = &m_absences,
            .activeTherapists = &m_activeTherapists,
            .rotations = &m_rotationByTherapistId,
            .mode = m_schedulingMode,
            .zip = m_officeZip,
            .holidays = m_deps.holidays};
}

std::vector<WeeklyUtilizationPoint> StatisticsViewModel::weeklyUtilizationPoints() {
    return memo<std::vector<WeeklyUtilizationPoint>>(u"weeklyUtilizationPoints"_qs, [this] {
        // These locals back the pointers in the inputs; they live until the computation has
        // returned its points by value.
        std::vector<TherapistWorkingHour> hours;
        std::vector<TherapistShift> shifts;
        return computeWeeklyUtilization(utilizationInputs(hours, shifts), m_selectedTimeRange, Clock::now());
    });
}

std::vector<TherapistUtilization> StatisticsViewModel::therapistUtilizations() {
    return memo<std::vector<TherapistUtilization>>(u"therapistUtilizations"_qs, [this] {
        std::vector<TherapistWorkingHour> hours;
        std::vector<TherapistShift> shifts;
        // Uses the operations range, not the selection that drives the weekly chart, so the two
        // can differ.
        return computeTherapistUtilization(utilizationInputs(hours, shifts), m_operationsTimeRange, Clock::now());
    });
}

QVariantMap StatisticsViewModel::weeklyChart() {
    const std::vector<WeeklyUtilizationPoint> points = weeklyUtilizationPoints();
    QVariantList spots;
    bool hasData = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const WeeklyUtilizationPoint& p = points[i];
        // Depends on available time alone: weeks with bookings but no working time leave the flag
        // false.
        hasData = hasData || p.availableMinutes > 0;
        // x is the index of the week, the scale weekTodayX also uses: a Wednesday in week 5 lies
        // at 5 + 2/7.
        spots << QVariantMap{{u"x"_qs, int(i)},
                             {u"y"_qs, p.utilizationPercent},
                             {u"label"_qs, weekLabel(points, int(i))},
                             {u"tooltip"_qs, weekTooltip(points, int(i), p.utilizationPercent)}};
    }
    const std::optional<double> today = weekTodayX(points, Clock::now().toLocal().date());
    // An invalid QVariant tells the view to draw no line for today.
    return {{u"points"_qs, spots},
            {u"top"_qs, weeklyChartTop(points)},
            {u"hasData"_qs, hasData},
            {u"todayX"_qs, today ? QVariant(*today) : QVariant()}};
}

QVariantList StatisticsViewModel::therapistRows() {
    const std::vector<TherapistUtilization> list = therapistUtilizations();
    // All bars share one scale of at least 100. With a busiest therapist at 150 %, that bar is
    // full and one at 75 % gets 0.5; if nobody exceeds 100 %, 75 % gets 0.75.
    double scale = 100;
    for (const auto& u : list) scale = std::max(scale, u.percent());
    QVariantList out;
    for (const TherapistUtilization& u : list) {
        const Therapist& t = u.therapist;
        out << QVariantMap{{u"name"_qs, (t.firstName + u' ' + t.lastName).trimmed()},
                           {u"percent"_qs, QString::number(std::llround(u.percent())) + u" %"_qs},
                           {u"fraction"_qs, std::clamp(u.percent() / scale, 0.0, 1.0)},
                           {u"color"_qs, QColor::fromRgba(t.getColor())},
                           {u"tooltip"_qs, QString::number(u.bookedMinutes) + u" von "_qs + QString::number(u.availableMinutes) +
                                               u" Minuten gebucht"_qs}};
    }
    return out;
}

}  // namespace halvex
