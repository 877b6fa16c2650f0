// The team tab's invitations and devices against the backend stand-in, the view model built from the
// services of a signed-in device: an invitation reaches the backend and the cache and a deletion leaves
// the backend first; a second device of the practice is signed out remotely and removed; the reception's
// attempts are refused by the backend and shown as the failure toasts.
#include "data/services/office/office_service.h"
#include "stand_in.h"
#include "test_support/freed_memory.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/session_harness.h"
#include "test_support/test_util.h"
#include "ui/office/screens/office/team/office_team_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A device of the practice signed in as `email`, with its device registry started.
struct PracticeDevice : SessionHarness {
    explicit PracticeDevice(const QString& email) {
        registry.registerReference<BackendClient>(*device);
        await(handler->init());
        router.start();
        await(device->auth().signInWithPassword(email, kPassword));
        EXPECT_TRUE(spinUntil([&] { return handler->firstLoadDone(); }, 30000));
        await(devices->ensureStarted());
    }
    std::unique_ptr<OfficeTeamViewModel> teamViewModel(RecordingToasts& toasts) {
        OfficeTeamViewModel::Dependencies d = OfficeTeamViewModel::registryDependencies(registry);
        d.toast = &toasts;
        auto lock = Stream<AppLockState>::replaying();
        lock.add(adminSignedIn());
        d.lockStates = lock;
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(context.get());
        return vm;
    }
};

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

QVariantMap rowWith(const QVariantList& rows, const QString& key, const QVariant& value) {
    for (const QVariant& r : rows)
        if (r.toMap().value(key) == value) return r.toMap();
    return {};
}

TEST(OfficeTeamAccessITest, InvitationsThroughTheBackendAndOutOfItBeforeTheCache) {
    const Practice practice = createPractice(u"Praxis Einladung"_qs);
    const QString deskEmail = addPracticeUser(practice.officeId, u"receptionist"_qs);
    PracticeDevice admin(practice.adminEmail);
    PracticeDevice desk(deskEmail);
    RecordingToasts adminToasts, deskToasts;
    auto vm = admin.teamViewModel(adminToasts);
    auto deskVm = desk.teamViewModel(deskToasts);

    const QString invitee = uniqueEmail(u"neu"_qs);
    vm->updateInviteRole(u"therapist"_qs);
    vm->inviteEmail()->setText(invitee);
    vm->inviteFirstName()->setText(u"Nora"_qs);
    await(vm->inviteUser());
    EXPECT_EQ(adminToasts.of(u"info"_qs), QStringList{u"Einladung an "_qs + invitee + u" gesendet."_qs});
    const QString id = sql(u"SELECT id FROM public.office_invitation WHERE email = '%1' AND role = 'therapist' "
                           "AND first_name = 'Nora'"_qs.arg(invitee));
    ASSERT_FALSE(id.isEmpty());
    // The sync engine brings the backend's row into the cache; nothing was written locally.
    EXPECT_EQ(admin.local.sql(u"SELECT id FROM office_invitation WHERE id = "_qs + id).size(), 0u);
    await(admin.sync.entities.loadTable(u"office_invitation"_qs));
    ASSERT_TRUE(spinUntil([&] { return !rowWith(vm->invitationRows(), u"email"_qs, invitee).isEmpty(); }, 15000));

    // An address of the practice's own account, and an invitation by the reception.
    vm->inviteEmail()->setText(practice.adminEmail);
    await(vm->inviteUser());
    EXPECT_EQ(vm->inviteEmail()->text(), practice.adminEmail);
    deskVm->inviteEmail()->setText(uniqueEmail(u"fremd"_qs));
    await(deskVm->inviteUser());
    EXPECT_EQ(adminToasts.of(u"error"_qs), QStringList{u"Diese E-Mail gehört bereits zu einem Benutzer dieser Praxis."_qs});
    EXPECT_EQ(deskToasts.of(u"error"_qs),
              QStringList{u"Benutzer konnte nicht eingeladen werden. Bitte versuche es erneut."_qs});

    // The reception cannot delete it: the backend keeps its row, the cache too.
    await(desk.sync.entities.loadTable(u"office_invitation"_qs));
    ASSERT_TRUE(spinUntil([&] { return !rowWith(deskVm->invitationRows(), u"email"_qs, invitee).isEmpty(); }, 15000));
    await(deskVm->deleteInvitation(id.toLongLong()));
    EXPECT_EQ(deskToasts.of(u"error"_qs).last(), u"Einladung konnte nicht gelöscht werden."_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.office_invitation WHERE id = "_qs + id), u"1"_qs);
    EXPECT_EQ(desk.local.sql(u"SELECT id FROM office_invitation WHERE id = "_qs + id).size(), 1u);

    await(vm->deleteInvitation(id.toLongLong()));
    EXPECT_EQ(adminToasts.of(u"info"_qs).last(), u"Einladung wurde gelöscht."_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.office_invitation WHERE id = "_qs + id), u"0"_qs);
    EXPECT_EQ(admin.local.sql(u"SELECT id FROM office_invitation WHERE id = "_qs + id).size(), 0u);
    // The list follows the cache's change notice.
    EXPECT_TRUE(spinUntil([&] { return rowWith(vm->invitationRows(), u"email"_qs, invitee).isEmpty(); }, 15000));
}

TEST(OfficeTeamAccessITest, ASecondDeviceIsSignedOutRemotelyAndRemoved) {
    const Practice practice = createPractice(u"Praxis Geräteliste"_qs);
    const QString deskEmail = addPracticeUser(practice.officeId, u"receptionist"_qs);
    PracticeDevice admin(practice.adminEmail);
    PracticeDevice other(practice.adminEmail);
    PracticeDevice desk(deskEmail);
    RecordingToasts adminToasts, deskToasts;
    auto vm = admin.teamViewModel(adminToasts);
    auto deskVm = desk.teamViewModel(deskToasts);
    const QString ownKey = await(admin.devices->deviceKey());
    const QString otherKey = await(other.devices->deviceKey());
    ASSERT_TRUE(spinUntil([&] { return vm->deviceRows().size() == 3; }, 15000));
    const QString otherId = sql(u"SELECT id FROM public.office_device WHERE device_key = '%1'"_qs.arg(otherKey));
    const QVariantMap own = rowWith(vm->deviceRows(), u"own"_qs, true);
    EXPECT_TRUE(own[u"secondLine"_qs].toString().endsWith(u"dieses Gerät"_qs));
    EXPECT_FALSE(own[u"canSignOut"_qs].toBool());
    EXPECT_FALSE(own[u"canRemove"_qs].toBool());
    const QVariantMap target = rowWith(vm->deviceRows(), u"id"_qs, otherId);
    EXPECT_EQ(target[u"account"_qs].toString(), practice.adminEmail);
    EXPECT_EQ(target[u"statusLabel"_qs].toString(), u"Aktiv"_qs);
    EXPECT_TRUE(target[u"canSignOut"_qs].toBool());

    // The reception's attempts change nothing.
    ASSERT_TRUE(spinUntil([&] { return deskVm->deviceRows().size() == 3; }, 15000));
    OfficeDevice device;
    for (const OfficeDevice& d : deskVm->state().devices)
        if (d.id == otherId) device = d;
    ASSERT_EQ(device.id, otherId);
    await(deskVm->requestDeviceSignOut(device));
    await(deskVm->removeDevice(device));
    EXPECT_EQ(deskToasts.of(u"error"_qs), (QStringList{u"Abmeldung konnte nicht angefordert werden."_qs,
                                                       u"Gerät konnte nicht entfernt werden."_qs}));
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.office_device WHERE id = %1 AND sign_out_requested_at IS NULL"_qs.arg(otherId)),
              u"1"_qs);
    EXPECT_TRUE(other.device->auth().currentSession());

    // The admin's request ends the other device's session; that device marks itself signed out.
    await(vm->requestDeviceSignOut(device));
    EXPECT_EQ(adminToasts.of(u"info"_qs),
              QStringList{u"„"_qs + device.label() +
                          u"\" ist abgemeldet. Die Praxisdaten werden dort gelöscht, sobald das Gerät online ist."_qs});
    ASSERT_TRUE(spinUntil([&] { return !other.device->auth().currentSession(); }, 15000));
    EXPECT_TRUE(admin.device->auth().currentSession());
    ASSERT_TRUE(spinUntil([&] { return rowWith(vm->deviceRows(), u"id"_qs, otherId)[u"statusLabel"_qs] == u"Abgemeldet"_qs; }, 15000));
    const QVariantMap signedOut = rowWith(vm->deviceRows(), u"id"_qs, otherId);
    EXPECT_FALSE(signedOut[u"canSignOut"_qs].toBool());
    EXPECT_TRUE(signedOut[u"canRemove"_qs].toBool());

    await(vm->removeDevice(device));
    EXPECT_EQ(adminToasts.of(u"info"_qs).last(), u"Gerät entfernt."_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.office_device WHERE id = "_qs + otherId), u"0"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->deviceRows().size() == 2; }, 15000));
    EXPECT_TRUE(adminToasts.of(u"error"_qs).isEmpty());
}

// The page closes while the device list's practice id is still being read: the function the view model
// held is gone (and its memory reused), the list still arrives.
TEST(OfficeTeamAccessITest, TheDeviceListArrivesAlsoWhenItsFunctionWentBeforeThePracticeIdWasRead) {
    const Practice practice = createPractice(u"Praxis Seitenwechsel"_qs);
    PracticeDevice admin(practice.adminEmail);
    using Follow = decltype(OfficeTeamViewModel::Dependencies::devices);
    auto follow = std::make_unique<Follow>(OfficeTeamViewModel::registryDependencies(admin.registry).devices);
    ASSERT_TRUE(*follow);
    QCoro::Task<Stream<std::vector<OfficeDevice>>> running = (*follow)();
    FreedMemory freed;
    freed.destroy(follow);
    Stream<std::vector<OfficeDevice>> list = await(std::move(running));
    std::optional<std::size_t> count;
    const Subscription sub = list.listen(nullptr, [&](const std::vector<OfficeDevice>& devices) { count = devices.size(); });
    EXPECT_TRUE(spinUntil([&] { return count == 1u; }, 15000));
}

}  // namespace
}  // namespace halvex
