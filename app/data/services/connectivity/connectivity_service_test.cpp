/*
 * Drives the service with a scripted platform and a hand-moved clock, so that each check has a
 * known answer and no test waits 15 seconds. The fixture collects emitted values from before
 * init(), and the tests compare that list, the log and the number of checks. Two further tests
 * cover the real system platform and the fake service.
 */
#include "data/services/connectivity/connectivity_service.h"

#include "core/debug_log.h"
#include "data/services/connectivity/fake_connectivity_service.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace halvex;
using namespace std::chrono_literals;

namespace {

// A platform whose answers the test scripts: each check takes the next answer (a list, or a failure).
struct ScriptedPlatform : ConnectivityPlatform {
    // With fails set the check throws and the kinds are ignored.
    struct Answer {
        std::vector<ConnectionKind> kinds;
        bool fails = false;
    };
    std::deque<Answer> answers;
    // The answer once the script has run out.
    std::vector<ConnectionKind> fallback{ConnectionKind::wifi};
    int checks = 0;
    Stream<std::vector<ConnectionKind>> changes;

    QCoro::Task<std::vector<ConnectionKind>> checkConnectivity() override {
        ++checks;
        // The answer is copied before pop_front() destroys the queue's own element.
        Answer a = answers.empty() ? Answer{fallback} : answers.front();
        if (!answers.empty()) answers.pop_front();
        // Inside a coroutine the exception is kept in the task and appears where the service
        // awaits it. The check has been counted by then.
        if (a.fails) throw std::runtime_error("kein Zugriff");
        co_return a.kinds;
    }
    Stream<std::vector<ConnectionKind>> onConnectivityChanged() override { return changes; }
};

// The order of the members matters: they are destroyed from the last to the first, so the
// subscription ends before the list it writes to, and the service before its timers.
struct Fixture {
    ManualTimerSource timers;
    ScriptedPlatform* platform;
    std::unique_ptr<ConnectivityServiceImpl> service;
    std::vector<bool> seen;
    Subscription sub;

    explicit Fixture(std::deque<ScriptedPlatform::Answer> answers) {
        auto p = std::make_unique<ScriptedPlatform>();
        p->answers = std::move(answers);
        // The service takes ownership, so this pointer is valid only as long as the service lives.
        platform = p.get();
        service = std::make_unique<ConnectivityServiceImpl>(std::move(p), timers);
        // Subscribed before init(), because the stream would not repeat the first value to a later
        // listener.
        sub = service->observeConnectivity().listen([this](const bool& v) { seen.push_back(v); });
    }
    // Runs the event loop briefly so that pending coroutines can finish.
    void settle() { test::spinFor(10); }
};

using K = ConnectionKind;

TEST(ConnectivityServiceTest, FirstCheckAlwaysEmitsAndAFailedOneCountsAsOffline) {
    struct Case {
        const char* name;
        ScriptedPlatform::Answer first;
        bool expected;
        QString line;
    };
    for (const Case& c : {Case{"online", {{K::ethernet}}, true, u"Initial connectivity: true"_qs},
                          Case{"offline", {{K::none}}, false, u"Initial connectivity: false"_qs},
                          Case{"failed", {{}, true}, false, u"Überprüfen der Verbindung fehlgeschlagen."_qs}}) {
        SCOPED_TRACE(c.name);
        DebugLogCapture log;
        Fixture f({c.first});
        f.service->init();
        f.settle();
        EXPECT_EQ(f.seen, std::vector<bool>{c.expected});
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_THROW(f.service->init(), std::logic_error);
    }
}

TEST(ConnectivityServiceTest, PollEvery15SecondsEmitsOnlyChangesAndEventsAlwaysEmit) {
    DebugLogCapture log;
    // In order: the first check says online, the first poll finds no change, the second goes
    // offline, the third fails, the fourth is still offline and the fifth is online by mobile.
    Fixture f({{{K::wifi}}, {{K::wifi}}, {{K::none}}, {{}, true}, {{K::none}}, {{K::mobile}}});
    f.service->init();
    f.settle();
    EXPECT_EQ(f.seen, std::vector<bool>{true});
    // One millisecond short of the interval, so only the first check has run.
    f.timers.advance(14999ms);
    f.settle();
    EXPECT_EQ(f.platform->checks, 1);
    f.timers.advance(1ms);  // unchanged: nothing
    f.settle();
    EXPECT_EQ(f.platform->checks, 2);
    EXPECT_EQ(f.seen, std::vector<bool>{true});
    f.timers.advance(15s);  // went offline
    f.settle();
    EXPECT_EQ(f.seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.contains(u"Connectivity poll changed state: false"_qs));
    f.timers.advance(15s);  // failed: nothing
    f.settle();
    EXPECT_TRUE(log.contains(u"Connectivity poll failed: kein Zugriff"_qs));
    f.timers.advance(15s);  // still offline: nothing
    f.settle();
    EXPECT_EQ(f.seen, (std::vector<bool>{true, false}));

    // A platform event emits even when the state is unchanged, and moves the poll's reference.
    f.platform->changes.add({K::none});
    f.platform->changes.add({K::wifi, K::vpn});
    // Read without settling: events reach the listener directly. The second false repeats the
    // state the poll had already reported.
    EXPECT_EQ(f.seen, (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(log.contains(u"Connectivity changed: [none] (connected: false)"_qs));
    EXPECT_TRUE(log.contains(u"Connectivity changed: [wifi, vpn] (connected: true)"_qs));
    f.timers.advance(15s);  // mobile: online as after the event, nothing
    f.settle();
    EXPECT_EQ(f.seen.size(), 4u);
    // One first check and five polls; the two platform events ran no check.
    EXPECT_EQ(f.platform->checks, 6);
}

TEST(ConnectivityServiceTest, ResumeRunsAPollAndTheStreamDoesNotReplay) {
    Fixture f({{{K::wifi}}, {{K::none}}, {{K::ethernet}}});
    f.service->init();
    f.settle();
    // Leaving the foreground must not use up an answer; only resuming does.
    notifyAppLifecycle(AppLifecycleState::inactive);
    f.settle();
    EXPECT_EQ(f.platform->checks, 1);
    notifyAppLifecycle(AppLifecycleState::resumed);
    f.settle();
    EXPECT_EQ(f.platform->checks, 2);
    // Called directly instead of through the application's notification, with the same effect: the
    // third answer brings the service back online.
    f.service->didChangeAppLifecycleState(AppLifecycleState::resumed);
    f.settle();
    EXPECT_EQ(f.seen, (std::vector<bool>{true, false, true}));

    std::vector<bool> late;
    auto sub = f.service->observeConnectivity().listen([&](const bool& v) { late.push_back(v); });
    f.settle();
    EXPECT_TRUE(late.empty());
    f.platform->changes.add({K::none});
    EXPECT_EQ(late, std::vector<bool>{false});
}

TEST(ConnectivityServiceTest, TheSystemPlatformAnswersFromTheDevice) {
    auto platform = createSystemConnectivityPlatform();
    const auto kinds = test::await(platform->checkConnectivity());
    // The result depends on the machine, so only its form is checked. Having no connection is
    // reported as a list with none in it, not as an empty list.
    ASSERT_FALSE(kinds.empty());
    // Either no connection or only real kinds, never both.
    const bool none = std::find(kinds.begin(), kinds.end(), K::none) != kinds.end();
    EXPECT_TRUE(!none || kinds.size() == 1);
}

TEST(ConnectivityServiceTest, TheFakeEmitsWhatItIsTold) {
    FakeConnectivityService fake;
    std::vector<bool> seen;
    auto sub = fake.observeConnectivity().listen([&](const bool& v) { seen.push_back(v); });
    fake.init();
    EXPECT_THROW(fake.init(), std::logic_error);
    fake.setOnline(false);
    fake.setOnline(true);
    // The fake records the state but emits nothing, so the list below holds just the two values
    // set by hand.
    fake.didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(fake.lifecycleStates, std::vector<AppLifecycleState>{AppLifecycleState::resumed});
}

}  // namespace
