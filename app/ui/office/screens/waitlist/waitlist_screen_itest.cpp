// The waitlist and the online requests against the stand-in: the cached waitlist in its order, a found
// slot booked through the slot booking with the entry removed at the backend and locally, the list's
// delete and the backend's refusal of it, the editor's insert and column update, and requests
// confirmed, refused for an overlap and declined.
#include "ui/office/screens/appointmentrequests/appointment_requests_view_model.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/office/screens/waitlist/entry/waitlist_entry_view_model.h"
#include "ui/office/screens/waitlist/waitlist_view_model.h"

#include "core/clock.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One minute in microseconds, the unit of addMicros(). It is 64 bits wide because products outgrow
// a 32-bit int: 40 * kMinute is 2,400,000,000.
constexpr qint64 kMinute = 60'000'000;

// One practice with a therapist and a signed-in device. Members are built in the order of
// declaration, and both katrin and the device read from practice, so practice has to stay first.
struct Fixture {
    Practice practice = createPractice(u"Praxis am Wasserturm"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice a{practice.adminEmail, TimerSource::system()};
    RecordingToasts toasts;
    // page plays the screen the view models are attached to; root is the context that outlives it,
    // handed to the booking and to the delete that follows it.
    QObject page, root;
    // Monday of next week, 1 to 7 days ahead and never today: from a Monday it adds 7 days, from a
    // Sunday 1. A slot on it therefore lies in the future whatever day the test runs.
    QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());

    Patient addPatient(const QString& first, const QString& last, std::optional<QString> email = std::nullopt) {
        Patient p;
        p.officeId = practice.officeId, p.firstName = first, p.lastName = last, p.email = email;
        // The stored copy is returned, not p, because the tests need the id it carries. A failed
        // add would leave nothing to dereference, so the helper is for setup that has to succeed.
        return *await(a.sync.entities.add(p));
    }
    Prescription addPrescription(qint64 patientId) {
        Prescription p;
        p.officeId = practice.officeId, p.patientId = patientId, p.createdAt = Clock::now();
        p.date = Timestamp::localMidnight(QDate::currentDate().addDays(-3));
        p.numberOfAppointments = 10, p.therapyType = u"physiotherapie"_qs;
        return *await(a.sync.entities.add(p));
    }
    // created and days together decide whether the entry has expired. With the default of 14 days,
    // an entry made two days ago is still valid today.
    WaitlistEntry addEntry(qint64 patientId, QDate created, const QString& urgency, qint64 days = 14) {
        WaitlistEntry e;
        e.createdAt = Timestamp::localFromParts(created, QTime(9, 0)).toUtc();
        e.officeId = practice.officeId, e.patientId = patientId, e.urgency = urgency, e.durationDays = days;
        e.availabilityText = u"Mo-Fr vormittags"_qs;
        return *await(a.sync.entities.add(e));
    }
    Appointment addAppointment(qint64 patientId, const Timestamp& start, const QString& status,
                               std::optional<QString> reason = std::nullopt) {
        Appointment x;
        x.statusReason = reason;
        x.officeId = practice.officeId, x.patientId = patientId, x.therapistId = katrin, x.start = start;
        // Each appointment lasts 30 minutes, so starts an hour apart do not overlap.
        x.end = start.addMicros(30 * kMinute), x.status = status;
        return *await(a.sync.entities.add(x));
    }
    // Called after the rows are set up, so that the device also picks up what was written straight
    // into the database and not through its own sync.
    void load() {
        await(a.sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs, u"prescription"_qs,
                                     u"waitlist_entries"_qs})
            await(a.sync.entities.loadTable(table));
    }
    // The real slot booking with its surroundings cut down: messages are off, and closing the
    // pickers and opening a held mail do nothing. The struct points into the fixture and captures
    // this, so it must not outlive the fixture.
    SlotBookingDependencies booking() {
        return {.entities = &a.sync.entities,
                .links = &a.sync.links,
                .office = &a.sync.office,
                .appointments = &a.local.db->appointmentDao(),
                .permissions = &a.permissions,
                .backend = a.client.client.get(),
                .toast = &toasts,
                .therapists = a.sync.entities.observe<Therapist>(),
                .rootContext = [this] { return &root; },
                .messagingEnabled = [] { return false; },
                .closePickers = [](QObject*) {},
                .openHeldMail = [](QObject*, qint64, QString) {}};
    }
    // Reads the backend past the local cache. There is no filter on deleted, so an entry that was
    // only marked can still be checked. single() expects exactly one row.
    Json remoteEntry(qint64 id) {
        return await(a.client->from(u"waitlist_entries"_qs).select(u"*"_qs).eq(u"id"_qs, id).single().rows());
    }
    // Counts the row whatever its deleted flag says: 0 means it has left the local table, not just
    // that it is marked.
    std::size_t localRows(qint64 id) {
        return a.local.sql(u"SELECT id FROM waitlist_entries WHERE id = ?1"_qs, {id}).size();
    }
};

std::vector<qint64> ids(const std::vector<WaitlistEntry>& list) {
    std::vector<qint64> out;
    for (const auto& e : list) out.push_back(*e.id);
    return out;
}

// The view model works on the real sync, local database and slot booking; only the matching, the
// prescriptions and the answers to the two questions are supplied by the test.
TEST(WaitlistScreenITest, ListsBooksAndDeletesAgainstTheStandIn) {
    Fixture f;
    const Patient anna = f.addPatient(u"Anna"_qs, u"Müller"_qs);
    const Patient ben = f.addPatient(u"Ben"_qs, u"Schulz"_qs);
    const Patient cem = f.addPatient(u"Cem"_qs, u"Yilmaz"_qs);
    // Anna needs an active prescription for a direct booking. Without one the view model turns to
    // openPlanner, which this test leaves empty, and no appointment would be created.
    const Prescription rx = f.addPrescription(*anna.id);
    const QDate today = QDate::currentDate();
    // The dates are picked to separate the sort rules: by age alone the order would be Cem, Anna,
    // Ben, while expiry and urgency make it Ben, Anna, Cem.
    const WaitlistEntry annaEntry = f.addEntry(*anna.id, today.addDays(-2), u"normal"_qs);
    const WaitlistEntry benEntry = f.addEntry(*ben.id, today.addDays(-1), u"high"_qs);
    const WaitlistEntry cemEntry = f.addEntry(*cem.id, today.addDays(-30), u"high"_qs, 7);  // expired
    f.load();

    auto matches = Stream<QSet<qint64>>::replaying();
    // Only Anna's entry counts as matched, which sends her booking to findFirstMatch. The set is
    // added before the view model exists, so the stream has to replay it to the later listener.
    matches.add({*annaEntry.id});
    auto prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    prescriptions.add({PrescriptionWithDetails{.prescription = rx}});
    // The 40 minutes differ from the 30 of the fixture's appointments, so the length check further
    // down shows that the slot's own length reaches the booking.
    const WaitlistMatch slot{.therapistId = f.katrin, .start = QDateTime(f.monday, QTime(10, 30)), .minutes = 40};
    QStringList questions;

    WaitlistViewModel::Dependencies d;
    d.entries = f.a.sync.entities.observe<WaitlistEntry>();
    d.patients = f.a.sync.entities.observe<Patient>();
    d.therapists = f.a.sync.entities.observe<Therapist>();
    d.matches = matches;
    // Wraps each plain patient and leaves the other details at their defaults; the booking finds
    // its patient in this list by id.
    d.patientsWithDetails = f.a.sync.entities.observe<Patient>().map([](const std::vector<Patient>& list) {
        std::vector<PatientWithDetails> out;
        for (const Patient& p : list) out.push_back({.patient = p});
        return out;
    });
    d.prescriptions = prescriptions;
    d.invoices = f.a.sync.entities.observe<Invoice>();
    d.findFirstMatch = [&](WaitlistEntry) -> QCoro::Task<std::optional<WaitlistMatch>> { co_return slot; };
    // Answers yes and keeps the question, so that its wording can be compared afterwards.
    d.confirmBooking = [&](QPointer<QObject>, QString message) -> QCoro::Task<bool> {
        questions << message;
        co_return true;
    };
    d.confirmDelete = [](QPointer<QObject>) -> QCoro::Task<bool> { co_return true; };
    d.createAppointment = [&](QPointer<QObject> context, std::optional<int> minutes, PrescriptionWithDetails p,
                              PatientWithDetails patient, std::optional<qint64> therapist, QDateTime start) {
        return createAppointmentForSlot(context, minutes, std::move(p), std::move(patient), therapist, std::move(start),
                                        f.booking());
    };
    // Gets root and not page as its context, since a real booking closes the page it was started
    // from.
    d.deleteAfterBooking = [&](std::optional<qint64> id) {
        return deleteWaitlistEntryAfterBooking(id, f.a.sync.entities, f.a.local.db->waitlistEntryDao(), ToastRef(f.toasts),
                                               [&] { return &f.root; });
    };
    // Deleting has two halves: softDelete marks the row at the backend, removeLocal takes it out
    // of the local table. The view model runs the second only if the first succeeds.
    d.softDelete = [&](qint64 id) { return f.a.sync.entities.delete_<WaitlistEntry>(id); };
    d.removeLocal = [&](qint64 id) { return f.a.local.db->waitlistEntryDao().deleteById(id); };
    d.toast = &f.toasts;
    WaitlistViewModel vm(std::move(d));
    vm.attachContext(&f.page);

    // The three lists arrive separately and in no fixed order. All are needed before booking:
    // without the patient the question would start with "Der Patient", and without the therapist
    // it would lack "bei Katrin Engel".
    ASSERT_TRUE(spinUntil([&] {
        return vm.state().entries.size() == 3 && vm.state().patients.size() == 3 && !vm.state().therapists.empty();
    }));
    EXPECT_EQ(ids(vm.state().entries), (std::vector<qint64>{*benEntry.id, *annaEntry.id, *cemEntry.id}));
    const QVariantList rows = vm.rows();
    EXPECT_EQ(rows[0].toMap()[u"patient"_qs], u"Ben Schulz  •  Dringend"_qs);
    // Anna has the free slot; Cem's expired entry shows "Kein Termin" although it is urgent.
    EXPECT_EQ(rows[1].toMap()[u"statusLabel"_qs], u"Termin frei"_qs);
    EXPECT_EQ(rows[2].toMap()[u"statusLabel"_qs], u"Kein Termin"_qs);

    // Anna's found slot: asked, booked at the stand-in with the slot's length, the entry gone everywhere.
    await(vm.openTerminplaner(annaEntry, &f.page));
    // openTerminplaner has finished by now, so the question, the appointment and the removal of
    // the entry can be checked without further waiting.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], u"Anna Müller bekommt einen Termin am "_qs + f.monday.toString(u"dd.MM.yyyy"_qs) +
                                u" um 10:30 Uhr bei Katrin Engel."_qs);
    const Json booked =
        await(f.a.client->from(u"appointment"_qs).select(u"*"_qs).eq(u"patient_id"_qs, *anna.id).rows());
    // On a failure the error toasts are printed, as they tell why the booking was turned down.
    ASSERT_EQ(booked.size(), 1u) << f.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    const Appointment created = Appointment::fromJson(booked[0]);
    // The backend's time is brought back to local time before the comparison, because the slot was
    // given as local date and time.
    EXPECT_EQ(created.start.toLocal().toQDateTime(), slot.start);
    EXPECT_EQ(created.end.micros() - created.start.micros(), 40 * kMinute);
    EXPECT_EQ(created.therapistId, f.katrin);
    // The backend keeps the row and only marks it deleted, while the local table loses it
    // altogether.
    EXPECT_EQ(f.remoteEntry(*annaEntry.id)["deleted"], true);
    EXPECT_EQ(f.localRows(*annaEntry.id), 0u);
    EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Warteeintrag gelöscht."_qs));
    // The shorter list comes through the entries stream, which may lag behind the finished delete,
    // so it is waited for.
    ASSERT_TRUE(spinUntil([&] { return vm.state().entries.size() == 2; }));

    // The list's delete: refused by the backend first, then done.
    {
        // A delete reaches the backend as an UPDATE of the deleted flag, so that is the operation
        // made to fail. The failure lasts until the block ends, which lets the second attempt
        // through.
        InjectedFailure refuse(u"waitlist_entries"_qs, u"UPDATE"_qs, f.practice.officeId);
        await(vm.deleteEntry(*benEntry.id));
    }
    EXPECT_TRUE(f.toasts.has(u"error"_qs, u"Warteeintrag konnte nicht gelöscht werden."_qs));
    // A refused delete must change nothing: the flag stays false and the local row stays, because
    // removeLocal is not reached.
    EXPECT_EQ(f.remoteEntry(*benEntry.id)["deleted"], false);
    EXPECT_EQ(f.localRows(*benEntry.id), 1u);
    await(vm.deleteEntry(*benEntry.id));
    EXPECT_EQ(f.remoteEntry(*benEntry.id)["deleted"], true);
    EXPECT_EQ(f.localRows(*benEntry.id), 0u);
    ASSERT_TRUE(spinUntil([&] { return ids(vm.state().entries) == std::vector<qint64>{*cemEntry.id}; }));
}

// Creates an entry through the editor, changes it in a second editor and checks that a column the
// editor did not touch keeps the value another device gave it.
TEST(WaitlistScreenITest, TheEditorInsertsAndUpdatesOnlyItsColumns) {
    Fixture f;
    Patient anna = f.addPatient(u"Anna"_qs, u"Müller"_qs);
    f.load();
    WaitlistEntryViewModel::Dependencies d;
    d.getOffice = [&]() -> QCoro::Task<std::optional<Office>> { co_return co_await f.a.sync.office.getOffice(); };
    d.getOfficeId = [&]() { return f.a.sync.office.getOfficeId(); };
    d.therapists = f.a.sync.entities.observe<Therapist>();
    auto withDetails = Stream<std::vector<TherapistWithDetails>>::replaying();
    withDetails.add({});
    d.therapistsWithDetails = withDetails;
    d.entries = f.a.sync.entities.observe<WaitlistEntry>();
    d.patients = f.a.sync.entities.observe<Patient>();
    d.add = [&](WaitlistEntry e) { return f.a.sync.entities.add(std::move(e)); };
    // Only the fields handed over by the editor go into the update; the check on
    // availability_slots below depends on that.
    d.updateFields = [&](qint64 id, Json fields) {
        return updateFieldsChecked<WaitlistEntry>(f.a.sync.entities, id, std::move(fields));
    };
    d.storeLocal = [&](WaitlistEntry e) { return f.a.local.db->waitlistEntryDao().insertOrUpdate(e); };
    d.toast = &f.toasts;
    // Copied before d is moved into the first view model, since the second one needs the same
    // dependencies.
    auto depsCopy = d;

    // Without an entry id but with a patient id the editor creates; the second editor below gets
    // the entry id and no patient, and updates.
    WaitlistEntryViewModel created(std::nullopt, *anna.id, std::move(d));
    created.attachContext(&f.page);
    created.start();
    await(created.loaded());
    created.availability()->setText(u"Di und Do ab 15 Uhr"_qs);
    created.setUrgency(u"high"_qs);
    ASSERT_TRUE(await(created.save()));
    const auto stored = await(f.a.local.db->waitlistEntryDao().getAll());
    ASSERT_EQ(stored.size(), 1u);
    // The id is known only after the insert. The local table holds exactly one entry, so it must
    // be the new one.
    const qint64 id = *stored[0].id;
    Json remote = f.remoteEntry(id);
    EXPECT_EQ(remote["urgency"], "high");
    // The test set no duration, so 7 is the editor's own default.
    EXPECT_EQ(remote["duration_days"], 7);
    EXPECT_EQ(remote["patient_id"], *anna.id);

    // Another device fills the slots meanwhile; the editor's save leaves them.
    await(f.a.client->from(u"waitlist_entries"_qs).update({{"availability_slots", Json::array({"x"})}}).eq(u"id"_qs, id).rows());
    WaitlistEntryViewModel edited(id, std::nullopt, std::move(depsCopy));
    edited.attachContext(&f.page);
    edited.start();
    await(edited.loaded());
    // The second editor starts from the stored entry, so the text typed in the first one is back.
    EXPECT_EQ(edited.availability()->text(), u"Di und Do ab 15 Uhr"_qs);
    edited.setDuration(3);
    ASSERT_TRUE(await(edited.save()));
    remote = f.remoteEntry(id);
    EXPECT_EQ(remote["duration_days"], 3);
    // The value written by the other device is still there. A save that sent the whole entry with
    // its own slots would have replaced it.
    EXPECT_EQ(remote["availability_slots"], Json::array({"x"}));
    EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Gespeichert."_qs));
}

// Takes three online requests through their outcomes: confirmed with and without a usable mail
// address, refused because the time is taken, then declined.
TEST(AppointmentRequestsITest, ConfirmsDeclinesAndReportsTheOverlap) {
    Fixture f;
    // The address decides which toast follows a confirmation: Anna has one and her toast announces
    // a message to the patient; Ben's consists of blanks and gets the short text.
    const Patient anna = f.addPatient(u"Anna"_qs, u"Müller"_qs, u"anna@example.de"_qs);
    const Patient ben = f.addPatient(u"Ben"_qs, u"Schulz"_qs, u"  "_qs);
    const Patient cem = f.addPatient(u"Cem"_qs, u"Yilmaz"_qs);
    // The requests start at 10:00, 11:00 and 12:00 and last 30 minutes each, so they do not get in
    // each other's way.
    const Timestamp tomorrow = Timestamp::localFromParts(QDate::currentDate().addDays(1), QTime(10, 0));
    const Appointment first = f.addAppointment(*anna.id, tomorrow, u"requested"_qs);
    const Appointment second = f.addAppointment(*ben.id, tomorrow.addMicros(60 * kMinute), u"requested"_qs);
    // The reason "online" is there to be cleared: the test expects null after the decline.
    const Appointment third = f.addAppointment(*cem.id, tomorrow.addMicros(120 * kMinute), u"requested"_qs, u"online"_qs);
    // A planned appointment over the third request, written past the overlap rule (as an older row can be).
    StandIn::instance().psql(
        u"SET session_replication_role = replica; INSERT INTO public.appointment (office_id, patient_id, therapist_id, start, \"end\", status, type, deleted) "
        u"SELECT office_id, %1, therapist_id, start, \"end\", 'planned', type, false FROM public.appointment WHERE id = %2"_qs
            .arg(*anna.id)
            .arg(*third.id));
    // Loading comes after the SQL insert, so the planned appointment from 12:00 to 12:30 is in
    // place before any request is confirmed.
    f.load();

    AppointmentRequestsViewModel::Dependencies d;
    d.appointments = f.a.appointments.observeAppointmentsWithDetails();
    d.updateFields = [&](qint64 id, Json fields) { return f.a.sync.entities.updateFields<Appointment>(id, std::move(fields)); };
    d.toast = &f.toasts;
    AppointmentRequestsViewModel vm(std::move(d));
    vm.attachContext(&f.page);
    ASSERT_TRUE(spinUntil([&] { return vm.state().requests.size() == 3; }, 10000));

    await(vm.confirm(vm.state().requests[0]));
    EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Termin bestätigt. Der Patient erhält in Kürze eine Benachrichtigung."_qs));
    await(vm.confirm(vm.state().requests[1]));
    EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Termin bestätigt."_qs));  // blanks only are no address
    ASSERT_TRUE(spinUntil([&] { return vm.state().requests.size() == 1; }, 10000));

    // Cem's request shares its time with the planned appointment, so the backend refuses it. The
    // request stays in the list and can still be declined.
    await(vm.confirm(vm.state().requests[0]));
    EXPECT_TRUE(f.toasts.has(u"error"_qs, u"Fehler beim Bestätigen. Der Zeitraum ist möglicherweise bereits belegt."_qs));
    // A refused confirmation must also give back its running count, or the request would look busy
    // from then on.
    EXPECT_EQ(vm.runningCount(), 0);
    // Declining clears the reason; the row leaves the list.
    await(vm.decline(vm.state().requests[0]));
    EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Terminanfrage abgelehnt."_qs));
    const Json row = await(f.a.client->from(u"appointment"_qs).select(u"*"_qs).eq(u"id"_qs, *third.id).single().rows());
    // Declining changes the status and does not delete: the row can still be read at the backend.
    EXPECT_EQ(row["status"], "canceledByOffice");
    EXPECT_TRUE(row["status_reason"].is_null());
    // Anna's confirmation is checked at the backend too, as a toast alone does not prove that the
    // status was written.
    const Json confirmed = await(f.a.client->from(u"appointment"_qs).select(u"status"_qs).eq(u"id"_qs, *first.id).single().rows());
    EXPECT_EQ(confirmed["status"], "planned");
    EXPECT_TRUE(spinUntil([&] { return vm.state().requests.empty(); }, 10000));
    (void)second;
}

}  // namespace
}  // namespace halvex
