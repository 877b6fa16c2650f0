// The operations tab's figures over plain lists with a fixed now: outcomes, peak hours, first
// appointments and new patients, prescription use, the waitlist, and what the sections show.
#include "ui/office/screens/statistics/operations/statistics_operations.h"

#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::operations_test {
namespace {

// Runs the plain compute functions on hand-built rows and compares exact figures. Small builders
// make appointments, prescriptions and waitlist entries relative to one fixed Wednesday noon,
// which is passed in as now, so the results do not depend on the day of the run. Larger rule sets
// are tables of named cases looped under SCOPED_TRACE, which puts the case name into a failure
// message. Many rows sit exactly on a boundary or one minute beside it, so moving a date or
// duration can change what a case proves.
constexpr qint64 kMinute = 60'000'000;
// Timestamps move in microseconds: 24 × 60 × 60 × 1,000,000. This is a fixed 24 hours, not a
// calendar day.
constexpr qint64 kDay = 86'400'000'000;
const QDate kToday(2026, 3, 18);  // a Wednesday
Timestamp at(const QDate& d, int hour = 0, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }
// Built from kToday, so it has to stay below it: objects at namespace scope in one source file are
// initialised in the order they are defined.
const Timestamp kNow = at(kToday, 12);

// The end follows from start plus minutes, so a row can run past midnight. Without further
// arguments it is a completed appointment of patient 1 with no prescription.
AppointmentWithDetails appt(const Timestamp& start, qint64 minutes, const char* status = "completed", qint64 patient = 1,
                            std::optional<qint64> prescription = {}) {
    // The counter lives across calls, so rows get distinct ids even when their other values are
    // equal.
    static qint64 nextId = 1;
    AppointmentWithDetails a;
    // The patient's id goes into both the appointment and the joined patient, so the two halves of
    // the row agree.
    a.appointment.id = nextId++, a.appointment.patientId = patient, a.patient.id = patient;
    a.appointment.start = start, a.appointment.end = start.addMicros(minutes * kMinute);
    a.appointment.status = QString::fromUtf8(status), a.appointment.prescriptionId = prescription;
    return a;
}

// -1 tells a status missing from the list apart from one that is listed with a count of 0.
qint64 countOf(const std::vector<AppointmentStatusCount>& list, AppointmentStatus s) {
    for (const auto& c : list)
        if (c.status == s) return c.count;
    return -1;
}

TEST(StatisticsOperations, StatusCountsFollowTheOutcomeAndTheRangeStart) {
    // 10:00 on 16 February, set by hand so that rows can be placed exactly on the bound and one
    // minute before it.
    const Timestamp rangeStart = at(kToday.addDays(-30), 10);
    const std::vector<AppointmentWithDetails> list{
        appt(at(kToday.addDays(-2), 9), 30),                                  // completed
        appt(at(kToday, 11), 30, "planned"),                                  // over: counts as completed
        appt(at(kToday, 11, 45), 30, "planned"),                              // running: not counted
        appt(at(kToday.addDays(3), 9), 30, "planned"),                        // future: not counted
        appt(at(kToday.addDays(-1), 9), 30, "requested"),                     // never counted
        appt(at(kToday.addDays(-3), 9), 30, "didNotShowUp"),
        appt(at(kToday.addDays(-3), 10), 30, "canceledByOffice"),
        appt(at(kToday.addDays(-3), 11), 30, "canceledByPatient"),
        appt(at(kToday.addDays(-3), 12), 30, "canceledLate"),
        appt(rangeStart.addMicros(-kMinute), 30, "didNotShowUp"),              // one minute before the range
        appt(rangeStart, 30, "canceledLate"),                                  // at the range start
    };
    const auto counts = computeAppointmentStatusCounts(list, rangeStart, kNow);
    // Stops the test here on a wrong size, since the next lines index up to 4.
    ASSERT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts[0].status, AppointmentStatus::completed);
    EXPECT_EQ(counts[1].status, AppointmentStatus::didNotShowUp);
    EXPECT_EQ(counts[4].status, AppointmentStatus::canceledLate);
    // The completed row and the planned one from 11:00 to 11:30, which ended before noon. The one
    // from 11:45 runs until 12:15 and is not counted.
    EXPECT_EQ(countOf(counts, AppointmentStatus::completed), 2);
    EXPECT_EQ(countOf(counts, AppointmentStatus::didNotShowUp), 1);
    EXPECT_EQ(countOf(counts, AppointmentStatus::canceledByOffice), 1);
    EXPECT_EQ(countOf(counts, AppointmentStatus::canceledByPatient), 1);
    // One from three days ago and the one starting exactly at the range start, so the bound is
    // inclusive.
    EXPECT_EQ(countOf(counts, AppointmentStatus::canceledLate), 2);
    // Without a range start the early one counts too.
    EXPECT_EQ(countOf(computeAppointmentStatusCounts(list, std::nullopt, kNow), AppointmentStatus::didNotShowUp), 2);
}

TEST(StatisticsOperations, RangeStartsAndOverlap) {
    EXPECT_EQ(operationsRangeStart(StatisticsTimeRange::all, kNow), std::nullopt);
    // The 30-day range steps back by exact time and keeps noon, while the month ranges below land
    // on local midnight.
    EXPECT_EQ(operationsRangeStart(StatisticsTimeRange::last30Days, kNow), kNow.addMicros(-30 * kDay));
    EXPECT_EQ(operationsRangeStart(StatisticsTimeRange::last3Months, kNow), at(QDate(2025, 12, 18)));
    EXPECT_EQ(operationsRangeStart(StatisticsTimeRange::last12Months, at(QDate(2027, 2, 28), 9)), at(QDate(2026, 2, 28)));
    const Timestamp a = at(kToday, 9);
    // 09:00 to 10:30 against 10:00 to 11:00 shares 10:00 to 10:30.
    EXPECT_EQ(overlapMinutes(a, a.addMicros(90 * kMinute), at(kToday, 10), at(kToday, 11)), 30);
    // Intervals that merely touch at 10:00 share nothing.
    EXPECT_EQ(overlapMinutes(a, a.addMicros(60 * kMinute), at(kToday, 10), at(kToday, 11)), 0);
    EXPECT_EQ(overlapMinutes(a, a.addMicros(59 * kMinute + 59'000'000), a, at(kToday, 11)), 59);  // truncated
}

// One grid case. cells names just the cells worth checking; the others are covered only through
// maxMinutes and the grid's shape.
struct PeakCase {
    const char* name;
    std::vector<AppointmentWithDetails> list;
    int startHour, endHour, dayCount;
    std::vector<std::tuple<int, int, qint64, qint64>> cells;  // day, hour, minutes, count
    qint64 maxMinutes;
};

TEST(StatisticsOperations, PeakHoursGridTable) {
    // Day indexes start at Monday = 0, so these dates are columns 1, 6 and 5.
    const QDate tuesday(2026, 3, 10), sunday(2026, 3, 15), saturday(2026, 3, 14);
    // The grid spans 7 to 20 and Monday to Friday unless a row needs more room. endHour is
    // exclusive, so 21:00 to 21:30 raises it to 22. An appointment counts once in every hour it
    // touches: 08:30 plus 105 minutes ends at 10:15 and gives 30, 60 and 15 minutes with a count
    // of 1 in each of three cells.
    const std::vector<PeakCase> cases{
        {"empty", {}, 7, 20, 5, {}, 0},
        {"08:30 to 10:15 on a Tuesday", {appt(at(tuesday, 8, 30), 105)}, 7, 20, 5, {{1, 8, 30, 1}, {1, 9, 60, 1}, {1, 10, 15, 1}, {1, 11, 0, 0}}, 60},
        {"09:00 to 10:00 touches only 09", {appt(at(tuesday, 9), 60)}, 7, 20, 5, {{1, 9, 60, 1}, {1, 10, 0, 0}}, 60},
        {"a Saturday adds one column", {appt(at(saturday, 9), 30)}, 7, 20, 6, {{5, 9, 30, 1}}, 30},
        {"a Sunday adds Saturday and Sunday", {appt(at(tuesday, 9), 30), appt(at(sunday, 10), 45)}, 7, 20, 7, {{6, 10, 45, 1}}, 45},
        {"06:00 moves the first row, 21:00 the last", {appt(at(tuesday, 6), 30), appt(at(tuesday, 21), 30)}, 6, 22, 5,
         {{1, 6, 30, 1}, {1, 21, 30, 1}}, 30},
        {"two in one cell", {appt(at(tuesday, 9), 20, "completed", 1), appt(at(tuesday, 9, 30), 20, "planned", 2)}, 7, 20, 5,
         {{1, 9, 40, 2}}, 40},
        // Past midnight: the start day's hours up to 24:00.
        {"23:00 to 01:00", {appt(at(tuesday, 23), 120)}, 7, 24, 5, {{1, 23, 60, 1}}, 60},
        {"22:30 to 00:00", {appt(at(tuesday, 22, 30), 90)}, 7, 24, 5, {{1, 22, 30, 1}, {1, 23, 60, 1}}, 60},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PeakHoursData d = computePeakHours(c.list, std::nullopt);
        EXPECT_EQ(d.startHour, c.startHour);
        EXPECT_EQ(d.endHour, c.endHour);
        EXPECT_EQ(d.dayCount, c.dayCount);
        // Fatal on a mismatch, because the cell checks below index into the grid without a bounds
        // check.
        ASSERT_EQ(d.bookedMinutes.size(), std::size_t(c.dayCount));
        // All days have the same number of hours, for example 24 - 7 = 17 in the cases past
        // midnight.
        for (const auto& row : d.bookedMinutes) EXPECT_EQ(row.size(), std::size_t(c.endHour - c.startHour));
        for (const auto& [day, hour, minutes, count] : c.cells) {
            EXPECT_EQ(d.bookedMinutes[std::size_t(day)][std::size_t(hour - d.startHour)], minutes) << day << " " << hour;
            EXPECT_EQ(d.appointmentCounts[std::size_t(day)][std::size_t(hour - d.startHour)], count) << day << " " << hour;
        }
        EXPECT_EQ(d.maxMinutes, c.maxMinutes);
    }
    // The range start leaves out an appointment that starts one minute before it.
    const Timestamp start = at(tuesday, 9);
    // The row runs from 08:59 to 09:59, mostly inside the range, yet adds nothing: the start alone
    // decides, and no part is clipped in.
    EXPECT_EQ(computePeakHours({appt(start.addMicros(-kMinute), 60)}, start).maxMinutes, 0);
}

TEST(StatisticsOperations, NewPatientsByFirstActiveAppointment) {
    // Patient 1 since last year, 2 new this month but only later today, 3 twelve days ago, 4 in January.
    const std::vector<AppointmentWithDetails> active{
        appt(at(QDate(2025, 5, 2), 9), 30, "completed", 1), appt(at(kToday.addDays(-1), 9), 30, "completed", 1),
        appt(at(kToday, 15), 30, "planned", 2),             appt(at(kToday.addDays(-12), 9), 30, "didNotShowUp", 3),
        appt(at(kToday.addDays(-5), 9), 30, "planned", 3),  appt(at(QDate(2026, 1, 31), 23, 30), 30, "completed", 4),
    };
    const auto first = firstAppointmentByPatient(active);
    ASSERT_EQ(first.size(), 4u);
    // The missed appointment is the earliest one and counts as the first; the planned one a week
    // later does not replace it.
    EXPECT_EQ(first.at(3), at(kToday.addDays(-12), 9));
    const auto months = computeNewPatientsPerMonth(first, kNow);
    ASSERT_EQ(months.size(), 12u);
    // Twelve months including March 2026 reach back eleven, to April 2025.
    EXPECT_EQ(months.front().label, u"04/25"_qs);
    EXPECT_EQ(months.back().label, u"03/26"_qs);
    EXPECT_EQ(months[1].count, 1);    // 05/25
    // Patient 4 starts at 23:30 local time on 31 January and stays in January, although the
    // appointment ends at midnight.
    EXPECT_EQ(months[9].count, 1);    // 01/26
    EXPECT_EQ(months[10].count, 0);   // 02/26
    // The month figure includes patient 2, whose start at 15:00 is still ahead at noon; the 30-day
    // figure below leaves that patient out.
    EXPECT_EQ(months[11].count, 2);   // 03/26: patients 2 and 3
    EXPECT_EQ(computeNewPatientsLast30Days(first, kNow), 1);
    // With now exactly at the start, patient 2 counts, so the upper bound is inclusive.
    EXPECT_EQ(computeNewPatientsLast30Days(first, at(kToday, 15)), 2);  // once patient 2's start has come
    // January's months roll into the previous year.
    EXPECT_EQ(computeNewPatientsPerMonth({}, at(QDate(2026, 1, 5))).front().label, u"02/25"_qs);
    EXPECT_TRUE(firstAppointmentByPatient({}).empty());
}

// A missing unit count stays nullopt, which the table below expects to be treated differently from
// a number.
Prescription prescription(qint64 id, std::optional<qint64> units, const Timestamp& date) {
    Prescription p;
    p.id = id, p.numberOfAppointments = units, p.createdAt = date;
    return p;
}

TEST(StatisticsOperations, PrescriptionUseTable) {
    // 16 and 18 January. The two dates lie on either side of the age at which a last appointment
    // lets a prescription count as finished.
    const QDate d61 = kToday.addDays(-61), d59 = kToday.addDays(-59);
    struct Case {
        const char* name;
        std::vector<AppointmentWithDetails> withCanceled;  // active ones are those not cancelled
        Prescription p;
        qint64 full, partial, notUsed, without;
        double average;
    };
    // Four completed appointments a week apart, at 21, 14, 7 and 0 days before the given last day,
    // tied to the prescription by its id.
    const auto four = [](const QDate& last, qint64 id) {
        std::vector<AppointmentWithDetails> out;
        for (int k = 3; k >= 0; --k) out.push_back(appt(at(last.addDays(-7 * k), 9), 30, "completed", 1, id));
        return out;
    };
    Prescription closed = prescription(3, 10, at(d59.addDays(-30)));
    closed.noMoreAppointmentsConfirmedAt = at(kToday.addDays(-1));
    Prescription orphan = prescription(7, 10, at(d61.addDays(-30)));
    // The type carries outer blanks and a capital letter, and its case expects the prescription to
    // be recognised as an orphan one all the same.
    orphan.type = u" Orphan "_qs;
    std::vector<AppointmentWithDetails> withOpen = four(d61, 8);
    // Two days ahead of now, so the prescription has an open appointment although the other four
    // ended 61 days ago or earlier.
    withOpen.push_back(appt(at(kToday.addDays(2), 9), 30, "planned", 1, 8));
    // The numbers after each prescription are full, partial, not used, without appointments and
    // average. 4 of 10 units give 40, and 4 of 3 are capped at 100. A prescription with only
    // cancelled appointments is "not used", whereas one that never had an appointment goes into
    // the separate last count.
    const std::vector<Case> cases{
        {"4 of 10, last 61 days ago: finished, partially", four(d61, 1), prescription(1, 10, at(d61.addDays(-30))), 0, 1, 0, 0, 40},
        {"4 of 10, last 59 days ago: still running", four(d59, 2), prescription(2, 10, at(d59.addDays(-30))), 0, 0, 0, 0, 0},
        {"confirmed no more appointments: finished at once", four(d59, 3), closed, 0, 1, 0, 0, 40},
        {"more used than prescribed: full, 100 %", four(d61, 4), prescription(4, 3, at(d61.addDays(-30))), 1, 0, 0, 0, 100},
        {"only cancelled appointments: not used",
         {appt(at(d61, 9), 30, "canceledByPatient", 1, 5)}, prescription(5, 6, at(d61.addDays(-30))), 0, 0, 1, 0, 0},
        {"no appointment at all: without appointments", {}, prescription(6, 6, at(d61.addDays(-30))), 0, 0, 0, 1, 0},
        {"orphan prescriptions are left out", four(d61, 7), orphan, 0, 0, 0, 0, 0},
        {"an open appointment keeps it running", withOpen, prescription(8, 10, at(d61.addDays(-30))), 0, 0, 0, 0, 0},
        {"no unit count: left out", {}, prescription(9, std::nullopt, at(d61)), 0, 0, 0, 0, 0},
        {"dated before the range: left out", four(d61, 10), prescription(10, 4, at(QDate(2024, 1, 1))), 0, 0, 0, 0, 0},
        {"a past planned appointment is used", {appt(at(d61, 9), 30, "planned", 1, 11)}, prescription(11, 1, at(d61)), 1, 0, 0, 0, 100},
    };
    // Twelve months before kToday. Prescription 10 is older and drops out although its
    // appointments lie inside the range, so the prescription's own date decides.
    const Timestamp rangeStart = at(QDate(2025, 3, 18));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Derived from the same rows, so the two lists passed in cannot contradict each other.
        std::vector<AppointmentWithDetails> active;
        for (const auto& a : c.withCanceled)
            if (!a.appointment.wasCanceled()) active.push_back(a);
        const auto s = computePrescriptionUtilization(c.withCanceled, active, {c.p}, rangeStart, kNow);
        EXPECT_EQ(s.fullyUsed, c.full);
        EXPECT_EQ(s.partiallyUsed, c.partial);
        EXPECT_EQ(s.notUsed, c.notUsed);
        EXPECT_EQ(s.withoutAppointments, c.without);
        EXPECT_DOUBLE_EQ(s.averagePercent, c.average);
    }
    // The mean runs over the three classes together.
    std::vector<AppointmentWithDetails> all = four(d61, 1);
    for (const auto& a : four(d61, 4)) all.push_back(a);
    // Prescription 4 has 4 units here, not 3 as in the table, so it is used exactly.
    const auto s = computePrescriptionUtilization(all, all, {prescription(1, 10, at(d61.addDays(-30))), prescription(4, 4, at(d61.addDays(-30)))},
                                                  std::nullopt, kNow);
    // (40 + 100) / 2, one partially and one fully used prescription.
    EXPECT_DOUBLE_EQ(s.averagePercent, 70);
}

TEST(StatisticsOperations, WaitlistCountsEntriesNotYetExpired) {
    const auto entry = [](qint64 daysAgo, qint64 duration, const char* urgency, qint64 extraHours = 0) {
        WaitlistEntry e;
        // 3'600'000'000 microseconds are one hour; the extra hours make a wait that is not a whole
        // number of days.
        e.createdAt = kNow.addMicros(-daysAgo * kDay - extraHours * 3'600'000'000);
        e.durationDays = duration, e.urgency = QString::fromUtf8(urgency);
        return e;
    };
    // The default has no average at all, so an empty list must give nullopt and not 0.
    EXPECT_EQ(computeWaitlistStatistics({}, kNow), WaitlistStatistics{});
    // 3 days 20 hours count 3; the entry past its last day is left out, the one ending today still counts.
    const auto w = computeWaitlistStatistics(
        {entry(3, 14, "normal", 20), entry(10, 14, "high"), entry(20, 14, "high"), entry(13, 14, "normal")}, kNow);
    EXPECT_EQ(w.waitingCount, 3);
    // Two entries are "high", but the one from 20 days ago has outlived its 14 days.
    EXPECT_EQ(w.urgentCount, 1);
    EXPECT_EQ(w.averageWaitDays, 9);  // (3 + 10 + 13) / 3 = 8.67
    // The mean of 1 and 2 is 1.5 and rounds up to 2.
    EXPECT_EQ(computeWaitlistStatistics({entry(1, 14, "normal"), entry(2, 14, "normal")}, kNow).averageWaitDays, 2);  // 1.5
}

TEST(StatisticsOperations, WhatTheSectionsShow) {
    // Without appointments the text stays on one line and leaves the minutes out.
    EXPECT_EQ(peakHoursCellTooltip(1, 8, 0, 0), u"Dienstag, 08-09 Uhr: keine Termine"_qs);
    EXPECT_EQ(peakHoursCellTooltip(0, 9, 1, 30), u"Montag, 09-10 Uhr\n1 Termin, 30 Minuten belegt"_qs);
    // The last hour ends at 24, not 00, and more than one appointment takes the plural.
    EXPECT_EQ(peakHoursCellTooltip(6, 23, 3, 75), u"Sonntag, 23-24 Uhr\n3 Termine, 75 Minuten belegt"_qs);
    EXPECT_EQ(appointmentStatusColor(AppointmentStatus::canceledByPatient), 0xFF967CBEu);
    EXPECT_EQ(roundedPercentOf(1, 8), 13);  // 12.5 rounds away from zero
    EXPECT_EQ(roundedPercentOf(0, 0), 0);
    // The listed steps are the maximum divided by five and rounded up, with 1 as the least: 58 / 5
    // = 11.6 gives 12, and 0 still gives 1.
    for (const auto& [max, step] : std::vector<std::pair<qint64, qint64>>{{0, 1}, {5, 1}, {6, 2}, {25, 5}, {50, 10}, {58, 12}})
        EXPECT_EQ(ageAxisStep(max), step) << max;
    // Month labels: 56 per label beside the 34-wide axis.
    EXPECT_EQ(newPatientsLabelStep(12, 34 + 12 * 56), 1);
    // 280 beside the axis hold five labels, and 12 / 5 = 2.4 rounds up to every third bar.
    EXPECT_EQ(newPatientsLabelStep(12, 34 + 5 * 56), 3);
    // 40 is too narrow for even one label, so the step is the bar count and a single label
    // remains.
    EXPECT_EQ(newPatientsLabelStep(12, 34 + 40), 12);
    // The chart is narrower than its axis here, and the step still does not fall below 1.
    EXPECT_EQ(newPatientsLabelStep(1, 10), 1);
}

}  // namespace
}  // namespace halvex::operations_test
