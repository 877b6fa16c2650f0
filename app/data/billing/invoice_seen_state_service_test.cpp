#include "data/billing/invoice_seen_state_service.h"

#include "core/clock.h"
#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"
#include "test_support/db_fixture.h"

#include <QSemaphore>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct SeenStateTest : ::testing::Test {
    DatabaseFixture local;
    std::unique_ptr<InvoiceSeenStateService> service = std::make_unique<InvoiceSeenStateService>(*local.db);
    std::vector<InvoiceSeenStateSnapshot> seen;
    Subscription sub;

    void listen() {
        sub = service->observeSnapshot().listen(nullptr, [this](const InvoiceSeenStateSnapshot& s) { seen.push_back(s); });
    }
    std::map<QString, std::pair<QString, qint64>> rows() {
        std::map<QString, std::pair<QString, qint64>> out;
        for (const auto& r : local.sql(u"SELECT bucket_key, seen_ids_json, updated_at FROM invoice_seen_state"_qs))
            out[r.text(u"bucket_key")] = {r.text(u"seen_ids_json"), r.integer(u"updated_at")};
        return out;
    }
};

TEST_F(SeenStateTest, MarksAreStoredNormalisedAndAnnounced) {
    ScopedFixedClock clock(Timestamp::fromMicros(1'760'000'000'123'999, true));
    listen();
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], InvoiceSeenStateSnapshot{});

    await(service->markPaidInvoicesSeen({8, 3, 8}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].paidInvoices, (QSet<qint64>{3, 8}));
    EXPECT_EQ(rows()[u"completed_paid_invoices"_qs], std::make_pair(u"[3,8]"_qs, qint64(1'760'000'000'123)));

    // The same set again writes and announces nothing.
    local.sql(u"UPDATE invoice_seen_state SET updated_at = 1"_qs);
    await(service->markPaidInvoicesSeen({3, 8}));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(rows()[u"completed_paid_invoices"_qs].second, 1);

    await(service->markOpenInvoicesSeen({15, 3}));
    await(service->markAbrechenbarSeen({1, 2}, {}));
    ASSERT_EQ(seen.size(), 4u);
    const InvoiceSeenStateSnapshot expected{.abrechenbarCompleted = {1, 2}, .openInvoices = {3, 15}, .paidInvoices = {3, 8}};
    EXPECT_EQ(seen.back(), expected);
    const auto stored = rows();
    EXPECT_EQ(stored.at(u"waiting_for_payment_open_invoices"_qs).first, u"[3,15]"_qs);
    EXPECT_EQ(stored.at(u"abrechenbar_completed"_qs).first, u"[1,2]"_qs);
    EXPECT_EQ(stored.at(u"abrechenbar_stale"_qs).first, u"[]"_qs);
    // Both abrechenbar sets unchanged: nothing written.
    await(service->markAbrechenbarSeen({2, 1}, {}));
    EXPECT_EQ(seen.size(), 4u);

    // An empty set replaces the earlier one.
    await(service->markPaidInvoicesSeen({}));
    EXPECT_EQ(rows()[u"completed_paid_invoices"_qs].first, u"[]"_qs);
    EXPECT_TRUE(seen.back().paidInvoices.isEmpty());

    // A late listener gets the current snapshot first.
    std::vector<InvoiceSeenStateSnapshot> late;
    Subscription lateSub =
        service->observeSnapshot().listen(nullptr, [&](const InvoiceSeenStateSnapshot& s) { late.push_back(s); });
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], seen.back());
    await(service->markOpenInvoicesSeen({4}));
    EXPECT_EQ(late.size(), 2u);
}

// observeSnapshot starts the read of the stored state without awaiting it, and a mark may be left running:
// the service can be destroyed meanwhile (at sign-out). What still runs ends without touching it, and
// nothing more is announced on the stream its listeners hold.
TEST_F(SeenStateTest, CallsOutlivingTheServiceLeaveItAlone) {
    // The database worker runs one job after another: a held job makes the service's next one wait.
    QSemaphore release;
    auto holdWorker = [&] { return local.db->core()->run([&](db::SqliteConnection&) { release.acquire(); }); };

    auto held = holdWorker();
    listen();
    service.reset();
    release.release();
    spinFor(100);
    EXPECT_TRUE(seen.empty()) << "announced by a service that is gone";

    service = std::make_unique<InvoiceSeenStateService>(*local.db);
    listen();
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    held = holdWorker();
    auto marking = service->markOpenInvoicesSeen({4});
    service.reset();
    release.release();
    spinFor(100);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SeenStateTest, MarksSurviveARestartOfTheEncryptedFile) {
    await(service->markOpenInvoicesSeen({5, 6}));
    await(service->markAbrechenbarSeen({7}, {9}));
    service.reset();
    const QString path = local.path;
    local.db.reset();
    local.db = openTestDatabase(path);
    // The file is not readable without the key.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));

    service = std::make_unique<InvoiceSeenStateService>(*local.db);
    listen();
    ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], (InvoiceSeenStateSnapshot{.abrechenbarCompleted = {7}, .abrechenbarStale = {9}, .openInvoices = {5, 6}}));
}

TEST_F(SeenStateTest, DamagedRowsReadAsEmptyBuckets) {
    local.sql(QString::fromLatin1(InvoiceSeenStateService::kCreateTable));
    local.sql(u"INSERT INTO invoice_seen_state VALUES ('completed_paid_invoices', '[1, \"2\", \"x\", 3.0, null, 4.9]', 0), "
              "('waiting_for_payment_open_invoices', '{\"a\":1}', 0), ('abrechenbar_completed', '[1,', 0), "
              "('abrechenbar_stale', '', 0), ('other', '[5]', 0)"_qs);
    listen();
    ASSERT_TRUE(spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], (InvoiceSeenStateSnapshot{.paidInvoices = {1, 2, 3, 4}}));
    EXPECT_EQ(InvoiceSeenStateService::decodeIds(u"[1, \"2\", \"x\", 3.0]"_qs), (QSet<qint64>{1, 2, 3}));
    EXPECT_TRUE(InvoiceSeenStateService::decodeIds(u"7"_qs).isEmpty());
}

TEST_F(SeenStateTest, ClearAllEmptiesTheTableAndAnnouncesTheEmptySnapshot) {
    listen();
    await(service->clearAll());  // on an empty table, still announced
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], InvoiceSeenStateSnapshot{});
    await(service->markPaidInvoicesSeen({1}));
    await(service->clearAll());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(seen.back(), InvoiceSeenStateSnapshot{});
    // Clearing the whole cache at sign-out leaves the table in place, empty.
    await(service->markPaidInvoicesSeen({2}));
    await(local.db->clearAllTables());
    EXPECT_TRUE(rows().empty());
}

TEST_F(SeenStateTest, SchemaRepairLeavesTheTableAlone) {
    await(service->markPaidInvoicesSeen({2, 1}));
    await(local.db->repairSchema());
    EXPECT_EQ(rows()[u"completed_paid_invoices"_qs].first, u"[1,2]"_qs);
}

}  // namespace
}  // namespace halvex
