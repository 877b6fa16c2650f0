/*
 * Converts a letter dispatch between its backend row and a LetterDispatch, deciphering before the
 * first field is read and enciphering after the last is written. Its reader uses the strict
 * accessors throughout, so a value of the wrong kind stops the read instead of turning into a
 * default.
 */
#include "data/entities/db/letter_dispatch.h"

#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kLetterDispatchTable = u"letter_dispatch";
}

// Defaults apply to absent values only. A missing created_at becomes the fixed time 0, not the
// current time as in Invoice, so the same row gives the same value at each read. The default
// status "queued" makes both isSent and isFailed false.
LetterDispatch LetterDispatch::fromJson(const Json& json) {
    const DecryptedRow plain(kLetterDispatchTable, json);
    const JsonRow r(plain, kLetterDispatchTable);
    return LetterDispatch{
        .id = r.strictInt("id"),
        .createdAt = r.strictDateTime("created_at").value_or(Timestamp::fromMicros(0, false)),
        .officeId = r.requiredInt("office_id"),
        .patientId = r.strictInt("patient_id"),
        .sentEmailId = r.strictInt("sent_email_id"),
        .invoiceId = r.strictInt("invoice_id"),
        .letterType = r.strictText("letter_type", u"other"_qs),
        .subject = r.strictText("subject", QString()),
        .recipientName = r.strictText("recipient_name", QString()),
        .pages = r.strictInt("pages", 0),
        .registered = r.strictText("registered", u"none"_qs),
        .costCents = r.strictInt("cost_cents", 0),
        .priceCents = r.strictInt("price_cents", 0),
        .status = r.strictText("status", u"queued"_qs),
        .providerJobId = r.strictText("provider_job_id"),
        .providerMode = r.strictText("provider_mode", u"live"_qs),
        .errorMessage = r.strictText("error_message"),
        .billedPeriod = r.strictText("billed_period"),
        .deleted = r.strictBool("deleted"),
    };
}

// Writes the same keys that fromJson reads; a new field has to be added in both places, or it is
// lost on the way back.
Json LetterDispatch::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .utc("created_at", createdAt)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .set("sent_email_id", sentEmailId)
        .set("invoice_id", invoiceId)
        .set("letter_type", letterType)
        .set("subject", subject)
        .set("recipient_name", recipientName)
        .set("pages", pages)
        .set("registered", registered)
        .set("cost_cents", costCents)
        .set("price_cents", priceCents)
        .set("status", status)
        .set("provider_job_id", providerJobId)
        .set("provider_mode", providerMode)
        .set("error_message", errorMessage)
        .set("billed_period", billedPeriod)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kLetterDispatchTable, w.take());
}

}  // namespace halvex
