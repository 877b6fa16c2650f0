/*
 * Checks which date of a prescription counts for billing and when that date is old enough to close
 * it. Small builders assemble prescriptions from local times, and tables of named cases pair each
 * with the expected instant or verdict. The closing cases run with an explicit reference and again
 * on a fixed application clock, and both must agree.
 */
#include "data/utils/prescription_billing.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp at(int y, int m, int d, int hour = 0, int minute = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hour, minute));
}

Appointment appointment(Timestamp start, const char16_t* status = u"planned") {
    Appointment a;
    a.start = start;
    // In microseconds, so 30 * 60'000'000 is half an hour. The billing date compares starts, so
    // the end has no part in the results.
    a.end = Timestamp::fromMicros(start.micros() + 30 * 60'000'000LL, false);
    a.status = QString::fromUtf16(status);
    return a;
}

// The creation time matters only where no appointment counts, so cases with a counting one can
// leave the default.
PrescriptionWithDetails withAppointments(std::vector<Appointment> appointments, Timestamp created = at(2023, 1, 2),
                                         std::optional<Timestamp> date = std::nullopt) {
    PrescriptionWithDetails p;
    p.prescription.createdAt = created;
    p.prescription.date = date;
    p.appointments = std::move(appointments);
    return p;
}

TEST(PrescriptionBilling, LatestBillingRelevantDateSkipsCancelledAppointments) {
    struct Case {
        const char* name;
        PrescriptionWithDetails p;
        Timestamp expected;
    };
    // The appointments of the first case are not in time order: the latest, 9 March, stands second
    // of four, so taking the first or last entry would fail. Requested and missed appointments
    // count like the others.
    const std::vector<Case> cases = {
        {"latest of planned, completed, missed and requested",
         withAppointments({appointment(at(2025, 3, 1, 9)), appointment(at(2025, 3, 9, 9), u"requested"),
                           appointment(at(2025, 3, 5, 9), u"completed"), appointment(at(2025, 3, 7, 9), u"didNotShowUp")}),
         at(2025, 3, 9, 9)},
        {"a later cancelled one does not count",
         withAppointments({appointment(at(2025, 3, 1, 9)), appointment(at(2025, 4, 1, 9), u"canceledByPatient"),
                           appointment(at(2025, 4, 2, 9), u"canceledByOffice"), appointment(at(2025, 4, 3, 9), u"canceledLate")}),
         at(2025, 3, 1, 9)},
        {"only cancelled: the date after the creation",
         withAppointments({appointment(at(2025, 4, 1, 9), u"canceledLate")}, at(2025, 1, 2), at(2025, 1, 20)),
         at(2025, 1, 20)},
        {"only cancelled: the creation after the date",
         withAppointments({appointment(at(2025, 4, 1, 9), u"canceledLate")}, at(2025, 1, 2, 8), at(2024, 12, 20)),
         at(2025, 1, 2, 8)},
        {"no appointments, no date: the creation", withAppointments({}, at(2025, 1, 2, 8)), at(2025, 1, 2, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(latestBillingRelevantDate(c.p).isSameInstant(c.expected));
    }
}

TEST(PrescriptionBilling, ClosedTwelveCalendarMonthsAfterTheLatestRelevantDate) {
    struct Case {
        const char* name;
        Timestamp latest;
        Timestamp reference;
        bool closed;
    };
    // The reference's time of day is dropped: 15 March 2025 12:00 gives the cut-off 15 March 2024
    // 00:00. The first spring row tells calendar months from elapsed time: in a zone with European
    // summer time, 365 × 24 hours before midnight of 31 March 2025 is 23:00 on 30 March 2024, and
    // the date at 23:30 would stay open.
    const std::vector<Case> cases = {
        {"a day before the cut-off", at(2024, 3, 14, 10), at(2025, 3, 15, 12), true},
        {"midnight of the cut-off day", at(2024, 3, 15), at(2025, 3, 15, 12), false},
        {"29 February: cut-off 28 February", at(2023, 2, 27, 23, 59), at(2024, 2, 29, 8), true},
        {"29 February: on the cut-off", at(2023, 2, 28), at(2024, 2, 29, 8), false},
        {"spring change at the cut-off", at(2024, 3, 30, 23, 30), at(2025, 3, 31, 1), true},
        {"spring change day itself", at(2024, 3, 31), at(2025, 3, 31, 1), false},
        {"autumn change", at(2024, 10, 26, 23, 59), at(2025, 10, 27, 9), true},
        {"autumn change day", at(2024, 10, 27, 0, 0), at(2025, 10, 27, 9), false},
        {"year end", at(2024, 12, 31, 23, 59), at(2026, 1, 1, 0, 30), true},
        {"new year's day", at(2025, 1, 1), at(2026, 1, 1, 0, 30), false},
        {"31 March: cut-off stays 31 March", at(2024, 3, 30, 12), at(2025, 3, 31, 0, 5), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = withAppointments({appointment(c.latest)});
        EXPECT_EQ(isPrescriptionBillingClosed(p, c.reference), c.closed);
        // Fixed only after the explicit reference was checked, so the first result cannot come
        // from this clock.
        ScopedFixedClock clock(c.reference);  // the default reference is the application clock
        EXPECT_EQ(isPrescriptionBillingClosed(p), c.closed);
    }
}

TEST(PrescriptionBilling, ClosedByTheInvoiceAreaWhateverTheDates) {
    ScopedFixedClock clock(at(2026, 3, 13, 12));
    // The appointment lies a week after the fixed clock, so by its dates the prescription is open
    // until billingClosedAt is set.
    auto p = withAppointments({appointment(at(2026, 3, 20, 9))}, at(2026, 3, 1));
    EXPECT_FALSE(isPrescriptionBillingClosed(p));
    p.prescription.billingClosedAt = at(2026, 3, 12, 18);
    EXPECT_TRUE(isPrescriptionBillingClosed(p));
}

}  // namespace
}  // namespace halvex
