/*
 * Checks the status rules on prescriptions and invoices built in memory, with the clock fixed so
 * that every date has a known distance from now. A table runs the status of one prescription
 * through its invoice, planning and orphan cases. Further tests cover the invoice cut-off in a
 * leap year and the choice between several prescriptions. The builders' defaults form an open
 * prescription and a recent invoice, so a case names just what differs.
 */
#include "data/services/prescriptions/prescription_status.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using St = PrescriptionStatus;

// Without a time it is midnight, so dates given as a day alone lie at its start.
Timestamp at(int y, int m, int d, int hour = 0, int minute = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(hour, minute));
}

// Sunday, 15 March 2026, noon: the cut-off of the invoices is 15 March 2025, 00:00.
const Timestamp kNow = at(2026, 3, 15, 12);

// Lasts 30 minutes, so whether it has ended follows from the start passed in.
Appointment appointment(Timestamp start, const char16_t* status = u"planned") {
    Appointment a;
    a.start = start;
    a.end = Timestamp::fromMicros(start.micros() + 30 * 60'000'000LL, false);
    a.status = QString::fromUtf16(status);
    return a;
}

// A prescription described by its deviations. As it stands it has six prescribed appointments and
// none planned, and it resolves to current when it is the only one at kNow. Designated
// initialisers must follow the order of the fields, so moving a field breaks the cases that name
// it.
struct Rx {
    std::optional<qint64> id = 1;
    std::optional<Timestamp> date = at(2026, 3, 1);
    std::optional<qint64> count = 6;
    const char16_t* therapy = u"physiotherapie";
    std::vector<Appointment> appointments = {};
    bool manual = false;
    const char16_t* type = nullptr;
    std::optional<Timestamp> closedAt = std::nullopt;
    // Matters to the sorting just where date is empty, as with undated below.
    Timestamp created = at(2026, 2, 20);

    PrescriptionWithDetails build() const {
        PrescriptionWithDetails p;
        p.prescription.id = id;
        p.prescription.date = date;
        p.prescription.createdAt = created;
        p.prescription.numberOfAppointments = count;
        p.prescription.therapyType = QString::fromUtf16(therapy);
        p.prescription.manuallyBillable = manual;
        // A null type leaves the entity's own default in place instead of overwriting it.
        if (type) p.prescription.type = QString::fromUtf16(type);
        p.prescription.billingClosedAt = closedAt;
        p.appointments = appointments;
        return p;
    }
};

// The default creation date, 1 March 2026, lies after the cut-off at kNow, so an issued invoice is
// recent unless a case passes an older date.
Invoice invoice(std::optional<qint64> prescription, const char16_t* status, Timestamp created = at(2026, 3, 1),
                const char16_t* type = u"invoice", bool deleted = false) {
    Invoice i;
    i.prescriptionId = prescription;
    i.status = QString::fromUtf16(status);
    i.type = QString::fromUtf16(type);
    i.createdAt = created;
    i.deleted = deleted;
    return i;
}

// Six ended appointments (one a week from the start).
std::vector<Appointment> ended(Timestamp first, int n = 6) {
    // Whether they have ended depends on the start. Six from 5 January 2026 run to 9 February and
    // are over at kNow; six from 2 March run to 6 April and are not.
    std::vector<Appointment> out;
    for (int i = 0; i < n; ++i)
        out.push_back(appointment(Timestamp::fromQDateTime(first.toQDateTime().addDays(qint64(i) * 7))));
    return out;
}

// Rows with an empty Rx use the default prescription, which would be current by itself. Any other
// expected status in them comes from the invoices alone.
TEST(PrescriptionStatusRules, StatusOfOnePrescription) {
    const Timestamp cutOff = at(2025, 3, 15);
    // One microsecond before the cut-off, the latest moment that still counts as old.
    const Timestamp old = Timestamp::fromMicros(cutOff.micros() - 1, false);
    // Starts the day after kNow. Cancelling one of the ten leaves nine planned against ten
    // prescribed, so the prescription has room again.
    auto tenOneCancelled = ended(at(2026, 3, 16, 9), 10);
    tenOneCancelled[3].status = u"canceledByPatient"_qs;
    // Five of the six are over by 8 March. The last one is moved to 11:30 to 12:00 today, so its
    // end equals kNow and it alone keeps the prescription from being billable.
    auto endingNow = ended(at(2026, 2, 1, 9));
    endingNow.back().start = Timestamp::fromMicros(kNow.micros() - 30 * 60'000'000LL, false);
    endingNow.back().end = kNow;
    struct Case {
        const char* name;
        Rx rx;
        std::vector<Invoice> invoices;
        // None is a real expectation here: an orphan that is neither invoiced nor billable has no
        // status.
        std::optional<St> expected;
    };
    // The row without an id passes a paid invoice that has none either, to prove that the two are
    // not matched. The row with closed billing has six ended appointments from December 2024 on:
    // being full, it falls through to open appointments instead of billable.
    const std::vector<Case> cases = {
        {"paid beats a recent issued one", {}, {invoice(1, u"issued"), invoice(1, u"paid")}, St::settled},
        {"a recent issued one beats an old one", {}, {invoice(1, u"issued", old), invoice(1, u"issued")}, St::awaitingPayment},
        {"only old issued ones", {}, {invoice(1, u"issued", old)}, St::closed},
        {"issued exactly at the cut-off is recent", {}, {invoice(1, u"issued", cutOff)}, St::awaitingPayment},
        {"status in capitals and blanks", {}, {invoice(1, u"  PAID ")}, St::settled},
        {"storno, deleted and draft invoices are ignored",
         {},
         {invoice(1, u"paid", kNow, u" Storno"), invoice(1, u"paid", kNow, u"invoice", true), invoice(1, u"draft")},
         St::current},
        {"invoices of another prescription or none", {}, {invoice(2, u"paid"), invoice(std::nullopt, u"paid")}, St::current},
        {"without id: no invoice status, never current", {.id = std::nullopt}, {invoice(std::nullopt, u"paid")}, St::future},
        {"fully planned and ended: billable", {.appointments = ended(at(2026, 1, 5, 9))}, {}, St::billable},
        {"an appointment ending now has not ended", {.appointments = endingNow}, {}, St::openAppointments},
        {"fully planned, not all ended", {.appointments = ended(at(2026, 3, 2, 9))}, {}, St::openAppointments},
        {"fully planned and ended, but billing closed",
         {.date = at(2024, 12, 1), .appointments = ended(at(2024, 12, 2, 9))},
         {},
         St::openAppointments},
        {"ten prescribed, one of ten cancelled: still open", {.count = 10, .appointments = tenOneCancelled}, {}, St::current},
        {"no prescribed count: open, current", {.count = std::nullopt, .appointments = ended(at(2026, 1, 5, 9))}, {}, St::current},
        {"count 0 and billable by hand", {.count = 0, .manual = true}, {}, St::billable},
        {"billable by hand but closed", {.count = 0, .manual = true, .closedAt = at(2026, 3, 1)}, {}, St::future},
        {"orphan without billed invoice", {.type = u" ORPHAN "}, {}, std::nullopt},
        {"orphan billable by hand", {.manual = true, .type = u"orphan"}, {}, St::billable},
        {"orphan with a paid invoice", {.type = u"orphan"}, {invoice(1, u"paid")}, St::settled},
    };
    // Must be set before the loop, since the resolver takes no time and reads the clock itself.
    ScopedFixedClock clock(kNow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = c.rx.build();
        // The prescription is its own whole list, so no older one of the same type can take its
        // place as current.
        EXPECT_EQ(resolvePrescriptionStatus({p}, c.invoices, p), c.expected);
    }
}

// Twelve months before 29 February 2024 there is no such day, so the cut-off falls back to 28
// February 2023, 00:00.
TEST(PrescriptionStatusRules, CutOffOnTheTwentyNinthOfFebruary) {
    ScopedFixedClock clock(at(2024, 2, 29, 9));
    const auto p = Rx{}.build();
    // Lies exactly on the cut-off and is recent; the next one, a minute earlier, is old.
    EXPECT_EQ(resolvePrescriptionStatus({p}, {invoice(1, u"issued", at(2023, 2, 28))}, p), St::awaitingPayment);
    EXPECT_EQ(resolvePrescriptionStatus({p}, {invoice(1, u"issued", at(2023, 2, 27, 23, 59))}, p), St::closed);
}

// The orphan and the billed prescription carry early dates on purpose: if a filter let them
// through, they would lead the sorted list and displace the expected ids.
TEST(PrescriptionStatusRules, CurrentPrescriptionPerTherapyType) {
    ScopedFixedClock clock(kNow);
    const auto march = Rx{.id = 1, .date = at(2026, 3, 1)}.build();
    const auto february = Rx{.id = 2, .date = at(2026, 2, 1)}.build();
    const auto sport = Rx{.id = 3, .date = at(2026, 4, 1), .therapy = u"sporttherapie"}.build();
    // Sorted by its creation on 10 January 2026, which puts it ahead of the prescription of 1
    // February.
    const auto undated = Rx{.id = 4, .date = std::nullopt, .therapy = u"heilpraktiker", .created = at(2026, 1, 10)}.build();
    const auto orphan = Rx{.id = 5, .date = at(2025, 1, 1), .type = u"orphan"}.build();
    const auto billed = Rx{.id = 6, .date = at(2025, 12, 1)}.build();
    const std::vector<PrescriptionWithDetails> all = {march, february, sport, undated, orphan, billed};
    const std::vector<Invoice> invoices = {invoice(6, u"issued")};

    const auto ids = [](const std::vector<PrescriptionWithDetails>& list) {
        std::vector<qint64> out;
        for (const auto& p : list) out.push_back(*p.prescription.id);
        return out;
    };
    // Sort keys: 10 January for 4, 1 February for 2, 1 March for 1 and 1 April for 3.
    EXPECT_EQ(ids(findOpenPrescriptions(invoices, all)), (std::vector<qint64>{4, 2, 1, 3}));
    // 1 drops out because 2 is older and has the same therapy type.
    EXPECT_EQ(ids(findActivePrescriptions(invoices, all)), (std::vector<qint64>{4, 2, 3}));
    EXPECT_EQ(findActivePrescription(invoices, all)->prescription.id, 4);  // the earliest of any type
    EXPECT_EQ(findActivePrescription(invoices, all, std::nullopt, AppointmentType::physiotherapie)->prescription.id, 2);
    EXPECT_EQ(findActivePrescription(invoices, all, std::nullopt, AppointmentType::sporttherapie)->prescription.id, 3);
    EXPECT_FALSE(findActivePrescription(invoices, {march, february}, std::nullopt, AppointmentType::heilpraktiker));

    EXPECT_EQ(resolvePrescriptionStatus(all, invoices, february), St::current);
    // Open, but behind the February one of its type, and with nothing planned it is future.
    EXPECT_EQ(resolvePrescriptionStatus(all, invoices, march), St::future);
    // Dated after kNow and still current: what counts is being first of its type, not whether the
    // date has been reached.
    EXPECT_EQ(resolvePrescriptionStatus(all, invoices, sport), St::current);
    EXPECT_EQ(resolvePrescriptionStatus(all, invoices, undated), St::current);

    // Therapy type texts that name no other type count as physiotherapy.
    for (const char16_t* text : {u"", u"Massage", u" PhysioTherapie "}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        const auto other = Rx{.id = 7, .date = at(2026, 1, 1), .therapy = text}.build();
        // 7 is older than march, so it is returned only if its text was read as physiotherapy;
        // under another type the answer would be 1.
        EXPECT_EQ(findActivePrescription({}, {march, other}, std::nullopt, AppointmentType::physiotherapie)->prescription.id, 7);
    }

    // The billing-closed test of the find functions judges at their `now`.
    const auto lastYear = Rx{.id = 8, .date = at(2025, 2, 1), .count = 6, .created = at(2025, 1, 20)}.build();
    // Dated 1 February 2025, its billing is closed at the fixed clock in March 2026 but still open
    // when judged at 1 June 2025.
    EXPECT_TRUE(findOpenPrescriptions({}, {lastYear}).empty());
    EXPECT_EQ(findOpenPrescriptions({}, {lastYear}, at(2025, 6, 1)).size(), 1u);

    // Equal dates keep their input order; deleted and manually billable ones are never open.
    auto deleted = Rx{.id = 9}.build();
    // Set by hand, as Rx has no field for it.
    deleted.prescription.deleted = true;
    const auto manual = Rx{.id = 10, .manual = true}.build();
    const auto twin = Rx{.id = 11}.build();
    // twin and march share a date. Both input orders are tried, here and below, so sorting by id
    // could not pass.
    EXPECT_EQ(ids(findOpenPrescriptions({}, {twin, deleted, manual, march})), (std::vector<qint64>{11, 1}));
    EXPECT_EQ(ids(findOpenPrescriptions({}, {march, twin})), (std::vector<qint64>{1, 11}));

    EXPECT_EQ(prescriptionStatusLabel(St::awaitingPayment), u"Warten auf Geldeingang"_qs);
    EXPECT_EQ(prescriptionStatusLabel(St::current), u"Aktiv"_qs);
    EXPECT_EQ(prescriptionStatusLabel(St::closed), u"Abgeschlossen"_qs);
}

}  // namespace
}  // namespace halvex
