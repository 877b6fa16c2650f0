#pragma once

#include "core/stream.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/user_profile/profile_access.h"

#include <QStringList>

namespace halvex::test {

// The app lock as the profile screen reads it, set by the test (the device lock itself is not part
// of these tests).
class ScriptedLock : public AppLockService, public ProfileAccessSource {
public:
    Stream<AppLockState> states = Stream<AppLockState>::replaying();
    Stream<ProfileAccess> accesses = Stream<ProfileAccess>::replaying();
    QStringList storedPins;
    bool pinStoreWorks = true;

    void set(AppLockState lock, ProfileAccess access) {
        states.add(lock);
        accesses.add(access);
    }
    Stream<AppLockState> observeState() const override { return states; }
    void lock() override {}
    Stream<ProfileAccess> observeAccess() const override { return accesses; }
    QCoro::Task<bool> setOwnPin(QString pin) override {
        storedPins << pin;
        co_return bool(pinStoreWorks);
    }
};

inline UserProfile profileOf(qint64 id, const QString& email, const QString& role) {
    UserProfile p;
    p.id = id;
    p.email = email;
    p.firstName = u"Lea"_qs;
    p.lastName = u"Sommer"_qs;
    p.role = role;
    return p;
}

}  // namespace halvex::test
