#pragma once

#include "core/timer_source.h"

#include <optional>

namespace halvex {

enum class LockResumeAction { none, check, forceRestart };

// Turns lock and unlock into what the sync orchestrator does on unlocking: check the realtime channels
// after a short lock, rebuild them after one of the threshold or longer.
class LockResumePolicy {
public:
    explicit LockResumePolicy(TimerSource& timers = TimerSource::system(), qint64 thresholdMs = 300000)
        : m_timers(timers), m_thresholdMs(thresholdMs) {}

    // Only the first locked state of a lock counts; the first unlocked state after it gives check or
    // forceRestart and stores the lock's duration; every other state gives none.
    LockResumeAction onLockState(bool locked);
    // The duration of the last lock that ended.
    qint64 lastLockDurationMs() const { return m_lastDurationMs; }

private:
    TimerSource& m_timers;
    qint64 m_thresholdMs;
    std::optional<qint64> m_lockedAt;
    qint64 m_lastDurationMs = 0;
};

}  // namespace halvex
