// The invoice editor's view model over a real encrypted cache with the real read services (no backend:
// the fee catalogue falls back to the built-in one): the four opening ways, the draft it continues,
// stored or default lines, the failures and their toasts, the patient and single-therapist feeds.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/debug_log.h"
#include "data/billing/invoice_rules.h"
#include "data/database/daos/accident_insurer_dao.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/app_context/app_context.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"

#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Builds a time in March 2026, so day(4) is what appears later as "04.03.2026" in a line's text.
// The hour defaults to 9; only end times and the service date test pass another one.
Timestamp day(int d, int hour = 9) { return Timestamp::localFromParts(QDate(2026, 3, d), QTime(hour, 0)); }

// An unset bg price means the treatment has only its list price. KG carries both: 2500 is billed
// for the insured type "law", 3100 for "professionalAssociation".
Treatment treatment(qint64 id, const char16_t* name, qint64 price, std::optional<qint64> bg = {}) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = QString::fromUtf16(name), t.priceCents = price, t.bgPriceCents = bg;
    return t;
}

// Therapists made here share one name and differ only in id and roles. The role matters to the
// editor: a "heilpraktiker" brings in the fee catalogue, a second physiotherapist only ends the
// single-therapist practice.
Therapist therapist(qint64 id, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"Katrin"_qs, t.lastName = u"Engel"_qs,
    t.roles = QString::fromUtf16(roles);
    return t;
}

// Each appointment lasts from 9 to 10 on its day and belongs to patient 7. Prescription 50 is the
// default, so an appointment without prescription must pass std::nullopt explicitly; leaving the
// argument out would attach it to 50.
Appointment appt(qint64 id, int dayOfMonth, const char* status, std::optional<qint64> prescription = 50,
                 qint64 therapist = 1) {
    Appointment a;
    a.id = id, a.patientId = 7, a.therapistId = therapist, a.officeId = 1, a.prescriptionId = prescription;
    a.start = day(dayOfMonth), a.end = day(dayOfMonth, 10), a.status = QString::fromUtf8(status);
    return a;
}

// The type is fixed to "prescription" even when the prescription is passed as std::nullopt. Tests
// that need a no-show draft or one without prescription must therefore set type and notes
// themselves. All invoices are created on the 20th unless a test moves the date.
Invoice invoice(qint64 id, const char* status, std::optional<qint64> prescription = 50) {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 7, i.prescriptionId = prescription, i.createdAt = day(20);
    i.status = QString::fromUtf8(status), i.type = u"prescription"_qs, i.currency = u"EUR"_qs,
    i.payerType = u"insurance"_qs;
    return i;
}

// The total is derived from quantity and price, 2 at 2500 giving 5000, so a stored row cannot
// contradict itself. With deleted set, the row stays in the table but must not come back as a
// line.
InvoiceItem item(qint64 id, qint64 invoiceId, const char16_t* description, qint64 quantity, qint64 price,
                 bool deleted = false) {
    return {.id = id,
            .invoiceId = invoiceId,
            .officeId = 1,
            .description = QString::fromUtf16(description),
            .quantity = quantity,
            .unitPriceCents = price,
            .totalCents = quantity * price,
            .createdAt = day(20),
            .deleted = deleted};
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// selection. Every appointment must have an id, because it is dereferenced unchecked.
QStringList ids(const std::vector<AppointmentWithDetails>& list) {
    QStringList out;
    for (const auto& a : list) out << QString::number(*a.appointment.id);
    return out;
}

// A practice with one physiotherapist, patient 7 and prescription 50 with its appointments:
// 105 planned on the 1st (KG), 101 completed on the 2nd (KG, MT), 102 a completed home visit on the
// 3rd (KG, MT), 103 cancelled late on the 4th, 104 cancelled by the practice; 201 a no-show without
// prescription.
struct Practice : LocalSyncServices {
    // The services are built on members of the base and on each other, so their declaration order
    // counts: the store has to stand before the appointment service that takes it.
    LocalOfficeService office{localOfficeId(*db, client), client, db->officeDao()};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{entities, links, details, db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{entities, links, details};
    // The office service is handed over as a callback that captures this, so the practice must
    // stay where it was constructed. A copied or moved one would still lead to the old object.
    PatientServiceImpl patients{entities, details, client, [this]() -> OfficeService& { return office; }};
    TherapistServiceImpl therapists{entities, children, links, details};
    RecordingToasts toasts;
    // A bare object is enough as the context that open() attaches each editor to.
    QObject screen;

    // Every insert is awaited before the next one starts, so the tables are complete when a test
    // opens its first editor. The two fees set here, 1500 for a home visit and a fixed 2500 for a
    // no-show, reappear as line prices in the tests.
    Practice() {
        Office o;
        o.id = 1, o.name = u"Praxis Nord"_qs, o.homeVisitFeeCents = 1500, o.noShowFeeMode = u"fixed"_qs,
        o.noShowFeeCents = 2500;
        o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs;
        await(db->officeDao().insertAll({o}));
        await(db->therapistDao().insertAll({therapist(1, u"physiotherapist")}));
        Patient p;
        p.id = 7, p.officeId = 1, p.firstName = u"Ida"_qs, p.lastName = u"Voss"_qs, p.insuranceType = u"selfPayer"_qs;
        p.street = u"Lindenweg"_qs, p.houseNumber = u"2"_qs, p.zip = u"79098"_qs, p.city = u"Freiburg"_qs;
        await(db->patientsDao().insertAll({p}));
        // A deleted treatment, there to prove that the editor does not offer it: the tests expect
        // two treatments, not three.
        Treatment gone = treatment(13, u"Befund", 900);
        gone.deleted = true;
        // MT goes in before KG although the tests expect KG first, so a list in mere insertion
        // order would be noticed.
        await(db->treatmentDao().insertAll({treatment(12, u"MT", 3000), treatment(11, u"KG", 2500, 3100), gone}));
        Prescription rx;
        rx.id = 50, rx.officeId = 1, rx.patientId = 7, rx.insuredType = u"law"_qs, rx.createdAt = day(1);
        rx.date = day(1).toUtc();
        await(db->prescriptionDao().insertAll({rx}));
        // The flag alone produces the additional home visit line; the visit's treatments are
        // billed beside it as for any completed appointment.
        Appointment visit = appt(102, 3, "completed");
        visit.homeVisit = true;
        await(db->appointmentDao().insertAll({appt(101, 2, "completed"), visit, appt(103, 4, "canceledLate"),
                                              appt(104, 5, "canceledByOffice"), appt(105, 1, "planned"),
                                              appt(201, 6, "didNotShowUp", std::nullopt)}));
        std::vector<AppointmentTreatment> links;
        // The link id is made of both keys, 101 and 11 giving 10111, and is thus unique per pair.
        // KG is linked to 101, 102, 103 and 105 but billed three times, because the late
        // cancellation 103 counts only with its fee. MT is linked to 101 and 102 and billed twice.
        for (const auto& [a, t] : {std::pair{101, 11}, {101, 12}, {102, 12}, {102, 11}, {103, 11}, {105, 11}})
            links.push_back(
                {.id = a * 100 + t, .createdAt = day(1), .officeId = 1, .appointmentId = a, .treatmentId = t});
        await(db->appointmentTreatmentDao().insertAll(links));
        // The deleted block must be missing from the offered blocks, and inserting it by its id
        // must find nothing.
        HeilpraktikerServiceBlock gone2{.id = 2, .name = u"Alt"_qs, .officeId = 1, .deleted = true};
        await(db->heilpraktikerServiceBlockDao().insertAll(
            {{.id = 1, .name = u"Erstbehandlung"_qs, .officeId = 1}, gone2}));
    }

    // Opens an editor and returns it once its load has ended, whether with data or with a failure
    // toast. The editor holds plain pointers into this practice, so it must be destroyed first;
    // tests get that by declaring the practice before the editor.
    std::unique_ptr<InvoiceEditorViewModel> open(InvoiceEditorRouteArgs args) {
        auto vm = std::make_unique<InvoiceEditorViewModel>(
            args, InvoiceEditorViewModel::Dependencies{.prescriptions = &prescriptions,
                                                       .appointments = &appointments,
                                                       .entities = &entities,
                                                       .children = &children,
                                                       .office = &office,
                                                       .patients = &patients,
                                                       .therapists = &therapists,
                                                       .backend = &client,
                                                       .toast = &toasts});
        // The loading flag has to be up from construction on, before a context is attached, so
        // that no view sees an empty editor as a finished one.
        EXPECT_TRUE(vm->state().isLoading);
        vm->attachContext(&screen);
        // The spy is created after the context is attached, so this relies on the load finishing
        // later from the event loop. A loadFinished emitted during construction or attaching would
        // be missed and the wait would run into its 8 seconds.
        QSignalSpy finished(vm.get(), &InvoiceEditorViewModel::loadFinished);
        EXPECT_TRUE(spinUntil([&] { return finished.count() == 1; }, 8000));
        EXPECT_FALSE(vm->state().isLoading);
        return vm;
    }
};

// Goes through the whole state after the most common way in: selection, default lines, recipient,
// labels, the saved mark and the subscriptions. Afterwards only the insured type changes, to show
// which price is chosen.
TEST(InvoiceEditorViewModelTest, APrescriptionOpensWithTheLinesOfItsWorkDone) {
    Practice f;
    AccidentInsurer bg;
    bg.id = 4, bg.officeId = 1, bg.name = u"BG Holz"_qs, bg.zip = u"81241"_qs, bg.city = u"München"_qs;
    await(f.db->accidentInsurerDao().insertAll({bg}));
    // The read result is dereferenced directly, which holds because the practice has just inserted
    // prescription 50.
    Prescription rx = *await(f.db->prescriptionDao().getById(50));
    rx.accidentInsurerId = 4;
    await(f.db->prescriptionDao().insertOrUpdate(rx));

    auto vm = f.open({.prescriptionId = 50});
    const InvoiceEditorState& s = vm->state();
    EXPECT_TRUE(f.toasts.shown.empty());
    // Sorted by start, not by id: 105 lies on the 1st and comes first. 104 is absent because an
    // appointment cancelled by the practice is not billable.
    EXPECT_EQ(ids(s.billableAppointments), (QStringList{u"105"_qs, u"101"_qs, u"102"_qs, u"103"_qs}));
    // Treatments of the appointments that took place, the home visit, the late cancellation's fee.
    EXPECT_EQ(invoice_editor::itemsFingerprint(s.items),
              u"KG|3|2500;MT|2|3000;Hausbesuch-Pauschale|1|1500;Ausfallhonorar für den Termin am 04.03.2026|1|2500"_qs);
    // The fee line remembers the appointment it stands for.
    EXPECT_EQ(s.items.back().appointmentId, 103);
    EXPECT_FALSE(s.invoice);
    EXPECT_EQ(s.prescription->prescription.id, 50);
    EXPECT_EQ(s.patient->lastName, u"Voss"_qs);
    ASSERT_TRUE(s.office);
    EXPECT_EQ(s.office->name, u"Praxis Nord"_qs);
    ASSERT_EQ(s.treatments.size(), 2u);
    EXPECT_EQ(s.treatments[0].name, u"KG"_qs);
    ASSERT_EQ(s.serviceBlocks.size(), 1u);
    EXPECT_EQ(s.serviceBlocks[0].name, u"Erstbehandlung"_qs);
    // The catalogue stays empty as long as no heilpraktiker is involved; the draft of therapist 2
    // further down shows the opposite case.
    EXPECT_TRUE(s.heilpraktikerCatalog.empty());
    // Unset means that nobody has edited the dates. The date lines checked below are then derived
    // from the appointments.
    EXPECT_FALSE(s.serviceDates);
    // The linked accident insurer is the recipient even though the insured type is still "law" and
    // the patient is a self-payer.
    EXPECT_EQ(vm->recipient().name, u"BG Holz"_qs);
    // The 4th is missing: a late cancellation is billable but is no day of service.
    EXPECT_EQ(vm->appointmentDateLines(), (QStringList{u"01.03.2026"_qs, u"02.03.2026"_qs, u"03.03.2026"_qs}));
    // 3 × 2500 + 2 × 3000 + 1500 + 2500 = 17500 cents.
    EXPECT_EQ(vm->subtotalLabel(), u"175,00 €"_qs);
    // Generated default lines count as the starting point, so opening and closing an editor asks
    // for no confirmation.
    EXPECT_FALSE(vm->hasUnsavedChanges());
    EXPECT_EQ(vm->savedItemsFingerprint(), invoice_editor::itemsFingerprint(s.items));
    EXPECT_EQ(vm->listenedPatientId(), 7);
    EXPECT_EQ(vm->subscriptionCount(), 2u);  // the single-therapist flag and the one patient

    // Priced by the prescription's insured type, else by the patient's (a self-payer's list price).
    rx.insuredType = u"professionalAssociation"_qs;
    // KG now costs its bg price of 3100. Comparing only the start of the fingerprint limits the
    // check to this first line.
    await(f.db->prescriptionDao().insertOrUpdate(rx));
    EXPECT_TRUE(
        invoice_editor::itemsFingerprint(f.open({.prescriptionId = 50})->state().items).startsWith(u"KG|3|3100;"_qs));
    rx.insuredType = std::nullopt;
    await(f.db->prescriptionDao().insertOrUpdate(rx));
    EXPECT_TRUE(
        invoice_editor::itemsFingerprint(f.open({.prescriptionId = 50})->state().items).startsWith(u"KG|3|2500;"_qs));
}

// Follows invoice 900 through its states: a draft with lines, a draft whose lines are deleted,
// then an issued invoice. Each state is opened anew by the same prescription.
TEST(InvoiceEditorViewModelTest, OnlyADraftIsContinuedWithItsStoredLines) {
    Practice f;
    Invoice draft = invoice(900, "draft");
    draft.serviceDates = Invoice::encodeServiceDates({day(2), day(4), day(6)});
    // Both invoices belong to prescription 50 and have the same creation date, so only the status
    // can decide which one is continued.
    await(f.db->invoiceDao().insertAll({invoice(899, "paid"), draft}));
    await(f.db->invoiceItemDao().insertAll(
        {item(1, 900, u"KG", 2, 2500), item(2, 900, u"alt", 1, 100, true), item(3, 900, u"Mahngebühr", 1, 500)}));

    auto vm = f.open({.prescriptionId = 50});
    EXPECT_EQ(vm->state().invoice->id, 900);
    // KG stands at 2 as stored, not at the 3 the appointments would give, and the deleted line is
    // left out.
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), u"KG|2|2500;Mahngebühr|1|500"_qs);
    // A continued line keeps the id of its stored row, unlike a newly generated one.
    EXPECT_EQ(vm->state().items[0].itemId, 1);
    // The stored dates win over the appointments, which would give the 1st, 2nd and 3rd.
    EXPECT_EQ(vm->appointmentDateLines(), (QStringList{u"02.03.2026"_qs, u"04.03.2026"_qs, u"06.03.2026"_qs}));
    EXPECT_EQ(vm->invoiceNumberLabel(), u"Wird beim Erstellen vergeben"_qs);

    // Service dates are no part of the saved mark.
    vm->setState(vm->state().copyWith({.serviceDates = std::vector{day(9), day(10), day(11)}}));
    // The mark compares description, quantity and unit price of the lines, and dates are none of
    // these.
    EXPECT_FALSE(vm->hasUnsavedChanges());
    // The dunning fee the dunning notice booked stays; another line goes.
    vm->removeItem(1);
    EXPECT_TRUE(f.toasts.has(u"blocked"_qs,
                             u"Die Mahngebühr wurde beim Mahnversand gebucht und kann hier nicht gelöscht "
                             u"werden — der Patient hat eine Mahnung über diesen Betrag erhalten."_qs));
    // With two lines, 2 is the first index past the end. Like -1 it is ignored and leaves both
    // lines in place.
    vm->removeItem(2);
    vm->removeItem(-1);
    EXPECT_EQ(vm->state().items.size(), 2u);
    vm->removeItem(0);
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), u"Mahngebühr|1|500"_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges());
    // Confirming the discard clears the warning at once, without a save or a reload.
    vm->confirmDiscardChanges();
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // A draft whose lines are all deleted gets default lines and stays the invoice edited.
    await(f.db->invoiceItemDao().insertAll(
        {item(1, 900, u"KG", 2, 2500, true), item(3, 900, u"Mahngebühr", 1, 500, true)}));
    // The new editor is opened and loaded before the assignment destroys the old one, so two
    // editors live on the same practice for a moment.
    vm = f.open({.prescriptionId = 50});
    EXPECT_EQ(vm->state().invoice->id, 900);
    EXPECT_TRUE(invoice_editor::itemsFingerprint(vm->state().items).startsWith(u"KG|3|2500;MT|2|3000;"_qs));

    // An issued invoice is never reopened: the editor starts a new one.
    draft.status = u"issued"_qs;
    await(f.db->invoiceDao().insertOrUpdate(draft));
    vm = f.open({.prescriptionId = 50});
    EXPECT_FALSE(vm->state().invoice);
    // The dates stored in the issued invoice must not leak into the new one.
    EXPECT_FALSE(vm->state().serviceDates);
    EXPECT_EQ(vm->invoiceNumberLabel(), u"Wird beim Erstellen vergeben"_qs);
    EXPECT_TRUE(f.toasts.of(u"error"_qs).isEmpty());
}

// Checks the precedence when several arguments are set, no-show before prescription before manual
// patient, and how drafts are found when no prescription links them.
TEST(InvoiceEditorViewModelTest, ANoShowFeeComesBeforeThePrescriptionAndAManualInvoiceStartsEmpty) {
    Practice f;
    // Both ways are possible here. The missing prescription and the empty appointment list below
    // show that the no-show was taken.
    auto vm = f.open({.prescriptionId = 50, .noShowAppointmentId = 201});
    const InvoiceEditorState& s = vm->state();
    EXPECT_FALSE(s.prescription);
    EXPECT_TRUE(s.billableAppointments.empty());
    // The patient comes from appointment 201 itself, as no prescription is loaded that could name
    // one.
    EXPECT_EQ(s.patient->id, 7);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(invoice_editor::itemsFingerprint(s.items), u"Ausfallhonorar für den Termin am 06.03.2026|1|2500"_qs);
    EXPECT_EQ(s.items[0].appointmentId, 201);
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // Its draft without lines is continued as it is, without lines.
    Invoice noShow = invoice(910, "draft", std::nullopt);
    // With no prescription to link it, the draft is found through its type and the appointment id
    // encoded in its notes.
    noShow.type = u"no_show"_qs, noShow.notes = encodeInvoiceMetadata({201});
    await(f.db->invoiceDao().insertAll({noShow}));
    vm = f.open({.noShowAppointmentId = 201});
    EXPECT_EQ(vm->state().invoice->id, 910);
    // This differs from a prescription's draft, which gets default lines when it has none left.
    EXPECT_TRUE(vm->state().items.empty());

    // A prescription comes before a manual invoice.
    vm = f.open({.prescriptionId = 50, .manualPatientId = 7});
    EXPECT_EQ(vm->state().prescription->prescription.id, 50);

    vm = f.open({.prescriptionId = std::nullopt, .manualPatientId = 7});
    EXPECT_EQ(vm->state().patient->firstName, u"Ida"_qs);
    EXPECT_TRUE(vm->state().items.empty());
    EXPECT_FALSE(vm->state().invoice);
    EXPECT_EQ(vm->savedItemsFingerprint(), QString());
    // The treatments are loaded for a manual invoice too, although none of them becomes a line.
    EXPECT_EQ(vm->state().treatments.size(), 2u);
    EXPECT_TRUE(f.toasts.shown.empty());

    // Appointments without prescription continue the newest draft of exactly these appointments.
    Invoice loose = invoice(920, "draft", std::nullopt);
    // The repeated id in the notes must count once. The draft then matches the request for 201 and
    // 104, because 104 drops out and leaves 201 alone. Draft 910 also names 201, but it is older
    // and of another type.
    loose.type = u"without_prescription"_qs, loose.notes = u"{\"appointment_ids\":[201,201]}"_qs,
    loose.createdAt = day(21);
    await(f.db->invoiceDao().insertAll({loose}));
    await(f.db->invoiceItemDao().insertAll({item(5, 920, u"Beratung", 1, 4000)}));
    vm = f.open({.appointmentIdsWithoutPrescription = {201, 104}});
    EXPECT_EQ(vm->state().invoice->id, 920);
    EXPECT_EQ(ids(vm->state().billableAppointments), (QStringList{u"201"_qs}));
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), u"Beratung|1|4000"_qs);
}

// Separates three outcomes: something that was not found gets a toast of its own, a failed insurer
// read is tolerated, and any other failed read ends in the general load error.
TEST(InvoiceEditorViewModelTest, EveryFailedWayEndsWithItsToastAndWithoutData) {
    Practice f;
    Prescription rx = *await(f.db->prescriptionDao().getById(50));
    // Insurer 4 has no row here. The link is needed so that the load tries to read the insurer
    // table once it is dropped.
    rx.accidentInsurerId = 4;
    await(f.db->prescriptionDao().insertOrUpdate(rx));
    struct Case {
        InvoiceEditorRouteArgs args;
        QString toast;
    };
    // Empty arguments end up in the way without prescription, as does a list holding only 104,
    // from which nothing billable remains. Both give the same toast.
    const std::vector<Case> cases{
        {{.prescriptionId = 999}, u"Rezept konnte nicht geladen werden."_qs},
        {{.manualPatientId = 999}, u"Patient konnte nicht geladen werden."_qs},
        {{.noShowAppointmentId = 999}, u"Termin konnte nicht geladen werden."_qs},
        {{}, u"Termine ohne Rezept konnten nicht geladen werden."_qs},
        {{.appointmentIdsWithoutPrescription = {104}}, u"Termine ohne Rezept konnten nicht geladen werden."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        // The recorder is shared by all editors of the practice, so toasts of the previous case
        // would spoil the comparison below.
        f.toasts.shown.clear();
        auto vm = f.open(c.args);
        EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{c.toast});
        EXPECT_TRUE(vm->state().items.empty());
        EXPECT_FALSE(vm->state().patient);
        // Without a patient there must be no feed either, or a later change could fill the failed
        // editor.
        EXPECT_FALSE(vm->listenedPatientId());
    }

    // An unreadable accident insurer is no failure; an unreadable invoice table is.
    f.toasts.shown.clear();
    f.sql(u"DROP TABLE accident_insurer"_qs);
    auto vm = f.open({.prescriptionId = 50});
    EXPECT_TRUE(f.toasts.shown.empty());
    EXPECT_FALSE(vm->state().accidentInsurer);
    EXPECT_FALSE(vm->state().items.empty());
    // A failed read of a feed (the prescription) ends the load as a failed read of a table.
    f.sql(u"DROP TABLE prescription"_qs);
    // Both tables are gone before the loop, yet each way stops at a different one: the
    // prescription at its own table, the no-show at the search for its draft, since its
    // appointment is still readable.
    f.sql(u"DROP TABLE invoice"_qs);
    for (const InvoiceEditorRouteArgs& args :
         {InvoiceEditorRouteArgs{.prescriptionId = 50}, InvoiceEditorRouteArgs{.noShowAppointmentId = 201}}) {
        const QString table = args.prescriptionId ? u"prescription"_qs : u"invoice"_qs;
        SCOPED_TRACE(table.toStdString());
        f.toasts.shown.clear();
        // The capture must begin before the editor opens. Living inside the loop, it sees the
        // messages of one round only.
        DebugLogCapture log;
        vm = f.open(args);
        const QStringList failed = log.lines().filter(u"❌ InvoiceEditorViewModel load failed: "_qs);
        // Stops the test here if the line is missing, because its first entry is read next.
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed[0].contains(u"no such table: "_qs + table)) << failed[0].toStdString();
        EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Rechnungserstellung konnte nicht geladen werden."_qs});
        EXPECT_TRUE(vm->state().items.empty());
        EXPECT_FALSE(vm->state().prescription);
    }
}

// Destroys editors at six moments, from 0 to 200 ms after construction, so that the load is cut
// off at different steps. What continues afterwards must not reach into the destroyed editor.
TEST(InvoiceEditorViewModelTest, AnEditorClosedDuringItsLoadLeavesItsLoadBehind) {
    Practice f;
    // With a draft present, the load has an invoice and its lines to read as well, which adds
    // steps where it can be cut off.
    await(f.db->invoiceDao().insertAll({invoice(900, "draft")}));
    for (int steps = 0; steps < 6; ++steps) {
        // Built by hand because open() would wait for the very end of the load that this test
        // wants to miss.
        auto vm = std::make_unique<InvoiceEditorViewModel>(
            InvoiceEditorRouteArgs{.prescriptionId = 50},
            InvoiceEditorViewModel::Dependencies{.prescriptions = &f.prescriptions,
                                                 .appointments = &f.appointments,
                                                 .entities = &f.entities,
                                                 .children = &f.children,
                                                 .office = &f.office,
                                                 .patients = &f.patients,
                                                 .therapists = &f.therapists,
                                                 .toast = &f.toasts});
        spinFor(steps * 40);
        vm.reset();
    }
    // The loads left behind end before the practice goes (its services outlive every editor).
    spinFor(1500);
    EXPECT_TRUE(f.toasts.shown.empty());
}

// The insured type and patient stay as in prescription 50; only the treating therapist and the
// recorded fee items change, so the different lines come from these.
TEST(InvoiceEditorViewModelTest, AHeilpraktikerDraftBringsTheFeeItemsAndTheCatalogue) {
    Practice f;
    await(f.db->therapistDao().insertAll({therapist(2, u"heilpraktiker")}));
    Prescription rx = *await(f.db->prescriptionDao().getById(50));
    // Changing the id of the copy turns it into a second prescription beside 50.
    rx.id = 60;
    await(f.db->prescriptionDao().insertAll({rx}));
    // Both appointments are held by therapist 2 and have no linked treatments; their billable work
    // is in the fee items below.
    await(f.db->appointmentDao().insertAll({appt(301, 8, "completed", 60, 2), appt(302, 9, "completed", 60, 2)}));
    auto hp = [](qint64 id, qint64 appointment, const char16_t* code, const char16_t* name, qint64 price, bool analog) {
        return AppointmentHeilpraktikerItem{.id = id,
                                            .appointmentId = appointment,
                                            .officeId = 1,
                                            .type = u"GOÄ"_qs,
                                            .code = QString::fromUtf16(code),
                                            .name = QString::fromUtf16(name),
                                            .priceCents = price,
                                            .isAnalog = analog};
    };
    // Items 1 and 3 are equal in code, name, price and analog flag, so they merge into one line of
    // quantity 2 although they come from different appointments. Item 2 lies between them and
    // still ends up second, as the merged line keeps the place of its first item.
    await(f.db->appointmentHeilpraktikerItemDao().insertAll({hp(1, 301, u"5", u"Untersuchung", 1072, true),
                                                             hp(2, 301, u"1", u"Beratung", 800, false),
                                                             hp(3, 302, u"5", u"Untersuchung", 1072, true)}));

    auto vm = f.open({.prescriptionId = 60});
    EXPECT_TRUE(vm->involvesHeilpraktiker());
    // No general treatment line beside the fee items, which keep their first-seen order.
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items),
              u"analog GOÄ 5 – Untersuchung|2|1072;GOÄ 1 – Beratung|1|800"_qs);
    EXPECT_FALSE(vm->state().heilpraktikerCatalog.empty());
    const auto suggestions = vm->availableAutocompleteSuggestions(vm->state().items);
    // Service blocks lead the suggestions, ahead of the catalogue entries.
    EXPECT_EQ(suggestions.front().serviceBlockId, 1);
    // Looks for the last catalogue entry, so a list that took over only the beginning of the
    // catalogue would fail.
    EXPECT_TRUE(std::any_of(suggestions.begin(), suggestions.end(), [&](const InvoiceItemSuggestion& x) {
        return x.label == vm->state().heilpraktikerCatalog.back().type + u' ' +
                              vm->state().heilpraktikerCatalog.back().code + u" – "_qs +
                              vm->state().heilpraktikerCatalog.back().name;
    }));
}

// Changes the database under an open editor and checks that each feed updates its own part and
// nothing else.
TEST(InvoiceEditorViewModelTest, FollowsThePatientAndTheNumberOfTherapists) {
    Practice f;
    auto vm = f.open({.prescriptionId = 50});
    // The feeds may deliver after the load has finished, so their first values are awaited.
    // Otherwise the snapshot below could lack the patient details.
    ASSERT_TRUE(spinUntil([&] { return vm->isSingleTherapistPractice() && vm->state().patientWithDetails; }));
    const InvoiceEditorState before = vm->state();

    Patient moved = *vm->state().patient;
    moved.lastName = u"Voss-Berg"_qs, moved.street = u"Hafenweg"_qs;
    await(f.db->patientsDao().insertOrUpdate(moved));
    ASSERT_TRUE(spinUntil([&] { return vm->state().patient->lastName == u"Voss-Berg"_qs; }));
    EXPECT_EQ(vm->state().patientWithDetails->patient.lastName, u"Voss-Berg"_qs);
    EXPECT_EQ(vm->patientStreetLine(), u"Hafenweg 2"_qs);
    // Putting the two old patient fields back must give the old state exactly, which proves that
    // lines, dates and all other fields were left alone by the update.
    EXPECT_EQ(vm->state().copyWith({.patient = before.patient, .patientWithDetails = before.patientWithDetails}),
              before);
    // A patient update must not add another subscription to the existing two.
    EXPECT_EQ(vm->subscriptionCount(), 2u);

    // Created only after the flag has settled at true, so it counts just the change caused by the
    // second therapist.
    QSignalSpy flag(vm.get(), &InvoiceEditorViewModel::isSingleTherapistPracticeChanged);
    const InvoiceEditorState current = vm->state();
    await(f.db->therapistDao().insertAll({therapist(2, u"physiotherapist")}));
    ASSERT_TRUE(spinUntil([&] { return !vm->isSingleTherapistPractice(); }));
    EXPECT_EQ(flag.count(), 1);
    // The flag is kept outside the state, so its change leaves the state equal.
    EXPECT_EQ(vm->state(), current);
}

// Covers adding without an index, replacing with one, and the lock on the dunning fee.
TEST(InvoiceEditorViewModelTest, LinesAreAddedAndReplacedKeepingTheirIdsButNeverTheDunningFee) {
    Practice f;
    auto vm = f.open({.prescriptionId = 50});
    // Four default lines, so the two added ones land at 4 and 5 and the cancellation fee is at 3.
    const std::size_t n = vm->state().items.size();
    // The description is trimmed and the quantity raised to at least 1; the -3 of the next call is
    // treated likewise. A description of blanks adds nothing, hence two new lines from three
    // calls.
    vm->upsertItem(u"  Fango  "_qs, 0, 1800);
    vm->upsertItem(u"Wärme"_qs, -3, 900);
    vm->upsertItem(u"   "_qs, 2, 100);
    ASSERT_EQ(vm->state().items.size(), n + 2);
    EXPECT_EQ(vm->state().items[n],
              (InvoiceLineDraft{.description = u"Fango"_qs, .quantity = 1, .unitPriceCents = 1800}));
    EXPECT_EQ(vm->state().items[n + 1].quantity, 1);

    // Replacing keeps the stored item and the appointment of the line.
    const std::size_t fee = n - 1;  // the late cancellation's fee, of appointment 103
    std::vector<InvoiceLineDraft> lines = vm->state().items;
    // Gives the generated line an item id, as if it had been stored, to see whether replacing
    // preserves it.
    lines[fee].itemId = 77;
    vm->setState(vm->state().copyWith({.items = lines}));
    vm->upsertItem(u"Ausfall"_qs, 2, 2000, int(fee));
    EXPECT_EQ(
        vm->state().items[fee],
        (InvoiceLineDraft{
            .itemId = 77, .description = u"Ausfall"_qs, .quantity = 2, .unitPriceCents = 2000, .appointmentId = 103}));
    EXPECT_EQ(vm->state().items.size(), n + 2);

    lines = vm->state().items;
    // Renaming a line is enough to lock it: the dunning fee is recognised by its description.
    lines[0].description = u"Mahngebühr"_qs;
    vm->setState(vm->state().copyWith({.items = lines}));
    vm->upsertItem(u"Rabatt"_qs, 1, 0, 0);
    // The refused change must leave the whole list as it was, not just the locked line.
    EXPECT_EQ(vm->state().items, lines);
    EXPECT_EQ(f.toasts.of(u"blocked"_qs),
              QStringList{u"Die Mahngebühr wurde beim Mahnversand gebucht und kann hier nicht geändert werden."_qs});
}

// Inserts one block with live and deleted items, then two that have nothing to insert.
TEST(InvoiceEditorViewModelTest, AServiceBlockAppendsItsLiveItemsInTheirOrder) {
    Practice f;
    // The price contains the item's id, 1004 for item 4, so the fingerprint tells exactly which
    // item became which line.
    auto blockItem = [](qint64 id, qint64 block, qint64 order, const char16_t* code, bool analog,
                        bool deleted = false) {
        return HeilpraktikerServiceBlockItem{.id = id,
                                             .blockId = block,
                                             .officeId = 1,
                                             .type = u"GebüH"_qs,
                                             .code = QString::fromUtf16(code),
                                             .name = u"Beratung"_qs,
                                             .priceCents = 1000 + id,
                                             .isAnalog = analog,
                                             .sortOrder = order,
                                             .deleted = deleted};
    };
    // Block 1 has sort orders 2, 0, 1 and 1 in order of id. Without the deleted item 3 this gives
    // items 2, 4, 1, so neither id order nor insertion order would pass.
    await(f.db->heilpraktikerServiceBlockItemDao().insertAll(
        {blockItem(1, 1, 2, u"5", false), blockItem(2, 1, 0, u"1", true), blockItem(3, 1, 1, u"9", false, true),
         blockItem(4, 1, 1, u"3", false), blockItem(5, 2, 0, u"7", false, true)}));
    auto vm = f.open({.manualPatientId = 7});

    await(vm->insertServiceBlock(1));
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items),
              u"analog GebüH 1 – Beratung|1|1002;GebüH 3 – Beratung|1|1004;GebüH 5 – Beratung|1|1001"_qs);
    EXPECT_TRUE(f.toasts.shown.empty());

    // Block 2 has only a deleted item and 99 does not exist. Both get the same hint and add no
    // line.
    for (qint64 block : {2, 99}) {
        await(vm->insertServiceBlock(block));
        EXPECT_EQ(f.toasts.of(u"info"_qs).last(), u"Der Block enthält keine Positionen."_qs);
    }
    EXPECT_EQ(vm->state().items.size(), 3u);
}

// Editing one date replaces the derived dates with a stored list, while the lines keep what the
// appointments gave them.
TEST(InvoiceEditorViewModelTest, AServiceDateMovesToItsDayWithoutTouchingTheLines) {
    Practice f;
    auto vm = f.open({.prescriptionId = 50});
    const QString fingerprint = invoice_editor::itemsFingerprint(vm->state().items);
    // The appointments that took place: 101 and 102 (105 is only planned but counts, 103 was cancelled late).
    ASSERT_EQ(vm->serviceDates().size(), 3u);
    // With three dates the valid indices are 0 to 2. The ignored calls must also leave the list
    // unset, not fill it with the derived dates.
    for (int index : {-1, 3, 5}) vm->setServiceDate(index, day(20));
    EXPECT_FALSE(vm->state().serviceDates);

    // The time of 17:00 is dropped: the moved date is stored as local midnight. The other two are
    // taken over from their appointments and keep 9:00.
    vm->setServiceDate(1, day(12, 17));
    EXPECT_EQ(vm->state().serviceDates,
              (std::vector<Timestamp>{day(1), Timestamp::localMidnight(QDate(2026, 3, 12)), day(3)}));
    // The dates stay at their index and are not sorted again, so the 12th stands before the 3rd.
    EXPECT_EQ(vm->appointmentDateLines(), (QStringList{u"01.03.2026"_qs, u"12.03.2026"_qs, u"03.03.2026"_qs}));
    EXPECT_EQ(invoice_editor::itemsFingerprint(vm->state().items), fingerprint);
}

// The refusals come in two kinds: unusable lines are explained by a toast, while a missing
// prescription or a running save is passed over silently.
TEST(InvoiceEditorViewModelTest, ASaveOrRunWithoutCompleteLinesOrWithoutPrescriptionDoesNothing) {
    Practice f;
    auto manual = f.open({.manualPatientId = 7});
    EXPECT_FALSE(await(manual->saveInvoiceDraft()));
    await(manual->createAndSendInvoice());
    // Saving and sending check the lines alike, so the same message is expected twice, once for
    // each call.
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList(2, u"Bitte mindestens einen Posten anlegen."_qs));
    manual->upsertItem(u"Beratung"_qs, 1, 5000);
    std::vector<InvoiceLineDraft> lines = manual->state().items;
    // The blank line is put in through the state, because upsertItem would ignore an empty
    // description.
    lines.push_back({.description = u"  "_qs});
    manual->setState(manual->state().copyWith({.items = lines}));
    f.toasts.shown.clear();
    EXPECT_FALSE(await(manual->saveInvoiceDraft()));
    EXPECT_EQ(f.toasts.of(u"error"_qs), QStringList{u"Jeder Posten braucht eine Beschreibung."_qs});
    EXPECT_EQ(f.toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";

    // Closing without invoice needs a prescription; nothing runs while a save runs.
    f.toasts.shown.clear();
    EXPECT_FALSE(await(manual->closeWithoutInvoice()));
    auto rx = f.open({.prescriptionId = 50});
    // The flag is set by hand to stand for a running save, with no real one to wait for.
    rx->setState(rx->state().copyWith({.isSaving = true}));
    EXPECT_FALSE(await(rx->closeWithoutInvoice()));
    EXPECT_FALSE(await(rx->saveInvoiceDraft()));
    // A refused call must not reset the flag, as it belongs to the save still running.
    EXPECT_TRUE(rx->state().isSaving);
    EXPECT_TRUE(f.toasts.shown.empty());
}

}  // namespace
}  // namespace halvex
