#pragma once

#include "data/services/app_lock/app_lock_service.h"

namespace halvex::test {

// An administrator signed in on the device with the account's own access.
inline AppLockState adminSignedIn() {
    AppLockState s;
    UserProfile me;
    me.id = 1;
    s.authenticatedUser = me;
    s.effectiveRole = UserRole::admin;
    s.activeAccessType = ActiveAccessType::authenticatedUser;
    return s;
}

}  // namespace halvex::test
