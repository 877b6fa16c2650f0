#include "data/crypto/field_crypto.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QDateTime>
#include <QProcess>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// Passing the fixture to its own base gives the suite its own instantiation of that template, and
// so its own copies of the base's static members.
class FunctionsTest : public TwoPracticesTest<FunctionsTest> {
public:
    static constexpr const char* kPractices = "Praxis Funktionen";

protected:
    // The base set-up has to come first, because a->officeId is read here. therapistA belongs to
    // the same practice as adminA, so where adminA succeeds and therapistA is refused, the role
    // makes the difference and not the practice.
    static void SetUpTestSuite() {
        TwoPracticesTest<FunctionsTest>::SetUpTestSuite();
        therapistA = new TestClient(signedIn(addPracticeUser(a->officeId, u"therapist"_qs)));
    }
    // The reverse of the set-up: the therapist's client goes first, then what the base created.
    static void TearDownTestSuite() {
        delete therapistA;
        TwoPracticesTest<FunctionsTest>::TearDownTestSuite();
    }
    // Waits for the coroutine to end, so a BackendException surfaces here as an ordinary throw and
    // fails a test that expected success. The double dereference goes from the pointer to the
    // TestClient and from there to its BackendClient.
    static Json call(TestClient* c, const char* name, Json body = Json::object()) {
        return await(invokeFunction(**c, QString::fromLatin1(name), std::move(body)));
    }
    // Runs call, expects it to throw and hands back the exception for checks on status, code and
    // body. The lambda moves body out, so it can supply the request only once.
    static BackendException refusal(TestClient* c, const char* name, Json body = Json::object()) {
        return backendFailure([&] { call(c, name, std::move(body)); });
    }
    // Asks for the stored row back, so that callers can read values the database assigned, above
    // all the id.
    static Json insert(TestClient* c, const char* table, Json row) {
        return await((*c)->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    // Office and name are written over extra: a caller can add fields such as email, but cannot
    // choose another name. Later expectations rest on this name, among them the greeting "Hallo
    // Erika" and the initials "E. M." in the calendar feed.
    static qint64 patient(TestClient* c, qint64 office, Json extra = Json::object()) {
        extra["office_id"] = office;
        extra["first_name"] = "Erika";
        extra["last_name"] = "Muster";
        return insert(c, "patient", extra)["id"].get<qint64>();
    }
    static Json row(TestClient* c, const char* table, qint64 id) {
        return await((*c)->from(QString::fromLatin1(table)).select().eq(u"id"_qs, id).single().rows());
    }
    // The condition is pasted into the SQL as it stands, so callers have to put quotes round their
    // text values. Output that is not a number counts as 0.
    static qint64 outboxCount(const QString& where) {
        return StandIn::instance().psql(u"SELECT count(*) FROM stand_in.outbox_mail WHERE "_qs + where).toLongLong();
    }

    static inline TestClient* therapistA = nullptr;
};

// The 401 arrives with kind Function, so a missing session is an HTTP answer and not a network
// failure. The unknown name is tried with a signed-in admin, so that the 404 is not hidden behind
// that 401.
TEST_F(FunctionsTest, CallsWithoutSessionAreUnauthorisedAndUnknownNamesNotFound) {
    TestClient anon = anonClient();
    const BackendException e = backendFailure([&] { await(invokeFunction(*anon, u"send_pending_email"_qs, {{"sent_email_id", 1}})); });
    EXPECT_EQ(e.kind, BackendException::Kind::Function);
    EXPECT_EQ(e.status, 401);
    EXPECT_EQ(e.code, u"unauthorized"_qs);
    EXPECT_EQ(refusal(adminA, "no_such_function").status, 404);
}

// Shows the two states of a function that needs an outside provider: unscripted it refuses with
// 503 and a code of its own, scripted it gives the answer stored in function_script until the uses
// of that row are spent.
TEST_F(FunctionsTest, OutsideProvidersAreNotConfiguredUnlessScripted) {
    struct Case {
        const char* name;
        const char* code;
    };
    for (const Case& c : {Case{"gemini_text", "not_configured"}, Case{"lookup_address", "not_configured"},
                          Case{"connect_bank_account", "bank_api_not_configured"}, Case{"setup_email_domain_cloudflare", "resend_not_configured"}}) {
        const BackendException e = refusal(adminA, c.name, {{"office_id", a->officeId}});
        EXPECT_EQ(e.status, 503) << c.name;
        EXPECT_EQ(e.code, QString::fromLatin1(c.code)) << c.name;
    }
    // Tests script answers through the service role.
    TestClient service = serviceClient();
    // The first row's matcher equals the operation sent below. Each row has one remaining use, so
    // the first call gets the scripted answer and the same call after it is back at
    // not_configured.
    await(service->from(u"function_script"_qs).schema(u"stand_in"_qs).insert(Json::array({
        {{"name", "gemini_text"}, {"matcher", {{"operation", "email_footer"}}}, {"status", 200}, {"body", {{"text", "<p>Praxis</p>"}}}, {"remaining_uses", 1}},
        {{"name", "gemini_avatar"}, {"status", 422}, {"body", {{"detail", "Beschreibung zu kurz"}}}, {"remaining_uses", 1}},
    })).execute());
    EXPECT_EQ(call(adminA, "gemini_text", {{"operation", "email_footer"}, {"input", "Fußzeile"}}), Json({{"text", "<p>Praxis</p>"}}));
    EXPECT_EQ(refusal(adminA, "gemini_text", {{"operation", "email_footer"}}).code, u"not_configured"_qs);  // used up
    // The scripted body holds "detail" and no "error"; fromResponse puts that text into details,
    // which is why details is compared here and not a code.
    const BackendException avatar = refusal(adminA, "gemini_avatar", {{"description", "abc"}});
    EXPECT_EQ(avatar.status, 422);
    EXPECT_EQ(avatar.details, u"Beschreibung zu kurz"_qs);
    EXPECT_EQ(refusal(adminA, "gemini_avatar", {{"description", "abc"}}).code, u"not_configured"_qs);  // a refusal is used up too
    // This call and the next succeed without a script: the mirror check answers false, and
    // flattening gives back the PDF text it was sent.
    EXPECT_EQ(call(adminA, "gemini_detect_mirror", {{"image_base64", "AAAA"}}), Json({{"mirrored", false}}));
    EXPECT_EQ(call(adminA, "flatten_pdf", {{"pdf_base64", "JVBERi0="}}), Json({{"pdf_base64", "JVBERi0="}}));
    // Asks for at least one logged 422 instead of an exact number, so entries already in the log
    // do not matter.
    EXPECT_GT(StandIn::instance().psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_avatar' AND status = 422"_qs).toInt(), 0);
}

// Follows one mail through three places: the sent count in the answer, the sent_email row tied to
// the prescription, and the outbox entry for the address. The address is new, so exactly one
// outbox row can be expected.
TEST_F(FunctionsTest, PrescriptionScanMailGoesToTheOutboxAndForeignIdsAreForbidden) {
    const QString email = uniqueEmail(u"scan"_qs);
    const qint64 p = patient(adminA, a->officeId, {{"email", email.toStdString()}});
    const qint64 rx = insert(adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", p}, {"scan_image_path", "patients/1/2/prescriptions/x.jpg"}})["id"].get<qint64>();
    EXPECT_EQ(call(adminA, "send_prescription_scan_email", {{"prescription_id", rx}}), Json({{"ok", true}, {"sent", 1}}));
    const Json mails = await((*adminA)->from(u"sent_email"_qs).select().eq(u"prescription_id"_qs, rx).rows());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["status"], "sent");
    EXPECT_FALSE(mails[0]["sent_at"].is_null());
    EXPECT_EQ(outboxCount(u"recipient = '"_qs + email + u"'"_qs), 1);

    // A patient without an address is not a refusal. The call succeeds with "ok" true and gives
    // the reason in "skipped", so "ok" alone does not tell that a mail went out.
    const qint64 noMail = patient(adminA, a->officeId);
    const qint64 rx2 = insert(adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", noMail}})["id"].get<qint64>();
    EXPECT_EQ(call(adminA, "send_prescription_scan_email", {{"prescription_id", rx2}}), Json({{"ok", true}, {"skipped", "no_email"}}));

    // The prescription exists but belongs to practice a, hence 403 for adminB. Leaving out the id
    // is a malformed request and gives 400 even to the permitted admin.
    const BackendException foreign = refusal(adminB, "send_prescription_scan_email", {{"prescription_id", rx}});
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(foreign.code, u"forbidden"_qs);
    EXPECT_EQ(refusal(adminA, "send_prescription_scan_email").status, 400);
}

// Follows one mail from held to sent. The first call puts the appointment into a pending
// sent_email row, send_pending_email approves it with an edited subject and text, and a second
// approval is refused.
TEST_F(FunctionsTest, HeldNewAppointmentsMailIsApprovedOnce) {
    const QString email = uniqueEmail(u"termine"_qs);
    const qint64 p = patient(adminA, a->officeId, {{"email", email.toStdString()}});
    const qint64 t = insert(adminA, "therapist", {{"office_id", a->officeId}, {"first_name", "T"}})["id"].get<qint64>();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(3);
    insert(adminA, "appointment", {{"office_id", a->officeId}, {"patient_id", p}, {"therapist_id", t},
                                   {"start", start.toString(Qt::ISODateWithMs).toStdString()},
                                   {"end", start.addSecs(1800).toString(Qt::ISODateWithMs).toStdString()}});
    EXPECT_EQ(call(adminA, "send_new_appointments_email", {{"patient_id", p}, {"hold", true}}), Json({{"ok", true}, {"held", true}}));
    // The held mail already covers the only appointment, so this call without "hold" finds nothing
    // new and does not mail it past the approval.
    EXPECT_EQ(call(adminA, "send_new_appointments_email", {{"patient_id", p}}),
              Json({{"ok", true}, {"skipped", "no_new_appointments"}}));
    // Asking for a single row relies on the skipped call having added no second one.
    const Json held = await((*adminA)->from(u"sent_email"_qs).select().eq(u"patient_id"_qs, p).single().rows());
    EXPECT_EQ(held["status"], "pending");
    EXPECT_EQ(held["metadata"]["hold_kind"], "new_appointments");
    EXPECT_EQ(held["metadata"]["appointment_ids"].size(), 1u);
    EXPECT_EQ(refusal(adminB, "send_new_appointments_email", {{"patient_id", p}}).status, 403);

    const qint64 id = held["id"].get<qint64>();
    // These refusals come while the mail is still pending, so they are about the caller and not
    // about the mail's state: the therapist lacks the right within the practice, and adminB
    // belongs to another one.
    EXPECT_EQ(refusal(therapistA, "send_pending_email", {{"sent_email_id", id}}).status, 403);  // messages_tab
    EXPECT_EQ(refusal(adminB, "send_pending_email", {{"sent_email_id", id}}).code, u"forbidden"_qs);
    EXPECT_EQ(call(adminA, "send_pending_email", {{"sent_email_id", id}, {"subject", "Ihre Termine"}, {"body_text", "Hallo"}}), Json({{"ok", true}}));
    const Json sent = row(adminA, "sent_email", id);
    EXPECT_EQ(sent["status"], "sent");
    // The edited texts are stored enciphered like the row's own and reach the outbox in plain.
    EXPECT_TRUE(FieldCrypto::isEncrypted(sent["subject"]));
    EXPECT_EQ(FieldCrypto::instance().decryptEntityJson(u"sent_email"_qs, sent)["subject"], "Ihre Termine");
    EXPECT_EQ(outboxCount(u"recipient = '"_qs + email + u"' AND subject = 'Ihre Termine'"_qs), 1);
    // The row is now "sent", and approval needs a pending one. The 409 keeps a repeated approval
    // from mailing the patient twice; the outbox count above was 1.
    const BackendException again = refusal(adminA, "send_pending_email", {{"sent_email_id", id}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.code, u"not_pending"_qs);
}

// Sends two invoices in one call, one to a patient with an address and one to a patient with
// postal dispatch, then takes them through a payment notice and payment. The mail of that notice
// is later set to failed and retried, so the parts build on each other and their order matters.
TEST_F(FunctionsTest, InvoiceMailsLettersPaymentsAndRetries) {
    const QString email = uniqueEmail(u"rechnung"_qs);
    const qint64 mailed = patient(adminA, a->officeId, {{"email", email.toStdString()}});
    const qint64 posted = patient(adminA, a->officeId, {{"postal_dispatch", true}});
    // The time in milliseconds keeps the invoice numbers apart between runs, the suffixes -1 and
    // -2 within one run.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const qint64 i1 = insert(adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", mailed}, {"status", "issued"},
                                                 {"public_invoice_number", QString(u"R-"_qs + stamp + u"-1"_qs).toStdString()}})["id"].get<qint64>();
    const qint64 i2 = insert(adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", posted}, {"status", "issued"},
                                                 {"public_invoice_number", QString(u"R-"_qs + stamp + u"-2"_qs).toStdString()}})["id"].get<qint64>();
    // One call serves both ways of delivery: i1 goes out as a mail (sent 1) and i2 as a letter
    // (letters 1), which accounts for the two invoices with none failed.
    const Json answer = call(adminA, "send_invoice_email", {{"invoice_ids", {i1, i2}}, {"pdf_base64", "JVBERi0="}, {"pdf_filename", "R.pdf"}});
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["sent"], 1);
    EXPECT_EQ(answer["letters"], 1);
    EXPECT_EQ(answer["failed"], 0);
    EXPECT_EQ(answer["reused"], 2);
    const Json letters = await((*adminA)->from(u"letter_dispatch"_qs).select().eq(u"invoice_id"_qs, i2).rows());
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0]["status"], "queued");
    // The outbox entry is found by the id of the letter_dispatch row, so this ties the queued
    // letter to what was handed over for posting.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM stand_in.outbox_letter WHERE letter_dispatch_id = %1"_qs.arg(letters[0]["id"].get<qint64>())), u"1"_qs);
    EXPECT_EQ(refusal(adminB, "send_invoice_email", {{"invoice_ids", {i1}}}).status, 403);

    EXPECT_EQ(call(adminA, "send_partial_payment_notice", {{"invoice_id", i1}, {"missing_cents", 1250}}), Json({{"ok", true}}));

    // Both refusals have to leave i1 unpaid. Had one of them marked it, the permitted call that
    // follows would report 1 updated invoice instead of 2.
    EXPECT_EQ(refusal(adminB, "mark_invoices_paid", {{"invoice_ids", {i1}}, {"payment_reason", "bar"}}).status, 403);
    EXPECT_EQ(refusal(therapistA, "mark_invoices_paid", {{"invoice_ids", {i1}}, {"payment_reason", "bar"}}).status, 403);
    EXPECT_EQ(call(adminA, "mark_invoices_paid", {{"invoice_ids", {i1, i2}}, {"payment_reason", "Barzahlung"}}), Json({{"ok", true}, {"updated", 2}}));
    const Json paid = row(adminA, "invoice", i1);
    EXPECT_EQ(paid["status"], "paid");
    // The gateway runs with the field cipher's key: notes are enciphered on write.
    const QString notes = QString::fromStdString(paid["notes"].get<std::string>());
    EXPECT_TRUE(FieldCrypto::isEncrypted(notes));
    // The notes are JSON inside cipher text, so they are deciphered first and parsed afterwards.
    EXPECT_EQ(Json::parse(FieldCrypto::instance().decrypt(notes).toStdString())["manual_payment_reason"], "Barzahlung");
    // Paying an invoice again is not an error: "ok" stays true and "updated" is 0, so the count
    // tells whether anything changed.
    EXPECT_EQ(call(adminA, "mark_invoices_paid", {{"invoice_ids", {i1}}, {"payment_reason", "x"}}), Json({{"ok", true}, {"updated", 0}}));

    // The notice for the missing 1250 cents left a mail with this template; the new patient and
    // the template together single it out.
    const qint64 failedMail = await((*adminA)->from(u"sent_email"_qs).select().eq(u"template_identifier"_qs, "invoice_wrong_amount")
                                        .eq(u"patient_id"_qs, mailed).single().rows())["id"].get<qint64>();
    // Puts the mail into the failed state directly in the database. The retry depends on that
    // state: once the mail is "sent" again, the same request at the end of the test gets 409.
    StandIn::instance().psql(u"UPDATE public.sent_email SET status = 'failed', error_message = 'bounced' WHERE id = %1"_qs.arg(failedMail));
    // An address without an @ is refused and leaves the mail failed, so the valid retry on the
    // next line can still succeed.
    EXPECT_EQ(refusal(adminA, "retry_failed_email", {{"sent_email_id", failedMail}, {"recipient_email", "kein-at"}}).code, u"invalid_email"_qs);
    EXPECT_EQ(call(adminA, "retry_failed_email", {{"sent_email_id", failedMail}, {"recipient_email", "neu@example.org"}}), Json({{"ok", true}}));
    const Json retried = row(adminA, "sent_email", failedMail);
    EXPECT_EQ(retried["status"], "sent");
    EXPECT_TRUE(retried["error_message"].is_null());
    // Comparing cipher texts works only if enciphering the same text twice gives the same result;
    // with a random part in each run the address would have to be deciphered first.
    EXPECT_EQ(retried["recipient_email"], FieldCrypto::instance().encrypt(u"neu@example.org"_qs).toStdString());
    EXPECT_EQ(outboxCount(u"recipient = 'neu@example.org'"_qs), 1);
    EXPECT_EQ(refusal(adminA, "retry_failed_email", {{"sent_email_id", failedMail}, {"recipient_email", "neu@example.org"}}).status, 409);
}

// Takes an office's sender domain from pending to connected and back to null, and its bank
// connection from pending to null. The checks read the office row after each step, so the answer
// of a function and the state it stores are both covered.
TEST_F(FunctionsTest, FormTokensAndSenderDomains) {
    const qint64 p = patient(adminA, a->officeId);
    const Json link = call(adminA, "create_form_token", {{"patient_id", p}, {"purpose", "questionnaire"}, {"appointment_type", "physiotherapie"}, {"prescription_id", nullptr}});
    EXPECT_EQ(link["ok"], true);
    // Checks the part of the link that depends neither on the host nor on the token's value.
    EXPECT_THAT(link["url"].get<std::string>(), HasSubstr("/form?token="));
    EXPECT_EQ(refusal(adminB, "create_form_token", {{"patient_id", p}, {"purpose", "questionnaire"}}).status, 403);

    // A domain held by one office is refused to another, so a fixed name could collide with an
    // earlier run; the time stamp makes a new one.
    const std::string domain = "praxis-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + ".de";
    // Three different reasons to refuse: text with a space is not a domain, adminA may not act for
    // office b, and the therapist may not connect a domain even for the own office.
    EXPECT_EQ(refusal(adminA, "connect_email_domain", {{"office_id", a->officeId}, {"domain", "kein domain"}}).code, u"invalid_domain"_qs);
    EXPECT_EQ(refusal(adminA, "connect_email_domain", {{"office_id", b->officeId}, {"domain", domain}}).status, 403);
    EXPECT_EQ(refusal(therapistA, "connect_email_domain", {{"office_id", a->officeId}, {"domain", domain}}).status, 403);
    const Json records = call(adminA, "connect_email_domain", {{"office_id", a->officeId}, {"domain", domain}});
    EXPECT_EQ(records["dns_records"].size(), 3u);
    EXPECT_EQ(row(adminA, "office", a->officeId)["email_domain_status"], "pending");
    // adminB asks for its own office here, so rights are not the obstacle. The claim of practice a
    // already blocks the domain while its status is still "pending".
    const BackendException claimed = refusal(adminB, "connect_email_domain", {{"office_id", b->officeId}, {"domain", domain}});
    EXPECT_EQ(claimed.status, 409);
    EXPECT_EQ(claimed.code, u"domain_claimed_by_other_office"_qs);
    // Without a script the verification answers "pending". The row inserted next scripts
    // "connected" for one call, and the office row then takes over that status.
    EXPECT_EQ(call(adminA, "verify_email_domain", {{"office_id", a->officeId}}), Json({{"status", "pending"}}));
    StandIn::instance().psql(uR"(INSERT INTO stand_in.function_script (name, body, remaining_uses) VALUES
        ('verify_email_domain', '{"status": "connected"}', 1),
        ('connect_bank_account', '{"webform_url": "https://bank.example/form"}', 1))"_qs);
    call(adminA, "verify_email_domain", {{"office_id", a->officeId}});
    EXPECT_EQ(row(adminA, "office", a->officeId)["email_domain_status"], "connected");
    EXPECT_EQ(call(adminA, "connect_bank_account", {{"office_id", a->officeId}, {"callback_url", "https://app.example/"}}),
              Json({{"webform_url", "https://bank.example/form"}}));
    // A scripted answer does not replace the function's effect on the database: the office's bank
    // connection becomes "pending" although the web form address came from the script.
    EXPECT_EQ(row(adminA, "office", a->officeId)["bank_connection_status"], "pending");
    call(adminA, "disconnect_bank_account", {{"office_id", a->officeId}});
    EXPECT_TRUE(row(adminA, "office", a->officeId)["bank_connection_status"].is_null());
    call(adminA, "disconnect_email_domain", {{"office_id", a->officeId}});
    EXPECT_TRUE(row(adminA, "office", a->officeId)["email_domain"].is_null());
}

// One patient for each outcome: p1 is mailed, p2 has the newsletter switched off and p3 gets post.
// The total "skipped" of 2 is therefore the sum of 1 unsubscribed and 1 postal.
TEST_F(FunctionsTest, SelectionMailsSkipUnsubscribedAndPostalPatients) {
    const QString e1 = uniqueEmail(u"auswahl"_qs), e2 = uniqueEmail(u"abgemeldet"_qs);
    const qint64 p1 = patient(adminA, a->officeId, {{"email", e1.toStdString()}});
    const qint64 p2 = patient(adminA, a->officeId, {{"email", e2.toStdString()}, {"newsletter_enabled", false}});
    const qint64 p3 = patient(adminA, a->officeId, {{"postal_dispatch", true}});
    const Json answer = call(adminA, "send_selection_email", {{"patient_ids", {p1, p2, p3}}, {"subject", "Neuigkeiten"},
                                                             {"body", "<p>Hallo {{patient_vorname}}</p>"}, {"is_html", true}});
    EXPECT_EQ(answer, Json({{"ok", true}, {"sent", 1}, {"skipped", 2}, {"failed", 0}, {"skipped_unsubscribed", 1}, {"skipped_postal", 1}}));
    // The placeholder in the body is replaced for each recipient by the first name that the
    // patient helper stored.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT body FROM stand_in.outbox_mail WHERE recipient = '"_qs + e1 + u"'"_qs), u"<p>Hallo Erika</p>"_qs);
    // The unsubscribe override holds for one recipient only.
    EXPECT_EQ(call(adminA, "send_selection_email", {{"patient_ids", {p2}}, {"subject", "S"}, {"body", "B"}, {"ignore_unsubscribe", true}})["sent"], 1);
    EXPECT_EQ(call(adminA, "send_selection_email", {{"patient_ids", {p1, p2}}, {"subject", "S"}, {"body", "B"}, {"ignore_unsubscribe", true}})["skipped_unsubscribed"], 1);
    EXPECT_EQ(refusal(therapistA, "send_selection_email", {{"patient_ids", {p1, p2}}, {"subject", "S"}, {"body", "B"}}).status, 403);
    EXPECT_EQ(refusal(adminB, "send_selection_email", {{"patient_ids", {p1}}, {"subject", "S"}, {"body", "B"}}).status, 403);
    Json many = Json::array();
    for (int i = 0; i < 501; ++i) many.push_back(p1);
    // Replaces the repeated p1 by the ids 1 to 501. With 501 different values the list stays one
    // over the limit of 500 even if duplicates are dropped before counting.
    for (int i = 0; i < 501; ++i) many[i] = i + 1;
    const BackendException tooMany = refusal(adminA, "send_selection_email", {{"patient_ids", many}, {"subject", "S"}, {"body", "B"}});
    EXPECT_EQ(tooMany.code, u"too_many_recipients"_qs);
    // The exception has no field of its own for the limit; it is read from the whole answer kept
    // in body.
    EXPECT_EQ(tooMany.body["limit"], 500);
}

// Covers how people and devices gain and lose access: an invitation leaves a row and a mail,
// deleting a user removes the sessions, and revoking a device ends the session behind it.
TEST_F(FunctionsTest, InvitationsUsersAndDeviceSessions) {
    const QString invited = uniqueEmail(u"eingeladen"_qs);
    const Json invitation = call(adminA, "invite_user_to_office", {{"email", invited.toStdString()}, {"office_id", a->officeId},
                                                                   {"first_name", "Ina"}, {"last_name", "Neu"}, {"role", "receptionist"}});
    EXPECT_EQ(invitation["ok"], true);
    EXPECT_EQ(row(adminA, "office_invitation", invitation["invitation_id"].get<qint64>())["role"], "receptionist");
    EXPECT_FALSE(latestMail(invited).is_null());
    // Two codes for addresses already in use: an admin of this office is already_member, the admin
    // of the other practice is email_in_use.
    EXPECT_EQ(refusal(adminA, "invite_user_to_office", {{"email", a->adminEmail.toStdString()}, {"office_id", a->officeId}, {"role", "admin"}}).code,
              u"already_member"_qs);
    EXPECT_EQ(refusal(adminA, "invite_user_to_office", {{"email", b->adminEmail.toStdString()}, {"office_id", a->officeId}, {"role", "admin"}}).code,
              u"email_in_use"_qs);
    EXPECT_EQ(refusal(therapistA, "invite_user_to_office", {{"email", invited.toStdString()}, {"office_id", a->officeId}, {"role", "admin"}}).status, 403);
    // An address no mail system accepts is refused as one, not as a fault of the server.
    const BackendException huge = refusal(adminA, "invite_user_to_office", {{"email", std::string(1 << 20, 'a') + "@praxis.test"}, {"office_id", a->officeId}, {"role", "admin"}});
    // The address has 1 << 20, so 1048576, letters before the @.
    EXPECT_EQ(huge.status, 400);
    EXPECT_EQ(huge.code, u"invalid_email"_qs);

    const QString email = addPracticeUser(a->officeId, u"therapist"_qs);
    // Signs in before the deletion so that there is a session to remove; without it the count of 0
    // sessions below would hold anyway.
    TestClient doomed = signedIn(email);
    const Json profile = await(doomed->from(u"user_profile"_qs).select().eq(u"email"_qs, email.toStdString()).single().rows());
    const qint64 own = await((*adminA)->from(u"user_profile"_qs).select().eq(u"email"_qs, a->adminEmail.toStdString()).single().rows())["id"].get<qint64>();
    // The refusals are tried while the profile still exists: an admin's own account, a foreign
    // practice's admin, and a therapist of the same practice.
    EXPECT_EQ(refusal(adminA, "delete_office_user", {{"user_id", own}}).code, u"self_delete_forbidden"_qs);
    EXPECT_EQ(refusal(adminB, "delete_office_user", {{"user_id", profile["id"]}}).status, 403);
    EXPECT_EQ(refusal(therapistA, "delete_office_user", {{"user_id", profile["id"]}}).code, u"admin_required"_qs);
    // This function answers with "success" instead of "ok", so FunctionAnswer::ok() would be false
    // for its good answer.
    EXPECT_EQ(call(adminA, "delete_office_user", {{"user_id", profile["id"]}}), Json({{"success", true}}));
    // A profile has two keys: the functions take its id, while the sessions table refers to its
    // uuid.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM auth.sessions WHERE user_id = '%1'"_qs.arg(QString::fromStdString(profile["uuid"].get<std::string>()))), u"0"_qs);

    TestClient desk = signedIn(addPracticeUser(a->officeId, u"receptionist"_qs));
    // The row has to be written by the desk's own client, because revoking ends the session that
    // wrote it. Inserted by adminA, it would lead to the admin's session.
    const qint64 device = insert(&desk, "office_device", {{"office_id", a->officeId}, {"device_key", "geraet-" + std::to_string(QDateTime::currentMSecsSinceEpoch())}})["id"].get<qint64>();
    EXPECT_EQ(refusal(adminB, "revoke_device_session", {{"device_id", std::to_string(device)}}).status, 403);
    EXPECT_EQ(refusal(therapistA, "revoke_device_session", {{"device_id", std::to_string(device)}}).status, 403);
    const Json revoked = call(adminA, "revoke_device_session", {{"device_id", std::to_string(device)}});
    EXPECT_EQ(revoked["ok"], true);
    EXPECT_EQ(revoked["sessions_revoked"], true);  // the row carries the session that wrote it
    // The effect seen from the device: the desk's client can no longer refresh its session. The
    // row read next also records the request to sign out.
    EXPECT_THROW(await(desk->auth().refreshSession()), BackendException);
    EXPECT_FALSE(row(adminA, "office_device", device)["sign_out_requested_at"].is_null());
}

// A PIN copy is stored by a therapist and revealed by an admin, with different rights for each
// step: therapistA may store but not reveal, and adminB may not store for another practice.
TEST_F(FunctionsTest, PinCopiesAreStoredForOwnRecordsAndRevealedToAdminsWithAudit) {
    const qint64 t = insert(adminA, "therapist", {{"office_id", a->officeId}, {"first_name", "Pin"}})["id"].get<qint64>();
    // Asked before anything is stored, so there is no copy to show. The audit check below expects
    // exactly one reveal, so neither this attempt nor the therapist's refused one may be recorded
    // as such.
    EXPECT_EQ(refusal(adminA, "unlock_pin", {{"action", "reveal"}, {"kind", "therapist"}, {"id", t}}).status, 404);
    EXPECT_EQ(refusal(adminA, "unlock_pin", {{"action", "store"}, {"kind", "therapist"}, {"id", t}, {"pin", "12a4"}}).code, u"invalid_pin"_qs);
    EXPECT_EQ(refusal(adminB, "unlock_pin", {{"action", "store"}, {"kind", "therapist"}, {"id", t}, {"pin", "1234"}}).status, 403);
    call(therapistA, "unlock_pin", {{"action", "store"}, {"kind", "therapist"}, {"id", t}, {"pin", "482913"}});
    EXPECT_EQ(refusal(therapistA, "unlock_pin", {{"action", "reveal"}, {"kind", "therapist"}, {"id", t}}).status, 403);
    EXPECT_EQ(call(adminA, "unlock_pin", {{"action", "reveal"}, {"kind", "therapist"}, {"id", t}}), Json({{"pin", "482913"}}));
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'therapist' AND record_id = %1 AND operation = 'reveal'"_qs.arg(t)),
              u"1"_qs);
    // position gives 0 when the text is not found, so the PIN must not appear in plain within the
    // stored bytes.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT position('482913' in encode(cipher, 'escape')) FROM stand_in.unlock_pin_copy WHERE kind = 'therapist' AND record_id = %1"_qs.arg(t)), u"0"_qs);
}

// Runs one reveal and leaves the result behind the pointers, whose targets have to stay in place
// until the task ends. A refusal is noted as its status instead of being thrown, so one refused
// call does not end the test before the others are awaited.
QCoro::Task<void> reveal(BackendClient* c, qint64 therapist, std::optional<Json>* pin, std::optional<int>* refused) {
    try {
        *pin = co_await invokeFunction(*c, u"unlock_pin"_qs, {{"action", "reveal"}, {"kind", "therapist"}, {"id", therapist}});
    } catch (const BackendException& e) {
        *refused = e.status;
    }
}

// Ten reveals per admin and hour, also when the reveals arrive at once: the audit log of an admin with
// three reveals is held while sixteen more are under way, so that each of them has counted (or waits to
// count) before any records; seven of them reveal, every reveal is audited.
TEST_F(FunctionsTest, TheRevealLimitHoldsForConcurrentReveals) {
    // A new admin starts with no reveals. The three made below and the seven allowed among the
    // sixteen concurrent ones add up to the limit of ten.
    const QString email = addPracticeUser(a->officeId, u"admin"_qs);
    TestClient admin = signedIn(email);
    const qint64 t = insert(&admin, "therapist", {{"office_id", a->officeId}, {"first_name", "Viele"}})["id"].get<qint64>();
    call(&admin, "unlock_pin", {{"action", "store"}, {"kind", "therapist"}, {"id", t}, {"pin", "7391"}});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call(&admin, "unlock_pin", {{"action", "reveal"}, {"kind", "therapist"}, {"id", t}}), Json({{"pin", "7391"}}));

    // A separate process holds the audit table. In PostgreSQL a SHARE lock blocks inserts but lets
    // reads go on, so a reveal can count earlier entries yet not write its own. The sleep of 60
    // seconds is only an upper bound, since the test cancels it.
    QProcess holder;
    holder.start(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"),
                 {u"psql"_qs, StandIn::instance().clusterDir(), u"-qtAX"_qs, u"-c"_qs,
                  u"BEGIN; LOCK TABLE public.audit_log IN SHARE MODE; SELECT pg_sleep(60); COMMIT;"_qs});
    // Begins at FROM so that the same condition serves for counting the lock and for finding the
    // process to cancel.
    const QString held = u"FROM pg_locks WHERE granted AND mode = 'ShareLock' AND relation = 'public.audit_log'::regclass"_qs;
    // The lock has to be granted before a concurrent reveal starts, or an early one could record
    // its entry before the others have counted.
    ASSERT_TRUE(spinUntil([&] { return StandIn::instance().psql(u"SELECT count(*) "_qs + held) == u"1"_qs; }, 10000));

    constexpr int kReveals = 16;
    // Every worker of the gateway takes one reveal and waits at a lock: at the held audit log, or behind
    // the reveal that counts before it.
    const int workers = qEnvironmentVariableIntValue("HALVEX_STANDIN_WORKERS") > 0 ? qEnvironmentVariableIntValue("HALVEX_STANDIN_WORKERS") : 8;
    // All clients sign in as the same admin, because the limit counts per admin and not per
    // session.
    std::vector<TestClient> clients;
    for (int i = 0; i < kReveals; ++i) clients.push_back(signedIn(email));
    // Sized in advance and not resized afterwards: the tasks hold pointers to the elements, which
    // growing the vector would invalidate.
    std::vector<std::optional<Json>> pins(kReveals);
    std::vector<std::optional<int>> refusals(kReveals);
    std::vector<QCoro::Task<void>> calls;
    // A QCoro task starts running when it is created, so all the reveals are under way before the
    // first one is awaited.
    for (int i = 0; i < kReveals; ++i) calls.push_back(reveal(clients[i].client.get(), t, &pins[i], &refusals[i]));
    // A worker stuck at a lock cannot take another request, so no more reveals wait in the
    // database than there are workers: with 8 of them, min(8, 16) = 8 waiting sessions are enough.
    const bool allWaiting = spinUntil([&] {
        return StandIn::instance().psql(u"SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"_qs).toInt() >=
               std::min(workers, kReveals);
    }, 20000);
    // Cancelling the sleep aborts the transaction and with it the table lock, which lets the
    // waiting reveals go on.
    StandIn::instance().psql(u"SELECT pg_cancel_backend(pid) "_qs + held);
    holder.waitForFinished(30000);
    // Asserted only after the lock is gone and its holder has ended, because a failing ASSERT
    // leaves the test at once and would keep the table locked for longer.
    ASSERT_TRUE(allWaiting);
    for (auto& c : calls) await(std::move(c));

    int revealed = 0, limited = 0;
    for (int i = 0; i < kReveals; ++i) {
        if (pins[i]) {
            EXPECT_EQ(*pins[i], Json({{"pin", "7391"}}));
            ++revealed;
        } else {
            // Also fails for a call with neither result, since an empty optional does not equal
            // 429.
            EXPECT_EQ(refusals[i], 429);
            ++limited;
        }
    }
    EXPECT_EQ(revealed, 7);
    EXPECT_EQ(limited, kReveals - 7);
    // 3 + 7 = 10 entries: each successful reveal is recorded, and the nine refused ones leave
    // none.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'therapist' AND record_id = %1 AND operation = 'reveal'"_qs.arg(t)),
              u"10"_qs);
}

// Tries the fetch on the same office in three states: as an ordinary practice, as a test practice
// with a dummy payload, and as a test practice with a connected bank. Only the second one yields
// transactions.
TEST_F(FunctionsTest, BankFetchReadsTheDummyPayloadOfTestPracticesOnly) {
    EXPECT_EQ(refusal(adminA, "fetch_bank_transactions", {{"office_id", a->officeId}}).code, u"bank_api_not_configured"_qs);
    // The refusal is also kept in the practice's bank_sync_state row, so the reason can be read
    // later without another call.
    EXPECT_EQ(await((*adminA)->from(u"bank_sync_state"_qs).select().single().rows())["last_error"], "bank_api_not_configured");
    EXPECT_EQ(refusal(adminA, "fetch_bank_transactions", {{"office_id", b->officeId}}).status, 403);

    const qint64 p = patient(adminA, a->officeId);
    const std::string number = "B-" + std::to_string(QDateTime::currentMSecsSinceEpoch());
    // Its 4250 cents and its number reappear in the first transaction as 42.5 and in the purpose
    // text, so that the two can be matched.
    const qint64 inv = insert(adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", p}, {"status", "issued"}, {"total_cents", 4250},
                                                  {"public_invoice_number", number}})["id"].get<qint64>();
    StandIn::instance().psql(u"UPDATE public.office SET is_test_practice = true WHERE id = %1"_qs.arg(a->officeId));
    const Json payload = Json::array({
        {{"id", "tx1"}, {"betrag", 42.5}, {"waehrung", "EUR"}, {"verwendungszweck", "Rechnung " + number}, {"buchungsdatum", "2024-05-02T00:00:00"},
         {"wertstellungsdatum", "2024-05-03"}, {"gegenkontoInhaber", "Erika Muster"}},
        {{"id", "tx2"}, {"betrag", 10}, {"verwendungszweck", "Sonstiges"}},
    });
    // The payload stands between single quotes in the SQL, so its texts must not contain one.
    StandIn::instance().psql(u"INSERT INTO public.bank_api_dummy_response (office_id, payload) VALUES (%1, '%2')"_qs.arg(a->officeId).arg(QString::fromStdString(payload.dump())));
    EXPECT_EQ(call(adminA, "fetch_bank_transactions", {{"office_id", a->officeId}}),
              Json({{"results", Json::array({{{"inserted", 2}, {"skipped", 0}, {"total", 2}}})}}));
    // Fetching the same payload again adds nothing: both transactions are known by now and count
    // as skipped.
    EXPECT_EQ(call(adminA, "fetch_bank_transactions", {{"office_id", a->officeId}})["results"][0]["skipped"], 2);
    const Json matched = await((*adminA)->from(u"bank_transaction"_qs).select().eq(u"external_id"_qs, "tx1").single().rows());
    EXPECT_EQ(matched["matching_status"], "matched");
    EXPECT_EQ(matched["invoice_id"], inv);
    // The payload gives this date with a time of day; just the date is stored.
    EXPECT_EQ(matched["booking_date"], "2024-05-02");
    EXPECT_EQ(await((*adminA)->from(u"bank_transaction"_qs).select().eq(u"external_id"_qs, "tx2").single().rows())["matching_status"], "unmatched");
    // A connected bank account: the dummy payload is no longer read.
    StandIn::instance().psql(u"UPDATE public.office SET bank_connection_status = 'connected' WHERE id = %1"_qs.arg(a->officeId));
    EXPECT_EQ(refusal(adminA, "fetch_bank_transactions", {{"office_id", a->officeId}}).code, u"bank_api_not_configured"_qs);
    // The suite shares office a, so both columns are put back; otherwise later tests would meet a
    // test practice with a connected bank.
    StandIn::instance().psql(u"UPDATE public.office SET is_test_practice = false, bank_connection_status = NULL WHERE id = %1"_qs.arg(a->officeId));
}

// Uses a practice of its own, because deleting its only account requests the deletion of the whole
// practice, which would hit the shared ones. The request is merely recorded: the office row still
// exists afterwards.
TEST_F(FunctionsTest, DeletingTheLastOwnAccountRequestsThePracticeDeletion) {
    const Practice solo = createPractice(u"Praxis Allein"_qs);
    TestClient admin = signedIn(solo.adminEmail);
    EXPECT_EQ(call(&admin, "delete_own_account"), Json({{"ok", true}, {"office_deletion_requested", true}}));
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM stand_in.office_deletion_request WHERE office_id = %1"_qs.arg(solo.officeId)), u"1"_qs);
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.office WHERE id = %1"_qs.arg(solo.officeId)), u"1"_qs);
    EXPECT_THROW(await(admin->auth().refreshSession()), BackendException);

    // The counterpart: practice a keeps other accounts when this receptionist leaves, so no
    // deletion of the practice is requested.
    const QString email = addPracticeUser(a->officeId, u"receptionist"_qs);
    TestClient leaving = signedIn(email);
    EXPECT_EQ(call(&leaving, "delete_own_account"), Json({{"ok", true}, {"office_deletion_requested", false}}));
}

// Moves one appointment and cancels another for the same patient, then expects a single pending
// mail that lists both changes.
TEST_F(FunctionsTest, AppointmentChangesBecomeOneHeldMailPerPatient) {
    const QString email = uniqueEmail(u"aenderung"_qs);
    const qint64 p = patient(adminA, a->officeId, {{"email", email.toStdString()}});
    const qint64 t = insert(adminA, "therapist", {{"office_id", a->officeId}, {"first_name", "C"}})["id"].get<qint64>();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(5);
    // Creates a half-hour appointment the given number of hours after start. Offsets 0 and 2 leave
    // 90 minutes between the two, so they do not overlap.
    const auto appointment = [&](int hours) {
        const QDateTime s = start.addSecs(hours * 3600);
        return insert(adminA, "appointment", {{"office_id", a->officeId}, {"patient_id", p}, {"therapist_id", t},
                                              {"start", s.toString(Qt::ISODateWithMs).toStdString()},
                                              {"end", s.addSecs(1800).toString(Qt::ISODateWithMs).toStdString()}})["id"].get<qint64>();
    };
    const qint64 moved = appointment(0), cancelled = appointment(2);
    const QDateTime later = start.addDays(1);
    // The changes are plain table updates, and the function called below gets no ids, so the
    // backend has to note the changes by itself.
    await((*adminA)->from(u"appointment"_qs).update({{"start", later.toString(Qt::ISODateWithMs).toStdString()},
                                                     {"end", later.addSecs(1800).toString(Qt::ISODateWithMs).toStdString()}}).eq(u"id"_qs, moved).rows());
    await((*adminA)->from(u"appointment"_qs).update({{"status", "canceledByPatient"}}).eq(u"id"_qs, cancelled).rows());
    call(adminB, "send_appointment_change_emails");  // another practice's queue stays
    EXPECT_EQ(call(adminA, "send_appointment_change_emails")["ok"], true);
    const Json held = await((*adminA)->from(u"sent_email"_qs).select().eq(u"patient_id"_qs, p).single().rows());
    EXPECT_EQ(held["status"], "pending");
    EXPECT_EQ(held["template_identifier"], "appointment_changes");
    // The two kinds of change stay in separate lists, so each id has to appear under its own kind.
    EXPECT_EQ(held["metadata"]["rescheduled_appointment_ids"], Json::array({moved}));
    EXPECT_EQ(held["metadata"]["cancelled_appointment_ids"], Json::array({cancelled}));
    // The previous call has used up the noted changes, so repeating it prepares no second mail.
    EXPECT_EQ(call(adminA, "send_appointment_change_emails"), Json({{"ok", true}, {"prepared", 0}}));
}

// Stores personal data enciphered and checks that mails, the payment note and the calendar feed
// are still made from the plain text.
TEST_F(FunctionsTest, EncipheredRowsReachTheOutboxAndTheFeedInPlain) {
    const FieldCrypto& crypto = FieldCrypto::instance();
    const QString email = uniqueEmail(u"chiffre"_qs);
    const Json person = crypto.encryptEntityJson(u"patient"_qs, Json{{"office_id", a->officeId}, {"first_name", "Östen"},
                                                                      {"last_name", "Weber"}, {"email", email.toStdString()}});
    // Guards the rest of the test: with a plain address the later checks would pass without
    // showing that anything was deciphered.
    ASSERT_TRUE(FieldCrypto::isEncrypted(person["email"]));
    const qint64 p = insert(adminA, "patient", person)["id"].get<qint64>();
    const qint64 rx = insert(adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", p}})["id"].get<qint64>();
    EXPECT_EQ(call(adminA, "send_prescription_scan_email", {{"prescription_id", rx}}), Json({{"ok", true}, {"sent", 1}}));
    EXPECT_EQ(outboxCount(u"recipient = '"_qs + email + u"'"_qs), 1);
    EXPECT_EQ(call(adminA, "send_selection_email", {{"patient_ids", {p}}, {"subject", "Hinweis"}, {"body", "Hallo {{patient_vollname}}"}})["sent"], 1);
    EXPECT_EQ(StandIn::instance().psql(u"SELECT body FROM stand_in.outbox_mail WHERE recipient = '"_qs + email + u"' AND subject = 'Hinweis'"_qs),
              u"Hallo Östen Weber"_qs);

    // The invoice starts with notes of its own. Marking it paid has to add the reason to that JSON
    // and keep "k", so the old notes must be deciphered before they are written again.
    const qint64 i = insert(adminA, "invoice", crypto.encryptEntityJson(u"invoice"_qs, Json{{"office_id", a->officeId}, {"patient_id", p},
                                                                                          {"status", "issued"}, {"notes", R"({"k":1})"}}))["id"].get<qint64>();
    EXPECT_EQ(call(adminA, "mark_invoices_paid", {{"invoice_ids", {i}}, {"payment_reason", "Überweisung"}}), Json({{"ok", true}, {"updated", 1}}));
    const Json notes = Json::parse(crypto.decrypt(QString::fromStdString(row(adminA, "invoice", i)["notes"].get<std::string>())).toStdString());
    EXPECT_EQ(notes["k"], 1);
    EXPECT_EQ(notes["manual_payment_reason"], "Überweisung");

    // Hex of the time's digits, filled up with 'c' to 68 characters: 13 digits give 26 hex
    // characters and 42 of filling. The other feed test fills with 'a', so the two tokens differ
    // even within one millisecond.
    const QString token = QString::fromLatin1(QByteArray::number(QDateTime::currentMSecsSinceEpoch()).toHex().leftJustified(68, 'c'));
    const qint64 t = insert(adminA, "therapist", {{"office_id", a->officeId}, {"first_name", "Chiffre"}, {"calendar_feed_token", token.toStdString()}})["id"].get<qint64>();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(3);
    insert(adminA, "appointment", {{"office_id", a->officeId}, {"patient_id", p}, {"therapist_id", t},
                                   {"start", start.toString(Qt::ISODateWithMs).toStdString()},
                                   {"end", start.addSecs(1200).toString(Qt::ISODateWithMs).toStdString()}});
    TestClient anon = anonClient();
    HttpRequest r;
    r.path = u"/functions/v1/calendar_feed/HalVex-Termine.ics"_qs;
    r.query = "token=" + QUrl::toPercentEncoding(token);
    // Sent without a session or an authorization header, so the token in the query is all that
    // opens the feed.
    r.authorization = HttpRequest::Authorization::None;
    const HttpResponse feed = await(anon->send(r));
    ASSERT_EQ(feed.status, 200);
    // The title carries initials, and Ö takes two bytes in UTF-8, so the first letter has to be
    // cut by character and not by byte.
    EXPECT_THAT(QString::fromUtf8(feed.body).toStdString(), HasSubstr("SUMMARY:Termin Ö. W.\r\n"));
}

TEST_F(FunctionsTest, CalendarFeedServesAValidCalendarForItsTokenOnly) {
    const QString token = QString::fromLatin1(QByteArray::number(QDateTime::currentMSecsSinceEpoch()).toHex().leftJustified(68, 'a'));
    const qint64 t = insert(adminA, "therapist", {{"office_id", a->officeId}, {"first_name", "Feed"}, {"calendar_feed_token", token.toStdString()}})["id"].get<qint64>();
    const qint64 p = patient(adminA, a->officeId);
    const qint64 kg = insert(adminA, "treatment", {{"office_id", a->officeId}, {"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}})["id"].get<qint64>();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(2);
    const qint64 appt = insert(adminA, "appointment", {{"office_id", a->officeId}, {"patient_id", p}, {"therapist_id", t},
                                                       {"start", start.toString(Qt::ISODateWithMs).toStdString()},
                                                       {"end", start.addSecs(1200).toString(Qt::ISODateWithMs).toStdString()}})["id"].get<qint64>();
    // Links the treatment to the appointment; its short name "KG" is what the event title expected
    // below ends with.
    insert(adminA, "appointment_treatment", {{"office_id", a->officeId}, {"appointment_id", appt}, {"treatment_id", kg}});

    TestClient anon = anonClient();
    HttpRequest r;
    r.path = u"/functions/v1/calendar_feed/HalVex-Termine.ics"_qs;
    r.query = "token=" + QUrl::toPercentEncoding(token);
    r.authorization = HttpRequest::Authorization::None;
    const HttpResponse feed = await(anon->send(r));
    ASSERT_EQ(feed.status, 200) << feed.body.toStdString();
    EXPECT_THAT(feed.header("Content-Type").toStdString(), HasSubstr("text/calendar"));

    // An independent parser reads the feed, so the check covers the calendar format and not just
    // some text in it. It needs Python with the icalendar module; a feed it cannot read gives an
    // exit code other than 0, and its error output is shown.
    QProcess parser;
    parser.start(u"/usr/bin/python3"_qs, {u"-c"_qs, uR"(import sys, icalendar
cal = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
for e in cal.walk('VEVENT'):
    print(e['UID'], e['SUMMARY'], e.decoded('DTSTART').isoformat(), e.decoded('DTEND').isoformat()))"_qs});
    parser.write(feed.body);
    // Gives the script its end of input; without it, read() would go on waiting until the 30
    // seconds are over.
    parser.closeWriteChannel();
    ASSERT_TRUE(parser.waitForFinished(30000));
    ASSERT_EQ(parser.exitCode(), 0) << parser.readAllStandardError().toStdString();
    const QString events = QString::fromUtf8(parser.readAllStandardOutput()).trimmed();
    // The feed has whole seconds, so the milliseconds are taken off before comparing: 10:15:30.250
    // becomes 10:15:30.
    const QDateTime s = start.addMSecs(-start.time().msec());
    EXPECT_EQ(events, u"%1@standin Termin E. M. – KG %2 %3"_qs.arg(appt).arg(s.toString(u"yyyy-MM-dd'T'HH:mm:ss'+00:00'"_qs),
                                                               s.addSecs(1200).toString(u"yyyy-MM-dd'T'HH:mm:ss'+00:00'"_qs)));

    // Keeps the first 67 characters and changes the last from the filling 'a' to 'b'. A nearly
    // right token and an empty one both get 404, so the whole token has to match.
    r.query = "token=" + QUrl::toPercentEncoding(token.left(67) + u'b');
    EXPECT_EQ(await(anon->send(r)).status, 404);
    r.query = "token=";
    EXPECT_EQ(await(anon->send(r)).status, 404);
}

}  // namespace
}  // namespace halvex
