/*
 * Checks the update service against a test backend whose "app_version" rows are written directly
 * with SQL. One test calls check() by hand for a series of rows, the other lets a realtime watch
 * trigger it. Both count the emissions of changes(), which shows how often a check found a row.
 * The watch test mixes waiting for an expected event with fixed pauses, in which an unwanted event
 * would have time to arrive.
 */
#include "data/services/force_update/force_update_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"
#include "utils/platform_name.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

class ForceUpdateServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Version"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    // Removes the rows after each test, because the first check below relies on an empty table.
    void TearDown() override { StandIn::instance().psql(u"DELETE FROM public.app_version"_qs); }

    // Inserts or updates, so a test can call it repeatedly for one platform; the update is also
    // what the watch reacts to. An empty message is stored as SQL NULL.
    static void setRow(const char* platform, const QString& latest, const QString& minimum,
                       const QString& message = {}) {
        StandIn::instance().psql(
            u"INSERT INTO public.app_version (platform, latest_version, min_version, message) VALUES ('%1', '%2', "
            u"'%3', %4) "
            "ON CONFLICT (platform) DO UPDATE SET latest_version = excluded.latest_version, "
            "min_version = excluded.min_version, message = excluded.message"_qs.arg(
                QString::fromUtf8(platform), latest, minimum,
                message.isEmpty() ? u"NULL"_qs : u"'"_qs + message + u"'"_qs));
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(ForceUpdateServiceTest, TheCheckReadsThisPlatformsRow) {
    struct Case {
        const char* name;
        QString latest, minimum;
        bool required, available;
    };
    // The installed version against which the expected flags of the cases are worked out.
    ForceUpdateServiceImpl service(**admin, u"1.0.52"_qs);
    int notified = 0;
    Subscription sub = service.changes().listen([&](const bool&) { ++notified; });

    await(service.check());
    EXPECT_EQ(notified, 0) << "no row: nobody is told";
    EXPECT_FALSE(service.updateRequired());

    for (const Case& c : {Case{"equal minimum", u"1.0.52"_qs, u"1.0.52"_qs, false, false},
                          Case{"numeric parts", u"1.0.60"_qs, u"1.0.60"_qs, true, true},
                          Case{"four parts", u"1.0.52.1"_qs, u"1.0.52.1"_qs, false, false},
                          Case{"latest 2", u" 2 "_qs, u""_qs, false, true},
                          Case{"blank minimum", u"1.0.52"_qs, u"   "_qs, false, false}}) {
        SCOPED_TRACE(c.name);
        setRow(platformKey(), c.latest, c.minimum, u"Bitte aktualisieren"_qs);
        const int before = notified;
        await(service.check());
        // One emission for each check, also where both flags stay false.
        EXPECT_EQ(notified, before + 1);
        EXPECT_EQ(service.updateRequired(), c.required);
        EXPECT_EQ(service.updateAvailable(), c.available);
        // The stored " 2 " comes back trimmed as "2".
        EXPECT_EQ(service.latestVersion(), c.latest.trimmed());
        EXPECT_EQ(service.message(), u"Bitte aktualisieren"_qs);
    }
}

TEST_F(ForceUpdateServiceTest, TheWatchChecksOnceForEachChangeOfThisPlatformsRow) {
    setRow(platformKey(), u"1.0.0"_qs, u"1.0.0"_qs);
    // The test passes its own socket so that it can inspect the channels the service opens and
    // removes.
    RealtimeClient realtime(**admin);
    ForceUpdateServiceImpl service(**admin, u"1.0.0"_qs, &realtime);
    int notified = 0;
    Subscription sub = service.changes().listen([&](const bool&) { ++notified; });

    service.stopWatching();  // nothing to stop
    service.startWatching();
    service.startWatching();
    // The second start returns early because a channel is already set.
    EXPECT_EQ(realtime.channels().size(), 1u) << "one channel only";
    RealtimeChannel* channel = realtime.channels().begin()->second.get();
    ASSERT_TRUE(spinUntil([&] { return channel->isJoined(); }, 10000));
    // The row written before the join may still be delivered; count from here.
    spinFor(500);
    notified = 0;

    // Picks a platform other than the one running. Its 9.0.0 would raise both flags if the
    // channel's filter let it through.
    setRow(std::string_view(platformKey()) == "windows" ? "macos" : "windows", u"9.0.0"_qs, u"9.0.0"_qs);
    spinFor(500);
    EXPECT_EQ(notified, 0) << "another platform's row does not reach the watch";

    setRow(platformKey(), u"1.0.1"_qs, u"1.0.1"_qs, u"Neue Version"_qs);
    ASSERT_TRUE(spinUntil([&] { return notified >= 1; }, 10000));
    // After the first emission it waits a little longer, so that a duplicate check would show up
    // in the count below.
    spinFor(300);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(service.updateRequired());
    EXPECT_EQ(service.message(), u"Neue Version"_qs);

    // Lowering the minimum again lifts the block.
    setRow(platformKey(), u"1.0.1"_qs, u"1.0.0"_qs);
    ASSERT_TRUE(spinUntil([&] { return notified >= 2; }, 10000));
    // The minimum 1.0.0 equals the installed version, so nothing is required, while the latest
    // 1.0.1 is still higher.
    EXPECT_FALSE(service.updateRequired());
    EXPECT_TRUE(service.updateAvailable());

    service.stopWatching();
    EXPECT_FALSE(service.isWatching());
    EXPECT_TRUE(realtime.channels().empty());
    // This change would have made a running watch emit a third time.
    setRow(platformKey(), u"1.0.2"_qs, u"1.0.2"_qs);
    spinFor(500);
    EXPECT_EQ(notified, 2) << "no check after the watch ended";
}

}  // namespace
}  // namespace halvex
