// The program itself, started as a process against the stand-in: under the offscreen platform, and on a
// real X display (Xvfb with Mesa) where Qt Quick runs its threaded render loop as on a desktop.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "test_support/db_fixture.h"
#include "test_support/program_desktop.h"
#include "utils/platform_name.h"

#include <QUrlQuery>

namespace halvex {
namespace {

using test::at;
using test::await;
using test::HeldAnswers;
using test::Home;
using test::isTeal;
using test::isWhite;
using test::kRailCalendar;
using test::kRailPatients;
using test::kSetupProgressY;
using test::practiceWithTherapist;
using test::Program;
using test::railSelects;
using test::showsShell;
using test::signInToTheShell;
using test::StandIn;
using test::XDisplay;

int runToEnd(const Home& home, QStringList args, QString* output) {
    Program p;
    p.start(home, args);
    const int code = p.finish();
    *output = p.output;
    return code;
}

TEST(ProgramItest, StartsWithTheStoredSessionAndReachesTheRootView) {
    Home home;
    const test::Practice practice = test::createPractice(u"Praxis Start"_qs);
    {
        auto storage = home.storage();
        BackendClient client({StandIn::instance().url(), StandIn::instance().publishableKey()}, *storage);
        await(client.auth().signInWithPassword(practice.adminEmail, test::kPassword));
    }
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    for (const QString& line : {u"🔐 Gespeicherte Sitzung wiederhergestellt."_qs, u"🔐 Lokale Datenbank wird verschluesselt geoeffnet."_qs,
                                u"✅ Start beendet: root"_qs})
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains(u"Versions-Check beim Start fehlgeschlagen"_qs)) << out.toStdString();
    EXPECT_FALSE(database_file::isPlaintext(home.databasePath()));
    EXPECT_TRUE(QFile::exists(home.data() + u"/applications/de.halvex.praxis.desktop"_qs));
    EXPECT_FALSE(out.contains(practice.adminEmail)) << "no personal data in the debug output";

    // Usage tracking records the opening of the program in the background.
    Program running;
    running.start(home, {});
    ASSERT_TRUE(running.waitFor(u"✅ Start beendet: root"_qs)) << running.output.toStdString();
    const auto events = [&](const char* event) {
        test::TestClient backend = test::serviceClient();
        return await(backend->from(u"tracking_event"_qs)
                         .select()
                         .eq(u"office_id"_qs, practice.officeId)
                         .eq(u"event"_qs, event)
                         .rows());
    };
    EXPECT_TRUE(test::spinUntil([&] { return !events("app_opened").empty(); }, 10000)) << running.output.toStdString();
    // The router's first page, the main shell, is recorded as opened.
    Json screens;
    EXPECT_TRUE(test::spinUntil([&] { return !(screens = events("screen_opened")).empty(); }, 10000));
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0]["properties"], (Json{{"screen", "MainScaffold"}}));
}

TEST(ProgramItest, ASecondStartHandsItsSignInLinkToTheRunningInstance) {
    Home home;
    const test::Practice practice = test::createPractice(u"Praxis Link"_qs);
    // The running instance's own sign-in flow: the code verifier waits in its storage.
    {
        auto storage = home.storage();
        BackendClient client({StandIn::instance().url(), StandIn::instance().publishableKey()}, *storage);
        await(client.auth().signInWithOtp(practice.adminEmail, AuthClient::kCallbackUrl, false));
    }
    const Json mail = test::latestMail(practice.adminEmail);
    ASSERT_TRUE(mail.is_object());
    const QString link = QString::fromStdString(mail["links"][0].get<std::string>());
    const QString callback = test::openLink(link);
    ASSERT_TRUE(callback.startsWith(u"de.halvex.praxis://login-callback?code="_qs)) << callback.toStdString();

    Program first;
    first.start(home, {});
    ASSERT_TRUE(first.waitFor(u"✅ Start beendet: root"_qs)) << first.output.toStdString();

    QString out;
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://invite?token=1"_qs}, &out), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(u"Start beendet"_qs)) << "the second start shows no window";
    EXPECT_TRUE(first.waitFor(u"⏭️ App-Link ignoriert (kein Login-Rueckruf)."_qs)) << first.output.toStdString();

    EXPECT_EQ(runToEnd(home, {callback}, &out), 0) << out.toStdString();
    EXPECT_TRUE(first.waitFor(u"✅ Login-Rueckruf angenommen."_qs)) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(callback.section(u'=', 1))) << "the code never reaches the debug output";

    // A second sign-in link finds no flow of this instance waiting any more: ignored.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback?code=forged"_qs}, &out), 0) << out.toStdString();
    EXPECT_TRUE(first.waitFor(u"⏭️ Login-Rueckruf ohne eigenen Anmeldevorgang ignoriert."_qs)) << first.output.toStdString();

    // Another shape of arguments starts normally.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback"_qs, u"--exit-after-start"_qs}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: root"_qs)) << out.toStdString();
}

TEST(ProgramItest, AMandatoryUpdateEndsTheStartBeforeTheRegistry) {
    Home home;
    const QString platform = QString::fromLatin1(platformKey());
    StandIn::instance().psql(
        u"INSERT INTO public.app_version (platform, latest_version, min_version, message) "
        "VALUES ('%1', '99.0.0', '99.0.0', 'Bitte aktualisieren') "
        "ON CONFLICT (platform) DO UPDATE SET min_version = excluded.min_version"_qs.arg(platform));
    QString out;
    const int code = runToEnd(home, {u"--exit-after-start"_qs}, &out);
    StandIn::instance().psql(u"DELETE FROM public.app_version WHERE platform = '%1'"_qs.arg(platform));
    EXPECT_EQ(code, 3) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: update"_qs)) << out.toStdString();
    EXPECT_FALSE(out.contains(u"Lokale Datenbank"_qs)) << "no service registered";
}

TEST(ProgramItest, ADatabaseNoKeyOpensIsRebuiltEmpty) {
    Home home;
    await(test::openTestDatabase(home.databasePath(), test::testKey('b'))->core()->close());
    const std::size_t before = StandIn::instance().crashEvents().size();
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    for (const QString& line : {u"❌ initServiceLocator fehlgeschlagen: file is not a database"_qs,
                                u"🧹 Lokale Datenbank zurueckgesetzt — zweiter Startversuch."_qs, u"✅ Start beendet: root"_qs})
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
    EXPECT_TRUE(database_file::opensWith(home.databasePath(), DatabaseKeyService::key()));
    // The first failure was reported.
    ASSERT_TRUE(test::spinUntil([&] { return StandIn::instance().crashEvents().size() > before; }, 5000));
    const Json event = StandIn::instance().crashEvents().back();
    EXPECT_EQ(event["exception"]["values"][0]["type"], "SqliteError");
}

TEST(ProgramItest, TwoFailedFillsShowTheBootErrorWithTheFirstText) {
    Home home;
    // A folder where the file should be: it neither opens nor can be deleted as a file.
    QDir().mkpath(home.databasePath());
    QFile(home.databasePath() + u"/keep"_qs).open(QIODevice::WriteOnly);
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 4) << out.toStdString();
    EXPECT_TRUE(out.contains(u"❌ Datenbank-Reset fehlgeschlagen: "_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: bootError"_qs)) << out.toStdString();
}

class ProgramDesktopItest : public test::DesktopProgramTest {};

TEST_F(ProgramDesktopItest, StartsWithoutSessionOnTheLoginScreenUnderTheThreadedRenderLoop) {
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"threaded render loop"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"🔒 Keine gespeicherte Sitzung."_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: root"_qs)) << out.toStdString();
}

TEST_F(ProgramDesktopItest, ASignInByPasswordLeadsThroughConsentToTheShellAndTheCloseButtonEndsIt) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Desktop"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;

    // The caption bar's close button, in the window's top-right corner, ends the program normally.
    x.click(at(1256, 14));
    EXPECT_EQ(p.finish(15000), 0) << p.output.toStdString();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

// The first click on the rail after "Verstanden" on a one-time hint opens the destination clicked.
TEST_F(ProgramDesktopItest, TheFirstRailClickAfterAHintWasUnderstoodOpensItsDestination) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Hinweis"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    x.click(at(40, kRailPatients));
    EXPECT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailPatients); }, 5000))
        << x.keepLast(u"desktop-rail-after-hint"_qs).toStdString();
}

// The first-run setup's welcome: teal around its card, the progress bar across the top and the wide
// "Einrichtung starten" below the card (the consent page alone has neither).
bool showsSetupWelcome(const QImage& s) {
    return isTeal(s.pixel(at(640, 30))) && isTeal(s.pixel(at(100, 376))) && isWhite(s.pixel(at(540, 672))) &&
           isWhite(s.pixel(at(740, 672))) && qRed(s.pixel(at(640, kSetupProgressY))) > qRed(s.pixel(at(640, 80))) + 25;
}

// The practice behind the stored session deleted and made anew for its admin between two starts: the
// next start empties the cache, loads the new practice and leads it through its first-run setup instead
// of showing the old practice's calendar. Its therapists are held at the stand-in while the emptied cache
// loads: what the device knew of the old practice's therapists does not stamp the new practice as set up.
TEST_F(ProgramDesktopItest, AStartAfterThePracticeWasMadeAnewLeadsTheNewPracticeThroughItsSetup) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Vorher"_qs);
    {
        Program p;
        p.start(home, {});
        signInToTheShell(x, p, practice);
        if (HasFatalFailure()) return;
        x.click(at(1256, 14));
        ASSERT_EQ(p.finish(15000), 0) << p.output.toStdString();
    }
    StandIn::instance().psql(u"DELETE FROM public.office WHERE id = %1"_qs.arg(practice.officeId));
    const QString made =
        StandIn::instance().psql(u"SELECT stand_in.create_office('Praxis Neu', '%1')"_qs.arg(practice.adminUserId)).trimmed();

    const auto newRow = [&] {
        test::TestClient backend = test::serviceClient();
        const Json rows = await(backend->from(u"office"_qs).select().eq(u"id"_qs, made.toLongLong()).rows());
        return rows.is_array() && rows.size() == 1 ? rows[0] : Json();
    };
    HeldAnswers held(u"GET"_qs, u"/rest/v1/therapist"_qs);
    Program p;
    p.start(home, {});
    EXPECT_TRUE(p.waitFor(u"🧹 Andere Praxis als zuletzt ("_qs + QString::number(practice.officeId) + u" → "_qs + made +
                          u") — lokalen Cache leeren."_qs))
        << p.output.toStdString();
    ASSERT_TRUE(held.waitUntilHeld()) << p.output.toStdString();
    held.release();
    ASSERT_TRUE(p.waitFor(u"✅ Initial load completed in "_qs)) << p.output.toStdString();
    EXPECT_TRUE(x.waitForScreen(showsSetupWelcome)) << x.keepLast(u"desktop-setup-after-new-practice"_qs).toStdString();
    const Json row = newRow();
    ASSERT_TRUE(row.is_object());
    EXPECT_TRUE(row["onboarding_completed_at"].is_null()) << row.dump();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

// F5 opens the patients and F4 the calendar, typed into the window as a person types them: on any
// destination, also after a click into the page.
TEST_F(ProgramDesktopItest, F4AndF5TypedIntoTheWindowOpenTheCalendarAndThePatients) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Tasten"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;

    const auto shows = [](int rail) {
        return [rail](const QImage& s) {
            return railSelects(s, rail) && !railSelects(s, rail == kRailCalendar ? kRailPatients : kRailCalendar);
        };
    };
    x.key(u"F5"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailPatients), 5000)) << x.keepLast(u"desktop-f5"_qs).toStdString();
    x.click(at(690, 490));  // into the page
    x.key(u"F4"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailCalendar), 5000)) << x.keepLast(u"desktop-f4"_qs).toStdString();
    x.click(at(40, 218));  // the rail's "Therapeuten"
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, 218); }, 5000))
        << x.keepLast(u"desktop-therapists"_qs).toStdString();
    x.key(u"F5"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailPatients), 5000)) << x.keepLast(u"desktop-f5-again"_qs).toStdString();

    // A dialog that took the focus and went away: the help chat, opened from the rail and closed with Escape.
    const QImage before = x.grab();
    x.click(at(48, 589));
    // The dialog's scrim dims the rail while it is open.
    const int railGreen = qGreen(before.pixel(at(40, 300)));
    ASSERT_TRUE(x.waitForScreen([&](const QImage& s) { return qGreen(s.pixel(at(40, 300))) + 20 < railGreen; }, 5000))
        << x.keepLast(u"desktop-help-chat"_qs).toStdString();
    test::spinFor(500);
    x.key(u"Escape"_qs);
    ASSERT_TRUE(x.waitForScreen([&](const QImage& s) { return std::abs(qGreen(s.pixel(at(40, 300))) - railGreen) <= 3; }, 5000))
        << x.keepLast(u"desktop-help-chat-closed"_qs).toStdString();
    x.key(u"F4"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailCalendar), 5000)) << x.keepLast(u"desktop-f4-after-dialog"_qs).toStdString();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

}  // namespace
}  // namespace halvex
