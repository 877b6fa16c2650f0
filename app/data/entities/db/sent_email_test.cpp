/*
 * Checks how message logs and letter dispatches are read from and written to backend rows. The two
 * readers differ on purpose of the checks: SentEmail coerces or defaults most bad values, whereas
 * LetterDispatch throws on them. The writer tests fix the exact key list, look at which fields
 * leave enciphered, and read the result back. Tests that depend on the current time install a
 * fixed clock before calling the reader.
 */
#include "data/entities/db/sent_email.h"
#include "data/entities/db/letter_dispatch.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json j(const char* text) { return Json::parse(text); }

const Timestamp kNow = Timestamp::localFromParts(QDate(2025, 4, 2), QTime(7, 45));

// Collects the keys in iteration order, so comparing the result with a list checks the order of
// the keys as well as their presence.
std::vector<std::string> keysOf(const Json& w) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.items()) keys.push_back(k);
    return keys;
}

TEST(SentEmailReader, LenientDefaults) {
    // The reader falls back to Clock::now() for missing creation and update times; without the
    // fixed clock the comparisons with kNow would fail.
    ScopedFixedClock clock(kNow);
    const SentEmail e = SentEmail::fromJson(Json::object());
    // The || chain is false only if none of the optionals holds a value, so one expectation covers
    // them all.
    EXPECT_FALSE(e.id || e.sentAt || e.patientId || e.appointmentId || e.prescriptionId);
    EXPECT_EQ(e.createdAt, kNow);
    EXPECT_EQ(e.updatedAt, kNow);
    EXPECT_EQ(e.officeId, 0);
    EXPECT_EQ(e.templateIdentifier, QString());
    EXPECT_FALSE(e.templateTitle || e.senderEmail || e.providerMessageId || e.errorMessage);
    EXPECT_EQ(e.recipientEmail, QString());
    EXPECT_EQ(e.status, u"sent"_qs);
    EXPECT_EQ(e.provider, u"resend"_qs);
    EXPECT_EQ(e.metadata, Json::object());
    EXPECT_FALSE(e.deleted);
}

TEST(SentEmailReader, Coercions) {
    ScopedFixedClock clock(kNow);
    // Ids given as text are parsed, so "12" becomes 12, but the floating-point number 12.0 is not
    // taken as an integer. What cannot be read becomes 0 for the office, which is mandatory in the
    // struct, and none for the patient, which is optional.
    const struct {
        const char* row;
        qint64 officeId;
        std::optional<qint64> patientId;
    } ids[] = {
        {R"({"office_id":"12"})", 12, std::nullopt},
        {R"({"office_id":12.0})", 0, std::nullopt},
        {R"({"office_id":12,"patient_id":"abc"})", 12, std::nullopt},
        {R"({"patient_id":"44"})", 0, 44},
    };
    for (const auto& c : ids) {
        const auto e = SentEmail::fromJson(j(c.row));
        EXPECT_EQ(e.officeId, c.officeId) << c.row;
        EXPECT_EQ(e.patientId, c.patientId) << c.row;
    }
    // One row gathers several odd values. "02.04.2025" is no ISO date, and the same text ends
    // differently by field: created_at takes the clock's time, sent_at stays unset. The number 12
    // turns into the text "12", and the array in metadata is replaced by an empty object.
    const auto e =
        SentEmail::fromJson(j(R"({"status":"","created_at":"02.04.2025","sent_at":"02.04.2025","updated_at":"",
        "template_title":12,"provider":"letter","metadata":["a"],"error_message":"postal_dispatch"})"));
    // An empty status is a present value, so the default "sent" does not replace it.
    EXPECT_EQ(e.status, QString());
    EXPECT_EQ(e.createdAt, kNow);
    EXPECT_EQ(e.updatedAt, kNow);
    EXPECT_FALSE(e.sentAt);
    EXPECT_EQ(e.templateTitle, u"12"_qs);
    EXPECT_EQ(e.provider, u"letter"_qs);
    EXPECT_EQ(e.metadata, Json::object());
    EXPECT_EQ(e.errorMessage, u"postal_dispatch"_qs);
    for (const char* m : {R"({"metadata":"text"})", R"({"metadata":null})", R"({"metadata":5})"})
        EXPECT_EQ(SentEmail::fromJson(j(m)).metadata, Json::object()) << m;
    // A time with "Z" is returned in local form; the expected value is therefore 08:00 UTC
    // converted with toLocal().
    EXPECT_EQ(SentEmail::fromJson(j(R"({"sent_at":"2025-04-02T08:00:00Z"})")).sentAt,
              Timestamp::utcFromParts(QDate(2025, 4, 2), QTime(8, 0)).toLocal());

    // Two cases are not smoothed over even by the lenient reader: a deleted flag that is no
    // boolean, where 1 does not count as true, and a text marked as cipher text that cannot be
    // deciphered.
    EXPECT_THROW(SentEmail::fromJson(j(R"({"deleted":1})")), TypeError);
    EXPECT_THROW(SentEmail::fromJson(j(R"({"subject":"enc1:broken"})")), FormatError);
}

TEST(SentEmailWriter, TwentyKeysEncipheredAndBack) {
    // sentAt, senderEmail and several other optionals are left out so that the checks below can
    // see how unset fields are written.
    const SentEmail e{.id = 3,
                      .createdAt = Timestamp::localFromParts(QDate(2025, 4, 1), QTime(18, 0)),
                      .updatedAt = Timestamp::localFromParts(QDate(2025, 4, 1), QTime(18, 1)),
                      .officeId = 1,
                      .patientId = 8,
                      .templateIdentifier = u"invoice_dunning"_qs,
                      .recipientEmail = u"erika@example.de"_qs,
                      .subject = u"Mahnung"_qs,
                      .body = u"Bitte zahlen."_qs,
                      .status = u"failed"_qs,
                      .provider = u"resend"_qs,
                      .errorMessage = u"bounce"_qs,
                      .metadata = j(R"({"hold_kind":"dunning","invoice_id":17,"ignored":true})")};
    const Json w = e.toJson();
    // The unset fields appear in this list too: the writer emits null for them instead of dropping
    // the key.
    EXPECT_EQ(keysOf(w), (std::vector<std::string>{"id",
                                                   "created_at",
                                                   "updated_at",
                                                   "sent_at",
                                                   "office_id",
                                                   "patient_id",
                                                   "appointment_id",
                                                   "prescription_id",
                                                   "template_identifier",
                                                   "template_title",
                                                   "recipient_email",
                                                   "sender_email",
                                                   "subject",
                                                   "body",
                                                   "status",
                                                   "provider",
                                                   "provider_message_id",
                                                   "error_message",
                                                   "metadata",
                                                   "deleted"}));
    // These five columns must never leave as plain text. The metadata object is enciphered as a
    // whole, so its entries cannot be read from the row either.
    for (const char* k : {"recipient_email", "subject", "body", "error_message", "metadata"})
        EXPECT_TRUE(FieldCrypto::isEncrypted(w[k])) << k;
    EXPECT_TRUE(w["sent_at"].is_null());
    EXPECT_TRUE(w["sender_email"].is_null());
    // The status stays readable in the row, unlike the error message that goes with it.
    EXPECT_EQ(w["status"], "failed");
    // The entry holds local time, 18:00 on 1 April, but the row carries the same instant as UTC
    // text.
    EXPECT_EQ(w["created_at"], e.createdAt.toIsoUtc().toStdString());

    // Feeding the written row straight back shows that the reader undoes the cipher, restoring
    // metadata as an object and not as its text.
    const SentEmail back = SentEmail::fromJson(w);
    EXPECT_EQ(back.recipientEmail, e.recipientEmail);
    EXPECT_EQ(back.subject, e.subject);
    EXPECT_EQ(back.body, e.body);
    EXPECT_EQ(back.errorMessage, e.errorMessage);
    EXPECT_EQ(back.metadata, e.metadata);
    EXPECT_EQ(back.metadata.dump(), R"({"hold_kind":"dunning","invoice_id":17,"ignored":true})");  // key order kept
    EXPECT_EQ(back.createdAt, e.createdAt);

    // An empty map is enciphered too.
    EXPECT_TRUE(FieldCrypto::isEncrypted(SentEmail{}.toJson()["metadata"]));
    // Without any metadata set, the enciphered empty object still deciphers to an empty object.
    EXPECT_EQ(SentEmail::fromJson(SentEmail{}.toJson()).metadata, Json::object());
}

TEST(LetterDispatchReader, StrictDefaults) {
    // office_id is the one key this reader insists on, so a row with nothing else is the smallest
    // valid one.
    const LetterDispatch d = LetterDispatch::fromJson(j(R"({"office_id":1})"));
    // A missing creation time becomes the epoch in local form, not the current time as in
    // SentEmail, which is why this test needs no fixed clock.
    EXPECT_EQ(d.createdAt, Timestamp::fromMicros(0, false));
    EXPECT_FALSE(d.createdAt.isUtc());
    EXPECT_EQ(d.letterType, u"other"_qs);
    EXPECT_EQ(d.registered, u"none"_qs);
    EXPECT_EQ(d.status, u"queued"_qs);
    EXPECT_EQ(d.providerMode, u"live"_qs);
    EXPECT_EQ(d.subject, QString());
    EXPECT_EQ(d.recipientName, QString());
    EXPECT_EQ(d.pages, 0);
    EXPECT_EQ(d.costCents, 0);
    EXPECT_EQ(d.priceCents, 0);
    EXPECT_FALSE(d.id || d.patientId || d.sentEmailId || d.invoiceId || d.providerJobId || d.errorMessage ||
                 d.billedPeriod);
    EXPECT_FALSE(d.deleted);

    // Each row has one defect. The first lacks office_id; the others hold a value of the wrong
    // kind. Nothing is coerced here: "1" is no integer, although SentEmail accepts such text, and
    // neither is 1.0, even though its fraction is zero. Likewise 0 is not read as false.
    const char* typeErrors[] = {
        R"({})",
        R"({"office_id":"1"})",
        R"({"office_id":1,"pages":"2"})",
        R"({"office_id":1,"id":1.0})",
        R"({"office_id":1,"cost_cents":1.5})",
        R"({"office_id":1,"status":3})",
        R"({"office_id":1,"created_at":20250402})",
        R"({"office_id":1,"billed_period":202504})",
        R"({"office_id":1,"deleted":0})",
    };
    for (const char* b : typeErrors) EXPECT_THROW(LetterDispatch::fromJson(j(b)), TypeError) << b;
    // A text is the right kind for created_at, so an unparsable one is a FormatError, whereas the
    // number in the table above is a TypeError.
    EXPECT_THROW(LetterDispatch::fromJson(j(R"({"office_id":1,"created_at":"02.04.2025"})")), FormatError);
}

TEST(LetterDispatch, SentAndFailed) {
    // The status is matched exactly: a capital letter or a leading space is enough to miss. A
    // queued letter is neither sent nor failed, so one answer cannot be derived by negating the
    // other.
    const struct {
        const char* status;
        bool sent, failed;
    } cases[] = {{"sent", true, false},
                 {"Sent", false, false},
                 {" sent", false, false},
                 {"failed", false, true},
                 {"queued", false, false}};
    for (const auto& c : cases) {
        const LetterDispatch d{.status = QString::fromUtf8(c.status)};
        EXPECT_EQ(d.isSent(), c.sent) << c.status;
        EXPECT_EQ(d.isFailed(), c.failed) << c.status;
    }
}

TEST(LetterDispatchWriter, NineteenKeysAndBack) {
    // No id is set, as for a letter that has not been stored yet.
    const LetterDispatch d{.createdAt = Timestamp::localFromParts(QDate(2025, 4, 2), QTime(11, 0)),
                           .officeId = 1,
                           .sentEmailId = 3,
                           .letterType = u"invoice"_qs,
                           .subject = u"Rechnung"_qs,
                           .recipientName = u"Erika Mustermann"_qs,
                           .pages = 2,
                           .registered = u"none"_qs,
                           .costCents = 95,
                           .priceCents = 150,
                           .status = u"sent"_qs,
                           .providerMode = u"live"_qs};
    const Json w = d.toJson();
    // All nineteen keys are expected in this order, the unset ones included.
    EXPECT_EQ(keysOf(w),
              (std::vector<std::string>{"id", "created_at", "office_id", "patient_id", "sent_email_id", "invoice_id",
                                        "letter_type", "subject", "recipient_name", "pages", "registered", "cost_cents",
                                        "price_cents", "status", "provider_job_id", "provider_mode", "error_message",
                                        "billed_period", "deleted"}));
    EXPECT_TRUE(w["id"].is_null());
    // The recipient's name is enciphered but the subject stays readable here, while SentEmail
    // enciphers its subject as well.
    EXPECT_TRUE(FieldCrypto::isEncrypted(w["recipient_name"]));
    EXPECT_EQ(w["subject"], "Rechnung");
    const LetterDispatch back = LetterDispatch::fromJson(w);
    EXPECT_EQ(back.recipientName, d.recipientName);
    // The local 11:00 must survive the trip through the row's text form unchanged.
    EXPECT_EQ(back.createdAt, d.createdAt);
    EXPECT_EQ(back.priceCents, 150);
}

}  // namespace
}  // namespace halvex
