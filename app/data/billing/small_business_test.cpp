/*
 * Checks the calculation on values built by hand, without a database: the flags around the limit,
 * the warning texts, the unit prices and the revenue of a year. The revenue cases fill a Year
 * through add, invoice and item, and its revenue method then runs the function under test.
 * Appointments made by add carry one treatment at 3000 by list, 4000 for accident insurance and
 * 2500 for self payers, so the sum tells which price was taken.
 */
#include "data/billing/small_business.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Ten in the morning local time keeps clear of midnight; the cases about the turn of the year
// build their own times.
Timestamp local(int y, int m, int d) { return Timestamp::localFromParts(QDate(y, m, d), QTime(10, 0)); }

// The order is list price, accident-insurance price, self-pay price; the last two stay unset
// unless given.
Treatment treatment(qint64 price, std::optional<qint64> bg = std::nullopt, std::optional<qint64> self = std::nullopt) {
    Treatment t;
    t.priceCents = price;
    t.bgPriceCents = bg;
    t.selfPayPriceCents = self;
    return t;
}

TEST(SmallBusinessTest, UsageFlags) {
    struct Case {
        qint64 revenue, remaining;
        bool warning, exceeded;
    };
    // The rows sit one cent on either side of both borders. The warning starts with exactly 50'000
    // left, while 2'500'000 itself is not yet over the limit.
    for (const auto& c : std::vector<Case>{{2'449'999, 50'001, false, false},
                                           {2'450'000, 50'000, true, false},
                                           {2'500'000, 0, true, false},
                                           {2'500'001, -1, true, true}}) {
        const SmallBusinessUsage u{.revenueCents = c.revenue, .year = 2025};
        // The revenue is streamed into the message so that a failure names its row.
        EXPECT_EQ(u.remainingCents(), c.remaining) << c.revenue;
        EXPECT_EQ(u.warning(), c.warning) << c.revenue;
        EXPECT_EQ(u.exceeded(), c.exceeded) << c.revenue;
    }
}

TEST(SmallBusinessTest, WarningTexts) {
    const SmallBusinessUsage usage{.revenueCents = 2'400'000, .year = 2025};
    // 2'400'000 + 49'999 leaves 50'001, one cent more than the margin, so there is no text.
    EXPECT_EQ(smallBusinessWarningMessage(49'999, usage), std::nullopt);
    // 2'460'000 in total leaves 40'000 cents, written as 400,00 €.
    EXPECT_EQ(smallBusinessWarningMessage(60'000, usage),
              u"Kleinunternehmergrenze: Mit diesen Terminen ohne Rezept sind 24600,00 € von 25000,00 € erreicht — nur "
              u"noch 400,00 € bis zur Grenze (§ 19 UStG)."_qs);
    // Reaching the limit exactly still gives the "nur noch" text, with nothing left.
    EXPECT_EQ(smallBusinessWarningMessage(100'000, usage),
              u"Kleinunternehmergrenze: Mit diesen Terminen ohne Rezept sind 25000,00 € von 25000,00 € erreicht — nur "
              u"noch 0,00 € bis zur Grenze (§ 19 UStG)."_qs);
    // One cent more switches to the other sentence, which names the limit as passed and gives no
    // remainder.
    EXPECT_EQ(
        smallBusinessWarningMessage(100'001, usage),
        u"Kleinunternehmergrenze: Mit diesen Terminen ohne Rezept sind 25000,01 € erreicht — die 25000,00 €-Grenze "
        u"(§ 19 UStG) ist überschritten."_qs);
}

TEST(SmallBusinessTest, UnitPricesByInsuranceType) {
    const Treatment all = treatment(3000, 4000, 2500);
    const Treatment listOnly = treatment(3000);
    EXPECT_EQ(treatmentUnitPriceCents(all, u"professionalAssociation"_qs), 4000);
    EXPECT_EQ(treatmentUnitPriceCents(all, u"selfPayer"_qs), 2500);
    EXPECT_EQ(treatmentUnitPriceCents(all, u"private"_qs), 3000);
    EXPECT_EQ(treatmentUnitPriceCents(all, u"SelfPayer"_qs), 3000);  // the stored text exactly
    EXPECT_EQ(treatmentUnitPriceCents(all, std::nullopt), 3000);
    // Without a price of its own the type falls back to the list price.
    EXPECT_EQ(treatmentUnitPriceCents(listOnly, u"selfPayer"_qs), 3000);
    EXPECT_EQ(treatmentUnitPriceCents(listOnly, u"professionalAssociation"_qs), 3000);

    AppointmentWithDetails a;
    a.patient.insuranceType = u"selfPayer"_qs;
    a.treatments = {all, listOnly};
    // The patient's own type applies: 2500 for the first treatment and the list price of 3000 for
    // the second.
    EXPECT_EQ(estimatedAppointmentRevenueCents(a, std::nullopt), 5500);
    // The given type overrides the patient's: 4000 + 3000.
    EXPECT_EQ(estimatedAppointmentRevenueCents(a, u"professionalAssociation"_qs), 7000);
    a.treatments.clear();
    EXPECT_EQ(estimatedAppointmentRevenueCents(a, std::nullopt), 0);
}

// One practice year: appointments on the no-prescription prescription 1 (self payer), the statutory
// prescription 2 and a deleted no-prescription prescription 3.
struct Year {
    std::vector<AppointmentWithDetails> appointments;
    std::vector<InvoiceItem> items;
    std::vector<Invoice> invoices;
    std::vector<Prescription> prescriptions;

    // Each Year starts with the same three prescriptions; appointments refer to them by id 1, 2 or
    // 3.
    Year() {
        Prescription orphan;
        orphan.id = 1;
        // Blanks and a capital letter on purpose: isOrphan() has to accept this spelling, or the
        // cases that expect revenue fail.
        orphan.type = u" Orphan "_qs;
        orphan.insuredType = u"selfPayer"_qs;
        Prescription statutory;
        statutory.id = 2;
        statutory.insuredType = u"law"_qs;
        // Differs from the orphan only in id and deleted flag, so nothing but the flag can keep
        // its appointments out.
        Prescription gone = orphan;
        gone.id = 3;
        gone.deleted = true;
        prescriptions = {orphan, statutory, gone};
    }
    // The returned reference lets a case change the new entry. The next add may move the vector's
    // contents, so it is good only until then; the cases use it within the same statement.
    AppointmentWithDetails& add(qint64 id, qint64 prescription, Timestamp start,
                                const char16_t* status = u"completed") {
        AppointmentWithDetails a;
        a.appointment.id = id;
        a.appointment.prescriptionId = prescription;
        a.appointment.start = start;
        a.appointment.status = QString::fromUtf16(status);
        // Not the prescription's "selfPayer": 3000 instead of 2500 in a result means that the
        // patient's type was used.
        a.patient.insuranceType = u"private"_qs;
        a.treatments = {treatment(3000, 4000, 2500)};
        appointments.push_back(a);
        return appointments.back();
    }
    // Sets no amount, because the revenue is taken from the item lines; an invoice without lines
    // changes nothing.
    void invoice(qint64 id, const QString& status, const QString& type = u"without_prescription"_qs,
                 bool deleted = false) {
        Invoice i;
        i.id = id;
        i.status = status;
        i.type = type;
        i.deleted = deleted;
        invoices.push_back(i);
    }
    void item(qint64 invoice, std::optional<qint64> appointment, qint64 cents, bool deleted = false) {
        InvoiceItem i;
        i.invoiceId = invoice;
        i.appointmentId = appointment;
        i.totalCents = cents;
        i.deleted = deleted;
        items.push_back(i);
    }
    // Also checks that the result carries the year asked for, then returns the cents alone.
    qint64 revenue(int year = 2025) const {
        const auto u = smallBusinessUsageForYear(appointments, items, invoices, prescriptions, year);
        EXPECT_EQ(u.year, year);
        return u.revenueCents;
    }
};

TEST(SmallBusinessTest, YearRevenueCountsBookedAmountsThenListPrices) {
    struct Case {
        const char* name;
        std::function<void(Year&)> setUp;
        qint64 revenue;
    };
    const std::vector<Case> cases = {
        {"open appointment at the prescription's self-pay price", [](Year& y) { y.add(10, 1, local(2025, 5, 2)); },
         2500},
        {"patient's type when the prescription has none",
         [](Year& y) {
             // Element 0 is the orphan with id 1. Without its insured type the patient's "private"
             // decides, hence the list price of 3000.
             y.prescriptions[0].insuredType.reset();
             y.add(10, 1, local(2025, 5, 2));
         },
         3000},
        {"invoiced amount instead of the list price",
         [](Year& y) {
             y.add(10, 1, local(2025, 5, 2));
             // The blank and the capitals must not keep the invoice from counting as issued.
             y.invoice(100, u" ISSUED"_qs);
             // This line and the next add up to 3000, which differs from the self-pay estimate of
             // 2500 that would apply without an invoice.
             y.item(100, 10, 2800);
             y.item(100, 10, 200);
             y.item(100, std::nullopt, 9999);  // a line without appointment
             y.item(100, 10, 5000, true);      // a deleted line
         },
         3000},
        {"invoiced no-show fee although it did not take place",
         [](Year& y) {
             // The fee alone counts, not the price of the treatment.
             y.add(10, 1, local(2025, 5, 2), u"didNotShowUp");
             y.invoice(100, u"paid"_qs);
             y.item(100, 10, 1500);
         },
         1500},
        {"missed appointment without invoice", [](Year& y) { y.add(10, 1, local(2025, 5, 2), u"didNotShowUp"); }, 0},
        {"cancelled appointments",
         [](Year& y) {
             y.add(10, 1, local(2025, 5, 2), u"canceledByOffice");
             y.add(11, 1, local(2025, 5, 3), u"canceledByPatient");
             y.add(12, 1, local(2025, 5, 4), u"canceledLate");
         },
         0},
        {"draft, storno, cancelled and deleted invoices do not count",
         [](Year& y) {
             // One appointment for each kind of invoice that must be ignored. All four fall back
             // to the self-pay price, and an amount of 100 or -100 let through would change the
             // total.
             y.add(10, 1, local(2025, 5, 2));
             y.add(11, 1, local(2025, 5, 3));
             y.add(12, 1, local(2025, 5, 4));
             y.add(13, 1, local(2025, 5, 5));
             y.invoice(100, u"draft"_qs);
             // The status alone would count here; the type has to exclude it.
             y.invoice(101, u"issued"_qs, u"storno"_qs);
             y.invoice(102, u"cancelled"_qs);
             // Paid and of a counting type, so only the deleted flag excludes it.
             y.invoice(103, u"paid"_qs, u"without_prescription"_qs, true);
             y.item(100, 10, 100);
             y.item(101, 11, -100);
             y.item(102, 12, 100);
             y.item(103, 13, 100);
         },
         4 * 2500},
        {"other years, blockers, deleted, statutory and unknown prescriptions",
         [](Year& y) {
             // Each appointment here has one reason to drop out, so a check that goes missing
             // shows up as revenue above 0.
             y.add(10, 1, local(2026, 1, 1));
             y.add(11, 1, local(2024, 12, 31));
             y.add(12, 1, local(2025, 5, 2)).appointment.blocker = true;
             y.add(13, 1, local(2025, 5, 2)).appointment.deleted = true;
             // Prescription 2 is no orphan, 3 is deleted and 99 is not in the list.
             y.add(14, 2, local(2025, 5, 2));
             y.add(15, 3, local(2025, 5, 2));
             y.add(16, 99, local(2025, 5, 2));
             y.add(17, 1, local(2025, 5, 2)).appointment.prescriptionId.reset();
         },
         0},
        {"new year's eve and day by local time",
         [](Year& y) {
             // The first and the last minute of the year in local time. In a zone ahead of UTC the
             // start of 1 January still belongs to 2024 by UTC, so counting by UTC would lose one
             // of the two 2500.
             y.add(10, 1, Timestamp::localFromParts(QDate(2025, 12, 31), QTime(23, 59)));
             y.add(11, 1, Timestamp::localFromParts(QDate(2025, 1, 1), QTime(0, 0)));
         },
         5000},
    };
    for (const auto& c : cases) {
        // Adds the name of the case to failure messages from this round, including the one inside
        // revenue().
        SCOPED_TRACE(c.name);
        // A new Year per case, so that no rows carry over to the next.
        Year y;
        c.setUp(y);
        EXPECT_EQ(y.revenue(), c.revenue);
    }
}

}  // namespace
}  // namespace halvex
