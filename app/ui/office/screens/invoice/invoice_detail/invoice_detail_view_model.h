#pragma once

#include "data/billing/bank_sync_state.h"
#include "data/entities/db/sent_email.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_figures.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_state.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class BankApiDebugService;
class BankTransactionService;
class InvoiceCancellationService;
class InvoicePdfService;
class UniversalEntityService;

// One invoice with its patient, lines, bank receipts and e-mails, followed live: the reconciliation,
// status texts and timeline derived from them, and the actions on the invoice (receipts, manual
// payment, refund, resending, PDF, lawyer file, bank fetch, cancellation by storno). Each action guards
// itself with a busy flag that is set before its first wait and cleared on every way out.
class InvoiceDetailViewModel : public StateViewModel<InvoiceDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with the route's arguments by the screen that shows it.")
    Q_PROPERTY(TextController* searchController READ searchController CONSTANT)
    Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
    Q_PROPERTY(bool isSendingInvoice READ isSendingInvoice NOTIFY stateChanged)
    Q_PROPERTY(bool isSendingPartialNotice READ isSendingPartialNotice NOTIFY stateChanged)
    Q_PROPERTY(bool isPrinting READ isPrinting NOTIFY stateChanged)
    Q_PROPERTY(bool isFetchingBankData READ isFetchingBankData NOTIFY stateChanged)
    Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY stateChanged)
    Q_PROPERTY(bool canCancelInvoice READ canCancelInvoice NOTIFY stateChanged)
    Q_PROPERTY(bool isCancellationInvoice READ isCancellationInvoice NOTIFY stateChanged)
    Q_PROPERTY(bool isCancelled READ isCancelled NOTIFY stateChanged)
    Q_PROPERTY(QString cancellationBlockedReason READ cancellationBlockedReasonText NOTIFY stateChanged)
    Q_PROPERTY(QString cancellationExplanation READ cancellationExplanation NOTIFY stateChanged)
    Q_PROPERTY(QString cancelButtonLabel READ cancelButtonLabel NOTIFY stateChanged)
    Q_PROPERTY(QString titleSuffix READ titleSuffix NOTIFY stateChanged)
    Q_PROPERTY(QString statusExplanation READ statusExplanation NOTIFY stateChanged)
    Q_PROPERTY(QString subtotalLabel READ subtotalLabel NOTIFY stateChanged)
    Q_PROPERTY(bool isOverpaid READ isOverpaid NOTIFY stateChanged)
    Q_PROPERTY(bool isUnderpaid READ isUnderpaid NOTIFY stateChanged)
    Q_PROPERTY(bool isFullyCovered READ isFullyCovered NOTIFY stateChanged)
    Q_PROPERTY(bool isOverdue READ isOverdue NOTIFY stateChanged)
    Q_PROPERTY(bool isDunningBlocked READ isDunningBlocked NOTIFY stateChanged)
    Q_PROPERTY(bool isBankDataStale READ isBankDataStale NOTIFY stateChanged)
    Q_PROPERTY(bool hasSearchQuery READ hasSearchQuery NOTIFY stateChanged)
    Q_PROPERTY(QString emptyBankTransactionText READ emptyBankTransactionText NOTIFY stateChanged)
public:
    struct Dependencies {
        Stream<std::optional<Invoice>> invoice;
        Stream<std::vector<BankTransaction>> bankTransactions;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<InvoiceItem>> items;
        Stream<std::vector<SentEmail>> sentEmails;
        Stream<std::optional<Office>> office;
        // The patient's details by id; unset: not followed.
        std::function<Stream<std::optional<PatientWithDetails>>(qint64)> patient;
        // Another invoice by id (the cancellation's partner); unset: not followed.
        std::function<Stream<std::optional<Invoice>>(qint64)> invoiceById;
        BankTransactionService* bank = nullptr;
        // The refund receipt's insert.
        UniversalEntityService* entities = nullptr;
        // The server functions and the table bank_sync_state (when the two below are not given).
        BackendClient* backend = nullptr;
        // A server function by name with its body: its JSON answer; throws when it is not reached.
        std::function<QCoro::Task<Json>(QString, Json)> functions;
        // The practice's row of bank_sync_state; throws when it is not read.
        std::function<QCoro::Task<BankSyncStateRow>(qint64)> bankSyncState;
        InvoicePdfService* invoicePdf = nullptr;
        InvoiceCancellationService* cancellation = nullptr;
        // The lawyer file's PDF of the invoice.
        std::function<QCoro::Task<QByteArray>(Invoice)> lawyerExport;
        BankApiDebugService* bankApi = nullptr;
        // The cancellation's confirmation; showDialogAlert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    // The feeds and services of the registry for the invoice; a feed whose owner is missing stays silent.
    static Dependencies registryDependencies(qint64 invoiceId);

    InvoiceDetailViewModel(const InvoiceDetailRouteArgs& args, Dependencies deps, QObject* parent = nullptr);
    explicit InvoiceDetailViewModel(const InvoiceDetailRouteArgs& args, QObject* parent = nullptr);
    ~InvoiceDetailViewModel() override;

    void dispose() override;

    qint64 invoiceId() const { return m_invoiceId; }
    bool readOnly() const { return m_readOnly; }
    TextController* searchController() { return &m_search; }
    const InvoiceMailFacts& mailFacts() const { return m_mails; }
    const BankSyncFacts& bankSync() const { return m_bankSync; }
    std::optional<qint64> bankSyncOfficeId() const { return m_bankSyncOfficeId; }
    std::optional<qint64> observedPatientId() const { return m_observedPatientId; }
    // The figures over the current state, e-mail facts, bank synchronisation and time.
    InvoiceDetailFigures figures() const;

    // "12,34 €" of cents, without thousands separator.
    Q_INVOKABLE QString formatMoney(qint64 cents) const;
    Q_INVOKABLE QString formatEuro(double euros) const { return halvex::formatEuro(euros); }
    // The live prescription with that id; the pointer holds until the next prescription delivery.
    const PrescriptionWithDetails* detailsForPrescriptionId(std::optional<qint64> id) const;

    // ---- Figures the screen reads
    QString titleSuffix() const { return figures().titleSuffix(); }
    QString statusExplanation() const { return figures().statusExplanation(); }
    QString subtotalLabel() const { return formatMoney(figures().subtotalCents()); }
    bool isOverpaid() const { return figures().isOverpaid(); }
    bool isUnderpaid() const { return figures().isUnderpaid(); }
    bool isFullyCovered() const { return figures().isFullyCovered(); }
    bool isOverdue() const { return figures().isOverdue(); }
    bool isDunningBlocked() const { return figures().isDunningBlocked(); }
    bool isBankDataStale() const { return figures().isBankDataStale(); }
    QString patientNameForInvoice(const Invoice& invoice) const;
    QString appointmentsTextForInvoice(const Invoice& invoice) const;
    std::optional<Timestamp> latestDateForInvoice(const Invoice& invoice) const;
    // {color, date, label} of each event, oldest first.
    Q_INVOKABLE QVariantList timelineEventList() const;

    // ---- Receipt table
    bool hasSearchQuery() const { return !m_search.text().trimmed().isEmpty(); }
    QString emptyBankTransactionText() const {
        return InvoiceDetailFigures::emptyBankTransactionText(m_search.text(), m_readOnly);
    }
    std::vector<BankTransaction> filteredBankTransactions() const;
    const BankTransactionSort& bankTransactionSort() const { return m_sort; }
    // Columns "date", "amount", "name".
    Q_INVOKABLE void sortBankTransactions(const QString& column, bool ascending);

    // ---- Actions; each reports its outcome as a toast and never throws
    bool isSendingInvoice() const { return m_isSendingInvoice; }
    bool isSendingPartialNotice() const { return m_isSendingPartialNotice; }
    bool isPrinting() const { return m_isPrinting; }
    bool isFetchingBankData() const { return m_isFetchingBankData; }

    QCoro::Task<bool> assignBankTransaction(BankTransaction receipt);
    QCoro::Task<void> unassignBankTransaction(BankTransaction receipt);
    // The partial-payment notice naming `missingEuros` as still open.
    QCoro::Task<void> notifyPartialPayment(double missingEuros);
    // "Zuweisen + Patient benachrichtigen": the assignment and, once it is made, the notice with the amount
    // still missing, as one confirmed job; under both busy flags.
    QCoro::Task<void> assignAndNotifyPartialPayment(BankTransaction receipt, double missingEuros);
    QCoro::Task<bool> markAsPaidManually(QString reason);
    // Records the refund of the over-payment as an outgoing receipt linked to the invoice.
    QCoro::Task<void> confirmRefund();
    QCoro::Task<void> sendInvoiceManually();
    // The stored invoice PDF in a save dialog; a cancelled dialog shows nothing.
    QCoro::Task<void> downloadPdf();
    QCoro::Task<void> printPdf();
    QCoro::Task<void> exportLawyerPdf();
    // Fetches the bank's transactions now and reads the bank synchronisation again.
    QCoro::Task<void> fetchBankDataManually();

    // ---- Cancellation by storno
    bool isCancelling() const { return m_isCancelling; }
    std::optional<QString> cancellationBlockedReason() const;
    QString cancellationBlockedReasonText() const { return cancellationBlockedReason().value_or(QString()); }
    bool canCancelInvoice() const { return !cancellationBlockedReason(); }
    bool isCancellationInvoice() const { return figures().isCancellationInvoice(); }
    bool isCancelled() const;
    // The invoice's prescription is a real one (not the holder of appointments without prescription).
    bool prescriptionEditableAfterCancel() const;
    QString cancellationExplanation() const;
    QString cancelButtonLabel() const;
    // The confirmation's arguments (without the action).
    DialogAlertArgs cancellationConfirmation() const;
    // Asks for confirmation, then cancels; does not wait for the answer.
    Q_INVOKABLE void confirmCancellation();
    // True when a storno invoice was created.
    QCoro::Task<bool> cancelInvoice();

private:
    // ---- Feeds
    void listenForInvoice();
    void listenForBankTransactions();
    void listenForPrescriptions();
    void listenForItems();
    void listenForSentEmails();
    void listenForOffice();
    void maybeListenForPatient(qint64 patientId);
    // Follows the storno invoice of a cancelled invoice, or the invoice a storno invoice cancels.
    void maybeListenForCancellationPartner(const Invoice& invoice);
    void updateBankTransactionBuckets();
    QCoro::Task<void> loadBankSyncState(std::optional<qint64> officeId);

    // ---- Busy flags
    void setSaving(bool on);
    void setDownloadingPdf(bool on);
    void setExportingLawyerPdf(bool on);
    void setFlag(bool& flag, bool on);

    Dependencies m_deps;
    qint64 m_invoiceId = 0;
    bool m_readOnly = false;
    TextController m_search;
    std::vector<BankTransaction> m_allBankTransactions;
    std::optional<qint64> m_observedPatientId;
    std::optional<qint64> m_observedPartnerId;
    InvoiceMailFacts m_mails;
    std::optional<qint64> m_bankSyncOfficeId;
    BankSyncFacts m_bankSync;
    BankTransactionSort m_sort;
    bool m_isSendingInvoice = false;
    bool m_isSendingPartialNotice = false;
    bool m_isPrinting = false;
    bool m_isFetchingBankData = false;
    bool m_isCancelling = false;
};

}  // namespace halvex
