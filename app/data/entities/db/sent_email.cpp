/*
 * Converts the log entry of an outgoing message between its enciphered backend row and plain
 * fields. Reading deciphers the row first and then picks each field leniently, falling back to a
 * default; writing collects all keys and enciphers the row as the last step. Both directions use
 * the same table name for the cipher.
 */
#include "data/entities/db/sent_email.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kSentEmailTable = u"sent_email";
}

SentEmail SentEmail::fromJson(const Json& json) {
    const DecryptedRow plain(kSentEmailTable, json);
    const JsonRow r(plain, kSentEmailTable);
    // Looked up ahead because only a JSON object is accepted below; absent metadata or another
    // kind becomes an empty object.
    const Json* meta = r.find("metadata");
    // A missing or unparsable created_at or updated_at takes the current time, so reading such a
    // row twice can give unequal values, while sent_at stays unset. Text defaults apply to missing
    // keys only: an empty status stays empty.
    return SentEmail{
        .id = r.lenientInt("id"),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .updatedAt = r.dateTime("updated_at").value_or(Clock::now()),
        .sentAt = r.dateTime("sent_at"),
        .officeId = r.lenientInt("office_id").value_or(0),
        .patientId = r.lenientInt("patient_id"),
        .appointmentId = r.lenientInt("appointment_id"),
        .prescriptionId = r.lenientInt("prescription_id"),
        .templateIdentifier = r.text("template_identifier", QString()),
        .templateTitle = r.text("template_title"),
        .recipientEmail = r.text("recipient_email", QString()),
        .senderEmail = r.text("sender_email"),
        .subject = r.text("subject", QString()),
        .body = r.text("body", QString()),
        .status = r.text("status", u"sent"_qs),
        .provider = r.text("provider", u"resend"_qs),
        .providerMessageId = r.text("provider_message_id"),
        .errorMessage = r.text("error_message"),
        .metadata = meta && meta->is_object() ? *meta : Json::object(),
        .deleted = r.strictBool("deleted"),
    };
}

Json SentEmail::toJson() const {
    JsonRowWriter w;
    // Unset optionals are written as null, so the row has the same twenty keys whatever is filled
    // in.
    w.set("id", id)
        .utc("created_at", createdAt)
        .utc("updated_at", updatedAt)
        .utc("sent_at", sentAt)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("appointment_id", appointmentId)
        .set("prescription_id", prescriptionId)
        .set("template_identifier", templateIdentifier)
        .set("template_title", templateTitle)
        .set("recipient_email", recipientEmail)
        .set("sender_email", senderEmail)
        .set("subject", subject)
        .set("body", body)
        .set("status", status)
        .set("provider", provider)
        .set("provider_message_id", providerMessageId)
        .set("error_message", errorMessage)
        .set("metadata", metadata.is_object() ? metadata : Json::object())
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kSentEmailTable, w.take());
}

}  // namespace halvex
