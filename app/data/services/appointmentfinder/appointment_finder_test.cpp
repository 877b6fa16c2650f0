/*
 * Checks the appointment finder from the bottom up: first the pure steps over range lists, then
 * whole runs through AppointmentFinderPreviewServiceImpl, where a fixed clock decides what counts
 * as past. Small helpers build the values, and many tests walk a table of cases whose expected
 * vectors are compared whole, so the order of the results counts as much as their content. Dates
 * centre on the week of Monday 1 June 2026, which matches weekday 0. The clock-change tests use
 * the system time zone, and berlin() selects the expectations that hold there alone.
 */
#include "data/services/appointmentfinder/appointment_finder.h"
#include "core/clock.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/holiday/holiday_service.h"

#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <future>

using namespace halvex;
using namespace halvex::finder_detail;

namespace {

// The parts are wall-clock values in the system time zone, so at(y, m, d) with its defaults is the
// local midnight of that date.
Timestamp at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min, s, ms));
}
// The last millisecond of a day, where blocked ranges and split entries that fill the day end. An
// absence stretched over its last date ends at 23:59:59 without the milliseconds, so those cases
// spell their end out.
Timestamp eod(int y, int m, int d) { return at(y, m, d, 23, 59, 59, 999); }
DateTimeRange r(Timestamp a, Timestamp b) { return {a, b}; }
// A range on one day from hour:minute to hour:minute.
DateTimeRange on(int y, int m, int d, int h1, int m1, int h2, int m2) {
    return {at(y, m, d, h1, m1), at(y, m, d, h2, m2)};
}

// Compares the zone id exactly: another zone with the same clock changes counts as not Berlin,
// which skips the Berlin case of the rounding test but makes the weekend length check expect 24
// hours.
bool berlin() { return QTimeZone::systemTimeZoneId() == "Europe/Berlin"; }

std::string show(const std::vector<DateTimeRange>& v) {
    std::string s;
    for (const auto& x : v) s += toString(x).toStdString() + "\n";
    return s;
}
std::string show(const std::vector<CalendarEntry>& v) {
    std::string s;
    for (const auto& x : v) s += x.toString().toStdString() + "\n";
    return s;
}

Appointment appt(Timestamp start, Timestamp end, qint64 therapist = 7, QString status = u"planned"_qs) {
    Appointment a;
    a.patientId = 5;
    a.therapistId = therapist;
    a.start = start;
    a.end = end;
    a.status = status;
    return a;
}

// Weekday 0 is Monday; weekIndex counts the weeks of a rotation from 0 and has no effect on the
// result while the rotation length is 1 and the index stays 0.
TherapistWorkingHour row(int weekday, TimeOfDay start, TimeOfDay end, int weekIndex = 0) {
    return TherapistWorkingHour{.weekday = weekday, .startTime = start, .endTime = end, .weekIndex = weekIndex};
}

// Without a status the absence is in force. The status "requested" or the deleted flag makes the
// finder ignore it.
TherapistAbsence absence(Timestamp start, Timestamp end, std::optional<QString> status = std::nullopt,
                         bool deleted = false) {
    return TherapistAbsence{.startDate = start, .endDate = end, .status = status, .deleted = deleted};
}

}  // namespace

TEST(AppointmentFinder, MergeCutAndOverlap) {
    const auto a = on(2026, 6, 1, 9, 0, 10, 0), b = on(2026, 6, 1, 10, 0, 11, 0), c = on(2026, 6, 1, 9, 30, 9, 45),
               d = on(2026, 6, 1, 12, 0, 13, 0);
    struct MergeCase {
        std::vector<DateTimeRange> in, out;
    };
    // The nested case guards the end of a merged range: 9:30–9:45 starts after 9:00–10:00 but ends
    // before it, so taking the end of the range that starts last would shrink the result to
    // 9:00–9:45.
    const std::vector<MergeCase> merges = {
        {{}, {}},
        {{a, b}, {on(2026, 6, 1, 9, 0, 11, 0)}},        // touching ranges merge
        {{d, b, a}, {on(2026, 6, 1, 9, 0, 11, 0), d}},  // unsorted
        {{a, c}, {a}},                                  // nested: the later end wins
        {{c, d}, {c, d}},
    };
    for (const auto& m : merges) EXPECT_EQ(mergeOverlappingRanges(m.in), m.out) << show(m.in);

    struct CutCase {
        std::vector<DateTimeRange> ranges, cuts, out;
    };
    const auto day = on(2026, 6, 1, 8, 0, 16, 0);
    // The cases cover a cut that splits, misses, trims or swallows a range. In the last one the
    // 12:00 range goes in before the 9:00 range and comes out first, so a caller that needs sorted
    // pieces has to sort or merge them itself.
    const std::vector<CutCase> cuts = {
        {{day}, {}, {day}},
        {{day}, {d}, {on(2026, 6, 1, 8, 0, 12, 0), on(2026, 6, 1, 13, 0, 16, 0)}},
        {{a}, {b}, {a}},  // touching: untouched
        {{a}, {on(2026, 6, 1, 8, 0, 9, 30)}, {on(2026, 6, 1, 9, 30, 10, 0)}},
        {{a}, {on(2026, 6, 1, 8, 0, 11, 0)}, {}},
        {{d, a},
         {c, on(2026, 6, 1, 12, 30, 12, 45)},
         {on(2026, 6, 1, 12, 0, 12, 30), on(2026, 6, 1, 12, 45, 13, 0), on(2026, 6, 1, 9, 0, 9, 30),
          on(2026, 6, 1, 9, 45, 10, 0)}},  // pieces keep the order of their ranges
    };
    for (const auto& cc : cuts) EXPECT_EQ(cutOutRanges(cc.ranges, cc.cuts), cc.out) << show(cc.ranges);

    // Range a ends at 10:00, exactly when b starts. That is no overlap here, although
    // mergeOverlappingRanges joins the same pair, so the two rules must not be swapped for each
    // other.
    EXPECT_FALSE(rangesOverlap(a, b));
    EXPECT_TRUE(rangesOverlap(a, c));
    EXPECT_TRUE(rangesOverlap(c, a));
    EXPECT_FALSE(rangesOverlap(a, d));
}

TEST(AppointmentFinder, RoundsThePastUpToTheSlotGrid) {
    struct Case {
        Timestamp now;
        int slot;
        Timestamp expected;
    };
    // The grid restarts at each full hour and works on minutes. 10:00:30 counts as past 10:00 and
    // moves to 10:15, while 10:00 sharp stays. With 45-minute slots 10:50 goes to the next
    // multiple of 45, minute 90, which is 11:30. Minute 60 carries into the next hour or day, and
    // a slot of 0 returns the time unchanged, seconds included.
    const std::vector<Case> cases = {
        {at(2026, 6, 1, 10, 0), 15, at(2026, 6, 1, 10, 0)},
        {at(2026, 6, 1, 10, 0, 30), 15, at(2026, 6, 1, 10, 15)},
        {at(2026, 6, 1, 10, 0).addMicros(1), 15, at(2026, 6, 1, 10, 15)},
        {at(2026, 6, 1, 10, 7), 15, at(2026, 6, 1, 10, 15)},
        {at(2026, 6, 1, 10, 50), 45, at(2026, 6, 1, 11, 30)},
        {at(2026, 6, 1, 23, 50), 15, at(2026, 6, 2, 0, 0)},
        {at(2026, 6, 1, 10, 7, 3), 0, at(2026, 6, 1, 10, 7, 3)},
        {at(2026, 3, 29, 1, 55), 15, at(2026, 3, 29, 3, 0)},  // the hour that does not exist in Berlin
    };
    for (const auto& c : cases) {
        // Rounding 1:55 gives 2:00, which the spring change skips in Berlin, so the result is
        // 3:00. Elsewhere 2:00 may exist on that date and the expectation would not hold.
        if (!berlin() && c.now == at(2026, 3, 29, 1, 55)) continue;
        EXPECT_EQ(roundUpToSlot(c.now, c.slot), c.expected) << c.now.toIsoString().toStdString();
    }

    // The past of the window is one blocked range up to the rounded time.
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder(holidays);
    // The finder reads the clock inside getCalenderEntries, so the fixed time has to be in place
    // before that call.
    ScopedFixedClock clock(at(2026, 6, 1, 10, 0, 30));
    FinderInput in{.window = r(at(2026, 6, 1), at(2026, 6, 1, 12)), .showWeekends = true};
    // The row covers the whole Monday window, so working hours add no block and the past is the
    // single entry left.
    in.workingHours = {row(0, {0, 0}, {23, 59})};
    const auto entries = finder.getCalenderEntries(in);
    // An ASSERT, because reading entries[0] of an empty result would be undefined behaviour.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (CalendarEntry{.type = CalendarEntryType::therapistBlocked,
                                         .range = r(at(2026, 6, 1), at(2026, 6, 1, 10, 15))}));
}

TEST(AppointmentFinder, WorkingHoursLeaveTheGapsBlocked) {
    // This window ends at midnight of 2 June, and that end date is still visited as a day.
    // Clipping it to the window leaves the zero-length block 00:00–00:00 in the first case;
    // windows that end with eod have no such extra range.
    const DateTimeRange monday = r(at(2026, 6, 1), at(2026, 6, 2));
    struct Case {
        const char* name;
        DateTimeRange window;
        std::vector<TherapistWorkingHour> rows;
        std::optional<Timestamp> anchor;
        int rotation;
        std::vector<DateTimeRange> blocked;
    };
    // A period that begins before the window counts from the window's start: with 8:00–12:00 and a
    // window of 10:00–14:00, 12:00–14:00 is blocked. The anchored case shows that rotation weeks
    // start on Monday, not on the anchor's weekday. The anchor, 27 May 2026, is a Wednesday; 1
    // June is five days later but already in the next calendar week, so week index 1 applies and
    // the free time is 13:00–18:00.
    const std::vector<Case> cases = {
        {"periods inside others are merged first",
         monday,
         {row(0, {8, 0}, {14, 0}), row(0, {9, 0}, {12, 0}), row(0, {13, 0}, {17, 0})},
         std::nullopt,
         1,
         {r(at(2026, 6, 1), at(2026, 6, 1, 8)), r(at(2026, 6, 1, 17), eod(2026, 6, 1)),
          r(at(2026, 6, 2), at(2026, 6, 2))}},
        {"lunch gap",
         r(at(2026, 6, 1), eod(2026, 6, 1)),
         {row(0, {13, 0}, {16, 0}), row(0, {8, 0}, {12, 0})},
         std::nullopt,
         1,
         {r(at(2026, 6, 1), at(2026, 6, 1, 8)), on(2026, 6, 1, 12, 0, 13, 0), r(at(2026, 6, 1, 16), eod(2026, 6, 1))}},
        {"no rows: the whole day",
         r(at(2026, 6, 2), eod(2026, 6, 2)),
         {row(0, {8, 0}, {16, 0})},
         std::nullopt,
         1,
         {r(at(2026, 6, 2), eod(2026, 6, 2))}},
        {"window from 10:00 to 14:00",
         on(2026, 6, 1, 10, 0, 14, 0),
         {row(0, {8, 0}, {12, 0})},
         std::nullopt,
         1,
         {on(2026, 6, 1, 12, 0, 14, 0)}},
        {"period outside the window",
         on(2026, 6, 1, 13, 0, 14, 0),
         {row(0, {8, 0}, {12, 0})},
         std::nullopt,
         1,
         {on(2026, 6, 1, 13, 0, 14, 0)}},
        {"two-week rotation without anchor: 8 January 2024 is week 1",
         r(at(2024, 1, 8), eod(2024, 1, 8)),
         {row(0, {8, 0}, {12, 0}, 0), row(0, {13, 0}, {18, 0}, 1)},
         std::nullopt,
         2,
         {r(at(2024, 1, 8), at(2024, 1, 8, 13)), r(at(2024, 1, 8, 18), eod(2024, 1, 8))}},
        {"rotation length 1 uses week 0",
         r(at(2024, 1, 8), eod(2024, 1, 8)),
         {row(0, {8, 0}, {12, 0}, 0), row(0, {13, 0}, {18, 0}, 1)},
         std::nullopt,
         1,
         {r(at(2024, 1, 8), at(2024, 1, 8, 8)), r(at(2024, 1, 8, 12), eod(2024, 1, 8))}},
        {"anchored rotation",
         r(at(2026, 6, 1), eod(2026, 6, 1)),
         {row(0, {8, 0}, {12, 0}, 0), row(0, {13, 0}, {18, 0}, 1)},
         at(2026, 5, 27),
         2,
         {r(at(2026, 6, 1), at(2026, 6, 1, 13)), r(at(2026, 6, 1, 18), eod(2026, 6, 1))}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getTherapistBlockedTimesFromWorkingHours(c.window, c.rows, c.anchor, c.rotation), c.blocked)
            << c.name;

    // Shifts: the same rule per dated shift; a day without shifts is blocked completely.
    const std::vector<TherapistShift> shifts = {
        TherapistShift{.date = at(2026, 6, 1), .startTime = {9, 0}, .endTime = {13, 0}}};
    // The window ends at the last millisecond of 2 June, so that day gives one full block and no
    // zero-length range follows.
    EXPECT_EQ(getTherapistBlockedTimesFromShifts(r(at(2026, 6, 1), eod(2026, 6, 2)), shifts),
              (std::vector<DateTimeRange>{r(at(2026, 6, 1), at(2026, 6, 1, 9)), r(at(2026, 6, 1, 13), eod(2026, 6, 1)),
                                          r(at(2026, 6, 2), eod(2026, 6, 2))}));
}

TEST(AppointmentFinder, DaysAreCalendarDaysAcrossBothClockChanges) {
    // Working 08:00–16:00 every day; each day's blocks start at its own local midnight.
    std::vector<TherapistWorkingHour> rows;
    for (int wd = 0; wd < 7; ++wd) rows.push_back(row(wd, {8, 0}, {16, 0}));
    // Both spans start on a Friday, which puts the Sundays of the change, 29 March and 25 October
    // 2026, on the third of five days. Two normal days follow, so a step of a fixed 24 hours would
    // show up there as blocks shifted by an hour.
    for (const QDate first : {QDate(2026, 3, 27), QDate(2026, 10, 23)}) {
        const DateTimeRange window{Timestamp::localMidnight(first), Timestamp::localMidnight(first.addDays(5))};
        std::vector<DateTimeRange> expected;
        for (int i = 0; i < 5; ++i) {
            const QDate d = first.addDays(i);
            expected.push_back(r(at(d.year(), d.month(), d.day()), at(d.year(), d.month(), d.day(), 8)));
            expected.push_back(r(at(d.year(), d.month(), d.day(), 16), eod(d.year(), d.month(), d.day())));
        }
        const QDate last = first.addDays(5);
        expected.push_back(r(Timestamp::localMidnight(last), Timestamp::localMidnight(last)));
        EXPECT_EQ(getTherapistBlockedTimesFromWorkingHours(window, rows, std::nullopt, 1), expected) << show(expected);

        // The Sunday of the change is one weekend range from midnight to midnight: 23 or 25 hours in Berlin.
        const QDate sunday = first.addDays(2);
        const auto weekend = weekendRanges(window);
        // Saturday and Sunday stay separate ranges although they touch at midnight, and the checks
        // below index the second one.
        ASSERT_EQ(weekend.size(), 2u);
        EXPECT_EQ(weekend[1], r(Timestamp::localMidnight(sunday), Timestamp::localMidnight(sunday.addDays(1))));
        // Instants are in microseconds, so this difference is elapsed time and not the distance on
        // the clock face, which would be 24 hours on each Sunday.
        const qint64 hours = (weekend[1].end.micros() - weekend[1].start.micros()) / (3600LL * 1000000);
        EXPECT_EQ(hours, berlin() ? (sunday.month() == 3 ? 23 : 25) : 24);

        // An entry across that Sunday splits at each local midnight.
        const CalendarEntry across{
            .type = CalendarEntryType::patientAvailable,
            .range = r(at(2026, sunday.month(), sunday.day() - 1, 20), at(2026, sunday.month(), sunday.day() + 1, 2)),
            .prescriptionId = 3};
        // Saturday 20:00 to Monday 02:00 gives three pieces. Each piece ends one millisecond
        // before the midnight at which the next begins, so pieces of one entry never share an
        // instant.
        const auto split = splitEntriesAcrossDays({across});
        ASSERT_EQ(split.size(), 3u);
        EXPECT_EQ(split[0].range.end, eod(2026, sunday.month(), sunday.day() - 1));
        EXPECT_EQ(split[1].range, r(Timestamp::localMidnight(sunday), eod(2026, sunday.month(), sunday.day())));
        EXPECT_EQ(split[2].range,
                  r(Timestamp::localMidnight(sunday.addDays(1)), at(2026, sunday.month(), sunday.day() + 1, 2)));
        EXPECT_FALSE(split[1].prescriptionId);
    }
    // Empty entries vanish.
    EXPECT_TRUE(splitEntriesAcrossDays({CalendarEntry{.range = r(at(2026, 6, 1, 9), at(2026, 6, 1, 9))}}).empty());
}

TEST(AppointmentFinder, AbsencesMeetingsAndBookedTime) {
    const DateTimeRange week = r(at(2026, 6, 1), at(2026, 6, 8));
    struct Case {
        const char* name;
        TherapistAbsence absence;
        std::vector<DateTimeRange> blocked;
    };
    // Two different day ends appear here. A day that the absence runs through ends at
    // 23:59:59.999, whereas a last date given as 00:00 is stretched to 23:59:59. For 3 to 4 June
    // this means 3 June ends with the milliseconds and 4 June without them. An end with a real
    // time of day, such as 10:00, is kept as it is.
    const std::vector<Case> cases = {
        {"a one-day absence stored as midnight to midnight blocks that day",
         absence(at(2026, 6, 3), at(2026, 6, 3)),
         {r(at(2026, 6, 3), at(2026, 6, 3, 23, 59, 59))}},
        {"an absence ending at midnight blocks its last date",
         absence(at(2026, 6, 3), at(2026, 6, 4)),
         {r(at(2026, 6, 3), eod(2026, 6, 3)), r(at(2026, 6, 4), at(2026, 6, 4, 23, 59, 59))}},
        {"times of day",
         absence(at(2026, 6, 3, 14), at(2026, 6, 5, 10)),
         {r(at(2026, 6, 3, 14), eod(2026, 6, 3)), r(at(2026, 6, 4), eod(2026, 6, 4)),
          r(at(2026, 6, 5), at(2026, 6, 5, 10))}},
        {"clipped to the window",
         absence(at(2026, 5, 20), at(2026, 6, 1, 12)),
         {r(at(2026, 6, 1), at(2026, 6, 1, 12))}},
        {"requested", absence(at(2026, 6, 3), at(2026, 6, 4), u"requested"_qs), {}},
        {"deleted", absence(at(2026, 6, 3), at(2026, 6, 4), std::nullopt, true), {}},
        {"outside", absence(at(2026, 6, 10), at(2026, 6, 11)), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(getTherapistAbsencesDateTimeRanges(week, {c.absence}), c.blocked) << c.name;

    // Meetings of any therapist block their weekday; deleted ones do not; not clipped to the window.
    const std::vector<TherapistMeeting> meetings = {
        TherapistMeeting{.therapistId = 2, .weekday = 1, .startTime = {8, 0}, .endTime = {9, 0}},
        TherapistMeeting{.therapistId = 3, .weekday = 3, .startTime = {12, 0}, .endTime = {13, 0}, .deleted = true},
    };
    // The window opens at 8:30, inside the first Tuesday meeting, and the block still starts at
    // 8:00. Code that works on the result must therefore accept ranges that reach beyond the
    // window.
    EXPECT_EQ(getTherapistBlockedTimesFromMeetings(r(at(2026, 6, 2, 8, 30), at(2026, 6, 12)), meetings),
              (std::vector<DateTimeRange>{on(2026, 6, 2, 8, 0, 9, 0), on(2026, 6, 9, 8, 0, 9, 0)}));
    EXPECT_TRUE(getTherapistBlockedTimesFromMeetings(week, {}).empty());

    // The three ranges test the window's edges: the first ends a minute before it, the second
    // crosses its opening midnight, and the third starts at the very instant it closes, which is
    // touching and not overlapping.
    const std::vector<DateTimeRange> booked = {
        on(2026, 5, 31, 23, 0, 23, 59), r(at(2026, 5, 31, 23, 30), at(2026, 6, 1, 1)), on(2026, 6, 8, 0, 0, 1, 0)};
    EXPECT_EQ(getOldTherapistAppointmentDateTimeRanges(week, booked), (std::vector<DateTimeRange>{booked[1]}));
    // The entry takes over the therapist of the appointment, here 4, because a patient may have
    // appointments with someone other than the therapist being planned.
    const auto old = getOldPatientAppointmentEntries(
        week, {appt(at(2026, 6, 2, 9), at(2026, 6, 2, 10), 4), appt(at(2026, 6, 9, 9), at(2026, 6, 9, 10))});
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(
        old[0],
        (CalendarEntry{.type = CalendarEntryType::patientOld, .range = on(2026, 6, 2, 9, 0, 10, 0), .therapist = 4}));
}

TEST(AppointmentFinder, OneCandidatePerFreeDay) {
    const DateTimeRange week = r(at(2026, 6, 1), at(2026, 6, 6));
    // Monday lists 11:00 before 10:00, and its earliest range lasts just 20 minutes. The expected
    // start of 10:00 shows that the choice goes by start time among the ranges that are long
    // enough, not by their place in the list.
    const std::vector<DateTimeRange> free = {
        on(2026, 6, 1, 9, 0, 9, 20),  on(2026, 6, 1, 11, 0, 12, 0), on(2026, 6, 1, 10, 0, 10, 45),  // Monday
        on(2026, 6, 2, 9, 0, 12, 0),                                                                // Tuesday: new slot
        on(2026, 6, 3, 9, 0, 12, 0),  // Wednesday: appointment
        on(2026, 6, 4, 9, 0, 9, 29),  // Thursday: too short
        on(2026, 6, 5, 14, 0, 15, 0),
    };
    // The appointment is cancelled and lies at 17:00, far from the free morning, yet Wednesday
    // still gives no candidate: neither status nor time of day matters for this rule.
    const std::vector<Appointment> patient = {appt(at(2026, 6, 3, 17), at(2026, 6, 3, 18), 7, u"canceledByPatient"_qs)};
    const std::vector<DateTimeRange> newRanges = {on(2026, 6, 2, 15, 0, 15, 30)};
    EXPECT_EQ(findFirstDateTimeRangesOnValidDays(30, newRanges, patient, free, week),
              (std::vector<Timestamp>{at(2026, 6, 1, 10), at(2026, 6, 5, 14)}));
    // Without a duration no range can be judged long enough, so the result is empty.
    EXPECT_TRUE(findFirstDateTimeRangesOnValidDays(std::nullopt, newRanges, patient, free, week).empty());

    // Available ranges: cut by the patient's and the blocked time, at least one whole minute, overlapping the window.
    const auto available = getPatientAvailableRanges(
        week,
        {on(2026, 6, 1, 9, 0, 12, 0), r(at(2026, 6, 2, 9), at(2026, 6, 2, 9, 0, 59)), on(2026, 5, 29, 9, 0, 12, 0)},
        {on(2026, 6, 1, 10, 0, 10, 30)}, {r(at(2026, 6, 1, 11), at(2026, 6, 1, 11, 59, 30))});
    // From 9:00–12:00 the two cuts leave 9:00–10:00, 10:30–11:00 and the last 30 seconds before
    // 12:00. That remnant is dropped for lasting less than a minute, as is the 59-second range on
    // 2 June; the range on 29 May lies outside the window.
    EXPECT_EQ(available, (std::vector<DateTimeRange>{on(2026, 6, 1, 9, 0, 10, 0), on(2026, 6, 1, 10, 30, 11, 0)}));
}

TEST(AppointmentFinder, SpacingPicksMondayFridayWednesday) {
    std::vector<DateTimeRange> weekdays;
    for (int d = 1; d <= 5; ++d) weekdays.push_back(on(2026, 6, d, 9, 0, 9, 30));
    const auto& mon = weekdays[0];
    const auto& wed = weekdays[2];
    const auto& fri = weekdays[4];

    EXPECT_DOUBLE_EQ(spacingScore({mon}), 1.0);
    // The score is 0.7 times the smallest gap in days plus 0.3 divided by (variance of the gaps in
    // minutes / 10000 + 1). Monday to Friday is one gap of 4 days with no variance, so it gives
    // 2.8 + 0.3. The arguments are unsorted on purpose: the order must not matter.
    EXPECT_DOUBLE_EQ(spacingScore({fri, mon}), 4.0 * 0.7 + 0.3);
    // The gaps are 1 and 3 days around a mean of 2, so each deviates by 1440 minutes and the
    // variance is 1440 squared. The smallest gap adds just 0.7, and the unevenness makes the
    // second term almost vanish.
    EXPECT_DOUBLE_EQ(spacingScore({mon, weekdays[1], fri}), 0.7 + 0.3 / (1440.0 * 1440.0 / 10000.0 + 1.0));

    struct Case {
        const char* name;
        std::vector<DateTimeRange> patientRanges, candidates;
        std::optional<int> timesPerWeek;
        int remaining, interval;
        std::vector<DateTimeRange> chosen;
    };
    std::vector<DateTimeRange> twoWeeks = weekdays;
    for (int d = 8; d <= 12; ++d) twoWeeks.push_back(on(2026, 6, d, 9, 0, 9, 30));
    std::vector<DateTimeRange> threeWeeks = twoWeeks;
    for (int d = 15; d <= 19; ++d) threeWeeks.push_back(on(2026, 6, d, 9, 0, 9, 30));
    // What the patient already has in a week counts towards its target: with Wednesday taken, one
    // per week leaves nothing to add and two per week leaves one. Monday and Friday are then
    // equally far from Wednesday, and the tie goes to the earlier candidate. With an interval of
    // 2, every other week is skipped, counted from the first week holding an appointment, or else
    // a candidate. An appointment on 10 June therefore rules out the weeks of 1 and 15 June.
    const std::vector<Case> cases = {
        {"two per week", {}, weekdays, 2, 10, 1, {mon, fri}},
        {"three per week, in pick order", {}, weekdays, 3, 10, 1, {mon, fri, wed}},
        {"one per week with Wednesday taken",
         {on(2026, 6, 3, 14, 0, 14, 30)},
         {mon, weekdays[1], weekdays[3], fri},
         1,
         10,
         1,
         {}},
        {"two per week with Wednesday taken",
         {on(2026, 6, 3, 9, 0, 9, 30)},
         {mon, weekdays[1], weekdays[3], fri},
         2,
         10,
         1,
         {mon}},
        {"as many as candidates", {}, {mon, wed}, 3, 10, 1, {mon, wed}},
        {"one-time: the first ones", {}, weekdays, std::nullopt, 2, 1, {mon, weekdays[1]}},
        {"nothing remaining", {}, weekdays, 2, 0, 1, {}},
        {"cut to the remaining amount", {}, twoWeeks, 2, 3, 1, {mon, fri, twoWeeks[5]}},
        {"every two weeks from the first candidate week", {}, threeWeeks, 1, 10, 2, {mon, threeWeeks[10]}},
        {"every two weeks from the first week with appointments",
         {on(2026, 6, 10, 8, 0, 8, 30)},
         threeWeeks,
         2,
         10,
         2,
         {twoWeeks[9]}},  // Friday lies farthest from Wednesday's appointment
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            filterSuggestionsByFrequency(c.remaining, {}, c.patientRanges, c.candidates, c.timesPerWeek, c.interval),
            c.chosen)
            << c.name;
}

// One scripted week in Bavaria: Thursday 4 June 2026 is Corpus Christi, Friday the therapist is away.
TEST(AppointmentFinder, ScriptedWeekGivesTypedEntriesSplitAtMidnight) {
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder(holidays);
    // Rounded up to the 15-minute slot this is 10:15, so Monday morning is lost up to there and
    // the first possible start is 10:15.
    ScopedFixedClock clock(at(2026, 6, 1, 10, 7, 30));

    FinderInput in;
    // The chosen slot uses up one of the three wanted appointments. In the week itself the slot
    // and Wednesday's appointment both count towards the three per week, which leaves room for one
    // suggestion.
    in.amount = 3;
    in.timesPerWeek = 3;
    in.durationMinutes = 30;
    in.window = r(at(2026, 6, 1), at(2026, 6, 8));
    in.patientAppointments = {appt(on(2026, 6, 3, 9, 0, 9, 30).start, at(2026, 6, 3, 9, 30))};
    for (int d = 1; d <= 5; ++d) in.patientAvailability.push_back(on(2026, 6, d, 9, 0, 12, 0));
    // Overlaps Tuesday's 9:00–12:00, so the two act as one span of 9:00–14:00. Booked time, the
    // lunch gap and the chosen slot then cut it to 9:00–10:00, 11:00–12:00 and 13:30–14:00.
    in.patientAvailability.push_back(on(2026, 6, 2, 11, 0, 14, 0));
    in.newSlots = {{on(2026, 6, 2, 13, 0, 13, 30), 7}};
    // The second range is the patient's own appointment, as it also appears in the therapist's
    // calendar. It must come out once, as patientOld, and not a second time as blocked time.
    in.therapistBookedRanges = {on(2026, 6, 2, 10, 0, 11, 0), on(2026, 6, 3, 9, 0, 9, 30)};
    // Friday's absence is in force and closes the day. The requested one covers Tuesday and
    // Wednesday and must leave no trace in the result.
    in.absences = {absence(at(2026, 6, 5), at(2026, 6, 5)), absence(at(2026, 6, 2), at(2026, 6, 3), u"requested"_qs)};
    for (int wd = 0; wd < 5; ++wd) {
        in.workingHours.push_back(row(wd, {8, 0}, {12, 0}));
        in.workingHours.push_back(row(wd, {13, 0}, {16, 0}));
    }
    in.postalCode = u"80331"_qs;
    in.meetings = {TherapistMeeting{.therapistId = 9, .weekday = 1, .startTime = {8, 0}, .endTime = {9, 0}}};

    using T = CalendarEntryType;
    const auto e = [](T type, DateTimeRange range, std::optional<qint64> therapist = std::nullopt) {
        return CalendarEntry{.type = type, .range = range, .therapist = therapist};
    };
    // The groups come in a fixed order: old appointments, available time, blocked time,
    // suggestions, chosen slots. The suggestion on Monday from 10:15 to 10:45 is also cut out of
    // the available time, which is why that starts at 10:45. Monday is the one day left for a
    // suggestion: Tuesday has a chosen slot, Wednesday an appointment, Thursday is a holiday and
    // Friday an absence.
    const std::vector<CalendarEntry> expected = {
        e(T::patientOld, on(2026, 6, 3, 9, 0, 9, 30), 7),
        e(T::patientAvailable, on(2026, 6, 1, 10, 45, 12, 0)),
        e(T::patientAvailable, on(2026, 6, 2, 9, 0, 10, 0)),
        e(T::patientAvailable, on(2026, 6, 2, 11, 0, 12, 0)),
        e(T::patientAvailable, on(2026, 6, 2, 13, 30, 14, 0)),
        e(T::patientAvailable, on(2026, 6, 3, 9, 30, 12, 0)),
        e(T::therapistBlocked, r(at(2026, 6, 1), at(2026, 6, 1, 10, 15))),  // the past and the early morning
        e(T::therapistBlocked, on(2026, 6, 1, 12, 0, 13, 0)),
        e(T::therapistBlocked, r(at(2026, 6, 1, 16), eod(2026, 6, 1))),
        e(T::therapistBlocked, r(at(2026, 6, 2), at(2026, 6, 2, 9))),  // early morning and the meeting
        e(T::therapistBlocked, on(2026, 6, 2, 10, 0, 11, 0)),
        e(T::therapistBlocked, on(2026, 6, 2, 12, 0, 13, 0)),
        e(T::therapistBlocked, r(at(2026, 6, 2, 16), eod(2026, 6, 2))),
        e(T::therapistBlocked, r(at(2026, 6, 3), at(2026, 6, 3, 8))),  // the patient's own appointment is not blocked
        e(T::therapistBlocked, on(2026, 6, 3, 12, 0, 13, 0)),
        e(T::therapistBlocked, r(at(2026, 6, 3, 16), eod(2026, 6, 3))),
        e(T::therapistBlocked, r(at(2026, 6, 4), eod(2026, 6, 4))),  // Corpus Christi
        e(T::therapistBlocked, r(at(2026, 6, 5), eod(2026, 6, 5))),  // absent
        e(T::therapistBlocked, r(at(2026, 6, 6), eod(2026, 6, 6))),  // the weekend, split at midnight
        e(T::therapistBlocked, r(at(2026, 6, 7), eod(2026, 6, 7))),
        e(T::appointmentSuggestion, on(2026, 6, 1, 10, 15, 10, 45)),
        e(T::patientNew, on(2026, 6, 2, 13, 0, 13, 30), 7),
    };
    const auto entries = finder.getCalenderEntries(in);
    EXPECT_EQ(entries, expected) << show(entries);

    // Roster mode: neither working hours nor holidays count; Thursday's shift opens it.
    in.schedulingMode = SchedulingMode::roster;
    // The input is reused, so the working hours and the postal code are still set. If working
    // hours counted, Monday at 10:15 would be suggested first; if holidays counted, Thursday would
    // be closed.
    in.shifts = {TherapistShift{.date = at(2026, 6, 4), .startTime = {9, 0}, .endTime = {12, 0}}};
    // One suggestion is still expected although the patient has Wednesday's appointment, so
    // existing appointments do not use up the amount; chosen slots do.
    in.amount = 1;
    in.newSlots.clear();
    in.timesPerWeek = std::nullopt;
    const auto roster = finder.getCalenderEntries(in);
    std::vector<CalendarEntry> suggestions;
    for (const auto& x : roster)
        if (x.type == T::appointmentSuggestion) suggestions.push_back(x);
    EXPECT_EQ(suggestions, (std::vector<CalendarEntry>{e(T::appointmentSuggestion, on(2026, 6, 4, 9, 0, 9, 30))}));

    // The amount reached by new slots: no suggestions, every other entry stays.
    in.schedulingMode = SchedulingMode::fixed;
    // The amount is still 1 from the roster step, so this single slot fills it.
    in.newSlots = {{on(2026, 6, 2, 13, 0, 13, 30), 7}};
    const auto reached = finder.getCalenderEntries(in);
    EXPECT_EQ(
        std::count_if(reached.begin(), reached.end(), [](const auto& x) { return x.type == T::appointmentSuggestion; }),
        0);
    EXPECT_EQ(std::count_if(reached.begin(), reached.end(), [](const auto& x) { return x.type == T::patientNew; }), 1);

    EXPECT_EQ(toString(T::patientAvailable), u"CalendarEntryType.patientAvailable"_qs);
    EXPECT_TRUE(expected[0].toString().startsWith(u"CalendarEntry(type: CalendarEntryType.patientOld, range: "_qs));
    EXPECT_TRUE(expected[0].toString().endsWith(u", therapist: 7)"_qs));
}

// The planner runs the finder on worker threads: several at once, sharing one holiday service.
TEST(AppointmentFinder, RunsOnWorkerThreadsAtOnce) {
    HolidayServiceImpl holidays;
    const AppointmentFinderPreviewServiceImpl finder(holidays);
    // Set before the runs start, so that all of them plan from the same now. At 7:00 on the first
    // day, none of the 9:00–11:00 availability is past yet.
    ScopedFixedClock clock(at(2026, 1, 5, 7, 0));
    FinderInput in{.amount = 20,
                   .timesPerWeek = 2,
                   .durationMinutes = 45,
                   .window = r(at(2026, 1, 5), at(2026, 12, 28)),
                   .postalCode = u"01067"_qs};
    for (int wd = 0; wd < 5; ++wd) in.workingHours.push_back(row(wd, {8, 0}, {17, 0}));
    for (QDate d(2026, 1, 5); d < QDate(2026, 12, 28); d = d.addDays(1))
        in.patientAvailability.push_back(on(d.year(), d.month(), d.day(), 9, 0, 11, 0));

    std::vector<std::future<std::vector<CalendarEntry>>> runs;
    // The async policy demands a thread of its own for each run; the default policy could postpone
    // the work until get() and then nothing would overlap.
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async, [&, i] {
            FinderInput mine = in;
            mine.postalCode = i % 2 ? u"01067"_qs : u"80331"_qs;
            return finder.getCalenderEntries(mine);
        }));
    const auto saxony = finder.getCalenderEntries(in);
    in.postalCode = u"80331"_qs;
    const auto bavaria = finder.getCalenderEntries(in);
    // Odd runs use the postal code of the saxony result and even runs that of bavaria, so a mix-up
    // of the two inside the shared holiday service would show as a difference.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(runs[size_t(i)].get(), i % 2 ? saxony : bavaria);
    EXPECT_NE(saxony, bavaria);  // Epiphany, Corpus Christi, Reformation Day, Buß- und Bettag …
    // The window lies within one calendar year and two postal codes are used, so the count stays
    // at 2 however many runs ask for the same holidays.
    EXPECT_EQ(holidays.computedYears(), 2);
}

// The day table answers as the conversions do, on the clock-change days too and outside its span.
TEST(AppointmentFinder, DayTableMatchesConversions) {
    for (const QDate first : {QDate(2026, 3, 27), QDate(2026, 10, 23)}) {
        // The table covers just a few dates from the first one on, while the loops below run from
        // three days before it to seven days after it. That also exercises the answers for dates
        // the table does not hold.
        const LocalDays days(Timestamp::localMidnight(first), Timestamp::localMidnight(first.addDays(4)));
        // Seven does not divide the 1440 minutes of a normal day, so the sampled times differ from
        // one day to the next. The ASSERT stops at the first mismatch instead of reporting
        // thousands.
        for (Timestamp t = Timestamp::localMidnight(first.addDays(-3)); t < Timestamp::localMidnight(first.addDays(8));
             t = addMinutes(t, 7))
            ASSERT_EQ(days.dateOf(t), localDate(t)) << t.toIsoString().toStdString();
        for (int i = -3; i < 8; ++i) {
            const QDate d = first.addDays(i);
            EXPECT_EQ(days.midnight(d), localMidnight(d));
            EXPECT_EQ(days.endOfDay(d), localEndOfDay(d));
            // In Berlin 2:30 does not exist on 29 March and occurs twice on 25 October, and 24:00
            // lies past the last clock time of a day. The check asks for the same answer as
            // localAt and does not fix what that answer is.
            for (const TimeOfDay t : {TimeOfDay{0, 0}, TimeOfDay{1, 30}, TimeOfDay{2, 30}, TimeOfDay{3, 0},
                                      TimeOfDay{23, 59}, TimeOfDay{24, 0}})
                EXPECT_EQ(days.at(d, t), localAt(d, t)) << d.toString(Qt::ISODate).toStdString() << " " << t.hour;
        }
    }
}
