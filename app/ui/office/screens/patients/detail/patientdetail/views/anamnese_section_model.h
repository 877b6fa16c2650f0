#pragma once

#include "data/entities/db/patient_signature.h"
#include "ui/office/screens/patients/detail/patientdetail/anamnese_edit_controller.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <span>

namespace halvex {

// The answers of the newest anamnesis row: type "anamnese", not deleted, with data; none without one.
std::optional<Json> latestAnamneseData(std::span<const PatientSignature> signatures);
// The field objects of a practice form ("custom_fields"); empty for the standard questions.
std::vector<Json> anamneseCustomFields(const std::optional<Json>& data);
// A field's key: its "id", else "field_" and its position among the field objects.
QString anamneseFieldKey(const Json& field, int position);
// The options of a choice field as texts, empty ones dropped.
QStringList anamneseOptions(const Json& field);
// Yes/no, date, multiple choice, and single choice with options keep their answer as a value.
bool anamneseUsesEditValue(const QString& type, const Json& field);
// The shown text of an answer: "Ja"/"Nein", a list joined by ", ", else the trimmed text.
QString anamneseFormatValue(const Json& value, const QString& type);

// The state of one anamnesis card: its edit texts and values, what it shows in read mode, and what it
// collects for saving. While editing it is hooked into the edit controller given to it.
class AnamneseSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dataText READ dataText WRITE setDataText NOTIFY dataChanged)
    Q_PROPERTY(bool custom READ custom NOTIFY dataChanged)
    Q_PROPERTY(QVariantList readFields READ readFields NOTIFY dataChanged)
    Q_PROPERTY(QVariantList editFields READ editFields NOTIFY editChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editChanged)
    Q_PROPERTY(QString activityLevel READ activityLevel WRITE setActivityLevel NOTIFY editChanged)
    Q_PROPERTY(QStringList activityOptions READ activityOptions NOTIFY editChanged)
public:
    explicit AnamneseSectionModel(QObject* parent = nullptr);
    ~AnamneseSectionModel() override;

    void setData(std::optional<Json> data);
    void setController(AnamneseEditController* controller) { m_controller = controller; }
    const std::optional<Json>& data() const { return m_data; }

    QString dataText() const;
    void setDataText(const QString& text);
    bool custom() const { return !anamneseCustomFields(m_data).empty(); }
    // {key, label, type, value, multiline, info} in form order (five standard entries, or the form's fields).
    QVariantList readFields() const;
    // The same for the edit view, with {options} for choice fields and {usesValue}.
    QVariantList editFields() const;
    bool editing() const { return m_editing; }
    QString activityLevel() const { return m_activityLevel; }
    void setActivityLevel(const QString& level);
    // The five options; a stored level that is none of them first.
    QStringList activityOptions() const;

    Q_INVOKABLE void initEditState();
    Q_INVOKABLE void clearEditState();
    // The text editor of a key (created by initEditState), owned by the model.
    Q_INVOKABLE QObject* text(const QString& key) const;
    Q_INVOKABLE QVariant editValue(const QString& key) const;
    Q_INVOKABLE void setEditValue(const QString& key, const QVariant& value);
    // A date answer: the date part of the chosen day; an invalid date clears it.
    Q_INVOKABLE void setEditDate(const QString& key, const QVariant& date);
    Q_INVOKABLE QVariant editDate(const QString& key) const;
    // Multiple choice: the chosen texts.
    Q_INVOKABLE QStringList editList(const QString& key) const;

    Json collectEditedData() const;
    Q_INVOKABLE QString collectedText() const { return QString::fromStdString(collectEditedData().dump()); }

Q_SIGNALS:
    void dataChanged();
    void editChanged();

private:
    TextController* ensureText(const QString& key, const QString& initial);
    Json editedCustomValue(const Json& field, int position) const;
    void detach();

    std::optional<Json> m_data;
    bool m_editing = false;
    QString m_activityLevel;
    std::map<QString, std::unique_ptr<TextController>> m_texts;
    std::map<QString, Json> m_values;
    AnamneseEditController* m_controller = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
