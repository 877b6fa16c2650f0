// The invoice area's actions at the stand-in: a manual payment through "mark_invoices_paid" whose paid
// invoice reaches the closed list through realtime; closing a prescription without invoice; the counter
// and reminder saves writing the practice's columns; the backend's refusals shown as the actions' own
// failures; and the held-back automatic dunning following the practice's bank sync state.
#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// `addMicros` counts in microseconds, so an hour is 3,600 seconds times 1,000,000. Half of `kHour`
// is the 30-minute appointment used below.
constexpr qint64 kHour = 3'600'000'000;
constexpr qint64 kDay = 24 * kHour;

// The member order matters twice. `practice` is built first because `therapistId`, `admin` and
// `therapist` read it in their own initializers. On the way down the members go in reverse, so the
// view models in `screens` are destroyed before `screen`, `toasts` and the two devices whose
// addresses and streams they were given.
struct InvoiceFixture {
    Practice practice = createPractice(u"Praxis an der Dreisam"_qs);
    qint64 therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    // A therapist's account on a device that believes it acts as an administrator: only the backend refuses.
    SignedInDevice therapist{addPracticeUser(practice.officeId, u"therapist"_qs), TimerSource::system()};
    RecordingToasts toasts;
    QObject screen;
    Patient patient;

    // `vm` comes last so that it is destroyed first, while the services whose streams it observes
    // still exist.
    struct Screen {
        PrescriptionServiceImpl prescriptions;
        BankTransactionServiceImpl bank;
        InvoiceSeenStateService seen;
        std::unique_ptr<InvoiceViewModel> vm;
    };
    // Held by pointer because `open` returns a reference into an entry. A second `open` may make
    // the vector reallocate, and the view model from the first call has to stay where it is.
    std::vector<std::unique_ptr<Screen>> screens;

    InvoiceFixture() {
        await(admin.sync.office.initialLoadFromRemote());
        await(therapist.sync.office.initialLoadFromRemote());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        patient = *await(admin.sync.entities.add(p));
    }

    // `paymentReason`: what the payment reason dialog answers (asked by markPaidAskingReason).
    InvoiceViewModel& open(SignedInDevice& d, std::function<QCoro::Task<std::optional<QString>>()> paymentReason = {}) {
        // Braces build the services in place inside the heap object, with `vm` left null at first,
        // because its dependencies are taken from the services of this same `Screen` in the next
        // statement.
        auto s = std::unique_ptr<Screen>(new Screen{{d.sync.entities, d.sync.links, d.details}, BankTransactionServiceImpl(d.sync.entities),
                                                    InvoiceSeenStateService(*d.local.db), nullptr});
        // Fields not named here, such as `seen` and `timers`, keep their default values. The
        // patients feed includes deleted ones, since an invoice can outlive its patient's record
        // and still has to show a name.
        s->vm = std::make_unique<InvoiceViewModel>(InvoiceViewModel::Dependencies{
            .prescriptions = s->prescriptions.observePrescriptionsWithDetails(),
            .appointments = d.appointments.observeAppointmentsWithDetails(),
            .invoices = d.sync.entities.observe<Invoice>(),
            .patients = d.sync.entities.observeAllIncludingDeleted<Patient>(),
            .bankTransactions = s->bank.observeBankTransactions(),
            .sentEmails = d.sync.entities.observe<SentEmail>(),
            .office = d.sync.office.observeOffice(),
            .seenState = s->seen.observeSnapshot(),
            .permissions = d.permissions.observe(),
            .entities = &d.sync.entities,
            .backend = d.client.client.get(),
            .settings = std::make_shared<OfficeSettingsWriter>(d.sync.entities, d.local.db->officeDao(), d.sync.office),
            .toast = &toasts,
            .paymentReason = std::move(paymentReason)});
        s->vm->attachContext(&screen);
        screens.push_back(std::move(s));
        InvoiceViewModel& vm = *screens.back()->vm;
        // An EXPECT, since a fatal assertion returns without a value and cannot be used in a
        // function that returns a reference. On a timeout the failure is recorded and the test
        // goes on with a view model that has no office yet.
        EXPECT_TRUE(spinUntil([&] { return vm.state().hasOffice(); }, 10000));
        return vm;
    }

    // Stores an issued self-payer invoice over 45.00 € through the administrator's device and
    // returns the stored row, whose id the tests dereference. `edit` runs after the defaults, so
    // it can override each of them.
    Invoice addInvoice(const std::function<void(Invoice&)>& edit = {}) {
        Invoice i;
        i.officeId = practice.officeId, i.patientId = *patient.id, i.createdAt = Clock::nowUtc();
        i.payerType = u"self_pay"_qs, i.type = u"without_prescription"_qs, i.status = u"issued"_qs, i.currency = u"EUR"_qs;
        i.totalCents = 4500;
        if (edit) edit(i);
        return *await(admin.sync.entities.add(i));
    }
    // Reads past the devices' caches, straight from the backend table with the service client, so
    // the tests compare what was really stored there. When no row has this id the result is a null
    // Json.
    Json backendRow(const QString& table, qint64 id) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
    // Writes with the service client and then reloads the office on the administrator's device, so
    // that a view model opened there afterwards starts from the new columns. The therapist's
    // device is not reloaded.
    void updateOffice(Json columns) {
        await(serviceClient()->from(u"office"_qs).update(columns).eq(u"id"_qs, practice.officeId).execute());
        await(admin.sync.office.initialLoadFromRemote());
    }
};

// `i.id` is an optional, and an empty optional never equals a number, so an invoice without an id
// is not found rather than causing an error.
bool lists(const SharedValueList<Invoice>& list, qint64 id) {
    return std::any_of(list.begin(), list.end(), [id](const Invoice& i) { return i.id == id; });
}

TEST(InvoiceViewModelITest, AManualPaymentReachesTheClosedListThroughRealtime) {
    InvoiceFixture f;
    f.admin.sync.entities.startSubscription<Invoice>();
    // The channel has to be joined before the payment is made. A change written earlier could pass
    // unnoticed, and the wait for the closed list would then time out. The supervisor may not know
    // the channel yet, hence the null check.
    ASSERT_TRUE(spinUntil([&] {
        auto* c = f.admin.sync.entities.channelSupervisor().channel(u"invoice"_qs);
        return c && c->isJoined();
    }, 10000));
    const Invoice invoice = f.addInvoice();
    InvoiceViewModel& vm = f.open(f.admin);
    ASSERT_TRUE(spinUntil([&] { return lists(vm.state().openInvoices, *invoice.id); }));

    // The reason is passed with blanks around it on purpose: the stored note must hold
    // "Barzahlung" without them.
    EXPECT_TRUE(await(vm.markInvoicePaidManually(invoice, u"  Barzahlung "_qs)));
    EXPECT_EQ(f.toasts.of(u"info"_qs), QStringList{u"Rechnung wurde manuell als bezahlt markiert."_qs});
    ASSERT_TRUE(spinUntil([&] { return lists(vm.state().paidInvoices, *invoice.id); }, 10000));
    EXPECT_FALSE(lists(vm.state().openInvoices, *invoice.id));
    const Json row = f.backendRow(u"invoice"_qs, *invoice.id);
    EXPECT_EQ(row["status"], "paid");
    // The notes column is stored encrypted, so the text is decrypted first and only then parsed as
    // JSON.
    const Json notes = Json::parse(FieldCrypto::instance().decrypt(QString::fromStdString(row["notes"].get<std::string>())).toStdString());
    EXPECT_EQ(notes["manual_payment_reason"], "Barzahlung");

    // Nothing left to mark: the backend answers "updated": 0.
    EXPECT_FALSE(await(vm.markInvoicePaidManually(invoice, u"Bar"_qs)));
    // A backend refusal: the action's own failure.
    const Invoice other = f.addInvoice();
    InvoiceViewModel& refused = f.open(f.therapist);
    EXPECT_FALSE(await(refused.markInvoicePaidManually(other, u"Bar"_qs)));
    EXPECT_EQ(f.backendRow(u"invoice"_qs, *other.id)["status"], "issued");
    // Both view models share `toasts`. The two entries are the second attempt on the paid invoice,
    // where the backend updated nothing, and the therapist's refused attempt.
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList(2, u"Rechnung konnte nicht manuell als bezahlt markiert werden."_qs));
}

TEST(InvoiceViewModelITest, MarkedPaidWithItsReasonTheInvoiceLeavesTheWaitingTabOfASecondClient) {
    InvoiceFixture f;
    // A second device signed in to the same administrator account. It never acts itself, so
    // whatever changes in its lists must have come in through its realtime subscription.
    SignedInDevice second{f.practice.adminEmail, TimerSource::system()};
    await(second.sync.office.initialLoadFromRemote());
    second.sync.entities.startSubscription<Invoice>();
    ASSERT_TRUE(spinUntil([&] {
        auto* c = second.sync.entities.channelSupervisor().channel(u"invoice"_qs);
        return c && c->isJoined();
    }, 10000));
    const Invoice invoice = f.addInvoice();
    const Invoice kept = f.addInvoice();
    // The dialog reads `answer` by reference each time it is asked. Empty at first, it plays a
    // cancelled dialog; once a text is assigned, the same dialog confirms with that reason.
    std::optional<QString> answer;
    int asked = 0;
    InvoiceViewModel& marking = f.open(f.admin, [&]() -> QCoro::Task<std::optional<QString>> {
        ++asked;
        co_return std::optional<QString>(answer);
    });
    InvoiceViewModel& watching = f.open(second);
    ASSERT_TRUE(spinUntil([&] { return lists(watching.state().openInvoices, *invoice.id); }, 10000));
    // Both clients must list the invoice before the first action: the marking one works by id
    // alone, and for the watching one its later disappearance would otherwise prove nothing.
    ASSERT_TRUE(spinUntil([&] { return lists(marking.state().openInvoices, *invoice.id); }, 10000));
    const auto waitingBadge = [&] { return watching.badgeForTab(InvoiceTabKind::warten).value_or(MainNavBadge{}).count; };
    EXPECT_EQ(waitingBadge(), 2);

    // The dialog gives no reason: nothing is marked.
    await(marking.markPaidAskingReason(*invoice.id));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.backendRow(u"invoice"_qs, *invoice.id)["status"], "issued");

    answer = u"Mit Karte bezahlt"_qs;
    await(marking.markPaidAskingReason(*invoice.id));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.backendRow(u"invoice"_qs, *invoice.id)["status"], "paid");
    ASSERT_TRUE(spinUntil([&] { return !lists(watching.state().openInvoices, *invoice.id); }, 10000));
    EXPECT_TRUE(lists(watching.state().paidInvoices, *invoice.id));
    // The second invoice was not touched, so it has to stay in the waiting list and take the badge
    // from 2 to 1 rather than away.
    EXPECT_TRUE(lists(watching.state().openInvoices, *kept.id));
    EXPECT_EQ(waitingBadge(), 1);
}

TEST(InvoiceViewModelITest, ClosingWithoutInvoiceAndTheSettingsWriteTheirColumnsOnly) {
    InvoiceFixture f;
    Prescription rx;
    rx.officeId = f.practice.officeId, rx.patientId = f.patient.id, rx.createdAt = Clock::nowUtc();
    rx.numberOfAppointments = 2, rx.insuredType = u"selfPayer"_qs, rx.firstName = u"Ida"_qs, rx.lastName = u"Brandt"_qs;
    const Prescription stored = *await(f.admin.sync.entities.add(rx));
    // Two completed half-hour appointments, one and two days back, match the prescribed count of
    // 2. That is what makes the prescription appear as billable so that it can be closed.
    for (int i = 1; i <= 2; ++i) {
        Appointment a;
        a.officeId = f.practice.officeId, a.patientId = *f.patient.id, a.therapistId = f.therapistId, a.prescriptionId = stored.id;
        a.start = Clock::nowUtc().addMicros(-i * kDay), a.end = a.start.addMicros(kHour / 2), a.status = u"completed"_qs;
        ASSERT_TRUE(await(f.admin.sync.entities.add(a)));
    }
    const Invoice untouched = f.addInvoice();
    // Kept as the whole backend row, so that the comparison at the end notices a change in any
    // column.
    const Json invoiceBefore = f.backendRow(u"invoice"_qs, *untouched.id);

    InvoiceViewModel& vm = f.open(f.admin);
    ASSERT_TRUE(spinUntil([&] { return vm.state().completedPrescriptions.size() == 1; }, 10000));
    await(vm.closeWithoutInvoice(vm.state().completedPrescriptions[0]));
    EXPECT_FALSE(f.backendRow(u"prescription"_qs, *stored.id)["billing_closed_at"].is_null());
    ASSERT_TRUE(spinUntil([&] { return vm.state().completedPrescriptions.empty(); }));

    // Each save answers whether it stored.
    EXPECT_TRUE(await(vm.saveInvoiceNumberNext(42)));
    // Zero is below the smallest allowed number: the save answers false and the column keeps the
    // 42 stored just before.
    EXPECT_FALSE(await(vm.saveInvoiceNumberNext(0)));
    EXPECT_EQ(f.backendRow(u"office"_qs, f.practice.officeId)["invoice_number_next"], 42);
    // The four numbers 10, 500, 21 and 45 all differ, so a value written to the wrong column shows
    // up in the checks below.
    EXPECT_TRUE(await(vm.saveAutoReminderSettings({.dunningAfterReminderDays = 10,
                                       .dunningFeeCents = 500,
                                       .paymentReminderAfterDays = 21,
                                       .autoSendPaymentReminders = true,
                                       .invoiceDunningAfterDays = 45,
                                       .autoSendDunning = true})));
    const Json office = f.backendRow(u"office"_qs, f.practice.officeId);
    EXPECT_EQ(office["auto_send_payment_reminders"], true);
    EXPECT_EQ(office["payment_reminder_after_days"], 21);
    EXPECT_EQ(office["dunning_after_reminder_days"], 10);
    EXPECT_EQ(office["invoice_dunning_after_days"], 45);
    EXPECT_EQ(office["dunning_fee_cents"], 500);
    EXPECT_EQ(office["auto_send_dunning"], true);
    // The local mirror feeds the practice record back: the due dates follow the new days.
    ASSERT_TRUE(spinUntil([&] { return vm.state().office->paymentReminderAfterDays == 21; }));
    EXPECT_EQ(vm.state().office->invoiceNumberNext, 42);
    // No reminder was sent for this invoice, so it is due 21 days after its creation. The
    // comparison is by local calendar date.
    EXPECT_EQ(vm.invoiceDueDate(untouched).toLocal().date(), untouched.createdAt.toLocal().date().addDays(21));
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{
                                  {u"info"_qs, u"Rezept ohne Rechnung abgeschlossen."_qs},
                                  {u"info"_qs, u"Nächste Rechnungsnummer gespeichert."_qs},
                                  {u"blocked"_qs, u"Die Rechnungsnummer muss mindestens 1 sein."_qs},
                                  {u"info"_qs, u"Einstellungen gespeichert."_qs},
                              }));

    // The backend refuses the therapist's saves: their own failures, nothing written.
    f.toasts.shown.clear();
    InvoiceViewModel& refused = f.open(f.therapist);
    EXPECT_FALSE(await(refused.saveInvoiceNumberNext(7)));
    EXPECT_FALSE(await(refused.saveAutoReminderSettings({.dunningAfterReminderDays = 3, .dunningFeeCents = 0, .paymentReminderAfterDays = 3})));
    EXPECT_EQ(f.toasts.shown, (std::vector<RecordedToast>{
                                  {u"error"_qs, u"Rechnungsnummer konnte nicht gespeichert werden."_qs},
                                  {u"error"_qs, u"Einstellungen konnten nicht gespeichert werden."_qs},
                              }));
    const Json after = f.backendRow(u"office"_qs, f.practice.officeId);
    EXPECT_EQ(after["invoice_number_next"], 42);
    EXPECT_EQ(after["payment_reminder_after_days"], 21);
    // No action of the area wrote an invoice row.
    EXPECT_EQ(f.backendRow(u"invoice"_qs, *untouched.id), invoiceBefore);
}

TEST(InvoiceViewModelITest, AnAutomaticDunningIsHeldBackUntilTheBankDataAreFresh) {
    InvoiceFixture f;
    // The invoice is 40 days old and its reminder 15 days, so the next step, the dunning, is
    // already due. Without that, none of the cases below could show a held-back dunning.
    const Invoice invoice = f.addInvoice([](Invoice& i) { i.createdAt = Clock::nowUtc().addMicros(-40 * kDay); });
    // Written only to the device's local database. `sentAt` stays empty, so the creation time 15
    // days back counts as the time of sending.
    SentEmail reminder;
    reminder.id = 1, reminder.officeId = f.practice.officeId, reminder.templateIdentifier = u"invoice_reminder"_qs;
    reminder.status = u"sent"_qs, reminder.provider = u"resend"_qs, reminder.metadata = {{"invoice_id", *invoice.id}};
    reminder.createdAt = reminder.updatedAt = Clock::nowUtc().addMicros(-15 * kDay);
    await(f.admin.local.db->sentEmailDao().insertOrUpdate(reminder));

    // An empty `fetchedHoursAgo` means no sync row at all, and a null `lastError` becomes SQL
    // NULL. `pill` is the expected status text.
    struct Case {
        const char* name;
        const char* connection;
        std::optional<int> fetchedHoursAgo;
        const char* lastError;
        const char* pill;
    };
    // The 23 and 25 hours lie on either side of the 24-hour limit. Apart from the blank error, the
    // later cases change a single condition against "fresh", so each one alone is shown to hold
    // the dunning back.
    const std::vector<Case> cases = {
        {"fresh", "connected", 23, nullptr, "Erinnerung gesendet"},
        {"a blank error is none", "connected", 23, "  ", "Erinnerung gesendet"},
        {"more than 24 hours", "connected", 25, nullptr, "Mahnung ausgesetzt"},
        {"an error", "connected", 23, "timeout", "Mahnung ausgesetzt"},
        {"not connected", "pending", 23, nullptr, "Mahnung ausgesetzt"},
        {"never fetched", "connected", std::nullopt, nullptr, "Mahnung ausgesetzt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString office = QString::number(f.practice.officeId);
        // The cases share one practice, so the row of the case before has to go first. "never
        // fetched" relies on it being absent.
        StandIn::instance().psql(u"DELETE FROM public.bank_sync_state WHERE office_id = "_qs + office);
        if (c.fetchedHoursAgo)
            StandIn::instance().psql(u"INSERT INTO public.bank_sync_state (office_id, last_fetched_at, last_error) VALUES (%1, "
                                     u"now() - interval '%2 hours', %3)"_qs.arg(office)
                                         .arg(*c.fetchedHoursAgo)
                                         .arg(c.lastError ? u"'"_qs + QString::fromUtf8(c.lastError) + u"'"_qs : u"NULL"_qs));
        f.updateOffice({{"auto_send_dunning", true}, {"bank_connection_status", c.connection}});
        InvoiceViewModel& vm = f.open(f.admin);
        ASSERT_TRUE(spinUntil([&] { return lists(vm.state().openInvoices, *invoice.id) && vm.paymentReminderSentDate(invoice); }));
        if (c.fetchedHoursAgo) {
            ASSERT_TRUE(spinUntil([&] { return vm.bankLastFetchedAt().has_value(); }));
        } else {
            spinUntil([] { return false; }, 500);  // the read of the sync state finds no row
        }
        EXPECT_EQ(vm.invoiceStatusKeyFor(invoice), QString::fromUtf8(c.pill));
        // In "never fetched" the dunning is held back although no error is reported: the missing
        // fetch is a reason of its own.
        EXPECT_EQ(vm.bankSyncHasError(), c.lastError && QString::fromUtf8(c.lastError).trimmed().size() > 0);
    }
}

}  // namespace
}  // namespace halvex
