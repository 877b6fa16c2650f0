#pragma once

#include "core/timestamp.h"

#include <functional>

namespace halvex {

// The time source of the application. Tests replace it with a fixed or stepping clock.
class Clock {
public:
    // The current instant, marked local.
    static Timestamp now();
    static Timestamp nowUtc() { return now().toUtc(); }
    // Replaces the source; an empty function restores the system clock.
    static void setSource(std::function<Timestamp()> source);
};

// Sets a fixed clock while it lives.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(Timestamp t);
    ~ScopedFixedClock();
    void set(Timestamp t);
    void advanceMicros(qint64 us);

private:
    Timestamp m_now;
};

}  // namespace halvex
