// What the app writes reads back unchanged: for every cached table a row of the kinds the app sends
// (cipher texts, JSON integers and booleans, dates, zone-less wall-clock texts, UTC instants, JSON
// values sent as cipher strings) is written through the client and read back; and every record type
// with a backend row is written with toJson() and read back through fromJson().
#include "core/timestamp.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/email_template.h"
#include "data/entities/db/gkv_billing_run.h"
#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/letter_dispatch.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/office_invitation.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_referral.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/room.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/db/user_profile.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace halvex {
namespace {

using namespace halvex::test;

// Sent wherever the app would send an enciphered text. The tests compare it as an ordinary string
// and do not decipher it, so only its passing through the backend unchanged matters.
const char* const kCipher = "enc1:AAECAwQFBgcICQoL.c2VjcmV0";

// One existing row of each kind that samples may refer to, filled once per suite by
// SetUpTestSuite(). The keys of id are short names shared by add() and withParents(). They often
// equal the table's name but need not: block stands for a row of heilpraktiker_service_block. The
// practice aside, a table written by update on id needs a key equal to its table name, because it
// is looked up with c.table, as for sent_email.
struct Parents {
    qint64 office = 0;
    std::map<std::string, qint64> id;
};

// Points the references of a row at the practice's parents.
Json withParents(Json row, const Parents& p) {
    // Column name to key in Parents::id. Several columns may share one parent: invoice_id and
    // matched_invoice_id both get the invoice. A new reference column has to be listed here, or
    // the sample's 0 or 1 goes to the backend as it is and points at a row that need not exist. A
    // listed kind that was not added makes at() throw std::out_of_range. office_id is missing
    // because it is set below without a lookup.
    static const std::map<std::string, std::string> references = {
        {"patient_id", "patient"}, {"therapist_id", "therapist"}, {"preferred_therapist_id", "therapist"},
        {"prescription_id", "prescription"}, {"appointment_id", "appointment"}, {"treatment_id", "treatment"},
        {"invoice_id", "invoice"}, {"matched_invoice_id", "invoice"}, {"block_id", "block"}, {"room_id", "room"},
        {"accident_insurer_id", "accident_insurer"}, {"insurer_id", "health_insurer"}, {"anamnesis_form_id", "anamnesis_form"},
        {"sent_email_id", "sent_email"}};
    // Set even on a row without the key, as operator[] adds it. The tests take it out again where
    // the practice itself is written.
    row["office_id"] = p.office;
    // items() hands out references, so the assignment changes row in place. The number in a sample
    // counts for nothing: patient_id 0 becomes the id of the practice's patient. Null is left
    // alone, which keeps an optional reference empty, as therapist_id in the therapist_meetings
    // sample. Keys that a sample leaves out are not added.
    for (auto& [key, value] : row.items())
        if (auto it = references.find(key); it != references.end() && !value.is_null()) value = p.id.at(it->second);
    return row;
}

// The value the backend returns for a written one is the same for the app's readers: equal JSON of the
// same kind, the same instant for zoned texts, the same wall clock for zone-less texts, the same day for
// a date column given local midnight.
::testing::AssertionResult sameValue(const Json& written, const Json& read) {
    // The type is compared as well, because JSON numbers are equal across kinds: 7 == 7.0 holds,
    // yet a reader expecting an integer would be given a floating-point value. Strings, booleans
    // and nulls that come back as sent are settled here.
    if (written == read && written.type() == read.type()) return ::testing::AssertionSuccess();
    // JSON columns keep values, not the order of object keys.
    if ((written.is_object() || written.is_array()) && nlohmann::json::parse(written.dump()) == nlohmann::json::parse(read.dump()))
        return ::testing::AssertionSuccess();
    // The same number can have two kinds: an int literal such as 20 is a signed integer, while the
    // parser stores a non-negative 20 as unsigned. The type check above rejects that pair; here
    // both are read as qint64 and compared. A float such as 20.0 is no integer and still fails.
    if (written.is_number_integer() && read.is_number_integer() && written.get<qint64>() == read.get<qint64>())
        return ::testing::AssertionSuccess();
    if (written.is_string() && read.is_string()) {
        const QString w = QString::fromStdString(written.get<std::string>()), r = QString::fromStdString(read.get<std::string>());
        // A date column cuts the time off: 2025-03-31T00:00:00.000 comes back as 2025-03-31, and
        // the first ten characters match. Another time of day, or a text ending in Z, does not
        // take this way, since dropping a real time or shifting the day would change what the app
        // reads.
        if (w.endsWith(u"T00:00:00.000"_qs) && w.left(10) == r) return ::testing::AssertionSuccess();
        const auto tw = Timestamp::parseIso(w), tr = Timestamp::parseIso(r);
        // 2024-03-05T13:00:00.000Z and 2024-03-05T13:00:00+00:00 are one instant, both UTC, and
        // pass. Comparing isUtc() refuses a zone-less wall clock that came back as a zoned text,
        // even where the two happen to coincide on a machine running in UTC. Texts of up to ten
        // characters, such as 2024-03-31 or 08:05:00, are kept out: they have to return letter for
        // letter through the first check.
        if (tw && tr && tw->isSameInstant(*tr) && tw->isUtc() == tr->isUtc() && w.size() > 10) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "wrote " << written.dump() << ", read " << read.dump();
}

// One table's sample row, in the form the app sends. References hold 0 until withParents() fills
// them in, and office_id is left to it as well.
struct RowCase {
    const char* table;
    Json row;
    // Null means insert. Otherwise it names the column that finds the row: uuid takes the
    // signed-in user's profile, id takes the practice or, for other tables, the parent filed under
    // the table's name. sent_email goes this way too.
    const char* update = nullptr;  // written by update of an existing row (the practice, profiles)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowCase.
// Without it a case would be printed as its raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.table; }

// The samples put side by side the kinds of value that a backend might alter: explicit nulls, a
// negative amount, a double with many digits, false next to true, UTC instants with and without
// microseconds, zone-less times, nested JSON. A table may appear once only, because its name
// becomes the name of its test.
const std::vector<RowCase>& rowCases() {
    const std::string c = kCipher;
    const Json cj = kCipher;  // an enciphered JSON value travels as a JSON string
    // Built on the first call and kept for the whole run, so the returned reference stays valid. A
    // 0 under a reference column is a placeholder for withParents(), whereas a nullptr is sent as
    // null and must come back as null. The amount of bank_transaction, -0.010000000000005, gets no
    // tolerance in sameValue(): the double must return exactly. A time without Z, such as
    // 2024-03-01T08:15:00.000, is a wall clock and must not gain a zone on the way.
    static const std::vector<RowCase> all = {
        {"office", {{"appointment_slot_length", 20}, {"name", "Praxis Sonne"}, {"street", c}, {"house_number", c}, {"zip", c}, {"city", c},
                    {"phone_number", c}, {"email", c}, {"website", "https://praxis.test"}, {"email_footer_html", "<p>Gruß</p>"},
                    {"invoice_iban", c}, {"brand_color", "#1A2B3C"}, {"show_weekends", false}, {"appointment_duration_preset", "always_20_minutes"},
                    {"auto_send_payment_reminders", true}, {"payment_reminder_after_days", 14}, {"dunning_fee_cents", 500},
                    {"patient_salutation", "formal"}, {"home_visit_fee_cents", nullptr}, {"no_show_fee_mode", "percent"},
                    {"no_show_fee_percent", 50}, {"scan_engine", "ocr"}, {"questionnaire_pin_hash", "aGFzaA"}, {"online_booking_enabled", true},
                    {"scheduling_mode", "roster"}, {"ik", "123456789"}, {"gkv_enabled", true}, {"insurance_scope", "both"},
                    {"onboarding_completed_at", "2024-03-05T13:00:00.000Z"},
                    {"role_permissions", {{"therapist", {{"view_history", true}}}}}, {"invoice_number_next", 17}}, "id"},
        {"user_profile", {{"image_url", "https://cdn.test/a.png"}, {"unlock_pin_hash", "cGlu"}, {"unlock_pin_salt", "c2FsdA"},
                          {"unlock_pin_updated_at", "2024-03-05T13:00:00.123456Z"}, {"confirm_active_prescription", false}}, "uuid"},
        {"office_document", {{"type", "general_1709643600000"}, {"title", "AGB"}, {"file_url", "https://x.test/d.pdf"}, {"content", "Text"},
                             {"version", "ds-1a2b3c4d"}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"deleted", false}}},
        {"room", {{"name", "Raum 2"}, {"deleted", false}}},
        {"therapist", {{"first_name", "Eva"}, {"last_name", c}, {"color", 7}, {"image_url", nullptr}, {"phone_number", c}, {"email", c},
                       {"vacation_days", 30}, {"roles", "physiotherapist,heilpraktiker"}, {"service_block_ids", "1,2"}, {"scheduling_mode", "fixed"},
                       {"gender", "female"}, {"rotation_weeks", 2}, {"rotation_anchor_date", "2024-03-04"}, {"active", true}, {"deleted", false}}},
        {"therapist_treatment", {{"therapist_id", 0}, {"treatment_id", 0}}},
        {"therapist_absence", {{"therapist_id", 0}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"start_date", "2024-03-10T23:00:00.000Z"},
                               {"end_date", "2024-03-12T22:59:00.000Z"}, {"reason", c}, {"status", "requested"}, {"deleted", false}}},
        {"therapist_meetings", {{"created_at", "2024-03-05T13:00:00.000Z"}, {"therapist_id", nullptr}, {"title", "Teamsitzung"}, {"weekday", 2},
                                {"start_time", "08:05:00"}, {"end_time", "09:00:00"}, {"deleted", false}}},
        {"therapist_working_hours", {{"created_at", "2024-03-01T08:15:00.000"}, {"therapist_id", 0}, {"weekday", 6}, {"start_time", "07:30:00"},
                                     {"end_time", "13:00:00"}, {"week_index", 2}}},
        {"therapist_shifts", {{"created_at", "2024-03-01T08:15:00.123"}, {"therapist_id", 0}, {"date", "2024-03-31"}, {"start_time", "14:00:00"},
                              {"end_time", "20:00:00"}}},
        {"treatment", {{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"duration_private", 30}, {"price_cents", 2590},
                       {"bg_price_cents", 3100}, {"self_pay_price_cents", nullptr}, {"position_number", "X0501"}, {"initial_consultation", false},
                       {"therapy_type", "sporttherapie"}, {"without_therapist", true}, {"deleted", false}}},
        {"heilpraktiker_service_block", {{"name", "Erstbehandlung"}, {"deleted", false}}},
        {"heilpraktiker_service_block_item", {{"block_id", 0}, {"type", "GebüH"}, {"code", "1"}, {"name", "Anamnese"}, {"price_cents", 1250},
                                              {"is_analog", true}, {"sort_order", 3}, {"deleted", false}}},
        {"patient", {{"title", "drMed"}, {"gender", "diverse"}, {"location", c}, {"first_name", c}, {"last_name", c}, {"street", c},
                     {"house_number", c}, {"zip", c}, {"city", c}, {"phone_number", c}, {"email", c}, {"notes", c}, {"insurance_type", "law"},
                     {"availability", c}, {"therapist_id", 0}, {"birth_date", c}, {"doctor", c}, {"insurance_company", c}, {"insurance_number", c},
                     {"insured_person", c}, {"insurer_id", 0}, {"insured_status", "1000"}, {"co_payment_exempt", true},
                     {"co_payment_exempt_until", "2025-03-31T00:00:00.000"}, {"beihilfe", false}, {"image_url", "https://x.test/p.jpg"},
                     {"preferred_therapist_gender", "female"}, {"birthday_greetings_enabled", false}, {"appointment_reminders_enabled", true},
                     {"review_requests_enabled", true}, {"recall_emails_enabled", false}, {"newsletter_enabled", true}, {"postal_dispatch", true},
                     {"anamnesis_form_id", 0}, {"salutation", "formal"}, {"previous_names", cj}, {"email_hash", std::string(64, 'f')},
                     {"deleted", false}}},
        {"pain_areas", {{"patient_id", 0}, {"description", c}, {"complaint_duration", "3 Wochen"}, {"pain_level", 7}, {"pain_character", cj},
                        {"data", cj}, {"is_completed", false}, {"operated", true}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"deleted", false}}},
        {"patient_images", {{"patient_id", 0}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"title", c}, {"note", nullptr},
                            {"image_path", "patients/1/2/a.jpg"}, {"image_url", "https://x.test/a.jpg"}, {"media_type", "video"}, {"deleted", false}}},
        {"patient_referral", {{"patient_id", 0}, {"name", c}, {"phone", c}, {"email", c}, {"contacted", false}, {"deleted", false}}},
        {"patient_signature", {{"patient_id", 0}, {"document_type", "datenschutz"}, {"document_version", "ds-00ff00ff"},
                               {"storage_path", "1/2/signature_1.png"}, {"document_pdf_path", nullptr}, {"proposed_data", cj},
                               {"review_status", "new"}, {"signed_at", "2024-03-05T13:00:00.000Z"}, {"created_at", "2024-03-05T13:00:00.000Z"},
                               {"deleted", false}}},
        {"anamnesis_form", {{"name", "Rücken"}, {"fields", Json::parse(R"([{"id":"a","label":"Schmerzen?","type":"yesno","required":true}])")},
                            {"show_complaints", false}, {"default_for_type", "heilpraktiker"}, {"created_at", "2024-03-05T13:00:00.000Z"},
                            {"deleted", false}}},
        {"prescription", {{"created_at", "2024-03-05T13:00:00.000Z"}, {"date", "2024-03-04T23:00:00.000Z"}, {"patient_id", 0},
                          {"number_of_appointments", 10}, {"insured_type", "law"}, {"insurance_company", c}, {"first_name", c}, {"last_name", c},
                          {"birth_date", c}, {"diagnosis", c}, {"office_name", "Dr. Arzt"}, {"scan_image_path", "patients/1/2/prescriptions/s.jpg"},
                          {"deleted", false}, {"manually_billable", true}, {"dismissed_patient_diff_keys", Json::array({"city", "zip"})},
                          {"anamnesis_completed_at", nullptr}, {"billing_closed_at", "2024-04-01T10:00:00.000Z"}, {"type", nullptr},
                          {"prescription_category", "follow_up"}, {"issue_date", "2025-03-31T00:00:00.000"}, {"doctor_lanr", c},
                          {"indication_key", "WS1a"}, {"co_payment_status", "liable"}, {"form_type", "statutory"}, {"therapy_type", "physiotherapie"},
                          {"accident_date", c}, {"case_number", c}, {"accident_insurer_id", 0}, {"is_follow_up", true}, {"urgent", false},
                          {"interruption_mark", "T"}, {"frequency_per_week_min", 1}, {"frequency_per_week_max", 2},
                          {"co_payment_collected_cents", 1000}, {"co_payment_collected_at", "2024-03-06T09:00:00.000Z"},
                          {"co_payment_receipt_number", "Q-1"}, {"co_payment_attempts", R"([{"date":"2024-03-06T00:00:00.000","note":"bar"}])"},
                          {"treatment_aborted_at", nullptr}, {"abort_reason", c}, {"imported", false}}},
        {"prescription_treatment", {{"created_at", "2024-03-01T08:15:00.000"}, {"prescription_id", 0}, {"treatment_id", 0}, {"count", 6}}},
        {"appointment", {{"patient_id", 0}, {"therapist_id", 0}, {"prescription_id", 0}, {"room_id", 0}, {"start", "2030-03-05T13:00:00.000Z"},
                         {"end", "2030-03-05T13:20:00.000Z"}, {"status", "canceledByPatient"}, {"type", "heilpraktiker"}, {"status_reason", c},
                         {"note", c}, {"report", c}, {"report_updated_at", "2030-03-05T14:00:00.000Z"}, {"non_billable", true},
                         {"home_visit", false}, {"blocker", false}, {"deleted", false}}},
        {"appointment_treatment", {{"created_at", "2024-03-01T08:15:00.000"}, {"appointment_id", 0}, {"treatment_id", 0}}},
        {"appointment_heilpraktiker_item", {{"appointment_id", 0}, {"type", "GOÄ"}, {"code", "5"}, {"name", "Untersuchung"}, {"price_cents", 1072},
                                            {"is_analog", false}, {"sort_order", 0}, {"deleted", false}}},
        {"waitlist_entries", {{"created_at", "2024-03-01T08:15:00.000"}, {"patient_id", 0}, {"preferred_therapist_id", 0}, {"urgency", "high"},
                              {"duration_days", 28}, {"appointment_minutes", 45}, {"note", c}, {"availability_text", c},
                              {"availability_slots", cj}, {"deleted", false}}},
        {"calendar_day_note", {{"date", "2024-03-31"}, {"note", c}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"deleted", false}}},
        {"invoice", {{"patient_id", 0}, {"prescription_id", 0}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"public_invoice_number", "R2403-00001"},
                     {"payer_type", "insurance"}, {"type", "storno"}, {"status", "issued"}, {"currency", "EUR"}, {"total_cents", -12345},
                     {"notes", c}, {"datev_exported_at", nullptr}, {"issued_at", "2024-03-05T13:00:00.000Z"},
                     {"service_dates", Json::array({"2024-03-01", "2024-03-04"})}, {"deleted", false}}},
        {"invoice_item", {{"invoice_id", 0}, {"appointment_id", 0}, {"description", c}, {"quantity", 3}, {"unit_price_cents", 2590},
                          {"total_cents", 7770}, {"created_at", "2024-03-05T13:00:00.000Z"}, {"deleted", false}}},
        {"bank_transaction", {{"created_at", "2024-03-05T13:00:00.000Z"}, {"external_id", "manual_refund_1_1709643600000000"}, {"invoice_id", nullptr},
                              {"matched_invoice_id", 0}, {"matched_public_invoice_number", "R2403-1"}, {"matching_status", "matched"},
                              {"amount", -0.010000000000005}, {"currency", "EUR"}, {"purpose", "Rechnung R2403-1"}, {"booking_text", "Gutschrift"},
                              {"counterparty_name", "Max"}, {"counterparty_iban", "DE02120300000000202051"}, {"booking_date", "2024-03-04"},
                              {"value_date", "2024-03-05"}, {"hash", "manual_refund_1_1709643600000000"}, {"deleted", false}}},
        {"gkv_billing_run", {{"created_at", "2024-03-05T13:00:00.000Z"}, {"insurer_name", "AOK"}, {"insurer_ik", "108310400"},
                             {"prescription_ids", Json::array({"12", "13"})}, {"total_cents", 120000}, {"co_payment_cents", 2000},
                             {"status", "submitted"}, {"deleted", false}}},
        {"gkv_tariff", {{"position_number", "X0501"}, {"insurer_ik", ""}, {"region", "BY"}, {"description", "KG"}, {"price_cents", 2590},
                        {"co_payment_applicable", false}, {"valid_from", "2024-01-01"}, {"deleted", false}}},
        {"health_insurer", {{"name", "AOK Bayern"}, {"ik", "108310400"}, {"data_acceptance_point_ik", "108310400"}, {"vknr", "1234"},
                            {"payer_group", "AOK"}, {"valid_from", "2024-01-01"}, {"valid_to", "2024-12-31"}, {"deleted", false}}},
        {"accident_insurer", {{"name", "BG BAU"}, {"ik", "120391505"}, {"street", "Hildegardstraße"}, {"house_number", "29"}, {"zip", "10715"},
                              {"city", "Berlin"}, {"email", "info@bgbau.test"}, {"deleted", false}}},
        {"email_templates", {{"identifier", "birthday"}, {"title", "Geburtstag"}, {"body", "Hallo {{vorname}}"}, {"deleted", false}}},
        {"sent_email", {{"metadata", cj}, {"status", "skipped"}, {"error_message", c}, {"sent_at", "2024-03-05T13:00:00.000Z"}, {"deleted", true}}, "id"},
    };
    return all;
}

// Sets up one practice with a parent row of each kind and shares it between the cases of a suite.
// GoogleTest counts the TEST_P cases and the one TEST_F as two suites, so the set-up and the
// tear-down run once for each, and the second gets a practice of its own. The cases do not delete
// what they write, so a case must not rely on a table being empty.
class RoundTripTest : public ::testing::TestWithParam<RowCase> {
protected:
    static void SetUpTestSuite() {
        const Practice p = createPractice(u"Praxis Rundreise"_qs);
        practice = new Practice(p);
        parents = new Parents{p.officeId, {}};
        // The client under test: it writes with the rights of the practice's admin, not with those
        // of the service role that creates the parents.
        admin = new TestClient(signedIn(p.adminEmail));
        auto s = serviceClient();
        // Inserts a row with the service role and files its id under key. withParents() sees only
        // what has been added so far, so a row has to come after the ones it refers to; the other
        // way round at() would throw and the whole suite would fail in its set-up.
        auto add = [&](const char* key, const char* table, Json row) {
            parents->id[key] = await(s->from(QString::fromLatin1(table)).insert(withParents(std::move(row), *parents)).select().single().rows())["id"].get<qint64>();
        };
        add("therapist", "therapist", {{"first_name", "T"}});
        add("treatment", "treatment", {{"name", "KG"}, {"duration", 20}});
        add("block", "heilpraktiker_service_block", {{"name", "B"}});
        add("room", "room", {{"name", "R"}});
        add("health_insurer", "health_insurer", Json::object());
        add("accident_insurer", "accident_insurer", {{"name", "BG"}});
        add("anamnesis_form", "anamnesis_form", {{"name", "F"}});
        add("patient", "patient", {{"first_name", "P"}, {"last_name", "Q"}});
        // patient_id 0 becomes the id of the patient added just above. Prescription, appointment,
        // invoice and e-mail all hang on that patient, so this line and those below cannot move
        // above it.
        add("prescription", "prescription", {{"patient_id", 0}});
        add("appointment", "appointment", {{"therapist_id", 0}, {"patient_id", 0}, {"start", "2030-01-01T08:00:00Z"}, {"end", "2030-01-01T09:00:00Z"}});
        add("invoice", "invoice", {{"patient_id", 0}, {"total_cents", 12345}});
        // The table case of sent_email updates this row instead of inserting one, and finds it by
        // the key, which is why key and table have the same name.
        add("sent_email", "sent_email", {{"patient_id", 0}});
    }
    static void TearDownTestSuite() {
        delete admin;
        delete parents;
        delete practice;
    }
    // Owned by the fixture class and valid from SetUpTestSuite() to TearDownTestSuite(). They are
    // static because each test gets a fixture object of its own, while the practice is built once
    // per suite.
    static inline Practice* practice = nullptr;
    static inline Parents* parents = nullptr;
    static inline TestClient* admin = nullptr;
};

// One table per case. The sample is written, the write's own answer is compared with a later
// select, and then each sent column is held against the stored one by sameValue(). Apart from id
// and updated_at, columns that were not sent are not checked, so defaults filled in by the
// database do not matter.
TEST_P(RoundTripTest, WhatTheAppWritesReadsBackUnchanged) {
    const RowCase& c = GetParam();
    BackendClient& db = *admin->client;
    const QString table = QString::fromLatin1(c.table);
    Json written = withParents(c.row, *parents);
    Json read;
    if (c.update) {
        // An update leaves the row in its practice, so office_id is not sent. It is removed from
        // written itself, since the loop below expects every key of written in the row read back.
        written.erase("office_id");
        // Nothing is sent yet: eq() changes the builder in place, its result being dropped below,
        // and rows() starts the request. The filter has to be added in between, or the update
        // would not be limited to one row.
        auto target = db.from(table).update(written).select().single();
        // The profile is found by the user id of the current session, as Parents holds no entry
        // for it. The next branch takes the practice's id for office and parents->id.at() for
        // others, so sent_email updates the row from the set-up.
        if (std::string(c.update) == "uuid") target.eq(u"uuid"_qs, admin->client->auth().currentSession()->userId().toStdString());
        else target.eq(u"id"_qs, table == u"office" ? parents->office : parents->id.at(c.table));
        read = await(target.rows());
    } else {
        read = await(db.from(table).insert(written).select().single().rows());
    }
    // Read once more by a plain select, as the loads do.
    const Json loaded = await(db.from(table).select().eq(u"id"_qs, read["id"]).order(u"id"_qs, true, false).single().rows());
    // Exact equality, without the tolerance of sameValue(): the answer to a write and a later
    // select have to render each column alike, updated_at included, or a row would look changed
    // after the next load although nothing had been written.
    EXPECT_EQ(loaded, read);
    for (const auto& [key, value] : written.items()) {
        // ASSERT and not EXPECT, because operator[] of a const Json must not be asked for a key
        // that is missing. A column the backend does not return therefore ends the case here with
        // its name.
        ASSERT_TRUE(loaded.contains(key)) << key;
        EXPECT_TRUE(sameValue(value, loaded[key])) << c.table << "." << key;
    }
    // No sample sends these two, so the loop above has not looked at them. An id that came as a
    // string would break code that reads it as a qint64, as add() does.
    EXPECT_TRUE(loaded["id"].is_number_integer());
    EXPECT_TRUE(loaded["updated_at"].is_string());
}

// Makes one test per table, named after it, so that a failure or a filter can name the table. Test
// names must be unique and hold only letters, digits and underscores, which the table names
// fulfil.
INSTANTIATE_TEST_SUITE_P(EveryCachedTable, RoundTripTest, ::testing::ValuesIn(rowCases()),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.table); });

// Records: one line per record type with a backend row, its table and a sample with every field set.
struct RecordCase {
    const char* table;
    // std::function hides the record type, so cases of different types fit into one vector and one
    // loop.
    std::function<Json()> toJson;                    // the sample's backend row
    // Comparing JSON with JSON means that a record type needs no equality operator, and a failure
    // can name the column. A column that fromJson() does not read is left at its default and
    // differs from a sample that set something else. One that toJson() leaves out is not in the
    // sent row and so is not checked.
    std::function<Json(const Json&)> throughRecord;  // fromJson(row).toJson()
    // All defaults mean a plain insert by the signed-in admin. updateKey is asked first, so with
    // it set byBackend has no effect.
    struct Write {
        const char* updateKey = nullptr;             // written by update of the existing row matched on this key
        bool byBackend = false;                      // a row only the backend writes (service role); the app reads it
        // These keys still go out with the write; only the comparison skips them. Without the
        // exception, a value that the backend replaces would fail the record.
        std::vector<std::string> backendOwned = {};  // keys the backend sets itself, not compared
    } write;
};

// Turns a sample into a case; T needs a const toJson() and a static fromJson(). The first lambda
// keeps a copy of the sample, because the case outlives the call. The second captures nothing and
// works on the row it is given, so it sees what was stored and not the sample.
template <typename T>
RecordCase recordCase(const char* table, T sample, RecordCase::Write write = {}) {
    return {table, [sample] { return sample.toJson(); }, [](const Json& row) { return T::fromJson(row).toJson(); }, std::move(write)};
}

// Takes the practice, because the sample of user_profile carries the id and e-mail address of its
// admin. The list can therefore be built only once the fixture is up. rowCases() cannot wait that
// long: GoogleTest needs its values to register the tests, before a set-up has run.
std::vector<RecordCase> recordCases(const Practice& practice) {
    // Local midnight stands for a whole day in the records. The zone is that of the machine, and
    // the same day must come back wherever the test runs; a detour through UTC would turn
    // 2024-03-31 into 2024-03-30 east of Greenwich.
    const auto day = [](int y, int m, int d) { return Timestamp::localMidnight(QDate(y, m, d)); };
    // With 123 milliseconds, a fraction lost on the way shows as a difference.
    const Timestamp utc = Timestamp::utcFromParts(QDate(2024, 3, 5), QTime(13, 0, 0, 123));
    // Differs from utc in day and time, so two columns mistaken for each other are noticed:
    // reportUpdatedAt and createdAt of the appointment would not match if swapped.
    const Timestamp later = Timestamp::utcFromParts(QDate(2024, 3, 6), QTime(9, 30));
    // A wall clock without a zone, used for createdAt of working hours, shifts and the treatment
    // links. It has to return as 08:15 in whatever zone the test runs.
    const Timestamp local = Timestamp::localFromParts(QDate(2024, 3, 1), QTime(8, 15, 0, 250));
    const qint64 ref = 1;  // any id: withParents points references at the practice's rows
    // Designated initialisers must follow the order in which the record declares its fields, so a
    // new field is set at its place in that order. A field left out keeps its default, and a
    // fromJson() that ignores its column could then go unnoticed. The last argument, where given,
    // departs from the plain case: sent_email, letter_dispatch and office_invitation are written
    // by the service role, office and user_profile by update, and prescription is inserted with
    // two keys left out of the comparison.
    return {
        recordCase("patient", Patient{.title = u"drMed"_qs, .gender = u"female"_qs, .location = u"52.52,13.405"_qs, .firstName = u"Anna"_qs,
                                      .lastName = u"Müller"_qs, .street = u"Hauptstraße"_qs, .houseNumber = u"5a"_qs, .zip = u"10115"_qs,
                                      .city = u"Berlin"_qs, .phoneNumber = u"030 1234"_qs, .email = u"anna@example.de"_qs, .notes = u"Knie 🦵"_qs,
                                      .insuranceType = u"law"_qs, .availability = u"Mo vormittags"_qs, .therapistId = ref,
                                      .birthDate = day(1980, 2, 29), .doctor = u"Dr. Hausarzt"_qs, .insuranceCompany = u"AOK"_qs,
                                      .insuranceNumber = u"A123456789"_qs, .insurerId = ref, .insuredStatus = u"1000"_qs, .coPaymentExempt = true,
                                      .coPaymentExemptUntil = day(2025, 3, 31), .beihilfe = true, .insuredPerson = u"Max Müller"_qs,
                                      .imageUrl = u"https://example.test/a.png"_qs,
                                      .previousNames = uR"([{"first_name":"Anna","last_name":"Schmidt","changed_at":"2020-01-01T10:00:00.000Z"}])"_qs,
                                      .preferredTherapistGender = u"female"_qs, .birthdayGreetingsEnabled = false,
                                      .appointmentRemindersEnabled = false, .reviewRequestsEnabled = false, .recallEmailsEnabled = false,
                                      .newsletterEnabled = false, .postalDispatch = true, .anamnesisFormId = ref, .salutation = u"informal"_qs,
                                      .deleted = true}),
        recordCase("room", Room{.name = u"Raum 2"_qs, .deleted = true}),
        recordCase("treatment", Treatment{.name = u"Krankengymnastik"_qs, .shortName = u"KG"_qs, .duration = 20, .withoutTherapist = true,
                                          .durationPrivate = 30, .priceCents = 2590, .bgPriceCents = 3100, .selfPayPriceCents = 3500,
                                          .positionNumber = u"X0501"_qs, .initialConsultation = true, .deleted = true}),
        recordCase("heilpraktiker_service_block", HeilpraktikerServiceBlock{.name = u"Erstbehandlung"_qs, .deleted = true}),
        recordCase("heilpraktiker_service_block_item",
                   HeilpraktikerServiceBlockItem{.blockId = ref, .type = u"GebüH"_qs, .code = u"1"_qs, .name = u"Anamnese"_qs, .priceCents = 1250,
                                                 .isAnalog = true, .sortOrder = 3, .deleted = true}),
        recordCase("appointment_heilpraktiker_item",
                   AppointmentHeilpraktikerItem{.appointmentId = ref, .type = u"GOÄ"_qs, .code = u"5"_qs, .name = u"Untersuchung"_qs,
                                                .priceCents = 1072, .isAnalog = true, .sortOrder = 2, .deleted = true}),
        recordCase("accident_insurer", AccidentInsurer{.name = u"BG BAU"_qs, .ik = u"120391505"_qs, .street = u"Hildegardstraße"_qs,
                                                       .houseNumber = u"29"_qs, .zip = u"10715"_qs, .city = u"Berlin"_qs,
                                                       .email = u"info@bgbau.test"_qs, .deleted = true}),
        recordCase("health_insurer", HealthInsurer{.name = u"AOK Bayern"_qs, .ik = u"108310400"_qs, .dataAcceptancePointIk = u"108310401"_qs,
                                                   .vknr = u"1234"_qs, .payerGroup = u"AOK"_qs, .validFrom = day(2024, 1, 1),
                                                   .validTo = day(2024, 12, 31), .deleted = true}),
        recordCase("gkv_tariff", GkvTariff{.positionNumber = u"X0501"_qs, .insurerIk = u"108310400"_qs, .region = u"BY"_qs,
                                           .description = u"KG"_qs, .priceCents = 2590, .coPaymentApplicable = false,
                                           .validFrom = day(2024, 1, 1), .deleted = true}),
        recordCase("email_templates", EmailTemplate{.identifier = u"birthday"_qs, .title = u"Geburtstag"_qs, .body = u"Hallo {{vorname}}"_qs,
                                                    .deleted = true}),
        recordCase("office_document", OfficeDocument{.type = u"general_1709643600000"_qs, .title = u"AGB"_qs,
                                                     .fileUrl = u"https://x.test/d.pdf"_qs, .content = u"Text"_qs, .version = u"ds-1a2b3c4d"_qs,
                                                     .createdAt = utc, .updatedAt = later, .deleted = true}),
        recordCase("therapist", Therapist{.firstName = u"Eva"_qs, .lastName = u"Schulz"_qs, .color = 7, .imageUrl = u"https://x.test/t.png"_qs,
                                          .phoneNumber = u"0171 234"_qs, .email = u"eva@praxis.test"_qs, .vacationDays = 30,
                                          .unlockPinHash = u"aGFzaA"_qs, .unlockPinSalt = u"c2FsdA"_qs, .unlockPinUpdatedAt = utc,
                                          .createdAt = utc, .roles = u"physiotherapist,heilpraktiker"_qs, .serviceBlockIds = u"1,2"_qs,
                                          .schedulingMode = u"fixed"_qs, .gender = u"female"_qs, .calendarFeedToken = u"tok-1"_qs,
                                          .rotationWeeks = 2, .rotationAnchorDate = day(2024, 3, 4), .active = false, .deleted = true}),
        recordCase("therapist_treatment", TherapistTreatment{.therapistId = ref, .treatmentId = ref}),
        recordCase("therapist_absence", TherapistAbsence{.therapistId = ref, .createdAt = utc, .startDate = day(2024, 3, 11),
                                                         .endDate = Timestamp::localFromParts(QDate(2024, 3, 12), QTime(23, 59)),
                                                         .reason = u"Urlaub"_qs, .status = u"requested"_qs, .deleted = true}),
        recordCase("therapist_meetings", TherapistMeeting{.createdAt = day(2024, 3, 4), .therapistId = ref, .title = u"Teamsitzung"_qs,
                                                          .weekday = 2, .startTime = {8, 5}, .endTime = {9, 0}, .deleted = true}),
        recordCase("therapist_working_hours", TherapistWorkingHour{.createdAt = local, .therapistId = ref, .weekday = 6,
                                                                   .startTime = {7, 30}, .endTime = {13, 0}, .weekIndex = 2}),
        recordCase("therapist_shifts", TherapistShift{.createdAt = local, .therapistId = ref, .date = day(2024, 3, 31), .startTime = {14, 0},
                                                      .endTime = {20, 0}}),
        recordCase("pain_areas", Complaint{.patientId = ref, .description = u"Rücken"_qs, .complaintDuration = u"3 Wochen"_qs, .painLevel = 7,
                                           .painCharacter = {u"stechend"_qs, u"dumpf"_qs},
                                           .data = Json::parse(R"({"strokes":[[{"x":0.25,"y":0.5},{"x":0.3,"y":0.55}]]})"),
                                           .isCompleted = true, .operated = true, .createdAt = utc, .deleted = true}),
        recordCase("patient_images", PatientImage{.patientId = ref, .createdAt = utc, .title = u"Haltung"_qs, .note = u"vorher"_qs,
                                                  .imagePath = u"patients/1/2/a.jpg"_qs, .imageUrl = u"https://x.test/a.jpg"_qs,
                                                  .mediaType = u"video"_qs, .deleted = true}),
        recordCase("patient_referral", PatientReferral{.patientId = ref, .name = u"Max Muster"_qs, .phone = u"0171 1"_qs,
                                                       .email = u"max@example.de"_qs, .contacted = true, .deleted = true}),
        recordCase("prescription_treatment", PrescriptionTreatment{.createdAt = local, .prescriptionId = ref, .treatmentId = ref, .count = 6}),
        recordCase("appointment_treatment", AppointmentTreatment{.createdAt = local, .appointmentId = ref, .treatmentId = ref}),
        recordCase("appointment", Appointment{.patientId = ref, .therapistId = ref, .prescriptionId = ref, .roomId = ref,
                                              .start = Timestamp::utcFromParts(QDate(2030, 3, 5), QTime(13, 0)),
                                              .end = Timestamp::utcFromParts(QDate(2030, 3, 5), QTime(13, 20)), .status = u"canceledByPatient"_qs,
                                              .type = u"heilpraktiker"_qs, .statusReason = u"krank"_qs, .note = u"Notiz"_qs, .report = u"Bericht"_qs,
                                              .reportUpdatedAt = later, .createdAt = utc, .nonBillable = true, .homeVisit = true, .blocker = true,
                                              .deleted = true}),
        recordCase("invoice", Invoice{.patientId = ref, .prescriptionId = ref, .createdAt = utc, .publicInvoiceNumber = u"R2403-00001"_qs,
                                      .payerType = u"insurance"_qs, .type = u"storno"_qs, .status = u"issued"_qs, .currency = u"EUR"_qs,
                                      .totalCents = -12345, .notes = u"Bitte überweisen"_qs, .datevExportedAt = later, .issuedAt = utc,
                                      .serviceDates = uR"(["2024-03-01","2024-03-04"])"_qs, .deleted = true}),
        recordCase("invoice_item", InvoiceItem{.invoiceId = ref, .appointmentId = ref, .description = u"KG"_qs, .quantity = 3,
                                               .unitPriceCents = 2590, .totalCents = 7770, .createdAt = utc, .deleted = true}),
        recordCase("bank_transaction", BankTransaction{.createdAt = utc, .updatedAt = later, .externalId = u"ext-1"_qs, .invoiceId = ref,
                                                       .matchedInvoiceId = ref, .matchedPublicInvoiceNumber = u"R2403-1"_qs,
                                                       .matchingStatus = u"matched"_qs, .amount = -123.45, .currency = u"EUR"_qs,
                                                       .purpose = u"Rechnung R2403-1"_qs, .bookingText = u"Gutschrift"_qs,
                                                       .counterpartyName = u"Max"_qs, .counterpartyIban = u"DE02120300000000202051"_qs,
                                                       .bookingDate = day(2024, 3, 4), .valueDate = day(2024, 3, 5), .hash = u"h-1"_qs,
                                                       .deleted = true}),
        recordCase("gkv_billing_run", GkvBillingRun{.createdAt = utc, .insurerName = u"AOK"_qs, .insurerIk = u"108310400"_qs,
                                                    .prescriptionIds = {u"12"_qs, u"13"_qs}, .totalCents = 120000, .coPaymentCents = 2000,
                                                    .status = u"submitted"_qs, .deleted = true}),
        recordCase("prescription",
                   Prescription{.createdAt = utc, .date = day(2024, 3, 5), .patientId = ref, .numberOfAppointments = 10, .insuredType = u"law"_qs,
                                .insuranceCompany = u"AOK"_qs, .firstName = u"Anna"_qs, .lastName = u"Müller"_qs, .birthDate = day(1980, 2, 29),
                                .patientStreet = u"Hauptstraße"_qs, .patientHouseNumber = u"5a"_qs, .patientZipCode = u"10115"_qs,
                                .patientCity = u"Berlin"_qs, .diagnosis = u"M54.5"_qs, .doctor = u"Dr. Arzt"_qs, .additionalDoctor = u"Dr. Zweit"_qs,
                                .officeName = u"Praxis Arzt"_qs, .officeStreet = u"Ring"_qs, .officeHouseNumber = u"1"_qs,
                                .officeZipCode = u"80331"_qs, .officeCity = u"München"_qs, .officePhone = u"089 1"_qs, .officeFax = u"089 2"_qs,
                                .scanImagePath = u"patients/1/2/prescriptions/s.jpg"_qs, .scanImageUrl = u"https://x.test/s.jpg"_qs,
                                .deleted = true, .manuallyBillable = true, .dismissedPatientDiffKeys = {u"city"_qs, u"zip"_qs},
                                .noMoreAppointmentsConfirmedAt = later,
                                .confirmNoAppointmentsToken = u"tok"_qs, .anamnesisCompletedAt = later, .billingClosedAt = later,
                                .type = u"orphan"_qs, .prescriptionCategory = u"follow_up"_qs, .issueDate = day(2024, 3, 1),
                                .doctorBsnr = u"123456789"_qs, .doctorLanr = u"987654321"_qs, .indicationKey = u"WS1a"_qs,
                                .icd10Code = u"M54.5"_qs, .approvalMark = u"G"_qs, .coPaymentStatus = u"liable"_qs, .formType = u"statutory"_qs,
                                .therapyType = u"physiotherapie"_qs, .accidentDate = day(2024, 2, 20), .caseNumber = u"F-1"_qs,
                                .accidentInsurerId = ref, .isFollowUp = true, .urgent = true, .interruptionMark = u"T"_qs,
                                .frequencyPerWeekMin = 1, .frequencyPerWeekMax = 2, .coPaymentCollectedCents = 1000,
                                .coPaymentCollectedAt = later, .coPaymentReceiptNumber = u"Q-1"_qs, .coPaymentReminderSentAt = later,
                                .coPaymentAttempts = uR"([{"date":"2024-03-06T00:00:00.000","note":"bar"}])"_qs, .treatmentAbortedAt = later,
                                .abortReason = u"umgezogen"_qs, .imported = true},
                   {.backendOwned = {"no_more_appointments_confirmed_at", "confirm_no_appointments_token"}}),
        recordCase("sent_email", SentEmail{.createdAt = utc, .updatedAt = later, .sentAt = later, .patientId = ref, .appointmentId = ref,
                                           .prescriptionId = ref, .templateIdentifier = u"birthday"_qs, .templateTitle = u"Geburtstag"_qs,
                                           .recipientEmail = u"anna@example.de"_qs, .senderEmail = u"praxis@example.de"_qs,
                                           .subject = u"Alles Gute"_qs, .body = u"<p>Hallo</p>"_qs, .status = u"sent"_qs, .provider = u"smtp"_qs,
                                           .providerMessageId = u"m-1"_qs, .errorMessage = u"keiner"_qs,
                                           .metadata = Json{{"hold_kind", "x"}, {"invoice_id", 5}}, .deleted = true},
                   {.byBackend = true}),
        recordCase("letter_dispatch", LetterDispatch{.createdAt = utc, .patientId = ref, .sentEmailId = ref, .invoiceId = ref,
                                                     .letterType = u"invoice"_qs, .subject = u"Rechnung"_qs, .recipientName = u"Anna Müller"_qs,
                                                     .pages = 2, .registered = u"none"_qs, .costCents = 95, .priceCents = 150, .status = u"sent"_qs,
                                                     .providerJobId = u"job-1"_qs, .providerMode = u"manual"_qs, .errorMessage = u"keiner"_qs,
                                                     .billedPeriod = u"2024-03"_qs, .deleted = true},
                   {.byBackend = true}),
        recordCase("office_invitation", OfficeInvitation{.email = u"neu@praxis.test"_qs, .createdAt = utc, .acceptedAt = later},
                   {.byBackend = true}),
        recordCase("office",
                   Office{.slotLength = 20, .name = u"Praxis Rundreise"_qs, .street = u"Hauptstraße"_qs, .houseNumber = u"1"_qs, .zip = u"10115"_qs,
                          .city = u"Berlin"_qs, .phoneNumber = u"030 1"_qs, .fax = u"030 2"_qs, .email = u"info@praxis.test"_qs,
                          .website = u"https://praxis.test"_qs, .imageUrl = u"https://x.test/o.png"_qs, .emailFooterHtml = u"<p>Gruß</p>"_qs,
                          .invoiceLogoUrl = u"https://x.test/l.png"_qs, .invoiceOwnerName = u"Eva Schulz"_qs, .invoiceTaxNumber = u"12/345/67890"_qs,
                          .invoiceVatId = u"DE123456789"_qs, .invoiceBankName = u"Sparkasse"_qs, .invoiceIban = u"DE02120300000000202051"_qs,
                          .invoiceBic = u"BYLADEM1001"_qs, .brandColor = u"#1A2B3C"_qs, .showWeekends = true,
                          .appointmentDurationPreset = u"always_20_minutes"_qs, .autoSendPaymentReminders = true, .paymentReminderAfterDays = 14,
                          .dunningAfterReminderDays = 7, .invoiceDunningAfterDays = 30, .autoSendDunning = true, .dunningFeeCents = 500,
                          .patientSalutation = u"formal"_qs, .roomManagementEnabled = true, .homeVisitsEnabled = true, .homeVisitFeeCents = 1500,
                          .noShowFeeMode = u"percent"_qs, .noShowFeeCents = 2000, .noShowFeePercent = 50, .scanEngine = u"ocr"_qs,
                          .questionnairePinHash = u"aGFzaA"_qs, .questionnairePinSalt = u"c2FsdA"_qs, .onlineBookingEnabled = true,
                          .onlineBookingAutoConfirm = true, .createdAt = utc, .bankConnectionStatus = u"connected"_qs,
                          .bankConnectionStartedAt = utc, .emailDomain = u"praxis.test"_qs, .emailDomainStatus = u"verified"_qs,
                          .schedulingMode = u"roster"_qs, .ik = u"123456789"_qs, .gkvEnabled = true, .insuranceScope = u"both"_qs,
                          .usesOwnLetterStationery = true, .googleMapsUrl = u"https://maps.test/p"_qs, .dataResetAt = utc,
                          .importRunningSince = utc, .onboardingCompletedAt = utc, .letterServiceEnabled = true,
                          .letterServiceMode = u"auto"_qs, .letterServiceTypes = u"invoice,dunning"_qs,
                          .letterServiceDunningRegistered = u"all"_qs, .rolePermissions = Json{{"therapist", {{"view_history", true}}}},
                          .invoiceNumberNext = 17},
                   {.updateKey = "id", .backendOwned = {"data_reset_at", "letter_service_enabled", "letter_service_mode", "letter_service_types", "letter_service_dunning_registered"}}),
        recordCase("user_profile",
                   UserProfile{.uuid = practice.adminUserId, .email = practice.adminEmail, .firstName = u"Eva"_qs, .lastName = u"Schulz"_qs,
                               .imageUrl = u"https://cdn.test/a.png"_qs, .role = u"admin"_qs, .unlockPinHash = u"cGlu"_qs,
                               .unlockPinSalt = u"c2FsdA"_qs, .unlockPinUpdatedAt = utc, .createdAt = utc, .confirmActivePrescription = false},
                   {.updateKey = "uuid", .backendOwned = {"created_at"}}),
    };
}

// The way of a record: toJson(), references filled in, written over REST, the stored row read
// through fromJson() and toJson() again, then compared key by key with what was sent. Plain
// equality serves here, unlike in the table cases, because the record has to bring a time back
// into its own text form: an instant sent with Z and answered with +00:00 must end in Z again.
// GetParam() has no value under TEST_F and must not be called.
TEST_F(RoundTripTest, EveryRecordReadsBackAsItWasWritten) {
    for (const RecordCase& c : recordCases(*practice)) {
        // One test covers all the records, so the trace adds the table to the failure messages,
        // which name only the column.
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        Json row = withParents(c.toJson(), *parents);
        // The practice's row is the office and has no office_id to send. user_profile keeps the
        // key, although it is updated as well.
        if (table == u"office") row.erase("office_id");
        // Copied after the references are filled in, so the comparison expects the real ids, and
        // before id is removed, which is why the loop at the end has to skip id by name.
        const Json sent = row;
        row.erase("id");
        auto& db = *admin->client;
        Json stored;
        // Three ways to the stored row: update of an existing one, insert by the service role with
        // a read by the admin, or insert by the admin. Each ends with stored as the admin's client
        // received it.
        if (const char* key = c.write.updateKey) {
            auto target = db.from(table).update(row).select().single();
            // row has lost its id by now, so the value comes from the set-up: for office the
            // practice's id. Another key, such as uuid, is still in the row and is taken from
            // there.
            if (std::string(key) == "id") target.eq(u"id"_qs, table == u"office" ? parents->office : parents->id.at(c.table));
            else target.eq(QString::fromLatin1(key), row.at(key));
            stored = await(target.rows());
        } else if (c.write.byBackend) {
            const qint64 id = await(serviceClient()->from(table).insert(row).select().single().rows())["id"].get<qint64>();
            // Read as the admin, so the case also shows that the app's user may see a row it did
            // not write.
            stored = await(db.from(table).select().eq(u"id"_qs, id).single().rows());
        } else {
            stored = await(db.from(table).insert(row).select().single().rows());
        }
        // back must not be const: reading a missing key through operator[] then yields null, which
        // differs from a value the sample set and names the column, whereas on a const Json the
        // key would have to exist.
        Json back = c.throughRecord(stored);
        // updated_at is skipped for every record, whatever the sample set: office_document sends
        // one of its own, yet nothing is expected of the stored one. For prescription the two keys
        // in backendOwned are skipped as well and the others compared. A failed EXPECT does not
        // end the loop, so one run can report several columns and tables that differ.
        for (const auto& [key, value] : sent.items())
            if (key != "id" && key != "updated_at" && std::find(c.write.backendOwned.begin(), c.write.backendOwned.end(), key) == c.write.backendOwned.end())
                EXPECT_EQ(back[key], value) << key;
    }
}

}  // namespace
}  // namespace halvex
