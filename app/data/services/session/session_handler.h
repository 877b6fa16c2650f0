#pragma once

#include "core/subscription.h"
#include "data/services/backend/auth_client.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace halvex {

class BackendClient;
class Preferences;
class ServiceRegistry;

inline const QString kLastAuthenticatedUserIdKey = QStringLiteral("last_authenticated_user_id");
// The practice the session named at that user's last one-time work: its id, "" for none.
inline const QString kLastAuthenticatedOfficeIdKey = QStringLiteral("last_authenticated_office_id");

// What the session handling needs of the root view. Without a context nothing is navigated and no toast
// is shown; the default frame wait uses the context's window (or the first window of the application).
struct SessionRootView {
    // The root navigator's current view context (toasts and navigation); none until the root view is built.
    std::function<QObject*()> context;
    // Runs the callback once the next frame has been drawn (or soon, when nothing is drawn).
    std::function<void(std::function<void()>)> afterNextFrame;
};

// What happened to the session, for the root view's navigation. Reported only while a root context
// exists, synchronously: the navigation has been applied when the report returns.
enum class SessionEvent {
    // A session is being handled (restored, signed in, or handled again after its refresh): the
    // calendar, unless the invitation landing page is on top.
    SignedIn,
    // A password-recovery link was opened: the set-password page.
    PasswordRecovery,
    // A logout has done its work: the login page, before the closing toast.
    LoggedOut,
};

// Whether the logout cover is shown; the root window shows LogoutOverlayView while it is (QML singleton
// LogoutOverlay). At most one cover exists at a time.
class LogoutOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    static LogoutOverlay* instance();
    static LogoutOverlay* create(QQmlEngine*, QJSEngine*);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

Q_SIGNALS:
    void shownChanged();

private:
    using QObject::QObject;
    bool m_shown = false;
};

// The session life cycle: a restored session and every later sign-in get their one-time work (pending
// invitations, a refresh, the calendar, a cache wipe when another user signs in or the user's practice
// changed, the first load); a logout tears down sync, ends the session, empties the cache and shows the
// login screen. One instance per process, installed by start-up; the free functions below use it.
class SessionHandler : public QObject {
    Q_OBJECT
public:
    SessionHandler(BackendClient& backend, Preferences& preferences, ServiceRegistry& registry, SessionRootView root = {},
                   QObject* parent = nullptr);
    ~SessionHandler() override;

    static SessionHandler* shared();
    static void setShared(SessionHandler* handler);

    // Schedules the stored session for handling after the next frame and installs the event listener.
    QCoro::Task<void> init();
    // Always ends with the user signed out on this device; see logoutSupabase.
    QCoro::Task<void> logout(SignOutScope scope = SignOutScope::Global);
    bool logoutRunning() const { return m_logoutRunning; }
    // Whether the device holds a session now.
    bool hasSession() const;

    // The session-handling memory (tests read it).
    std::optional<QString> lastHandledAccessToken() const { return m_lastToken; }
    std::optional<QString> loadedUserId() const { return m_loadedUserId; }
    std::optional<qint64> loadedOfficeId() const { return m_loadedOfficeId; }
    bool firstLoadDone() const { return m_firstLoadDone; }

    // Sends the user to the calendar unless the invitation landing page is on top (reports SignedIn).
    void navigateHome();
    // `issuedNow`: the session comes from a sign-in just made, not from storage.
    QCoro::Task<void> handleSession(Session session, bool issuedNow = false);
    // Empties the cache when it was filled for another user, or for this user in another practice
    // (`officeId` is the practice the refreshed session names, none without one); remembers both.
    QCoro::Task<void> clearCacheOnAccountChange(QString userId, std::optional<qint64> officeId);

Q_SIGNALS:
    void sessionEvent(halvex::SessionEvent event);

private:
    QCoro::Task<void> onAuthState(AuthState state);
    void onAuthError(const BackendException& error);
    QCoro::Task<void> teardownSync();
    QCoro::Task<void> wipeCache();
    // The practice the cache was filled for, as stored under kLastAuthenticatedOfficeIdKey ("" for
    // none); without a stored one the cached practice row's id; none when neither is known.
    QCoro::Task<std::optional<QString>> cachedPractice();
    QCoro::Task<void> waitForNextFrame();
    QObject* rootContext() const;

    BackendClient& m_backend;
    Preferences& m_preferences;
    ServiceRegistry& m_registry;
    SessionRootView m_root;
    Subscription m_events;
    Subscription m_errors;
    std::optional<QString> m_lastToken;
    std::optional<QString> m_loadedUserId;
    std::optional<qint64> m_loadedOfficeId;
    // The device list was stopped for a change of practice: it starts again after the first load.
    bool m_restartDevices = false;
    bool m_firstLoadDone = false;
    bool m_firstLoadRunning = false;
    bool m_logoutRunning = false;
    bool m_initialised = false;
};

// Start-up's entry point: handles the restored session and listens to every auth event. Not awaited.
QCoro::Task<void> initSupabase();
// The one way to leave a session. The remote sign-out of this device passes Local; every other caller
// the default. Completes normally also when a step failed.
QCoro::Task<void> logoutSupabase(SignOutScope scope = SignOutScope::Global);

// The sign-out for QML (singleton Session): views pass themselves as the context.
class SessionBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Session)
    QML_SINGLETON
public:
    using QObject::QObject;
    // Starts the logout with the default scope; not waited for.
    Q_INVOKABLE void logout();
    Q_INVOKABLE bool hasSession() const;
};

}  // namespace halvex
