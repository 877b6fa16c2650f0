// The invoice detail's feeds delivered in every order: the route's invoice at once, the two receipt
// lists, the live lines in order, the sent-mail facts, one patient subscription, the named feed
// errors, and the busy flags guarding double starts.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace halvex {
namespace {

using namespace halvex::test;

// A fixed local time, so that line and mail times can be set a microsecond apart and the expected
// order never depends on the clock.
const Timestamp kMorning = Timestamp::localFromParts(QDate(2026, 6, 17), QTime(9, 0));

// Holds one hand-fed stream for each feed the view model reads, plus the toasts and the object it
// attaches to. Each test declares it before the view model, so it is destroyed afterwards and the
// pointers handed out by deps() stay valid.
struct Feeds {
    Stream<std::optional<Invoice>> invoice = Stream<std::optional<Invoice>>::replaying();
    Stream<std::vector<BankTransaction>> receipts = Stream<std::vector<BankTransaction>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<InvoiceItem>> items = Stream<std::vector<InvoiceItem>>::replaying();
    Stream<std::vector<SentEmail>> mails = Stream<std::vector<SentEmail>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<std::optional<PatientWithDetails>> patient = Stream<std::optional<PatientWithDetails>>::replaying();
    // Gets one entry each time the view model asks for a patient feed, so a second subscription
    // shows up as a second id.
    std::vector<qint64> patientRequests;
    RecordingToasts toasts;
    QObject screen;

    // The patient callback captures this and the toasts go in by address, so a Feeds must not be
    // copied or moved once a view model has been opened from it.
    InvoiceDetailViewModel::Dependencies deps() {
        return {.invoice = invoice,
                .bankTransactions = receipts,
                .prescriptions = prescriptions,
                .items = items,
                .sentEmails = mails,
                .office = office,
                .patient =
                    [this](qint64 id) {
                        patientRequests.push_back(id);
                        return patient;
                    },
                .toast = &toasts};
    }
    // The route always names invoice 7. The fixtures below rely on that number to mean "this
    // invoice", and 8 stands for a foreign one.
    std::unique_ptr<InvoiceDetailViewModel> open(std::optional<Invoice> initial = std::nullopt, bool readOnly = false) {
        auto vm = std::make_unique<InvoiceDetailViewModel>(
            InvoiceDetailRouteArgs{.invoiceId = 7, .readOnly = readOnly, .initialInvoice = initial}, deps());
        vm->attachContext(&screen);
        return vm;
    }
};

// Patient 3 is the id that patientRequests is later checked for.
Invoice anInvoice(qint64 total = 10000) {
    Invoice i;
    i.id = 7, i.officeId = 1, i.patientId = 3, i.totalCents = total, i.status = u"issued"_qs, i.createdAt = kMorning;
    return i;
}

// A receipt can point to an invoice in two ways: matched fills matchedInvoiceId and linked fills
// invoiceId. A larger daysAgo gives an older booking date, which decides the expected order in
// both lists.
BankTransaction aReceipt(qint64 id, int daysAgo, std::optional<qint64> matched, std::optional<qint64> linked,
                        const char* status = "unmatched", bool deleted = false) {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.amount = 10, t.matchedInvoiceId = matched, t.invoiceId = linked;
    t.matchingStatus = QString::fromUtf8(status), t.deleted = deleted;
    t.bookingDate = Timestamp::localMidnight(QDate(2026, 6, 17).addDays(-daysAgo));
    return t;
}

// The invoice id is taken as Json because the metadata may hold it as a number or as text, and the
// tests need both. With sent false only the creation time is set.
SentEmail aMail(qint64 id, const char* kind, Json invoiceId, Timestamp at, const char* to, bool sent = true) {
    SentEmail e;
    e.id = id, e.officeId = 1, e.templateIdentifier = QString::fromUtf8(kind), e.recipientEmail = QString::fromUtf8(to);
    e.createdAt = at;
    if (sent) e.sentAt = at;
    e.metadata = Json{{"invoice_id", invoiceId}};
    return e;
}

// Dereferences each id unchecked, so it is only for receipts that have one, as those from aReceipt
// do.
std::vector<qint64> idsOf(const SharedValueList<BankTransaction>& list) {
    std::vector<qint64> out;
    for (const BankTransaction& t : list) out.push_back(*t.id);
    return out;
}

// Delivers six feeds in each possible order to a new view model and expects the same end state
// every time. This catches code that computes a list from one feed and forgets to redo it when a
// feed it depends on arrives later.
TEST(InvoiceDetailViewModelTest, FeedsConvergeInAnyOrder) {
    // Both expected lists run from the newest booking to the oldest: the free ones are 2 (1 day
    // ago) and 1 (5 days), the linked ones 4 (2 days), 3 (3 days) and 8 (9 days). Receipt 5 names
    // invoice 7 in invoiceId, but its match with invoice 8 takes precedence.
    const std::vector<BankTransaction> receipts{
        aReceipt(1, 5, std::nullopt, std::nullopt),                 // free
        aReceipt(2, 1, std::nullopt, std::nullopt),                 // free, newer
        aReceipt(3, 3, 7, std::nullopt, "matched"),                 // linked by match
        aReceipt(4, 2, std::nullopt, 7, "matched"),                 // linked by invoice id
        aReceipt(5, 2, 8, 7, "matched"),                            // matched elsewhere: neither
        aReceipt(6, 2, std::nullopt, std::nullopt, "other_output"),  // other income: neither
        aReceipt(7, 2, std::nullopt, std::nullopt, "unmatched", true),  // deleted
        aReceipt(8, 9, 7, std::nullopt, "other_output"),            // linked, counts for nothing
    };
    // Lines go by creation time first and by id on a tie: 10 and 12 share a time, so 10 leads,
    // while 11 comes last despite its lower id because it is a microsecond younger.
    InvoiceItem later{.id = 11, .invoiceId = 7, .description = u"B"_qs, .createdAt = kMorning.addMicros(1)};
    InvoiceItem firstA{.id = 12, .invoiceId = 7, .description = u"A"_qs, .createdAt = kMorning};
    InvoiceItem firstB{.id = 10, .invoiceId = 7, .description = u"A0"_qs, .createdAt = kMorning};
    InvoiceItem gone{.id = 9, .invoiceId = 7, .description = u"x"_qs, .createdAt = kMorning, .deleted = true};
    Office office;
    office.id = 1;
    const std::vector<std::function<void(Feeds&)>> steps{
        [](Feeds& f) { f.invoice.add(anInvoice()); },
        [&](Feeds& f) { f.receipts.add(receipts); },
        [](Feeds& f) { f.prescriptions.add({}); },
        [&](Feeds& f) { f.items.add({later, firstA, gone, firstB}); },
        [](Feeds& f) {
            // Mail 2 must win the reminder: its kind has spaces and capitals and its invoice id is
            // text, yet it counts, and it is three days newer than mail 1. Mail 3 is newer still
            // but belongs to invoice 8. Mails 4 and 5 must yield no invoice or dunning fact.
            f.mails.add({aMail(1, "invoice_reminder", 7, kMorning.addMicros(-86'400'000'000LL * 3), "alt@x.de"),
                         aMail(2, " Invoice_Reminder ", "7", kMorning, "neu@x.de"),
                         aMail(3, "invoice_reminder", 8, kMorning.addMicros(1), "fremd@x.de"),
                         aMail(4, "invoice", "7a", kMorning, "nein@x.de"),
                         aMail(5, "invoice_dunning", 7.0, kMorning, "nein@x.de"),
                         aMail(6, "invoice_wrong_amount", 7, kMorning, "w@x.de", false)});
        },
        [&](Feeds& f) { f.office.add(office); },
    };
    std::vector<int> order(steps.size());
    // next_permutation stops once it reaches the last order, so the indexes have to start sorted
    // for every order to be visited.
    std::iota(order.begin(), order.end(), 0);
    int permutations = 0;
    do {
        // New feeds for each order, because replaying streams would carry the deliveries of the
        // previous round over.
        Feeds f;
        auto vm = f.open();
        for (int i : order) steps[std::size_t(i)](f);
        f.invoice.add(anInvoice());  // a repeated delivery opens no second patient subscription
        // Names the failing order in the test output; without it a failure could not be tied to
        // one of the rounds.
        SCOPED_TRACE(::testing::PrintToString(order));
        EXPECT_EQ(idsOf(vm->state().availableBankTransactions), (std::vector<qint64>{2, 1}));
        EXPECT_EQ(idsOf(vm->state().linkedBankTransactions), (std::vector<qint64>{4, 3, 8}));
        std::vector<QString> lines;
        for (const InvoiceItem& item : vm->state().items) lines.push_back(item.description);
        EXPECT_EQ(lines, (std::vector<QString>{u"A0"_qs, u"A"_qs, u"B"_qs}));
        // ASSERT rather than EXPECT, since the next lines dereference the optional.
        ASSERT_TRUE(vm->mailFacts().reminder);
        EXPECT_EQ(vm->mailFacts().reminder->recipient, u"neu@x.de"_qs);
        EXPECT_EQ(vm->mailFacts().reminder->at, kMorning);
        EXPECT_FALSE(vm->mailFacts().invoice);
        EXPECT_FALSE(vm->mailFacts().dunning);
        ASSERT_TRUE(vm->mailFacts().wrongAmountNotice);
        EXPECT_EQ(vm->mailFacts().wrongAmountNotice->at, kMorning);  // created time without sending time
        EXPECT_EQ(f.patientRequests, std::vector<qint64>{3});
        EXPECT_TRUE(vm->state().office);
        EXPECT_TRUE(vm->bankSync().loaded);  // without backend the request fails: loaded, nothing known
        EXPECT_FALSE(vm->bankSync().lastFetchedAt);
        EXPECT_EQ(vm->bankSyncOfficeId(), 1);
        EXPECT_TRUE(f.toasts.shown.empty());
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    // Six steps give 6! = 720 orders, which proves the loop did not end early.
    EXPECT_EQ(permutations, 720);
}

// The route's invoice is shown before any feed has delivered, and an empty row then takes it away
// again. Although that invoice names patient 3, no patient feed is requested, because no row with
// a patient ever arrived.
TEST(InvoiceDetailViewModelTest, RouteInvoiceAtOnceThenTheRow) {
    Feeds f;
    auto vm = f.open(anInvoice(4500));
    ASSERT_TRUE(vm->state().invoice);
    EXPECT_EQ(vm->state().invoice->totalCents, 4500);
    EXPECT_EQ(vm->titleSuffix(), u"Warten auf Geldeingang"_qs);
    EXPECT_TRUE(vm->canCancelInvoice());
    f.invoice.add(std::nullopt);
    EXPECT_FALSE(vm->state().invoice);
    EXPECT_EQ(vm->cancellationBlockedReason(), u"Die Rechnung wird noch geladen."_qs);
    EXPECT_TRUE(f.patientRequests.empty());
    // Amounts are in cents and use a decimal comma; the minus sign stands in front of the whole
    // amount.
    EXPECT_EQ(vm->formatMoney(1234), u"12,34 €"_qs);
    EXPECT_EQ(vm->formatMoney(-500), u"-5,00 €"_qs);
    EXPECT_EQ(vm->formatMoney(0), u"0,00 €"_qs);
}

// Six feeds fail but only four produce a toast, in the order of the failures. Errors of the sent
// mails and of the office stay silent.
TEST(InvoiceDetailViewModelTest, NamedFeedErrorsAreShown) {
    Feeds f;
    auto vm = f.open();
    f.invoice.addError({u"x"_qs, {}});
    f.receipts.addError({u"x"_qs, {}});
    f.prescriptions.addError({u"x"_qs, {}});
    f.items.addError({u"x"_qs, {}});
    f.mails.addError({u"x"_qs, {}});
    f.office.addError({u"x"_qs, {}});
    // Waits before reading the toasts, so that one shown late by the two silent feeds would be
    // noticed as well.
    spinFor(10);
    EXPECT_EQ(f.toasts.of(u"error"_qs),
              (QStringList{u"Rechnung konnte nicht geladen werden."_qs, u"Kontoeingänge konnten nicht geladen werden."_qs,
                           u"Rezeptdaten konnten nicht geladen werden."_qs,
                           u"Rechnungsposten konnten nicht geladen werden."_qs}));
    // The feeds go on after their errors.
    f.invoice.add(anInvoice(999));
    EXPECT_EQ(vm->state().invoice->totalCents, 999);
}

// A new search text and a new sort each notify once, which makes two. After dispose() the search
// controller can still be written to, but the count stays at two and no subscription is left.
TEST(InvoiceDetailViewModelTest, SearchAndSortNotifyTheScreen) {
    Feeds f;
    auto vm = f.open(anInvoice());
    int changes = 0;
    QObject::connect(vm.get(), &InvoiceDetailViewModel::stateChanged, [&] { ++changes; });
    vm->searchController()->setText(u"12,5"_qs);
    EXPECT_TRUE(vm->hasSearchQuery());
    EXPECT_EQ(vm->emptyBankTransactionText(), u"Keine passenden freien Kontoeingänge gefunden."_qs);
    vm->sortBankTransactions(u"amount"_qs, true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(vm->bankTransactionSort().column, u"amount"_qs);
    vm->dispose();
    vm->searchController()->setText(u"x"_qs);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(vm->subscriptionCount(), 0u);
}

}  // namespace
}  // namespace halvex
