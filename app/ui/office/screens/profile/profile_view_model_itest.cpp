#include "ui/office/screens/profile/profile_view_model.h"

#include "core/debug_log.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/services/user_profile/user_profile_service.h"
#include "profile_test_support.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/test_util.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/text_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The profile screen's model for a signed-in account against the stand-in, with a real cache and
// the dialog layer of a real window.
class ProfileFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        practice = createPractice(u"Praxis Profil"_qs);
        device = signedIn(practice.adminEmail);
        registerSyncTables(entities, links, children, *local.db);
        // The row is looked up by the e-mail the device signed in with; at(0) throws when there is
        // none, which ends the test here.
        const Json row = await(device->from(u"user_profile"_qs).select().eq(u"email"_qs, practice.adminEmail.toStdString()).rows()).at(0);
        me = UserProfile::fromJson(row);
        await(local.db->userProfileDao().insertOrUpdate(me));
        profiles = std::make_unique<UserProfileServiceImpl>(*device, entities, local.db->userProfileDao(),
                                                            [id = practice.officeId]() -> QCoro::Task<qint64> { co_return id; });
        // The same profile is both the account and the person at work, with the admin role, so the
        // model offers the deletion that SetUp waits for below.
        lock.set({.effectiveRole = UserRole::admin},
                 {.kind = ProfileAccessKind::authenticatedUser, .authenticatedUser = me, .currentUserProfile = me, .canLogout = true});

        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\nWindow { width: 900; height: 700; visible: true; DialogLayer {} }", QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // The DialogLayer registers itself as the shared host once the window is up; without a
        // host the flows would have nowhere to open their dialogs.
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().host() != nullptr; }));
        vm = std::make_unique<ProfileViewModel>(ProfileViewModel::Dependencies{
            .access = &lock, .lock = &lock, .entities = &entities, .profiles = profiles.get()});
        vm->attachContext(window->contentItem());
        // canDeleteAccount starts as false, so its turning true shows that the scripted access has
        // reached the state before a test reads it.
        ASSERT_TRUE(spinUntil([&] { return vm->state().canDeleteAccount; }));
    }
    // Open dialogs go first, then the model, whose context is the window's content item, then the
    // window, and last the engine that created it.
    void TearDown() override {
        DialogHost::shared().dismissAll();
        vm.reset();
        window.reset();
        engine.reset();
    }
    // Waits up to three seconds for a dialog and returns the topmost one, or null when none
    // opened, so callers check the result before using it.
    static QQuickItem* dialog() {
        spinUntil([] { return !DialogHost::shared().openViews().isEmpty(); }, 3000);
        const auto views = DialogHost::shared().openViews();
        return views.isEmpty() ? nullptr : views.last();
    }
    // Types into the deletion dialog and presses "Konto löschen".
    static void confirmDeletion(const QString& typed) {
        QQuickItem* view = dialog();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->property("title").toString(), u"Konto endgültig löschen?"_qs);
        view->property("inputController").value<TextController*>()->setText(typed);
        QMetaObject::invokeMethod(view, "confirm");
    }
    // Reads the choice from the backend with the service client instead of the local cache, so it
    // proves that the write arrived. The value may be null.
    Json storedAsk() {
        TestClient s = serviceClient();
        return await(s->from(u"user_profile"_qs).select().eq(u"id"_qs, me.id).rows()).at(0)["confirm_active_prescription"];
    }

    Practice practice;
    TestClient device;
    DatabaseFixture local;
    // Members are constructed in the order of their declaration: syncState needs local, lookup
    // hands out syncState, and the three services below take lookup.
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup};
    UniversalOneToManyService children{*device, lookup};
    UserProfile me;
    std::unique_ptr<UserProfileServiceImpl> profiles;
    ScriptedLock lock;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<ProfileViewModel> vm;
};

TEST_F(ProfileFlowTest, ThePrescriptionQuestionIsStoredAndAFailedWriteMovesTheSwitchBack) {
    EXPECT_TRUE(vm->state().asksBeforeActivePrescription);
    await(vm->setAskBeforeActivePrescriptionNow(false));
    EXPECT_FALSE(vm->state().asksBeforeActivePrescription);
    EXPECT_EQ(storedAsk(), Json(false));
    // Asking is the default, so true is stored as null and not as true: after false and then true
    // the row holds null again.
    await(vm->setAskBeforeActivePrescriptionNow(true));
    EXPECT_TRUE(vm->state().asksBeforeActivePrescription);
    EXPECT_TRUE(storedAsk().is_null());

    // A profile the backend does not know: the write fails and the switch returns.
    UserProfile ghost = me;
    ghost.id = 987654321;
    // The ghost starts with false, so that the attempted true and the return to false can be told
    // apart.
    ghost.confirmActivePrescription = false;
    lock.set({.effectiveRole = UserRole::admin}, {.kind = ProfileAccessKind::authenticatedUser, .authenticatedUser = me,
                                                  .currentUserProfile = ghost, .canLogout = true});
    // Gives the event loop time to hand the new access to the model; without it the checks below
    // could still see the earlier profile.
    spinFor(20);
    DebugLogCapture log;
    EXPECT_FALSE(vm->state().asksBeforeActivePrescription);
    // Not awaited yet: the coroutine runs up to its first suspension, so the switch already shows
    // the pending true while the write is still under way.
    auto write = vm->setAskBeforeActivePrescriptionNow(true);
    EXPECT_TRUE(vm->state().asksBeforeActivePrescription);  // moves at once
    await(std::move(write));
    EXPECT_FALSE(vm->state().asksBeforeActivePrescription);
    EXPECT_TRUE(log.contains(u"❌ Einstellung konnte nicht gespeichert werden."_qs)) << log.lines().join(u'\n').toStdString();
}

TEST_F(ProfileFlowTest, AccountDeletionNeedsTheOwnAddressAndSignsOutOnlyAfterTheBackendDeleted) {
    QSignalSpy logouts(vm.get(), &ProfileViewModel::logoutRequested);
    DebugLogCapture log;
    // Another address: the mismatch toast and no backend call.
    auto wrong = vm->runDeleteAccountFlow(me.email);
    confirmDeletion(u"jemand@anders.de"_qs);
    await(std::move(wrong));
    EXPECT_TRUE(log.contains(u"❌ Die eingegebene E-Mail-Adresse stimmt nicht mit deinem Konto überein."_qs));
    EXPECT_EQ(logouts.count(), 0);

    // A refusal: the generic toast, still signed in.
    TestClient s = serviceClient();
    // The refusal comes with status 200 and ok false in the body, so the status alone does not
    // mean success. With one remaining use the script is spent on this call and the last flow gets
    // the regular answer.
    await(s->from(u"function_script"_qs)
              .schema(u"stand_in"_qs)
              .insert({{"name", "delete_own_account"}, {"status", 200}, {"body", {{"ok", false}, {"error", "gesperrt"}}}, {"remaining_uses", 1}})
              .execute());
    auto refused = vm->runDeleteAccountFlow(me.email);
    // Capital letters still match the account, so this attempt passes the address check and
    // reaches the scripted refusal.
    confirmDeletion(me.email.toUpper());
    await(std::move(refused));
    EXPECT_TRUE(log.contains(u"❌ Konto konnte nicht gelöscht werden. Bitte versuche es später erneut."_qs));
    EXPECT_EQ(logouts.count(), 0);
    // A refused deletion has to release the busy state, or the screen would stay blocked although
    // the person is still signed in.
    EXPECT_FALSE(vm->state().busy);

    // The same address in other letters passes; the last account asks for the practice's deletion.
    auto flow = vm->runDeleteAccountFlow(me.email);
    // Spaces around the address and the case of its letters are both ignored in the comparison.
    confirmDeletion(u"  "_qs + me.email.toUpper() + u" "_qs);
    // Waits for the title and not just for an open view, since the deletion dialog may still be
    // the topmost one while the backend works.
    ASSERT_TRUE(spinUntil([] {
        const auto views = DialogHost::shared().openViews();
        return !views.isEmpty() && views.last()->property("title").toString() == u"Konto gelöscht"_qs;
    }, 10000));
    EXPECT_TRUE(dialog()->property("message").toString().contains(u"Löschung der Praxisdaten"_qs));
    QMetaObject::invokeMethod(dialog(), "confirm");
    await(std::move(flow));
    EXPECT_EQ(logouts.count(), 1);
    // Counts the row directly in the database, so the sign-out is tied to a deletion that really
    // took place.
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.user_profile WHERE id = %1"_qs.arg(me.id)).trimmed(), u"0"_qs);
}

}  // namespace
}  // namespace halvex
