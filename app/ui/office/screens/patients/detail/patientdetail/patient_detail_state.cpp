/*
 * Builds, updates and prints the screen state of one patient. A state starts in initial(), and
 * later versions come from copyWith(), which copies the current one and lays the given changes
 * over it, so the source object stays as it was. The helpers at the top turn single values and
 * lists into text; toString() joins their results, and hash() is computed from that string. A new
 * field has to be added by hand to copyWith() and toString(), while the defaulted equality in the
 * header picks it up by itself.
 */
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_state.h"

#include <QStringList>

#include <QHash>

namespace halvex {

namespace {

// The overload is chosen by the type of the value. Pass text as a QString: a raw literal would
// land here, because pointer to bool is a standard conversion and beats the one to QString.
QString text(bool v) { return v ? u"true"_qs : u"false"_qs; }
QString text(const QString& v) { return v; }
QString text(const Timestamp& t) { return t.toIsoString(); }
QString text(TitleType v) { return enumTextForm(v); }
QString text(GenderType v) { return enumTextForm(v); }
QString text(InsuranceType v) { return enumTextForm(v); }
// Prints a short identity instead of the whole record, e.g. "therapistId: 3)" at the end for a
// therapist with id 3. It reads null both without a therapist and for a therapist without an id;
// the first test guards the access in the second.
QString text(const PatientWithDetails& p) {
    return u"PatientWithDetails(id: "_qs + (p.patient.id ? QString::number(*p.patient.id) : u"null"_qs) + u", name: "_qs +
           p.patient.formattedName() + u", therapistId: "_qs +
           (p.therapist && p.therapist->id ? QString::number(*p.therapist->id) : u"null"_qs) + u')';
}
QString text(const Therapist& t) {
    return u"Therapist(id: "_qs + (t.id ? QString::number(*t.id) : u"null"_qs) + u", name: "_qs + t.firstName + u' ' +
           t.lastName + u')';
}
QString text(const Locality& l) { return u"Locality("_qs + l.postalCode + u", "_qs + l.name + u')'; }
QString text(const Street& s) { return u"Street("_qs + s.name + u')'; }
// An absent value prints as null, a present one goes to the overload for its type. Those overloads
// must stand above this template: argument-dependent lookup does not find names of this unnamed
// namespace at instantiation.
template <typename T>
QString text(const std::optional<T>& v) {
    return v ? text(*v) : u"null"_qs;
}
template <typename T>
QString idOf(const T& r) {
    return r.id ? QString::number(*r.id) : u"null"_qs;
}
// Lists of records show their ids; lists of values show the values.
template <typename T>
QString listText(const std::vector<T>& list) {
    QStringList parts;
    for (const T& x : list) {
        // Decided at compile time per element type, and the other branch is not instantiated, so a
        // record with an id needs no text() overload and a QString needs no id. Ids 4, none and 9
        // give "[4, null, 9]"; an empty list gives "[]".
        if constexpr (requires { x.id; })
            parts << idOf(x);
        else
            parts << text(x);
    }
    return u'[' + parts.join(u", "_qs) + u']';
}
// For this element type the plain function wins over the template. The id is read from the nested
// prescription, not from the element itself.
QString listText(const std::vector<PrescriptionWithDetails>& list) {
    QStringList parts;
    for (const auto& p : list) parts << idOf(p.prescription);
    return u'[' + parts.join(u", "_qs) + u']';
}
// The id comes from the nested appointment; the other details of the element reach neither the
// text nor the hash.
QString listText(const std::vector<AppointmentWithDetails>& list) {
    QStringList parts;
    for (const auto& a : list) parts << idOf(a.appointment);
    return u'[' + parts.join(u", "_qs) + u']';
}

}  // namespace

// Title, gender, insurance type and the other form values stay empty even when a patient is given;
// copyWith() is the way to fill them.
PatientDetailState PatientDetailState::initial(std::optional<PatientWithDetails> patient, bool patientEditMode) {
    PatientDetailState s;
    s.m_patient = std::move(patient);
    s.m_patientEditMode = patientEditMode;
    return s;
}

// The changes come by value so that their lists can be moved into the copy. Fields do not
// influence one another: switching coPaymentExempt off leaves coPaymentExemptUntil alone unless
// the same call clears it.
PatientDetailState PatientDetailState::copyWith(PatientDetailStateChanges c) const {
    PatientDetailState s = *this;
    // No if here: apply() gets the current value and settles keeping, replacing and clearing
    // itself.
    s.m_patient = c.patient.apply(m_patient);
    // Tests whether a flag was given, not whether it is true, so an explicit false does switch the
    // mode off.
    if (c.patientEditMode) s.m_patientEditMode = *c.patientEditMode;
    if (c.highlightMissingFields) s.m_highlightMissingFields = *c.highlightMissingFields;
    if (c.therapistPickerRequested) s.m_therapistPickerRequested = *c.therapistPickerRequested;
    s.m_title = c.title.apply(m_title);
    s.m_gender = c.gender.apply(m_gender);
    s.m_birthDate = c.birthDate.apply(m_birthDate);
    // A given list replaces the old one whole. An empty one therefore clears the suggestions,
    // while a list not given leaves them.
    if (c.localitySuggestions) s.m_localitySuggestions = std::move(*c.localitySuggestions);
    if (c.streetSuggestions) s.m_streetSuggestions = std::move(*c.streetSuggestions);
    if (c.insuranceSuggestions) s.m_insuranceSuggestions = std::move(*c.insuranceSuggestions);
    s.m_firstNameSuggestion = c.firstNameSuggestion.apply(m_firstNameSuggestion);
    if (c.isLocalitySelected) s.m_isLocalitySelected = *c.isLocalitySelected;
    s.m_selectedTherapist = c.selectedTherapist.apply(m_selectedTherapist);
    s.m_insuranceType = c.insuranceType.apply(m_insuranceType);
    if (c.beihilfe) s.m_beihilfe = *c.beihilfe;
    if (c.coPaymentExempt) s.m_coPaymentExempt = *c.coPaymentExempt;
    s.m_coPaymentExemptUntil = c.coPaymentExemptUntil.apply(m_coPaymentExemptUntil);
    if (c.therapists) s.m_therapists = std::move(*c.therapists);
    if (c.prescriptions) s.m_prescriptions = std::move(*c.prescriptions);
    if (c.invoices) s.m_invoices = std::move(*c.invoices);
    if (c.sentEmails) s.m_sentEmails = std::move(*c.sentEmails);
    if (c.referrals) s.m_referrals = std::move(*c.referrals);
    if (c.appointmentsWithoutPrescription) s.m_appointmentsWithoutPrescription = std::move(*c.appointmentsWithoutPrescription);
    if (c.allAppointments) s.m_allAppointments = std::move(*c.allAppointments);
    if (c.painAreas) s.m_painAreas = std::move(*c.painAreas);
    if (c.complaints) s.m_complaints = std::move(*c.complaints);
    if (c.editWarning) s.m_editWarning = *c.editWarning;
    if (c.signatures) s.m_signatures = std::move(*c.signatures);
    if (c.officeDocuments) s.m_officeDocuments = std::move(*c.officeDocuments);
    if (c.anamnesisForms) s.m_anamnesisForms = std::move(*c.anamnesisForms);
    if (c.pendingProposals) s.m_pendingProposals = std::move(*c.pendingProposals);
    if (c.pendingComplaintProposals) s.m_pendingComplaintProposals = std::move(*c.pendingComplaintProposals);
    return s;
}

// Keep the order equal to the member declarations. Record lists with ids add just those ids, so
// editing a record that keeps its id leaves this text unchanged.
QString PatientDetailState::toString() const {
    QStringList f;
    f << u"patient: "_qs + text(m_patient) << u"patientEditMode: "_qs + text(m_patientEditMode)
      << u"highlightMissingFields: "_qs + text(m_highlightMissingFields)
      << u"therapistPickerRequested: "_qs + text(m_therapistPickerRequested) << u"title: "_qs + text(m_title)
      << u"gender: "_qs + text(m_gender) << u"birthDate: "_qs + text(m_birthDate)
      << u"localitySuggestions: "_qs + listText(m_localitySuggestions)
      << u"streetSuggestions: "_qs + listText(m_streetSuggestions)
      << u"insuranceSuggestions: "_qs + listText(m_insuranceSuggestions)
      << u"firstNameSuggestion: "_qs + text(m_firstNameSuggestion)
      << u"isLocalitySelected: "_qs + text(m_isLocalitySelected)
      << u"selectedTherapist: "_qs + text(m_selectedTherapist) << u"insuranceType: "_qs + text(m_insuranceType)
      << u"beihilfe: "_qs + text(m_beihilfe) << u"coPaymentExempt: "_qs + text(m_coPaymentExempt)
      << u"coPaymentExemptUntil: "_qs + text(m_coPaymentExemptUntil) << u"therapists: "_qs + listText(m_therapists)
      << u"prescriptions: "_qs + listText(m_prescriptions) << u"invoices: "_qs + listText(m_invoices)
      << u"sentEmails: "_qs + listText(m_sentEmails) << u"referrals: "_qs + listText(m_referrals)
      << u"appointmentsWithoutPrescription: "_qs + listText(m_appointmentsWithoutPrescription)
      << u"allAppointments: "_qs + listText(m_allAppointments) << u"painAreas: "_qs + listText(m_painAreas)
      << u"complaints: "_qs + listText(m_complaints) << u"editWarning: "_qs + text(m_editWarning)
      << u"signatures: "_qs + listText(m_signatures) << u"officeDocuments: "_qs + listText(m_officeDocuments)
      << u"anamnesisForms: "_qs + listText(m_anamnesisForms)
      << u"pendingProposals: "_qs + listText(m_pendingProposals)
      << u"pendingComplaintProposals: "_qs + listText(m_pendingComplaintProposals);
    return u"PatientDetailState("_qs + f.join(u", "_qs) + u')';
}

// States with the same text share a hash even where operator== tells them apart, so a match here
// does not prove equality.
std::size_t PatientDetailState::hash() const { return qHash(toString()); }

}  // namespace halvex
