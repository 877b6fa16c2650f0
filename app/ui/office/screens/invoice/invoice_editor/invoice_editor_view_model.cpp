/*
 * Ties the invoice editor's state to its services and its screen. The constructor takes the
 * services, starts the load, subscribes to the practice setting and installs the guard that is
 * asked before leaving. Edits build a new state with copyWith and pass it to setState, while
 * unsaved changes are found by comparing a fingerprint of the current lines with the one
 * markItemsSaved kept. The texts on the paper are worked out from the current state on each call
 * by free functions of invoice_editor, so none of them is cached here.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "data/billing/invoice_number_service.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"

#include <QPointer>

namespace halvex {

namespace {

// Leaves the slot as it was when the service is not ready, which is why the methods here test a
// service pointer before using it.
template <typename T>
void lookUp(ServiceRegistry& registry, T*& slot) {
    if (registry.isReady<T>()) slot = &registry.get<T>();
}

}  // namespace

// Collects the services that are ready at this moment. The toast dependency is not looked up and
// keeps its default value.
InvoiceEditorViewModel::Dependencies InvoiceEditorViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies deps;
    lookUp(registry, deps.prescriptions);
    lookUp(registry, deps.appointments);
    lookUp(registry, deps.entities);
    lookUp(registry, deps.children);
    lookUp(registry, deps.office);
    lookUp(registry, deps.invoicePdf);
    lookUp(registry, deps.numbers);
    lookUp(registry, deps.tracking);
    lookUp(registry, deps.patients);
    lookUp(registry, deps.therapists);
    lookUp(registry, deps.backend);
    return deps;
}

// The registry is asked once, at construction; a service that becomes ready later does not reach
// this instance through here.
InvoiceEditorViewModel::InvoiceEditorViewModel(const InvoiceEditorRouteArgs& args, QObject* parent)
    : InvoiceEditorViewModel(args, registryDependencies(), parent) {}

// Takes the services as an argument, so an editor can be built without the registry. The route's
// ids are stored in the initialiser list because load() starts running inside the constructor
// body.
InvoiceEditorViewModel::InvoiceEditorViewModel(const InvoiceEditorRouteArgs& args, Dependencies deps, QObject* parent)
    : StateViewModel<InvoiceEditorState>(InvoiceEditorState{}, deps.toast, parent),
      m_deps(deps),
      m_prescriptionId(args.prescriptionId),
      m_appointmentIdsWithoutPrescription(args.appointmentIdsWithoutPrescription),
      m_manualPatientId(args.manualPatientId),
      m_noShowAppointmentId(args.noShowAppointmentId) {
    // Runs by itself up to its first read; it guards itself against the end of the view model.
    (void)load();
    listenToSingleTherapistPractice();
    // The callback may be called after the view model has gone, so it captures an OwnerGuard
    // instead of this. With the owner gone it answers true, as there is no draft left to ask
    // about.
    OwnerGuard<InvoiceEditorViewModel> self(this);
    setDiscardGuard([self]() -> QCoro::Task<bool> {
        if (!self) co_return true;
        co_return co_await self->confirmLeave();
    });
}

InvoiceEditorViewModel::~InvoiceEditorViewModel() = default;

// ---- Subscriptions

void InvoiceEditorViewModel::listenToSingleTherapistPractice() {
    // Without the therapist service the flag keeps its initial value.
    if (!m_deps.therapists) return;
    listenTo(m_deps.therapists->observeIsSingleTherapistPractice(), [this](bool single) {
        // A repeated value is dropped, so the signal goes out only when the flag really changes.
        if (single == m_isSingleTherapistPractice) return;
        m_isSingleTherapistPractice = single;
        Q_EMIT isSingleTherapistPracticeChanged();
    });
}

void InvoiceEditorViewModel::listenForPatient(std::optional<qint64> patientId) {
    // Does nothing without an id, without the patient service, or for the patient already listened
    // to. The id is recorded before subscribing, so calling this again after a reload with the
    // same patient adds no second subscription.
    if (!patientId || patientId == m_listenedPatientId || !m_deps.patients) return;
    m_listenedPatientId = patientId;
    listenTo(m_deps.patients->observePatientWithDetailsById(*patientId),
             [this](const std::optional<PatientWithDetails>& details) {
                 // An empty delivery keeps the patient shown so far instead of clearing the paper.
                 if (!details) return;
                 // Both fields change in one step, so no observer sees the new patient beside the
                 // old details.
                 setState(state().copyWith({.patient = details->patient, .patientWithDetails = *details}));
             });
}

// ---- Saved mark

bool InvoiceEditorViewModel::involvesHeilpraktiker() const { return invoice_editor::involvesHeilpraktiker(state()); }

// Expects the lines as they were stored, not as they are being edited: whatever is passed here
// counts as saved from now on. Lines without an item id enter the fingerprint but not
// m_storedLines, so of three lines with the ids 4, none and 7 two are kept there.
void InvoiceEditorViewModel::markItemsSaved(const std::vector<InvoiceLineDraft>& lines) {
    m_savedItemsFingerprint = invoice_editor::itemsFingerprint(lines);
    m_storedLines.clear();
    for (const InvoiceLineDraft& l : lines)
        if (l.itemId) m_storedLines.push_back(l);
}

bool InvoiceEditorViewModel::hasUnsavedChanges() const {
    // While loading, the lines and the saved mark need not belong together yet, so nothing is
    // reported. A confirmed discard silences the check even though the lines still differ.
    if (m_discardConfirmed || state().isLoading) return false;
    // Only the lines are compared; a change to the service dates alone does not count as unsaved
    // here.
    return invoice_editor::itemsFingerprint(state().items) != m_savedItemsFingerprint;
}

// The flag is not part of the state, so no setState would announce that hasUnsavedChanges has
// turned false; the notification is sent by hand. A second call does nothing.
void InvoiceEditorViewModel::confirmDiscardChanges() {
    if (m_discardConfirmed) return;
    m_discardConfirmed = true;
    notifyStateChanged();
}

// Remembers that the dialog was shown, and notifies by hand for the same reason as
// confirmDiscardChanges.
void InvoiceEditorViewModel::markMissingAddressDialogShown() {
    if (m_missingAddressDialogShown) return;
    m_missingAddressDialogShown = true;
    notifyStateChanged();
}

// ---- Lines

void InvoiceEditorViewModel::removeItem(int index) {
    const std::vector<InvoiceLineDraft>& items = state().items;
    // An index outside the list, such as one from a row that has since gone, is ignored without a
    // message.
    if (index < 0 || std::size_t(index) >= items.size()) return;
    // Decided by the line's description, so the block also holds for a line that has no item id.
    if (items[std::size_t(index)].isServerBooked()) {
        toast().logBlocked(context(),
                           u"Die Mahngebühr wurde beim Mahnversand gebucht und kann hier nicht gelöscht werden — "
                           u"der Patient hat eine Mahnung über diesen Betrag erhalten."_qs);
        return;
    }
    // The change is made on a copy, because items refers to the const current state. Later lines
    // move up: after removing index 1 of three, the former index 2 is index 1, so indexes taken
    // before the call no longer fit.
    std::vector<InvoiceLineDraft> next = items;
    next.erase(next.begin() + index);
    setState(state().copyWith({.items = std::move(next)}));
}

// The lines come as an argument beside the state, so a caller can ask with lines other than the
// stored ones.
std::vector<InvoiceItemSuggestion> InvoiceEditorViewModel::availableAutocompleteSuggestions(
    const std::vector<InvoiceLineDraft>& lines) const {
    return invoice_editor::autocompleteSuggestions(state(), lines);
}

// The same suggestions for the current lines, wrapped as variants for QML and rebuilt on each
// call.
QVariantList InvoiceEditorViewModel::autocompleteSuggestionList() const {
    QVariantList out;
    for (const InvoiceItemSuggestion& s : availableAutocompleteSuggestions(state().items))
        out << QVariant::fromValue(s);
    return out;
}

// ---- Paper texts

QString InvoiceEditorViewModel::officeName() const { return invoice_editor::officeName(state()); }
// The namespace must be written out in these forwarders: inside the class the plain name finds the
// member of the same name and hides the free function.
QString InvoiceEditorViewModel::officeStreetLine() const { return invoice_editor::officeStreetLine(state()); }
QString InvoiceEditorViewModel::officeCityLine() const { return invoice_editor::officeCityLine(state()); }
QString InvoiceEditorViewModel::invoiceOwnerLabel() const { return invoice_editor::invoiceOwnerLabel(state()); }
QString InvoiceEditorViewModel::invoiceIbanLabel() const { return invoice_editor::invoiceIbanLabel(state()); }
QString InvoiceEditorViewModel::invoiceBicLabel() const { return invoice_editor::invoiceBicLabel(state()); }
QString InvoiceEditorViewModel::invoiceBankNameLabel() const { return invoice_editor::invoiceBankNameLabel(state()); }
QString InvoiceEditorViewModel::invoiceTaxNumberLabel() const { return invoice_editor::invoiceTaxNumberLabel(state()); }
QString InvoiceEditorViewModel::patientName() const { return invoice_editor::patientName(state()); }
QString InvoiceEditorViewModel::patientSalutation() const { return invoice_editor::patientSalutation(state()); }
QString InvoiceEditorViewModel::patientStreetLine() const { return invoice_editor::patientStreetLine(state()); }
QString InvoiceEditorViewModel::patientCityLine() const { return invoice_editor::patientCityLine(state()); }
InvoiceRecipient InvoiceEditorViewModel::recipient() const { return invoice_editor::recipient(state()); }

QVariantMap InvoiceEditorViewModel::recipientMap() const {
    // Worked out once, so the four entries belong to the same recipient.
    const InvoiceRecipient r = recipient();
    // Readers find these entries by key; renaming one raises no compile error, and QML would just
    // read undefined.
    return {{u"name"_qs, r.name},
            {u"salutation"_qs, r.salutation},
            {u"streetLine"_qs, r.streetLine},
            {u"cityLine"_qs, r.cityLine}};
}

Timestamp InvoiceEditorViewModel::invoiceDate() const { return invoice_editor::invoiceDate(state()); }
QString InvoiceEditorViewModel::invoiceDateLabel() const { return invoice_editor::invoiceDateLabel(state()); }
QString InvoiceEditorViewModel::invoiceNumberLabel() const { return invoice_editor::invoiceNumberLabel(state()); }
QString InvoiceEditorViewModel::invoiceNumberTitle() const { return invoice_editor::invoiceNumberTitle(state()); }
QString InvoiceEditorViewModel::paymentTermLabel() const { return invoice_editor::paymentTermLabel(state()); }
QString InvoiceEditorViewModel::prescriptionDateLabel() const { return invoice_editor::prescriptionDateLabel(state()); }
std::vector<Timestamp> InvoiceEditorViewModel::serviceDates() const { return invoice_editor::serviceDates(state()); }
QStringList InvoiceEditorViewModel::appointmentDateLines() const {
    return invoice_editor::appointmentDateLines(state());
}
// The sending run adds up the stored lines with this same function before mailing, so the sum
// shown and the sum checked follow one rule.
qint64 InvoiceEditorViewModel::subtotalCents() const { return invoice_editor::subtotalCents(state().items); }
QString InvoiceEditorViewModel::paymentQrPayload() const { return invoice_editor::paymentQrPayload(state()); }

QString InvoiceEditorViewModel::formatMoney(qint64 cents) const { return invoice_editor::formatMoney(cents); }
// Parsing comes from halvex itself, unlike formatMoney above, which comes from invoice_editor.
qint64 InvoiceEditorViewModel::parseEuroToCents(const QString& text) const { return halvex::parseEuroToCents(text); }

}  // namespace halvex
