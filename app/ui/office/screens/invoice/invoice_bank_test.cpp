// The bank receipts tab of the invoice area over a real encrypted cache: the kept rows, the status
// filter and search, the sorts, the labels, colours and tooltips of partial and over-payments, the
// chargeback hint and the red count, the rows the table reads, and the masked IBAN.
#include "ui/office/screens/invoice/invoice_test_harness.h"

#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/views/invoice_bank_transaction_table.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Drives InvoiceViewModel with receipts and invoices written through the harness and checks what
// the bank tab would show. A test adds its rows first, then calls openWithRows, which waits until
// receipts and invoices have both arrived, and then reads the view model. Labels and the red count
// depend on both feeds, so reading earlier could give results for half the data. The number passed
// to openWithRows is that of the kept rows, not of the added ones. The view model starts with
// "unmatched" selected, which is why several tests set the selection first.
struct BankHarness : Harness {
    // Writes a plain unassigned payment from yesterday. The edit runs after the defaults and
    // before the write, so it can override any field, and the returned copy equals what was
    // written.
    BankTransaction addBankRow(double euros, const std::function<void(BankTransaction&)>& edit = {}) {
        BankTransaction t;
        t.id = nextId++, t.officeId = 1, t.externalId = QString::number(*t.id), t.amount = euros, t.currency = u"EUR"_qs;
        t.matchingStatus = u"unmatched"_qs, t.counterpartyName = u"Lena Wagner"_qs, t.purpose = u"Rechnung"_qs;
        t.bookingDate = t.valueDate = Timestamp::localMidnight(kToday.addDays(-1));
        t.createdAt = t.updatedAt = kNow;
        if (edit) edit(t);
        await(db->bankTransactionDao().insertOrUpdate(t));
        return t;
    }
    // Hides the base method to count the invoices; one added past this counter would make
    // openWithRows wait for the wrong number.
    Invoice addInvoice(const std::function<void(Invoice&)>& edit = {}) {
        ++invoices;
        return Harness::addInvoice(edit);
    }
    // Once both feeds have delivered: the bank rows and the invoices they are judged against.
    std::unique_ptr<InvoiceViewModel> openWithRows(std::size_t rows) {
        auto vm = open();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return the view model.
        EXPECT_TRUE(spinUntil([&] { return vm->state().bankTransactions.size() == rows && vm->allInvoices().size() == invoices; }));
        return vm;
    }
    std::size_t invoices = 0;
};

// Dereferences the id, so each receipt needs one; rows from addBankRow have it.
std::vector<qint64> idsOf(const std::vector<BankTransaction>& list) {
    std::vector<qint64> out;
    for (const BankTransaction& t : list) out.push_back(*t.id);
    return out;
}
std::vector<qint64> idsOf(const SharedValueList<BankTransaction>& list) { return idsOf(list.items()); }

// Clears the selection before adding, since the view model does not start with an empty one. An
// empty list therefore gives the state without any status filter.
void selectOnly(InvoiceViewModel& vm, const std::vector<const char*>& statuses) {
    for (const QString& s : vm.state().selectedBankTransactionStatusList()) vm.toggleBankTransactionStatus(s, false);
    for (const char* s : statuses) vm.toggleBankTransactionStatus(QString::fromUtf8(s), true);
}

TEST(InvoiceBankTest, KeptRowsAndTheAssignedCentsOfEveryDeliveredRow) {
    BankHarness h;
    const Invoice invoice = h.addInvoice([](Invoice& i) { i.totalCents = 10000; });
    // 40.125 has an exact binary form, so the amount lies exactly on half a cent and really tests
    // the rounding.
    const auto in = h.addBankRow(40.125, [&](BankTransaction& t) { t.matchedInvoiceId = invoice.id, t.matchingStatus = u"amount_mismatch"_qs; });
    // Assigned to the invoice but worth nothing: dropped from the rows, with no effect on the sum.
    const auto zero = h.addBankRow(0, [&](BankTransaction& t) { t.matchedInvoiceId = invoice.id; });
    // Negative, but with neither an invoice nor a chargeback word, so it is an ordinary payout and
    // is not kept.
    const auto payout = h.addBankRow(-12.5, [](BankTransaction& t) { t.purpose = u"Miete Praxis"_qs; });
    // The link through invoiceId is enough to make it a chargeback. It must stay out of the
    // assigned sum, which would otherwise fall from 4013 to 2000.
    const auto linkedBack = h.addBankRow(-20.125, [&](BankTransaction& t) { t.invoiceId = invoice.id; });
    // No invoice at all: the booking text alone marks the chargeback, in upper case and with an
    // umlaut.
    const auto wordBack = h.addBankRow(-30, [](BankTransaction& t) { t.bookingText = u"RÜCKLASTSCHRIFT"_qs; });
    h.addBankRow(50, [](BankTransaction& t) { t.deleted = true; });
    // Three of the six added rows remain: the payment and the two chargebacks.
    auto vm = h.openWithRows(3);
    std::vector<qint64> kept = idsOf(vm->state().bankTransactions);
    // Sorted because this test is about which rows are kept, not about their order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<qint64>{*in.id, *linkedBack.id, *wordBack.id}));
    (void)zero, (void)payout;
    // Assigned through matchedInvoiceId only: 40,125 € rounds half away from zero to 4013 cents.
    EXPECT_EQ(vm->assignedCentsForInvoice(invoice.id), 4013);
    // Without a selection every non-negative row shows and every negative one is hidden.
    selectOnly(*vm, {});
    EXPECT_EQ(idsOf(vm->filterBankTransactions(vm->state().bankTransactions.items())), std::vector<qint64>{*in.id});
}

TEST(InvoiceBankTest, TheStatusFilterKeepsNegativeRowsForReversalAlone) {
    BankHarness h;
    // The first four rows differ in how their status is spelled: blank, padded, capitalised and a
    // different one. Blank has to count as "unmatched" and the padding has to go, while the
    // capital makes a status of its own.
    const auto blank = h.addBankRow(10, [](BankTransaction& t) { t.matchingStatus = u"  "_qs; });
    const auto matched = h.addBankRow(11, [](BankTransaction& t) { t.matchingStatus = u" matched "_qs; });
    const auto capital = h.addBankRow(12, [](BankTransaction& t) { t.matchingStatus = u"Matched"_qs; });
    const auto other = h.addBankRow(13, [](BankTransaction& t) { t.matchingStatus = u"other_output"_qs; });
    // Has the status "unmatched" and must still be missing under that selection, because its
    // amount is negative. The invoice id makes it a chargeback; without it the row would not be
    // kept.
    const auto back = h.addBankRow(-14, [](BankTransaction& t) { t.matchingStatus = u"unmatched"_qs, t.invoiceId = 5; });
    auto vm = h.openWithRows(5);
    // The selection the view model starts with, before the test touches it.
    EXPECT_EQ(vm->state().selectedBankTransactionStatusList(), QStringList{u"unmatched"_qs});
    EXPECT_EQ(InvoiceViewModel::normalizeBankTransactionStatus(u"  "_qs), u"unmatched"_qs);
    EXPECT_EQ(InvoiceViewModel::normalizeBankTransactionStatus(u" Matched "_qs), u"Matched"_qs);

    struct Case {
        std::vector<const char*> selected;  // not an initializer_list: its array would end with the table's initialiser
        std::vector<qint64> shown;
    };
    // The last case is the empty selection: all four payments show, the chargeback does not.
    const std::vector<Case> cases = {
        {{"unmatched"}, {*blank.id}},
        {{"matched"}, {*matched.id}},
        {{"Matched"}, {*capital.id}},
        {{"other_output", "unmatched"}, {*blank.id, *other.id}},
        {{"reversal"}, {*back.id}},
        {{}, {*blank.id, *matched.id, *capital.id, *other.id}},
    };
    const auto byId = [](std::vector<qint64> v) { std::sort(v.begin(), v.end()); return v; };
    // Each selection is checked in two ways, through the filter over a given list and through the
    // count of shown rows, which have to agree.
    for (const Case& c : cases) {
        selectOnly(*vm, c.selected);
        SCOPED_TRACE(vm->state().selectedBankTransactionStatusList().join(u',').toStdString());
        EXPECT_EQ(byId(idsOf(vm->filterBankTransactions(vm->state().bankTransactions.items()))), byId(c.shown));
        EXPECT_EQ(vm->shownBankTransactionCount(), int(c.shown.size()));
    }
    // A blank status is "unmatched" for the filter and "Keine Rechnung" on its pill.
    EXPECT_EQ(vm->bankTransactionStatusLabel(blank), u"Keine Rechnung"_qs);
}

TEST(InvoiceBankTest, TheSearchLooksInSevenTexts) {
    BankHarness h;
    const Invoice invoice = h.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-17"_qs; });
    // Fills each searchable text with something distinct, so a hit shows which text was searched.
    const auto a = h.addBankRow(60, [&](BankTransaction& t) {
        t.counterpartyName = u"Jürgen Weiß"_qs, t.purpose = u"Physiotherapie Juni"_qs;
        t.counterpartyIban = u"DE89370400440532013000"_qs, t.matchingStatus = u"amount_mismatch"_qs;
        t.matchedInvoiceId = invoice.id, t.bookingDate = Timestamp::localMidnight(QDate(2026, 6, 3));
    });
    // Without a name or purpose, so it is found as "unbekannt" through the substitute name. It
    // shares amount, status and invoice with the first receipt, so queries on those find both.
    const auto b = h.addBankRow(60, [&](BankTransaction& t) {
        t.counterpartyName = std::nullopt, t.purpose = u""_qs, t.matchingStatus = u"amount_mismatch"_qs;
        t.matchedInvoiceId = invoice.id;
    });
    auto vm = h.openWithRows(2);
    // Both receipts are "amount_mismatch" and would be hidden by the initial selection, whatever
    // the query.
    selectOnly(*vm, {});
    struct Case {
        const char* query;
        std::vector<qint64> found;
    };
    // Two receipts of 60 € on one invoice of 100 € show "Überzahlt", which is not searchable.
    const std::vector<Case> cases = {
        {"jürgen", {*a.id}},          {"JUNI", {*a.id}},           {"37040044", {*a.id}},
        {"de89", {*a.id}},            {"unbekannt", {*b.id}},      {"60,00 €", {*a.id, *b.id}},
        {"03.06.2026", {*a.id}},      {"r2606-17", {*a.id, *b.id}}, {"teilzahlung", {*a.id, *b.id}},
        {"überzahlt", {}},            {"  weiß  ", {*a.id}},       {"", {*a.id, *b.id}},
    };
    // The queries also cover upper case, outer spaces and an IBAN part that the table masks. They
    // run on one view model, so later ones also show that nothing of an earlier query sticks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        vm->searchController()->setText(QString::fromUtf8(c.query));
        std::vector<qint64> found = idsOf(vm->filterBankTransactions(vm->state().bankTransactions.items()));
        std::vector<qint64> expected = c.found;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_EQ(vm->shownBankTransactionCount(), int(expected.size()));
    }
}

TEST(InvoiceBankTest, TheSortKeysAndLaterDeliveries) {
    BankHarness h;
    // 20 € against 50 € makes beta a partial payment, which gives the status sort a third label.
    const Invoice invoice = h.addInvoice([](Invoice& i) { i.totalCents = 5000; });
    // The three receipts are laid out so that name, amount and date each call for a different
    // ascending order; a mixed-up key would show.
    const auto zed = h.addBankRow(30, [](BankTransaction& t) {
        t.counterpartyName = u"Zeta"_qs, t.matchingStatus = u"matched"_qs, t.bookingDate = Timestamp::localMidnight(kToday.addDays(-3));
    });
    const auto alpha = h.addBankRow(10.5, [](BankTransaction& t) {
        t.counterpartyName = u"alpha"_qs, t.bookingDate = Timestamp::localMidnight(kToday.addDays(-1));
    });
    const auto beta = h.addBankRow(20, [&](BankTransaction& t) {
        t.counterpartyName = u"Beta"_qs, t.matchingStatus = u"amount_mismatch"_qs, t.matchedInvoiceId = invoice.id;
        t.bookingDate = Timestamp::localMidnight(kToday.addDays(-2));
    });
    auto vm = h.openWithRows(3);
    struct Case {
        const char* column;
        bool ascending;
        std::vector<qint64> order;
    };
    // Texts by code units: upper case before lower case. Status labels: "Keine Rechnung",
    // "Teilzahlung", "Zugeordnet".
    const std::vector<Case> cases = {
        {"name", true, {*beta.id, *zed.id, *alpha.id}},   {"name", false, {*alpha.id, *zed.id, *beta.id}},
        {"amount", true, {*alpha.id, *beta.id, *zed.id}}, {"amount", false, {*zed.id, *beta.id, *alpha.id}},
        {"date", true, {*zed.id, *beta.id, *alpha.id}},   {"date", false, {*alpha.id, *beta.id, *zed.id}},
        {"status", true, {*alpha.id, *beta.id, *zed.id}}, {"status", false, {*zed.id, *beta.id, *alpha.id}},
    };
    // The sorts run one after another on the same rows, so each starts from the order the previous
    // one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.ascending ? " up" : " down"));
        vm->sortBankTransactions(QString::fromUtf8(c.column), c.ascending);
        EXPECT_EQ(idsOf(vm->state().bankTransactions), c.order);
        EXPECT_EQ(vm->state().bankSortCol, QString::fromUtf8(c.column));
        EXPECT_EQ(vm->state().bankSortAsc, c.ascending);
    }
    // Another column keeps the order; a new delivery is sorted by the chosen column.
    const std::vector<qint64> before = idsOf(vm->state().bankTransactions);
    // The list comes back as it was, here in the order of the last case, status descending.
    EXPECT_EQ(idsOf(vm->sortedBankTransactions(vm->state().bankTransactions.items(), u"iban"_qs, true)), before);
    vm->sortBankTransactions(u"amount"_qs, true);
    // At 1 € it belongs at the front by amount, so it shows that the chosen sort was applied to
    // the new delivery and the row not just appended.
    const auto smallest = h.addBankRow(1, [](BankTransaction& t) { t.counterpartyName = u"Neu"_qs; });
    ASSERT_TRUE(spinUntil([&] { return vm->state().bankTransactions.size() == 4; }));
    EXPECT_EQ(idsOf(vm->state().bankTransactions), (std::vector<qint64>{*smallest.id, *alpha.id, *beta.id, *zed.id}));
}

TEST(InvoiceBankTest, OverPaymentIsJudgedPerInvoiceGroup) {
    BankHarness h;
    const Invoice hundred = h.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-1"_qs; });
    const Invoice single = h.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-2"_qs; });
    const Invoice other = h.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-3"_qs; });
    // Returns an edit for addBankRow. The id is captured by value, as the returned function
    // outlives the call.
    const auto mismatch = [](std::optional<qint64> id) {
        return [id](BankTransaction& t) { t.matchingStatus = u"amount_mismatch"_qs, t.matchedInvoiceId = id; };
    };
    // Together 120 € on 100 €. Neither receipt exceeds the total alone, so "Überzahlt" on both
    // proves that the group is judged.
    const auto first = h.addBankRow(60, mismatch(hundred.id));
    const auto second = h.addBankRow(60, mismatch(hundred.id));
    const auto alone = h.addBankRow(60, mismatch(single.id));
    // "Other income" on the same invoice counts for nothing.
    h.addBankRow(60, [&](BankTransaction& t) { t.matchingStatus = u"other_output"_qs, t.matchedInvoiceId = single.id; });
    // The matched invoice before the booking's own one.
    const auto both = h.addBankRow(60, [&](BankTransaction& t) {
        // Names two invoices. Counted for single, it lifts that sum to 12000 cents; counted for
        // other, it would leave alone at 6000 and a partial payment.
        t.matchingStatus = u"amount_mismatch"_qs, t.invoiceId = other.id, t.matchedInvoiceId = single.id;
    });
    // An invoice the list does not hold: found by its stored number for the tooltip only.
    const auto byNumber = h.addBankRow(60, [&](BankTransaction& t) {
        // The id 999 matches no invoice, so only the stored number can lead to one; its spaces
        // check the trimming.
        t.matchingStatus = u"amount_mismatch"_qs, t.matchedInvoiceId = 999, t.matchedPublicInvoiceNumber = u" R2606-3 "_qs;
    });
    auto vm = h.openWithRows(6);
    ASSERT_TRUE(spinUntil([&] { return vm->allInvoices().size() == 3; }));

    struct Case {
        const char* name;
        BankTransaction receipt;
        const char* label;
        quint32 color;
        const char* tooltip;
    };
    const std::vector<Case> cases = {
        {"one of two", first, "Überzahlt", kInvoiceRed,
         "Als Überzahlung der Rechnung R2606-1 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"},
        {"the other", second, "Überzahlt", kInvoiceRed,
         "Als Überzahlung der Rechnung R2606-1 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"},
        // 60 + 60 on `single`: the matched invoice wins over invoiceId, the other income does not add.
        {"alone", alone, "Überzahlt", kInvoiceRed,
         "Als Überzahlung der Rechnung R2606-2 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"},
        {"matched before own", both, "Überzahlt", kInvoiceRed,
         "Als Überzahlung der Rechnung R2606-2 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"},
        // Its own 60 € against 100 €: no over-payment.
        {"by its number", byNumber, "Teilzahlung", kInvoiceTeal,
         "Als Teilzahlung der Rechnung R2606-3 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"},
    };
    // Label, colour and tooltip are worked out by separate methods, so each receipt is checked for
    // all three to show that they agree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vm->bankTransactionStatusLabel(c.receipt), QString::fromUtf8(c.label));
        EXPECT_EQ(vm->bankTransactionStatusColor(c.receipt), c.color);
        EXPECT_EQ(vm->statusTooltipForBankTransaction(c.receipt), QString::fromUtf8(c.tooltip));
    }
    EXPECT_EQ(vm->invoiceForBankTransaction(both)->id, single.id);
    // The plain lookup ignores the stored number and gives "-", while the matched number below
    // uses it.
    EXPECT_EQ(vm->invoiceNumberForBankTransaction(byNumber), u"-"_qs);
    EXPECT_EQ(vm->matchedInvoiceNumberForBankTransaction(byNumber), u"R2606-3"_qs);

    // One receipt of 60 € alone on an invoice of 100 €: a partial payment in teal.
    BankHarness lone;
    // A harness of its own, so no receipts from above add to the sums. 6000 cents against 10000
    // stay below the total.
    const Invoice invoice = lone.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-9"_qs; });
    const auto part = lone.addBankRow(60, mismatch(invoice.id));
    auto partial = lone.openWithRows(1);
    ASSERT_TRUE(spinUntil([&] { return partial->allInvoices().size() == 1; }));
    EXPECT_EQ(partial->bankTransactionStatusLabel(part), u"Teilzahlung"_qs);
    EXPECT_EQ(partial->bankTransactionStatusColor(part), kInvoiceTeal);
    EXPECT_EQ(partial->statusTooltipForBankTransaction(part),
              u"Als Teilzahlung der Rechnung R2606-9 zugeordnet.\nGezahlt: 60,00 € · Erwartet: 100,00 €"_qs);
}

TEST(InvoiceBankTest, ChargebacksTheHintAndTheRedCount) {
    BankHarness h;
    const Invoice invoice = h.addInvoice([](Invoice& i) { i.totalCents = 5000; });
    // Pays the invoice of 50 € in full, so it must not add to the red count.
    h.addBankRow(50, [&](BankTransaction& t) { t.matchingStatus = u"matched"_qs, t.matchedInvoiceId = invoice.id; });
    const auto unassigned = h.addBankRow(25);
    // A blank status leaves the chargeback unsettled. For a payment blank would mean "unmatched",
    // yet this row is hidden under that selection because it is negative.
    const auto back = h.addBankRow(-50, [&](BankTransaction& t) { t.matchedInvoiceId = invoice.id, t.matchingStatus = u""_qs; });
    // Recognised by its word and marked as other income: listed under "Rückbuchungen", no longer red.
    const auto settled = h.addBankRow(-20, [](BankTransaction& t) {
        t.bookingText = u"Retoure Lastschrift"_qs, t.matchingStatus = u"other_output"_qs;
    });
    auto vm = h.openWithRows(4);
    // The settled one is missing here, although it carries the same label and is shown by the same
    // filter.
    EXPECT_EQ(idsOf(vm->chargebackTransactions()), std::vector<qint64>{*back.id});
    EXPECT_EQ(vm->chargebackCount(), 1);
    // Only "unmatched" is selected at this point, so the unsettled chargeback is out of sight.
    EXPECT_TRUE(vm->hasHiddenChargebacks());
    // The unassigned payment and the unsettled chargeback.
    EXPECT_EQ(vm->redBankTransactionCount(), 2);
    EXPECT_EQ(vm->bankTransactionStatusLabel(back), u"Rückbuchung"_qs);
    // The invoice was given no number by this test, so the expected text takes it from the same
    // formatting function.
    EXPECT_EQ(vm->statusTooltipForBankTransaction(back), u"Rückbuchung über -50,00 € zur Rechnung "_qs + formatInvoiceNumber(invoice));
    EXPECT_EQ(vm->bankTransactionStatusLabel(settled), u"Rückbuchung"_qs);

    // The search text plays no part in the hint.
    vm->searchController()->setText(u"nichts dergleichen"_qs);
    // The query matches no row, yet the hint stays: it depends on the selected statuses and the
    // unsettled chargebacks.
    EXPECT_TRUE(vm->hasHiddenChargebacks());
    vm->searchController()->setText(QString());
    vm->revealChargebacks();
    EXPECT_TRUE(vm->state().showBankTransactionStatusFilter);
    // "unmatched" stays selected next to the added "reversal"; the list comes in alphabetical
    // order.
    EXPECT_EQ(vm->state().selectedBankTransactionStatusList(), (QStringList{u"reversal"_qs, u"unmatched"_qs}));
    EXPECT_FALSE(vm->hasHiddenChargebacks());
    std::vector<qint64> shown = idsOf(vm->filterBankTransactions(vm->state().bankTransactions.items()));
    std::sort(shown.begin(), shown.end());
    // The payment with the status "matched" is the one row left out.
    EXPECT_EQ(shown, (std::vector<qint64>{*unassigned.id, *back.id, *settled.id}));

    // The chargeback assigned: nothing red is left but the unassigned payment.
    BankTransaction done = back;
    // The copy keeps its id, so the write replaces the stored chargeback instead of adding a
    // second one.
    done.matchingStatus = u"matched"_qs;
    await(h.db->bankTransactionDao().insertOrUpdate(done));
    // The update arrives through the feed, so the count has to be waited for; it falls from 2 to
    // 1.
    ASSERT_TRUE(spinUntil([&] { return vm->redBankTransactionCount() == 1; }));
    EXPECT_TRUE(vm->chargebackTransactions().empty());
}

TEST(InvoiceBankTest, TheTableRowsAndTheMaskedIban) {
    struct Mask {
        const char* iban;
        const char* shown;
    };
    // The fifth to eighth characters become stars, and the length stays the same. Seven characters
    // are too few and stay as they are; eight are the shortest that are masked.
    for (const Mask& m : std::vector<Mask>{{"-", "-"},
                                           {"DE89370", "DE89370"},
                                           {"DE893704", "DE89****"},
                                           {"DE89370400440532013000", "DE89****00440532013000"}})
        EXPECT_EQ(maskIban(QString::fromUtf8(m.iban)), QString::fromUtf8(m.shown)) << m.iban;

    BankHarness h;
    const Invoice invoice = h.addInvoice([](Invoice& i) { i.totalCents = 10000, i.publicInvoiceNumber = u"R2606-4"_qs; });
    // Spaces around IBAN and purpose and a blank name check that the row gets the cleaned texts.
    // The matched invoice makes the negative amount a chargeback.
    h.addBankRow(-12.3, [&](BankTransaction& t) {
        t.matchedInvoiceId = invoice.id, t.counterpartyIban = u" DE89370400440532013000 "_qs, t.counterpartyName = u"  "_qs;
        t.purpose = u"  Rücklastschrift Juni  "_qs, t.bookingDate = Timestamp::localMidnight(QDate(2026, 6, 1));
    });
    auto vm = h.openWithRows(1);
    ASSERT_TRUE(spinUntil([&] { return vm->allInvoices().size() == 1; }));
    // The row is kept but hidden, as "reversal" is not selected; bankTransactionRowAt(0) would
    // give an empty map until the chargebacks are revealed.
    EXPECT_EQ(vm->shownBankTransactionCount(), 0);
    vm->revealChargebacks();
    ASSERT_EQ(vm->shownBankTransactionCount(), 1);
    const QVariantMap row = vm->bankTransactionRowAt(0);
    EXPECT_EQ(row[u"name"_qs], u"Unbekannt"_qs);
    EXPECT_EQ(row[u"purpose"_qs], u"Rücklastschrift Juni"_qs);
    // The sign stays in front, and the cents are filled up to two digits.
    EXPECT_EQ(row[u"amount"_qs], u"-12,30 €"_qs);
    EXPECT_EQ(row[u"date"_qs], u"01.06.2026"_qs);
    EXPECT_EQ(row[u"iban"_qs], u"DE89****00440532013000"_qs);
    EXPECT_EQ(row[u"statusLabel"_qs], u"Rückbuchung"_qs);
    // Alpha first, then red, green and blue.
    EXPECT_EQ(row[u"statusColor"_qs], u"#ffc34a36"_qs);
    EXPECT_EQ(row[u"statusTooltip"_qs], u"Rückbuchung über -12,30 € zur Rechnung R2606-4"_qs);
    // One past the last shown row, the first index that is out of range.
    EXPECT_TRUE(vm->bankTransactionRowAt(1).isEmpty());

    // A tap opens the receipt's detail with the receipt.
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        // Gives the session a user and an office, as both guards of the router below get their
        // session from the same source.
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Captures the session by reference, so the session has to outlive the router that holds the
    // guards.
    SessionSource source = [&session] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.navigate(RouteValue{u"InvoiceRoute"_qs});
    // Index 0 is the first shown row. With one receipt in the state it is also row 0 there, which
    // the checks below rely on.
    vm->openBankTransactionAt(0, nullptr);
    // ASSERT, because the lines below read the arguments of the top route and make sense only for
    // this one.
    ASSERT_EQ(router.topRouteName(), u"BankTransactionDetailRoute"_qs);
    const auto* args = router.entries().back().route.args->as<BankTransactionDetailRouteArgs>();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->bankTransactionId, *vm->state().bankTransactions[0].id);
    // The receipt itself travels with the route, not just its id.
    EXPECT_EQ(args->initialTransaction->purpose, vm->state().bankTransactions[0].purpose);
}

}  // namespace
}  // namespace halvex
