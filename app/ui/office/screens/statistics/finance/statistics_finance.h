#pragma once

#include "core/timestamp.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// The finance tab's window: the current month and the months before it.
enum class FinanceTimeRange { months3, months6, months12, months24 };
const std::vector<FinanceTimeRange>& allFinanceTimeRanges();
int monthCount(FinanceTimeRange range);
QString label(FinanceTimeRange range);  // "Letzte 12 Monate"

struct RevenueMonth {
    qint64 cents = 0;
    QString label;  // "03/26"
    friend bool operator==(const RevenueMonth&, const RevenueMonth&) = default;
};
struct ReceivablesShare {
    qint64 cents = 0;
    quint32 color = 0;
    QString label;
    friend bool operator==(const ReceivablesShare&, const ReceivablesShare&) = default;
};
struct ReceivablesTotal {
    qint64 cents = 0;
    qint64 count = 0;
    friend bool operator==(const ReceivablesTotal&, const ReceivablesTotal&) = default;
};
struct PaymentDurationBucket {
    quint32 color = 0;
    qint64 count = 0;
    QString label;
    friend bool operator==(const PaymentDurationBucket&, const PaymentDurationBucket&) = default;
};

// Local midnight of the first day of the window's first month.
Timestamp financeWindowStart(const Timestamp& now, int months);
// Status "paid" (trimmed, any case).
bool isPaidInvoice(const Invoice& invoice);
// Not a storno, and not paid, a draft or cancelled.
bool isOpenInvoice(const Invoice& invoice);
// Per invoice (the matched one, else the booked one) the latest booking date; of equal dates the first.
std::map<qint64, Timestamp> paymentDateByInvoiceId(const std::vector<BankTransaction>& transactions);
// The bank payment date, else the invoice's creation.
Timestamp paidOnDate(const Invoice& invoice, const std::map<qint64, Timestamp>& paymentDates);
// What is still to be paid, never below 0.
qint64 outstandingCents(const Invoice& invoice, const std::map<qint64, qint64>& assignedCents);

// What the finance figures read: the invoices and bank transactions not deleted.
struct FinanceInputs {
    const std::vector<Invoice>* invoices = nullptr;
    const std::vector<BankTransaction>* transactions = nullptr;
    Timestamp now;
    int months = 12;
};
std::vector<RevenueMonth> computeMonthlyRevenue(const FinanceInputs& in);
// Paid in the window, open up to 30 days, open for longer; in that order.
std::vector<ReceivablesShare> computeReceivablesBreakdown(const FinanceInputs& in);
ReceivablesTotal computeOpenReceivables(const FinanceInputs& in, bool overdueOnly);
qint64 computePaidLast30DaysCents(const FinanceInputs& in);
// Whole days from an invoice's creation to its bank payment in the window; negative ones dropped.
std::vector<qint64> paymentDays(const FinanceInputs& in);
std::optional<qint64> computeAveragePaymentDays(const FinanceInputs& in);
// "0-7", "8-14", "15-30", "über 30".
std::vector<PaymentDurationBucket> computePaymentDurationBuckets(const FinanceInputs& in);

// The revenue chart's axis: the label step in euros for the largest month, and a label.
double euroAxisInterval(qint64 maxCents);
QString shortEuro(double euros);

}  // namespace halvex
