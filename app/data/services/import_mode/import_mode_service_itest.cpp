#include "data/services/import_mode/import_mode_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

class ImportModeServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        a = new Practice(createPractice(u"Praxis Import A"_qs));
        b = new Practice(createPractice(u"Praxis Import B"_qs));
        adminA = new TestClient(signedIn(a->adminEmail));
    }
    static void TearDownTestSuite() {
        delete adminA;
        delete a;
        delete b;
    }

    // Sets the practice's column through the service role (the app cannot write it).
    static void setImportRunningSince(qint64 office, std::optional<Timestamp> since) {
        auto service = serviceClient();
        const Json value = since ? Json(since->toIsoUtc().toStdString()) : Json(nullptr);
        await(service->from(u"office"_qs).update({{"import_running_since", value}}).eq(u"id"_qs, office).execute());
    }

    void SetUp() override { setImportRunningSince(a->officeId, std::nullopt); }

    // A whole second, so the backend's microseconds give back the same instant.
    Timestamp now = Timestamp::fromMicros(Clock::nowUtc().micros() / 1000000 * 1000000, true);
    ScopedFixedClock clock{now};
    ManualTimerSource timers;
    ImportModeServiceImpl service{**adminA, timers};
    std::vector<bool> flips;
    Subscription sub = service.changes().listen([this](const bool& running) { flips.push_back(running); });

    static inline Practice* a = nullptr;
    static inline Practice* b = nullptr;
    static inline TestClient* adminA = nullptr;
};

TEST_F(ImportModeServiceTest, AnImportRunsWhileItsStartLiesLessThan600SecondsBack) {
    struct Case {
        const char* name;
        std::optional<qint64> ageSeconds;  // none: the column is empty
        bool running;
    };
    DebugLogCapture log;
    for (const Case& c : {Case{"599 s", 599, true}, Case{"600 s", 600, false}, Case{"just started", 0, true},
                          Case{"empty", std::nullopt, false}, Case{"a day old", 86400, false},
                          Case{"clock behind the backend", -30, true}}) {
        SCOPED_TRACE(c.name);
        const auto since = c.ageSeconds ? std::optional(now.addMicros(-*c.ageSeconds * 1000000)) : std::nullopt;
        setImportRunningSince(a->officeId, since);
        EXPECT_EQ(await(service.check(a->officeId)), c.running);
        EXPECT_EQ(service.isImportRunning(), c.running);
        if (c.running) EXPECT_EQ(service.importRunningSince(), since->toUtc());
    }
    // Notified only on flips: a changed start of a running import notifies no one.
    EXPECT_EQ(flips, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(log.lines().count(u"📥 Datenimport laeuft — Oberflaeche und Sync pausieren."_qs), 3);
    EXPECT_EQ(log.lines().count(u"📥 Datenimport beendet — Daten werden frisch geladen."_qs), 2);

    // The same row read again: no change at all.
    log.clear();
    EXPECT_TRUE(await(service.check(a->officeId)));
    EXPECT_TRUE(log.lines().isEmpty());
    // Time passes at the device: the same row turns stale at 600 s.
    clock.advanceMicros(629LL * 1000000);
    EXPECT_TRUE(await(service.check(a->officeId)));
    clock.advanceMicros(1000000);
    EXPECT_FALSE(await(service.check(a->officeId)));
    EXPECT_EQ(flips.back(), false);
}

TEST_F(ImportModeServiceTest, OnePollTimerPerOfficeEvery20Seconds) {
    setImportRunningSince(a->officeId, now);
    service.start(a->officeId);
    ASSERT_TRUE(spinUntil([&] { return service.isImportRunning(); }));  // checked at once
    EXPECT_EQ(timers.activeTimers(), 1);

    // Starting the same office again neither adds a timer nor checks at once.
    setImportRunningSince(a->officeId, std::nullopt);
    service.start(a->officeId);
    spinFor(200);
    EXPECT_EQ(timers.activeTimers(), 1);
    EXPECT_TRUE(service.isImportRunning());
    timers.advance(19999ms);
    spinFor(100);
    EXPECT_TRUE(service.isImportRunning());
    timers.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return !service.isImportRunning(); }));
    setImportRunningSince(a->officeId, now);
    timers.advance(20s);
    ASSERT_TRUE(spinUntil([&] { return service.isImportRunning(); }));
    EXPECT_EQ(flips, (std::vector<bool>{true, false, true}));

    // Another office replaces the timer; the first office is no longer polled (practice B's row is not
    // visible to this session, so its checks find none).
    service.start(b->officeId);
    ASSERT_TRUE(spinUntil([&] { return !service.isImportRunning(); }));
    EXPECT_EQ(timers.activeTimers(), 1);
    EXPECT_EQ(service.polledOfficeId(), b->officeId);
    timers.advance(20s);
    spinFor(200);
    EXPECT_FALSE(service.isImportRunning());

    // stop ends the poll and keeps the state; dispose ends the change stream.
    EXPECT_TRUE(await(service.check(a->officeId)));
    service.stop();
    EXPECT_TRUE(service.isImportRunning());
    EXPECT_EQ(timers.activeTimers(), 0);
    EXPECT_EQ(service.polledOfficeId(), std::nullopt);
    bool ended = false;
    auto endSub = service.changes().listen(
        nullptr, [](const bool&) {}, [&] { ended = true; });
    service.dispose();
    EXPECT_TRUE(ended);
}

// The poll of the running program: as the practice's admin it sees its own import, without a session (a
// poll before the sign-in, or after the sign-out) and as another practice's admin it sees none, and
// neither is refused.
TEST_F(ImportModeServiceTest, ThePollSeesOnlyItsOwnPracticesImportAndIsNeverRefused) {
    setImportRunningSince(a->officeId, now.addMicros(-5LL * 1000000));
    TestClient anonymous = anonClient();
    TestClient adminB = signedIn(b->adminEmail);
    struct Case {
        const char* name;
        BackendClient* client;
        bool sees;
    };
    DebugLogCapture log;
    for (const Case& c : {Case{"admin of the practice", &**adminA, true}, Case{"no session", &*anonymous, false},
                          Case{"admin of another practice", &*adminB, false}}) {
        SCOPED_TRACE(c.name);
        ImportModeServiceImpl poll{*c.client, timers};
        EXPECT_EQ(await(poll.check(a->officeId)), c.sees);
        EXPECT_EQ(poll.isImportRunning(), c.sees);
        poll.dispose();
    }
    EXPECT_TRUE(log.lines().filter(u"Import-Status nicht abrufbar"_qs).isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(ImportModeServiceTest, AFailingCheckKeepsTheState) {
    setImportRunningSince(a->officeId, now.addMicros(-10LL * 1000000));
    ASSERT_TRUE(await(service.check(a->officeId)));
    const auto since = service.importRunningSince();

    // The backend refuses the reads (an unknown schema), and meanwhile the import ends there.
    adminA->client->setHeaderProvider([] { return HeaderList{{"accept-profile", "private"}}; });
    setImportRunningSince(a->officeId, std::nullopt);
    DebugLogCapture log;
    EXPECT_TRUE(await(service.check(a->officeId)));
    adminA->client->setHeaderProvider({});
    EXPECT_EQ(service.importRunningSince(), since);
    const QStringList warnings = log.lines().filter(u"⚠️ Import-Status nicht abrufbar: "_qs);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"PGRST106"_qs) || warnings[0].contains(u"schema"_qs))
        << warnings[0].toStdString();
    EXPECT_EQ(flips, std::vector<bool>{true});

    EXPECT_FALSE(await(service.check(a->officeId)));
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace halvex
