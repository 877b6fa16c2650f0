// The invoice screen's list rows: the closed list's status rule, the hidden exported count while
// searching, the list versions that make the tables reset only for new entries, the row actions and
// the load failure of a feed shown as its toast.
#include "ui/office/screens/invoice/invoice_test_harness.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(InvoiceScreenRowsTest, TheClosedListsPillFirstMatchWins) {
    struct Case {
        const char* status;
        const char* type;
        bool exported;
        const char* label;
        quint32 color;
    } cases[] = {
        {"cancelled", "storno", true, "Storniert", kInvoiceTeal},
        {"paid", " Storno ", false, "Stornorechnung", kInvoiceTeal},
        // Moved to the closed list by its age, never paid: reads as an open claim.
        {"issued", "prescription", true, "Überfällig", kInvoiceRed},
        {"paid", "prescription", false, "Abgeschlossen", kInvoiceGreen},
        {"paid", "prescription", true, "Exportiert", kInvoiceGreen},
    };
    for (const Case& c : cases) {
        Invoice i;
        i.status = QString::fromUtf8(c.status), i.type = QString::fromUtf8(c.type);
        if (c.exported) i.datevExportedAt = kNow;
        const InvoiceStatusPill pill = InvoiceViewModel::closedInvoiceStatusPill(i);
        EXPECT_EQ(pill.label, QString::fromUtf8(c.label)) << c.status << " " << c.type;
        EXPECT_EQ(pill.color, c.color) << c.label;
    }
}

TEST(InvoiceScreenRowsTest, TheClosedListHidesExportedInvoicesAndCountsThoseTheSearchFinds) {
    Harness h;
    const qint64 anna = h.addPatient("Anna", "Schäfer");
    for (int n = 0; n < 3; ++n)
        h.addInvoice([&](Invoice& i) {
            i.status = u"paid"_qs, i.patientId = anna, i.publicInvoiceNumber = u"R-10"_qs + QString::number(n);
            if (n > 0) i.datevExportedAt = daysBeforeNow(1);
        });
    auto vm = h.open();
    // The patients come by a feed of their own: the search by name needs them.
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().paidInvoices.size() == 3 &&
               vm->patientNameForInvoice(vm->state().paidInvoices.items().front()) == u"Anna Schäfer"_qs;
    }));
    const auto closed = InvoiceScreenList::closed;
    EXPECT_EQ(vm->shownCount(closed), 1u);
    EXPECT_EQ(vm->hiddenExportedCount(), 2);
    const quint64 before = vm->shownRowsVersion(closed);

    vm->searchController()->setText(u"R-10"_qs);
    EXPECT_EQ(vm->shownCount(closed), 1u);
    EXPECT_EQ(vm->hiddenExportedCount(), 2);
    // The same entries: the table keeps its rows.
    EXPECT_EQ(vm->shownRowsVersion(closed), before);
    vm->searchController()->setText(u"R-102"_qs);
    EXPECT_EQ(vm->shownCount(closed), 0u);
    EXPECT_EQ(vm->hiddenExportedCount(), 1);
    EXPECT_NE(vm->shownRowsVersion(closed), before);
    // Taken back, typed on, and a search that does not extend the last one.
    vm->searchController()->setText(u"R-10"_qs);
    EXPECT_EQ(vm->shownCount(closed), 1u);
    EXPECT_EQ(vm->hiddenExportedCount(), 2);
    vm->searchController()->setText(u"R-101"_qs);
    EXPECT_EQ(vm->hiddenExportedCount(), 1);
    vm->searchController()->setText(u"R-1010"_qs);
    EXPECT_EQ(vm->hiddenExportedCount(), 0);
    vm->searchController()->setText(u"schäfer"_qs);
    EXPECT_EQ(vm->shownCount(closed), 1u);
    EXPECT_EQ(vm->hiddenExportedCount(), 2);
    vm->searchController()->setText(u"R-102"_qs);

    vm->toggleShowExportedInvoices(true);
    EXPECT_EQ(vm->shownCount(closed), 1u);
    EXPECT_EQ(vm->hiddenExportedCount(), 0);
    const QVariantMap row = vm->shownRow(closed, 0);
    EXPECT_EQ(row[u"number"_qs].toString(), u"R-102"_qs);
    EXPECT_EQ(row[u"statusLabel"_qs].toString(), u"Exportiert"_qs);
    EXPECT_EQ(row[u"patient"_qs].toString(), u"Anna Schäfer"_qs);
    EXPECT_EQ(row[u"total"_qs].toString(), formatInvoiceTotal(vm->state().paidInvoices.items().front()));
    EXPECT_TRUE(vm->shownRow(closed, 1).isEmpty());
}

TEST(InvoiceScreenRowsTest, AFailingFeedShowsItsToast) {
    Harness h;
    InvoiceViewModel::Dependencies d = h.deps();
    auto invoices = Stream<std::vector<Invoice>>::replaying();
    invoices.addError({u"read failed"_qs, {}});
    d.invoices = invoices;
    auto vm = h.open(std::move(d));
    EXPECT_EQ(h.toasts.of(u"error"_qs), QStringList{u"Fehler beim Laden der Rechnungen."_qs});
}

}  // namespace
}  // namespace halvex
