// The session life cycle against the stand-in with a real encrypted cache: sign-ins by password, link
// and one-time code, the first load, the cache wipe on a change of user or of the user's practice, the
// invitation landing page, a rejected refresh, and logouts that always end signed out on this device.
#include "test_support/session_harness.h"
#include "test_support/test_util.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QString kNavigated = u"🧭 Navigating to Praxis CalendarRoute"_qs;

std::optional<QString> officeDeviceSignOutAt(qint64 officeId) {
    const QString out = StandIn::instance().psql(
        u"SELECT coalesce(sign_out_at::text, '-') FROM public.office_device WHERE office_id = %1"_qs.arg(officeId));
    if (out.trimmed().isEmpty()) return std::nullopt;
    return out.trimmed();
}

void clearMails(const QString& email) {
    StandIn::instance().psql(u"DELETE FROM stand_in.outbox_mail WHERE lower(recipient) = lower('%1')"_qs.arg(email));
}

TEST(SessionHandlerITest, SignInsLoadOnceWipeOnlyForAnotherUserAndLogoutEndsEverything) {
    const Practice a = createPractice(u"Praxis Sitzung A"_qs);
    const Practice b = createPractice(u"Praxis Sitzung B"_qs);
    SessionHarness h;
    DebugLogCapture log;
    await(h.handler->init());
    EXPECT_TRUE(log.contains(u"🔒 No existing session on startup – staying on login screen"_qs));

    // A first sign-in on a fresh device: nothing wiped, the id stored, the first load run.
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(h.preferences.getString(kLastAuthenticatedUserIdKey), a.adminUserId);
    EXPECT_EQ(h.router.topRouteName(), u"MainScaffold"_qs);
    EXPECT_EQ(h.router.selectedTab(), u"CalendarRoute"_qs);
    EXPECT_EQ(h.localRows(u"office"_qs), 1u);
    EXPECT_EQ(h.handler->loadedUserId(), a.adminUserId);
    EXPECT_EQ(SessionHarness::count(log, u"🧹"_qs), 0);

    // The same user again with a new token: one-time work without wipe, the load not repeated.
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return SessionHarness::count(log, kNavigated) >= 4; }, 15000));
    spinFor(300);
    EXPECT_EQ(SessionHarness::count(log, u"✅ Initial load completed in "_qs), 1);
    EXPECT_EQ(SessionHarness::count(log, u"🧹"_qs), 0);
    EXPECT_EQ(h.localRows(u"office"_qs), 1u);

    // The heartbeat registered the device; the logout marks it, ends the session and empties the cache.
    await(h.devices->heartbeat());
    EXPECT_EQ(officeDeviceSignOutAt(a.officeId), u"-"_qs);
    const QString oldToken = h.device->auth().currentSession()->accessToken;
    await(h.drafts.save(41, u"Halber Bericht"_qs));
    await(h.handler->logout());
    EXPECT_EQ(await(h.drafts.load(41)), std::nullopt) << "report drafts end with the session";
    EXPECT_FALSE(h.device->auth().currentSession());
    EXPECT_EQ(h.localRows(u"office"_qs), 0u);
    EXPECT_FALSE(h.orchestrator->baseLoadDone());
    EXPECT_EQ(h.router.topRouteName(), u"LoginRoute"_qs);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Erfolgreich ausgeloggt."_qs));
    EXPECT_NE(officeDeviceSignOutAt(a.officeId), u"-"_qs);
    EXPECT_TRUE(log.contains(u"✅ Logout completed: subscriptions torn down + session + local cache cleared"_qs));
    EXPECT_EQ(h.preferences.getString(kLastAuthenticatedUserIdKey), a.adminUserId) << "kept by the logout";
    EXPECT_FALSE(h.handler->firstLoadDone());
    // The global scope ended the session at the backend.
    const QString sessions = StandIn::instance().psql(
        u"SELECT count(*) FROM auth.sessions WHERE user_id = '%1'"_qs.arg(a.adminUserId));
    EXPECT_EQ(sessions.trimmed(), u"0"_qs);
    Q_UNUSED(oldToken);

    // Another user: the (empty) cache is wiped once more because the stored id differs, and drafts left
    // on the device (written after the logout) are not shown to them.
    await(h.drafts.save(42, u"Liegengeblieben"_qs));
    await(h.device->auth().signInWithPassword(b.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    EXPECT_TRUE(log.contains(u"🧹 Anderer Zugang als zuletzt ("_qs + a.adminUserId + u" → "_qs + b.adminUserId +
                             u") — lokalen Cache leeren."_qs));
    EXPECT_EQ(h.preferences.getString(kLastAuthenticatedUserIdKey), b.adminUserId);
    EXPECT_EQ(await(h.drafts.load(42)), std::nullopt);
    const auto offices = h.local.sql(u"SELECT id FROM office"_qs);
    ASSERT_EQ(offices.size(), 1u);
    EXPECT_EQ(offices[0].integer(u"id"), b.officeId);
}

// The practice row's own channel ends with the session and at a change of user, so that no change of the
// old practice comes back into the emptied cache.
TEST(SessionHandlerITest, ThePracticeChannelEndsAtLogoutAndAtAChangeOfUser) {
    const Practice a = createPractice(u"Praxis Kanal A"_qs);
    const Practice b = createPractice(u"Praxis Kanal B"_qs);
    SessionHarness h;
    await(h.handler->init());
    RealtimeChannelSupervisor* channels = h.sync.office.channelSupervisor();
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    ASSERT_TRUE(spinUntil([&] { return channels->channel(u"office"_qs) != nullptr; }));

    await(h.handler->logout());
    EXPECT_EQ(channels->channelCount(), 0u);

    h.sync.office.startSubscription();
    ASSERT_TRUE(channels->channel(u"office"_qs));
    await(h.handler->clearCacheOnAccountChange(b.adminUserId, b.officeId));
    EXPECT_EQ(channels->channelCount(), 0u);
}

std::vector<qint64> localIds(SessionHarness& h, const QString& table) {
    std::vector<qint64> ids;
    for (const auto& row : h.local.sql(u"SELECT id FROM "_qs + table + u" ORDER BY id"_qs)) ids.push_back(row.integer(u"id"));
    return ids;
}

bool deviceRegisteredWith(qint64 officeId, const QString& key) {
    return StandIn::instance()
               .psql(u"SELECT count(*) FROM public.office_device WHERE office_id = %1 AND device_key = '%2'"_qs.arg(officeId).arg(key))
               .trimmed() == u"1"_qs;
}

// A stored session whose person's practice changed at the backend, restored by a new process: the old
// practice's rows leave the cache before anything is loaded, and the first load fills it with the new
// practice (without a practice nothing is loaded and nothing reports a failed load).
TEST(SessionHandlerITest, ARestoredSessionWhosePracticeChangedEmptiesTheCacheAndLoadsTheNewPractice) {
    struct Case {
        const char* name;
        bool admin;  // the practice's admin, else a receptionist of it
        // Changes the practice of the account at the backend; the practice it belongs to afterwards.
        std::function<std::optional<qint64>(const Practice& old, const QString& email)> change;
    };
    const std::vector<Case> cases{
        {"moved to another practice", false,
         [](const Practice&, const QString& email) -> std::optional<qint64> {
             const Practice other = createPractice(u"Praxis Neues Team"_qs);
             StandIn::instance().psql(u"UPDATE public.user_profile SET office_id = %1 WHERE lower(email) = lower('%2')"_qs
                                          .arg(other.officeId)
                                          .arg(email));
             return other.officeId;
         }},
        {"practice deleted and made anew", true,
         [](const Practice& old, const QString&) -> std::optional<qint64> {
             StandIn::instance().psql(u"DELETE FROM public.office WHERE id = %1"_qs.arg(old.officeId));
             return StandIn::instance()
                 .psql(u"SELECT stand_in.create_office('Praxis Neu', '%1')"_qs.arg(old.adminUserId))
                 .trimmed()
                 .toLongLong();
         }},
        {"taken out of the practice", false,
         [](const Practice&, const QString& email) -> std::optional<qint64> {
             StandIn::instance().psql(
                 u"UPDATE public.user_profile SET office_id = NULL WHERE lower(email) = lower('%1')"_qs.arg(email));
             return std::nullopt;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Practice a = createPractice(u"Praxis Alt"_qs);
        insertEnciphered(a.officeId, "patient", {{"first_name", "Alma"}, {"last_name", "Altpraxis"}});
        const QString email = c.admin ? a.adminEmail : addPracticeUser(a.officeId, u"receptionist"_qs);
        SessionHarness h;
        DebugLogCapture log;
        await(h.handler->init());
        await(h.device->auth().signInWithPassword(email, kPassword));
        ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
        ASSERT_EQ(localIds(h, u"office"_qs), std::vector<qint64>{a.officeId});
        ASSERT_EQ(localIds(h, u"patient"_qs).size(), 1u);
        await(h.devices->ensureStarted());
        const QString deviceKey = await(h.devices->deviceKey());
        ASSERT_TRUE(deviceRegisteredWith(a.officeId, deviceKey));

        const std::optional<qint64> now = c.change(a, email);
        // The next start of the program: the stored session still carries the old practice.
        ASSERT_EQ(h.device->auth().currentSession()->officeId(), a.officeId);
        h.makeHandler();
        await(h.handler->init());
        ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();

        const QString practice = now ? QString::number(*now) : u"keine"_qs;
        EXPECT_TRUE(log.contains(u"🧹 Andere Praxis als zuletzt ("_qs + QString::number(a.officeId) + u" → "_qs + practice +
                                 u") — lokalen Cache leeren."_qs))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(localIds(h, u"patient"_qs), std::vector<qint64>{}) << "the old practice's patient is gone";
        EXPECT_EQ(h.preferences.getString(kLastAuthenticatedOfficeIdKey), now ? practice : QString());
        EXPECT_EQ(h.handler->loadedOfficeId(), now);
        EXPECT_TRUE(h.orchestrator->baseLoadDone());
        EXPECT_EQ(h.toasts.of(u"warning"_qs), QStringList{}) << "no load failure is reported";
        if (now) {
            EXPECT_EQ(localIds(h, u"office"_qs), std::vector<qint64>{*now});
            EXPECT_EQ(SessionHarness::count(log, u"✅ Initial load completed in "_qs), 2) << "the first load ran again";
            EXPECT_EQ(h.router.topRouteName(), u"MainScaffold"_qs);
            EXPECT_TRUE(spinUntil([&] { return deviceRegisteredWith(*now, deviceKey); }, 10000))
                << "the device list knows the device in the new practice";
        } else {
            EXPECT_EQ(localIds(h, u"office"_qs), std::vector<qint64>{});
            EXPECT_TRUE(log.contains(u"🏚️ Keiner Praxis zugewiesen — kein Abgleich."_qs));
            EXPECT_EQ(h.router.topRouteName(), u"NoOfficeRoute"_qs);
        }

        // The same practice at the next start: nothing is wiped.
        const int wipes = SessionHarness::count(log, u"🧹"_qs);
        h.makeHandler();
        await(h.handler->init());
        ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
        EXPECT_EQ(SessionHarness::count(log, u"🧹"_qs), wipes);
    }
}

// A cache filled before the practice was remembered on the device names its practice itself.
TEST(SessionHandlerITest, ACacheFilledBeforeThePracticeWasRememberedIsWipedForAnotherPractice) {
    const Practice a = createPractice(u"Praxis Vorher"_qs);
    const Practice b = createPractice(u"Praxis Nachher"_qs);
    SessionHarness h;
    await(h.handler->init());
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    h.preferences.remove(kLastAuthenticatedOfficeIdKey);
    DebugLogCapture log;
    await(h.handler->clearCacheOnAccountChange(a.adminUserId, a.officeId));
    EXPECT_EQ(SessionHarness::count(log, u"🧹"_qs), 0);
    EXPECT_EQ(localIds(h, u"office"_qs), std::vector<qint64>{a.officeId});
    h.preferences.remove(kLastAuthenticatedOfficeIdKey);
    await(h.handler->clearCacheOnAccountChange(a.adminUserId, b.officeId));
    EXPECT_EQ(SessionHarness::count(log, u"🧹 Andere Praxis als zuletzt"_qs), 1);
    EXPECT_EQ(localIds(h, u"office"_qs), std::vector<qint64>{});
}

// A signed-in user of no practice sees the no-practice screen and nothing else: no load runs, so no
// load failure is reported there.
TEST(SessionHandlerITest, AUserWithoutAPracticeGetsTheNoPracticeScreenWithoutALoadFailure) {
    const QString email = uniqueEmail(u"ohnepraxis"_qs);
    createAccount(email, kPassword);
    SessionHarness h;
    DebugLogCapture log;
    await(h.handler->init());
    await(h.device->auth().signInWithPassword(email, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(h.router.topRouteName(), u"NoOfficeRoute"_qs);
    EXPECT_TRUE(log.contains(u"🏚️ Keiner Praxis zugewiesen — kein Abgleich."_qs));
    EXPECT_EQ(SessionHarness::count(log, u"⚠️ Initial load: "_qs), 0);
    EXPECT_EQ(h.toasts.of(u"warning"_qs), QStringList{});
    EXPECT_EQ(h.preferences.getString(kLastAuthenticatedOfficeIdKey), QString());
}

TEST(SessionHandlerITest, AStoredSessionOnTheInvitationPageAcceptsTheInvitationAndStaysThere) {
    const Practice a = createPractice(u"Praxis Einladung"_qs);
    const QString invited = uniqueEmail(u"eingeladen"_qs);
    const QString userId = createAccount(invited, kPassword);
    StandIn::instance().psql(u"INSERT INTO public.office_invitation (office_id, email, role, first_name, last_name) "
                             "VALUES (%1, '%2', 'receptionist', 'Ina', 'Empfang')"_qs.arg(a.officeId).arg(invited));
    SessionHarness h;
    await(h.device->auth().signInWithPassword(invited, kPassword));
    h.router.navigateToPath(u"/invite-accepted?email="_qs + invited);
    ASSERT_EQ(h.router.topRouteName(), u"InviteAcceptedRoute"_qs);

    DebugLogCapture log;
    await(h.handler->init());
    EXPECT_TRUE(log.contains(u"🔐 Existing session found on startup: "_qs + userId));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(h.router.topRouteName(), u"InviteAcceptedRoute"_qs);
    EXPECT_EQ(SessionHarness::count(log, u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs), 2);
    EXPECT_EQ(SessionHarness::count(log, kNavigated), 0);
    // The invitation was accepted, and the refreshed session names the practice.
    EXPECT_EQ(h.device->auth().currentSession()->officeId(), a.officeId);
    EXPECT_EQ(h.localRows(u"office"_qs), 1u);
}

// The one-time work after a sign-in just made: for a user of a practice the invitation call runs beside
// the first load (held, it holds nothing back) and the fresh session is not refreshed; a user without a
// practice waits for the call and the refresh, which names the practice of the accepted invitation; a
// restored session is refreshed.
TEST(SessionHandlerITest, TheInvitationCallAndTheRefreshRunOnlyWhereTheyCanChangeTheSession) {
    struct Case {
        const char* name;
        bool invited;   // an account without a practice, invited to one
        bool restored;  // the session comes from storage at start, not from a sign-in
        bool refreshed;
        bool loadWaitsForTheCall;
    };
    const std::vector<Case> cases{
        {"signed in to a practice", false, false, false, false},
        {"signed in, invited to a practice", true, false, true, true},
        {"restored session of a practice", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Practice a = createPractice(u"Praxis Einmalarbeit"_qs);
        QString email = a.adminEmail;
        if (c.invited) {
            email = uniqueEmail(u"eingeladen"_qs);
            createAccount(email, kPassword);
            StandIn::instance().psql(u"INSERT INTO public.office_invitation (office_id, email, role, first_name, last_name) "
                                     "VALUES (%1, '%2', 'receptionist', 'Ina', 'Empfang')"_qs.arg(a.officeId).arg(email));
        }
        SessionHarness h;
        if (c.restored) await(h.device->auth().signInWithPassword(email, kPassword));
        // The invitation call is held until released; the requests are noted in the order they are sent.
        QStringList sent;
        auto release = Stream<bool>::replaying();
        h.device->setSendInterceptor([&sent, release](const HttpRequest& r) -> QCoro::Task<void> {
            const bool table = r.path.startsWith(u"/rest/v1/"_qs) && !r.path.startsWith(u"/rest/v1/rpc/"_qs);
            const QString name = table ? u"rest"_qs : r.path + u'?' + QString::fromUtf8(r.query);
            if (sent.isEmpty() || sent.last() != name) sent << name;
            if (r.path == u"/rest/v1/rpc/accept_office_invitation_by_email"_qs) co_await release.first();
        });
        DebugLogCapture log;
        await(h.handler->init());
        if (!c.restored) await(h.device->auth().signInWithPassword(email, kPassword));
        const QString call = u"/rest/v1/rpc/accept_office_invitation_by_email?"_qs;
        ASSERT_TRUE(spinUntil([&] { return sent.contains(call); }, 10000)) << sent.join(u'\n').toStdString();
        if (c.loadWaitsForTheCall) {
            spinFor(300);
            EXPECT_FALSE(h.handler->firstLoadDone());
            EXPECT_EQ(sent.last(), call) << "nothing is sent before the call is answered";
            release.add(true);
        } else {
            ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
            release.add(true);
        }
        ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000)) << log.lines().join(u'\n').toStdString();
        const QString refresh = u"/auth/v1/token?grant_type=refresh_token"_qs;
        EXPECT_EQ(sent.contains(refresh), c.refreshed) << sent.join(u'\n').toStdString();
        if (c.refreshed && !c.restored) EXPECT_LT(sent.indexOf(call), sent.indexOf(refresh));
        EXPECT_EQ(h.device->auth().currentSession()->officeId(), a.officeId);
        EXPECT_EQ(h.localRows(u"office"_qs), 1u);
        spinFor(100);
        h.device->setSendInterceptor({});
    }
}

TEST(SessionHandlerITest, ARejectedRefreshIsALogout) {
    const Practice a = createPractice(u"Praxis Abgelaufen"_qs);
    SessionHarness h;
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    h.router.start();
    // The backend has ended every session of the account (another device signed out everywhere).
    StandIn::instance().psql(u"DELETE FROM auth.sessions WHERE user_id = '%1'"_qs.arg(a.adminUserId));
    DebugLogCapture log;
    await(h.handler->init());
    ASSERT_TRUE(spinUntil([&] { return log.contains(u"✅ Logout completed: subscriptions torn down + session + local cache cleared"_qs); }, 15000))
        << log.lines().join(u'\n').toStdString();
    spinFor(100);
    EXPECT_TRUE(SessionHarness::count(log, u"❌ Session refresh failed: "_qs) == 1 || SessionHarness::count(log, u"🔄 Auth state change: signedOut"_qs) >= 1);
    EXPECT_FALSE(h.device->auth().currentSession());
    EXPECT_EQ(h.router.topRouteName(), u"LoginRoute"_qs);
    EXPECT_EQ(SessionHarness::count(log, u"✅ Initial load completed in "_qs), 0);
    EXPECT_FALSE(h.handler->firstLoadDone());
}

TEST(SessionHandlerITest, AnUnreachableBackendStillEndsTheSessionOnThisDevice) {
    const Practice a = createPractice(u"Praxis Offline"_qs);
    SessionHarness h;
    await(h.handler->init());
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    ASSERT_EQ(h.localRows(u"office"_qs), 1u);

    h.device->setSendInterceptor([](const HttpRequest&) -> QCoro::Task<void> {
        throw BackendException::network(u"Netzwerk nicht erreichbar"_qs);
        co_return;
    });
    DebugLogCapture log;
    await(h.handler->logout());
    EXPECT_FALSE(h.device->auth().currentSession());
    EXPECT_EQ(h.localRows(u"office"_qs), 0u) << "the patient cache goes also offline";
    EXPECT_EQ(h.router.topRouteName(), u"LoginRoute"_qs);
    EXPECT_TRUE(h.toasts.has(u"error"_qs, u"Ausloggen fehlgeschlagen."_qs));
    EXPECT_FALSE(h.toasts.has(u"info"_qs, u"Erfolgreich ausgeloggt."_qs));
    EXPECT_EQ(SessionHarness::count(log, u"❌ Logout failed: "_qs), 1);
    EXPECT_FALSE(h.handler->logoutRunning());
}

TEST(SessionHandlerITest, ABackendThatDoesNotAnswerTheSignOutStillReachesTheLoginScreenSoon) {
    const Practice a = createPractice(u"Praxis Stillstand"_qs);
    SessionHarness h;
    await(h.handler->init());
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));

    // Another transaction holds the device list and the sessions: the backend takes the requests and
    // answers none of them until it ends (cancelled at the end of the test).
    QProcess holder;
    holder.start(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"),
                 {u"psql"_qs, StandIn::instance().clusterDir(), u"-qtAX"_qs, u"-c"_qs,
                  u"BEGIN; LOCK TABLE public.office_device, auth.sessions IN ACCESS EXCLUSIVE MODE; "
                  "SELECT pg_sleep(20); COMMIT;"_qs});
    ASSERT_TRUE(spinUntil([] {
        return StandIn::instance()
                   .psql(u"SELECT count(*) FROM pg_locks WHERE granted AND mode = 'AccessExclusiveLock' "
                         "AND relation = 'auth.sessions'::regclass"_qs)
                   .trimmed() == u"1"_qs;
    }, 10000)) << holder.readAllStandardError().toStdString() << holder.readAllStandardOutput().toStdString();

    QElapsedTimer took;
    took.start();
    await(h.handler->logout());
    EXPECT_LT(took.elapsed(), 15000) << "each request of the logout waits 5 s at most";
    EXPECT_FALSE(h.device->auth().currentSession());
    EXPECT_EQ(h.router.topRouteName(), u"LoginRoute"_qs);
    EXPECT_TRUE(h.toasts.has(u"error"_qs, u"Ausloggen fehlgeschlagen."_qs));
    EXPECT_EQ(h.device->timeoutMs(), 90000) << "later requests have their usual time-out again";
    StandIn::instance().psql(u"SELECT pg_cancel_backend(pid) FROM pg_locks WHERE granted "
                             "AND mode = 'AccessExclusiveLock' AND relation = 'auth.sessions'::regclass"_qs);
    holder.waitForFinished(30000);
}

TEST(SessionHandlerITest, LinksAndCodesReachTheSessionHandling) {
    const Practice a = createPractice(u"Praxis Links"_qs);
    SessionHarness h;
    await(h.handler->init());
    h.router.start();

    // A sign-in link opened through the custom scheme signs in and runs the one-time work.
    await(h.device->auth().signInWithOtp(a.adminEmail));
    const QString link = QString::fromStdString(latestMail(a.adminEmail)["links"][0].get<std::string>());
    const QString callback = openLink(link);
    ASSERT_TRUE(callback.startsWith(u"de.halvex.praxis://login-callback?code="_qs)) << callback.toStdString();
    await(h.device->auth().handleCallbackUrl(QUrl(callback)));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));

    // The same link again is used up: the expired-link toast, nothing else changes.
    const QString again = openLink(link);
    await(h.device->auth().handleCallbackUrl(QUrl(again)));
    EXPECT_TRUE(h.toasts.has(u"error"_qs,
                             u"Der Login-Link ist abgelaufen oder wurde bereits verwendet. Bitte fordere einen neuen Link an."_qs))
        << again.toStdString();
    EXPECT_TRUE(h.device->auth().currentSession());
    EXPECT_EQ(h.router.topRouteName(), u"MainScaffold"_qs);

    // A password-recovery link leads to the set-password screen (the mail limit forgotten first).
    clearMails(a.adminEmail);
    await(h.device->auth().resetPasswordForEmail(a.adminEmail));
    const QString recovery = openLink(QString::fromStdString(latestMail(a.adminEmail)["links"][0].get<std::string>()));
    await(h.device->auth().handleCallbackUrl(QUrl(recovery)));
    ASSERT_TRUE(spinUntil([&] { return h.router.topRouteName() == u"SetPasswordRoute"_qs; }, 5000)) << recovery.toStdString();

    // The one-time code of a sign-in mail signs in as well (after a logout).
    await(h.handler->logout());
    ASSERT_FALSE(h.device->auth().currentSession());
    clearMails(a.adminEmail);
    await(h.device->auth().signInWithOtp(a.adminEmail));
    const Json mail = latestMail(a.adminEmail);
    ASSERT_TRUE(mail["code"].is_string());
    await(h.device->auth().verifyOtp(a.adminEmail, QString::fromStdString(mail["code"].get<std::string>())));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    EXPECT_EQ(h.router.topRouteName(), u"MainScaffold"_qs);
}

TEST(SessionHandlerITest, LogoutWithoutViewOrRegisteredServicesRunsItsDataSteps) {
    const Practice a = createPractice(u"Praxis Ohne Ansicht"_qs);
    SessionHarness h(false);
    h.context.reset();
    await(h.device->auth().signInWithPassword(a.adminEmail, kPassword));
    await(h.handler->logout(SignOutScope::Local));
    EXPECT_FALSE(h.device->auth().currentSession());
    EXPECT_TRUE(h.toasts.shown.empty());
    EXPECT_EQ(h.router.depth(), 0);
    EXPECT_FALSE(LogoutOverlay::instance()->shown());
}

}  // namespace
}  // namespace halvex
