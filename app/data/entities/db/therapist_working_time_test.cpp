/*
 * Covers the rows that describe when therapists work: slots, meetings, shifts, absences and
 * treatment links. Most tests parse a JSON row, check the fields, write it again and compare keys
 * and texts, then break one value at a time to see which exception follows. A wrong kind of value
 * gives TypeError, text of the right kind that cannot be parsed gives FormatError. Time zones are
 * the recurring theme: slots and shifts keep the zone of their text, while meetings and absences
 * are held in local time and written in UTC.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Json row(const char* text) { return Json::parse(text); }

// Keeps the order of the object, so the tests below fix the sequence of the written keys as well
// as their names.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

// Builds a wall-clock time in the zone of the machine, so expectations based on it follow that
// zone.
Timestamp local(int y, int m, int d, int h = 0, int min = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min));
}

// ---- Time rule, shared by working hours, meetings and shifts

TEST(WorkingTimeRowsTest, TimeRule) {
    struct Case {
        const char* text;
        int hour, minute;
    };
    // Only hour and minute survive. Seconds are cut, not rounded, so 23:59:59.999 stays 23:59, and
    // "7:5" means five past seven. The range is not checked: "25:70" arrives as hour 25 and minute
    // 70.
    const Case accepted[] = {
        {"07:30:00", 7, 30}, {"07:45", 7, 45}, {"7:5", 7, 5}, {"23:59:59.999", 23, 59}, {"25:70", 25, 70}};
    for (const auto& c : accepted) {
        // The rest of the row is valid, so the outcome depends on start_time alone.
        const Json in = {{"created_at", "2025-01-01T08:00:00"},
                         {"therapist_id", 1},
                         {"weekday", 0},
                         {"start_time", c.text},
                         {"end_time", "18:00:00"},
                         {"office_id", 1}};
        const auto h = TherapistWorkingHour::fromJson(in);
        EXPECT_EQ(h.startTime, (TimeOfDay{c.hour, c.minute})) << c.text;
    }
    // Refused are a missing colon, an empty text, an empty minute and parts that do not begin with
    // a digit. All of them are strings, hence FormatError and not TypeError.
    for (const char* bad : {"0730", "", "7:", "ab:30", "7:x5"}) {
        const Json in = {{"created_at", "2025-01-01T08:00:00"},
                         {"therapist_id", 1},
                         {"weekday", 0},
                         {"start_time", bad},
                         {"end_time", "18:00:00"},
                         {"office_id", 1}};
        EXPECT_THROW(TherapistWorkingHour::fromJson(in), FormatError) << bad;
    }
    // Two text forms exist side by side: the backend form carries seconds, the database
    // converter's form does not. Both pad to two digits.
    EXPECT_EQ(backendTimeText({9, 5}), u"09:05:00"_qs);
    EXPECT_EQ(db::TimeOfDayConverter::encode({9, 5}), u"09:05"_qs);
}

// ---- Working hours

TEST(TherapistWorkingHourTest, ReadsAndWritesItsRow) {
    const auto h =
        TherapistWorkingHour::fromJson(row(R"({"id": 3, "created_at": "2025-06-02T14:05:00", "therapist_id": 4,
        "weekday": 5, "start_time": "07:30:00", "end_time": "12:00:00", "office_id": 9, "week_index": 1.0})"));
    EXPECT_EQ(h.id, 3);
    EXPECT_EQ(h.createdAt, local(2025, 6, 2, 14, 5));
    EXPECT_EQ(h.therapistId, 4);
    EXPECT_EQ(h.weekday, 5);
    EXPECT_EQ(h.startTime, (TimeOfDay{7, 30}));
    EXPECT_EQ(h.officeId, 9);
    // The row holds 1.0. Week numbers may be written as a fraction type, whereas a weekday of 1.0
    // is rejected further down.
    EXPECT_EQ(h.weekIndex, 1);

    const Json j = h.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "created_at", "therapist_id", "weekday", "start_time",
                                                   "end_time", "office_id", "week_index"}));
    EXPECT_EQ(j["created_at"], "2025-06-02T14:05:00.000");  // local wall clock, no zone designator
    EXPECT_EQ(j["start_time"], "07:30:00");
    EXPECT_EQ(j["end_time"], "12:00:00");
    EXPECT_EQ(j["week_index"], 1);

    // A UTC text stays UTC and goes back with "Z".
    const auto utc = TherapistWorkingHour::fromJson(row(R"({"created_at": "2025-03-30T01:30:00Z", "therapist_id": 4,
        "weekday": 6, "start_time": "8:00", "end_time": "9:00", "office_id": 9})"));
    // The slot keeps the zone of its text, unlike a meeting, whose "Z" time is turned into local
    // time on reading.
    EXPECT_TRUE(utc.createdAt.isUtc());
    // This row has no week_index, which places the slot in the first rotation week.
    EXPECT_EQ(utc.weekIndex, 0);
    EXPECT_EQ(utc.toJson()["created_at"], "2025-03-30T01:30:00.000Z");
    EXPECT_TRUE(utc.toJson()["id"].is_null());
}

TEST(TherapistWorkingHourTest, RejectsMissingAndWronglyTypedValues) {
    // Holds just the required keys; id and week_index are left out because they may be missing.
    const Json full = row(R"({"created_at": "2025-01-01T08:00:00", "therapist_id": 1, "weekday": 0,
        "start_time": "08:00:00", "end_time": "12:00:00", "office_id": 1})");
    for (const char* key : {"created_at", "therapist_id", "weekday", "start_time", "end_time", "office_id"}) {
        Json in = full;
        in.erase(key);
        EXPECT_THROW(TherapistWorkingHour::fromJson(in), TypeError) << key;
        // Puts the erased key back with null, which must count as missing too.
        in[key] = nullptr;
        EXPECT_THROW(TherapistWorkingHour::fromJson(in), TypeError) << key;
    }
    // One wrong kind per key. The weekday 1.0 shows that whole numbers in fractional form do not
    // pass as integers there.
    const std::pair<const char*, Json> wrong[] = {{"id", "3"},           {"weekday", 1.0},    {"start_time", 730},
                                                  {"therapist_id", "1"}, {"week_index", "1"}, {"created_at", 5}};
    for (const auto& [key, value] : wrong) {
        Json in = full;
        in[key] = value;
        EXPECT_THROW(TherapistWorkingHour::fromJson(in), TypeError) << key;
    }
    Json badDate = full;
    // The value is text, so it gets past the type check and fails in the date parser.
    badDate["created_at"] = "gestern";
    EXPECT_THROW(TherapistWorkingHour::fromJson(badDate), FormatError);
}

// On 26 October 2025 the time 02:30 occurs twice in Berlin, and a text without zone does not say
// which one is meant. Writing and reading must still lead back to an equal value.
TEST(TherapistWorkingHourTest, NewSlotIsWrittenInLocalTimeOnDaysOfTheClockChange) {
    for (const Timestamp& created :
         {local(2025, 3, 30, 14, 5), local(2025, 10, 26, 2, 30), local(2025, 10, 26, 14, 5)}) {
        const TherapistWorkingHour h{
            .createdAt = created, .therapistId = 1, .startTime = {8, 0}, .endTime = {9, 0}, .officeId = 1};
        const QString text = QString::fromStdString(h.toJson()["created_at"].get<std::string>());
        EXPECT_FALSE(text.endsWith(u'Z')) << text.toStdString();
        // The row must carry the very text the timestamp gives for itself, with no conversion in
        // between.
        EXPECT_EQ(text, created.toIsoString());
        EXPECT_EQ(TherapistWorkingHour::fromJson(h.toJson()).createdAt, created);
    }
}

// ---- Rotation weeks

TEST(RotationWeekTest, TwoWeekRotationAnchoredOnAMonday) {
    // The anchor is itself a Monday, so week 0 runs from 6 to 12 January and week 1 from 13 to 19
    // January.
    const Therapist t{.rotationWeeks = 2, .rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 1, 6))};
    struct Case {
        QDate date;
        int week;
    };
    const Case cases[] = {
        {QDate(2025, 1, 6), 0},
        {QDate(2025, 1, 12), 0},
        {QDate(2025, 1, 13), 1},
        {QDate(2025, 1, 19), 1},
        {QDate(2025, 1, 20), 0},
        {QDate(2025, 1, 26), 0},
        // Before the anchor: never negative.
        {QDate(2025, 1, 5), 1},
        {QDate(2024, 12, 30), 1},
        {QDate(2024, 12, 23), 0},
        {QDate(2023, 1, 1), 0},
        {QDate(2022, 12, 25), 1},
        // Weeks across the clock changes count as whole calendar weeks (the Monday after the spring
        // change is 12 weeks less one hour after the anchor).
        {QDate(2025, 3, 30), 1},
        {QDate(2025, 3, 31), 0},
        {QDate(2025, 10, 26), 1},
        {QDate(2025, 10, 27), 0},
    };
    // For 31 March the Mondays are 84 calendar days apart, which is 12 weeks and gives 0. Counting
    // full blocks of 168 hours would find 11 where an hour is lost in spring, and give 1.
    for (const auto& c : cases)
        EXPECT_EQ(rotationWeekIndex(t, c.date), c.week) << c.date.toString(Qt::ISODate).toStdString();
}

// Covers anchors inside a week, missing settings and a UTC anchor. In the last case 23:30 UTC on
// Sunday 5 January belongs to the week of 30 December, so 6 January is one week on and gives 1.
// Taken as Berlin time the anchor would already be Monday, and the result 0.
TEST(RotationWeekTest, AnchorMidWeekAndDefaults) {
    // An anchor on a Thursday makes its whole week (from Monday) week 0.
    const Therapist thursday{.rotationWeeks = 3, .rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 3, 27))};
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 3, 24)), 0);
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 3, 30)), 0);
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 3, 31)), 1);
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 4, 7)), 2);
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 4, 14)), 0);
    // One week before the anchor's week is -1, which in a rotation of three is week 2.
    EXPECT_EQ(rotationWeekIndex(thursday, QDate(2025, 3, 23)), 2);

    // Without an anchor the weeks count from Monday, 1 January 2024.
    const Therapist unanchored{.rotationWeeks = 2};
    EXPECT_EQ(rotationWeekIndex(unanchored, QDate(2024, 1, 1)), 0);
    EXPECT_EQ(rotationWeekIndex(unanchored, QDate(2024, 1, 8)), 1);
    // This Sunday belongs to the week of 25 December 2023, one before the default anchor, so it
    // gives 1.
    EXPECT_EQ(rotationWeekIndex(unanchored, QDate(2023, 12, 31)), 1);

    // One week, no rotation or a nonsensical length: always week 0.
    for (const auto& weeks :
         {std::optional<qint64>(), std::optional<qint64>(1), std::optional<qint64>(0), std::optional<qint64>(-2)})
        EXPECT_EQ(rotationWeekIndex(weeks, Timestamp::localMidnight(QDate(2025, 1, 6)), QDate(2025, 1, 13)), 0);

    // A UTC anchor counts by its own (UTC) day.
    EXPECT_EQ(rotationWeekIndex(2, Timestamp::utcFromParts(QDate(2025, 1, 5), QTime(23, 30)), QDate(2025, 1, 6)), 1);
}

// Both conditions have to hold for a slot to apply: the weekday of the date and its rotation week.
// Slots 1, 2 and 4 share Monday and differ in the week.
TEST(RotationWeekTest, SlotsOfADate) {
    const Therapist t{.rotationWeeks = 2, .rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 1, 6))};
    const std::vector<TherapistWorkingHour> slots = {
        {.id = 1, .weekday = 0, .startTime = {8, 0}, .weekIndex = 0},
        {.id = 2, .weekday = 0, .startTime = {9, 0}, .weekIndex = 1},
        {.id = 3, .weekday = 1, .startTime = {8, 0}, .weekIndex = 0},
        {.id = 4, .weekday = 0, .startTime = {10, 0}, .weekIndex = 2},  // beyond the rotation: never applies
        {.id = 5, .weekday = 6, .startTime = {10, 0}, .weekIndex = 1},
    };
    // Dereferences the id without a check, which requires every slot in this test to have one.
    auto ids = [](const std::vector<TherapistWorkingHour>& v) {
        std::vector<qint64> out;
        for (const auto& s : v) out.push_back(*s.id);
        return out;
    };
    EXPECT_EQ(ids(workingHoursOn(t, slots, QDate(2025, 1, 6))), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(workingHoursOn(t, slots, QDate(2025, 1, 13))), (std::vector<qint64>{2}));
    // Two weeks after the anchor the rotation starts again, so slot 1 returns.
    EXPECT_EQ(ids(workingHoursOn(t, slots, QDate(2025, 1, 20))), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(workingHoursOn(t, slots, QDate(2025, 1, 19))), (std::vector<qint64>{5}));  // Sunday of week 1

    const Therapist single{};
    // Without a rotation each date is in week 0. The same Monday that picked slot 2 above
    // therefore picks slot 1, and slots of later weeks do not apply.
    EXPECT_EQ(ids(workingHoursOn(single, slots, QDate(2025, 1, 13))), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(workingHoursOn(single, slots, QDate(2025, 1, 14))), (std::vector<qint64>{3}));
}

// ---- Offered-treatment links

TEST(TherapistTreatmentTest, RoundTripsExactlyItsKeys) {
    // The unknown key "extra" is accepted on reading and is gone from the written row.
    const auto l = TherapistTreatment::fromJson(
        row(R"({"id": 8, "therapist_id": 4, "treatment_id": 9, "office_id": 2, "extra": 1})"));
    EXPECT_EQ(l.id, 8);
    EXPECT_EQ(l.therapistId, 4);
    EXPECT_EQ(l.treatmentId, 9);
    EXPECT_EQ(l.officeId, 2);
    EXPECT_EQ(l.toJson(), row(R"({"id": 8, "therapist_id": 4, "treatment_id": 9, "office_id": 2})"));
    EXPECT_EQ(keysOf(l.toJson()), (std::vector<std::string>{"id", "therapist_id", "treatment_id", "office_id"}));
    // A link that has not been saved is written with a null id; the key is not left out.
    EXPECT_TRUE((TherapistTreatment{.therapistId = 1}).toJson()["id"].is_null());

    EXPECT_THROW(TherapistTreatment::fromJson(row(R"({"therapist_id": 4, "office_id": 2})")), TypeError);
    // An id given as text is refused even though "9" would parse as a number.
    EXPECT_THROW(TherapistTreatment::fromJson(row(R"({"therapist_id": 4, "treatment_id": "9", "office_id": 2})")),
                 TypeError);
}

// ---- Absences

TEST(TherapistAbsenceTest, RowWithOnlyIdTakesTheDefaults) {
    // Fixes the current time for this scope, because an absence without created_at takes the time
    // of reading. Without it the comparison below would depend on when the test runs.
    const ScopedFixedClock clock(local(2025, 7, 1, 9, 0));
    // Absences are read leniently: ids fall back to 0 and dates to the epoch, where the rows for
    // slots, meetings and shifts would throw.
    const auto a = TherapistAbsence::fromJson(row(R"({"id": 11})"));
    EXPECT_EQ(a.id, 11);
    EXPECT_EQ(a.therapistId, 0);
    EXPECT_EQ(a.officeId, 0);
    EXPECT_EQ(a.createdAt, local(2025, 7, 1, 9, 0));
    EXPECT_EQ(a.startDate, Timestamp::fromMicros(0, false));
    EXPECT_EQ(a.endDate, Timestamp::fromMicros(0, false));
    EXPECT_EQ(a.reason, QString());
    EXPECT_FALSE(a.status);
    EXPECT_FALSE(a.deleted);
    // An empty reason is not an error; it falls into the general kind.
    EXPECT_EQ(a.reasonKind(), AbsenceReason::other);

    const Json j = a.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "therapist_id", "office_id", "created_at", "start_date",
                                                   "end_date", "reason", "status", "deleted"}));
    EXPECT_EQ(j["reason"], "");
    EXPECT_TRUE(j["status"].is_null());
    // The default start is the epoch, written in UTC like the other dates of an absence.
    EXPECT_EQ(j["start_date"], "1970-01-01T00:00:00.000Z");
}

TEST(TherapistAbsenceTest, WritesUtcAndEnciphersTheReason) {
    // 14:00 in Berlin summer time is 12:00 UTC.
    const Timestamp created = Timestamp::utcFromParts(QDate(2025, 7, 1), QTime(12, 0)).toLocal();
    // The absence spans 30 March 2025, when European clocks go forward. Its start and end then
    // have different UTC offsets, so each needs its own conversion.
    const TherapistAbsence a{.id = 2,
                             .therapistId = 4,
                             .officeId = 1,
                             .createdAt = created,
                             .startDate = local(2025, 3, 30, 0, 0),
                             .endDate = local(2025, 3, 30, 23, 59),
                             .reason = u"Urlaub"_qs,
                             .status = u"requested"_qs};
    const Json j = a.toJson();
    EXPECT_EQ(j["created_at"], "2025-07-01T12:00:00.000Z");
    // The reason is stored enciphered, recognisable by the prefix; the status beside it stays
    // readable.
    EXPECT_TRUE(QString::fromStdString(j["reason"].get<std::string>()).startsWith(u"enc1:"));
    EXPECT_EQ(FieldCrypto::instance().decryptEntityJson(u"therapist_absence", j)["reason"], "Urlaub");
    EXPECT_EQ(j["status"], "requested");
    EXPECT_EQ(j["deleted"], false);

    const auto back = TherapistAbsence::fromJson(j);
    EXPECT_EQ(back.createdAt, created);
    // Reading turns the UTC text back into local time, which is why the wall-clock checks below
    // see 00:00 and 23:59 again.
    EXPECT_FALSE(back.createdAt.isUtc());
    EXPECT_EQ(back.startDate, a.startDate);
    EXPECT_EQ(back.endDate, a.endDate);
    EXPECT_EQ(back.startDate.time(), QTime(0, 0));
    EXPECT_EQ(back.endDate.time(), QTime(23, 59));
    // fromJson deciphers the reason itself, so reasonKind can work on the plain word.
    EXPECT_EQ(back.reason, u"Urlaub"_qs);
    EXPECT_EQ(back.reasonKind(), AbsenceReason::vacation);
    EXPECT_TRUE(back.isRequested());
}

TEST(TherapistAbsenceTest, ReaderRejectsValuesOfTheWrongKind) {
    // Numbers are not taken as timestamps, a fraction is not an id, and false is not the same as
    // an absent status.
    const char* rejected[] = {R"({"id": "1"})",   R"({"therapist_id": 1.5})", R"({"start_date": 1700000000})",
                              R"({"reason": 3})", R"({"status": false})",     R"({"deleted": "no"})"};
    for (const char* r : rejected) EXPECT_THROW(TherapistAbsence::fromJson(row(r)), TypeError) << r;
    // From here on the kinds are right and the content is not: a word that is no date, and a
    // marked text that cannot be deciphered.
    EXPECT_THROW(TherapistAbsence::fromJson(row(R"({"end_date": "morgen"})")), FormatError);
    EXPECT_THROW(TherapistAbsence::fromJson(row(R"({"reason": "enc1:abc"})")), FormatError);
}

TEST(TherapistAbsenceTest, CopyWithAndStatus) {
    const TherapistAbsence a{
        .id = 1, .therapistId = 4, .officeId = 1, .reason = u"Krankheit"_qs, .status = u"requested"_qs};
    // The status may be empty, so nullopt clears it, and the absence no longer counts as
    // requested.
    const auto takenOver = a.copyWith({.status = std::nullopt});
    EXPECT_FALSE(takenOver.status);
    EXPECT_FALSE(takenOver.isRequested());
    EXPECT_EQ(takenOver.reason, u"Krankheit"_qs);

    const auto newReason = a.copyWith({.reason = u"Urlaub"_qs});
    EXPECT_EQ(newReason.status, u"requested"_qs);
    EXPECT_EQ(newReason.reason, u"Urlaub"_qs);
    // The reason cannot be empty in that sense, so the same nullopt means keep. Compare the status
    // above.
    EXPECT_EQ(a.copyWith({.reason = std::nullopt}).reason, u"Krankheit"_qs);

    // Dates can be moved on their own; the identity of the record and its owner stay.
    const auto moved = a.copyWith({.startDate = local(2025, 10, 26), .endDate = local(2025, 10, 27, 23, 59)});
    EXPECT_EQ(moved.startDate, local(2025, 10, 26));
    EXPECT_EQ(moved.id, 1);
    EXPECT_EQ(moved.therapistId, 4);

    // The status must match "requested" exactly. A capital letter or a trailing space is enough to
    // fail, in contrast to the reasons below.
    for (const char* other : {"Requested", "requested ", "approved", ""})
        EXPECT_FALSE((TherapistAbsence{.status = QString::fromUtf8(other)}).isRequested()) << other;
}

TEST(TherapistAbsenceTest, ReasonKinds) {
    // Reasons are trimmed and compared without regard to case. Whatever matches no known word, the
    // empty text included, becomes other.
    const std::pair<const char*, AbsenceReason> cases[] = {{" urlaub ", AbsenceReason::vacation},
                                                           {"KRANKHEIT", AbsenceReason::sickness},
                                                           {"Fortbildung bezahlt", AbsenceReason::trainingPaid},
                                                           {"fortbildung unbezahlt", AbsenceReason::trainingUnpaid},
                                                           {"kein grund angegeben", AbsenceReason::other},
                                                           {"", AbsenceReason::other}};
    for (const auto& [text, kind] : cases)
        EXPECT_EQ((TherapistAbsence{.reason = QString::fromUtf8(text)}).reasonKind(), kind) << text;
}

// ---- Meetings

TEST(TherapistMeetingTest, ReadsAndWritesItsRow) {
    const auto m = TherapistMeeting::fromJson(row(R"({"id": 5, "created_at": "2025-03-30T12:00:00Z", "office_id": 1,
        "title": "Teambesprechung", "weekday": 0, "start_time": "07:45:00", "end_time": "08:30:00"})"));
    EXPECT_EQ(m.id, 5);
    EXPECT_FALSE(m.therapistId);  // practice-wide
    // The text says UTC but the field holds local time; the next check makes sure that the instant
    // is still the same.
    EXPECT_FALSE(m.createdAt.isUtc());
    EXPECT_TRUE(m.createdAt.isSameInstant(Timestamp::utcFromParts(QDate(2025, 3, 30), QTime(12, 0))));
    EXPECT_EQ(m.startTime, (TimeOfDay{7, 45}));
    EXPECT_FALSE(m.deleted);

    const Json j = m.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "created_at", "therapist_id", "office_id", "title", "weekday",
                                                   "start_time", "end_time", "deleted"}));
    // Written from the local value, yet the same as the original text apart from the milliseconds,
    // because the writer goes back to UTC.
    EXPECT_EQ(j["created_at"], "2025-03-30T12:00:00.000Z");
    EXPECT_TRUE(j["therapist_id"].is_null());
    EXPECT_EQ(j["start_time"], "07:45:00");
    EXPECT_EQ(j["weekday"], 0);
    EXPECT_EQ(j["deleted"], false);

    // A date without a time is enough for created_at, and a missing title becomes an empty text.
    const auto noTitle =
        TherapistMeeting::fromJson(row(R"({"created_at": "2025-01-01", "therapist_id": 3, "office_id": 1,
        "weekday": 6, "start_time": "7:5", "end_time": "8:00", "deleted": true})"));
    EXPECT_EQ(noTitle.title, QString());
    EXPECT_EQ(noTitle.therapistId, 3);
    EXPECT_EQ(noTitle.weekday, 6);
    EXPECT_EQ(noTitle.startTime, (TimeOfDay{7, 5}));
    EXPECT_TRUE(noTitle.deleted);
}

TEST(TherapistMeetingTest, RejectsMissingAndWrongValues) {
    // Leaves out the keys that may be missing: id, therapist_id, title and deleted.
    const Json full = row(R"({"created_at": "2025-01-01T08:00:00Z", "office_id": 1, "weekday": 2,
        "start_time": "08:00:00", "end_time": "09:00:00"})");
    // Shows that the row is valid as it stands, so the exceptions below come from the single
    // change made each time.
    EXPECT_NO_THROW(TherapistMeeting::fromJson(full));
    for (const char* key : {"created_at", "office_id", "weekday", "start_time", "end_time"}) {
        Json in = full;
        in.erase(key);
        EXPECT_THROW(TherapistMeeting::fromJson(in), TypeError) << key;
    }
    Json in = full;
    in["start_time"] = "0800";
    EXPECT_THROW(TherapistMeeting::fromJson(in), FormatError);
    in = full;
    // A flag has to be a JSON boolean; 0 is not read as false.
    in["deleted"] = 0;
    EXPECT_THROW(TherapistMeeting::fromJson(in), TypeError);
    in = full;
    // therapist_id may be missing, but when present it must be an integer.
    in["therapist_id"] = "3";
    EXPECT_THROW(TherapistMeeting::fromJson(in), TypeError);
}

// ---- Shifts

TEST(TherapistShiftTest, ReadsAndWritesItsRow) {
    const auto s = TherapistShift::fromJson(row(R"({"id": 4, "created_at": "2025-03-30T14:00:00", "therapist_id": 2,
        "date": "2025-03-30", "start_time": "13:00:00", "end_time": "18:30:00", "office_id": 1})"));
    EXPECT_EQ(s.createdAt, local(2025, 3, 30, 14, 0));
    // A date without zone becomes local midnight, even on a day when the clocks change.
    EXPECT_EQ(s.date, Timestamp::localMidnight(QDate(2025, 3, 30)));
    EXPECT_EQ(s.startTime, (TimeOfDay{13, 0}));
    EXPECT_EQ(s.endTime, (TimeOfDay{18, 30}));

    const Json j = s.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "created_at", "therapist_id", "date", "start_time", "end_time",
                                                   "office_id"}));
    // The time goes back as the wall clock it came in, with milliseconds added and no zone
    // designator.
    EXPECT_EQ(j["created_at"], "2025-03-30T14:00:00.000");
    EXPECT_EQ(j["date"], "2025-03-30");
    EXPECT_EQ(j["start_time"], "13:00:00");

    // A zoned date keeps its own (UTC) day.
    const auto zoned = TherapistShift::fromJson(row(R"({"created_at": "2025-03-02T10:00:00Z", "therapist_id": 2,
        "date": "2025-03-02T00:00:00Z", "start_time": "8:00", "end_time": "12:00", "office_id": 1})"));
    // The date stays in UTC. West of Greenwich that midnight falls on 1 March local time, so a
    // conversion would move the shift to the previous day.
    EXPECT_TRUE(zoned.date.isUtc());
    EXPECT_EQ(zoned.toJson()["date"], "2025-03-02");
    EXPECT_EQ(zoned.toJson()["created_at"], "2025-03-02T10:00:00.000Z");
}

TEST(TherapistShiftTest, EveryKeyButIdIsRequired) {
    // Has every key but id; each pass of the loop takes one away.
    const Json full = row(R"({"created_at": "2025-03-30T14:00:00", "therapist_id": 2, "date": "2025-03-30",
        "start_time": "13:00:00", "end_time": "18:30:00", "office_id": 1})");
    for (const char* key : {"created_at", "therapist_id", "date", "start_time", "end_time", "office_id"}) {
        Json in = full;
        in.erase(key);
        EXPECT_THROW(TherapistShift::fromJson(in), TypeError) << key;
    }
    Json in = full;
    // Day-first dates are not understood; the day has to be given in the order of year, month and
    // day.
    in["date"] = "30.03.2025";
    EXPECT_THROW(TherapistShift::fromJson(in), FormatError);
    in = full;
    // Without a colon the time cannot be split into hour and minute.
    in["end_time"] = "1830";
    EXPECT_THROW(TherapistShift::fromJson(in), FormatError);
}

TEST(TherapistShiftTest, CreatedNowIsWrittenWithoutZoneUnlikeAbsencesAndMeetings) {
    const ScopedFixedClock clock(local(2025, 7, 1, 14, 0));
    // Gives the fixed time, so the three records below share one instant and differ only in how
    // they are written.
    const Timestamp now = Clock::now();
    const TherapistShift shift{.createdAt = now,
                               .therapistId = 1,
                               .date = Timestamp::localMidnight(QDate(2025, 7, 1)),
                               .startTime = {8, 0},
                               .endTime = {12, 0},
                               .officeId = 1};
    const TherapistAbsence absence{.createdAt = now, .startDate = now, .endDate = now, .reason = u"Urlaub"_qs};
    const TherapistMeeting meeting{.createdAt = now, .title = u"Team"_qs};
    // The shift writes the wall clock as it is held.
    EXPECT_EQ(shift.toJson()["created_at"], "2025-07-01T14:00:00.000");
    // In Berlin the same 14:00 becomes 12:00 with "Z". The expectation is computed with utcText,
    // so the check holds in other zones too.
    EXPECT_EQ(absence.toJson()["created_at"], utcText(now).toStdString());
    EXPECT_EQ(meeting.toJson()["created_at"], utcText(now).toStdString());
    // Checks the ending directly, so the difference from the shift does not rest on utcText alone.
    EXPECT_TRUE(QString::fromStdString(meeting.toJson()["created_at"].get<std::string>()).endsWith(u'Z'));
}

}  // namespace
