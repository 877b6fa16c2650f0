// Lock and unlock as the sync orchestrator's policy sees them, on a manual clock.
#include "data/services/app_lock/lock_resume_policy.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

TEST(LockResumePolicyTest, AnUnlockChecksAfterAShortLockAndRebuildsAfterFiveMinutes) {
    struct Case {
        std::chrono::seconds locked;
        LockResumeAction action;
    };
    for (const Case c : {Case{299s, LockResumeAction::check}, Case{300s, LockResumeAction::forceRestart}}) {
        ManualTimerSource clock;
        LockResumePolicy p(clock);
        EXPECT_EQ(p.onLockState(false), LockResumeAction::none);  // unlocked without a lock before
        EXPECT_EQ(p.onLockState(true), LockResumeAction::none);
        clock.advance(100s);
        EXPECT_EQ(p.onLockState(true), LockResumeAction::none);  // a repeated locked state does not restart the lock
        clock.advance(c.locked - 100s);
        EXPECT_EQ(p.onLockState(false), c.action) << c.locked.count();
        EXPECT_EQ(p.lastLockDurationMs(), c.locked.count() * 1000);
        EXPECT_EQ(p.onLockState(false), LockResumeAction::none);
    }
}

}  // namespace
}  // namespace halvex
