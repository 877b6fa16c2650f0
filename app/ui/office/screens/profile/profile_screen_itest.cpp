// The profile tab as a user meets it in the signed-in shell: the prescription question's switch stored
// in the account's profile (and moved back when storing fails), and the account deletion with its
// e-mail confirmation, through the stand-in to the login screen.
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/profile/profile_view_model.h"
#include "test_support/signed_in_app_fixture.h"

namespace halvex {
namespace {

using namespace halvex::test;

class ProfileScreenITest : public SignedInAppTest {
protected:
    void SetUp() override {
        SignedInAppTest::SetUp();
        if (HasFatalFailure()) return;
        practice = createPractice(u"Praxis Profil im Fenster"_qs);
        finishOnboarding(practice.officeId);
        profileId = StandIn::instance()
                        .psql(u"SELECT id FROM public.user_profile WHERE uuid = '%1'"_qs.arg(practice.adminUserId))
                        .trimmed()
                        .toLongLong();
        ASSERT_GT(profileId, 0);
        signIn(practice.adminEmail);
        if (HasFatalFailure()) return;
        setUpPin(u"285931"_qs);
        if (HasFatalFailure()) return;
        dismissHelpHint();
        if (HasFatalFailure()) return;
        // The rail has no room for every item at this height: the profile is under "Mehr".
        click(waitFor(u"railDestination_more"_qs));
        click(waitFor(u"moreRow_profile"_qs));
        screen = waitFor(u"profileScreen"_qs);
        ASSERT_TRUE(screen);
    }

    // The stored column as the backend has it: "null", "true" or "false".
    QString storedAsk() const {
        return StandIn::instance()
            .psql(
                u"SELECT coalesce(confirm_active_prescription::text, 'null') FROM public.user_profile WHERE id = %1"_qs
                    .arg(profileId))
            .trimmed();
    }
    // The account's profile as the device has it.
    static std::optional<bool> cachedAsk() {
        const std::optional<AppLockState> state = registry().get<AppLockService>().observeState().lastValue();
        return state && state->authenticatedUser ? state->authenticatedUser->confirmActivePrescription : std::nullopt;
    }
    static int deletionCalls() {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'delete_own_account'"_qs)
            .trimmed()
            .toInt();
    }

    // The dialog's confirming button (beside the others or stacked).
    QQuickItem* confirmButtonOf(QQuickItem* dialog) const {
        QQuickItem* inline_ = find(u"confirmButtonInline"_qs, dialog);
        return inline_ ? inline_ : find(u"confirmButton"_qs, dialog);
    }
    // Opens the deletion dialog, types the address and presses "Konto löschen".
    void confirmDeletionWith(const QString& typed) {
        click(waitFor(u"deleteAccountButton"_qs, screen));
        ASSERT_TRUE(spinUntil([] { return topDialog() && topDialog()->objectName() == u"dialogAlert"_qs; }));
        QQuickItem* dialog = topDialog();
        EXPECT_EQ(dialog->property("title").toString(), u"Konto endgültig löschen?"_qs);
        typeInto(find(u"dialogInput"_qs, dialog), typed);
        click(confirmButtonOf(dialog));
        ASSERT_TRUE(spinUntil([&] { return !DialogHost::shared().openViews().contains(dialog); }));
    }

    Practice practice;
    qint64 profileId = 0;
    QQuickItem* screen = nullptr;
};

TEST_F(ProfileScreenITest, ThePrescriptionQuestionIsStoredAndMovesBackWhenStoringFails) {
    QQuickItem* ask = waitFor(u"askBeforeActivePrescription"_qs, screen);
    ASSERT_TRUE(ask);
    EXPECT_TRUE(ask->property("checked").toBool());  // asking is the default

    struct Case {
        const char* name;
        bool checkedAfter;
        QString stored;
        std::optional<bool> cached;
    };
    for (const Case c :
         {Case{"switched off", false, u"false"_qs, false}, Case{"switched on again", true, u"null"_qs, {}}}) {
        SCOPED_TRACE(c.name);
        click(ask);
        EXPECT_EQ(ask->property("checked").toBool(), c.checkedAfter);
        EXPECT_TRUE(spinUntil([&] { return storedAsk() == c.stored; }, 10000)) << storedAsk().toStdString();
        // The device's copy of the profile follows (what the switch falls back to after a failed write).
        EXPECT_TRUE(spinUntil([&] { return cachedAsk() == c.cached; }, 10000));
    }
    // Changed on another device: the switch follows the profile, it does not keep its own last choice.
    StandIn::instance().psql(
        u"UPDATE public.user_profile SET confirm_active_prescription = false WHERE id = %1"_qs.arg(profileId));
    EXPECT_TRUE(spinUntil([&] { return !ask->property("checked").toBool(); }, 10000));
    StandIn::instance().psql(
        u"UPDATE public.user_profile SET confirm_active_prescription = null WHERE id = %1"_qs.arg(profileId));
    EXPECT_TRUE(spinUntil([&] { return ask->property("checked").toBool(); }, 10000));

    // The backend refuses the next change of this profile: the switch goes back, the user is told.
    StandIn::instance().psql(
        u"CREATE OR REPLACE FUNCTION stand_in.refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
        "CREATE TRIGGER refuse_profile_%1 BEFORE UPDATE ON public.user_profile FOR EACH ROW "
        "WHEN (OLD.id = %1) EXECUTE FUNCTION stand_in.refuse_update();"_qs.arg(profileId));
    click(ask);
    EXPECT_FALSE(ask->property("checked").toBool());  // moves at once
    EXPECT_TRUE(spinUntil([] { return toastShown(u"Einstellung konnte nicht gespeichert werden."_qs); }, 10000));
    EXPECT_TRUE(spinUntil([&] { return ask->property("checked").toBool(); }, 10000));
    StandIn::instance().psql(u"DROP TRIGGER refuse_profile_%1 ON public.user_profile;"_qs.arg(profileId));
    EXPECT_EQ(storedAsk(), u"null"_qs);
}

TEST_F(ProfileScreenITest, TheAccountIsDeletedOnlyWithItsOwnAddressAndThenSignedOut) {
    const int callsBefore = deletionCalls();

    // Another address: told so, nothing asked of the backend.
    confirmDeletionWith(u"jemand@anders.de"_qs);
    EXPECT_TRUE(spinUntil(
        [] { return toastShown(u"Die eingegebene E-Mail-Adresse stimmt nicht mit deinem Konto überein."_qs); }));
    EXPECT_EQ(deletionCalls(), callsBefore);

    // The backend refuses: told so, still signed in on the profile.
    scriptFunction("delete_own_account", Json::object(), 200, Json{{"ok", false}, {"error", "Löschung gesperrt"}});
    confirmDeletionWith(practice.adminEmail);
    EXPECT_TRUE(spinUntil(
        [] { return toastShown(u"Konto konnte nicht gelöscht werden. Bitte versuche es später erneut."_qs); }, 10000));
    EXPECT_EQ(deletionCalls(), callsBefore + 1);
    EXPECT_TRUE(backend->auth().currentSession());
    EXPECT_EQ(router().selectedTab(), u"ProfileRoute"_qs);

    // The own address in other letter case: deleted, the practice's deletion asked for (last account),
    // then signed out to the login screen.
    confirmDeletionWith(u"  "_qs + practice.adminEmail.toUpper());
    ASSERT_TRUE(spinUntil(
        [] { return topDialog() && topDialog()->property("title").toString() == u"Konto gelöscht"_qs; }, 10000));
    EXPECT_TRUE(topDialog()->property("message").toString().contains(
        u"wurde die Löschung der Praxisdaten beim halvex-Betrieb beantragt"_qs));
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM auth.users WHERE id = '%1'"_qs.arg(practice.adminUserId))
                  .trimmed(),
              u"0"_qs);
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM stand_in.office_deletion_request WHERE office_id = %1"_qs.arg(
                      practice.officeId))
                  .trimmed(),
              u"1"_qs);
    click(confirmButtonOf(topDialog()));
    ASSERT_TRUE(spinUntil([] { return router().topRouteName() == u"LoginRoute"_qs; }, 15000))
        << router().topRouteName().toStdString();
    EXPECT_FALSE(backend->auth().currentSession());
    EXPECT_TRUE(waitFor(u"loginScreen"_qs));
    // The sign-out ends by lifting its cover.
    EXPECT_TRUE(spinUntil([] { return !LogoutOverlay::instance()->shown(); }));
}

TEST_F(ProfileScreenITest, ADeletedAccountSignsOutEvenWhenTheProfileScreenWasTakenDownMeanwhile) {
    confirmDeletionWith(practice.adminEmail);
    ASSERT_TRUE(spinUntil(
        [] { return topDialog() && topDialog()->property("title").toString() == u"Konto gelöscht"_qs; }, 10000));
    // The shell rebuilds its pages while the dialog is open (the account's rows leave the cache).
    auto* viewModel = screen->findChild<ProfileViewModel*>();
    ASSERT_TRUE(viewModel);
    viewModel->dispose();
    click(confirmButtonOf(topDialog()));
    ASSERT_TRUE(spinUntil([] { return router().topRouteName() == u"LoginRoute"_qs; }, 15000))
        << router().topRouteName().toStdString();
    EXPECT_FALSE(backend->auth().currentSession());
    EXPECT_TRUE(spinUntil([] { return !LogoutOverlay::instance()->shown(); }));
}

}  // namespace
}  // namespace halvex
