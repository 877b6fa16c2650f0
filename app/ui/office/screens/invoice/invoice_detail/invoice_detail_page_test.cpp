// The invoice page's values: the timeline rims, and the resend following the process-wide messaging
// switch without reopening the page.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include "core/clock.h"
#include "data/billing/bank_sync_state.h"
#include "data/billing/invoice_rules.h"
#include "data/services/office/messaging_switch.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Checks the share for the red and for the other colours, plus the two ends of the range: black
// gives 255 * 0.65 = 165.75, so 0xA6 in each channel, and white must not move.
TEST(InvoiceDetailPageTest, TheTimelineRimMovesTowardsWhite) {
    struct Case {
        quint32 color, rim;
    };
    for (const Case& c : std::vector<Case>{{kInvoiceRed, 0xFFD58072},    // 30 % for the red
                                           {kInvoiceGreen, 0xFFB7D5BD},  // 65 % for the others
                                           {kInvoiceTeal, 0xFFA6D7E1},
                                           {0xFF000000, 0xFFA6A6A6},
                                           {0xFFFFFFFF, 0xFFFFFFFF}})
        EXPECT_EQ(invoiceTimelineRimColor(c.color), c.rim) << std::hex << c.color;
}

TEST(InvoiceDetailPageTest, ThePageFollowsTheMessagingSwitch) {
    // The switch is shared by the whole process, so the test sets its own starting value and does
    // not rely on what ran before.
    MessagingSwitch::set(true);
    test::RecordingToasts toasts;
    Invoice invoice;
    invoice.id = 7, invoice.officeId = 1, invoice.patientId = 3, invoice.status = u"issued"_qs, invoice.totalCents = 100;
    // A replaying stream hands its last value to later listeners, so the invoice can be added
    // before the view model subscribes.
    auto invoiceFeed = Stream<std::optional<Invoice>>::replaying();
    invoiceFeed.add(invoice);
    InvoiceDetailPage page;
    page.open(std::make_unique<InvoiceDetailViewModel>(InvoiceDetailRouteArgs{.invoiceId = 7, .initialInvoice = invoice},
                                                       InvoiceDetailViewModel::Dependencies{.invoice = invoiceFeed, .toast = &toasts}));
    EXPECT_TRUE(page.messagingOn());
    // The spy is created after open(), so the refresh that open() itself runs is not counted and
    // the switch accounts for the single signal expected below.
    QSignalSpy changed(&page, &InvoiceDetailPage::changed);
    MessagingSwitch::set(false);
    EXPECT_FALSE(page.messagingOn());
    EXPECT_EQ(changed.count(), 1);
    MessagingSwitch::set(true);
    EXPECT_TRUE(page.messagingOn());
    page.dispose();
    // A disposed page no longer follows it.
    MessagingSwitch::set(false);
    // The switch is off now, so a value still true shows that the subscription was dropped.
    EXPECT_TRUE(page.messagingOn());
    // Puts the shared switch back on for the tests that follow.
    MessagingSwitch::set(true);
}

// Opens an issued and a cancelled invoice against the same stale bank data, so the difference in
// the warning can come only from the cancellation.
TEST(InvoiceDetailPageTest, ACancelledInvoiceNamesItsStornoAndAwaitsNoMoney) {
    test::RecordingToasts toasts;
    Office office;
    office.id = 1, office.bankConnectionStatus = u"connected"_qs;
    auto officeFeed = Stream<std::optional<Office>>::replaying();
    officeFeed.add(office);
    Invoice storno;
    storno.id = 8, storno.officeId = 1, storno.patientId = 3, storno.type = u"storno"_qs, storno.status = u"issued"_qs;
    storno.totalCents = -100, storno.publicInvoiceNumber = u"R2612-12"_qs, storno.createdAt = Clock::now();
    auto stornoFeed = Stream<std::optional<Invoice>>::replaying();
    stornoFeed.add(storno);
    // The bank data were never fetched: stale, which an open invoice warns about.
    const auto open = [&](const Invoice& invoice) {
        // The feeds and toasts belong to the test body and are declared before the pages, so they
        // outlive the view models that refer to them.
        auto invoiceFeed = Stream<std::optional<Invoice>>::replaying();
        invoiceFeed.add(invoice);
        auto page = std::make_unique<InvoiceDetailPage>();
        page->open(std::make_unique<InvoiceDetailViewModel>(
            InvoiceDetailRouteArgs{.invoiceId = *invoice.id, .initialInvoice = invoice},
            InvoiceDetailViewModel::Dependencies{
                .invoice = invoiceFeed,
                .office = officeFeed,
                .invoiceById = [&](qint64 id) { return id == 8 ? stornoFeed : Stream<std::optional<Invoice>>::replaying(); },
                .bankSyncState = [](qint64) -> QCoro::Task<BankSyncStateRow> { co_return BankSyncStateRow{}; },
                .toast = &toasts}));
        // The sync state arrives asynchronously. Without this wait the later check for no warning
        // could pass merely because nothing had been loaded yet.
        EXPECT_TRUE(test::spinUntil([&] { return page->viewModel()->isBankDataStale(); }));
        return page;
    };
    Invoice issued;
    issued.id = 7, issued.officeId = 1, issued.patientId = 3, issued.status = u"issued"_qs, issued.totalCents = 100;
    // 86,400,000,000 microseconds are 24 hours, which places the invoice a day before the storno
    // created now.
    issued.type = u"prescription"_qs, issued.createdAt = Clock::now().addMicros(-86'400'000'000);
    auto waiting = open(issued);
    EXPECT_EQ(waiting->page()[u"title"_qs].toString(), u"Rechnung - Warten auf Geldeingang"_qs);
    EXPECT_TRUE(waiting->page()[u"bankWarning"_qs].toBool());
    waiting->dispose();

    Invoice cancelled = issued;
    cancelled.status = u"cancelled"_qs;
    // The metadata in the notes carries the storno's id 8. The view model resolves it through
    // invoiceById, which returns the storno's feed for that id.
    cancelled.notes = encodeInvoiceMetadata({}, std::nullopt, 8);
    auto page = open(cancelled);
    // The label check below reads index 1, so the test stops here if the second event never
    // appears.
    ASSERT_TRUE(test::spinUntil([&] { return page->page()[u"timeline"_qs].toList().size() == 2; }));
    EXPECT_EQ(page->page()[u"title"_qs].toString(), u"Rechnung - Storniert"_qs);
    // The bank data are stale here as well, as open() has waited for that; the warning is off
    // because the invoice is voided.
    EXPECT_FALSE(page->page()[u"bankWarning"_qs].toBool());
    EXPECT_EQ(page->page()[u"timeline"_qs].toList()[1].toMap()[u"label"_qs].toString(),
              u"Storniert durch Stornorechnung R2612-12"_qs);
    page->dispose();
}

}  // namespace
}  // namespace halvex
