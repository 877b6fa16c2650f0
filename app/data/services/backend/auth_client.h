#pragma once

#include "core/stream.h"
#include "data/entities/db/base_entity.h"
#include "data/services/backend/backend_exception.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;
class SecureStorage;

// A signed-in session as the auth service hands it out.
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    qint64 expiresAt = 0;  // seconds since the epoch
    Json user = Json::object();

    QString userId() const;
    QString email() const;
    // app_metadata.office_id; none when the account has no practice yet.
    std::optional<qint64> officeId() const;
    static std::optional<Session> fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const Session& o) const { return accessToken == o.accessToken && refreshToken == o.refreshToken; }
};

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };
QString authEventName(AuthEvent e);

struct AuthState {
    AuthEvent event;
    std::optional<Session> session;
};

enum class SignOutScope { Global, Local, Others };

struct SignUpResult {
    std::optional<Session> session;  // when no confirmation is needed
    Json user;                       // an existing address answers with empty "identities"
};

// The auth part of the backend client (PKCE flow throughout). The session lives in secure storage and is
// refreshed by a timer before it expires; every change is announced on onAuthStateChange(). Opened
// sign-in links go through handleCallbackUrl(); a link that carries an error, or whose code cannot be
// exchanged, is announced on errors() and thrown. Operations throw BackendException.
class AuthClient : public QObject {
    Q_OBJECT
public:
    static inline const QString kCallbackUrl = QStringLiteral("de.halvex.praxis://login-callback");
    static inline const QString kSessionKey = QStringLiteral("halvex.auth.session");
    static inline const QString kVerifierKey = QStringLiteral("halvex.auth.code_verifier");

    AuthClient(BackendClient& client, SecureStorage& storage);
    ~AuthClient() override;

    Stream<AuthState> onAuthStateChange() const { return m_events; }
    Stream<BackendException> errors() const { return m_errors; }
    std::optional<Session> currentSession() const { return m_session; }

    // Restores the stored session (refreshing it when it expired) and announces InitialSession.
    QCoro::Task<void> initialize();

    QCoro::Task<SignUpResult> signUp(QString email, QString password, QString redirectTo = kCallbackUrl);
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Sends a sign-in link (new addresses become accounts when createUser).
    QCoro::Task<void> signInWithOtp(QString email, QString redirectTo = kCallbackUrl, bool createUser = true);
    // Signs in with the six-digit code of a mail (type "email", "signup" or "recovery").
    QCoro::Task<Session> verifyOtp(QString email, QString code, QString type = QStringLiteral("email"));
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo = kCallbackUrl);
    QCoro::Task<void> resendSignUp(QString email, QString redirectTo = kCallbackUrl);
    QCoro::Task<Session> exchangeCodeForSession(QString authCode);
    // Handles "de.halvex.praxis://login-callback?code=…" (or ?error=…, or #access_token=…). False when the
    // link is not a sign-in callback.
    QCoro::Task<bool> handleCallbackUrl(QUrl url);
    QCoro::Task<Session> refreshSession();
    QCoro::Task<Json> getUser();
    // Changes the account ({"password": …}, {"data": {…}}); announces UserUpdated.
    QCoro::Task<Json> updateUser(Json attributes);
    // Ends the session at the backend (failures there are ignored) and forgets it here.
    QCoro::Task<void> signOut(SignOutScope scope = SignOutScope::Global);
    // Forgets the session here only (announces SignedOut when there was one); the backend is not asked.
    QCoro::Task<void> forgetSession() { co_await clearSession(); }

    // A valid access token (refreshed when it expires within a minute); empty without a session.
    QCoro::Task<QString> accessToken();

    // Seconds before expiry at which the timer refreshes.
    static constexpr qint64 kRefreshMarginSeconds = 60;

Q_SIGNALS:
    void refreshFinished();

private:
    QCoro::Task<Json> post(QString path, QByteArray query, Json body, QString bearer = {});
    QCoro::Task<void> setSession(Session s, AuthEvent event);
    QCoro::Task<void> clearSession();
    QCoro::Task<QString> newCodeChallenge(bool recovery);
    void scheduleRefresh();
    void onRefreshTimer();

    BackendClient& m_client;
    SecureStorage& m_storage;
    std::optional<Session> m_session;
    Stream<AuthState> m_events;
    Stream<BackendException> m_errors;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    std::optional<BackendException> m_refreshError;
};

}  // namespace halvex
