/*
 * Drives the login screen: it validates the typed address, sends one auth request at a time and
 * turns the outcome into state and toasts. Both ways of construction end in start(), which
 * prefills the address and connects the text field. The request tasks share m_requestRunning and
 * follow one pattern: check, mark busy, await, report, then touch members only if the view model
 * still exists. Mail waits are kept per address and shown for the address currently in the field.
 */
#include "ui/office/screens/login/login_view_model.h"

#include "build_settings.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/login/auth_rate_limit.h"
#include "ui/shared/navigation/app_router.h"

#include <QRegularExpression>

namespace halvex {

namespace {

const QString kRedirect = AuthClient::kCallbackUrl;

bool isValidEmailSyntax(const QString& email) {
    static const QRegularExpression re(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_qs);
    return re.match(email).hasMatch();
}

QDateTime now() { return Clock::now().toQDateTime(); }

// The error must not be null, because rethrowing a null pointer is undefined; call it only after a
// failure. A backend exception without a code matches nothing.
bool hasAuthCode(const std::exception_ptr& error, const QString& code) {
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return e.kind == BackendException::Kind::Auth && e.code == code;
    } catch (...) {
    }
    return false;
}

}  // namespace

QString LoginState::screenStateName() const {
    switch (screenState) {
    case LoginScreenState::initial: return u"initial"_qs;
    case LoginScreenState::sendingLink: return u"sendingLink"_qs;
    case LoginScreenState::emailSent: return u"emailSent"_qs;
    case LoginScreenState::password: return u"password"_qs;
    case LoginScreenState::registrationSent: return u"registrationSent"_qs;
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new state lacks a name.
    return {};
}

// Used by QML: start() waits for componentComplete(), when the initial email, router and entry id
// have been set.
LoginViewModel::LoginViewModel(QObject* parent)
    : StateViewModel<LoginState>(LoginState{}, nullptr, parent), m_testAccount(QString::fromUtf8(build::kTestAccountEmail)) {}

// Has all its values at hand and therefore starts at once; a later componentComplete() cannot
// start it a second time. The backend is not owned and must outlive the view model.
LoginViewModel::LoginViewModel(BackendClient& backend, std::optional<QString> initialEmail, QString testAccountEmail,
                               ToastService* toast, QObject* parent)
    : StateViewModel<LoginState>(LoginState{}, toast, parent), m_backend(&backend), m_testAccount(std::move(testAccountEmail)) {
    m_initialEmail = initialEmail.value_or(QString());
    start();
}

LoginViewModel::~LoginViewModel() = default;

void LoginViewModel::setInitialEmail(const QString& email) {
    // After the start the field belongs to the user, so a late initial address is ignored and no
    // signal is sent.
    if (email == m_initialEmail || m_started) return;
    m_initialEmail = email;
    Q_EMIT initialEmailChanged();
}

void LoginViewModel::componentComplete() {
    // An address set as a property takes precedence over the one in the route's arguments.
    if (m_initialEmail.isEmpty())
        if (auto* router = qobject_cast<AppRouter*>(m_router.data()))
            if (const auto args = router->argsFor(m_entryId))
                if (const auto* login = args->as<LoginRouteArgs>()) m_initialEmail = login->initialEmail.value_or(QString());
    start();
}

void LoginViewModel::start() {
    // Makes a repeated start harmless: the signals would otherwise be connected twice and typed
    // text overwritten.
    if (m_started) return;
    m_started = true;
    // The text is set before the signals are connected, so prefilling runs neither handler.
    if (!m_initialEmail.trimmed().isEmpty()) m_email.setText(m_initialEmail.trimmed());
    connect(&m_email, &TextController::textChanged, this, &LoginViewModel::onEmailChanged);
    connect(&m_email, &TextController::textChanged, this, &LoginViewModel::emailChanged);
}

BackendClient& LoginViewModel::backend() {
    if (!m_backend) m_backend = &ServiceRegistry::instance().get<BackendClient>();
    return *m_backend;
}

// Recomputes whatever depends on the address. If A has a wait until 12:00:30, typing B clears the
// shown wait, and returning to A at 12:00:10 brings it back from the map.
void LoginViewModel::onEmailChanged() {
    const QString text = m_email.text();
    const bool tester = !m_testAccount.isEmpty() && text == m_testAccount;
    QDateTime until;
    // An expired entry stays in the map but counts as none, which leaves until as a null
    // QDateTime.
    if (const auto it = m_cooldowns.find(normalise(text)); it != m_cooldowns.end() && it->second > now()) until = it->second;
    update([&](LoginState& s) {
        s.tester = tester;
        s.mailCooldownUntil = until;
    });
}

// Writes the result into the state as well as returning it, so a valid address also removes an
// earlier error message.
bool LoginViewModel::validateEmail() {
    const QString email = trimmedEmail();
    QString error;
    if (email.isEmpty())
        error = u"E-Mail darf nicht leer sein."_qs;
    else if (!isValidEmailSyntax(email))
        error = u"Bitte gib eine gültige E-Mail-Adresse ein."_qs;
    update([&](LoginState& s) {
        s.emailError = error;
        s.showEmailError = !error.isEmpty();
    });
    return error.isEmpty();
}

// Stores the end as a point in time under the address now in the field. The map lets the wait
// survive a change of address, the state shows it immediately.
void LoginViewModel::startMailCooldown(std::chrono::milliseconds duration) {
    const QDateTime end = now().addMSecs(duration.count());
    m_cooldowns[normalise(m_email.text())] = end;
    update([&](LoginState& s) { s.mailCooldownUntil = end; });
}

// Gives nullopt for failures that are no mail rate limit, so callers can choose their own text. A
// wait of 42 seconds reads "Bitte warte noch 42 Sekunden und sieh auch im Spam-Ordner nach."
std::optional<QString> LoginViewModel::mailRateLimitHint(const std::exception_ptr& error) {
    const auto wait = authEmailCooldown(error);
    if (!wait) return std::nullopt;
    return u"Wir haben gerade eben schon eine Mail geschickt. Bitte warte "_qs + remainingCooldownLabel(*wait) +
           u" und sieh auch im Spam-Ordner nach."_qs;
}

QString LoginViewModel::remainingLabel(qint64 ms) const { return remainingCooldownLabel(std::chrono::milliseconds(ms)); }

void LoginViewModel::showPasswordLogin() {
    update([](LoginState& s) {
        s.emailError.clear();
        s.showEmailError = false;
        s.screenState = LoginScreenState::password;
    });
}

void LoginViewModel::cancel() {
    update([](LoginState& s) { s.screenState = LoginScreenState::initial; });
}

// These wrappers start their task and return at once. Outcomes arrive through state and toasts,
// and the tasks catch request errors themselves.
void LoginViewModel::sendMagicLink(QObject* context) { auto t = sendMagicLinkTask(context); }
void LoginViewModel::login(QObject* context) { auto t = loginTask(context); }
void LoginViewModel::registerAccount(QObject* context) { auto t = registerTask(context); }
void LoginViewModel::resendConfirmation(QObject* context) { auto t = resendConfirmationTask(context); }
void LoginViewModel::sendPasswordReset(QObject* context) { auto t = sendPasswordResetTask(context); }

QCoro::Task<void> LoginViewModel::sendMagicLinkTask(QPointer<QObject> context) {
    // The flag is shared by all request tasks, so a second tap or another action during a request
    // is dropped silently.
    if (m_requestRunning || isDisposed()) co_return;
    if (!validateEmail()) co_return;
    // Set only after validation, so the early returns never leave it standing. Nothing suspends
    // between the check and this line, so two tasks cannot both pass.
    m_requestRunning = true;
    OwnerGuard<LoginViewModel> self(this);
    // Held locally because the toast is needed after the await, when the view model may already be
    // gone.
    const ToastRef toasts(toast());
    update([](LoginState& s) { s.screenState = LoginScreenState::sendingLink; });
    debugLog(u"🚀 MagicLink redirect_to = "_qs + kRedirect);
    std::exception_ptr error;
    try {
        co_await backend().auth().signInWithOtp(trimmedEmail(), kRedirect);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logFailure(u"❌ Login-Link senden fehlgeschlagen: "_qs, error);
        // A rate limit is expected behaviour and is shown as a blocked action with its waiting
        // time; other failures are shown as errors.
        if (const auto hint = mailRateLimitHint(error))
            toasts->logBlocked(context, *hint);
        else
            toasts->logError(context, u"Login-Link konnte gerade nicht gesendet werden. Bitte versuche es erneut."_qs);
    }
    // The guard comes before the flag, the cooldown and the state, since these are members of an
    // object that may have been destroyed during the request.
    if (!self) co_return;
    m_requestRunning = false;
    if (!error) {
        startMailCooldown();
        update([](LoginState& s) { s.screenState = LoginScreenState::emailSent; });
        co_return;
    }
    // A refused mail also starts a wait, with the length taken from the failure: "after 42
    // seconds" blocks for 42 s. Other failures start none.
    if (const auto wait = authEmailCooldown(error)) startMailCooldown(*wait);
    update([](LoginState& s) { s.screenState = LoginScreenState::initial; });
}

QCoro::Task<void> LoginViewModel::loginTask(QPointer<QObject> context) {
    if (m_requestRunning || isDisposed()) co_return;
    if (!validateEmail()) co_return;
    const QString password = m_password.text();
    // Only an empty password is refused here. The rules for new passwords are not applied, so
    // accounts with an older, weaker password can still log in.
    if (password.isEmpty()) {
        toast().logBlocked(context, u"Bitte gib dein Passwort ein."_qs);
        co_return;
    }
    m_requestRunning = true;
    OwnerGuard<LoginViewModel> self(this);
    const ToastRef toasts(toast());
    update([](LoginState& s) { s.authBusy = true; });
    std::exception_ptr error;
    try {
        co_await backend().auth().signInWithPassword(trimmedEmail(), password);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logFailure(u"❌ Anmeldung fehlgeschlagen: "_qs, error);
        // This code gets its own text, which also mentions the unconfirmed registration as a
        // possible cause.
        if (hasAuthCode(error, u"invalid_credentials"_qs))
            toasts->logBlocked(context, u"Anmeldung fehlgeschlagen. Prüfe E-Mail und Passwort. Falls du dich gerade registriert hast, "
                                        u"bestätige zuerst den Link in der Bestätigungs-E-Mail."_qs);
        else
            toasts->logError(context, u"Anmeldung fehlgeschlagen. Bitte prüfe E-Mail und Passwort."_qs);
    }
    if (!self) co_return;
    m_requestRunning = false;
    // Success changes nothing else in the state; this task does not navigate.
    update([](LoginState& s) { s.authBusy = false; });
}

QCoro::Task<void> LoginViewModel::registerTask(QPointer<QObject> context) {
    if (m_requestRunning || isDisposed()) co_return;
    if (!validateEmail()) co_return;
    const QString password = m_password.text();
    // Checked before the busy state begins, so a refusal needs no clean-up and sends no request.
    if (const QStringList missing = missingPasswordRequirements(password); !missing.isEmpty()) {
        toast().logBlocked(context, u"Das Passwort braucht "_qs + missing.join(u", "_qs) + u"."_qs);
        co_return;
    }
    m_requestRunning = true;
    OwnerGuard<LoginViewModel> self(this);
    const ToastRef toasts(toast());
    update([](LoginState& s) { s.authBusy = true; });
    std::exception_ptr error;
    SignUpResult result;
    try {
        result = co_await backend().auth().signUp(trimmedEmail(), password, kRedirect);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logFailure(u"❌ Registrierung fehlgeschlagen: "_qs, error);
        toasts->logError(context, u"Registrierung fehlgeschlagen: "_qs + failureMessage(error));
    }
    if (!self) co_return;
    // The result is evaluated only while the screen is shown; the flags below are reset either
    // way.
    if (!error && isContextMounted(context)) {
        const Json& user = result.user;
        // A sign-up for an existing address can succeed without an error; an empty identities
        // array is the sign of it. The type checks come first, so a missing or differently shaped
        // field falls through to the next branch.
        if (user.is_object() && user.contains("identities") && user["identities"].is_array() && user["identities"].empty()) {
            toast().logInfo(context, u"Diese E-Mail ist bereits registriert. Bitte melde dich an — falls du dein Passwort nicht kennst, "
                                     u"nutze den Login-Link oder setze das Passwort zurück."_qs);
        } else if (!result.session) {
            // No session means the address must first be confirmed by mail, so the wait for
            // another mail starts now. With a session neither branch applies and the screen state
            // stays as it is.
            startMailCooldown();
            update([](LoginState& s) { s.screenState = LoginScreenState::registrationSent; });
        }
    }
    m_requestRunning = false;
    update([](LoginState& s) { s.authBusy = false; });
}

QCoro::Task<void> LoginViewModel::resendConfirmationTask(QPointer<QObject> context) {
    // The lambda runs inside mailRequestTask after validation, so it reads the checked address.
    // Nothing follows this await, so the view model may vanish meanwhile without a guard here.
    co_await mailRequestTask(
        context, [this] { return backend().auth().resendSignUp(trimmedEmail(), kRedirect); },
        u"Bestätigungs-E-Mail erneut gesendet. Bitte prüfe dein Postfach (auch den Spam-Ordner)."_qs,
        u"❌ Bestätigungs-E-Mail erneut senden fehlgeschlagen: "_qs, u"Bestätigungs-E-Mail konnte nicht gesendet werden."_qs);
}

QCoro::Task<void> LoginViewModel::sendPasswordResetTask(QPointer<QObject> context) {
    co_await mailRequestTask(
        context, [this] { return backend().auth().resetPasswordForEmail(trimmedEmail(), kRedirect); },
        u"Wir haben dir einen Link zum Festlegen deines Passworts geschickt. Bitte prüfe dein Postfach "
        u"(auch den Spam-Ordner)."_qs,
        u"❌ Passwort-Reset senden fehlgeschlagen: "_qs, u"Link konnte nicht gesendet werden. Bitte erneut versuchen."_qs);
}

// Common course of the mail requests that leave the screen state alone. Function and texts are
// taken by value, so the coroutine's frame owns them across the suspension.
QCoro::Task<void> LoginViewModel::mailRequestTask(QPointer<QObject> context, std::function<QCoro::Task<void>()> request,
                                                  QString sentText, QString failureLog, QString failureText) {
    if (m_requestRunning || isDisposed()) co_return;
    if (!validateEmail()) co_return;
    m_requestRunning = true;
    OwnerGuard<LoginViewModel> self(this);
    const ToastRef toasts(toast());
    update([](LoginState& s) { s.authBusy = true; });
    std::exception_ptr error;
    try {
        co_await request();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logFailure(failureLog, error);
        if (const auto hint = mailRateLimitHint(error))
            toasts->logBlocked(context, *hint);
        else
            toasts->logError(context, failureText);
    }
    if (!self) co_return;
    if (!error) {
        startMailCooldown();
        toast().logInfo(context, sentText);
    } else if (const auto wait = authEmailCooldown(error)) {
        startMailCooldown(*wait);
    }
    m_requestRunning = false;
    update([](LoginState& s) { s.authBusy = false; });
}

void LoginViewModel::dispose() {
    // Repeated calls end here, so the base class is disposed of only once from this method.
    if (isDisposed()) return;
    // Disconnected before the base is disposed, so later text changes no longer reach
    // onEmailChanged() and its state update.
    m_email.disconnect(this);
    StateViewModelBase::dispose();
}

}  // namespace halvex
