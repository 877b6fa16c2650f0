/*
 * Holds one cancel function and runs it at most once: on cancel(), on destruction or when another
 * subscription is moved in.
 */
#pragma once

#include <functional>
#include <utility>

namespace halvex {

// Cancels a stream listener when it goes out of scope. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    // The exchange empties other for certain; a moved-from std::function may keep its target, and
    // both objects would then cancel.
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // Emptied before the call, so a cancel function that comes back here finds nothing to run.
        if (auto c = std::exchange(m_cancel, nullptr)) c();
    }
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

}  // namespace halvex
