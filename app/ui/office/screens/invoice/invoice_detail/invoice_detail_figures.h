#pragma once

#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The sort of the receipt table: a column ("date", "amount", "name") and its direction.
struct BankTransactionSort {
    std::optional<QString> column;
    bool ascending = false;
};

// Everything the invoice detail derives from its state, the e-mail facts, the bank synchronisation and
// the time: the payment reconciliation, status texts, due dates, the suspended dunning, the receipt
// table and the timeline. Amounts are compared in whole cents (each receipt rounded half away from
// zero), which for two-decimal amounts is the half-cent tolerance without floating sums. Day offsets
// are calendar days on the local calendar; "whole days since" is elapsed time.
class InvoiceDetailFigures {
public:
    InvoiceDetailFigures(const InvoiceDetailState& state, const InvoiceMailFacts& mails, const BankSyncFacts& bank,
                         const Timestamp& now)
        : m_state(state), m_mails(mails), m_bank(bank), m_now(now) {}

    // ---- Amounts and coverage
    // The invoice's total; 0 without invoice.
    qint64 invoiceCents() const;
    // The linked receipts that count: not deleted and not other income.
    std::vector<BankTransaction> countedReceipts() const;
    qint64 linkedCents() const;
    double linkedAmountTotal() const { return double(linkedCents()) / 100.0; }
    // None when no receipt counts.
    std::optional<qint64> assignedCentsForPill() const;
    bool isFullyCovered() const;
    // What the receipts bring beyond the total, in euros; 0 when not more than half a cent.
    double overpaymentAmount() const { return double(overpaymentCents()) / 100.0; }
    qint64 overpaymentCents() const;
    bool isOverpaid() const { return overpaymentCents() > 0; }
    bool isUnderpaid() const;
    double amountDifference() const { return double(linkedCents() - invoiceCents()) / 100.0; }
    bool hasAmountMismatch() const { return isOverpaid() || isUnderpaid(); }
    // What stays open once the receipt is assigned, in euros; never below 0.
    double missingAfterAssign(const BankTransaction& receipt) const;
    bool isPartialPayment(const BankTransaction& receipt) const;

    // ---- Status
    InvoiceStatusPill statusInfo() const;
    QString titleSuffix() const;
    QString statusExplanation() const;
    bool isCancellationInvoice() const;
    bool isOverdue() const;
    std::optional<Timestamp> dueDate() const;
    std::optional<InvoiceEscalationStep> dueInfo() const;
    bool isDunningBlocked() const;
    bool bankUnhealthyForDunning() const;
    bool isBankDataStale() const;

    // ---- Lines
    qint64 subtotalCents() const;

    // ---- Receipt table
    // The linked receipts when read-only, else the available ones, searched and sorted.
    std::vector<BankTransaction> filteredBankTransactions(const QString& searchText, bool readOnly,
                                                          const BankTransactionSort& sort) const;
    static QString emptyBankTransactionText(const QString& searchText, bool readOnly);
    static QString purposeForBankTransaction(const BankTransaction& t);
    static QString counterpartyNameForBankTransaction(const BankTransaction& t);

    // ---- Timeline, oldest first; empty without invoice.
    std::vector<InvoiceTimelineEvent> timelineEvents() const;
    std::optional<Timestamp> paidEventDate() const;

    // ---- Practice settings (defaults without practice record)
    qint64 paymentReminderAfterDays() const;
    qint64 dunningAfterReminderDays() const;
    qint64 invoiceDunningAfterDays() const;

private:
    QString status() const;
    qint64 wholeDaysSince(const Timestamp& t) const;
    // The same local wall-clock time `days` calendar days later (a clock change in between keeps the time).
    static Timestamp calendarDaysLater(const Timestamp& t, qint64 days);

    const InvoiceDetailState& m_state;
    const InvoiceMailFacts& m_mails;
    const BankSyncFacts& m_bank;
    Timestamp m_now;
};

// Euros with exactly two decimals, a comma and " €": 1234.5 "1234,50 €", -3 "-3,00 €" (hyphen-minus).
QString formatEuro(double euros);

}  // namespace halvex
