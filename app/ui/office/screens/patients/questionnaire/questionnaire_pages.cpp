/*
 * Builds the title and the cancel question, and wraps the registry lookups for lock and salutation
 * in closures. These hold a reference to the registry and ask it at each call, so a service
 * registered later is still found, but the registry must outlive them.
 */
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"

#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/salutation/salutation_service.h"

namespace halvex {

QString questionnairePageTitle(int pageOffset, int pagesAfter, const QString& rest) {
    // Offset 2 with 4 pages after it begins with 3/7. The rest is filled in last, so a %1 inside
    // it stays as written.
    return u"%1/%2  %3"_qs.arg(pageOffset + 1).arg(pageOffset + 1 + pagesAfter).arg(rest);
}

DialogAlertArgs questionnaireCancelDialog(bool formal) {
    return DialogAlertArgs{
        .title = u"Fragebogen abbrechen"_qs,
        .message = formal ? u"Möchten Sie den Fragebogen wirklich abbrechen? Alle Eingaben werden verworfen."_qs
                          : u"Möchtest du den Fragebogen wirklich abbrechen? Alle Eingaben werden verworfen."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Ja, abbrechen"_qs,
        .cancelLabel = u"Weitermachen"_qs,
        .destructive = true};
}

QCoro::Task<bool> confirmQuestionnaireCancel(std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert,
                                             bool formal) {
    DialogAlertArgs args = questionnaireCancelDialog(formal);
    std::optional<bool> answer;
    if (alert)
        answer = co_await alert(std::move(args));
    else
        answer = co_await showDialogAlert(std::move(args));
    // An empty answer is not equal to true, so it counts as no, just like false.
    co_return answer == true;
}

std::function<void()> questionnaireLock(ServiceRegistry& registry) {
    return [&registry] {
        if (registry.isRegistered<AppLockService>()) registry.get<AppLockService>().lock();
    };
}

std::function<bool()> formalAddressOf(ServiceRegistry& registry) {
    return [&registry] {
        // Readiness is asked first, so the service is not fetched too early; until it is ready the
        // address is informal.
        return registry.isReady<SalutationService>() && registry.get<SalutationService>().current() == Salutation::formal;
    };
}

}  // namespace halvex
