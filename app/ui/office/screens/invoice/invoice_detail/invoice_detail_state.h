#pragma once

#include "core/timestamp.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "ui/office/screens/invoice/invoice_state.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace halvex {

// The invoice detail screen's state. The practice record has no value equality: it compares as the
// same delivery.
struct InvoiceDetailState {
    Q_GADGET
    Q_PROPERTY(bool hasInvoice READ hasInvoice)
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool isExportingLawyerPdf MEMBER isExportingLawyerPdf)
    Q_PROPERTY(bool isDownloadingPdf MEMBER isDownloadingPdf)
    Q_PROPERTY(bool showAssignTransaction MEMBER showAssignTransaction)
    Q_PROPERTY(bool isSendingReminder MEMBER isSendingReminder)
    Q_PROPERTY(bool isSendingDunning MEMBER isSendingDunning)
    Q_PROPERTY(int lineCount READ lineCount)
    Q_PROPERTY(int availableBankTransactionCount READ availableBankTransactionCount)
    Q_PROPERTY(int linkedBankTransactionCount READ linkedBankTransactionCount)
public:
    // The invoice as last delivered by its row; none when the row does not exist.
    std::optional<Invoice> invoice;
    std::shared_ptr<const Office> office;
    std::optional<PatientWithDetails> patientWithDetails;
    // Free for assignment, newest booking first.
    SharedValueList<BankTransaction> availableBankTransactions;
    // Assigned to this invoice, newest booking first.
    SharedValueList<BankTransaction> linkedBankTransactions;
    // The practice's live prescriptions, for look-ups by id.
    SharedValueList<PrescriptionWithDetails> prescriptions;
    // The invoice's live lines, oldest first.
    SharedValueList<InvoiceItem> items;
    // The storno invoice that cancelled this one, or the invoice this storno invoice cancels.
    std::optional<Invoice> cancellationPartner;
    // Assigning or unassigning a receipt, a manual payment or a refund runs (one at a time).
    bool isSaving = false;
    bool isExportingLawyerPdf = false;
    bool isDownloadingPdf = false;
    // Never set.
    bool showAssignTransaction = false;
    bool isSendingReminder = false;
    bool isSendingDunning = false;

    bool hasInvoice() const { return invoice.has_value(); }
    int lineCount() const { return int(items.size()); }
    int availableBankTransactionCount() const { return int(availableBankTransactions.size()); }
    int linkedBankTransactionCount() const { return int(linkedBankTransactions.size()); }

    friend bool operator==(const InvoiceDetailState&, const InvoiceDetailState&) = default;
};

// The screen's answer when a receipt does not cover the invoice.
enum class PartialAssignChoice { assignOnly, assignAndNotify, cancel };

// The newest sent e-mail of one kind for the invoice: its time (sent, else created) and recipient.
struct SentMailFact {
    Timestamp at;
    QString recipient;
    friend bool operator==(const SentMailFact&, const SentMailFact&) = default;
};

// What the practice's e-mails say about the invoice.
struct InvoiceMailFacts {
    std::optional<SentMailFact> invoice;
    std::optional<SentMailFact> reminder;
    std::optional<SentMailFact> dunning;
    std::optional<SentMailFact> wrongAmountNotice;
    bool reminderSent() const { return reminder.has_value(); }
    friend bool operator==(const InvoiceMailFacts&, const InvoiceMailFacts&) = default;
};

// The practice's bank synchronisation as last read.
struct BankSyncFacts {
    // Requested at least once, successfully or not.
    bool loaded = false;
    std::optional<Timestamp> lastFetchedAt;  // local time
    bool hasError = false;
    friend bool operator==(const BankSyncFacts&, const BankSyncFacts&) = default;
};

// One dated event of the invoice's history; colour 0xAARRGGBB.
struct InvoiceTimelineEvent {
    quint32 color = 0;
    Timestamp date;
    QString label;
    friend bool operator==(const InvoiceTimelineEvent&, const InvoiceTimelineEvent&) = default;
};

}  // namespace halvex
