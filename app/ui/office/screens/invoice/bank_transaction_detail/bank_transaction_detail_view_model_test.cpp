// The bank receipt page's view model over a real encrypted cache: the row's receipt before the cache
// answers, the receipt followed and gone, the invoices on offer and all kept, the assignment read, the
// search and sort notifications, the load errors, and the actions refused while one runs or failing.
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_view_model.h"

#include "data/billing/bank_transaction_service.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/services/prescriptions/prescription_service.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_page.h"

#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The view models hold plain pointers to bank, toasts and screen, so each test declares the
// fixture first and lets it be destroyed last.
struct Fixture : LocalSyncServices {
    PrescriptionServiceImpl prescriptions{entities, links, details};
    BankTransactionServiceImpl bank{entities};
    RecordingToasts toasts;
    QObject screen;

    // The edit runs after the defaults and before the write, so a test can override any field. The
    // write is awaited: the receipt is stored when this returns, and the returned copy holds the
    // same values.
    BankTransaction addReceipt(qint64 id, const std::function<void(BankTransaction&)>& edit = {}) {
        BankTransaction t;
        t.id = id, t.officeId = 1, t.externalId = QString::number(id), t.amount = 100, t.currency = u"EUR"_qs;
        t.matchingStatus = u"unmatched"_qs, t.purpose = u"Rechnung R2403-02345"_qs, t.counterpartyName = u"Lena Wagner"_qs;
        t.bookingDate = t.valueDate = Timestamp::localMidnight(QDate(2024, 3, 20));
        t.createdAt = t.updatedAt = Timestamp::localFromParts(QDate(2024, 3, 20), QTime(8, 0));
        if (edit) edit(t);
        await(db->bankTransactionDao().insertOrUpdate(t));
        return t;
    }
    // The status is stored exactly as given, upper case included. Every invoice names patient 7,
    // whose record exists only where a test adds it.
    Invoice addInvoice(qint64 id, const char* status, const std::function<void(Invoice&)>& edit = {}) {
        Invoice i;
        i.id = id, i.officeId = 1, i.patientId = 7, i.type = u"prescription"_qs, i.status = QString::fromUtf8(status);
        i.currency = u"EUR"_qs, i.totalCents = 10000, i.createdAt = Timestamp::localFromParts(QDate(2024, 3, 1), QTime(9, 0));
        if (edit) edit(i);
        await(db->invoiceDao().insertOrUpdate(i));
        return i;
    }
    // Asks the services for streams anew at each call, so several view models can be open on the
    // same receipt.
    BankTransactionDetailViewModel::Dependencies deps(qint64 id) {
        return {.transaction = bank.observeBankTransaction(id),
                .invoices = entities.observe<Invoice>(),
                .prescriptions = prescriptions.observePrescriptionsWithDetails(),
                .patients = entities.observeAllIncludingDeleted<Patient>(),
                .bank = &bank,
                .toast = &toasts};
    }
    std::unique_ptr<BankTransactionDetailViewModel> open(qint64 id, std::optional<BankTransaction> initial) {
        auto vm = std::make_unique<BankTransactionDetailViewModel>(id, std::move(initial), deps(id));
        vm->attachContext(&screen);
        return vm;
    }
};

TEST(BankTransactionDetailViewModelTest, ShowsTheRowsReceiptAtOnceThenFollowsTheCacheUntilItIsGone) {
    Fixture f;
    BankTransaction row = f.addReceipt(5);
    {
        // Before the receipt's feed delivers (a feed of the test's own, so nothing arrives by chance):
        // the receipt the row handed over; opened by id alone, nothing.
        auto feed = Stream<std::optional<BankTransaction>>::replaying();
        // Replaces the receipt's stream only; invoices, prescriptions and patients still come from
        // the cache. Both view models below listen to the same feed, so one add reaches both.
        auto withFeed = [&](qint64 id, std::optional<BankTransaction> initial) {
            BankTransactionDetailViewModel::Dependencies d = f.deps(id);
            d.transaction = feed;
            auto vm = std::make_unique<BankTransactionDetailViewModel>(id, std::move(initial), std::move(d));
            vm->attachContext(&f.screen);
            return vm;
        };
        // Differs from the stored row in its purpose alone, which tells the handed-over receipt
        // from the delivered one.
        BankTransaction tapped = row;
        tapped.purpose = u"aus der Tabelle"_qs;
        auto vm = withFeed(5, tapped);
        auto byId = withFeed(5, std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return vm->state().loaded(); }, 20000));
        EXPECT_EQ(vm->state().bankTransaction->purpose, u"aus der Tabelle"_qs);
        // Without an initial receipt and before any delivery there is nothing to show.
        EXPECT_FALSE(byId->state().loaded());
        feed.add(row);
        // The delivery wins over the initial receipt: the purpose changes from the tapped text to
        // the stored one.
        ASSERT_TRUE(spinUntil([&] { return vm->state().bankTransaction->purpose == row.purpose; }));
        ASSERT_TRUE(spinUntil([&] { return byId->state().loaded(); }));
    }

    // Over the cache: followed, and deleted elsewhere, none on both pages.
    auto vm = f.open(5, row);
    auto byId = f.open(5, std::nullopt);
    // The first view model counts as loaded from its initial receipt, so this really waits for the
    // one opened by id.
    ASSERT_TRUE(spinUntil([&] { return vm->state().loaded() && byId->state().loaded(); }));
    row.purpose = u"Rechnung R2403-02345 Teil 2"_qs;
    await(f.db->bankTransactionDao().insertOrUpdate(row));
    EXPECT_TRUE(spinUntil([&] { return byId->state().bankTransaction && byId->state().bankTransaction->purpose == row.purpose; }));
    // Deletion is a flag on the record, not a removed row; the observed stream then delivers no
    // receipt, and both states lose theirs.
    row.deleted = true;
    await(f.db->bankTransactionDao().insertOrUpdate(row));
    EXPECT_TRUE(spinUntil([&] { return !vm->state().loaded() && !byId->state().loaded(); }));
    // A receipt that disappears is an ordinary delivery and raises no error toast.
    EXPECT_TRUE(f.toasts.shown.empty());
}

TEST(BankTransactionDetailViewModelTest, OffersOpenInvoicesKeepsAllAndReadsTheAssignment) {
    Fixture f;
    f.addInvoice(10, "issued");
    f.addInvoice(11, "paid");
    // The latest date of all: were the upper-case status not recognised as a draft, this invoice
    // would lead the list.
    f.addInvoice(12, "DRAFT", [](Invoice& i) { i.createdAt = Timestamp::localFromParts(QDate(2024, 4, 1)); });
    // The spaces and the capital letter check that the type is still recognised as a cancellation.
    f.addInvoice(13, "issued", [](Invoice& i) { i.type = u" Storno "_qs; });
    f.addInvoice(14, "issued", [](Invoice& i) { i.deleted = true; });
    // Linked through the invoice id only, to the paid invoice.
    f.addReceipt(5, [](BankTransaction& t) { t.invoiceId = 11; });
    auto vm = f.open(5, std::nullopt);
    // Five invoices are stored and four arrive, since 14 is deleted. Waiting for the count makes
    // sure that the delivery has been handled before the lists are read.
    ASSERT_TRUE(spinUntil([&] { return vm->state().loaded() && vm->invoices().size() == 4; }));
    std::vector<qint64> open;
    for (const Invoice& i : vm->state().openInvoices) open.push_back(*i.id);
    // Of the four kept, 11 is paid, 12 a draft and 13 a cancellation, which leaves 10.
    EXPECT_EQ(open, (std::vector<qint64>{10}));  // a draft is not offered
    // There is no matched id, so the invoice id 11 is used.
    EXPECT_EQ(vm->assignedInvoiceId(), 11);
    // Found although it is not on offer, because the lookup goes through all kept invoices.
    ASSERT_NE(vm->assignedInvoice(), nullptr);
    EXPECT_EQ(vm->assignedInvoice()->status, u"paid"_qs);
    // No matched id: the number of the assignment reads "-".
    EXPECT_EQ(vm->currentInvoiceNumber(), u"-"_qs);

    // Matched to an invoice deleted since: not found; the stored number is shown.
    f.addReceipt(6, [](BankTransaction& t) {
        // Both ids are set and differ, so the result shows which one has precedence: the matched
        // 14, not 10.
        t.invoiceId = 10, t.matchedInvoiceId = 14, t.matchedPublicInvoiceNumber = u"R2403-9"_qs;
    });
    auto deletedInvoice = f.open(6, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return deletedInvoice->state().loaded() && deletedInvoice->invoices().size() == 4; }));
    EXPECT_EQ(deletedInvoice->assignedInvoiceId(), 14);
    // The id is still known, but the deleted invoice was dropped from m_invoices, hence null.
    EXPECT_EQ(deletedInvoice->assignedInvoice(), nullptr);
    EXPECT_EQ(deletedInvoice->currentInvoiceNumber(), u"R2403-9"_qs);
}

TEST(BankTransactionDetailViewModelTest, TheInvoicesPatientNamesTheRecipientAndDraftsAreNotOffered) {
    Fixture f;
    // As the program stores them: the prescription carries no patient names, the patient record does.
    Patient lena;
    lena.id = 7, lena.officeId = 1, lena.firstName = u"Lena"_qs, lena.lastName = u"Wagner"_qs;
    await(f.db->patientsDao().insertOrUpdate(lena));
    Prescription prescription;
    // Invoice 10 leads to prescription 50, and both lead to patient 7, the only record here that
    // carries the recipient's name.
    prescription.id = 50, prescription.officeId = 1, prescription.patientId = 7, prescription.numberOfAppointments = 6;
    await(f.db->prescriptionDao().insertOrUpdate(prescription));
    f.addInvoice(10, "issued", [](Invoice& i) { i.prescriptionId = 50, i.publicInvoiceNumber = u"R2403-4"_qs; });
    f.addInvoice(11, "draft", [](Invoice& i) { i.prescriptionId = 50; });
    f.addReceipt(5, [](BankTransaction& t) { t.matchingStatus = u"matched"_qs, t.matchedInvoiceId = 10; });

    BankTransactionDetailPage page;
    page.open(f.open(5, std::nullopt));
    // The streams deliver independently of each other. The page's texts need the receipt,
    // invoices, patient and prescription together, so checking earlier could see a half-filled
    // page.
    ASSERT_TRUE(spinUntil([&] {
        return page.viewModel()->state().loaded() && page.viewModel()->invoices().size() == 2 &&
               page.viewModel()->state().patientsById.contains(7) && !page.viewModel()->state().prescriptions.empty();
    }));
    const QVariantList hints = page.page()[u"hints"_qs].toList();
    ASSERT_EQ(hints.size(), 3);
    // The sender is the receipt's counterparty name, the recipient comes from the patient record.
    // Both read Lena Wagner, so the hint does not warn.
    EXPECT_EQ(hints[2].toMap()[u"text"_qs].toString(), u"Versender: Lena Wagner · Rechnungsempfänger: Lena Wagner"_qs);
    EXPECT_FALSE(hints[2].toMap()[u"warns"_qs].toBool());
    EXPECT_EQ(page.page()[u"assignedLine"_qs].toString(), u"Lena Wagner · 100,00 €"_qs);
    // The assignment dialog lists the issued invoice only, under its own number and its patient.
    const QVariantList rows = page.invoiceRows();
    // The view model holds two invoices, but 11 is a draft and gets no row.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap()[u"number"_qs].toString(), u"R2403-4"_qs);
    EXPECT_EQ(rows[0].toMap()[u"patient"_qs].toString(), u"Lena Wagner"_qs);
    page.dispose();
}

TEST(BankTransactionDetailViewModelTest, SearchAndSortNotifyAndFilter) {
    Fixture f;
    f.addInvoice(12345, "issued");
    // Differs from the other invoice in month and total, so that both the search and the sort can
    // tell them apart: January 2025 with 500 cents against March 2024 with 10000.
    f.addInvoice(20, "issued", [](Invoice& i) { i.createdAt = Timestamp::localFromParts(QDate(2025, 1, 2)), i.totalCents = 500; });
    auto vm = f.open(5, f.addReceipt(5));
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 2; }));
    // Attached after loading, so the count below starts with the first change of the search text.
    QSignalSpy notified(vm.get(), &BankTransactionDetailViewModel::listChanged);
    // Blank text is still a change and notifies, but it is trimmed away when asked for a query.
    vm->searchController().setText(u"  "_qs);
    EXPECT_FALSE(vm->hasSearchQuery());
    vm->searchController().setText(u"24 03"_qs);
    EXPECT_TRUE(vm->hasSearchQuery());
    // The query fits the invoice of March 2024 despite its space, and not the one of January 2025.
    ASSERT_EQ(vm->filteredOpenInvoices().size(), 1u);
    EXPECT_EQ(*vm->filteredOpenInvoices()[0].id, 12345);
    // Cleared before sorting; otherwise invoice 20 would stay filtered out and could not come
    // first.
    vm->searchController().clear();
    vm->sortInvoices(u"total"_qs, true);
    // Two texts set, one clear and one sort make four.
    EXPECT_EQ(notified.count(), 4);
    // Ascending by total puts 500 cents before 10000.
    EXPECT_EQ(*vm->filteredOpenInvoices()[0].id, 20);
    EXPECT_EQ(vm->invoiceSortColumn(), u"total"_qs);

    // After dispose the search no longer notifies.
    vm->dispose();
    vm->searchController().setText(u"x"_qs);
    EXPECT_EQ(notified.count(), 4);
}

// The streams are the test's own, so errors can be injected. The patients stream is left at its
// default, which the constructor accepts.
TEST(BankTransactionDetailViewModelTest, LoadErrorsShowTheirToasts) {
    Fixture f;
    auto transaction = Stream<std::optional<BankTransaction>>::replaying();
    auto invoices = Stream<std::vector<Invoice>>::replaying();
    auto prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    BankTransactionDetailViewModel vm(5, std::nullopt,
                                      {.transaction = transaction, .invoices = invoices, .prescriptions = prescriptions,
                                       .bank = &f.bank, .toast = &f.toasts});
    vm.attachContext(&f.screen);
    transaction.addError(StreamError{u"kaputt"_qs});
    invoices.addError(StreamError{u"kaputt"_qs});
    prescriptions.addError(StreamError{u"kaputt"_qs});
    // There is no single condition to wait for, so the test gives all three errors a fixed time to
    // arrive. The toasts are then expected in the order in which the errors were added.
    spinFor(50);
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              (QStringList{u"Kontoeingang konnte nicht geladen werden."_qs, u"Offene Rechnungen konnten nicht geladen werden."_qs,
                           u"Rezeptdaten konnten nicht geladen werden."_qs}));
    // The subscriptions stay.
    BankTransaction t;
    t.id = 5;
    // An error does not end the listening: a value added later still fills the state. An id is
    // enough, as loaded() asks only whether there is a receipt.
    transaction.add(t);
    EXPECT_TRUE(spinUntil([&] { return vm.state().loaded(); }));
}

TEST(BankTransactionDetailViewModelTest, ActionsNeedAReceiptRunOneAtATimeAndReportFailures) {
    Fixture f;
    const Invoice invoice = f.addInvoice(10, "issued");
    // No receipt 99 is stored and none is handed over, so both actions return at their first
    // check, before any toast.
    auto none = f.open(99, std::nullopt);
    EXPECT_FALSE(await(none->assignInvoice(invoice)));
    EXPECT_FALSE(await(none->markAsOtherOutput()));
    EXPECT_TRUE(f.toasts.shown.empty());

    // The backend here answers nobody: the writes fail.
    auto vm = f.open(5, f.addReceipt(5));
    // Kept without awaiting: the task runs at once up to its first suspension, so isSaving is
    // already true on the next line. The initial receipt makes waiting for the cache unnecessary.
    auto first = vm->assignInvoice(invoice);
    EXPECT_TRUE(vm->state().isSaving);
    EXPECT_FALSE(await(vm->markAsOtherOutput()));  // refused while the assignment runs
    EXPECT_FALSE(await(vm->assignInvoice(invoice)));
    // The failed write returns false and still clears the flag, which lets the next action start.
    EXPECT_FALSE(await(std::move(first)));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_FALSE(await(vm->markAsOtherOutput()));
    EXPECT_FALSE(vm->state().isSaving);
    // Four calls on this view model returned false, but only two reached the service. The two
    // refused ones leave no toast, so exactly two messages are expected.
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              (QStringList{u"Rechnung konnte nicht zugewiesen werden."_qs,
                           u"Kontoeingang konnte nicht als sonstige Einnahme markiert werden."_qs}));
}

}  // namespace
}  // namespace halvex
