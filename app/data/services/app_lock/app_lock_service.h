#pragma once

#include "core/stream.h"

namespace halvex {

// The lock state of the device, as far as the sync engine reads it.
struct AppLockState {
    bool locked = false;
    friend bool operator==(const AppLockState&, const AppLockState&) = default;
};

// The app lock: the current state and every change. The sync orchestrator listens to it.
class AppLockService {
public:
    virtual ~AppLockService() = default;
    // Replays the current state to a new listener and emits every change.
    virtual Stream<AppLockState> observeState() const = 0;
};

}  // namespace halvex
