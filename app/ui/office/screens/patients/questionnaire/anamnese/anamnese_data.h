#pragma once

#include "data/database/converters.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_state.h"

#include <QString>

#include <functional>
#include <optional>

namespace halvex::anamnese {

// The description of complaint `index` (trimmed; "" without an input).
using DescriptionOf = std::function<QString(int index)>;
// The trimmed text of a form field's input; none when the field has none.
using FieldTextOf = std::function<std::optional<QString>(const QString& fieldId)>;

// One line per complaint that holds anything, joined by line feeds; "" when complaints are not asked.
QString complaintSummary(const PatientAnamneseState& state, const DescriptionOf& description);

// The default questions' texts.
struct DefaultAnswers {
    QString medications;
    QString otherConditions;
    QString occupation;
    QString sport;
};

// The stored anamnesis data: six keys for the default questions, three for a practice's form.
Json collectData(const PatientAnamneseState& state, const DescriptionOf& description, const DefaultAnswers& answers,
                 const FieldTextOf& fieldText);
// Whether the data holds anything worth a row.
bool hasAnswers(const Json& data, bool withForm);

// {"complaints": [...]} of the complaints with a description or a marking; none when there is none.
std::optional<Json> complaintProposals(const PatientAnamneseState& state, const DescriptionOf& description);

// "Bitte das markierte Pflichtfeld ausfüllen." or "Bitte die N markierten Pflichtfelder ausfüllen.".
QString missingFieldsMessage(int count);

}  // namespace halvex::anamnese
