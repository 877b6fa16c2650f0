// The escalation of an open invoice: due date, payment reminder, dunning notice, overdue; and when an
// automatic dunning notice is held back because the bank data cannot be trusted.
#include "data/billing/bank_receipts.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

namespace halvex {

namespace {

// Works out how far an unpaid invoice has moved from due date to reminder to dunning notice, and
// what comes next. Intervals come from the office settings with fixed fallbacks, and the sent
// dates from two maps keyed by invoice id. nextStepOf turns these into one date and label for
// display, while isDunningBlocked runs through the conditions for an automatic notice and ends
// with the state of the bank data. Displayed dates move by local calendar days, whereas the
// blocking check counts elapsed time.
constexpr qint64 kMicrosPerDayOfElapsedTime = 86'400'000'000;
constexpr qint64 kMicrosPerHour = 3'600'000'000;

// The same local wall-clock time `days` calendar days later (a clock change in between keeps the time).
Timestamp addLocalCalendarDays(const Timestamp& t, qint64 days) {
    // Split into date and time in local time, so that adding days cannot shift the hour. QDateTime
    // stops at milliseconds, so the microsecond remainder is handed over separately below.
    const QDateTime local = t.toLocal().toQDateTime();
    return Timestamp::localFromParts(local.date().addDays(days), local.time(), t.microsecondOfMillisecond());
}

std::optional<Timestamp> sentAt(const QHash<qint64, Timestamp>& map, const std::optional<qint64>& invoiceId) {
    if (!invoiceId) return std::nullopt;
    const auto it = map.constFind(*invoiceId);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace

qint64 InvoiceViewModel::paymentReminderAfterDays() const {
    // Falls back to 14 both while no office is loaded and when the office leaves the setting
    // empty.
    return state().office ? state().office->paymentReminderAfterDays.value_or(14) : 14;
}

qint64 InvoiceViewModel::dunningAfterReminderDays() const {
    return state().office ? state().office->dunningAfterReminderDays.value_or(14) : 14;
}

qint64 InvoiceViewModel::invoiceDunningAfterDays() const {
    return state().office ? state().office->invoiceDunningAfterDays.value_or(30) : 30;
}

bool InvoiceViewModel::autoSendDunning() const {
    return state().office && state().office->autoSendDunning.value_or(false);
}

Timestamp InvoiceViewModel::invoiceDueDate(const Invoice& invoice) const {
    // An invoice created on 1 March at 10:00 with the fallback of 14 days is due on 15 March at
    // 10:00 local time.
    return addLocalCalendarDays(invoice.createdAt, paymentReminderAfterDays());
}

std::optional<Timestamp> InvoiceViewModel::paymentReminderSentDate(const Invoice& invoice) const {
    return sentAt(m_paymentReminderSentAt, invoice.id);
}

std::optional<Timestamp> InvoiceViewModel::dunningSentDate(const Invoice& invoice) const {
    return sentAt(m_dunningSentAt, invoice.id);
}

std::optional<InvoiceEscalationStep> InvoiceViewModel::nextStepOf(const Invoice& invoice,
                                                                  const std::optional<Timestamp>& reminder,
                                                                  const std::optional<Timestamp>& dunning) const {
    if (invoice.status.toLower() == u"paid") return std::nullopt;
    // Receipts beyond the total end the escalation; exactly the total does not.
    if (const auto assigned = assignedCentsForInvoice(invoice.id); assigned && *assigned > invoice.totalCents)
        return std::nullopt;
    // The latest stage wins: a dunning date is used even if a reminder date exists too, and the
    // creation date counts while neither has been sent.
    if (dunning) return InvoiceEscalationStep{addLocalCalendarDays(*dunning, invoiceDunningAfterDays()), u"Zahlungsfrist bis"_qs};
    if (reminder)
        return InvoiceEscalationStep{addLocalCalendarDays(*reminder, dunningAfterReminderDays()), u"Mahnung fällig am"_qs};
    return InvoiceEscalationStep{invoiceDueDate(invoice), u"Fällig am"_qs};
}

bool InvoiceViewModel::isDunningBlocked(const Invoice& invoice, const Timestamp& now) const {
    if (!autoSendDunning()) return false;
    if (invoice.status.trimmed().toLower() != u"issued") return false;
    if (!invoice.id) return false;
    if (m_dunningSentAt.contains(*invoice.id)) return false;
    if (const auto assigned = assignedCentsForInvoice(invoice.id); assigned && *assigned >= invoice.totalCents)
        return false;
    const auto reminder = m_paymentReminderSentAt.constFind(*invoice.id);
    if (reminder == m_paymentReminderSentAt.constEnd()) return false;
    // Integer division counts completed 24-hour days: 13 days and 23 hours give 13, which is below
    // 14, so nothing is blocked yet.
    if ((now.micros() - reminder->micros()) / kMicrosPerDayOfElapsedTime < dunningAfterReminderDays()) return false;
    // Reached when a notice would be due by now, so the bank state alone decides here.
    return bankUnhealthyForDunning(now);
}

bool InvoiceViewModel::bankUnhealthyForDunning(const Timestamp& now) const {
    if (!officeBankAccountConnected(state().office.get())) return true;
    if (m_bankSyncHasError || !m_bankLastFetchedAt) return true;
    // The limit is exclusive: data fetched exactly 24 hours ago still counts as fresh.
    return now.micros() - m_bankLastFetchedAt->micros() > 24 * kMicrosPerHour;
}

}  // namespace halvex
