#pragma once

#include "data/services/app_lock/app_lock_service.h"
#include "data/services/user_profile/profile_access.h"

#include <memory>

namespace halvex {

// Who works on the device, as the profile screen and the hints read it: a view of the app lock's state.
ProfileAccess profileAccessOf(const AppLockState& state);

// The profile access source over the app lock: its state mapped, its own-PIN write.
std::unique_ptr<ProfileAccessSource> createLockProfileAccess(AppLockService& lock);

}  // namespace halvex
