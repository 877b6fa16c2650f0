// The availability preview's inputs and blocks: the hour window from working hours and shifts, the
// weekend columns, the blocks of the validity days cut to the window, and recomputing only on the
// inputs that move blocks.
#include "ui/office/screens/waitlist/entry/waitlist_availability_preview.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The fixed "today" of these tests. The week runs from Monday the 9th to Sunday the 15th, which
// the offsets below rely on.
const QDate kWednesday(2026, 3, 11);

TherapistWithDetails therapist(qint64 id, bool active = true) {
    TherapistWithDetails t;
    t.therapist.id = id, t.therapist.officeId = 1, t.therapist.active = active;
    return t;
}

// The weekday counts from Monday as 0, as in the stored working hours.
TherapistWorkingHour hours(int weekday, int h0, int m0, int h1, int m1) {
    TherapistWorkingHour w;
    w.weekday = weekday, w.startTime = {h0, m0}, w.endTime = {h1, m1};
    return w;
}

// Takes full hours only; the date is stored as local midnight, which previewShowsWeekends turns
// back into a calendar day.
TherapistShift shift(QDate day, int h0, int h1) {
    TherapistShift s;
    s.date = Timestamp::localMidnight(day), s.startTime = {h0, 0}, s.endTime = {h1, 0};
    return s;
}

// Checks the selection of therapists first, then the hour window for a hand-picked list, so the
// two steps fail separately.
TEST(WaitlistPreview, RelevantTherapistsAndTheirHourWindow) {
    TherapistWithDetails a = therapist(1), b = therapist(2), off = therapist(3, false);
    // 07:30 rounds down to 7 and 18:15 up to 19. The two rows fall on different days, which shows
    // that the window spans all days together.
    a.workingHours = {hours(0, 7, 30, 12, 0), hours(2, 13, 0, 18, 15)};
    b.shifts = {shift(kWednesday, 6, 10)};
    // Would widen the window to 5 to 23 if the inactive therapist were counted, but the window
    // cases below don't pass this one in.
    off.workingHours = {hours(1, 5, 0, 23, 0)};
    const std::vector<TherapistWithDetails> all{a, b, off};
    EXPECT_EQ(previewTherapists(all, std::nullopt).size(), 2u);  // the active ones
    ASSERT_EQ(previewTherapists(all, 3).size(), 1u);             // the preferred one, active or not
    EXPECT_TRUE(previewTherapists(all, 9).empty());

    struct Case {
        const char* name;
        std::vector<TherapistWithDetails> therapists;
        PreviewHourWindow window;
    };
    // One case for each edge: a late shift that must grow to 24, a single hour that must grow to
    // two, and a therapist without any times.
    TherapistWithDetails late = therapist(4), short_ = therapist(5), none = therapist(6);
    late.shifts = {shift(kWednesday, 22, 23)};
    short_.workingHours = {hours(0, 8, 0, 9, 0)};
    const std::vector<Case> cases = {
        {"07:30 to 18:15", {a}, {7, 19}},
        {"shift from 6", {a, b}, {6, 19}},
        {"22 to 23", {late}, {22, 24}},
        {"at least two hours", {short_}, {8, 10}},
        {"no working time", {none}, {8, 20}},
        {"nobody", {}, {8, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(previewHourWindow(c.therapists), c.window);
    }
    // A start of 23 is pulled back to 22 so that two hours still fit; the case after it exceeds
    // the range at both ends.
    EXPECT_EQ(clampedPreviewHours(23, 23), (PreviewHourWindow{22, 24}));
    EXPECT_EQ(clampedPreviewHours(-1, 30), (PreviewHourWindow{0, 24}));
}

// Shifts count only within the 14 days from today, while a weekly Saturday counts without regard
// to the date.
TEST(WaitlistPreview, WeekendColumnsFollowSaturdayAndSundayWork) {
    TherapistWithDetails weekly = therapist(1), shifts = therapist(2), weekdays = therapist(3);
    weekly.workingHours = {hours(5, 9, 0, 12, 0)};
    // Monday and Friday: the last weekday before the weekend must not switch the columns on.
    weekdays.workingHours = {hours(0, 9, 0, 12, 0), hours(4, 9, 0, 12, 0)};
    // The 14th. Eight days later is Sunday the 22nd, still inside the horizon that ends before the
    // 25th.
    const QDate saturday = kWednesday.addDays(3);
    struct Case {
        const char* name;
        std::vector<TherapistShift> shifts;
        bool weekend;
    };
    const std::vector<Case> cases = {
        {"a Saturday shift this week", {shift(saturday, 9, 12)}, true},
        {"a Sunday shift 11 days on", {shift(saturday.addDays(8), 9, 12)}, true},
        {"14 days on is beyond the horizon", {shift(kWednesday.addDays(17), 9, 12)}, false},  // a Saturday
        {"a past Sunday", {shift(kWednesday.addDays(-3), 9, 12)}, false},
        {"a weekday shift", {shift(kWednesday, 9, 12)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the shifts of the shared therapist, so no case sees those of the one before.
        shifts.shifts = c.shifts;
        EXPECT_EQ(previewShowsWeekends({shifts, weekdays}, kWednesday), c.weekend);
    }
    EXPECT_TRUE(previewShowsWeekends({weekly}, kWednesday));
    EXPECT_FALSE(previewShowsWeekends({weekdays}, kWednesday));
}

// Writes a block as its day offset from the Wednesday and its times, such as "+2 18:00-20:00". An
// end on the following day is printed as 24:00, since it would otherwise read 00:00.
QStringList texts(const std::vector<PreviewBlock>& blocks) {
    QStringList out;
    for (const PreviewBlock& b : blocks)
        out << u'+' + QString::number(kWednesday.daysTo(b.day)) + u' ' + b.start.toString(u"HH:mm"_qs) + u'-' +
                   (b.end.date() > b.day ? u"24:00"_qs : b.end.toString(u"HH:mm"_qs));
    return out;
}

// Runs the cutting on hand-made maps, so that apart from the one check with real text the expected
// blocks don't depend on the parser.
TEST(WaitlistPreview, BlocksOfTheValidityDaysCutToTheWindow) {
    AvailabilityService parser;
    const auto range = [](int h0, int h1) { return TimeRange{{h0, 0}, {h1, 0}}; };
    WeekdayAvailability parsed;
    // Each weekday gets a key, so days without times have an empty list rather than a missing
    // entry.
    for (int d = 0; d < 7; ++d) parsed[d] = {};
    parsed[2] = {range(6, 9), range(17, 19)};  // Wednesday
    parsed[3] = {range(5, 7)};                 // Thursday: before the window
    parsed[4] = {range(18, 23)};               // Friday: cut at the end

    struct Case {
        const char* name;
        WeekdayAvailability parsed;
        int days;
        int start, end;
        QStringList blocks;
    };
    const QStringList wholeDays{u"+0 08:00-20:00"_qs, u"+1 08:00-20:00"_qs, u"+2 08:00-20:00"_qs};
    // Seven keys with empty lists: the map is not empty, so this must give no blocks instead of
    // the whole window.
    WeekdayAvailability nothing;
    for (int d = 0; d < 7; ++d) nothing[d] = {};
    const std::vector<Case> cases = {
        {"empty text: the whole window", {}, 3, 8, 20, wholeDays},
        {"read but no times", nothing, 7, 8, 20, {}},
        {"cut to the window", parsed, 3, 8, 20, {u"+0 08:00-09:00"_qs, u"+0 17:00-19:00"_qs, u"+2 18:00-20:00"_qs}},
        {"a window to midnight", parsed, 3, 8, 24, {u"+0 08:00-09:00"_qs, u"+0 17:00-19:00"_qs, u"+2 18:00-23:00"_qs}},
        {"one day", parsed, 1, 8, 20, {u"+0 08:00-09:00"_qs, u"+0 17:00-19:00"_qs}},
        {"validity brought to 14", parsed, 30, 8, 20,
         {u"+0 08:00-09:00"_qs, u"+0 17:00-19:00"_qs, u"+2 18:00-20:00"_qs, u"+7 08:00-09:00"_qs, u"+7 17:00-19:00"_qs,
          u"+9 18:00-20:00"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(previewBlocks(c.parsed, kWednesday, c.days, c.start, c.end)), c.blocks);
    }
    // The parser's own reading gives the same.
    EXPECT_EQ(texts(previewBlocks(parser.parseAvailability(u"Mittwoch ab 17 Uhr"_qs), kWednesday, 7, 8, 20)).size(), 1);
    // Fourteen days from a Wednesday reach into the week after next.
    const auto blocks = previewBlocks({}, kWednesday, 14, 8, 20);
    EXPECT_EQ(blocks.back().day, kWednesday.addDays(13));
}

// Tests both sides of the boundary: from a Sunday one day fits and two don't, from a Monday seven
// fit and eight don't.
TEST(WaitlistPreview, TwoGridsOnlyPastThisSunday) {
    const QDate sunday(2026, 3, 15), monday(2026, 3, 9);
    EXPECT_FALSE(previewSpansTwoWeeks(sunday, 1));
    EXPECT_TRUE(previewSpansTwoWeeks(sunday, 2));
    EXPECT_FALSE(previewSpansTwoWeeks(monday, 7));
    EXPECT_TRUE(previewSpansTwoWeeks(monday, 8));
    EXPECT_TRUE(previewSpansTwoWeeks(kWednesday, 7));
    // The 26th is a Thursday, so four days end exactly on Sunday the 29th. Counting in dates keeps
    // the shorter day from shifting the result.
    EXPECT_FALSE(previewSpansTwoWeeks(QDate(2026, 3, 26), 4));  // over the night clocks go forward
}

// Follows one model through its inputs and counts rebuilds: the first on completion, then one for
// each value that really changes.
TEST(WaitlistPreview, BlocksAreRecomputedOnlyForTextHoursAndValidity) {
    // Must stand before the model is used, because the model reads today's date from the clock at
    // each rebuild and query.
    ScopedFixedClock clock(Timestamp::localFromParts(kWednesday, QTime(10, 0)));
    WaitlistAvailabilityPreviewModel model;
    model.setAvailabilityText(u"Mittwoch ab 17 Uhr"_qs);
    EXPECT_EQ(model.rebuildCount(), 0);  // not before the component is complete
    model.componentComplete();
    EXPECT_EQ(model.rebuildCount(), 1);
    EXPECT_EQ(model.blocksOn(QDateTime(kWednesday, QTime())), QStringList{u"17:00–20:00"_qs});
    // The same text again: the setter returns early and the count stays at 1.
    model.setAvailabilityText(u"Mittwoch ab 17 Uhr"_qs);
    EXPECT_EQ(model.rebuildCount(), 1);
    model.setEndHour(18);
    EXPECT_EQ(model.rebuildCount(), 2);
    EXPECT_EQ(model.blocksOn(QDateTime(kWednesday, QTime())), QStringList{u"17:00–18:00"_qs});
    // The end is still 18 from before, so the window of 17 to 18 is widened; this is the third
    // rebuild.
    model.setStartHour(17);
    EXPECT_EQ(model.shownEndHour(), 19);  // two hours at least
    model.setValidityDays(1);
    EXPECT_EQ(model.rebuildCount(), 4);
    EXPECT_FALSE(model.twoWeeks());
    model.setAvailabilityText(QString());
    // Without text the one valid day is filled by a single block over the whole window.
    EXPECT_EQ(model.blockCount(), 1);
    EXPECT_EQ(model.weekLabel(QDateTime(kWednesday, QTime())), u"KW 11"_qs);
    EXPECT_EQ(model.thisWeek().date(), QDate(2026, 3, 9));
    EXPECT_EQ(model.nextWeek().date(), QDate(2026, 3, 16));
}

}  // namespace
}  // namespace halvex
