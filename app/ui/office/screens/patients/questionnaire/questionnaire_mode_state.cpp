/*
 * Mirrors the app lock's questionnaire flag into a property: it reads the current state once, then
 * follows the lock's stream. Without a lock it stays inactive.
 */
#include "ui/office/screens/patients/questionnaire/questionnaire_mode_state.h"

#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"

namespace halvex {

namespace {

AppLockService* appLockOfRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    return registry.isRegistered<AppLockService>() ? &registry.get<AppLockService>() : nullptr;
}

}  // namespace

QuestionnaireModeState::QuestionnaireModeState(QObject* parent) : QuestionnaireModeState(appLockOfRegistry(), parent) {}

QuestionnaireModeState::QuestionnaireModeState(AppLockService* lock, QObject* parent) : QObject(parent) {
    if (!lock) return;
    m_active = lock->currentState().questionnaireActive;
    m_state = lock->observeState().listen(this, [this](const AppLockState& s) {
        // The stream carries the whole state, so an event need not mean that this flag changed.
        // Starting from true, the events true, false give one signal.
        if (s.questionnaireActive == m_active) return;
        m_active = s.questionnaireActive;
        Q_EMIT activeChanged();
    });
}

}  // namespace halvex
