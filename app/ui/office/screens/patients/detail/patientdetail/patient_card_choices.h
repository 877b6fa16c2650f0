#pragma once

#include <QVariantMap>

namespace halvex {

class PatientDetailState;

// The choices of the patient's cards with their current values, as the cards read them on the patient page
// and in the questionnaire.

// "titles", "title", "titleLabel", "genders", "gender" and "genderLabel".
void putTitleAndGenderChoices(QVariantMap& values, const PatientDetailState& state);

// "firstNameSuggestions", "streetSuggestions" and "insuranceSuggestions": the names the fields offer.
void putSuggestions(QVariantMap& values, const PatientDetailState& state);

// "insuranceTypes" (those the practice offers, and the current one), "insuranceType" and "insuranceTypeLabel".
void putInsuranceTypeChoices(QVariantMap& values, const PatientDetailState& state, bool statutoryAllowed,
                             bool privateAllowed);

}  // namespace halvex
