#pragma once

#include "ui/office/screens/office/detail/office_detail_rules.h"
#include "ui/shared/views/text_controller.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

namespace halvex {

// The 18 text fields of the practice's master data, shared by the practice screen's read-only block and
// the edit screen. QML reaches a field's controller by its key ("name", "houseNumber", "invoiceIban", …).
class OfficeDetailForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its view model.")
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT)
    Q_PROPERTY(QString addressLine READ addressLine NOTIFY textsChanged)
    // The address line as a read-only field's text, kept current.
    Q_PROPERTY(TextController* addressLineField READ addressLineField CONSTANT)
    // The message shown under a field after a refused save, by the field's key; a field's own edit clears it.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
public:
    explicit OfficeDetailForm(QObject* parent = nullptr);

    TextController& field(OfficeDetailField f) { return *m_controllers[static_cast<int>(f)]; }
    const TextController& field(OfficeDetailField f) const { return *m_controllers[static_cast<int>(f)]; }
    QVariantMap fields() const;
    OfficeDetailTexts texts() const;
    // Sets every field from the record, in the fields' order (an absent value as the empty text).
    void setFrom(const Office& office);
    // The read-only address line of the current texts.
    QString addressLine() const;
    TextController* addressLineField() { return &m_addressLine; }
    QVariantMap errors() const { return m_errors; }
    // Shows the message under the field (and only there).
    void showError(OfficeDetailField field, const QString& message);
    // The field's key in fields() and errors().
    static QString keyOf(OfficeDetailField field);
    // The swatch colour: the typed brand colour when not blank, else the stored one, else the fallback.
    Q_INVOKABLE QColor swatchColor(const QString& stored, const QColor& fallback) const;

Q_SIGNALS:
    // Any field's text changed.
    void textsChanged();
    void errorsChanged();

private:
    std::array<std::unique_ptr<TextController>, kOfficeDetailFieldCount> m_controllers;
    TextController m_addressLine;
    QVariantMap m_errors;
};

}  // namespace halvex
