// The reconnect back-off and the catch-up runner on a manual clock.
#include "core/debug_log.h"
#include "core/stream.h"
#include "data/services/universal/realtime_supervision.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace halvex {
namespace {

using namespace std::chrono_literals;
using namespace halvex::test;

constexpr qint64 kSecond = 1000;

TEST(RealtimeReconnectPolicyTest, DelaysDoubleFromTwoSecondsAndStopAtSixty) {
    RealtimeReconnectPolicy p;
    std::vector<qint64> delays;
    // The failures are one second apart with no subscription in between, and the delays still
    // grow: the count depends on the failures and not on the time between them.
    for (int i = 0; i < 7; ++i) delays.push_back(p.onFailure(u"room"_qs, i * kSecond) / kSecond);
    EXPECT_EQ(delays, (std::vector<qint64>{2, 4, 8, 16, 32, 60, 60}));
    // Tables count apart.
    EXPECT_EQ(p.onFailure(u"patient"_qs, 0), 2 * kSecond);
}

TEST(RealtimeReconnectPolicyTest, OnlyASubscriptionOfSixtySecondsStartsTheCountAgain) {
    struct Case {
        qint64 subscribedForMs;
        qint64 nextDelayMs;
    };
    // Each case gets a fresh policy. Subscribed at 2 s, the channel fails at 61 s or at 62 s: 59 s
    // keep the count and give 4 s, exactly 60 s start it again at 2 s.
    for (const Case c : {Case{59 * kSecond, 4 * kSecond}, Case{60 * kSecond, 2 * kSecond}}) {
        RealtimeReconnectPolicy p;
        EXPECT_EQ(p.onFailure(u"room"_qs, 0), 2 * kSecond);
        EXPECT_FALSE(p.onSubscribed(u"room"_qs, 2 * kSecond));
        EXPECT_EQ(p.onFailure(u"room"_qs, 2 * kSecond + c.subscribedForMs), c.nextDelayMs) << c.subscribedForMs;
    }
}

TEST(RealtimeReconnectPolicyTest, ASubscriptionIsAReconnectionOnlyAfterAnEarlierOneSinceTheReset) {
    RealtimeReconnectPolicy p;
    EXPECT_FALSE(p.onSubscribed(u"room"_qs, 0));
    EXPECT_TRUE(p.onSubscribed(u"room"_qs, 1));
    EXPECT_FALSE(p.onSubscribed(u"patient"_qs, 2));
    // These two failures bring the count to two, so without the reset the next delay would be 8 s.
    // The checks after it show that both the subscriptions and the failures are forgotten.
    p.onFailure(u"room"_qs, 3);
    p.onFailure(u"room"_qs, 4);
    p.reset();
    EXPECT_FALSE(p.onSubscribed(u"room"_qs, 5));
    EXPECT_EQ(p.onFailure(u"room"_qs, 6), 2 * kSecond);
}

TEST(RealtimeReconnectPolicyTest, TheTimingIsAdjustable) {
    RealtimeReconnectPolicy p({.baseMs = 10, .maxDelayMs = 100, .stableMs = 1000});
    std::vector<qint64> delays;
    for (int i = 0; i < 7; ++i) delays.push_back(p.onFailure(u"room"_qs, 0));
    // The fifth delay would be 160 ms by doubling and is cut to the maximum of 100 ms.
    EXPECT_EQ(delays, (std::vector<qint64>{10, 20, 40, 80, 100, 100, 100}));
}

// A catch-up runner whose action records its start times and, when told, waits for a release.
struct CatchUpFixture {
    ManualTimerSource clock;
    std::vector<qint64> starts;
    bool hold = false;
    bool fail = false;
    Stream<int> release;
    // Declared last, so it is destroyed before the clock, the list and the stream its action uses.
    // The action reads hold and fail while it runs, so a test can change them between runs.
    RealtimeCatchUp runner{[this]() -> QCoro::Task<void> {
                               starts.push_back(clock.monotonicMs());
                               if (hold) co_await release.first();
                               if (fail) throw std::runtime_error("offline");
                           },
                           clock};

    // Takes a point in time counted from the clock's start at zero, not a span, so the calls
    // within a test must go forward.
    void at(qint64 ms) { clock.advance(std::chrono::milliseconds(ms - clock.monotonicMs())); }
};

TEST(RealtimeCatchUpTest, RunsThreeSecondsAfterTheFirstRequestAndAtMostOncePerMinute) {
    CatchUpFixture f;
    f.runner.request();
    f.at(2999);
    EXPECT_TRUE(f.starts.empty());
    f.at(3000);
    EXPECT_EQ(f.starts, std::vector<qint64>{3000});

    // Last run at 3 s: a request at 10 s runs at 63 s; one at 62 s runs at 65 s.
    f.at(10000);
    f.runner.request();
    f.runner.request();
    f.runner.request();
    f.at(62999);
    EXPECT_EQ(f.starts.size(), 1u);
    f.at(63000);
    EXPECT_EQ(f.starts, (std::vector<qint64>{3000, 63000}));

    f.at(120000);
    f.runner.request();  // last run 63 s: the interval ended, so the minimum delay holds
    f.at(123000);
    EXPECT_EQ(f.starts.back(), 123000);

    // A second fixture for the other side of the rule: requested at 62 s, the minimum delay ends
    // at 65 s, later than the interval's end at 63 s.
    CatchUpFixture g;
    g.runner.request();
    g.at(3000);
    g.at(62000);
    g.runner.request();
    g.at(65000);
    EXPECT_EQ(g.starts, (std::vector<qint64>{3000, 65000}));
}

TEST(RealtimeCatchUpTest, ARequestWhileTheActionRunsGivesOneMoreRunAfterTheInterval) {
    CatchUpFixture f;
    f.hold = true;
    f.runner.request();
    f.at(3000);
    ASSERT_TRUE(f.runner.isRunning());
    f.runner.request();
    f.runner.request();
    f.at(10000);
    f.release.add(1);
    // Lets the event loop resume the action that waits for the release.
    spinFor(20);
    EXPECT_FALSE(f.runner.isRunning());
    EXPECT_TRUE(f.runner.isPending());
    f.hold = false;
    f.at(62999);
    EXPECT_EQ(f.starts.size(), 1u);
    // The clock jumps to 70 s but the run is recorded at 63 s, so a timer fires at its due time.
    // The interval counts from the run's start at 3 s, not from its end at 10 s.
    f.at(70000);
    EXPECT_EQ(f.starts, (std::vector<qint64>{3000, 63000}));
    EXPECT_FALSE(f.runner.isPending());
}

TEST(RealtimeCatchUpTest, CancelDropsThePendingRunAndTheRequestsMadeWhileRunning) {
    CatchUpFixture f;
    f.runner.request();
    f.runner.cancel();
    f.at(10000);
    EXPECT_TRUE(f.starts.empty());

    f.hold = true;
    f.runner.request();
    f.at(13000);
    ASSERT_TRUE(f.runner.isRunning());
    f.runner.request();
    f.runner.cancel();
    f.release.add(1);
    spinFor(20);
    EXPECT_FALSE(f.runner.isRunning());
    // A request that had outlived the cancel would have run at 13 + 60 = 73 s.
    f.at(200000);
    EXPECT_EQ(f.starts, std::vector<qint64>{13000});
}

TEST(RealtimeCatchUpTest, AFailingActionIsLoggedAndTheNextRequestRunsAgain) {
    CatchUpFixture f;
    f.fail = true;
    DebugLogCapture log;
    f.runner.request();
    f.at(3000);
    EXPECT_TRUE(log.contains(u"⚠️ Nachladen nach Realtime-Abriss fehlgeschlagen: offline"_qs));
    EXPECT_FALSE(f.runner.isRunning());
    f.runner.request();
    // The failed run at 3 s counts for the interval like any other, so the next one waits until 63
    // s.
    f.at(63000);
    EXPECT_EQ(f.starts.size(), 2u);
}

}  // namespace
}  // namespace halvex
