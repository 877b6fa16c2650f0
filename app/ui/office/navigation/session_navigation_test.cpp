/*
 * Checks how session events move a real router's stack and the shared list of prepared routes. The
 * fixture's navigation finds the router through the process-wide default, while a second one, made
 * in the last test, has the shell option on. Events are mostly passed straight to apply(); one
 * test goes through a SessionHandler to cover the connection and the root view. The prepared
 * routes outlive a single test, so the test that changes them puts them back.
 */
#include "ui/office/navigation/session_navigation.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/preferences/preferences.h"
#include "data/services/secure_storage/secure_storage.h"
#include "ui/office/navigation/prepared_routes.h"
#include "ui/shared/navigation/app_router.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Session signedInWithPractice() {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
    return s;
}

// The guards ask `source` again when they need the session, and it reads the `session` member
// through `this`. Members are built in the order written, so the session and its source exist
// before the router that uses them.
struct SessionNavigationFixture : ::testing::Test {
    std::optional<Session> session = signedInWithPractice();
    SessionSource source = [this] { return session; };
    // The router of the current root view: the link's default.
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    // Built with the defaults: no router function and no shell option, so apply() leaves the
    // prepared routes alone here.
    SessionNavigation navigation;
    DebugLogCapture log;
};

TEST_F(SessionNavigationFixture, EachEventReplacesTheWholeStack) {
    struct Case {
        const char* name;
        QString startPath;
        SessionEvent event;
        QStringList stack;
        QString line;
    };
    const std::vector<Case> cases = {
        {"signed in: the shell on its calendar tab", u"/set-password"_qs, SessionEvent::SignedIn, {u"MainScaffold"_qs},
         u"🧭 Navigating to Praxis CalendarRoute"_qs},
        {"signed in over the invitation landing page: it stays", u"/invite-accepted?email=a%40b.de"_qs,
         SessionEvent::SignedIn, {u"MainScaffold"_qs, u"InviteAcceptedRoute"_qs},
         u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs},
        {"password recovery", u"/invite-accepted"_qs, SessionEvent::PasswordRecovery, {u"SetPasswordRoute"_qs}, {}},
        {"logged out: the login page without an e-mail", u"/invite-accepted"_qs, SessionEvent::LoggedOut,
         {u"LoginRoute"_qs}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the shell at the bottom and the page of startPath above it. With
        // two entries the stack is not the shell alone, so the first case goes through replaceAll.
        router.replaceAll(routeNamed(u"CalendarRoute"_qs));
        router.navigateToPath(c.startPath);
        // Drops what the setup and the case before logged, so that only this event can supply the
        // expected line.
        log.clear();
        navigation.apply(c.event);
        EXPECT_EQ(router.stackRouteNames(), c.stack);
        // An empty line means that the case makes no claim about the log.
        if (!c.line.isEmpty()) EXPECT_TRUE(log.contains(c.line)) << log.lines().join(u'\n').toStdString();
    }
    // The last case was the logout, so its page is still on top. This compares the whole route
    // with its arguments, where the loop compared names only.
    EXPECT_EQ(router.entries().back().route, loginRoute(std::nullopt));
    // The shell alone stays the same page and shows its calendar tab.
    router.replaceAll(routeNamed(u"CalendarRoute"_qs));
    // Moves off the calendar first; otherwise the check after the sign-in would pass even if no
    // tab had changed.
    router.navigateTo(u"PatientsRoute"_qs);
    ASSERT_EQ(router.selectedTab(), u"PatientsRoute"_qs);
    // A rebuilt shell has the same name, so the entry's id tells whether the page was kept.
    const int shell = router.entries().front().id;
    navigation.apply(SessionEvent::SignedIn);
    EXPECT_EQ(router.selectedTab(), u"CalendarRoute"_qs);
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(router.entries().front().id, shell);
    // Above the shell, the stack is replaced: a new shell.
    router.navigateToPath(u"/set-password"_qs);
    // Makes sure that a page really lies above the shell, which is what rules out the plain tab
    // change.
    ASSERT_EQ(router.stackRouteNames().size(), 2);
    navigation.apply(SessionEvent::SignedIn);
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    EXPECT_NE(router.entries().front().id, shell);
}

TEST_F(SessionNavigationFixture, TheHandlerNavigatesOnlyOnceTheRouterHasANavigator) {
    InMemorySecureStorage storage;
    BackendClient backend{BackendConfig{u"http://127.0.0.1:9"_qs, u"pk_test_key_0000000"_qs}, storage};
    InMemoryPreferences preferences;
    ServiceRegistry registry;
    // The root view is handed over before a navigator exists. This works because its context is a
    // getter, asked when needed.
    SessionHandler handler(backend, preferences, registry, navigation.rootView());
    navigation.follow(handler);
    router.replaceAll(loginRoute(std::nullopt));

    handler.navigateHome();  // no root view shown yet: nothing moves
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"LoginRoute"_qs});

    QQuickItem navigator;
    router.setNavigator(&navigator);
    handler.navigateHome();
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    // The item is a local and dies before the fixture's router, which must not keep a pointer to
    // it.
    router.setNavigator(nullptr);
}


// While nobody is signed in the shell is the first of the pages made ahead; a sign-in shows it and takes it
// out, a logout puts it back. Without the option nothing changes.
TEST_F(SessionNavigationFixture, TheShellIsMadeAheadOnlyWhileNobodyIsSignedIn) {
    // The list as it was before the test: the measure for the checks below and the value restored
    // at the end.
    const QStringList detailPages = preparedRoutes();
    ASSERT_FALSE(detailPages.contains(u"MainScaffold"_qs));
    InMemorySecureStorage storage;
    BackendClient backend{BackendConfig{u"http://127.0.0.1:9"_qs, u"pk_test_key_0000000"_qs}, storage};
    InMemoryPreferences preferences;
    ServiceRegistry registry;
    SessionHandler handler(backend, preferences, registry, navigation.rootView());
    QQuickItem navigator;
    router.setNavigator(&navigator);
    router.replaceAll(loginRoute(std::nullopt));

    navigation.follow(handler);
    EXPECT_EQ(preparedRoutes(), detailPages) << "only with the option";

    // The empty function leads to the same shared router. The handler has no session, so follow()
    // puts the shell in front at once.
    SessionNavigation ahead({}, nullptr, true);
    ahead.follow(handler);
    EXPECT_EQ(preparedRoutes(), QStringList{u"MainScaffold"_qs} + detailPages);
    ahead.apply(SessionEvent::SignedIn);
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(preparedRoutes(), detailPages);
    ahead.apply(SessionEvent::LoggedOut);
    // The second logout finds the shell already listed and must not add it again.
    ahead.apply(SessionEvent::LoggedOut);
    EXPECT_EQ(router.stackRouteNames(), QStringList{u"LoginRoute"_qs});
    EXPECT_EQ(preparedRoutes(), QStringList{u"MainScaffold"_qs} + detailPages);
    // Over the invitation landing page the sign-in does not navigate, and the shell is no longer made.
    router.navigateToPath(u"/invite-accepted?email=a%40b.de"_qs);
    ahead.apply(SessionEvent::SignedIn);
    EXPECT_EQ(router.topRouteName(), u"InviteAcceptedRoute"_qs);
    EXPECT_EQ(preparedRoutes(), detailPages);
    router.setNavigator(nullptr);
    // The list is shared by the process, so a shell left in it would fail the precondition of this
    // test on a repeated run.
    setPreparedRoutes(detailPages);
}

}  // namespace
}  // namespace halvex
