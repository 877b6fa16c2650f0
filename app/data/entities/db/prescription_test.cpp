/*
 * Checks how a Prescription is read from a backend row, written back to one, copied and queried.
 * Most tests feed fromJson, either with a row holding one interesting value from withValue or with
 * the output of toJson, so that the reading and writing rules are held against each other. Wrong
 * input is handled in two ways, and the tests pin which key follows which: some values quietly
 * become empty or false, others throw TypeError. The record from fullPrescription serves both the
 * round trip and the copy tests.
 */
#include "data/entities/db/prescription.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

const FieldCrypto& fc() { return FieldCrypto::instance(); }

// The row starts with a readable created_at, so the record does not get a filled-in creation time;
// apart from that only the given key is present. Passing "created_at" as the key would overwrite
// this default. Exceptions from fromJson pass through, which the EXPECT_THROW checks rely on.
Prescription withValue(const char* key, Json value) {
    Json row = {{"created_at", "2024-01-01T00:00:00Z"}};
    row[key] = std::move(value);
    return Prescription::fromJson(row);
}

// Apart from type, deleted and createdAtFilledIn, the fields all get a value other than their
// default, so one that is lost on reading back or copying changes the row being compared. With
// type empty the record is no orphan.
Prescription fullPrescription() {
    // at(2, 9) is 2 March 2024, 09:15 local time. The fixed minute 15 keeps these points in time
    // distinct from the calendar dates, which sit at local midnight.
    const auto at = [](int day, int hour) { return Timestamp::localFromParts(QDate(2024, 3, day), QTime(hour, 15)); };
    return Prescription{
        .id = 8,
        .createdAt = at(1, 8),
        .date = at(2, 9),
        .patientId = 17,
        .officeId = 3,
        .numberOfAppointments = 10,
        .insuredType = u"law"_qs,
        .insuranceCompany = u"AOK"_qs,
        .firstName = u"Anna"_qs,
        .lastName = u"Müller"_qs,
        .birthDate = Timestamp::localMidnight(QDate(1980, 2, 29)),
        .patientStreet = u"Hauptstraße"_qs,
        .patientHouseNumber = u"5"_qs,
        .patientZipCode = u"10115"_qs,
        .patientCity = u"Berlin"_qs,
        .diagnosis = u"Gonarthrose"_qs,
        .doctor = u"Dr. A"_qs,
        .additionalDoctor = u"Dr. B"_qs,
        .officeName = u"Praxis A"_qs,
        .officeStreet = u"Weg"_qs,
        .officeHouseNumber = u"1"_qs,
        .officeZipCode = u"10117"_qs,
        .officeCity = u"Berlin"_qs,
        .officePhone = u"030"_qs,
        .officeFax = u"031"_qs,
        .scanImagePath = u"prescriptions/8.jpg"_qs,
        .scanImageUrl = u"https://example.test/8.jpg"_qs,
        .deleted = false,
        .manuallyBillable = true,
        .dismissedPatientDiffKeys = {u"city"_qs, u"zip"_qs},
        .noMoreAppointmentsConfirmedAt = at(3, 10),
        .confirmNoAppointmentsToken = u"tok"_qs,
        .anamnesisCompletedAt = at(4, 11),
        .billingClosedAt = at(5, 12),
        .type = std::nullopt,
        .prescriptionCategory = u"initial"_qs,
        .issueDate = Timestamp::localMidnight(QDate(2024, 3, 5)),
        .doctorBsnr = u"123456789"_qs,
        .doctorLanr = u"987654321"_qs,
        .indicationKey = u"EX1"_qs,
        .icd10Code = u"M17.1"_qs,
        .approvalMark = u"G"_qs,
        .coPaymentStatus = u"liable"_qs,
        .formType = u"statutory"_qs,
        .therapyType = u"physiotherapie"_qs,
        .accidentDate = Timestamp::localMidnight(QDate(2024, 3, 31)),
        .caseNumber = u"BG-1"_qs,
        .accidentInsurerId = 7,
        .isFollowUp = true,
        .urgent = true,
        .interruptionMark = u"K"_qs,
        .frequencyPerWeekMin = 1,
        .frequencyPerWeekMax = 2,
        .coPaymentCollectedCents = 1250,
        .coPaymentCollectedAt = at(6, 13),
        .coPaymentReceiptNumber = u"Q-1"_qs,
        .coPaymentReminderSentAt = at(7, 14),
        .coPaymentAttempts = uR"([{"date":"2024-03-08T00:00:00.000","note":""}])"_qs,
        .treatmentAbortedAt = at(9, 15),
        .abortReason = u"umgezogen"_qs,
        .imported = true,
    };
}

TEST(PrescriptionTest, RoundTripWithKeyOrderAndWriteRules) {
    const Prescription p = fullPrescription();
    const Json row = p.toJson();
    // This must stop the test on failure: the loop below indexes order, which has 61 entries, once
    // per key, so a longer row would read past the end of the array.
    ASSERT_EQ(row.size(), 61u);
    const char* order[] = {"id",
                           "created_at",
                           "date",
                           "patient_id",
                           "office_id",
                           "number_of_appointments",
                           "insured_type",
                           "insurance_company",
                           "first_name",
                           "last_name",
                           "birth_date",
                           "patient_street",
                           "patient_house_number",
                           "patient_zip_code",
                           "patient_city",
                           "diagnosis",
                           "doctor",
                           "additional_doctor",
                           "office_name",
                           "office_street",
                           "office_house_number",
                           "office_zip_code",
                           "office_city",
                           "office_phone",
                           "office_fax",
                           "scan_image_path",
                           "scan_image_url",
                           "deleted",
                           "manually_billable",
                           "dismissed_patient_diff_keys",
                           "no_more_appointments_confirmed_at",
                           "confirm_no_appointments_token",
                           "anamnesis_completed_at",
                           "billing_closed_at",
                           "type",
                           "prescription_category",
                           "issue_date",
                           "doctor_bsnr",
                           "doctor_lanr",
                           "indication_key",
                           "icd10_code",
                           "approval_mark",
                           "co_payment_status",
                           "form_type",
                           "therapy_type",
                           "accident_date",
                           "case_number",
                           "accident_insurer_id",
                           "is_follow_up",
                           "urgent",
                           "interruption_mark",
                           "frequency_per_week_min",
                           "frequency_per_week_max",
                           "co_payment_collected_cents",
                           "co_payment_collected_at",
                           "co_payment_receipt_number",
                           "co_payment_reminder_sent_at",
                           "co_payment_attempts",
                           "treatment_aborted_at",
                           "abort_reason",
                           "imported"};
    // The row has to keep the order in which toJson inserted its keys. A container sorted by name
    // would start with "abort_reason" instead of "id".
    int i = 0;
    for (const auto& [k, v] : row.items()) EXPECT_EQ(k, order[i++]);

    // isEncrypted adds 0 or 1 per value. An empty birth_date is written as plain null, so the
    // total of 17 depends on the record having its enciphered fields filled, and it changes when
    // another field is enciphered.
    int enciphered = 0;
    for (const auto& [k, v] : row.items()) enciphered += FieldCrypto::isEncrypted(v);
    EXPECT_EQ(enciphered, 17);
    // Both dates are enciphered as a bare day without time or zone. In a zone one hour ahead of
    // UTC, local midnight on 31 March is 23:00 on 30 March in UTC, so going through UTC would
    // shift the day.
    EXPECT_EQ(fc().decrypt(jsonText(row["birth_date"])), u"1980-02-29"_qs);
    EXPECT_EQ(fc().decrypt(jsonText(row["accident_date"])), u"2024-03-31"_qs);
    // Plain dates come in two forms: issue_date is local wall-clock time without a zone suffix,
    // while created_at and billing_closed_at are written in UTC.
    EXPECT_EQ(row["issue_date"], "2024-03-05T00:00:00.000");
    EXPECT_EQ(row["created_at"], p.createdAt.toIsoUtc().toStdString());
    EXPECT_TRUE(jsonText(row["billing_closed_at"]).endsWith(u'Z'));
    EXPECT_EQ(row["dismissed_patient_diff_keys"], Json::array({"city", "zip"}));
    EXPECT_EQ(row["type"], nullptr);
    EXPECT_EQ(row["imported"], true);

    // Comparing whole rows compares cipher texts too, so it holds only while enciphering the same
    // plain text again gives the same result. The field checks after it look at the decoded
    // values, because a mistake made equally in both directions would still give equal rows.
    const Prescription back = Prescription::fromJson(row);
    EXPECT_EQ(back.toJson(), row);
    EXPECT_EQ(back.createdAt.micros(), p.createdAt.micros());
    EXPECT_EQ(back.accidentDate, p.accidentDate);
    EXPECT_EQ(back.issueDate, p.issueDate);
}

// number_of_appointments takes a JSON integer or the text of one. Anything else in the table
// becomes empty without an error, even 10.0, since a floating-point value is refused although it
// is whole.
TEST(PrescriptionTest, IntegerAndNumberRules) {
    const std::pair<Json, std::optional<qint64>> ints[] = {
        {10, 10},
        {"10", 10},
        {10.5, std::nullopt},
        {10.0, std::nullopt},
        {"zehn", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [value, expected] : ints)
        EXPECT_EQ(withValue("number_of_appointments", value).numberOfAppointments, expected) << value.dump();
    // accident_insurer_id follows a different rule: a fractional number is cut to its whole part,
    // 7.9 to 7, but text throws even when it is numeric. The text column office_name turns a
    // number into its digits instead.
    EXPECT_EQ(withValue("accident_insurer_id", 7).accidentInsurerId, 7);
    EXPECT_EQ(withValue("accident_insurer_id", 7.9).accidentInsurerId, 7);
    EXPECT_THROW(withValue("accident_insurer_id", "7"), TypeError);
    EXPECT_EQ(withValue("office_name", 5).officeName, u"5"_qs);
}

TEST(PrescriptionTest, BooleanRules) {
    // imported is the lenient flag: 1 and "true" count as false, and only the JSON value true sets
    // it.
    EXPECT_FALSE(withValue("imported", 1).imported);
    EXPECT_FALSE(withValue("imported", "true").imported);
    EXPECT_TRUE(withValue("imported", true).imported);
    // deleted and urgent are strict, so a value of another type throws instead of silently reading
    // as false. Null is still accepted and gives false.
    EXPECT_THROW(withValue("deleted", 0), TypeError);
    EXPECT_THROW(withValue("urgent", "true"), TypeError);
    EXPECT_FALSE(withValue("deleted", nullptr).deleted);
    EXPECT_TRUE(withValue("manually_billable", true).manuallyBillable);
}

TEST(PrescriptionTest, ListAndDateRules) {
    // A list sent as JSON text is not parsed and yields an empty list. In a real array, elements
    // that are not text are converted, so 1 becomes "1".
    EXPECT_TRUE(withValue("dismissed_patient_diff_keys", "[\"a\"]").dismissedPatientDiffKeys.isEmpty());
    EXPECT_EQ(withValue("dismissed_patient_diff_keys", Json::array({1, "b"})).dismissedPatientDiffKeys,
              (QStringList{u"1"_qs, u"b"_qs}));
    EXPECT_EQ(withValue("date", "kaputt").date, std::nullopt);
    // The day in UTC counts and is then placed at local midnight. 00:30 on 1 March at +02:00 is
    // 22:30 on 29 February in UTC, so all three texts give 29 February. Converting the second one
    // to local time would give 1 March in a zone one hour ahead.
    for (const char* text : {"1980-02-29", "1980-02-29T23:30:00Z", "1980-03-01T00:30:00+02:00"}) {
        const auto d = withValue("birth_date", text).birthDate;
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->date(), QDate(1980, 2, 29)) << text;
        EXPECT_EQ(d->time(), QTime(0, 0)) << text;
    }
    // Central European clocks go back on this day, which makes it 25 hours long there; the day
    // must come through unchanged.
    EXPECT_EQ(withValue("issue_date", "2024-10-27T00:00:00.000").issueDate->date(), QDate(2024, 10, 27));
}

TEST(PrescriptionTest, MissingCreatedAtIsNowButNotSentAsStored) {
    // The clock stands still until the end of the test. Otherwise the time taken inside fromJson
    // and the later Clock::now() could differ.
    const ScopedFixedClock clock(Timestamp::localFromParts(QDate(2024, 6, 1), QTime(12, 0)));
    const Prescription missing = Prescription::fromJson(Json{{"id", 1}});
    EXPECT_EQ(missing.createdAt, Clock::now());
    EXPECT_EQ(missing.createdAtFilledIn, FilledIn::keyMissing);
    // The key is left out rather than written as null, hence 60 keys instead of 61. The invented
    // time therefore never reaches the row.
    const Json out = missing.toJson();
    EXPECT_FALSE(out.contains("created_at"));
    EXPECT_EQ(out.size(), 60u);

    // A null and an unreadable text both count as noValue, unlike a missing key. For the null,
    // toJson writes the key again with null.
    const Prescription null = Prescription::fromJson(Json{{"id", 1}, {"created_at", nullptr}});
    EXPECT_EQ(null.createdAtFilledIn, FilledIn::noValue);
    EXPECT_TRUE(null.toJson()["created_at"].is_null());
    EXPECT_EQ(Prescription::fromJson(Json{{"created_at", "unlesbar"}}).createdAtFilledIn, FilledIn::noValue);

    // A copy keeps the mark; a record built with a time sends it.
    EXPECT_FALSE(missing.copyWith({.isFollowUp = true}).toJson().contains("created_at"));
    EXPECT_TRUE(Prescription{.createdAt = Clock::now()}.toJson()["created_at"].is_string());
}

// Empty optionals are written as null with their key present, and birth_date is not enciphered in
// that case. The list has no empty state of its own, so it is written as an empty array.
TEST(PrescriptionTest, NullValuesStayNull) {
    const Json row = Prescription{.createdAt = Clock::now()}.toJson();
    EXPECT_TRUE(row["abort_reason"].is_null());
    EXPECT_TRUE(row["birth_date"].is_null());
    EXPECT_TRUE(row["id"].is_null());
    EXPECT_EQ(row["dismissed_patient_diff_keys"], Json::array());
}

TEST(PrescriptionTest, CopyWith) {
    const Prescription p = fullPrescription();
    // For a CopyArg field, nullopt is a given value and clears the field; a field left out of the
    // braces keeps its old value, as treatmentAbortedAt does here.
    const Prescription open = p.copyWith({.billingClosedAt = std::nullopt});
    EXPECT_EQ(open.billingClosedAt, std::nullopt);
    EXPECT_EQ(open.treatmentAbortedAt, p.treatmentAbortedAt);
    // For a plain std::optional change, nullopt means "not given", so the old value true survives.
    // These fields cannot be cleared this way, only replaced.
    EXPECT_TRUE(p.copyWith({.manuallyBillable = std::nullopt}).manuallyBillable);
    EXPECT_EQ(p.copyWith({.dismissedPatientDiffKeys = std::nullopt}).dismissedPatientDiffKeys,
              p.dismissedPatientDiffKeys);
    const Prescription resumed = p.copyWith({.treatmentAbortedAt = std::nullopt, .abortReason = std::nullopt});
    EXPECT_EQ(resumed.treatmentAbortedAt, std::nullopt);
    EXPECT_EQ(resumed.abortReason, std::nullopt);
    const Prescription collected = p.copyWith(
        {.coPaymentCollectedCents = 1000, .coPaymentCollectedAt = Clock::now(), .coPaymentReceiptNumber = u"Q-2"_qs});
    EXPECT_EQ(collected.coPaymentCollectedCents, 1000);
    EXPECT_EQ(collected.coPaymentReceiptNumber, u"Q-2"_qs);
    // With no changes given, the copy must write the same row, which also covers the fields that
    // PrescriptionCopy cannot change.
    EXPECT_EQ(p.copyWith({}).toJson(), p.toJson());
}

TEST(PrescriptionTest, DerivedOperations) {
    Prescription p{.createdAt = Clock::now()};
    EXPECT_FALSE(p.isOrphan());
    // Without a therapyType the result falls back to physiotherapie instead of failing.
    EXPECT_EQ(p.appointmentType(), AppointmentType::physiotherapie);
    // Surrounding blanks and upper case do not matter for the orphan mark, and the capitalised
    // therapy type is recognised as well.
    p.type = u" Orphan "_qs;
    p.therapyType = u"Heilpraktiker"_qs;
    EXPECT_TRUE(p.isOrphan());
    EXPECT_EQ(p.appointmentType(), AppointmentType::heilpraktiker);
}

}  // namespace
