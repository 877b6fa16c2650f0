/*
 * Turns invoices and bank transactions into revenue per month, receivables and payment times, and
 * picks the steps and labels of a euro axis. The compute functions keep no state and read
 * everything from FinanceInputs, whose two pointers are dereferenced unchecked and so must be set.
 * They map invoice ids to booking dates or assigned cents, then walk the invoices once and sort
 * them by their status text. Paid invoices count with their total at the payment date, open ones
 * with what is still outstanding. Times are compared as instants, while months and windows start
 * at local midnight.
 */
#include "ui/office/screens/statistics/finance/statistics_finance.h"

#include "data/billing/bank_receipts.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

// Exactly 24 hours, so spans built on it ignore the longer or shorter days of a clock change.
constexpr qint64 kFinanceDayMicros = 86'400'000'000;

// A rolling line that keeps the time of day: for 15 December 12:00 it is 15 November 12:00, not
// midnight.
Timestamp thirtyDayLine(const Timestamp& now) { return now.addMicros(-30 * kFinanceDayMicros); }
// Trimmed and case-blind, without copying the text.
bool reads(const QString& text, QStringView word) { return QStringView(text).trimmed().compare(word, Qt::CaseInsensitive) == 0; }
// The age of an open invoice runs from its issue date; payment times run from createdAt instead.
Timestamp referenceDate(const Invoice& invoice) { return invoice.issuedAt.value_or(invoice.createdAt); }

}  // namespace

const std::vector<FinanceTimeRange>& allFinanceTimeRanges() {
    // The order matters: the view model selects a range by its position in this list.
    static const std::vector<FinanceTimeRange> all{FinanceTimeRange::months3, FinanceTimeRange::months6,
                                                   FinanceTimeRange::months12, FinanceTimeRange::months24};
    return all;
}

int monthCount(FinanceTimeRange range) {
    switch (range) {
    case FinanceTimeRange::months3: return 3;
    case FinanceTimeRange::months6: return 6;
    case FinanceTimeRange::months12: return 12;
    case FinanceTimeRange::months24: return 24;
    }
    // Reached only by a value outside the enumerators; without it the function would end without a
    // return value.
    return 12;
}

QString label(FinanceTimeRange range) { return u"Letzte "_qs + QString::number(monthCount(range)) + u" Monate"_qs; }

Timestamp financeWindowStart(const Timestamp& now, int months) {
    const QDate today = now.toLocal().date();
    // The current month is one of the months, hence months - 1: 15 December 2026 with 12 gives 1
    // January 2026.
    return Timestamp::localMidnight(QDate(today.year(), today.month(), 1).addMonths(-(months - 1)));
}

bool isPaidInvoice(const Invoice& invoice) { return reads(invoice.status, u"paid"); }

bool isOpenInvoice(const Invoice& invoice) {
    if (reads(invoice.type, u"storno")) return false;
    const QString& s = invoice.status;
    // A list of exclusions: an unknown or empty status counts as open, so a new status enters the
    // receivables unless it is added here.
    return !reads(s, u"paid") && !reads(s, u"draft") && !reads(s, u"cancelled") && !reads(s, u"canceled");
}

std::map<qint64, Timestamp> paymentDateByInvoiceId(const std::vector<BankTransaction>& transactions) {
    std::map<qint64, Timestamp> out;
    for (const BankTransaction& t : transactions) {
        const std::optional<qint64> invoice = t.invoiceOfBooking();
        if (!invoice) continue;
        // emplace leaves an existing entry alone, so the next line has to move it on to a later
        // date.
        auto [it, inserted] = out.emplace(*invoice, t.bookingDate);
        if (!inserted && it->second < t.bookingDate) it->second = t.bookingDate;
    }
    return out;
}

Timestamp paidOnDate(const Invoice& invoice, const std::map<qint64, Timestamp>& paymentDates) {
    if (invoice.id) {
        const auto it = paymentDates.find(*invoice.id);
        if (it != paymentDates.end()) return it->second;
    }
    // Reached without an id or without a booking; the revenue then falls into the month of
    // creation.
    return invoice.createdAt;
}

qint64 outstandingCents(const Invoice& invoice, const std::map<qint64, qint64>& assignedCents) {
    qint64 assigned = 0;
    if (invoice.id) {
        const auto it = assignedCents.find(*invoice.id);
        if (it != assignedCents.end()) assigned = it->second;
    }
    // The floor keeps an overpaid invoice from lowering the sum of the others: 5000 with 6000
    // assigned gives 0, not -1000.
    return std::max<qint64>(0, invoice.totalCents - assigned);
}

std::vector<RevenueMonth> computeMonthlyRevenue(const FinanceInputs& in) {
    const std::map<qint64, Timestamp> dates = paymentDateByInvoiceId(*in.transactions);
    const QDate today = in.now.toLocal().date();
    const QDate current(today.year(), today.month(), 1);
    // The months' local starts, and the end of the current one: each payment date is placed by a
    // binary search instead of a conversion to a local date.
    std::vector<qint64> bounds;
    std::vector<RevenueMonth> out;
    // Oldest month first, so bounds[k] is the start of out[k].
    for (int n = in.months - 1; n >= 0; --n) {
        const QDate m = current.addMonths(-n);
        bounds.push_back(Timestamp::localMidnight(m).micros());
        out.push_back({0, QStringLiteral("%1/%2").arg(m.month(), 2, 10, QChar(u'0')).arg(m.year() % 100)});
    }
    bounds.push_back(Timestamp::localMidnight(current.addMonths(1)).micros());
    for (const Invoice& i : *in.invoices) {
        if (!isPaidInvoice(i)) continue;
        const qint64 t = paidOnDate(i, dates).micros();
        // Start included, end excluded; this check also keeps the index below within out.
        if (t < bounds.front() || t >= bounds.back()) continue;
        // Finds the first bound after t; one step back is its month. In a window from January, a
        // March payment gets iterator position 3 and so index 2, and one at exactly 1 March 0:00
        // still lands in March.
        const auto it = std::upper_bound(bounds.begin(), bounds.end(), t);
        out[std::size_t(it - bounds.begin() - 1)].cents += i.totalCents;
    }
    return out;
}

std::vector<ReceivablesShare> computeReceivablesBreakdown(const FinanceInputs& in) {
    const std::map<qint64, qint64> assigned = assignedCentsByInvoiceId(*in.transactions);
    const std::map<qint64, Timestamp> dates = paymentDateByInvoiceId(*in.transactions);
    const Timestamp windowStart = financeWindowStart(in.now, in.months);
    const Timestamp line = thirtyDayLine(in.now);
    qint64 paid = 0, recent = 0, overdue = 0;
    for (const Invoice& i : *in.invoices) {
        // The window limits the paid share alone; open invoices count whatever their age, and
        // those neither paid nor open drop out.
        if (isPaidInvoice(i)) {
            if (!(paidOnDate(i, dates) < windowStart)) paid += i.totalCents;
        } else if (isOpenInvoice(i)) {
            (referenceDate(i) < line ? overdue : recent) += outstandingCents(i, assigned);
        }
    }
    return {{paid, 0xFF4FA571, u"Bezahlt ("_qs + QString::number(in.months) + u" Monate)"_qs},
            {recent, 0xFF577DBA, u"Offen bis 30 Tage"_qs},
            {overdue, 0xFFE07A5E, u"Offen seit über 30 Tagen"_qs}};
}

ReceivablesTotal computeOpenReceivables(const FinanceInputs& in, bool overdueOnly) {
    const std::map<qint64, qint64> assigned = assignedCentsByInvoiceId(*in.transactions);
    const Timestamp line = thirtyDayLine(in.now);
    ReceivablesTotal out;
    for (const Invoice& i : *in.invoices) {
        if (!isOpenInvoice(i)) continue;
        if (overdueOnly && !(referenceDate(i) < line)) continue;
        out.cents += outstandingCents(i, assigned);
        // Counts an invoice even when nothing is outstanding on it any more.
        ++out.count;
    }
    return out;
}

qint64 computePaidLast30DaysCents(const FinanceInputs& in) {
    const std::map<qint64, Timestamp> dates = paymentDateByInvoiceId(*in.transactions);
    const Timestamp line = thirtyDayLine(in.now);
    qint64 sum = 0;
    for (const Invoice& i : *in.invoices)
        if (isPaidInvoice(i) && line < paidOnDate(i, dates)) sum += i.totalCents;
    return sum;
}

std::vector<qint64> paymentDays(const FinanceInputs& in) {
    const std::map<qint64, Timestamp> dates = paymentDateByInvoiceId(*in.transactions);
    const Timestamp windowStart = financeWindowStart(in.now, in.months);
    std::vector<qint64> out;
    for (const Invoice& i : *in.invoices) {
        // No fallback to the creation date here: it would add a payment time of 0 days and pull
        // the average down.
        if (!isPaidInvoice(i) || !i.id) continue;
        const auto it = dates.find(*i.id);
        if (it == dates.end() || it->second < windowStart) continue;
        // 7 days 23 hours give 7. A booking less than a day before creation gives 0 and is kept,
        // while 25 hours before gives -1 and is dropped.
        const qint64 days = (it->second.micros() - i.createdAt.micros()) / kFinanceDayMicros;  // toward zero
        if (days >= 0) out.push_back(days);
    }
    return out;
}

std::optional<qint64> computeAveragePaymentDays(const FinanceInputs& in) {
    const std::vector<qint64> days = paymentDays(in);
    if (days.empty()) return std::nullopt;
    qint64 sum = 0;
    for (qint64 d : days) sum += d;
    return std::llround(double(sum) / double(days.size()));
}

std::vector<PaymentDurationBucket> computePaymentDurationBuckets(const FinanceInputs& in) {
    std::vector<PaymentDurationBucket> out{{0xFF4FA571, 0, u"0-7"_qs},
                                           {0xFF577DBA, 0, u"8-14"_qs},
                                           {0xFFE0A23C, 0, u"15-30"_qs},
                                           {0xFFE07A5E, 0, u"über 30"_qs}};
    // Upper limits are inclusive, and the indexes follow the order of the list above: 30 goes to
    // the third bucket, 31 to the last.
    for (qint64 d : paymentDays(in)) ++out[d <= 7 ? 0 : d <= 14 ? 1 : d <= 30 ? 2 : 3].count;
    return out;
}

double euroAxisInterval(qint64 maxCents) {
    const double euros = double(maxCents) / 100.0;
    // Keeps the interval above zero, because revenueChart divides by it and steps its axis loop
    // with it.
    if (!(euros > 0)) return 1;
    // A quarter of the maximum, so about four steps cover it: 3000 € gives 750 and the step 1000.
    // Beyond the list the step is a multiple of 50000.
    const double q = euros / 4;
    for (double step : {10.0, 25.0, 50.0, 100.0, 250.0, 500.0, 1000.0, 2500.0, 5000.0, 10000.0, 25000.0})
        if (step >= q) return step;
    return std::ceil(q / 50000) * 50000;
}

QString shortEuro(double euros) {
    // Tested before rounding, so 9999.6 is written "10.000 €" and not "10 Tsd. €".
    if (std::fabs(euros) >= 10000) return QString::number(std::llround(euros / 1000)) + u" Tsd. €"_qs;
    const qint64 whole = std::llround(euros);
    // The sign is kept out of the digits, or -250 would become "-.250".
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // Works from the right, so a dot already inserted does not shift the next position: 1234567
    // becomes 1234.567, then 1.234.567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, u'.');
    return (whole < 0 ? u"-"_qs : QString()) + digits + u" €"_qs;
}

}  // namespace halvex
