/*
 * Exercises the timer sources, the stream operators and typeName through their public calls. The
 * throttle tests run on a ManualTimerSource, whose clock moves only in advance(), so emission
 * times compare exactly; the system timer and async mapping tests wait in real time. Listening is
 * what makes an operator subscribe to its inputs, and the end of the local Subscription lets them
 * go, so inputs are fed between the two. Recording locals are declared before the Subscription so
 * that they outlive the callbacks writing to them.
 */
#include "core/stream_ops.h"
#include "core/timer_source.h"
#include "core/type_name.h"
#include "test_support/test_util.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvex;
using namespace std::chrono_literals;

namespace {

// The timer lives in the coroutine frame, so it survives the suspension. It must be started before
// the co_await, as awaiting an inactive QTimer returns at once.
QCoro::Task<void> sleepMs(int ms) {
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

}  // namespace

TEST(ManualTimerSourceTest, FiresDueTimersInOrderAndEndsThemWithTheirSubscription) {
    ManualTimerSource timers;
    QStringList fired;
    auto tick = timers.periodic(20s, [&] { fired << u"tick@"_qs + QString::number(timers.monotonicMs()); });
    // Declared apart from its assignment so that the callback can capture it and cancel it while
    // firing.
    Subscription once;
    once = timers.singleShot(30s, [&] {
        fired << u"once@"_qs + QString::number(timers.monotonicMs());
        once.cancel();  // ending a fired timer from its own callback is harmless
    });
    auto never = timers.singleShot(100s, [&] { fired << u"never"_qs; });
    EXPECT_EQ(timers.activeTimers(), 3);
    // One jump of 45 s, yet each callback reads its own due time from the clock: 20000, 30000,
    // 40000. The clock then rests at 45000.
    timers.advance(45s);
    EXPECT_EQ(fired, (QStringList{u"tick@20000"_qs, u"once@30000"_qs, u"tick@40000"_qs}));
    EXPECT_EQ(timers.monotonicMs(), 45000);
    never.cancel();
    tick.cancel();
    EXPECT_EQ(timers.activeTimers(), 0);
    timers.advance(200s);
    EXPECT_EQ(fired.size(), 3);
}

TEST(SystemTimerSourceTest, RunsSingleShotAndPeriodicTimers) {
    auto& timers = TimerSource::system();
    int shots = 0, ticks = 0;
    auto shot = timers.singleShot(5ms, [&] { ++shots; });
    auto tick = timers.periodic(5ms, [&] { ++ticks; });
    ASSERT_TRUE(test::spinUntil([&] { return shots == 1 && ticks >= 3; }));
    tick.cancel();
    const int seen = ticks;
    // Six periods of 5 ms, long enough for a tick that survived the cancel to show.
    test::spinFor(30);
    EXPECT_EQ(ticks, seen);
    EXPECT_EQ(shots, 1);
    const qint64 before = timers.monotonicMs();
    test::spinFor(20);
    EXPECT_GE(timers.monotonicMs() - before, 20);
}

TEST(CombineLatestAllTest, EmitsLatestOfAllOnceEveryInputHasEmitted) {
    Stream<int> a;
    auto b = Stream<QString>::replaying();
    std::vector<std::tuple<int, QString>> got;
    bool ended = false;
    {
        auto sub = combineLatestAll(a, b).listen(
            nullptr, [&](const std::tuple<int, QString>& v) { got.push_back(v); }, [&] { ended = true; });
        EXPECT_TRUE(a.hasListeners());
        a.add(1);
        // Replaces 1 as the latest value of a, so the first tuple is (2, x) and 1 is never seen.
        a.add(2);
        EXPECT_TRUE(got.empty());  // b has not emitted yet
        b.add(u"x"_qs);
        a.add(3);
        b.add(u"y"_qs);
    }
    EXPECT_FALSE(a.hasListeners());  // the last listener took the inputs with it
    EXPECT_FALSE(b.hasListeners());
    EXPECT_EQ(got, (std::vector<std::tuple<int, QString>>{{2, u"x"_qs}, {3, u"x"_qs}, {3, u"y"_qs}}));
    // Cancelling is not an end: deactivation stops the inputs without closing the result.
    EXPECT_FALSE(ended);
}

TEST(CombineLatestAllTest, EndsWhenAllInputsEndOrOneEndsWithoutAValue) {
    struct Case {
        const char* name;
        bool aEmits;
        bool endA;
        bool endB;
        bool ended;
    };
    // An input that ended after emitting still contributes its last value, so the result stays
    // open until b ends too. One that ends without a value makes a complete tuple impossible, so
    // the result ends at once although b is still open.
    for (const Case& c : {Case{"both end", true, true, true, true}, Case{"one of two ends", true, true, false, false},
                          Case{"one ends without a value", false, true, false, true}}) {
        SCOPED_TRACE(c.name);
        Stream<int> a, b;
        bool ended = false;
        auto sub = combineLatestAll(a, b).listen(
            nullptr, [](const auto&) {}, [&] { ended = true; });
        if (c.aEmits) a.add(1);
        b.add(2);
        if (c.endA) a.close();
        if (c.endB) b.close();
        EXPECT_EQ(ended, c.ended);
    }
    // A replaying input hands its value over while the combination subscribes.
    auto r = Stream<int>::replaying();
    r.add(5);
    std::vector<std::tuple<int>> got;
    auto sub = combineLatestAll(r).listen([&](const std::tuple<int>& v) { got.push_back(v); });
    EXPECT_EQ(got, (std::vector<std::tuple<int>>{{5}}));
}

TEST(ThrottleTrailingTest, EmitsTheLatestValueWhenItsWindowCloses) {
    ManualTimerSource timers;
    // Shared with the window callback so that the length can change between windows.
    auto window = std::make_shared<TimerSource::Duration>(150ms);
    Stream<int> in;
    std::vector<std::pair<int, qint64>> got;
    bool ended = false;
    auto sub =
        throttleTrailing<int>(
            in, [window] { return *window; }, timers)
            .listen(
                nullptr, [&](const int& v) { got.emplace_back(v, timers.monotonicMs()); }, [&] { ended = true; });
    // Three values within one window: one emission, the last value, when the window opened by the first
    // closes.
    in.add(1);
    timers.advance(50ms);
    in.add(2);
    timers.advance(50ms);
    in.add(3);
    EXPECT_TRUE(got.empty());
    timers.advance(50ms);
    // The time is 150, not 250: 2 and 3 replace the pending value but don't restart the timer that
    // 1 started.
    EXPECT_EQ(got, (std::vector<std::pair<int, qint64>>{{3, 150}}));
    // Nothing pending: no window, no emission.
    timers.advance(1s);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(timers.activeTimers(), 0);
    // The window's length is read when it opens.
    *window = 2s;
    in.add(4);
    *window = 150ms;
    // The clock stood at 1150 when 4 opened a window of 2000 ms, so it closes at 3150. The change
    // back to 150 ms counts only from the next window, which 6 opens at 3150 and which closes at
    // 3300.
    timers.advance(1999ms);
    EXPECT_EQ(got.size(), 1u);
    in.add(5);
    timers.advance(1ms);
    EXPECT_EQ(got.back(), (std::pair<int, qint64>{5, 3150}));
    in.add(6);
    timers.advance(150ms);
    EXPECT_EQ(got.back(), (std::pair<int, qint64>{6, 3300}));
    // The end of the input lets a pending value out first.
    in.add(7);
    in.close();
    EXPECT_EQ(got.back().first, 7);
    EXPECT_TRUE(ended);
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST(ThrottleTrailingTest, CancellingEndsTheWindow) {
    ManualTimerSource timers;
    Stream<int> in;
    int got = 0;
    {
        auto sub = throttleTrailing<int>(
                       in, [] { return 150ms; }, timers)
                       .listen([&](const int&) { ++got; });
        in.add(1);
        EXPECT_EQ(timers.activeTimers(), 1);
    }
    EXPECT_EQ(timers.activeTimers(), 0);
    EXPECT_FALSE(in.hasListeners());
    timers.advance(1s);
    // The pending 1 is dropped on cancelling, unlike at the end of the input, where it would be
    // emitted.
    EXPECT_EQ(got, 0);
}

// A shorter length closes an open window within it (from the moment it is told), never later than the
// window would have closed, and leaves the next window to window().
TEST(ThrottleTrailingTest, AShorterLengthClosesTheOpenWindowWithinIt) {
    struct Case {
        const char* what;
        TimerSource::Duration openedFor;  // time in the 150 ms window when the length is told
        TimerSource::Duration length;
        qint64 emittedAt;
    };
    // The new due time is the current time plus the length, and it counts only if earlier than
    // 150. 10 + 16 gives 26 and replaces the timer; 140 + 16 gives 156 and is ignored, as is 0 +
    // 150, which is equal. 60 + 0 gives 60, firing on the next advance.
    const Case cases[] = {
        {"early in the window", 10ms, 16ms, 26},
        {"the rest is shorter than the length", 140ms, 16ms, 150},
        {"a length of nothing", 60ms, 0ms, 60},
        {"a length as long as the window", 0ms, 150ms, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualTimerSource timers;
        Stream<int> in;
        Stream<TimerSource::Duration> lengths;
        std::vector<std::pair<int, qint64>> got;
        auto sub = throttleTrailing<int>(
                       in, [] { return 150ms; }, timers, lengths)
                       .listen([&](const int& v) { got.emplace_back(v, timers.monotonicMs()); });
        in.add(1);
        timers.advance(c.openedFor);
        lengths.add(c.length);
        // A shortened window still takes values until its timer fires, so 2 replaces 1 even with a
        // length of zero.
        in.add(2);
        timers.advance(1s);
        EXPECT_EQ(got, (std::vector<std::pair<int, qint64>>{{2, c.emittedAt}}));
        // No window open: a length changes nothing, and the next window has window()'s length.
        lengths.add(1ms);
        in.add(3);
        timers.advance(149ms);
        EXPECT_EQ(got.size(), 1u);
        timers.advance(1ms);
        EXPECT_EQ(got.back().first, 3);
        EXPECT_EQ(timers.activeTimers(), 0);
    }
}

TEST(AsyncMapSequentialTest, MapsOneAtATimeInOrderAndSkipsFailures) {
    Stream<int> in;
    int running = 0, maxRunning = 0;
    std::vector<QString> got;
    bool ended = false;
    // The coroutine uses its captures and v after suspending. Both stay valid because drain holds
    // the operator's state, with its copy of this lambda, and keeps the value in its own frame.
    auto mapped = asyncMapSequential(in, [&](const int& v) -> QCoro::Task<QString> {
        ++running;
        maxRunning = std::max(maxRunning, running);
        // If calls overlapped, the later values would overtake 1 and maxRunning would exceed 1.
        co_await sleepMs(v == 1 ? 30 : 1);  // the first takes longest
        // Lowered before the throw, so that the failing call doesn't stay counted as running.
        --running;
        if (v == 2) throw std::runtime_error("kaputt");
        co_return QString::number(v * 10);
    });
    auto sub = mapped.listen(
        nullptr, [&](const QString& v) { got.push_back(v); }, [&] { ended = true; });
    for (int v : {1, 2, 3, 4}) in.add(v);
    // Arrives while the call for 1 is suspended, so it only marks the input as ended; drain closes
    // the result once the queue is empty.
    in.close();
    EXPECT_FALSE(ended);  // the queue is still being worked off
    ASSERT_TRUE(test::spinUntil([&] { return ended; }));
    EXPECT_EQ(got, (std::vector<QString>{u"10"_qs, u"30"_qs, u"40"_qs}));
    EXPECT_EQ(maxRunning, 1);
}

TEST(AsyncMapSequentialTest, CancellingDropsTheQueueAndTheRunningResult) {
    Stream<int> in;
    int calls = 0;
    std::vector<int> got;
    auto mapped = asyncMapSequential(in, [&](const int& v) -> QCoro::Task<int> {
        ++calls;
        co_await sleepMs(10);
        co_return v;
    });
    {
        auto sub = mapped.listen([&](const int& v) { got.push_back(v); });
        in.add(1);
        in.add(2);
    }
    // Outlasts the 10 ms sleep, so the call for 1 finishes and its result is discarded. The call
    // for 2 never starts, because cancelling cleared the queue.
    test::spinFor(50);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.empty());
    // A new listener starts afresh.
    auto sub = mapped.listen([&](const int& v) { got.push_back(v); });
    // Listening again built new state with an empty queue and no cancelled mark, so 3 starts its
    // call at once.
    in.add(3);
    ASSERT_TRUE(test::spinUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<int>{3});
}

namespace halvex::sample {
struct Record {};
}  // namespace halvex::sample

namespace {
struct Local {};
}  // namespace

// The enclosing namespace is dropped whether it is named, nested or unnamed.
TEST(TypeNameTest, GivesTheUnqualifiedName) {
    EXPECT_EQ(typeName<halvex::sample::Record>(), u"Record"_qs);
    EXPECT_EQ(typeName<Local>(), u"Local"_qs);
    EXPECT_EQ(typeName<int>(), u"int"_qs);
}
