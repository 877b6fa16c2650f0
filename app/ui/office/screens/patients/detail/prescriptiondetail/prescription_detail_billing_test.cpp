// Billing: the state and pill derived from invoices, receipts and mails, the billed guard, and marking
// as billable with its problems and questions.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/sent_email_dao.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

// Builds an invoice of office 1 and patient 7. The defaults attach it to prescription 50, the one
// the tests open, with a total of 10000 cents, so a receipt of 50.0 euros is half of it and one of
// 120.0 is too much. The creation day matters where several unpaid invoices compete, since the
// newest of them becomes the primary one.
Invoice invoiceOf(qint64 id, QStringView status, int createdDay, qint64 totalCents = 10000, QStringView type = u"prescription",
                  qint64 prescriptionId = 50) {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 7, i.prescriptionId = prescriptionId;
    i.type = type.toString(), i.status = status.toString(), i.totalCents = totalCents, i.createdAt = day(createdDay);
    return i;
}

// The amount is in euros while invoice totals are in cents, so 50.0 here stands against 5000
// there. The external id and the hash are built from the id, for example "ext-3" and "h3", which
// keeps the receipts of one case distinct in both columns.
BankTransaction receipt(qint64 id, qint64 invoiceId, double euros, QStringView status = u"matched") {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.matchedInvoiceId = invoiceId, t.amount = euros, t.matchingStatus = status.toString();
    t.externalId = u"ext-"_qs + QString::number(id), t.hash = u"h"_qs + QString::number(id);
    return t;
}

// Invoice mails name their invoice in the metadata under invoice_id and leave the prescription id
// empty. The reminder about open appointments is the one case that passes prescription 50.
// Creation is fixed to day 1 for each mail, so only the sending time can tell two mails apart in
// age.
SentEmail mail(qint64 id, QStringView identifier, Json metadata, std::optional<Timestamp> sentAt,
               std::optional<qint64> prescriptionId = std::nullopt) {
    SentEmail m;
    m.id = id, m.officeId = 1, m.patientId = 7, m.templateIdentifier = identifier.toString();
    m.metadata = std::move(metadata), m.sentAt = sentAt, m.createdAt = day(1), m.prescriptionId = prescriptionId;
    return m;
}

TEST(PrescriptionDetailViewModelTest, TheInvoiceListenerDerivesBillingStateAndThePill) {
    // Overdue is judged against the current time. With the clock held at day 30, the mails sent on
    // day 20 and day 10 are exactly 10 and 20 days old, whenever the test runs.
    ScopedFixedClock clock(day(30, 12));
    struct Case {
        const char* name;
        std::vector<Invoice> invoices;
        std::vector<BankTransaction> receipts;
        std::vector<SentEmail> mails;
        // Empty leaves the practice without a value of its own, and the view model is then
        // expected to use 30 days.
        std::optional<qint64> practiceDunningDays;
        bool billed;
        std::optional<qint64> primary;
        // Empty when no receipt counts towards the primary invoice, which is not the same as zero
        // cents.
        std::optional<qint64> assigned;
        bool reminder;
        bool openReminded;
        // An empty label expects that there is no status info at all.
        QString label;
        // Zero means the colour is not compared, as in the partial payment cases, where it comes
        // from the pill and not from this page's constants.
        quint32 color;
    };
    const quint32 teal = kPrescriptionTeal, red = kPrescriptionRed, green = kPrescriptionGreen;
    const Timestamp tenDaysAgo = day(20, 12), twentyDaysAgo = day(10, 12);
    // Rows are filled by position, so a new field in Case shifts each of them. In the partial
    // payment row 50.0 and 30.0 euros give 8000 cents: the 15.0 are marked other_output and the
    // 20.0 belong to invoice 9. Padded and capitalised values such as " Paid " must match like
    // plain ones, and an invoice id in the metadata may be text or a number. Draft, cancelled and
    // storno invoices still become the primary invoice, yet do not make the prescription billed.
    const Case cases[] = {
        {"no invoice", {}, {}, {}, {}, false, {}, {}, false, false, u""_qs, 0},
        {"issued, nothing received", {invoiceOf(5, u"issued", 3)}, {}, {}, {}, true, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"paid wins over a newer issued one", {invoiceOf(5, u" Paid ", 3), invoiceOf(6, u"issued", 4)}, {}, {}, {}, true, 5,
         {}, false, false, u"Abgerechnet"_qs, green},
        {"newest first without a paid one", {invoiceOf(5, u"draft", 3), invoiceOf(6, u"draft", 9)}, {}, {}, {}, false, 6,
         {}, false, false, u"Entwurf"_qs, teal},
        {"cancelled does not count", {invoiceOf(5, u"cancelled", 3)}, {}, {}, {}, false, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"storno does not count", {invoiceOf(5, u"issued", 3, 10000, u"storno")}, {}, {}, {}, false, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"another prescription's and deleted invoices are not ours",
         {invoiceOf(5, u"issued", 3, 10000, u"prescription", 51), [] { auto i = invoiceOf(6, u"issued", 3); i.deleted = true; return i; }()},
         {}, {}, {}, false, {}, {}, false, false, u""_qs, 0},
        {"partial payment, other income left out",
         {invoiceOf(5, u"issued", 3)},
         {receipt(1, 5, 50.0), receipt(2, 5, 30.0), receipt(3, 5, 15.0, u"other_output"), receipt(4, 9, 20.0)},
         {}, {}, true, 5, 8000, false, false, u"Teilzahlung"_qs, 0},
        {"half a cent rounds away from zero", {invoiceOf(5, u"issued", 3)}, {receipt(1, 5, 0.005)}, {}, {}, true, 5, 1,
         false, false, u"Teilzahlung"_qs, 0},
        {"overpaid", {invoiceOf(5, u"issued", 3)}, {receipt(1, 5, 120.0)}, {}, {}, true, 5, 12000, false, false,
         u"Überzahlt"_qs, red},
        {"a reminder by its text id", {invoiceOf(5, u"issued", 3)}, {}, {mail(1, u" Invoice_Reminder ", {{"invoice_id", "5"}}, day(25))},
         {}, true, 5, {}, true, false, u"Erinnerung gesendet"_qs, teal},
        {"a reminder of another invoice", {invoiceOf(5, u"issued", 3)}, {}, {mail(1, u"invoice_reminder", {{"invoice_id", 6}}, day(25))},
         {}, true, 5, {}, false, false, u"Warten auf Geldeingang"_qs, teal},
        {"dunning 10 days ago, 14 days allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, tenDaysAgo)}, 14, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"dunning 20 days ago, 14 days allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo)}, 14, true, 5, {}, false, false, u"Überfällig"_qs, red},
        {"the latest dunning counts", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo), mail(2, u"invoice_dunning", {{"invoice_id", 5}}, tenDaysAgo)},
         14, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"20 days without the practice's value: 30 allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo)}, {}, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"open appointments reminded, for nothing else", {}, {},
         {mail(1, u"open_appointments_reminder", {{"invoice_id", 5}}, day(25), 50)}, {}, false, {}, {}, false, true, u""_qs, 0},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps the rows of one case out of the next, which reuses the
        // same ids.
        Harness h;
        // The office is set before the view model opens and carries nothing but the dunning days,
        // so a fallback to 30 can only come from the view model.
        h.office.read = Office{};
        h.office.read->invoiceDunningAfterDays = c.practiceDunningDays;
        // Each write is awaited before the view model opens, so no case depends on rows arriving
        // in a certain order.
        for (const Invoice& i : c.invoices) await(h.db->invoiceDao().insertOrUpdate(i));
        for (const BankTransaction& t : c.receipts) await(h.db->bankTransactionDao().insertOrUpdate(t));
        for (const SentEmail& m : c.mails) await(h.db->sentEmailDao().insertOrUpdate(m));
        auto vm = h.openStored();
        const std::size_t expectedMails = c.mails.size();
        // Deleted invoices must not reach the view model, but those of another prescription do. In
        // the case with invoice 5 of prescription 51 and the deleted invoice 6, one invoice is
        // expected in the list although none becomes primary.
        const auto liveInvoices = std::size_t(std::count_if(c.invoices.begin(), c.invoices.end(), [](const Invoice& i) { return !i.deleted; }));
        // The lists and the dunning days arrive separately, so all four have to be there before
        // anything is compared. With the invoice loaded and the receipts still on their way, a
        // partial payment would read as "Warten auf Geldeingang". Receipts for other invoices
        // count here too: the partial payment case waits for four.
        ASSERT_TRUE(spinUntil([&] {
            return vm->allInvoices.size() == liveInvoices && vm->allSentEmails.size() == expectedMails &&
                   vm->allBankTransactions.size() == c.receipts.size() &&
                   vm->dunningAfterDays == c.practiceDunningDays.value_or(30);
        }, 20000)) << c.name;
        EXPECT_EQ(vm->isBilled, c.billed) << c.name;
        // Both sides are optional, so a case without a primary invoice is compared as well and not
        // skipped.
        EXPECT_EQ(vm->primaryInvoice ? vm->primaryInvoice->id : std::nullopt, c.primary) << c.name;
        EXPECT_EQ(vm->assignedCents, c.assigned) << c.name;
        EXPECT_EQ(vm->reminderSent, c.reminder) << c.name;
        EXPECT_EQ(vm->openAppointmentsReminded, c.openReminded) << c.name;
        const auto info = vm->invoiceStatusInfo();
        // A missing info is turned into a null QString, which Qt treats as equal to the empty
        // label of the table.
        EXPECT_EQ(info ? info->label : QString(), c.label) << c.name;
        if (info && c.color) EXPECT_EQ(info->color, c.color) << c.name;
        if (info) EXPECT_NE(info->icon, 0) << c.name;
    }
}

TEST(PrescriptionDetailViewModelTest, ABilledPrescriptionRefusesTheCancellationAndIsNotOfferedForBilling) {
    ScopedFixedClock clock(day(10, 12));
    Harness h;
    Appointment a;
    a.id = 1, a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = u"planned"_qs;
    a.start = day(20, 9), a.end = day(20, 10);
    await(h.db->appointmentDao().insertOrUpdate(a));
    auto vm = h.openStored();
    // Waiting for the appointment to be offered first gives the later check its meaning: without
    // it, the list could be empty simply because nothing had loaded yet.
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 1; }, 20000));
    // The invoice is stored while the view model is open, so the billed state has to change
    // through the running listener and not through the first load.
    await(h.db->invoiceDao().insertOrUpdate(invoiceOf(5, u"issued", 3)));
    ASSERT_TRUE(spinUntil([&] { return vm->isBilled; }, 20000));
    EXPECT_TRUE(vm->futureCancelableAppointments().empty());
    EXPECT_FALSE(vm->canMarkAsBillable());
    // Called directly although nothing is offered any more, because the action has to refuse by
    // itself. The comparison with a one-element list also fails if the message is shown twice.
    await(vm->cancelAllFutureAppointments());
    EXPECT_EQ(h.toasts.of(u"info"_qs),
              QStringList{u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs});
}

TEST(PrescriptionDetailViewModelTest, MarkingAsBillableChecksTheProblemsThenAsksWhatFits) {
    // On day 25 at 12 the appointments of days 2 to 9 are over, while those of days 27 and 28 are
    // still to come.
    ScopedFixedClock clock(day(25, 12));
    struct Case {
        const char* name;
        std::optional<qint64> prescribed;
        std::vector<std::pair<int, QString>> appointments;  // day, status; reports of completed ones filled
        // Leaves the report out of completed appointments. Those with another status never get one
        // here.
        bool withoutReport = false;
        bool withoutCity = false;
        // What canMarkAsBillable returns. The action is run in either case, so the dialog texts
        // are also checked where the page would not offer it.
        bool offered;
        QString title;      // empty: no dialog
        QString message;
    };
    // The first number in the question counts all appointments created, not just those held: one
    // completed and two planned ones give "3 von 10". The future ones are named again at the end,
    // in the singular or plural, because they would be cancelled. Problems come before any
    // question, so the case without report and city shows only the list of points, though 1 of 10
    // appointments would also be incomplete.
    const Case cases[] = {
        {"8 of 10 held", 10, {{2, u"completed"_qs}, {3, u"completed"_qs}, {4, u"completed"_qs}, {5, u"completed"_qs},
                              {6, u"completed"_qs}, {7, u"completed"_qs}, {8, u"completed"_qs}, {9, u"completed"_qs}},
         false, false, true, u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 8 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz fehlender Termine abgerechnet."_qs},
        {"2 of 10 with a future one", 10, {{2, u"completed"_qs}, {28, u"planned"_qs}}, false, false, false,
         u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 2 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz fehlender Termine abgerechnet. Der zukünftige Termin wird abgesagt."_qs},
        {"2 of 10 with two future ones", 10, {{2, u"completed"_qs}, {27, u"planned"_qs}, {28, u"planned"_qs}}, false, false,
         false, u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 3 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz fehlender Termine abgerechnet. Die 2 zukünftigen Termine werden abgesagt."_qs},
        {"no prescribed count, one to come", std::nullopt, {{2, u"completed"_qs}, {27, u"planned"_qs}}, false, false, false,
         u"Als abrechenbar setzen"_qs,
         u"Es gibt 1 zukünftigen Termin zu diesem Rezept. Dieser wird abgesagt und das Rezept wird als abrechenbar gesetzt."_qs},
        {"no prescribed count, all over", std::nullopt, {{2, u"completed"_qs}}, false, false, true, u""_qs, u""_qs},
        {"no prescribed count, two to come", std::nullopt, {{2, u"completed"_qs}, {27, u"planned"_qs}, {28, u"planned"_qs}},
         false, false, false, u"Als abrechenbar setzen"_qs,
         u"Es gibt 2 zukünftige Termine zu diesem Rezept. Diese werden abgesagt und das Rezept wird als abrechenbar gesetzt."_qs},
        {"a completed one without report and no city", 10, {{2, u"completed"_qs}}, true, true, true,
         u"Abrechnen noch nicht möglich"_qs,
         u"Bitte korrigiere zuerst folgende Punkte:\n•  Bei mindestens einem Termin fehlt der Bericht.\n•  Die Adresse des Patienten ist unvollständig."_qs},
        {"a past planned one", 10, {{2, u"planned"_qs}}, false, false, true, u"Abrechnen noch nicht möglich"_qs,
         u"Bitte korrigiere zuerst folgende Punkte:\n•  Bei mindestens einem Termin fehlt der Status.\n•  Bei mindestens einem Termin fehlt der Bericht."_qs},
    };
    for (const Case& c : cases) {
        Harness h;
        // The blank city goes into the stored patient here and into the patient handed to open
        // below, so neither source can supply a complete address. Two spaces are used to show that
        // whitespace counts as empty.
        if (c.withoutCity) {
            Patient p = patientRecord();
            p.city = u"  "_qs;
            await(h.db->patientsDao().insertOrUpdate(p));
        }
        qint64 id = 1;
        for (const auto& [d, status] : c.appointments) {
            Appointment a;
            a.id = id++, a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = status;
            a.start = day(d, 9), a.end = day(d, 10);
            // A past planned appointment therefore lacks its report as well as its status, which
            // is why the last case expects both points.
            if (status == u"completed" && !c.withoutReport) a.report = u"Gut mobilisiert."_qs;
            await(h.db->appointmentDao().insertOrUpdate(a));
        }
        Prescription row = storedRow(50);
        // Replaces the count of the stored row, and clears it for the cases without a prescribed
        // number.
        row.numberOfAppointments = c.prescribed;
        Patient patient = patientRecord();
        if (c.withoutCity) patient.city = u"  "_qs;
        auto vm = h.open({.patient = patient}, PrescriptionWithDetails{.prescription = row});
        // The offer and the numbers in the question are both taken from the loaded appointments,
        // so checking earlier would see too few.
        ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == c.appointments.size(); }, 20000)) << c.name;
        EXPECT_EQ(vm->canMarkAsBillable(), c.offered) << c.name;
        // Set before the action runs, because the dialog is answered while the action is being
        // awaited.
        h.alertAnswer = false;
        await(vm->markAsBillableAction());
        // These cases leave the loop early, as there is no alert to read below. The error toast
        // shows that the update was attempted without a question.
        if (c.title.isEmpty()) {
            EXPECT_TRUE(h.alerts.empty()) << c.name;
            // Started at once; no backend answers here.
            EXPECT_EQ(h.toasts.of(u"error"_qs), QStringList{u"Fehler beim Aktualisieren des Rezepts"_qs}) << c.name;
            continue;
        }
        // An assertion that stops the test, since the next lines read the first alert and would go
        // out of range without one.
        ASSERT_EQ(h.alerts.size(), 1u) << c.name;
        EXPECT_EQ(h.alerts[0].title, c.title) << c.name;
        EXPECT_EQ(h.alerts[0].message, c.message) << c.name;
        EXPECT_TRUE(h.toasts.shown.empty()) << c.name;  // declined: nothing written
        // The list of problems can only be acknowledged, so it has a single button and no cancel
        // label.
        if (c.title == u"Abrechnen noch nicht möglich") {
            EXPECT_EQ(h.alerts[0].confirmLabel, u"Verstanden"_qs);
            EXPECT_TRUE(h.alerts[0].cancelLabel.isEmpty());
        }
    }
}

// "Termine absagen" asks about the one future appointment in the singular.
TEST(PrescriptionDetailViewModelTest, CancellingTheFutureAppointmentsAsksInTheirNumber) {
    // The appointments start on day 20, ten days after this moment, so all of them count as future
    // ones.
    ScopedFixedClock clock(day(10, 12));
    const std::pair<int, QString> cases[] = {
        {1, u"Möchtest du wirklich den zukünftigen Termin dieses Rezepts absagen?"_qs},
        {3, u"Möchtest du wirklich alle 3 zukünftigen Termine dieses Rezepts absagen?"_qs},
    };
    for (const auto& [n, question] : cases) {
        // Copied into a plain variable for the lambda below, since a structured binding itself
        // cannot be captured before C++20.
        const int count = n;
        Harness h;
        for (int i = 0; i < count; ++i) {
            Appointment a;
            a.id = i + 1, a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = u"planned"_qs;
            // One appointment a day, so three of them fall on days 20, 21 and 22 and do not
            // overlap.
            a.start = day(20 + i, 9), a.end = day(20 + i, 10);
            await(h.db->appointmentDao().insertOrUpdate(a));
        }
        auto vm = h.openStored();
        ASSERT_TRUE(spinUntil([&] { return int(vm->futureCancelableAppointments().size()) == count; }, 3000)) << count;
        // The question is declined, as only its wording is under test here.
        h.alertAnswer = false;
        await(vm->cancelAppointmentsAction());
        ASSERT_EQ(h.alerts.size(), 1u) << count;
        EXPECT_EQ(h.alerts[0].title, u"Termine absagen"_qs);
        EXPECT_EQ(h.alerts[0].message, question);
    }
}

}  // namespace
}  // namespace halvex::prescription_detail_test
