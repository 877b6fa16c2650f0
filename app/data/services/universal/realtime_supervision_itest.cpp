// The channel supervisor against the stand-in's realtime gateway and its fault hooks (dropped sockets,
// refused and unanswered joins), with the back-off on a manual clock.
#include "core/debug_log.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/universal/realtime_supervision.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

// Sends one instruction to the gateway's test endpoint, acting as the service client and not as
// the signed-in device. A failing ASSERT here ends only this helper: the calling test goes on and
// fails at its own next check.
void faultHook(const Json& body) {
    auto service = serviceClient();
    HttpRequest r;
    r.method = "POST";
    r.path = u"/realtime/v1/api/test"_qs;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = QByteArray::fromStdString(body.dump());
    const HttpResponse answer = await(service->send(r));
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
}

// Member order matters. The device signs in with the practice's admin address, and the supervisor
// holds a reference to the clock and reaches the device through its callback. Declared after both,
// it is destroyed before them.
struct SupervisorHarness {
    Practice practice = createPractice(u"Praxis Aufsicht"_qs);
    TestClient device = signedIn(practice.adminEmail);
    ManualTimerSource clock;
    // The supervisor's session check reads this flag, so a test can take the session away while
    // the device itself stays signed in.
    bool session = true;
    std::vector<QString> reconnected;
    RealtimeChannelSupervisor supervisor{[this] { return session; },
                                         [this]() -> RealtimeClient& { return device->realtime(); }, clock};
    RealtimeChannelSupervisor::ChannelBuilder builder = [](RealtimeClient& rt) { return rt.tableChannel(u"room"_qs); };

    SupervisorHarness() {
        // The hook is a process-wide static that captures this harness, which is why the
        // destructor has to clear it.
        RealtimeChannelSupervisor::onReconnected = [this](const QString& t) { reconnected.push_back(t); };
    }
    ~SupervisorHarness() {
        RealtimeChannelSupervisor::onReconnected = nullptr;
        // A test that ends early in refuse or delay mode would otherwise hand that mode on to the
        // next test.
        faultHook({{"action", "joins"}, {"mode", "normal"}});
    }
    RealtimeChannel* room() { return supervisor.channel(u"room"_qs); }
    bool joined() { return spinUntil([&] { return room() && room()->isJoined(); }, 10000); }
    bool retryPending() { return spinUntil([&] { return supervisor.hasPendingRetry(u"room"_qs); }, 10000); }
    // Rebuilds the complete log line, because the chosen delay is visible to these tests only
    // there: a second failure gives "channelError" with 4 seconds.
    static QString retryLine(const char* status, int seconds) {
        return u"📡 Kanal room abgerissen ("_qs + QString::fromLatin1(status) + u") — neuer Versuch in "_qs +
               QString::number(seconds) + u"s."_qs;
    }
};

TEST(RealtimeSupervisionITest, RefusedJoinsAreRetriedWithGrowingDelaysUntilOneSucceeds) {
    SupervisorHarness h;
    DebugLogCapture log;
    faultHook({{"action", "joins"}, {"mode", "refuse"}});
    h.supervisor.ensure(u"room"_qs, h.builder);
    // Plain doubling would give 64 s at the sixth failure, so there the maximum of 60 s takes
    // over, and the seventh shows that it stays.
    const std::vector<int> delays{2, 4, 8, 16, 32, 60, 60};
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const int seconds = delays[i];
        ASSERT_TRUE(h.retryPending()) << seconds;
        EXPECT_TRUE(log.contains(SupervisorHarness::retryLine("channelError", seconds))) << seconds;
        EXPECT_EQ(h.room(), nullptr);
        log.clear();
        // Not forced, a pending retry is left alone.
        h.supervisor.ensure(u"room"_qs, h.builder);
        EXPECT_EQ(h.room(), nullptr);
        // The gateway accepts joins again before the last wait ends, so the attempt that follows
        // the seventh failure is the one that succeeds.
        if (i + 1 == delays.size()) faultHook({{"action", "joins"}, {"mode", "normal"}});
        // Stops one second short of the delay to show that nothing is built early. The last second
        // then builds the channel within advance itself, without spinning the event loop.
        h.clock.advance(std::chrono::seconds(seconds - 1));
        EXPECT_EQ(h.room(), nullptr);
        h.clock.advance(1s);
        ASSERT_NE(h.room(), nullptr) << seconds;
    }
    ASSERT_TRUE(h.joined());
    // The first subscription since start is no reconnection.
    EXPECT_TRUE(h.reconnected.empty());
    // Eight channels were built, one by ensure and seven by retries. A single one left in the
    // client shows that each refused one was removed there too.
    EXPECT_EQ(h.device->realtime().channels().size(), 1u);
}

TEST(RealtimeSupervisionITest, ADroppedSocketRejoinsReportsTheReconnectionAndAStableChannelStartsTheCountAgain) {
    SupervisorHarness h;
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.joined());
    DebugLogCapture log;
    struct Step {
        std::chrono::seconds stableFor;
        int expectedDelay;
    };
    // Dropped at once: 2 s; after 59 s subscribed the count goes on (4 s); after 60 s it starts again.
    for (const Step s : {Step{0s, 2}, Step{59s, 4}, Step{60s, 2}}) {
        // Only the manual clock counts as subscribed time. Measured from the first join, the drops
        // come at 0 s, at 2 + 59 = 61 s and at 65 + 60 = 125 s.
        h.clock.advance(s.stableFor);
        faultHook({{"action", "drop_sockets"}});
        ASSERT_TRUE(h.retryPending());
        EXPECT_TRUE(log.contains(SupervisorHarness::retryLine("channelError", s.expectedDelay)))
            << s.expectedDelay << "\n"
            << log.lines().join(u'\n').toStdString();
        h.clock.advance(std::chrono::seconds(s.expectedDelay));
        ASSERT_TRUE(h.joined());
        // The first and the third step expect the same line with 2 s, so a line left over from the
        // first would satisfy the third.
        log.clear();
    }
    EXPECT_EQ(h.reconnected, (std::vector<QString>{u"room"_qs, u"room"_qs, u"room"_qs}));
}

TEST(RealtimeSupervisionITest, AnUnansweredJoinTimesOutAndIsRetried) {
    SupervisorHarness h;
    DebugLogCapture log;
    // The join time-out does not run on the manual clock, so it is shortened to keep the real wait
    // brief.
    h.device->realtime().setJoinTimeoutMs(300);
    faultHook({{"action", "joins"}, {"mode", "delay"}, {"delay_ms", 60000}});  // held past the time-out
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.retryPending());
    EXPECT_TRUE(log.contains(SupervisorHarness::retryLine("timedOut", 2)));
    // Both settings go back before the clock moves, because the advance builds the next channel at
    // once and its join must find them in place.
    faultHook({{"action", "joins"}, {"mode", "normal"}});
    h.device->realtime().setJoinTimeoutMs(10000);
    h.clock.advance(2s);
    ASSERT_TRUE(h.joined());
}

TEST(RealtimeSupervisionITest, AForcedEnsureOverridesAPendingRetryAndReplacedChannelsAreIgnored) {
    SupervisorHarness h;
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.joined());
    faultHook({{"action", "drop_sockets"}});
    ASSERT_TRUE(h.retryPending());

    DebugLogCapture log;
    h.supervisor.ensure(u"room"_qs, h.builder, true);
    EXPECT_FALSE(h.supervisor.hasPendingRetry(u"room"_qs));
    ASSERT_TRUE(h.joined());
    RealtimeChannel* current = h.room();
    // A forced rebuild of a joined channel: the old one's closing report schedules nothing.
    h.supervisor.ensure(u"room"_qs, h.builder, true);
    EXPECT_TRUE(log.contains(u"📡 Kanal room wird neu aufgebaut."_qs));
    ASSERT_TRUE(h.joined());
    // Gives the event loop time to deliver a late report from the replaced channel. Checked
    // without this wait, a wrongly scheduled retry could go unnoticed.
    spinFor(200);
    EXPECT_FALSE(h.supervisor.hasPendingRetry(u"room"_qs));
    EXPECT_EQ(h.device->realtime().channels().size(), 1u);
    EXPECT_NE(h.room(), nullptr);
    (void)current;
    // Both rebuilds subscribed again after the first subscription.
    EXPECT_EQ(h.reconnected.size(), 2u);
}

TEST(RealtimeSupervisionITest, NoRetryWithoutASessionAndStopAllForgetsEverything) {
    SupervisorHarness h;
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.joined());
    faultHook({{"action", "drop_sockets"}});
    ASSERT_TRUE(h.retryPending());
    DebugLogCapture log;
    h.session = false;
    // The session is asked for when the retry comes due, not when it was scheduled. The pending
    // retry ends there with a log line and without a new channel.
    h.clock.advance(2s);
    EXPECT_TRUE(log.contains(u"📡 Kanal room: kein Neuversuch ohne Anmeldung."_qs));
    EXPECT_EQ(h.room(), nullptr);
    EXPECT_FALSE(h.supervisor.hasPendingRetry(u"room"_qs));

    h.session = true;
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.joined());
    // The abandoned retry did not wipe the table's history, so this subscription counts as a
    // reconnection.
    EXPECT_EQ(h.reconnected.size(), 1u);
    faultHook({{"action", "drop_sockets"}});
    ASSERT_TRUE(h.retryPending());

    await(h.supervisor.stopAll());
    EXPECT_EQ(h.supervisor.channelCount(), 0u);
    EXPECT_FALSE(h.supervisor.hasPendingRetry(u"room"_qs));
    EXPECT_TRUE(h.device->realtime().channels().empty());
    // Twice the longest delay of 60 s, so a retry timer that had survived stopAll would have fired
    // by now.
    h.clock.advance(120s);
    EXPECT_EQ(h.room(), nullptr);
    // After stopAll the next subscription is a first one again.
    h.supervisor.ensure(u"room"_qs, h.builder);
    ASSERT_TRUE(h.joined());
    EXPECT_EQ(h.reconnected.size(), 1u);
}

}  // namespace
}  // namespace halvex
