/*
 * Holds the current session in memory, mirrors it to secure storage and announces changes as
 * events. The sign-in paths turn a backend answer into a Session and pass it to setSession(),
 * which also sets the timer for the next refresh. Flows that end in a link first store a code
 * verifier, which exchangeCodeForSession() reads back when the link arrives. Concurrent refreshes
 * share one request and its outcome. Because the object can be destroyed while a coroutine is
 * suspended, a QPointer is tested before members are used again in the places where that matters.
 */
#include "data/services/backend/auth_client.h"

#include "core/safe_json.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/secure_storage/secure_storage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

namespace halvex {

namespace {

// Appended to the stored verifier so that the later exchange knows it began as a password reset.
// The verifier is hexadecimal and has no "/", so the marker cannot be mistaken for part of it.
const QString kRecoveryMarker = u"/PASSWORD_RECOVERY"_qs;

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Gives an empty string for a non-object, a missing key or a value of another type. The contains()
// test must come first, since indexing a const object with a missing key is undefined in
// nlohmann::json.
QString text(const Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return {};
    return QString::fromStdString(j[key].get<std::string>());
}

// Percent-encoding keeps a "&" or "?" in the target from being read as part of the outer query.
QByteArray redirectQuery(const QString& redirectTo) {
    return redirectTo.isEmpty() ? QByteArray() : "redirect_to=" + QUrl::toPercentEncoding(redirectTo);
}

BackendException missingSession() {
    return BackendException(BackendException::Kind::Auth, 0, u"session_missing"_qs, u"Auth session missing!"_qs);
}

}  // namespace

QString Session::userId() const { return text(user, "id"); }
QString Session::email() const { return text(user, "email"); }

// Accepts integers and floating-point numbers, the latter cut towards zero, so 12.0 gives 12. A
// number held as a string gives none.
std::optional<qint64> Session::officeId() const {
    if (!user.is_object() || !user.contains("app_metadata")) return std::nullopt;
    const Json& meta = user["app_metadata"];
    if (!meta.is_object() || !meta.contains("office_id")) return std::nullopt;
    const Json& v = meta["office_id"];
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_number()) return qint64(v.get<double>());
    return std::nullopt;
}

// Both tokens are required, since a session without a refresh token could not be renewed. Other
// missing fields keep their defaults.
std::optional<Session> Session::fromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Session s;
    s.accessToken = text(j, "access_token");
    s.refreshToken = text(j, "refresh_token");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty()) return std::nullopt;
    if (const QString t = text(j, "token_type"); !t.isEmpty()) s.tokenType = t;
    if (j.contains("expires_in") && j["expires_in"].is_number()) s.expiresIn = j["expires_in"].get<qint64>();
    // The absolute time wins when present. Otherwise it is derived from the lifetime, which must
    // therefore be read first: at second 1000 with a lifetime of 3600 the session ends at 4600.
    if (j.contains("expires_at") && j["expires_at"].is_number()) s.expiresAt = j["expires_at"].get<qint64>();
    else s.expiresAt = nowSeconds() + s.expiresIn;
    if (j.contains("user") && j["user"].is_object()) s.user = j["user"];
    return s;
}

// Uses the same keys as fromJson(), so a stored session can be read back.
Json Session::toJson() const {
    Json j = Json::object();
    j["access_token"] = accessToken.toStdString();
    j["token_type"] = tokenType.toStdString();
    j["expires_in"] = expiresIn;
    // Without the absolute time, a session loaded from storage would count its full lifetime again
    // from the moment of loading.
    j["expires_at"] = expiresAt;
    j["refresh_token"] = refreshToken.toStdString();
    j["user"] = user;
    return j;
}

QString authEventName(AuthEvent e) {
    switch (e) {
    case AuthEvent::InitialSession: return u"initialSession"_qs;
    case AuthEvent::SignedIn: return u"signedIn"_qs;
    case AuthEvent::SignedOut: return u"signedOut"_qs;
    case AuthEvent::TokenRefreshed: return u"tokenRefreshed"_qs;
    case AuthEvent::UserUpdated: return u"userUpdated"_qs;
    case AuthEvent::PasswordRecovery: return u"passwordRecovery"_qs;
    }
    return {};
}

// The timer fires once per session; each new session sets it again through setSession().
AuthClient::AuthClient(BackendClient& client, SecureStorage& storage) : m_client(client), m_storage(storage) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AuthClient::onRefreshTimer);
}

AuthClient::~AuthClient() = default;

// Common route for the POST requests here. Without a bearer the publishable key is sent, as in
// sign-in, where no user token exists yet. An error status is thrown as an Auth exception.
QCoro::Task<Json> AuthClient::post(QString path, QByteArray query, Json body, QString bearer) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/auth/v1/"_qs + path;
    r.query = query;
    r.body = QByteArray::fromStdString(body.dump());
    r.authorization = HttpRequest::Authorization::Given;
    r.bearer = bearer.isEmpty() ? m_client.config().publishableKey : bearer;
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Auth, res.status, res.body);
    // An empty or unreadable body becomes an empty object, so callers can look up keys;
    // Session::fromJson() then finds no tokens and returns none.
    if (res.body.trimmed().isEmpty()) co_return Json::object();
    Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    co_return j.is_discarded() ? Json::object() : j;
}

// Creates the PKCE pair: the verifier stays on the device and only its hash is returned for the
// request. 32 random bytes give 64 hex characters, and the SHA-256 hash gives 43 characters of
// base64url without padding.
QCoro::Task<QString> AuthClient::newCodeChallenge(bool recovery) {
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QString verifier = QString::fromLatin1(random.toHex());
    // Stored before the request goes out, so it is there when the link comes back. There is one
    // slot, so each new request replaces the previous verifier.
    co_await m_storage.write(kVerifierKey, verifier + (recovery ? kRecoveryMarker : QString()));
    co_return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Results are returned as copies: QCoro's promise moves from a non-const lvalue given to co_return.
QCoro::Task<void> AuthClient::setSession(Session s, AuthEvent event) {
    // Memory and timer are updated before the first await, so other callers already see the new
    // token while the write is running.
    m_session = s;
    scheduleRefresh();
    QPointer<AuthClient> self(this);
    try {
        co_await m_storage.write(kSessionKey, QString::fromStdString(s.toJson().dump()));
    } catch (const SecureStorageError& e) {
        // A failed write is only logged: the session goes on in memory but may be missing after a
        // restart.
        debugLog(u"⚠️ Sitzung konnte nicht gespeichert werden: "_qs + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    m_events.add(AuthState{event, m_session});
}

QCoro::Task<void> AuthClient::clearSession() {
    // Remembered before the reset, because SignedOut is sent only if there was a session. The
    // stored entry is removed in either case.
    const bool had = m_session.has_value();
    m_session.reset();
    m_refreshTimer.stop();
    QPointer<AuthClient> self(this);
    try {
        co_await m_storage.remove(kSessionKey);
    } catch (const SecureStorageError& e) {
        debugLog(u"⚠️ Sitzung konnte nicht entfernt werden: "_qs + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    if (had) m_events.add(AuthState{AuthEvent::SignedOut, std::nullopt});
}

void AuthClient::scheduleRefresh() {
    if (!m_session) {
        m_refreshTimer.stop();
        return;
    }
    // An expiry already inside the margin gives a negative difference, which becomes 0, so the
    // timer fires at once.
    const qint64 delay = std::max<qint64>(0, m_session->expiresAt - kRefreshMarginSeconds - nowSeconds());
    // QTimer takes an int of milliseconds, which ends at about 24.8 days. The product is computed
    // in 64 bits and capped before the cast, so a longer lifetime just refreshes earlier.
    m_refreshTimer.start(int(std::min<qint64>(delay * 1000, std::numeric_limits<int>::max())));
}

void AuthClient::onRefreshTimer() {
    // The pointer is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would vanish with the temporary lambda at the first suspension.
    [](QPointer<AuthClient> self) -> QCoro::Task<void> {
        try {
            co_await self->refreshSession();
        } catch (const BackendException& e) {
            if (!self) co_return;
            if (e.isNetworkFailure()) {
                debugLog(u"📴 Session refresh übersprungen (offline): "_qs + e.message);
                // Without a network the session is kept, so the refresh is tried again after 30
                // seconds. After other failures refreshSession() has already ended the session and
                // no timer is needed.
                self->m_refreshTimer.start(30000);
            } else {
                debugLog(u"❌ Session refresh failed: "_qs + e.message);
            }
        }
    }(QPointer<AuthClient>(this));
}

// Restores the stored session and announces it. Missing, unreadable or incomplete data means
// starting signed out.
QCoro::Task<void> AuthClient::initialize() {
    std::optional<Session> stored;
    try {
        if (const auto text = co_await m_storage.read(kSessionKey))
            stored = Session::fromJson(parseJsonLimited<Json>(text->toStdString(), kMaxJsonReplyBytes));
    } catch (const SecureStorageError& e) {
        debugLog(u"⚠️ Gespeicherte Sitzung nicht lesbar: "_qs + QString::fromUtf8(e.what()));
    }
    m_session = stored;
    // A session at or near its end is refreshed before it is announced, so listeners do not start
    // with a stale token.
    if (m_session && m_session->expiresAt - kRefreshMarginSeconds <= nowSeconds()) {
        try {
            co_await refreshSession();
        } catch (const BackendException& e) {
            // Offline, the old session stays, so the user remains signed in.
            if (!e.isNetworkFailure()) m_session.reset();
        }
    }
    // If the refresh failed for lack of a network the session is overdue, so this sets a delay of
    // 0 and the timer takes over the retries.
    scheduleRefresh();
    // Sent even without a session, so listeners also learn of a signed-out start.
    m_events.add(AuthState{AuthEvent::InitialSession, m_session});
}

QCoro::Task<SignUpResult> AuthClient::signUp(QString email, QString password, QString redirectTo) {
    Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
    body["code_challenge"] = (co_await newCodeChallenge(false)).toStdString();
    body["code_challenge_method"] = "s256";
    const Json answer = co_await post(u"signup"_qs, redirectQuery(redirectTo), body);
    SignUpResult result;
    // With tokens in the answer the user is signed in at once. Otherwise the answer describes the
    // user, under "user" or directly, and no session is set.
    if (auto s = Session::fromJson(answer)) {
        result.session = s;
        result.user = s->user;
        co_await setSession(*s, AuthEvent::SignedIn);
    } else {
        result.user = answer.contains("user") && answer["user"].is_object() ? answer["user"] : answer;
    }
    co_return result;
}

// The address is trimmed but the password is not, since blanks may belong to it.
QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password) {
    const Json answer = co_await post(u"token"_qs, "grant_type=password",
                                      {{"email", email.trimmed().toStdString()}, {"password", password.toStdString()}});
    const auto s = Session::fromJson(answer);
    // A successful status without tokens is reported as a failure, so callers receive either a
    // session or an exception.
    if (!s) throw BackendException(BackendException::Kind::Auth, 500, u"unexpected_failure"_qs, u"no session in the answer"_qs);
    co_await setSession(*s, AuthEvent::SignedIn);
    co_return *s;
}

// Returns no session; that comes later from verifyOtp() with the code or from handleCallbackUrl()
// with the link.
QCoro::Task<void> AuthClient::signInWithOtp(QString email, QString redirectTo, bool createUser) {
    Json body = {{"email", email.trimmed().toStdString()}, {"create_user", createUser}};
    body["code_challenge"] = (co_await newCodeChallenge(false)).toStdString();
    body["code_challenge_method"] = "s256";
    co_await post(u"otp"_qs, redirectQuery(redirectTo), body);
}

// Needs no stored verifier. The type goes to the backend and also picks the event: "recovery" is
// announced as PasswordRecovery, the rest as SignedIn.
QCoro::Task<Session> AuthClient::verifyOtp(QString email, QString code, QString type) {
    const Json answer = co_await post(u"verify"_qs, {},
                                      {{"email", email.trimmed().toStdString()}, {"token", code.trimmed().toStdString()},
                                       {"type", type.toStdString()}});
    const auto s = Session::fromJson(answer);
    if (!s) throw BackendException(BackendException::Kind::Auth, 500, u"unexpected_failure"_qs, u"no session in the answer"_qs);
    co_await setSession(*s, type == u"recovery" ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
    co_return *s;
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo) {
    Json body = {{"email", email.trimmed().toStdString()}};
    // True marks the stored verifier, which makes the later exchange announce PasswordRecovery
    // instead of SignedIn.
    body["code_challenge"] = (co_await newCodeChallenge(true)).toStdString();
    body["code_challenge_method"] = "s256";
    co_await post(u"recover"_qs, redirectQuery(redirectTo), body);
}

QCoro::Task<void> AuthClient::resendSignUp(QString email, QString redirectTo) {
    Json body = {{"type", "signup"}, {"email", email.trimmed().toStdString()}};
    // Replaces the verifier from the first sign-up, so a code bound to the earlier challenge no
    // longer fits.
    body["code_challenge"] = (co_await newCodeChallenge(false)).toStdString();
    body["code_challenge_method"] = "s256";
    co_await post(u"resend"_qs, redirectQuery(redirectTo), body);
}

QCoro::Task<Session> AuthClient::exchangeCodeForSession(QString authCode) {
    const auto stored = co_await m_storage.read(kVerifierKey);
    // Happens when the link is opened on a device other than the one that asked for it, or after
    // the verifier was used; no request is sent.
    if (!stored || stored->isEmpty())
        throw BackendException(BackendException::Kind::Auth, 400, u"pkce_code_verifier_not_found"_qs,
                               u"Code verifier could not be found in local storage."_qs);
    const bool recovery = stored->endsWith(kRecoveryMarker);
    // "ab12/PASSWORD_RECOVERY" becomes "ab12", since the backend must receive exactly the text
    // that was hashed.
    const QString verifier = recovery ? stored->chopped(kRecoveryMarker.size()) : *stored;
    const Json answer = co_await post(u"token"_qs, "grant_type=pkce",
                                      {{"auth_code", authCode.toStdString()}, {"code_verifier", verifier.toStdString()}});
    // Removed only after the backend has answered with success, so a failed request leaves it for
    // another try.
    co_await m_storage.remove(kVerifierKey);
    const auto s = Session::fromJson(answer);
    if (!s) throw BackendException(BackendException::Kind::Auth, 500, u"unexpected_failure"_qs, u"no session in the answer"_qs);
    co_await setSession(*s, recovery ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
    co_return *s;
}

// True means the link belonged to this client, even if signing in failed: backend errors go to
// m_errors instead of the caller. False leaves the link to others.
QCoro::Task<bool> AuthClient::handleCallbackUrl(QUrl url) {
    const QUrl callback(kCallbackUrl);
    // Browsers and URL tools hand the link on in its normal form, with "/" as the path.
    const bool pathMatches = url.path() == callback.path() || (callback.path().isEmpty() && url.path() == u"/"_qs);
    if (url.scheme() != callback.scheme() || url.host() != callback.host() || !pathMatches) co_return false;
    QUrlQuery params(url.query());
    const QUrlQuery fragment(url.fragment());
    // Results can arrive in the query or after "#", so both are merged. queryItemValue() returns
    // the first match, so the query wins over the fragment.
    for (const auto& [k, v] : fragment.queryItems(QUrl::FullyDecoded)) params.addQueryItem(k, v);
    auto param = [&](const QString& key) { return params.queryItemValue(key, QUrl::FullyDecoded); };

    if (params.hasQueryItem(u"error"_qs) || params.hasQueryItem(u"error_code"_qs)) {
        // The more specific error_code is preferred, with error as the fallback.
        const QString code = param(u"error_code"_qs).isEmpty() ? param(u"error"_qs) : param(u"error_code"_qs);
        QString message = param(u"error_description"_qs);
        // QUrlQuery leaves "+" as it is, so "link+is+invalid" would otherwise be shown with the
        // plus signs.
        message.replace(u'+', u' ');
        m_errors.add(BackendException(BackendException::Kind::Auth, 0, code, message.isEmpty() ? code : message));
        co_return true;
    }
    QPointer<AuthClient> self(this);
    try {
        if (params.hasQueryItem(u"code"_qs)) {
            co_await exchangeCodeForSession(param(u"code"_qs));
        } else if (params.hasQueryItem(u"access_token"_qs)) {
            Session s;
            s.accessToken = param(u"access_token"_qs);
            s.refreshToken = param(u"refresh_token"_qs);
            s.expiresIn = param(u"expires_in"_qs).toLongLong();
            // The same rule as in Session::fromJson(): an absolute expiry if given, otherwise now
            // plus the lifetime.
            s.expiresAt = param(u"expires_at"_qs).isEmpty() ? nowSeconds() + s.expiresIn : param(u"expires_at"_qs).toLongLong();
            HttpRequest r;
            r.path = u"/auth/v1/user"_qs;
            r.authorization = HttpRequest::Authorization::Given;
            // The link carries no user data, so it is fetched with the new token before the
            // session is set; a refused token throws and leaves the current session alone.
            r.bearer = s.accessToken;
            const HttpResponse res = co_await m_client.send(std::move(r));
            if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Auth, res.status, res.body);
            s.user = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
            if (!self) co_return true;
            co_await setSession(s, param(u"type"_qs) == u"recovery" ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
        } else {
            co_return false;
        }
    } catch (const BackendException& e) {
        if (self) m_errors.add(e);
    }
    co_return true;
}

// The first caller sends the request; callers that arrive meanwhile wait for its signal and get
// the same session or the same error. Otherwise the same refresh token would be sent several
// times.
QCoro::Task<Session> AuthClient::refreshSession() {
    QPointer<AuthClient> self(this);
    if (m_refreshing) {
        co_await qCoro(this, &AuthClient::refreshFinished);
        if (!self) throw missingSession();
        if (m_refreshError) throw *m_refreshError;
        if (!m_session) throw missingSession();
        co_return Session(*m_session);
    }
    if (!m_session) throw missingSession();
    // Set before the first await, since another caller can enter as soon as this one suspends.
    m_refreshing = true;
    m_refreshError.reset();
    // Kept outside the handler because co_await is not allowed inside a catch block and
    // clearSession() must be awaited.
    std::optional<BackendException> failure;
    try {
        const Json answer = co_await post(u"token"_qs, "grant_type=refresh_token",
                                          {{"refresh_token", m_session->refreshToken.toStdString()}});
        if (!self) throw missingSession();
        const auto s = Session::fromJson(answer);
        if (!s) throw BackendException(BackendException::Kind::Auth, 500, u"unexpected_failure"_qs, u"no session in the answer"_qs);
        co_await setSession(*s, AuthEvent::TokenRefreshed);
    } catch (const BackendException& e) {
        failure = e;
    }
    // The exception for a destroyed client is caught just above as well, so the pointer must be
    // tested again before members are touched.
    if (!self) throw missingSession();
    // A network failure says nothing about the session, so it is kept; any other failure ends it.
    if (failure && !failure->isNetworkFailure()) co_await clearSession();
    if (!self) throw missingSession();
    // Flag and error are set before the signal, because the waiting callers read them when they
    // resume.
    m_refreshing = false;
    m_refreshError = failure;
    Q_EMIT refreshFinished();
    if (failure) throw *failure;
    co_return Session(*m_session);
}

// Returns an empty string when signed out, so callers must test for it. Near the expiry it
// refreshes first.
QCoro::Task<QString> AuthClient::accessToken() {
    if (!m_session) co_return QString();
    if (m_session->expiresAt - kRefreshMarginSeconds <= nowSeconds()) {
        QPointer<AuthClient> self(this);
        try {
            // The error is dropped on purpose: offline the old token is still returned, while
            // after a refusal the session is gone and the result is empty.
            co_await refreshSession();
        } catch (const BackendException&) {
        }
        if (!self || !m_session) co_return QString();
    }
    co_return QString(m_session->accessToken);
}

// Asks the backend and returns the answer without changing the session held here.
QCoro::Task<Json> AuthClient::getUser() {
    const QString token = co_await accessToken();
    if (token.isEmpty()) throw missingSession();
    HttpRequest r;
    r.path = u"/auth/v1/user"_qs;
    r.authorization = HttpRequest::Authorization::Given;
    r.bearer = token;
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Auth, res.status, res.body);
    co_return parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
}

QCoro::Task<Json> AuthClient::updateUser(Json attributes) {
    const QString token = co_await accessToken();
    if (token.isEmpty()) throw missingSession();
    HttpRequest r;
    r.method = "PUT";
    r.path = u"/auth/v1/user"_qs;
    r.body = QByteArray::fromStdString(attributes.dump());
    r.authorization = HttpRequest::Authorization::Given;
    r.bearer = token;
    QPointer<AuthClient> self(this);
    const HttpResponse res = co_await m_client.send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Auth, res.status, res.body);
    const Json user = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    // Nothing is stored if the user signed out during the request or the answer is no object.
    if (self && m_session && user.is_object()) {
        // Copied after the request, so tokens refreshed in the meantime are kept and only the user
        // data changes.
        Session s = *m_session;
        s.user = user;
        co_await setSession(s, AuthEvent::UserUpdated);
    }
    co_return user;
}

// Ends the session at the backend first and then here. Without a session no request is sent, but a
// stored entry is still removed.
QCoro::Task<void> AuthClient::signOut(SignOutScope scope) {
    QPointer<AuthClient> self(this);
    if (m_session) {
        const QByteArray name = scope == SignOutScope::Global ? "global" : scope == SignOutScope::Local ? "local" : "others";
        try {
            // Uses the token as held, not accessToken(), so signing out does not trigger a
            // refresh.
            co_await post(u"logout"_qs, "scope=" + name, Json::object(), m_session->accessToken);
        } catch (const BackendException& e) {
            // An unknown or expired session has ended already; an unreachable backend keeps it.
            if (e.isNetworkFailure() || !(e.status == 401 || e.status == 403 || e.status == 404)) throw;
        }
    }
    if (!self) co_return;
    // The scope "others" ends sessions elsewhere, so this one must stay.
    if (scope != SignOutScope::Others) co_await clearSession();
}

}  // namespace halvex
