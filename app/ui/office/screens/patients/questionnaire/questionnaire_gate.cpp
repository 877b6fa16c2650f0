#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"

#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/views/pin_dialogs.h"

namespace halvex {

QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AppLockService>()) co_return false;
    co_return co_await promptForQuestionnairePin(context, registry.get<AppLockService>(), ToastService::shared());
}

// The services live as long as the registry; the screen may go while the dialog is open.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context, AppLockService& lock, ToastService& toast,
                                            DialogHost& host) {
    const auto pin = co_await promptForNewPin(
        4, u"Wähle einen 4-stelligen PIN — keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs,
        u"Fragebogen-PIN"_qs, std::nullopt, std::nullopt, host);
    if (!pin || !context) co_return false;
    const bool stored = co_await lock.setQuestionnairePin(*pin);
    if (context) {
        if (stored)
            toast.logInfo(context.data(), u"Fragebogen-PIN gespeichert."_qs);
        else
            toast.logError(context.data(), u"Fragebogen-PIN konnte nicht gespeichert werden."_qs);
    }
    co_return stored;
}

}  // namespace halvex
