#pragma once

// The waits of one action, numbered as its dependencies reach them: the one numbered `holdAt` is held until
// the test releases it, so that the test can close the action's owner exactly there. A test runs the action
// once per wait (holdAt = 1, 2, …) until a run ends without reaching its number.
#include "core/stream.h"
#include "test_support/test_util.h"

#include <qcoro/qcorotask.h>

namespace halvex::test {

class HeldWaits {
public:
    explicit HeldWaits(int holdAt) : m_holdAt(holdAt) {}

    // Every dependency of the action awaits this first.
    QCoro::Task<void> pass() {
        if (++m_passed != m_holdAt) co_return;
        m_held = true;
        co_await m_gate.first();
    }
    // Spins until the held wait is reached or the action (`running`) has ended; true when it is held.
    template <typename T>
    bool reached(const QCoro::Task<T>& running) {
        spinUntil([&] { return m_held || running.isReady(); });
        return m_held;
    }
    void release() { m_gate.add(true); }
    int passed() const { return m_passed; }

private:
    int m_holdAt;
    int m_passed = 0;
    bool m_held = false;
    Stream<bool> m_gate;
};

}  // namespace halvex::test
