// The invoice detail's figures as tables: coverage in whole cents, pill, title suffix, explanation,
// overdue, due info, the suspended dunning and stale bank data, the receipt search and sort, the
// timeline and the euro texts.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_figures.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Times are shifted in microseconds: 3,600 seconds times 1,000,000 make one hour. A day built from
// this is a fixed span of 24 hours and knows nothing of clock changes.
constexpr qint64 kHour = 3'600'000'000;
constexpr qint64 kDay = 24 * kHour;
// The relative dates hang on this fixed day, so the expected results do not depend on when the
// tests run. The time of day matters too: kNow is noon, while bookings fall on midnight, so a
// receipt and an invoice dated to the same day are still twelve hours apart.
const QDate kToday(2026, 6, 17);
const Timestamp kNow = Timestamp::localFromParts(kToday, QTime(12, 0));

// Steps back in 24-hour units from noon, so daysAgo(40) is 8 May 2026 at 12:00. The spans used
// here stay on this side of the March clock change, which keeps the result at noon in Central
// European time.
Timestamp daysAgo(qint64 days) { return kNow.addMicros(-days * kDay); }
Timestamp day(const QDate& d, int hour = 0) { return Timestamp::localFromParts(d, QTime(hour, 0)); }

// The defaults let a table row such as {33.33} stand for a matched, undeleted receipt booked on 16
// June. Longer rows are positional, so the order amount, status, deleted, booked must stay as it
// is.
struct Receipt {
    double amount;
    const char* status = "matched";
    bool deleted = false;
    QDate booked = kToday.addDays(-1);
};

// Links the receipt to invoice 7, the id that invoice() hands out. The amount stays a double in
// euros while invoice totals are whole cents, so the figures have to convert before they compare.
BankTransaction receipt(const Receipt& r, qint64 id = 1) {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.matchedInvoiceId = 7, t.amount = r.amount, t.deleted = r.deleted;
    t.matchingStatus = QString::fromUtf8(r.status), t.bookingDate = day(r.booked);
    return t;
}

// The invoice is 40 days old, well past its first fourteen-day term. The status table still
// expects an open invoice of this age not to be overdue, because that state depends on a dunning
// mail.
Invoice invoice(qint64 totalCents, const char* status = "issued", const char* type = "prescription") {
    Invoice i;
    i.id = 7, i.officeId = 1, i.patientId = 3, i.totalCents = totalCents, i.createdAt = daysAgo(40);
    i.status = QString::fromUtf8(status), i.type = QString::fromUtf8(type);
    return i;
}

// Receipts get the ids 1, 2, 3 in the order given. The office, the available receipts and the
// cancellation partner are not set here; a test that needs them fills them in afterwards. Without
// an office no dunning can count as suspended, so tables that leave it out see the plain reminder
// and dunning texts.
InvoiceDetailState stateWith(std::optional<Invoice> inv, const std::vector<Receipt>& receipts = {}) {
    InvoiceDetailState s;
    s.invoice = std::move(inv);
    std::vector<BankTransaction> linked;
    qint64 id = 1;
    for (const Receipt& r : receipts) linked.push_back(receipt(r, id++));
    s.linkedBankTransactions = SharedValueList<BankTransaction>(std::move(linked));
    return s;
}

// The two parameters feed the suspension rule: dunning must be automatic, and a bank status other
// than "connected" counts as a reason to suspend by itself.
std::shared_ptr<const Office> office(bool autoDunning, const char* bank = "connected") {
    Office o;
    o.id = 1, o.autoSendDunning = autoDunning, o.bankConnectionStatus = QString::fromUtf8(bank);
    return std::make_shared<const Office>(o);
}

TEST(InvoiceDetailFiguresTest, CoverageInWholeCents) {
    // The optional assigned sum separates "no receipt counts" (nullopt) from a real sum.
    // Under-paid follows the same line: an invoice with no counting receipt is neither covered nor
    // under-paid, just open.
    struct Case {
        const char* name;
        qint64 total;
        std::vector<Receipt> receipts;
        bool covered, overpaid, underpaid;
        qint64 overpaymentCents;
        std::optional<qint64> assigned;
    };
    // Receipts are summed and then rounded to cents. 120.00 and a refund of -20.00 give 10000 and
    // settle the invoice exactly. 100.004 is 10000.4 cents and rounds to 10000, while 100.006 is
    // 10000.6 and rounds to 10001, one cent over-paid. A total of zero or below has nothing due
    // and is covered without receipts. Rows with "other_output" or a deleted receipt behave as if
    // nothing had arrived.
    const std::vector<Case> cases{
        {"three thirds", 10000, {{33.33}, {33.33}, {33.34}}, true, false, false, 0, 10000},
        {"one cent short", 10000, {{99.99}}, false, false, true, 0, 9999},
        {"other income counts for nothing", 10000, {{100.0, "other_output"}}, false, false, false, 0, std::nullopt},
        {"deleted counts for nothing", 10000, {{100.0, "matched", true}}, false, false, false, 0, std::nullopt},
        {"refund settles the over-payment", 10000, {{120.0}, {-20.0}}, true, false, false, 0, 10000},
        {"over-paid", 10000, {{120.0}}, true, true, false, 2000, 12000},
        {"below half a cent over is exact", 10000, {{100.004}}, true, false, false, 0, 10000},
        {"above half a cent over", 10000, {{100.006}}, true, true, false, 1, 10001},
        {"nothing received", 10000, {}, false, false, false, 0, std::nullopt},
        {"nothing due", 0, {}, true, false, false, 0, std::nullopt},
        {"storno without receipts", -10000, {}, true, false, false, 0, std::nullopt},
    };
    const InvoiceMailFacts mails;
    const BankSyncFacts bank;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceDetailState s = stateWith(invoice(c.total), c.receipts);
        const InvoiceDetailFigures f(s, mails, bank, kNow);
        EXPECT_EQ(f.isFullyCovered(), c.covered);
        EXPECT_EQ(f.isOverpaid(), c.overpaid);
        EXPECT_EQ(f.isUnderpaid(), c.underpaid);
        EXPECT_EQ(f.overpaymentCents(), c.overpaymentCents);
        EXPECT_EQ(f.assignedCentsForPill(), c.assigned);
        // A mismatch is a deviation in either direction, so it must be false both for an exact
        // payment and for an invoice that has received nothing.
        EXPECT_EQ(f.hasAmountMismatch(), c.overpaid || c.underpaid);
    }
    // Without invoice nothing is covered.
    const InvoiceDetailState none = stateWith(std::nullopt);
    EXPECT_FALSE(InvoiceDetailFigures(none, mails, bank, kNow).isFullyCovered());

    // A further cent on 99,99 € leaves less than half a cent missing; 10 € on 80 € leave 10 €.
    const InvoiceDetailState short1 = stateWith(invoice(10000), {{99.99}});
    const InvoiceDetailFigures f(short1, mails, bank, kNow);
    EXPECT_FALSE(f.isPartialPayment(receipt({0.01})));
    // The comparison is exact on purpose of the rule: 100.00 minus 99.99 minus 0.01 may leave a
    // tiny binary remainder in doubles, and that remainder must come back as a plain zero.
    EXPECT_EQ(f.missingAfterAssign(receipt({0.01})), 0.0);
    const InvoiceDetailState short2 = stateWith(invoice(10000), {{80.0}});
    const InvoiceDetailFigures g(short2, mails, bank, kNow);
    EXPECT_TRUE(g.isPartialPayment(receipt({10.0})));
    EXPECT_EQ(g.missingAfterAssign(receipt({10.0})), 10.0);
    // 80 € plus 30 € would exceed the 100 € due by 10 €, and the missing amount stops at zero
    // instead of turning negative.
    EXPECT_EQ(g.missingAfterAssign(receipt({30.0})), 0.0);
    // The difference is received minus due, in euros: 80 - 100 = -20. A negative sign therefore
    // means too little money.
    EXPECT_EQ(g.amountDifference(), -20.0);
}

TEST(InvoiceDetailFiguresTest, StatusTextsFirstMatchWins) {
    // The pill and the title suffix are separate texts with separate priorities, so each row
    // states both. The explanation is compared by its beginning, which leaves the rest of the
    // wording free to change.
    struct Case {
        const char* name;
        std::optional<Invoice> invoice;
        std::vector<Receipt> receipts;
        bool reminder, dunning;
        qint64 dunningDaysAgo;
        QString pill, suffix, explanationStart;
        bool overdue;
    };
    const QString open = u"Die Rechnung ist offen. Es wird"_qs;
    // Row by row this pins which state wins. A cancellation beats a full payment. For an invoice
    // both paid and over-paid the pill shows the over-payment but the suffix the completion. Paid
    // also beats a dunning that ran out 40 days ago. " Paid " and " STORNO " show that case and
    // surrounding blanks of status and type are ignored. The dunning term ends at exactly 30 days:
    // 29 days is still "Mahnung gesendet", 30 is overdue.
    const std::vector<Case> cases{
        {"no invoice", std::nullopt, {}, false, false, 0, u"Offen"_qs, u"Warten auf Geldeingang"_qs, QString(), false},
        {"issued", invoice(10000), {}, false, false, 0, u"Offen"_qs, u"Warten auf Geldeingang"_qs, open, false},
        {"draft", invoice(10000, "draft"), {}, false, false, 0, u"Entwurf"_qs, u"Entwurf"_qs, open, false},
        {"paid", invoice(10000, " Paid "), {{100.0}}, false, false, 0, u"Abgeschlossen"_qs, u"Abgeschlossen"_qs, open, false},
        {"over-paid", invoice(10000), {{120.0}}, false, false, 0, u"Überzahlt"_qs, u"Überzahlt"_qs, open, false},
        {"paid and over-paid", invoice(10000, "paid"), {{120.0}}, false, false, 0, u"Überzahlt"_qs,
         u"Abgeschlossen"_qs, open, false},
        // Nobody waits for money on either side of a cancellation.
        {"cancelled", invoice(10000, "cancelled"), {}, false, false, 0, u"Storniert"_qs, u"Storniert"_qs,
         u"Die Rechnung wurde storniert"_qs, false},
        {"cancelled after payment", invoice(10000, "cancelled"), {{100.0}}, false, false, 0, u"Storniert"_qs,
         u"Storniert"_qs, u"Die Rechnung wurde storniert"_qs, false},
        {"storno", invoice(-10000, "issued", " STORNO "), {}, false, false, 0, u"Stornorechnung"_qs,
         u"Stornorechnung"_qs, u"Diese Stornorechnung hebt"_qs, false},
        {"reminded", invoice(10000), {}, true, false, 0, u"Erinnerung gesendet"_qs, u"Warten auf Geldeingang"_qs,
         u"Die Rechnung ist offen und es wurde bereits eine Zahlungserinnerung"_qs, false},
        {"dunned 29 days ago", invoice(10000), {}, true, true, 29, u"Mahnung gesendet"_qs, u"Warten auf Geldeingang"_qs,
         u"Es wurde bereits eine Mahnung versendet."_qs, false},
        {"dunned 30 days ago", invoice(10000), {}, true, true, 30, u"Überfällig"_qs, u"Warten auf Geldeingang"_qs,
         u"Die Zahlungsfrist der Mahnung wurde nicht eingehalten"_qs, true},
        {"paid after dunning", invoice(10000, "paid"), {}, true, true, 40, u"Abgeschlossen"_qs, u"Abgeschlossen"_qs,
         u"Es wurde bereits eine Mahnung versendet."_qs, false},
    };
    const BankSyncFacts bank;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceDetailState s = stateWith(c.invoice, c.receipts);
        InvoiceMailFacts mails;
        // The reminder lies fourteen days before the dunning, as in the real escalation order. For
        // the row without a dunning dunningDaysAgo is 0, so its reminder is fourteen days old.
        if (c.reminder) mails.reminder = SentMailFact{daysAgo(c.dunningDaysAgo + 14), u"a@b.de"_qs};
        if (c.dunning) mails.dunning = SentMailFact{daysAgo(c.dunningDaysAgo), u"a@b.de"_qs};
        const InvoiceDetailFigures f(s, mails, bank, kNow);
        EXPECT_EQ(f.statusInfo().label, c.pill);
        EXPECT_EQ(f.titleSuffix(), c.suffix);
        EXPECT_TRUE(f.statusExplanation().startsWith(c.explanationStart)) << f.statusExplanation().toStdString();
        // Any text starts with an empty string, so the check above proves nothing for the row
        // without an invoice; emptiness has to be tested separately.
        if (c.explanationStart.isEmpty()) EXPECT_TRUE(f.statusExplanation().isEmpty());
        EXPECT_EQ(f.isOverdue(), c.overdue);
    }
}

TEST(InvoiceDetailFiguresTest, DueInfoByCalendarDays) {
    const BankSyncFacts bank;
    // Created before the clock change of 29 March: fourteen calendar days keep the wall-clock time.
    Invoice spring = invoice(10000);
    // Fourteen calendar days after 20 March, 10:00 is 3 April, 10:00. Adding 14 times 24 hours
    // across the change to summer time would give 11:00 in Central European time and fail the
    // table.
    spring.createdAt = Timestamp::localFromParts(QDate(2026, 3, 20), QTime(10, 0));
    // The due step pairs a date with its label, and both are compared. An empty optional means
    // that no further step is pending, which is the case once the invoice is paid or over-paid.
    struct Case {
        const char* name;
        Invoice invoice;
        std::vector<Receipt> receipts;
        std::optional<Timestamp> reminder, dunning;
        std::optional<InvoiceEscalationStep> due;
    };
    const Timestamp reminded = Timestamp::localFromParts(QDate(2026, 3, 20), QTime(9, 30));
    // The latest mail decides the step. Created and reminded each add 14 days, giving 3 April; a
    // dunning adds 30 days, giving 19 April, and wins even though the reminder carries the same
    // instant. Each step keeps the time of day of the event it starts from, 10:00 or 09:30. The
    // dates are long past at kNow and are still reported.
    const std::vector<Case> cases{
        {"created", spring, {}, {}, {},
         InvoiceEscalationStep{Timestamp::localFromParts(QDate(2026, 4, 3), QTime(10, 0)), u"Fällig am"_qs}},
        {"reminded", spring, {}, reminded, {},
         InvoiceEscalationStep{Timestamp::localFromParts(QDate(2026, 4, 3), QTime(9, 30)), u"Mahnung fällig am"_qs}},
        {"dunned", spring, {}, reminded, reminded,
         InvoiceEscalationStep{Timestamp::localFromParts(QDate(2026, 4, 19), QTime(9, 30)), u"Zahlungsfrist bis"_qs}},
        {"paid", invoice(10000, "paid"), {}, {}, {}, std::nullopt},
        {"over-paid and dunned", spring, {{120.0}}, reminded, reminded, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceDetailState s = stateWith(c.invoice, c.receipts);
        InvoiceMailFacts mails;
        if (c.reminder) mails.reminder = SentMailFact{*c.reminder, {}};
        if (c.dunning) mails.dunning = SentMailFact{*c.dunning, {}};
        const InvoiceDetailFigures f(s, mails, bank, kNow);
        EXPECT_EQ(f.dueInfo(), c.due);
    }
    // dueDate() is the invoice's own first term, counted from its creation. With no mails sent it
    // equals the date that dueInfo() gives for the "created" row.
    const InvoiceDetailState s = stateWith(spring);
    const InvoiceMailFacts mails;
    EXPECT_EQ(InvoiceDetailFigures(s, mails, bank, kNow).dueDate(),
              Timestamp::localFromParts(QDate(2026, 4, 3), QTime(10, 0)));
    const InvoiceDetailState none = stateWith(std::nullopt);
    EXPECT_EQ(InvoiceDetailFigures(none, mails, bank, kNow).dueInfo(), std::nullopt);
}

TEST(InvoiceDetailFiguresTest, DunningSuspendedOnlyWhileEveryConditionHolds) {
    // The base case: all eight conditions hold (the account is connected but the last fetch failed).
    struct Case {
        const char* name;
        // Each row changes one aspect of the base case by reference before the figures are built,
        // so a wrong result points at a single condition.
        std::function<void(InvoiceDetailState&, InvoiceMailFacts&, BankSyncFacts&)> edit;
        bool blocked;
    };
    // Suspension needs an open, not fully covered invoice whose dunning is due and whose bank data
    // cannot be relied on. A part payment does not lift it, since money is still missing. A
    // reminder 13 days old is too fresh; the base case has one of exactly 14 days, which is
    // enough. Bank data that is still loading does not suspend, to be told apart from loaded data
    // without a fetch, which does. An account that is not connected suspends even while loading.
    const std::vector<Case> cases{
        {"all hold", [](auto&, auto&, auto&) {}, true},
        {"no invoice", [](InvoiceDetailState& s, auto&, auto&) { s.invoice.reset(); }, false},
        {"no practice record", [](InvoiceDetailState& s, auto&, auto&) { s.office = nullptr; }, false},
        {"automatic dunning off", [](InvoiceDetailState& s, auto&, auto&) { s.office = office(false); }, false},
        {"draft", [](InvoiceDetailState& s, auto&, auto&) { s.invoice->status = u"draft"_qs; }, false},
        {"paid", [](InvoiceDetailState& s, auto&, auto&) { s.invoice->status = u"paid"_qs; }, false},
        {"cancelled", [](InvoiceDetailState& s, auto&, auto&) { s.invoice->status = u"cancelled"_qs; }, false},
        {"dunning sent", [](auto&, InvoiceMailFacts& m, auto&) { m.dunning = SentMailFact{daysAgo(1), {}}; }, false},
        {"fully covered",
         [](InvoiceDetailState& s, auto&, auto&) {
             s.linkedBankTransactions = SharedValueList<BankTransaction>({receipt({100.0})});
         },
         false},
        {"partly covered",
         [](InvoiceDetailState& s, auto&, auto&) {
             s.linkedBankTransactions = SharedValueList<BankTransaction>({receipt({50.0})});
         },
         true},
        {"no reminder", [](auto&, InvoiceMailFacts& m, auto&) { m.reminder.reset(); }, false},
        {"dunning not yet due", [](auto&, InvoiceMailFacts& m, auto&) { m.reminder = SentMailFact{daysAgo(13), {}}; }, false},
        {"bank healthy",
         [](auto&, auto&, BankSyncFacts& b) {
             // The error has to be cleared here, because a failed fetch alone keeps the dunning
             // suspended however recent the data is.
             b.hasError = false;
             b.lastFetchedAt = kNow.addMicros(-23 * kHour);
         },
         false},
        {"bank data 25 hours old",
         [](auto&, auto&, BankSyncFacts& b) {
             b.hasError = false;
             b.lastFetchedAt = kNow.addMicros(-25 * kHour);
         },
         true},
        {"bank data exactly 24 hours old",
         [](auto&, auto&, BankSyncFacts& b) {
             b.hasError = false;
             // The age limit is exclusive: exactly 24 hours still counts as fresh.
             b.lastFetchedAt = kNow.addMicros(-24 * kHour);
         },
         false},
        {"bank state still loading", [](auto&, auto&, BankSyncFacts& b) { b = BankSyncFacts{}; }, false},
        {"never fetched",
         [](auto&, auto&, BankSyncFacts& b) { b = BankSyncFacts{.loaded = true}; }, true},
        {"account not connected, still loading",
         [](InvoiceDetailState& s, auto&, BankSyncFacts& b) {
             s.office = office(true, "disconnected");
             b = BankSyncFacts{};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDetailState s = stateWith(invoice(10000));
        s.office = office(true);
        InvoiceMailFacts mails;
        mails.reminder = SentMailFact{daysAgo(14), {}};
        // The last fetch is just one hour old, so in the base case the error is the one bank
        // condition that suspends the dunning.
        BankSyncFacts bank{.loaded = true, .lastFetchedAt = kNow.addMicros(-kHour), .hasError = true};
        c.edit(s, mails, bank);
        const InvoiceDetailFigures f(s, mails, bank, kNow);
        EXPECT_EQ(f.isDunningBlocked(), c.blocked);
        // The pill is compared in both directions: it must show the suspension when blocked and
        // must not show it otherwise. This holds just for issued invoices without a dunning, as
        // other states have their own pill. The optional is tested first because one row removes
        // the invoice.
        if (s.invoice && s.invoice->status == u"issued" && !mails.dunning)
            EXPECT_EQ(f.statusInfo().label == u"Mahnung ausgesetzt"_qs, c.blocked) << f.statusInfo().label.toStdString();
    }
    // Stale data alone.
    const InvoiceDetailState s = stateWith(invoice(10000));
    const InvoiceMailFacts mails;
    // The limit is pinned to one microsecond: 24 hours is fresh, 24 hours and one microsecond is
    // stale. Facts not yet loaded are not stale, whereas loaded facts without a fetch time are.
    for (const auto& [bank, stale] : std::vector<std::pair<BankSyncFacts, bool>>{
             {BankSyncFacts{}, false},
             {BankSyncFacts{.loaded = true}, true},
             {BankSyncFacts{.loaded = true, .lastFetchedAt = kNow.addMicros(-24 * kHour)}, false},
             {BankSyncFacts{.loaded = true, .lastFetchedAt = kNow.addMicros(-24 * kHour - 1)}, true}})
        EXPECT_EQ(InvoiceDetailFigures(s, mails, bank, kNow).isBankDataStale(), stale);
}

TEST(InvoiceDetailFiguresTest, ReceiptSearchAndSort) {
    // A null name or IBAN leaves the field untouched, which gives receipt 2 no counterparty. Every
    // receipt carries the same booking text and status, so a search for the text finds all three
    // and a sort by status has nothing but ties.
    auto make = [](qint64 id, const char* name, const char* purpose, double amount, const QDate& booked,
                   const char* iban = nullptr) {
        BankTransaction t;
        t.id = id, t.officeId = 1, t.amount = amount, t.bookingDate = day(booked), t.matchingStatus = u"unmatched"_qs;
        if (name) t.counterpartyName = QString::fromUtf8(name);
        t.purpose = QString::fromUtf8(purpose), t.bookingText = u"GUTSCHRIFT"_qs;
        if (iban) t.counterpartyIban = QString::fromUtf8(iban);
        return t;
    };
    InvoiceDetailState s = stateWith(invoice(10000));
    // The list is already in order of falling date, 10, 9 and 8 June, so the default sort is
    // expected to return 1, 2, 3.
    s.availableBankTransactions = SharedValueList<BankTransaction>(
        {make(1, "Erika Muster", "Rechnung R2606-4", 12.5, QDate(2026, 6, 10), "DE02 1203 0000 0000 2020 51"),
         make(2, nullptr, "  ", 80.0, QDate(2026, 6, 9)),
         make(3, "Hans Meier", "Physio Juni", -20.0, QDate(2026, 6, 8))});
    // Receipt 4 sits in the linked list alone. It shows which list is searched: read-only looks at
    // the linked receipts, otherwise the available ones are used.
    s.linkedBankTransactions = SharedValueList<BankTransaction>({make(4, "Ida", "x", 100.0, QDate(2026, 6, 1))});
    const InvoiceMailFacts mails;
    const BankSyncFacts bank;
    const InvoiceDetailFigures f(s, mails, bank, kNow);
    auto ids = [&](const QString& query, bool readOnly = false, BankTransactionSort sort = {}) {
        std::vector<qint64> out;
        // Results are reduced to ids in the order returned, so the same helper checks both the
        // filter and the sort.
        for (const BankTransaction& t : f.filteredBankTransactions(query, readOnly, sort)) out.push_back(*t.id);
        return out;
    };
    struct Case {
        const char* query;
        std::vector<qint64> ids;
    };
    // Blanks alone are no query. An amount is found with comma or point and in its full form
    // "12,50 €". Spaces and case do not count, so "de0212030000" finds the grouped IBAN and
    // "rechnungr2606" finds "Rechnung R2606-4". "unbekannt" finds receipt 2, which has no name,
    // and a date is matched in the form 09.06.2026.
    for (const Case& c : std::vector<Case>{{"", {1, 2, 3}},
                                           {"   ", {1, 2, 3}},
                                           {"12,5", {1}},
                                           {"12.5", {1}},
                                           {"12,50 €", {1}},
                                           {"de0212030000", {1}},
                                           {"DE02 1203", {1}},
                                           {"rechnungr2606", {1}},
                                           {"unbekannt", {2}},
                                           {"09.06.2026", {2}},
                                           {"gutschrift", {1, 2, 3}},
                                           {"nichts", {}}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(QString::fromUtf8(c.query)), c.ids);
    }
    EXPECT_EQ(ids(u"ida"_qs, true), std::vector<qint64>{4});
    EXPECT_EQ(ids(u"ida"_qs, false), std::vector<qint64>{});

    // The second sort member means ascending. Amounts are ordered with their sign: falling gives
    // 80, 12.5, -20, while an order by size alone would put the refund second.
    EXPECT_EQ(ids({}, false, {u"amount"_qs, false}), (std::vector<qint64>{2, 1, 3}));
    EXPECT_EQ(ids({}, false, {u"amount"_qs, true}), (std::vector<qint64>{3, 1, 2}));
    EXPECT_EQ(ids({}, false, {u"date"_qs, true}), (std::vector<qint64>{3, 2, 1}));
    // The receipt without a name comes after Erika and Hans in ascending order.
    EXPECT_EQ(ids({}, false, {u"name"_qs, true}), (std::vector<qint64>{1, 3, 2}));
    // All three are "unmatched", so the tie must leave them in their previous order.
    EXPECT_EQ(ids({}, false, {u"status"_qs, true}), (std::vector<qint64>{1, 2, 3}));

    struct Empty {
        const char* query;
        bool readOnly;
        const char16_t* text;
    };
    // A query of blanks counts as no query, so " " gets the text without "passenden". The
    // read-only flag chooses between assigned and free receipts in the wording.
    for (const Empty& e : std::vector<Empty>{{"x", true, u"Keine passenden Kontoeingänge gefunden."},
                                             {"x", false, u"Keine passenden freien Kontoeingänge gefunden."},
                                             {" ", true, u"Keine zugeordneten Kontoeingänge gefunden."},
                                             {"", false, u"Keine freien Kontoeingänge gefunden."}})
        EXPECT_EQ(InvoiceDetailFigures::emptyBankTransactionText(QString::fromUtf8(e.query), e.readOnly),
                  QString::fromUtf16(e.text));
}

TEST(InvoiceDetailFiguresTest, TimelineInStableDateOrder) {
    using Events = std::vector<std::pair<QString, quint32>>;
    // Dates are dropped here; the table checks order, label and colour, and selected dates are
    // checked at the end of the test.
    auto labels = [](const std::vector<InvoiceTimelineEvent>& events) {
        Events out;
        for (const InvoiceTimelineEvent& e : events) out.emplace_back(e.label, e.color);
        return out;
    };
    const BankSyncFacts bank;
    struct Case {
        const char* name;
        InvoiceDetailState state;
        InvoiceMailFacts mails;
        Events events;
    };
    Invoice paidManually = invoice(10000, "paid");
    // The manual marking is read from JSON in the notes. It dates the payment when no receipt
    // does.
    paidManually.notes = uR"({"manual_payment_marked_at":"2026-06-16T08:00:00Z"})"_qs;
    Invoice paidBadNotes = invoice(10000, "paid");
    // Notes that are not JSON must not break the timeline; the paid date then falls back to the
    // creation.
    paidBadNotes.notes = u"kein JSON"_qs;
    InvoiceMailFacts sentAll;
    // The blanks around the address must be gone in the label, which shows it in brackets. A mail
    // without a recipient, like the reminder below, gets no brackets.
    sentAll.invoice = SentMailFact{daysAgo(39), u" ida@example.de "_qs};
    sentAll.reminder = SentMailFact{daysAgo(31), {}};
    // Reminder and dunning share one instant, so their order rests on a stable sort. Thirty days
    // after the dunning is one day ago, which adds the overdue event at the end.
    sentAll.dunning = SentMailFact{daysAgo(31), u"ida@example.de"_qs};
    InvoiceMailFacts noticed;
    noticed.wrongAmountNotice = SentMailFact{daysAgo(0), {}};
    // Takes the state by value and returns the changed copy, so the state passed in stays as it
    // was.
    auto withLinked = [](InvoiceDetailState s, std::vector<Receipt> receipts) {
        std::vector<BankTransaction> list;
        qint64 id = 1;
        for (const Receipt& r : receipts) list.push_back(receipt(r, id++));
        s.linkedBankTransactions = SharedValueList<BankTransaction>(std::move(list));
        return s;
    };
    // Events are ordered by date, and equal dates keep the order in which they were added. A
    // refund of -10.00 appears as its own line with the amount unsigned. A wrong amount adds a
    // line right after its receipt, teal when too low and red when too high. With other income
    // alone no amount counts, so that line is absent, and the notice takes the "too low" wording
    // because nothing is over-paid.
    const std::vector<Case> cases{
        {"only created", stateWith(invoice(10000)), {}, {{u"Rechnung erstellt"_qs, kInvoiceGreen}}},
        {"receipt and refund",
         stateWith(invoice(4000), {{50.0, "matched", false, kToday.addDays(-3)}, {-10.0, "matched", false, kToday.addDays(-2)}}),
         {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Kontoeingang (50,00 €)"_qs, kInvoiceGreen},
          {u"Rücküberweisung bestätigt (10,00 €)"_qs, kInvoiceGreen}}},
        {"too low before the mail",
         stateWith(invoice(10000), {{80.0, "amount_mismatch", false, kToday.addDays(-40)}}),
         [] {
             InvoiceMailFacts m;
             // The receipt of this row is booked on 8 May at midnight and the invoice is created
             // that day at noon, so both receipt lines come before the creation.
             m.invoice = SentMailFact{daysAgo(10), {}};
             return m;
         }(),
         {{u"Kontoeingang (80,00 €)"_qs, kInvoiceGreen},
          {u"Kontoeingang zu niedriger Betrag"_qs, kInvoiceTeal},
          {u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Rechnung verschickt"_qs, kInvoiceGreen}}},
        {"too high, notice",
         stateWith(invoice(10000), {{120.0}}),
         noticed,
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Kontoeingang (120,00 €)"_qs, kInvoiceGreen},
          {u"Kontoeingang zu hoher Betrag"_qs, kInvoiceRed},
          {u"Über Überzahlung informiert"_qs, kInvoiceTeal}}},
        {"other income only: no wrong amount",
         stateWith(invoice(10000), {{30.0, "other_output"}}),
         noticed,
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Kontoeingang (30,00 €)"_qs, kInvoiceGreen},
          {u"Über zu niedrigen Betrag informiert"_qs, kInvoiceTeal}}},
        {"reminder before dunning at the same instant, then overdue",
         stateWith(invoice(10000)),
         sentAll,
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Rechnung verschickt (ida@example.de)"_qs, kInvoiceGreen},
          {u"Erinnerung gesendet"_qs, kInvoiceTeal},
          {u"Mahnung gesendet (ida@example.de)"_qs, kInvoiceTeal},
          {u"Überfällig"_qs, kInvoiceRed}}},
        {"suspended dunning",
         [] {
             InvoiceDetailState s = stateWith(invoice(10000));
             // The account is not connected, so the dunning is suspended although the shared bank
             // facts were never loaded. The label then speaks of outdated data, not of a failed
             // import.
             s.office = office(true, "none");
             return s;
         }(),
         [] {
             InvoiceMailFacts m;
             m.reminder = SentMailFact{daysAgo(20), {}};
             return m;
         }(),
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Erinnerung gesendet"_qs, kInvoiceTeal},
          {u"Mahnung ausgesetzt (Kontodaten veraltet)"_qs, kInvoiceTeal}}},
        {"paid without receipts at creation", stateWith(invoice(10000, "paid")), {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen}, {u"Bezahlt"_qs, kInvoiceGreen}}},
        {"paid by hand", stateWith(paidManually), {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen}, {u"Bezahlt"_qs, kInvoiceGreen}}},
        {"unreadable notes", stateWith(paidBadNotes), {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen}, {u"Bezahlt"_qs, kInvoiceGreen}}},
        {"cancelled: the storno line at the storno invoice's creation",
         [] {
             InvoiceDetailState s = stateWith(invoice(10000, "cancelled"));
             Invoice storno = invoice(-10000, "issued", "storno");
             // The cancellation line takes its date from this partner, two days ago, and so
             // follows the mails. The dunning sent 31 days ago adds no overdue event, because the
             // invoice is cancelled.
             storno.id = 8, storno.createdAt = daysAgo(2), storno.publicInvoiceNumber = u"R2606-12"_qs;
             s.cancellationPartner = storno;
             return s;
         }(),
         sentAll,
         {{u"Rechnung erstellt"_qs, kInvoiceGreen},
          {u"Rechnung verschickt (ida@example.de)"_qs, kInvoiceGreen},
          {u"Erinnerung gesendet"_qs, kInvoiceTeal},
          {u"Mahnung gesendet (ida@example.de)"_qs, kInvoiceTeal},
          {u"Storniert durch Stornorechnung R2606-12"_qs, kInvoiceTeal}}},
        {"storno invoice: the invoice it cancels",
         [] {
             InvoiceDetailState s = stateWith(invoice(-10000, "issued", "storno"));
             Invoice cancelled = invoice(10000, "cancelled");
             // Seen from the storno invoice the partner is the cancelled invoice, and the line
             // names that one's number.
             cancelled.id = 6, cancelled.publicInvoiceNumber = u"R2605-3"_qs;
             s.cancellationPartner = cancelled;
             return s;
         }(),
         {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen}, {u"Storniert: Rechnung R2605-3"_qs, kInvoiceTeal}}},
        {"cancelled, its storno invoice not yet known", stateWith(invoice(10000, "cancelled")), {},
         {{u"Rechnung erstellt"_qs, kInvoiceGreen}}},
        {"no invoice", stateWith(std::nullopt), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(InvoiceDetailFigures(c.state, c.mails, bank, kNow).timelineEvents()), c.events);
    }
    // The paid date: the latest receipt, else the manual marking, else the creation.
    const InvoiceMailFacts none;
    const InvoiceDetailState manual = stateWith(paidManually);
    EXPECT_EQ(InvoiceDetailFigures(manual, none, bank, kNow).paidEventDate(),
              Timestamp::parseIso(u"2026-06-16T08:00:00Z")->toLocal());
    const InvoiceDetailState bad = stateWith(paidBadNotes);
    EXPECT_EQ(InvoiceDetailFigures(bad, none, bank, kNow).paidEventDate(), paidBadNotes.createdAt);
    // The manual marking is of 16 June, yet the receipts decide: 60 € on 12 June and 40 € on 15
    // June give 15 June, the later booking.
    const InvoiceDetailState received =
        withLinked(stateWith(paidManually), {{60.0, "matched", false, kToday.addDays(-5)}, {40.0, "matched", false, kToday.addDays(-2)}});
    EXPECT_EQ(InvoiceDetailFigures(received, none, bank, kNow).paidEventDate(), day(kToday.addDays(-2)));
    // The blocked dunning after a failed import says so.
    InvoiceDetailState blocked = stateWith(invoice(10000));
    blocked.office = office(true);
    InvoiceMailFacts reminded;
    reminded.reminder = SentMailFact{daysAgo(20), {}};
    // The fetch time is kNow, so the data is not stale and the failed import is the sole reason
    // left for the label.
    const BankSyncFacts failed{.loaded = true, .lastFetchedAt = kNow, .hasError = true};
    const auto events = InvoiceDetailFigures(blocked, reminded, failed, kNow).timelineEvents();
    // An assertion that ends the test is needed here, as the next lines read the third element.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].label, u"Mahnung ausgesetzt (Konto-Import fehlgeschlagen)"_qs);
    // The event is dated to when the dunning fell due: a reminder 20 days ago plus 14 days is 6
    // days ago.
    EXPECT_EQ(events[2].date, daysAgo(6));
}

TEST(InvoiceDetailFiguresTest, EuroTextsWithHyphenMinus) {
    // Amounts have two decimals, a comma and no thousands separator. -0.001 rounds to zero and
    // must lose its minus sign, or the text would read "-0,00 €".
    for (const auto& [euros, text] : std::vector<std::pair<double, QString>>{{1234.5, u"1234,50 €"_qs},
                                                                          {-3.0, u"-3,00 €"_qs},
                                                                          {0.0, u"0,00 €"_qs},
                                                                          {-0.001, u"0,00 €"_qs}})
        EXPECT_EQ(formatEuro(euros), text);
}

}  // namespace
}  // namespace halvex
