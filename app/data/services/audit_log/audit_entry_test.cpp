/*
 * Checks how audit rows become entries, with rows written as JSON in the tests, so no backend is
 * involved. One test reads a full row with enciphered texts, one covers absent or malformed
 * values, and one a page with a single bad row. All of them use the cipher from fc(), which both
 * enciphers the input and deciphers it.
 */
#include "data/services/audit_log/audit_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// Built once on first use from a fixed test key and then shared by the tests.
const FieldCrypto& fc() {
    static const FieldCrypto c = FieldCrypto::fromHex(test::testKey('3'));
    return c;
}

TEST(AuditEntryTest, ReadsARowAndDeciphersLabelAndChanges) {
    // The two names are enciphered separately and joined with a plain space below, so the label is
    // not one cipher text and has to be deciphered piece by piece.
    const QString first = fc().encrypt(u"Erika"_qs), last = fc().encrypt(u"Mustermann"_qs);
    const Json row = {
        {"id", 41},
        {"table_name", "patient"},
        {"record_id", 7},
        {"operation", "update"},
        {"subject_label", (first + u' ' + last).toStdString()},
        {"changes",
         {{"last_name", {{"old", fc().encrypt(u"Musterfrau"_qs).toStdString()}, {"new", last.toStdString()}}},
          {"phone", {{"old", "enc1:kaputt.kaputt"}, {"new", nullptr}}},
          {"active", {{"old", false}, {"new", true}}},
          {"note", "kein Objekt"}}},
        {"actor_name", "Anna Empfang"},
        {"actor_role", "receptionist"},
        {"source", "calendar"},
        {"created_at", "2026-03-29T01:30:00.123456+00:00"}};
    // The changes cover four forms: an enciphered pair, a broken cipher text beside a null, a pair
    // of plain booleans, and a value that is no object at all.
    const AuditEntry e = AuditEntry::fromJson(row, fc());
    EXPECT_EQ(e.tableName, u"patient"_qs);
    EXPECT_EQ(e.recordId, 7);
    EXPECT_EQ(e.operation, u"update"_qs);
    EXPECT_EQ(e.subjectLabel, u"Erika Mustermann"_qs);
    ASSERT_TRUE(e.changes);
    EXPECT_EQ((*e.changes)["last_name"], Json({{"old", "Musterfrau"}, {"new", "Mustermann"}}));
    EXPECT_EQ((*e.changes)["phone"],
              Json({{"old", "enc1:kaputt.kaputt"}, {"new", nullptr}}));  // undecipherable: unchanged
    EXPECT_EQ((*e.changes)["active"], Json({{"old", false}, {"new", true}}));
    // A change that is not an object is passed on as it came.
    EXPECT_EQ((*e.changes)["note"], "kein Objekt");
    EXPECT_EQ(e.actorName, u"Anna Empfang"_qs);
    EXPECT_EQ(e.source, u"calendar"_qs);
    // The row gives the time in UTC. The entry shows it in local time, but it stays the same
    // instant down to the microsecond.
    EXPECT_FALSE(e.createdAt.isUtc());
    EXPECT_EQ(e.createdAt.micros(), Timestamp::parseIso(u"2026-03-29T01:30:00.123456Z").value().micros());
}

TEST(AuditEntryTest, MissingValuesTakeTheirDefaultsAndBadRowsFail) {
    // With the clock fixed, the fallback time can be compared exactly. Both the unreadable
    // "gestern" and an absent created_at take it.
    const ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 5, 4), QTime(8, 15)));
    const AuditEntry e = AuditEntry::fromJson(Json{{"id", 3}, {"created_at", "gestern"}}, fc());
    EXPECT_EQ(e.tableName, QString());
    EXPECT_EQ(e.recordId, std::nullopt);
    EXPECT_EQ(e.operation, u"update"_qs);
    EXPECT_EQ(e.subjectLabel, std::nullopt);
    EXPECT_EQ(e.changes, std::nullopt);
    EXPECT_EQ(e.createdAt.micros(), Clock::now().micros());
    EXPECT_EQ(AuditEntry::fromJson(Json{{"id", 4}}, fc()).createdAt.micros(), Clock::now().micros());

    // In turn: no id, an id given as text, and an actor_role given as a number.
    for (const Json& bad : {Json{{"table_name", "patient"}}, Json{{"id", "4"}}, Json{{"id", 5}, {"actor_role", 3}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(AuditEntry::fromJson(bad, fc()), TypeError);
    }
}

TEST(AuditEntryTest, OneBadRowIsSkippedAndThePageKept) {
    DebugLogCapture log;
    // Row 2 fails because its actor_role is an array. Rows 1 and 3 lack most fields but have a
    // numeric id, which is enough.
    const Json rows = Json::array({{{"id", 1}, {"table_name", "patient"}},
                                   {{"id", 2}, {"actor_role", Json::array()}},
                                   {{"id", 3}, {"table_name", "invoice"}}});
    const QList<AuditEntry> entries = AuditServiceImpl::entriesFromRows(rows, fc());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].tableName, u"patient"_qs);
    EXPECT_EQ(entries[1].tableName, u"invoice"_qs);
    EXPECT_EQ(log.lines().filter(u"⚠️ Audit row 2 skipped: "_qs).size(), 1);
}

}  // namespace
