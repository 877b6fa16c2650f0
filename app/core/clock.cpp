/*
 * Answers the time from a replaceable process-wide function, or from the system clock in
 * microseconds since the epoch while that function is empty.
 */
#include "core/clock.h"

#include <chrono>

namespace halvex {

namespace {
std::function<Timestamp()>& source() {
    static std::function<Timestamp()> s;
    return s;
}
}  // namespace

Timestamp Clock::now() {
    if (auto& s = source()) return s();
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return Timestamp::fromMicros(us, false);
}

void Clock::setSource(std::function<Timestamp()> s) { source() = std::move(s); }

ScopedFixedClock::ScopedFixedClock(Timestamp t) : m_now(t) {
    Clock::setSource([this] { return m_now; });
}
// Empties the source instead of bringing back an earlier one, so the system clock applies
// afterwards.
ScopedFixedClock::~ScopedFixedClock() { Clock::setSource({}); }
void ScopedFixedClock::set(Timestamp t) { m_now = t; }
void ScopedFixedClock::advanceMicros(qint64 us) { m_now = m_now.addMicros(us); }

}  // namespace halvex
