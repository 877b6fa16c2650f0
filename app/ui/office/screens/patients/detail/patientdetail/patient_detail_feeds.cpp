// The patient page's live lists: the record feeds it listens to (started once the patient is stored),
// the role, the practice and the address lookup, and the editors' own listeners.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/database/daos/patient_signature_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

// A message that was not sent yet is placed by its creation time.
Timestamp sentOrCreated(const SentEmail& m) { return m.sentAt.value_or(m.createdAt); }

}  // namespace

// ---- Listeners

void PatientDetailViewModel::startPatientListeners() {
    // Does nothing until the patient has an id, and may be called again once a new patient was
    // stored. The flag keeps a second call from subscribing twice, which would handle every
    // delivered list twice.
    if (m_patientListenersStarted || !state().patientId()) return;
    m_patientListenersStarted = true;
    listenForPrescriptions();
    listenForAppointments();
    listenForInvoices();
    listenForSentEmails();
    listenForPainAreas();
    listenForReferrals();
    listenForPatientImages();
    listenForPatientUpdates();
}

// Both the prescription feed and the appointment feed end here. Each passes its own new list and
// nullopt for the other, which is then taken from the state. With prescription 5 known and
// appointments pointing to 5, to 7 and to none, the last two end up without a prescription.
void PatientDetailViewModel::updateAppointmentsWithoutPrescription(
    std::optional<std::vector<PrescriptionWithDetails>> prescriptions,
    std::optional<std::vector<AppointmentWithDetails>> appointments) {
    // One branch is a variable and the other a temporary, so the result is a temporary copy that
    // the reference keeps alive. Moving from `prescriptions` further down therefore leaves `ps`
    // intact; `as` works the same way.
    const auto& ps = prescriptions ? *prescriptions
                                   : std::vector<PrescriptionWithDetails>(state().prescriptions().begin(),
                                                                          state().prescriptions().end());
    const auto& as = appointments ? *appointments
                                  : std::vector<AppointmentWithDetails>(state().allAppointments().begin(),
                                                                        state().allAppointments().end());
    std::set<qint64> ids;
    for (const auto& p : ps)
        if (p.prescription.id) ids.insert(*p.prescription.id);
    // An appointment whose prescription is not in the list counts as one without. If the
    // appointments arrive before the prescriptions, those with a prescription are listed here too,
    // until the other feed delivers and the list is worked out again.
    std::vector<AppointmentWithDetails> without;
    for (const auto& a : as)
        if (!a.appointment.prescriptionId || !ids.count(*a.appointment.prescriptionId)) without.push_back(a);
    // The derived list and its source go out in one change, so no listener sees new appointments
    // beside an outdated selection. A list that was not handed in is left out of the change.
    PatientDetailStateChanges c;
    c.appointmentsWithoutPrescription = std::move(without);
    if (prescriptions) c.prescriptions = std::move(*prescriptions);
    if (appointments) c.allAppointments = std::move(*appointments);
    announce(state().copyWith(std::move(c)));
}

void PatientDetailViewModel::listenForPrescriptions() {
    if (!state().patient() || !m_deps.prescriptions) return;
    listenTo(m_deps.prescriptions->observePrescriptionsWithDetails(), [this](const std::vector<PrescriptionWithDetails>& all) {
        // Read at each delivery and not captured as in the other feeds. Without an id nothing
        // matches, and the patient's list becomes empty.
        const std::optional<qint64> id = state().patientId();
        std::vector<PrescriptionWithDetails> mine;
        for (const auto& p : all)
            if (id && p.prescription.patientId == id) mine.push_back(p);
        updateAppointmentsWithoutPrescription(std::move(mine), std::nullopt);
    }, errorToast(u"Fehler beim Laden der Rezepte."_qs));
}

void PatientDetailViewModel::listenForAppointments() {
    const auto id = state().patientId();
    if (!id || !m_deps.appointments) return;
    // This feed is already limited to the patient, so the list is passed on unfiltered.
    listenTo(m_deps.appointments->observeAppointmentsForPatient(*id), [this](const std::vector<AppointmentWithDetails>& list) {
        updateAppointmentsWithoutPrescription(std::nullopt, list);
    }, errorToast(u"Fehler beim Laden der Termine."_qs));
}

void PatientDetailViewModel::listenForInvoices() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    // The entity feed delivers the invoices of all patients, so the patient's own are picked out
    // at every delivery. The id is captured by value, because the callback runs long after this
    // method has returned.
    listenTo(m_deps.entities->observe<Invoice>(), [this, id](const std::vector<Invoice>& list) {
        std::vector<Invoice> mine;
        for (const Invoice& i : list)
            if (i.patientId == id) mine.push_back(i);
        announce(state().copyWith({.invoices = std::move(mine)}));
    }, errorToast(u"Fehler beim Laden der Rechnungen."_qs));
}

void PatientDetailViewModel::listenForSentEmails() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<SentEmail>(), [this, id](const std::vector<SentEmail>& list) {
        std::vector<SentEmail> mine;
        // Letters that are still pending are held back, as are deleted messages and those of other
        // patients.
        for (const SentEmail& m : list)
            if (!m.deleted && m.patientId == id && !(m.provider == u"letter" && m.status == u"pending")) mine.push_back(m);
        // Newest first, and messages of the same moment keep the feed's order. One created at 9:00
        // and sent at 11:00 stands before one sent at 10:00.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const SentEmail& a, const SentEmail& b) { return sentOrCreated(b) < sentOrCreated(a); });
        announce(state().copyWith({.sentEmails = std::move(mine)}));
    }, errorToast(u"Fehler beim Laden der Nachrichten."_qs));
}

void PatientDetailViewModel::listenForPainAreas() {
    const auto id = state().patientId();
    if (!id) return;
    // The pain areas and the complaints come from separate services, and either is followed even
    // when the other is absent.
    if (m_deps.painAreas)
        listenTo(m_deps.painAreas->observePainAreasForPatient(*id), [this](const std::vector<PainArea>& list) {
            announce(state().copyWith({.painAreas = list}));
        }, errorToast(u"Fehler beim Laden der Beschwerden."_qs));
    if (m_deps.complaints)
        listenTo(m_deps.complaints->observeForPatient(*id), [this](const std::vector<Complaint>& list) {
            announce(state().copyWith({.complaints = list}));
        });
}

void PatientDetailViewModel::listenForReferrals() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<PatientReferral>(), [this, id](const std::vector<PatientReferral>& list) {
        std::vector<PatientReferral> mine;
        for (const PatientReferral& r : list)
            if (r.patientId == *id && !r.deleted) mine.push_back(r);
        // Newest first, with undated referrals at the end. Two undated ones compare as equal in
        // both directions, which the sort requires of its comparison, and so they keep the feed's
        // order.
        std::stable_sort(mine.begin(), mine.end(), [](const PatientReferral& a, const PatientReferral& b) {
            if (!a.createdAt || !b.createdAt) return a.createdAt.has_value() && !b.createdAt.has_value();
            return *b.createdAt < *a.createdAt;
        });
        announce(state().copyWith({.referrals = std::move(mine)}));
    });
}

void PatientDetailViewModel::listenForPatientImages() {
    const auto id = state().patientId();
    if (!id) return;
    if (m_deps.images)
        listenTo(m_deps.images->observeImagesForPatient(*id), [this](const std::vector<PatientImage>& list) {
            // The pictures are a member of the view model and not part of the state, so the page
            // is told by notify() instead of announce().
            patientImages = list;
            notify();
        }, errorToast(u"Fehler beim Laden der Bilder."_qs));
    if (m_deps.signatures) {
        // Three lists come from the same source: the patient's signatures, the pending proposals
        // and the pending complaint proposals. Each has its own field in the state, so none
        // overwrites another.
        listenTo(m_deps.signatures->observeByPatient(*id), [this](const std::vector<PatientSignature>& list) {
            announce(state().copyWith({.signatures = list}));
        });
        listenTo(m_deps.signatures->observePendingProposals(*id), [this](const std::vector<PatientSignature>& list) {
            // The state holds the proposals before the automatic step starts. Every delivery
            // starts that step again, so a proposal that is still pending can reach it more than
            // once.
            announce(state().copyWith({.pendingProposals = list}));
            (void)autoApplyAvailabilityFromProposals(list);
        });
        listenTo(m_deps.signatures->observePendingComplaintProposals(*id),
                 [this](const std::vector<PatientSignature>& list) {
                     announce(state().copyWith({.pendingComplaintProposals = list}));
                 });
    }
    if (m_deps.entities) {
        // Documents and anamnesis forms are taken over as delivered, without a filter by patient.
        listenTo(m_deps.entities->observe<OfficeDocument>(), [this](const std::vector<OfficeDocument>& list) {
            announce(state().copyWith({.officeDocuments = list}));
        });
        listenTo(m_deps.entities->observe<AnamnesisForm>(), [this](const std::vector<AnamnesisForm>& list) {
            announce(state().copyWith({.anamnesisForms = list}));
        });
    }
    (void)loadPatientImages();
}

void PatientDetailViewModel::listenForTherapists() {
    if (!m_deps.entities) return;
    listenTo(m_deps.entities->observe<Therapist>(), [this](const std::vector<Therapist>& list) {
        // Announced first, so that the selection is checked against a list the page already has.
        announce(state().copyWith({.therapists = list}));
        const auto& selected = state().selectedTherapist();
        // Only for a patient not stored yet: a selected therapist who has left the list is
        // dropped. A stored patient keeps the assignment, which listenForPatientUpdates maintains.
        if (!state().patient() && selected &&
            std::none_of(list.begin(), list.end(), [&](const Therapist& t) { return t.id == selected->id; }))
            announce(state().copyWith({.selectedTherapist = std::nullopt}));
        // A new patient gets the only active therapist by default. The state is read again because
        // the step above may just have cleared the selection: if the selected therapist 4
        // disappears and only 7 is active, 4 is dropped and 7 takes the place.
        const std::optional<Therapist> sole = TherapistService::soleActiveTherapist(list);
        if (sole && !state().patient() && !state().selectedTherapist())
            announce(state().copyWith({.selectedTherapist = sole}));
    }, errorToast(u"Fehler beim Laden der Therapeuten."_qs));
}

void PatientDetailViewModel::listenForPatientUpdates() {
    const auto id = state().patientId();
    if (!id || !m_deps.entities) return;
    listenTo(m_deps.entities->observe<Patient>(), [this, id](const std::vector<Patient>& list) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const Patient& p) { return p.id == id; });
        if (it == list.end() || !state().patient()) return;
        const PatientWithDetails& current = *state().patient();
        // The feed also delivers when some other patient changed. Comparing the serialized records
        // stops here if this one is the same, which spares the form a needless reload.
        if (it->toJson(false).dump() == current.patient.toJson(false).dump()) return;
        std::optional<Therapist> therapist = current.therapist;
        // The therapist is looked up again only when the assignment changed. If the new one is not
        // among the loaded therapists, the patient is shown without one.
        if (it->therapistId != current.patient.therapistId) {
            therapist.reset();
            // The check of `t.id` keeps a therapist without an id out of the match.
            for (const Therapist& t : state().therapists())
                if (t.id && t.id == it->therapistId) {
                    therapist = t;
                    break;
                }
        }
        // The next appointment is not part of the patient record, so it is carried over from the
        // current details; otherwise it would be lost with every update.
        const PatientWithDetails next{.patient = *it, .therapist = therapist, .nextAppointment = current.nextAppointment};
        announce(state().copyWith({.patient = next}));
        // While the form is being edited only the state takes the new record. Reloading the
        // editors would wipe out what was typed and the pending preferences.
        if (!state().patientEditMode()) initializeWithPatient(next);
    });
}

void PatientDetailViewModel::listenToCurrentUserRole() {
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        const bool can = rights.can(OfficePermission::deleteRecords);
        // Unchanged rights end here, so the page is only told when the answer for deleting records
        // really changes.
        if (can == canDeleteRecords) return;
        canDeleteRecords = can;
        notify();
    });
    listenTo(m_deps.lockStates, [this](const AppLockState& lock) {
        const bool therapist = lock.effectiveRole == UserRole::therapist;
        // Stricter than the role: a therapist session also needs the therapist access type and a
        // known therapist id. The two flags can therefore differ, and either one changing is
        // enough to notify.
        const bool session = lock.activeAccessType == ActiveAccessType::therapist && lock.activeTherapistId.has_value();
        if (therapist == isTherapistRole && session == therapistSession) return;
        isTherapistRole = therapist;
        therapistSession = session;
        notify();
    });
}

void PatientDetailViewModel::listenForOffice() {
    if (!m_deps.office) return;
    listenTo(m_deps.office->observeOffice(), [this](const std::optional<Office>& value) {
        office = value;
        // Without an office, or with the setting left empty, statutory insurance counts as
        // enabled; only a stored false turns it off.
        gkvEnabled = value && value->gkvEnabled ? *value->gkvEnabled : true;
        // Private insurance is offered for every scope except statutoryOnly. The scope is worked
        // out from its own value together with the statutory setting.
        privateInsuranceOffered =
            insuranceScopeFromValue(value ? value->insuranceScope : std::nullopt,
                                    value ? value->gkvEnabled : std::nullopt) != InsuranceScope::statutoryOnly;
        notify();
    });
}

void PatientDetailViewModel::listenForAddressSuggestions() {
    if (!m_deps.address) return;
    listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) {
        if (list.isEmpty()) {
            announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}}));
            return;
        }
        // Only an answer for a code typed into this form: the lookup replays what other forms asked.
        if (!m_zipTyped || list.front().postalCode != zipController.text().trimmed()) return;
        // Of several places sharing a postal code the first is taken. selectLocality writes the
        // code back with m_loading set, so its answer does not start another lookup.
        selectLocality(list.front());
    });
    listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
        // A street that is delivered several times is offered once per name.
        announce(state().copyWith({.streetSuggestions = streetsOnceByName(list)}));
    });
}

void PatientDetailViewModel::attachEditorListeners() {
    connect(&firstNameController, &TextController::textChanged, this, [this] {
        // The title narrows the suggestion to male or female names. With another title, or none,
        // both flags are false.
        const auto title = state().title();
        const bool male = title == TitleType::herr, female = title == TitleType::frau;
        announce(state().copyWith(
            {.firstNameSuggestion = m_nameService->getAutocompleteSuggestion(firstNameController.text(), male, female)}));
    });
    connect(&zipController, &TextController::textChanged, this, [this] {
        // Texts set by the program neither start a lookup nor count as typed. Without this,
        // loading a record would set m_zipTyped, and a replayed answer for the same code could
        // replace the stored city.
        if (m_loading) return;
        m_zipTyped = true;
        if (m_deps.address) m_deps.address->setPostalCodeInput(zipController.text());
    });
    connect(&streetController, &TextController::textChanged, this, [this] {
        // Keeps a street that was loaded or picked from being looked up again.
        if (m_loading) return;
        if (m_deps.address) m_deps.address->setStreetQueryInput(streetController.text());
    });
    // The insurer's suggestions also depend on the insurance type, so updateInsuranceType calls
    // the same method.
    connect(&insuranceCompanyController, &TextController::textChanged, this, [this] { updateInsuranceSuggestions(); });
}

}  // namespace halvex
