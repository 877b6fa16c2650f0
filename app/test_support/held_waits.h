#pragma once

// The waits of one action, numbered as its dependencies reach them: the one numbered `holdAt` is held until
// the test releases it, so that the test can close the action's owner exactly there. A test runs the action
// once per wait (holdAt = 1, 2, …) until a run ends without reaching its number.
#include "core/stream.h"
#include "data/services/backend/backend_client.h"
#include "test_support/freed_memory.h"
#include "test_support/test_util.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace halvex::test {

class HeldWaits {
public:
    explicit HeldWaits(int holdAt) : m_holdAt(holdAt) {}

    // Every dependency of the action awaits this first.
    QCoro::Task<void> pass() {
        if (++m_passed != m_holdAt || m_released) co_return;
        m_held = true;
        co_await m_gate.first();
    }
    // Spins until the held wait is reached or the action (`running`) has ended; true when it is held. The
    // action does one or the other, however long a busy machine takes: an action that does neither within
    // minutes fails the test, and its wait is no longer held, so that awaiting it ends.
    template <typename T>
    bool reached(const QCoro::Task<T>& running) {
        if (!spinUntil([&] { return m_held || running.isReady(); }, 300000)) {
            ADD_FAILURE() << "the action neither reached wait " << m_holdAt << " nor ended";
            release();
        }
        return m_held;
    }
    void release() {
        m_released = true;
        m_gate.add(true);
    }
    // When the action reached the held wait, its owners go there — each destroyed and its memory taken
    // again (FreedMemory) — and the wait is released. True when it was held.
    template <typename T, typename... Owners>
    bool closeAtHeldWait(const QCoro::Task<T>& running, std::unique_ptr<Owners>&... owners) {
        if (!reached(running)) return false;
        FreedMemory freed;
        (freed.destroy(owners), ...);
        release();
        return true;
    }
    int passed() const { return m_passed; }

private:
    int m_holdAt;
    int m_passed = 0;
    bool m_held = false;
    bool m_released = false;
    Stream<bool> m_gate;
};

inline QCoro::Task<void> passNoted(HeldWaits* waits, QStringList* steps, HttpRequest r) {
    *steps << QString::fromLatin1(r.method) + u' ' + r.path;
    co_await waits->pass();
}

// A client's interceptor that notes every request ("PATCH /rest/v1/invoice") and passes it through the held
// waits: the held one is `steps[holdAt - 1]`.
inline BackendClient::SendInterceptor passingEveryRequest(HeldWaits& waits, QStringList& steps) {
    return [w = &waits, s = &steps](const HttpRequest& r) { return passNoted(w, s, r); };
}

}  // namespace halvex::test
