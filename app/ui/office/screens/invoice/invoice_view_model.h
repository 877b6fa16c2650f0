#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/billing/invoice_rules.h"
#include "data/billing/invoice_seen_state_service.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/gkv_billing_run.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/office_permissions.h"
#include "data/services/office/office_settings_writer.h"
#include "ui/office/screens/invoice/invoice_state.h"
#include "ui/shared/views/main_nav_badge.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The tooltip of a tab's badge: what its number counts ("2 neue Einträge seit dem letzten Öffnen des
// Tabs", "1 überfällige Rechnung" …).
QString invoiceTabBadgeHint(InvoiceTabKind kind, const MainNavBadge& badge);

class AppRouter;
class BackendClient;
class GkvBillingService;
class UniversalEntityService;
namespace db {
class InvoiceItemDao;
}

// The invoice area: which prescriptions are ready for billing and why, which invoices wait for
// payment and their next step, which are closed, and the bank receipts; the search, chips and sorts
// of these lists; the tabs' badges and what the user has seen; manual payments, closing a
// prescription without invoice, the DATEV export, the counter and reminder settings, and the number
// of statutory prescriptions ready for the billing run. Every list is rebuilt from the latest copy of
// each feed, so the lists converge whatever order the feeds deliver in.
class InvoiceViewModel : public StateViewModel<InvoiceState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* searchController READ searchController CONSTANT)
    Q_PROPERTY(bool canEditSettings READ canEditSettings NOTIFY stateChanged)
    Q_PROPERTY(bool canWorkInvoices READ canWorkInvoices NOTIFY stateChanged)
    Q_PROPERTY(bool gkvEnabled READ gkvEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool ikMissing READ ikMissing NOTIFY stateChanged)
    Q_PROPERTY(int gkvReadyCount READ gkvReadyCount NOTIFY stateChanged)
    // The practice record of the last delivery, for the settings views (an OfficeRecordRef).
    Q_PROPERTY(QVariant officeRecord READ officeRecord NOTIFY stateChanged)
    Q_PROPERTY(int shownBankTransactionCount READ shownBankTransactionCount NOTIFY stateChanged)
    Q_PROPERTY(bool hasHiddenChargebacks READ hasHiddenChargebacks NOTIFY stateChanged)
    Q_PROPERTY(int chargebackCount READ chargebackCount NOTIFY stateChanged)
    // The local date-time of the last bank fetch, or null.
    Q_PROPERTY(QVariant bankLastFetched READ bankLastFetched NOTIFY stateChanged)
    Q_PROPERTY(int redBankTransactionCount READ redBankTransactionCount NOTIFY stateChanged)
    Q_PROPERTY(int redOpenInvoiceCount READ redOpenInvoiceCount NOTIFY stateChanged)
    // What the screen hands over while it is shown: itself (the context of toasts, dialogs and
    // navigation), the visible tabs by their member names, and the main navigation's router.
    Q_PROPERTY(QObject* context READ context WRITE attachContext)
    Q_PROPERTY(QStringList tabKindNames READ tabKindNames WRITE setTabKindNames NOTIFY tabKindsChanged)
    Q_PROPERTY(QObject* mainTabsRouter READ mainTabsRouter WRITE attachMainTabsRouter NOTIFY mainTabsRouterChanged)
    Q_PROPERTY(int hiddenExportedCount READ hiddenExportedCount NOTIFY stateChanged)
public:
    static constexpr int kRefreshDelayMs = 400;
    using AutoReminderSettings = OfficeSettingsWriter::AutoReminderSettings;

    struct Dependencies {
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<AppointmentWithDetails>> appointments;
        Stream<std::vector<Invoice>> invoices;
        Stream<std::vector<Patient>> patients;  // deleted ones included
        Stream<std::vector<BankTransaction>> bankTransactions;
        Stream<std::vector<SentEmail>> sentEmails;
        Stream<std::optional<Office>> office;
        Stream<InvoiceSeenStateSnapshot> seenState;
        Stream<OfficePermissions> permissions;
        // The billing runs in the cache (this workstation's and, by realtime, the others'); they only make
        // the GKV counter recompute.
        Stream<std::vector<GkvBillingRun>> gkvBillingRuns;
        GkvBillingService* gkvBilling = nullptr;
        // Closing a prescription's billing.
        UniversalEntityService* entities = nullptr;
        // "mark_invoices_paid" and the table bank_sync_state.
        BackendClient* backend = nullptr;
        // The seen marks of the lists.
        InvoiceSeenStateService* seen = nullptr;
        // The dunning-fee lines of the DATEV export.
        db::InvoiceItemDao* invoiceItems = nullptr;
        std::shared_ptr<OfficeSettingsWriter> settings;
        // The confirmation dialog; showDialogAlert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
        // The GKV counter's coalescing delay; the system timers when not given.
        TimerSource* timers = nullptr;
        // The manual payment's reason; showManualPaymentReasonDialog when not given.
        std::function<QCoro::Task<std::optional<QString>>()> paymentReason;
    };
    // The feeds and services of the service registry; a feed whose owner is not registered stays silent.
    static Dependencies registryDependencies();

    explicit InvoiceViewModel(QObject* parent = nullptr);
    explicit InvoiceViewModel(Dependencies deps, QObject* parent = nullptr);
    ~InvoiceViewModel() override;

    void dispose() override;

    TextController* searchController() { return &m_search; }
    // The visible tabs in display order; the screen replaces them on every build.
    const std::vector<InvoiceTabKind>& tabKinds() const { return m_tabKinds; }
    void setTabKinds(std::vector<InvoiceTabKind> kinds) { m_tabKinds = std::move(kinds); }
    // QML: the kinds by their member names ("abrechenbar" …); unknown names are left out.
    Q_INVOKABLE void setTabKindNames(const QStringList& names);
    QStringList tabKindNames() const;
    QObject* mainTabsRouter() const;

    // The active person may edit the practice settings (the settings tab and its saves).
    bool canEditSettings() const { return m_canEditSettings; }
    // The active person may work the invoice lists (manual payment, closing without invoice).
    bool canWorkInvoices() const { return m_canWorkInvoices; }
    // The practice bills statutory insurance: true until a practice record with the setting arrives.
    bool gkvEnabled() const;
    // A practice record is present and its IK is blank.
    bool ikMissing() const;
    int gkvReadyCount() const { return m_gkvReadyCount; }

    // ---- Buckets and lookups

    BillableReason billableReasonFor(const PrescriptionWithDetails& p) const;
    BillableReasonPill billableReasonPill(const PrescriptionWithDetails& p) const;
    // The first live prescription with that id; the pointer holds until the next prescription delivery.
    const PrescriptionWithDetails* detailsForPrescriptionId(std::optional<qint64> id) const;
    // The patient of the prescription, deleted patients included.
    const Patient* patientForPrescription(const PrescriptionWithDetails& p) const;
    // The patient of the invoice, deleted patients included.
    const Patient* patientForInvoice(const Invoice& invoice) const;
    // When the open-appointments reminder of the prescription was last sent.
    std::optional<Timestamp> reminderSentDate(const PrescriptionWithDetails& p) const;

    // ---- Escalation of open invoices

    // The creation plus the practice's reminder days, on the local calendar.
    Timestamp invoiceDueDate(const Invoice& invoice) const;
    std::optional<Timestamp> paymentReminderSentDate(const Invoice& invoice) const;
    std::optional<Timestamp> dunningSentDate(const Invoice& invoice) const;
    // "Fällig am", "Mahnung fällig am" or "Zahlungsfrist bis" with its date; none for a paid invoice and
    // one that bank receipts paid beyond its total.
    std::optional<InvoiceEscalationStep> nextEscalationInfo(const Invoice& invoice) const;
    std::optional<InvoiceStatusPill> invoiceStatusPill(const Invoice& invoice) const;

    // ---- Search, chips and sorting

    std::vector<PrescriptionWithDetails> filterPrescriptions(const std::vector<PrescriptionWithDetails>& list) const;
    // The status chips apply to the waiting list only (the closed list passes false).
    std::vector<Invoice> filterInvoices(const std::vector<Invoice>& list, bool applyStatusFilter = true) const;

    QString patientNameForInvoice(const Invoice& invoice) const;
    QString appointmentsTextForInvoice(const Invoice& invoice) const;
    std::optional<Timestamp> latestDateForInvoice(const Invoice& invoice) const;
    // The label of the status pill, "" without pill.
    QString invoiceStatusKeyFor(const Invoice& invoice) const;

    Q_INVOKABLE void toggleAbrechenbarSectionFilter();
    Q_INVOKABLE void toggleWaitingPaymentSectionFilter();
    Q_INVOKABLE bool togglePaidSectionFilter();
    Q_INVOKABLE bool toggleShowExportedInvoices(bool show);
    // A reason by its BillableReason member name.
    Q_INVOKABLE void toggleBillableReasonFilter(const QString& reason, bool selected);
    // A status by its pill label.
    Q_INVOKABLE void toggleInvoiceStatusFilter(const QString& label, bool selected);
    // The chips of a list's filter row ("billable", "open" or "closed"), in their order:
    // {key, label, color, selected}; the key is what the list's toggle takes.
    Q_INVOKABLE QVariantList sectionFilterChips(const QString& list) const;
    // Keys: "date", "patient", "appointments", "reason", "reminder".
    Q_INVOKABLE void sortCompletedPrescriptions(const QString& key, bool ascending);
    // Keys: "number", "patient", "latestDate", "total", "createdAt", "status", "paymentReminder",
    // "dunningSent", "dueDate".
    Q_INVOKABLE void sortOpenInvoices(const QString& key, bool ascending);
    Q_INVOKABLE void sortPaidInvoices(const QString& key, bool ascending);

    // ---- Actions; each reports its outcome as a toast and never throws

    // Asks the backend to mark the invoice paid with the reason (trimmed); true when it did.
    QCoro::Task<bool> markInvoicePaidManually(Invoice invoice, QString reason);
    // The question "Ohne Rechnung abschließen", then closeWithoutInvoice on confirmation.
    QCoro::Task<void> confirmCloseWithoutInvoice(PrescriptionWithDetails p);
    // Sets the prescription's billingClosedAt to now.
    QCoro::Task<void> closeWithoutInvoice(PrescriptionWithDetails p);
    // Each save answers whether it stored.
    QCoro::Task<bool> saveInvoiceNumberNext(qint64 number);
    QCoro::Task<bool> saveAutoReminderSettings(AutoReminderSettings settings);
    // QML: the two saves, answering true when stored. The values by the names of AutoReminderSettings.
    Q_INVOKABLE QmlAnswer* saveInvoiceNumberNextFromView(qint64 number);
    Q_INVOKABLE QmlAnswer* saveAutoReminderSettingsFromView(const QVariantMap& values);
    // Exports the closed invoices not exported before as DATEV booking batches, one save dialog per
    // calendar year, and marks each invoice of a saved file; one run at a time.
    QCoro::Task<void> exportDatev();
    Q_INVOKABLE void startDatevExport() { (void)exportDatev(); }
    // One recomputation of the GKV counter 400 ms later; requests meanwhile are absorbed by it.
    Q_INVOKABLE void refreshGkvBillable();

    // ---- Bank receipts

    // The rows to show of `list`: by the selected statuses (a negative amount only through "reversal")
    // and the search over seven texts.
    std::vector<BankTransaction> filterBankTransactions(const std::vector<BankTransaction>& list) const;
    Q_INVOKABLE void toggleBankTransactionStatusFilter();
    Q_INVOKABLE void toggleBankTransactionStatus(const QString& status, bool selected);
    // Columns: "name", "amount", "date", "status"; later deliveries are sorted the same way.
    Q_INVOKABLE void sortBankTransactions(const QString& column, bool ascending);
    std::vector<BankTransaction> sortedBankTransactions(std::vector<BankTransaction> list, const QString& column,
                                                        bool ascending) const;
    // The invoice of matchedInvoiceId, else of invoiceId; the pointer holds until the next invoice delivery.
    const Invoice* invoiceForBankTransaction(const BankTransaction& t) const;
    // The invoice's number, "-" without one.
    QString invoiceNumberForBankTransaction(const BankTransaction& t) const;
    // The stored public number unless blank, else invoiceNumberForBankTransaction.
    QString matchedInvoiceNumberForBankTransaction(const BankTransaction& t) const;
    // "Überzahlt" or "Teilzahlung" for an assigned partial payment, else the receipt's own label.
    QString bankTransactionStatusLabel(const BankTransaction& t) const;
    quint32 bankTransactionStatusColor(const BankTransaction& t) const;  // 0xAARRGGBB
    QString statusTooltipForBankTransaction(const BankTransaction& t) const;
    // Trimmed; empty becomes "unmatched". No case folding.
    static QString normalizeBankTransactionStatus(const QString& status);
    // The unsettled chargebacks of the kept rows, in list order.
    std::vector<BankTransaction> chargebackTransactions() const;
    int chargebackCount() const { return int(chargebackTransactions().size()); }
    // Unsettled chargebacks exist while "reversal" is not selected.
    bool hasHiddenChargebacks() const;
    // Selects "reversal" and opens the status filter row.
    Q_INVOKABLE void revealChargebacks();
    // The kept rows that need attention.
    int redBankTransactionCount() const { return m_redBankTransactionCount; }

    // QML: the shown rows of the tab (filterBankTransactions of the kept rows) by position.
    int shownBankTransactionCount() const { return int(shownBankIndexes().size()); }
    // {id, name, purpose, amount, date, iban (masked), statusLabel, statusColor, statusTooltip}.
    Q_INVOKABLE QVariantMap bankTransactionRowAt(int index) const;
    // The bank-receipt detail of the shown row; nothing for a receipt without id.
    Q_INVOKABLE void openBankTransactionAt(int index, QObject* context) const;
    QVariant bankLastFetched() const;

    // ---- Badges, seen state and tabs

    // None for the settings tab and for a tab without news or open work.
    std::optional<MainNavBadge> badgeForTab(InvoiceTabKind kind) const;
    // QML: {tone, count} or null, the kind by its member name.
    Q_INVOKABLE QVariant badgeForTabName(const QString& kind) const;
    // The waiting invoices whose pill is red ("Überzahlt", "Überfällig").
    int redOpenInvoiceCount() const;
    bool isCompletedPrescriptionNew(const PrescriptionWithDetails& p) const;
    bool isStalePrescriptionNew(const PrescriptionWithDetails& p) const;
    // The stale test for stale reasons and the patient's request, else the completed test.
    bool isBillablePrescriptionNew(const PrescriptionWithDetails& p) const;
    bool isOpenInvoiceNew(const Invoice& invoice) const;
    bool isPaidInvoiceNew(const Invoice& invoice) const;
    // A tab header was tapped: the tab being left is marked seen, then the position is stored.
    Q_INVOKABLE void setSelectedTabIndex(int index);
    Q_INVOKABLE void markCurrentTabSeen();
    // The main navigation's router (or none): leaving the invoice area marks every visible tab seen.
    Q_INVOKABLE void attachMainTabsRouter(QObject* router);
    // The kind at the visible position; the billable tab outside the visible tabs.
    InvoiceTabKind kindForIndex(int index) const;

    // ---- The screen's lists: what each list tab shows, by position

    // The billable list (filterPrescriptions), the waiting list (filterInvoices) and the closed list
    // (filterInvoices without the status chips and, unless showExportedInvoices is on, without the
    // exported invoices), each in the state's order. Computed once per change of what they depend on.
    std::size_t shownCount(InvoiceScreenList list) const;
    // Changes whenever the list's shown entries change (not when only their texts do).
    quint64 shownRowsVersion(InvoiceScreenList list) const;
    // The row's texts for the table: see invoice_screen_rows.cpp. Empty outside the list.
    QVariantMap shownRow(InvoiceScreenList list, int index) const;
    // While the exported invoices are hidden: how many of them the closed list's search finds; else 0.
    int hiddenExportedCount() const;
    // The pill of a closed invoice: "Storniert", "Stornorechnung", "Überfällig" for one still issued,
    // "Abgeschlossen" before and "Exportiert" after its DATEV export.
    static InvoiceStatusPill closedInvoiceStatusPill(const Invoice& invoice);
    // The billable list's "Letzter Termin": the latest start of the appointments not cancelled, else
    // the prescription's date, else its creation.
    static Timestamp billableListDate(const PrescriptionWithDetails& p);

    // The editor for the billable prescription; nothing for one not listed.
    Q_INVOKABLE void openBillablePrescription(qint64 prescriptionId);
    // The detail of a waiting (editable) or closed (read-only) invoice; nothing for one not listed.
    Q_INVOKABLE void openInvoice(qint64 invoiceId, bool readOnly);
    // The patient picker for a manual invoice.
    Q_INVOKABLE void openManualInvoice();
    Q_INVOKABLE void confirmCloseWithoutInvoiceById(qint64 prescriptionId);
    // Asks the payment reason, then marks the waiting invoice paid with it; nothing when no reason comes.
    QCoro::Task<void> markPaidAskingReason(qint64 invoiceId);
    Q_INVOKABLE void startMarkPaid(qint64 invoiceId) { (void)markPaidAskingReason(invoiceId); }

    // ---- The view model's copies of its feeds

    const std::vector<PrescriptionWithDetails>& allPrescriptions() const { return m_allPrescriptions; }
    const std::vector<Invoice>& allInvoices() const { return m_allInvoices; }
    const InvoiceSeenStateSnapshot& seenSnapshot() const { return m_seenSnapshot; }
    const QSet<qint64>& completedPrescriptionIds() const { return m_completedPrescriptionIds; }
    const QSet<qint64>& stalePrescriptionIds() const { return m_stalePrescriptionIds; }
    const QSet<qint64>& patientRequestPrescriptionIds() const { return m_patientRequestPrescriptionIds; }
    const QSet<qint64>& billedPrescriptionIds() const { return m_billedPrescriptionIds; }
    // Cents that bank receipts assigned to the invoice; none when none did.
    std::optional<qint64> assignedCentsForInvoice(std::optional<qint64> invoiceId) const;
    std::optional<Timestamp> bankLastFetchedAt() const { return m_bankLastFetchedAt; }
    bool bankSyncHasError() const { return m_bankSyncHasError; }
    QVariant officeRecord() const;

Q_SIGNALS:
    void tabKindsChanged();
    void mainTabsRouterChanged();

private:
    // What a row of the invoice lists shows and sorts by, computed once per change with one "now".
    struct InvoiceRow {
        Invoice invoice;
        Timestamp dueDate;
        std::optional<Timestamp> paymentReminderSentAt;
        std::optional<Timestamp> dunningSentAt;
        std::optional<InvoiceEscalationStep> nextStep;
        std::optional<InvoiceStatusPill> pill;
        QString number;
        QString patientName;
        QString appointmentsText;
        std::optional<Timestamp> latestDate;
        // The searched texts, lower-cased; filled at the first search after the change.
        mutable std::optional<QStringList> searchTexts;
    };


    // Feeds
    void onPrescriptions(const std::vector<PrescriptionWithDetails>& list);
    void onInvoices(const std::vector<Invoice>& list);
    void onPatients(const std::vector<Patient>& list);
    void onBankTransactions(const std::vector<BankTransaction>& list);
    void onSentEmails(const std::vector<SentEmail>& list);
    void onOffice(const std::optional<Office>& office);
    void onPermissions(const OfficePermissions& permissions);

    // Buckets
    void updatePrescriptionBuckets();
    void recomputeInvoiceBuckets();

    // Rows of the invoice lists
    void invalidateInvoiceRows();
    void rebuildInvoiceRows(const Timestamp& now) const;
    InvoiceRow computeInvoiceRow(const Invoice& invoice, const Timestamp& now) const;
    // The cached row of a listed invoice (the cache rebuilt first when a feed changed since); none for
    // an invoice that is not listed as it is.
    const InvoiceRow* listedRow(const Invoice& invoice) const;
    // f of the invoice's row: the cached one, else one computed now.
    template <typename F>
    auto withRow(const Invoice& invoice, F f) const;
    const QStringList& searchTextsOf(const InvoiceRow& row) const;
    // The search and the status chips (when given) over a row.
    bool invoiceRowMatches(const InvoiceRow& row, const std::set<QString>* statuses, const QString& query) const;
    bool prescriptionMatches(const PrescriptionWithDetails& p, const QString& query) const;
    // The billable row's patient name: the prescription's, else the patient's, else "-".
    QString billablePatientName(const PrescriptionWithDetails& p) const;
    QVariantMap billableRowMap(const PrescriptionWithDetails& p) const;
    QVariantMap invoiceRowMap(const InvoiceRow& row, InvoiceScreenList list) const;
    // The prescription's first and last name, each trimmed, the empty ones left out, joined by a blank.
    static QString prescriptionName(const Prescription& p);

    // Escalation
    qint64 paymentReminderAfterDays() const;
    qint64 dunningAfterReminderDays() const;
    qint64 invoiceDunningAfterDays() const;
    bool autoSendDunning() const;
    std::optional<InvoiceEscalationStep> nextStepOf(const Invoice& invoice, const std::optional<Timestamp>& reminder,
                                                    const std::optional<Timestamp>& dunning) const;
    bool isDunningBlocked(const Invoice& invoice, const Timestamp& now) const;
    bool bankUnhealthyForDunning(const Timestamp& now) const;

    // Search and sorting
    QString searchQuery() const;
    std::vector<PrescriptionWithDetails> sortedPrescriptions(std::vector<PrescriptionWithDetails> list,
                                                             const QString& key, bool ascending) const;
    std::vector<Invoice> sortedInvoices(std::vector<Invoice> list, const QString& key, bool ascending) const;
    void setInvoiceStatusFilter(std::set<QString> selected);

    // Bank receipts
    bool isGroupOverpaid(const BankTransaction& t, const Invoice& invoice) const;
    const Invoice* invoiceByNumber(const QString& number) const;
    // The lower-cased texts the search looks in.
    QStringList bankSearchTexts(const BankTransaction& t) const;
    // The indexes of the shown rows in the state's bankTransactions, computed once per change of what
    // they depend on.
    const std::vector<std::size_t>& shownBankIndexes() const;
    void recountRedBankTransactions();

    // Badges and seen state
    void markTabDocumentsAsSeen(int index);
    bool isMainInvoiceTabActive() const;
    void handleMainTabsChanged();
    QSet<qint64> currentOpenInvoiceIds() const;
    QSet<qint64> currentPaidInvoiceIds() const;

    // DATEV export
    void setExportingDatev(bool exporting);

    // Actions and background work
    bool refusedWithoutRight(bool held);
    void scheduleGkvRefresh();
    QCoro::Task<void> recomputeGkvCounter();
    QCoro::Task<void> loadBankSyncState(std::optional<qint64> officeId);
    TimerSource& timers() const;

    Dependencies m_deps;
    TextController m_search;
    std::vector<InvoiceTabKind> m_tabKinds = allInvoiceTabKinds();

    std::vector<PrescriptionWithDetails> m_allPrescriptions;
    QHash<qint64, qsizetype> m_prescriptionIndexById;  // the first entry with each id
    std::vector<Invoice> m_allInvoices;
    QHash<qint64, qsizetype> m_invoiceIndexById;  // the first entry with each id
    mutable std::optional<QHash<QString, qsizetype>> m_invoiceIndexByNumber;  // built when first asked
    QHash<qint64, Patient> m_patientsById;
    QHash<qint64, Timestamp> m_openAppointmentsReminderSentAt;  // by prescription id
    QHash<qint64, Timestamp> m_paymentReminderSentAt;           // by invoice id
    QHash<qint64, Timestamp> m_dunningSentAt;                   // by invoice id
    QHash<qint64, qint64> m_assignedTransferCentsByInvoiceId;
    InvoiceSeenStateSnapshot m_seenSnapshot;
    bool m_canEditSettings = false;
    bool m_canWorkInvoices = false;

    std::optional<qint64> m_bankSyncOfficeId;
    std::optional<Timestamp> m_bankLastFetchedAt;
    bool m_bankSyncHasError = false;
    int m_redBankTransactionCount = 0;
    // The search texts of the state's bankTransactions, by position; filled at the first search.
    mutable std::optional<std::vector<QStringList>> m_bankSearchTexts;
    // The shown rows with what they were computed from: the rows, the selected statuses and the query.
    struct ShownBankRows {
        SharedValueList<BankTransaction> rows;
        std::set<QString> statuses;
        QString query;
        std::vector<std::size_t> indexes;
    };
    mutable std::optional<ShownBankRows> m_shownBankIndexes;
    // The red pills of the waiting list, computed once per list and rows.
    struct RedOpenInvoices {
        SharedValueList<Invoice> list;
        int count = 0;
    };
    mutable std::optional<RedOpenInvoices> m_redOpenInvoiceCount;
    // The closed tab's unseen count for the closed list and the seen state it was counted against.
    struct UnseenPaidInvoices {
        SharedValueList<Invoice> list;
        quint64 seenVersion = 0;
        int count = 0;
    };
    mutable std::optional<UnseenPaidInvoices> m_unseenPaidCount;
    // Counts the seen state's snapshots.
    quint64 m_seenVersion = 0;

    QPointer<AppRouter> m_mainTabsRouter;
    std::optional<QString> m_mainRouteName;
    bool m_mainInvoiceTabWasActive = false;

    QSet<qint64> m_stalePrescriptionIds;
    QSet<qint64> m_patientRequestPrescriptionIds;
    QSet<qint64> m_completedPrescriptionIds;
    QSet<qint64> m_billedPrescriptionIds;

    mutable QHash<qint64, InvoiceRow> m_invoiceRows;
    mutable bool m_invoiceRowsValid = false;
    // Counts the changes of what the rows show without a new list (patients, reminder mails, practice).
    quint64 m_rowGeneration = 0;

    // The shown rows of a screen list with what they were computed from.
    struct ShownRows {
        // The state's list it was computed from (compared as the same list).
        SharedValueList<PrescriptionWithDetails> prescriptions;
        SharedValueList<Invoice> invoices;
        quint64 generation = 0;
        QString query;
        std::set<QString> chips;
        bool showExported = false;
        // The entries the search and the chips find, the exported ones included; those shown.
        std::vector<std::size_t> matched;
        std::vector<std::size_t> indexes;
        int hiddenExported = 0;
        quint64 version = 0;
    };
    mutable std::array<std::optional<ShownRows>, 3> m_shownRows;
    // Each list's rows before the last change of what they depend on.
    mutable std::array<std::optional<ShownRows>, 3> m_previousShownRows;
    mutable quint64 m_lastShownRowsVersion = 0;
    const ShownRows& shownRows(InvoiceScreenList list) const;

    int m_gkvReadyCount = 0;
    bool m_gkvRefreshPending = false;
    quint64 m_gkvGeneration = 0;
    Subscription m_gkvTimer;
};

}  // namespace halvex
