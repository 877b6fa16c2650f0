/*
 * Checks how a patient is read from a row, written back, copied and queried, and how former names
 * are collected. The reader tests start from minimalRow and spoil or add single keys, while the
 * round trip, key and copy tests start from fullPatient. Whole patients are mostly compared
 * through toJson(false), the plain form of the row; toJson() gives the enciphered form that goes
 * to the backend. Tests that depend on today's date or on the time of a name change pin the clock
 * first with ScopedFixedClock.
 */
#include "data/entities/db/patient.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// The shared cipher object. Expected values are deciphered and hashed with it, so a test passes
// only if toJson worked with the same keys.
const FieldCrypto& fc() { return FieldCrypto::instance(); }

// Names and office are enough for the reader to succeed. A fresh object is returned on each call,
// so a test can alter its row without touching another's.
Json minimalRow() { return Json{{"first_name", "Anna"}, {"last_name", "Muster"}, {"office_id", 3}}; }

// Lists the keys in iteration order. The expected lists are not alphabetical, so these checks also
// rely on Json keeping the order of insertion.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
}

// Gives every column of the plain row a value, plus createdAt, which the row leaves out. Apart
// from deleted, the booleans are set to the opposite of their defaults, so a flag lost on the way
// would come back changed and fail the round trip. The umlauts, the emoji and the capitals in the
// email are there to be carried through as well.
Patient fullPatient() {
    // Designated initialisers must follow the order in which the members are declared, so a new
    // member has to be inserted at its declared place.
    return Patient{
        .id = 17,
        .title = u"frau"_qs,
        .gender = u"female"_qs,
        .location = u"52.52,13.405"_qs,
        .firstName = u"Anna"_qs,
        .lastName = u"Müller"_qs,
        .street = u"Hauptstraße"_qs,
        .houseNumber = u"5a"_qs,
        .zip = u"10115"_qs,
        .city = u"Berlin"_qs,
        .phoneNumber = u"030 1234"_qs,
        .email = u"Anna@Example.de"_qs,
        .notes = u"Knie 🦵"_qs,
        .insuranceType = u"law"_qs,
        .availability = u"Mo vormittags"_qs,
        .therapistId = 4,
        .birthDate = Timestamp::localMidnight(QDate(1980, 2, 29)),
        .officeId = 3,
        .doctor = u"Dr. Hausarzt"_qs,
        .insuranceCompany = u"AOK"_qs,
        .insuranceNumber = u"A123456789"_qs,
        .insurerId = 9,
        .insuredStatus = u"1"_qs,
        .coPaymentExempt = true,
        .coPaymentExemptUntil = Timestamp::localMidnight(QDate(2025, 3, 31)),
        .beihilfe = true,
        .insuredPerson = u"Max Müller"_qs,
        .imageUrl = u"https://example.test/a.png"_qs,
        .previousNames = uR"([{"first_name":"Anna","last_name":"Schmidt","changed_at":"2020-01-01T10:00:00.000Z"}])"_qs,
        .createdAt = Timestamp::fromMillis(1700000000000, false),
        .preferredTherapistGender = u"female"_qs,
        .birthdayGreetingsEnabled = false,
        .appointmentRemindersEnabled = false,
        .reviewRequestsEnabled = false,
        .recallEmailsEnabled = false,
        .newsletterEnabled = false,
        .postalDispatch = true,
        .anamnesisFormId = 2,
        .salutation = u"informal"_qs,
        .deleted = false,
    };
}

TEST(PatientTest, MinimalRowTakesTheDefaults) {
    const Patient p = Patient::fromJson(minimalRow());
    EXPECT_EQ(p.firstName, u"Anna"_qs);
    EXPECT_EQ(p.officeId, 3);
    // Without their keys these five switches are on, in contrast to the booleans below. A reader
    // that treated a missing key as false would silently turn the messages off.
    EXPECT_TRUE(p.birthdayGreetingsEnabled && p.appointmentRemindersEnabled && p.reviewRequestsEnabled &&
                p.recallEmailsEnabled && p.newsletterEnabled);
    EXPECT_FALSE(p.coPaymentExempt || p.beihilfe || p.postalDispatch || p.deleted);
    // The optionals are tested for presence, not for content: an id of 0 or an empty title would
    // count as set and fail here.
    EXPECT_FALSE(p.id || p.title || p.email || p.birthDate || p.previousNames || p.createdAt || p.location);
}

TEST(PatientTest, BackendRowRoundTripEnciphered) {
    const Patient p = fullPatient();
    const Json row = p.toJson();
    // 39 plain columns plus email_hash, which is added only in the enciphered form.
    EXPECT_EQ(row.size(), 40u);
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["first_name"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["birth_date"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["previous_names"]));
    // Gender stays readable in the enciphered row, so not every text column is covered by the
    // cipher.
    EXPECT_EQ(row["gender"], "female");
    EXPECT_EQ(row["email_hash"], fc().emailHash(u"anna@example.de"_qs)->toStdString());
    // The enciphered text holds just the day, without a time or zone that could shift it.
    EXPECT_EQ(fc().decrypt(jsonText(row["birth_date"])), u"1980-02-29"_qs);

    const Patient back = Patient::fromJson(row);
    // The plain rows are compared because createdAt is lost on the way; comparing the two patients
    // directly would report that difference.
    EXPECT_EQ(back.toJson(false), p.toJson(false));
    EXPECT_EQ(back.birthDate, p.birthDate);
    EXPECT_EQ(back.createdAt, std::nullopt);  // never sent
}

TEST(PatientTest, WriterKeysAndConversions) {
    Patient p = fullPatient();
    // The afternoon time is there to be cut off: 15:00 on 31 March has to leave the writer as
    // midnight of the same day.
    p.coPaymentExemptUntil = Timestamp::localFromParts(QDate(2025, 3, 31), QTime(15, 0));
    const Json plain = p.toJson(false);
    // Pins the column order as well as the set of columns. A new column must be added here at the
    // place where the writer emits it, and the counts 39 and 40 in these tests must grow with it.
    EXPECT_EQ(keysOf(plain), (std::vector<std::string>{"id",
                                                       "title",
                                                       "gender",
                                                       "location",
                                                       "first_name",
                                                       "last_name",
                                                       "office_id",
                                                       "street",
                                                       "house_number",
                                                       "zip",
                                                       "city",
                                                       "phone_number",
                                                       "email",
                                                       "notes",
                                                       "insurance_type",
                                                       "availability",
                                                       "therapist_id",
                                                       "birth_date",
                                                       "doctor",
                                                       "insurance_company",
                                                       "insurance_number",
                                                       "insurer_id",
                                                       "insured_status",
                                                       "co_payment_exempt",
                                                       "co_payment_exempt_until",
                                                       "beihilfe",
                                                       "insured_person",
                                                       "image_url",
                                                       "preferred_therapist_gender",
                                                       "birthday_greetings_enabled",
                                                       "appointment_reminders_enabled",
                                                       "review_requests_enabled",
                                                       "recall_emails_enabled",
                                                       "newsletter_enabled",
                                                       "postal_dispatch",
                                                       "anamnesis_form_id",
                                                       "salutation",
                                                       "previous_names",
                                                       "deleted"}));
    // The two day columns are written differently: this one as local midnight without a zone
    // suffix, birth_date as the bare date.
    EXPECT_EQ(plain["co_payment_exempt_until"], "2025-03-31T00:00:00.000");
    EXPECT_EQ(plain["birth_date"], "1980-02-29");
    // In the plain form the history is a real JSON list, although the patient holds it as text.
    EXPECT_TRUE(plain["previous_names"].is_array());
    EXPECT_FALSE(plain.contains("created_at"));
    EXPECT_FALSE(plain.contains("email_hash"));

    const Patient bare{.firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1};
    const Json bareRow = bare.toJson(false);
    // Unset fields are written as null instead of being left out, so a patient with three values
    // still yields all 39 columns.
    EXPECT_EQ(bareRow.size(), 39u);
    // The history is the exception to the null rule: no history becomes an empty list, and in the
    // enciphered row the cipher text of "[]".
    EXPECT_EQ(bareRow["previous_names"], Json::array());
    EXPECT_TRUE(bareRow["id"].is_null());
    const Json bareSent = bare.toJson();
    EXPECT_EQ(fc().decrypt(jsonText(bareSent["previous_names"])), u"[]"_qs);
    // Without an email there is nothing to hash, so both columns are null and patients without an
    // address do not share a hash.
    EXPECT_TRUE(bareSent["email_hash"].is_null());
    EXPECT_TRUE(bareSent["email"].is_null());

    Patient broken = bare;
    // The writer has to parse the history to emit it as a list. Text that does not parse stops the
    // whole write rather than replacing the stored history with an empty one.
    broken.previousNames = u"{kaputt"_qs;
    EXPECT_THROW(broken.toJson(), FormatError);
    // A value that is present but empty counts as no history and does not throw, unlike the broken
    // text above.
    broken.previousNames = QString();
    EXPECT_EQ(broken.toJson(false)["previous_names"], Json::array());
}

TEST(PatientTest, ReaderDateRules) {
    struct Case {
        Json value;
        std::optional<QDate> date;
    };
    // The day is taken as written, never shifted by a zone: 23:30 UTC on 29 February is already 1
    // March in Berlin, yet the 29th is expected. The days in March and October 2024 are those on
    // which Central European clocks change. Unreadable values give no date instead of an error,
    // and the number 1980 is no full date.
    const Case cases[] = {
        {"1980-02-29T23:30:00Z", QDate(1980, 2, 29)},
        {"1980-02-29", QDate(1980, 2, 29)},
        {"2024-03-31", QDate(2024, 3, 31)},
        {"2024-10-27T00:00:00.000", QDate(2024, 10, 27)},
        {"kein Datum", std::nullopt},
        {1980, std::nullopt},
        {19800229, QDate(1980, 2, 29)},  // its text form is the basic ISO-8601 form
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        Json row = minimalRow();
        row["birth_date"] = c.value;
        row["co_payment_exempt_until"] = c.value;
        const Patient p = Patient::fromJson(row);
        // Stops the test on a mismatch, because the checks below dereference the date.
        ASSERT_EQ(p.birthDate.has_value(), c.date.has_value()) << c.value.dump();
        if (!c.date) continue;
        EXPECT_EQ(p.birthDate->date(), *c.date);
        EXPECT_EQ(p.birthDate->time(), QTime(0, 0));
        // Both columns received the same value, so equality shows that they follow the same
        // reading rule.
        EXPECT_EQ(p.coPaymentExemptUntil, p.birthDate);
        EXPECT_EQ(p.toJson(false)["birth_date"], dateOnlyText(*p.birthDate).toStdString());
    }
    Json row = minimalRow();
    // Unlike the day columns, created_at is a moment: its UTC time has to survive the reading.
    // Unreadable text again gives no value and does not throw.
    row["created_at"] = "2024-05-01T10:00:00Z";
    EXPECT_EQ(Patient::fromJson(row).createdAt->toIsoUtc(), u"2024-05-01T10:00:00.000Z"_qs);
    row["created_at"] = "gestern";
    EXPECT_EQ(Patient::fromJson(row).createdAt, std::nullopt);
}

TEST(PatientTest, ReaderKinds) {
    Json loc = minimalRow();
    // Location is lenient and turns a number into its text, whereas a number in street, below, is
    // rejected.
    loc["location"] = 52.5;
    EXPECT_EQ(Patient::fromJson(loc).location, u"52.5"_qs);
    // A hash in the incoming row is simply passed over; the writer derives it from the email.
    loc["email_hash"] = "ignored";
    EXPECT_NO_THROW(Patient::fromJson(loc));

    // Nothing is converted for these columns: "3" is no integer, 1 is no boolean, and even 3.0 is
    // refused because JSON keeps it as a floating-point number. Null is refused for a required
    // name.
    const std::pair<const char*, Json> bad[] = {
        {"first_name", nullptr}, {"first_name", 5}, {"office_id", "3"},   {"office_id", 3.0},    {"id", "5"},
        {"street", 12},          {"beihilfe", 1},   {"deleted", "false"}, {"therapist_id", 1.5},
    };
    for (const auto& [key, value] : bad) {
        Json row = minimalRow();
        row[key] = value;
        EXPECT_THROW(Patient::fromJson(row), TypeError) << key << " " << value.dump();
    }
    Json missing = minimalRow();
    missing.erase("last_name");
    EXPECT_THROW(Patient::fromJson(missing), TypeError);

    Json damaged = minimalRow();
    // Text marked as enciphered that cannot be deciphered fails the whole read. The name history
    // is more forgiving and keeps such text as it stands.
    damaged["notes"] = "enc1:AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAAAA==";
    EXPECT_THROW(Patient::fromJson(damaged), FormatError);

    // A plain list in previous_names is kept as its JSON text.
    Json plainHistory = minimalRow();
    plainHistory["previous_names"] = Json::parse(R"([{"first_name":"A","last_name":"B"}])");
    EXPECT_EQ(Patient::fromJson(plainHistory).previousNames, uR"([{"first_name":"A","last_name":"B"}])"_qs);
}

TEST(PatientTest, CopyWith) {
    const Patient p = fullPatient();
    // In a copy, nullopt means two things. For a field that may be empty, such as email or
    // therapistId, it clears the value.
    const Patient cleared = p.copyWith({.email = std::nullopt});
    EXPECT_EQ(cleared.email, std::nullopt);
    EXPECT_EQ(cleared.city, p.city);
    // For a field that must have a value, nullopt means "leave as it is", since there is no empty
    // state to set.
    const Patient kept = p.copyWith({.firstName = std::nullopt, .beihilfe = std::nullopt});
    EXPECT_EQ(kept.firstName, p.firstName);
    EXPECT_EQ(kept.beihilfe, p.beihilfe);
    const Patient changed = p.copyWith({.lastName = u"Neu"_qs, .therapistId = std::nullopt, .postalDispatch = false});
    EXPECT_EQ(changed.lastName, u"Neu"_qs);
    EXPECT_EQ(changed.therapistId, std::nullopt);
    EXPECT_FALSE(changed.postalDispatch);
    // An empty change set keeps even the nullable fields, so leaving a field out differs from
    // passing nullopt for it.
    EXPECT_EQ(p.copyWith({}).toJson(false), p.toJson(false));
}

TEST(PatientNameHistoryTest, ReaderSkipsWhatItCannotRead) {
    Patient p{.firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1};
    // Empty text, text that is no JSON, an object instead of a list, and a list without objects
    // all give an empty history, where the writer throws on broken text.
    for (const char16_t* text : {u"", u"nicht json", u"{\"a\":1}", u"[1,2,3]"}) {
        p.previousNames = QString::fromUtf16(text);
        EXPECT_TRUE(p.previousNamesList().empty());
    }
    p.previousNames = std::nullopt;
    EXPECT_TRUE(p.previousNamesList().empty());

    const QString good = fc().encrypt(u"Schmidt"_qs);
    const QString damaged = u"enc1:AAAAAAAAAAAAAAAA.AAAAAAAAAAAAAAAAAAAAAA=="_qs;
    // Five entries go in and three come out: the one with neither name and the bare 7 are dropped,
    // while the entries holding "Eva" twice and the number 12 stay in their order.
    p.previousNames = QString::fromStdString(
        Json::array(
            {Json{{"first_name", ""}, {"last_name", nullptr}}, 7,
             Json{{"first_name", "Eva"}, {"last_name", good.toStdString()}, {"changed_at", "2020-05-01T12:00:00Z"}},
             Json{{"first_name", "Eva"}, {"last_name", damaged.toStdString()}, {"changed_at", "unlesbar"}},
             Json{{"first_name", 12}}})
            .dump());
    const auto list = p.previousNamesList();
    ASSERT_EQ(list.size(), 3u);
    // The last name was enciphered inside the entry, so the list reader deciphers single names
    // too.
    EXPECT_EQ(list[0].fullName(), u"Eva Schmidt"_qs);
    EXPECT_TRUE(list[0].changedAt->isUtc());
    // One damaged part does not cost the entry: the cipher text is kept as the name, and the
    // unreadable time becomes empty.
    EXPECT_EQ(list[1].lastName, damaged);
    EXPECT_EQ(list[1].changedAt, std::nullopt);
    // The number is read as text, and the missing last name leaves no trailing space.
    EXPECT_EQ(list[2].fullName(), u"12"_qs);
}

TEST(PatientNameHistoryTest, RecordNameChange) {
    // Must stay alive while the change is recorded, as the new entry takes its time from the
    // clock.
    const ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2024, 6, 1), QTime(9, 30)));
    Patient former{.firstName = u" Anna "_qs, .lastName = u"Muster"_qs, .officeId = 1};
    former.previousNames =
        uR"([{"first_name":"Anna","last_name":"Alt","changed_at":"2020-01-01T10:00:00"},{"first_name":"X","last_name":"Y"}])"_qs;

    // Only outer spaces differ from the former names, which does not count as a change, so the
    // history stays untouched.
    const Patient sameNames = former.copyWith({.firstName = u"Anna"_qs, .lastName = u"Muster "_qs});
    const Patient unchanged = sameNames.recordNameChangeFrom(former);
    EXPECT_EQ(unchanged.previousNames, sameNames.previousNames);

    // A change of capitals alone does count. The two old entries are kept and a third is appended.
    const Patient caseChanged = former.copyWith({.firstName = u"ANNA"_qs}).recordNameChangeFrom(former);
    const Json list = Json::parse(caseChanged.previousNames->toStdString());
    ASSERT_EQ(list.size(), 3u);
    // Old entries are normalised when the list is rewritten: a time without a zone is read as
    // local and stored in UTC. The expected value takes the same path, so the check holds in any
    // time zone.
    EXPECT_EQ(list[0]["changed_at"], Timestamp::parseIso(u"2020-01-01T10:00:00")->toIsoUtc().toStdString());
    // The second entry had no time at all; the key is now present with null.
    EXPECT_TRUE(list[1]["changed_at"].is_null());
    // The former name is recorded as it was, spaces included; trimming serves the comparison only.
    EXPECT_EQ(list[2],
              (Json{{"first_name", " Anna "}, {"last_name", "Muster"}, {"changed_at", "2024-06-01T09:30:00.000Z"}}));
    EXPECT_EQ(*caseChanged.previousNames, QString::fromStdString(list.dump()));  // compact
}

TEST(PatientNameHistoryTest, HistoryOfTheFormerPatientCounts) {
    const ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2024, 6, 1)));
    const Patient former{.firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1};
    Patient current{.firstName = u"C"_qs, .lastName = u"B"_qs, .officeId = 1};
    // This history is to be discarded: the new list is built from the former patient's, which is
    // empty here, so only "A B" remains and "Z Z" is gone.
    current.previousNames = uR"([{"first_name":"Z","last_name":"Z"}])"_qs;
    const auto list = current.recordNameChangeFrom(former).previousNamesList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fullName(), u"A B"_qs);
}

TEST(PatientNameHistoryTest, WithNameHistoryForUpdate) {
    const ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2024, 6, 1)));
    const Patient stored{.firstName = u"Anna"_qs, .lastName = u"Muster"_qs, .officeId = 1};

    Json same = {{"first_name", " Anna "}, {"last_name", "Muster  "}, {"city", "Köln"}};
    // The address of the inner object shows whether the row was moved or copied: a move hands over
    // the same object, a copy allocates a new one.
    const auto* before = &same.get_ref<const Json::object_t&>();
    const Json outSame = Patient::withNameHistoryForUpdate(stored, std::move(same));
    EXPECT_EQ(&outSame.get_ref<const Json::object_t&>(), before);
    EXPECT_FALSE(outSame.contains("previous_names"));

    // An update without name keys cannot change the name and is passed through unchanged, again
    // without a copy.
    Json none = {{"city", "Köln"}};
    const auto* beforeNone = &none.get_ref<const Json::object_t&>();
    EXPECT_EQ(&Patient::withNameHistoryForUpdate(stored, std::move(none)).get_ref<const Json::object_t&>(), beforeNone);

    // A new last name is enough to record the stored pair, here with a null first name beside it.
    // The const row forces a copy, so the caller's row stays as it was.
    const Json update = {{"first_name", nullptr}, {"last_name", "Neu"}, {"city", "Köln"}};
    const Json out = Patient::withNameHistoryForUpdate(stored, update);
    // The history goes to the end, after the caller's keys in their own order.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"first_name", "last_name", "city", "previous_names"}));
    ASSERT_TRUE(out["previous_names"].is_array());
    ASSERT_EQ(out["previous_names"].size(), 1u);
    EXPECT_EQ(out["previous_names"][0]["first_name"], "Anna");
    EXPECT_EQ(out["previous_names"][0]["last_name"], "Muster");
    EXPECT_FALSE(update.contains("previous_names"));

    // The field update enciphers the list as a JSON column.
    const Json sent = fc().encryptFieldUpdate(u"patient", out);
    EXPECT_TRUE(FieldCrypto::isEncrypted(sent["previous_names"]));

    // A name of the wrong kind throws instead of being compared as text.
    EXPECT_THROW(Patient::withNameHistoryForUpdate(stored, Json{{"first_name", 5}}), TypeError);
}

TEST(PatientTest, FormattedNameAndAddress) {
    // The outer space and the empty last name must both vanish from the formatted name.
    Patient p{.firstName = u" Anna"_qs, .lastName = u""_qs, .officeId = 1};
    EXPECT_EQ(p.formattedName(), u"Anna"_qs);
    EXPECT_EQ(p.formattedAddress(), QString());
    p.street = u"Hauptstraße"_qs;
    p.houseNumber = u"5"_qs;
    p.zip = u"10115"_qs;
    p.city = u"Berlin"_qs;
    EXPECT_EQ(p.formattedAddress(), u"Hauptstraße 5, 10115 Berlin"_qs);
    // A null house number and an empty zip are skipped alike, and the comma goes with them,
    // leaving one space between street and city.
    p.houseNumber = std::nullopt;
    p.zip = u""_qs;
    EXPECT_EQ(p.formattedAddress(), u"Hauptstraße Berlin"_qs);
    p.street = std::nullopt;
    // A city of one space is not empty, so it is returned untrimmed, unlike the name above.
    p.city = u" "_qs;
    EXPECT_EQ(p.formattedAddress(), u" "_qs);
}

TEST(PatientTest, BirthdayToday) {
    Patient p{.firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1};
    // One minute before midnight still belongs to the birthday.
    const ScopedFixedClock clock(Timestamp::localFromParts(QDate(2024, 2, 29), QTime(23, 59)));
    EXPECT_FALSE(p.hasBirthdayToday());
    p.birthDate = Timestamp::localMidnight(QDate(1980, 2, 29));
    EXPECT_TRUE(p.hasBirthdayToday());
    // The newer fixed clock takes precedence over the one still in scope. Someone born on 29
    // February has no birthday in 2023, neither on 1 March nor on 28 February.
    const ScopedFixedClock marchFirst(Timestamp::localFromParts(QDate(2023, 3, 1), QTime(0, 0)));
    EXPECT_FALSE(p.hasBirthdayToday());
    const ScopedFixedClock febLast(Timestamp::localFromParts(QDate(2023, 2, 28), QTime(12, 0)));
    EXPECT_FALSE(p.hasBirthdayToday());
}

TEST(PatientTest, ParseLocation) {
    struct Case {
        const char16_t* text;
        bool ok;
        double lat, lon;
    };
    // Exactly two numbers are needed, spaces around them are allowed, and the limits of 90 and 180
    // degrees are themselves valid. The text "nan" matters because comparisons with NaN are false,
    // so a test for "below or above the limit" alone would let it through.
    const Case cases[] = {
        {u"  52.52 , 13.405 ", true, 52.52, 13.405},
        {u"-90,180", true, -90, 180},
        {u"90.5,10", false, 0, 0},
        {u"10,-180.1", false, 0, 0},
        {u"1,2,3", false, 0, 0},
        {u"52.52", false, 0, 0},
        {u"abc,13", false, 0, 0},
        {u"nan,13", false, 0, 0},
        {u"   ", false, 0, 0},
    };
    for (const auto& c : cases) {
        Patient p{.location = QString::fromUtf16(c.text), .firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1};
        const auto pos = p.parseLocation();
        ASSERT_EQ(pos.has_value(), c.ok) << QString::fromUtf16(c.text).toStdString();
        if (!pos) continue;
        EXPECT_DOUBLE_EQ(pos->lat, c.lat);
        EXPECT_DOUBLE_EQ(pos->lon, c.lon);
    }
    // A patient without any location gives no position, just like unreadable text.
    EXPECT_EQ(Patient{}.parseLocation().has_value(), false);
}

TEST(PatientTest, AcceptsTherapistGender) {
    struct Case {
        std::optional<QString> preference;
        std::optional<QString> therapist;
        bool accepted;
    };
    // Only a clear clash between female and male is refused. A therapist who is diverse or has no
    // gender set is accepted, and a preference that is not exactly "female" or "male", such as
    // "Female" or "egal", has no effect.
    const Case cases[] = {
        {u"female"_qs, u"male"_qs, false}, {u"female"_qs, u"diverse"_qs, true}, {u"female"_qs, std::nullopt, true},
        {u"male"_qs, u"female"_qs, false}, {u"male"_qs, u"male"_qs, true},      {u"Female"_qs, u"male"_qs, true},
        {std::nullopt, u"male"_qs, true},  {u"egal"_qs, u"female"_qs, true},
    };
    for (const auto& c : cases) {
        Patient p{.firstName = u"A"_qs, .lastName = u"B"_qs, .officeId = 1, .preferredTherapistGender = c.preference};
        EXPECT_EQ(p.acceptsTherapistGender(c.therapist), c.accepted);
    }
}

}  // namespace
