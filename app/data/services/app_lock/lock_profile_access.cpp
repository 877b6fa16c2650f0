/*
 * Presents the app lock to profile code as a ProfileAccessSource. Each lock state is mapped to a
 * ProfileAccess by profileAccessOf, while PIN writes go straight to the lock service, so the
 * adapter holds no state of its own.
 */
#include "data/services/app_lock/lock_profile_access.h"

namespace halvex {

ProfileAccess profileAccessOf(const AppLockState& state) {
    ProfileAccess a;
    switch (state.activeAccessType) {
        case ActiveAccessType::none: a.kind = ProfileAccessKind::none; break;
        case ActiveAccessType::authenticatedUser: a.kind = ProfileAccessKind::authenticatedUser; break;
        case ActiveAccessType::localUser: a.kind = ProfileAccessKind::localUser; break;
        case ActiveAccessType::therapist: a.kind = ProfileAccessKind::therapist; break;
    }
    a.activeTherapistId = state.activeTherapistId;
    a.activeUserProfileId = state.activeUserProfileId;
    a.authenticatedUser = state.authenticatedUser;
    // The profile is copied, so the result does not depend on the state's lifetime; with no
    // current profile the field keeps its default.
    if (const UserProfile* p = state.currentUserProfile()) a.currentUserProfile = *p;
    a.isTestPractice = state.isTestPractice;
    a.canLogout = state.canLogout();
    return a;
}

namespace {

class LockProfileAccess : public ProfileAccessSource {
public:
    explicit LockProfileAccess(AppLockService& lock) : m_lock(lock) {}
    Stream<ProfileAccess> observeAccess() const override { return m_lock.observeState().map(&profileAccessOf); }
    QCoro::Task<bool> setOwnPin(QString pin) override { co_return co_await m_lock.setOwnPin(std::move(pin)); }

private:
    // Held by reference and not owned, so the service must outlive this adapter.
    AppLockService& m_lock;
};

}  // namespace

std::unique_ptr<ProfileAccessSource> createLockProfileAccess(AppLockService& lock) {
    return std::make_unique<LockProfileAccess>(lock);
}

}  // namespace halvex
