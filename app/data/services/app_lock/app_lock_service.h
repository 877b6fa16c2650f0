#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/user_profile.h"
#include "data/entities/enums/staff_enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// Who acts on the device.
enum class ActiveAccessType { none, authenticatedUser, localUser, therapist };

// The answer of every unlock operation. `coolingDown` and `lockedOut` come from the failed-attempt
// rules: the person's waiting time still runs, or the person has failed too often and is refused until
// the account signs in again with its password.
enum class PinVerificationResult { success, missingPin, invalidPin, unavailable, forbidden, coolingDown, lockedOut };

// The failed PIN attempts of one person on this device.
struct LockAttemptInfo {
    int failedCount = 0;
    // Milliseconds since the epoch until which no PIN of the person is checked; none without a wait.
    std::optional<qint64> cooldownUntilMs;
    // Too many failures: no PIN of the person is checked any more until the next password sign-in.
    bool lockedOut = false;
    bool isInCooldown(qint64 nowMs) const { return cooldownUntilMs && *cooldownUntilMs > nowMs; }
    friend bool operator==(const LockAttemptInfo&, const LockAttemptInfo&) = default;
};

// Keys of the attempt table: "authenticated_user", "user_profile_<id>", "therapist_<id>" and
// "questionnaire".
QString userProfileEntityKey(qint64 id);
QString therapistEntityKey(std::optional<qint64> id);
inline const QString kAuthenticatedUserEntityKey = QStringLiteral("authenticated_user");
inline const QString kQuestionnaireEntityKey = QStringLiteral("questionnaire");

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

    // The profile row of the signed-in account.
    std::optional<UserProfile> authenticatedUser;
    // The practice's therapists and its profiles without e-mail address (local users).
    std::vector<Therapist> therapists;
    std::vector<UserProfile> localUsers;
    ActiveAccessType activeAccessType = ActiveAccessType::none;
    std::optional<qint64> activeUserProfileId;
    std::optional<qint64> activeTherapistId;
    bool isTestPractice = false;
    // At least one questionnaire screen is open; the device is locked in questionnaire mode.
    bool questionnaireActive = false;
    bool questionnaireLock = false;
    std::optional<QString> questionnairePinHash;
    std::optional<QString> questionnairePinSalt;
    // Failed PIN attempts by entity key (only persons with at least one failure).
    std::map<QString, LockAttemptInfo> attempts;

    const UserProfile* activeLocalUser() const;
    const Therapist* activeTherapist() const;
    // The acting profile: the local user under local-user access, else the signed-in account.
    const UserProfile* currentUserProfile() const;
    bool isAuthenticatedUserContext() const {
        return activeAccessType == ActiveAccessType::authenticatedUser && activeUserProfileId.has_value();
    }
    bool canLogout() const;
    bool authenticatedUserHasPin() const;
    bool activeLocalUserHasPin() const;
    bool activeTherapistHasPin() const;
    bool currentAccessHasPin() const;
    bool hasQuestionnairePin() const;
    // The attempts of one person (an empty record without entry).
    LockAttemptInfo attemptsFor(const QString& entityKey) const;
    // The acting person as one key ("" for nobody): a change of it after an unlock closes open screens.
    QString actingPersonKey() const;

    friend bool operator==(const AppLockState& a, const AppLockState& b);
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

    // The current state, read synchronously.
    virtual AppLockState currentState() const { return {}; }
    // Any input: restarts the inactivity time while unlocked.
    virtual void registerActivity() {}
    // Unlocks for one person; every failure except a missing PIN counts for that person.
    virtual PinVerificationResult unlockAuthenticatedUserWithPin(const QString&) { return PinVerificationResult::unavailable; }
    virtual PinVerificationResult unlockTherapistWithPin(const Therapist&, const QString&) {
        return PinVerificationResult::unavailable;
    }
    virtual PinVerificationResult unlockLocalUserWithPin(const UserProfile&, const QString&) {
        return PinVerificationResult::unavailable;
    }
    virtual PinVerificationResult unlockQuestionnaireWithPin(const QString&) { return PinVerificationResult::unavailable; }
    // New PINs (checked against the PIN rules and the caller's rights); true when stored.
    virtual QCoro::Task<bool> setOwnPin(QString) { co_return false; }
    virtual QCoro::Task<bool> setTherapistPin(qint64, QString) { co_return false; }
    virtual QCoro::Task<bool> setUserProfilePin(UserProfile, QString) { co_return false; }
    virtual QCoro::Task<bool> setQuestionnairePin(QString) { co_return false; }
    // Counts open questionnaire screens (true opens one, false closes one).
    virtual void setQuestionnaireActive(bool) {}
    virtual int pinLengthForUserProfile(const UserProfile& profile) const {
        return profile.userRole() == UserRole::admin ? 6 : 4;
    }
    virtual bool canRegenerateTherapistPin(qint64) const { return false; }
    // The PIN length of the acting person's own PIN: 6 for an administrator, 4 otherwise.
    int ownPinLength() const { return currentState().effectiveRole == UserRole::admin ? 6 : 4; }
};

}  // namespace halvex
