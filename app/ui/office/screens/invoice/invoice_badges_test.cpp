// The invoice tabs' badges over a real encrypted cache: each tab's rule and tone, the seen marks on a
// tab switch, on leaving the invoice area and on dispose, marks that survive a restart and forget ids
// that left a list, and the shell's invoice badge agreeing with the tabs' red counts.
#include "ui/office/screens/invoice/invoice_test_harness.h"

#include "data/billing/invoice_rules.h"
#include "ui/office/main/main_nav_badges.h"
#include "ui/shared/navigation/app_router.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Tone = MainNavBadgeTone;

std::optional<MainNavBadge> badge(Tone tone, int count) { return MainNavBadge{.tone = tone, .count = count}; }

Session sessionWithPractice() {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
    return s;
}

struct BadgeHarness : Harness {
    // Ten of ten done: complete.
    Prescription addComplete() {
        const Prescription p = addPrescription();
        addAppointments(p, 10, daysBeforeNow(2));
        return p;
    }
    // Six of ten four months back, confirmed by the patient: stale.
    Prescription addStale() {
        const Prescription p = addPrescription([](Prescription& r) { r.noMoreAppointmentsConfirmedAt = daysBeforeNow(20); });
        addAppointments(p, 6, at(kToday.addMonths(-4)));
        return p;
    }
    void addOverdueDunning(const Invoice& invoice) {
        addMail("invoice_dunning", [&](SentEmail& e) { e.metadata = {{"invoice_id", *invoice.id}}, e.sentAt = daysBeforeNow(40); });
    }
    // Until the view model holds a snapshot of the seen state that `done` accepts.
    static void waitForSeen(const InvoiceViewModel& vm, const std::function<bool(const InvoiceSeenStateSnapshot&)>& done) {
        EXPECT_TRUE(spinUntil([&] { return done(vm.seenSnapshot()); }));
    }
    static void settle(int ms) { spinUntil([] { return false; }, ms); }
};

// The badge's tooltip says what it counts: the lists' success badges count what is new.
TEST(InvoiceBadgesTest, TheTooltipSaysWhatTheNumberCounts) {
    using K = InvoiceTabKind;
    const auto hint = [](K kind, Tone tone, int n) { return invoiceTabBadgeHint(kind, MainNavBadge{.tone = tone, .count = n}); };
    EXPECT_EQ(hint(K::abrechenbar, Tone::success, 6), u"6 neue Einträge seit dem letzten Öffnen des Tabs"_qs);
    EXPECT_EQ(hint(K::abgeschlossen, Tone::success, 1), u"1 neuer Eintrag seit dem letzten Öffnen des Tabs"_qs);
    EXPECT_EQ(hint(K::warten, Tone::success, 3), u"3 neue Einträge seit dem letzten Öffnen des Tabs"_qs);
    EXPECT_EQ(hint(K::warten, Tone::error, 2), u"2 überfällige Rechnungen"_qs);
    EXPECT_EQ(hint(K::gkv, Tone::success, 2), u"2 abrechnungsbereite Rezepte"_qs);
    EXPECT_EQ(hint(K::gkv, Tone::error, 1), u"Das Institutionskennzeichen (IK) der Praxis fehlt"_qs);
    EXPECT_EQ(hint(K::kontoeingaenge, Tone::error, 1), u"1 Kontoeingang ohne Zuordnung"_qs);
}

TEST(InvoiceBadgesTest, EachTabHasItsRuleAndTone) {
    BadgeHarness h;
    h.setOffice([](Office& o) { o.gkvEnabled = true; });
    std::vector<Prescription> stale, complete;
    for (int i = 0; i < 2; ++i) stale.push_back(h.addStale());
    for (int i = 0; i < 5; ++i) complete.push_back(h.addComplete());
    const Invoice open = h.addInvoice();
    const Invoice overdue = h.addInvoice();
    h.addOverdueDunning(overdue);
    const Invoice paid = h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    h.addReceipt(*paid.id, 120);
    h.addReceipt(0, 30, "unmatched");  // an incoming payment without invoice: red
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().completedPrescriptions.size() == 7 && vm->state().openInvoices.size() == 2 &&
               vm->state().paidInvoices.size() == 1 && vm->state().bankTransactions.size() == 2 && vm->seenSnapshot() == InvoiceSeenStateSnapshot{};
    }));
    // The unseen stale ones, never added to the complete ones.
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::abrechenbar), badge(Tone::success, 2));
    // The overdue invoice makes the waiting badge red, whatever is unseen.
    EXPECT_EQ(vm->redOpenInvoiceCount(), 1);
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::warten), badge(Tone::error, 1));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::abgeschlossen), badge(Tone::success, 1));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::kontoeingaenge), badge(Tone::error, 1));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::gkv), std::nullopt);
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::einstellungen), std::nullopt);
    EXPECT_EQ(vm->badgeForTabName(u"warten"_qs).toMap(),
              (QVariantMap{{u"tone"_qs, 0}, {u"count"_qs, 1}, {u"hint"_qs, u"1 überfällige Rechnung"_qs}}));
    EXPECT_FALSE(vm->badgeForTabName(u"einstellungen"_qs).isValid());
    const PrescriptionWithDetails* staleRow = billable(*vm, *stale[0].id);
    const PrescriptionWithDetails* completeRow = billable(*vm, *complete[0].id);
    ASSERT_TRUE(staleRow && completeRow);
    EXPECT_TRUE(vm->isBillablePrescriptionNew(*staleRow) && vm->isBillablePrescriptionNew(*completeRow));

    // Leaving the billable tab: the stale ones are seen, the complete ones show; then those too.
    await(h.seen.markAbrechenbarSeen({}, vm->stalePrescriptionIds()));
    h.waitForSeen(*vm, [](const InvoiceSeenStateSnapshot& s) { return s.abrechenbarStale.size() == 2; });
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::abrechenbar), badge(Tone::success, 5));
    EXPECT_FALSE(vm->isBillablePrescriptionNew(*billable(*vm, *stale[0].id)));
    EXPECT_TRUE(vm->isBillablePrescriptionNew(*billable(*vm, *complete[0].id)));
    vm->setSelectedTabIndex(2);
    h.waitForSeen(*vm, [](const InvoiceSeenStateSnapshot& s) { return s.abrechenbarCompleted.size() == 5; });
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::abrechenbar), std::nullopt);

    // The overdue invoice paid: the waiting badge falls back to the unseen count.
    Invoice settled = overdue;
    settled.status = u"paid"_qs;
    await(h.db->invoiceDao().insertOrUpdate(settled));
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 1; }));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::warten), badge(Tone::success, 1));
    EXPECT_TRUE(vm->isOpenInvoiceNew(open));

    // GKV: an empty IK is red with 1; with an IK the ready count (none here) decides.
    h.setOffice([](Office& o) { o.gkvEnabled = true, o.ik = u"  "_qs; });
    ASSERT_TRUE(spinUntil([&] { return vm->ikMissing(); }));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::gkv), badge(Tone::error, 1));
    h.setOffice([](Office& o) { o.gkvEnabled = false, o.ik = u""_qs; });
    ASSERT_TRUE(spinUntil([&] { return !vm->gkvEnabled(); }));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::gkv), std::nullopt);
}

TEST(InvoiceBadgesTest, TabSwitchesMarkTheTabLeftAndDisposeMarksTheLastOne) {
    BadgeHarness h;
    const Prescription p = h.addComplete();
    const Invoice open = h.addInvoice();
    const Invoice paid = h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    auto vm = h.open();
    vm->setTabKinds({InvoiceTabKind::abrechenbar, InvoiceTabKind::warten, InvoiceTabKind::abgeschlossen,
                     InvoiceTabKind::kontoeingaenge, InvoiceTabKind::einstellungen});
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 1 && vm->state().paidInvoices.size() == 1 &&
                                       vm->state().completedPrescriptions.size() == 1; }));
    // Opening a tab marks nothing; tapping the selected tab marks nothing.
    vm->setSelectedTabIndex(0);
    h.settle(100);
    EXPECT_EQ(vm->seenSnapshot(), InvoiceSeenStateSnapshot{});
    EXPECT_EQ(vm->kindForIndex(1), InvoiceTabKind::warten);
    EXPECT_EQ(vm->kindForIndex(9), InvoiceTabKind::abrechenbar);
    EXPECT_EQ(vm->kindForIndex(-1), InvoiceTabKind::abrechenbar);

    // From the billable tab to the waiting one: the billable entries are seen.
    vm->setSelectedTabIndex(1);
    EXPECT_EQ(vm->state().selectedTabIndex, 1);
    h.waitForSeen(*vm, [&](const InvoiceSeenStateSnapshot& s) { return s.abrechenbarCompleted == QSet<qint64>{*p.id}; });
    EXPECT_TRUE(vm->seenSnapshot().openInvoices.isEmpty());
    // From the waiting tab to the settings: the open invoice is seen.
    vm->setSelectedTabIndex(4);
    h.waitForSeen(*vm, [&](const InvoiceSeenStateSnapshot& s) { return s.openInvoices == QSet<qint64>{*open.id}; });
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::warten), std::nullopt);
    // The settings tab marks nothing when left; the closed tab is marked on dispose.
    vm->setSelectedTabIndex(2);
    EXPECT_TRUE(vm->seenSnapshot().paidInvoices.isEmpty());
    vm->dispose();
    EXPECT_TRUE(spinUntil([&] {
        const auto s = h.seen.observeSnapshot().lastValue();
        return s && s->paidInvoices == QSet<qint64>{*paid.id};
    }));
    // A restart: a new service over the same encrypted file reads the marks, and nothing is new.
    vm.reset();
    auto reopened = test::openTestDatabase(h.path);
    InvoiceSeenStateService after(*reopened);
    const auto snapshot = await(after.observeSnapshot().first());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->abrechenbarCompleted, QSet<qint64>{*p.id});
    EXPECT_EQ(snapshot->openInvoices, QSet<qint64>{*open.id});
    EXPECT_EQ(snapshot->paidInvoices, QSet<qint64>{*paid.id});
}

TEST(InvoiceBadgesTest, AnInvoiceThatLeftTheClosedListIsNewWhenItReturns) {
    BadgeHarness h;
    const Invoice first = h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    const Invoice second = h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    auto vm = h.open();
    vm->setTabKinds({InvoiceTabKind::abgeschlossen, InvoiceTabKind::warten});
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 2; }));
    vm->setSelectedTabIndex(1);
    h.waitForSeen(*vm, [](const InvoiceSeenStateSnapshot& s) { return s.paidInvoices.size() == 2; });
    EXPECT_FALSE(vm->isPaidInvoiceNew(first));
    // The first leaves the list (deleted); leaving the closed tab again forgets it.
    Invoice gone = first;
    gone.deleted = true;
    await(h.db->invoiceDao().insertOrUpdate(gone));
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 1; }));
    vm->setSelectedTabIndex(0);
    vm->setSelectedTabIndex(1);
    h.waitForSeen(*vm, [&](const InvoiceSeenStateSnapshot& s) { return s.paidInvoices == QSet<qint64>{*second.id}; });
    await(h.db->invoiceDao().insertOrUpdate(first));
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 2; }));
    EXPECT_TRUE(vm->isPaidInvoiceNew(first));
    EXPECT_FALSE(vm->isPaidInvoiceNew(second));
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::abgeschlossen), badge(Tone::success, 1));
}

TEST(InvoiceBadgesTest, LeavingTheInvoiceAreaMarksEveryVisibleTab) {
    BadgeHarness h;
    const Prescription p = h.addComplete();
    const Invoice open = h.addInvoice();
    const Invoice paid = h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    std::optional<Session> session = sessionWithPractice();
    SessionSource source = [&session] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.navigate(RouteValue{u"InvoiceRoute"_qs});
    ASSERT_EQ(router.selectedTab(), u"InvoiceRoute"_qs);
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 1 && vm->state().paidInvoices.size() == 1 &&
                                       vm->state().completedPrescriptions.size() == 1; }));
    vm->attachMainTabsRouter(&router);
    vm->attachMainTabsRouter(&router);  // the same router again changes nothing
    // A page above the shell leaves the invoice tab selected: nothing is marked.
    router.navigate(RouteValue{u"InvoiceRoute"_qs});
    h.settle(100);
    EXPECT_EQ(vm->seenSnapshot(), InvoiceSeenStateSnapshot{});
    router.navigate(RouteValue{u"CalendarRoute"_qs});
    h.waitForSeen(*vm, [&](const InvoiceSeenStateSnapshot& s) {
        return s.abrechenbarCompleted == QSet<qint64>{*p.id} && s.openInvoices == QSet<qint64>{*open.id} &&
               s.paidInvoices == QSet<qint64>{*paid.id};
    });
    // Back to the area and away again with a new invoice: marked again, once per leaving.
    const Invoice later = h.addInvoice();
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 2; }));
    router.navigate(RouteValue{u"PatientsRoute"_qs});
    h.settle(100);
    EXPECT_EQ(vm->seenSnapshot().openInvoices, QSet<qint64>{*open.id});
    router.navigate(RouteValue{u"InvoiceRoute"_qs});
    router.navigate(RouteValue{u"CalendarRoute"_qs});
    h.waitForSeen(*vm, [&](const InvoiceSeenStateSnapshot& s) { return s.openInvoices == (QSet<qint64>{*open.id, *later.id}); });
}

TEST(InvoiceBadgesTest, TheShellBadgeCountsWhatTheTabsCountRed) {
    BadgeHarness h;
    h.setOffice([](Office& o) { o.invoiceDunningAfterDays = 30; });
    const Invoice overdue = h.addInvoice();
    h.addOverdueDunning(overdue);
    const Invoice dunned = h.addInvoice();
    h.addMail("invoice_dunning", [&](SentEmail& e) { e.metadata = {{"invoice_id", *dunned.id}}, e.sentAt = daysBeforeNow(3); });
    const Invoice overpaid = h.addInvoice([](Invoice& i) { i.totalCents = 5000; });
    h.addReceipt(*overpaid.id, 30, "amount_mismatch");
    h.addReceipt(*overpaid.id, 30, "amount_mismatch");
    h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    h.addReceipt(0, 12, "unmatched");
    h.addReceipt(0, 0, "unmatched");
    // Red, but not waiting: an over-paid draft, and an overdue invoice older than twelve months (closed).
    const Invoice draft = h.addInvoice([](Invoice& i) { i.status = u"draft"_qs, i.totalCents = 1000; });
    h.addReceipt(*draft.id, 30, "matched");
    const Invoice old = h.addInvoice([](Invoice& i) { i.createdAt = daysBeforeNow(400); });
    h.addOverdueDunning(old);
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 3 && vm->state().bankTransactions.size() == 4 &&
                                       vm->state().hasOffice() && vm->dunningSentDate(dunned); }));

    MainNavBadgeCalculator shell;
    shell.setBaseLoadDone(true);
    shell.setInvoices(await(h.entities.getAll<Invoice>()));
    shell.setBankTransactions(await(h.entities.getAll<BankTransaction>()));
    shell.setSentEmails(await(h.entities.getAll<SentEmail>()));
    shell.setOffice(await(h.db->officeDao().getOffice()));
    const auto invoiceBadge = shell.badges()[MainNavItemType::invoice];
    // The overdue and the over-paid invoice; the over-paid receipts (two) and the unassigned one.
    EXPECT_EQ(vm->redOpenInvoiceCount(), 2);
    EXPECT_EQ(vm->redBankTransactionCount(), 3);
    EXPECT_EQ(invoiceBadge.count, vm->redOpenInvoiceCount() + vm->redBankTransactionCount());
    EXPECT_EQ(invoiceBadge.tone, Tone::error);
}

}  // namespace
}  // namespace halvex
