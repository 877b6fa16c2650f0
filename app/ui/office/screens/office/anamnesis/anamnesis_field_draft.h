#pragma once

#include "data/entities/db/anamnesis_form.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// One field while the editor holds it: a fixed id, the label, options (one per line) and section
// texts, the kind and the required flag. Switching to info keeps the flag; collecting drops it.
class AnamnesisFieldDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the anamnesis form editor")
    Q_PROPERTY(QString fieldId READ fieldId CONSTANT)
    Q_PROPERTY(TextController* label READ label CONSTANT)
    Q_PROPERTY(TextController* options READ options CONSTANT)
    Q_PROPERTY(TextController* section READ section CONSTANT)
    Q_PROPERTY(QString type READ typeValue NOTIFY changed)
    Q_PROPERTY(bool required READ required NOTIFY changed)
    Q_PROPERTY(bool isInfo READ isInfo NOTIFY changed)
    Q_PROPERTY(bool isChoice READ isChoice NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
public:
    AnamnesisFieldDraft(QString id, QObject* parent = nullptr);
    // A stored or imported field: options joined by line feeds, no section as the empty text.
    static AnamnesisFieldDraft* from(const AnamnesisFormField& field, QObject* parent);

    QString fieldId() const { return m_id; }
    TextController* label() { return &m_label; }
    TextController* options() { return &m_options; }
    TextController* section() { return &m_section; }
    AnamnesisFieldType type() const { return m_type; }
    QString typeValue() const { return value(m_type); }
    void setType(AnamnesisFieldType type);
    bool required() const { return m_required; }
    void setRequired(bool required);
    bool isInfo() const { return m_type == AnamnesisFieldType::info; }
    bool isChoice() const { return m_type == AnamnesisFieldType::select || m_type == AnamnesisFieldType::multiselect; }
    bool hasPreview() const { return isChoice() || m_type == AnamnesisFieldType::yesno; }

    // The option lines trimmed, empty ones dropped; none for kinds without options.
    QStringList optionList() const;
    // The field as it is stored: trimmed label, required only when not info, options of a choice,
    // the trimmed section or none.
    AnamnesisFormField collected() const;
    // The field as its preview shows it: as collected, without section.
    AnamnesisFormField preview() const;

Q_SIGNALS:
    void changed();

private:
    QString m_id;
    TextController m_label;
    TextController m_options;
    TextController m_section;
    AnamnesisFieldType m_type = AnamnesisFieldType::text;
    bool m_required = false;
};

}  // namespace halvex
