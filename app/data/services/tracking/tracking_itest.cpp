/*
 * Tracks events through a signed-in client and reads the resulting rows back through a separate
 * service client. Because inserts run in the background, the test polls the rows until the
 * expected number has arrived. A stream holds the version reader back, so one event is surely sent
 * before the version is known and the others after it.
 */
#include "data/services/tracking/tracking_service.h"

#include "core/stream.h"

#include "stand_in.h"
#include "test_support/test_util.h"
#include "utils/platform_name.h"

#include <set>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(TrackingTest, EventsAreRowsSentInTheBackground) {
    const Practice practice = createPractice(u"Praxis Nutzung"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    auto versionKnown = Stream<int>::replaying();
    int reads = 0;
    TrackingServiceImpl service(*admin, [&]() -> QCoro::Task<QString> {
        ++reads;
        co_await versionKnown.first();
        co_return u"2.4.1"_qs;
    });
    const auto rows = [&] {
        TestClient backend = serviceClient();
        return await(
            backend->from(u"tracking_event"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    };

    // Before the version is read, events carry none.
    bool initDone = false;
    const auto runInit = [&]() -> QCoro::Task<void> {
        co_await service.init();
        initDone = true;
    };
    // Started but not awaited: it runs up to the reader's wait and stays there until the stream
    // gets its value.
    auto init = runInit();
    service.track(u"app_opened"_qs);
    // Waiting for this row before releasing the version also fixes it as the first by id, which
    // the checks on r[0] rely on.
    ASSERT_TRUE(spinUntil([&] { return rows().size() == 1; }));
    versionKnown.add(1);
    ASSERT_TRUE(spinUntil([&] { return initDone; }));
    await(service.init());  // later calls do nothing
    EXPECT_EQ(reads, 1);

    service.track(u"screen_opened"_qs, Json{{"screen", "PatientListRoute"}});
    service.setPendingAppointmentSource(u"calendar_slot"_qs);
    service.trackAppointmentCreated();
    EXPECT_EQ(service.pendingAppointmentSource(), std::nullopt);
    service.trackAppointmentCreated(4);  // the source was used once
    // The early event plus the three sent since.
    ASSERT_TRUE(spinUntil([&] { return rows().size() == 4; }));
    const Json r = rows();
    EXPECT_EQ(r[0]["event"], "app_opened");
    EXPECT_EQ(r[0]["properties"], Json::object());
    EXPECT_EQ(r[0]["platform"], platformKey());  // the row the version gate reads names the same system
    EXPECT_TRUE(r[0]["app_version"].is_null());
    EXPECT_EQ(r[0]["app_role"], "praxis");
    EXPECT_EQ(r[0]["user_id"], practice.adminUserId.toStdString());
    // Inserts may overlap; compare without their order.
    std::multiset<std::string> rest;
    for (std::size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i]["app_version"], "2.4.1");
        // The expected texts have count before source although the service sets source first: the
        // dump follows the object's key order.
        rest.insert(r[i]["event"].get<std::string>() + " " + r[i]["properties"].dump());
    }
    EXPECT_EQ(rest, (std::multiset<std::string>{R"(screen_opened {"screen":"PatientListRoute"})",
                                                R"(appointment_created {"count":1,"source":"calendar_slot"})",
                                                R"(appointment_created {"count":4})"}));

    // Failures are swallowed: a signed-out client's events go nowhere and nothing throws.
    TestClient anon = anonClient();
    TrackingServiceImpl signedOut(*anon);
    signedOut.track(u"app_opened"_qs);
    // Gives the background insert time to fail while the test is still running.
    spinFor(100);
}

}  // namespace
}  // namespace halvex
