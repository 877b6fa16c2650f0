// The device registry against the stand-in: the heartbeat's row, the stable device key, the practice's
// list, removal, and a remote sign-out from a second client that reaches this device through realtime.
#include "core/timestamp.h"
#include "test_support/session_harness.h"
#include "test_support/test_util.h"
#include "utils/platform_name.h"

#include <QRegularExpression>

#include <limits>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

Json deviceRow(qint64 officeId, const QString& key) {
    auto service = serviceClient();
    return await(service->from(u"office_device"_qs).select().eq(u"office_id"_qs, officeId).eq(u"device_key"_qs, key.toStdString()).maybeSingle().rows());
}

// A practice lookup whose answers wait, from the `waitFrom`-th call on, until the gate opens.
struct GatedOffice : OfficeService {
    qint64 id = 0;
    int calls = 0;
    int waitFrom = std::numeric_limits<int>::max();
    Stream<bool> gate;
    QCoro::Task<qint64> getOfficeId() override {
        if (++calls >= waitFrom) co_await gate.first();
        co_return qint64(id);
    }
};

struct SignedInDevice : SessionHarness {
    Practice practice;
    explicit SignedInDevice(const QString& name) : practice(createPractice(name)) {
        await(handler->init());
        router.start();
        await(device->auth().signInWithPassword(practice.adminEmail, kPassword));
        EXPECT_TRUE(spinUntil([&] { return handler->firstLoadDone(); }, 30000));
    }
};

TEST(DeviceRegistryITest, TheHeartbeatKeepsOneRowPerPracticeAndDeviceAndClearsAnOldSignOut) {
    SessionHarness idle;
    DebugLogCapture quiet;
    await(idle.devices->ensureStarted());
    await(idle.devices->heartbeat());
    EXPECT_FALSE(idle.devices->isStarted()) << "nothing without a session";
    EXPECT_TRUE(quiet.lines().filter(u"office_device"_qs).isEmpty());

    SignedInDevice d(u"Praxis Geräte"_qs);
    // An empty stored key is replaced; the key then stays across calls and instances.
    d.preferences.setString(kOfficeDeviceKeyPreference, QString());
    const QString key = await(d.devices->deviceKey());
    EXPECT_TRUE(QRegularExpression(u"^[a-z0-9]{32}$"_qs).match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(d.preferences.getString(kOfficeDeviceKeyPreference), key);

    await(d.devices->ensureStarted());
    ASSERT_TRUE(d.devices->isStarted());
    Json row = deviceRow(d.practice.officeId, key);
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row["platform"], platformLabel().toStdString());
    EXPECT_EQ(row["app_version"], "1.2.3");
    EXPECT_EQ(row["app_role"], "praxis");
    EXPECT_EQ(row["user_uuid"], d.practice.adminUserId.toStdString());
    EXPECT_EQ(row["device_name"], DeviceRegistryService::deviceName().toStdString());
    EXPECT_TRUE(row["sign_out_requested_at"].is_null());
    EXPECT_TRUE(row["sign_out_at"].is_null());

    // Signed out remotely earlier and in use again: the carried-out request and its mark are emptied,
    // still one row.
    StandIn::instance().psql(u"UPDATE public.office_device SET sign_out_requested_at = now() - interval '1 day', "
                             "sign_out_at = now(), last_seen_at = now() - interval '1 day' WHERE device_key = '%1'"_qs.arg(key));
    const Json first = row;
    await(d.devices->heartbeat());
    row = deviceRow(d.practice.officeId, key);
    EXPECT_TRUE(row["sign_out_at"].is_null());
    EXPECT_TRUE(row["sign_out_requested_at"].is_null());
    EXPECT_TRUE(d.device->auth().currentSession());
    // The upsert updated the row in place: same id, this heartbeat's time.
    EXPECT_EQ(row["id"], first["id"]);
    EXPECT_GE(*Timestamp::parseIso(QString::fromStdString(row["last_seen_at"].get<std::string>())),
              *Timestamp::parseIso(QString::fromStdString(first["last_seen_at"].get<std::string>())));
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.office_device WHERE device_key = '%1'"_qs.arg(key)).trimmed(), u"1"_qs);

    // The periodic heartbeat and the resume both send one.
    const QString before = QString::fromStdString(deviceRow(d.practice.officeId, key)["last_seen_at"].get<std::string>());
    spinFor(20);
    d.timers.advance(300s);
    ASSERT_TRUE(spinUntil([&] { return QString::fromStdString(deviceRow(d.practice.officeId, key)["last_seen_at"].get<std::string>()) != before; }, 5000));

    // The list of the practice, and removal by an administrator.
    std::vector<OfficeDevice> listed;
    Subscription sub = d.devices->observeOfficeDevices(d.practice.officeId).listen([&](const std::vector<OfficeDevice>& l) { listed = l; });
    ASSERT_TRUE(spinUntil([&] { return listed.size() == 1; }, 5000));
    EXPECT_EQ(listed[0].deviceKey, key);
    EXPECT_TRUE(await(d.devices->removeDevice(listed[0])));
    EXPECT_TRUE(deviceRow(d.practice.officeId, key).is_null());
    ASSERT_TRUE(spinUntil([&] { return listed.empty(); }, 5000));
    await(d.devices->stop());
    EXPECT_FALSE(d.devices->isStarted());
}

TEST(DeviceRegistryITest, WithoutAPracticeTheHeartbeatRetriesEveryTenSeconds) {
    const QString email = uniqueEmail(u"ohnepraxis"_qs);
    createAccount(email, kPassword);
    SessionHarness h;
    await(h.device->auth().signInWithPassword(email, kPassword));
    DebugLogCapture log;
    await(h.devices->ensureStarted());
    EXPECT_TRUE(h.devices->isStarted());
    // No practice row: the 10 s retry polls, and stops with the registry.
    h.timers.advance(10s);
    spinFor(100);
    h.timers.advance(10s);
    spinFor(100);
    EXPECT_TRUE(log.lines().filter(u"office_device heartbeat failed"_qs).isEmpty());
    await(h.devices->stop());
    h.timers.advance(60s);
    EXPECT_FALSE(h.devices->isStarted());
}

TEST(DeviceRegistryITest, ARemoteSignOutEndsOnlyThisDevicesSession) {
    SignedInDevice d(u"Praxis Fernabmeldung"_qs);
    await(d.devices->ensureStarted());
    const QString key = await(d.devices->deviceKey());
    // The channel of this device is joined.
    RealtimeChannel* channel = d.device->realtime().channels().count(u"realtime:office_device_"_qs + key)
                                   ? d.device->realtime().channels().at(u"realtime:office_device_"_qs + key).get()
                                   : nullptr;
    ASSERT_TRUE(channel);
    ASSERT_TRUE(spinUntil([&] { return channel->isJoined(); }, 10000));

    // The same account on a second device asks the backend to sign this one out.
    TestClient admin = signedIn(d.practice.adminEmail);
    OfficeDevice target = OfficeDevice::fromJson(deviceRow(d.practice.officeId, key));
    DebugLogCapture log;
    const DeviceSignOutResult result = await(d.devices->requestSignOut(target));
    EXPECT_TRUE(result.ok);
    ASSERT_TRUE(spinUntil([&] { return !d.device->auth().currentSession(); }, 15000)) << log.lines().join(u'\n').toStdString();
    ASSERT_TRUE(spinUntil([&] { return !d.handler->logoutRunning(); }, 5000));
    EXPECT_TRUE(log.contains(u"🔒 Fernabmeldung angefordert — Gerät wird abgemeldet."_qs));
    EXPECT_FALSE(d.devices->isStarted());
    EXPECT_EQ(d.localRows(u"office"_qs), 0u);
    EXPECT_EQ(d.router.topRouteName(), u"LoginRoute"_qs);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Erfolgreich ausgeloggt."_qs));
    const Json row = deviceRow(d.practice.officeId, key);
    EXPECT_FALSE(row["sign_out_at"].is_null());
    // The local scope leaves the account's other sessions valid.
    EXPECT_NO_THROW(await(admin->auth().getUser()));
    EXPECT_NO_THROW(await(admin->from(u"office"_qs).select().rows()));

    // Signed in again, the device stays signed in: its heartbeat empties the carried-out request.
    await(d.device->auth().signInWithPassword(d.practice.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return d.handler->firstLoadDone(); }, 30000));
    await(d.devices->heartbeat());
    spinFor(300);
    EXPECT_TRUE(d.device->auth().currentSession());
    const Json again = deviceRow(d.practice.officeId, key);
    EXPECT_TRUE(again["sign_out_requested_at"].is_null());
    EXPECT_TRUE(again["sign_out_at"].is_null());
    // A pending request is not cleared by the device's own writes.
    StandIn::instance().psql(u"UPDATE public.office_device SET sign_out_requested_at = now() WHERE device_key = '%1'"_qs.arg(key));
    await(admin->from(u"office_device"_qs)
              .update({{"sign_out_requested_at", nullptr}, {"sign_out_at", nullptr}})
              .eq(u"device_key"_qs, key.toStdString())
              .execute());
    EXPECT_FALSE(deviceRow(d.practice.officeId, key)["sign_out_requested_at"].is_null());
}

TEST(DeviceRegistryITest, ARequestSeenWithoutViewStillLogsOutBeforeTheRowSaysSignedOut) {
    SignedInDevice d(u"Praxis Ohne Fenster"_qs);
    await(d.devices->heartbeat());
    const QString key = await(d.devices->deviceKey());
    d.context.reset();
    StandIn::instance().psql(u"UPDATE public.office_device SET sign_out_requested_at = now() WHERE device_key = '%1'"_qs.arg(key));
    await(d.devices->heartbeat());
    ASSERT_TRUE(spinUntil([&] { return !d.handler->logoutRunning() && !d.device->auth().currentSession(); }, 10000));
    EXPECT_EQ(d.localRows(u"office"_qs), 0u);
    EXPECT_FALSE(deviceRow(d.practice.officeId, key)["sign_out_at"].is_null());
    EXPECT_TRUE(d.toasts.shown.empty()) << "no view, no toast";
}

// Without session handling a requested sign-out only marks the row. A registry destroyed while that mark
// waits for the practice sends nothing afterwards.
TEST(DeviceRegistryITest, ASignOutMarkOutlivingItsRegistrySendsNothing) {
    const Practice practice = createPractice(u"Praxis Abbau"_qs);
    TestClient client = signedIn(practice.adminEmail);
    InMemoryPreferences preferences;
    GatedOffice office;
    office.id = practice.officeId;
    auto devices = std::make_unique<DeviceRegistryService>(DeviceRegistryService::Dependencies{
        .backend = *client, .preferences = preferences, .office = office, .appVersion = u"1.2.3"_qs});
    await(devices->heartbeat());
    const QString key = await(devices->deviceKey());
    StandIn::instance().psql(
        u"UPDATE public.office_device SET sign_out_requested_at = now() WHERE device_key = '%1'"_qs.arg(key));
    // The heartbeat's and the request's practice reads answer; the mark's waits.
    office.calls = 0;
    office.waitFrom = 3;
    auto beat = devices->heartbeat();
    ASSERT_TRUE(spinUntil([&] { return office.calls == 3; }, 10000));
    devices.reset();
    office.gate.add(true);
    spinFor(300);
    EXPECT_TRUE(deviceRow(practice.officeId, key)["sign_out_at"].is_null());
}

TEST(DeviceRegistryITest, ASignOutRequestThatTheBackendRefusesAnswersFalse) {
    SignedInDevice d(u"Praxis Empfang"_qs);
    await(d.devices->heartbeat());
    const QString key = await(d.devices->deviceKey());
    OfficeDevice target = OfficeDevice::fromJson(deviceRow(d.practice.officeId, key));
    // Only administrators may sign devices out.
    const QString receptionist = addPracticeUser(d.practice.officeId, u"receptionist"_qs);
    SessionHarness other;
    await(other.device->auth().signInWithPassword(receptionist, kPassword));
    DebugLogCapture log;
    EXPECT_EQ(await(other.devices->requestSignOut(target)), DeviceSignOutResult{});
    EXPECT_FALSE(log.lines().filter(u"⚠️ revoke_device_session: "_qs).isEmpty());
    // An unknown device is refused too.
    OfficeDevice missing = target;
    missing.id = u"999999999"_qs;
    EXPECT_EQ(await(d.devices->requestSignOut(missing)), DeviceSignOutResult{});
    EXPECT_TRUE(d.device->auth().currentSession());
}

}  // namespace
}  // namespace halvex
