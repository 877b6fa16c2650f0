/*
 * Gathers one invoice's live feeds into a single state and computes all figures from it on demand.
 * The constructor completes the dependencies and then subscribes to six feeds; an invoice delivery
 * can start two more, for the patient and the cancellation partner, and a practice delivery can
 * start the bank synchronisation request. Feed handlers copy the current state, replace their own
 * fields and set it again, so they keep what the others delivered. E-mail facts, bank
 * synchronisation, search text and sort order live outside that state, so a change to them has to
 * be announced with notifyStateChanged().
 */
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_sync_state.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/lawyer_export/lawyer_export_service.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QDateTime>

#include <algorithm>

namespace halvex {

namespace {

// Leaves the slot untouched when the service is not ready, so the null default of Dependencies
// remains and can be tested.
template <typename T>
void lookUp(ServiceRegistry& registry, T*& slot) {
    if (registry.isReady<T>()) slot = &registry.get<T>();
}

// Stable, so receipts with the same booking time keep the order in which they were delivered.
void sortNewestBookingFirst(std::vector<BankTransaction>& list) {
    std::stable_sort(list.begin(), list.end(), [](const BankTransaction& a, const BankTransaction& b) {
        return a.bookingDate.micros() > b.bookingDate.micros();
    });
}

}  // namespace

// Each feed is filled, with an ended stream where its service is not ready, so the listeners can
// subscribe without a check. The callables and service pointers stay empty instead and have to be
// tested before use.
InvoiceDetailViewModel::Dependencies InvoiceDetailViewModel::registryDependencies(qint64 invoiceId) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.entities = &entities;
        d.invoice = entities.observeById<Invoice>(invoiceId);
        // The lambda holds a bare pointer, so the registry's service must outlive these
        // dependencies.
        d.invoiceById = [e = &entities](qint64 id) { return e->observeById<Invoice>(id); };
        d.sentEmails = entities.observe<SentEmail>();
    } else {
        d.invoice = endedStream<std::optional<Invoice>>();
        d.sentEmails = endedStream<std::vector<SentEmail>>();
    }
    d.items = registry.isReady<UniversalOneToManyService>()
                  ? registry.get<UniversalOneToManyService>().observeForParent<InvoiceItem>(invoiceId)
                  : endedStream<std::vector<InvoiceItem>>();
    // Has to come before the next line, which picks the receipts' stream by whether d.bank was
    // found.
    lookUp(registry, d.bank);
    d.bankTransactions = d.bank ? d.bank->observeBankTransactions() : endedStream<std::vector<BankTransaction>>();
    d.prescriptions = registry.isReady<PrescriptionService>()
                          ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                          : endedStream<std::vector<PrescriptionWithDetails>>();
    d.office = registry.isReady<OfficeService>() ? registry.get<OfficeService>().observeOffice()
                                                 : endedStream<std::optional<Office>>();
    if (registry.isReady<PatientService>()) {
        PatientService* patients = &registry.get<PatientService>();
        d.patient = [patients](qint64 id) { return patients->observePatientWithDetailsById(id); };
    }
    lookUp(registry, d.backend);
    lookUp(registry, d.invoicePdf);
    lookUp(registry, d.cancellation);
    lookUp(registry, d.bankApi);
    if (registry.isReady<LawyerExportService>()) {
        LawyerExportService* lawyer = &registry.get<LawyerExportService>();
        d.lawyerExport = [lawyer](Invoice invoice) { return lawyer->buildExport(std::move(invoice)); };
    }
    return d;
}

InvoiceDetailViewModel::InvoiceDetailViewModel(const InvoiceDetailRouteArgs& args, QObject* parent)
    : InvoiceDetailViewModel(args, registryDependencies(args.invoiceId), parent) {}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps. The route's initial invoice, if given, fills the state until the feed delivers.
InvoiceDetailViewModel::InvoiceDetailViewModel(const InvoiceDetailRouteArgs& args, Dependencies deps, QObject* parent)
    : StateViewModel<InvoiceDetailState>(InvoiceDetailState{.invoice = args.initialInvoice}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_invoiceId(args.invoiceId),
      m_readOnly(args.readOnly) {
    if (!m_deps.alert) m_deps.alert = [](DialogAlertArgs a) { return showDialogAlert(std::move(a)); };
    // The backend only fills in callables that were not supplied. With neither, they stay empty,
    // and loadBankSyncState treats that as a failed request.
    if (BackendClient* backend = m_deps.backend) {
        if (!m_deps.functions)
            m_deps.functions = [backend](QString name, Json body) { return invokeFunction(*backend, std::move(name), std::move(body)); };
        if (!m_deps.bankSyncState)
            m_deps.bankSyncState = [backend](qint64 officeId) { return readBankSyncState(*backend, officeId); };
    }
    // The search text is not part of the state, so without this the properties derived from it
    // would not be read again while the user types.
    connect(&m_search, &TextController::textChanged, this, [this] { notifyStateChanged(); });
    // Subscribing comes last: a practice delivery leads to m_deps.bankSyncState, which must have
    // received its default by then.
    listenForInvoice();
    listenForBankTransactions();
    listenForPrescriptions();
    listenForItems();
    listenForSentEmails();
    listenForOffice();
}

InvoiceDetailViewModel::~InvoiceDetailViewModel() = default;

// Cuts the search field's connection before the base class disposes, so a late text change cannot
// notify a disposed view model.
void InvoiceDetailViewModel::dispose() {
    disconnect(&m_search, nullptr, this, nullptr);
    StateViewModel<InvoiceDetailState>::dispose();
}

// Built anew on each call with the current time, so answers that depend on the date can change
// without any delivery.
InvoiceDetailFigures InvoiceDetailViewModel::figures() const {
    return InvoiceDetailFigures(state(), m_mails, m_bankSync, Clock::now());
}

// ---- Feeds

void InvoiceDetailViewModel::listenForInvoice() {
    listenTo(
        m_deps.invoice,
        [this](const std::optional<Invoice>& invoice) {
            setState([&] {
                InvoiceDetailState next = state();
                next.invoice = invoice;
                return next;
            }());
            // When the invoice is gone, the patient and partner already loaded stay in the state.
            if (invoice) {
                maybeListenForPatient(invoice->patientId);
                maybeListenForCancellationPartner(*invoice);
            }
            // Must follow setState, because the linked receipts are chosen by the id of the
            // invoice now in the state. Receipts that arrived before the invoice are assigned
            // here.
            updateBankTransactionBuckets();
        },
        errorToast(u"Rechnung konnte nicht geladen werden."_qs));
}

void InvoiceDetailViewModel::listenForBankTransactions() {
    listenTo(
        m_deps.bankTransactions,
        [this](const std::vector<BankTransaction>& list) {
            // Each delivery is the complete list, so the old one is dropped rather than merged.
            // This unsplit copy is kept so that a later invoice delivery can divide it again.
            m_allBankTransactions.clear();
            for (const BankTransaction& t : list)
                if (!t.deleted) m_allBankTransactions.push_back(t);
            updateBankTransactionBuckets();
        },
        errorToast(u"Kontoeingänge konnten nicht geladen werden."_qs));
}

void InvoiceDetailViewModel::listenForPrescriptions() {
    listenTo(
        m_deps.prescriptions,
        [this](const std::vector<PrescriptionWithDetails>& list) {
            std::vector<PrescriptionWithDetails> live;
            for (const PrescriptionWithDetails& p : list)
                if (!p.prescription.deleted) live.push_back(p);
            InvoiceDetailState next = state();
            next.prescriptions = SharedValueList<PrescriptionWithDetails>(std::move(live));
            setState(std::move(next));
        },
        errorToast(u"Rezeptdaten konnten nicht geladen werden."_qs));
}

void InvoiceDetailViewModel::listenForItems() {
    listenTo(
        m_deps.items,
        [this](const std::vector<InvoiceItem>& list) {
            std::vector<InvoiceItem> live;
            for (const InvoiceItem& item : list)
                if (!item.deleted) live.push_back(item);
            // The lines of one save share their creation time: the id keeps their order.
            std::sort(live.begin(), live.end(), [](const InvoiceItem& a, const InvoiceItem& b) {
                if (a.createdAt.micros() != b.createdAt.micros()) return a.createdAt.micros() < b.createdAt.micros();
                // A line without an id counts as 0 and so comes before lines with positive ids of
                // the same time.
                return a.id.value_or(0) < b.id.value_or(0);
            });
            InvoiceDetailState next = state();
            next.items = SharedValueList<InvoiceItem>(std::move(live));
            setState(std::move(next));
        },
        errorToast(u"Rechnungsposten konnten nicht geladen werden."_qs));
}

void InvoiceDetailViewModel::listenForSentEmails() {
    listenTo(m_deps.sentEmails, [this](const std::vector<SentEmail>& list) {
        // Starts empty on each delivery, so a mail that has since been deleted also disappears
        // from the facts.
        InvoiceMailFacts facts;
        for (const SentEmail& mail : list) {
            if (mail.deleted || mailMetadataInvoiceId(mail.metadata) != m_invoiceId) continue;
            const QString kind = mail.templateIdentifier.trimmed().toLower();
            // Points at the fact to update, which lets the four kinds share the comparison below.
            // Other templates give null and are skipped.
            std::optional<SentMailFact>* slot = kind == u"invoice"               ? &facts.invoice
                                                : kind == u"invoice_reminder"    ? &facts.reminder
                                                : kind == u"invoice_dunning"     ? &facts.dunning
                                                : kind == u"invoice_wrong_amount" ? &facts.wrongAmountNotice
                                                                                 : nullptr;
            if (!slot) continue;
            const Timestamp at = mail.sentAt.value_or(mail.createdAt);
            // A later time replaces the kept mail; the first of equal times stays.
            if (!*slot || at.micros() > (*slot)->at.micros()) *slot = SentMailFact{at, mail.recipientEmail};
        }
        m_mails = facts;
        notifyStateChanged();
    });
}

void InvoiceDetailViewModel::listenForOffice() {
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        InvoiceDetailState next = state();
        next.office = office ? std::make_shared<const Office>(*office) : nullptr;
        setState(std::move(next));
        (void)loadBankSyncState(office ? office->id : std::nullopt);
    });
}

// Runs on every invoice delivery, so the remembered id keeps the same patient from being
// subscribed to again. Without a patient source nothing is remembered.
void InvoiceDetailViewModel::maybeListenForPatient(qint64 patientId) {
    if (m_observedPatientId == patientId || !m_deps.patient) return;
    m_observedPatientId = patientId;
    listenTo(m_deps.patient(patientId), [this](const std::optional<PatientWithDetails>& details) {
        InvoiceDetailState next = state();
        next.patientWithDetails = details;
        setState(std::move(next));
    });
}

void InvoiceDetailViewModel::maybeListenForCancellationPartner(const Invoice& invoice) {
    const InvoiceMetadata meta = decodeInvoiceMetadata(invoice.notes);
    // The storno that cancelled this invoice takes precedence over an invoice it cancels itself,
    // should the notes name both.
    const std::optional<qint64> partnerId = meta.cancelledByInvoiceId ? meta.cancelledByInvoiceId : meta.cancelsInvoiceId;
    if (!partnerId || m_observedPartnerId == partnerId || !m_deps.invoiceById) return;
    m_observedPartnerId = partnerId;
    listenTo(m_deps.invoiceById(*partnerId), [this, id = *partnerId](const std::optional<Invoice>& partner) {
        // An earlier partner's subscription may still deliver after the partner has changed; the
        // captured id lets such a late delivery be ignored.
        if (m_observedPartnerId != id) return;
        InvoiceDetailState next = state();
        next.cancellationPartner = partner;
        setState(std::move(next));
    });
}

// Splits the kept receipts into free ones and those of this invoice. Called after a change to
// either the receipts or the invoice, so the two feeds may deliver in any order.
void InvoiceDetailViewModel::updateBankTransactionBuckets() {
    std::vector<BankTransaction> available;
    std::vector<BankTransaction> linked;
    const std::optional<qint64> id = state().invoice ? state().invoice->id : std::nullopt;
    for (const BankTransaction& t : m_allBankTransactions) {
        // Either invoice id is enough to make a receipt unavailable, whichever invoice it names.
        if (!t.matchedInvoiceId && !t.invoiceId && t.matchingStatus != u"other_output") available.push_back(t);
        // The id is tested first because two empty optionals compare equal: with no invoice
        // loaded, the linked list has to stay empty.
        if (id && t.invoiceOfBooking() == id) linked.push_back(t);
    }
    sortNewestBookingFirst(available);
    sortNewestBookingFirst(linked);
    InvoiceDetailState next = state();
    next.availableBankTransactions = SharedValueList<BankTransaction>(std::move(available));
    next.linkedBankTransactions = SharedValueList<BankTransaction>(std::move(linked));
    setState(std::move(next));
}

// Asks at most once in a row for the same practice, as its feed may deliver repeatedly. The id is
// taken by value so that it stays valid across the wait.
QCoro::Task<void> InvoiceDetailViewModel::loadBankSyncState(std::optional<qint64> officeId) {
    if (!officeId || m_bankSyncOfficeId == officeId) co_return;
    // Set before the request: a second delivery of the practice meanwhile starts no other.
    m_bankSyncOfficeId = officeId;
    // Created before the wait, since the view model can be destroyed while the request runs.
    OwnerGuard<InvoiceDetailViewModel> self(this);
    std::optional<BankSyncStateRow> row;
    try {
        // A missing source takes the same path as a failed request, so loaded still becomes true
        // at the end.
        if (!m_deps.bankSyncState) throw std::logic_error("no bank sync state");
        row = co_await m_deps.bankSyncState(*officeId);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Bank sync state not loaded: "_qs + QString::fromUtf8(e.what()));
    }
    // The guard is tested first, because isDisposed() may only be called on an object that still
    // exists.
    if (!self || isDisposed()) co_return;
    // A failed request keeps what was known.
    if (row) {
        m_bankSync.lastFetchedAt = row->lastFetchedAt;
        m_bankSync.hasError = row->hasError;
    }
    // Means that the request has ended, not that it succeeded. If the first one fails, hasError is
    // still false, and the timeline words a suspended dunning as stale data rather than a failed
    // import.
    m_bankSync.loaded = true;
    notifyStateChanged();
}

// ---- Look-ups and texts

QString InvoiceDetailViewModel::formatMoney(qint64 cents) const { return formatCentsEuro(cents); }

// The pointer leads into the state's prescription list. Since id is known to be set, an entry
// without an id cannot match.
const PrescriptionWithDetails* InvoiceDetailViewModel::detailsForPrescriptionId(std::optional<qint64> id) const {
    if (!id) return nullptr;
    for (const PrescriptionWithDetails& p : state().prescriptions)
        if (p.prescription.id == id) return &p;
    return nullptr;
}

// Prefers the loaded patient, but only if it is the one on this invoice, since the details may
// belong to another. A name that is blank after trimming falls back to what the invoice itself
// yields.
QString InvoiceDetailViewModel::patientNameForInvoice(const Invoice& invoice) const {
    const auto& loaded = state().patientWithDetails;
    if (loaded && loaded->patient.id == invoice.patientId) {
        const QString name = (loaded->patient.firstName + u' ' + loaded->patient.lastName).trimmed();
        if (!name.isEmpty()) return name;
    }
    return invoicePatientName(invoice, nullptr);
}

// The look-up gives null for an invoice without a prescription, or one not delivered or deleted,
// and that null is passed on.
QString InvoiceDetailViewModel::appointmentsTextForInvoice(const Invoice& invoice) const {
    return invoiceAppointmentsText(detailsForPrescriptionId(invoice.prescriptionId));
}

std::optional<Timestamp> InvoiceDetailViewModel::latestDateForInvoice(const Invoice& invoice) const {
    return invoiceLatestAppointmentDate(detailsForPrescriptionId(invoice.prescriptionId));
}

QVariantList InvoiceDetailViewModel::timelineEventList() const {
    QVariantList out;
    // timelineEvents() returns its list by value, so the loop may run over it although the
    // temporary figures object is already gone.
    for (const InvoiceTimelineEvent& e : figures().timelineEvents())
        out << QVariantMap{{u"color"_qs, QVariant::fromValue(e.color)},
                           {u"date"_qs, e.date.toLocal().toQDateTime()},
                           {u"label"_qs, e.label}};
    return out;
}

// Search and sorting are applied afresh on each call; the lists in the state are not changed by
// them.
std::vector<BankTransaction> InvoiceDetailViewModel::filteredBankTransactions() const {
    return figures().filteredBankTransactions(m_search.text(), m_readOnly, m_sort);
}

// Only remembers the choice. The new order shows when the notified screen asks for
// filteredBankTransactions() again.
void InvoiceDetailViewModel::sortBankTransactions(const QString& column, bool ascending) {
    m_sort = {column, ascending};
    notifyStateChanged();
}

}  // namespace halvex
