#include "data/services/session/session_handler.h"

#include "core/debug_log.h"
#include "data/billing/invoice_seen_state_service.h"
#include "data/database/app_database.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/office/office_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace halvex {

namespace {

SessionHandler* g_shared = nullptr;

// A frame that is never drawn (a hidden window) must not hold the logout: the wait ends after 1 s.
constexpr int kFrameWaitMs = 1000;
// A backend that takes longer to answer a logout request has failed that step; the device signs out anyway.
constexpr int kLogoutRequestTimeoutMs = 5000;

QString describe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return e.message + (e.code ? u" ("_qs + *e.code + u")"_qs : QString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"unbekannter Fehler"_qs;
}

QQuickWindow* windowOf(QObject* context) {
    if (auto* item = qobject_cast<QQuickItem*>(context); item && item->window()) return item->window();
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w)) return q;
    return nullptr;
}

void defaultAfterNextFrame(QObject* context, std::function<void()> fn) {
    QQuickWindow* window = windowOf(context);
    if (!window || !window->isExposed()) {
        QTimer::singleShot(0, std::move(fn));
        return;
    }
    auto done = std::make_shared<bool>(false);
    auto once = [done, fn = std::move(fn)] {
        if (std::exchange(*done, true)) return;
        fn();
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, once, Qt::SingleShotConnection);
    QTimer::singleShot(kFrameWaitMs, window, once);
    window->update();
}

// Accepts the open invitations of the signed-in user's address; a failure is logged and ends nothing.
QCoro::Task<void> acceptInvitations(BackendClient& backend) {
    try {
        co_await backend.rpc(u"accept_office_invitation_by_email"_qs);
    } catch (...) {
        debugLog(u"ℹ️ accept_office_invitation_by_email: "_qs + describe(std::current_exception()));
    }
}

}  // namespace

LogoutOverlay* LogoutOverlay::instance() {
    static LogoutOverlay* overlay = new LogoutOverlay(QCoreApplication::instance());
    return overlay;
}

LogoutOverlay* LogoutOverlay::create(QQmlEngine*, QJSEngine*) {
    LogoutOverlay* overlay = instance();
    QQmlEngine::setObjectOwnership(overlay, QQmlEngine::CppOwnership);
    return overlay;
}

void LogoutOverlay::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

SessionHandler::SessionHandler(BackendClient& backend, Preferences& preferences, ServiceRegistry& registry,
                               SessionRootView root, QObject* parent)
    : QObject(parent), m_backend(backend), m_preferences(preferences), m_registry(registry), m_root(std::move(root)) {}

SessionHandler::~SessionHandler() {
    if (g_shared == this) g_shared = nullptr;
}

SessionHandler* SessionHandler::shared() { return g_shared; }
bool SessionHandler::hasSession() const { return m_backend.auth().currentSession().has_value(); }
void SessionHandler::setShared(SessionHandler* handler) { g_shared = handler; }

QObject* SessionHandler::rootContext() const { return m_root.context ? m_root.context() : nullptr; }

QCoro::Task<void> SessionHandler::waitForNextFrame() {
    struct State {
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    auto state = std::make_shared<State>();
    auto finish = [state] {
        state->done = true;
        if (state->waiter) std::exchange(state->waiter, nullptr).resume();
    };
    if (m_root.afterNextFrame)
        m_root.afterNextFrame(finish);
    else
        defaultAfterNextFrame(rootContext(), finish);
    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const { return s->done; }
        void await_suspend(std::coroutine_handle<> h) { s->waiter = h; }
        void await_resume() const {}
    };
    co_await Awaiter{state};
}

QCoro::Task<void> SessionHandler::init() {
    if (m_initialised) co_return;
    m_initialised = true;
    const std::optional<Session> session = m_backend.auth().currentSession();
    if (!session)
        debugLog(u"🔒 No existing session on startup – staying on login screen"_qs);
    else
        debugLog(u"🔐 Existing session found on startup: "_qs + session->userId());
    m_lastToken.reset();
    m_loadedUserId.reset();
    m_loadedOfficeId.reset();
    m_firstLoadDone = false;
    m_firstLoadRunning = false;
    if (session) {
        QPointer<SessionHandler> self(this);
        auto run = [self, s = *session] {
            if (!self) return;
            [](QPointer<SessionHandler> self, Session s) -> QCoro::Task<void> {
                try {
                    co_await self->handleSession(s);
                } catch (...) {
                    debugLog(u"❌ Startup handleSession failed: "_qs + describe(std::current_exception()));
                }
            }(self, s);
        };
        if (m_root.afterNextFrame)
            m_root.afterNextFrame(run);
        else
            defaultAfterNextFrame(rootContext(), run);
    }
    m_events = m_backend.auth().onAuthStateChange().listen(this, [this](const AuthState& state) { auto t = onAuthState(state); });
    m_errors = m_backend.auth().errors().listen(this, [this](const BackendException& e) { onAuthError(e); });
}

QCoro::Task<void> SessionHandler::onAuthState(AuthState state) {
    debugLog(u"🔄 Auth state change: "_qs + authEventName(state.event));
    try {
        switch (state.event) {
        case AuthEvent::SignedOut:
            m_firstLoadDone = false;
            m_loadedUserId.reset();
            m_loadedOfficeId.reset();
            m_lastToken.reset();
            // The session ended without a logout of ours (a refresh the backend rejected, a revoked
            // session): the local part of the logout follows, so nobody stays on cached data.
            if (!m_logoutRunning) co_await logout(SignOutScope::Local);
            break;
        case AuthEvent::PasswordRecovery:
            if (rootContext()) Q_EMIT sessionEvent(SessionEvent::PasswordRecovery);
            break;
        case AuthEvent::TokenRefreshed:
        case AuthEvent::InitialSession:
            debugLog(u"⏭️ "_qs + authEventName(state.event) + u" – skipping (handled at startup or irrelevant)."_qs);
            break;
        default:
            if (state.session) co_await handleSession(*state.session, state.event == AuthEvent::SignedIn);
            break;
        }
    } catch (...) {
        debugLog(u"❌ Unhandled error in auth state change handler: "_qs + describe(std::current_exception()));
    }
}

void SessionHandler::onAuthError(const BackendException& error) {
    debugLog(u"❌ Auth state change error: "_qs + error.message + (error.code ? u" ("_qs + *error.code + u")"_qs : QString()));
    const QString code = error.code.value_or(QString());
    if (error.kind == BackendException::Kind::Auth && (code == u"access_denied"_qs || code == u"otp_expired"_qs)) {
        if (QObject* context = rootContext())
            ToastService::shared().logError(
                context, u"Der Login-Link ist abgelaufen oder wurde bereits verwendet. Bitte fordere einen neuen Link an."_qs);
    }
}

void SessionHandler::navigateHome() {
    if (rootContext()) Q_EMIT sessionEvent(SessionEvent::SignedIn);
}

QCoro::Task<void> SessionHandler::handleSession(Session session, bool issuedNow) {
    debugLog(u"handle session"_qs);
    debugLog(u"🔐 Authenticated user: "_qs + session.userId());
    navigateHome();
    if (m_lastToken && *m_lastToken == session.accessToken) {
        debugLog(u"⏭️ Session already handled — skipping one-time work."_qs);
        co_return;
    }
    m_lastToken = session.accessToken;
    QPointer<SessionHandler> self(this);

    // The backend accepts for a user of a practice only an invitation of that practice, which changes
    // nothing the load reads: the call runs beside it. Without a practice an accepted invitation gives
    // the user one, so the rest waits for the call.
    const bool hasPractice = session.officeId().has_value();
    if (hasPractice) {
        (void)acceptInvitations(m_backend);
    } else {
        co_await acceptInvitations(m_backend);
        if (!self) co_return;
    }

    // A restored session may have ended at the backend, and after an invitation a token may name the
    // practice of before: both are refreshed. A session a sign-in issued just now with a practice in
    // it is as current as a refresh would make it.
    const bool refreshNeeded = !issuedNow || !hasPractice;
    const auto current = m_backend.auth().currentSession();
    if (refreshNeeded && current && !current->refreshToken.isEmpty()) {
        std::optional<BackendException> rejected;
        try {
            co_await m_backend.auth().refreshSession();
        } catch (const BackendException& e) {
            if (e.isNetworkFailure())
                debugLog(u"📴 Session refresh übersprungen (offline): "_qs + e.message);
            else if (e.kind == BackendException::Kind::Auth)
                rejected = e;
            else
                throw;
        }
        if (!self) co_return;
        if (rejected) {
            debugLog(u"❌ Session refresh failed: "_qs + rejected->message + u" ("_qs + rejected->code.value_or(QString()) + u")"_qs);
            // A dead session is a logout: cache wiped, login screen (the session ended everywhere).
            if (!m_logoutRunning) co_await logout(SignOutScope::Global);
            co_return;
        }
    }

    navigateHome();
    // The practice as the backend names it now: a restored session's own token may still name the one
    // it was issued for.
    const auto refreshed = m_backend.auth().currentSession();
    const std::optional<qint64> officeId =
        refreshed && refreshed->userId() == session.userId() ? refreshed->officeId() : session.officeId();
    co_await clearCacheOnAccountChange(session.userId(), officeId);
    if (!self) co_return;
    if (m_firstLoadRunning) {
        debugLog(u"⏳ Initial load already in progress, skipping."_qs);
        co_return;
    }
    if (!m_firstLoadDone || m_loadedUserId != session.userId() || m_loadedOfficeId != officeId) {
        if (!m_registry.isRegistered<SubscriptionService>()) co_return;
        m_firstLoadRunning = true;
        m_loadedUserId = session.userId();
        m_loadedOfficeId = officeId;
        try {
            // The orchestrator's realtime and connectivity start, then the load of the cache (a running
            // load is joined).
            SubscriptionService& orchestrator = m_registry.get<SubscriptionService>();
            co_await orchestrator.initializeServices();
            co_await orchestrator.initialLoad();
        } catch (...) {
            if (self) m_firstLoadRunning = false;
            throw;
        }
        if (!self) co_return;
        m_firstLoadDone = true;
        m_firstLoadRunning = false;
        // The device list stopped with the old practice registers this device with the new one.
        if (std::exchange(m_restartDevices, false) && m_registry.isRegistered<DeviceRegistryService>())
            co_await m_registry.get<DeviceRegistryService>().ensureStarted();
    }
}

QCoro::Task<void> SessionHandler::teardownSync() {
    if (m_registry.isRegistered<UniversalEntityService>()) co_await m_registry.get<UniversalEntityService>().disposeAll();
    if (m_registry.isRegistered<UniversalAssociationService>()) co_await m_registry.get<UniversalAssociationService>().disposeAll();
    if (m_registry.isRegistered<UniversalOneToManyService>()) co_await m_registry.get<UniversalOneToManyService>().disposeAll();
    // The practice row has a channel of its own.
    if (m_registry.isRegistered<OfficeService>()) co_await m_registry.get<OfficeService>().stopSubscription();
}

QCoro::Task<void> SessionHandler::wipeCache() {
    // First: a load running for the cache of before ends (it marks nothing in the emptied one), and
    // nothing counts as loaded until the emptied cache is filled again (the set-up check waits for it).
    if (m_registry.isRegistered<SubscriptionService>()) m_registry.get<SubscriptionService>().resetInitialBaseLoad();
    co_await teardownSync();
    if (m_registry.isRegistered<db::AppDatabase>()) co_await m_registry.get<db::AppDatabase>().clearAllTables();
    // Unsaved report drafts are the previous person's or practice's: they do not wait for the next one.
    if (m_registry.isRegistered<ReportDraftService>()) co_await m_registry.get<ReportDraftService>().clearAll();
}

QCoro::Task<std::optional<QString>> SessionHandler::cachedPractice() {
    if (const std::optional<QString> stored = m_preferences.getString(kLastAuthenticatedOfficeIdKey)) co_return *stored;
    // Filled before the practice was remembered: the cache names its practice itself.
    if (!m_registry.isRegistered<OfficeService>()) co_return std::nullopt;
    const std::optional<Office> office = co_await m_registry.get<OfficeService>().getOffice();
    if (!office || !office->id) co_return std::nullopt;
    co_return QString::number(*office->id);
}

QCoro::Task<void> SessionHandler::clearCacheOnAccountChange(QString userId, std::optional<qint64> officeId) {
    const QString practice = officeId ? QString::number(*officeId) : QString();
    QPointer<SessionHandler> self(this);
    try {
        const std::optional<QString> stored = m_preferences.getString(kLastAuthenticatedUserIdKey);
        if (stored && !stored->isEmpty() && *stored != userId) {
            debugLog(u"🧹 Anderer Zugang als zuletzt ("_qs + *stored + u" → "_qs + userId + u") — lokalen Cache leeren."_qs);
            co_await wipeCache();
        } else if (stored && *stored == userId) {
            const std::optional<QString> before = co_await cachedPractice();
            if (!self) co_return;
            if (before && *before != practice) {
                debugLog(u"🧹 Andere Praxis als zuletzt ("_qs + (before->isEmpty() ? u"keine"_qs : *before) + u" → "_qs +
                         (practice.isEmpty() ? u"keine"_qs : practice) + u") — lokalen Cache leeren."_qs);
                // The device list of the old practice ends with it; the first load starts it again.
                if (m_registry.isRegistered<DeviceRegistryService>()) {
                    DeviceRegistryService& devices = m_registry.get<DeviceRegistryService>();
                    m_restartDevices = devices.isStarted();
                    co_await devices.stop();
                }
                co_await wipeCache();
            }
        }
        if (!self) co_return;
        m_preferences.setString(kLastAuthenticatedUserIdKey, userId);
        m_preferences.setString(kLastAuthenticatedOfficeIdKey, practice);
    } catch (...) {
        debugLog(u"⚠️ Cache-Aufraeumen beim Kontowechsel fehlgeschlagen: "_qs + describe(std::current_exception()));
    }
}

QCoro::Task<void> SessionHandler::logout(SignOutScope scope) {
    QPointer<SessionHandler> self(this);
    m_logoutRunning = true;
    LogoutOverlay* overlay = LogoutOverlay::instance();
    const bool coverShown = !overlay->shown() && rootContext();
    if (coverShown) overlay->setShown(true);

    // Every step runs whatever the ones before answered: the device always ends signed out, with its
    // cache empty. A failed step is reported after the login screen is shown.
    std::exception_ptr failure;
    auto step = [&failure](const QString& name, std::exception_ptr error) {
        debugLog(u"❌ Logout failed: "_qs + name + u": "_qs + describe(error));
        if (!failure) failure = error;
    };
    // The device's and the server's sign-out must not hold the login screen back by the load time-out.
    const int requestTimeoutMs = m_backend.timeoutMs();
    m_backend.setTimeoutMs(std::min(requestTimeoutMs, kLogoutRequestTimeoutMs));

    try {
        if (m_registry.isRegistered<DeviceRegistryService>()) {
            DeviceRegistryService& devices = m_registry.get<DeviceRegistryService>();
            co_await devices.markSignedOut();
            co_await devices.stop();
        }
    } catch (...) {
        step(u"Geräteliste"_qs, std::current_exception());
    }
    if (!self) co_return;
    try {
        co_await teardownSync();
    } catch (...) {
        step(u"Abgleich"_qs, std::current_exception());
    }
    if (!self) co_return;
    try {
        co_await m_backend.auth().signOut(scope);
    } catch (...) {
        step(u"Abmeldung am Server"_qs, std::current_exception());
    }
    if (!self) co_return;
    m_backend.setTimeoutMs(requestTimeoutMs);
    if (m_backend.auth().currentSession()) {
        // The backend could not be told: this device forgets the session all the same.
        co_await m_backend.auth().forgetSession();
        if (!self) co_return;
    }
    try {
        if (m_registry.isRegistered<db::AppDatabase>()) co_await m_registry.get<db::AppDatabase>().clearAllTables();
    } catch (...) {
        step(u"Lokaler Cache"_qs, std::current_exception());
    }
    if (!self) co_return;
    try {
        if (m_registry.isRegistered<ReportDraftService>()) co_await m_registry.get<ReportDraftService>().clearAll();
    } catch (...) {
        step(u"Berichtsentwürfe"_qs, std::current_exception());
    }
    if (!self) co_return;
    // Another user on this device starts with every invoice list entry unseen.
    try {
        if (m_registry.isRegistered<InvoiceSeenStateService>()) co_await m_registry.get<InvoiceSeenStateService>().clearAll();
    } catch (...) {
        step(u"Gesehen-Status"_qs, std::current_exception());
    }
    if (!self) co_return;
    if (m_registry.isRegistered<SubscriptionService>()) m_registry.get<SubscriptionService>().resetInitialBaseLoad();
    m_firstLoadDone = false;
    m_firstLoadRunning = false;
    m_loadedUserId.reset();
    m_loadedOfficeId.reset();
    m_lastToken.reset();
    debugLog(u"✅ Logout completed: subscriptions torn down + session + local cache cleared"_qs);

    if (rootContext()) {
        Q_EMIT sessionEvent(SessionEvent::LoggedOut);
        co_await waitForNextFrame();
        if (!self) co_return;
        if (QObject* context = rootContext()) {
            if (failure)
                ToastService::shared().logError(context, u"Ausloggen fehlgeschlagen."_qs);
            else
                ToastService::shared().logInfo(context, u"Erfolgreich ausgeloggt."_qs);
        }
    }
    if (coverShown) overlay->setShown(false);
    m_logoutRunning = false;
}

QCoro::Task<void> initSupabase() {
    SessionHandler* handler = SessionHandler::shared();
    if (!handler) {
        debugLog(u"⚠️ initSupabase ohne Sitzungsverwaltung aufgerufen."_qs);
        co_return;
    }
    co_await handler->init();
}

QCoro::Task<void> logoutSupabase(SignOutScope scope) {
    QPointer<SessionHandler> handler = SessionHandler::shared();
    if (!handler) {
        debugLog(u"⚠️ logoutSupabase ohne Sitzungsverwaltung aufgerufen."_qs);
        co_return;
    }
    co_await handler->logout(scope);
}

void SessionBridge::logout() { auto t = logoutSupabase(); }

bool SessionBridge::hasSession() const {
    ServiceRegistry& registry = ServiceRegistry::instance();
    return registry.isRegistered<BackendClient>() && registry.get<BackendClient>().auth().currentSession().has_value();
}

}  // namespace halvex
