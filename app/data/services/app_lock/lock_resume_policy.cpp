/*
 * Times a lock on the monotonic clock, so changes to the wall clock cannot distort the duration
 * compared with the threshold.
 */
#include "data/services/app_lock/lock_resume_policy.h"

namespace halvex {

LockResumeAction LockResumePolicy::onLockState(bool locked) {
    if (locked) {
        if (!m_lockedAt) m_lockedAt = m_timers.monotonicMs();
        return LockResumeAction::none;
    }
    if (!m_lockedAt) return LockResumeAction::none;
    m_lastDurationMs = m_timers.monotonicMs() - *m_lockedAt;
    // Cleared so that a repeated unlocked state gives none.
    m_lockedAt.reset();
    return m_lastDurationMs >= m_thresholdMs ? LockResumeAction::forceRestart : LockResumeAction::check;
}

}  // namespace halvex
