/*
 * Takes in the feeds of the invoice area and turns each delivery into private copies, id lookups
 * and time maps that the lists, badges and actions read. The constructor subscribes to the feeds,
 * either from the service registry or from given dependencies, and each list handler replaces its
 * copies in full instead of patching them. A handler first stores the new data and drops the
 * caches derived from it, and only then recomputes buckets or notifies, so a listener never reads
 * new state through old rows. Disposal runs in a fixed order and may be asked for more than once.
 */
#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/bank_transaction_service.h"
#include "data/database/app_database.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/views/office_record_ref.h"

#include <exception>

namespace halvex {

namespace {

// Keeps the later time per key; of two equal times the one met first stays.
void keepLatest(QHash<qint64, Timestamp>& map, qint64 key, const Timestamp& time) {
    // One lookup serves both cases, as an existing entry is overwritten through the iterator.
    // Times 100, 90 and 120 for the same key leave 100, 100 and 120.
    const auto it = map.find(key);
    if (it == map.end())
        map.insert(key, time);
    else if (it->micros() < time.micros())
        *it = time;
}

}  // namespace

// The registry is asked once, at this call, so a service that becomes ready later does not reach a
// view model already built from the result. The raw pointers are borrowed and must stay valid as
// long as the view model uses them.
InvoiceViewModel::Dependencies InvoiceViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // The conditional evaluates only the chosen branch, so get() is not called for a service that
    // is not ready.
    d.prescriptions = registry.isReady<PrescriptionService>() ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                                                              : endedStream<std::vector<PrescriptionWithDetails>>();
    d.appointments = registry.isReady<AppointmentService>() ? registry.get<AppointmentService>().observeAppointmentsWithDetails()
                                                            : endedStream<std::vector<AppointmentWithDetails>>();
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.entities = &entities;
        d.invoices = entities.observe<Invoice>();
        // Deleted patients are asked for as well, so that an invoice or prescription of a deleted
        // patient still finds its name.
        d.patients = entities.observeAllIncludingDeleted<Patient>();
        d.sentEmails = entities.observe<SentEmail>();
        // The writer needs all three services; if one is not ready, settings stays null although
        // the entity feeds work.
        if (registry.isReady<OfficeService>() && registry.isReady<db::OfficeDao>())
            d.settings = std::make_shared<OfficeSettingsWriter>(entities, registry.get<db::OfficeDao>(),
                                                                registry.get<OfficeService>());
    } else {
        // In this branch entities and settings also stay null, so whoever uses them has to check
        // first.
        d.invoices = endedStream<std::vector<Invoice>>();
        d.patients = endedStream<std::vector<Patient>>();
        d.sentEmails = endedStream<std::vector<SentEmail>>();
    }
    d.bankTransactions = registry.isReady<BankTransactionService>()
                             ? registry.get<BankTransactionService>().observeBankTransactions()
                             : endedStream<std::vector<BankTransaction>>();
    d.office = registry.isReady<OfficeService>() ? registry.get<OfficeService>().observeOffice()
                                                 : endedStream<std::optional<Office>>();
    d.seenState = registry.isReady<InvoiceSeenStateService>() ? registry.get<InvoiceSeenStateService>().observeSnapshot()
                                                              : endedStream<InvoiceSeenStateSnapshot>();
    d.gkvBillingRuns = registry.isReady<UniversalEntityService>()
                           ? registry.get<UniversalEntityService>().observe<GkvBillingRun>()
                           : endedStream<std::vector<GkvBillingRun>>();
    // Without this feed nothing is delivered and both rights keep their initial value, false.
    d.permissions = registry.isRegistered<PermissionService>() ? registry.get<PermissionService>().observe()
                                                               : endedStream<OfficePermissions>();
    if (registry.isRegistered<GkvBillingService>()) d.gkvBilling = &registry.get<GkvBillingService>();
    if (registry.isReady<BackendClient>()) d.backend = &registry.get<BackendClient>();
    if (registry.isReady<InvoiceSeenStateService>()) d.seen = &registry.get<InvoiceSeenStateService>();
    if (registry.isReady<db::AppDatabase>()) d.invoiceItems = &registry.get<db::AppDatabase>().invoiceItemDao();
    return d;
}

InvoiceViewModel::InvoiceViewModel(QObject* parent) : InvoiceViewModel(registryDependencies(), parent) {}

// The base class is initialized before the members, so deps.toast is read before deps is moved
// into m_deps.
InvoiceViewModel::InvoiceViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<InvoiceState>(InvoiceState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // Filling the default here lets later code call alert without testing for an empty function.
    if (!m_deps.alert) m_deps.alert = [](DialogAlertArgs args) { return showDialogAlert(std::move(args)); };
    feed(m_deps.prescriptions, u"Fehler beim Laden der Rezepte."_qs,
         [this](const std::vector<PrescriptionWithDetails>& list) { onPrescriptions(list); });
    // The appointments only make the GKV counter recompute; they are not kept.
    feed(m_deps.appointments, u"Fehler beim Laden der Termine."_qs,
         [this](const std::vector<AppointmentWithDetails>&) { scheduleGkvRefresh(); });
    feed(m_deps.invoices, u"Fehler beim Laden der Rechnungen."_qs,
         [this](const std::vector<Invoice>& list) { onInvoices(list); });
    feed(m_deps.patients, std::nullopt, [this](const std::vector<Patient>& list) { onPatients(list); });
    feed(m_deps.bankTransactions, u"Fehler beim Laden der Kontoeingänge."_qs,
         [this](const std::vector<BankTransaction>& list) { onBankTransactions(list); });
    feed(m_deps.sentEmails, u"Fehler beim Laden der Nachrichten."_qs,
         [this](const std::vector<SentEmail>& list) { onSentEmails(list); });
    feed(m_deps.office, u"Fehler beim Laden der Rechnungseinstellungen."_qs,
         [this](const std::optional<Office>& office) { onOffice(office); });
    feed(m_deps.seenState, std::nullopt, [this](const InvoiceSeenStateSnapshot& snapshot) {
        m_seenSnapshot = snapshot;
        // The cached unseen count of the closed tab remembers the version it was counted against.
        // The step must come before the notification, or a badge read in response could still
        // match the old version.
        ++m_seenVersion;
        notifyStateChanged();
    });
    feed(m_deps.permissions, std::nullopt, [this](const OfficePermissions& p) { onPermissions(p); });
    feed(m_deps.gkvBillingRuns, std::nullopt, [this](const std::vector<GkvBillingRun>&) { scheduleGkvRefresh(); });
    // The screen filters again on every change of the search text.
    connect(&m_search, &TextController::textChanged, this, [this] { notifyStateChanged(); });
}

// The clean-up has to run here, while the members of this class still exist. Virtual calls no
// longer reach a derived class at this point, and the qualified name makes that plain.
InvoiceViewModel::~InvoiceViewModel() {
    if (!isDisposed()) InvoiceViewModel::dispose();
}

void InvoiceViewModel::dispose() {
    // Makes a second call harmless, such as destruction after an explicit dispose().
    if (isDisposed()) return;
    // What the user saw until the screen went away.
    markCurrentTabSeen();
    attachMainTabsRouter(nullptr);
    // A refresh still waiting for its delay must not fire into a disposed view model.
    m_gkvTimer.cancel();
    // The search controller is a member and outlives this call, so its text can still change;
    // without the disconnect that would notify a disposed view model.
    disconnect(&m_search, nullptr, this, nullptr);
    StateViewModel<InvoiceState>::dispose();
}

// Without a practice record the variant still holds a ref, with a null pointer in it, so a reader
// has to test the ref's content and not just the variant.
QVariant InvoiceViewModel::officeRecord() const { return QVariant::fromValue(OfficeRecordRef{state().office}); }

// The result follows the order of the given names, and a repeated name gives a repeated tab.
// "abrechenbar" is matched as "InvoiceTabKind.abrechenbar".
void InvoiceViewModel::setTabKindNames(const QStringList& names) {
    std::vector<InvoiceTabKind> kinds;
    for (const QString& name : names)
        for (InvoiceTabKind kind : allInvoiceTabKinds())
            if (toString(kind) == u"InvoiceTabKind."_qs + name) kinds.push_back(kind);
    // The screen may write the same names again and again; an unchanged list emits no signal.
    if (kinds == m_tabKinds) return;
    setTabKinds(std::move(kinds));
    Q_EMIT tabKindsChanged();
}

QStringList InvoiceViewModel::tabKindNames() const {
    QStringList names;
    // Cuts the 15 characters of the prefix, so the names can be passed back to setTabKindNames
    // unchanged.
    for (InvoiceTabKind kind : m_tabKinds) names << toString(kind).mid(int(qstrlen("InvoiceTabKind.")));
    return names;
}

// A record whose setting is unset also counts as enabled; only a stored false turns it off.
bool InvoiceViewModel::gkvEnabled() const { return !state().office || state().office->gkvEnabled.value_or(true); }

// An unset IK and one of blanks both count as missing. Before a record arrives the answer is
// false, so nothing is reported missing too early.
bool InvoiceViewModel::ikMissing() const {
    return state().office && state().office->ik.value_or(QString()).trimmed().isEmpty();
}

std::optional<qint64> InvoiceViewModel::assignedCentsForInvoice(std::optional<qint64> invoiceId) const {
    if (!invoiceId) return std::nullopt;
    const auto it = m_assignedTransferCentsByInvoiceId.constFind(*invoiceId);
    if (it == m_assignedTransferCentsByInvoiceId.constEnd()) return std::nullopt;
    return *it;
}

// ---- Feeds

void InvoiceViewModel::onPrescriptions(const std::vector<PrescriptionWithDetails>& list) {
    m_allPrescriptions.clear();
    m_allPrescriptions.reserve(list.size());
    m_prescriptionIndexById.clear();
    for (const PrescriptionWithDetails& p : list) {
        if (p.prescription.deleted) continue;
        // The size before the push is the position the entry is about to get. With a deleted id 5
        // followed by two entries of id 7, both 7s are kept and the index maps 7 to position 0.
        if (p.prescription.id && !m_prescriptionIndexById.contains(*p.prescription.id))
            m_prescriptionIndexById.insert(*p.prescription.id, qsizetype(m_allPrescriptions.size()));
        m_allPrescriptions.push_back(p);
    }
    // Invalidated before the buckets are updated, so that rows asked for during the update are
    // built from the new copies.
    invalidateInvoiceRows();
    updatePrescriptionBuckets();
}

void InvoiceViewModel::onInvoices(const std::vector<Invoice>& list) {
    m_allInvoices.clear();
    m_invoiceIndexById.clear();
    // The number index holds positions in m_allInvoices and would point at wrong invoices after
    // the list is refilled.
    m_invoiceIndexByNumber.reset();
    m_billedPrescriptionIds.clear();
    for (const Invoice& i : list) {
        if (i.deleted) continue;
        if (i.id && !m_invoiceIndexById.contains(*i.id)) m_invoiceIndexById.insert(*i.id, qsizetype(m_allInvoices.size()));
        m_allInvoices.push_back(i);
        // This set has to be complete before updatePrescriptionBuckets runs below. Deleted
        // invoices were skipped above, so a prescription whose only invoice is deleted does not
        // count as billed.
        if (i.prescriptionId && invoiceCountsAsBilled(i)) m_billedPrescriptionIds.insert(*i.prescriptionId);
    }
    invalidateInvoiceRows();
    // The receipts' invoice numbers and over-payments follow the invoices.
    m_bankSearchTexts.reset();
    m_shownBankIndexes.reset();
    recountRedBankTransactions();
    recomputeInvoiceBuckets();
    // Billed prescriptions leave the billable list.
    updatePrescriptionBuckets();
}

void InvoiceViewModel::onPatients(const std::vector<Patient>& list) {
    m_patientsById.clear();
    m_patientsById.reserve(qsizetype(list.size()));
    for (const Patient& p : list)
        if (p.id) m_patientsById.insert(*p.id, p);
    invalidateInvoiceRows();
    notifyStateChanged();
}

void InvoiceViewModel::onSentEmails(const std::vector<SentEmail>& list) {
    // The maps are built anew from the whole list, so the time of a mail that has since been
    // deleted disappears with it.
    QHash<qint64, Timestamp> openAppointments, reminders, dunning;
    for (const SentEmail& e : list) {
        if (e.deleted) continue;
        // Case and outer blanks do not matter: " Invoice_Reminder " counts as "invoice_reminder".
        // Other identifiers are ignored.
        const QString kind = e.templateIdentifier.trimmed().toLower();
        const Timestamp time = e.sentAt.value_or(e.createdAt);
        if (kind == u"open_appointments_reminder") {
            // This kind is keyed by the mail's own prescription id, the two invoice kinds by the
            // invoice id in the metadata. A mail without the id it needs is skipped.
            if (e.prescriptionId) keepLatest(openAppointments, *e.prescriptionId, time);
        } else if (kind == u"invoice_reminder") {
            if (const auto id = mailMetadataInvoiceId(e.metadata)) keepLatest(reminders, *id, time);
        } else if (kind == u"invoice_dunning") {
            if (const auto id = mailMetadataInvoiceId(e.metadata)) keepLatest(dunning, *id, time);
        }
    }
    m_openAppointmentsReminderSentAt = std::move(openAppointments);
    m_paymentReminderSentAt = std::move(reminders);
    m_dunningSentAt = std::move(dunning);
    invalidateInvoiceRows();
    updatePrescriptionBuckets();
    recomputeInvoiceBuckets();
}

void InvoiceViewModel::onOffice(const std::optional<Office>& office) {
    InvoiceState next = state();
    next.office = office ? std::make_shared<const Office>(*office) : nullptr;
    // Precedes setState so that whoever reacts to the new state does not get rows computed with
    // the previous practice settings.
    invalidateInvoiceRows();
    setState(std::move(next));
    // Nobody waits for this task. It takes the id by value, so it does not depend on the delivered
    // record staying alive.
    if (office) (void)loadBankSyncState(office->id);
    // Whether statutory prescriptions are billed here depends on the practice.
    updatePrescriptionBuckets();
}

void InvoiceViewModel::onPermissions(const OfficePermissions& permissions) {
    const bool settings = permissions.can(OfficePermission::officeSettings);
    const bool invoices = permissions.can(OfficePermission::backofficeTabs);
    // The rights are not part of the state, so a change is announced by hand below, and a delivery
    // that changes neither right causes no update.
    if (settings == m_canEditSettings && invoices == m_canWorkInvoices) return;
    m_canEditSettings = settings;
    m_canWorkInvoices = invoices;
    notifyStateChanged();
}

TimerSource& InvoiceViewModel::timers() const { return m_deps.timers ? *m_deps.timers : TimerSource::system(); }

}  // namespace halvex
