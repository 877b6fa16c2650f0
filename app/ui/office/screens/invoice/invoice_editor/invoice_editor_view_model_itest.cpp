// The invoice editor's writes at the stand-in, from a signed-in device with its encrypted cache: the
// draft save (new, updated, manual, no-show, a dunning fee booked meanwhile, moved service dates, each
// refused step), the create-and-send run (number, enciphered PDF, mail or letter, issue, tracking,
// each failure and what it leaves), closing without invoice, and the backend keeping issued invoices
// as they were sent.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/confirmed_writes.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/pdf_tools.h"
#include "core/clock.h"
#include "data/billing/invoice_number_service.h"
#include "data/billing/invoice_rules.h"
#include "data/crypto/file_crypto.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/tracking/tracking_service.h"
#include "stand_in.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/told_where.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"

#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Microseconds, because addMicros takes the product: an appointment's 30 * kMinute is
// 1'800'000'000, which is half an hour.
constexpr qint64 kMinute = 60'000'000;
// The hour is local time, so the calendar day of the result is the day passed in. Stored service
// dates are compared as plain days, such as "2026-03-02", and 9 o'clock lies far enough from
// midnight that the day reads the same in nearby time zones.
Timestamp march(int day, int hour = 9) { return Timestamp::localFromParts(QDate(2026, 3, day), QTime(hour, 0)); }

// One practice with a therapist and a patient with an e-mail address, on one admin device.
struct EditorFixture {
    // The members build on each other in the order they are declared: the therapist and the device
    // need the practice, and the services below need the device's sync parts. They are destroyed
    // in reverse, so `admin` outlives the services made from it. Moving a declaration upwards
    // would use a member before it is constructed.
    Practice practice = createPractice(u"Praxis am Kanal"_qs);
    qint64 therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    PrescriptionServiceImpl prescriptions{admin.sync.entities, admin.sync.links, admin.details};
    // The office service is handed over as a callable that captures `this`, so the fixture has to
    // stay at one address for its whole life. The QObject member keeps it from being copied or
    // moved.
    PatientServiceImpl patients{admin.sync.entities, admin.details, *admin.client,
                                [this]() -> OfficeService& { return admin.sync.office; }};
    TherapistServiceImpl therapists{admin.sync.entities, admin.sync.children, admin.sync.links, admin.details};
    InvoicePdfServiceImpl pdf{*admin.client};
    InvoiceNumberService numbers{*admin.client};
    TrackingServiceImpl tracking{*admin.client};
    RecordingToasts toasts;
    // Stands for the screen: open() attaches it as the context of the view model. The editor asks
    // to close only while its screen is shown, so the tests that count closeRequested need this
    // object alive.
    QObject screen;
    // Unique for each fixture, because outboxMails() counts by recipient alone. A fixed address
    // would also count the mails of other tests in the same outbox.
    QString email = uniqueEmail(u"ida"_qs);
    Patient patient;

    // Practice and therapist were created at the backend, past this device, so its cache has to
    // load them first. The patient is added through the device itself and therefore needs no load;
    // the returned row replaces the local one because it carries the id.
    EditorFixture() {
        await(admin.sync.office.initialLoadFromRemote());
        await(admin.sync.entities.initialLoadFromRemote<Therapist>());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Voss"_qs, p.email = email;
        p.insuranceType = u"selfPayer"_qs;
        patient = *await(admin.sync.entities.add(p));
    }
    // Another desk of `first`'s practice, its cache loaded with what `first` stored so far.
    struct SecondDesk {};
    // The initialisers take the first desk's practice, therapist, address and patient in place of
    // the defaults, so no second practice is created. The other members are still built anew,
    // which gives this desk its own sign-in, client and cache for the same admin account. The
    // cache is a snapshot: what `first` saves after this constructor is not loaded by it.
    EditorFixture(const EditorFixture& first, SecondDesk)
        : practice(first.practice), therapistId(first.therapistId), email(first.email), patient(first.patient) {
        await(admin.sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"prescription"_qs, u"appointment"_qs, u"invoice"_qs})
            await(admin.sync.entities.loadTable(table));
        // Invoice lines belong to the one-to-many service and are loaded there. Without them the
        // second desk would know the draft invoice but not the lines it is to open with.
        await(admin.sync.children.loadTable(u"invoice_item"_qs));
    }
    // Runs before the members are destroyed. The wait gives work that a test started without
    // awaiting, such as a tracking event, time to end while the services and the client it uses
    // still exist.
    ~EditorFixture() { spinFor(100); }

    // The insured type decides the payer of the invoice: "professionalAssociation" leads to the
    // payer "accident_insurer". The prescription is dated 1 March, before the appointments, which
    // the tests place from 2 March on.
    Prescription addPrescription(const char* insuredType = "private") {
        Prescription rx;
        rx.officeId = practice.officeId, rx.patientId = patient.id, rx.insuredType = QString::fromUtf8(insuredType);
        rx.createdAt = march(1), rx.date = march(1).toUtc();
        return *await(admin.sync.entities.add(rx));
    }
    // Adds a visit from 9:00 to 9:30 on the given day in March. Without a prescription id it is an
    // appointment without prescription. The status matters to the save: "didNotShowUp" and
    // "canceledLate" are the ones whose invoiced appointments the tests expect to be marked as
    // non-billable.
    Appointment addAppointment(std::optional<qint64> prescriptionId, int day, const char* status = "completed") {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = *patient.id, a.therapistId = therapistId;
        a.prescriptionId = prescriptionId, a.start = march(day), a.end = march(day).addMicros(30 * kMinute);
        a.status = QString::fromUtf8(status);
        const Appointment added = *await(admin.sync.entities.add(a));
        // As in the calendar, the editor opens on an appointment its read model already lists.
        EXPECT_TRUE(await(untilListed(admin.appointments.observeAppointmentsWithDetails(), {*added.id},
                                      std::chrono::seconds(10))));
        return added;
    }

    // `toast` none: the recording toasts.
    std::unique_ptr<InvoiceEditorViewModel> open(InvoiceEditorRouteArgs args, ToastService* toast = nullptr) {
        // Passes a value for each field of Dependencies, so nothing in the test depends on what
        // the registry holds. The services are those of this fixture, which means the returned
        // editor must be destroyed before the fixture is.
        auto vm = std::make_unique<InvoiceEditorViewModel>(
            args, InvoiceEditorViewModel::Dependencies{.prescriptions = &prescriptions,
                                                       .appointments = &admin.appointments,
                                                       .entities = &admin.sync.entities,
                                                       .children = &admin.sync.children,
                                                       .office = &admin.sync.office,
                                                       .invoicePdf = &pdf,
                                                       .numbers = &numbers,
                                                       .tracking = &tracking,
                                                       .patients = &patients,
                                                       .therapists = &therapists,
                                                       .backend = admin.client.client.get(),
                                                       .toast = toast ? toast : &toasts});
        vm->attachContext(&screen);
        // The constructor above has already started the load, so the spy can count its end only
        // because the signal comes later, out of the event loop that spinUntil runs. An editor
        // whose load had ended inside the constructor would leave the count at 0 and run into the
        // ten seconds.
        QSignalSpy finished(vm.get(), &InvoiceEditorViewModel::loadFinished);
        EXPECT_TRUE(spinUntil([&] { return finished.count() == 1; }, 10000));
        EXPECT_FALSE(vm->state().isLoading);
        // Drops what the load told, so a test sees just the toasts of its own steps. It also wipes
        // those of earlier editors of the same fixture: a check on older toasts has to come before
        // the next open().
        toasts.shown.clear();
        return vm;
    }
    // Replaces the lines in the state directly, past upsertItem and its rules on blank
    // descriptions, quantities and dunning fees. The remembered fingerprint of the saved lines
    // stays as it was, so lines that differ from it count as unsaved changes.
    static void setLines(InvoiceEditorViewModel& vm, std::vector<InvoiceLineDraft> lines) {
        vm.setState(vm.state().copyWith({.items = std::move(lines)}));
    }

    // The invoice and its live lines as the backend holds them.
    static Invoice stored(qint64 id) { return Invoice::fromJson(readRow("invoice", id)); }
    // Reads with the service client rather than the device's cache, so it shows what was really
    // written. Rows come in the order of their ids and go through the editor's own fingerprint,
    // for example "KG|3|2550;Fango|1|1800" for description, quantity and unit price in cents. The
    // result can therefore be compared directly with the fingerprint of an editor's lines, order
    // included.
    static QString storedLines(qint64 invoiceId) {
        TestClient service = serviceClient();
        const Json rows =
            await(service->from(u"invoice_item"_qs).select().eq(u"invoice_id"_qs, invoiceId).order(u"id"_qs).rows());
        std::vector<InvoiceLineDraft> lines;
        for (const Json& r : rows) lines.push_back(InvoiceLineDraft::fromItem(InvoiceItem::fromJson(r)));
        return invoice_editor::itemsFingerprint(lines);
    }
    // Counts the practice's invoices whatever their status. The tests compare it with a value
    // taken earlier, so that a save which should update an invoice but creates a second one shows
    // up as one too many.
    qint64 invoiceCount() const {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM public.invoice WHERE office_id = %1"_qs.arg(practice.officeId))
            .toLongLong();
    }
    qint64 outboxMails() const {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.outbox_mail WHERE recipient = '%1'"_qs.arg(email))
            .toLongLong();
    }
    // Events are sent without the run waiting for them, so a caller that expects one polls this
    // with spinUntil. Checking right after the run could come too early.
    Json trackingEvents(const char* event) const {
        TestClient service = serviceClient();
        return await(service->from(u"tracking_event"_qs)
                         .select()
                         .eq(u"office_id"_qs, practice.officeId)
                         .eq(u"event"_qs, event)
                         .rows());
    }
};

// Refuses every update of a table's rows that meet a condition (the client's and the backend's alike).
struct RefusedUpdate {
    QString table;
    // Both texts are pasted into the SQL as they are. The condition sees the new row as NEW and
    // has to name the practice, since the trigger sits on the shared table and would otherwise
    // refuse the updates of others too. The trigger has a fixed name, so a table can carry just
    // one such refusal at a time. The exception makes PostgreSQL undo the whole statement, not
    // only the one row.
    RefusedUpdate(const QString& table, const QString& condition) : table(table) {
        StandIn::instance().psql(
            uR"(CREATE OR REPLACE FUNCTION public.itest_fail() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001'; END $$;)"_qs);
        StandIn::instance().psql(
            u"CREATE TRIGGER itest_refused_update BEFORE UPDATE ON public.%1 FOR EACH ROW "
            u"WHEN (%2) EXECUTE FUNCTION public.itest_fail();"_qs.arg(table, condition));
    }
    // The refusal lasts exactly as long as the object, so the tests put it in a block of its own
    // around the step that is to fail. The function remains in the database; without a trigger it
    // does nothing, and the next refusal replaces it.
    ~RefusedUpdate() {
        StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_refused_update ON public.%1;"_qs.arg(table));
    }
};

// The total is 3 * 2550 + 1800 = 9450 cents, the figure several tests below compare with. The
// lines name no appointment, so saving them gives no reason to mark one as non-billable.
const std::vector<InvoiceLineDraft> kLines = {{.description = u"KG"_qs, .quantity = 3, .unitPriceCents = 2550},
                                              {.description = u"Fango"_qs, .quantity = 1, .unitPriceCents = 1800}};

// Follows one draft through five saves: created, saved unchanged, saved with a further line, with
// a moved date and with the date moved back. The two appointments on 2 and 9 March supply the
// service dates for the last part.
TEST(InvoiceEditorStandInTest, APrescriptionDraftIsCreatedThenUpdatedWithItsLines) {
    EditorFixture f;
    const Prescription rx = f.addPrescription("professionalAssociation");
    f.addAppointment(rx.id, 2);
    f.addAppointment(rx.id, 9);
    auto vm = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*vm, kLines);

    // Compared again after the later saves: before + 1 shows that the first save created the
    // invoice and the next ones found it through the state.
    const qint64 before = f.invoiceCount();
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(f.toasts.of(u"info"_qs), QStringList{u"Rechnungsentwurf gespeichert."_qs});
    ASSERT_TRUE(vm->state().invoice && vm->state().invoice->id);
    const qint64 id = *vm->state().invoice->id;
    Invoice stored = EditorFixture::stored(id);
    EXPECT_EQ(stored.type, u"prescription"_qs);
    EXPECT_EQ(stored.status, u"draft"_qs);
    EXPECT_EQ(stored.currency, u"EUR"_qs);
    EXPECT_EQ(stored.payerType, u"accident_insurer"_qs);
    EXPECT_EQ(stored.prescriptionId, rx.id);
    EXPECT_EQ(stored.patientId, *f.patient.id);
    EXPECT_FALSE(stored.notes);
    // The dates are still those of the appointments, so the column stays null and the paper takes
    // the appointments' starts.
    EXPECT_FALSE(stored.serviceDates);
    EXPECT_FALSE(stored.publicInvoiceNumber);
    EXPECT_EQ(stored.totalCents, 3 * 2550 + 1800);
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800"_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // The second save updates the same invoice; the accountant's export time goes with a new total.
    updateEnciphered("invoice", id, {{"datev_exported_at", "2026-03-20T10:00:00Z"}});
    // The export time was written past the editor, so the state receives the row as it now stands.
    // The save that follows leaves the total at 9450 and must keep the export time; the one after
    // it raises the total to 11450 and must clear it.
    vm->setState(vm->state().copyWith({.invoice = EditorFixture::stored(id)}));
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_TRUE(EditorFixture::stored(id).datevExportedAt);
    // No index is given, so this adds a line: 2 * 1000 cents on top of 9450.
    vm->upsertItem(u"Wärme"_qs, 2, 1000);
    EXPECT_TRUE(vm->hasUnsavedChanges());
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(f.invoiceCount(), before + 1);
    stored = EditorFixture::stored(id);
    EXPECT_EQ(stored.totalCents, 3 * 2550 + 1800 + 2000);
    EXPECT_FALSE(stored.datevExportedAt);
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800;Wärme|2|1000"_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // Service dates are stored only once one is moved away from its appointment's day.
    vm->setServiceDate(1, march(10, 15));
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(EditorFixture::stored(id).serviceDates, u"[\"2026-03-02\",\"2026-03-10\"]"_qs);
    vm->setServiceDate(1, march(9));
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_FALSE(EditorFixture::stored(id).serviceDates);
}

// A manual invoice stores the encoding of empty metadata in its notes, not null, whereas the
// no-show invoice stores the id of the missed appointment there. Both are paid by the patient.
TEST(InvoiceEditorStandInTest, ManualAndNoShowInvoicesCarryTheirAppointmentsInTheNotes) {
    EditorFixture f;
    auto manual = f.open({.manualPatientId = f.patient.id});
    manual->upsertItem(u"Beratung"_qs, 1, 6000);
    EXPECT_TRUE(await(manual->saveInvoiceDraft()));
    const Invoice m = EditorFixture::stored(*manual->state().invoice->id);
    EXPECT_EQ(m.type, u"without_prescription"_qs);
    EXPECT_EQ(m.payerType, u"self_pay"_qs);
    EXPECT_FALSE(m.prescriptionId);
    EXPECT_EQ(m.notes, encodeInvoiceMetadata({}));

    const Prescription rx = f.addPrescription("law");
    const Appointment missed = f.addAppointment(rx.id, 4, "didNotShowUp");
    // Both ids are passed. The no-show appointment is tested before the prescription, so this
    // opens the fee and not the prescription's invoice, and the payer is "self_pay" although the
    // prescription's insured type is "law".
    auto noShow = f.open({.prescriptionId = rx.id, .noShowAppointmentId = missed.id});
    ASSERT_EQ(noShow->state().items.size(), 1u);
    // Keeps the suggested description and the link to the missed appointment and sets a price of
    // 2500 cents, so that the saved fee does not depend on an amount set elsewhere.
    EditorFixture::setLines(
        *noShow,
        {{.description = noShow->state().items[0].description, .unitPriceCents = 2500, .appointmentId = missed.id}});
    EXPECT_TRUE(await(noShow->saveInvoiceDraft()));
    const Invoice n = EditorFixture::stored(*noShow->state().invoice->id);
    EXPECT_EQ(n.type, u"no_show"_qs);
    EXPECT_EQ(n.payerType, u"self_pay"_qs);
    EXPECT_EQ(decodeInvoiceMetadata(n.notes).appointmentIds, std::vector<qint64>{*missed.id});
    EXPECT_EQ(readRow("appointment", *missed.id)["non_billable"], true);
    // The mark was checked at the backend above; here the device's own cache has to show it too.
    // The cached row may follow a little later, so its current value is read again and again for
    // up to five seconds.
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto a = await(f.admin.sync.entities.observeById<Appointment>(*missed.id).first());
            // The read can give no value at all, or a value without a row, so both levels are
            // tested before the field is read.
            return a && *a && (*a)->nonBillable;
        },
        5000));
}

// The editor's state does not hold the fee when it saves, so a save that simply replaced the
// stored lines with its own would delete it. The test checks that the fee is kept, counted in the
// total and taken over into the editor.
TEST(InvoiceEditorStandInTest, ADunningFeeBookedMeanwhileSurvivesTheSave) {
    EditorFixture f;
    auto vm = f.open({.manualPatientId = f.patient.id});
    EditorFixture::setLines(*vm, kLines);
    ASSERT_TRUE(await(vm->saveInvoiceDraft()));
    const qint64 id = *vm->state().invoice->id;

    // The dunning notice books its fee at the backend; the device learns of it.
    insertEnciphered(f.practice.officeId, "invoice_item",
                     {{"invoice_id", id},
                      {"description", "Mahngebühr"},
                      {"quantity", 1},
                      {"unit_price_cents", 500},
                      {"total_cents", 500}});
    // Brings the fee into the device's cache only. The open editor still shows KG and Fango, and
    // it is the save that has to bring the fee and the new line together.
    await(f.admin.sync.children.initialLoadFromRemote<InvoiceItem>());
    vm->upsertItem(u"Wärme"_qs, 1, 1000);
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    // The fee was inserted before the save added "Wärme", so it has the lower id and comes first.
    // The total is 7650 + 1800 + 1000 + 500 = 10950 cents.
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800;Mahngebühr|1|500;Wärme|1|1000"_qs);
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 7650 + 1800 + 1000 + 500);
    // The editor shows the lines as stored: the fee where it was booked, the new line after it.
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), EditorFixture::storedLines(id));
    EXPECT_TRUE(vm->state().items[2].isServerBooked());

    // Lines that hold the fee themselves get no second one.
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800;Mahngebühr|1|500;Wärme|1|1000"_qs);
}

// Two desks edit one draft, each from what it opened with, neither cache having the other's save: a
// line changed at one and only the service date at the other, then a line each, keep both (the total
// follows the stored lines); the same line changed by both refuses the second, whose editor keeps what
// was typed while its cache already holds the stored lines, so that reopened it saves.
TEST(InvoiceEditorStandInTest, TwoDesksEditingADraftKeepBothUnlessTheyChangedOneLine) {
    EditorFixture f;
    const Prescription rx = f.addPrescription("professionalAssociation");
    const Appointment visit = f.addAppointment(rx.id, 2);
    auto mine = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*mine, kLines);
    ASSERT_TRUE(await(mine->saveInvoiceDraft()));
    const qint64 id = *mine->state().invoice->id;
    // Created after the first save, so that the snapshot this desk loads already contains the
    // draft and its two lines.
    EditorFixture back(f, EditorFixture::SecondDesk{});
    ASSERT_TRUE(await(untilListed(back.admin.appointments.observeAppointmentsWithDetails(), {*visit.id},
                                  std::chrono::seconds(10))));
    auto theirs = back.open({.prescriptionId = rx.id});
    ASSERT_TRUE(theirs->state().invoice);
    ASSERT_EQ(theirs->state().invoice->id, id) << "the second desk opens the same draft";
    // setServiceDate ignores an index outside the dates, so without this date the step below would
    // change nothing.
    ASSERT_EQ(theirs->serviceDates().size(), 1u);

    // A line here, only the date there.
    mine->updateItem(0, u"KG"_qs, 4, 2550);
    ASSERT_TRUE(await(mine->saveInvoiceDraft()));
    const std::optional<QString> datesBefore = EditorFixture::stored(id).serviceDates;
    // This editor still holds KG with quantity 3 while 4 is stored. Its lines are unchanged
    // against what it opened with, so its save must write the date and leave the lines alone. The
    // total is 4 * 2550 + 1800 = 12000, not the 9450 its own lines would give.
    theirs->setServiceDate(0, march(5));
    EXPECT_TRUE(await(theirs->saveInvoiceDraft()));
    EXPECT_EQ(back.toasts.shown.back(), (RecordedToast{u"info"_qs, u"Rechnungsentwurf gespeichert."_qs}));
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|4|2550;Fango|1|1800"_qs) << "the first desk's line was lost";
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 4 * 2550 + 1800);
    EXPECT_NE(EditorFixture::stored(id).serviceDates, datesBefore) << "the second desk's date was set back";
    EXPECT_EQ(EditorFixture::stored(id).serviceDates, theirs->state().invoice->serviceDates);

    // A line each: both stored, the total of all of them.
    theirs = back.open({.prescriptionId = rx.id});
    mine->updateItem(0, u"KG"_qs, 5, 2550);
    ASSERT_TRUE(await(mine->saveInvoiceDraft()));
    theirs->updateItem(1, u"Fango"_qs, 2, 1800);
    EXPECT_TRUE(await(theirs->saveInvoiceDraft()));
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|5|2550;Fango|2|1800"_qs);
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 5 * 2550 + 2 * 1800) << "the total goes with the stored lines";
    EXPECT_EQ(invoice_editor::itemsFingerprint(theirs->state().items), u"KG|5|2550;Fango|2|1800"_qs);

    // The same line at both, each opened on what is stored: the second is refused and told, and keeps
    // what was typed.
    for (EditorFixture* desk : {&f, &back}) {
        await(desk->admin.sync.entities.loadTable(u"invoice"_qs));
        await(desk->admin.sync.children.loadTable(u"invoice_item"_qs));
    }
    mine = f.open({.prescriptionId = rx.id});
    theirs = back.open({.prescriptionId = rx.id});
    mine->updateItem(1, u"Fango"_qs, 3, 1800);
    ASSERT_TRUE(await(mine->saveInvoiceDraft()));
    // Both started from quantity 2; 3 is stored by now, so a write of 6 would overwrite a change
    // this editor has not seen. The save returns false, the stored total stays at 5 * 2550 + 3 *
    // 1800 = 18150, and the typed 6 remains in the editor as an unsaved change.
    theirs->updateItem(1, u"Fango"_qs, 6, 1800);
    EXPECT_FALSE(await(theirs->saveInvoiceDraft()));
    EXPECT_EQ(back.toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Die Rechnung wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|5|2550;Fango|3|1800"_qs) << "the first desk's line was overwritten";
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 5 * 2550 + 3 * 1800);
    EXPECT_EQ(invoice_editor::itemsFingerprint(theirs->state().items), u"KG|5|2550;Fango|6|1800"_qs);
    EXPECT_TRUE(theirs->hasUnsavedChanges());
    // Reopened (the cache was brought current before the message): the stored lines, and a save that holds.
    theirs = back.open({.prescriptionId = rx.id});
    EXPECT_EQ(invoice_editor::itemsFingerprint(theirs->state().items), u"KG|5|2550;Fango|3|1800"_qs);
    // The same change that was just refused is accepted now, because the editor starts from the
    // stored quantity 3. The total becomes 5 * 2550 + 6 * 1800 = 23550 cents.
    theirs->updateItem(1, u"Fango"_qs, 6, 1800);
    EXPECT_TRUE(await(theirs->saveInvoiceDraft()));
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|5|2550;Fango|6|1800"_qs);
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 5 * 2550 + 6 * 1800);
}

// The order of a draft's lines: what the editor shows is what is stored, what a reopened editor shows
// and what the PDF prints (checked with pdftotext), also when a line is removed and the same one added
// at the end, and after the other desk changed one line and added another that reached this desk.
TEST(InvoiceEditorStandInTest, TheLinesKeepTheOrderTheEditorShowsStoredReopenedAndPrinted) {
    EditorFixture f;
    // Builds the PDF from the backend's data and sorts the descriptions by where each first occurs
    // in its text. One that does not occur has position -1, so it comes to the front as "missing
    // ..." and the comparison fails readably. Each description has to be a text that occurs
    // nowhere else on the paper and in no other description, as the first hit decides; a short one
    // such as "KG" could match elsewhere.
    const auto printedOrder = [&](qint64 id, const QStringList& descriptions) {
        const std::optional<InvoicePdfData> data = await(InvoicePdfDataLoader(*f.admin.client).loadForInvoiceId(id));
        if (!data) return QStringList{u"no PDF"_qs};
        const QString text = pdfText(InvoicePdfRenderer().buildPdf(*data));
        std::vector<std::pair<qsizetype, QString>> at;
        for (const QString& d : descriptions) at.emplace_back(text.indexOf(d), d);
        std::sort(at.begin(), at.end());
        QStringList out;
        for (const auto& [where, d] : at) out << (where < 0 ? u"missing "_qs + d : d);
        return out;
    };
    const auto descriptions = [](const std::vector<InvoiceLineDraft>& lines) {
        QStringList out;
        for (const InvoiceLineDraft& l : lines) out << l.description;
        return out;
    };
    const Prescription rx = f.addPrescription("professionalAssociation");
    const Appointment visit = f.addAppointment(rx.id, 2);
    auto vm = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*vm, {{.description = u"Krankengymnastik"_qs, .quantity = 3, .unitPriceCents = 2550},
                                  {.description = u"Fangopackung"_qs, .quantity = 1, .unitPriceCents = 1800}});
    ASSERT_TRUE(await(vm->saveInvoiceDraft()));
    const qint64 id = *vm->state().invoice->id;

    // The first line removed and the same line added again at the end.
    vm->removeItem(0);
    vm->addItem(u"Krankengymnastik"_qs, 3, 2550);
    const QStringList moved{u"Fangopackung"_qs, u"Krankengymnastik"_qs};
    ASSERT_EQ(descriptions(vm->state().items), moved);
    ASSERT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(descriptions(vm->state().items), moved);
    EXPECT_EQ(EditorFixture::storedLines(id), u"Fangopackung|1|1800;Krankengymnastik|3|2550"_qs);
    EXPECT_EQ(descriptions(f.open({.prescriptionId = rx.id})->state().items), moved)
        << "reopened";
    EXPECT_EQ(printedOrder(id, moved), moved);

    // Another desk changes the first line and adds one; it reaches this desk, whose editor was open
    // before; here a line is removed and one added.
    EditorFixture back(f, EditorFixture::SecondDesk{});
    // The line the other desk adds is to arrive by itself, without a reload. The channel must have
    // joined before that desk saves, as a change made earlier would not be delivered.
    f.admin.sync.children.startSubscription<InvoiceItem>();
    ASSERT_TRUE(spinUntil([&] {
        auto* ch = f.admin.sync.children.channelSupervisor().channel(u"invoice_item"_qs);
        return ch && ch->isJoined();
    }, 10000));
    ASSERT_TRUE(await(untilListed(back.admin.appointments.observeAppointmentsWithDetails(), {*visit.id},
                                  std::chrono::seconds(10))));
    vm = f.open({.prescriptionId = rx.id});
    auto theirs = back.open({.prescriptionId = rx.id});
    ASSERT_EQ(theirs->state().invoice->id, id);
    theirs->updateItem(0, u"Fangopackung"_qs, 2, 1800);
    theirs->addItem(u"Wärmetherapie"_qs, 1, 1200);
    ASSERT_TRUE(await(theirs->saveInvoiceDraft()));
    // The cache of this desk now holds three lines while its open editor still has the two it was
    // opened with. That difference is what the following save has to deal with.
    ASSERT_TRUE(spinUntil([&] { return await(f.admin.sync.children.getAllForParent<InvoiceItem>(id)).size() == 3; }, 10000))
        << "the other desk's line reaches this desk";
    // Removes Krankengymnastik, the second of this editor's two lines, and adds Massage. Of the
    // other desk's changes, Fangopackung with quantity 2 and the new Wärmetherapie have to
    // survive. Massage comes last because it is stored after Wärmetherapie.
    vm->removeItem(1);
    vm->addItem(u"Massage"_qs, 1, 2000);
    ASSERT_TRUE(await(vm->saveInvoiceDraft()));
    const QStringList all{u"Fangopackung"_qs, u"Wärmetherapie"_qs, u"Massage"_qs};
    EXPECT_EQ(EditorFixture::storedLines(id), u"Fangopackung|2|1800;Wärmetherapie|1|1200;Massage|1|2000"_qs);
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), EditorFixture::storedLines(id))
        << "the editor shows the lines as stored";
    EXPECT_EQ(descriptions(f.open({.prescriptionId = rx.id})->state().items), all);
    EXPECT_EQ(printedOrder(id, all), all);
}

// Refuses the steps of a save one after the other on the same editor: creating the invoice,
// storing its lines, updating the invoice. After the final, unhindered save there is still one
// invoice, which shows that each attempt went on from what the one before had stored.
TEST(InvoiceEditorStandInTest, EachRefusedStepOfTheSaveHasItsToastAndKeepsWhatWasStored) {
    EditorFixture f;
    auto vm = f.open({.manualPatientId = f.patient.id});
    EditorFixture::setLines(*vm, kLines);
    const qint64 before = f.invoiceCount();
    {
        // The refusal covers this practice's inserts into the table and ends with the block, so
        // the next attempt gets past this step.
        InjectedFailure refused(u"invoice"_qs, u"INSERT"_qs, f.practice.officeId);
        EXPECT_FALSE(await(vm->saveInvoiceDraft()));
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Rechnung konnte nicht angelegt werden."_qs});
    EXPECT_FALSE(vm->state().isSaving);
    // Nothing was created, so the state stays without an invoice and the next save starts with the
    // insert again.
    EXPECT_FALSE(vm->state().invoice);
    {
        // The invoice's insert passes now and its lines fail. The invoice row is not taken back:
        // the state keeps its id, while the lines still count as unsaved.
        InjectedFailure refused(u"invoice_item"_qs, u"INSERT"_qs, f.practice.officeId);
        EXPECT_FALSE(await(vm->saveInvoiceDraft()));
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs).last(), u"Rechnungsposten konnten nicht gespeichert werden."_qs);
    EXPECT_FALSE(vm->state().isSaving);
    ASSERT_TRUE(vm->state().invoice);  // created: the next save updates it
    const qint64 id = *vm->state().invoice->id;
    EXPECT_TRUE(vm->hasUnsavedChanges());
    {
        InjectedFailure refused(u"invoice"_qs, u"UPDATE"_qs, f.practice.officeId);
        EXPECT_FALSE(await(vm->saveInvoiceDraft()));
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs).last(), u"Rechnung konnte nicht gespeichert werden."_qs);
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(*vm->state().invoice->id, id);
    EXPECT_EQ(f.invoiceCount(), before + 1);
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800"_qs);

    // All lines at 0: stored, with the blocked toast naming the prices.
    EditorFixture::setLines(*vm, {{.description = u"KG"_qs, .quantity = 2}});
    f.toasts.shown.clear();
    EXPECT_TRUE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(
        f.toasts.of(u"blocked"_qs),
        QStringList{
            u"Rechnungsentwurf gespeichert. Alle Positionen stehen auf 0,00 €. Bitte die Preise der Behandlungen ergänzen."_qs});
}

// Covers the whole run for a prescription and then what may still change once the invoice is
// issued. The cancelled invoice of the same prescription has to stay out of it twice: the editor
// must not continue it, and the sending, which is asked for by prescription, must not mail it.
TEST(InvoiceEditorStandInTest, CreateAndSendNumbersStoresMailsAndIssuesTheInvoice) {
    EditorFixture f;
    const Prescription rx = f.addPrescription();
    f.addAppointment(rx.id, 2);
    // An earlier, cancelled invoice of the prescription is not mailed again.
    const qint64 cancelled = insertEnciphered(f.practice.officeId, "invoice",
                                              {{"patient_id", *f.patient.id},
                                               {"prescription_id", *rx.id},
                                               {"status", "cancelled"},
                                               {"type", "prescription"},
                                               {"total_cents", 100}})["id"]
                                 .get<qint64>();
    auto vm = f.open({.prescriptionId = rx.id});
    EXPECT_FALSE(vm->state().invoice);  // the cancelled one is not continued
    EditorFixture::setLines(*vm, kLines);
    QSignalSpy closed(vm.get(), &InvoiceEditorViewModel::closeRequested);

    await(vm->createAndSendInvoice());
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty()) << f.toasts.of(u"error"_qs).join(u'|').toStdString();
    EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Rechnung wurde an den Patienten Ida Voss verschickt."_qs);
    EXPECT_EQ(closed.count(), 1);
    const qint64 id = *vm->state().invoice->id;
    const Invoice issued = EditorFixture::stored(id);
    EXPECT_EQ(issued.status, u"issued"_qs);
    ASSERT_TRUE(issued.issuedAt);
    ASSERT_TRUE(issued.publicInvoiceNumber);
    EXPECT_EQ(vm->state().invoice->publicInvoiceNumber, issued.publicInvoiceNumber);
    EXPECT_EQ(vm->state().invoice->status, u"issued"_qs);
    const std::optional<QByteArray> pdf =
        storedObject(u"documents"_qs, u"%1/invoices/invoice_%2.pdf"_qs.arg(f.practice.officeId).arg(id));
    ASSERT_TRUE(pdf);
    // The stored object begins with the four bytes of FileCrypto's mark and not with a PDF header,
    // which shows that the document was enciphered before it was uploaded.
    EXPECT_TRUE(pdf->startsWith(QByteArray(FileCrypto::kMagic, 4)));
    EXPECT_EQ(f.outboxMails(), 1);
    EXPECT_EQ(StandIn::instance().psql(u"SELECT count(*) FROM public.sent_email WHERE template_identifier = 'invoice' "
                                       u"AND (metadata ->> 'invoice_id')::bigint = %1"_qs.arg(cancelled)),
              u"0"_qs);
    EXPECT_TRUE(spinUntil([&] { return f.trackingEvents("invoice_sent").size() == 1; }, 5000));
    EXPECT_EQ(f.trackingEvents("invoice_sent")[0]["properties"], (Json{{"count", 1}}));
    EXPECT_TRUE(f.trackingEvents("invoice_created").empty());  // the stand-in reports reused invoices

    // The backend keeps the issued invoice as it was sent: neither the editor's save nor a direct write changes it.
    vm->upsertItem(u"Nachtrag"_qs, 1, 999);
    f.toasts.shown.clear();
    // The state holds 9450 + 999 cents by now, but the invoice is issued. The backend refuses the
    // write, so the stored total stays at 9450 and the added line is not stored.
    EXPECT_FALSE(await(vm->saveInvoiceDraft()));
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Rechnung konnte nicht gespeichert werden."_qs});
    Invoice changed = issued;
    changed.totalCents = 1;
    EXPECT_FALSE(await(f.admin.sync.entities.update(changed, issued)));
    // Tries the lines on their own, past the editor. The stored lines are read just before and
    // passed along as the expected ones, so the refusal is due to the issued invoice and not to an
    // outdated comparison.
    std::vector<InvoiceItem> items = {{.invoiceId = id, .officeId = f.practice.officeId, .description = u"X"_qs}};
    EXPECT_EQ(await(f.admin.sync.children.replaceAllForParent(items, id, await(f.admin.sync.children.getAllForParent<InvoiceItem>(id)))),
              UpdateResult::Failed);
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800"_qs);
    EXPECT_EQ(EditorFixture::stored(id).totalCents, 9450);
    // Its status, number, export time and notes stay writable; the backend still books onto its lines.
    EXPECT_TRUE(await(f.admin.sync.entities.updateFields<Invoice>(
        id, Json{{"status", "paid"}, {"notes", "bezahlt"}, {"datev_exported_at", "2026-04-01T08:00:00Z"}})));
    insertEnciphered(f.practice.officeId, "invoice_item",
                     {{"invoice_id", id},
                      {"description", "Mahngebühr"},
                      {"quantity", 1},
                      {"unit_price_cents", 500},
                      {"total_cents", 500}});
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800;Mahngebühr|1|500"_qs);
}

// Three runs on one invoice. The first stops at the mail for want of an address, the second mails
// but cannot issue, the third only issues. The number assigned in the first run has to be the same
// at the end, and one mail in total may go out.
TEST(InvoiceEditorStandInTest, AFailedSendKeepsTheNumberAndAFailedIssueLeavesTheEditorOpen) {
    EditorFixture f;
    // The update takes the new and the previous row, so the patient is copied before the address
    // is removed.
    const Patient withEmail = f.patient;
    f.patient.email = std::nullopt;
    ASSERT_TRUE(await(f.admin.sync.entities.update(f.patient, withEmail)));
    auto vm = f.open({.manualPatientId = f.patient.id});
    EditorFixture::setLines(*vm, kLines);
    QSignalSpy closed(vm.get(), &InvoiceEditorViewModel::closeRequested);

    await(vm->createAndSendInvoice());
    const qint64 id = *vm->state().invoice->id;
    EXPECT_EQ(f.toasts.of(u"error"_qs).last(),
              u"Rechnung konnte nicht versendet werden: invoice "_qs + QString::number(id) + u": no_email"_qs);
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(closed.count(), 0);
    Invoice stored = EditorFixture::stored(id);
    EXPECT_EQ(stored.status, u"draft"_qs);
    // Assigned before the mail was tried and kept although that failed, as is the stored PDF. It
    // is remembered here to show that the later runs do not draw another number.
    const std::optional<QString> number = stored.publicInvoiceNumber;
    ASSERT_TRUE(number);
    EXPECT_TRUE(storedObject(u"documents"_qs, u"%1/invoices/invoice_%2.pdf"_qs.arg(f.practice.officeId).arg(id)));

    // With an address the next run keeps the number and mails; the issue is refused: the editor stays.
    const Patient withoutEmail = f.patient;
    f.patient.email = f.email;
    ASSERT_TRUE(await(f.admin.sync.entities.update(f.patient, withoutEmail)));
    {
        // The condition fits only the update that sets the status to issued. The draft save and
        // the other writes of the run to the same invoice still pass, so the run gets as far as
        // the mail and fails at its last step.
        RefusedUpdate refused(u"invoice"_qs,
                              u"NEW.office_id = %1 AND NEW.status = 'issued'"_qs.arg(f.practice.officeId));
        await(vm->createAndSendInvoice());
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs).last(), u"Rechnungsstatus konnte nicht aktualisiert werden."_qs);
    // The last info toast is that of the draft save. The mail did go out, but its success must not
    // be reported while the invoice is still a draft.
    EXPECT_FALSE(f.toasts.of(u"info"_qs).last().contains(u"verschickt"_qs));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(f.outboxMails(), 1);
    stored = EditorFixture::stored(id);
    EXPECT_EQ(stored.publicInvoiceNumber, number);
    EXPECT_EQ(stored.status, u"draft"_qs);

    // A run for the mailed invoice only issues it.
    await(vm->createAndSendInvoice());
    EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Rechnung wurde verarbeitet."_qs);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(f.outboxMails(), 1);
    stored = EditorFixture::stored(id);
    EXPECT_EQ(stored.status, u"issued"_qs);
    EXPECT_EQ(stored.publicInvoiceNumber, number);
}

TEST(InvoiceEditorStandInTest, TheSendingAnswerDecidesWhatIsShownAndWhetherTheInvoiceIsIssued) {
    EditorFixture f;
    struct Case {
        Json answer;
        const char* kind;
        QString toast;
        bool issued;
    };
    // What the answers show: "ok" has to be a real boolean, as the text "true" counts as a
    // failure, and so does an answer that is no object. Counts are read from text and from
    // decimals too: failed "1", letters 1.0 and created "2" are each taken as numbers. A failure
    // entry of null gives no reason to print, so the message ends without one. Without any counts
    // the invoice is issued with the general message.
    const std::vector<Case> cases = {
        {{{"ok", "true"}, {"sent", 1}}, "error", u"Rechnung konnte nicht versendet werden."_qs, false},
        {Json::array({1}), "error", u"Rechnung konnte nicht versendet werden."_qs, false},
        {{{"ok", true}, {"failed", "1"}, {"failures", {nullptr}}},
         "error",
         u"Rechnung konnte nicht versendet werden."_qs,
         false},
        {{{"ok", true}, {"sent", 0}, {"letters", 1.0}},
         "info",
         u"Ida Voss bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."_qs,
         true},
        {{{"ok", true}, {"created", "2"}, {"reused", 1}}, "info", u"Rechnung: 2 erstellt, 1 wiederverwendet."_qs, true},
        {{{"ok", true}}, "info", u"Rechnung wurde verarbeitet."_qs, true},
    };
    for (const Case& c : cases) {
        // A manual invoice starts empty, so each case gets an editor and an invoice of its own and
        // cannot inherit the status or the mail of the case before.
        auto vm = f.open({.manualPatientId = f.patient.id});
        EditorFixture::setLines(*vm, kLines);
        scriptFunction("send_invoice_email", Json::object(), 200, c.answer);
        await(vm->createAndSendInvoice());
        ASSERT_TRUE(vm->state().invoice);
        EXPECT_EQ(f.toasts.of(c.kind).last(), c.toast) << c.answer.dump();
        EXPECT_EQ(EditorFixture::stored(*vm->state().invoice->id).status, c.issued ? u"issued"_qs : u"draft"_qs)
            << c.answer.dump();
        EXPECT_FALSE(vm->state().isSaving);
    }
    // Of all the answers above just one reports created invoices, so there is exactly one event.
    // Its text "2" arrives as the number 2. This is checked before the runs below, whose answers
    // report created invoices as well.
    EXPECT_TRUE(spinUntil([&] { return f.trackingEvents("invoice_created").size() == 1; }, 5000));
    EXPECT_EQ(f.trackingEvents("invoice_created")[0]["properties"], (Json{{"count", 2}}));

    // A prescription's editor names the prescription, any other editor its invoice.
    const Prescription rx = f.addPrescription();
    f.addAppointment(rx.id, 2);
    auto forPrescription = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*forPrescription, kLines);
    // The two answers differ only in their count, so the toast reveals which ids the request
    // carried: 3 for the prescription's editor, 5 for one that names its invoice.
    scriptFunction("send_invoice_email", {{"prescription_ids", {*rx.id}}}, 200, {{"ok", true}, {"created", 3}});
    scriptFunction("send_invoice_email", {{"invoice_ids", Json::array()}}, 200, {{"ok", true}, {"created", 5}});
    await(forPrescription->createAndSendInvoice());
    EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Rechnung: 3 erstellt."_qs);
    auto manual = f.open({.manualPatientId = f.patient.id});
    EditorFixture::setLines(*manual, kLines);
    await(manual->createAndSendInvoice());
    EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Rechnung: 5 erstellt."_qs);
}

TEST(InvoiceEditorStandInTest, AMismatchingTotalOrAMissingNumberStopsTheRun) {
    EditorFixture f;
    auto vm = f.open({.manualPatientId = f.patient.id});
    // Two units at the default price of 0. The draft is stored, which is why the invoice has an
    // id, but the run stops at the total check before a number is drawn.
    EditorFixture::setLines(*vm, {{.description = u"KG"_qs, .quantity = 2}});
    await(vm->createAndSendInvoice());
    EXPECT_EQ(
        f.toasts.of(u"blocked"_qs).last(),
        u"Alle Positionen stehen auf 0,00 €. Bitte die Preise der Behandlungen ergänzen. Die Rechnung wurde nicht versendet."_qs);
    const qint64 id = *vm->state().invoice->id;
    EXPECT_FALSE(EditorFixture::stored(id).publicInvoiceNumber);

    // The numbering procedure cannot move the practice's counter: no number, nothing rendered or sent.
    EditorFixture::setLines(*vm, kLines);
    {
        // The counter is kept in the practice's own row, so refusing updates of that row makes the
        // numbering fail while all writes to the invoice still succeed. The prices are right this
        // time, so the run gets past the total check.
        RefusedUpdate refused(u"office"_qs, u"NEW.id = %1"_qs.arg(f.practice.officeId));
        await(vm->createAndSendInvoice());
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Rechnungsnummer konnte nicht vergeben werden."_qs});
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_FALSE(EditorFixture::stored(id).publicInvoiceNumber);
    EXPECT_EQ(EditorFixture::stored(id).status, u"draft"_qs);
    EXPECT_FALSE(storedObject(u"documents"_qs, u"%1/invoices/invoice_%2.pdf"_qs.arg(f.practice.officeId).arg(id)));
    EXPECT_EQ(f.outboxMails(), 0);
}

TEST(InvoiceEditorStandInTest, APrescriptionIsClosedWithoutInvoice) {
    EditorFixture f;
    const Prescription rx = f.addPrescription();
    f.addAppointment(rx.id, 2);
    auto vm = f.open({.prescriptionId = rx.id});
    EXPECT_TRUE(await(vm->closeWithoutInvoice()));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(f.toasts.of(u"info"_qs), QStringList{u"Rezept ohne Rechnung abgeschlossen."_qs});
    EXPECT_FALSE(readRow("prescription", *rx.id)["billing_closed_at"].is_null());
    {
        // The prescription is closed already, yet the second call writes again and so meets the
        // refusal. It returns false and clears the saving flag, as the successful call did.
        InjectedFailure refused(u"prescription"_qs, u"UPDATE"_qs, f.practice.officeId);
        EXPECT_FALSE(await(vm->closeWithoutInvoice()));
    }
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Rezept konnte nicht abgeschlossen werden."_qs});
    EXPECT_FALSE(vm->state().isSaving);
}

// Leaving with unsaved lines asks first: discarded, nothing is stored; kept as a draft, the lines are
// stored and the next editor for the prescription opens with them.
class InvoiceEditorLeaveITest : public DialogWindowTest {};

TEST_F(InvoiceEditorLeaveITest, LeavingDiscardsTheLinesOrKeepsThemAsTheDraft) {
    EditorFixture f;
    const Prescription rx = f.addPrescription();
    f.addAppointment(rx.id, 2);
    const qint64 before = f.invoiceCount();

    auto discarded = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*discarded, kLines);
    // Started and not awaited yet: the coroutine is waiting for the answer to its dialog. Awaiting
    // it here would block, since it is this test that answers the dialog below.
    auto discard = discarded->confirmLeave();
    QQuickItem* dialog = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), u"Änderungen verwerfen?"_qs);
    EXPECT_EQ(dialog->property("confirmLabel").toString(), u"Verwerfen"_qs);
    EXPECT_EQ(dialog->property("extraLabel").toString(), u"Als Entwurf speichern"_qs);
    QMetaObject::invokeMethod(dialog, "confirm");
    EXPECT_TRUE(await(std::move(discard)));
    // The lines are still in the state; it is the discard mark that makes the editor report no
    // unsaved changes. Nothing was written, so the invoice count stays the same.
    EXPECT_FALSE(discarded->hasUnsavedChanges());
    EXPECT_EQ(f.invoiceCount(), before);
    discarded.reset();

    auto kept = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*kept, kLines);
    auto keep = kept->confirmLeave();
    dialog = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(dialog);
    // The extra button is "Als Entwurf speichern". confirmLeave() first runs the draft save and
    // then answers true, so that the editor may be left once the lines are stored.
    QMetaObject::invokeMethod(dialog, "extra");
    EXPECT_TRUE(await(std::move(keep)));
    EXPECT_FALSE(kept->hasUnsavedChanges());
    EXPECT_EQ(f.invoiceCount(), before + 1);
    ASSERT_TRUE(kept->state().invoice && kept->state().invoice->id);
    const qint64 id = *kept->state().invoice->id;
    EXPECT_EQ(EditorFixture::stored(id).status, u"draft"_qs);
    EXPECT_EQ(EditorFixture::storedLines(id), u"KG|3|2550;Fango|1|1800"_qs);
    kept.reset();

    auto again = f.open({.prescriptionId = rx.id});
    ASSERT_TRUE(again->state().invoice);
    EXPECT_EQ(again->state().invoice->id, id);
    EXPECT_EQ(invoice_editor::itemsFingerprint(again->state().items), u"KG|3|2550;Fango|1|1800"_qs);
    EXPECT_FALSE(again->hasUnsavedChanges());
}

// A free coroutine with pointers and its own copy of the request. It still needs them after the
// wait, when a reference to the caller's request might no longer be valid. Other requests return
// at once and are not counted. A write is noted only after its wait, when it is let through.
QCoro::Task<void> passIfAppointmentWrite(HeldWaits* waits, QStringList* writes, HttpRequest r) {
    if (r.method != "PATCH" || r.path != u"/rest/v1/appointment"_qs) co_return;
    co_await waits->pass();
    *writes << QString::fromLatin1(r.query);
}

// The editor goes (view model deleted, memory reused) at each non-billable mark of a saved invoice with lines
// for missed appointments: every invoiced missed appointment is marked once.
TEST(InvoiceEditorStandInTest, NoShowAppointmentsAreAllMarkedWhenTheEditorGoesAtEachMark) {
    EditorFixture f;
    int waitCount = 0;
    // Round n holds the save at its n-th appointment write and deletes the editor there. The first
    // round that is never held ends the loop and tells how many waits there are: with two missed
    // appointments, rounds 1 and 2 are held and round 3 runs through. Each round needs a new
    // prescription and days of its own, 2 and 3, then 4 and 5, then 6 and 7 March.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        const Prescription rx = f.addPrescription("law");
        const Appointment missed = f.addAppointment(rx.id, 2 * holdAt, "didNotShowUp");
        const Appointment late = f.addAppointment(rx.id, 2 * holdAt + 1, "canceledLate");
        // The prescription's invoice with a line for each of its missed appointments.
        auto vm = f.open({.prescriptionId = rx.id});
        EditorFixture::setLines(*vm, {{.description = u"Ausfall"_qs, .unitPriceCents = 2500, .appointmentId = missed.id},
                                      {.description = u"Spät abgesagt"_qs, .unitPriceCents = 2500, .appointmentId = late.id}});
        HeldWaits waits(holdAt);
        QStringList writes;
        f.admin.client->setSendInterceptor([&waits, &writes](const HttpRequest& r) { return passIfAppointmentWrite(&waits, &writes, r); });
        QCoro::Task<bool> running = vm->saveInvoiceDraft();
        // True when the save reached the held wait and the editor was deleted there. False means
        // the save ended with fewer waits, and the editor is still alive.
        const bool held = waits.closeAtHeldWait(running, vm);
        await(std::move(running));
        // Writes may go on after the coroutine of the deleted editor has returned, so the backend
        // is read only once they are done. The interceptor is removed after that, before `waits`
        // and `writes`, to which it points, go out of scope.
        await(ConfirmedWrites::shared().idle());
        f.admin.client->setSendInterceptor({});
        EXPECT_EQ(writes.size(), 2);
        EXPECT_EQ(readRow("appointment", *missed.id)["non_billable"], true);
        EXPECT_EQ(readRow("appointment", *late.id)["non_billable"], true);
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    EXPECT_EQ(waitCount, 2);
}

// "Speichern" whose editor goes (view model deleted, memory reused, its page gone) at each wait of the save, of
// a new draft and of a changed one: the invoice is stored once with all its lines and their total, and the
// message is told on the page only while it is there.
TEST(InvoiceEditorStandInTest, ADraftSaveWhoseEditorGoesAtEachWaitStoresTheInvoiceWithAllItsLines) {
    EditorFixture f;
    for (const bool changed : {false, true}) {
        int waitCount = 0;
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << (changed ? "changed draft" : "new draft") << ", held at wait " << holdAt);
            const Prescription rx = f.addPrescription();
            f.addAppointment(rx.id, 2);
            std::optional<qint64> existing;
            // The changed case needs a draft that is already stored, here with KG alone. The save
            // under test then adds Fango to it, and the invoice count must not rise.
            if (changed) {
                auto first = f.open({.prescriptionId = rx.id});
                EditorFixture::setLines(*first, {kLines[0]});
                ASSERT_TRUE(await(first->saveInvoiceDraft()));
                existing = first->state().invoice->id;
            }
            const qint64 before = f.invoiceCount();
            ToldWhere overlay;
            ToastServiceImpl shownToasts(&overlay, nullptr);
            auto vm = f.open({.prescriptionId = rx.id}, &shownToasts);
            auto view = std::make_unique<QObject>();
            // Kept for comparison only. When the page is deleted at the held wait, the pointer
            // still identifies it in the expected toasts but must not be dereferenced.
            QObject* const page = view.get();
            vm->attachContext(page);
            // open() clears just the recording toasts. This editor tells its toasts elsewhere, so
            // what the load may have told is dropped here.
            overlay.told.clear();
            std::vector<InvoiceLineDraft> lines = vm->state().items;
            if (changed) lines.push_back(kLines[1]);
            else lines = kLines;
            EditorFixture::setLines(*vm, lines);
            const QString expected = invoice_editor::itemsFingerprint(lines);

            HeldWaits waits(holdAt);
            QStringList steps;
            f.admin.client->setSendInterceptor(passingEveryRequest(waits, steps));
            QCoro::Task<bool> running = vm->saveInvoiceDraft();
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            f.admin.client->setSendInterceptor({});

            // Holds for each point at which the editor goes: a new draft is inserted once, a
            // changed one not at all. A save that broke off or started over would show here or in
            // the lines below.
            EXPECT_EQ(f.invoiceCount(), before + (changed ? 0 : 1));
            const qint64 id = existing.value_or(
                StandIn::instance()
                    .psql(u"SELECT max(id) FROM public.invoice WHERE prescription_id = %1"_qs.arg(*rx.id))
                    .trimmed()
                    .toLongLong());
            const Invoice stored = EditorFixture::stored(id);
            EXPECT_EQ(stored.status, u"draft"_qs);
            EXPECT_EQ(stored.prescriptionId, rx.id);
            EXPECT_EQ(EditorFixture::storedLines(id), expected) << steps.join(u", "_qs).toStdString();
            qint64 total = 0;
            for (const InvoiceLineDraft& line : lines) total += line.amountCents();
            EXPECT_EQ(stored.totalCents, total);
            using Told = std::vector<ToldToast>;
            // The success message belongs to the page. When the editor was closed during the save
            // it is not told at all, neither on the page nor elsewhere.
            const Told told = held ? Told{} : Told{{page, ToastRole::Info, u"Rechnungsentwurf gespeichert."_qs}};
            EXPECT_EQ(overlay.told, told);
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        EXPECT_GE(waitCount, 2);
    }
}

// The editor goes (view model deleted, memory reused, its page gone) at each wait of "Erstellen & Senden",
// from the draft save's first write on: the invoice with its lines, the number, the PDF, the mail and the
// issue are all made, once, and each message is told on the page while it is there, a failure in the shell
// once it is gone, a success of a gone page not at all. With the issue refused, the mailed invoice stays a
// draft and that is told.
TEST(InvoiceEditorStandInTest, ASendWhoseEditorGoesAtEachWaitMailsAndIssuesTheInvoiceAndTellsOnce) {
    EditorFixture f;
    for (const bool refusedIssue : {false, true}) {
        int waitCount = 0;
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << (refusedIssue ? "issue refused" : "issued") << ", held at wait " << holdAt);
            ToldWhere overlay;
            ToastServiceImpl shownToasts(&overlay, nullptr);
            // Built here and not with open(), so that the page is the only context the editor ever
            // has. Messages of the run can then be told on this page or, once it is gone, on none.
            auto vm = std::make_unique<InvoiceEditorViewModel>(
                InvoiceEditorRouteArgs{.manualPatientId = f.patient.id},
                InvoiceEditorViewModel::Dependencies{.prescriptions = &f.prescriptions,
                                                     .appointments = &f.admin.appointments,
                                                     .entities = &f.admin.sync.entities,
                                                     .children = &f.admin.sync.children,
                                                     .office = &f.admin.sync.office,
                                                     .invoicePdf = &f.pdf,
                                                     .numbers = &f.numbers,
                                                     .tracking = &f.tracking,
                                                     .patients = &f.patients,
                                                     .therapists = &f.therapists,
                                                     .backend = f.admin.client.client.get(),
                                                     .toast = &shownToasts});
            auto view = std::make_unique<QObject>();
            QObject* const page = view.get();
            vm->attachContext(page);
            QSignalSpy finished(vm.get(), &InvoiceEditorViewModel::loadFinished);
            ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }, 10000));
            EditorFixture::setLines(*vm, kLines);
            const qint64 mailsBefore = f.outboxMails();
            // Made in place within the optional, since a copied refusal would drop the trigger
            // when the copy ends. It is lifted before the results are read, so that it cannot
            // affect the next round, which creates it again under the same name.
            std::optional<RefusedUpdate> refused;
            if (refusedIssue)
                refused.emplace(u"invoice"_qs, u"NEW.office_id = %1 AND NEW.status = 'issued'"_qs.arg(f.practice.officeId));

            HeldWaits waits(holdAt);
            QStringList steps;
            f.admin.client->setSendInterceptor(passingEveryRequest(waits, steps));
            overlay.told.clear();
            QCoro::Task<void> running = vm->createAndSendInvoice();
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            f.admin.client->setSendInterceptor({});
            refused.reset();

            // The newest invoice of the practice is that of this round, because each round's
            // manual editor creates its own. It is read from the database as the view model may be
            // gone by now.
            const std::optional<qint64> id = StandIn::instance()
                                                 .psql(u"SELECT max(id) FROM public.invoice WHERE office_id = %1"_qs.arg(f.practice.officeId))
                                                 .trimmed()
                                                 .toLongLong();
            const Invoice stored = EditorFixture::stored(*id);
            EXPECT_TRUE(stored.publicInvoiceNumber);
            EXPECT_EQ(stored.status, refusedIssue ? u"draft"_qs : u"issued"_qs);
            EXPECT_EQ(stored.totalCents, 9450);
            EXPECT_EQ(EditorFixture::storedLines(*id), u"KG|3|2550;Fango|1|1800"_qs);
            EXPECT_TRUE(storedObject(u"documents"_qs, u"%1/invoices/invoice_%2.pdf"_qs.arg(f.practice.officeId).arg(*id)));
            // The rounds share one patient and address, so the outbox grows by one with each of
            // them and is compared with its count at the start of the round.
            EXPECT_EQ(f.outboxMails(), mailsBefore + 1);
            EXPECT_EQ(steps.count(u"POST /functions/v1/send_invoice_email"_qs), 1) << steps.join(u", "_qs).toStdString();
            EXPECT_EQ(steps.count(u"POST /rest/v1/invoice"_qs), 1) << steps.join(u", "_qs).toStdString();

            // The draft save's message first, on the page unless it went during the draft save: before the send's
            // first request (the sent mails) was made.
            using Told = std::vector<ToldToast>;
            Told told;
            // Positions in `steps` count from 0 and holdAt from 1, so holdAt - 1 is the request at
            // which the editor went. If the sent mails are read at position 5, an editor held at
            // wait 6 had already told that the draft was saved, while one held at wait 5 went
            // during the save and told nothing. A result of -1 means the send was never reached.
            const qsizetype firstSend = steps.indexOf(u"GET /rest/v1/sent_email"_qs);
            if (!held || (firstSend >= 0 && holdAt - 1 >= firstSend))
                told.push_back({page, ToastRole::Info, u"Rechnungsentwurf gespeichert."_qs});
            // A failure must not be lost with the page: once that is gone it is told without one,
            // which is the null page here. The success below is told only when the page is still
            // there.
            if (refusedIssue)
                told.push_back({held ? nullptr : page, ToastRole::Error, u"Rechnungsstatus konnte nicht aktualisiert werden."_qs});
            else if (!held)
                told.push_back({page, ToastRole::Info, u"Rechnung wurde an den Patienten Ida Voss verschickt."_qs});
            EXPECT_EQ(overlay.told, told) << steps.join(u", "_qs).toStdString();
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        EXPECT_GE(waitCount, 7);
    }
}

// A second editor on the same draft asks to send it while the first editor's send waits for its mail: the
// second is refused and told, and the invoice is mailed once.
TEST(InvoiceEditorStandInTest, ASecondSendOfADraftWhoseSendRunsIsRefusedAndTheInvoiceMailedOnce) {
    EditorFixture f;
    const Prescription rx = f.addPrescription();
    f.addAppointment(rx.id, 2);
    auto first = f.open({.prescriptionId = rx.id});
    EditorFixture::setLines(*first, kLines);
    ASSERT_TRUE(await(first->saveInvoiceDraft()));
    const qint64 id = *first->state().invoice->id;
    ToldWhere overlay;
    ToastServiceImpl shownToasts(&overlay, nullptr);
    auto second = f.open({.prescriptionId = rx.id}, &shownToasts);
    QObject page;
    second->attachContext(&page);
    ASSERT_EQ(second->state().invoice->id, id);
    const qint64 mailsBefore = f.outboxMails();

    // The first send is held at its mail.
    HeldWaits waits(1);
    QStringList steps;
    // A lambda coroutine does not keep its captures in its own frame, so they and the request are
    // read before its single wait and not touched afterwards. Only the mail request waits; the
    // others are noted and pass.
    f.admin.client->setSendInterceptor([w = &waits, s = &steps](const HttpRequest& r) -> QCoro::Task<void> {
        *s << QString::fromLatin1(r.method) + u' ' + r.path;
        if (r.path.endsWith(u"/send_invoice_email")) co_await w->pass();
    });
    QCoro::Task<void> sending = first->createAndSendInvoice();
    // Drives the first run up to its mail request and holds it there. By then the draft is saved,
    // the number drawn and the PDF stored, but the invoice has not been mailed or issued.
    ASSERT_TRUE(waits.reached(sending)) << steps.join(u", "_qs).toStdString();
    overlay.told.clear();
    // Awaited to its end while the first run is still held, so the refusal must come at once and
    // not queue behind the running send. The single blocked toast also shows that this editor did
    // not first save the draft, which would have told its own message.
    await(second->createAndSendInvoice());
    EXPECT_EQ(overlay.told,
              (std::vector<ToldToast>{{&page, ToastRole::Blocked, u"Diese Rechnung wird bereits versendet."_qs}}));
    waits.release();
    await(std::move(sending));
    await(ConfirmedWrites::shared().idle());
    f.admin.client->setSendInterceptor({});

    // Counted after the first run was released and ended: one mail, one sending request, and the
    // invoice is issued by the first run in spite of the refused second one.
    EXPECT_EQ(f.outboxMails(), mailsBefore + 1);
    EXPECT_EQ(steps.count(u"POST /functions/v1/send_invoice_email"_qs), 1) << steps.join(u", "_qs).toStdString();
    EXPECT_EQ(EditorFixture::stored(id).status, u"issued"_qs);
}

}  // namespace
}  // namespace halvex
