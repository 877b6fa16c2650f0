#include "ui/shared/views/drag_hold_haptics.h"

#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

struct RecordingHaptics : Haptics {
    int impacts = 0;
    int clicks = 0;
    void mediumImpact() override { ++impacts; }
    void selectionClick() override { ++clicks; }
};

}  // namespace

// Ten pixels stay under the limit of 18, so the timer lives on and fires; thirty stop it and, with
// the drag begun, give the click. Ten pixels with a drag but no wait give neither.
TEST(DragHoldHaptics, HoldGivesAnImpactADragAClickAMouseNothing) {
    struct Case {
        const char* name;
        bool touch;
        QPointF moveTo;
        bool startDrag;
        int waitMs;
        int impacts;
        int clicks;
    };
    // Hold delay 60 ms here; "held" waits well beyond it, "quick" stays well below.
    const std::vector<Case> cases = {
        {"touch moved 10 and held", true, {10, 0}, false, 400, 1, 0},
        {"touch moved 30 and dragged", true, {30, 0}, true, 0, 0, 1},
        {"touch dragged without moving far", true, {10, 0}, true, 0, 0, 0},
        {"mouse held and dragged", false, {30, 0}, true, 400, 0, 0},
    };
    for (const auto& c : cases) {
        RecordingHaptics haptics;
        DragHoldHapticsTracker tracker(&haptics);
        tracker.setHoldDelayMs(60);
        tracker.pointerDown(c.touch, {100, 100});
        tracker.pointerMove(QPointF(100, 100) + c.moveTo);
        if (c.startDrag) tracker.dragStarted();
        if (c.waitMs) test::spinFor(c.waitMs);
        tracker.pointerUp();
        // Longer than the 60 ms delay, so a timer that pointerUp failed to stop would still fire
        // and be counted.
        test::spinFor(100);
        EXPECT_EQ(haptics.impacts, c.impacts) << c.name;
        EXPECT_EQ(haptics.clicks, c.clicks) << c.name;
    }
}

TEST(DragHoldHaptics, ADragAfterTheHoldGivesNoClickAndOnlyOneOfEach) {
    RecordingHaptics haptics;
    DragHoldHapticsTracker tracker(&haptics);
    tracker.setHoldDelayMs(30);
    tracker.pointerDown(true, {0, 0});
    // Waits for the impact itself instead of a fixed time, so the drag below surely follows the
    // hold.
    EXPECT_TRUE(test::spinUntil([&] { return haptics.impacts == 1; }, 20000));
    tracker.pointerMove({40, 0});
    tracker.dragStarted();
    tracker.dragStarted();
    EXPECT_EQ(haptics.clicks, 0);
    tracker.pointerUp();

    // A new touch starts afresh; a second drag signal sends no second click.
    tracker.pointerDown(true, {0, 0});
    tracker.pointerMove({0, 25});
    tracker.dragStarted();
    tracker.dragStarted();
    tracker.pointerMove({0, 60});
    EXPECT_EQ(haptics.clicks, 1);
    tracker.pointerUp();
    test::spinFor(100);
    // The 25 pixel move stopped the second touch's timer, so the one impact is still that of the
    // first touch.
    EXPECT_EQ(haptics.impacts, 1);
}
