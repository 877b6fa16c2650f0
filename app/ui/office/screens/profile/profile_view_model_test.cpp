/*
 * Checks how the profile screen's state follows from the lock and the access data, and how the
 * own-PIN dialog is set up from them. One scripted lock serves as access source and as lock
 * service, so a single set call changes both inputs together. The tests walk through tables of
 * cases, hand each to the lock, let the event loop deliver it and compare the result. The
 * therapist's name comes from a row in a local database, and no entity, profile or sync service is
 * supplied.
 */
#include "ui/office/screens/profile/profile_view_model.h"

#include "data/database/daos/therapist_dao.h"
#include "profile_test_support.h"
#include "test_support/db_fixture.h"
#include "test_support/test_util.h"
#include "ui/shared/views/dialog_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The window is needed for the state checks too, because the model's context is attached to its
// content item.
class ProfileViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\nWindow { width: 900; height: 700; visible: true; DialogLayer {} }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().host() != nullptr; }));
        Therapist t;
        // The therapist cases refer to this id as activeTherapistId; the two names give the
        // expected title "Sophie Brandt (Therapeut)".
        t.id = 17;
        t.firstName = u"Sophie"_qs;
        t.lastName = u"Brandt"_qs;
        t.color = 13;
        await(local.db->therapistDao().insertOrUpdate(t));
    }
    // Models are locals of the tests and already gone here, so only the dialogs, the window and
    // then its engine are left to take down.
    void TearDown() override {
        DialogHost::shared().dismissAll();
        window.reset();
        engine.reset();
    }
    std::unique_ptr<ProfileViewModel> model(QString sessionEmail = {}, bool developerTools = true) {
        auto vm = std::make_unique<ProfileViewModel>(ProfileViewModel::Dependencies{
            .access = &lock,
            .lock = &lock,
            .therapists = &local.db->therapistDao(),
            .sessionEmail = [sessionEmail] { return sessionEmail; },
            .developerTools = developerTools,
        });
        // Flows need this context to find the window their dialogs and toasts belong to.
        vm->attachContext(window->contentItem());
        return vm;
    }
    static QQuickItem* dialog() {
        spinUntil([] { return !DialogHost::shared().openViews().isEmpty(); }, 3000);
        const auto views = DialogHost::shared().openViews();
        return views.isEmpty() ? nullptr : views.last();
    }

    DatabaseFixture local;
    ScriptedLock lock;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

// One model goes through the cases in turn, so a permission left over from the previous person
// would show up as a failure.
TEST_F(ProfileViewModelTest, ButtonsAndTitleFollowWhoUsesTheDevice) {
    const UserProfile admin = profileOf(2, u"leitung@praxis.de"_qs, u"admin"_qs);
    const UserProfile desk = profileOf(5, u""_qs, u"receptionist"_qs);
    struct Case {
        const char* name;
        AppLockState lock;
        ProfileAccess access;
        QString title;
        QString pinLabel;
        bool password, resync, logout, deleteAccount, choose, debug;
    };
    // The six flags are positional: password, resync, logout, deleteAccount, choose, debug. The
    // local user's false, true, false, false, true, false therefore means resync and the
    // prescription choice only. In the therapist's row the account behind the device is an
    // administrator, yet all six are false: the effective role decides, not the account.
    const Case cases[] = {
        {"therapist",
         {.effectiveRole = UserRole::therapist},
         {.kind = ProfileAccessKind::therapist, .activeTherapistId = 17, .authenticatedUser = admin},
         u"Sophie Brandt (Therapeut)"_qs, u"PIN ändern"_qs, false, false, false, false, false, false},
        {"administrator without PIN",
         {.effectiveRole = UserRole::admin, .currentAccessNeedsPinSetup = true},
         {.kind = ProfileAccessKind::authenticatedUser, .authenticatedUser = admin, .currentUserProfile = admin, .canLogout = true},
         u"leitung@praxis.de (Admin)"_qs, u"PIN vergeben"_qs, true, true, true, true, true, true},
        {"local user at the desk",
         {.effectiveRole = UserRole::receptionist},
         {.kind = ProfileAccessKind::localUser, .activeUserProfileId = 5, .authenticatedUser = admin, .currentUserProfile = desk},
         u"Lea Sommer (Empfang)"_qs, u"PIN ändern"_qs, false, true, false, false, true, false},
    };
    auto vm = model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock.set(c.lock, c.access);
        // The title is awaited before the rest because the therapist's name is loaded
        // asynchronously. The titles differ from case to case, so the wait cannot end on the
        // previous person's state.
        ASSERT_TRUE(spinUntil([&] { return vm->state().activeTitle == c.title; })) << vm->state().activeTitle.toStdString();
        const ProfileState& s = vm->state();
        EXPECT_EQ(s.pinButtonLabel, c.pinLabel);
        EXPECT_EQ(s.needsPinSetup, c.lock.currentAccessNeedsPinSetup);
        EXPECT_EQ(s.canChangePassword, c.password);
        // Resync is offered although no sync service was supplied: the flag depends on who is
        // active, not on which services exist.
        EXPECT_EQ(s.canForceResync, c.resync);
        EXPECT_EQ(s.canLogout, c.logout);
        EXPECT_EQ(s.canDeleteAccount, c.deleteAccount);
        EXPECT_EQ(s.canChooseActivePrescriptionConfirm, c.choose);
        EXPECT_EQ(s.showsDebug, c.debug);
    }
    // A test practice has no PIN button; without a profile the session's e-mail names the account.
    lock.set({.effectiveRole = UserRole::admin}, {.kind = ProfileAccessKind::authenticatedUser, .isTestPractice = true, .canLogout = true});
    // This model is created after the lock was set, so it must pick up an access that is already
    // there.
    auto bare = model(u"chef@praxis.de"_qs);
    ASSERT_TRUE(spinUntil([&] { return bare->state().activeTitle == u"chef@praxis.de (Admin)"_qs; }));
    EXPECT_FALSE(bare->state().showsPinButton);
    EXPECT_TRUE(bare->state().canDeleteAccount);
    // Without a profile there is no stored choice, and the question stays on.
    EXPECT_TRUE(bare->state().asksBeforeActivePrescription);
    EXPECT_TRUE(bare->state().showsDebug);
    // Outside a developer build an administrator is offered no developer section either.
    auto released = model(u"chef@praxis.de"_qs, false);
    // showsDebug is false by default, so the check below would prove nothing before the title
    // shows that the access has arrived.
    ASSERT_TRUE(spinUntil([&] { return released->state().activeTitle == u"chef@praxis.de (Admin)"_qs; }));
    EXPECT_FALSE(released->state().showsDebug);
}

TEST_F(ProfileViewModelTest, OwnPinDialogTakesTheLengthAndColoursOfWhoIsActive) {
    struct Case {
        const char* name;
        AppLockState lock;
        ProfileAccess access;
        int length;
        QString title;
        std::optional<QColor> background;
    };
    // The administrator's PIN has six digits, the other two have four. The same length appears in
    // the message, so the administrator reads "Wähle einen 6-stelligen PIN — ".
    const Case cases[] = {
        {"therapist", {.effectiveRole = UserRole::therapist}, {.kind = ProfileAccessKind::therapist, .activeTherapistId = 17}, 4,
         u"Therapeuten-PIN vergeben"_qs, QColor::fromRgba(0xFF466495)},
        {"administrator", {.effectiveRole = UserRole::admin}, {.kind = ProfileAccessKind::authenticatedUser}, 6, u"PIN vergeben"_qs,
         std::nullopt},
        {"receptionist", {.effectiveRole = UserRole::receptionist}, {.kind = ProfileAccessKind::authenticatedUser}, 4,
         u"PIN vergeben"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lock.set(c.lock, c.access);
        auto vm = model();
        // Leaves time for the access and the therapist's row to arrive, since the dialog takes its
        // length, title and colour from them when it opens.
        spinFor(20);
        auto flow = vm->setOwnPinNow();
        QQuickItem* view = dialog();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->property("pinLength").toInt(), c.length);
        EXPECT_EQ(view->property("title").toString(), c.title);
        EXPECT_TRUE(view->property("message").toString().startsWith(u"Wähle einen %1-stelligen PIN — "_qs.arg(c.length)));
        // Only the therapist's case names a colour; for the others the background is left
        // unchecked.
        if (c.background) EXPECT_EQ(view->property("backgroundColor").value<QColor>(), *c.background);
        // The flow waits for the dialog's answer, so the dialog is dismissed before the await,
        // which would otherwise not return.
        DialogHost::shared().dismissTop();
        await(std::move(flow));
        // A dismissed dialog must not reach the lock with a PIN.
        EXPECT_TRUE(lock.storedPins.isEmpty());
    }
}

}  // namespace
}  // namespace halvex
