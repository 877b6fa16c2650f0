/*
 * Gives QML the mail status texts and colours by forwarding each call to the free functions, after
 * turning the QVariant error message into an optional text.
 */
#include "data/services/messages/sent_email_status_qml.h"

#include "data/services/messages/sent_email_status.h"

#include <QVariant>

namespace halvex {

namespace {
// QML's undefined arrives as an invalid QVariant and its null as a null one.
std::optional<QString> optionalText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}
}  // namespace

QString SentEmailStatusQml::label(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                                  bool ignored) const {
    return sentEmailStatusLabel(status, optionalText(errorMessage), recipientEmail, ignored);
}

QString SentEmailStatusQml::tooltip(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                                    bool ignored) const {
    return sentEmailStatusTooltip(status, optionalText(errorMessage), recipientEmail, ignored);
}

QColor SentEmailStatusQml::color(const QString& status, const QVariant& errorMessage, const QString& recipientEmail,
                                 bool ignored) const {
    return sentEmailStatusColor(status, optionalText(errorMessage), recipientEmail, ignored);
}

// The qualifier is needed: unqualified, the name would find this member itself and recurse without
// end.
QString SentEmailStatusQml::heldMailKindLabel(const QString& kind) const { return halvex::heldMailKindLabel(kind); }

}  // namespace halvex
