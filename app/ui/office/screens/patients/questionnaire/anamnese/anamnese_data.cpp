/*
 * Turns the state of the anamnesis page into the JSON that gets stored and into German text lines
 * that sum up the complaints. Typed texts are not part of that state, so they come in through
 * callbacks and a struct, while choices and markings are read from the state itself. collectData
 * embeds the result of complaintSummary, and hasAnswers reads collectData's output back, so the
 * key names in both must stay in step. complaintProposals gives the same complaints as structured
 * entries and applies a stricter test of what counts as filled in.
 */
#include "ui/office/screens/patients/questionnaire/anamnese/anamnese_data.h"

#include "ui/office/screens/patients/detail/shared/body_geometry.h"

#include <QVariantList>

namespace halvex::anamnese {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json stringList(const QStringList& list) {
    Json out = Json::array();
    for (const QString& t : list) out.push_back(s(t));
    return out;
}

// Lists are converted element by element through recursion. Types without a case of their own end
// up as their string form, and an invalid or null value becomes JSON null.
Json variantToJson(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return nullptr;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QStringList:
        return stringList(v.toStringList());
    case QMetaType::QVariantList: {
        Json out = Json::array();
        for (const QVariant& e : v.toList()) out.push_back(variantToJson(e));
        return out;
    }
    default:
        return s(v.toString());
    }
}

// Only a non-empty array or a string with more than white space counts; null, numbers and booleans
// do not.
bool isAnswer(const Json& value) {
    if (value.is_array()) return !value.empty();
    if (value.is_string()) return !QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
    return false;
}

}  // namespace

QString complaintSummary(const PatientAnamneseState& state, const DescriptionOf& description) {
    if (!state.showComplaints) return {};
    QStringList lines;
    for (int i = 0; i < int(state.complaints.size()); ++i) {
        const AnamneseComplaint& c = state.complaints[size_t(i)];
        const QString text = description(i);
        // The pain level is left out of this test because it starts at 5, so even an untouched
        // complaint has one.
        if (text.isEmpty() && c.bodyPoints.empty() && c.painCharacter.isEmpty() && c.complaintDuration.trimmed().isEmpty())
            continue;
        // A marked complaint reads, for example, "Knie | Dauer: 2 Wochen | Schmerz: 5/10 |
        // ziehend, stechend (mit Markierung)".
        lines << text + u" | Dauer: "_qs + c.complaintDuration + u" | Schmerz: "_qs + QString::number(c.painLevel) +
                     u"/10 | "_qs + c.painCharacter.join(u", "_qs) + u" ("_qs +
                     (c.bodyPoints.empty() ? u"ohne Markierung"_qs : u"mit Markierung"_qs) + u")"_qs;
    }
    return lines.join(u'\n');
}

Json collectData(const PatientAnamneseState& state, const DescriptionOf& description, const DefaultAnswers& answers,
                 const FieldTextOf& fieldText) {
    const QString complaints = complaintSummary(state, description);
    if (state.customFields.empty()) {
        QStringList conditions = state.conditions;
        // The free text becomes one more entry after the ticked conditions, however many illnesses
        // it names.
        if (!answers.otherConditions.trimmed().isEmpty()) conditions << answers.otherConditions.trimmed();
        return Json{{"complaints", s(complaints)},
                    {"conditions", stringList(conditions)},
                    {"medications", s(answers.medications.trimmed())},
                    {"occupation", s(answers.occupation.trimmed())},
                    {"activity_level", s(state.activityLevel)},
                    {"sport", s(answers.sport.trimmed())}};
    }
    Json fields = Json::array();
    for (const AnamnesisFormField& f : state.customFields) {
        if (f.type == AnamnesisFieldType::info) continue;
        Json entry{{"id", s(f.id)}, {"label", s(f.label)}, {"type", s(value(f.type))}};
        // A field with a text input takes its value from there, so an empty input is stored as ""
        // and customValues is not consulted. Without an input, a field that was never answered is
        // stored as null.
        if (const auto text = fieldText(f.id))
            entry["value"] = s(*text);
        else
            entry["value"] = variantToJson(state.customValues.value(f.id));
        if (!f.options.isEmpty()) entry["options"] = stringList(f.options);
        fields.push_back(std::move(entry));
    }
    return Json{{"form_name", s(state.formName)}, {"complaints", s(complaints)}, {"custom_fields", std::move(fields)}};
}

bool hasAnswers(const Json& data, bool withForm) {
    if (withForm) {
        for (const Json& field : data.value("custom_fields", Json::array()))
            if (field.contains("value") && isAnswer(field["value"])) return true;
        return !data.value("complaints", std::string()).empty();
    }
    // The complaint summary is one of these keys, so a filled-in complaint alone is enough.
    for (const auto& [key, v] : data.items())
        if (isAnswer(v)) return true;
    return false;
}

std::optional<Json> complaintProposals(const PatientAnamneseState& state, const DescriptionOf& description) {
    Json list = Json::array();
    for (int i = 0; i < int(state.complaints.size()); ++i) {
        const AnamneseComplaint& c = state.complaints[size_t(i)];
        const QString text = description(i);
        // Duration or pain character alone is not enough here, unlike in complaintSummary: a
        // complaint with just "2 Wochen" gets a summary line but no proposal.
        if (text.isEmpty() && c.bodyPoints.empty()) continue;
        list.push_back(Json{{"description", s(text)},
                            {"duration", s(c.complaintDuration)},
                            {"pain_level", c.painLevel},
                            {"pain_character", stringList(c.painCharacter)},
                            {"strokes", complaintDrawingJson(c.bodyPoints)},
                            {"operated", c.operated}});
    }
    if (list.empty()) return std::nullopt;
    return Json{{"complaints", std::move(list)}};
}

QString missingFieldsMessage(int count) {
    if (count == 1) return u"Bitte das markierte Pflichtfeld ausfüllen."_qs;
    return u"Bitte die %1 markierten Pflichtfelder ausfüllen."_qs.arg(count);
}

}  // namespace halvex::anamnese
