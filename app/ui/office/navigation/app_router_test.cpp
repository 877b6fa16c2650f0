/*
 * Exercises the app router against a session that each test can swap, and with it the breadcrumb
 * trail, the pending help tab and the helpers that open a record by id. The guards read the
 * session through a callback, so a changed session takes effect at the next navigation without a
 * new router. Most checks compare the names of the stacked routes, while a recording tracker shows
 * which pages were reported. Hand-fed streams and a manual timer let the tests step through
 * waiting without real time passing.
 */
#include "ui/shared/navigation/app_router.h"
#include "ui/office/navigation/added_routes.h"

#include "core/debug_log.h"
#include "data/services/tracking/tracking_service.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/detail_navigation_manager.h"
#include "ui/shared/navigation/help_tab_request.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/tracking_navigator_observer.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

// Without an id app_metadata stays an empty object, which means signed in but without a practice.
// Being signed out is a different case, expressed by an empty optional instead of a session.
Session sessionWith(std::optional<qint64> officeId) {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", "u1"}, {"app_metadata", Json::object()}};
    if (officeId) s.user["app_metadata"]["office_id"] = *officeId;
    return s;
}

// Only track() keeps anything; an event sent without properties is stored with a null Json.
class RecordingTracking : public TrackingService {
public:
    QCoro::Task<void> init() override { co_return; }
    void track(QString event, std::optional<Json> properties) override {
        events.push_back({event, properties.value_or(Json())});
    }
    void trackAppointmentCreated(int) override {}
    void setPendingAppointmentSource(std::optional<QString>) override {}
    std::optional<QString> pendingAppointmentSource() const override { return std::nullopt; }
    std::vector<std::pair<QString, Json>> events;
};

// Keeps a task's result where the test can see it (the task starts at once).
QCoro::Task<void> storeResult(QCoro::Task<QVariant> task, std::optional<QVariant>* out) {
    *out = co_await std::move(task);
}
// The counterpart for a task without a value. The flag is set only once the task has ended, so a
// test can also assert that it is still waiting. The pointer refers to the test's own variable,
// which must live until then.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

struct RouterFixture : ::testing::Test {
    std::optional<Session> session = sessionWith(1);
    // Reads the member at the time of the call, so assigning session in a test changes what guards
    // built long before will decide.
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    RecordingTracking tracking;

    RouterFixture() {
        router.addObserver(std::make_shared<TrackingNavigatorObserver>([this] { return &tracking; }));
    }
    QStringList stack() const { return router.stackRouteNames(); }
    QStringList screens() const {
        QStringList out;
        for (const auto& [event, props] : tracking.events) {
            // The check sits in the helper, so an event of another kind fails whichever test asks
            // for the screens.
            EXPECT_EQ(event, u"screen_opened"_qs);
            out << QString::fromStdString(props["screen"].get<std::string>());
        }
        return out;
    }
};

TEST_F(RouterFixture, StartShowsTheShellOrTheGuardsRedirect) {
    struct Case {
        const char* name;
        std::optional<Session> session;
        QStringList stack;
    };
    for (const Case& c : {Case{"signed in with a practice", sessionWith(1), {u"MainScaffold"_qs}},
                          Case{"no session: the login page alone", std::nullopt, {u"LoginRoute"_qs}},
                          Case{"no practice", sessionWith(std::nullopt), {u"NoOfficeRoute"_qs}}}) {
        SCOPED_TRACE(c.name);
        session = c.session;
        // A router of its own for each case, because start() has to run on an empty stack; its
        // guards read the session assigned just above.
        AppRouter r{AuthGuard(source), OfficeGuard(source)};
        r.start();
        EXPECT_EQ(r.stackRouteNames(), c.stack);
        // The calendar is the selected tab even when a redirect keeps the shell off the stack.
        EXPECT_EQ(r.selectedTab(), u"CalendarRoute"_qs);
        // A redirect keeps the wanted navigation at the page shown in its stead, so entry 0 holds
        // one in the two redirected cases and none under the shell.
        EXPECT_EQ(r.hasHeldNavigationAt(0), c.stack.front() != u"MainScaffold"_qs);
    }
}

TEST_F(RouterFixture, AfterSignInTheReplacedStackDropsWhatWasHeld) {
    session.reset();
    router.start();
    ASSERT_EQ(stack(), QStringList{u"LoginRoute"_qs});
    // The session has to be there before replaceAll(), or the guards would redirect to the login
    // again.
    session = sessionWith(1);
    DebugLogCapture log;
    // The calendar is a tab, so the stack names the shell and the calendar shows up as the
    // selected tab. The shell navigation held by the login page is dropped with a log line instead
    // of being resumed.
    router.replaceAll(routeNamed(u"CalendarRoute"_qs));
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(router.selectedTab(), u"CalendarRoute"_qs);
    EXPECT_TRUE(log.contains(u"🧭 Gehaltene Navigation verworfen: MainScaffold"_qs));
    // The shell is listed once, which confirms that the held navigation did not open a second one.
    EXPECT_EQ(screens(), (QStringList{u"LoginRoute"_qs, u"MainScaffold"_qs}));
}

TEST_F(RouterFixture, HomeAfterSignInIsTheCalendarUnlessTheInvitationIsShown) {
    session.reset();
    router.start();
    session = sessionWith(1);
    // Takes no router argument yet acts on the fixture's, so this test builds no other.
    navigateHome();
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});
    router.navigate(routeNamed(u"PatientsRoute"_qs));
    router.navigate(routeNamed(u"WaitlistRoute"_qs));
    // Starts from the patients tab with the waitlist above it: going home has to drop the page and
    // also switch the tab.
    navigateHome();
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(router.selectedTab(), u"CalendarRoute"_qs);

    router.navigateToPath(u"/invite-accepted?email=a%40b.de"_qs);
    DebugLogCapture log;
    // The invitation page is on top now, so the call leaves the stack alone and only writes a log
    // line.
    navigateHome();
    EXPECT_EQ(router.topRouteName(), u"InviteAcceptedRoute"_qs);
    EXPECT_TRUE(log.contains(u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs));
}

TEST_F(RouterFixture, ReplaceClosesTheTopPageAndShowsTheRouteInItsPlace) {
    router.start();
    router.navigate(routeTo(PatientSelectionRouteArgs{.forManualInvoice = true}));
    std::optional<QVariant> closed;
    // The task is kept in a variable while the page is open; its result lands in closed when the
    // page goes away.
    auto waiting = storeResult(router.push(routeNamed(u"WaitlistRoute"_qs)), &closed);
    router.replace(routeTo(WaitlistEntryRouteArgs{.patientId = 4}));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"PatientSelectionRoute"_qs, u"WaitlistEntryRoute"_qs}));
    ASSERT_TRUE(closed.has_value());
    // Replacing a page completes its push with an invalid value, so the waiting caller continues
    // and can tell that there is no answer.
    EXPECT_FALSE(closed->isValid());
    // With the shell alone the route goes above it.
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    // Going to the calendar has just cut the stack down to the shell, and replace() must not take
    // that last page away.
    router.replace(routeNamed(u"WaitlistRoute"_qs));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"WaitlistRoute"_qs}));
}

TEST_F(RouterFixture, ASessionThatEndsSendsTheNextPageToTheLoginAndNeverResumesIt) {
    router.start();
    session.reset();
    // Only the new page is checked against the guards. The shell stays where it is, and the login
    // goes above it at index 1, holding the patient page.
    router.navigate(routeTo(PatientDetailRouteArgs{.initialTab = 2}));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"LoginRoute"_qs}));
    EXPECT_TRUE(router.hasHeldNavigationAt(1));
    session = sessionWith(1);
    // Replacing the stack removes the login entry together with what it held.
    router.replaceAll(routeNamed(u"CalendarRoute"_qs));
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs}) << "the patient page does not open after the new sign-in";
}

TEST_F(RouterFixture, WithoutAPracticeOnlyThePublicPagesOpen) {
    session = sessionWith(std::nullopt);
    for (const char* name : {"MainScaffold", "PatientDetailRoute", "PatientWizardRoute", "InvoiceEditorRoute",
                             "StyleGuideRoute", "CalendarRoute", "PatientsRoute"}) {
        SCOPED_TRACE(name);
        // A fresh router that was never started has an empty stack, so whatever opens is its only
        // entry and no shell sits beneath it.
        AppRouter r{AuthGuard(source), OfficeGuard(source)};
        r.navigate(routeNamed(QString::fromUtf8(name)));
        EXPECT_EQ(r.stackRouteNames(), QStringList{u"NoOfficeRoute"_qs});
    }
    AppRouter r{AuthGuard(source), OfficeGuard(source)};
    // Navigated outside the loop because this route is given its record, which a bare name cannot
    // carry.
    r.navigate(routeTo(ComplaintsRouteArgs{.patientId = 1}));
    EXPECT_EQ(r.stackRouteNames(), QStringList{u"NoOfficeRoute"_qs});
    for (const char* name : {"LoginRoute", "SetPasswordRoute", "LicensesRoute", "PrivacyRoute", "TermsRoute"}) {
        SCOPED_TRACE(name);
        AppRouter open{AuthGuard(source), OfficeGuard(source)};
        open.navigate(routeNamed(QString::fromUtf8(name)));
        EXPECT_EQ(open.stackRouteNames(), QStringList{QString::fromUtf8(name)});
    }
    AppRouter license{AuthGuard(source), OfficeGuard(source)};
    license.navigate(routeTo(LicenseRouteArgs{.name = u"qt"_qs}));
    EXPECT_EQ(license.stackRouteNames(), QStringList{u"LicenseRoute"_qs});
}

TEST_F(RouterFixture, PathsCarryNoRecordButTheirQuery) {
    session.reset();
    router.navigateToPath(u"/invite-accepted?email=anna%40example.de"_qs);
    EXPECT_EQ(stack(), QStringList{u"InviteAcceptedRoute"_qs}) << "needs no session";
    // The query value arrives decoded: %40 in the path has become @ in the argument.
    EXPECT_EQ(router.argsTextAt(0), u"InviteAcceptedRouteArgs{key: null, email: anna@example.de}"_qs);

    session = sessionWith(1);
    AppRouter r{AuthGuard(source), OfficeGuard(source)};
    r.start();
    r.navigate(routeTo(ComplaintsRouteArgs{.patientId = 1}));
    // A path cannot carry the prescription's record. The shell goes on top as a third entry; the
    // router does not return to the one at the bottom.
    r.navigateToPath(u"/prescription-detail-route"_qs);
    EXPECT_EQ(r.stackRouteNames(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs, u"MainScaffold"_qs}))
        << "the shell is pushed instead of the prescription page";
    // A route without its record and without the guard of its arguments cannot build its page either.
    r.navigateToPath(u"/license-route"_qs);
    EXPECT_EQ(r.topRouteName(), u"MainScaffold"_qs);
}

TEST_F(RouterFixture, StatisticsIsATabInTheShellAndAFullPageAboveIt) {
    router.start();
    // With the shell on top the route only selects a tab and the stack keeps one entry.
    router.navigate(routeNamed(u"StatisticsRoute"_qs));
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(router.selectedTab(), u"StatisticsRoute"_qs);
    router.navigate(routeTo(ComplaintsRouteArgs{.patientId = 1}));
    // The same route again, but with a page above the shell: now it is added as a page of its own,
    // since selecting a tab underneath would show nothing.
    router.navigate(routeNamed(u"StatisticsRoute"_qs));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs, u"StatisticsRoute"_qs}));
    // Another tab brings the stack back to the shell.
    router.navigate(routeNamed(u"PatientsRoute"_qs));
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});
    EXPECT_EQ(router.selectedTab(), u"PatientsRoute"_qs);
}

TEST_F(RouterFixture, NavigateGoesBackToAPageOnTheStackAndPushAlwaysAddsOne) {
    router.start();
    router.navigate(routeTo(ComplaintsRouteArgs{.patientId = 1}));
    router.navigate(routeNamed(u"WaitlistRoute"_qs));
    // Same route and same record as the entry below the waitlist, so the router goes back to it
    // and the waitlist is dropped.
    router.navigate(routeTo(ComplaintsRouteArgs{.patientId = 1}));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs}));
    // Same route with another record: there is still one such entry, but its arguments are now
    // those of patient 2.
    router.navigate(routeTo(ComplaintsRouteArgs{.patientId = 2}));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs}));
    EXPECT_EQ(router.argsTextAt(1), u"ComplaintsRouteArgs{key: null, patientId: 2}"_qs);
    // Arguments are looked up by the entry's id, not by its place in the stack.
    const auto pageArgs = router.argsFor(router.entries()[1].id);
    ASSERT_TRUE(pageArgs && pageArgs->as<ComplaintsRouteArgs>());
    EXPECT_EQ(pageArgs->as<ComplaintsRouteArgs>()->patientId, 2) << "the page is built from the record unchanged";

    std::optional<QVariant> result;
    // push() does not look for an existing entry, so the page for patient 2 now lies on the stack
    // twice.
    auto waiting = storeResult(router.push(routeTo(ComplaintsRouteArgs{.patientId = 2})), &result);
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"ComplaintsRoute"_qs, u"ComplaintsRoute"_qs}));
    // The pusher is still waiting at this point; the value given to pop() is what completes its
    // task.
    EXPECT_FALSE(result);
    router.pop(u"gespeichert"_qs);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toString(), u"gespeichert"_qs);

    // A push a guard redirects completes with none at once.
    session.reset();
    std::optional<QVariant> redirected;
    // With the session gone the login opens instead of the waitlist. The waiting task has to end
    // here, since the page that would answer it never appears.
    auto refused = storeResult(router.push(routeNamed(u"WaitlistRoute"_qs)), &redirected);
    ASSERT_TRUE(redirected);
    EXPECT_FALSE(redirected->isValid());
    EXPECT_EQ(router.topRouteName(), u"LoginRoute"_qs);

    // The last page is never popped.
    AppRouter single{AuthGuard(source), OfficeGuard(source)};
    single.navigate(routeNamed(u"TermsRoute"_qs));
    // The stack holds a single page, so this call changes nothing and the view is never left
    // empty.
    single.pop();
    EXPECT_EQ(single.depth(), 1);
}

TEST_F(RouterFixture, EveryAddedPageIsTrackedAndPopsAreNot) {
    router.start();
    router.navigate(routeTo(PatientDetailRouteArgs{}));
    router.pop();
    router.navigate(routeNamed(u"PatientsRoute"_qs));  // a tab change is no page
    EXPECT_EQ(screens(), (QStringList{u"MainScaffold"_qs, u"PatientDetailRoute"_qs}));
    // Comparing the whole object also rules out further properties, such as anything from the
    // patient's record.
    EXPECT_EQ(tracking.events.back().second, (Json{{"screen", "PatientDetailRoute"}}));
}

TEST_F(RouterFixture, TheViewHearsEveryChangeOfTheStack) {
    QStringList ops;
    QObject::connect(
        &router, &AppRouter::pagePushed, [&](int, const QString& name, const QUrl& page, const QVariantMap& props) {
            // Each entry is the operation, the route name, the page's file name and the routeName
            // property handed to the page, so a mismatch between the two names would show.
            ops << u"push "_qs + name + u' ' + page.fileName() + u' ' + props.value(u"routeName"_qs).toString();
        });
    // The number is the depth that remains, not the count of pages removed: going from two entries
    // to one gives "pop 1".
    QObject::connect(&router, &AppRouter::poppedTo, [&](int depth) { ops << u"pop "_qs + QString::number(depth); });
    QObject::connect(&router, &AppRouter::cleared, [&] { ops << u"clear"_qs; });
    router.start();
    router.navigate(routeNamed(u"WaitlistRoute"_qs));
    router.pop();
    // Expected as a clear followed by a push, not as single pops. The view mirrors the stack from
    // these signals alone, so their order matters.
    router.replaceAll(routeNamed(u"TermsRoute"_qs));
    EXPECT_EQ(ops, (QStringList{u"push MainScaffold MainScaffold.qml MainScaffold"_qs,
                                u"push WaitlistRoute WaitlistScreen.qml WaitlistRoute"_qs, u"pop 1"_qs, u"clear"_qs,
                                u"push TermsRoute TermsScreen.qml TermsRoute"_qs}));
    EXPECT_EQ(AppRouter::shared(), &router);
}

// A program's own route is pushed with its page and guards like the table's; a taken name keeps its page.
TEST_F(RouterFixture, AnAddedRouteIsPushedWithItsPage) {
    // The route names both guards, and the fixture's session, which has a practice, satisfies
    // them.
    addRoute(RouteDefinition{.name = u"ToolOwnRoute"_qs,
                             .guards = {RouteGuardKind::Auth, RouteGuardKind::Office},
                             .page = QUrl(u"file:///tool/ToolPage.qml"_qs)});
    addRoute(RouteDefinition{.name = u"TermsRoute"_qs, .page = QUrl(u"file:///tool/Other.qml"_qs)});
    QStringList pushed;
    QObject::connect(&router, &AppRouter::pagePushed,
                     [&](int, const QString& name, const QUrl& page, const QVariantMap&) { pushed << name + u' ' + page.fileName(); });
    router.start();
    router.navigate(routeNamed(u"ToolOwnRoute"_qs));
    // The page pushed must be the table's TermsScreen.qml; Other.qml here would mean the added
    // definition had replaced it.
    router.navigate(routeNamed(u"TermsRoute"_qs));
    EXPECT_EQ(pushed, (QStringList{u"MainScaffold MainScaffold.qml"_qs, u"ToolOwnRoute ToolPage.qml"_qs,
                                   u"TermsRoute TermsScreen.qml"_qs}));
}

TEST(DetailNavigationManagerTest, TheTrailRegistersDeduplicatesAndCuts) {
    DetailNavigationManager trail;
    int notified = 0;
    QObject::connect(&trail, &DetailNavigationManager::changed, [&] { ++notified; });
    int tappedB = 0;
    for (const char* id : {"A", "B", "C"})
        EXPECT_FALSE(trail.registerOrDedup({QString::fromUtf8(id), QString::fromUtf8(id), [&, id] {
                                                // The captured id points to a string literal, so it
                                                // stays valid after the loop. Only B's action
                                                // counts, which later shows whose action was run.
                                                if (*id == 'B') ++tappedB;
                                            }}));
    ASSERT_EQ(notified, 3);
    // The trail is A, B, C. Registering B again returns the entry already there and cuts what
    // follows it, which leaves A and B.
    const auto existing = trail.registerOrDedup({u"B"_qs, u"anders"_qs, {}});
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->title, u"B"_qs) << "the existing entry keeps its title and action";
    // The second registration brought an empty action, so a count of 1 proves that the first one
    // was kept.
    existing->onTap();
    EXPECT_EQ(tappedB, 1);
    EXPECT_EQ(trail.entries().size(), 2u);
    EXPECT_EQ(notified, 4) << "one notification for the cut";

    // Cuts B and leaves A alone, with one more notification.
    EXPECT_TRUE(trail.registerOrDedup({u"A"_qs, u"A"_qs, {}}));
    EXPECT_EQ(trail.entries().size(), 1u);
    EXPECT_EQ(notified, 5);
    // A is already the last entry, so there is nothing to cut and nothing to announce, yet the
    // existing entry is still returned.
    EXPECT_TRUE(trail.registerOrDedup({u"A"_qs, u"A"_qs, {}}));
    EXPECT_EQ(notified, 5) << "registering the only entry again changes nothing";

    // Removing an unknown id is allowed and stays silent.
    trail.unregister(u"nicht da"_qs);
    EXPECT_EQ(notified, 5);
    trail.setRootMenuTitle(u"Patienten"_qs);
    // Setting the title it already has does not notify, so the two calls raise the count only from
    // 5 to 6.
    trail.setRootMenuTitle(u"Patienten"_qs);
    EXPECT_EQ(notified, 6);
    EXPECT_EQ(trail.entryById(u"A"_qs)->title, u"A"_qs);
    trail.unregister(u"A"_qs);
    EXPECT_EQ(notified, 7);
    EXPECT_TRUE(trail.entries().empty());
}

TEST(DetailNavigationManagerTest, BreadcrumbsShowTheRootTitleTheEarlierEntriesAndThePage) {
    DetailNavigationManager trail;
    // Marks a label with * when it can be tapped, so one list shows both the texts and which of
    // them lead somewhere.
    auto labels = [](const std::vector<BreadcrumbItem>& items) {
        QStringList out;
        for (const auto& i : items) out << i.label + (i.onTap ? u"*"_qs : u""_qs);
        return out;
    };
    EXPECT_TRUE(trail.breadcrumbsFor(u"p"_qs, u"Anna Berg"_qs, [] {}).empty())
        << "neither a root title nor earlier entries";
    trail.setRootMenuTitle(u"Patienten"_qs);
    trail.registerOrDedup({u"p"_qs, u"Anna Berg"_qs, [] {}});
    trail.registerOrDedup({u"r"_qs, u"Rezept"_qs, [] {}});
    // For the last entry the root and the earlier page can be tapped, while the page itself is
    // plain text.
    EXPECT_EQ(labels(trail.breadcrumbsFor(u"r"_qs, u"Rezept"_qs, [] {})),
              (QStringList{u"Patienten*"_qs, u"Anna Berg*"_qs, u"Rezept"_qs}));
    // The entry for r is still on the trail but comes after p, so it is left out of p's path.
    EXPECT_EQ(labels(trail.breadcrumbsFor(u"p"_qs, u"Anna Berg"_qs, [] {})),
              (QStringList{u"Patienten*"_qs, u"Anna Berg"_qs}));
    // A page named like the tab it opens from is named once.
    trail.setRootMenuTitle(u"Praxis"_qs);
    // The page's own label equals the root title and is dropped; the root crumb remains and can
    // still be tapped.
    EXPECT_EQ(labels(trail.breadcrumbsFor(u"office_1"_qs, u"Praxis"_qs, [] {})), QStringList{u"Praxis*"_qs});
}

TEST(HelpTabRequestTest, APendingTabIsFoundOnceForItsScreen) {
    HelpTabRequest& request = HelpTabRequest::instance();
    // The request object is shared by the whole process. Clearing before the connection is made
    // gives a known start and keeps that change out of the count.
    request.clear();
    int notified = 0;
    auto c = QObject::connect(&request, &HelpTabRequest::pendingChanged, [&] { ++notified; });
    request.request(u"nachrichten"_qs, u"email"_qs);
    request.request(u"nachrichten"_qs, u"email"_qs);
    EXPECT_EQ(notified, 1) << "the same target twice notifies once";
    const QStringList tabs{u"terminaenderungen"_qs, u"email"_qs, u"briefversand"_qs, u"feedback"_qs};
    // The tab "email" stands at position 1 of the four.
    EXPECT_EQ(request.indexFor(u"nachrichten"_qs, tabs), 1);
    // The next three lookups find nothing, each for its own reason: another screen, a list without
    // the wanted tab, and no screen at all.
    EXPECT_EQ(request.indexFor(u"rechnungen"_qs, tabs), std::nullopt);
    EXPECT_EQ(request.indexFor(u"nachrichten"_qs, QStringList{u"terminaenderungen"_qs}), std::nullopt);
    EXPECT_EQ(request.indexFor(std::nullopt, tabs), std::nullopt);
    request.clear();
    EXPECT_EQ(request.indexFor(u"nachrichten"_qs, tabs), std::nullopt);
    // One notification for the request and one for clearing it; lookups add none.
    EXPECT_EQ(notified, 2);
    // The shared object outlives this test, while the lambda refers to the local counter. Left
    // connected, a later change would write to a variable that no longer exists.
    QObject::disconnect(c);
}

TEST_F(RouterFixture, TheOpenersWaitFiveSecondsForTheirRecord) {
    router.start();
    QObject context;
    // The openers get the router through the context's "router" property, so a plain QObject is
    // enough as context.
    context.setProperty("router", QVariant::fromValue(static_cast<QObject*>(&router)));
    ManualTimerSource timers;

    // A patient stream that stays silent: nothing after 5 s.
    Stream<std::optional<PatientWithDetails>> silent;
    bool done = false;
    auto waiting = markDone(openPatientDetailById(&context, 7, silent, timers), &done);
    // One millisecond short of the limit the task must still wait; the next one brings it to
    // exactly 5000 ms.
    timers.advance(4999ms);
    EXPECT_FALSE(done);
    timers.advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(stack(), QStringList{u"MainScaffold"_qs});

    // A patient that arrives opens its detail.
    Stream<std::optional<PatientWithDetails>> patient = Stream<std::optional<PatientWithDetails>>::replaying();
    Patient anna;
    anna.id = 7;
    // Added before anyone listens, which works because this stream replays its last value to a new
    // listener.
    patient.add(PatientWithDetails{.patient = anna});
    test::await(openPatientDetailById(&context, 7, patient, timers));
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"PatientDetailRoute"_qs}));
    EXPECT_TRUE(router.argsTextAt(1).contains(u"PatientWithDetails(id: 7)"_qs));

    // A context that went away while waiting is not navigated.
    auto gone = std::make_unique<QObject>();
    gone->setProperty("router", QVariant::fromValue(static_cast<QObject*>(&router)));
    Stream<std::optional<PatientWithDetails>> late;
    bool lateDone = false;
    auto pending = markDone(openPatientDetailById(gone.get(), 7, late, timers), &lateDone);
    // The context goes first and the patient arrives afterwards. The task still has to end, but
    // the depth stays 2: the shell and the detail opened before.
    gone.reset();
    late.add(PatientWithDetails{.patient = anna});
    EXPECT_TRUE(lateDone);
    EXPECT_EQ(router.depth(), 2);

    // Therapists: an unknown id opens nothing; a known one opens its detail at the tab.
    auto therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    TherapistWithDetails t1, t2;
    t1.therapist.id = 1;
    t2.therapist.id = 2;
    therapists.add({t1, t2});
    test::await(showTherapistDetailById(&context, 99, 0, therapists, timers));
    // Still the shell and the patient page: the list arrived but holds no therapist 99.
    EXPECT_EQ(router.depth(), 2);
    test::await(showTherapistDetailById(&context, 2, 1, therapists, timers));
    EXPECT_EQ(router.topRouteName(), u"TherapistDetailRoute"_qs);
    const auto* args = router.entries().back().route.args->as<TherapistDetailRouteArgs>();
    ASSERT_NE(args, nullptr);
    ASSERT_TRUE(args->therapist);
    EXPECT_EQ(args->therapist->therapist.id, 2);
    // The page gets the whole list along with the chosen therapist, so both records are counted
    // here.
    EXPECT_EQ(args->existingTherapists.size(), 2u);
    EXPECT_EQ(args->initialTab, 1);
}

}  // namespace
}  // namespace halvex
