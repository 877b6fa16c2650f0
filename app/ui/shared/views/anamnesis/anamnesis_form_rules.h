#pragma once

#include "data/entities/db/anamnesis_form.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// How a practice's anamnesis form is shown and checked: its fields fall into runs of one group, each
// run a card; answers live with the caller (texts for text, textarea and number, an answers map for
// the other kinds).
namespace anamnesis_form {

// A field for QML: {id, label, type (stored value), required, options, group ("" for none)}.
QVariantMap fieldToVariant(const AnamnesisFormField& field);
AnamnesisFormField fieldFromVariant(const QVariantMap& map);
QVariantList fieldsToVariant(const std::vector<AnamnesisFormField>& fields);
std::vector<AnamnesisFormField> fieldsFromVariant(const QVariantList& list);

// One card of the rendered form: consecutive fields with an equal group (two missing groups are equal).
struct FieldRun {
    std::optional<QString> group;
    std::vector<AnamnesisFormField> fields;
};
std::vector<FieldRun> groupIntoSections(const std::vector<AnamnesisFormField>& fields);
// The group; for a run without one, the form's name (when not blank) or "Anamnese" as the first run,
// "Weitere Fragen" later.
QString runTitle(const FieldRun& run, int position, const QString& formName);
// The label with " *" for a required field (never for info).
QString displayLabel(const AnamnesisFormField& field);

// The text of a field's controller; none when the caller holds no controller for it.
using TextOf = std::function<std::optional<QString>(const QString& fieldId)>;
// Answered: text kinds hold text after trimming, yes/no a bool, select and date a non-blank text,
// multiselect a non-empty list; info always.
bool isAnswered(const AnamnesisFormField& field, const TextOf& texts, const QVariantMap& answers);
// The required fields that are not answered, in form order; never info.
QStringList missingRequiredFieldIds(const TextOf& texts, const std::vector<AnamnesisFormField>& fields,
                                    const QVariantMap& answers);
struct Progress {
    int answered = 0;
    int counted = 0;  // the fields that are not info
};
Progress progress(const std::vector<AnamnesisFormField>& fields, const TextOf& texts, const QVariantMap& answers);

// The controllers map of QML ({fieldId: TextController}) as a text lookup.
TextOf textsOf(const QVariantMap& controllers);

}  // namespace anamnesis_form

// QML singleton AnamnesisFormRules.
class AnamnesisFormRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // [{title, first, fields}] in form order.
    Q_INVOKABLE QVariantList sections(const QVariantList& fields, const QString& formName) const;
    Q_INVOKABLE QStringList missingRequiredFieldIds(const QVariantMap& controllers, const QVariantList& fields,
                                                    const QVariantMap& answers) const;
    // {answered, counted}.
    Q_INVOKABLE QVariantMap progress(const QVariantList& fields, const QVariantMap& controllers,
                                     const QVariantMap& answers) const;
    Q_INVOKABLE QString displayLabel(const QVariantMap& field) const;
    // A form's stored fields text as field maps.
    Q_INVOKABLE QVariantList decodeFields(const QString& text) const;
    // A date answer ("yyyy-MM-dd") as local midnight; null for anything else.
    Q_INVOKABLE QVariant dateOfAnswer(const QVariant& answer) const;
    // The ISO date text of a picked date (a JavaScript Date); "" for none.
    Q_INVOKABLE QString isoDateOf(const QVariant& date) const;
};

}  // namespace halvex
