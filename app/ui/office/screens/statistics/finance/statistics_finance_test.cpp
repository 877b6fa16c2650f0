// The finance figures over plain invoices and bank transactions with a fixed now: the invoice tests,
// payment dates, revenue per month, receivables, payment times, and the revenue axis.
#include "ui/office/screens/statistics/finance/statistics_finance.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::finance_test {
namespace {

constexpr qint64 kHour = 3'600'000'000;
constexpr qint64 kDay = 24 * kHour;
const QDate kToday(2026, 12, 15);
// Builds local times, as the code under test cuts months at local midnight.
Timestamp at(const QDate& d, int hour = 0) { return Timestamp::localFromParts(d, QTime(hour, 0)); }
// Noon rather than midnight, so the thirty-day line falls within a day and a mix-up with a
// midnight limit can show.
const Timestamp kNow = at(kToday, 12);

// Leaves issuedAt unset, so an open invoice ages from its creation unless a test sets the issue
// date itself.
Invoice invoice(qint64 id, const char* status, qint64 cents, const Timestamp& created, const char* type = "invoice") {
    Invoice i;
    i.id = id, i.status = QString::fromUtf8(status), i.totalCents = cents, i.createdAt = created, i.type = QString::fromUtf8(type);
    return i;
}
// Takes the matched and the booked invoice separately, so a test can set both and see which one
// wins. Amounts are in euros here, but invoice totals are in cents.
BankTransaction booking(std::optional<qint64> matched, std::optional<qint64> booked, const Timestamp& date, double euros = 0,
                        const char* status = "matched") {
    BankTransaction t;
    t.matchedInvoiceId = matched, t.invoiceId = booked, t.bookingDate = date, t.amount = euros;
    t.matchingStatus = QString::fromUtf8(status);
    return t;
}

TEST(StatisticsFinance, InvoiceTestsTrimAndIgnoreCase) {
    struct Case {
        const char* status;
        const char* type;
        bool paid, open;
    };
    // Upper case and stray blanks must not matter. The last two rows show that the type storno
    // shuts an invoice out of the open ones, yet has no effect on the paid test.
    for (const Case& c : std::vector<Case>{{" Paid ", "invoice", true, false},
                                           {"open", "invoice", false, true},
                                           {"issued", "invoice", false, true},
                                           {"DRAFT", "invoice", false, false},
                                           {"cancelled", "invoice", false, false},
                                           {" canceled", "invoice", false, false},
                                           {"open", " Storno ", false, false},
                                           {"paid", "storno", true, false}}) {
        const Invoice i = invoice(1, c.status, 100, kNow, c.type);
        EXPECT_EQ(isPaidInvoice(i), c.paid) << c.status << c.type;
        EXPECT_EQ(isOpenInvoice(i), c.open) << c.status << c.type;
    }
    EXPECT_EQ(financeWindowStart(kNow, 12), at(QDate(2026, 1, 1)));
    EXPECT_EQ(financeWindowStart(kNow, 3), at(QDate(2026, 10, 1)));
    // The window crosses the year: February 2026 and the two months before it start in December
    // 2025.
    EXPECT_EQ(financeWindowStart(at(QDate(2026, 2, 10)), 3), at(QDate(2025, 12, 1)));
    EXPECT_EQ(label(FinanceTimeRange::months24), u"Letzte 24 Monate"_qs);
}

TEST(StatisticsFinance, PaymentDatesPreferTheMatchedInvoiceAndTheLatestDate) {
    const Timestamp d1 = at(QDate(2026, 11, 2)), d2 = at(QDate(2026, 11, 9));
    // Invoice 1 gets an early, a late and again the early date, so the last booking must not
    // overwrite the later one. One booking names two invoices and one names none.
    const auto dates = paymentDateByInvoiceId({booking(1, {}, d1), booking(1, {}, d2), booking(2, 3, d1), booking({}, 4, d2),
                                               booking({}, {}, d2), booking(1, {}, d1)});
    EXPECT_EQ(dates.at(1), d2);
    EXPECT_EQ(dates.at(2), d1);  // matched before booked
    EXPECT_FALSE(dates.contains(3));
    EXPECT_EQ(dates.at(4), d2);
    // Invoices 1, 2 and 4; the booking without an invoice adds no entry.
    EXPECT_EQ(dates.size(), 3u);
    EXPECT_EQ(paidOnDate(invoice(9, "paid", 1, d1), dates), d1);  // falls back to its creation
    Invoice noId = invoice(1, "paid", 1, d1);
    noId.id.reset();
    EXPECT_EQ(paidOnDate(noId, dates), d1);
    // More was received than billed, so the floor of 0 applies.
    EXPECT_EQ(outstandingCents(invoice(1, "issued", 5000, d1), {{1, 6000}}), 0);
    EXPECT_EQ(outstandingCents(invoice(1, "issued", 5000, d1), {{1, 4010}}), 990);
    // Without an id the 10 cents assigned to invoice 1 are not found, and the full total of 1 cent
    // stays outstanding.
    EXPECT_EQ(outstandingCents(noId, {{1, 10}}), 1);
}

TEST(StatisticsFinance, FiguresOverOnePractice) {
    // 15 November 2026 at 12:00.
    const Timestamp line = kNow.addMicros(-30 * kDay);
    // One invoice per edge case. Ids start at 1 and positions at 0, so invoices[3] below is the
    // invoice with id 4.
    std::vector<Invoice> invoices{
        invoice(1, "paid", 10000, at(QDate(2026, 11, 20), 9)),      // bank payment 7 days 23 hours later
        invoice(2, "paid", 20000, at(QDate(2026, 3, 1), 9)),        // no bank payment: March by its creation
        invoice(3, "issued", 5000, at(QDate(2026, 10, 1))),         // open, 40.10 € received: 9.90 € left
        invoice(4, "open", 7000, line.addMicros(-kDay)),            // issued exactly on the line: not overdue
        invoice(5, "open", 3000, at(QDate(2026, 12, 10))),          // fully received: 0 € but still counted
        invoice(6, "open", 999, at(QDate(2026, 9, 1)), "storno"),   // a storno counts nowhere
        invoice(7, "draft", 999, at(QDate(2026, 9, 1))),
        invoice(8, "paid", 4000, at(QDate(2026, 10, 1), 9)),        // paid 30 days later
        invoice(9, "paid", 4000, at(QDate(2025, 11, 1), 9)),        // paid before the window
        invoice(10, "paid", 2500, at(QDate(2026, 12, 5), 12)),      // paid 1 day before its creation: dropped
        invoice(11, "paid", 1500, at(QDate(2026, 7, 1), 9)),        // paid after 31 days
    };
    // Its creation lies a day before the line and its issue date exactly on it. It counts as
    // recent only if the issue date takes precedence and the comparison is strict.
    invoices[3].issuedAt = line;
    // The paid invoices carry an amount of 0 because only their booking date is read; the amounts
    // matter for the open invoices 3 and 5. Invoice 3 shows that a booking with a mismatched
    // amount still reduces what is owed.
    const std::vector<BankTransaction> transactions{
        booking(1, {}, at(QDate(2026, 11, 28), 8)), booking(3, {}, at(QDate(2026, 10, 20)), 40.10, "amount_mismatch"),
        booking(5, {}, at(QDate(2026, 12, 11)), 30.00),  booking(8, {}, at(QDate(2026, 10, 31), 9)),
        booking(9, {}, at(QDate(2025, 12, 20), 9)),      booking(10, {}, at(QDate(2026, 12, 4), 11)),
        booking(11, {}, at(QDate(2026, 8, 1), 9)),
    };
    const FinanceInputs in{.invoices = &invoices, .transactions = &transactions, .now = kNow, .months = 12};

    const auto revenue = computeMonthlyRevenue(in);
    ASSERT_EQ(revenue.size(), 12u);
    EXPECT_EQ(revenue.front().label, u"01/26"_qs);
    EXPECT_EQ(revenue.back().label, u"12/26"_qs);
    // Index 2 is March because the twelve months start in January.
    EXPECT_EQ(revenue[2].cents, 20000);   // March
    EXPECT_EQ(revenue[9].cents, 4000);    // October
    EXPECT_EQ(revenue[10].cents, 10000);  // November
    // Invoice 10 counts as revenue on 4 December, although its negative payment time is dropped
    // further down.
    EXPECT_EQ(revenue[11].cents, 2500);   // December

    const auto shares = computeReceivablesBreakdown(in);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].label, u"Bezahlt (12 Monate)"_qs);
    // Every paid invoice except number 9, whose payment on 20 December 2025 lies before 1 January
    // 2026.
    EXPECT_EQ(shares[0].cents, 10000 + 20000 + 4000 + 2500 + 1500);
    EXPECT_EQ(shares[1].cents, 7000);  // invoices 4 and 5
    EXPECT_EQ(shares[2].cents, 990);   // invoice 3
    EXPECT_EQ(shares[2].color, 0xFFE07A5Eu);

    // 990 + 7000 + 0 cents from the invoices 3, 4 and 5; the fully received one still adds to the
    // count.
    EXPECT_EQ(computeOpenReceivables(in, false), (ReceivablesTotal{7990, 3}));
    EXPECT_EQ(computeOpenReceivables(in, true), (ReceivablesTotal{990, 1}));
    // Only the payments of 28 November and 4 December lie after the line; the one of 31 October is
    // too old.
    EXPECT_EQ(computePaidLast30DaysCents(in), 10000 + 2500);

    // From invoices 1, 8 and 11. Invoice 2 has no booking, 9 was paid before the window, and 10
    // comes to -25 hours, which is cut to -1 and dropped.
    EXPECT_EQ(paymentDays(in), (std::vector<qint64>{7, 30, 31}));
    EXPECT_EQ(computeAveragePaymentDays(in), 23);  // 22.67
    const auto buckets = computePaymentDurationBuckets(in);
    ASSERT_EQ(buckets.size(), 4u);
    EXPECT_EQ(buckets[3].label, u"über 30"_qs);
    // The 7 and the 30 sit on the upper limits of their buckets, the 31 just past one.
    EXPECT_EQ((std::vector<qint64>{buckets[0].count, buckets[1].count, buckets[2].count, buckets[3].count}),
              (std::vector<qint64>{1, 0, 1, 1}));

    // Three months: the bars, the paid share and the payment times follow; the cards do not.
    const FinanceInputs three{.invoices = &invoices, .transactions = &transactions, .now = kNow, .months = 3};
    EXPECT_EQ(computeMonthlyRevenue(three).size(), 3u);
    EXPECT_EQ(computeReceivablesBreakdown(three)[0].label, u"Bezahlt (3 Monate)"_qs);
    // The window now starts on 1 October, so the payments of March and August fall out.
    EXPECT_EQ(computeReceivablesBreakdown(three)[0].cents, 10000 + 4000 + 2500);
    EXPECT_EQ(paymentDays(three), (std::vector<qint64>{7, 30}));
    // The cards look at now and not at months, so a shorter window must leave them as they are.
    EXPECT_EQ(computeOpenReceivables(three, false), computeOpenReceivables(in, false));
    EXPECT_EQ(computePaidLast30DaysCents(three), computePaidLast30DaysCents(in));
}

TEST(StatisticsFinance, NothingGivesZerosAndNone) {
    const std::vector<Invoice> invoices;
    const std::vector<BankTransaction> transactions;
    const FinanceInputs in{.invoices = &invoices, .transactions = &transactions, .now = kNow, .months = 6};
    // The months are there even without invoices, so a chart keeps its labels.
    EXPECT_EQ(computeMonthlyRevenue(in).size(), 6u);
    for (const auto& m : computeMonthlyRevenue(in)) EXPECT_EQ(m.cents, 0);
    for (const auto& s : computeReceivablesBreakdown(in)) EXPECT_EQ(s.cents, 0);
    EXPECT_EQ(computeOpenReceivables(in, false), ReceivablesTotal{});
    EXPECT_EQ(computePaidLast30DaysCents(in), 0);
    // No payments must give no average instead of a division by zero.
    EXPECT_EQ(computeAveragePaymentDays(in), std::nullopt);
    for (const auto& b : computePaymentDurationBuckets(in)) EXPECT_EQ(b.count, 0);
}

TEST(StatisticsFinance, RevenueAxis) {
    // A maximum of 100.000 € gives a quarter of exactly 25000, which the last listed step still
    // covers; one euro more moves to the multiples of 50000.
    for (const auto& [cents, interval] : std::vector<std::pair<qint64, double>>{
             {0, 1}, {-500, 1}, {4000, 10}, {300'000, 1000}, {10'000'000, 25000}, {200'000'000, 500'000}, {10'000'100, 50000}})
        EXPECT_DOUBLE_EQ(euroAxisInterval(cents), interval) << cents;
    // 9999.6 stays below the switch to thousands although it rounds up to it, and -2500.5 rounds
    // away from zero.
    for (const auto& [euros, text] : std::vector<std::pair<double, const char*>>{{0, "0 €"},
                                                                                 {2500, "2.500 €"},
                                                                                 {9999.6, "10.000 €"},
                                                                                 {10000, "10 Tsd. €"},
                                                                                 {12345, "12 Tsd. €"},
                                                                                 {-15000, "-15 Tsd. €"},
                                                                                 {-2500.5, "-2.501 €"},
                                                                                 {999, "999 €"}})
        EXPECT_EQ(shortEuro(euros), QString::fromUtf8(text)) << euros;
}

}  // namespace
}  // namespace halvex::finance_test
