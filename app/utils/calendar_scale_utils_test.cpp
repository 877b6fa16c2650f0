/*
 * Pins the calendar's scale, line count, scroll offset and block title with worked numbers. The
 * expected values are mostly written as the arithmetic behind them, so a changed constant such as
 * the 60-minute lead shows up in the formula it belongs to.
 */
#include "utils/calendar_scale_utils.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace halvex;

TEST(CalendarScaleUtils, HeightPerMinuteFromHeightAndDefaultLength) {
    struct Case {
        double height, reserved;
        int opening, closing, duration;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Base and zoom combine even when the base is the fallback: a NaN height with 20 minutes gives
    // 1.5 × 3 = 4.5.
    const std::vector<Case> cases = {
        {700, 90, 8, 18, 30, 3.0},                // 1.0167 raised to 1.5, zoom 2
        {1000, 90, 8, 12, 60, (1000 - 90) / 240.0},  // the opening time fills the height
        {1000, 105, 8, 12, 45, (1000 - 105) / 240.0 * 60 / 45},
        {inf, 90, 8, 18, 60, 1.5},
        {std::nan(""), 90, 8, 18, 20, 4.5},
        {700, 90, 9, 9, 60, (700 - 90) / 60.0},  // an empty span counts as one hour
        {700, 90, 8, 18, 0, 1.5},
        {700, 90, 8, 18, 90, 1.5},
    };
    // The comparison allows a few units in the last place, needed because the expected value for
    // 45 minutes multiplies and divides in another order than the code.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(calendarHeightPerMinute(c.height, c.reserved, c.opening, c.closing, c.duration), c.expected)
            << c.height << " " << c.duration;
    EXPECT_DOUBLE_EQ(calendarZoom(45), 60.0 / 45);
    EXPECT_DOUBLE_EQ(calendarZoom(59), 60.0 / 59);
    EXPECT_DOUBLE_EQ(calendarZoom(60), 1);
}

TEST(CalendarScaleUtils, LinesPerHourFromSlotLength) {
    // 7 does not divide 60, 45 and 60 lie above the range, 0 and -5 below it; each falls back to
    // 2.
    const std::vector<std::pair<int, int>> cases = {{15, 4}, {10, 6}, {20, 3}, {5, 12}, {30, 2},
                                                    {45, 2}, {7, 2},  {0, 2},  {60, 2}, {-5, 2}};
    for (const auto& [slot, lines] : cases) EXPECT_EQ(calendarLinesPerHour(slot), lines) << slot;
}

TEST(CalendarScaleUtils, StartOffsetOneHourBeforeNowWhenZoomed) {
    EXPECT_DOUBLE_EQ(calendarInitialScrollOffset(18, QTime(12, 30), 8, 3, 2), (750 - 480 - 60) * 3);
    // 520 - 480 - 60 = -20 minutes, which must not become a negative offset.
    EXPECT_DOUBLE_EQ(calendarInitialScrollOffset(18, QTime(8, 40), 8, 3, 2), 0);
    EXPECT_DOUBLE_EQ(calendarInitialScrollOffset(18, QTime(20, 0), 8, 3, 2), (1080 - 480 - 60) * 3);
    EXPECT_DOUBLE_EQ(calendarInitialScrollOffset(18, QTime(6, 0), 8, 3, 2), 0);
    // Without zoom the grid starts at the opening hour.
    EXPECT_DOUBLE_EQ(calendarInitialScrollOffset(18, QTime(12, 30), 8, 1.5, 1), 0);
}

TEST(CalendarScaleUtils, NineWeekBlockTitle) {
    EXPECT_EQ(calendarWeekBlockTitle(QDate(2025, 3, 3), true), u"3.3. – 9.3."_qs);
    EXPECT_EQ(calendarWeekBlockTitle(QDate(2025, 3, 3), false), u"3.3. – 7.3."_qs);
    // The block runs over the end of the year, and the title shows no year on either side.
    EXPECT_EQ(calendarWeekBlockTitle(QDate(2025, 12, 29), true), u"29.12. – 4.1."_qs);
}
