/*
 * Keeps a form field as editable texts and flags and turns it back into a field value. from()
 * fills a draft, preview() reads it out trimmed, and collected() adds the section to that, so the
 * two results differ in nothing else.
 */
#include "ui/office/screens/office/anamnesis/anamnesis_field_draft.h"

namespace halvex {

AnamnesisFieldDraft::AnamnesisFieldDraft(QString id, QObject* parent) : QObject(parent), m_id(std::move(id)) {}

AnamnesisFieldDraft* AnamnesisFieldDraft::from(const AnamnesisFormField& field, QObject* parent) {
    // The members are set directly, so filling a draft never emits changed().
    auto* d = new AnamnesisFieldDraft(field.id, parent);
    d->m_label.setText(field.label);
    d->m_type = field.type;
    d->m_required = field.required;
    d->m_options.setText(field.options.join(u'\n'));
    d->m_section.setText(field.group.value_or(QString()));
    return d;
}

void AnamnesisFieldDraft::setType(AnamnesisFieldType type) {
    // An equal value emits nothing, so listeners do not rebuild for it.
    if (type == m_type) return;
    m_type = type;
    Q_EMIT changed();
}

void AnamnesisFieldDraft::setRequired(bool required) {
    if (required == m_required) return;
    m_required = required;
    Q_EMIT changed();
}

// " Ja ", an empty line and "Nein" give "Ja" and "Nein". For other kinds the typed text stays in
// its controller and counts again after switching back to a choice.
QStringList AnamnesisFieldDraft::optionList() const {
    QStringList out;
    if (!isChoice()) return out;
    for (const QString& line : m_options.text().split(u'\n')) {
        const QString option = line.trimmed();
        if (!option.isEmpty()) out << option;
    }
    return out;
}

AnamnesisFormField AnamnesisFieldDraft::collected() const {
    AnamnesisFormField f = preview();
    const QString section = m_section.text().trimmed();
    if (!section.isEmpty()) f.group = section;
    return f;
}

AnamnesisFormField AnamnesisFieldDraft::preview() const {
    return AnamnesisFormField{.id = m_id,
                              .label = m_label.text().trimmed(),
                              .type = m_type,
                              .required = m_required && !isInfo(),
                              .options = optionList(),
                              .group = std::nullopt};
}

}  // namespace halvex
