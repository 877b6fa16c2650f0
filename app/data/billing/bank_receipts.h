#pragma once

#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// How one bank receipt is shown: chargeback detection, status label, colour, tooltip and the texts of
// its fields.
class BankTransactionDisplay {
public:
    explicit BankTransactionDisplay(BankTransaction transaction) : m_t(std::move(transaction)) {}

    // Money leaving the account that is linked to an invoice or whose texts name a chargeback.
    bool isChargeback() const;
    // A chargeback neither assigned nor marked as other income.
    bool isUnsettledChargeback() const;
    // No stored number, or one that the booking text and purpose do not contain.
    bool isManuallyAssigned() const;

    QString statusLabel() const;
    QString statusExplanation() const;
    quint32 statusColor() const;  // 0xAARRGGBB
    // `invoiceNumber`: the shown number of the assigned invoice, "-" without one; `expectedAmount`: its
    // total as display text.
    QString statusTooltip(const QString& invoiceNumber, const std::optional<QString>& expectedAmount,
                          bool overpaid) const;

    QString formattedAmount() const;  // "-50,00 €"
    QString formattedCounterpartyIban() const;
    QString formattedSubject() const;
    QString formattedCounterpartyName() const;

private:
    QString status() const { return m_t.matchingStatus.trimmed(); }
    BankTransaction m_t;
};

// Whether payer and invoice recipient share a name part of three letters or more; true when either has none.
bool counterpartyMatchesRecipient(const std::optional<QString>& counterparty, const std::optional<QString>& recipient);
// Cents that the assigned receipts (not deleted, not other income) bring to each invoice.
std::map<qint64, qint64> assignedCentsByInvoiceId(const std::vector<BankTransaction>& transactions);
// Receipts that need attention: unassigned incoming payments, unsettled chargebacks and over-payments.
int countRedBankTransactions(const std::vector<BankTransaction>& transactions, const std::vector<Invoice>& invoices);
// The practice's bank account is connected.
bool officeBankAccountConnected(const Office* office);

}  // namespace halvex
