// The own-write echo filter and the table a foreign-key violation names.
#include "data/services/universal/own_write_echo_filter.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/universal/universal_entity_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Json row(qint64 id, const char* updatedAt) { return Json{{"id", id}, {"updated_at", updatedAt}}; }

TEST(OwnWriteEchoFilterTest, AnEchoIsSkippedOnceAndOnlyWithTheSameVersion) {
    OwnWriteEchoFilter f;
    f.remember(u"room"_qs, row(1, "2026-03-01T10:00:00.123456+00:00"));
    EXPECT_FALSE(f.isEcho(u"patient"_qs, row(1, "2026-03-01T10:00:00.123456+00:00")));
    EXPECT_FALSE(f.isEcho(u"room"_qs, row(1, "2026-03-01T10:00:00.123457+00:00")));  // changed elsewhere
    EXPECT_TRUE(f.isEcho(u"room"_qs, row(1, "2026-03-01T11:00:00.123456+01:00")));   // same instant
    EXPECT_FALSE(f.isEcho(u"room"_qs, row(1, "2026-03-01T10:00:00.123456+00:00")));  // consumed
    // Rows without an integer id or a readable time are ignored.
    for (const Json& bad : {Json{{"id", "1"}, {"updated_at", "2026-03-01T10:00:00Z"}}, Json{{"id", 2}},
                            Json{{"id", 3}, {"updated_at", "gestern"}}}) {
        f.remember(u"room"_qs, bad);
        EXPECT_FALSE(f.isEcho(u"room"_qs, bad));
    }
    EXPECT_EQ(f.size(u"room"_qs), 0);
}

TEST(OwnWriteEchoFilterTest, TheLateEchoOfAnEarlierWriteOfTheSameRowIsSkippedToo) {
    OwnWriteEchoFilter f;
    f.remember(u"room"_qs, row(1, "2026-03-01T10:00:00Z"));
    f.remember(u"room"_qs, row(1, "2026-03-01T10:00:01Z"));
    // The first write's echo arrives after the second write: it would restore the first values.
    EXPECT_TRUE(f.isSuperseded(u"room"_qs, row(1, "2026-03-01T10:00:00Z")));
    EXPECT_TRUE(f.isEcho(u"room"_qs, row(1, "2026-03-01T10:00:00Z")));
    EXPECT_FALSE(f.isSuperseded(u"room"_qs, row(1, "2026-03-01T10:00:01Z")));
    EXPECT_FALSE(f.isSuperseded(u"room"_qs, row(1, "2026-03-01T10:00:02Z")));
    EXPECT_TRUE(f.isEcho(u"room"_qs, row(1, "2026-03-01T10:00:01Z")));
    EXPECT_EQ(f.size(u"room"_qs), 0);
}

TEST(OwnWriteEchoFilterTest, TwoHundredPerTableOldestFirst) {
    OwnWriteEchoFilter f;
    for (int i = 1; i <= 201; ++i) f.remember(u"room"_qs, row(i, "2026-03-01T10:00:00Z"));
    EXPECT_EQ(f.size(u"room"_qs), 200);
    EXPECT_FALSE(f.isEcho(u"room"_qs, row(1, "2026-03-01T10:00:00Z")));
    EXPECT_TRUE(f.isEcho(u"room"_qs, row(2, "2026-03-01T10:00:00Z")));
    // A remembered id takes its new time and keeps its place.
    f.remember(u"room"_qs, row(3, "2026-03-01T12:00:00Z"));
    f.remember(u"room"_qs, row(500, "2026-03-01T10:00:00Z"));
    f.remember(u"room"_qs, row(501, "2026-03-01T10:00:00Z"));
    EXPECT_FALSE(f.isEcho(u"room"_qs, row(3, "2026-03-01T12:00:00Z")));  // pushed out as the oldest
    EXPECT_TRUE(f.isEcho(u"room"_qs, row(501, "2026-03-01T10:00:00Z")));
}

TEST(ForeignKeyViolationTableTest, TheDetailsTableElseTheTableTheConstraintsColumnReferences) {
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    UniversalEntityService s(client, []() -> SyncStateService& { throw std::logic_error("unused"); });
    auto fk = [](const char* message, std::optional<QString> details, const char* code = "23503") {
        return std::make_exception_ptr(BackendException(BackendException::Kind::Rest, 409, QString::fromLatin1(code),
                                                        QString::fromUtf8(message), details));
    };
    auto onTable = [&](const char* table, const char* constraint) {
        return fk(("insert or update on table \"" + std::string(table) + "\" violates foreign key constraint \"" +
                   constraint + "\"")
                      .c_str(),
                  std::nullopt);
    };
    struct Case {
        std::exception_ptr error;
        std::optional<QString> table;
    };
    const std::vector<Case> cases = {
        // The details name the table whose row is missing; they win over the constraint.
        {fk("insert or update on table \"appointment\" violates foreign key constraint \"appointment_room_id_fkey\"",
            u"Key (office_id, patient_id)=(1, 5) is not present in table \"patient\"."_qs),
         u"patient"_qs},
        // Without details: the column after the written table's name.
        {onTable("appointment", "appointment_therapist_id_fkey"), u"therapist"_qs},
        {onTable("patient_images", "patient_images_patient_id_fkey"), u"patient"_qs},
        {onTable("appointment_treatment", "appointment_treatment_appointment_id_fkey"), u"appointment"_qs},
        {onTable("prescription", "prescription_accident_insurer_id_fkey"), u"accident_insurer"_qs},
        {onTable("room", "room_office_id_fkey"), u"office"_qs},
        // Columns not named after the table they reference.
        {onTable("heilpraktiker_service_block_item", "heilpraktiker_service_block_item_block_id_fkey"),
         u"heilpraktiker_service_block"_qs},
        {onTable("patient", "patient_insurer_id_fkey"), u"health_insurer"_qs},
        {onTable("waitlist_entries", "waitlist_entries_preferred_therapist_id_fkey"), u"therapist"_qs},
        {onTable("bank_transaction", "bank_transaction_matched_invoice_id_fkey"), u"invoice"_qs},
        // No table in the message: the longest known table the constraint starts with is the written one.
        {fk("violates foreign key constraint \"appointment_heilpraktiker_item_appointment_id_fkey\"", std::nullopt),
         u"appointment"_qs},
        // A written table outside the registry still names the column.
        {onTable("stand_in_log", "stand_in_log_patient_id_fkey"), u"patient"_qs},
        // Nothing known is referenced.
        {onTable("appointment", "appointment_reminder_id_fkey"), std::nullopt},
        {onTable("appointment", "appointment_fkey"), std::nullopt},
        {onTable("appointment", "appointment_patient_fk"), std::nullopt},
        {fk("violates foreign key constraint \"unknown_thing_id_fkey\"", std::nullopt), std::nullopt},
        {fk("duplicate key value violates unique constraint \"room_pkey\"", u"Key (id)=(1) already exists."_qs,
            "23505"),
         std::nullopt},
        {std::make_exception_ptr(std::runtime_error("offline")), std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(s.foreignKeyViolationTable(cases[i].error), cases[i].table) << i;
}

}  // namespace
}  // namespace halvex
