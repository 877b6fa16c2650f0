#pragma once

#include "core/subscription.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace halvex {

// Timers and monotonic time on the owner's thread. Services take one so that tests can run their
// intervals without waiting; the application uses system().
// A timer runs until its Subscription ends (ending it from inside the callback is allowed).
class TimerSource {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~TimerSource() = default;

    // Milliseconds on a monotonic clock: never moved by changes of the wall clock.
    virtual qint64 monotonicMs() const = 0;
    // Calls fn once after delay.
    virtual Subscription singleShot(Duration delay, std::function<void()> fn) = 0;
    // Calls fn every interval, the first time one interval from now.
    virtual Subscription periodic(Duration interval, std::function<void()> fn) = 0;

    // Qt's timers and the steady clock.
    static TimerSource& system();
};

// A clock that moves only when told (tests). advance() fires every timer that falls due on the way,
// in order of its due time, with monotonicMs() set to that time while it runs.
class ManualTimerSource : public TimerSource {
public:
    ManualTimerSource();
    ~ManualTimerSource() override;

    qint64 monotonicMs() const override;
    Subscription singleShot(Duration delay, std::function<void()> fn) override;
    Subscription periodic(Duration interval, std::function<void()> fn) override;

    void advance(Duration by);
    // Timers not yet ended (periodic ones, and single shots that have not fired).
    int activeTimers() const;

    struct State;

private:
    Subscription add(Duration delay, Duration interval, std::function<void()> fn);
    std::shared_ptr<State> m_state;
};

}  // namespace halvex
