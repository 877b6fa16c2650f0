/*
 * Records which one-time hints a person has seen by storing text marks in the preferences. Reading
 * and marking both look up the scope first and then build the same key from hint id and scope, so
 * a mark is found again just while the scope stays the same. The lookup may suspend, so both hold
 * a weak reference to the object's lifetime flag and test it before touching the preferences.
 * Resetting goes by the key prefix and needs no scope.
 */
#include "data/services/hints/one_time_hint_memory.h"

#include "data/di/service_registry.h"
#include "data/services/preferences/preferences.h"
#include "data/services/user_profile/profile_access.h"

namespace halvex {

namespace {
const QString kPrefix = QStringLiteral("one_time_hint_");
}

OneTimeHintMemory::OneTimeHintMemory(Preferences& preferences, std::function<QCoro::Task<QString>()> scope)
    : m_preferences(preferences), m_scope(std::move(scope)) {}

QString OneTimeHintMemory::keyFor(const QString& hintId, const QString& scope) { return kPrefix + hintId + u'_' + scope; }

QCoro::Task<QString> OneTimeHintMemory::currentUserScope() {
    if (!m_scope) co_return u"device"_qs;
    try {
        co_return co_await m_scope();
    } catch (...) {
        co_return u"device"_qs;
    }
}

// A memory gone while the scope was looked up (a sign-out) counts the hint as seen and marks nothing.
QCoro::Task<bool> OneTimeHintMemory::hasSeen(QString hintId) {
    const std::weak_ptr<bool> alive = m_alive;
    const QString scope = co_await currentUserScope();
    if (alive.expired()) co_return true;
    co_return m_preferences.getString(keyFor(hintId, scope)).value_or(QString()) == u"true"_qs;
}

QCoro::Task<void> OneTimeHintMemory::markSeen(QString hintId) {
    const std::weak_ptr<bool> alive = m_alive;
    const QString scope = co_await currentUserScope();
    if (alive.expired()) co_return;
    m_preferences.setString(keyFor(hintId, scope), u"true"_qs);
}

QCoro::Task<void> OneTimeHintMemory::resetAll() {
    for (const QString& key : m_preferences.keys())
        if (key.startsWith(kPrefix)) m_preferences.remove(key);
    // This key lacks the prefix, so the loop above leaves it in place.
    m_preferences.remove(u"ki_help_hint_seen"_qs);
    co_return;
}

QCoro::Task<QString> OneTimeHintMemory::registryScope() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isReady<ProfileAccessSource>()) co_return u"device"_qs;
    const std::optional<ProfileAccess> access = co_await registry.get<ProfileAccessSource>().observeAccess().first();
    if (!access) co_return u"device"_qs;
    // A kind whose id is missing falls through to the signed-in user's id, and without one to the
    // device. A local user with profile 4 gives "local_user_4".
    if (access->kind == ProfileAccessKind::therapist && access->activeTherapistId)
        co_return u"therapist_"_qs + QString::number(*access->activeTherapistId);
    if (access->kind == ProfileAccessKind::localUser && access->activeUserProfileId)
        co_return u"local_user_"_qs + QString::number(*access->activeUserProfileId);
    if (access->authenticatedUser) co_return u"user_"_qs + QString::number(access->authenticatedUser->id);
    co_return u"device"_qs;
}

}  // namespace halvex
