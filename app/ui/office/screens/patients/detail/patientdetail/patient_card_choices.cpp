/*
 * Copies the choices held in a PatientDetailState into a QVariantMap for the cards: an option list
 * is a list of value and label pairs, and beside it stand the stored text and the label of the
 * current choice. The three functions write different keys and read only the state and their
 * arguments, so they can fill one map in any order. A choice that is not set is written as an
 * empty text, which also replaces an older value when the map is reused.
 */
#include "ui/office/screens/patients/detail/patientdetail/patient_card_choices.h"

#include "data/entities/enums/patient_enums.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_state.h"

#include <QStringList>
#include <QVariantList>

namespace halvex {

namespace {
QVariantMap choice(const QVariant& value, const QString& label) { return {{u"value"_qs, value}, {u"label"_qs, label}}; }
}  // namespace

void putTitleAndGenderChoices(QVariantMap& values, const PatientDetailState& state) {
    QVariantList titles;
    for (const auto& e : EnumTable<TitleType>::entries) titles << choice(e.stored.toString(), e.label.toString());
    values[u"titles"_qs] = titles;
    values[u"title"_qs] = state.title() ? storedText(*state.title()) : QString();
    values[u"titleLabel"_qs] = state.title() ? label(*state.title()) : QString();
    QVariantList genders;
    // Listed by hand instead of from an enum table, which leaves notSpecified out of the offer.
    for (GenderType g : {GenderType::male, GenderType::female, GenderType::diverse}) genders << choice(storedText(g), label(g));
    values[u"genders"_qs] = genders;
    // notSpecified has no entry among the offered genders, so its value is reported as empty,
    // while "genderLabel" still carries its label.
    values[u"gender"_qs] = state.gender() && *state.gender() != GenderType::notSpecified ? storedText(*state.gender()) : QString();
    values[u"genderLabel"_qs] = state.gender() ? label(*state.gender()) : QString();
}

void putSuggestions(QVariantMap& values, const PatientDetailState& state) {
    QStringList firstNames;
    // A list of at most one name, so that it has the same shape as the other suggestions.
    if (state.firstNameSuggestion()) firstNames << *state.firstNameSuggestion();
    values[u"firstNameSuggestions"_qs] = firstNames;
    QStringList streets;
    for (const Street& street : state.streetSuggestions()) streets << street.name;
    values[u"streetSuggestions"_qs] = streets;
    QStringList insurers;
    for (const QString& name : state.insuranceSuggestions()) insurers << name;
    values[u"insuranceSuggestions"_qs] = insurers;
}

void putInsuranceTypeChoices(QVariantMap& values, const PatientDetailState& state, bool statutoryAllowed,
                             bool privateAllowed) {
    QVariantList types;
    for (InsuranceType t : selectableInsuranceTypes(statutoryAllowed, privateAllowed, state.insuranceType()))
        types << choice(storedText(t), label(t));
    values[u"insuranceTypes"_qs] = types;
    values[u"insuranceType"_qs] = state.insuranceType() ? storedText(*state.insuranceType()) : QString();
    values[u"insuranceTypeLabel"_qs] = state.insuranceType() ? label(*state.insuranceType()) : QString();
}

}  // namespace halvex
