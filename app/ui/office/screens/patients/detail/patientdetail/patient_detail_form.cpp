// The master-data form: loaded from a record, its field updates and pending preferences, the address
// and name picks, the edit mode and the profile completeness.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/debug_log.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service.h"

#include <algorithm>

namespace halvex {

// ---- Loading the form

void PatientDetailViewModel::initializeWithPatient(const PatientWithDetails& p) {
    // Loading a record drops preferences that were not saved, so patientWithPendingPreferences()
    // returns the plain record again afterwards.
    m_pendingPreferences.clear();
    const Patient& r = p.patient;
    m_formBase = r;
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    // Silences the postal code and street listeners while the editors are filled; otherwise
    // opening a patient would start address lookups.
    m_loading = true;
    firstNameController.setText(r.firstName);
    lastNameController.setText(r.lastName);
    phoneController.setText(text(r.phoneNumber));
    emailController.setText(text(r.email));
    zipController.setText(text(r.zip));
    cityController.setText(text(r.city));
    streetController.setText(text(r.street));
    houseNumberController.setText(text(r.houseNumber));
    doctorController.setText(text(r.doctor));
    availabilityController.setText(text(r.availability));
    insuranceCompanyController.setText(text(r.insuranceCompany));
    insuranceNumberController.setText(text(r.insuranceNumber));
    insuredPersonController.setText(text(r.insuredPerson));
    notesController.setText(text(r.notes));
    m_loading = false;
    // onFirstNameFocusLost compares with this, so a name that was only loaded does not bring a
    // title with it.
    initialFirstName = r.firstName;
    // The loaded values go straight into the state below and not through updateTitle and its
    // siblings, which would mark them as chosen by the user.
    m_titleTouched = m_genderTouched = m_insuranceTypeTouched = false;
    announce(state().copyWith({.title = titleFromStored(r.title),
                               .gender = genderFromStored(r.gender),
                               .birthDate = r.birthDate,
                               .selectedTherapist = p.therapist,
                               .insuranceType = insuranceTypeFromDbValue(r.insuranceType),
                               .beihilfe = r.beihilfe,
                               .coPaymentExempt = r.coPaymentExempt,
                               .coPaymentExemptUntil = r.coPaymentExemptUntil}));
}

void PatientDetailViewModel::consumeTherapistPickerRequest() {
    // The request holds for one opening of the picker. Clearing it keeps a later announcement from
    // opening the picker again, and without a request nothing is announced.
    if (!state().therapistPickerRequested()) return;
    announce(state().copyWith({.therapistPickerRequested = false}));
}

// ---- Field updates

void PatientDetailViewModel::updateTitle(std::optional<TitleType> title) {
    // Set before the announcement, so that a listener already finds the title marked as chosen.
    // Gender and insurance type follow the same order.
    m_titleTouched = true;
    announce(state().copyWith({.title = title}));
}

void PatientDetailViewModel::updateGender(std::optional<GenderType> gender) {
    m_genderTouched = true;
    announce(state().copyWith({.gender = gender}));
}

void PatientDetailViewModel::updateBirthDate(std::optional<Timestamp> date) { announce(state().copyWith({.birthDate = date})); }

void PatientDetailViewModel::updateSelectedTherapist(std::optional<Therapist> therapist) {
    announce(state().copyWith({.selectedTherapist = std::move(therapist)}));
}

void PatientDetailViewModel::updateInsuranceType(std::optional<InsuranceType> type) {
    m_insuranceTypeTouched = true;
    announce(state().copyWith({.insuranceType = type}));
    // Runs after the announcement, because the suggestions are worked out from the type in the
    // state.
    updateInsuranceSuggestions();
}

void PatientDetailViewModel::updateInsuranceSuggestions() {
    announce(state().copyWith(
        {.insuranceSuggestions = insuranceCompanySuggestions(state().insuranceType(), insuranceCompanyController.text())}));
}

void PatientDetailViewModel::onInsuranceSelected() { insuranceNumberFocus.request(); }

void PatientDetailViewModel::updateBeihilfe(bool value) { announce(state().copyWith({.beihilfe = value})); }

void PatientDetailViewModel::updateCoPaymentExempt(bool value) {
    PatientDetailStateChanges c;
    c.coPaymentExempt = value;
    // Switching the exemption off passes an empty end date in the same change. Switching it on
    // leaves the date out of the change.
    if (!value) c.coPaymentExemptUntil = std::nullopt;
    announce(state().copyWith(std::move(c)));
}

void PatientDetailViewModel::updateCoPaymentExemptUntil(std::optional<Timestamp> date) {
    announce(state().copyWith({.coPaymentExemptUntil = date}));
}

// Preferences wait here under their key, apart from the patient in the state, so notify() is what
// tells the page. A second value for the same key replaces the first.
void PatientDetailViewModel::setPendingPreference(const QString& key, Json value) {
    m_pendingPreferences[key] = std::move(value);
    notify();
}

// A null entry is a value of its own and empties the field, whereas a key that is absent leaves
// the field as it is.
static Json textOrNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

void PatientDetailViewModel::updatePreferredTherapistGender(std::optional<QString> value) {
    setPendingPreference(u"preferred_therapist_gender"_qs, textOrNull(value));
}
void PatientDetailViewModel::updateSalutation(std::optional<QString> value) {
    setPendingPreference(u"salutation"_qs, textOrNull(value));
}
void PatientDetailViewModel::updateBirthdayGreetings(bool v) { setPendingPreference(u"birthday_greetings_enabled"_qs, v); }
void PatientDetailViewModel::updateAppointmentReminders(bool v) {
    setPendingPreference(u"appointment_reminders_enabled"_qs, v);
}
void PatientDetailViewModel::updateReviewRequests(bool v) { setPendingPreference(u"review_requests_enabled"_qs, v); }
void PatientDetailViewModel::updateRecallEmails(bool v) { setPendingPreference(u"recall_emails_enabled"_qs, v); }
void PatientDetailViewModel::updateNewsletter(bool v) { setPendingPreference(u"newsletter_enabled"_qs, v); }
void PatientDetailViewModel::updatePostalDispatch(bool v) { setPendingPreference(u"postal_dispatch"_qs, v); }
void PatientDetailViewModel::updateAnamnesisForm(std::optional<qint64> formId) {
    setPendingPreference(u"anamnesis_form_id"_qs, formId ? Json(*formId) : Json(nullptr));
}

// Works on its own copy of the patient and returns it, so neither the state nor the waiting
// entries change.
Patient PatientDetailViewModel::applyPendingPreferences(Patient p) const {
    // Anything that is not a text, null included, leaves the field without a value.
    const auto text = [](const Json& v) {
        return v.is_string() ? std::optional<QString>(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    };
    // Keys that are not booleans have to be handled before the is_boolean() check, which skips
    // every other kind of value so that get<bool>() cannot throw. With "salutation" null and
    // "newsletter_enabled" true, the salutation is emptied, the newsletter is turned on and the
    // other fields stay as they are.
    for (const auto& [key, value] : m_pendingPreferences) {
        if (key == u"preferred_therapist_gender") p.preferredTherapistGender = text(value);
        else if (key == u"salutation") p.salutation = text(value);
        else if (key == u"anamnesis_form_id")
            p.anamnesisFormId = value.is_number_integer() ? std::optional<qint64>(value.get<qint64>()) : std::nullopt;
        else if (!value.is_boolean()) continue;
        else if (key == u"birthday_greetings_enabled") p.birthdayGreetingsEnabled = value.get<bool>();
        else if (key == u"appointment_reminders_enabled") p.appointmentRemindersEnabled = value.get<bool>();
        else if (key == u"review_requests_enabled") p.reviewRequestsEnabled = value.get<bool>();
        else if (key == u"recall_emails_enabled") p.recallEmailsEnabled = value.get<bool>();
        else if (key == u"newsletter_enabled") p.newsletterEnabled = value.get<bool>();
        else if (key == u"postal_dispatch") p.postalDispatch = value.get<bool>();
    }
    return p;
}

// The patient as the waiting choices would make it, or nothing for a patient not stored yet. The
// therapist and the next appointment are not affected by the preferences.
std::optional<PatientWithDetails> PatientDetailViewModel::patientWithPendingPreferences() const {
    if (!state().patient()) return std::nullopt;
    if (m_pendingPreferences.empty()) return state().patient();
    return state().patient()->copyWith(applyPendingPreferences(state().patient()->patient));
}

bool PatientDetailViewModel::isSingleTherapistPractice() const {
    const std::vector<Therapist> list(state().therapists().begin(), state().therapists().end());
    return TherapistService::soleActiveTherapist(list).has_value();
}

// Taken by value: the caller may pass an entry of the suggestion list, which the announcement
// below empties.
void PatientDetailViewModel::selectLocality(Locality locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    announce(state().copyWith({.localitySuggestions = std::vector<Locality>{}, .isLocalitySelected = true}));
    // The listener on the postal code would otherwise ask for the same code again, and its answer
    // would lead back into this method.
    m_loading = true;
    zipController.setText(locality.postalCode);
    m_loading = false;
    // Needs no such cover, as attachEditorListeners connects nothing to the city.
    cityController.setText(locality.name);
    streetFocus.request(FocusRequest::AfterFrame);
}

// By value for the same reason as in selectLocality: the suggestions are emptied before the name
// is written.
void PatientDetailViewModel::selectStreet(Street street) {
    debugLog(u"Selected street: "_qs + street.name);
    announce(state().copyWith({.streetSuggestions = std::vector<Street>{}}));
    // Keeps the chosen name from being sent off as a new street query, which would bring the
    // suggestions back.
    m_loading = true;
    streetController.setText(street.name);
    m_loading = false;
    houseNumberFocus.request(FocusRequest::AfterFrame);
}

// The chosen name is not used here; the method only moves on to the last name.
void PatientDetailViewModel::selectName(const QString&) { lastNameFocus.request(FocusRequest::AfterFrame); }

void PatientDetailViewModel::onFirstNameFocusLost() {
    const QString name = firstNameController.text().trimmed();
    // Only a changed name can suggest a title, and a title that is already set is never replaced.
    // Spaces at the ends do not count as a change, so "Anna " and "Anna" are the same.
    if (name == initialFirstName.trimmed() || state().title()) return;
    // Male is asked first, so a name known as both gets "herr". A name known as neither leaves
    // title and gender alone.
    if (m_nameService->isMale(name)) {
        PatientDetailStateChanges c;
        c.title = TitleType::herr;
        // A gender that is already set stays: with diverse chosen, a male name sets the title
        // only.
        if (!state().gender()) c.gender = GenderType::male;
        m_titleTouched = true;
        // Has to come before the announcement. Afterwards the state already holds the new gender,
        // and the flag would stay false although the gender was filled in here.
        m_genderTouched = m_genderTouched || !state().gender();
        announce(state().copyWith(std::move(c)));
    } else if (m_nameService->isFemale(name)) {
        PatientDetailStateChanges c;
        c.title = TitleType::frau;
        if (!state().gender()) c.gender = GenderType::female;
        m_titleTouched = true;
        m_genderTouched = m_genderTouched || !state().gender();
        announce(state().copyWith(std::move(c)));
    }
}

// ---- Editing

void PatientDetailViewModel::editPatient(bool highlightMissing) {
    // Both flags go out in one change, so the page never shows the edit mode with the highlighting
    // of an earlier call.
    announce(state().copyWith({.patientEditMode = true, .highlightMissingFields = highlightMissing}));
    firstNameFocus.request();
}

// Opens the edit mode for the therapist picker, so no text field takes the focus. The page lowers
// the request through consumeTherapistPickerRequest.
void PatientDetailViewModel::editPatientForTherapist() {
    announce(state().copyWith({.patientEditMode = true, .therapistPickerRequested = true}));
}

void PatientDetailViewModel::cancelEditPatient() {
    if (!state().patientEditMode() || !state().patient()) return;
    // Unsaved changes only raise the warning; the edit mode and the typed text stay.
    // clearDiscardWarning lowers the warning again without discarding anything.
    if (hasUnsavedChanges()) {
        announce(state().copyWith({.editWarning = true}));
        return;
    }
    // Puts the record's values back before the edit mode ends, so the read view never appears over
    // leftover input.
    initializeWithPatient(*state().patient());
    announce(state().copyWith({.patientEditMode = false, .highlightMissingFields = false}));
}

PatientDetailState PatientDetailViewModel::clearDiscardWarning() {
    announce(state().copyWith({.editWarning = false}));
    return state();
}

// ---- Profile completeness

std::vector<ProfileField> PatientDetailViewModel::profileFields() const {
    // Looks at the editors and not at the stored record, so the fields follow the typing. Spaces
    // alone do not count as filled.
    const auto has = [](const TextController& c) { return !c.text().trimmed().isEmpty(); };
    const auto type = state().insuranceType();
    // Some entries combine two editors: either a phone number or an e-mail is enough, while street
    // and postal code need their partner too.
    std::vector<ProfileField> fields{
        {has(firstNameController), 0xF0D3, u"Vorname"_qs, u"firstName"_qs},
        {has(lastNameController), 0xEA67, u"Nachname"_qs, u"lastName"_qs},
        {has(emailController) || has(phoneController), 0xF0C0, u"Telefon oder E-Mail"_qs, u"phone"_qs},
        {has(streetController) && has(houseNumberController), 0xE9B2, u"Straße & Hausnr."_qs, u"street"_qs},
        {has(zipController) && has(cityController), 0xF1DB, u"PLZ / Ort"_qs, u"zip"_qs},
        {type.has_value(), 0xE9E0, u"Versichert"_qs, QString()},
    };
    // Insurer and number are asked for with these two types and also while no type is chosen. That
    // makes eight fields, against six for the remaining types.
    if (!type || *type == InsuranceType::law || *type == InsuranceType::other) {
        fields.push_back({has(insuranceCompanyController), 0xE1D5, u"Versicherung"_qs, u"insuranceCompany"_qs});
        fields.push_back({has(insuranceNumberController), 0xF045, u"Versichertennummer"_qs, u"insuranceNumber"_qs});
    }
    return fields;
}

// An empty form without an insurance type counts eight missing fields. With a type other than law
// or other, and only names and phone filled in, street and place remain, which gives two.
int PatientDetailViewModel::patientMissingFieldCount() const {
    const auto fields = profileFields();
    return int(std::count_if(fields.begin(), fields.end(), [](const ProfileField& f) { return !f.filled; }));
}

}  // namespace halvex
