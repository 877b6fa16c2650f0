#include "data/entities/db/office.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

const char* const kWrittenKeys[] = {"id",
                                    "appointment_slot_length",
                                    "name",
                                    "street",
                                    "house_number",
                                    "zip",
                                    "city",
                                    "phone_number",
                                    "fax",
                                    "email",
                                    "website",
                                    "image_url",
                                    "email_footer_html",
                                    "invoice_logo_url",
                                    "invoice_owner_name",
                                    "invoice_tax_number",
                                    "invoice_vat_id",
                                    "invoice_bank_name",
                                    "invoice_iban",
                                    "invoice_bic",
                                    "brand_color",
                                    "show_weekends",
                                    "appointment_duration_preset",
                                    "auto_send_payment_reminders",
                                    "payment_reminder_after_days",
                                    "dunning_after_reminder_days",
                                    "invoice_dunning_after_days",
                                    "auto_send_dunning",
                                    "dunning_fee_cents",
                                    "patient_salutation",
                                    "room_management_enabled",
                                    "home_visits_enabled",
                                    "home_visit_fee_cents",
                                    "no_show_fee_mode",
                                    "no_show_fee_cents",
                                    "no_show_fee_percent",
                                    "scan_engine",
                                    "questionnaire_pin_hash",
                                    "questionnaire_pin_salt",
                                    "online_booking_enabled",
                                    "online_booking_auto_confirm",
                                    "scheduling_mode",
                                    "ik",
                                    "gkv_enabled",
                                    "insurance_scope",
                                    "uses_own_letter_stationery",
                                    "google_maps_url",
                                    "data_reset_at",
                                    "letter_service_enabled",
                                    "letter_service_mode",
                                    "letter_service_types",
                                    "letter_service_dunning_registered",
                                    "role_permissions"};

const char* const kEncrypted[] = {"street",         "house_number",       "zip",
                                  "city",           "phone_number",       "fax",
                                  "email",          "invoice_owner_name", "invoice_tax_number",
                                  "invoice_vat_id", "invoice_bank_name",  "invoice_iban",
                                  "invoice_bic"};

// A backend row as the reader receives it: every key, plain texts (the reader passes them through).
Json fullRow() {
    return Json::parse(R"({
      "id": 12, "appointment_slot_length": 20, "name": "Praxis Sonnenhof", "street": "Hauptstraße",
      "house_number": "4a", "zip": "80331", "city": "München", "phone_number": "089 123", "fax": "089 124",
      "email": "info@sonnenhof.de", "website": "https://sonnenhof.de", "image_url": "https://x/img.png",
      "email_footer_html": "<p>Gruß</p>", "invoice_logo_url": "https://x/logo.png", "invoice_owner_name": "Anna Groß",
      "invoice_tax_number": "143/123/45678", "invoice_vat_id": "DE123456789", "invoice_bank_name": "Stadtsparkasse",
      "invoice_iban": "DE02120300000000202051", "invoice_bic": "BYLADEM1001", "brand_color": "#1A2B3C",
      "show_weekends": true, "appointment_duration_preset": "always_half_hour", "auto_send_payment_reminders": false,
      "payment_reminder_after_days": 14, "dunning_after_reminder_days": 7, "invoice_dunning_after_days": 10,
      "auto_send_dunning": true, "dunning_fee_cents": 500, "patient_salutation": "formal",
      "room_management_enabled": true, "home_visits_enabled": false, "home_visit_fee_cents": 1500,
      "no_show_fee_mode": "percent", "no_show_fee_cents": 2500, "no_show_fee_percent": 50, "scan_engine": "ocr",
      "questionnaire_pin_hash": "abc", "questionnaire_pin_salt": "salt", "online_booking_enabled": true,
      "online_booking_auto_confirm": false, "created_at": "2023-05-01T08:00:00.000Z",
      "bank_connection_status": "pending", "bank_connection_started_at": "2024-03-01T10:00:00+01:00",
      "email_domain": "sonnenhof.de", "email_domain_status": "connected", "scheduling_mode": "roster",
      "ik": "123456789", "gkv_enabled": true, "insurance_scope": "both", "uses_own_letter_stationery": true,
      "google_maps_url": "https://maps/x", "data_reset_at": "2024-06-01T12:30:00.000Z",
      "import_running_since": "2024-06-02T09:00:00+02:00", "onboarding_completed_at": "2023-05-02T10:00:00Z",
      "letter_service_enabled": true, "letter_service_mode": "manual", "letter_service_types": ["invoice", "dunning"],
      "letter_service_dunning_registered": "none",
      "role_permissions": {"receptionist": {"delete_records": false}, "therapist": {"view_history": true}},
      "invoice_number_next": 1042
    })");
}

QStringList keysOf(const Json& j) {
    QStringList out;
    for (auto it = j.begin(); it != j.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

}  // namespace

TEST(OfficeTest, RoundTripsTheWrittenKeysInOrderWithEncipheredColumns) {
    const Json in = fullRow();
    const Office office = Office::fromJson(in);
    const Json out = office.toJson();

    QStringList expected;
    for (const char* k : kWrittenKeys) expected << QString::fromLatin1(k);
    ASSERT_EQ(expected.size(), 53);
    EXPECT_EQ(keysOf(out), expected);

    const auto& crypto = FieldCrypto::instance();
    for (const char* k : kEncrypted) {
        ASSERT_TRUE(out[k].is_string()) << k;
        const QString cipher = jsonText(out[k]);
        EXPECT_TRUE(cipher.startsWith(u"enc1:")) << k;
        EXPECT_EQ(crypto.decrypt(cipher), jsonText(in[k])) << k;
    }
    // Read back (deciphered), every written key carries the value it was read with.
    const Json again = Office::fromJson(out).toJson();
    const Json plain = crypto.decryptEntityJson(u"office", again);
    for (const char* k : kWrittenKeys) EXPECT_EQ(plain[k], in[k]) << k;
    EXPECT_EQ(crypto.decryptEntityJson(u"office", out), plain);
}

TEST(OfficeTest, ReadsEveryFieldWithItsConversion) {
    const Office o = Office::fromJson(fullRow());
    EXPECT_EQ(o.id, 12);
    EXPECT_EQ(o.slotLength, 20);
    EXPECT_EQ(o.city, u"München"_qs);
    EXPECT_EQ(o.showWeekends, true);
    EXPECT_EQ(o.homeVisitsEnabled, false);
    EXPECT_EQ(o.letterServiceTypes, u"invoice,dunning"_qs);
    EXPECT_EQ(o.invoiceNumberNext, 1042);
    EXPECT_EQ(o.emailDomain, u"sonnenhof.de"_qs);
    // Local: created_at, onboarding_completed_at; UTC: data_reset_at, import_running_since;
    // bank_connection_started_at as parsed (UTC when it carries an offset).
    EXPECT_EQ(o.createdAt, Timestamp::utcFromParts({2023, 5, 1}, {8, 0}).toLocal());
    EXPECT_EQ(o.onboardingCompletedAt, Timestamp::utcFromParts({2023, 5, 2}, {10, 0}).toLocal());
    EXPECT_EQ(o.dataResetAt, Timestamp::utcFromParts({2024, 6, 1}, {12, 30}));
    EXPECT_EQ(o.importRunningSince, Timestamp::utcFromParts({2024, 6, 2}, {7, 0}));
    EXPECT_EQ(o.bankConnectionStartedAt, Timestamp::utcFromParts({2024, 3, 1}, {9, 0}));
    EXPECT_EQ(Office::fromJson(Json{{"bank_connection_started_at", "2024-03-01T10:00:00"}}).bankConnectionStartedAt,
              Timestamp::localFromParts({2024, 3, 1}, {10, 0}));
    EXPECT_EQ(o.rolePermissions, fullRow()["role_permissions"]);
}

TEST(OfficeTest, DefaultsOfAnEmptyRowAndOfTheWriter) {
    const Office o = Office::fromJson(Json::object());
    EXPECT_FALSE(o.id);
    EXPECT_FALSE(o.usesOwnLetterStationery);
    EXPECT_FALSE(o.letterServiceEnabled);
    EXPECT_EQ(o.letterServiceMode, u"manual"_qs);
    EXPECT_EQ(o.letterServiceDunningRegistered, u"none"_qs);
    EXPECT_EQ(o.letterServiceTypes, QString());
    EXPECT_TRUE(o.letterServiceTypeKeys().isEmpty());
    EXPECT_FALSE(o.rolePermissions);

    const Json out = o.toJson();
    EXPECT_EQ(out.size(), 53u);
    EXPECT_EQ(out["patient_salutation"], "informal");
    EXPECT_EQ(out["scheduling_mode"], "fixed");
    EXPECT_EQ(out["letter_service_types"], Json::array());
    EXPECT_TRUE(out["role_permissions"].is_null());
    EXPECT_TRUE(out["street"].is_null());  // null stays null through the cipher
    EXPECT_TRUE(out["data_reset_at"].is_null());
    EXPECT_FALSE(out.contains("created_at"));
    EXPECT_FALSE(out.contains("invoice_number_next"));
}

TEST(OfficeTest, NumberAndKindRules) {
    EXPECT_THROW(Office::fromJson(Json{{"appointment_slot_length", 20.0}}), TypeError);
    EXPECT_THROW(Office::fromJson(Json{{"id", "12"}}), TypeError);
    EXPECT_EQ(Office::fromJson(Json{{"payment_reminder_after_days", 14.9}}).paymentReminderAfterDays, 14);
    EXPECT_EQ(Office::fromJson(Json{{"dunning_fee_cents", -2.5}}).dunningFeeCents, -2);
    EXPECT_THROW(Office::fromJson(Json{{"dunning_fee_cents", "500"}}), TypeError);
    EXPECT_THROW(Office::fromJson(Json{{"show_weekends", 1}}), TypeError);
    EXPECT_THROW(Office::fromJson(Json{{"uses_own_letter_stationery", "true"}}), TypeError);
    EXPECT_THROW(Office::fromJson(Json{{"name", 5}}), TypeError);
    EXPECT_THROW(Office::fromJson(Json{{"letter_service_types", 5}}), TypeError);
    EXPECT_EQ(Office::fromJson(Json{{"name", "  Praxis  "}}).name, u"  Praxis  "_qs);
    // Unparsable dates read as absent.
    EXPECT_FALSE(Office::fromJson(Json{{"created_at", "gestern"}}).createdAt);
    EXPECT_FALSE(Office::fromJson(Json{{"data_reset_at", 17}}).dataResetAt);
    // A cipher text that does not decipher fails the reader.
    EXPECT_THROW(Office::fromJson(Json{{"street", "enc1:nodot"}}), FormatError);
}

TEST(OfficeTest, LetterServiceTypesFromArrayOrText) {
    const Office fromArray =
        Office::fromJson(Json{{"letter_service_types", Json::array({" invoice ", "", "dunning"})}});
    EXPECT_EQ(fromArray.letterServiceTypes, u"invoice,dunning"_qs);
    const Office fromText = Office::fromJson(Json{{"letter_service_types", " invoice , dunning "}});
    EXPECT_EQ(fromText.letterServiceTypes, u" invoice , dunning "_qs);
    EXPECT_EQ(fromText.letterServiceTypeKeys(), (QStringList{u"invoice"_qs, u"dunning"_qs}));
    EXPECT_EQ(fromText.toJson()["letter_service_types"], Json::array({"invoice", "dunning"}));
    EXPECT_EQ(Office{.letterServiceTypes = u"a,,a, "_qs}.letterServiceTypeKeys(), (QStringList{u"a"_qs, u"a"_qs}));
}

TEST(OfficeTest, RolePermissionShapes) {
    const Json map = {{"therapist", {{"view_history", true}}}};
    struct Case {
        Json value;
        std::optional<Json> expected;
    };
    const Case cases[] = {
        {map, map},
        {Json(map.dump()), map},
        {Json("   "), std::nullopt},
        {Json("{not json"), std::nullopt},
        {Json::array({1, 2}), std::nullopt},
        {Json("[1, 2]"), std::nullopt},
        {Json(5), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Office::fromJson(Json{{"role_permissions", c.value}}).rolePermissions, c.expected) << c.value.dump();
}

TEST(OfficeTest, DataResetIsWrittenAsUtc) {
    const Office read = Office::fromJson(Json{{"data_reset_at", "2024-06-01T14:30:00+02:00"}});
    EXPECT_EQ(read.toJson()["data_reset_at"], "2024-06-01T12:30:00.000Z");
    // A local value (as read from the cache) goes out as the same instant in UTC.
    const Office local{.dataResetAt = Timestamp::utcFromParts({2024, 6, 1}, {12, 30}).toLocal()};
    EXPECT_EQ(local.toJson()["data_reset_at"], "2024-06-01T12:30:00.000Z");
}

TEST(OfficeTest, CopyWithKeepsWhatIsNotGiven) {
    const Office o = Office::fromJson(fullRow());
    EXPECT_EQ(o.copyWith().toJson(), o.toJson());
    const Office c = o.copyWith({.emailFooterHtml = u"<p>Neu</p>"_qs,
                                 .scanEngine = std::nullopt,
                                 .showWeekends = false,
                                 .usesOwnLetterStationery = false});
    EXPECT_EQ(c.emailFooterHtml, u"<p>Neu</p>"_qs);
    EXPECT_EQ(c.scanEngine, u"ocr"_qs);
    EXPECT_EQ(c.showWeekends, false);
    EXPECT_FALSE(c.usesOwnLetterStationery);
    EXPECT_EQ(c.name, o.name);
    EXPECT_EQ(c.rolePermissions, o.rolePermissions);
}

TEST(OfficeTest, SettingVocabularies) {
    const Office none{};
    EXPECT_EQ(none.effectivePatientSalutation(), u"informal"_qs);
    EXPECT_EQ(Office{.patientSalutation = u" Ask "_qs}.effectivePatientSalutation(), u"ask"_qs);
    EXPECT_EQ(Office{.patientSalutation = u"sie"_qs}.effectivePatientSalutation(), u"informal"_qs);
    EXPECT_EQ(none.effectiveSchedulingMode(), SchedulingMode::fixed);
    EXPECT_EQ(Office{.schedulingMode = u"ROSTER"_qs}.effectiveSchedulingMode(), SchedulingMode::roster);
    EXPECT_EQ(none.effectiveInsuranceScope(), InsuranceScope::both);
    EXPECT_EQ(Office{.gkvEnabled = false}.effectiveInsuranceScope(), InsuranceScope::privateOnly);
    EXPECT_EQ(Office{.insuranceScope = u"statutory_only"_qs}.effectiveInsuranceScope(), InsuranceScope::statutoryOnly);
    EXPECT_EQ(none.effectiveAppointmentDurationPreset(), AppointmentDurationPreset::basedOnTreatments);
    EXPECT_EQ(Office{.appointmentDurationPreset = u"always_hour"_qs}.effectiveAppointmentDurationPreset(),
              AppointmentDurationPreset::alwaysHour);
    EXPECT_EQ(none.effectiveScanEngine(), PrescriptionScanEngine::ai);
    EXPECT_EQ(Office{.scanEngine = u"ocr"_qs}.effectiveScanEngine(), PrescriptionScanEngine::ocr);
    EXPECT_FALSE(none.effectiveNoShowFeeMode());
    EXPECT_FALSE(Office{.noShowFeeMode = u"Fixed"_qs}.effectiveNoShowFeeMode());
    EXPECT_EQ(Office{.noShowFeeMode = u"percent"_qs}.effectiveNoShowFeeMode(), u"percent"_qs);

    const Timestamp now = Timestamp::utcFromParts({2024, 3, 3}, {10, 0});
    const Office pending{.bankConnectionStatus = u"pending"_qs,
                         .bankConnectionStartedAt = now.addMicros(-48LL * 3600 * 1000000 + 1)};
    EXPECT_TRUE(pending.bankConnecting(now));
    EXPECT_FALSE(pending.bankConnecting(now.addMicros(1)));
    EXPECT_FALSE(pending.bankConnected());
    EXPECT_FALSE(Office{.bankConnectionStatus = u"pending"_qs}.bankConnecting(now));
    EXPECT_TRUE(Office{.bankConnectionStatus = u"connected"_qs}.bankConnected());
    EXPECT_TRUE(Office{.emailDomainStatus = u"connected"_qs}.emailDomainConnected());
    EXPECT_FALSE(Office{.emailDomainStatus = u"pending"_qs}.emailDomainConnected());
}
