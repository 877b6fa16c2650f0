// The whole sign-in as a user goes through it: the registry filled as at start-up against the stand-in,
// the real root view offscreen, the credentials typed into the login screen, the first load, the
// logout back to the login screen.
#include "data/services/session/session_handler.h"
#include "test_support/signed_in_app_fixture.h"

namespace halvex {
namespace {

using namespace halvex::test;

using SignInFlowITest = SignedInAppTest;

TEST_F(SignInFlowITest, TypedCredentialsSignInLoadTheCacheAndTheLogoutReturnsToTheLogin) {
    const Practice practice = createPractice(u"Praxis Ende-zu-Ende"_qs);

    // Without a session the guards show the login screen.
    ASSERT_TRUE(waitFor(u"loginScreen"_qs));
    EXPECT_EQ(router().topRouteName(), u"LoginRoute"_qs);

    click(waitFor(u"passwordLoginButton"_qs));
    QQuickItem* form = waitFor(u"passwordForm"_qs, nullptr, 20000);
    ASSERT_TRUE(form);
    typeInto(waitFor(u"emailField"_qs, form), practice.adminEmail);
    typeInto(waitFor(u"passwordField"_qs, form), kPassword);
    pressKey(Qt::Key_Return);

    // Signed in: the calendar, then the first load fills the cache.
    ASSERT_TRUE(spinUntil([] { return router().topRouteName() == u"MainScaffold"_qs; }, 15000))
        << router().topRouteName().toStdString();
    ASSERT_TRUE(spinUntil([] { return registry().get<SubscriptionService>().baseLoadDone(); }, 60000));
    EXPECT_EQ(backend->auth().currentSession()->email(), practice.adminEmail.toLower());
    EXPECT_FALSE(find(u"loginScreen"_qs));

    // Signing out: the cover, then the login screen with the toast, and no session.
    auto logout = logoutSupabase();
    EXPECT_TRUE(LogoutOverlay::instance()->shown());
    await(std::move(logout));
    EXPECT_FALSE(LogoutOverlay::instance()->shown());
    EXPECT_FALSE(backend->auth().currentSession());
    EXPECT_EQ(router().topRouteName(), u"LoginRoute"_qs);
    EXPECT_TRUE(waitFor(u"loginScreen"_qs));
    EXPECT_TRUE(toastShown(u"Erfolgreich ausgeloggt."_qs));
    EXPECT_FALSE(registry().get<SubscriptionService>().baseLoadDone());
}

}  // namespace
}  // namespace halvex
