/*
 * Backs the screens around sign-in: opening addresses, saving a new password, the invitation
 * landing page and the logout without an office. The controllers fetch the registered backend on
 * first use unless one was passed in. Network work runs in coroutines which may outlive their
 * object or screen, so an owner guard is checked before members are touched again and the context
 * before the screen is used. Results reach the user as toasts, property signals or router changes.
 */
#include "ui/office/screens/login/login_support.h"

#include "core/owner_guard.h"
#include "data/services/backend/backend_exception.h"
#include "build_settings.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/session/session_handler.h"
#include "data/services/toast/toast_service.h"
#include "ui/office/screens/login/auth_rate_limit.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/views/icons.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QDesktopServices>

namespace halvex {

namespace {

// One opener for the whole process, created on first use. While it is empty, openUrl goes to the
// desktop services, so setting an empty function restores the platform behaviour.
std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

BackendClient& registeredBackend() { return ServiceRegistry::instance().get<BackendClient>(); }

}  // namespace

void LoginSupport::setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener() = std::move(opener); }

bool LoginSupport::openUrl(const QUrl& url) {
    if (urlOpener()) return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

QString LoginSupport::makerWebAddress() const { return QString::fromUtf8(build::kMakerWebAddress); }

void LoginSupport::openMailApp(QObject* context) {
    if (openUrl(QUrl(u"mailto:"_qs))) return;
    // The dialog needs a living screen, so a failure after the screen has gone stays silent.
    if (!isContextMounted(context)) return;
    auto t = showDialogAlert(DialogAlertArgs{.title = u"E-Mail-App öffnen"_qs,
                                             .message = u"Keine E-Mail-App gefunden."_qs,
                                             .confirmLabel = u"OK"_qs,
                                             .cancelLabel = QString(),
                                             .confirmIcon = icons::Info});
}

void LoginSupport::openExternal(const QString& url) {
    if (url.trimmed().isEmpty()) return;
    openUrl(QUrl(url.trimmed()));
}

SetPasswordController::SetPasswordController(QObject* parent) : QObject(parent) {}
SetPasswordController::SetPasswordController(BackendClient& backend, QObject* parent) : QObject(parent), m_backend(&backend) {}

// The pointer is not owned: a backend passed to the constructor has to outlive the controller. The
// lookup waits until the first request, so constructing the object needs no registered backend.
BackendClient& SetPasswordController::backend() {
    if (!m_backend) m_backend = &registeredBackend();
    return *m_backend;
}

void SetPasswordController::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// The task starts at once and keeps running after the local handle is dropped; the caller does not
// wait for it.
void SetPasswordController::save(QObject* context) { auto t = saveTask(context); }

QCoro::Task<void> SetPasswordController::saveTask(QPointer<QObject> context) {
    const QString password = m_password.text();
    const ToastRef toasts(ToastService::shared());
    // Broken rules end the save before the busy flag is set, so this path has nothing to reset.
    // "kurz1" yields "Das Passwort braucht mindestens 8 Zeichen, einen Großbuchstaben."
    if (const QStringList missing = missingPasswordRequirements(password); !missing.isEmpty()) {
        toasts->logBlocked(context, u"Das Passwort braucht "_qs + missing.join(u", "_qs) + u"."_qs);
        co_return;
    }
    setBusy(true);
    // Taken before the await, since the controller may be destroyed while the request runs.
    OwnerGuard<SetPasswordController> self(this);
    std::exception_ptr error;
    try {
        co_await backend().auth().updateUser({{"password", password.toStdString()}});
    } catch (...) {
        error = std::current_exception();
    }
    // The outcome is reported before the guard is checked, through the local toast reference and
    // no members, so the user learns it even if the controller is gone.
    if (!error) {
        toasts->logInfo(context, u"Passwort gespeichert. Du kannst dich jetzt mit E-Mail und Passwort anmelden."_qs);
    } else {
        logFailure(u"❌ Passwort setzen fehlgeschlagen: "_qs, error);
        toasts->logError(context, u"Passwort konnte nicht gesetzt werden: "_qs + failureMessage(error));
    }
    // From here on members are used, which is allowed only while the controller exists.
    if (!self) co_return;
    if (isContextMounted(context)) setBusy(false);
}

void SetPasswordController::cancel(QObject* routerObject) {
    // An argument that is no AppRouter counts like null and falls back to the shared router;
    // without either, nothing happens.
    auto* router = qobject_cast<AppRouter*>(routerObject);
    if (!router) router = AppRouter::shared();
    if (!router) return;
    if (router->canPop())
        router->pop();
    else
        router->replaceAll(loginRoute(std::nullopt));
}

InviteAcceptedModel::InviteAcceptedModel(QObject* parent)
    : QObject(parent),
      m_fallbacks{QString::fromUtf8(build::kWindowsInstallerUrl), QString::fromUtf8(build::kMacOsInstallerUrl),
                  QString::fromUtf8(build::kAppStoreUrl), QString::fromUtf8(build::kPlayStoreUrl)} {}

InviteAcceptedModel::InviteAcceptedModel(BackendClient& backend, Fallbacks fallbacks, QObject* parent)
    : QObject(parent), m_backend(&backend), m_fallbacks(std::move(fallbacks)) {}

BackendClient& InviteAcceptedModel::backend() {
    if (!m_backend) m_backend = &registeredBackend();
    return *m_backend;
}

// Runs once QML has set the properties, so router and entry id can be used here. An email set in
// QML wins; the route's arguments are read only when it is empty.
void InviteAcceptedModel::componentComplete() {
    if (m_email.isEmpty())
        if (auto* router = qobject_cast<AppRouter*>(m_router.data()))
            if (const auto args = router->argsFor(m_entryId))
                if (const auto* invite = args->as<InviteAcceptedRouteArgs>()) setEmail(invite->email.value_or(QString()));
    auto t = loadDownloadUrls();
}

void InviteAcceptedModel::setEmail(const QString& email) {
    if (email == m_email) return;
    m_email = email;
    Q_EMIT emailChanged();
}

QString InviteAcceptedModel::invitedEmail() const {
    const QString trimmed = m_email.trimmed();
    return trimmed.contains(u'@') ? trimmed : QString();
}

// Fills the map behind windowsUrl and macOsUrl. Until it succeeds, and for platforms without a
// usable row, these getters return the fallbacks.
QCoro::Task<void> InviteAcceptedModel::loadDownloadUrls() {
    OwnerGuard<InviteAcceptedModel> self(this);
    try {
        const Json rows = co_await backend().from(u"app_version"_qs).select(u"platform, download_url"_qs).rows();
        if (!self) co_return;
        QMap<QString, QString> urls;
        for (const Json& row : rows) {
            if (!row.is_object() || !row.contains("platform") || row["platform"].is_null()) continue;
            const Json& p = row["platform"];
            // A platform that is no string is keyed by its JSON text, so the number 7 becomes "7".
            const QString platform = p.is_string() ? QString::fromStdString(p.get<std::string>()) : QString::fromStdString(p.dump());
            if (!row.contains("download_url") || !row["download_url"].is_string()) continue;
            const QString url = QString::fromStdString(row["download_url"].get<std::string>()).trimmed();
            // Blank addresses are left out so that they cannot hide a fallback. If a platform
            // appears twice, the later row wins.
            if (!url.isEmpty()) urls.insert(platform, url);
        }
        // The map is replaced only after all rows were read, so an exception on the way leaves the
        // previous addresses in place.
        m_urls = urls;
        Q_EMIT urlsChanged();
    } catch (const std::exception& e) {
        debugLog(u"app_version download_urls nicht ladbar: "_qs + QString::fromUtf8(e.what()));
    }
}

void InviteAcceptedModel::continueInWeb() {
    AppRouter* router = qobject_cast<AppRouter*>(m_router.data());
    if (!router) router = AppRouter::shared();
    if (!router) return;
    if (backend().auth().currentSession()) {
        router->replaceAll(routeNamed(u"CalendarRoute"_qs));
        return;
    }
    const QString invited = invitedEmail();
    // Without a usable invited address the login route gets nullopt instead of an empty string.
    router->replaceAll(loginRoute(invited.isEmpty() ? std::nullopt : std::optional<QString>(invited)));
}

void NoOfficeViewModel::logout() {
    // The context pointer becomes null when the screen object is destroyed. It only decides
    // whether the logout starts and is not passed on.
    if (!m_context) {
        debugLog(u"⚠️ logout() called but context is null"_qs);
        return;
    }
    auto t = logoutSupabase();
}

}  // namespace halvex
