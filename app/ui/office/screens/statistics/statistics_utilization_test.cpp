// Weekly and per-therapist utilisation over plain lists: the window and its weeks, fixed hours with
// rotation, roster shifts, absences merged, public holidays of the practice's state, the leading-week
// trim, and what the weekly chart shows (label step, tooltip, "Heute", axis top).
#include "ui/office/screens/statistics/statistics_utilization.h"

#include "data/services/holiday/holiday_service.h"

#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace halvex::utilization_test {
namespace {

constexpr qint64 kMinute = 60'000'000;
const QString kFreiburg = u"79098"_qs;  // Baden-Württemberg

Timestamp at(const QDate& d, int hour = 0, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }
bool berlin() { return QTimeZone::systemTimeZoneId() == "Europe/Berlin"; }

Therapist therapist(qint64 id) {
    Therapist t;
    t.id = id, t.firstName = u"T"_qs + QString::number(id), t.lastName = u"Test"_qs, t.active = true;
    return t;
}
TherapistWorkingHour hours(qint64 therapistId, int weekday, int fromHour, int toHour, int weekIndex = 0, int fromMinute = 0,
                           int toMinute = 0) {
    TherapistWorkingHour h;
    h.therapistId = therapistId, h.weekday = weekday, h.weekIndex = weekIndex;
    h.startTime = {fromHour, fromMinute}, h.endTime = {toHour, toMinute};
    return h;
}
TherapistShift shift(qint64 therapistId, const QDate& day, int fromHour, int toHour) {
    TherapistShift s;
    s.therapistId = therapistId, s.date = Timestamp::localMidnight(day), s.startTime = {fromHour, 0}, s.endTime = {toHour, 0};
    return s;
}
TherapistAbsence absence(qint64 therapistId, const Timestamp& from, const Timestamp& to) {
    TherapistAbsence a;
    a.therapistId = therapistId, a.startDate = from, a.endDate = to;
    return a;
}
AppointmentWithDetails appointment(qint64 therapistId, const Timestamp& start, qint64 minutes, const char* status = "completed") {
    AppointmentWithDetails a;
    a.appointment.therapistId = therapistId, a.appointment.start = start, a.appointment.end = start.addMicros(minutes * kMinute);
    a.appointment.status = QString::fromUtf8(status);
    return a;
}

// A practice in Freiburg; each case fills the lists it needs.
struct Lists {
    std::vector<AppointmentWithDetails> appointments;
    std::vector<TherapistWorkingHour> workingHours;
    std::vector<TherapistShift> shifts;
    std::vector<TherapistAbsence> absences;
    std::vector<Therapist> therapists{therapist(1)};
    std::map<qint64, StatisticsRotation> rotations;
    SchedulingMode mode = SchedulingMode::fixed;
    HolidayServiceImpl holidays;
    UtilizationInputs inputs() {
        return {.appointments = &appointments, .workingHours = &workingHours, .shifts = &shifts, .absences = &absences,
                .activeTherapists = &therapists, .rotations = &rotations, .mode = mode, .zip = kFreiburg, .holidays = &holidays};
    }
    std::vector<WeeklyUtilizationPoint> weeks(std::optional<StatisticsTimeRange> range, const Timestamp& now) {
        return computeWeeklyUtilization(inputs(), range, now);
    }
    const WeeklyUtilizationPoint& week(const std::vector<WeeklyUtilizationPoint>& points, const QDate& monday) {
        for (const auto& p : points)
            if (p.weekStart == Timestamp::localMidnight(monday)) return p;
        static const WeeklyUtilizationPoint none{.availableMinutes = -1, .bookedMinutes = -1};
        ADD_FAILURE() << "no week " << monday.toString(Qt::ISODate).toStdString();
        return none;
    }
};

const Timestamp kNow = at(QDate(2026, 6, 17), 12);  // a Wednesday

TEST(StatisticsUtilizationTest, AbsencesBlockTheirUnionWithinASlot) {
    const QDate d(2026, 6, 15);
    struct Case {
        const char* name;
        std::vector<std::pair<Timestamp, Timestamp>> absences;
        qint64 blocked;
    };
    const Case cases[] = {
        {"overlapping absences count once", {{at(d, 10), at(d, 12)}, {at(d, 11), at(d, 13)}}, 150},
        {"covering the slot", {{at(d, 6), at(d, 14)}}, 270},
        {"outside the slot", {{at(d, 13), at(d, 14)}, {at(d, 6), at(d, 8)}}, 0},
        {"two apart, each cut to whole minutes", {{at(d, 8).addMicros(30'000'000), at(d, 9)}, {at(d, 10), at(d, 10).addMicros(89'000'000)}}, 59 + 1},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<TherapistAbsence> rows;
        for (const auto& [from, to] : c.absences) rows.push_back(absence(1, from, to));
        std::vector<const TherapistAbsence*> refs;
        for (const auto& r : rows) refs.push_back(&r);
        EXPECT_EQ(blockedMinutesInShift(refs, at(d, 12, 30), at(d, 8)), c.blocked) << c.name;
    }
    // The slot of 270 minutes keeps 120 available; a covered slot keeps none.
    Lists l;
    l.workingHours = {hours(1, 0, 8, 12, 0, 0, 30)};
    l.absences = {absence(1, at(d, 10), at(d, 12)), absence(1, at(d, 11), at(d, 13)),
                  absence(1, at(d.addDays(7), 0), at(d.addDays(8), 0))};
    const auto points = l.weeks(StatisticsTimeRange::last3Months, kNow);
    EXPECT_EQ(l.week(points, d).availableMinutes, 120);
    EXPECT_EQ(l.week(points, d.addDays(7)).availableMinutes, 0);
    EXPECT_EQ(l.week(points, d.addDays(14)).availableMinutes, 270);
}

TEST(StatisticsUtilizationTest, WindowRunsByCalendarWeeksFromTheSelection) {
    struct Case {
        const char* name;
        std::optional<StatisticsTimeRange> range;
        Timestamp now;
        QDate firstMonday;
        QDate lastMonday;
        Timestamp end;
    };
    const Case cases[] = {
        {"3 months back, 3 ahead", StatisticsTimeRange::last3Months, kNow, QDate(2026, 3, 16), QDate(2026, 9, 14), at(QDate(2026, 9, 17))},
        {"30 days back, 30 ahead", StatisticsTimeRange::last30Days, kNow, QDate(2026, 5, 18), QDate(2026, 7, 13), at(QDate(2026, 7, 17))},
        {"all: twelve months back", std::nullopt, kNow, QDate(2025, 6, 16), QDate(2026, 9, 14), at(QDate(2026, 9, 17))},
        // The window ends on Monday 15 June: the last week is the full one before it.
        {"end on a Monday", StatisticsTimeRange::last3Months, at(QDate(2026, 3, 15), 9), QDate(2025, 12, 15), QDate(2026, 6, 8),
         at(QDate(2026, 6, 15))},
    };
    for (const Case& c : cases) {
        Lists l;
        l.workingHours = {hours(1, 0, 8, 16)};
        // A booking in the first week keeps every week for `all` too.
        l.appointments = {appointment(1, at(c.firstMonday, 9), 30)};
        const auto points = l.weeks(c.range, c.now);
        ASSERT_FALSE(points.empty()) << c.name;
        EXPECT_EQ(points.front().weekStart, at(c.firstMonday)) << c.name;
        EXPECT_EQ(points.back().weekStart, at(c.lastMonday)) << c.name;
        EXPECT_EQ(utilizationFutureEnd(c.range, c.now), c.end) << c.name;
        for (std::size_t i = 1; i < points.size(); ++i) {
            // Every week opens on a Monday at midnight, seven calendar days after the one before, across
            // both changes of daylight-saving time.
            const QDateTime start = points[i].weekStart.toLocal().toQDateTime();
            EXPECT_EQ(start.time(), QTime(0, 0)) << c.name;
            EXPECT_EQ(points[i - 1].weekStart.toLocal().date().daysTo(start.date()), 7) << c.name;
        }
    }
}

TEST(StatisticsUtilizationTest, FixedHoursFollowRotationHolidaysAndElapsedTime) {
    Lists l;
    // Two rotation weeks from Monday 1 January 2024: Mondays 8 to 12 in week 0, 8 to 10 in week 1;
    // Sundays 1 to 4 in both.
    l.rotations[1] = {.anchor = std::nullopt, .weeks = 2};
    l.workingHours = {hours(1, 0, 8, 12, 0), hours(1, 0, 8, 10, 1), hours(1, 6, 1, 4, 0), hours(1, 6, 1, 4, 1)};
    // Therapist 2 works on Thursdays; 4 June 2026 is Corpus Christi in Baden-Württemberg.
    l.therapists.push_back(therapist(2));
    l.workingHours.push_back(hours(2, 3, 8, 12));
    l.appointments = {appointment(2, at(QDate(2026, 6, 4), 9), 60), appointment(2, at(QDate(2026, 6, 11), 9), 60),
                      appointment(1, at(QDate(2026, 6, 15), 9), 45, "canceledByPatient")};
    const auto points = l.weeks(StatisticsTimeRange::last12Months, kNow);
    struct Case {
        QDate monday;
        qint64 available;
        qint64 booked;
    };
    // 01:00 to 04:00 lasts two hours on the spring-forward night and four on the fall-back night.
    const qint64 springSunday = berlin() ? 120 : 180, autumnSunday = berlin() ? 240 : 180;
    const Case cases[] = {
        {QDate(2026, 6, 1), 240 + 180, 60},  // the holiday: nobody available, the booking still counts
        {QDate(2026, 6, 8), 120 + 180 + 240, 60},
        {QDate(2026, 6, 15), 240 + 180 + 240, 0},  // a cancelled appointment is not booked
        {QDate(2026, 3, 23), 240 + springSunday + 240, 0},
        {QDate(2025, 10, 20), 240 + autumnSunday + 240, 0},
    };
    for (const Case& c : cases) {
        const WeeklyUtilizationPoint& p = l.week(points, c.monday);
        EXPECT_EQ(p.availableMinutes, c.available) << c.monday.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(p.bookedMinutes, c.booked) << c.monday.toString(Qt::ISODate).toStdString();
    }
    EXPECT_DOUBLE_EQ(l.week(points, QDate(2026, 6, 8)).utilizationPercent, 60.0 / 540 * 100);

    // With a roster the working hours are ignored: only the shifts count, holidays and absences as before.
    l.mode = SchedulingMode::roster;
    l.shifts = {shift(1, QDate(2026, 6, 9), 8, 16), shift(2, QDate(2026, 6, 4), 8, 16), shift(1, QDate(2026, 6, 16), 14, 10)};
    l.absences = {absence(1, at(QDate(2026, 6, 9), 15), at(QDate(2026, 6, 10)))};
    const auto roster = l.weeks(StatisticsTimeRange::last12Months, kNow);
    EXPECT_EQ(l.week(roster, QDate(2026, 6, 8)).availableMinutes, 7 * 60);
    EXPECT_EQ(l.week(roster, QDate(2026, 6, 1)).availableMinutes, 0);
    EXPECT_EQ(l.week(roster, QDate(2026, 6, 15)).availableMinutes, 0);
    EXPECT_EQ(l.week(roster, QDate(2026, 6, 8)).bookedMinutes, 60);
}

TEST(StatisticsUtilizationTest, LeadingEmptyWeeksGoOnlyForTheWholeRange) {
    Lists l;
    l.workingHours = {hours(1, 2, 8, 12)};
    // Bookings above the available time give more than 100 %; an appointment across a week's end is split.
    l.appointments = {appointment(1, at(QDate(2026, 4, 8), 8), 300), appointment(1, at(QDate(2026, 4, 12), 23), 120)};
    const auto all = l.weeks(std::nullopt, kNow);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().weekStart, at(QDate(2026, 4, 6)));
    EXPECT_EQ(all.front().bookedMinutes, 300 + 60);
    EXPECT_EQ(all[1].bookedMinutes, 60);
    EXPECT_DOUBLE_EQ(all.front().utilizationPercent, 150.0);
    EXPECT_EQ(weeklyChartTop(all), 150.0);
    EXPECT_EQ(l.weeks(StatisticsTimeRange::all, kNow).size(), all.size());
    // A fixed range keeps its empty first weeks.
    EXPECT_EQ(l.weeks(StatisticsTimeRange::last3Months, kNow).front().weekStart, at(QDate(2026, 3, 16)));
    // Without any booking the whole window stays, and with only future bookings today's week goes.
    l.appointments.clear();
    EXPECT_EQ(l.weeks(std::nullopt, kNow).front().weekStart, at(QDate(2025, 6, 16)));
    l.appointments = {appointment(1, at(QDate(2026, 7, 1), 9), 30)};
    const auto ahead = l.weeks(std::nullopt, kNow);
    EXPECT_EQ(ahead.front().weekStart, at(QDate(2026, 6, 29)));
    EXPECT_EQ(weekTodayX(ahead, kNow.toLocal().date()), std::nullopt);
}

TEST(StatisticsUtilizationTest, TherapistsByBookedAgainstAvailableTimeUpToNow) {
    Lists l;
    l.therapists = {therapist(1), therapist(2), therapist(3)};
    l.workingHours = {hours(1, 0, 8, 12), hours(2, 0, 8, 12)};  // therapist 3 has no working time
    l.appointments = {appointment(1, at(QDate(2026, 6, 15), 8), 60), appointment(2, at(QDate(2026, 6, 15), 8), 180),
                      appointment(3, at(QDate(2026, 6, 15), 8), 60),
                      appointment(2, at(QDate(2026, 6, 18), 8), 60)};  // tomorrow: after now
    const auto last30 = computeTherapistUtilization(l.inputs(), StatisticsTimeRange::last30Days, kNow);
    ASSERT_EQ(last30.size(), 2u);
    // From Monday 18 May, 12:00 (after that day's hours): 25 May is Whit Monday, so 1, 8 and 15 June count.
    EXPECT_EQ(*last30[0].therapist.id, 2);
    EXPECT_EQ(last30[0].availableMinutes, 3 * 240);
    EXPECT_EQ(last30[0].bookedMinutes, 180);
    EXPECT_EQ(*last30[1].therapist.id, 1);
    EXPECT_EQ(last30[1].bookedMinutes, 60);
    // `all` counts the last twelve months only.
    const auto all = computeTherapistUtilization(l.inputs(), StatisticsTimeRange::all, kNow);
    const auto twelve = computeTherapistUtilization(l.inputs(), StatisticsTimeRange::last12Months, kNow);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].availableMinutes, twelve[0].availableMinutes);
    // Nobody with working time: no rows.
    l.workingHours.clear();
    EXPECT_TRUE(computeTherapistUtilization(l.inputs(), StatisticsTimeRange::all, kNow).empty());
}

TEST(StatisticsUtilizationTest, WeeklyChartLabelsTooltipAndTodayLine) {
    struct StepCase {
        int points;
        qreal width;
        int step;
    };
    const StepCase steps[] = {{26, 300, 5}, {1, 300, 1}, {10, 2000, 1}, {60, 10, 30}, {0, 300, 1}};
    for (const StepCase& c : steps) EXPECT_EQ(weekLabelInterval(c.points, c.width), c.step) << c.points << " " << c.width;
    const auto shownOf = [](int count, int step) {
        std::vector<int> out;
        for (int i = -1; i <= count; ++i)
            if (weekLabelShown(i, count, step)) out.push_back(i);
        return out;
    };
    EXPECT_EQ(shownOf(26, 5), (std::vector<int>{0, 5, 10, 15, 20, 25}));
    // The last label always stands; a regular one closer to it than the step gives way.
    EXPECT_EQ(shownOf(23, 5), (std::vector<int>{0, 5, 10, 15, 22}));

    std::vector<WeeklyUtilizationPoint> points;
    for (int i = 0; i < 8; ++i) points.push_back({.weekStart = at(QDate(2025, 3, 3).addDays(7 * i))});
    points[5] = {.weekStart = at(QDate(2025, 4, 7)), .utilizationPercent = 512.0 / 600 * 100, .availableMinutes = 600,
                 .bookedMinutes = 512};
    EXPECT_EQ(weekLabel(points, 5), u"07.04"_qs);
    EXPECT_EQ(weekLabel(points, 8), QString());
    EXPECT_EQ(weekTooltip(points, 5, 0), u"07.04: 85.3%\n512 / 600 Min"_qs);
    EXPECT_EQ(weekTooltip(points, 9, 12.345), u"12.3%"_qs);
    // A Wednesday in week 5.
    EXPECT_DOUBLE_EQ(*weekTodayX(points, QDate(2025, 4, 9)), 5 + 2.0 / 7);
    EXPECT_EQ(weekTodayX(points, QDate(2025, 6, 1)), std::nullopt);
    points[2].utilizationPercent = 123.4;
    EXPECT_EQ(weeklyChartTop(points), 130.0);
    points[2].utilizationPercent = 99;
    EXPECT_EQ(weeklyChartTop(points), 100.0);
}

}  // namespace
}  // namespace halvex::utilization_test
