/*
 * Pins how a therapist record is read from JSON, written back and edited, and what its helpers
 * derive from it. Most cases feed a small JSON row to fromJson and check the fields, or send a
 * filled record through toJson and back. The row is not symmetric: the unlock PIN fields and
 * created_at are read but not written, and contact data leaves enciphered. The later cases cover
 * copies, palette colours, roles, service block ids and the display name.
 */
#include "data/entities/db/therapist.h"

#include "core/errors.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Json row(const char* text) { return Json::parse(text); }

// Returns the keys in iteration order, so comparing with a list also checks the order in which the
// writer emits them.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

// A record with its fields filled, so that a value lost on the way through JSON shows up. active
// is false because the reader falls back to true, which would hide a dropped key.
Therapist sample() {
    return Therapist{
        .id = 12,
        .firstName = u"Jörg"_qs,
        .lastName = u"Weiß"_qs,
        .color = 3,
        .imageUrl = u"therapists/12.jpg"_qs,
        .phoneNumber = u"0341 123456"_qs,
        .email = u"joerg@example.org"_qs,
        .vacationDays = 28,
        .unlockPinHash = u"hash"_qs,
        .unlockPinSalt = u"salt"_qs,
        .unlockPinUpdatedAt = Timestamp::localFromParts(QDate(2025, 1, 5), QTime(10, 30)),
        .officeId = 4,
        .createdAt = Timestamp::localFromParts(QDate(2024, 6, 1), QTime(8, 0)),
        .roles = u"physiotherapist,heilpraktiker"_qs,
        .serviceBlockIds = u"3,12"_qs,
        .schedulingMode = u"roster"_qs,
        .gender = u"male"_qs,
        .calendarFeedToken = u"tok"_qs,
        .rotationWeeks = 2,
        .rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 3, 10)),
        .active = false,
        .deleted = false,
    };
}

// The exact key order of a written row. created_at and the unlock PIN columns are absent although
// the reader accepts them, so a round trip loses those values.
const std::vector<std::string> kWrittenKeys = {"id",
                                               "first_name",
                                               "last_name",
                                               "color",
                                               "office_id",
                                               "image_url",
                                               "phone_number",
                                               "email",
                                               "vacation_days",
                                               "roles",
                                               "service_block_ids",
                                               "scheduling_mode",
                                               "gender",
                                               "calendar_feed_token",
                                               "rotation_weeks",
                                               "rotation_anchor_date",
                                               "active",
                                               "deleted"};

// A sparse row must be readable, and writing it still produces the full key set.
TEST(TherapistTest, RowWithOnlyIdReadsDefaultsAndWritesAllKeys) {
    const Therapist t = Therapist::fromJson(row(R"({"id": 5})"));
    EXPECT_EQ(t.id, 5);
    EXPECT_EQ(t.firstName, QString());
    EXPECT_EQ(t.lastName, QString());
    EXPECT_EQ(t.color, 0);
    EXPECT_EQ(t.officeId, 0);
    EXPECT_TRUE(t.active);
    EXPECT_FALSE(t.deleted);
    EXPECT_FALSE(t.roles);
    EXPECT_FALSE(t.rotationWeeks);
    EXPECT_FALSE(t.rotationAnchorDate);
    EXPECT_FALSE(t.createdAt);

    const Json j = t.toJson();
    EXPECT_EQ(keysOf(j), kWrittenKeys);
    // The field itself stays empty after reading; the writer supplies 1, a rotation of a single
    // week.
    EXPECT_EQ(j["rotation_weeks"], 1);
    EXPECT_TRUE(j["rotation_anchor_date"].is_null());
    EXPECT_EQ(j["last_name"], "");  // the empty text stays unenciphered
    EXPECT_TRUE(j["email"].is_null());
    EXPECT_EQ(j["active"], true);
    EXPECT_EQ(j["deleted"], false);
    EXPECT_TRUE(Therapist{}.toJson()["id"].is_null());
}

TEST(TherapistTest, WriterEnciphersContactDataAndReaderRestoresTheRecord) {
    const Therapist t = sample();
    const Json j = t.toJson();
    EXPECT_EQ(keysOf(j), kWrittenKeys);
    // The string check is an ASSERT because get<std::string>() below throws on a null value.
    for (const char* key : {"last_name", "email", "phone_number"}) {
        ASSERT_TRUE(j[key].is_string()) << key;
        EXPECT_TRUE(QString::fromStdString(j[key].get<std::string>()).startsWith(u"enc1:")) << key;
    }
    EXPECT_EQ(j["first_name"], "Jörg");
    EXPECT_EQ(j["rotation_anchor_date"], "2025-03-10");
    EXPECT_EQ(j["rotation_weeks"], 2);
    EXPECT_EQ(j["active"], false);
    // Deciphering the row by entity name shows that the stored text holds the original values,
    // independently of the reader.
    const Json plain = FieldCrypto::instance().decryptEntityJson(u"therapist", j);
    EXPECT_EQ(plain["last_name"], "Weiß");
    EXPECT_EQ(plain["email"], "joerg@example.org");
    EXPECT_EQ(plain["phone_number"], "0341 123456");

    // The enciphered row goes straight into fromJson, which deciphers the contact data itself;
    // callers need no step before it.
    const Therapist back = Therapist::fromJson(j);
    EXPECT_EQ(back.id, t.id);
    EXPECT_EQ(back.lastName, t.lastName);
    EXPECT_EQ(back.email, t.email);
    EXPECT_EQ(back.phoneNumber, t.phoneNumber);
    EXPECT_EQ(back.color, 3);
    EXPECT_EQ(back.officeId, 4);
    EXPECT_EQ(back.vacationDays, 28);
    EXPECT_EQ(back.roles, t.roles);
    EXPECT_EQ(back.serviceBlockIds, t.serviceBlockIds);
    EXPECT_EQ(back.schedulingMode, t.schedulingMode);
    EXPECT_EQ(back.gender, t.gender);
    EXPECT_EQ(back.calendarFeedToken, t.calendarFeedToken);
    EXPECT_EQ(back.rotationWeeks, 2);
    EXPECT_EQ(back.rotationAnchorDate, t.rotationAnchorDate);
    EXPECT_FALSE(back.active);
    // Never written by the application.
    EXPECT_FALSE(back.unlockPinHash);
    EXPECT_FALSE(back.unlockPinUpdatedAt);
    EXPECT_FALSE(back.createdAt);
}

// No conversion between kinds takes place: text is not parsed as a number, 1 is not true, and
// color refuses 2.0 although it is a whole number.
TEST(TherapistTest, ReaderRejectsValuesOfTheWrongKind) {
    const char* rejected[] = {
        R"({"id": "5"})",
        R"({"color": 2.0})",
        R"({"office_id": "4"})",
        R"({"first_name": 7})",
        R"({"email": 7})",
        R"({"roles": ["heilpraktiker"]})",
        R"({"active": "true"})",
        R"({"deleted": 1})",
        R"({"vacation_days": "25"})",
        R"({"rotation_weeks": true})",
    };
    for (const char* r : rejected) EXPECT_THROW(Therapist::fromJson(row(r)), TypeError) << r;
    // The prefix marks the text as enciphered, so a rest that cannot be deciphered raises
    // FormatError instead of turning up as a surname.
    EXPECT_THROW(Therapist::fromJson(row(R"({"last_name": "enc1:kaputt"})")), FormatError);
}

// These two counts accept fractional JSON numbers and drop the fraction, so 25.7 days become 25.
// Office ids and colours go through a stricter reader.
TEST(TherapistTest, NumbersOfDaysAndWeeksAreCutTowardZero) {
    const Therapist t = Therapist::fromJson(row(R"({"vacation_days": 25.7, "rotation_weeks": 2.0, "color": 7})"));
    EXPECT_EQ(t.vacationDays, 25);
    EXPECT_EQ(t.rotationWeeks, 2);
    EXPECT_EQ(t.color, 7);
}

// Unparsable date text yields an empty field here instead of an exception, unlike the working time
// rows, which throw FormatError.
TEST(TherapistTest, DatesReadLenientlyAndTheAnchorKeepsItsDay) {
    const Therapist t = Therapist::fromJson(row(
        R"({"unlock_pin_updated_at": "2025-01-05T09:30:00Z", "created_at": "kein Datum", "rotation_anchor_date": "2025-03-10"})"));
    ASSERT_TRUE(t.unlockPinUpdatedAt);
    EXPECT_FALSE(t.unlockPinUpdatedAt->isUtc());
    // The field is held in local time and the expectation in UTC, so the two are compared as
    // points in time.
    EXPECT_TRUE(t.unlockPinUpdatedAt->isSameInstant(Timestamp::utcFromParts(QDate(2025, 1, 5), QTime(9, 30))));
    EXPECT_FALSE(t.createdAt);
    EXPECT_EQ(t.rotationAnchorDate, Timestamp::localMidnight(QDate(2025, 3, 10)));
    EXPECT_EQ(t.toJson()["rotation_anchor_date"], "2025-03-10");

    // Days of the clock changes and a zoned text (kept in UTC, its UTC day written).
    for (const char* day : {"2025-03-30", "2025-10-26", "0999-01-02"}) {
        // Each day must come back as the same text. The year 0999 also proves that the year is
        // padded to four digits.
        const Json in = {{"rotation_anchor_date", day}};
        EXPECT_EQ(Therapist::fromJson(in).toJson()["rotation_anchor_date"], day);
    }
    // 23:30 UTC on 9 March is already 00:30 on 10 March in Berlin, so converting to local time
    // before writing would shift the anchor by a day, and here into another week.
    const Therapist zoned = Therapist::fromJson(row(R"({"rotation_anchor_date": "2025-03-09T23:30:00Z"})"));
    ASSERT_TRUE(zoned.rotationAnchorDate);
    EXPECT_TRUE(zoned.rotationAnchorDate->isUtc());
    EXPECT_EQ(zoned.toJson()["rotation_anchor_date"], "2025-03-09");
    EXPECT_FALSE(Therapist::fromJson(row(R"({"rotation_anchor_date": "bald"})")).rotationAnchorDate);
}

// In an edit, a field that is left out keeps its value, while nullopt clears a field that may be
// empty. The first name cannot be empty in that sense, so nullopt keeps it.
TEST(TherapistTest, CopyWithTellsLeftOutFromNone) {
    const Therapist t = sample();
    const Therapist noMail = t.copyWith({.firstName = std::nullopt, .email = std::nullopt});
    EXPECT_EQ(noMail.firstName, u"Jörg"_qs);
    EXPECT_FALSE(noMail.email);
    EXPECT_EQ(noMail.phoneNumber, t.phoneNumber);

    const Therapist edited = t.copyWith({.lastName = u"Schulz"_qs,
                                         .vacationDays = 30,
                                         .unlockPinUpdatedAt = std::nullopt,
                                         .roles = u"sport_therapist"_qs,
                                         .gender = std::nullopt});
    EXPECT_EQ(edited.lastName, u"Schulz"_qs);
    EXPECT_EQ(edited.vacationDays, 30);
    EXPECT_FALSE(edited.unlockPinUpdatedAt);
    // Clearing the update time leaves the hash alone; copyWith does not tie the PIN fields
    // together.
    EXPECT_EQ(edited.unlockPinHash, t.unlockPinHash);
    EXPECT_EQ(edited.roles, u"sport_therapist"_qs);
    EXPECT_FALSE(edited.gender);
    // Fields outside the copy stay those of the record.
    EXPECT_EQ(edited.id, t.id);
    EXPECT_EQ(edited.color, t.color);
    EXPECT_EQ(edited.imageUrl, t.imageUrl);
    EXPECT_EQ(edited.calendarFeedToken, t.calendarFeedToken);
    EXPECT_EQ(edited.rotationAnchorDate, t.rotationAnchorDate);
    EXPECT_EQ(edited.active, t.active);

    // An edit that names nothing must reproduce the record, optional fields included.
    const Therapist same = t.copyWith({});
    EXPECT_EQ(same.email, t.email);
    EXPECT_EQ(same.serviceBlockIds, t.serviceBlockIds);
}

// Checks the ten palette entries and how other numbers wrap onto them. In C++ -13 % 10 is -3,
// which has to be lifted by 10 to reach entry 7. 1LL << 40 ends in the digit 6 and gives entry 6,
// whereas cutting it to 32 bits first would give 0.
TEST(TherapistTest, PaletteAndAccentColours) {
    struct Case {
        qint64 color;
        quint32 main, accent;
    };
    const Case cases[] = {
        {0, 0xFF4FA571, 0xFF40845A},
        {1, 0xFF007283, 0xFF005B69},
        {2, 0xFF007AA4, 0xFF006283},
        {3, 0xFF577DBA, 0xFF466495},
        {4, 0xFF967CBE, 0xFF786398},
        {5, 0xFFC97A83, 0xFFB64C58},
        {6, 0xFFE0A23C, 0xFFB8822C},
        {7, 0xFFE07A5E, 0xFFBA5C43},
        {8, 0xFF5D6BC0, 0xFF4A55A0},
        {9, 0xFF9B5B8F, 0xFF7D4673},
        // Outside the palette: the entry of the non-negative remainder modulo 10.
        {10, 0xFF4FA571, 0xFF40845A},
        {13, 0xFF577DBA, 0xFF466495},
        {-1, 0xFF9B5B8F, 0xFF7D4673},
        {-13, 0xFFE07A5E, 0xFFBA5C43},
        {1LL << 40, 0xFFE0A23C, 0xFFB8822C},
    };
    // The record's methods and the free functions must agree, since both are ways to the same
    // palette. The values are ARGB with full opacity.
    for (const auto& c : cases) {
        const Therapist t{.color = c.color};
        EXPECT_EQ(t.getColor(), c.main) << c.color;
        EXPECT_EQ(t.accentColor(), c.accent) << c.color;
        EXPECT_EQ(therapistPaletteColor(c.color), QColor::fromRgba(c.main)) << c.color;
        EXPECT_EQ(therapistDarkColor(c.color), QColor::fromRgba(c.accent)) << c.color;
    }
}

TEST(TherapistTest, RoleTests) {
    // Names are trimmed and compared without regard to case, and the unknown "massage" is dropped
    // without an error. The order of the text is kept.
    const Therapist t{.roles = u"Physiotherapist, HEILPRAKTIKER,massage"_qs};
    EXPECT_EQ(t.roleList(), (std::vector<TherapistRole>{TherapistRole::physiotherapist, TherapistRole::heilpraktiker}));
    EXPECT_TRUE(t.isPhysiotherapist());
    EXPECT_TRUE(t.isHeilpraktiker());
    EXPECT_FALSE(t.isSportTherapist());
    EXPECT_TRUE(t.hasPhysioTreatments());

    const Therapist sport{.roles = u"sport_therapist"_qs};
    // The sport therapist role alone is enough for physio treatments, so this test is wider than
    // isPhysiotherapist.
    EXPECT_TRUE(sport.hasPhysioTreatments());
    EXPECT_FALSE(sport.isPhysiotherapist());

    // A text of blanks counts the same as no roles at all.
    for (const Therapist& none : {Therapist{}, Therapist{.roles = u"  "_qs}}) {
        EXPECT_TRUE(none.roleList().empty());
        EXPECT_FALSE(none.isPhysiotherapist());
        EXPECT_FALSE(none.isHeilpraktiker());
        EXPECT_FALSE(none.isSportTherapist());
        EXPECT_FALSE(none.hasPhysioTreatments());
    }
}

TEST(TherapistTest, ServiceBlockIds) {
    // Parsing trims the parts, skips "x" and drops the second 12, but keeps the order of first
    // appearance: 12, then 3.
    const Therapist t{.serviceBlockIds = u" 12, x,3 , 12"_qs};
    EXPECT_EQ(t.serviceBlockIdSet(), (std::vector<qint64>{12, 3}));
    // Encoding sorts, so the same set gives the same text whatever its order was.
    EXPECT_EQ(Therapist::encodeServiceBlockIds(t.serviceBlockIdSet()), u"3,12"_qs);
    // An empty set becomes no value rather than an empty text.
    EXPECT_EQ(Therapist::encodeServiceBlockIds({}), std::nullopt);
    // Sorting is by number; as text, 40 would come before 7.
    EXPECT_EQ(Therapist::encodeServiceBlockIds({7, 2, 7, 40}), u"2,7,40"_qs);
    EXPECT_TRUE(Therapist{}.serviceBlockIdSet().empty());
    EXPECT_TRUE(Therapist{.serviceBlockIds = u"  "_qs}.serviceBlockIdSet().empty());
}

// The space appears only between two names that are present, so a single name has none at either
// end.
TEST(TherapistTest, FormattedName) {
    EXPECT_EQ((Therapist{.firstName = u"Anna"_qs, .lastName = u"Berg"_qs}).formattedName(), u"Anna Berg"_qs);
    EXPECT_EQ((Therapist{.firstName = u"Anna"_qs}).formattedName(), u"Anna"_qs);
    EXPECT_EQ((Therapist{.lastName = u"Berg"_qs}).formattedName(), u"Berg"_qs);
    EXPECT_EQ(Therapist{}.formattedName(), QString());
}

}  // namespace
