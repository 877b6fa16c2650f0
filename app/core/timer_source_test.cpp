#include "core/timer_source.h"

#include "test_support/test_util.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::spinUntil;

// Runs the event loop until the condition holds, without a wake-up timer of its own: one would take the id
// that the timer which fired gave back. A pending timer wakes the loop.
void runUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Qt gives the id of a timer that ended to the next one started. Ending the subscription of a single shot
// that has fired, by replacing it with the next one's (a debounce) or later, leaves that next timer running.
TEST(SystemTimerSourceTest, EndingTheSubscriptionOfAFiredSingleShotLeavesTheTimerStartedAfterIt) {
    TimerSource& timers = TimerSource::system();
    struct Case {
        const char* name;
        bool replaced;  // the new timer's subscription takes the old one's place, else both are kept
    };
    for (const Case c : {Case{"replaced", true}, Case{"ended afterwards", false}}) {
        SCOPED_TRACE(c.name);
        int first = 0, second = 0;
        Subscription held = timers.singleShot(std::chrono::milliseconds(0), [&] { ++first; });
        runUntil([&] { return first == 1; });
        Subscription next;
        if (c.replaced) {
            held = timers.singleShot(std::chrono::milliseconds(0), [&] { ++second; });
        } else {
            next = timers.singleShot(std::chrono::milliseconds(0), [&] { ++second; });
            held.cancel();
        }
        EXPECT_TRUE(spinUntil([&] { return second == 1; }, 20000));
        EXPECT_EQ(first, 1);
    }
}

// A timer ended before it fired stays ended.
TEST(SystemTimerSourceTest, AnEndedTimerDoesNotFire) {
    int fired = 0, later = 0;
    Subscription ended = TimerSource::system().singleShot(std::chrono::milliseconds(20), [&] { ++fired; });
    ended.cancel();
    const Subscription after = TimerSource::system().singleShot(std::chrono::milliseconds(60), [&] { ++later; });
    ASSERT_TRUE(spinUntil([&] { return later == 1; }));
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace halvex
