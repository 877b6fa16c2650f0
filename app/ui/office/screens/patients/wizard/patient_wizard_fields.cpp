// The name and contact pages: the first name's suggestion and salutation, the address picks, and the
// values the step views read and choose by name.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include <QTimer>

#include <algorithm>

namespace halvex {

// ---- First name, address and the step views' operations

void PatientWizardViewModel::onFirstNameChanged() {
    const QString typed = m_firstName.text();
    // The suggestion is computed with the title as it stood before this change; suggestSalutation
    // may replace the title right after.
    m_firstNameSuggestion = m_names.getAutocompleteSuggestion(typed, m_title == TitleType::herr, m_title == TitleType::frau);
    suggestSalutation();
    notifyStateChanged();
}

void PatientWizardViewModel::suggestSalutation() {
    // Once a title or gender was picked by hand, the name no longer changes either of them.
    if (m_salutationChosen) return;
    const QString name = m_firstName.text();
    if (m_names.isMale(name)) {
        m_title = TitleType::herr;
        m_gender = GenderType::male;
    } else if (m_names.isFemale(name)) {
        m_title = TitleType::frau;
        m_gender = GenderType::female;
    } else {
        // A name known as neither male nor female clears what an earlier text had set, so no
        // salutation is left over from a name since changed.
        m_title.reset();
        m_gender.reset();
    }
}

void PatientWizardViewModel::takeFirstNameSuggestion() {
    if (!m_firstNameSuggestion) return;
    // The text is set first and the focus moves on to the last name after the frame.
    m_firstName.setText(*m_firstNameSuggestion);
    m_lastNameFocus.request(FocusRequest::AfterFrame);
}

void PatientWizardViewModel::markEntered() {
    if (m_entered) return;
    m_entered = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateTitle(std::optional<TitleType> title) {
    m_entered = true;
    m_title = title;
    // Clearing the title counts as a choice too: after it, the first name no longer fills the
    // title in.
    m_salutationChosen = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateGender(std::optional<GenderType> gender) {
    m_entered = true;
    m_gender = gender;
    m_salutationChosen = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateBirthDate(std::optional<QDate> date) {
    m_entered = true;
    m_birthDate = date;
    notifyStateChanged();
}

void PatientWizardViewModel::selectStreet(const Street& street) {
    m_street.setText(street.name);
    // Empties the list that the suggestions come from, so the argument must not refer to one of
    // its elements.
    m_streetSuggestions.clear();
    m_houseNumberFocus.request(FocusRequest::AfterFrame);
    notifyStateChanged();
}

void PatientWizardViewModel::selectLocality(const Locality& locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    // The postal code is set silently, so its change handlers do not run for a picked place, while
    // the city still signals its change. The views are therefore notified explicitly below.
    const QSignalBlocker block(&m_zip);
    m_zip.setText(locality.postalCode);
    m_city.setText(locality.name);
    notifyStateChanged();
    // The focus request waits for the next pass of the event loop. The timer is dropped if this
    // object is destroyed first, and the check covers one that is disposed but still exists.
    QTimer::singleShot(0, this, [this] {
        if (!isDisposed()) m_streetFocus.request(FocusRequest::AfterFrame);
    });
}

// Only moves the focus; the name passed in is not used and the text field is left alone.
void PatientWizardViewModel::selectFirstName(const QString&) {
    m_lastNameFocus.request(FocusRequest::AfterFrame);
}

void PatientWizardViewModel::toggleMoreFields() {
    m_showMoreFields = !m_showMoreFields;
    notifyStateChanged();
}

void PatientWizardViewModel::chooseTitle(const QString& name) {
    // A name that matches no title clears the title, and this still counts as a choice by hand.
    updateTitle(fromNameExact<TitleType>(name));
}

void PatientWizardViewModel::chooseGender(const QString& name) {
    updateGender(fromNameExact<GenderType>(name));
}

void PatientWizardViewModel::chooseBirthDate(const QVariant& date) {
    const QDate d = date.toDate();
    // An empty or unreadable date becomes no birth date, so an invalid one is never stored.
    updateBirthDate(d.isValid() ? std::optional<QDate>(d) : std::nullopt);
}

void PatientWizardViewModel::chooseStreet(const QString& name) {
    const auto it = std::find_if(m_streetSuggestions.begin(), m_streetSuggestions.end(),
                                 [&](const Street& s) { return s.name == name; });
    // A copy is passed, because selectStreet clears the list the iterator points into.
    if (it != m_streetSuggestions.end()) selectStreet(Street(*it));
}

QString PatientWizardViewModel::titleName() const { return m_title ? enumName(*m_title) : QString(); }

QString PatientWizardViewModel::genderName() const { return m_gender ? enumName(*m_gender) : QString(); }

QStringList PatientWizardViewModel::firstNameSuggestions() const {
    return m_firstNameSuggestion ? QStringList{*m_firstNameSuggestion} : QStringList{};
}

QStringList PatientWizardViewModel::streetSuggestionNames() const {
    QStringList out;
    for (const Street& s : m_streetSuggestions) out << s.name;
    return out;
}

QVariant PatientWizardViewModel::birthDateValue() const { return m_birthDate ? QVariant(*m_birthDate) : QVariant(); }

QStringList PatientWizardViewModel::insurerNames() const {
    QStringList out;
    // Statutory insurers come first, then the private ones, each group in its own order.
    for (const QString& n : statutoryInsurerNames()) out << n;
    for (const QString& n : privateInsurerNames()) out << n;
    return out;
}

}  // namespace halvex
