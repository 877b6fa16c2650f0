// The appointment detail's state record and the values its view model derives from hand-built states,
// with a fixed clock and a controlled lock state (no services: no feed runs); and the error toasts of its
// feeds over a real encrypted cache.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/documents/practice_documents.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "ui/shared/views/qr/form_qr_code.h"

#include <gtest/gtest.h>

#include <QJSValue>

#include <type_traits>

namespace halvex {
namespace {

using namespace halvex::test;

// Day zero for every date here. Offsets in at() and appt() count from it and the clock stands at
// 12:00 on it, so offset -1 is past, 1 is future, and on day 0 the hour decides: 11:00 is over,
// 12:00 is exactly now.
const QDate kToday(2026, 3, 11);
Timestamp at(int dayOffset, int hour, int minute = 0) {
    return Timestamp::localFromParts(kToday.addDays(dayOffset), QTime(hour, minute));
}

// Builds a thirty-minute appointment on the full hour: appt(8, 0, 11) runs from 11:00 to 11:30 and
// has therefore ended at the fixed noon. The defaults, planned and therapist 7, are what a case
// relies on when it names neither.
Appointment appt(qint64 id, int dayOffset, int hour, const char* status = "planned", qint64 therapist = 7) {
    Appointment a;
    a.id = id;
    a.patientId = 3;
    a.therapistId = therapist;
    a.officeId = 1;
    a.start = at(dayOffset, hour);
    a.end = at(dayOffset, hour, 30);
    a.status = QString::fromUtf8(status);
    return a;
}

// The patient and therapist ids are fixed at 3 and 7 to agree with the defaults of appt(); another
// therapist passed to appt() would not change the therapist record here. The blanks around the
// therapist's name are deliberate input: the day label is expected to show it trimmed.
AppointmentWithDetails details(Appointment a) {
    AppointmentWithDetails d;
    d.appointment = std::move(a);
    d.patient.id = 3;
    d.patient.firstName = u"Ida"_qs;
    d.therapist.id = 7;
    d.therapist.firstName = u" Katrin "_qs;
    return d;
}

// Role and access type are set independently. A therapist id alone turns the state into a
// therapist session, so an admin role can be combined with one, while a therapist role without an
// id stays an ordinary signed-in user.
AppLockState lockFor(UserRole role, std::optional<qint64> therapist = std::nullopt) {
    AppLockState s;
    s.effectiveRole = role;
    s.activeAccessType = therapist ? ActiveAccessType::therapist : ActiveAccessType::authenticatedUser;
    s.activeTherapistId = therapist;
    return s;
}

// Member order matters: the clock is fixed before the view model is built, and since members are
// destroyed in reverse, the view model goes first, while the lock stream and the toasts it was
// given still exist.
struct Page {
    ScopedFixedClock clock{at(0, 12)};
    RecordingToasts toasts;
    // The lock state is added before the view model exists, so the stream has to replay its latest
    // value for a listener that arrives later.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    std::unique_ptr<AppointmentDetailViewModel> vm;

    // Passing nullopt puts nothing on the lock stream at all, which differs from omitting the
    // argument: that signs in an admin.
    explicit Page(AppointmentWithDetails opened, std::optional<AppLockState> state = lockFor(UserRole::admin)) {
        if (state) lock.add(*state);
        vm = std::make_unique<AppointmentDetailViewModel>(std::move(opened),
                                                          AppointmentDetailViewModel::Dependencies{.lockStates = lock, .toast = &toasts});
    }
    // Goes through copyWith, so a field that is not named in the changes keeps its value, and
    // successive calls build up one state.
    void set(AppointmentDetailStateChanges c) { vm->setState(vm->state().copyWith(std::move(c))); }
    // Replaces the whole prescription in the state record. It does not touch the view model's own
    // prescriptionAppointments list, which other tests fill directly; a test has to feed the one
    // that the method it checks reads.
    void withPrescription(std::vector<Appointment> appointments, std::optional<qint64> count = std::nullopt) {
        PrescriptionWithDetails p;
        p.prescription.id = 50;
        p.prescription.numberOfAppointments = count;
        p.appointments = std::move(appointments);
        set({.prescription = p});
    }
};

// ---- State record

TEST(AppointmentDetailState, EqualityCopyRulesAndReadOnlyLists) {
    const AppointmentWithDetails opened = details(appt(1, 0, 9));
    const AppointmentDetailState a(opened), b(opened);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_TRUE(a.toString().startsWith(u"AppointmentDetailState(appointment: "_qs));
    EXPECT_TRUE(a.toString().contains(u", serviceBlocks: []"_qs));
    EXPECT_TRUE(a.toString().endsWith(u")"_qs));

    const Room r1{.id = 1, .name = u"A"_qs}, r2{.id = 2, .name = u"B"_qs};
    // The same two rooms in a different order must give unequal states, so a mere reordering
    // counts as a change.
    const AppointmentDetailState ab = a.copyWith({.rooms = std::vector<Room>{r1, r2}});
    const AppointmentDetailState ba = a.copyWith({.rooms = std::vector<Room>{r2, r1}});
    EXPECT_FALSE(ab == ba);

    // The observed appointment starts from nothing, so naming it as nullopt has a meaning of its
    // own, to clear it. The list fields have no such empty state, and for them nullopt means the
    // same as leaving them out.
    const AppointmentDetailState observed = ab.copyWith({.observedAppointment = appt(1, 0, 10)});
    EXPECT_TRUE(observed.observedAppointment());
    EXPECT_TRUE(observed.copyWith({}).observedAppointment());                                  // omitted: kept
    EXPECT_FALSE(observed.copyWith({.observedAppointment = std::nullopt}).observedAppointment());  // none: cleared
    EXPECT_EQ(observed.copyWith({.rooms = std::nullopt}).rooms().size(), 2u);                  // none: kept
    EXPECT_EQ(observed.copyWith({.patientWithDetails = std::nullopt}).rooms().size(), 2u);
    // Pins the accessor to a view of const elements: callers cannot alter the list in place and
    // have to go through copyWith. A span owns nothing, so it must not be kept longer than the
    // state it came from.
    static_assert(std::is_same_v<decltype(a.rooms()), std::span<const Room>>);
}

// ---- Guards

TEST(AppointmentDetailViewModelValues, DeleteAndDetachGuards) {
    // Deleting needs the admin role and an unbilled prescription; detaching needs a linked
    // prescription on top. The third row separates the two: without a prescription the admin may
    // delete, but there is nothing to detach from.
    struct Case {
        UserRole role;
        bool billed;
        bool withPrescription;
        bool canDelete, canDetach;
    };
    for (const Case& c : std::vector<Case>{{UserRole::admin, false, true, true, true},
                                           {UserRole::admin, true, true, false, false},
                                           {UserRole::admin, false, false, true, false},
                                           {UserRole::receptionist, false, true, false, false},
                                           {UserRole::therapist, false, true, false, false}}) {
        Appointment a = appt(1, 1, 9);
        if (c.withPrescription) a.prescriptionId = 50;
        Page p(details(a), lockFor(c.role));
        // Written straight to the view model because the billed flag is a member of it and not a
        // field of the state record that set() changes.
        p.vm->prescriptionBilled = c.billed;
        SCOPED_TRACE(int(c.role) * 10 + c.billed);
        EXPECT_EQ(p.vm->canDeleteAppointment(), c.canDelete);
        EXPECT_EQ(p.vm->canDetachFromPrescription(), c.canDetach);
    }
    Page none(details(appt(1, 1, 9)), std::nullopt);  // nobody signed in
    EXPECT_FALSE(none.vm->canDeleteAppointment());
}

// ---- Hints and badges

TEST(AppointmentDetailViewModelValues, HintCountAndBadgeWithAndWithoutTherapistSession) {
    // The badge is the hint count plus the pending consents, and these count only outside a
    // therapist session. First row: missing report and missing anamnesis make 2 hints, two
    // consents make a badge of 4. In the therapist's own session only the report remains, giving 1
    // and 1; for another therapist's appointment both are 0.
    struct Case {
        const char* name;
        const char* status;
        int dayOffset;
        std::optional<qint64> sessionTherapist;
        bool anamnesisSigned;
        QString report;
        int hints, badge;
    };
    // Consents: the patient signed neither, so two are pending outside a therapist session.
    for (const Case& c : std::vector<Case>{
             {"completed, practice view", "completed", -1, std::nullopt, false, u""_qs, 2, 4},
             {"completed, own therapist", "completed", -1, 7, false, u""_qs, 1, 1},
             {"completed, other therapist", "completed", -1, 8, false, u""_qs, 0, 0},
             {"completed with report and anamnesis", "completed", -1, std::nullopt, true, u"Gut"_qs, 0, 2},
             {"blank report counts as missing", "completed", -1, std::nullopt, true, u"   "_qs, 1, 3},
             {"past planned: report and status", "planned", -1, 7, true, u""_qs, 2, 2},
             {"past planned, other therapist", "planned", -1, 8, true, u""_qs, 0, 0},
             {"future planned", "planned", 1, std::nullopt, true, u""_qs, 0, 2},
         }) {
        SCOPED_TRACE(c.name);
        // The appointment belongs to therapist 7, so session 7 is the own one and session 8 a
        // foreign one. The role stays admin throughout, which shows that the session and not the
        // role changes the counts.
        Page p(details(appt(1, c.dayOffset, 9, c.status)), lockFor(UserRole::admin, c.sessionTherapist));
        // The patient record has to be in the state, since without it the anamnesis is not counted
        // as a hint.
        p.set({.patientWithDetails = PatientWithDetails{.patient = p.vm->state().appointment().patient}});
        if (c.anamnesisSigned)
            p.set({.signatures = std::vector<PatientSignature>{{.patientId = 3, .documentType = u"anamnese"_qs}}});
        // The report is judged by the text in the controller, not by the appointment's stored
        // report, which stays empty in all these cases. Text of blanks alone counts as missing.
        p.vm->reportController.setText(c.report);
        EXPECT_EQ(p.vm->isTherapistSession(), c.sessionTherapist.has_value());
        EXPECT_EQ(p.vm->overviewHintCount(), c.hints);
        EXPECT_EQ(p.vm->overviewTabBadgeCount(), c.badge);
    }
}

// Anamnesis, unsigned documents, and the missing report and status of a past planned appointment
// yield no indicator icon here. Only the note and the incomplete prescription remain, in that
// order.
TEST(AppointmentDetailViewModelValues, OverviewIndicatorsLeaveOutTheOwnHints) {
    AppointmentWithDetails d = details(appt(1, -1, 9));  // past and still planned, no report
    d.appointment.note = u"Bitte klingeln"_qs;
    d.anamnesisMissing = true;
    d.patientHasUnsignedDocuments = true;
    d.prescriptionIncomplete = true;
    d.appointment.prescriptionId = 50;
    Page p(d);
    std::vector<int> icons;
    for (const auto& i : p.vm->overviewIndicators()) icons.push_back(i.icon);
    EXPECT_EQ(icons, (std::vector<int>{indicator_icons::kNote, indicator_icons::kPrescriptionIncomplete}));
    // Incomplete prescription (critical) + report + status + anamnesis flag.
    EXPECT_EQ(p.vm->overviewHintCount(), 3);  // no patient record yet: no anamnesis part
    p.set({.patientWithDetails = PatientWithDetails{.patient = d.patient}});
    EXPECT_EQ(p.vm->overviewHintCount(), 4);

    // A scanned, dated prescription drops the incomplete indicator.
    PrescriptionWithDetails rx;
    rx.prescription.id = 50;
    rx.prescription.scanImagePath = u"patients/1/3/rx.jpg"_qs;
    rx.prescription.date = at(-10, 0);
    // The opened details still carry the incomplete flag. Once the prescription itself is in the
    // state, its own data decides and the flag no longer counts.
    p.set({.prescription = rx});
    EXPECT_TRUE(p.vm->prescriptionComplete());
    icons.clear();
    for (const auto& i : p.vm->overviewIndicators()) icons.push_back(i.icon);
    EXPECT_EQ(icons, (std::vector<int>{indicator_icons::kNote}));
    // The scan and the date are unchanged, so the type alone makes the prescription incomplete
    // again.
    rx.prescription.type = u"orphan"_qs;
    p.set({.prescription = rx});
    EXPECT_FALSE(p.vm->prescriptionComplete());
}

// ---- Sequences and neighbours

TEST(AppointmentDetailViewModelValues, PrescriptionSequenceNeighboursAndLabel) {
    // Positions are counted by start time over live appointments. In the unsorted row the days -1,
    // 0 and 2 give the order 2, 1, 3, hence neighbours 2 and 3 and the second place of three. With
    // ids 2 and 9 canceled and deleted, only 1 and 3 are left and this one becomes first of two. A
    // lone appointment gets no label.
    struct Case {
        const char* name;
        std::vector<Appointment> appointments;
        std::optional<qint64> previous, next;
        std::optional<QString> label;
    };
    const Appointment self = appt(1, 0, 9);
    Appointment deleted = appt(9, -2, 9);
    deleted.deleted = true;
    for (const Case& c : std::vector<Case>{
             {"no prescription appointments", {}, {}, {}, {}},
             {"only this one", {self}, {}, {}, {}},
             {"second of three, unsorted", {appt(3, 2, 9), self, appt(2, -1, 9)}, 2, 3, u"2. von 3 Terminen"_qs},
             {"canceled and deleted ones left out", {appt(2, -1, 9, "canceledByPatient"), deleted, self, appt(3, 2, 9)},
              {}, 3, u"1. von 2 Terminen"_qs},
             {"this one canceled", {appt(1, 0, 9, "canceledLate"), appt(2, 1, 9), appt(3, 2, 9)}, {}, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        // The page is always opened with the planned version. In the last case only the copy in
        // the list is canceled, and that is enough to take this appointment out of the sequence,
        // so it has no neighbours although two live ones remain.
        Page p(details(self));
        for (const Appointment& a : c.appointments) p.vm->prescriptionAppointments.push_back(details(a));
        const auto prev = p.vm->previousPrescriptionAppointment();
        const auto next = p.vm->nextPrescriptionAppointment();
        EXPECT_EQ(prev ? prev->appointment.id : std::nullopt, c.previous);
        EXPECT_EQ(next ? next->appointment.id : std::nullopt, c.next);
        EXPECT_EQ(p.vm->prescriptionSequenceLabel(), c.label);
        // One entry is enough for printing, even where the sequence has no label or neighbours to
        // offer.
        EXPECT_EQ(p.vm->hasPrintablePrescriptionAppointments(), !c.appointments.empty());
    }
}

TEST(AppointmentDetailViewModelValues, TherapistDayNeighboursAndLabel) {
    struct Case {
        // Ids in the order of the list. The opened appointment has id 1; if it is missing from the
        // day, as in the last row, or stands alone in it, there are no neighbours and no label.
        std::vector<qint64> day;
        std::optional<qint64> previous, next;
        std::optional<QString> label;
    };
    for (const Case& c : std::vector<Case>{{{}, {}, {}, {}},
                                           {{1}, {}, {}, {}},
                                           {{4, 1, 5}, 4, 5, u"Heute: Katrin · 2 von 3"_qs},
                                           {{1, 5}, {}, 5, u"Heute: Katrin · 1 von 2"_qs},
                                           {{4, 5}, {}, {}, {}}}) {
        Page p(details(appt(1, 0, 9)), lockFor(UserRole::therapist, 7));
        // The start hour is 8 plus the id, so the day 4, 1, 5 starts at 12:00, 9:00 and 13:00. The
        // expected second place of three therefore follows the list order; sorting by time would
        // put id 1 first.
        for (qint64 id : c.day) p.vm->therapistDayAppointments.push_back(details(appt(id, 0, 8 + int(id))));
        const auto prev = p.vm->previousTherapistDayAppointment();
        const auto next = p.vm->nextTherapistDayAppointment();
        EXPECT_EQ(prev ? prev->appointment.id : std::nullopt, c.previous);
        EXPECT_EQ(next ? next->appointment.id : std::nullopt, c.next);
        EXPECT_EQ(p.vm->therapistDayLabel(), c.label);
    }
}

// ---- Lists and counts

TEST(AppointmentDetailViewModelValues, FutureCancelableAppointments) {
    Page p(details(appt(1, 1, 9)));
    Appointment now = appt(2, 0, 12);  // starts exactly now
    Appointment deleted = appt(3, 2, 9);
    deleted.deleted = true;
    // The start must lie strictly after now, so id 2 at exactly 12:00 drops out, as do the deleted
    // 3, the canceled 4 and the past 6. A no-show status does not count as canceled, which keeps
    // id 7.
    p.withPrescription({appt(5, 3, 9), now, deleted, appt(4, 2, 9, "canceledByOffice"), appt(1, 1, 9),
                        appt(6, -1, 9), appt(7, 4, 9, "didNotShowUp")});
    std::vector<qint64> ids;
    for (const Appointment& a : p.vm->futureCancelablePrescriptionAppointments()) ids.push_back(*a.id);
    EXPECT_EQ(ids, (std::vector<qint64>{5, 1, 7}));  // list order, the current one included
    p.vm->prescriptionBilled = true;
    EXPECT_TRUE(p.vm->futureCancelablePrescriptionAppointments().empty());
    // With no prescription in the state the result is an empty list, even though the opened
    // appointment itself lies in the future.
    Page without(details(appt(1, 1, 9)));
    EXPECT_TRUE(without.vm->futureCancelablePrescriptionAppointments().empty());
}

TEST(AppointmentDetailViewModelValues, MissingReportsNoShowAndFullPrescription) {
    Page p(details(appt(1, 0, 9, "didNotShowUp")));
    Appointment reported = appt(2, -2, 9, "completed");
    reported.report = u"Gut"_qs;
    Appointment deleted = appt(3, -2, 9, "completed");
    deleted.deleted = true;
    // Not counted are the one with a report, the deleted one, the late cancellation and the one
    // still to come. That leaves ids 4, 5 and 8.
    for (const Appointment& a : {appt(4, -3, 9, "completed"), appt(5, -1, 9), reported, deleted,
                                 appt(6, -1, 11, "canceledLate"), appt(7, 1, 9), appt(8, 0, 11, "planned")})
        p.vm->prescriptionAppointments.push_back(details(a));
    EXPECT_EQ(p.vm->missingPrescriptionReportCount(), 3);  // completed, past planned, and today 11:00–11:30
    EXPECT_TRUE(p.vm->canCreateNoShowInvoice());
    // The observed appointment takes precedence over the opened one, whose status still says that
    // the patient did not show up.
    p.set({.observedAppointment = appt(1, 0, 9, "canceledByPatient")});
    EXPECT_FALSE(p.vm->canCreateNoShowInvoice());

    // Full means that the live appointments reach the prescribed number. Nine live and three
    // canceled are twelve entries but do not fill ten places. A missing number or zero sets no
    // limit that could be reached, so the result is false.
    struct Full {
        std::optional<qint64> count;
        int live, canceled;
        bool full;
    };
    for (const Full& c : std::vector<Full>{{10, 10, 2, true}, {10, 9, 3, false}, {std::nullopt, 12, 0, false},
                                           {0, 3, 0, false}, {2, 1, 0, false}, {1, 1, 0, true}}) {
        std::vector<Appointment> list;
        // Even indexes are no-shows and odd ones completed, so a no-show uses up a place: in the
        // last row a single one fills a prescription for one.
        for (int i = 0; i < c.live; ++i) list.push_back(appt(100 + i, i, 9, i % 2 ? "completed" : "didNotShowUp"));
        for (int i = 0; i < c.canceled; ++i) list.push_back(appt(200 + i, i, 10, "canceledByPatient"));
        p.withPrescription(list, c.count);
        EXPECT_EQ(p.vm->prescriptionIsFull(), c.full) << c.live << " of " << c.count.value_or(-1);
    }
}

TEST(AppointmentDetailViewModelValues, AvailableAppointmentTypes) {
    auto therapist = [](const char* roles, bool deleted = false) {
        Therapist t;
        t.roles = QString::fromUtf8(roles);
        t.deleted = deleted;
        return t;
    };
    using T = AppointmentType;
    // The result joins the roles of the therapists who are not deleted with the appointment's own
    // type, which stays selectable even if nobody offers it, as with no therapists at all. The
    // order is fixed: heilpraktiker comes last although that therapist is listed first.
    struct Case {
        std::vector<Therapist> therapists;
        const char* ownType;
        std::vector<T> types;
    };
    for (const Case& c : std::vector<Case>{
             {{therapist("physiotherapist")}, "physiotherapie", {T::physiotherapie}},
             {{therapist("physiotherapist")}, "sporttherapie", {T::physiotherapie, T::sporttherapie}},
             {{}, "physiotherapie", {T::physiotherapie}},
             {{therapist("heilpraktiker"), therapist("sport_therapist,physiotherapist")}, "physiotherapie",
              {T::physiotherapie, T::sporttherapie, T::heilpraktiker}},
             {{therapist("heilpraktiker"), therapist("sport_therapist", true)}, "heilpraktiker", {T::heilpraktiker}},
         }) {
        Appointment a = appt(1, 0, 9);
        a.type = QString::fromUtf8(c.ownType);
        Page p(details(a));
        p.vm->therapists = c.therapists;
        EXPECT_EQ(p.vm->availableAppointmentTypes(), c.types) << c.ownType;
        // A single type leaves nothing to choose from, so the selection needs at least two.
        EXPECT_EQ(p.vm->typeSelectionAvailable(), c.types.size() >= 2);
    }
}

TEST(AppointmentDetailViewModelValues, NoShowInvoiceListsExactlyThisAppointment) {
    auto invoice = [](qint64 id, const char* type, std::vector<qint64> ids, bool deleted = false) {
        Invoice i;
        i.id = id;
        i.type = QString::fromUtf8(type);
        // The appointment ids an invoice covers are encoded in its notes, and the lookup has to
        // read them from there.
        i.notes = encodeInvoiceMetadata(ids);
        i.deleted = deleted;
        return i;
    };
    // A match must be of type no_show, not deleted, and list appointment 1 and no other, so an
    // invoice for 1 and 2 is passed over. If several match, the first in list order wins: 3 before
    // 4.
    struct Case {
        std::vector<Invoice> invoices;
        std::optional<qint64> found;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {}},
             {{invoice(1, "no_show", {1, 2})}, {}},
             {{invoice(1, "no_show", {1}, true), invoice(2, "private", {1}), invoice(3, "no_show", {1}),
               invoice(4, "no_show", {1})},
              3},
             {{invoice(5, "no_show", {2})}, {}},
         }) {
        const auto found = noShowInvoiceFor(c.invoices, 1);
        EXPECT_EQ(found ? found->id : std::nullopt, c.found);
    }
}

// ---- The questionnaire link dialog

class FormQrLinkDialogTest : public DialogWindowTest {};

TEST_F(FormQrLinkDialogTest, ShowsTheLinkAsQrCodeAndCopiesItOnConfirm) {
    const QString link = u"https://praxis.example/form?token=ab12"_qs;
    int copies = 0;
    // The dialog only reports the confirmation; the copying is left to the callback, which is why
    // a counter is enough here.
    openFormQrLinkDialog(DialogHost::shared(), link, [&] { ++copies; });
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), u"dialogFormQrLink"_qs);
    EXPECT_EQ(view->property("title").toString(), u"Fragebogen-Link"_qs);
    EXPECT_EQ(view->property("confirmLabel").toString(), u"Link kopieren"_qs);
    EXPECT_EQ(view->property("cancelLabel").toString(), u"Schließen"_qs);
    // The code item may appear only after the event loop has run, so the test waits for it before
    // reading its link and size.
    ASSERT_TRUE(spinUntil([&] { return view->findChild<FormQrCode*>(u"formQrCode"_qs) != nullptr; }));
    FormQrCode* code = view->findChild<FormQrCode*>(u"formQrCode"_qs);
    EXPECT_EQ(code->url(), link);
    EXPECT_EQ(code->width(), 200);
    EXPECT_EQ(code->height(), 200);
    QObject* confirm = view->property("confirmButton").value<QObject*>();
    ASSERT_TRUE(confirm);
    // The button's action is a script function held in a property. Calling it directly runs the
    // confirm path without simulating a mouse click.
    QJSValue press = confirm->property("pressAction").value<QJSValue>();
    ASSERT_TRUE(press.isCallable());
    press.call();
    EXPECT_EQ(copies, 1);
    // Closing need not be finished when the call returns, so the test waits until the host has no
    // open view.
    EXPECT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
}

// ---- Feeds over a real encrypted cache

// Each feed with an error text shows it once per failure of its read; the two invoice feeds share one
// read and one toast.
TEST(AppointmentDetailViewModelFeeds, AFailingFeedShowsItsToastOncePerFailure) {
    ScopedFixedClock clock{at(0, 12)};
    // Declared before the services because they hold its stores, database and client; destruction
    // in reverse order then takes the services down first.
    LocalSyncServices f;
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{f.entities, f.links, f.details, f.db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{f.entities, f.links, f.details};
    PatientServiceImpl patients{f.entities, f.details, f.client};
    PainAreaServiceImpl painAreas{f.db->complaintDao()};
    PdfFlattenService flattener{f.client};
    PatientImageServiceImpl images{{.client = f.client,
                                    .dao = f.db->patientImageDao(),
                                    .flatten = [&]() -> PdfFlattenService& { return flattener; },
                                    .failedRemovals = FailedStorageRemovals(f.db->core())}};
    RecordingToasts toasts;

    // Each feed needs at least one cached row that can later be made unreadable. The ids differ
    // per table so that the right row can be named below.
    Appointment a = appt(20, 0, 10);
    // Links the appointment to the prescription stored below, which the view model has to load
    // before the failures start.
    a.prescriptionId = 50;
    Patient ida;
    ida.id = 3, ida.officeId = 1, ida.firstName = u"Ida"_qs;
    Prescription p;
    p.id = 50, p.patientId = 3, p.officeId = 1, p.createdAt = at(-10, 9);
    Invoice invoice;
    invoice.id = 60, invoice.officeId = 1, invoice.patientId = 3, invoice.createdAt = at(-1, 9);
    Complaint complaint;
    complaint.id = 70, complaint.patientId = 3, complaint.officeId = 1, complaint.createdAt = at(-2, 9);
    PatientImage image;
    image.id = 80, image.officeId = 1, image.patientId = 3, image.createdAt = at(-2, 9), image.imagePath = u"p.jpg"_qs;
    // Each write is awaited, so the whole cache is filled before the view model starts reading.
    await(f.db->appointmentDao().insertOrUpdate(a));
    await(f.db->patientsDao().insertOrUpdate(ida));
    await(f.db->prescriptionDao().insertOrUpdate(p));
    await(f.db->invoiceDao().insertOrUpdate(invoice));
    await(f.db->complaintDao().insertOrUpdate(complaint));
    await(f.db->patientImageDao().insertOrUpdate(image));
    await(f.db->treatmentDao().insertOrUpdate(Treatment{.id = 11, .name = u"KG"_qs, .duration = 25, .officeId = 1}));
    await(f.db->roomDao().insertOrUpdate(Room{.id = 90, .name = u"Raum 1"_qs, .officeId = 1}));

    AppointmentDetailViewModel vm(details(a), {.entities = &f.entities,
                                               .links = &f.links,
                                               .prescriptions = &prescriptions,
                                               .appointments = &appointments,
                                               .patients = &patients,
                                               .painAreas = &painAreas,
                                               .images = &images,
                                               .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    // Prescription and patient must have arrived before their rows are made unreadable, so that
    // those failures hit feeds which have already delivered a value.
    ASSERT_TRUE(spinUntil([&] { return vm.state().prescription() && vm.state().patientWithDetails(); }));

    // Names the table, the row id and the column to make unreadable. The column names have to
    // match the table's own spelling, which varies: created_at here, therapistId and officeId
    // further down.
    UnreadableRow prescriptionRow(f, u"prescription"_qs, 50, u"created_at"_qs);
    // The stream handed over is the same read that the feed depends on, and the text has to be the
    // message of that feed alone.
    expectToastOncePerFailure(prescriptionRow, prescriptions.observePrescriptionWithDetailsById(50), toasts,
                              u"Fehler beim Laden des Rezepts."_qs);
    UnreadableRow invoiceRow(f, u"invoice"_qs, 60, u"office_id"_qs);
    expectToastOncePerFailure(invoiceRow, f.entities.observe<Invoice>(), toasts,
                              u"Fehler beim Laden der Rechnungen."_qs);
    UnreadableRow patientRow(f, u"patient"_qs, 3, u"created_at"_qs);
    expectToastOncePerFailure(patientRow, patients.observePatientWithDetailsById(3), toasts,
                              u"Fehler beim Laden des Patienten."_qs);
    UnreadableRow appointmentRow(f, u"appointment"_qs, 20, u"therapistId"_qs);
    expectToastOncePerFailure(appointmentRow, appointments.observeAppointment(20), toasts,
                              u"Fehler beim Laden des Termins."_qs);
    // The same appointment row also feeds the patient's appointment list. That read has its own
    // error text, so one broken row is checked against two different toasts.
    expectToastOncePerFailure(appointmentRow, appointments.observeAppointmentsForPatient(3), toasts,
                              u"Fehler beim Laden der Termine."_qs);
    UnreadableRow complaintRow(f, u"pain_areas"_qs, 70, u"office_id"_qs);
    expectToastOncePerFailure(complaintRow, painAreas.observePainAreasForPatient(3), toasts,
                              u"Fehler beim Laden der Beschwerden."_qs);
    UnreadableRow imageRow(f, u"patient_images"_qs, 80, u"office_id"_qs);
    expectToastOncePerFailure(imageRow, images.observeImagesForPatient(3), toasts, u"Fehler beim Laden der Bilder."_qs);
    UnreadableRow treatmentRow(f, u"treatment"_qs, 11, u"duration"_qs);
    expectToastOncePerFailure(treatmentRow, f.entities.observe<Treatment>(), toasts,
                              u"Fehler beim Laden der Behandlungen."_qs);
    UnreadableRow roomRow(f, u"room"_qs, 90, u"officeId"_qs);
    expectToastOncePerFailure(roomRow, f.entities.observe<Room>(), toasts, u"Fehler beim Laden der Räume."_qs);
    // A failed read must not empty the screen: the prescription is still in the state after its
    // feed has failed.
    EXPECT_TRUE(vm.state().prescription());
    // Ends the view model's work while the screen object and the services still exist; the screen
    // was declared later and would otherwise be destroyed before it.
    vm.dispose();
}

}  // namespace
}  // namespace halvex
