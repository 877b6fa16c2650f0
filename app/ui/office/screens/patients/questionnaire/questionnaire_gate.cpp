/*
 * Checks what must be in place before a questionnaire opens and limits the toasts while one runs.
 * ensureQuestionnairePin first sees to the questionnaire PIN, then to the starter's own unlock
 * PIN, and a false from either step keeps the questionnaire closed. The overloads with only a
 * context fetch the app lock and the shared toast service, then hand on to the ones that do the
 * work. The context is a QPointer and is looked at again after a wait, because the screen may be
 * destroyed while the coroutine is suspended.
 */
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/views/pin_dialogs.h"

#include <QQuickItem>

namespace halvex {

namespace {

AppLockService* registeredLock() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Looked up anew on each call; null while no app lock is registered, which the callers check
    // before use.
    return registry.isRegistered<AppLockService>() ? &registry.get<AppLockService>() : nullptr;
}

}  // namespace

bool isInsideQuestionnairePage(QObject* context) {
    // Starts with the context itself and climbs the visual parents. A null context or one that is
    // not a QQuickItem fails the cast and gives false.
    for (auto* item = qobject_cast<QQuickItem*>(context); item; item = item->parentItem())
        if (item->property("questionnairePage").toBool()) return true;
    return false;
}

void setQuestionnaireMode(bool active) {
    AppLockService* lock = registeredLock();
    if (!lock) return;
    // Staff pages below the questionnaire tell the patient nothing while it runs (the lock lives as long
    // as the registry).
    setToastContextFilter([lock](QObject* context) {
        // The state is read at each call, so the filter can stay installed after the mode ends and
        // then lets every context through.
        return !lock->currentState().questionnaireActive || isInsideQuestionnairePage(context);
    });
    // Comes after the filter, which is then already in place when the mode turns on.
    lock->setQuestionnaireActive(active);
}

bool hasQuestionnairePin() {
    const AppLockService* lock = registeredLock();
    return lock && lock->currentState().hasQuestionnairePin();
}

QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context) {
    AppLockService* lock = registeredLock();
    if (!lock) co_return false;
    co_return co_await promptForQuestionnairePin(context, lock, ToastRef(ToastService::shared()));
}

// The services live as long as the registry; the screen may go while the dialog is open.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                            DialogHost* host) {
    const auto pin = co_await promptForNewPin(
        4, u"Wähle einen 4-stelligen PIN — keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs,
        u"Fragebogen-PIN"_qs, std::nullopt, std::nullopt, *host);
    if (!pin || !context) co_return false;
    const bool stored = co_await lock->setQuestionnairePin(*pin);
    // Told also when the screen went meanwhile: a failure then reaches the shell.
    if (stored)
        toast->logInfo(context.data(), u"Fragebogen-PIN gespeichert."_qs);
    else
        toast->logError(context.data(), u"Fragebogen-PIN konnte nicht gespeichert werden."_qs);
    // True for a stored PIN even when the screen has gone; ensureQuestionnairePin checks the
    // context itself.
    co_return stored;
}

QCoro::Task<bool> ensureQuestionnairePin(QPointer<QObject> context) {
    AppLockService* lock = registeredLock();
    if (!lock) co_return false;
    co_return co_await ensureQuestionnairePin(context, lock, ToastRef(ToastService::shared()));
}

QCoro::Task<bool> ensureQuestionnairePin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                         DialogHost* host) {
    if (!lock->currentState().hasQuestionnairePin()) {
        // The role is checked before any dialog opens, so that nobody types in a PIN the lock
        // would then refuse.
        if (lock->currentState().effectiveRole != UserRole::admin) {
            debugLog(u"🚫 Fragebogen ohne Fragebogen-PIN nicht geöffnet"_qs);
            if (context) toast->logBlocked(context.data(), kQuestionnairePinMissingMessage.toString());
            co_return false;
        }
        const bool stored = co_await promptForQuestionnairePin(context, lock, toast, host);
        // A stored PIN alone does not open the questionnaire: the screen must still exist, and the
        // state, read afresh after the wait, must show the PIN.
        if (!stored || !context || !lock->currentState().hasQuestionnairePin()) co_return false;
    }
    // Also reached when the practice already had its PIN. An admin who has just set one may
    // therefore get a second prompt, for the own PIN.
    co_return co_await ensureOwnUnlockPin(context, lock, toast, host);
}

// The questionnaire PIN ends at the staff lock, where the person who started the questionnaire unlocks
// with an own PIN (a test practice with its test PIN).
QCoro::Task<bool> ensureOwnUnlockPin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                     DialogHost* host) {
    // Taken before the dialog and used for this early check only; the final answer reads the state
    // again.
    const AppLockState state = lock->currentState();
    if (state.isTestPractice || state.currentAccessHasPin()) co_return true;
    // One value sets both the dialog's length and the hint's %1, so with 6 the text asks for a
    // 6-digit PIN and the dialog expects six digits.
    const int length = lock->ownPinLength();
    const auto pin = co_await promptForNewPin(length, kOwnPinForQuestionnaireHint.toString().arg(length),
                                              u"Eigenen PIN vergeben"_qs, std::nullopt, std::nullopt, *host);
    if (!pin || !context) co_return false;
    const bool stored = co_await lock->setOwnPin(*pin);
    if (stored)
        toast->logInfo(context.data(), u"PIN wurde gespeichert."_qs);
    else
        toast->logError(context.data(), u"PIN konnte nicht gespeichert werden."_qs);
    co_return stored && context && lock->currentState().currentAccessHasPin();
}

}  // namespace halvex
