/*
 * Keeps one shared header list in step with the lock state. start() fills the list, gives the
 * client a provider that copies it on each call, and then listens for later states, which
 * overwrite the same list through apply(). The static functions derive the values from a state
 * alone, so they can be used without a service.
 */
#include "data/services/audit_actor/audit_actor_service.h"

#include "core/debug_log.h"

namespace halvex {

AuditActorService::AuditActorService(AppLockService& lock, BackendClient& backend, QObject* parent)
    : QObject(parent), m_lock(lock), m_backend(backend) {}

AuditActorService::~AuditActorService() {
    // The client outlives the service: it keeps the last headers, which no longer change.
    m_sub = {};
}

QString AuditActorService::actorName(const AppLockState& state) {
    // Therapist access without a matching therapist falls through to the account's e-mail. The
    // trim removes the space left when one of the two names is empty.
    if (state.activeAccessType == ActiveAccessType::therapist)
        if (const Therapist* t = state.activeTherapist()) return (t->firstName + u' ' + t->lastName).trimmed();
    return state.authenticatedUser ? state.authenticatedUser->email : QString();
}

HeaderList AuditActorService::headersFor(const AppLockState& state) {
    const QString name = actorName(state);
    const QByteArray encoded = name.isEmpty() ? QByteArray() : name.toUtf8().toBase64();
    const UserRole role = state.effectiveRole.value_or(UserRole::receptionist);
    return {{"x-actor-name-b64", encoded}, {"x-actor-role", storedText(role).toLatin1()}};
}

RequestOptions AuditActorService::questionnaireSource() { return RequestOptions{.headers = {{"x-actor-source", "questionnaire"}}}; }

void AuditActorService::start() {
    apply(m_lock.currentState());
    // The lambda holds its own share of the list, so the provider still works after the service is
    // destroyed.
    m_backend.setHeaderProvider([headers = m_headers] { return *headers; });
    m_sub = m_lock.observeState().listen(this, [this](const AppLockState& s) { apply(s); });
}

void AuditActorService::apply(const AppLockState& state) {
    // headersFor runs before the assignment, so if it throws, the previous headers stay in place.
    try {
        *m_headers = headersFor(state);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ AuditActorService: could not set headers: "_qs + QString::fromUtf8(e.what()));
    }
}

}  // namespace halvex
