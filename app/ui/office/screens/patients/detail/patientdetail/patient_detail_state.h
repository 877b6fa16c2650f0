/*
 * Holds the state of the patient detail screen as a value: the public methods only read, and a
 * change is described in a PatientDetailStateChanges and passed to copyWith(), which returns a new
 * state. Simple flags and the first name suggestion are also published as gadget properties for
 * Qt's meta-object system, whereas the lists and optional records are reached through the C++
 * getters. Many of those getters hand out references or spans into the object, so the state must
 * outlive their use.
 */
#pragma once

#include "core/timestamp.h"
#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient_referral.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/therapist.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/row/copy_arg.h"
#include "data/services/address_lookup/address_service.h"

#include <QObject>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace halvex {

// The changes of one PatientDetailState::copyWith: a field not given keeps its value; the eight
// optional fields (CopyArg) are cleared by an explicit std::nullopt.
struct PatientDetailStateChanges {
    CopyArg<PatientWithDetails> patient;
    // For flags and lists a plain std::optional is enough: absent means keep, and a given value,
    // false or an empty list included, is taken over. CopyArg is used where the state's own field
    // can be empty, because keeping and clearing must then be told apart.
    std::optional<bool> patientEditMode;
    std::optional<bool> highlightMissingFields;
    std::optional<bool> therapistPickerRequested;
    CopyArg<TitleType> title;
    CopyArg<GenderType> gender;
    CopyArg<Timestamp> birthDate;
    // When the changes are written with designated initializers, the names must follow this
    // declaration order, so moving a field can break callers.
    std::optional<std::vector<Locality>> localitySuggestions;
    std::optional<std::vector<Street>> streetSuggestions;
    std::optional<std::vector<QString>> insuranceSuggestions;
    CopyArg<QString> firstNameSuggestion;
    std::optional<bool> isLocalitySelected;
    CopyArg<Therapist> selectedTherapist;
    CopyArg<InsuranceType> insuranceType;
    std::optional<bool> beihilfe;
    std::optional<bool> coPaymentExempt;
    CopyArg<Timestamp> coPaymentExemptUntil;
    std::optional<std::vector<Therapist>> therapists;
    std::optional<std::vector<PrescriptionWithDetails>> prescriptions;
    std::optional<std::vector<Invoice>> invoices;
    std::optional<std::vector<SentEmail>> sentEmails;
    std::optional<std::vector<PatientReferral>> referrals;
    // This list and the next have the same type, so mixing them up still compiles. copyWith() does
    // not derive one from the other; a caller that changes both passes both.
    std::optional<std::vector<AppointmentWithDetails>> appointmentsWithoutPrescription;
    std::optional<std::vector<AppointmentWithDetails>> allAppointments;
    std::optional<std::vector<PainArea>> painAreas;
    std::optional<std::vector<Complaint>> complaints;
    std::optional<bool> editWarning;
    std::optional<std::vector<PatientSignature>> signatures;
    std::optional<std::vector<OfficeDocument>> officeDocuments;
    std::optional<std::vector<AnamnesisForm>> anamnesisForms;
    // The two proposal lists share their element type with signatures, so only the field name
    // keeps the three apart.
    std::optional<std::vector<PatientSignature>> pendingProposals;
    std::optional<std::vector<PatientSignature>> pendingComplaintProposals;
};

// The screen state of one patient (or of a new one): the saved patient, the form values that are no
// plain texts, the suggestions and every list of related records the tabs show. Value equality over
// all fields in declaration order, lists element by element.
class PatientDetailState {
    // The properties have no WRITE, so the meta-object system can read but not set them. A gadget
    // has no signals either: a holder of the state has to announce that it was replaced.
    Q_GADGET
    Q_PROPERTY(bool patientEditMode READ patientEditMode)
    Q_PROPERTY(bool highlightMissingFields READ highlightMissingFields)
    Q_PROPERTY(bool therapistPickerRequested READ therapistPickerRequested)
    Q_PROPERTY(bool editWarning READ editWarning)
    Q_PROPERTY(bool isLocalitySelected READ isLocalitySelected)
    Q_PROPERTY(bool beihilfe READ beihilfe)
    Q_PROPERTY(bool coPaymentExempt READ coPaymentExempt)
    Q_PROPERTY(bool stored READ stored)
    Q_PROPERTY(QString firstNameSuggestion READ firstNameSuggestionText)
public:
    // The reference points into this state. Do not keep it beyond the state's life or across an
    // assignment to it.
    const std::optional<PatientWithDetails>& patient() const { return m_patient; }
    bool patientEditMode() const { return m_patientEditMode; }
    bool highlightMissingFields() const { return m_highlightMissingFields; }
    bool therapistPickerRequested() const { return m_therapistPickerRequested; }
    std::optional<TitleType> title() const { return m_title; }
    std::optional<GenderType> gender() const { return m_gender; }
    const std::optional<Timestamp>& birthDate() const { return m_birthDate; }
    // A view, not a copy. Taken from a temporary, as in state.copyWith(c).localitySuggestions(),
    // it dangles once the full expression ends; store the new state first. The same holds for the
    // other span getters.
    std::span<const Locality> localitySuggestions() const { return m_localitySuggestions; }
    std::span<const Street> streetSuggestions() const { return m_streetSuggestions; }
    std::span<const QString> insuranceSuggestions() const { return m_insuranceSuggestions; }
    const std::optional<QString>& firstNameSuggestion() const { return m_firstNameSuggestion; }
    bool isLocalitySelected() const { return m_isLocalitySelected; }
    const std::optional<Therapist>& selectedTherapist() const { return m_selectedTherapist; }
    std::optional<InsuranceType> insuranceType() const { return m_insuranceType; }
    bool beihilfe() const { return m_beihilfe; }
    bool coPaymentExempt() const { return m_coPaymentExempt; }
    const std::optional<Timestamp>& coPaymentExemptUntil() const { return m_coPaymentExemptUntil; }
    std::span<const Therapist> therapists() const { return m_therapists; }
    std::span<const PrescriptionWithDetails> prescriptions() const { return m_prescriptions; }
    std::span<const Invoice> invoices() const { return m_invoices; }
    std::span<const SentEmail> sentEmails() const { return m_sentEmails; }
    std::span<const PatientReferral> referrals() const { return m_referrals; }
    std::span<const AppointmentWithDetails> appointmentsWithoutPrescription() const {
        return m_appointmentsWithoutPrescription;
    }
    std::span<const AppointmentWithDetails> allAppointments() const { return m_allAppointments; }
    std::span<const PainArea> painAreas() const { return m_painAreas; }
    std::span<const Complaint> complaints() const { return m_complaints; }
    bool editWarning() const { return m_editWarning; }
    std::span<const PatientSignature> signatures() const { return m_signatures; }
    std::span<const OfficeDocument> officeDocuments() const { return m_officeDocuments; }
    std::span<const AnamnesisForm> anamnesisForms() const { return m_anamnesisForms; }
    std::span<const PatientSignature> pendingProposals() const { return m_pendingProposals; }
    std::span<const PatientSignature> pendingComplaintProposals() const { return m_pendingComplaintProposals; }

    // Tells only that a patient is present. It does not look at the id, so it can be true while
    // patientId() is empty.
    bool stored() const { return m_patient.has_value(); }
    // Empty in two cases: there is no patient, or the patient has no id. Check the result before
    // using it as a key.
    std::optional<qint64> patientId() const { return m_patient ? m_patient->patient.id : std::nullopt; }
    // Gives the property a plain QString. An absent suggestion and an empty one look the same
    // here; firstNameSuggestion() keeps them apart.
    QString firstNameSuggestionText() const { return m_firstNameSuggestion.value_or(QString()); }

    // The initial state: the given patient (none for a new one) and the edit flag; all else empty.
    static PatientDetailState initial(std::optional<PatientWithDetails> patient, bool patientEditMode);
    // Leaves this object untouched and returns a full copy, lists included, so several changes are
    // better gathered in one call than chained.
    PatientDetailState copyWith(PatientDetailStateChanges c) const;
    // "PatientDetailState(patient: …, patientEditMode: …, …)" over every field in order.
    QString toString() const;
    // Computed from toString() on each call and not cached, so its cost grows with the lists.
    std::size_t hash() const;
    // Being defaulted, it covers a newly added member without an edit, but the member's type must
    // itself be comparable. List order counts: ids 1, 2 and 2, 1 are unequal.
    friend bool operator==(const PatientDetailState&, const PatientDetailState&) = default;

private:
    std::optional<PatientWithDetails> m_patient;
    // The initializers of the flags are needed: initial() default-constructs the state and sets
    // just the patient and this flag, and a bool without one would hold an indeterminate value.
    bool m_patientEditMode = false;
    bool m_highlightMissingFields = false;
    bool m_therapistPickerRequested = false;
    // Held apart from m_patient: replacing the patient through copyWith() does not update this
    // value or the other form values, nor the reverse.
    std::optional<TitleType> m_title;
    std::optional<GenderType> m_gender;
    std::optional<Timestamp> m_birthDate;
    std::vector<Locality> m_localitySuggestions;
    std::vector<Street> m_streetSuggestions;
    std::vector<QString> m_insuranceSuggestions;
    std::optional<QString> m_firstNameSuggestion;
    bool m_isLocalitySelected = false;
    std::optional<Therapist> m_selectedTherapist;
    std::optional<InsuranceType> m_insuranceType;
    bool m_beihilfe = false;
    bool m_coPaymentExempt = false;
    std::optional<Timestamp> m_coPaymentExemptUntil;
    // The record lists start empty, so an empty list does not tell whether records were supplied
    // yet or there are none.
    std::vector<Therapist> m_therapists;
    std::vector<PrescriptionWithDetails> m_prescriptions;
    std::vector<Invoice> m_invoices;
    std::vector<SentEmail> m_sentEmails;
    std::vector<PatientReferral> m_referrals;
    std::vector<AppointmentWithDetails> m_appointmentsWithoutPrescription;
    std::vector<AppointmentWithDetails> m_allAppointments;
    std::vector<PainArea> m_painAreas;
    std::vector<Complaint> m_complaints;
    // Its place among the lists matters for toString(), which prints the fields in this order.
    bool m_editWarning = false;
    std::vector<PatientSignature> m_signatures;
    std::vector<OfficeDocument> m_officeDocuments;
    std::vector<AnamnesisForm> m_anamnesisForms;
    std::vector<PatientSignature> m_pendingProposals;
    std::vector<PatientSignature> m_pendingComplaintProposals;
};

}  // namespace halvex

