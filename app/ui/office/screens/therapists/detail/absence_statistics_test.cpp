/*
 * Checks the yearly absence counts against a real HolidayServiceImpl, with small builders that
 * assemble therapists in memory. One table of cases covers which dates count at all, a second test
 * covers the split by year and reason together with planned vacation, and a third covers the
 * weekdays taken from slots. The date of today and the postal code are passed in explicitly, so
 * the expected numbers don't depend on the day of the run.
 */
#include "ui/office/screens/therapists/detail/absence_statistics.h"

#include "data/services/holiday/holiday_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Reasons = std::vector<std::pair<AbsenceReason, int>>;

const std::optional<QString> kMunich = u"80331"_qs;  // Bavaria: 6 January is a holiday
const std::optional<QString> kBerlin = u"10115"_qs;
const std::optional<QString> kUnknown = u"14300"_qs;  // no federal state
const QDate kToday(2025, 6, 11);                      // a Wednesday

// Builds the time from local parts because the statistics read dates back with toLocal(); both
// sides then agree on the calendar date.
Timestamp at(int y, int m, int d, int hour = 8, int minute = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hour, minute));
}

// The defaults give a vacation in force; the status "requested" turns it into a request, which the
// statistics skip.
TherapistAbsence absence(Timestamp start, Timestamp end, const QString& reason = u"Urlaub"_qs,
                         std::optional<QString> status = std::nullopt, bool deleted = false) {
    TherapistAbsence a;
    a.therapistId = 1, a.startDate = start, a.endDate = end, a.reason = reason, a.status = status, a.deleted = deleted;
    return a;
}

// The times are fixed filler, since workingWeekdays reads nothing but the weekday.
TherapistWorkingHour slot(int weekday, int weekIndex = 0) {
    TherapistWorkingHour h;
    h.therapistId = 1, h.weekday = weekday, h.weekIndex = weekIndex;
    h.startTime = {8, 0}, h.endTime = {12, 0};
    return h;
}

// Without slots the therapist falls back to Monday to Friday, and without an allowance the
// statistics report 0.
TherapistWithDetails therapistWith(std::vector<TherapistAbsence> absences, std::vector<TherapistWorkingHour> slots = {},
                                   std::optional<qint64> allowance = std::nullopt) {
    TherapistWithDetails t;
    t.therapist.id = 1, t.therapist.vacationDays = allowance;
    t.absences = std::move(absences);
    t.workingHours = std::move(slots);
    return t;
}

// Total days per year, newest first.
std::vector<std::pair<int, int>> totals(const std::vector<AbsenceYearStatistics>& stats) {
    std::vector<std::pair<int, int>> out;
    for (const auto& s : stats) out.emplace_back(s.year, s.totalDays);
    return out;
}

// Compares pairs of year and total in order, so a missing, extra or misplaced year fails as well
// as a wrong count. The empty expectation for requests and deleted absences means no entry at all,
// not a year with 0 days.
TEST(AbsenceStatistics, CountedDaysFollowWeekdaysHolidaysAndDates) {
    struct Case {
        const char* name;
        TherapistWithDetails therapist;
        std::optional<QString> postalCode;
        std::vector<std::pair<int, int>> expected;
    };
    // 2 June 2025 is a Monday, so 2 to 8 June is a full week. In the New Year case 28 and 29
    // December 2024 are a weekend, leaving 30 and 31 December for 2024; 1 January is a holiday,
    // leaving 2 and 3 January for 2025.
    const std::vector<Case> cases = {
        {"a week without slots counts Monday to Friday",
         therapistWith({absence(at(2025, 6, 2), at(2025, 6, 8))}),
         kUnknown,
         {{2025, 5}}},
        {"slots of all rotation weeks: Monday, Wednesday (week 2) and Saturday; Saturday never counts",
         therapistWith({absence(at(2025, 6, 2), at(2025, 6, 8))}, {slot(0), slot(2, 1), slot(5)}),
         kUnknown,
         {{2025, 2}}},
        {"Friday to Monday counts the two working days",
         therapistWith({absence(at(2025, 6, 6), at(2025, 6, 9))}, {slot(0), slot(4)}),
         kUnknown,
         {{2025, 2}}},
        {"a part-day absence is a whole day; start after end takes the start alone",
         therapistWith({absence(at(2025, 6, 3, 9), at(2025, 6, 3, 11)), absence(at(2025, 6, 5), at(2025, 6, 4))}),
         kUnknown,
         {{2025, 2}}},
        {"Epiphany is a holiday in Munich",
         therapistWith({absence(at(2025, 1, 6), at(2025, 1, 10))}),
         kMunich,
         {{2025, 4}}},
        {"but not in Berlin", therapistWith({absence(at(2025, 1, 6), at(2025, 1, 10))}), kBerlin, {{2025, 5}}},
        {"an unknown postal code has no holidays, not even the national ones",
         therapistWith({absence(at(2025, 10, 3), at(2025, 10, 3))}),
         kUnknown,
         {{2025, 1}}},
        {"no postal code has no holidays either",
         therapistWith({absence(at(2025, 10, 3), at(2025, 10, 3))}),
         std::nullopt,
         {{2025, 1}}},
        {"over New Year each date counts in its own year, New Year's Day off in Berlin",
         therapistWith({absence(at(2024, 12, 28), at(2025, 1, 3))}),
         kBerlin,
         {{2025, 2}, {2024, 2}}},
        {"requests and deleted absences never count",
         therapistWith({absence(at(2025, 6, 2), at(2025, 6, 6), u"Urlaub"_qs, u"requested"_qs),
                        absence(at(2025, 6, 9), at(2025, 6, 13), u"Urlaub"_qs, std::nullopt, true)}),
         kUnknown,
         {}},
        // Calendar dates, not 24-hour steps: across the spring change (30 March) and the autumn change
        // (26 October) the last date still counts.
        {"spring clock change",
         therapistWith({absence(at(2025, 3, 29, 23, 30), at(2025, 4, 1, 0, 10))}),
         kUnknown,
         {{2025, 2}}},
        {"autumn clock change",
         therapistWith({absence(at(2025, 10, 25, 0, 30), at(2025, 10, 28, 0, 10))}),
         kUnknown,
         {{2025, 2}}},
    };
    HolidayServiceImpl holidays;
    for (const Case& c : cases) {
        // Names the failing case, as the assertion below is shared by the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(totals(absenceYearStatistics(c.therapist, holidays, c.postalCode, kToday)), c.expected);
    }
}

// The second vacation is stored as " urlaub " and must still count as vacation; 11 to 13 June lie
// in both vacations and count once.
TEST(AbsenceStatistics, SetsPerYearAndReasonWithPlannedVacation) {
    HolidayServiceImpl holidays;
    // Two overlapping vacations (9 to 13 and 11 to 17 June), a sick day inside them, training next year.
    const TherapistWithDetails t = therapistWith(
        {absence(at(2025, 6, 9), at(2025, 6, 13)), absence(at(2025, 6, 11), at(2025, 6, 17), u" urlaub "_qs),
         absence(at(2025, 6, 12), at(2025, 6, 12), u"Krankheit"_qs),
         absence(at(2026, 2, 2), at(2026, 2, 3), u"Fortbildung bezahlt"_qs),
         absence(at(2026, 2, 4), at(2026, 2, 4), u"kein Grund angegeben"_qs)},
        {}, 28);
    const auto stats = absenceYearStatistics(t, holidays, kUnknown, kToday);
    // Stops the test before stats[0] and stats[1] are read if the number of years is off.
    ASSERT_EQ(stats.size(), 2u);
    // 2 and 3 February are paid training and the unrecognised text of 4 February falls under
    // other, which makes 3 days. The order of daysByReason is compared too.
    EXPECT_EQ(stats[0], (AbsenceYearStatistics{
                            .year = 2026,
                            .totalDays = 3,
                            .vacationDaysPerYear = 28,
                            .plannedVacationDays = 0,
                            .daysByReason = Reasons{{AbsenceReason::trainingPaid, 2}, {AbsenceReason::other, 1}}}));
    // Vacation 9 to 17 June: seven working days once, of which 12, 13, 16 and 17 lie after today (11 June);
    // the sick day counts under its reason and once in the total.
    EXPECT_EQ(stats[1], (AbsenceYearStatistics{
                            .year = 2025,
                            .totalDays = 7,
                            .vacationDaysPerYear = 28,
                            .plannedVacationDays = 4,
                            .daysByReason = Reasons{{AbsenceReason::vacation, 7}, {AbsenceReason::sickness, 1}}}));

    // A year of sick days only holds just that reason; no allowance reads as 0.
    const auto sick = absenceYearStatistics(therapistWith({absence(at(2025, 6, 16), at(2025, 6, 17), u"Krankheit"_qs)}),
                                            holidays, kUnknown, kToday);
    ASSERT_EQ(sick.size(), 1u);
    EXPECT_EQ(sick[0].daysByReason, (Reasons{{AbsenceReason::sickness, 2}}));
    EXPECT_EQ(sick[0].vacationDaysPerYear, 0);
    // Both sick days lie after kToday, so this shows that the reason matters and not just the
    // date.
    EXPECT_EQ(sick[0].plannedVacationDays, 0) << "only vacation is planned";
}

TEST(AbsenceStatistics, WorkingWeekdays) {
    EXPECT_EQ(workingWeekdays(therapistWith({})), (std::set<int>{0, 1, 2, 3, 4}));
    // Weekday 1 appears in two rotation weeks and is returned once. Saturday stays in the set
    // here, as its exclusion happens later in absenceYearStatistics.
    EXPECT_EQ(workingWeekdays(therapistWith({}, {slot(5), slot(1, 2), slot(1)})), (std::set<int>{1, 5}));
}

}  // namespace
}  // namespace halvex
