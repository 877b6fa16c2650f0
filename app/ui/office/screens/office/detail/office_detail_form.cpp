/*
 * Holds one text controller per master-data field, in the order of the enum, and hands them to QML
 * under fixed keys. A record comes in through setFrom() and the typed texts go out through
 * texts(). An edit of any field emits textsChanged, which also renews the address line, and takes
 * away the message that showError() put under that field.
 */
#include "ui/office/screens/office/detail/office_detail_form.h"

#include "utils/brand_color_utils.h"

namespace halvex {

namespace {

// The QML keys of the fields, in the fields' order.
constexpr std::array<const char*, kOfficeDetailFieldCount> kKeys{
    "name",          "street",          "houseNumber",      "zip",          "city",
    "phoneNumber",   "email",           "website",          "googleMapsUrl", "fax",
    "invoiceOwnerName", "invoiceTaxNumber", "invoiceVatId", "invoiceBankName", "invoiceIban",
    "invoiceBic",    "ik",              "brandColor",
};

}  // namespace

OfficeDetailForm::OfficeDetailForm(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kOfficeDetailFieldCount; ++i) {
        auto& c = m_controllers[i];
        c = std::make_unique<TextController>();
        connect(c.get(), &TextController::textChanged, this, &OfficeDetailForm::textsChanged);
        // The key is captured by value because the lambda outlives the loop. remove() returns the
        // number of entries removed, so errorsChanged is emitted only when the field really had a
        // message.
        connect(c.get(), &TextController::textChanged, this, [this, key = QString::fromLatin1(kKeys[i])] {
            if (m_errors.remove(key) > 0) Q_EMIT errorsChanged();
        });
    }
    // The address line's controller is not among m_controllers, so setting its text does not emit
    // textsChanged again.
    connect(this, &OfficeDetailForm::textsChanged, this, [this] { m_addressLine.setText(addressLine()); });
}

QString OfficeDetailForm::keyOf(OfficeDetailField field) { return QString::fromLatin1(kKeys[static_cast<int>(field)]); }

void OfficeDetailForm::showError(OfficeDetailField field, const QString& message) {
    m_errors.insert(keyOf(field), message);
    Q_EMIT errorsChanged();
}

QVariantMap OfficeDetailForm::fields() const {
    QVariantMap out;
    for (int i = 0; i < kOfficeDetailFieldCount; ++i)
        out.insert(QString::fromLatin1(kKeys[i]), QVariant::fromValue(static_cast<QObject*>(m_controllers[i].get())));
    return out;
}

OfficeDetailTexts OfficeDetailForm::texts() const {
    OfficeDetailTexts out;
    for (int i = 0; i < kOfficeDetailFieldCount; ++i) out[i] = m_controllers[i]->text();
    return out;
}

void OfficeDetailForm::setFrom(const Office& office) {
    const OfficeDetailTexts values = officeDetailTexts(office);
    // The fields are set one after another, so a listener to textsChanged can meet a mix of new
    // and old texts until the loop ends.
    for (int i = 0; i < kOfficeDetailFieldCount; ++i) m_controllers[i]->setText(values[i]);
}

QString OfficeDetailForm::addressLine() const {
    using F = OfficeDetailField;
    return officeAddressLine(field(F::street).text(), field(F::houseNumber).text(), field(F::zip).text(),
                             field(F::city).text());
}

QColor OfficeDetailForm::swatchColor(const QString& stored, const QColor& fallback) const {
    const QString typed = field(OfficeDetailField::brandColor).text();
    // A typed text that is not blank replaces the stored colour even while it is incomplete; the
    // stored one is not tried after it.
    return resolveBrandColor(typed.trimmed().isEmpty() ? stored : typed, fallback);
}

}  // namespace halvex
