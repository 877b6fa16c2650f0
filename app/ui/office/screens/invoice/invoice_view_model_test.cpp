// The invoice area's view model over a real encrypted cache with scripted rows and a fixed clock: the
// billable, waiting and closed lists with their reasons, the sent-mail facts, the escalation and pills,
// the search, chips and sorts, the rights of the actions, the coalesced GKV counter, and one state
// whatever order the feeds deliver in.
#include "ui/office/screens/invoice/invoice_test_harness.h"

#include "data/database/daos/gkv_billing_run_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/utils/prescription_billing.h"

#include <QSignalSpy>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// ---- The billable list

TEST(InvoiceViewModelTest, TheBillableListFollowsItsRules) {
    Harness h;
    // The limits for old appointments are local midnights counted in calendar months, not in fixed
    // numbers of days. `fourMonthsBack` lies well past the three-month limit, while the two
    // midnights are used to test the limits themselves.
    const Timestamp fourMonthsBack = at(kToday.addMonths(-4));
    const Timestamp threeMonthsAgo = Timestamp::localMidnight(kToday.addMonths(-3));
    const Timestamp twelveMonthsAgo = Timestamp::localMidnight(kToday.addMonths(-12));
    // An empty `expected` means that the prescription must not be in the billable list at all.
    struct Case {
        const char* name;
        qint64 id;
        std::optional<BillableReason> expected;
    };
    std::vector<Case> cases;
    // `edit` changes the prescription before it is stored; `rows` then receives the stored one,
    // whose id the appointments, mails and invoices refer to. The id is kept under the case's name
    // so that all cases can be checked together against one view model.
    const auto add = [&](const char* name, std::optional<BillableReason> expected, const std::function<void(Prescription&)>& edit,
                         const std::function<void(const Prescription&)>& rows) {
        const Prescription p = h.addPrescription(edit);
        rows(p);
        cases.push_back({name, *p.id, expected});
    };
    const auto reminded = [&](const Prescription& p, const Timestamp& sent) {
        h.addMail("open_appointments_reminder", [&](SentEmail& e) { e.prescriptionId = p.id, e.sentAt = sent; });
    };
    const auto orphan = [](Prescription& r) { r.type = u"orphan"_qs, r.numberOfAppointments.reset(); };
    const auto confirmed = [](Prescription& r) { r.noMoreAppointmentsConfirmedAt = daysBeforeNow(20); };

    add("ten of ten ended", BillableReason::complete, {}, [&](const Prescription& p) { h.addAppointments(p, 10, daysBeforeNow(2)); });
    // Nine ended appointments and one planned for tomorrow reach the count of ten, but the last
    // one has not taken place, so the prescription is not complete yet.
    add("one of ten tomorrow", std::nullopt, {}, [&](const Prescription& p) {
        h.addAppointments(p, 9, daysBeforeNow(2));
        h.addAppointment(p, kNow.addMicros(kDay), "planned");
    });
    add("cancelled ones do not count", std::nullopt, {}, [&](const Prescription& p) {
        h.addAppointments(p, 9, daysBeforeNow(2));
        h.addAppointment(p, daysBeforeNow(1), "canceledByPatient");
    });
    // Two conditions meet here: the last appointment is more than three months back, and the
    // reminder went out at least 14 days ago. Exactly 14 days is enough.
    add("six of ten, reminded 14 days ago", BillableReason::stale, {}, [&](const Prescription& p) {
        h.addAppointments(p, 6, fourMonthsBack);
        reminded(p, daysBeforeNow(14));
    });
    // The reminder is 13 days, 23 hours and 59 minutes old, so the patient's time to answer is
    // still running.
    add("six of ten, reminded a minute less than 14 days ago", std::nullopt, {}, [&](const Prescription& p) {
        h.addAppointments(p, 6, fourMonthsBack);
        reminded(p, daysBeforeNow(14).addMicros(kMinute));
    });
    // The patient's confirmation replaces the reminder: no mail was sent here, and the old
    // appointments alone are then enough.
    add("six of ten, confirmed", BillableReason::patientRequest, confirmed,
        [&](const Prescription& p) { h.addAppointments(p, 6, fourMonthsBack); });
    // An orphan has no prescribed count and gets its own reason, even where a confirmed
    // prescription would otherwise give `patientRequest`.
    add("orphan, confirmed", BillableReason::staleOrphan, [&](Prescription& r) { orphan(r), confirmed(r); },
        [&](const Prescription& p) { h.addAppointments(p, 2, fourMonthsBack); });
    add("confirmed, two months back", std::nullopt, confirmed,
        [&](const Prescription& p) { h.addAppointments(p, 6, at(kToday.addMonths(-2))); });
    add("confirmed, a minute before three months ago", BillableReason::patientRequest, confirmed,
        [&](const Prescription& p) { h.addAppointment(p, threeMonthsAgo.addMicros(-kMinute)); });
    // The three-month limit is strict: an appointment at that very midnight is still too recent,
    // while the one a minute earlier in the case above counts.
    add("confirmed, exactly three months ago", std::nullopt, confirmed,
        [&](const Prescription& p) { h.addAppointment(p, threeMonthsAgo); });
    // Without a prescribed count there is nothing to fulfil, so past appointments alone never make
    // the prescription complete. It needs a reminder, a confirmation or the manual mark.
    add("no prescribed count, all past", std::nullopt, [](Prescription& r) { r.numberOfAppointments.reset(); },
        [&](const Prescription& p) { h.addAppointments(p, 3, daysBeforeNow(7)); });
    add("no prescribed count, reminded", BillableReason::stale, [](Prescription& r) { r.numberOfAppointments.reset(); },
        [&](const Prescription& p) {
            h.addAppointments(p, 3, fourMonthsBack);
            reminded(p, daysBeforeNow(20));
        });
    // The manual mark beats the other conditions: the single appointment is still ahead and nine
    // more are missing, yet the prescription is billable.
    add("manual, appointments ahead", BillableReason::manual, [](Prescription& r) { r.manuallyBillable = true; },
        [&](const Prescription& p) { h.addAppointment(p, kNow.addMicros(3 * kDay), "planned"); });
    add("manual orphan", BillableReason::manualOrphan, [&](Prescription& r) { orphan(r), r.manuallyBillable = true; },
        [&](const Prescription& p) { h.addAppointment(p, daysBeforeNow(3)); });
    // The manual mark still needs an appointment that was not cancelled.
    add("manual, all cancelled", std::nullopt, [](Prescription& r) { r.manuallyBillable = true; },
        [&](const Prescription& p) { h.addAppointment(p, daysBeforeNow(3), "canceledByOffice"); });
    // The twelve-month limit includes its own midnight, unlike the three-month one: exactly on it
    // still counts, and a minute earlier the prescription drops out.
    add("manual, exactly twelve months ago", BillableReason::manual, [](Prescription& r) { r.manuallyBillable = true; },
        [&](const Prescription& p) { h.addAppointment(p, twelveMonthsAgo); });
    add("manual, a minute before twelve months ago", std::nullopt, [](Prescription& r) { r.manuallyBillable = true; },
        [&](const Prescription& p) { h.addAppointment(p, twelveMonthsAgo.addMicros(-kMinute)); });
    add("statutory while GKV billing is on", std::nullopt, [](Prescription& r) { r.insuredType = u"law"_qs; },
        [&](const Prescription& p) { h.addAppointments(p, 10, daysBeforeNow(2)); });
    // The insurance type is compared exactly. With a trailing blank it is no longer "law", so the
    // prescription is treated like a privately billed one.
    add("\"law \" is not statutory", BillableReason::complete, [](Prescription& r) { r.insuredType = u"law "_qs; },
        [&](const Prescription& p) { h.addAppointments(p, 10, daysBeforeNow(2)); });
    add("closed by hand", std::nullopt, [](Prescription& r) { r.billingClosedAt = daysBeforeNow(1); },
        [&](const Prescription& p) { h.addAppointments(p, 10, daysBeforeNow(2)); });
    // The status text doubles as the name of the case. It points to a literal, so it stays valid
    // after the loop.
    for (const char* status : {"issued", "paid"})
        add(status, std::nullopt, {}, [&](const Prescription& p) {
            h.addAppointments(p, 10, daysBeforeNow(2));
            h.addInvoice([&](Invoice& i) { i.prescriptionId = p.id, i.status = QString::fromUtf8(status); });
        });
    // A storno does not count as billing the prescription, so the prescription can be invoiced
    // again. The same holds for the draft, cancelled and deleted invoices below.
    add("storno only", BillableReason::complete, {}, [&](const Prescription& p) {
        h.addAppointments(p, 10, daysBeforeNow(2));
        h.addInvoice([&](Invoice& i) { i.prescriptionId = p.id, i.type = u"storno"_qs, i.totalCents = -12000; });
    });
    for (const char* status : {"draft", "cancelled"})
        add(status, BillableReason::complete, {}, [&](const Prescription& p) {
            h.addAppointments(p, 10, daysBeforeNow(2));
            h.addInvoice([&](Invoice& i) { i.prescriptionId = p.id, i.status = QString::fromUtf8(status); });
        });
    add("deleted issued invoice", BillableReason::complete, {}, [&](const Prescription& p) {
        h.addAppointments(p, 10, daysBeforeNow(2));
        h.addInvoice([&](Invoice& i) { i.prescriptionId = p.id, i.deleted = true; });
    });
    // An unknown name records a failure and gives 0 instead of stopping, because a lambda that
    // returns a value cannot use a fatal assertion.
    const auto idOf = [&](const char* name) {
        for (const Case& c : cases)
            if (std::string(c.name) == name) return c.id;
        ADD_FAILURE() << name;
        return qint64(0);
    };
    const qint64 statutory = idOf("statutory while GKV billing is on");

    auto vm = h.open();
    // Six invoices were added: issued, paid, storno, draft, cancelled and a deleted one. The
    // deleted one never shows up, which leaves five.
    ASSERT_TRUE(spinUntil([&] { return vm->allPrescriptions().size() == cases.size() && vm->allInvoices().size() == 5; }));
    // The reminder mails arrive through a feed of their own. Without this second wait, the stale
    // cases could be checked before their mail is known and look as if they were not billable.
    ASSERT_TRUE(spinUntil([&] { return billable(*vm, idOf("six of ten, reminded 14 days ago")) != nullptr; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrescriptionWithDetails* p = billable(*vm, c.id);
        ASSERT_EQ(p != nullptr, c.expected.has_value());
        if (p) EXPECT_EQ(vm->billableReasonFor(*p), *c.expected);
    }
    const qint64 stale = idOf("six of ten, reminded 14 days ago"), request = idOf("six of ten, confirmed");
    // The id sets overlap: a patient's request also counts as stale, but a stale prescription
    // without confirmation is not a request. The manual ones are grouped with the completed ones.
    EXPECT_TRUE(vm->stalePrescriptionIds().contains(stale));
    EXPECT_TRUE(vm->stalePrescriptionIds().contains(request));
    EXPECT_TRUE(vm->patientRequestPrescriptionIds().contains(request));
    EXPECT_FALSE(vm->patientRequestPrescriptionIds().contains(stale));
    EXPECT_TRUE(vm->completedPrescriptionIds().contains(idOf("ten of ten ended")));
    EXPECT_TRUE(vm->completedPrescriptionIds().contains(idOf("manual, appointments ahead")));
    EXPECT_FALSE(vm->completedPrescriptionIds().contains(stale));
    // The prescriptions with the issued and the paid invoice.
    EXPECT_EQ(vm->billedPrescriptionIds().size(), 2);
    // Newest latest date first.
    const auto& list = vm->state().completedPrescriptions.items();
    // Comparing with > accepts equal dates next to each other, which is needed because many cases
    // share the same last appointment.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return latestBillingRelevantDate(a) > latestBillingRelevantDate(b);
    }));
    EXPECT_EQ(vm->billableReasonPill(*billable(*vm, stale)),
              (BillableReasonPill{0xFF008EA8, u"Rezeptleiche"_qs,
                                  u"Die Frist ist abgelaufen: Der letzte Termin liegt lange zurück und der Patient hat auf die "
                                  u"Erinnerung nicht reagiert — bitte prüfen und abrechnen."_qs}));

    // Statutory prescriptions come in once the practice bills without the statutory run.
    h.setOffice([](Office& o) { o.gkvEnabled = false; });
    // The prescription's own rows do not change here. The office feed alone has to rebuild the
    // list, in both directions.
    ASSERT_TRUE(spinUntil([&] { return billable(*vm, statutory) != nullptr; }));
    EXPECT_EQ(vm->billableReasonFor(*billable(*vm, statutory)), BillableReason::complete);
    h.setOffice([](Office& o) { o.gkvEnabled = true; });
    ASSERT_TRUE(spinUntil([&] { return billable(*vm, statutory) == nullptr; }));
}

// An unpaid invoice does not wait for ever: once it is older than twelve months it moves to the
// closed list, although its status is still issued.
TEST(InvoiceViewModelTest, WaitingAndClosedListsMeetAtTheCutoff) {
    Harness h;
    const Timestamp cutoff = Timestamp::localMidnight(kToday.addMonths(-12));
    const Invoice atCutoff = h.addInvoice([&](Invoice& i) { i.createdAt = cutoff; });
    // 1,000 microseconds, one millisecond before the limit. That is enough to put it on the closed
    // side, while the invoice exactly on the limit keeps waiting.
    const Invoice justBefore = h.addInvoice([&](Invoice& i) { i.createdAt = cutoff.addMicros(-1000); });
    const Invoice recent = h.addInvoice([&](Invoice& i) { i.createdAt = daysBeforeNow(2); });
    const Invoice paid = h.addInvoice([&](Invoice& i) { i.status = u"paid"_qs, i.createdAt = daysBeforeNow(1); });
    // The blank and the capital letter are deliberate: type and status are compared trimmed and
    // without regard to case, here and in "Cancelled " below.
    const Invoice storno = h.addInvoice([&](Invoice& i) { i.type = u" Storno"_qs, i.createdAt = daysBeforeNow(5); });
    const Invoice cancelled = h.addInvoice([&](Invoice& i) { i.status = u"Cancelled "_qs, i.createdAt = daysBeforeNow(6); });
    h.addInvoice([&](Invoice& i) { i.status = u"draft"_qs; });
    h.addInvoice([&](Invoice& i) { i.deleted = true; });

    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 2; }));
    // Waiting: due date first; closed: newest first.
    EXPECT_EQ(idsOf(vm->state().openInvoices), (std::vector<qint64>{*atCutoff.id, *recent.id}));
    EXPECT_EQ(idsOf(vm->state().paidInvoices), (std::vector<qint64>{*paid.id, *storno.id, *cancelled.id, *justBefore.id}));
    // Eight invoices were added and only the deleted one is missing. The draft is among the seven
    // although neither list shows it.
    EXPECT_EQ(vm->allInvoices().size(), 7u);
}

TEST(InvoiceViewModelTest, SentMailsGiveTheLatestTimePerInvoiceAndPrescription) {
    Harness h;
    const Invoice invoice = h.addInvoice();
    const Prescription p = h.addPrescription();
    const qint64 id = *invoice.id;
    // The sending times are added as 9, 4 and 6 days ago, so neither the first nor the last mail
    // is the newest. One id is a number and one a text, and both have to lead to the same invoice.
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", id}}, e.sentAt = daysBeforeNow(9); });
    h.addMail("invoice_reminder", [&](SentEmail& e) {
        e.metadata = {{"invoice_id", QString::number(id).toStdString()}}, e.sentAt = daysBeforeNow(4);
    });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", id}}, e.sentAt = daysBeforeNow(6); });
    // An id that cannot be read is ignored. This mail is the newest, so counting it for the
    // invoice would turn the expected 4 days into 1.
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", "kaputt"}}, e.sentAt = daysBeforeNow(1); });
    // Kind trimmed and lower-cased; a failed delivery counts, a deleted mail does not.
    h.addMail("  Invoice_DUNNING ", [&](SentEmail& e) {
        e.metadata = {{"invoice_id", id}}, e.sentAt = daysBeforeNow(3), e.status = u"failed"_qs;
    });
    h.addMail("invoice_dunning", [&](SentEmail& e) { e.metadata = {{"invoice_id", id}}, e.sentAt = daysBeforeNow(1), e.deleted = true; });
    // Without a sending time the creation counts.
    h.addMail("open_appointments_reminder", [&](SentEmail& e) { e.prescriptionId = p.id, e.createdAt = daysBeforeNow(8); });
    // Linked to the same prescription and newer than the reminder, but of another kind, so the
    // reminder date stays at 8 days ago.
    h.addMail("birthday", [&](SentEmail& e) { e.prescriptionId = p.id, e.sentAt = daysBeforeNow(1); });

    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->dunningSentDate(invoice) && vm->detailsForPrescriptionId(p.id); }));
    EXPECT_TRUE(vm->paymentReminderSentDate(invoice)->isSameInstant(daysBeforeNow(4)));
    EXPECT_TRUE(vm->dunningSentDate(invoice)->isSameInstant(daysBeforeNow(3)));
    const PrescriptionWithDetails* details = vm->detailsForPrescriptionId(p.id);
    ASSERT_TRUE(details);
    EXPECT_TRUE(vm->reminderSentDate(*details)->isSameInstant(daysBeforeNow(8)));
    EXPECT_EQ(vm->invoiceStatusPill(invoice), (InvoiceStatusPill{u"Mahnung gesendet"_qs, kInvoiceTeal}));
}

// ---- Escalation

TEST(InvoiceViewModelTest, TheNextStepAndThePillFollowTheEscalation) {
    Harness h;
    // Three invoices of the same day that differ only in their mails, so the differences in label,
    // date and pill below come from the escalation step alone.
    const Invoice due = h.addInvoice([](Invoice& i) { i.createdAt = at(QDate(2026, 3, 1)); });
    const Invoice reminded = h.addInvoice([](Invoice& i) { i.createdAt = at(QDate(2026, 3, 1)); });
    const Invoice dunned = h.addInvoice([](Invoice& i) { i.createdAt = at(QDate(2026, 3, 1)); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *reminded.id}}, e.sentAt = at(QDate(2026, 3, 16)); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *dunned.id}}, e.sentAt = at(QDate(2026, 3, 16)); });
    h.addMail("invoice_dunning", [&](SentEmail& e) { e.metadata = {{"invoice_id", *dunned.id}}, e.sentAt = at(QDate(2026, 3, 31)); });
    // Receipts: over the total, exactly the total, and 0,125 € against 12 cents (12,5 rounds away from zero).
    const Invoice overpaid = h.addInvoice();
    const Invoice settled = h.addInvoice();
    const Invoice cents = h.addInvoice([](Invoice& i) { i.totalCents = 12; });
    // 100.00 € and 20.01 € add up to 12,001 cents against a total of 12,000: one cent too much is
    // already an overpayment.
    h.addReceipt(*overpaid.id, 100.0);
    h.addReceipt(*overpaid.id, 20.01);
    h.addReceipt(*settled.id, 120.0);
    // 0.125 € times 100 is 12.5 cents, which rounds to 13 and so exceeds the total of 12. Rounding
    // down or to the even neighbour would give 12 and hide the overpayment. The receipt counts
    // although its kind says that the amount does not match.
    h.addReceipt(*cents.id, 0.125, "amount_mismatch");
    // Not a receipt for the invoice by its kind: were it counted, the sum would be 17,000 cents
    // and the invoice would look overpaid.
    h.addReceipt(*settled.id, 50.0, "other_output");

    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->dunningSentDate(dunned) && vm->assignedCentsForInvoice(cents.id); }));
    // The step is empty for an overpaid invoice, so it is dereferenced only for the others.
    const auto step = [&](const Invoice& i) { return vm->nextEscalationInfo(i); };
    EXPECT_EQ(step(due)->label, u"Fällig am"_qs);
    // 1 March plus 14 days. The reminder of 16 March plus 14 days gives 30 March, and the dunning
    // of 31 March plus 30 days gives 30 April. Each step counts from the latest mail, not from the
    // invoice date.
    EXPECT_EQ(step(due)->date.date(), QDate(2026, 3, 15));
    EXPECT_EQ(step(reminded)->label, u"Mahnung fällig am"_qs);
    EXPECT_EQ(step(reminded)->date.date(), QDate(2026, 3, 30));
    EXPECT_EQ(step(dunned)->label, u"Zahlungsfrist bis"_qs);
    EXPECT_EQ(step(dunned)->date.date(), QDate(2026, 4, 30));
    // The deadline of 30 April has passed, so the pill no longer says that a dunning was sent.
    EXPECT_EQ(vm->invoiceStatusPill(dunned), (InvoiceStatusPill{u"Überfällig"_qs, kInvoiceRed}));
    EXPECT_EQ(vm->invoiceStatusPill(reminded), (InvoiceStatusPill{u"Erinnerung gesendet"_qs, kInvoiceTeal}));
    EXPECT_EQ(vm->invoiceStatusPill(due), (InvoiceStatusPill{u"Offen"_qs, kInvoiceGreen}));

    EXPECT_EQ(vm->assignedCentsForInvoice(overpaid.id), 12001);
    EXPECT_FALSE(step(overpaid));
    EXPECT_EQ(vm->invoiceStatusPill(overpaid)->label, u"Überzahlt"_qs);
    // Other income does not count; exactly the total keeps the escalation going.
    EXPECT_EQ(vm->assignedCentsForInvoice(settled.id), 12000);
    EXPECT_EQ(step(settled)->label, u"Fällig am"_qs);
    EXPECT_EQ(vm->assignedCentsForInvoice(cents.id), 13);
    EXPECT_FALSE(step(cents));
    EXPECT_EQ(vm->invoiceStatusKeyFor(cents), u"Überzahlt"_qs);
    // The waiting list sorts by due date; its totals stay cents.
    EXPECT_EQ(vm->state().openInvoices[0].totalCents, 12000);

    // The practice's days.
    h.setOffice([](Office& o) { o.paymentReminderAfterDays = 7, o.dunningAfterReminderDays = 10, o.invoiceDunningAfterDays = 90; });
    ASSERT_TRUE(spinUntil([&] { return vm->state().hasOffice(); }));
    EXPECT_EQ(step(due)->date.date(), QDate(2026, 3, 8));
    EXPECT_EQ(step(reminded)->date.date(), QDate(2026, 3, 26));
    EXPECT_EQ(step(dunned)->date.date(), QDate(2026, 6, 29));
    EXPECT_EQ(vm->invoiceStatusPill(dunned)->label, u"Mahnung gesendet"_qs);
}

TEST(InvoiceViewModelTest, DueDatesCountCalendarDaysAcrossClockChanges) {
    Harness h;
    // Half past eleven at night, 14 days later: across the spring change 24-hour steps would land on the
    // next day, across the autumn change at half past midnight on the day before.
    const Invoice spring = h.addInvoice([](Invoice& i) { i.createdAt = at(QDate(2026, 3, 20), 23, 30); });
    const Invoice autumn = h.addInvoice([](Invoice& i) { i.createdAt = at(QDate(2025, 10, 20), 0, 30); });
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->allInvoices().size() == 2; }));
    // 14 times 24 hours from 20 March 23:30 would end on 4 April at 00:30. From 20 October 00:30
    // they would end on 2 November at 23:30. Adding calendar days keeps both the date and the time
    // of day. The difference shows only in a local time zone with these clock changes.
    EXPECT_EQ(vm->invoiceDueDate(spring).toQDateTime(), QDateTime(QDate(2026, 4, 3), QTime(23, 30)));
    EXPECT_EQ(vm->invoiceDueDate(autumn).toQDateTime(), QDateTime(QDate(2025, 11, 3), QTime(0, 30)));
}

// Three invoices of the same age separate the conditions. The dunning is due 14 days after the
// reminder, so `due`, reminded 15 days ago, is held back. `early`, at 13 days, has nothing to hold
// back yet, and `paidInFull` needs no dunning because its receipts cover the total.
TEST(InvoiceViewModelTest, AnAutomaticDunningIsHeldBackWithoutTrustedBankData) {
    Harness h;
    const Invoice due = h.addInvoice([](Invoice& i) { i.createdAt = daysBeforeNow(40); });
    const Invoice early = h.addInvoice([](Invoice& i) { i.createdAt = daysBeforeNow(40); });
    const Invoice paidInFull = h.addInvoice([](Invoice& i) { i.createdAt = daysBeforeNow(40); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *due.id}}, e.sentAt = daysBeforeNow(15); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *early.id}}, e.sentAt = daysBeforeNow(13); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *paidInFull.id}}, e.sentAt = daysBeforeNow(15); });
    h.addReceipt(*paidInFull.id, 120.0);
    // The account is connected, but this device knows no fetch (the backend is not reachable here).
    h.setOffice([](Office& o) { o.autoSendDunning = true, o.bankConnectionStatus = u"connected"_qs; });
    auto vm = h.open();
    // The practice, the receipts and the reminders: three feeds, in any order.
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().hasOffice() && vm->assignedCentsForInvoice(paidInFull.id) &&
               vm->paymentReminderSentDate(paidInFull);
    }));
    EXPECT_EQ(vm->invoiceStatusPill(due), (InvoiceStatusPill{u"Mahnung ausgesetzt"_qs, kInvoiceTeal}));
    EXPECT_EQ(vm->invoiceStatusKeyFor(early), u"Erinnerung gesendet"_qs);
    EXPECT_EQ(vm->invoiceStatusKeyFor(paidInFull), u"Erinnerung gesendet"_qs);

    // With automatic dunning switched off there is nothing to suspend, so the pill shows the
    // reminder again, although the bank data are as unknown as before.
    h.setOffice([](Office& o) { o.autoSendDunning = false, o.bankConnectionStatus = u"connected"_qs; });
    ASSERT_TRUE(spinUntil([&] { return vm->invoiceStatusKeyFor(due) == u"Erinnerung gesendet"_qs; }));
}

// ---- Search, chips and sorting

TEST(InvoiceViewModelTest, SearchLooksInTheRowTexts) {
    Harness h;
    const Prescription p = h.addPrescription([](Prescription& r) { r.numberOfAppointments = 4; });
    h.addAppointments(p, 4, daysBeforeNow(2));
    // Without a prescribed count its text has no "von", so the search for that word must not find
    // it. The manual mark is what brings it into the billable list.
    const Prescription open = h.addPrescription([](Prescription& r) {
        r.numberOfAppointments.reset(), r.manuallyBillable = true, r.firstName = u"Zoe"_qs, r.lastName = u"Kurz"_qs;
    });
    h.addAppointment(open, daysBeforeNow(5));
    // The invoiced prescription leaves the billable list.
    const Prescription invoiced = h.addPrescription([](Prescription& r) { r.numberOfAppointments = 4; });
    h.addAppointments(invoiced, 4, daysBeforeNow(2));
    const Invoice numbered = h.addInvoice([&](Invoice& i) {
        i.publicInvoiceNumber = u"R2606-17"_qs, i.prescriptionId = invoiced.id, i.totalCents = 1250;
        i.createdAt = at(QDate(2026, 3, 1));
    });
    // The id is set by hand because an invoice without a public number shows one made from its
    // data: creation in May 2026 and id 42 give "R2605-00042".
    const Invoice derived = h.addInvoice([](Invoice& i) { i.id = 42, i.createdAt = at(QDate(2026, 5, 4)); });
    const qint64 deletedPatient = h.addPatient("Ines", "Alt", true);
    // The name of a deleted patient is still found. Only a patient who does not exist at all, as
    // in the next invoice, is shown by the bare number.
    const Invoice ofDeleted = h.addInvoice([&](Invoice& i) { i.patientId = deletedPatient; });
    const Invoice ofNobody = h.addInvoice([](Invoice& i) { i.patientId = 9999; });

    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().completedPrescriptions.size() == 2 && vm->state().openInvoices.size() == 4 &&
               vm->patientNameForInvoice(ofDeleted) == u"Ines Alt"_qs;
    }));
    EXPECT_EQ(vm->patientNameForInvoice(ofDeleted), u"Ines Alt"_qs);
    EXPECT_EQ(vm->patientNameForInvoice(ofNobody), u"Patient 9999"_qs);
    EXPECT_EQ(vm->patientNameForInvoice(numbered), u"Lena Wagner"_qs);
    EXPECT_EQ(vm->appointmentsTextForInvoice(numbered), u"4 von 4"_qs);
    EXPECT_EQ(vm->appointmentsTextForInvoice(derived), u"-"_qs);

    // Copies of the lists, taken once. The filters work on what they are passed, so each query
    // starts from the full lists and not from the result of the one before.
    const auto prescriptions = vm->state().completedPrescriptions.items();
    const auto invoices = vm->state().openInvoices.items();
    struct Case {
        std::string query;
        std::vector<qint64> prescriptions;
        std::vector<qint64> invoices;
    };
    // Queries are trimmed and compared without regard to case. They match the texts as the rows
    // show them, so 1250 cents are found as "12,50 €" and dates in the form day.month.year.
    const std::vector<Case> cases = {
        {"", idsOf(prescriptions), idsOf(invoices)},
        {"  VON ", {*p.id}, {*numbered.id}},
        {"01.03.2026", {}, {*numbered.id}},
        {"r2606-17", {}, {*numbered.id}},
        {"R2605-00042", {}, {42}},
        {"12,50 €", {}, {*numbered.id}},
        {"ines", {}, {*ofDeleted.id}},
        {"patient 9999", {}, {*ofNobody.id}},
        {"zoe", {*open.id}, {}},
        {kToday.addDays(-5).toString(u"dd.MM.yyyy"_qs).toStdString(), {*open.id}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        vm->searchController()->setText(QString::fromStdString(c.query));
        EXPECT_EQ(idsOf(vm->filterPrescriptions(prescriptions)), c.prescriptions);
        auto wanted = c.invoices;
        std::vector<qint64> found = idsOf(vm->filterInvoices(invoices));
        // Sorted on both sides because only the set of invoices found matters here. The
        // prescriptions above are compared in their list order.
        std::sort(found.begin(), found.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted);
    }
}

TEST(InvoiceViewModelTest, ReasonAndStatusChipsNarrowTheLists) {
    Harness h;
    const Prescription complete = h.addPrescription();
    h.addAppointments(complete, 10, daysBeforeNow(2));
    const Prescription request = h.addPrescription([](Prescription& r) { r.noMoreAppointmentsConfirmedAt = daysBeforeNow(1); });
    // The confirmation alone would not be enough. The single appointment four months back puts the
    // prescription past the three-month limit.
    h.addAppointment(request, at(kToday.addMonths(-4)));
    const Invoice open = h.addInvoice();
    const Invoice reminded = h.addInvoice();
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *reminded.id}}, e.sentAt = daysBeforeNow(1); });

    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().completedPrescriptions.size() == 2 && vm->invoiceStatusKeyFor(reminded) == u"Erinnerung gesendet"_qs;
    }));
    const auto prescriptions = vm->state().completedPrescriptions.items();
    vm->toggleBillableReasonFilter(u"patientRequest"_qs, true);
    EXPECT_EQ(idsOf(vm->filterPrescriptions(prescriptions)), (std::vector<qint64>{*request.id}));
    // A hidden chip row keeps its chips in force.
    vm->toggleAbrechenbarSectionFilter();
    vm->toggleAbrechenbarSectionFilter();
    EXPECT_EQ(idsOf(vm->filterPrescriptions(prescriptions)), (std::vector<qint64>{*request.id}));
    vm->toggleBillableReasonFilter(u"patientRequest"_qs, false);
    // With no chip chosen the filter is off and lets everything through, rather than nothing.
    EXPECT_EQ(vm->filterPrescriptions(prescriptions).size(), 2u);

    const std::vector<Invoice> both = {open, reminded};
    vm->toggleInvoiceStatusFilter(u"Offen"_qs, true);
    EXPECT_EQ(idsOf(vm->filterInvoices(both)), (std::vector<qint64>{*open.id}));
    // With `false` as the second argument the status chips are left out of account, so both
    // invoices come back while the "Offen" chip is still set.
    EXPECT_EQ(idsOf(vm->filterInvoices(both, false)), (std::vector<qint64>{*open.id, *reminded.id}));
    // The toggles return the new value, so the first call after opening gives true.
    EXPECT_TRUE(vm->togglePaidSectionFilter());
    EXPECT_TRUE(vm->toggleShowExportedInvoices(true));
    EXPECT_TRUE(vm->state().showPaidSectionFilter && vm->state().showExportedInvoices);
}

TEST(InvoiceViewModelTest, EveryKeySortsTheLists) {
    Harness h;
    const qint64 anna = h.addPatient("anna", "Berg");
    const qint64 zoe = h.addPatient("Zoe", "Adler");
    // The manual mark lists these prescriptions whatever their number of appointments, which
    // leaves the tests below free to choose counts and dates for sorting.
    const auto withName = [](const char* first) {
        return [first](Prescription& r) { r.firstName = QString::fromUtf8(first), r.lastName = u"X"_qs, r.manuallyBillable = true; };
    };
    const Prescription pa = h.addPrescription(withName("anna"));
    h.addAppointments(pa, 3, daysBeforeNow(1));
    const Prescription pz = h.addPrescription(withName("Zoe"));
    h.addAppointments(pz, 1, daysBeforeNow(9));
    const Prescription stale = h.addPrescription([](Prescription& r) { r.firstName = u"Mia"_qs; });
    h.addAppointments(stale, 2, at(kToday.addMonths(-5)));
    h.addMail("open_appointments_reminder", [&](SentEmail& e) { e.prescriptionId = stale.id, e.sentAt = daysBeforeNow(30); });

    // The invoiced prescriptions, named like the billable ones.
    const Prescription qa = h.addPrescription(withName("anna"));
    h.addAppointments(qa, 3, daysBeforeNow(1));
    const Prescription qz = h.addPrescription(withName("Zoe"));
    h.addAppointments(qz, 1, daysBeforeNow(9));
    const Invoice a = h.addInvoice([&](Invoice& i) {
        i.patientId = anna, i.publicInvoiceNumber = u"r-1"_qs, i.totalCents = 500, i.createdAt = daysBeforeNow(3), i.prescriptionId = qa.id;
    });
    const Invoice z = h.addInvoice([&](Invoice& i) {
        i.patientId = zoe, i.publicInvoiceNumber = u"R-2"_qs, i.totalCents = 900, i.createdAt = daysBeforeNow(9);
    });
    const Invoice m = h.addInvoice([&](Invoice& i) {
        i.patientId = zoe, i.publicInvoiceNumber = u"R-3"_qs, i.totalCents = 100, i.createdAt = daysBeforeNow(20), i.prescriptionId = qz.id;
    });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *z.id}}, e.sentAt = daysBeforeNow(2); });
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *m.id}}, e.sentAt = daysBeforeNow(5); });
    h.addMail("invoice_dunning", [&](SentEmail& e) { e.metadata = {{"invoice_id", *m.id}}, e.sentAt = daysBeforeNow(1); });

    auto vm = h.open();
    // Names, mails and lists come from separate feeds, and the sorts by patient and status need
    // all of them to have arrived.
    ASSERT_TRUE(spinUntil([&] {
        return vm->state().completedPrescriptions.size() == 3 && vm->dunningSentDate(m) &&
               vm->patientNameForInvoice(z) == u"Zoe Adler"_qs;
    }));
    const qint64 A = *a.id, Z = *z.id, M = *m.id;
    struct InvoiceCase {
        const char* key;
        bool ascending;
        std::vector<qint64> order;
    };
    // `z` and `m` belong to the same patient, and their order turns round with the direction as
    // well. By due date, `a` is due 11 days from now (14 minus 3), `z` in 12 (14 minus 2) and `m`
    // in 29 (30 minus 1).
    const std::vector<InvoiceCase> invoiceCases = {
        {"number", true, {Z, M, A}},  // code units: upper case first
        {"patient", true, {Z, M, A}},
        {"patient", false, {A, M, Z}},
        {"latestDate", true, {M, A, Z}},
        {"latestDate", false, {Z, A, M}},  // undated first when descending
        {"total", true, {M, A, Z}},
        {"createdAt", false, {A, Z, M}},
        {"status", true, {Z, M, A}},  // "Erinnerung gesendet", "Mahnung gesendet", "Offen"
        {"paymentReminder", true, {M, Z, A}},
        {"paymentReminder", false, {A, Z, M}},
        {"dunningSent", false, {A, Z, M}},
        {"dueDate", true, {A, Z, M}},  // A: creation + 14 days, Z: reminder + 14, M: dunning + 30
        {"unknown", true, {A, Z, M}},
    };
    const std::vector<Invoice> start = {a, z, m};
    for (const InvoiceCase& c : invoiceCases) {
        SCOPED_TRACE(std::string(c.key) + (c.ascending ? " ascending" : " descending"));
        vm->sortOpenInvoices(QString::fromUtf8(c.key), c.ascending);
        if (std::string(c.key) == "unknown") continue;  // all equal: any order
        EXPECT_EQ(idsOf(vm->state().openInvoices), c.order);
        EXPECT_EQ(vm->state().openSortCol, QString::fromUtf8(c.key));
        EXPECT_EQ(vm->state().openSortAsc, c.ascending);
    }
    // Later deliveries keep the stored order.
    vm->sortOpenInvoices(u"total"_qs, false);
    h.addInvoice([&](Invoice& i) { i.totalCents = 700; });
    ASSERT_TRUE(spinUntil([&] { return vm->state().openInvoices.size() == 4; }));
    EXPECT_EQ(vm->state().openInvoices[1].totalCents, 700);

    const qint64 PA = *pa.id, PZ = *pz.id, S = *stale.id;
    // Two of the three prescriptions are equal under "reason" and "reminder", so their order
    // between themselves is left open. Those cases check only the index at which the stale one
    // stands.
    struct PrescriptionCase {
        const char* key;
        bool ascending;
        std::vector<qint64> order;  // empty: only the place of S is fixed
        std::size_t staleAt = 0;
    };
    const std::vector<PrescriptionCase> prescriptionCases = {
        {"date", false, {PA, PZ, S}},
        {"date", true, {S, PZ, PA}},
        {"patient", true, {S, PZ, PA}},  // "Mia Wagner", "Zoe X", "anna X"
        {"appointments", true, {PZ, S, PA}},
        {"reason", true, {}, 2},     // "Manuell", "Manuell", "Rezeptleiche"
        {"reminder", true, {}, 0},   // the one reminded first
        {"reminder", false, {}, 2},  // without reminder first
    };
    for (const PrescriptionCase& c : prescriptionCases) {
        SCOPED_TRACE(std::string(c.key) + (c.ascending ? " ascending" : " descending"));
        vm->sortCompletedPrescriptions(QString::fromUtf8(c.key), c.ascending);
        const auto ids = idsOf(vm->state().completedPrescriptions.items());
        if (c.order.empty())
            EXPECT_EQ(ids[c.staleAt], S);
        else
            EXPECT_EQ(ids, c.order);
    }
    EXPECT_EQ(vm->state().completedSortCol, u"reminder"_qs);
}

// ---- Rights and actions without backend

TEST(InvoiceViewModelTest, ActionsNeedTheirRights) {
    Harness h;
    // Signed in before the view model is opened, so its very first rights are those of the
    // therapist.
    h.lock.add(therapistSignedIn());
    h.setOffice([](Office&) {});
    const Invoice invoice = h.addInvoice();
    const Prescription p = h.addPrescription();
    h.addAppointments(p, 10, daysBeforeNow(1));
    auto vm = h.open();
    ASSERT_TRUE(spinUntil([&] { return vm->state().completedPrescriptions.size() == 1 && vm->state().hasOffice(); }));
    EXPECT_FALSE(vm->canEditSettings());
    EXPECT_FALSE(vm->canWorkInvoices());
    // A copy, because the actions below still need it after the list may have been rebuilt.
    const PrescriptionWithDetails details = vm->state().completedPrescriptions[0];

    EXPECT_FALSE(await(vm->markInvoicePaidManually(invoice, u"Bar"_qs)));
    await(vm->confirmCloseWithoutInvoice(details));
    await(vm->closeWithoutInvoice(details));
    await(vm->saveInvoiceNumberNext(5));
    await(vm->saveAutoReminderSettings({.dunningAfterReminderDays = 7}));
    // One message for each of the five actions above. No confirmation was asked and the cached
    // prescription is still open, so the rights are checked before anything else happens.
    EXPECT_EQ(h.toasts.of(u"blocked"_qs), QStringList(5, u"Dafür fehlt die Berechtigung."_qs));
    EXPECT_TRUE(h.alerts.empty());
    EXPECT_FALSE(await(h.db->prescriptionDao().getById(*p.id))->billingClosedAt);

    // An administrator: the rights notify once; the same rights again do not.
    QSignalSpy changes(vm.get(), &StateViewModelBase::stateChanged);
    h.lock.add(adminSignedIn());
    EXPECT_TRUE(vm->canEditSettings() && vm->canWorkInvoices());
    // Counted without running the event loop, so the notification must come directly from the
    // change of rights. Signing in with equal rights must not add another, or the screen would be
    // redrawn for nothing.
    EXPECT_EQ(changes.count(), 1);
    h.lock.add(adminSignedIn());
    EXPECT_EQ(changes.count(), 1);

    // The backend is not reachable here: the actions' own failure toasts.
    h.toasts.shown.clear();
    EXPECT_FALSE(await(vm->markInvoicePaidManually(invoice, u"Bar"_qs)));
    // An invoice without an id also answers false, but without a message: the list of toasts below
    // holds one error, and that belongs to the call before.
    EXPECT_FALSE(await(vm->markInvoicePaidManually(Invoice{}, u"Bar"_qs)));
    await(vm->saveInvoiceNumberNext(0));
    // The user declines the question. The dialog is shown, and nothing follows it: neither a
    // closing nor a toast.
    h.alertAnswer = false;
    await(vm->confirmCloseWithoutInvoice(details));
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_EQ(h.alerts[0].title, u"Ohne Rechnung abschließen"_qs);
    EXPECT_EQ(h.alerts[0].message,
              u"Das Rezept von Lena Wagner wird abgeschlossen und erscheint nicht mehr unter \"Abrechenbar\". Es wird keine "
              u"Rechnung erstellt."_qs);
    EXPECT_EQ(h.alerts[0].confirmLabel, u"Abschließen"_qs);
    EXPECT_EQ(h.alerts[0].confirmIcon, 0xE149);
    EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{
                                  {u"error"_qs, u"Rechnung konnte nicht manuell als bezahlt markiert werden."_qs},
                                  {u"blocked"_qs, u"Die Rechnungsnummer muss mindestens 1 sein."_qs},
                              }));
}

// ---- GKV counter

// One statutory prescription ready for the billing run.
void addReadyStatutoryPrescription(Harness& h) {
    // The row needs everything the billing run looks at: a finished appointment, the doctor's
    // numbers, a diagnosis, an insurer and a settled co-payment. The company name has to equal the
    // name of the insurer stored below, because the texts are what connects the two.
    const Prescription law = h.addPrescription([](Prescription& r) {
        r.insuredType = u"law"_qs, r.numberOfAppointments = 1, r.date = daysBeforeNow(20);
        r.doctorBsnr = u"123456700"_qs, r.doctorLanr = u"987654321"_qs, r.icd10Code = u"M54.5"_qs;
        r.insuranceCompany = u"AOK Nordost"_qs, r.coPaymentStatus = u"exempt"_qs;
    });
    h.addAppointment(law, daysBeforeNow(10));
    await(h.db->healthInsurerDao().insertOrUpdate(HealthInsurer{.id = 1, .officeId = 1, .name = u"AOK Nordost"_qs, .ik = u"109519005"_qs}));
    Treatment t;
    t.id = 1, t.officeId = 1, t.name = u"Krankengymnastik"_qs, t.positionNumber = u"X0501"_qs;
    await(h.db->treatmentDao().insertOrUpdate(t));
    // `nextId - 1` is the appointment added above. It holds only as long as nothing between the
    // two draws another id from the harness; the insurer and the treatment bring their own.
    await(h.db->appointmentTreatmentDao().insertAll(
        {AppointmentTreatment{.id = 1, .createdAt = kNow, .officeId = 1, .appointmentId = h.nextId - 1, .treatmentId = 1}}));
}

TEST(InvoiceViewModelTest, ABurstOfAppointmentEmissionsCostsOneGkvComputation) {
    Harness h;
    addReadyStatutoryPrescription(h);
    InvoiceViewModel::Dependencies d = h.deps();
    // Replaces the cached appointments feed, so that the test alone decides when an emission
    // comes.
    Stream<std::vector<AppointmentWithDetails>> appointments;
    d.appointments = appointments;
    auto vm = h.open(std::move(d));
    ASSERT_TRUE(spinUntil([&] { return vm->allPrescriptions().size() == 1; }));
    // Real time passes here, but the harness's timers stand still. Delays that the first
    // deliveries started remain pending and must merge with the burst that follows.
    spinUntil([] { return false; }, 300);  // the feeds settle
    for (int i = 0; i < 3; ++i) {
        appointments.add({});
        h.timers.advance(std::chrono::milliseconds(100));
    }
    // The emissions came at 0, 100 and 200 ms and the clock stood at 300. It now reads 399, which
    // is 199 ms after the last emission, and nothing may have been computed. At 500 ms exactly one
    // computation has run for all of them.
    h.timers.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(h.gkv.computations, 0);
    h.timers.advance(std::chrono::milliseconds(101));
    EXPECT_EQ(h.gkv.computations, 1);
    ASSERT_TRUE(spinUntil([&] { return vm->gkvReadyCount() == 1; }));
    // A further second brings no more: the delay runs once and does not repeat.
    h.timers.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(h.gkv.computations, 1);

    // Without statutory billing the counter drops without a computation.
    h.setOffice([](Office& o) { o.gkvEnabled = false; });
    ASSERT_TRUE(spinUntil([&] { return vm->state().hasOffice(); }));
    h.timers.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(vm->gkvReadyCount(), 0);
    EXPECT_EQ(h.gkv.computations, 1);

    // A computation that ends after dispose changes nothing.
    h.setOffice([](Office& o) { o.gkvEnabled = true; });
    ASSERT_TRUE(spinUntil([&] { return vm->gkvEnabled(); }));
    // The gate holds the next computation open after it has been counted as started. It replays
    // its value, so it does not matter whether the computation begins to listen before or after
    // the release.
    h.gkv.gate = Stream<bool>::replaying();
    vm->refreshGkvBillable();
    h.timers.advance(std::chrono::milliseconds(400));
    // Switching statutory billing back on and the explicit refresh fall into the same delay, so
    // the count rises by one and not by two.
    EXPECT_EQ(h.gkv.computations, 2);
    vm->dispose();
    h.gkv.gate->add(true);
    ASSERT_TRUE(spinUntil([&] { return h.gkv.finished == 2; }));
    // The computation ends with one ready prescription, but the view model was disposed of in the
    // meantime and must keep its 0. A refresh asked for afterwards starts nothing either.
    EXPECT_EQ(vm->gkvReadyCount(), 0);
    vm->refreshGkvBillable();
    h.timers.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(h.gkv.computations, 2);

    // Nor one that ends after the view model is gone.
    InvoiceViewModel::Dependencies again = h.deps();
    again.appointments = appointments;
    auto gone = h.open(std::move(again));
    h.gkv.gate = Stream<bool>::replaying();
    h.timers.advance(std::chrono::milliseconds(400));
    ASSERT_EQ(h.gkv.computations, 3);
    // Destroyed while its computation is still waiting at the gate. When the gate opens, the rest
    // of that computation runs without its view model and must not reach for it.
    gone.reset();
    h.gkv.gate->add(true);
    ASSERT_TRUE(spinUntil([&] { return h.gkv.finished == 3; }));
}

// The area over one statutory prescription ready to bill, once the GKV counter has counted it; none
// when it does not get there.
std::unique_ptr<InvoiceViewModel> openWithOneReadyForGkv(Harness& h) {
    // Returns null instead of asserting, because a fatal assertion needs a function without a
    // result. The callers check the pointer.
    addReadyStatutoryPrescription(h);
    auto vm = h.open(h.deps());
    if (!spinUntil([&] { return vm->allPrescriptions().size() == 1 && vm->gkvEnabled(); })) return nullptr;
    // Advanced only after the prescription and the office have arrived. Earlier, the delay could
    // run out over an empty list and the count would stay 0.
    h.timers.advance(std::chrono::milliseconds(400));
    if (!spinUntil([&] { return vm->gkvReadyCount() == 1; })) return nullptr;
    return vm;
}

TEST(InvoiceViewModelTest, ABillingRunOfTheReadyPrescriptionsClearsTheGkvBadge) {
    Harness h;
    auto vm = openWithOneReadyForGkv(h);
    ASSERT_TRUE(vm);
    const auto before = vm->badgeForTab(InvoiceTabKind::gkv);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->count, 1);

    // The tab creates the run (here its row as the cache keeps it), then asks for a refresh.
    const std::vector<GkvBillablePrescription> billable = await(h.gkv.computeBillable());
    ASSERT_EQ(billable.size(), 1u);
    await(h.db->gkvBillingRunDao().insertOrUpdate(
        GkvBillingRun{.id = 1, .officeId = 1, .createdAt = kNow, .insurerName = u"AOK Nordost"_qs,
                      .prescriptionIds = {QString::number(*billable[0].prescription.id)}, .status = u"created"_qs}));
    vm->refreshGkvBillable();
    h.timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(spinUntil([&] { return vm->gkvReadyCount() == 0; }));
    // At zero there is no badge at all, rather than one showing 0.
    EXPECT_FALSE(vm->badgeForTab(InvoiceTabKind::gkv).has_value());
}

// On the application's own timers, a refresh asked for just after the counter's delay fired (as the tab's
// and the cache's calls come): Qt gives the new delay the id of the one that fired, and the new delay still
// runs, so the run that then reaches the cache takes the badge away.
TEST(InvoiceViewModelTest, ARefreshJustAfterTheCountersDelayFiredIsCountedOnTheApplicationsTimers) {
    Harness h;
    addReadyStatutoryPrescription(h);
    InvoiceViewModel::Dependencies d = h.deps();
    // Uses real timers instead of the harness's, because the behaviour tested depends on how Qt
    // hands out timer ids.
    d.timers = &TimerSource::system();
    auto vm = h.open(std::move(d));
    ASSERT_TRUE(spinUntil([&] { return vm->gkvReadyCount() == 1; }));
    const std::vector<GkvBillablePrescription> billable = await(h.gkv.computeBillable());
    ASSERT_EQ(billable.size(), 1u);

    // Until the delay fires, with no wake-up timer of the test's own in between (it would take the id).
    const int before = h.gkv.computations;
    vm->refreshGkvBillable();
    // Blocks until an event arrives, so no polling timer is needed. The loop ends as soon as the
    // delay has fired, which lets the next refresh follow at once.
    while (h.gkv.computations == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    vm->refreshGkvBillable();
    await(h.db->gkvBillingRunDao().insertOrUpdate(
        GkvBillingRun{.id = 1, .officeId = 1, .createdAt = kNow, .insurerName = u"AOK Nordost"_qs,
                      .prescriptionIds = {QString::number(*billable[0].prescription.id)}, .status = u"created"_qs}));
    // The delay runs in real time here, hence the generous limit. The wait ends as soon as the
    // count drops.
    EXPECT_TRUE(spinUntil([&] { return vm->gkvReadyCount() == 0; }, 20000));
}

// A run that reaches the cache without the tab asking (created on another workstation and brought in by
// realtime, or stored by this one while its export file is still being saved) lowers the badge, and a
// rejected run brings its prescriptions back.
TEST(InvoiceViewModelTest, TheGkvBadgeFollowsTheBillingRunsInTheCache) {
    Harness h;
    auto vm = openWithOneReadyForGkv(h);
    ASSERT_TRUE(vm);

    const std::vector<GkvBillablePrescription> billable = await(h.gkv.computeBillable());
    ASSERT_EQ(billable.size(), 1u);
    GkvBillingRun run{.id = 1, .officeId = 1, .createdAt = kNow, .insurerName = u"AOK Nordost"_qs,
                      .prescriptionIds = {QString::number(*billable[0].prescription.id)}, .status = u"created"_qs};
    // The counter's delay passes again and again: only a refresh the change itself scheduled counts anew.
    const auto settlesAt = [&](int count) {
        return spinUntil([&] {
            h.timers.advance(std::chrono::milliseconds(400));
            return vm->gkvReadyCount() == count;
        });
    };
    await(h.db->gkvBillingRunDao().insertOrUpdate(run));
    ASSERT_TRUE(settlesAt(0));
    EXPECT_FALSE(vm->badgeForTab(InvoiceTabKind::gkv).has_value());

    // The same run with the same id, so the stored row is replaced. The prescription counts as
    // billable again because the rejected run no longer claims it.
    run.status = u"rejected"_qs;
    await(h.db->gkvBillingRunDao().insertOrUpdate(run));
    ASSERT_TRUE(settlesAt(1));
    ASSERT_TRUE(vm->badgeForTab(InvoiceTabKind::gkv).has_value());
    EXPECT_EQ(vm->badgeForTab(InvoiceTabKind::gkv)->count, 1);
}

// A computation that answers after a later one (it read the cache before the run came) does not put its
// older count back.
TEST(InvoiceViewModelTest, AnOlderGkvCountArrivingLateIsDropped) {
    Harness h;
    auto vm = openWithOneReadyForGkv(h);
    ASSERT_TRUE(vm);
    const std::vector<GkvBillablePrescription> billable = await(h.gkv.computeBillable());
    ASSERT_EQ(billable.size(), 1u);
    // Every computation has ended by now, so the finished count equals the started one, and
    // `before + 1` below is the computation that is about to be held.
    const int before = h.gkv.finished;

    // Kept in a variable of its own, so that the held computation can still be released after the
    // harness has let go of the gate.
    Stream<bool> late = Stream<bool>::replaying();
    h.gkv.resultGate = late;
    vm->refreshGkvBillable();
    h.timers.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(spinUntil([&] { return h.gkv.computations == before + 1; }));
    // Taken away so that only the computation already under way is held. The one that the billing
    // run sets off must pass freely and arrive first.
    h.gkv.resultGate.reset();

    await(h.db->gkvBillingRunDao().insertOrUpdate(
        GkvBillingRun{.id = 1, .officeId = 1, .createdAt = kNow, .insurerName = u"AOK Nordost"_qs,
                      .prescriptionIds = {QString::number(*billable[0].prescription.id)}, .status = u"created"_qs}));
    ASSERT_TRUE(spinUntil([&] {
        h.timers.advance(std::chrono::milliseconds(400));
        return vm->gkvReadyCount() == 0;
    }));
    // The held one ends now with the count from before the run.
    late.add(true);
    // All computations have ended. The short wait after it gives a late result time to reach the
    // view model, since an unchanged 0 right away would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return h.gkv.finished == h.gkv.computations; }));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(vm->gkvReadyCount(), 0);
    EXPECT_FALSE(vm->badgeForTab(InvoiceTabKind::gkv).has_value());
}

// ---- Feeds in any order

TEST(InvoiceViewModelTest, TheFeedsConvergeWhateverTheirOrder) {
    Harness h;
    // Statutory billing is switched off so that the stale statutory prescription below belongs to
    // the billable list.
    h.setOffice([](Office& o) { o.autoSendDunning = true, o.gkvEnabled = false; });
    const Prescription complete = h.addPrescription();
    h.addAppointments(complete, 10, daysBeforeNow(2));
    const Prescription stale = h.addPrescription([](Prescription& r) { r.insuredType = u"law"_qs; });
    h.addAppointments(stale, 3, at(kToday.addMonths(-4)));
    h.addMail("open_appointments_reminder", [&](SentEmail& e) { e.prescriptionId = stale.id, e.sentAt = daysBeforeNow(20); });
    const Prescription billed = h.addPrescription();
    h.addAppointments(billed, 10, daysBeforeNow(3));
    const Invoice invoice = h.addInvoice([&](Invoice& i) { i.prescriptionId = billed.id, i.patientId = *billed.patientId; });
    h.addInvoice([](Invoice& i) { i.status = u"paid"_qs; });
    // Reminded 20 days ago, so the dunning is due. The 30 € receipt covers only part of the 120 €,
    // and no bank fetch is known, so the dunning is held back.
    h.addMail("invoice_reminder", [&](SentEmail& e) { e.metadata = {{"invoice_id", *invoice.id}}, e.sentAt = daysBeforeNow(20); });
    h.addReceipt(*invoice.id, 30.0, "amount_mismatch");

    // The latest value of every feed, as the cache has them.
    InvoiceViewModel::Dependencies real = h.deps();
    // Each feed's first value is taken once and reused in all the runs, so a difference between
    // two runs can only come from the order of delivery.
    const auto prescriptions = *await(real.prescriptions.first());
    const auto invoices = *await(real.invoices.first());
    const auto patients = *await(real.patients.first());
    const auto bankRows = *await(real.bankTransactions.first());
    const auto mails = *await(real.sentEmails.first());
    const auto office = *await(real.office.first());
    const auto snapshot = *await(real.seenState.first());
    const auto permissions = *await(real.permissions.first());

    // Streams driven by hand, new for each run, so that no value from an earlier order is left in
    // them.
    struct Feeds {
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<AppointmentWithDetails>> appointments;
        Stream<std::vector<Invoice>> invoices;
        Stream<std::vector<Patient>> patients;
        Stream<std::vector<BankTransaction>> bank;
        Stream<std::vector<SentEmail>> mails;
        Stream<std::optional<Office>> office;
        Stream<InvoiceSeenStateSnapshot> seen;
        Stream<OfficePermissions> permissions;
    };
    // Holds what the user sees in the lists and texts. The defaulted comparison covers all
    // members, including ones added later.
    struct Outcome {
        std::vector<qint64> billable, open, paid;
        QStringList reasons, pills, steps, names;
        std::size_t bank = 0;
        bool operator==(const Outcome&) const = default;
    };
    const auto run = [&](std::vector<int> order) {
        Feeds f;
        InvoiceViewModel::Dependencies d = h.deps();
        d.prescriptions = f.prescriptions, d.appointments = f.appointments, d.invoices = f.invoices, d.patients = f.patients;
        d.bankTransactions = f.bank, d.sentEmails = f.mails, d.office = f.office, d.seenState = f.seen, d.permissions = f.permissions;
        // The seen state is a feed here too: nothing is marked when the view model goes.
        d.seen = nullptr;
        InvoiceViewModel vm(std::move(d));
        // The position in this list is the number used in `order`. The appointments feed delivers
        // an empty list, because the prescriptions bring their appointments with them.
        const std::vector<std::function<void()>> deliver = {
            [&] { f.prescriptions.add(prescriptions); }, [&] { f.appointments.add({}); },
            [&] { f.invoices.add(invoices); },           [&] { f.patients.add(patients); },
            [&] { f.bank.add(bankRows); },               [&] { f.mails.add(mails); },
            [&] { f.office.add(office); },               [&] { f.seen.add(snapshot); },
            [&] { f.permissions.add(permissions); },
        };
        // The state is read directly after the last delivery, without running the event loop, so
        // the view model has to work out each change at once.
        for (int i : order) deliver[i]();
        Outcome o;
        o.billable = idsOf(vm.state().completedPrescriptions.items());
        o.open = idsOf(vm.state().openInvoices);
        o.paid = idsOf(vm.state().paidInvoices);
        o.bank = vm.state().bankTransactions.size();
        for (const auto& p : vm.state().completedPrescriptions) o.reasons << billableReasonName(vm.billableReasonFor(p));
        for (const Invoice& i : vm.state().openInvoices) {
            o.pills << vm.invoiceStatusKeyFor(i);
            // Dereferenced without a check, because the invoice is not overpaid and therefore has
            // a next step. Rows that change this would need one.
            o.steps << vm.nextEscalationInfo(i)->label;
            o.names << vm.patientNameForInvoice(i);
        }
        return o;
    };
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The first outcome is checked against fixed values. Otherwise all the orders could agree on
    // the same wrong state and the test would still pass.
    const Outcome expected = run(order);
    EXPECT_EQ(expected.billable, (std::vector<qint64>{*complete.id, *stale.id}));
    EXPECT_EQ(expected.reasons, (QStringList{u"complete"_qs, u"stale"_qs}));
    EXPECT_EQ(expected.open, (std::vector<qint64>{*invoice.id}));
    EXPECT_EQ(expected.paid.size(), 1u);
    EXPECT_EQ(expected.bank, 1u);
    EXPECT_EQ(expected.pills, QStringList{u"Mahnung ausgesetzt"_qs});
    // The step still names the due date of the dunning while the pill reports it as suspended:
    // holding back changes the status and not the schedule.
    EXPECT_EQ(expected.steps, QStringList{u"Mahnung fällig am"_qs});
    EXPECT_EQ(expected.names, QStringList{u"Lena Wagner"_qs});
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(run(order), expected);
    // A fixed seed, so a failing order comes up again on the next run with the same standard
    // library. The 20 shuffles are a sample of the 362,880 possible orders of nine feeds, and the
    // trace names the shuffle that failed.
    std::mt19937 random(120);
    for (int i = 0; i < 20; ++i) {
        std::shuffle(order.begin(), order.end(), random);
        SCOPED_TRACE(i);
        EXPECT_EQ(run(order), expected);
    }
}

}  // namespace
}  // namespace halvex
