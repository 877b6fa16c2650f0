/*
 * Tests waiting-list entries and calendar day notes, two row types that encipher some of their
 * columns. The entry tests cover expiry by calendar day, defaults and failures on reading,
 * enciphered writing and copying with cleared fields. The day-note test covers dates without a
 * time. Expected days are built with localDay, and a fixed clock stands in wherever the code under
 * test asks for the current time.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/db/calendar_day_note.h"
#include "data/entities/db/waitlist_entry.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
// Builds a time in the machine's own zone, so the expected dates hold in whatever zone the tests
// run.
Timestamp localDay(int y, int m, int d, int h = 0, int min = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min));
}
}  // namespace

TEST(WaitlistEntryTest, ExpiryCountsCalendarDaysFromTheCreationDay) {
    struct Case {
        Timestamp created;
        qint64 days;
        QDate expires;
    };
    // The creation day counts as day one, so the last day is the creation date plus days - 1: 10
    // March with 14 days gives 23 March, and 1 day gives 10 March itself. Zero days gives the day
    // before creation. The cases from 25 January and 30 December cross a month and a year end.
    const Case cases[] = {
        {localDay(2024, 3, 10, 15, 30), 14, QDate(2024, 3, 23)},
        {localDay(2024, 3, 10, 9), 1, QDate(2024, 3, 10)},
        {localDay(2024, 3, 10, 9), 0, QDate(2024, 3, 9)},
        {localDay(2024, 1, 25), 14, QDate(2024, 2, 7)},
        {localDay(2024, 12, 30), 5, QDate(2025, 1, 3)},
        // From the backend at 23:30 UTC: the UTC calendar day counts.
        {*Timestamp::parseIso(u"2024-03-10T23:30:00Z"), 14, QDate(2024, 3, 23)},
    };
    for (const auto& c : cases) {
        const WaitlistEntry e{.createdAt = c.created, .durationDays = c.days};
        // The result is a local midnight even for the entry created in UTC: its UTC date picks the
        // day, and that date is then placed in the local zone.
        EXPECT_EQ(e.expiresAt(), Timestamp::localMidnight(c.expires))
            << c.created.toIsoString().toStdString() << ' ' << c.days;
    }

    const WaitlistEntry e{.createdAt = localDay(2024, 3, 10, 15), .durationDays = 14};
    {
        // The last day counts in full: at 23:59 on 23 March the entry is still open, and one
        // minute later it has expired.
        const ScopedFixedClock clock(localDay(2024, 3, 23, 23, 59));
        EXPECT_FALSE(e.isExpired());
    }
    {
        const ScopedFixedClock clock(localDay(2024, 3, 24, 0, 0));
        EXPECT_TRUE(e.isExpired());
        // With 0 days an entry has expired on the very day it was created; 1 day is the smallest
        // duration that keeps it open that day.
        EXPECT_TRUE((WaitlistEntry{.createdAt = localDay(2024, 3, 24, 8), .durationDays = 0}.isExpired()));
        EXPECT_FALSE((WaitlistEntry{.createdAt = localDay(2024, 3, 24, 8), .durationDays = 1}.isExpired()));
    }
}

TEST(WaitlistEntryTest, UrgencyIsComparedExactly) {
    EXPECT_TRUE(WaitlistEntry{.urgency = u"high"_qs}.isHighUrgency());
    // Neither case nor blanks are forgiven, so a value that is not exactly "high" counts as not
    // urgent.
    for (const auto u : {u"High", u" high ", u"normal"})
        EXPECT_FALSE(WaitlistEntry{.urgency = QStringView(u).toString()}.isHighUrgency());
}

TEST(WaitlistEntryTest, ReadsDefaultsAndKeepsCreatedAtAsWritten) {
    // Gives only the two required columns, so all other values checked here are defaults.
    const auto bare = WaitlistEntry::fromJson(Json::parse(R"({"office_id": 1, "patient_id": 7})"));
    EXPECT_EQ(bare.urgency, u"normal"_qs);
    EXPECT_EQ(bare.durationDays, 14);
    EXPECT_EQ(bare.note, QString());
    EXPECT_EQ(bare.availabilityText, QString());
    EXPECT_EQ(bare.availabilitySlots, u"[]"_qs);
    EXPECT_FALSE(bare.deleted);
    // A missing creation time becomes the fixed epoch value and not the current time, which is why
    // no fixed clock is needed.
    EXPECT_EQ(bare.createdAt, Timestamp::fromMicros(0, false));

    // An offset of +00:00 reads as UTC and is written back as "Z" with milliseconds. The slots
    // arrive as a JSON array and are held as its compact text, without the blank after the colon.
    const auto e = WaitlistEntry::fromJson(
        Json::parse(R"({"office_id": 1, "patient_id": 7, "created_at": "2024-03-10T23:30:00+00:00",
                                                          "availability_slots": [{"day": 1}]})"));
    EXPECT_TRUE(e.createdAt.isUtc());
    EXPECT_EQ(e.availabilitySlots, u"[{\"day\":1}]"_qs);
    EXPECT_EQ(QString::fromStdString(e.toJson()["created_at"].get<std::string>()), u"2024-03-10T23:30:00.000Z"_qs);

    // A text without zone stays local and is written without "Z". Adding one would shift the
    // instant in zones other than UTC.
    const auto local = WaitlistEntry::fromJson(
        Json::parse(R"({"office_id": 1, "patient_id": 7, "created_at": "2024-03-10T08:00:00"})"));
    EXPECT_FALSE(local.createdAt.isUtc());
    EXPECT_EQ(local.createdAt, localDay(2024, 3, 10, 8));
    EXPECT_EQ(QString::fromStdString(local.toJson()["created_at"].get<std::string>()), u"2024-03-10T08:00:00.000"_qs);

    // Each row breaks one rule: a missing patient, an office id as text, a duration as text and a
    // creation time as number.
    const char* typeErrors[] = {R"({"office_id": 1})", R"({"office_id": "1", "patient_id": 7})",
                                R"({"office_id": 1, "patient_id": 7, "duration_days": "14"})",
                                R"({"office_id": 1, "patient_id": 7, "created_at": 5})"};
    for (const char* r : typeErrors) EXPECT_THROW(WaitlistEntry::fromJson(Json::parse(r)), TypeError) << r;
    // Here the kind is right and only the content is wrong, hence FormatError.
    EXPECT_THROW(WaitlistEntry::fromJson(Json::parse(R"({"office_id": 1, "patient_id": 7, "created_at": "morgen"})")),
                 FormatError);
}

TEST(WaitlistEntryTest, WritesSlotsAsJsonAndEnciphers) {
    WaitlistEntry e{.createdAt = localDay(2024, 3, 10, 8),
                    .officeId = 1,
                    .patientId = 7,
                    .note = u"ruft zurück"_qs,
                    .availabilityText = u"Montags vormittags"_qs};
    // The key order is compared too, so moving a column in toJson makes this test fail.
    const Json out = e.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "created_at", "office_id", "patient_id", "preferred_therapist_id",
                                              "urgency", "duration_days", "appointment_minutes", "note",
                                              "availability_text", "availability_slots", "deleted"}));
    // Enciphered values differ from the plain ones, so the row is checked by reading it back and
    // not by comparing texts.
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["note"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["availability_slots"]));
    const auto back = WaitlistEntry::fromJson(out);
    EXPECT_EQ(back.note, e.note);
    EXPECT_EQ(back.availabilityText, e.availabilityText);
    EXPECT_EQ(back.availabilitySlots, u"[]"_qs);
    // Deciphering must give back an array and not a text that contains one; toJson parses the
    // slots for this reason.
    EXPECT_EQ(FieldCrypto::instance().decryptEntityJson(u"waitlist_entries", out)["availability_slots"], Json::array());

    // Text that is no JSON is held without complaint and fails only on writing.
    e.availabilitySlots = u"kaputt"_qs;
    EXPECT_THROW(e.toJson(), FormatError);
}

TEST(WaitlistEntryTest, CopyWithClearsOnlyTheTwoNullableFields) {
    const WaitlistEntry e{.id = 3,
                          .createdAt = localDay(2024, 3, 10),
                          .officeId = 1,
                          .patientId = 7,
                          .preferredTherapistId = 4,
                          .appointmentMinutes = 45,
                          .availabilitySlots = u"[1]"_qs};
    // Fields left out of the changes keep their values, the two nullable ones included.
    const auto kept = e.copyWith({.note = u"neu"_qs});
    EXPECT_EQ(kept.preferredTherapistId, 4);
    EXPECT_EQ(kept.appointmentMinutes, 45);
    EXPECT_EQ(kept.note, u"neu"_qs);
    // For these two fields an explicit nullopt means "clear", which differs from leaving the field
    // out as above.
    const auto cleared =
        e.copyWith({.appointmentMinutes = std::nullopt, .preferredTherapistId = std::nullopt, .urgency = u"high"_qs});
    EXPECT_FALSE(cleared.preferredTherapistId);
    EXPECT_FALSE(cleared.appointmentMinutes);
    EXPECT_EQ(cleared.urgency, u"high"_qs);
    EXPECT_EQ(cleared.id, 3);
    EXPECT_EQ(cleared.availabilitySlots, u"[1]"_qs);
}

TEST(CalendarDayNoteTest, DateOnlyRoundTrip) {
    // The fixed time supplies the missing "created_at" and, further down, the fallback for
    // unusable dates.
    const ScopedFixedClock clock(localDay(2024, 5, 2, 14, 30));
    // The note is given as a number on purpose: it has to read as the text "42" and not fail.
    const auto note =
        CalendarDayNote::fromJson(Json::parse(R"({"id": 1, "office_id": 2, "date": "2024-03-01", "note": 42})"));
    EXPECT_EQ(note.date, Timestamp::localMidnight(QDate(2024, 3, 1)));
    EXPECT_EQ(note.note, u"42"_qs);
    EXPECT_EQ(note.createdAt, Clock::now());
    const Json out = note.toJson();
    EXPECT_EQ(out["date"], "2024-03-01");
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["note"]));
    EXPECT_EQ(CalendarDayNote::fromJson(out).note, u"42"_qs);

    // A null or unparsable date falls back to the current time with its time of day, not to
    // midnight.
    EXPECT_EQ(CalendarDayNote::fromJson(Json::parse(R"({"office_id": 2, "date": null})")).date, Clock::now());
    EXPECT_EQ(CalendarDayNote::fromJson(Json::parse(R"({"office_id": 2, "date": "bald"})")).date, Clock::now());
    // Only the date written in the text counts: 23:30 UTC on 1 March stays 1 March, even where it
    // is already 2 March locally.
    EXPECT_EQ(CalendarDayNote::fromJson(Json::parse(R"({"office_id": 2, "date": "2024-03-01T23:30:00Z"})")).date,
              Timestamp::localMidnight(QDate(2024, 3, 1)));
    EXPECT_EQ(CalendarDayNote{.date = localDay(2024, 3, 1)}.toJson()["date"], "2024-03-01");

    // The office is required, and ids given as text or a flag given as number are refused,
    // although an unusable date is tolerated.
    const char* failing[] = {R"({})", R"({"office_id": "2"})", R"({"office_id": 2, "id": "1"})",
                             R"({"office_id": 2, "deleted": 0})"};
    for (const char* r : failing) EXPECT_THROW(CalendarDayNote::fromJson(Json::parse(r)), TypeError) << r;

    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "office_id", "date", "note", "created_at", "updated_at", "deleted"}));
}
