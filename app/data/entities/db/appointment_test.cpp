#include "data/entities/db/appointment.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Json completeRow() {
    return Json{{"id", 11},
                {"office_id", 3},
                {"patient_id", 17},
                {"therapist_id", 4},
                {"start", "2024-03-31T07:00:00Z"},
                {"end", "2024-03-31T07:30:00Z"},
                {"status", "planned"},
                {"type", "physiotherapie"}};
}

Appointment at(Timestamp start, Timestamp end, const char16_t* status = u"planned") {
    return Appointment{.patientId = 1,
                       .therapistId = 2,
                       .officeId = 3,
                       .start = start,
                       .end = end,
                       .status = QString::fromUtf16(status)};
}

TEST(AppointmentTest, RoundTripAndWriter) {
    Appointment a = Appointment::fromJson(completeRow());
    a.note = u"Treppe 🦵"_qs;
    a.report = u"Bericht"_qs;
    a.statusReason = u"krank"_qs;
    a.createdAt = Timestamp::fromMicros(1711868400000123, false);
    const Json row = a.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : row.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "office_id", "patient_id", "therapist_id", "prescription_id",
                                              "room_id", "start", "end", "status", "type", "status_reason", "note",
                                              "report", "report_updated_at", "created_at", "non_billable", "home_visit",
                                              "blocker", "deleted"}));
    EXPECT_EQ(row["start"], "2024-03-31T07:00:00.000Z");
    EXPECT_EQ(row["created_at"], "2024-03-31T07:00:00.000123Z");
    EXPECT_TRUE(row["report_updated_at"].is_null());
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["note"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["report"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(row["status_reason"]));

    const Appointment back = Appointment::fromJson(row);
    EXPECT_EQ(back.note, a.note);
    EXPECT_EQ(back.start.micros(), a.start.micros());
    EXPECT_FALSE(back.start.isUtc());
    EXPECT_EQ(back.createdAt->micros(), a.createdAt->micros());
    EXPECT_FALSE(back.deleted);
    EXPECT_EQ(back.toJson(), row);

    a.createdAt = std::nullopt;
    EXPECT_FALSE(a.toJson().contains("created_at"));
    EXPECT_TRUE(a.toJson().contains("report_updated_at"));
}

TEST(AppointmentTest, IncompleteRowsAreKeptHidden) {
    Json noStart = completeRow();
    noStart.erase("start");
    noStart.erase("end");
    const Appointment a = Appointment::fromJson(noStart);
    EXPECT_TRUE(a.deleted);
    EXPECT_EQ(a.start.micros(), 0);
    EXPECT_EQ(a.end.micros(), 0);
    EXPECT_FALSE(a.start.isUtc());

    Json blocker = completeRow();
    blocker.erase("patient_id");
    blocker["blocker"] = true;
    const Appointment b = Appointment::fromJson(blocker);
    EXPECT_EQ(b.patientId, 0);
    EXPECT_FALSE(b.deleted);
    blocker["blocker"] = false;
    EXPECT_TRUE(Appointment::fromJson(blocker).deleted);
    blocker.erase("blocker");
    EXPECT_TRUE(Appointment::fromJson(blocker).deleted);
    for (const char* key : {"therapist_id", "office_id"}) {
        Json row = completeRow();
        row[key] = nullptr;
        EXPECT_TRUE(Appointment::fromJson(row).deleted) << key;
    }
}

TEST(AppointmentTest, NullsTakeTheDefaults) {
    Json row = completeRow();
    row["deleted"] = nullptr;
    row["status"] = nullptr;
    row["type"] = nullptr;
    const Appointment a = Appointment::fromJson(row);
    EXPECT_FALSE(a.deleted);
    EXPECT_EQ(a.status, u"planned"_qs);
    EXPECT_EQ(a.type, u"physiotherapie"_qs);
}

TEST(AppointmentTest, WrongKindsFail) {
    const std::pair<const char*, Json> typeErrors[] = {
        {"id", "11"}, {"therapist_id", 4.0}, {"blocker", 1}, {"non_billable", "false"}, {"note", 5}, {"start", 17},
    };
    for (const auto& [key, value] : typeErrors) {
        Json row = completeRow();
        row[key] = value;
        EXPECT_THROW(Appointment::fromJson(row), TypeError) << key;
    }
    for (const char* key : {"start", "end", "report_updated_at", "created_at"}) {
        Json row = completeRow();
        row[key] = "morgen früh";
        EXPECT_THROW(Appointment::fromJson(row), FormatError) << key;
    }
}

TEST(AppointmentTest, BlockerWritesNoPatient) {
    Appointment a = Appointment::fromJson(completeRow());
    a.blocker = true;
    a.patientId = 17;
    EXPECT_TRUE(a.toJson()["patient_id"].is_null());
}

TEST(AppointmentTest, CopyWith) {
    Appointment a = Appointment::fromJson(completeRow());
    a.note = u"n"_qs;
    a.prescriptionId = 5;
    const Appointment kept = a.copyWith({.status = u"completed"_qs});
    EXPECT_EQ(kept.status, u"completed"_qs);
    EXPECT_EQ(kept.note, u"n"_qs);
    EXPECT_EQ(kept.prescriptionId, 5);
    const Appointment cleared =
        a.copyWith({.prescriptionId = std::nullopt, .note = std::nullopt, .deleted = std::nullopt});
    EXPECT_EQ(cleared.prescriptionId, std::nullopt);
    EXPECT_EQ(cleared.note, std::nullopt);
    EXPECT_EQ(cleared.deleted, a.deleted);
}

TEST(AppointmentTest, StatusOperations) {
    struct Case {
        const char16_t* status;
        AppointmentStatus parsed;
        bool canceled, fee, outcome;
    };
    const Case cases[] = {
        {u"planned", AppointmentStatus::planned, false, false, false},
        {u"completed", AppointmentStatus::completed, false, false, true},
        {u"canceledByOffice", AppointmentStatus::canceledByOffice, true, false, false},
        {u"canceledByPatient", AppointmentStatus::canceledByPatient, true, false, false},
        {u"canceledLate", AppointmentStatus::canceledLate, true, true, true},
        {u"didNotShowUp", AppointmentStatus::didNotShowUp, false, true, true},
        {u"requested", AppointmentStatus::requested, false, false, false},
        {u"CANCELEDLATE", AppointmentStatus::planned, false, false, false},
        {u" canceledLate ", AppointmentStatus::planned, false, false, false},
    };
    const auto t = Timestamp::fromMillis(0, false);
    for (const auto& c : cases) {
        const Appointment a = at(t, t, c.status);
        EXPECT_EQ(a.appointmentStatus(), c.parsed);
        EXPECT_EQ(a.wasCanceled(), c.canceled);
        EXPECT_EQ(a.incursNoShowFee(), c.fee);
        EXPECT_EQ(a.hasRecordedOutcome(), c.outcome);
    }
    Appointment typed = at(t, t);
    typed.type = u" Sporttherapie"_qs;
    EXPECT_EQ(typed.appointmentType(), AppointmentType::sporttherapie);
}

TEST(AppointmentTest, TimeDependentOperations) {
    const auto start = Timestamp::localFromParts(QDate(2024, 10, 27), QTime(1, 30));  // DST end in Berlin
    const auto end = start.addMicros(3600'000'000LL);
    const Appointment planned = at(start, end);
    ScopedFixedClock clock(start);
    EXPECT_TRUE(planned.isRunningNow());
    EXPECT_FALSE(planned.isPastPlanned());
    EXPECT_EQ(planned.displayStatusLabel(), u"Findet gerade statt"_qs);
    clock.set(end);
    EXPECT_FALSE(planned.isRunningNow());
    EXPECT_FALSE(planned.isPastPlanned());
    EXPECT_EQ(planned.displayStatusLabel(), u"Geplant"_qs);
    clock.set(end.addMicros(1));
    EXPECT_TRUE(planned.isPastPlanned());
    EXPECT_EQ(planned.displayStatusLabel(), u"Status fehlt"_qs);
    const Appointment completed = at(start, end, u"completed");
    EXPECT_FALSE(completed.isPastPlanned());
    EXPECT_FALSE(completed.isRunningNow());
    EXPECT_EQ(completed.displayStatusLabel(), u"Stattgefunden"_qs);
    EXPECT_EQ(at(start, end, u"requested").displayStatusLabel(), u"Anfrage"_qs);

    Appointment created = planned;
    EXPECT_FALSE(created.isRecentlyCreated());
    created.createdAt = start;
    clock.set(start.addMicros((179 * 60 + 59) * 1000000LL));
    EXPECT_TRUE(created.isRecentlyCreated());
    clock.set(start.addMicros(180 * 60 * 1000000LL));
    EXPECT_FALSE(created.isRecentlyCreated());
    clock.set(start.addMicros(-3600'000'000LL));
    EXPECT_TRUE(created.isRecentlyCreated());

    const DateTimeRange range = asDateTimeRange(planned);
    EXPECT_EQ(range.start, start);
    EXPECT_EQ(range.end, end);
}

}  // namespace
