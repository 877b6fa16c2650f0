#pragma once

#include "core/stream.h"
#include "data/entities/enums/staff_enums.h"

#include <QString>

#include <optional>

namespace halvex {

// The lock state of the device as its readers see it (the sync orchestrator, the main shell, the
// audit headers). The app lock service owns the full state and fills these fields.
struct AppLockState {
    bool locked = false;
    // The role of whoever uses the device; none while nobody is signed in.
    std::optional<UserRole> effectiveRole;
    // A user is signed in, the practice is not a test practice and the current access has no PIN yet.
    bool currentAccessNeedsPinSetup = false;
    // The warning shown when the device cannot be locked for a missing PIN.
    QString missingCurrentAccessPinMessage = QStringLiteral("Bitte einen PIN vergeben.");
    friend bool operator==(const AppLockState&, const AppLockState&) = default;
};

// The app lock: the current state and every change.
class AppLockService {
public:
    virtual ~AppLockService() = default;
    // Replays the current state to a new listener and emits every change.
    virtual Stream<AppLockState> observeState() const = 0;
    // Locks the device; nothing without a signed-in user, when already locked or while the current
    // access still needs a PIN.
    virtual void lock() = 0;
};

}  // namespace halvex
