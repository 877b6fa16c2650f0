// The finance tab through the view model over the encrypted cache with a fixed clock: the cards, the
// small-business section at its thresholds, the window, and no finance figure without the right.
#include "ui/office/screens/statistics/statistics_test_harness.h"

namespace halvex {
namespace {

// These have to match the keys the view model passes to memo. The first test expects a count of 1
// for each, which would expose a misspelt key that the test expecting 0 could not.
const char* const kFinanceKeys[] = {"monthlyRevenue",      "receivablesBreakdown", "openReceivables",       "overdueReceivables",
                                    "paidLast30DaysCents", "averagePaymentDays",   "paymentDurationBuckets", "smallBusinessUsage"};

// Fills the database with one paid and one overdue invoice, a payment and an appointment before a
// view model is opened on it.
struct FinancePractice : Practice {
    qint64 appointment = 0;
    FinancePractice() {
        addPatients({{1, "Anna", "Müller"}});
        // The appointment below hangs on this prescription of type "orphan", and what is billed
        // for it still counts as revenue without a prescription in the small-business section.
        Prescription orphan;
        orphan.id = 1, orphan.officeId = 1, orphan.patientId = 1, orphan.type = u"orphan"_qs;
        await(db->prescriptionDao().insertAll({orphan}));
        appointment = addAppointment(1, at(kToday.addDays(-30)), "completed", [](Appointment& a) { a.prescriptionId = 1; });
        Invoice paid, open;
        paid.id = 1, paid.officeId = 1, paid.patientId = 1, paid.type = u"invoice"_qs, paid.status = u"paid"_qs;
        paid.totalCents = 123'456, paid.createdAt = at(kToday.addDays(-12));
        // Copies office, patient and type from the paid invoice, then needs its own id. At 45 days
        // it is past the thirty-day line, so it is both open and overdue.
        open = paid, open.id = 2, open.status = u"issued"_qs, open.totalCents = 8'000, open.createdAt = at(kToday.addDays(-45));
        await(db->invoiceDao().insertAll({paid, open}));
        BankTransaction t;
        t.id = 1, t.officeId = 1, t.matchedInvoiceId = 1, t.matchingStatus = u"matched"_qs, t.amount = 1234.56;
        // Booked at midnight, so the payment time is not a whole number of days and the test sees
        // it cut down to 9.
        t.bookingDate = Timestamp::localMidnight(kToday.addDays(-2));
        await(db->bankTransactionDao().insertAll({t}));
    }
    // Uses the same item id on each call, so a new amount takes the place of the old one instead
    // of adding to it.
    void setBilled(qint64 cents) {
        InvoiceItem item;
        item.id = 1, item.invoiceId = 1, item.officeId = 1, item.appointmentId = appointment, item.totalCents = cents;
        await(db->invoiceItemDao().insertAll({item}));
    }
};

TEST(StatisticsFinanceViewModelTest, CardsAndSectionsOverTheCache) {
    FinancePractice f;
    auto vm = f.open();
    // The lists arrive asynchronously. Reading a figure before both are there would give other
    // values and raise the computation counts checked below.
    ASSERT_TRUE(spinUntil([&] { return vm->invoices().size() == 2 && vm->bankTransactions().size() == 1; }));
    EXPECT_EQ(vm->financeTimeRange(), FinanceTimeRange::months12);
    QStringList values, captions;
    for (const QVariant& card : vm->financeKpis()) {
        values << card.toMap().value(u"value"_qs).toString();
        captions << card.toMap().value(u"caption"_qs).toString();
    }
    EXPECT_EQ(values, (QStringList{u"80,00 €"_qs, u"80,00 €"_qs, u"1.234,56 €"_qs, u"9 Tage"_qs}));  // 9 days 14 hours
    EXPECT_EQ(captions, (QStringList{u"1 Rechnungen"_qs, u"1 Rechnungen"_qs, u"bezahlte Rechnungen"_qs, u"Rechnung bis Geldeingang"_qs}));
    const QVariantList legend = vm->receivablesPie().value(u"legend"_qs).toList();
    ASSERT_EQ(legend.size(), 3);  // the empty share is listed too
    EXPECT_EQ(legend[1].toMap().value(u"trailing"_qs).toString(), u"0,00 €"_qs);
    // The recent share is 0 and has no slice, which leaves the paid and the overdue one.
    EXPECT_EQ(vm->receivablesPie().value(u"sections"_qs).toList().size(), 2);
    EXPECT_EQ(vm->revenueChart().value(u"subtitle"_qs).toString(), u"Bezahlte Rechnungen, letzte 12 Monate"_qs);

    // Reads every section again, some for the second time. The counts must stay at 1, which shows
    // that cards and charts share the cached figures.
    vm->financeKpis(), vm->revenueChart(), vm->receivablesPie(), vm->paymentDurationChart(), vm->smallBusinessSection();
    for (const char* key : kFinanceKeys) EXPECT_EQ(vm->computations(QString::fromUtf8(key)), 1) << key;

    // Has to follow the count check, since a new window makes figures be computed again. Three
    // bars instead of twelve prove that no old result is served.
    vm->selectFinanceTimeRangeIndex(0);
    EXPECT_EQ(vm->revenueChart().value(u"bars"_qs).toList().size(), 3);
    EXPECT_EQ(vm->revenueChart().value(u"subtitle"_qs).toString(), u"Bezahlte Rechnungen, letzte 3 Monate"_qs);
    EXPECT_EQ(vm->receivablesPie().value(u"legend"_qs).toList()[0].toMap().value(u"text"_qs).toString(), u"Bezahlt (3 Monate)"_qs);
}

TEST(StatisticsFinanceViewModelTest, SmallBusinessSectionAtItsThresholds) {
    FinancePractice f;
    auto vm = f.open();
    struct Case {
        qint64 billed;
        bool warning;
        const char* second;
        QRgb bar;
    };
    // The amounts sit on both sides of each threshold: exactly 75 percent changes the colour,
    // 500,00 € left warns while 500,01 € does not, and the limit itself is not yet exceeded.
    const std::vector<Case> cases{
        {1'000'000, false, "Noch 15.000,00 € bis zur Grenze.", 0xFF318843},
        {1'875'000, false, "Noch 6.250,00 € bis zur Grenze.", 0xFFE0A23C},
        {2'449'999, false, "Noch 500,01 € bis zur Grenze.", 0xFFE0A23C},
        {2'450'000, true, "Nur noch 500,00 € bis zur Grenze — weitere Termine ohne Rezept können die Kleinunternehmerregelung kippen.",
         0xFFC34A36},
        {2'500'000, true, "Nur noch 0,00 € bis zur Grenze — weitere Termine ohne Rezept können die Kleinunternehmerregelung kippen.",
         0xFFC34A36},
        {2'500'001, true, "Grenze um 0,01 € überschritten — die Kleinunternehmerregelung greift ab dem Folgejahr nicht mehr.", 0xFFC34A36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.billed);
        f.setBilled(c.billed);
        // The change reaches the view model asynchronously; without the wait the section could
        // still show the previous case.
        ASSERT_TRUE(spinUntil([&] { return !vm->invoiceItems().empty() && vm->invoiceItems().front().totalCents == c.billed; }));
        const QVariantMap s = vm->smallBusinessSection();
        EXPECT_EQ(s.value(u"warning"_qs).toBool(), c.warning);
        EXPECT_EQ(s.value(u"secondLine"_qs).toString(), QString::fromUtf8(c.second));
        EXPECT_EQ(s.value(u"barColor"_qs).value<QColor>().rgba(), c.bar);
        EXPECT_EQ(s.value(u"subtitle"_qs).toString(), u"Termine ohne Rezept 2026 — Grenze § 19 UStG"_qs);
        // The third tab carries a badge exactly when the section warns, so the two must not drift
        // apart.
        EXPECT_EQ(vm->tabs().value(2).toMap().value(u"badge"_qs).isValid(), c.warning);
    }
    // Relies on the last case of the loop, one cent above the limit, still being in place.
    EXPECT_EQ(vm->smallBusinessSection().value(u"firstLine"_qs).toString(), u"25.000,01 € von 25.000,00 € ausgeschöpft"_qs);
    EXPECT_DOUBLE_EQ(vm->smallBusinessSection().value(u"fraction"_qs).toDouble(), 1.0);
}

TEST(StatisticsFinanceViewModelTest, WithoutTheRightNoFinanceFigureIsComputed) {
    FinancePractice f;
    // Set before open(), so the view model starts without the right.
    f.finance = false;
    auto vm = f.open();
    // Waits for the invoices, so that the zeros below come from the missing right and not from
    // missing data.
    ASSERT_TRUE(spinUntil([&] { return vm->invoices().size() == 2; }));
    EXPECT_TRUE(vm->financeKpis().isEmpty());
    EXPECT_TRUE(vm->smallBusinessSection().isEmpty());
    EXPECT_TRUE(vm->revenueChart().isEmpty());
    EXPECT_TRUE(vm->receivablesPie().isEmpty());
    EXPECT_TRUE(vm->paymentDurationChart().isEmpty());
    // The tabs are read too, because the badge depends on the small-business figure and must not
    // cause it to be computed.
    vm->tabs();
    for (const char* key : kFinanceKeys) EXPECT_EQ(vm->computations(QString::fromUtf8(key)), 0) << key;
}

}  // namespace
}  // namespace halvex
