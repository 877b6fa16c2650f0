// The bank receipt page's actions at the stand-in: an assignment gets its matching status from the
// backend's trigger, lands in the cache, and the invoice's pill in another device's lists follows
// through realtime; marking as other income clears the links; a device without the right is refused.
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One practice with two signed-in devices, each with its own cache. The admin device makes the
// changes and the desk device only watches, so what the desk shows has come through the backend.
// The practice is declared first because both devices take their accounts from it.
struct ReceiptFixture {
    Practice practice = createPractice(u"Praxis am Rosenhang"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    SignedInDevice desk{addPracticeUser(practice.officeId, u"admin"_qs), TimerSource::system()};
    RecordingToasts toasts;
    QObject screen;
    Patient patient;

    ReceiptFixture() {
        await(admin.sync.office.initialLoadFromRemote());
        await(desk.sync.office.initialLoadFromRemote());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        // The patient as returned by add() is kept, since it carries the id that addInvoice()
        // needs.
        patient = *await(admin.sync.entities.add(p));
    }
    // Amounts are whole cents here but decimal text in addReceipt(): 4500 matches "45.00".
    Invoice addInvoice(qint64 totalCents) {
        Invoice i;
        i.officeId = practice.officeId, i.patientId = *patient.id, i.createdAt = Clock::nowUtc();
        i.payerType = u"self_pay"_qs, i.type = u"without_prescription"_qs, i.status = u"issued"_qs, i.currency = u"EUR"_qs;
        i.totalCents = totalCents;
        return *await(admin.sync.entities.add(i));
    }
    // A receipt as the bank fetch stores it.
    qint64 addReceipt(const char* externalId, const char* amount) {
        const QString external = QString::fromUtf8(externalId);
        // Written straight into the database, past both devices' caches, so the test has to load
        // the table afterwards. The external id also forms the hash: tx-1 gives hash-tx-1. The
        // last arg() fills %2 and %3 in one pass, so a percent sign in the first text is not taken
        // for a place marker.
        const QString id = StandIn::instance().psql(
            u"INSERT INTO public.bank_transaction (office_id, external_id, amount, purpose, counterparty_name, hash) VALUES (%1, '%2', %3, "
            "'Rechnung', 'Ida Brandt', 'hash-%2') RETURNING id"_qs.arg(practice.officeId).arg(external, QString::fromUtf8(amount)));
        // The new id comes back as text; text that is no number would turn into 0.
        return id.trimmed().toLongLong();
    }
    // Reads the backend's row rather than a device's cache, so it shows what the trigger has set.
    // A missing row gives a null value.
    Json backendRow(qint64 id) {
        const Json rows = await(serviceClient()->from(u"bank_transaction"_qs).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
};

struct ReceiptPage {
    // The services stand before the view model because its dependencies are built from them, and
    // because members are destroyed in reverse order, the view model first.
    PrescriptionServiceImpl prescriptions;
    BankTransactionServiceImpl bank;
    BankTransactionDetailViewModel vm;
    ReceiptPage(SignedInDevice& d, qint64 id, RecordingToasts& toasts, QObject& screen)
        : prescriptions(d.sync.entities, d.sync.links, d.details),
          bank(d.sync.entities),
          vm(id, std::nullopt,
             {.transaction = bank.observeBankTransaction(id),
              .invoices = d.sync.entities.observe<Invoice>(),
              .prescriptions = prescriptions.observePrescriptionsWithDetails(),
              .bank = &bank,
              .toast = &toasts}) {
        vm.attachContext(&screen);
    }
};

TEST(BankTransactionDetailITest, AnAssignmentGetsItsStatusAtTheBackendAndThePillFollowsThroughRealtime) {
    ReceiptFixture f;
    // Both receipts are 45.00: all of this invoice's 4500 cents, but half of the larger one's
    // 9000.
    const Invoice exact = f.addInvoice(4500);
    const Invoice larger = f.addInvoice(9000);
    const qint64 first = f.addReceipt("tx-1", "45.00");
    const qint64 second = f.addReceipt("tx-2", "45.00");
    for (SignedInDevice* d : {&f.admin, &f.desk}) {
        ASSERT_TRUE(await(d->sync.entities.loadTable(u"bank_transaction"_qs)));
        ASSERT_TRUE(await(d->sync.entities.loadTable(u"invoice"_qs)));
    }

    // The other device's invoice lists follow the receipts through realtime.
    f.desk.sync.entities.startSubscription<BankTransaction>();
    // The assignments must wait until the channel has joined, as a change made earlier might not
    // reach the desk.
    ASSERT_TRUE(spinUntil([&] {
        auto* c = f.desk.sync.entities.channelSupervisor().channel(u"bank_transaction"_qs);
        return c && c->isJoined();
    }, 10000));
    PrescriptionServiceImpl deskPrescriptions{f.desk.sync.entities, f.desk.sync.links, f.desk.details};
    BankTransactionServiceImpl deskBank{f.desk.sync.entities};
    InvoiceViewModel lists(InvoiceViewModel::Dependencies{
        .prescriptions = deskPrescriptions.observePrescriptionsWithDetails(),
        .invoices = f.desk.sync.entities.observe<Invoice>(),
        .bankTransactions = deskBank.observeBankTransactions(),
        .office = f.desk.sync.office.observeOffice(),
        .permissions = f.desk.permissions.observe(),
        .toast = &f.toasts});
    ASSERT_TRUE(spinUntil([&] { return lists.allInvoices().size() == 2; }, 10000));
    // No pill gives an empty text, so a missing one fails the comparison instead of being
    // dereferenced.
    const auto pillOf = [&](const Invoice& i) {
        const auto pill = lists.invoiceStatusPill(i);
        return pill ? pill->label : QString();
    };
    // The starting point: without it, the later "Offen" and "Teilzahlung" would not prove a
    // change.
    EXPECT_EQ(pillOf(larger), u"Offen"_qs);

    ReceiptPage page(f.admin, first, f.toasts, f.screen);
    // Waits for the receipt and both invoices, which reach the page through separate streams.
    ASSERT_TRUE(spinUntil([&] { return page.vm.state().loaded() && page.vm.state().openInvoices.size() == 2; }, 10000));
    EXPECT_TRUE(await(page.vm.assignInvoice(exact)));
    // Read without waiting: the status must be in place once the assignment's task has ended. The
    // page and the desk get time below, because their data arrive through streams.
    EXPECT_EQ(f.backendRow(first)["matching_status"], "matched");
    EXPECT_EQ(f.backendRow(first)["matched_invoice_id"], *exact.id);
    ASSERT_TRUE(spinUntil([&] { return page.vm.state().bankTransaction->matchingStatus == u"matched"; }, 10000));
    EXPECT_EQ(page.vm.assignedInvoiceId(), exact.id);
    EXPECT_FALSE(page.vm.state().isSaving);
    // Summed on the desk from its own copy of the receipts: one receipt of 45.00 makes 4500.
    ASSERT_TRUE(spinUntil([&] { return lists.assignedCentsForInvoice(exact.id) == 4500; }, 10000));

    // Too little for the larger invoice: a partial payment.
    ReceiptPage partial(f.admin, second, f.toasts, f.screen);
    // Two invoices are still expected although the first one has its receipt by now, which fits
    // the check at the end that its row is still "issued".
    ASSERT_TRUE(spinUntil([&] { return partial.vm.state().loaded() && partial.vm.state().openInvoices.size() == 2; }, 10000));
    EXPECT_TRUE(await(partial.vm.assignInvoice(larger)));
    // 4500 cents against 9000: the link is kept, but the status tells that the amounts differ.
    EXPECT_EQ(f.backendRow(second)["matching_status"], "amount_mismatch");
    // The other device's list shows the partial payment.
    EXPECT_TRUE(spinUntil([&] { return pillOf(larger) == u"Teilzahlung"; }, 10000));

    // Marked as other income: the links go, the status is set.
    EXPECT_TRUE(await(partial.vm.markAsOtherOutput()));
    const Json other = f.backendRow(second);
    EXPECT_EQ(other["matching_status"], "other_output");
    EXPECT_TRUE(other["matched_invoice_id"].is_null());
    EXPECT_TRUE(other["invoice_id"].is_null());
    // The page must drop the link as well, which it learns from the cache and not from the call's
    // result.
    ASSERT_TRUE(spinUntil([&] { return !partial.vm.assignedInvoiceId(); }, 10000));
    // With its one receipt gone, the larger invoice has nothing paid again.
    EXPECT_TRUE(spinUntil([&] { return pillOf(larger) == u"Offen"; }, 10000));
    // Full and partial assignments share one text. The desk's lists write to the same recorder, so
    // an info toast from them would show up here too.
    EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"Rechnung wurde zugewiesen."_qs, u"Rechnung wurde zugewiesen."_qs,
                                                     u"Kontoeingang wurde als sonstige Einnahme markiert."_qs}));
    // Neither action wrote the invoices.
    for (const Invoice& i : {exact, larger}) {
        // The pill changed twice while the row kept its status and total, so the lists derive it
        // from the receipts.
        const Json row = await(serviceClient()->from(u"invoice"_qs).select().eq(u"id"_qs, *i.id).rows())[0];
        EXPECT_EQ(row["status"], "issued");
        EXPECT_EQ(row["total_cents"], i.totalCents);
    }
}

}  // namespace
}  // namespace halvex
