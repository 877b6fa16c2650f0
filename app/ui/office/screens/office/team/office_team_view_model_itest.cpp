// The team tab's users and rights against the backend stand-in: the deletion refused for a non-admin
// and for the admin's own account with its codes; a client that takes itself for an admin is refused
// by the backend's rights triggers on roles, rights and another person's PIN, and the last admin
// cannot be demoted; another person's picture is changed by admins only. Each refusal shows as the
// screen's toast.
#include "ui/office/screens/office/team/office_team_view_model.h"

#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/user_profile/user_profile_service.h"
#include "data/services/office/office_image_uploader.h"
#include "test_support/session_harness.h"

#include "data/services/backend/functions_client.h"
#include "stand_in.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

qint64 profileIdOf(const QString& email) {
    return StandIn::instance().psql(u"SELECT id FROM public.user_profile WHERE email = '%1'"_qs.arg(email)).toLongLong();
}

// The order of the three deletions matters: the receptionist has to make its refused call while
// its account still exists, because the last call removes that account.
TEST(OfficeTeamBackend, DeleteUserShowsEachRefusalAndRemovesTheAccount) {
    RecordingToasts toasts;
    const Practice practice = createPractice(u"Praxis Team"_qs);
    const QString deskEmail = addPracticeUser(practice.officeId, u"receptionist"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    TestClient desk = signedIn(deskEmail);
    QObject screen;
    // Sets just the toast and the backend deletion. deleteLocalProfile stays empty, so the
    // expected success toast has to come without a local removal.
    auto viewModelOf = [&](BackendClient& client) {
        OfficeTeamViewModel::Dependencies d;
        d.toast = &toasts;
        d.deleteUserAtBackend = [&client](qint64 id) {
            return invokeFunction(client, u"delete_office_user"_qs, Json{{"user_id", id}});
        };
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(&screen);
        return vm;
    };
    const qint64 adminId = profileIdOf(practice.adminEmail), deskId = profileIdOf(deskEmail);
    // The temporary view model lives until the end of the full expression, so it outlasts the
    // awaited task.
    await(viewModelOf(*desk)->deleteUser(adminId));
    await(viewModelOf(*admin)->deleteUser(adminId));
    await(viewModelOf(*admin)->deleteUser(deskId));
    // Comparing the whole list checks the order of the two refusals and also that the third
    // deletion added no error.
    EXPECT_EQ(toasts.of(u"error"_qs), (QStringList{u"Nur Admins können Benutzer löschen."_qs,
                                                   u"Du kannst deinen eigenen Benutzer nicht löschen."_qs}));
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Benutzer wurde gelöscht und der Zugang entzogen."_qs});
    // The toast alone would not prove the deletion, so the row is counted in the database; psql
    // answers as text, hence "0".
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.user_profile WHERE id = %1"_qs.arg(deskId)), u"0"_qs);
}

// A signed-in device of the practice whose team view model comes from its services, its app lock
// included.
struct TeamDevice : SessionHarness {
    // The base class is constructed first, so *device exists here. Members are destroyed in
    // reverse order: profiles goes before the images it was given, and lock before copies, whose
    // address its callback returns.
    UnlockPinService copies{*device};
    std::unique_ptr<AppLockServiceImpl> lock;
    std::unique_ptr<OfficeImageUploader> images;
    std::unique_ptr<UserProfileServiceImpl> profiles;
    RecordingToasts toasts;
    // What the replaced PIN dialog answers; an empty value stands for a cancelled dialog.
    std::optional<QString> nextPin;
    std::vector<int> askedLengths;

    // `claimAdmin`: the local cache says the account is an admin (the backend knows better).
    TeamDevice(const QString& email, bool claimAdmin) {
        registry.registerReference<BackendClient>(*device);
        await(handler->init());
        router.start();
        await(device->auth().signInWithPassword(email, kPassword));
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a timeout is
        // recorded as a failure and the setup goes on.
        EXPECT_TRUE(spinUntil([&] { return handler->firstLoadDone(); }, 30000));
        await(sync.office.initialLoadFromRemote());
        // Runs after the loads, so that they do not put the backend's role back, and before the
        // lock service is built on this cache. The backend row keeps its real role.
        if (claimAdmin)
            local.sql(u"UPDATE user_profile SET role = 'admin' WHERE uuid = ?"_qs, {device->auth().currentSession()->userId()});
        lock = createAppLockService(*device, sync.entities, *local.db, [this] { return &copies; });
        registry.registerReference<AppLockService>(*lock);
        images = std::make_unique<OfficeImageUploader>(*device, [this] { return sync.office.getOfficeId(); });
        profiles = std::make_unique<UserProfileServiceImpl>(*device, sync.entities, local.db->userProfileDao(), *images);
        registry.registerReference<UserProfileService>(*profiles);
        // Both kinds of device must reach the admin role, by claim or by right. Without this wait
        // an operation could stop at the view model's own admin check, and the backend's refusal
        // would go untested.
        EXPECT_TRUE(spinUntil([&] { return lock->currentState().effectiveRole == UserRole::admin; }, 10000));
    }
    // Takes the real services from the registry and then overwrites two entries: the toasts, to
    // record them, and the PIN dialog, which would need a person. The lambda holds `this`, so the
    // view model must not outlive the device.
    std::unique_ptr<OfficeTeamViewModel> teamViewModel() {
        OfficeTeamViewModel::Dependencies d = OfficeTeamViewModel::registryDependencies(registry);
        d.toast = &toasts;
        d.promptNewPin = [this](QPointer<QObject>, int length, QString, QString) -> QCoro::Task<std::optional<QString>> {
            askedLengths.push_back(length);
            co_return std::optional<QString>(nextPin);
        };
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(context.get());
        return vm;
    }
};

// Returns a copy of the first profile with exactly this email, or nothing while the list lacks it,
// which lets callers poll it. A null QString equals an empty one, so QString() finds a user
// without an email.
std::optional<UserProfile> shownProfile(const OfficeTeamViewModel& vm, const QString& email) {
    for (const UserProfile& u : vm.state().users)
        if (u.email == email) return u;
    return std::nullopt;
}

TEST(OfficeTeamBackend, RightsAreCheckedByTheBackendNotOnlyByTheScreen) {
    const Practice practice = createPractice(u"Praxis Rechtewächter"_qs);
    const QString deskEmail = addPracticeUser(practice.officeId, u"receptionist"_qs);
    TeamDevice desk(deskEmail, true);
    auto vm = desk.teamViewModel();
    // The role change needs the admin's profile and the rights change concerns the office, so both
    // have to arrive first. ASSERT stops the test before the next line dereferences an empty
    // optional.
    ASSERT_TRUE(spinUntil([&] { return shownProfile(*vm, practice.adminEmail) && vm->state().office; }, 15000));
    const UserProfile admin = *shownProfile(*vm, practice.adminEmail);
    ASSERT_TRUE(vm->canManageUserRoles()) << "the screen takes the account for an admin";
    // Gives the admin a picture directly in the database, so that a removal that slipped through
    // would be visible in the check below.
    StandIn::instance().psql(u"UPDATE public.user_profile SET image_url = 'https://bild/admin.png' WHERE email = '%1'"_qs.arg(
        practice.adminEmail));

    await(vm->updateUserRole(admin, UserRole::receptionist));
    await(vm->setRolePermission(UserRole::receptionist, OfficePermission::financeStatistics, true));
    // Six digits, because the PIN is for an admin; other roles get four.
    desk.nextPin = u"582736"_qs;
    await(vm->setUserPin(admin));
    await(vm->removeUserImage(admin));
    EXPECT_EQ(desk.toasts.of(u"error"_qs),
              (QStringList{u"Rolle konnte nicht aktualisiert werden."_qs, u"Recht konnte nicht gespeichert werden."_qs,
                           u"PIN konnte nicht gespeichert werden."_qs, u"Bild konnte nicht entfernt werden."_qs}));
    EXPECT_TRUE(desk.toasts.of(u"info"_qs).isEmpty());
    // The rows come in the enum's member order, so the enum value serves as the index.
    EXPECT_FALSE(vm->permissionRows()[int(OfficePermission::financeStatistics)].toMap()[u"receptionist"_qs].toBool())
        << "the box flips back";
    const QString office = QString::number(practice.officeId);
    // Joins three facts into one text: the role is still admin, no PIN hash was stored and the
    // picture is still there. In SQL a single NULL part would make the whole text NULL, so a
    // removed picture fails the comparison too.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT role || ':' || (unlock_pin_hash IS NULL) || ':' || image_url FROM public.user_profile "
                                       "WHERE email = '%1'"_qs.arg(practice.adminEmail)).trimmed(),
              u"admin:true:https://bild/admin.png"_qs);
    // A boolean selected on its own prints as "t", while one joined into a text, as above, reads
    // "true".
    EXPECT_EQ(StandIn::instance().psql(u"SELECT role_permissions IS NULL FROM public.office WHERE id = "_qs + office).trimmed(),
              u"t"_qs);

    // The practice's only admin cannot demote itself; another user's role changes.
    TeamDevice boss(practice.adminEmail, false);
    auto adminVm = boss.teamViewModel();
    ASSERT_TRUE(spinUntil([&] { return shownProfile(*adminVm, practice.adminEmail) && shownProfile(*adminVm, deskEmail); }, 15000));
    // The acting person really is an admin here, so this refusal comes from the rule about the
    // last admin and not from missing rights.
    await(adminVm->updateUserRole(*shownProfile(*adminVm, practice.adminEmail), UserRole::therapist));
    await(adminVm->updateUserRole(*shownProfile(*adminVm, deskEmail), UserRole::therapist));
    await(adminVm->removeUserImage(*shownProfile(*adminVm, practice.adminEmail)));
    EXPECT_EQ(boss.toasts.of(u"error"_qs), QStringList{u"Rolle konnte nicht aktualisiert werden."_qs});
    EXPECT_EQ(boss.toasts.of(u"info"_qs),
              (QStringList{u"Rolle von "_qs + shownProfile(*adminVm, deskEmail)->formattedName() + u" wurde auf Therapeut gesetzt."_qs,
                           u"Bild entfernt."_qs}));
    // ORDER BY id fixes the order of the joined roles: the admin, created with the practice, comes
    // before the user added later.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT string_agg(role, ',' ORDER BY id) FROM public.user_profile "
                                       "WHERE office_id = "_qs + office).trimmed(),
              u"admin,therapist"_qs);
}

TEST(OfficeTeamBackend, ALocalReceptionistWithOnlyAFirstNameGetsAFourDigitPin) {
    const Practice practice = createPractice(u"Praxis Empfang"_qs);
    TeamDevice boss(practice.adminEmail, false);
    auto vm = boss.teamViewModel();
    // Can be set after the view model is built, because the dialog lambda reads nextPin when it is
    // called.
    boss.nextPin = u"5827"_qs;
    // One name part is enough, and the spaces around it are dropped: " Eva " with an empty last
    // name appears as "Eva" in the toasts and the database.
    EXPECT_TRUE(await(vm->createLocalUser(u" Eva "_qs, u""_qs)));
    EXPECT_EQ(boss.toasts.of(u"info"_qs), (QStringList{u"Eva wurde angelegt."_qs, u"PIN für Eva gespeichert."_qs}));
    EXPECT_EQ(boss.askedLengths, std::vector<int>{4});
    // The two colons in a row show an email stored as empty text; a NULL email would make the
    // whole answer empty.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT role || ':' || email || ':' || (unlock_pin_hash IS NOT NULL) FROM public.user_profile "
                                       "WHERE office_id = %1 AND first_name = 'Eva'"_qs.arg(practice.officeId)).trimmed(),
              u"receptionist::true"_qs);
    // Looks for the empty email, which the new local user has, and waits until that profile
    // reaches the view model's list.
    ASSERT_TRUE(spinUntil([&] { return shownProfile(*vm, QString()).has_value(); }, 10000));
}

}  // namespace
}  // namespace halvex
