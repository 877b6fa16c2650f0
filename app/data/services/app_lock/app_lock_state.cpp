/*
 * Answers questions about one AppLockState value: who is acting, whether that person has a PIN,
 * whether logout is allowed and which key their failed attempts are filed under. The answers are
 * derived on each call from activeAccessType and the two active ids, so nothing is cached. An
 * access type counts only together with its id; currentUserProfile, canLogout and
 * currentAccessHasPin treat a local user or therapist without an id like the authenticated user.
 * Returned pointers point into the state itself and hold only while it lives unchanged.
 */
#include "data/services/app_lock/app_lock_service.h"

namespace halvex {

namespace {

// A PIN exists only when hash and salt are both present and non-empty; one without the other
// counts as no PIN.
bool hasPin(const std::optional<QString>& hash, const std::optional<QString>& salt) {
    return hash && !hash->isEmpty() && salt && !salt->isEmpty();
}

// Two therapists are equal when these fields match; a difference in a field not listed here goes
// unnoticed by the state comparison below.
bool sameTherapist(const Therapist& a, const Therapist& b) {
    return a.id == b.id && a.firstName == b.firstName && a.lastName == b.lastName && a.color == b.color &&
           a.imageUrl == b.imageUrl && a.active == b.active && a.deleted == b.deleted && a.unlockPinHash == b.unlockPinHash &&
           a.unlockPinSalt == b.unlockPinSalt;
}

}  // namespace

const UserProfile* AppLockState::activeLocalUser() const {
    if (!activeUserProfileId) return nullptr;
    for (const auto& p : localUsers)
        if (p.id == *activeUserProfileId) return &p;
    return nullptr;
}

const Therapist* AppLockState::activeTherapist() const {
    if (!activeTherapistId) return nullptr;
    for (const auto& t : therapists)
        if (t.id == activeTherapistId) return &t;
    return nullptr;
}

const UserProfile* AppLockState::currentUserProfile() const {
    // An active local user whose id is not in localUsers gives null here, not the authenticated
    // user. A therapist falls through to the authenticated user, since therapists have no
    // UserProfile.
    if (activeAccessType == ActiveAccessType::localUser && activeUserProfileId) return activeLocalUser();
    return authenticatedUser ? &*authenticatedUser : nullptr;
}

bool AppLockState::canLogout() const {
    if (!authenticatedUser) return false;
    if (activeAccessType == ActiveAccessType::therapist && activeTherapistId) return false;
    if (activeAccessType == ActiveAccessType::localUser && activeUserProfileId) return false;
    return true;
}

bool AppLockState::authenticatedUserHasPin() const {
    return authenticatedUser && hasPin(authenticatedUser->unlockPinHash, authenticatedUser->unlockPinSalt);
}

bool AppLockState::activeLocalUserHasPin() const {
    const UserProfile* p = activeLocalUser();
    return p && hasPin(p->unlockPinHash, p->unlockPinSalt);
}

bool AppLockState::activeTherapistHasPin() const {
    const Therapist* t = activeTherapist();
    return t && hasPin(t->unlockPinHash, t->unlockPinSalt);
}

bool AppLockState::currentAccessHasPin() const {
    if (activeAccessType == ActiveAccessType::therapist && activeTherapistId) return activeTherapistHasPin();
    if (activeAccessType == ActiveAccessType::localUser && activeUserProfileId) return activeLocalUserHasPin();
    return authenticatedUserHasPin();
}

bool AppLockState::hasQuestionnairePin() const { return hasPin(questionnairePinHash, questionnairePinSalt); }

// A key with no record reads as a default LockAttemptInfo, and the lookup adds nothing to the map.
LockAttemptInfo AppLockState::attemptsFor(const QString& entityKey) const {
    const auto it = attempts.find(entityKey);
    return it == attempts.end() ? LockAttemptInfo{} : it->second;
}

QString AppLockState::actingPersonKey() const {
    switch (activeAccessType) {
    case ActiveAccessType::none:
        return {};
    case ActiveAccessType::authenticatedUser:
        return activeUserProfileId ? kAuthenticatedUserEntityKey + u'_' + QString::number(*activeUserProfileId) : QString();
    case ActiveAccessType::localUser:
        return activeUserProfileId ? userProfileEntityKey(*activeUserProfileId) : QString();
    case ActiveAccessType::therapist:
        // The id is checked first because therapistEntityKey turns a missing id into
        // "therapist_0", which would be a usable key instead of the empty one that means nobody is
        // acting.
        return activeTherapistId ? therapistEntityKey(activeTherapistId) : QString();
    }
    return {};
}

bool operator==(const AppLockState& a, const AppLockState& b) {
    // The size check keeps the index into b in range. Therapists are compared by position, so the
    // same people in another order make the states unequal.
    if (a.therapists.size() != b.therapists.size()) return false;
    for (std::size_t i = 0; i < a.therapists.size(); ++i)
        if (!sameTherapist(a.therapists[i], b.therapists[i])) return false;
    return a.locked == b.locked && a.effectiveRole == b.effectiveRole &&
           a.currentAccessNeedsPinSetup == b.currentAccessNeedsPinSetup &&
           a.missingCurrentAccessPinMessage == b.missingCurrentAccessPinMessage && a.authenticatedUser == b.authenticatedUser &&
           a.localUsers == b.localUsers && a.activeAccessType == b.activeAccessType &&
           a.activeUserProfileId == b.activeUserProfileId && a.activeTherapistId == b.activeTherapistId &&
           a.isTestPractice == b.isTestPractice && a.questionnaireActive == b.questionnaireActive &&
           a.questionnaireLock == b.questionnaireLock && a.questionnairePinHash == b.questionnairePinHash &&
           a.questionnairePinSalt == b.questionnairePinSalt && a.attempts == b.attempts;
}

}  // namespace halvex
