// The bank receipts tab at the stand-in: the practice's bank sync state is read once per practice, and
// a practice without a row reads as never fetched.
#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/bank_transaction_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(InvoiceBankITest, TheBankSyncStateIsReadOncePerPractice) {
    const Practice practice = createPractice(u"Praxis am Stadtgarten"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    await(admin.sync.office.initialLoadFromRemote());
    RecordingToasts toasts;
    PrescriptionServiceImpl prescriptions{admin.sync.entities, admin.sync.links, admin.details};
    BankTransactionServiceImpl bank(admin.sync.entities);
    InvoiceViewModel vm(InvoiceViewModel::Dependencies{
        .prescriptions = prescriptions.observePrescriptionsWithDetails(),
        .invoices = admin.sync.entities.observe<Invoice>(),
        .bankTransactions = bank.observeBankTransactions(),
        .office = admin.sync.office.observeOffice(),
        .permissions = admin.permissions.observe(),
        .entities = &admin.sync.entities,
        .backend = admin.client.client.get(),
        .toast = &toasts});
    ASSERT_TRUE(spinUntil([&] { return vm.state().hasOffice(); }, 10000));
    // No row yet: never fetched.
    spinUntil([] { return false; }, 500);
    EXPECT_FALSE(vm.bankLastFetchedAt());
    EXPECT_FALSE(vm.bankLastFetched().isValid());

    // A fetch recorded afterwards, and the practice record delivered again: not read a second time.
    const QString office = QString::number(practice.officeId);
    StandIn::instance().psql(u"INSERT INTO public.bank_sync_state (office_id, last_fetched_at, last_error) VALUES ("_qs +
                             office + u", now(), 'timeout')"_qs);
    await(serviceClient()->from(u"office"_qs).update(Json{{"bank_connection_status", "connected"}}).eq(u"id"_qs, practice.officeId).execute());
    await(admin.sync.office.initialLoadFromRemote());
    ASSERT_TRUE(spinUntil([&] { return vm.state().office && officeBankAccountConnected(vm.state().office.get()); }, 10000));
    spinUntil([] { return false; }, 500);
    EXPECT_FALSE(vm.bankLastFetchedAt());
    EXPECT_FALSE(vm.bankSyncHasError());

    // A new view model reads it: the time of the fetch, the error.
    InvoiceViewModel later(InvoiceViewModel::Dependencies{
        .office = admin.sync.office.observeOffice(), .backend = admin.client.client.get(), .toast = &toasts});
    ASSERT_TRUE(spinUntil([&] { return later.bankLastFetchedAt().has_value(); }, 10000));
    EXPECT_TRUE(later.bankSyncHasError());
    EXPECT_LT(std::abs(later.bankLastFetchedAt()->micros() - Clock::now().micros()), 120'000'000);
    EXPECT_EQ(later.bankLastFetched().toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(toasts.shown.empty());
}

}  // namespace
}  // namespace halvex
