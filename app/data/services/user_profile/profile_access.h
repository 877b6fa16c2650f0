#pragma once

#include "core/stream.h"
#include "data/entities/db/user_profile.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// Who works on the device now, as the profile screen and the one-time hints need it. The app lock
// service provides it (it owns the full lock state).
enum class ProfileAccessKind { none, authenticatedUser, localUser, therapist };

struct ProfileAccess {
    ProfileAccessKind kind = ProfileAccessKind::none;
    std::optional<qint64> activeTherapistId;
    std::optional<qint64> activeUserProfileId;
    // The signed-in account's own profile.
    std::optional<UserProfile> authenticatedUser;
    // The active local user's profile, else the signed-in account's.
    std::optional<UserProfile> currentUserProfile;
    bool isTestPractice = false;
    // A user is signed in and neither a therapist nor a local user is active.
    bool canLogout = false;
    friend bool operator==(const ProfileAccess&, const ProfileAccess&) = default;
};

// The part of the app lock that the profile screen and the hints use.
class ProfileAccessSource {
public:
    virtual ~ProfileAccessSource() = default;
    // Replays the current access to a new listener and emits every change.
    virtual Stream<ProfileAccess> observeAccess() const = 0;
    // Stores a new PIN for whoever uses the device now; false when it could not be stored.
    virtual QCoro::Task<bool> setOwnPin(QString pin) = 0;
};

}  // namespace halvex
