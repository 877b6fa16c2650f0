#pragma once

#include <functional>

#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QPointer>
#include <QQmlParserStatus>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>

namespace halvex {

class BackendClient;

// Which view the login card shows.
class LoginScreenStates {
    Q_GADGET
public:
    enum class Value { initial, sendingLink, emailSent, password, registrationSent };
    Q_ENUM(Value)
};
using LoginScreenState = LoginScreenStates::Value;

struct LoginState {
    Q_GADGET
    Q_PROPERTY(QString emailError MEMBER emailError)
    Q_PROPERTY(bool showEmailError MEMBER showEmailError)
    Q_PROPERTY(QString screenState READ screenStateName)
    Q_PROPERTY(bool authBusy MEMBER authBusy)
    Q_PROPERTY(QDateTime mailCooldownUntil MEMBER mailCooldownUntil)
    Q_PROPERTY(bool tester MEMBER tester)
public:
    QString emailError;  // empty: none
    bool showEmailError = false;
    LoginScreenState screenState = LoginScreenState::initial;
    bool authBusy = false;
    QDateTime mailCooldownUntil;  // invalid: none
    bool tester = false;

    QString screenStateName() const;
    friend bool operator==(const LoginState&, const LoginState&) = default;
};

// The login screen's logic: sign-in by e-mail link or password, registration, the confirmation and
// password mails, one mail cooldown per address, and the backend's rate limits as waits and hints. A
// successful sign-in is left to the session handling. QML creates it with the screen (initialEmail set
// at creation); C++ tests construct it with a backend client.
class LoginViewModel : public StateViewModel<LoginState>, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(TextController* emailController READ emailController CONSTANT)
    Q_PROPERTY(TextController* passwordController READ passwordController CONSTANT)
    Q_PROPERTY(QString initialEmail READ initialEmail WRITE setInitialEmail NOTIFY initialEmailChanged)
    Q_PROPERTY(QString trimmedEmail READ trimmedEmail NOTIFY emailChanged)
    Q_PROPERTY(QString testAccountEmail READ testAccountEmail CONSTANT)
    // The route page's router and entry: the route's initialEmail is read from them at creation.
    Q_PROPERTY(QObject* router MEMBER m_router)
    Q_PROPERTY(int entryId MEMBER m_entryId)

public:
    explicit LoginViewModel(QObject* parent = nullptr);
    // Ready at once: the initial e-mail is applied and the field listener attached.
    LoginViewModel(BackendClient& backend, std::optional<QString> initialEmail, QString testAccountEmail = {},
                   ToastService* toast = nullptr, QObject* parent = nullptr);
    ~LoginViewModel() override;

    void classBegin() override {}
    void componentComplete() override;

    TextController* emailController() { return &m_email; }
    TextController* passwordController() { return &m_password; }
    QString initialEmail() const { return m_initialEmail; }
    void setInitialEmail(const QString& email);
    QString trimmedEmail() const { return m_email.text().trimmed(); }
    QString testAccountEmail() const { return m_testAccount; }
    QDateTime mailCooldownUntil() const { return state().mailCooldownUntil; }

    Q_INVOKABLE void showPasswordLogin();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void sendMagicLink(QObject* context);
    Q_INVOKABLE void login(QObject* context);
    Q_INVOKABLE void registerAccount(QObject* context);
    Q_INVOKABLE void resendConfirmation(QObject* context);
    Q_INVOKABLE void sendPasswordReset(QObject* context);
    Q_INVOKABLE QString remainingLabel(qint64 ms) const;
    void dispose() override;

    // The flows as tasks (tests await them; the invokables start them).
    QCoro::Task<void> sendMagicLinkTask(QPointer<QObject> context);
    QCoro::Task<void> loginTask(QPointer<QObject> context);
    QCoro::Task<void> registerTask(QPointer<QObject> context);
    QCoro::Task<void> resendConfirmationTask(QPointer<QObject> context);
    QCoro::Task<void> sendPasswordResetTask(QPointer<QObject> context);
    // A mail request (confirmation, password reset): busy while it runs, the cooldown and a toast after.
    QCoro::Task<void> mailRequestTask(QPointer<QObject> context, std::function<QCoro::Task<void>()> request,
                                      QString sentText, QString failureLog, QString failureText);

    // A request of any flow is running; a second submit is ignored then.
    bool requestRunning() const { return m_requestRunning; }

    static QString normalise(const QString& email) { return email.trimmed().toLower(); }

Q_SIGNALS:
    void initialEmailChanged();
    void emailChanged();

private:
    void start();
    void onEmailChanged();
    bool validateEmail();
    void startMailCooldown(std::chrono::milliseconds duration = std::chrono::seconds(30));
    // The text for a mail refused as sent too recently (the caller starts the cooldown), none for another failure.
    static std::optional<QString> mailRateLimitHint(const std::exception_ptr& error);
    BackendClient& backend();
    template <typename F>
    void update(F change) {
        LoginState s = state();
        change(s);
        setState(std::move(s));
    }

    BackendClient* m_backend = nullptr;
    QPointer<QObject> m_router;
    int m_entryId = 0;
    TextController m_email;
    TextController m_password;
    QString m_initialEmail;
    QString m_testAccount;
    std::map<QString, QDateTime> m_cooldowns;
    bool m_started = false;
    bool m_requestRunning = false;
};

}  // namespace halvex
