#include "ui/shared/views/anamnesis/anamnesis_form_rules.h"

#include "ui/shared/views/text_controller.h"

#include <QDate>
#include <QDateTime>

namespace halvex::anamnesis_form {

QVariantMap fieldToVariant(const AnamnesisFormField& field) {
    return {{u"id"_qs, field.id},
            {u"label"_qs, field.label},
            {u"type"_qs, value(field.type)},
            {u"required"_qs, field.required},
            {u"options"_qs, field.options},
            {u"group"_qs, field.group.value_or(QString())}};
}

AnamnesisFormField fieldFromVariant(const QVariantMap& map) {
    AnamnesisFormField f;
    f.id = map.value(u"id"_qs).toString();
    f.label = map.value(u"label"_qs).toString();
    f.type = anamnesisFieldTypeFromValue(OptText(map.value(u"type"_qs).toString()));
    f.required = map.value(u"required"_qs).toBool() && f.type != AnamnesisFieldType::info;
    f.options = map.value(u"options"_qs).toStringList();
    const QString group = map.value(u"group"_qs).toString().trimmed();
    if (!group.isEmpty()) f.group = group;
    return f;
}

QVariantList fieldsToVariant(const std::vector<AnamnesisFormField>& fields) {
    QVariantList out;
    for (const auto& f : fields) out << fieldToVariant(f);
    return out;
}

std::vector<AnamnesisFormField> fieldsFromVariant(const QVariantList& list) {
    std::vector<AnamnesisFormField> out;
    for (const QVariant& v : list) out.push_back(fieldFromVariant(v.toMap()));
    return out;
}

std::vector<FieldRun> groupIntoSections(const std::vector<AnamnesisFormField>& fields) {
    std::vector<FieldRun> runs;
    for (const AnamnesisFormField& f : fields) {
        const std::optional<QString> group = f.group && !f.group->trimmed().isEmpty() ? f.group : std::nullopt;
        if (runs.empty() || runs.back().group != group) runs.push_back(FieldRun{.group = group, .fields = {}});
        runs.back().fields.push_back(f);
    }
    return runs;
}

QString runTitle(const FieldRun& run, int position, const QString& formName) {
    if (run.group) return *run.group;
    if (position == 0) return formName.trimmed().isEmpty() ? u"Anamnese"_qs : formName;
    return u"Weitere Fragen"_qs;
}

QString displayLabel(const AnamnesisFormField& field) {
    return field.required && field.type != AnamnesisFieldType::info ? field.label + u" *"_qs : field.label;
}

bool isAnswered(const AnamnesisFormField& field, const TextOf& texts, const QVariantMap& answers) {
    const QVariant answer = answers.value(field.id);
    switch (field.type) {
        case AnamnesisFieldType::text:
        case AnamnesisFieldType::textarea:
        case AnamnesisFieldType::number: {
            const auto text = texts ? texts(field.id) : std::nullopt;
            return text && !text->trimmed().isEmpty();
        }
        case AnamnesisFieldType::yesno:
            return answer.typeId() == QMetaType::Bool;
        case AnamnesisFieldType::select:
        case AnamnesisFieldType::date:
            return answer.isValid() && !answer.isNull() && !answer.toString().trimmed().isEmpty();
        case AnamnesisFieldType::multiselect:
            return (answer.typeId() == QMetaType::QVariantList || answer.typeId() == QMetaType::QStringList) &&
                   !answer.toList().isEmpty();
        case AnamnesisFieldType::info:
            return true;
    }
    return true;
}

QStringList missingRequiredFieldIds(const TextOf& texts, const std::vector<AnamnesisFormField>& fields,
                                    const QVariantMap& answers) {
    QStringList out;
    for (const AnamnesisFormField& f : fields)
        if (f.required && f.type != AnamnesisFieldType::info && !isAnswered(f, texts, answers)) out << f.id;
    return out;
}

Progress progress(const std::vector<AnamnesisFormField>& fields, const TextOf& texts, const QVariantMap& answers) {
    Progress p;
    for (const AnamnesisFormField& f : fields) {
        if (f.type == AnamnesisFieldType::info) continue;
        ++p.counted;
        if (isAnswered(f, texts, answers)) ++p.answered;
    }
    return p;
}

TextOf textsOf(const QVariantMap& controllers) {
    return [controllers](const QString& id) -> std::optional<QString> {
        const auto* c = qobject_cast<TextController*>(controllers.value(id).value<QObject*>());
        if (!c) return std::nullopt;
        return c->text();
    };
}

}  // namespace halvex::anamnesis_form

namespace halvex {

using namespace anamnesis_form;

QVariantList AnamnesisFormRules::sections(const QVariantList& fields, const QString& formName) const {
    QVariantList out;
    const auto runs = groupIntoSections(fieldsFromVariant(fields));
    for (int i = 0; i < int(runs.size()); ++i)
        out << QVariantMap{{u"title"_qs, runTitle(runs[i], i, formName)},
                           {u"first"_qs, i == 0},
                           {u"fields"_qs, fieldsToVariant(runs[i].fields)}};
    return out;
}

QStringList AnamnesisFormRules::missingRequiredFieldIds(const QVariantMap& controllers, const QVariantList& fields,
                                                        const QVariantMap& answers) const {
    return anamnesis_form::missingRequiredFieldIds(textsOf(controllers), fieldsFromVariant(fields), answers);
}

QVariantMap AnamnesisFormRules::progress(const QVariantList& fields, const QVariantMap& controllers,
                                         const QVariantMap& answers) const {
    const Progress p = anamnesis_form::progress(fieldsFromVariant(fields), textsOf(controllers), answers);
    return {{u"answered"_qs, p.answered}, {u"counted"_qs, p.counted}};
}

QString AnamnesisFormRules::displayLabel(const QVariantMap& field) const {
    return anamnesis_form::displayLabel(fieldFromVariant(field));
}

QVariantList AnamnesisFormRules::decodeFields(const QString& text) const {
    return fieldsToVariant(AnamnesisFormField::decode(text));
}

QVariant AnamnesisFormRules::dateOfAnswer(const QVariant& answer) const {
    if (answer.typeId() != QMetaType::QString) return {};
    const QDate d = QDate::fromString(answer.toString().trimmed(), Qt::ISODate);
    if (!d.isValid()) return {};
    return QDateTime(d, QTime(0, 0));
}

QString AnamnesisFormRules::isoDateOf(const QVariant& date) const {
    if (!date.isValid() || date.isNull()) return {};
    const QDateTime dt = date.toDateTime();
    if (!dt.isValid()) return {};
    return dt.toLocalTime().date().toString(Qt::ISODate);
}

}  // namespace halvex
