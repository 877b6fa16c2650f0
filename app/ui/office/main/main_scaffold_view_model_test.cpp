/*
 * Drives the main scaffold's view model with hand-fed streams and checks what comes out: role,
 * menu items, badges, tab body rebuilds and root menu titles. Fixture builds the view model over
 * DrivenSources, whose streams the tests push into and whose counters and title list record the
 * calls coming back. State is read straight after each add with no event loop in between, so the
 * tests rely on a pushed value reaching the view model synchronously. The untouched view model
 * starts as admin, so a test that needs another role pushes a lock state first.
 */
#include "ui/office/main/main_scaffold_view_model.h"

#include "data/services/permissions/permission_service.h"
#include "data/services/toast/toast_overlay.h"
#include "data/services/toast/toast_service_impl.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Sources whose streams the test drives; the value holders replay like the real ones.
struct DrivenSources : MainScaffoldSources {
    // The members created without replaying() are only fed once the view model listens, so they
    // need not remember a value.
    Stream<bool> online;
    Stream<AppLockState> lockStream = Stream<AppLockState>::replaying();
    Stream<std::optional<OfficePermissions>> rights;
    Stream<std::vector<Invoice>> invoiceList;
    Stream<std::vector<BankTransaction>> receipts;
    Stream<std::optional<Office>> officeRecord;
    Stream<bool> messaging = Stream<bool>::replaying();
    Stream<bool> loaded = Stream<bool>::replaying();
    Stream<bool> saving = Stream<bool>::replaying();
    // Counters in place of real effects: a test reads how often lock() and
    // refreshMessagingEnabled() were reached.
    int locks = 0;
    int refreshes = 0;
    QStringList titles;

    // The stream is returned by value, yet a later add() on the member still reaches the view
    // model. Copies therefore share one channel, and the tests depend on that.
    Stream<bool> connectivity() override { return online; }
    Stream<AppLockState> lockState() override { return lockStream; }
    Stream<std::optional<OfficePermissions>> permissions() override { return rights; }
    Stream<std::vector<Invoice>> invoices() override { return invoiceList; }
    Stream<std::vector<BankTransaction>> bankTransactions() override { return receipts; }
    Stream<std::optional<Office>> office() override { return officeRecord; }
    Stream<bool> messagingEnabled() override { return messaging; }
    void refreshMessagingEnabled() override { ++refreshes; }
    Stream<bool> baseLoadDone() override { return loaded; }
    Stream<bool> onboardingSaving() override { return saving; }
    void lock() override { ++locks; }
    void setRootMenuTitle(const QString& title) override { titles << title; }
};

// Member order matters. The toast service keeps the overlay's address and the view model gets the
// toast service, so each is built after what it uses and destroyed before it.
struct Fixture {
    ToastOverlayModel overlay{nullptr};
    ToastServiceImpl toasts{&overlay, nullptr};
    // A raw pointer because the view model takes ownership through the unique_ptr below; it stays
    // usable as long as vm holds the sources.
    DrivenSources* sources = new DrivenSources;
    MainScaffoldViewModel vm{std::unique_ptr<MainScaffoldSources>(sources), &toasts};
};

// Type names of the visible items in menu order, so one comparison covers both content and order.
QStringList types(const MainScaffoldViewModel& vm) {
    QStringList out;
    for (const auto& i : vm.items()) out << mainNavItemTypeName(i.type);
    return out;
}

TEST(MainScaffoldViewModelTest, StartsOnlineAsAdminWithAllItems) {
    Fixture f;
    EXPECT_TRUE(f.vm.state().online);
    EXPECT_EQ(f.vm.state().userRole, UserRole::admin);
    EXPECT_EQ(f.vm.items().size(), 8u);
    // The key is the role name followed by the item names, joined with hyphens: "admin" plus the
    // eight items.
    EXPECT_EQ(f.vm.tabRouterKey(),
              u"admin-calendar-patients-therapists-invoice-communication-statistics-office-profile"_qs);
    // Construction alone asks once for the messaging flag to be refreshed; the test itself never
    // calls it.
    EXPECT_EQ(f.sources->refreshes, 1);
    f.sources->online.add(false);
    EXPECT_FALSE(f.vm.state().online);
}

TEST(MainScaffoldViewModelTest, TheLockStateDecidesTheItemsAndTheTabRouterKey) {
    Fixture f;
    QStringList keys;
    QObject::connect(&f.vm, &StateViewModelBase::stateChanged, [&] {
        // A state change may leave the key as it was, so only a key that differs from the last one
        // is kept. The list then shows the sequence of distinct keys.
        if (keys.isEmpty() || keys.last() != f.vm.tabRouterKey()) keys << f.vm.tabRouterKey();
    });
    f.sources->lockStream.add(AppLockState{.effectiveRole = UserRole::therapist});
    EXPECT_EQ(types(f.vm), (QStringList{u"calendar"_qs, u"patients"_qs, u"therapists"_qs, u"profile"_qs}));
    // The role stays the same and only a right is added, which puts communication between
    // therapists and profile and so produces the second key.
    f.sources->rights.add(
        OfficePermissions::resolve(UserRole::therapist, Json{{"therapist", {{"messages_tab", true}}}}));
    EXPECT_TRUE(types(f.vm).contains(u"communication"_qs));
    EXPECT_EQ(keys, (QStringList{u"therapist-calendar-patients-therapists-profile"_qs,
                                 u"therapist-calendar-patients-therapists-communication-profile"_qs}));
}

// The tab body is built afresh on a change of its key, except when the first person known arrives and the
// active tab keeps its place (the lock state first, then the rights the permission service resolves from it).
TEST(MainScaffoldViewModelTest, TheTabBodyIsKeptOnlyWhenTheFirstPersonArrivesOnAnUnmovedTab) {
    UserProfile account;
    account.id = 1;
    const AppLockState nobody{};
    const AppLockState admin{.effectiveRole = UserRole::admin, .authenticatedUser = account};
    const AppLockState therapist{.effectiveRole = UserRole::therapist, .authenticatedUser = account};
    const AppLockState receptionist{.effectiveRole = UserRole::receptionist, .authenticatedUser = account};
    const OfficePermissions none = PermissionService::noRights();
    const OfficePermissions adminRights = OfficePermissions::resolve(UserRole::admin, std::nullopt);
    const OfficePermissions therapistRights = OfficePermissions::resolve(UserRole::therapist, std::nullopt);
    const OfficePermissions receptionistRights = OfficePermissions::resolve(UserRole::receptionist, std::nullopt);
    // from and fromRights are pushed before the baseline is read, to and toRights after it; builds
    // is the expected growth of tabBodyBuild() between the two points.
    struct Case {
        const char* name;
        AppLockState from;
        OfficePermissions fromRights;
        int activeIndex;  // −1: the view reported none
        AppLockState to;
        OfficePermissions toRights;
        int builds;
    };
    // Each row makes the same two pushes after the baseline. The arrivals on the calendar expect 0
    // builds for them, while the handover from admin to therapist expects 2, since a person was
    // already known.
    const std::vector<Case> cases{
        {"admin arrives on the calendar", nobody, none, 0, admin, adminRights, 0},
        {"therapist arrives on the calendar", nobody, none, 0, therapist, therapistRights, 0},
        {"receptionist arrives on the calendar", nobody, none, 0, receptionist, receptionistRights, 0},
        {"admin arrives on the services tab, which moves", nobody, none, 4, admin, adminRights, 1},
        {"admin arrives before the view told its tab", nobody, none, -1, admin, adminRights, 1},
        {"admin hands over to a therapist", admin, adminRights, 0, therapist, therapistRights, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.sources->lockStream.add(c.from);
        f.sources->rights.add(c.fromRights);
        // With −1 the call is left out altogether, so the view model has no active tab to compare.
        if (c.activeIndex >= 0) f.vm.notifyActiveTab(c.activeIndex);
        // The preparing pushes may already have raised the counter, so only the difference counts.
        const int before = f.vm.tabBodyBuild();
        const QString key = f.vm.tabRouterKey();
        f.sources->lockStream.add(c.to);
        f.sources->rights.add(c.toRights);
        // The key has to change in the rows with 0 builds too; otherwise a kept body would only
        // show that nothing had happened.
        EXPECT_NE(f.vm.tabRouterKey(), key);
        EXPECT_EQ(f.vm.tabBodyBuild() - before, c.builds);
    }

    // A first person whose rights are those of nobody (the rights stream then stays silent) hands over to
    // another: the other person gets fresh pages.
    Fixture f;
    f.sources->lockStream.add(nobody);
    f.sources->rights.add(none);
    f.vm.notifyActiveTab(0);
    UserProfile other;
    other.id = 2;
    // No rights push follows this one, so the first person is known through the lock state alone.
    // The exception for a first arrival must be used up here, before the baseline is read.
    f.sources->lockStream.add(AppLockState{.effectiveRole = UserRole::therapist, .authenticatedUser = account});
    const int before = f.vm.tabBodyBuild();
    f.sources->lockStream.add(AppLockState{.effectiveRole = UserRole::admin, .authenticatedUser = other});
    f.sources->rights.add(adminRights);
    // A lower bound, because one or two builds are equally good here. Zero would leave the pages
    // of account 1 on screen for account 2.
    EXPECT_GE(f.vm.tabBodyBuild() - before, 1);
}

TEST(MainScaffoldViewModelTest, BadgesFollowEveryInputAndWaitForTheFirstLoad) {
    Fixture f;
    // Messaging is known to be off from here on, but the base load is not done, so no badge may
    // show yet.
    f.sources->messaging.add(false);
    EXPECT_FALSE(f.vm.state().navBadges.count(MainNavItemType::communication));
    // The value that arrived early is not lost: the end of the load alone brings out the badge,
    // without a new messaging event.
    f.sources->loaded.add(true);
    ASSERT_TRUE(f.vm.state().navBadges.count(MainNavItemType::communication));
    EXPECT_EQ(f.vm.state().navBadges.at(MainNavItemType::communication).hint,
              u"Nachrichtenversand ist abgeschaltet"_qs);
    // A running onboarding save hides the badge although messaging is still off.
    f.sources->saving.add(true);
    EXPECT_FALSE(f.vm.state().navBadges.count(MainNavItemType::communication));
    f.sources->saving.add(false);
    // The save is over, so the badge now stays away for another reason: messaging is on.
    f.sources->messaging.add(true);
    EXPECT_FALSE(f.vm.state().navBadges.count(MainNavItemType::communication));

    BankTransaction open;
    open.amount = 10;
    open.matchingStatus = u"unmatched"_qs;
    // One unmatched transaction gives the invoice badge a count of 1.
    f.sources->receipts.add({open});
    EXPECT_EQ(f.vm.state().navBadges.at(MainNavItemType::invoice).count, 1);
    // The badge keeps its entry for an item that is no longer visible.
    f.sources->lockStream.add(AppLockState{.effectiveRole = UserRole::therapist, .currentAccessNeedsPinSetup = true});
    EXPECT_TRUE(f.vm.state().navBadges.count(MainNavItemType::invoice));
    EXPECT_TRUE(f.vm.state().navBadges.count(MainNavItemType::profile));
    // The variant form is keyed by the item's type name and carries the same count as the typed
    // map.
    EXPECT_EQ(f.vm.state().navBadgesVariant().value(u"invoice"_qs).toMap().value(u"count"_qs), 1);
}

TEST(MainScaffoldViewModelTest, ThePracticeRecordSetsItsTwoFlags) {
    Fixture f;
    int changes = 0;
    QObject::connect(&f.vm, &StateViewModelBase::stateChanged, [&] { ++changes; });
    Office o;
    o.id = 1;
    o.roomManagementEnabled = true;
    // The record's onlineBookingEnabled appears in the state under another name,
    // appointmentRequestsEnabled.
    o.onlineBookingEnabled = true;
    f.sources->officeRecord.add(o);
    EXPECT_TRUE(f.vm.state().roomManagementEnabled);
    EXPECT_TRUE(f.vm.state().appointmentRequestsEnabled);
    // A record that goes away clears both flags instead of leaving the last values in place.
    f.sources->officeRecord.add(std::nullopt);
    EXPECT_FALSE(f.vm.state().roomManagementEnabled);
    EXPECT_FALSE(f.vm.state().appointmentRequestsEnabled);
    EXPECT_GE(changes, 2);
}

TEST(MainScaffoldViewModelTest, LockingWarnsWhileTheAccessHasNoPin) {
    Fixture f;
    QQuickWindow window;
    // The item belongs to the window's content item and is deleted with it, so the test does not
    // free it.
    auto* view = new QQuickItem(window.contentItem());
    f.vm.attachContext(view);
    f.sources->lockStream.add(
        AppLockState{.effectiveRole = UserRole::therapist,
                     .currentAccessNeedsPinSetup = true,
                     .missingCurrentAccessPinMessage = u"Bitte einen PIN für diesen Therapeuten vergeben."_qs});
    // The missing PIN stops the call before it reaches the sources: the lock counter stays at 0
    // and the message from the lock state becomes the toast's title.
    f.vm.lockDevice();
    EXPECT_EQ(f.sources->locks, 0);
    ASSERT_EQ(f.overlay.count(), 1);
    EXPECT_EQ(f.overlay.data(f.overlay.index(0), ToastOverlayModel::TitleRole).toString(),
              u"Bitte einen PIN für diesen Therapeuten vergeben."_qs);
    // A lock state without the flag lets the next call through. The count of 1 also shows that the
    // refused attempt was not carried out later.
    f.sources->lockStream.add(AppLockState{.effectiveRole = UserRole::therapist});
    f.vm.lockDevice();
    EXPECT_EQ(f.sources->locks, 1);
}

TEST(MainScaffoldViewModelTest, TheActiveTabNamesTheRootMenu) {
    Fixture f;
    // Index 3 of the admin's eight items is invoice, titled "Abrechnung". Valid indices run from 0
    // to 7, so 8 and −1 neither add a title nor change the current one.
    f.vm.notifyActiveTab(3);
    f.vm.notifyActiveTab(8);  // outside the items: nothing
    f.vm.notifyActiveTab(-1);
    EXPECT_EQ(f.sources->titles, QStringList{u"Abrechnung"_qs});
    EXPECT_EQ(f.vm.rootMenuTitle(), u"Abrechnung"_qs);
}

TEST(MainScaffoldViewModelTest, DisposeEndsEverySubscription) {
    Fixture f;
    // The view model still owns the sources after dispose(), which is why their streams can be
    // asked for listeners here.
    f.vm.dispose();
    EXPECT_FALSE(f.sources->messaging.hasListeners());
    EXPECT_FALSE(f.sources->loaded.hasListeners());
    EXPECT_FALSE(f.sources->receipts.hasListeners());
    EXPECT_FALSE(f.sources->lockStream.hasListeners());
}

}  // namespace
}  // namespace halvex
