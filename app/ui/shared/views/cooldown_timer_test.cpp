#include "ui/shared/views/cooldown_timer.h"

#include "core/clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvex;

TEST(CooldownTimer, CountsDownToZeroAndStops) {
    const QDateTime start(QDate(2025, 3, 5), QTime(10, 0));
    ScopedFixedClock clock(Timestamp::fromQDateTime(start));
    CooldownTimer timer;
    EXPECT_EQ(timer.remainingMs(), 0);
    EXPECT_FALSE(timer.running());

    // An end time in the past: zero and no timer.
    timer.setEndTime(start.addSecs(-30));
    EXPECT_EQ(timer.remainingMs(), 0);
    EXPECT_FALSE(timer.running());

    // Five seconds ahead: the count restarts and ends at zero.
    QSignalSpy changes(&timer, &CooldownTimer::remainingChanged);
    timer.setEndTime(start.addSecs(5));
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(timer.remainingSeconds(), 5);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        clock.advanceMicros(1'000'000);
        timer.tick();
        shown.push_back(timer.remainingSeconds());
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 1, 0, 0}));
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(changes.count(), 6);  // the start and each second down to zero

    // A later end time while idle starts again; no end time stops at once.
    timer.setEndTime(start.addSecs(60));
    EXPECT_TRUE(timer.running());
    EXPECT_EQ(timer.remainingSeconds(), 54);  // six seconds have passed
    timer.setEndTime(QDateTime());
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.remainingMs(), 0);
}
