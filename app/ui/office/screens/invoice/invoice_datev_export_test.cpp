// The DATEV export over a real encrypted cache, its dialogs recorded: the right it needs, nothing to
// export, the dunning-fee lines read in one query (and exported without a fee when they cannot be
// read), a failed dialog ending the run, and what the closed tab's filters do not change.
#include "ui/office/screens/invoice/invoice_test_harness.h"

#include "test_support/datev_reader.h"
#include "utils/document_output.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

// Keeps what each save was given, so a test can check the dialog's title, the proposed name and
// the file's bytes without a window. With `fail` set the save throws before it records anything,
// so `saved` holds completed saves alone.
struct RecordingSaves final : DocumentOutput {
    struct Saved {
        QString title, name, extension;
        QByteArray bytes;
    };
    std::vector<Saved> saved;
    bool fail = false;
    QCoro::Task<void> print(QByteArray, QString) override { co_return; }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString title, QString name, QString extension, QByteArray bytes) override {
        if (fail) throw std::runtime_error("disk full");
        saved.push_back({title, name, extension, bytes});
        co_return true;
    }
};

// The output is shared by the whole process. A second harness in the same test takes over the
// saves from the first, so the first must have finished its export by then.
struct DatevHarness : Harness {
    std::shared_ptr<RecordingSaves> output = std::make_shared<RecordingSaves>();
    DatevHarness() { DocumentOutput::setShared(output); }
    ~DatevHarness() { DocumentOutput::setShared(nullptr); }
    // `edit` runs after the defaults, so a test can replace the status, amount or date set here.
    Invoice addClosed(qint64 cents, const std::function<void(Invoice&)>& edit = {}) {
        return addInvoice([&](Invoice& i) {
            i.status = u"paid"_qs, i.totalCents = cents, i.createdAt = at(QDate(2026, 2, 3));
            if (edit) edit(i);
        });
    }
    // Written straight into the local cache, with the deleted flag as given, so a test can also
    // place a line that must not be booked.
    void addLine(const Invoice& invoice, const char* description, qint64 cents, bool deleted = false) {
        InvoiceItem line;
        line.id = nextId++, line.invoiceId = *invoice.id, line.officeId = 1, line.description = QString::fromUtf8(description);
        line.quantity = 1, line.unitPriceCents = cents, line.totalCents = cents, line.createdAt = kNow, line.deleted = deleted;
        await(db->invoiceItemDao().insertOrUpdate(line));
    }
};

TEST(InvoiceDatevExportTest, TheExportNeedsItsRightAndSomethingToExport) {
    DatevHarness h;
    h.lock.add(therapistSignedIn());
    h.addClosed(5000);
    auto vm = h.open();
    // canWorkInvoices() is not awaited here as it is in the other tests, because this user lacks
    // the right.
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 1; }));
    await(vm->exportDatev());
    EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Dafür fehlt die Berechtigung."_qs}}));
    EXPECT_TRUE(h.output->saved.empty());

    // Exported, deleted and open invoices are never offered, whatever the closed tab shows.
    DatevHarness other;
    other.addClosed(5000, [](Invoice& i) { i.datevExportedAt = daysBeforeNow(3); });
    // This second invoice keeps the harness's default status. The wait below still expects one
    // entry in the closed list, so it does not count as closed.
    other.addInvoice();
    auto admin = other.open();
    ASSERT_TRUE(spinUntil([&] { return admin->state().paidInvoices.size() == 1 && admin->canWorkInvoices(); }));
    // Showing exported invoices changes the list on screen, not what the export takes: the run
    // must still find nothing to do.
    admin->toggleShowExportedInvoices(true);
    await(admin->exportDatev());
    EXPECT_EQ(other.toasts.shown,
              (std::vector<RecordedToast>{{u"info"_qs, u"Alle abgeschlossenen Rechnungen sind bereits exportiert."_qs}}));
    EXPECT_FALSE(admin->state().isExportingDatev);
    EXPECT_TRUE(other.output->saved.empty());
}

TEST(InvoiceDatevExportTest, DunningFeeLinesAndTheirReadFailure) {
    DatevHarness h;
    const Invoice fee = h.addClosed(12500, [](Invoice& i) { i.publicInvoiceNumber = u"R2602-1"_qs; });
    h.addLine(fee, "  MAHNGEBÜHR ", 300);
    h.addLine(fee, "Mahngebühr", 200);
    h.addLine(fee, "Mahngebühr", 900, true);  // deleted: not booked
    h.addLine(fee, "Mahngebühren", 700);
    const Invoice none = h.addClosed(4000, [](Invoice& i) { i.publicInvoiceNumber = u"R2602-2"_qs, i.createdAt = at(QDate(2026, 1, 8)); });
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 2 && vm->canWorkInvoices(); }));
    await(vm->exportDatev());
    ASSERT_EQ(h.output->saved.size(), 1u);
    // Both invoices are from 2026, so one file is offered, and neither its title nor its name
    // carries a year.
    EXPECT_EQ(h.output->saved[0].title, u"DATEV-Export speichern"_qs);
    EXPECT_EQ(h.output->saved[0].name, u"EXTF_Buchungsstapel_20260617.csv"_qs);
    EXPECT_EQ(h.output->saved[0].extension, u"csv"_qs);
    const std::vector<test::Line> lines = test::parseDatev(h.output->saved[0].bytes);
    // Two lines precede the bookings. The three bookings are the revenue, its fee, and the older
    // invoice last.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(test::centsOf(lines[2][0]), 12000);
    EXPECT_EQ(test::centsOf(lines[3][0]), 500);
    // The name the closed list shows (no patient record here).
    EXPECT_EQ(lines[3][13].text, u"Mahngebühr Patient 1"_qs);
    EXPECT_EQ(test::centsOf(lines[4][0]), 4000);
    (void)none;

    // Lines that cannot be read: every invoice goes out without a fee booking.
    DatevHarness unread;
    const Invoice again = unread.addClosed(12500);
    unread.addLine(again, "Mahngebühr", 500);
    InvoiceViewModel::Dependencies d = unread.deps();
    // Without the item DAO the fee line stored above cannot be read, so the full 12500 must appear
    // as one booking and the export must not stop.
    d.invoiceItems = nullptr;
    auto withoutLines = unread.open(std::move(d));
    ASSERT_TRUE(spinUntil([&] { return withoutLines->state().paidInvoices.size() == 1 && withoutLines->canWorkInvoices(); }));
    await(withoutLines->exportDatev());
    ASSERT_EQ(unread.output->saved.size(), 1u);
    const std::vector<test::Line> plain = test::parseDatev(unread.output->saved[0].bytes);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(test::centsOf(plain[2][0]), 12500);
}

TEST(InvoiceDatevExportTest, AFailingDialogEndsTheRun) {
    DatevHarness h;
    h.addClosed(5000);
    h.output->fail = true;
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().paidInvoices.size() == 1 && vm->canWorkInvoices(); }));
    await(vm->exportDatev());
    EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"DATEV-Export fehlgeschlagen."_qs}}));
    EXPECT_FALSE(vm->state().isExportingDatev);
    // An invoice whose file was not saved stays unmarked, so a later export still takes it.
    EXPECT_FALSE(vm->state().paidInvoices[0].datevExportedAt);
}

}  // namespace
}  // namespace halvex
