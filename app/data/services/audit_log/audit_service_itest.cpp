#include "data/services/audit_log/audit_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(AuditServiceTest, PagesOfTheHistoryAreDeciphered) {
    const Practice practice = createPractice(u"Praxis Verlauf"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    // The service below is built without a cipher and so uses this same instance. What is
    // enciphered here can be deciphered there.
    const FieldCrypto& crypto = FieldCrypto::instance();
    const Json created = await(
        (*admin)
            .from(u"patient"_qs)
            .insert(crypto.encryptEntityJson(
                u"patient", {{"office_id", practice.officeId}, {"first_name", "Erika"}, {"last_name", "Musterfrau"}}))
            .select()
            .single()
            .rows());
    const qint64 id = created["id"].get<qint64>();
    // Makes sure the name is stored enciphered; otherwise the plain names expected below would
    // prove nothing about deciphering.
    ASSERT_TRUE(FieldCrypto::isEncrypted(created["last_name"]));
    await((*admin)
              .from(u"patient"_qs)
              .update(crypto.encryptFieldUpdate(u"patient", {{"last_name", "Mustermann"}}))
              .eq(u"id"_qs, id)
              .execute());

    AuditServiceImpl service(*admin);
    const QList<AuditEntry> page = await(service.fetchPage(0, id, u"patient"_qs));
    // One insert and one update give exactly two entries.
    ASSERT_EQ(page.size(), 2);
    // Newest first.
    EXPECT_EQ(page[0].operation, u"update"_qs);
    EXPECT_EQ(page[0].tableName, u"patient"_qs);
    EXPECT_EQ(page[0].recordId, id);
    // The update sent only the last name, yet the label carries the full name with the new last
    // name.
    EXPECT_EQ(page[0].subjectLabel, u"Erika Mustermann"_qs);
    ASSERT_TRUE(page[0].changes);
    EXPECT_EQ((*page[0].changes)["last_name"]["old"], "Musterfrau");
    EXPECT_EQ((*page[0].changes)["last_name"]["new"], "Mustermann");
    EXPECT_EQ(page[1].operation, u"insert"_qs);
    EXPECT_EQ((*page[1].changes)["first_name"]["new"], "Erika");
    EXPECT_FALSE(page[0].createdAt.isUtc());
    // Equal times are allowed, since only the order is promised.
    EXPECT_GE(page[0].createdAt.micros(), page[1].createdAt.micros());

    // The offset pages on; without both filters the page covers the practice's whole log.
    EXPECT_EQ(await(service.fetchPage(1, id, u"patient"_qs)).size(), 1);
    // The table name is left out, so the id does not narrow the page either. Other entries of the
    // practice may appear, hence only bounds on the size.
    const QList<AuditEntry> all = await(service.fetchPage(0, id));
    EXPECT_GE(all.size(), 2);
    EXPECT_LE(all.size(), AuditService::kPageSize);

    // A failed request fails the page.
    DebugLogCapture log;
    // A copy of the working configuration in which only the URL changes, so the failure comes from
    // the connection.
    BackendConfig offline = admin->config();
    offline.url = u"http://127.0.0.1:1"_qs;
    InMemorySecureStorage storage;
    BackendClient unreachable(offline, storage);
    AuditServiceImpl offlineService(unreachable);
    EXPECT_THROW(await(offlineService.fetchPage(0)), BackendException);
    EXPECT_FALSE(log.lines().filter(u"❌ AuditService.fetchPage failed: "_qs).isEmpty());
}

}  // namespace
}  // namespace halvex
