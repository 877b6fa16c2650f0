#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// The log of one outgoing message. status: "sent", "failed", "queued", "pending" (held for
// approval, or a letter waiting), "suppressed", "skipped" (errorMessage holds the reason).
// provider: "resend" for e-mail, "letter" for a postal letter.
struct SentEmail {
    friend bool operator==(const SentEmail&, const SentEmail&) = default;
    std::optional<qint64> id;
    Timestamp createdAt;
    Timestamp updatedAt;
    std::optional<Timestamp> sentAt;
    qint64 officeId = 0;
    std::optional<qint64> patientId;
    std::optional<qint64> appointmentId;
    std::optional<qint64> prescriptionId;
    QString templateIdentifier;
    std::optional<QString> templateTitle;
    QString recipientEmail;  // enciphered in the backend row, as are subject, body and errorMessage
    std::optional<QString> senderEmail;
    QString subject;
    QString body;
    QString status;
    QString provider;
    std::optional<QString> providerMessageId;
    std::optional<QString> errorMessage;
    Json metadata = Json::object();  // enciphered JSON: "hold_kind", "ignored", "invoice_id", "body_text", …
    bool deleted = false;

    // Lenient: values are coerced or defaulted. Throws FormatError when a cipher text cannot be
    // deciphered and TypeError when deleted is no boolean.
    static SentEmail fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
