#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUrlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

struct EventLog {
    std::vector<AuthState> states;
    std::vector<BackendException> errors;
    Subscription a, b;
    explicit EventLog(AuthClient& auth)
        : a(auth.onAuthStateChange().listen([this](const AuthState& s) { states.push_back(s); })),
          b(auth.errors().listen([this](const BackendException& e) { errors.push_back(e); })) {}
    std::vector<AuthEvent> events() const {
        std::vector<AuthEvent> out;
        for (const auto& s : states) out.push_back(s.event);
        return out;
    }
};

QString mailLink(const QString& email) {
    const Json mail = latestMail(email);
    EXPECT_TRUE(mail.is_object()) << "no mail to " << email.toStdString();
    return QString::fromStdString(mail["links"][0].get<std::string>());
}

TEST(AuthClientTest, SignUpNeedsConfirmationAndTheLinkSignsInWithPkce) {
    auto c = anonClient();
    EventLog log(c->auth());
    const QString email = uniqueEmail(u"signup"_qs);

    const SignUpResult r = await(c->auth().signUp(email, kPassword));
    EXPECT_FALSE(r.session);
    EXPECT_EQ(r.user["email"], email.toLower().toStdString());
    EXPECT_EQ(r.user["identities"].size(), 1u);
    EXPECT_THROW(await(c->auth().signInWithPassword(email, kPassword)), BackendException);
    EXPECT_EQ(backendFailure([&] { await(c->auth().signInWithPassword(email, kPassword)); }).code, u"email_not_confirmed"_qs);

    // The mail's link lands on the callback with a code, which the client exchanges with its verifier.
    const QString location = openLink(mailLink(email));
    EXPECT_THAT(location.toStdString(), MatchesRegex("de\\.halvex\\.praxis://login-callback\\?code=[-0-9a-f]+"));
    EXPECT_TRUE(await(c->auth().handleCallbackUrl(QUrl(location))));
    ASSERT_TRUE(c->auth().currentSession());
    EXPECT_EQ(c->auth().currentSession()->email(), email.toLower());
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::SignedIn});
    EXPECT_TRUE(c.storage->entries.contains(AuthClient::kSessionKey));
    EXPECT_FALSE(c.storage->entries.contains(AuthClient::kVerifierKey));
    EXPECT_FALSE(await(c->auth().getUser())["email_confirmed_at"].is_null());

    // The password of the sign-up works once the address is confirmed.
    auto other = anonClient();
    EXPECT_NO_THROW(await(other->auth().signInWithPassword(email, kPassword)));
}

TEST(AuthClientTest, SignUpOfARegisteredAddressAnswersWithoutIdentities) {
    const QString email = uniqueEmail(u"taken"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    const SignUpResult r = await(c->auth().signUp(email, u"Anderes-Passwort-2"_qs));
    EXPECT_FALSE(r.session);
    EXPECT_TRUE(r.user["identities"].is_array());
    EXPECT_TRUE(r.user["identities"].empty());
    EXPECT_TRUE(latestMail(email).is_null());
}

TEST(AuthClientTest, PasswordSignInAndItsRefusals) {
    const QString email = uniqueEmail(u"password"_qs);
    const QString userId = createAccount(email, kPassword);
    auto c = anonClient();
    EventLog log(c->auth());
    const Session s = await(c->auth().signInWithPassword(email.toUpper(), kPassword));
    EXPECT_EQ(s.userId(), userId);
    EXPECT_EQ(s.tokenType, u"bearer"_qs);
    EXPECT_GT(s.expiresAt, QDateTime::currentSecsSinceEpoch() + 3000);
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::SignedIn});

    for (const auto& attempt : {std::pair{email, u"falsch"_qs}, std::pair{uniqueEmail(), kPassword}}) {
        const auto e = backendFailure([&] { await(anonClient()->auth().signInWithPassword(attempt.first, attempt.second)); });
        EXPECT_EQ(e.kind, BackendException::Kind::Auth);
        EXPECT_EQ(e.status, 400);
        EXPECT_EQ(e.code, u"invalid_credentials"_qs);
        EXPECT_EQ(e.message, u"Invalid login credentials"_qs);
    }
}

TEST(AuthClientTest, MagicLinkSignsInOnceAndAnOpenedLinkIsExpired) {
    const QString email = uniqueEmail(u"link"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    EventLog log(c->auth());
    await(c->auth().signInWithOtp(email));
    const Json mail = latestMail(email);
    EXPECT_EQ(mail["kind"], "magiclink");
    EXPECT_EQ(mail["subject"], "Dein Anmeldelink");
    const QString link = QString::fromStdString(mail["links"][0].get<std::string>());
    EXPECT_THAT(link.toStdString(), HasSubstr("redirect_to=de.halvex.praxis%3A%2F%2Flogin-callback"));

    // Handed on in its normal form, with "/" as the path.
    QString callback = openLink(link);
    callback.replace(u"login-callback?"_qs, u"login-callback/?"_qs);
    EXPECT_TRUE(await(c->auth().handleCallbackUrl(QUrl(callback))));
    ASSERT_TRUE(c->auth().currentSession());
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::SignedIn});

    // The same link again: the callback carries the expiry error, which reaches the error stream.
    const QUrl again(openLink(link));
    EXPECT_EQ(QUrlQuery(again).queryItemValue(u"error_code"_qs), u"otp_expired"_qs);
    EXPECT_TRUE(await(c->auth().handleCallbackUrl(again)));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].code, u"otp_expired"_qs);
    EXPECT_EQ(log.errors[0].message, u"Email link is invalid or has expired"_qs);
    EXPECT_FALSE(await(c->auth().handleCallbackUrl(QUrl(u"de.halvex.praxis://invite-accepted?email=a"_qs))));
}

TEST(AuthClientTest, OneTimeCodeCreatesAndSignsInANewAccount) {
    const QString email = uniqueEmail(u"code"_qs);
    auto c = anonClient();
    await(c->auth().signInWithOtp(email));
    const Json mail = latestMail(email);
    EXPECT_EQ(mail["kind"], "signup");
    const QString code = QString::fromStdString(mail["code"].get<std::string>());
    EXPECT_EQ(code.size(), 6);
    EXPECT_EQ(backendFailure([&] { await(c->auth().verifyOtp(email, code == u"000000" ? u"111111"_qs : u"000000"_qs)); }).code,
              u"otp_expired"_qs);
    const Session s = await(c->auth().verifyOtp(email, code));
    EXPECT_EQ(s.email(), email.toLower());
    EXPECT_FALSE(s.officeId());
}

TEST(AuthClientTest, ExchangeNeedsTheStoredVerifier) {
    const QString email = uniqueEmail(u"verifier"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    EventLog log(c->auth());
    await(c->auth().signInWithOtp(email));
    c.storage->entries.remove(AuthClient::kVerifierKey);
    EXPECT_TRUE(await(c->auth().handleCallbackUrl(QUrl(openLink(mailLink(email))))));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0].message.toLower().toStdString(), HasSubstr("code verifier could not be found"));
    EXPECT_FALSE(c->auth().currentSession());
}

TEST(AuthClientTest, MailsToOneAddressAreRateLimited) {
    const QString email = uniqueEmail(u"limit"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    await(c->auth().signInWithOtp(email));
    const auto e = backendFailure([&] { await(c->auth().resetPasswordForEmail(email)); });
    EXPECT_EQ(e.status, 429);
    EXPECT_EQ(e.code, u"over_email_send_rate_limit"_qs);
    EXPECT_THAT(e.message.toStdString(), MatchesRegex("For security purposes, you can only request this after [0-9]+ seconds\\."));
}

TEST(AuthClientTest, ResendAndRecoveryLeadToPasswordRecovery) {
    const QString email = uniqueEmail(u"recover"_qs);
    auto c = anonClient();
    await(c->auth().signUp(email, kPassword));
    // A resend right after the sign-up mail is limited; the address is still unconfirmed.
    EXPECT_EQ(backendFailure([&] { await(c->auth().resendSignUp(email)); }).status, 429);

    const QString confirmed = uniqueEmail(u"recover"_qs);
    createAccount(confirmed, kPassword);
    EventLog log(c->auth());
    await(c->auth().resetPasswordForEmail(confirmed));
    EXPECT_EQ(latestMail(confirmed)["subject"], "Passwort zurücksetzen");
    EXPECT_TRUE(await(c->auth().handleCallbackUrl(QUrl(openLink(mailLink(confirmed))))));
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::PasswordRecovery});

    await(c->auth().updateUser({{"password", "Neues-Passwort-3"}}));
    EXPECT_EQ(log.events().back(), AuthEvent::UserUpdated);
    EXPECT_NO_THROW(await(anonClient()->auth().signInWithPassword(confirmed, u"Neues-Passwort-3"_qs)));
    EXPECT_THROW(await(anonClient()->auth().signInWithPassword(confirmed, kPassword)), BackendException);

    // Recovery of an unknown address answers like a known one and sends nothing.
    const QString unknown = uniqueEmail(u"nobody"_qs);
    EXPECT_NO_THROW(await(c->auth().resetPasswordForEmail(unknown)));
    EXPECT_TRUE(latestMail(unknown).is_null());
}

TEST(AuthClientTest, RefreshRotatesTheRefreshToken) {
    const QString email = uniqueEmail(u"refresh"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    const Session first = await(c->auth().signInWithPassword(email, kPassword));
    EventLog log(c->auth());
    const Session second = await(c->auth().refreshSession());
    EXPECT_NE(second.refreshToken, first.refreshToken);
    EXPECT_EQ(second.userId(), first.userId());
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::TokenRefreshed});
    EXPECT_EQ(Session::fromJson(Json::parse(c.storage->entries.value(AuthClient::kSessionKey).toStdString()))->refreshToken,
              second.refreshToken);

    // The new token refreshes again; a refresh token that was never issued is refused and ends the session.
    EXPECT_NO_THROW(await(c->auth().refreshSession()));
    Session forged = *c->auth().currentSession();
    forged.refreshToken = u"0123456789abcdef"_qs;
    c.storage->entries.insert(AuthClient::kSessionKey, QString::fromStdString(forged.toJson().dump()));
    auto restored = anonClient();
    restored.storage->entries = c.storage->entries;
    await(restored->auth().initialize());
    EXPECT_TRUE(restored->auth().currentSession());
    const auto e = backendFailure([&] { await(restored->auth().refreshSession()); });
    EXPECT_EQ(e.code, u"refresh_token_not_found"_qs);
    EXPECT_FALSE(restored->auth().currentSession());
    EXPECT_FALSE(restored.storage->entries.contains(AuthClient::kSessionKey));
}

TEST(AuthClientTest, StoredSessionIsRestoredAndAnExpiredOneRefreshed) {
    const QString email = uniqueEmail(u"restore"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    const Session s = await(c->auth().signInWithPassword(email, kPassword));

    auto restored = anonClient();
    restored.storage->entries = c.storage->entries;
    EventLog log(restored->auth());
    await(restored->auth().initialize());
    ASSERT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.states[0].event, AuthEvent::InitialSession);
    EXPECT_EQ(log.states[0].session->accessToken, s.accessToken);

    Session expired = s;
    expired.expiresAt = QDateTime::currentSecsSinceEpoch() - 10;
    auto later = anonClient();
    later.storage->entries.insert(AuthClient::kSessionKey, QString::fromStdString(expired.toJson().dump()));
    EventLog laterLog(later->auth());
    await(later->auth().initialize());
    EXPECT_EQ(laterLog.events(), (std::vector<AuthEvent>{AuthEvent::TokenRefreshed, AuthEvent::InitialSession}));
    EXPECT_NE(later->auth().currentSession()->refreshToken, s.refreshToken);

    auto empty = anonClient();
    EventLog emptyLog(empty->auth());
    await(empty->auth().initialize());
    ASSERT_EQ(emptyLog.states.size(), 1u);
    EXPECT_FALSE(emptyLog.states[0].session);
}

TEST(AuthClientTest, TheTimerRefreshesTheSessionBeforeItExpires) {
    const QString email = uniqueEmail(u"timer"_qs);
    createAccount(email, kPassword);
    Session s = *signedIn(email)->auth().currentSession();
    s.expiresAt = QDateTime::currentSecsSinceEpoch() + AuthClient::kRefreshMarginSeconds + 1;
    auto c = anonClient();
    c.storage->entries.insert(AuthClient::kSessionKey, QString::fromStdString(s.toJson().dump()));
    EventLog log(c->auth());
    await(c->auth().initialize());
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::InitialSession});
    ASSERT_TRUE(spinUntil([&] { return log.states.size() == 2; }, 10000));
    EXPECT_EQ(log.events()[1], AuthEvent::TokenRefreshed);
    EXPECT_NE(c->auth().currentSession()->refreshToken, s.refreshToken);
    EXPECT_GT(c->auth().currentSession()->expiresAt, s.expiresAt);
}

TEST(AuthClientTest, GlobalSignOutEndsEverySessionLocalOnlyItsOwn) {
    const QString email = uniqueEmail(u"signout"_qs);
    createAccount(email, kPassword);
    auto a = signedIn(email);
    auto b = signedIn(email);
    auto c = signedIn(email);

    EventLog log(c->auth());
    await(c->auth().signOut(SignOutScope::Local));
    EXPECT_EQ(log.events(), std::vector<AuthEvent>{AuthEvent::SignedOut});
    EXPECT_FALSE(c.storage->entries.contains(AuthClient::kSessionKey));
    EXPECT_NO_THROW(await(a->auth().refreshSession()));
    EXPECT_NO_THROW(await(b->auth().getUser()));

    await(a->auth().signOut());
    EXPECT_FALSE(a->auth().currentSession());
    EXPECT_EQ(backendFailure([&] { await(b->auth().getUser()); }).code, u"session_not_found"_qs);
    EventLog bLog(b->auth());
    EXPECT_EQ(backendFailure([&] { await(b->auth().refreshSession()); }).code, u"refresh_token_not_found"_qs);
    EXPECT_EQ(bLog.events(), std::vector<AuthEvent>{AuthEvent::SignedOut});
}

TEST(AuthClientTest, LinksRedirectOnlyToAllowedAddresses) {
    const QString email = uniqueEmail(u"redirect"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    await(c->auth().signInWithOtp(email, u"https://evil.example/steal"_qs));
    const QString link = mailLink(email);
    EXPECT_THAT(link.toStdString(), ::testing::Not(HasSubstr("evil")));
    EXPECT_THAT(openLink(link).toStdString(), ::testing::StartsWith(StandIn::instance().url().toStdString() + "?code="));
}

}  // namespace
}  // namespace halvex
