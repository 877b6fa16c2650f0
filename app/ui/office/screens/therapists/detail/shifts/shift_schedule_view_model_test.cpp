// The roster page's edits: opened from the shift rows, days set, moved and deleted, free text applied,
// the proposed day of a new entry, and what the page and the day dialog are given.
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"

#include "core/clock.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::RecordingToasts;

// Whole hours are enough for these tests: range(8, 12) is 08:00 to 12:00.
TimeRange range(int h1, int h2) { return {{h1, 0}, {h2, 0}}; }

// The therapist id matches the one the fixture gives its therapist.
TherapistShift shift(QDate d, int h1, int h2) {
    return {.therapistId = 7, .date = Timestamp::localMidnight(d), .startTime = {h1, 0}, .endTime = {h2, 0}};
}

// Each view model holds a pointer to `toasts`, so it must not outlive the fixture. The tests keep
// theirs as locals, which are gone before that.
struct ShiftScheduleViewModelTest : ::testing::Test {
    RecordingToasts toasts;

    std::unique_ptr<ShiftScheduleViewModel> open(std::vector<TherapistShift> shifts, bool withId = true) {
        TherapistWithDetails t;
        if (withId) t.therapist.id = 7;
        t.therapist.firstName = u"Anna"_qs, t.therapist.lastName = u"Berg"_qs, t.therapist.color = 2;
        t.shifts = std::move(shifts);
        // Only the toast service is supplied. The edits need no other, and a save could not reach
        // storage.
        ShiftScheduleViewModel::Dependencies deps;
        deps.toast = &toasts;
        return std::make_unique<ShiftScheduleViewModel>(std::move(t), deps);
    }
    // Reads the entry order straight from the state, which sortedDates() would hide.
    static std::vector<QDate> order(const ShiftScheduleViewModel& vm) {
        std::vector<QDate> out;
        for (const RosterDay& d : vm.state().shiftsPerDate) out.push_back(d.first);
        return out;
    }
};

// The two rows of the 18th are separated by one of the 16th and arrive with the later range first,
// so grouping, entry order and sorting within a day are all checked at once.
TEST_F(ShiftScheduleViewModelTest, OpensFromTheRowsInTheirOrderWithSortedDays) {
    const QDate a(2026, 6, 18), b(2026, 6, 16), past(2025, 1, 3);
    auto vm = open({shift(a, 13, 16), shift(b, 8, 12), shift(a, 8, 12), shift(past, 9, 10)});
    EXPECT_EQ(order(*vm), (std::vector<QDate>{a, b, past})) << "first-seen order";
    EXPECT_EQ(vm->sortedDates(), (std::vector<QDate>{past, b, a}));
    EXPECT_EQ(*vm->state().rangesOf(a), (std::vector<TimeRange>{range(8, 12), range(13, 16)}));
}

TEST_F(ShiftScheduleViewModelTest, TheProposedDayOfANewEntry) {
    // The latest date stands in the middle, so taking the last row instead of the latest date
    // would propose 13 June.
    auto vm = open({shift(QDate(2026, 6, 10), 8, 12), shift(QDate(2026, 6, 20), 8, 12), shift(QDate(2026, 6, 12), 8, 12)});
    // The 10th lies before today and is skipped, then the 12th and the 20th are taken in turn,
    // which leaves the 21st.
    EXPECT_EQ(vm->defaultNewDate(QDate(2026, 6, 11)), QDate(2026, 6, 21));
    EXPECT_EQ(vm->defaultNewDate(QDate(2026, 6, 20)), QDate(2026, 6, 21)) << "a shift today counts";
    EXPECT_EQ(vm->defaultNewDate(QDate(2026, 6, 21)), QDate(2026, 6, 22)) << "none today or later: tomorrow";
    // Across the clock change: calendar days, not 24-hour steps.
    EXPECT_EQ(open({})->defaultNewDate(QDate(2026, 3, 28)), QDate(2026, 3, 29));
    // Where clocks go back on 25 October the day has 25 hours, so midnight plus 24 hours would
    // still be the 25th.
    EXPECT_EQ(open({shift(QDate(2026, 10, 25), 8, 12)})->defaultNewDate(QDate(2026, 10, 1)), QDate(2026, 10, 26));
}

// The steps build on each other: each expected order results from all edits before it.
TEST_F(ShiftScheduleViewModelTest, UpsertMovesReplacesAndRemoves) {
    const QDate d16(2026, 6, 16), d17(2026, 6, 17), d18(2026, 6, 18);
    auto vm = open({shift(d16, 8, 12), shift(d17, 8, 12), shift(d18, 14, 18)});
    // Editing the 16th and moving it to the 18th: the 16th goes, the 18th holds only the new ranges.
    vm->upsertDay(d18, {range(13, 15), range(9, 11)}, d16);
    // The 18th was already in the roster, so it is overwritten in place and not moved to the end.
    EXPECT_EQ(order(*vm), (std::vector<QDate>{d17, d18}));
    EXPECT_EQ(*vm->state().rangesOf(d18), (std::vector<TimeRange>{range(9, 11), range(13, 15)}));
    // A changed day keeps its place; a new one comes last; a removed and re-added one too.
    vm->upsertDay(d17, {range(7, 8)}, d17);
    // No opened day is passed, as for a new entry, so nothing else is removed.
    vm->upsertDay(d16, {range(8, 9)});
    EXPECT_EQ(order(*vm), (std::vector<QDate>{d17, d18, d16}));
    vm->deleteDay(d17);
    vm->upsertDay(d17, {range(8, 9)});
    // The 17th stood first before it was deleted. Its old place is not remembered, so it returns
    // at the end.
    EXPECT_EQ(order(*vm), (std::vector<QDate>{d18, d16, d17}));
    // An empty list removes the date.
    vm->upsertDay(d18, {}, d18);
    // The opened day equals the target here, so the removal comes from the empty list and not from
    // a move.
    EXPECT_EQ(order(*vm), (std::vector<QDate>{d16, d17}));
}

TEST_F(ShiftScheduleViewModelTest, FreeTextSetsItsDatesAndFreeDaysStayEmpty) {
    // The text names days without a year, and the expected dates lie in the year of this fixed
    // clock.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 6, 1), QTime(9, 0)));
    const QDate d16(2026, 6, 16), d18(2026, 6, 18);
    auto vm = open({shift(d18, 8, 12), shift(d16, 14, 18)});
    // A copy, since the state behind the reference is replaced by edits.
    const ShiftScheduleState before = vm->state();
    vm->applyFreeText(u"nichts davon"_qs);
    EXPECT_EQ(vm->state(), before) << "no date: nothing changes";
    EXPECT_TRUE(toasts.shown.empty());

    vm->applyFreeText(u"16.6. 8-12, 18.6. frei"_qs);
    EXPECT_EQ(*vm->state().rangesOf(d16), (std::vector<TimeRange>{range(8, 12)})) << "replaced, not merged";
    // Must stop the test on null, because the next line dereferences the pointer. It also
    // separates a free day from a removed one, which would give null.
    ASSERT_NE(vm->state().rangesOf(d18), nullptr) << "a free day is shown";
    EXPECT_TRUE(vm->state().rangesOf(d18)->empty());
    // The text names the 16th first, yet the 18th stays ahead: existing days keep their place.
    EXPECT_EQ(order(*vm), (std::vector<QDate>{d18, d16}));
}

// The services are missing here too, but that case returns silently. The toast therefore shows
// that the therapist's id is checked first.
TEST_F(ShiftScheduleViewModelTest, SavingWithoutATherapistIsRefused) {
    auto vm = open({shift(QDate(2026, 6, 16), 8, 12)}, false);
    EXPECT_FALSE(test::await(vm->save()));
    // Comparing the whole list also rules out a second toast.
    EXPECT_EQ(toasts.shown, (std::vector<test::RecordedToast>{{u"error"_qs, u"Kein Therapeut ausgewählt."_qs}}));
}

TEST_F(ShiftScheduleViewModelTest, ThePageAndTheDayDialogValues) {
    // The dialog's proposed day and its selectable span depend on today, so the clock has to stand
    // still.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 6, 11), QTime(9, 0)));
    const QDate d16(2026, 6, 16), d17(2026, 6, 17);
    ShiftSchedulePage page;
    page.open(open({shift(d17, 8, 12), shift(d17, 13, 15), shift(d16, 9, 10)}));
    const QVariantMap values = page.page();
    EXPECT_EQ(values[u"title"_qs].toString(), u"Dienstplan – Anna Berg"_qs);
    EXPECT_EQ(values[u"breadcrumbId"_qs].toString(), u"shift_schedule_7"_qs);
    EXPECT_EQ(values[u"darkColor"_qs].value<QColor>(), QColor::fromRgba(0xFF006283));
    const QVariantList days = values[u"days"_qs].toList();
    // Three rows but two days, since both ranges of the 17th share an entry. The sizes are
    // asserted before the lists are indexed.
    ASSERT_EQ(days.size(), 2);
    // The 16th was the last row and still comes first, as the page sorts by date.
    EXPECT_EQ(days[0].toMap()[u"label"_qs].toString(), u"Dienstag, 16.06.2026"_qs);
    EXPECT_EQ(days[1].toMap()[u"ranges"_qs].toStringList(), (QStringList{u"08:00 - 12:00"_qs, u"13:00 - 15:00"_qs}));

    // The invokable takes an int, while Qt returns Julian days as a 64-bit number.
    const QVariantMap edit = page.dayDialog(int(d16.toJulianDay()));
    EXPECT_TRUE(edit[u"isEditing"_qs].toBool());
    EXPECT_EQ(edit[u"initialDay"_qs].toLongLong(), d16.toJulianDay());
    const QVariantList others = edit[u"otherDays"_qs].toList();
    ASSERT_EQ(others.size(), 1) << "the edited day is left out";
    EXPECT_EQ(others[0].toMap()[u"label"_qs].toString(), u"17.06.2026  (2 Schicht/en)"_qs);
    EXPECT_EQ(edit[u"firstDay"_qs].toLongLong(), QDate(2025, 1, 1).toJulianDay());
    EXPECT_EQ(edit[u"lastDay"_qs].toLongLong(), QDate(2028, 1, 1).toJulianDay());

    const QVariantMap fresh = page.dayDialog(0);
    EXPECT_FALSE(fresh[u"isEditing"_qs].toBool());
    // The latest roster day is the 17th, after the fixed today of 11 June, so the 18th is
    // proposed.
    EXPECT_EQ(fresh[u"initialDay"_qs].toLongLong(), QDate(2026, 6, 18).toJulianDay());
    EXPECT_TRUE(fresh[u"initialRanges"_qs].toList().isEmpty());
    // With no day being edited, none is left out of the list.
    EXPECT_EQ(fresh[u"otherDays"_qs].toList().size(), 2);

    // The dialog's answer: the day moved from the 16th to the 20th.
    page.upsertDay(int(QDate(2026, 6, 20).toJulianDay()), QVariantList{QVariantMap{{u"start"_qs, 480}, {u"end"_qs, 600}}},
                   int(d16.toJulianDay()));
    // Had the opened day been ignored, the 16th would still be listed here as a third date.
    EXPECT_EQ(page.viewModel()->sortedDates(), (std::vector<QDate>{d17, QDate(2026, 6, 20)}));
    // The page's destructor disposes again afterwards, which has no further effect.
    page.dispose();
}

}  // namespace
}  // namespace halvex
