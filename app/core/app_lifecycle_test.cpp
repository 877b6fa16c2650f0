/*
 * Checks the state mapping and the sleep detection with time moved by hand. The boot variable
 * plays the suspend-aware clock and the manual timer source the monotonic one, so moving boot
 * further than the timers makes a sleep.
 */
#include "core/app_lifecycle.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace std::chrono_literals;

TEST(AppLifecycleTest, MapsTheApplicationStates) {
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationActive), AppLifecycleState::resumed);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationInactive), AppLifecycleState::inactive);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationHidden), AppLifecycleState::hidden);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationSuspended), AppLifecycleState::paused);
    // Inactive with every window minimised.
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationInactive, false), AppLifecycleState::hidden);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationActive, false), AppLifecycleState::resumed);
    // Reads the real clock, so it holds only where systemSuspendAwareMs finds one.
    EXPECT_GE(systemSuspendAwareMs(), 0);
}

TEST(AppLifecycleTest, ASystemSleepReadsAsPausedAndResumed) {
    ManualTimerSource timers;
    qint64 boot = 1000000;
    std::vector<AppLifecycleState> seen;
    auto sub = appLifecycleChanges().listen([&](const AppLifecycleState& s) { seen.push_back(s); });
    {
        auto watch = watchApplicationState(timers, [&] { return boot; });
        // Both clocks move alike: awake.
        boot += 5000;
        // The check runs inside advance and reads boot there, so boot has to be moved first.
        timers.advance(5s);
        // 9000 ms against 5000 ms leaves a gap of 4000 ms, below the 5000 ms limit.
        boot += 9000;  // a little drift is no sleep
        timers.advance(5s);
        EXPECT_TRUE(seen.empty());
        // The suspend-aware clock ran 10 minutes ahead.
        boot += 600000 + 5000;
        timers.advance(5s);
        EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::paused, AppLifecycleState::resumed}));
        EXPECT_EQ(timers.activeTimers(), 1);
    }
    EXPECT_EQ(timers.activeTimers(), 0);
}
