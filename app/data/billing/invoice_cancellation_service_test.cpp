/*
 * Tests the refusals of a cancellation that need no working backend. One test runs a table of
 * invoices through blockedReason(); the other passes invoices to cancel() and counts the requests
 * sent, first for those turned down locally and then for one that fails on the way to the backend.
 * Both build their invoices with the same small helper.
 */
#include "data/billing/invoice_cancellation_service.h"

#include "core/debug_log.h"
#include "data/database/daos/invoice_dao.h"
#include "test_support/local_sync_services.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// An undeleted prescription invoice with an id unless told otherwise, so each case states only
// what it varies.
Invoice invoice(const QString& status, const QString& type = u"prescription"_qs, bool deleted = false) {
    Invoice i;
    i.id = 5;
    i.officeId = 1;
    i.patientId = 2;
    i.status = status;
    i.type = type;
    i.totalCents = 12000;
    i.deleted = deleted;
    return i;
}

TEST(InvoiceCancellationServiceTest, BlockedReasons) {
    struct Case {
        Invoice invoice;
        std::optional<QString> reason;
    };
    // Pins the order of the checks as well as the texts: an invoice both deleted and cancelled
    // reports the deletion. Status and type match regardless of case and outer spaces, and an
    // empty status is treated like a draft.
    const std::vector<Case> cases{
        {invoice(u"issued"_qs), std::nullopt},
        {invoice(u" PAID "_qs), std::nullopt},
        {invoice(u"cancelled"_qs, u"prescription"_qs, true), u"Die Rechnung wurde gelöscht."_qs},
        {invoice(u"issued"_qs, u" Storno"_qs), u"Eine Stornorechnung lässt sich nicht noch einmal stornieren."_qs},
        {invoice(u"Cancelled"_qs), u"Die Rechnung wurde bereits storniert."_qs},
        {invoice(u"draft"_qs), u"Nur eine gestellte Rechnung wird storniert — ein Entwurf wird einfach weiter bearbeitet."_qs},
        {invoice(u""_qs), u"Nur eine gestellte Rechnung wird storniert — ein Entwurf wird einfach weiter bearbeitet."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice.status.toStdString() + " / " + c.invoice.type.toStdString());
        EXPECT_EQ(InvoiceCancellationService::blockedReason(c.invoice), c.reason);
    }
}

TEST(InvoiceCancellationServiceTest, RefusalsBeforeAnyWrite) {
    LocalSyncServices s;
    InvoiceCancellationService service(s.entities, s.children);
    int requests = 0;
    // Counts each outgoing request. The count is checked before the last attempt below, which does
    // get as far as the backend call.
    s.client.setSendInterceptor([&](const HttpRequest&) -> QCoro::Task<void> {
        ++requests;
        co_return;
    });
    const InvoiceCancellationResult blocked = await(service.cancel(invoice(u"draft"_qs)));
    EXPECT_FALSE(blocked.stornoInvoice);
    EXPECT_EQ(blocked.error, InvoiceCancellationService::blockedReason(invoice(u"draft"_qs)));
    Invoice withoutId = invoice(u"issued"_qs);
    // The status is issued, so only the missing id can be the reason for the refusal.
    withoutId.id.reset();
    const InvoiceCancellationResult unknown = await(service.cancel(withoutId));
    EXPECT_FALSE(unknown.stornoInvoice);
    EXPECT_EQ(unknown.error, u"Die Rechnung konnte nicht zugeordnet werden."_qs);
    EXPECT_EQ(requests, 0);

    // Without the backend nothing is cancelled.
    DebugLogCapture log;
    const InvoiceCancellationResult offline = await(service.cancel(invoice(u"issued"_qs)));
    EXPECT_FALSE(offline.stornoInvoice);
    EXPECT_EQ(offline.error, u"Die Rechnung konnte nicht storniert werden."_qs);
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u"❌ Storno fehlgeschlagen: "_qs); }));
    EXPECT_TRUE(await(s.db->invoiceDao().getAll()).empty());
}

}  // namespace
}  // namespace halvex
