// The app lock end to end against the stand-in: one practice with its administrator and a therapist on
// one device with a real encrypted cache; PINs, the lock, the attempts across a restart, the rights of
// the acting person and the actor headers in the backend's audit log.
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/pin_rules.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/audit_actor/audit_actor_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

// One device of the practice: the sync services over an encrypted cache and the lock over them.
struct Device {
    DatabaseFixture& local;
    TestClient client;
    ManualTimerSource& timers;
    qint64& wallMs;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    LocalOfficeService office{localOfficeId(*local.db, *client), *client, local.db->officeDao(), timers};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*client, lookup};
    UniversalAssociationService links{*client, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*client, lookup};
    UnlockPinService copies{*client};
    std::unique_ptr<AppLockServiceImpl> lock;
    std::unique_ptr<AuditActorService> audit;

    Device(DatabaseFixture& db, const QString& email, ManualTimerSource& t, qint64& wall)
        : local(db), client(signedIn(email)), timers(t), wallMs(wall) {
        registerSyncTables(entities, links, children, *local.db);
        lock = createAppLockService(*client, entities, *local.db, [this] { return &copies; }, timers, [this] { return wallMs; });
        audit = std::make_unique<AuditActorService>(*lock, *client);
        audit->start();
        load();
    }
    void load() {
        EXPECT_TRUE(await(entities.initialLoadFromRemote<Therapist>()));
        EXPECT_TRUE(await(entities.initialLoadFromRemote<UserProfile>()));
        EXPECT_TRUE(await(entities.initialLoadFromRemote<Office>()));
    }
    AppLockState state() const { return lock->currentState(); }
};

QString sql(const QString& q) { return StandIn::instance().psql(q); }

TEST(AppLockITest, TwoPeopleShareOneDevice) {
    const Practice practice = createPractice(u"Praxis Sperre"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    const qint64 therapistId =
        await(admin->from(u"therapist"_qs)
                  .insert({{"office_id", practice.officeId}, {"first_name", "Jürgen"}, {"last_name", "Müller"}, {"color", 3}})
                  .select()
                  .single()
                  .rows())["id"]
            .get<qint64>();
    DatabaseFixture local;
    ManualTimerSource timers;
    qint64 wall = 1'800'000'000'000;
    auto device = std::make_unique<Device>(local, practice.adminEmail, timers, wall);

    // A restored session stays covered until the profile row is known; an account without PIN is
    // then open but must set one, and cannot lock before.
    ASSERT_TRUE(spinUntil([&] { return device->state().authenticatedUser.has_value(); }));
    EXPECT_FALSE(device->state().locked);
    EXPECT_TRUE(device->state().currentAccessNeedsPinSetup);
    device->lock->lock();
    EXPECT_FALSE(device->state().locked);

    // The administrator's own PIN (6 digits) and the therapist's (4) are stored hashed at the backend,
    // with a readable copy of the therapist's.
    ASSERT_TRUE(await(device->lock->setOwnPin(u"482917"_qs)));
    ASSERT_TRUE(await(device->lock->setTherapistPin(therapistId, u"4821"_qs)));
    const QString adminProfile = sql(u"SELECT id FROM public.user_profile WHERE uuid = '%1'"_qs.arg(practice.adminUserId));
    EXPECT_TRUE(sql(u"SELECT unlock_pin_hash FROM public.user_profile WHERE id = %1"_qs.arg(adminProfile)).startsWith(u"scrypt$"));
    EXPECT_TRUE(sql(u"SELECT unlock_pin_hash FROM public.therapist WHERE id = %1"_qs.arg(therapistId)).startsWith(u"scrypt$"));
    ASSERT_TRUE(spinUntil([&] {
        return sql(u"SELECT count(*) FROM stand_in.unlock_pin_copy WHERE kind = 'therapist' AND record_id = %1"_qs.arg(therapistId)) == u"1";
    }));
    EXPECT_EQ(await(device->copies.reveal(therapistId, UnlockPinOwner::therapist)), u"4821"_qs);
    EXPECT_FALSE(device->state().currentAccessNeedsPinSetup);

    // Inactivity locks after five minutes; the therapist unlocks after one wrong PIN.
    timers.advance(300s);
    ASSERT_TRUE(device->state().locked);
    const Therapist juergen = device->state().therapists.at(0);
    EXPECT_EQ(device->lock->unlockTherapistWithPin(juergen, u"4812"_qs), PinVerificationResult::invalidPin);
    EXPECT_EQ(device->lock->unlockTherapistWithPin(juergen, u"4821"_qs), PinVerificationResult::success);
    EXPECT_EQ(device->state().effectiveRole, UserRole::therapist);

    // Rights follow the therapist and the practice's overrides.
    PermissionService rights(device->lock->observeState(), device->entities.observe<Office>());
    EXPECT_EQ(rights.current(), OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    const bool history = rights.can(OfficePermission::viewHistory);
    await(admin->from(u"office"_qs)
              .update({{"role_permissions", {{"therapist", {{"view_history", !history}}}}}})
              .eq(u"id"_qs, practice.officeId)
              .execute());
    EXPECT_TRUE(await(device->entities.initialLoadFromRemote<Office>()));
    EXPECT_TRUE(spinUntil([&] { return rights.can(OfficePermission::viewHistory) == !history; }));

    // Every request names the acting person; only the marked write carries the questionnaire source.
    await(device->client->from(u"therapist"_qs).update({{"phone_number", "0401234"}}).eq(u"id"_qs, therapistId).execute());
    auto patient = [&](const char* name, RequestOptions options) -> QCoro::Task<void> {
        QueryBuilder q = device->client->from(u"patient"_qs).insert({{"office_id", practice.officeId}, {"first_name", name}, {"last_name", "Probe"}});
        for (const auto& [k, v] : options.headers) q.header(k, v);
        co_await q.execute();
    };
    await(AuditActorService::withSource([&](RequestOptions o) { return patient("Anna", o); }));
    await(patient("Bernd", {}));
    const QString rows = sql(
        u"SELECT table_name || '|' || actor_name || '|' || actor_role || '|' || coalesce(source, '-') FROM public.audit_log "
        "WHERE office_id = %1 AND table_name IN ('therapist', 'patient') AND operation <> 'reveal' ORDER BY id"_qs.arg(practice.officeId));
    const QStringList lines = rows.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << rows.toStdString();
    EXPECT_EQ(lines[lines.size() - 3], u"therapist|Jürgen Müller|therapist|-"_qs);
    EXPECT_EQ(lines[lines.size() - 2], u"patient|Jürgen Müller|therapist|questionnaire"_qs);
    EXPECT_EQ(lines[lines.size() - 1], u"patient|Jürgen Müller|therapist|-"_qs);

    // Back to the administrator: admin rights and the account's e-mail as the name.
    device->lock->lock();
    EXPECT_EQ(device->lock->unlockAuthenticatedUserWithPin(u"000000"_qs), PinVerificationResult::invalidPin);
    ASSERT_TRUE(spinUntil([&] { return local.sql(u"SELECT * FROM app_lock_attempt"_qs).size() == 1; }));

    // A restart of the program: covered at once, then locked for the PIN-holding account, with the
    // failed attempt still counted.
    device.reset();
    device = std::make_unique<Device>(local, practice.adminEmail, timers, wall);
    EXPECT_TRUE(device->state().locked);
    ASSERT_TRUE(spinUntil([&] { return device->state().authenticatedUser.has_value() && device->lock->attemptsLoaded(); }));
    EXPECT_TRUE(device->state().locked);
    EXPECT_EQ(device->state().attemptsFor(kAuthenticatedUserEntityKey).failedCount, 1);
    EXPECT_EQ(device->lock->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    EXPECT_EQ(PermissionService(device->lock->observeState(), std::nullopt).current(), OfficePermissions::admin());
    await(device->client->from(u"therapist"_qs).update({{"phone_number", "0405678"}}).eq(u"id"_qs, therapistId).execute());
    EXPECT_EQ(sql(u"SELECT actor_name || '|' || actor_role FROM public.audit_log WHERE office_id = %1 AND table_name = 'therapist' "
                  "ORDER BY id DESC LIMIT 1"_qs.arg(practice.officeId)),
              practice.adminEmail + u"|admin"_qs);

    // A PIN stored in the older form still unlocks and is replaced by the new form at the backend.
    const QString salt = PinUtils::generateSalt();
    sql(u"UPDATE public.therapist SET unlock_pin_hash = '%1', unlock_pin_salt = '%2' WHERE id = %3"_qs.arg(
        PinUtils::legacyHashPin(u"3958"_qs, salt), salt, QString::number(therapistId)));
    EXPECT_TRUE(await(device->entities.initialLoadFromRemote<Therapist>()));
    ASSERT_TRUE(spinUntil([&] { return PinUtils::isLegacyHash(device->state().therapists.at(0).unlockPinHash.value_or(QString())); }));
    device->lock->lock();
    EXPECT_EQ(device->lock->unlockTherapistWithPin(device->state().therapists.at(0), u"3958"_qs), PinVerificationResult::success);
    EXPECT_TRUE(spinUntil([&] {
        return sql(u"SELECT unlock_pin_hash FROM public.therapist WHERE id = %1"_qs.arg(therapistId)).startsWith(u"scrypt$");
    }));
}

}  // namespace
}  // namespace halvex
