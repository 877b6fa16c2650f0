/*
 * Connects the wizard's view model to its services, fills it from the route and stores the
 * treatment links of a written prescription. Construction with arguments starts at once, while the
 * QML form waits for openRoute(); both lead to start(), which does its work a single time. There
 * the prefill comes before the fields are connected, and the streams for addresses, therapists,
 * treatments and the practice come last. Their handlers mostly copy the state, change the copy and
 * set it again, and the practice's handler also works out the pages anew. dispose() cuts the
 * fields off before the base class ends.
 */
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "core/ended_stream.h"
#include "data/di/service_registry.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/utils/therapist_role_usage.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

#include <algorithm>
#include <stdexcept>

namespace halvex {

// ---- Construction

PatientWizardViewModel::Dependencies PatientWizardViewModel::registryDependencies() {
    // A service that is not ready leaves its pointer null and its stream as default-constructed,
    // so users of the result have to reckon with both.
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        d.entities = &registry.get<UniversalEntityService>();
        d.therapists = d.entities->observe<Therapist>();
        d.treatments = d.entities->observe<Treatment>();
    }
    if (registry.isReady<UniversalAssociationService>()) d.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<OfficeService>()) {
        d.office = &registry.get<OfficeService>();
        d.practice = d.office->observeOffice();
    }
    if (registry.isRegistered<AddressService>()) d.address = &registry.get<AddressService>();
    d.booking = SlotBooking::installed();
    // Copied into a local so that the lambda holds the pointer itself and not a reference to `d`,
    // which ends with this function. Without the service the lambda answers with no prescription.
    UniversalEntityService* entities = d.entities;
    d.orphanPrescription = [entities](qint64 officeId, qint64 patientId) -> QCoro::Task<std::optional<Prescription>> {
        if (!entities) co_return std::nullopt;
        co_return co_await findOrCreateOrphanPrescription(*entities, officeId, patientId);
    };
    // Without the entity service an ended stream takes the place of the default-constructed one
    // that therapyTypeFor would otherwise capture.
    const Stream<std::vector<Therapist>> therapists = d.entities ? d.therapists : endedStream<std::vector<Therapist>>();
    d.therapyTypeFor = [therapists](std::optional<qint64> id) { return therapyTypeForTherapist(id, therapists); };
    d.replaceRoute = [](QObject* context, const RouteValue& route) { halvex::replaceRoute(context, route); };
    d.navigate = [](QObject* context, const RouteValue& route) { halvex::navigate(context, route); };
    return d;
}

// Does not start: the arguments are not known before openRoute().
PatientWizardViewModel::PatientWizardViewModel(QObject* parent)
    : StateViewModel<PatientWizardState>(PatientWizardState{}, nullptr, parent), m_deps(registryDependencies()) {}

// The base class is initialised before the members, so deps.toast is read before `deps` is moved
// into m_deps.
PatientWizardViewModel::PatientWizardViewModel(Arguments args, Dependencies deps, QObject* parent)
    : StateViewModel<PatientWizardState>(PatientWizardState{}, deps.toast, parent),
      m_args(std::move(args)),
      m_deps(std::move(deps)) {
    start();
}

PatientWizardViewModel::~PatientWizardViewModel() = default;

void PatientWizardViewModel::openRoute(QObject* router, int entryId) {
    // A view model that has started keeps its arguments; a second call does nothing. If the entry
    // has no matching arguments, m_args stays empty and the wizard starts for a new patient.
    if (m_started) return;
    if (const auto a = routeArgsOf<PatientWizardRouteArgs>(router, entryId))
        m_args = {.initialName = a->initialName,
                  .patient = a->patient,
                  .activePrescriptions = a->activePrescriptions.value_or(std::vector<PrescriptionWithDetails>{}),
                  .preSelectedStart = a->preSelectedStart,
                  .preSelectedTherapistId = a->preSelectedTherapistId};
    // Sent before start(), as hasPatient and hasSlot depend on the arguments and are announced by
    // this signal alone.
    Q_EMIT argumentsChanged();
    start();
}

bool PatientWizardViewModel::isCurrentRoute(QObject* router, int entryId) const {
    auto* r = qobject_cast<AppRouter*>(router);
    // Without an AppRouter there is no stack to compare with, and the page counts as the current
    // one. A router without entries gives false.
    if (!r) return true;
    return !r->entries().empty() && r->entries().back().id == entryId;
}

void PatientWizardViewModel::start() {
    if (m_started) return;
    m_started = true;
    // At most one of these two fills anything: the first needs a patient, the second returns if
    // there is one. Both must run before the connections below, or the prefill would count as the
    // user's input.
    applyExistingPatient();
    applyInitialName();

    // From now on a change of a field is the user's.
    for (TextController* field : {&m_firstName, &m_lastName, &m_email, &m_phone, &m_availability, &m_street,
                                  &m_houseNumber, &m_zip, &m_city, &m_insuranceCompany, &m_insuranceNumber})
        connect(field, &TextController::textChanged, this, [this] { markEntered(); });
    connect(&m_firstName, &TextController::textChanged, this, [this] { onFirstNameChanged(); });
    for (TextController* field : {&m_lastName, &m_email, &m_phone, &m_zip})
        connect(field, &TextController::textChanged, this, [this] { notifyStateChanged(); });
    // The initial name was set before the connection existed, so the handler is run once by hand
    // for a new patient.
    if (!m_args.patient) onFirstNameChanged();
    if (AddressService* address = m_deps.address) {
        connect(&m_zip, &TextController::textChanged, this, [this, address] { address->setPostalCodeInput(m_zip.text()); });
        connect(&m_street, &TextController::textChanged, this,
                [this, address] { address->setStreetQueryInput(m_street.text()); });
        // The lookup is shared and outlives the wizard, so a locality selected through it earlier
        // is cleared.
        address->setSelectedLocalityObject(nullptr);
    }
    // This field is not among those that call markEntered(): a search alone does not make leaving
    // ask first.
    connect(&m_treatmentSearch, &TextController::textChanged, this, [this] {
        PatientWizardState next = state();
        next.treatmentSearch = m_treatmentSearch.text();
        setState(std::move(next));
    });

    applyExistingPrescriptions();
    // Needs the taken-over drafts from the line above and must be set before recomputeSteps()
    // reads it. Two prescriptions, one of them without treatments, give true; if both have some,
    // the treatments page is left out.
    m_asksTreatments = state().prescriptions.empty() ||
                       std::any_of(state().prescriptions.begin(), state().prescriptions.end(),
                                   [](const PatientWizardPrescription& d) { return d.treatments.empty(); });
    recomputeSteps();
    // recomputeSteps() keeps a step that is in the list, wherever it stands, so the start on the
    // first page is set explicitly.
    if (!state().steps.empty()) {
        PatientWizardState next = state();
        next.step = next.steps.front();
        setState(std::move(next));
    }

    // Loading.
    if (AddressService* address = m_deps.address) {
        // An empty result leaves the chosen locality alone; of several the first is taken.
        listenTo(address->localityResults(), [this](const QList<Locality>& found) {
            if (!found.isEmpty()) selectLocality(found.front());
        });
        listenTo(address->streetResults(), [this](const QList<Street>& found) {
            m_streetSuggestions = streetsOnceByName(found);
            // The suggestions are a member outside the state, so no setState() announces them.
            notifyStateChanged();
        });
    }
    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& list) {
        std::vector<Therapist> active;
        for (const Therapist& t : list)
            if (t.active && !t.deleted) active.push_back(t);
        PatientWizardState next = state();
        // Has to read `active` before the next line moves it away.
        next.therapyTypes = TherapistRoleUsage::fromTherapists(active).prescriptionTypes();
        next.allTherapists = SharedList<Therapist>(std::move(active));
        setState(std::move(next));
        // loaded() reads this flag, which is set only after setState(); the notification at the
        // end lets the views see it. ensureFirstPrescription() runs in between, when the new
        // therapists and therapy types are already in the state.
        m_therapistsLoaded = true;
        ensureFirstPrescription();
        notifyStateChanged();
    });
    listenTo(m_deps.treatments, [this](const std::vector<Treatment>& list) {
        std::vector<Treatment> live;
        for (const Treatment& t : list)
            if (!t.deleted) live.push_back(t);
        PatientWizardState next = state();
        next.allTreatments = SharedList<Treatment>(std::move(live));
        setState(std::move(next));
    });
    listenTo(m_deps.practice, [this](const std::optional<Office>& office) {
        // A missing practice or an unset value counts as enabled for the offered types, while the
        // scope gets the optional itself and can still tell unset from false.
        const std::optional<bool> gkv = office ? office->gkvEnabled : std::nullopt;
        const bool gkvEnabled = gkv.value_or(true);
        const InsuranceScope scope = insuranceScopeFromValue(office ? office->insuranceScope : std::nullopt, gkv);
        PatientWizardState next = state();
        next.gkvEnabled = gkvEnabled;
        next.insuranceTypes = selectableInsuranceTypes(gkvEnabled, scope != InsuranceScope::statutoryOnly);
        setState(std::move(next));
        m_officeLoaded = true;
        // Both values written above decide which prescription forms are offered, and with them
        // whether the form page is asked.
        recomputeSteps();
    });
}

void PatientWizardViewModel::dispose() {
    // Cut off first, so that a text changed during the teardown no longer reaches the handlers.
    for (TextController* field : {&m_firstName, &m_lastName, &m_email, &m_phone, &m_availability, &m_treatmentSearch,
                                  &m_street, &m_houseNumber, &m_zip, &m_city, &m_insuranceCompany, &m_insuranceNumber})
        field->disconnect(this);
    for (auto& [key, field] : m_countControllers) {
        field->disconnect(this);
        // Ownership is released before deleteLater(), so the field lives until the event loop
        // deletes it, and clear() below finds only empty pointers and does not delete it again.
        field.release()->deleteLater();
    }
    m_countControllers.clear();
    StateViewModel<PatientWizardState>::dispose();
}

// ---- Prefill

void PatientWizardViewModel::applyExistingPatient() {
    if (!m_args.patient) return;
    const Patient& p = m_args.patient->patient;
    m_firstName.setText(p.firstName);
    m_lastName.setText(p.lastName);
    m_email.setText(p.email.value_or(QString()));
    m_phone.setText(p.phoneNumber.value_or(QString()));
    m_availability.setText(p.availability.value_or(QString()));
    PatientWizardState next = state();
    // A stored value that cannot be read leaves the type empty, the same condition under which
    // insuranceWasMissing() is true.
    next.insuranceType = insuranceTypeFromDbValue(p.insuranceType);
    setState(std::move(next));
}

void PatientWizardViewModel::applyInitialName() {
    if (m_args.patient || !m_args.initialName) return;
    const QStringList words = m_args.initialName->trimmed().split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    // The last word becomes the last name, the rest the first name: "Anna Maria Muster" gives
    // "Muster" and "Anna Maria". A single word fills only the last name, and blank text fills
    // nothing.
    m_lastName.setText(words.back());
    if (words.size() > 1) m_firstName.setText(words.mid(0, words.size() - 1).join(u' '));
}

void PatientWizardViewModel::applyExistingPrescriptions() {
    std::vector<PatientWizardPrescription> drafts = state().prescriptions;
    for (const PrescriptionWithDetails& p : m_args.activePrescriptions) {
        // Drafts are addressed by this running key, not by their place in the list, so a key still
        // fits after another draft is removed. Two taken-over prescriptions get 1 and 2 in a fresh
        // wizard.
        const int key = m_nextPrescriptionKey++;
        // A missing number becomes "0", which canProceed() does not accept if the prescriptions
        // page is asked.
        const QString count = QString::number(p.prescription.numberOfAppointments.value_or(0));
        drafts.push_back({.key = key,
                          .existingId = p.prescription.id,
                          .therapyType = appointmentTypeFromValue(p.prescription.therapyType),
                          .appointmentCount = count,
                          .treatments = p.treatments});
        countField(key, count);
    }
    PatientWizardState next = state();
    next.prescriptions = std::move(drafts);
    setState(std::move(next));
}

// ---- Finishing: the treatment links (the rest of the finish is in patient_wizard_finish.cpp)

void PatientWizardViewModel::setSaving(bool saving) {
    PatientWizardState next = state();
    // While this is true, canProceed(), canGoBack() and canSkip() are all false, which blocks
    // next(), back() and skipPrescriptions().
    next.saving = saving;
    setState(std::move(next));
}

// The prescription and the draft are taken by value, as the coroutine can still run when the
// caller's own objects are gone; `links` is a bare pointer and must outlive it.
QCoro::Task<void> saveWizardTreatments(UniversalAssociationService* links, Prescription prescription,
                                       PatientWizardPrescription draft, std::optional<qint64> n) {
    // Checked before the service, so a missing service is an error only when there is something to
    // link.
    if (!prescription.id || draft.treatments.empty()) co_return;
    if (!links) throw std::logic_error("Keine Verknüpfungen möglich.");
    // Every treatment of the draft gets the same count: 6 stays 6, while a missing count, 0 or a
    // negative one becomes 1.
    const qint64 count = n && *n >= 1 ? *n : 1;
    std::vector<qint64> ids;
    std::map<qint64, Json> extra;
    for (const Treatment& t : draft.treatments)
        if (t.id) {
            ids.push_back(*t.id);
            extra[*t.id] = Json{{"count", count}};
        }
    // From the links the device holds for the prescription (none for a new one).
    LoadedLinks held;
    // getAll() is not limited to one prescription, so the links of others are filtered out here;
    // otherwise they would be passed on as held by this one.
    for (const PrescriptionTreatment& link :
         co_await links->getAssociationConfig<PrescriptionTreatment, Prescription, Treatment>().linkDao->getAll())
        if (link.prescriptionId == *prescription.id) held.add(link.treatmentId, Json{{"count", link.count}});
    co_await links->syncAssociations<PrescriptionTreatment, Prescription, Treatment>(*prescription.id, ids, std::move(held),
                                                                                     extra);
}

}  // namespace halvex
