// The invoice page's values: the timeline rims, and the resend following the process-wide messaging
// switch without reopening the page.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include "data/billing/invoice_rules.h"
#include "data/services/office/messaging_switch.h"
#include "test_support/recording_toasts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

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
    MessagingSwitch::set(true);
    test::RecordingToasts toasts;
    Invoice invoice;
    invoice.id = 7, invoice.officeId = 1, invoice.patientId = 3, invoice.status = u"issued"_qs, invoice.totalCents = 100;
    auto invoiceFeed = Stream<std::optional<Invoice>>::replaying();
    invoiceFeed.add(invoice);
    InvoiceDetailPage page;
    page.open(std::make_unique<InvoiceDetailViewModel>(InvoiceDetailRouteArgs{.invoiceId = 7, .initialInvoice = invoice},
                                                       InvoiceDetailViewModel::Dependencies{.invoice = invoiceFeed, .toast = &toasts}));
    EXPECT_TRUE(page.messagingOn());
    QSignalSpy changed(&page, &InvoiceDetailPage::changed);
    MessagingSwitch::set(false);
    EXPECT_FALSE(page.messagingOn());
    EXPECT_EQ(changed.count(), 1);
    MessagingSwitch::set(true);
    EXPECT_TRUE(page.messagingOn());
    page.dispose();
    // A disposed page no longer follows it.
    MessagingSwitch::set(false);
    EXPECT_TRUE(page.messagingOn());
    MessagingSwitch::set(true);
}

}  // namespace
}  // namespace halvex
