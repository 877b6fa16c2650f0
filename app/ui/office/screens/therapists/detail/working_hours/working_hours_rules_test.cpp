// The weekly plan's rules (hour texts, the dirty key, overlaps, free-text losses, totals), what the
// working-hours and roster sections show, and the editor's model.
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"

#include "data/services/availability/availability_service.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_editor_model.h"
#include "ui/office/screens/therapists/detail/working_hours/working_time_values.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace working_hours;

TimeRange range(int h1, int m1, int h2, int m2) { return {{h1, m1}, {h2, m2}}; }

// Takes the week before the weekday, the order in which the plan is indexed. The therapist id is
// the one that therapist() sets below.
TherapistWorkingHour row(int week, int weekday, TimeRange r) {
    return {.therapistId = 1, .weekday = weekday, .startTime = r.start, .endTime = r.end, .weekIndex = week};
}

// A week of `minutes` on Monday (at most a day's worth each, spilled onto the next days).
std::map<int, std::vector<TimeRange>> weekOf(int minutes) {
    std::map<int, std::vector<TimeRange>> week;
    for (int d = 0; minutes > 0; ++d) {
        const int m = std::min(minutes, 600);
        // Each day starts at 08:00 and holds at most 600 minutes, so no range ends later than
        // 18:00. 2430 minutes give four days of 08:00–18:00 and a fifth of 08:00–08:30. Only the
        // week's total matters to the tests that use it.
        week[d] = {range(8, 0, 8 + m / 60, m % 60)};
        minutes -= m;
    }
    return week;
}

// The cases sit around the rounding step of six minutes: 440 gives 443 / 6 = 73 tenths, 441 gives
// 444 / 6 = 74, and 447 gives 450 / 6 = 75. Whole hours such as 2280 minutes show no decimal.
TEST(WorkingHoursRulesTest, HourTexts) {
    // Halves round up (7.25 h is "7,3"), which a binary %.1f would round to even.
    const std::pair<int, const char*> cases[] = {{0, "0 Std"},      {2280, "38 Std"},   {450, "7,5 Std"},
                                                 {440, "7,3 Std"},  {435, "7,3 Std"},   {441, "7,4 Std"},
                                                 {447, "7,5 Std"},  {2360, "39,3 Std"}, {2430, "40,5 Std"},
                                                 {59, "1,0 Std"}};
    for (const auto& [minutes, text] : cases) EXPECT_EQ(hoursText(minutes), QString::fromUtf8(text)) << minutes;
    EXPECT_EQ(dayHoursLabel({}), u"frei"_qs);
    // 240 and 210 minutes make 450; the break between the two ranges is not counted.
    EXPECT_EQ(dayHoursLabel({range(8, 0, 12, 0), range(13, 0, 16, 30)}), u"7,5 Std"_qs);
    EXPECT_EQ(weekTotalsText({}), u"0 Std · 0 Tage"_qs);
    // Friday has an entry with an empty list, which must not count as a worked day.
    EXPECT_EQ(weekTotalsText({{3, {range(8, 0, 12, 0)}}, {4, {}}}), u"4 Std · 1 Tag"_qs);
    EXPECT_EQ(weekTotalsText({{0, {range(8, 0, 12, 0)}}, {6, {range(8, 0, 9, 0)}}}), u"5 Std · 2 Tage"_qs);
}

TEST(WorkingHoursRulesTest, DirtyKeyCoversAllThreeWeeksInPlainDecimals) {
    WorkingHoursPlan plan;
    plan[0][0] = {range(8, 0, 12, 30)};
    EXPECT_EQ(dirtyKey(1, plan), u"1|0:0:8:0-12:30;"_qs);
    // Week index 2 lies outside a rotation of two, yet its ranges must show up in the key. The
    // start 7:05 is written "7:5", without padding.
    plan[2][6] = {range(7, 5, 9, 0), range(10, 0, 11, 0)};
    EXPECT_EQ(dirtyKey(2, plan), u"2|0:0:8:0-12:30;2:6:7:5-9:0;2:6:10:0-11:0;"_qs);
    // The same plan with and without its empty days must give one key, or merely opening the
    // editor with a completed plan could look like a change.
    EXPECT_EQ(dirtyKey(1, completePlan(plan)), dirtyKey(1, plan)) << "empty days add nothing";
}

// The day's range is 08:00–12:00. The cases are: touching its end, touching its start, reaching in
// by one minute, lying inside it and enclosing it.
TEST(WorkingHoursRulesTest, OverlapsTouchingIsAllowed) {
    const std::vector<TimeRange> day = {range(8, 0, 12, 0)};
    EXPECT_FALSE(overlapsAny(day, range(12, 0, 13, 0)));
    EXPECT_FALSE(overlapsAny(day, range(7, 0, 8, 0)));
    EXPECT_TRUE(overlapsAny(day, range(11, 59, 13, 0)));
    EXPECT_TRUE(overlapsAny(day, range(9, 0, 10, 0)));
    EXPECT_TRUE(overlapsAny(day, range(7, 0, 18, 0)));
}

TEST(WorkingHoursRulesTest, FreeTextLossesAndTheMidnightWarning) {
    // Saturday has an empty list from the outset, so it cannot lose anything, whatever the parsed
    // week says.
    const std::map<int, std::vector<TimeRange>> week = {
        {0, {range(8, 0, 12, 0)}}, {2, {range(8, 0, 12, 0)}}, {4, {range(9, 0, 10, 0)}}, {5, {}}};
    // Covers both ways to lose times: Wednesday is there with an empty list, Friday is missing
    // altogether. Monday keeps a range, though a different one, and is not named.
    EXPECT_EQ(weekdaysLosingTimes(week, {{0, {range(9, 0, 10, 0)}}, {2, {}}}),
              (QStringList{u"Mittwoch"_qs, u"Freitag"_qs}));
    // Every worked day still has a range; that none of the old times survive does not matter.
    EXPECT_TRUE(weekdaysLosingTimes(week, {{0, {range(1, 0, 2, 0)}}, {2, {range(1, 0, 2, 0)}}, {4, {range(1, 0, 2, 0)}}})
                    .isEmpty());

    // The real parser is used, so these cases also fix the form of its prepared text that
    // hasClampedNightRange searches.
    AvailabilityService parser;
    // Overlaps as written are named with their days; touching and separate ranges are none.
    const auto overlap = [&](const char16_t* text) {
        // Needs the reading as written: parseAvailability joins 8-12 and 11-19 into 08:00–19:00,
        // after which no overlap would be left to report.
        return overlapMessage(parser.parseAvailabilityAsWritten(QString::fromUtf16(text)));
    };
    EXPECT_EQ(overlap(u"Di-Fr 8-12 und 11-19 Uhr"),
              u"Die Zeiten 08:00–12:00 und 11:00–19:00 überschneiden sich (Dienstag, Mittwoch, Donnerstag, Freitag)."_qs);
    // The second range lies wholly inside the first, which counts as an overlap too. Monday has a
    // single range and must not be named.
    EXPECT_EQ(overlap(u"Mo 9-17, Mi 8-12 und 10-11"), u"Die Zeiten 08:00–12:00 und 10:00–11:00 überschneiden sich (Mittwoch)."_qs);
    EXPECT_EQ(overlap(u"Mo-Do 9-12 und 12-18 Uhr"), QString());
    EXPECT_EQ(overlap(u"Mo-Do 9-12 und 13-18 Uhr"), QString());
    EXPECT_EQ(parser.parseAvailability(u"Mo 8-12 und 11-19"_qs).at(0), (std::vector<TimeRange>{range(8, 0, 19, 0)}))
        << "the reading for patients still joins them";

    // 22-2 is read as 22:00 to 02:00, an end before its start.
    EXPECT_TRUE(hasClampedNightRange(parser, u"Mo 22-2"_qs));
    EXPECT_FALSE(hasClampedNightRange(parser, u"Mo-Do 9-12 und 13-18 Uhr"_qs));
    EXPECT_FALSE(hasClampedNightRange(parser, u""_qs));
}

TEST(WorkingHoursRulesTest, SummaryAndIntegerAverage) {
    WorkingHoursPlan plan = {{0, weekOf(40 * 60)}, {1, weekOf(38 * 60)}, {2, weekOf(39 * 60)}};
    EXPECT_EQ(summaryLine(plan, 3), u"Woche 1 40 Std · Woche 2 38 Std · Woche 3 39 Std"_qs);
    // 40, 38 and 39 hours add up to 117, which divides evenly by three.
    EXPECT_EQ(averageLine(plan, 3), u"Ø 39 Std / Woche · 3-Wochen-Rotation"_qs);
    plan = {{0, weekOf(2400)}, {1, weekOf(2320)}};
    // 2400 and 2320 minutes average 2360, and (2360 + 3) / 6 gives 393 tenths.
    EXPECT_EQ(averageLine(plan, 2), u"Ø 39,3 Std / Woche · 2-Wochen-Rotation"_qs) << "2360 minutes";
    // 301 minutes over three weeks: 100 (the remainder dropped), not 100.33.
    plan = {{0, weekOf(100)}, {1, weekOf(100)}, {2, weekOf(101)}};
    EXPECT_EQ(averageLine(plan, 3), u"Ø 1,7 Std / Woche · 3-Wochen-Rotation"_qs);
    EXPECT_EQ(averageLine(plan, 1), u""_qs);
    plan = {{0, weekOf(38 * 60)}, {1, weekOf(2430)}};
    // The line joins the weeks in order and counts them from 1, while the plan counts from 0. 2430
    // minutes are 405 tenths.
    EXPECT_EQ(summaryLine(plan, 2), u"Woche 1 38 Std · Woche 2 40,5 Std"_qs);
}

TEST(WorkingHoursRulesTest, PlanFromRowsSortsAndDropsWeeksBeyondThree) {
    // Monday's afternoon row comes before its morning row to show the sorting, and the row of week
    // index 3 must vanish.
    const WorkingHoursPlan plan = planFromRows({row(0, 0, range(13, 0, 16, 0)), row(0, 0, range(8, 0, 12, 0)),
                                               row(3, 1, range(8, 0, 12, 0)), row(1, 6, range(9, 0, 10, 0))});
    // Three weeks although rows exist for just two of them: the missing one is there with empty
    // days.
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan.at(0).at(0), (std::vector<TimeRange>{range(8, 0, 12, 0), range(13, 0, 16, 0)}));
    EXPECT_TRUE(plan.at(0).at(1).empty());
    EXPECT_EQ(plan.at(1).at(6), (std::vector<TimeRange>{range(9, 0, 10, 0)}));
    EXPECT_EQ(restrictedPlan(plan, 1).size(), 1u);
    // Holds because planFromRows returns a complete plan. A plan with a gap in its weeks or days
    // would not come back equal.
    EXPECT_EQ(planFromVariant(planToVariant(plan)), plan) << "the plan survives the way through QML";
}

// ---- The working-hours section

TherapistWithDetails therapist(std::optional<qint64> rotation, std::optional<QDate> anchor,
                               std::vector<TherapistWorkingHour> rows) {
    TherapistWithDetails t;
    t.therapist.id = 1, t.therapist.firstName = u"Anna"_qs, t.therapist.lastName = u"Berg"_qs;
    // Left unset, the rotation counts as one week.
    t.therapist.rotationWeeks = rotation;
    // Without an anchor the field stays unset, which the running-week test relies on to reach the
    // default start of the count.
    if (anchor) t.therapist.rotationAnchorDate = Timestamp::localMidnight(*anchor);
    t.workingHours = std::move(rows);
    return t;
}

QVariantList weeksOf(const QVariantMap& values) { return values[u"weeks"_qs].toList(); }
// Indexes the list directly, so `week` must be below the number of weeks shown; tests that could
// fail there assert the size first.
QVariantList daysOf(const QVariantMap& values, int week) { return weeksOf(values)[week].toMap()[u"days"_qs].toList(); }

TEST(WorkingHoursSectionTest, AnEmptyPlanShowsFreeDays) {
    // With no rows at all the weekend appears only when asked for, so the switch alone decides
    // between five and seven days.
    for (const bool weekends : {false, true}) {
        const QVariantMap v = workingHoursSectionValues(therapist(std::nullopt, std::nullopt, {}), weekends, QDate(2026, 6, 16));
        EXPECT_EQ(v[u"subtitle"_qs].toString(), u"Wochenplan"_qs);
        ASSERT_EQ(weeksOf(v).size(), 1);
        EXPECT_EQ(weeksOf(v)[0].toMap()[u"header"_qs].toString(), u""_qs) << "a one-week plan shows no header";
        EXPECT_EQ(weeksOf(v)[0].toMap()[u"totals"_qs].toString(), u""_qs);
        const QVariantList days = daysOf(v, 0);
        ASSERT_EQ(days.size(), weekends ? 7 : 5);
        EXPECT_EQ(days[0].toMap()[u"name"_qs].toString(), u"Montag"_qs);
        for (const QVariant& d : days) EXPECT_TRUE(d.toMap()[u"free"_qs].toBool());
    }
}

// The running week must follow calendar days, not elapsed time. Where the clock goes forward on 29
// March, local midnight of 30 March is 167 hours after that of 23 March; dividing by 168 hours
// would still give week 0, but the case expects 1. In October the same step takes 169 hours.
TEST(WorkingHoursSectionTest, TheRunningWeekAcrossBothClockChanges) {
    struct Case {
        std::optional<QDate> anchor;
        QDate today;
        int running;
    };
    // Anchored on the Monday before a clock change (29 March and 25 October 2026 are its Sundays).
    const Case cases[] = {
        {QDate(2026, 3, 23), QDate(2026, 3, 23), 0}, {QDate(2026, 3, 23), QDate(2026, 3, 29), 0},
        {QDate(2026, 3, 23), QDate(2026, 3, 30), 1}, {QDate(2026, 3, 23), QDate(2026, 4, 6), 0},
        {QDate(2026, 10, 19), QDate(2026, 10, 25), 0}, {QDate(2026, 10, 19), QDate(2026, 10, 26), 1},
        {QDate(2026, 10, 19), QDate(2026, 11, 2), 0},
        // Without an anchor the count starts on Monday 1 January 2024.
        {std::nullopt, QDate(2024, 1, 7), 0}, {std::nullopt, QDate(2024, 1, 8), 1}, {std::nullopt, QDate(2024, 1, 15), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The rotation of two makes the running week alternate, so an error of one week in the
        // count always shows. No rows are needed for the headers.
        const QVariantMap v = workingHoursSectionValues(therapist(2, c.anchor, {}), false, c.today);
        EXPECT_EQ(v[u"subtitle"_qs].toString(), u"Wochenplan · 2-Wochen-Rotation"_qs);
        ASSERT_EQ(weeksOf(v).size(), 2);
        const QString w1 = weeksOf(v)[0].toMap()[u"header"_qs].toString();
        const QString w2 = weeksOf(v)[1].toMap()[u"header"_qs].toString();
        EXPECT_EQ(w1, c.running == 0 ? u"Woche 1 · läuft"_qs : u"Woche 1"_qs);
        EXPECT_EQ(w2, c.running == 1 ? u"Woche 2 · läuft"_qs : u"Woche 2"_qs);
        // The index handed to the editor has to agree with the week marked "läuft" in the section.
        EXPECT_EQ(v[u"editor"_qs].toMap()[u"currentWeekIndex"_qs].toInt(), c.running);
    }
}

TEST(WorkingHoursSectionTest, EachWeekDecidesItsDaysAndTotals) {
    const QVariantMap v = workingHoursSectionValues(
        therapist(2, QDate(2026, 6, 15),
                  {row(0, 0, range(8, 0, 12, 0)), row(0, 0, range(13, 0, 16, 15)), row(1, 6, range(9, 0, 12, 0)),
                   row(3, 2, range(8, 0, 18, 0))}),
        false, QDate(2026, 6, 16));
    // The rotation alone sets the number of weeks; the row with week index 3 adds none.
    ASSERT_EQ(weeksOf(v).size(), 2);
    EXPECT_EQ(daysOf(v, 0).size(), 5);
    // The weekend switch is off here, so the two extra days come from the Sunday range alone.
    EXPECT_EQ(daysOf(v, 1).size(), 7) << "a Sunday range shows the weekend of that week only";
    EXPECT_EQ(weeksOf(v)[0].toMap()[u"totals"_qs].toString(), u"7,3 Std · 1 Tag"_qs) << "week index 3 counts nowhere";
    EXPECT_EQ(weeksOf(v)[1].toMap()[u"totals"_qs].toString(), u"3 Std · 1 Tag"_qs);
    const QVariantMap monday = daysOf(v, 0)[0].toMap();
    EXPECT_FALSE(monday[u"free"_qs].toBool());
    EXPECT_EQ(monday[u"hoursLabel"_qs].toString(), u"7,3 Std"_qs);
    // The section puts spaces around the dash; the editor's model writes its ranges without them.
    EXPECT_EQ(monday[u"ranges"_qs].toStringList(), (QStringList{u"08:00 – 12:00"_qs, u"13:00 – 16:15"_qs}));
    EXPECT_TRUE(daysOf(v, 0)[2].toMap()[u"free"_qs].toBool()) << "the week-index-3 Wednesday is not shown";

    // Rows only in week index 0 of a two-week rotation: week 2 is empty.
    const QVariantMap only = workingHoursSectionValues(therapist(2, std::nullopt, {row(0, 1, range(8, 0, 9, 0))}), false,
                                                       QDate(2026, 6, 16));
    // A week without rows in a longer rotation shows zero totals, unlike the empty one-week plan
    // above, whose totals text is blank.
    EXPECT_EQ(weeksOf(only)[1].toMap()[u"totals"_qs].toString(), u"0 Std · 0 Tage"_qs);
    EXPECT_EQ(daysOf(only, 1).size(), 5);
}

TEST(ShiftScheduleSectionTest, CountsUpcomingRowsNotDays) {
    const auto shift = [](QDate d, int h) {
        // Gives one-hour shifts, so `h` must stay below 23 to end on the same day.
        return TherapistShift{.therapistId = 1, .date = Timestamp::localMidnight(d), .startTime = {h, 0}, .endTime = {h + 1, 0}};
    };
    // A day on which many European clocks change, so the comparison with today also meets a local
    // day that is not 24 hours long.
    const QDate today(2026, 3, 29);
    struct Case {
        std::vector<TherapistShift> shifts;
        const char* text;
        const char* button;
    };
    // Yesterday's shift alone reads like no plan at all, and a shift today already counts as
    // upcoming. The last case has two shifts today, one tomorrow and one past: three rows on two
    // days, so counting days would give 2.
    const Case cases[] = {
        {{}, "Kein Dienstplan hinterlegt", "Dienstplan erstellen"},
        {{shift(QDate(2026, 3, 28), 8)}, "Kein Dienstplan hinterlegt", "Dienstplan erstellen"},
        {{shift(today, 8)}, "1 kommende Schicht", "Dienstplan öffnen"},
        {{shift(today, 8), shift(today, 14), shift(QDate(2026, 3, 30), 8), shift(QDate(2026, 3, 1), 8)},
         "3 kommende Schichten", "Dienstplan öffnen"},
    };
    for (const Case& c : cases) {
        TherapistWithDetails t;
        t.shifts = c.shifts;
        const QVariantMap v = shiftScheduleSectionValues(t, today);
        EXPECT_EQ(v[u"text"_qs].toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(v[u"buttonLabel"_qs].toString(), QString::fromUtf8(c.button));
    }
}

TEST(WorkingTimeValuesTest, TheTherapistSurvivesTheWayThroughQml) {
    // Uses the third week and a Saturday, so a conversion that lost the week index or the weekend
    // would show.
    TherapistWithDetails t = therapist(3, QDate(2026, 3, 30), {row(2, 5, range(7, 30, 9, 0))});
    t.shifts = {TherapistShift{.therapistId = 1, .date = Timestamp::localMidnight(QDate(2026, 10, 25)),
                               .startTime = {8, 0}, .endTime = {12, 0}}};
    const QVariantMap values = workingTimeValues(t);
    // The anchor travels as a plain ISO date; the test then checks that the same calendar day
    // comes back, as it does for the shift on the October clock-change day.
    EXPECT_EQ(values[u"rotationAnchorDate"_qs].toString(), u"2026-03-30"_qs);
    const TherapistWithDetails back = therapistFromWorkingTimeValues(values);
    // Compares the optional itself with 3, so an unset rotation fails here without being
    // dereferenced.
    EXPECT_EQ(back.therapist.rotationWeeks, 3);
    EXPECT_EQ(back.therapist.rotationAnchorDate->date(), QDate(2026, 3, 30));
    ASSERT_EQ(back.workingHours.size(), 1u);
    EXPECT_EQ(back.workingHours[0].weekIndex, 2);
    EXPECT_EQ(back.workingHours[0].weekday, 5);
    EXPECT_EQ(back.workingHours[0].startTime, (TimeOfDay{7, 30}));
    ASSERT_EQ(back.shifts.size(), 1u);
    EXPECT_EQ(back.shifts[0].date.date(), QDate(2026, 10, 25));
}

// ---- The editor's model

TEST(WorkingHoursEditorModelTest, ChangesAreTheDirtyKeysDifference) {
    WorkingHoursEditorModel m;
    WorkingHoursPlan plan;
    // The second week holds the only range, so shortening the rotation to one week leaves it out.
    plan[1][0] = {range(8, 0, 12, 0)};
    m.open(2, plan);
    EXPECT_FALSE(m.hasChanges());
    ASSERT_TRUE(m.addRange(0, 2, 8 * 60, 12 * 60));
    EXPECT_TRUE(m.hasChanges());
    m.removeRange(0, 2, 0);
    // hasChanges compares states, not edits: once the range is gone the key is the one taken at
    // opening.
    EXPECT_FALSE(m.hasChanges()) << "adding and deleting the same range again";
    m.setRotationWeeks(1);
    // No range has changed here; the rotation at the front of the key differs, "1|" against "2|".
    EXPECT_TRUE(m.hasChanges());
    EXPECT_TRUE(m.dropsRanges()) << "week 2 holds times the rotation drops";
    // Saving hands over the rotation's weeks only, while the model still holds all three.
    EXPECT_EQ(planFromVariant(m.planForSave()).size(), 1u);
    m.setRotationWeeks(2);
    // Works only because the shorter rotation leaves the second week's ranges in the plan;
    // deleting them would make this a change and lose the times.
    EXPECT_FALSE(m.hasChanges()) << "2 → 1 → 2 is no change";
    EXPECT_EQ(m.weeks()[1].toMap()[u"days"_qs].toList()[0].toMap()[u"ranges"_qs].toList().size(), 1) << "week 2 kept";
}

TEST(WorkingHoursEditorModelTest, AddingRefusesOverlapsAndEmptyRanges) {
    WorkingHoursEditorModel m;
    m.open(1, WorkingHoursPlan{});
    EXPECT_TRUE(m.addRange(0, 0, 8 * 60, 12 * 60));
    EXPECT_TRUE(m.addRange(0, 0, 12 * 60, 13 * 60)) << "touching";
    // Starts one minute before the first range ends, the smallest overlap there can be.
    EXPECT_FALSE(m.addRange(0, 0, 11 * 60 + 59, 13 * 60 + 30));
    // Tuesday is still empty, so the refusal can come only from the range not ending after its
    // start.
    EXPECT_FALSE(m.addRange(0, 1, 9 * 60, 9 * 60));
    EXPECT_TRUE(m.addRange(0, 0, 6 * 60, 7 * 60));
    const QVariantList monday = m.weeks()[0].toMap()[u"days"_qs].toList()[0].toMap()[u"ranges"_qs].toList();
    // Three of the four Monday attempts were stored; the refused one left nothing behind.
    ASSERT_EQ(monday.size(), 3);
    // 06:00–07:00 was added last but has to come first.
    EXPECT_EQ(monday[0].toMap()[u"text"_qs].toString(), u"06:00–07:00"_qs) << "sorted by start";
    EXPECT_EQ(monday[2].toMap()[u"text"_qs].toString(), u"12:00–13:00"_qs);
}

TEST(WorkingHoursEditorModelTest, WeeksTitlesAndVisibleDays) {
    WorkingHoursEditorModel m;
    WorkingHoursPlan plan;
    plan[2][5] = {range(9, 0, 12, 0)};  // a Saturday in week 3, beyond a two-week rotation
    m.open(2, plan);
    m.setCurrentWeekIndex(1);
    // All three weeks count for the visible days, so the Saturday in the left-out week brings up
    // the weekend although the switch is off.
    EXPECT_EQ(m.visibleDayCount(), 7);
    const QVariantList weeks = m.weeks();
    // The left-out third week affects the number of days but is not listed itself.
    ASSERT_EQ(weeks.size(), 2);
    EXPECT_EQ(weeks[0].toMap()[u"title"_qs].toString(), u"Woche 1"_qs);
    EXPECT_EQ(weeks[1].toMap()[u"title"_qs].toString(), u"Woche 2 · aktuelle Woche"_qs);
    // Each week gets the same number of days, whichever week holds the weekend range.
    EXPECT_EQ(weeks[0].toMap()[u"days"_qs].toList().size(), 7);
    EXPECT_EQ(weeks[0].toMap()[u"totals"_qs].toString(), u"0 Std · 0 Tage"_qs);
    EXPECT_EQ(weeks[0].toMap()[u"days"_qs].toList()[0].toMap()[u"label"_qs].toString(), u"MO."_qs);
    // Opening again replaces the plan, so the Saturday is gone and five days are left.
    m.open(1, WorkingHoursPlan{});
    EXPECT_EQ(m.visibleDayCount(), 5);
    EXPECT_EQ(m.weeks()[0].toMap()[u"title"_qs].toString(), u"Wochenplan"_qs);
    // The other way to seven days: the switch, with no range at the weekend.
    m.setShowWeekends(true);
    EXPECT_EQ(m.visibleDayCount(), 7);
}

TEST(WorkingHoursEditorModelTest, FreeTextGoesToItsWeekOnly) {
    WorkingHoursEditorModel m;
    WorkingHoursPlan plan;
    plan[0][0] = {range(8, 0, 12, 0)};
    plan[1][0] = {range(8, 0, 12, 0)};
    plan[1][3] = {range(8, 0, 12, 0)};
    m.open(2, plan);
    // Indexes count from 0, so the text goes to the second week, which holds Monday and Thursday.
    m.setFreeTextWeek(1);

    QVariantMap read = m.readFreeText(u"Mo-Mi 9-12"_qs);
    EXPECT_TRUE(read[u"recognized"_qs].toBool());
    EXPECT_EQ(read[u"week"_qs].toInt(), 1);
    // The text covers Monday to Wednesday. Monday merely gets other times and Thursday ends up
    // without any, so only Thursday is named.
    EXPECT_EQ(read[u"losses"_qs].toStringList(), (QStringList{u"Donnerstag"_qs}));
    EXPECT_FALSE(read[u"clamped"_qs].toBool());
    // Reading alone changes nothing; the page applies the result with this call, which leaves room
    // to ask about the losses first.
    m.replaceWeek(1, read[u"days"_qs]);
    EXPECT_EQ(m.plan().at(0).at(0), (std::vector<TimeRange>{range(8, 0, 12, 0)})) << "week 1 untouched";
    EXPECT_EQ(m.plan().at(1).at(2), (std::vector<TimeRange>{range(9, 0, 12, 0)}));
    // The week is replaced as a whole, not merged: Thursday is not in the text and becomes empty.
    EXPECT_TRUE(m.plan().at(1).at(3).empty());

    // Nothing is lost: no question.
    EXPECT_TRUE(m.readFreeText(u"Mo-Fr 8-16"_qs)[u"losses"_qs].toStringList().isEmpty());

    // Over midnight: Monday ends at 23:59, with the warning.
    read = m.readFreeText(u"Mo 22-2"_qs);
    EXPECT_TRUE(read[u"clamped"_qs].toBool());
    m.replaceWeek(1, read[u"days"_qs]);
    // What is stored is the cut range, which by itself no longer tells that the text ran past
    // midnight.
    EXPECT_EQ(m.plan().at(1).at(0), (std::vector<TimeRange>{range(22, 0, 23, 59)}));

    // Empty text is not recognised; ordinary words read as seven empty weekdays.
    EXPECT_FALSE(m.readFreeText(u""_qs)[u"recognized"_qs].toBool());
    read = m.readFreeText(u"Hallo Welt"_qs);
    // Recognised does not mean that times were found. For such text the losses are what tells the
    // user that applying it would empty the week.
    EXPECT_TRUE(read[u"recognized"_qs].toBool());
    // Only Monday is named because the week was last replaced by the night range, which left no
    // other day with times.
    EXPECT_EQ(read[u"losses"_qs].toStringList(), (QStringList{u"Montag"_qs}));
    m.replaceWeek(1, read[u"days"_qs]);
    EXPECT_EQ(workedDays(m.plan().at(1)), 0);
    // The target was the second week, which no longer exists in a rotation of one.
    m.setRotationWeeks(1);
    EXPECT_EQ(m.freeTextWeek(), 0) << "the target follows into the shorter rotation";
}

}  // namespace
}  // namespace halvex
