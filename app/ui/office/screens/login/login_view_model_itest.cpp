// The login view model against the stand-in: its mail flows with their cooldowns and the backend's
// rate limits, password sign-in and registration, and input that never reaches the backend.
#include "ui/office/screens/login/login_view_model.h"

#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "test_support/session_harness.h"
#include "test_support/test_util.h"

#include <QRegularExpression>

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Each harness has its own anonymous client, toasts and request count, so flows in one harness
// leave the others' counts alone. The view model is declared last and is therefore destroyed
// first, while the client and the toasts it was given still exist.
struct LoginHarness {
    TestClient client = anonClient();
    RecordingToasts toasts;
    QObject screen;
    int authRequests = 0;
    std::unique_ptr<LoginViewModel> vm;

    explicit LoginHarness(std::optional<QString> initialEmail = std::nullopt, QString testAccount = {}) {
        // The interceptor holds the harness by its address and counts only paths under /auth/v1/;
        // other requests pass uncounted.
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.path.startsWith(u"/auth/v1/"_qs)) ++authRequests;
            co_return;
        });
        // Built after the interceptor is set, so a request made during construction would be
        // counted too.
        vm = std::make_unique<LoginViewModel>(*client, initialEmail, testAccount, &toasts);
    }
    // Taken off before the members go, because the lambda writes to authRequests through the
    // captured harness.
    ~LoginHarness() { client->setSendInterceptor({}); }
    // Leaving the password out empties its field, so a password from an earlier step does not
    // carry over to the next.
    void type(const QString& email, const QString& password = {}) {
        vm->emailController()->setText(email);
        vm->passwordController()->setText(password);
    }
    const LoginState& state() const { return vm->state(); }
    // Whole seconds left, cut off rather than rounded: 29.8 s left reads as 29. Without a cooldown
    // the result is -1, which no lower bound in these tests accepts.
    qint64 cooldownSeconds() const {
        return state().mailCooldownUntil.isValid() ? QDateTime::currentDateTime().secsTo(state().mailCooldownUntil) : -1;
    }
    // The address is lowered before the comparison, so callers may pass it with capitals. Output
    // that is not a number counts as 0 mails.
    int mails(const QString& email) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.outbox_mail WHERE recipient = lower('%1')"_qs.arg(email))
            .trimmed()
            .toInt();
    }
};

TEST(LoginViewModelITest, TheLinkStartsOneCooldownPerAddressAndARateLimitNamesTheWait) {
    // A fresh address per run, so neither an earlier mail nor an earlier limit of the backend can
    // touch the counts below.
    const QString email = uniqueEmail(u"Link"_qs);
    createAccount(email, kPassword);
    LoginHarness h;
    // Blanks and capitals share the cooldown of the plain address; the backend gets the trimmed text.
    h.type(u"  "_qs + email.toUpper() + u" "_qs);
    // The cooldown starts with the request and the backend's limit with its mail: on a slow machine the
    // two lie as far apart as the request took.
    QElapsedTimer request;
    request.start();
    await(h.vm->sendMagicLinkTask(&h.screen));
    // Rounded up to the next full second: 400 ms give 1, 2300 ms give 3.
    const int requestSeconds = int(request.elapsed() / 1000) + 1;
    EXPECT_EQ(h.state().screenState, LoginScreenState::emailSent);
    EXPECT_EQ(h.mails(email), 1);
    // The further second covers the cut-off in cooldownSeconds(): after a request of 400 ms the
    // lowest accepted value is 30 - 1 - 1 = 28.
    EXPECT_GE(h.cooldownSeconds(), 30 - requestSeconds - 1);
    EXPECT_LE(h.cooldownSeconds(), 30);
    EXPECT_TRUE(h.toasts.shown.empty());

    // Another address shows no wait; the first one again shows its own.
    const QDateTime until = h.state().mailCooldownUntil;
    h.type(uniqueEmail(u"anders"_qs));
    EXPECT_FALSE(h.state().mailCooldownUntil.isValid());
    h.type(email.toLower());
    // The very same moment is expected, so retyping an address neither restarts nor extends its
    // wait.
    EXPECT_EQ(h.state().mailCooldownUntil, until);

    // A second request within the backend's limit: back to the form, the hint with the backend's wait.
    h.vm->cancel();
    await(h.vm->sendMagicLinkTask(&h.screen));
    EXPECT_EQ(h.state().screenState, LoginScreenState::initial);
    // Still the one mail from the first request: the refused one sent nothing.
    EXPECT_EQ(h.mails(email), 1);
    // An assertion that ends the test, because the next line reads the first entry.
    ASSERT_EQ(h.toasts.shown.size(), 1u);
    const RecordedToast hint = h.toasts.shown[0];
    EXPECT_EQ(hint.kind, u"blocked"_qs);
    // Anchored at both ends, so the whole text must fit; only the number of seconds is captured,
    // and singular and plural both match.
    const QRegularExpressionMatch m =
        QRegularExpression(u"^Wir haben gerade eben schon eine Mail geschickt\\. Bitte warte noch (\\d+) Sekunden? und sieh auch im Spam-Ordner nach\\.$"_qs)
            .match(hint.message);
    // Without a match the captured text would be empty and read as 0 seconds, so the test stops
    // here.
    ASSERT_TRUE(m.hasMatch()) << hint.message.toStdString();
    // The shown cooldown must follow the number in the hint. With a hint of 27 seconds and
    // requestSeconds at 1, the tolerance is 3 and 24 to 30 pass.
    EXPECT_NEAR(h.cooldownSeconds(), m.captured(1).toInt(), 2 + requestSeconds);
}

TEST(LoginViewModelITest, InputErrorsNeverReachTheBackend) {
    LoginHarness h;
    // One row of input with the flow it goes through and what must be seen afterwards; no toast
    // means that none may appear.
    struct Case {
        QString email;
        QString password;
        std::function<QCoro::Task<void>(LoginViewModel&, QObject*)> flow;
        QString emailError;
        std::optional<RecordedToast> toast;
    };
    const auto link = [](LoginViewModel& vm, QObject* c) { return vm.sendMagicLinkTask(c); };
    const auto login = [](LoginViewModel& vm, QObject* c) { return vm.loginTask(c); };
    const auto reg = [](LoginViewModel& vm, QObject* c) { return vm.registerTask(c); };
    const auto reset = [](LoginViewModel& vm, QObject* c) { return vm.sendPasswordResetTask(c); };
    // The password texts name just the rules that fail: "kurz1" has five characters, a small
    // letter and a digit, so length and capital are missing, while the empty password misses all
    // four. The rows share one view model, so those with a valid address also check that the error
    // of the rows before is gone.
    const std::vector<Case> cases = {
        {u"  "_qs, {}, link, u"E-Mail darf nicht leer sein."_qs, std::nullopt},
        {u"keine-adresse"_qs, {}, reset, u"Bitte gib eine gültige E-Mail-Adresse ein."_qs, std::nullopt},
        {u"a@b.de"_qs, {}, login, {}, RecordedToast{u"blocked"_qs, u"Bitte gib dein Passwort ein."_qs}},
        {u"a@b.de"_qs, u"kurz1"_qs, reg, {},
         RecordedToast{u"blocked"_qs, u"Das Passwort braucht mindestens 8 Zeichen, einen Großbuchstaben."_qs}},
        {u"a@b.de"_qs, {}, reg, {},
         RecordedToast{u"blocked"_qs, u"Das Passwort braucht mindestens 8 Zeichen, einen Kleinbuchstaben, einen Großbuchstaben, eine Ziffer."_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email.toStdString() + " / " + c.password.toStdString());
        // The toasts are shared by the rows, so the count below holds only from an empty list.
        h.toasts.shown.clear();
        h.type(c.email, c.password);
        await(c.flow(*h.vm, &h.screen));
        EXPECT_EQ(h.state().emailError, c.emailError);
        EXPECT_EQ(h.state().showEmailError, !c.emailError.isEmpty());
        EXPECT_EQ(h.toasts.shown.size(), c.toast ? 1u : 0u);
        // The count check above does not stop the test, hence the second look before reading the
        // first toast.
        if (c.toast && !h.toasts.shown.empty()) EXPECT_EQ(h.toasts.shown[0], *c.toast);
    }
    // Checked once for the whole loop, since the counter adds up over the rows.
    EXPECT_EQ(h.authRequests, 0);
    // Typing does not clear a shown error; showing the password form does.
    h.type(u""_qs);
    await(h.vm->sendMagicLinkTask(&h.screen));
    h.type(u"jetzt@richtig.de"_qs);
    EXPECT_TRUE(h.state().showEmailError);
    h.vm->showPasswordLogin();
    EXPECT_FALSE(h.state().showEmailError);
    EXPECT_EQ(h.state().screenState, LoginScreenState::password);
}

TEST(LoginViewModelITest, PasswordSignInRegistrationAndTheAccountMails) {
    const Practice practice = createPractice(u"Praxis Anmeldung"_qs);
    LoginHarness h;
    h.vm->showPasswordLogin();

    h.type(practice.adminEmail, u"falsch"_qs);
    await(h.vm->loginTask(&h.screen));
    EXPECT_TRUE(h.toasts.has(u"blocked"_qs, u"Anmeldung fehlgeschlagen. Prüfe E-Mail und Passwort. Falls du dich gerade registriert hast, "
                                            u"bestätige zuerst den Link in der Bestätigungs-E-Mail."_qs));
    EXPECT_FALSE(h.state().authBusy);
    EXPECT_FALSE(h.client->auth().currentSession());

    // Enter pressed twice: one request.
    h.type(practice.adminEmail, kPassword);
    // The failed attempt above has already been counted, so only the difference tells how many
    // requests the double submit made.
    const int before = h.authRequests;
    // A QCoro task runs at once up to its first suspension, so the busy flag is set before
    // anything is awaited and the second call finds a request running.
    auto first = h.vm->loginTask(&h.screen);
    EXPECT_TRUE(h.state().authBusy);
    auto second = h.vm->loginTask(&h.screen);
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(h.authRequests - before, 1);
    ASSERT_TRUE(h.client->auth().currentSession());
    EXPECT_EQ(h.client->auth().currentSession()->email(), practice.adminEmail.toLower());
    // Success leaves the card on the password form; the view model does not switch its own view.
    EXPECT_EQ(h.state().screenState, LoginScreenState::password);
    EXPECT_FALSE(h.state().authBusy);

    // A registered address: the information toast, no cooldown, the form stays.
    LoginHarness r;
    r.vm->showPasswordLogin();
    h.toasts.shown.clear();
    // This password meets the length, letter and digit rules, so the request does go out and the
    // answer comes from the backend.
    r.type(practice.adminEmail, u"Neues-Passwort-9"_qs);
    await(r.vm->registerTask(&r.screen));
    EXPECT_TRUE(r.toasts.has(u"info"_qs, u"Diese E-Mail ist bereits registriert. Bitte melde dich an — falls du dein Passwort nicht kennst, "
                                         u"nutze den Login-Link oder setze das Passwort zurück."_qs));
    EXPECT_EQ(r.state().screenState, LoginScreenState::password);
    EXPECT_FALSE(r.state().mailCooldownUntil.isValid());

    // A new address: the confirmation mail, its cooldown, and the resend within it hits the limit.
    const QString fresh = uniqueEmail(u"neu"_qs);
    r.type(fresh, u"Neues-Passwort-9"_qs);
    await(r.vm->registerTask(&r.screen));
    EXPECT_EQ(r.state().screenState, LoginScreenState::registrationSent);
    EXPECT_NEAR(r.cooldownSeconds(), 30, 2);
    // Emptied so that the exact count below sees only the resend.
    r.toasts.shown.clear();
    await(r.vm->resendConfirmationTask(&r.screen));
    ASSERT_EQ(r.toasts.shown.size(), 1u);
    EXPECT_EQ(r.toasts.shown[0].kind, u"blocked"_qs);
    // Only the beginning is compared, because the seconds that follow depend on how long the
    // registration took.
    EXPECT_TRUE(r.toasts.shown[0].message.startsWith(u"Wir haben gerade eben schon eine Mail geschickt. Bitte warte noch "_qs));

    // The password mail of an existing account.
    LoginHarness p;
    p.type(practice.adminEmail);
    await(p.vm->sendPasswordResetTask(&p.screen));
    EXPECT_TRUE(p.toasts.has(u"info"_qs, u"Wir haben dir einen Link zum Festlegen deines Passworts geschickt. Bitte prüfe dein Postfach "
                                         u"(auch den Spam-Ordner)."_qs));
    EXPECT_NEAR(p.cooldownSeconds(), 30, 2);
    // The kind tells the password mail from the login and confirmation mails that can go to the
    // same address.
    EXPECT_EQ(QString::fromStdString(latestMail(practice.adminEmail)["kind"].get<std::string>()), u"recovery"_qs);
}

TEST(LoginViewModelITest, TheTestAccountAndThePrefilledAddress) {
    const QString review = u"Review@Halvex.test"_qs;
    LoginHarness h(u"  Review@Halvex.test "_qs, review);
    // Prefilled (trimmed), but not tested until the first edit.
    EXPECT_EQ(h.vm->emailController()->text(), review);
    EXPECT_FALSE(h.state().tester);
    // The detour over an extra letter makes the next call a real change of the text, which setting
    // the prefilled address again would not be.
    h.type(review + u"x"_qs);
    EXPECT_FALSE(h.state().tester);
    h.type(review);
    EXPECT_TRUE(h.state().tester);
    // Capitals matter here, unlike for the cooldown, which ignores them.
    h.type(review.toLower());
    EXPECT_FALSE(h.state().tester) << "compared exactly";
}

}  // namespace
}  // namespace halvex
