// The new-patient wizard's finish against the stand-in: the patient, the prescriptions with their
// treatment links, the given prescriptions completed, a failed finish resumed without writing twice,
// and where the wizard leads afterwards (the slot booked, the holder prescription, the planner).
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/shared/navigation/route_args.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// The slot therapist's type, once the gate (when there is one) has opened.
QCoro::Task<std::optional<AppointmentType>> typeAfterGate(std::optional<Stream<bool>> gate, std::optional<qint64> id,
                                                          Stream<std::vector<Therapist>> therapists) {
    // Without a gate the answer comes as in normal use; with one, the finish stays suspended here
    // until the test adds a value.
    if (gate) co_await gate->first();
    co_return co_await therapyTypeForTherapist(id, therapists);
}

// One signed-in device with its own practice, local database and recorded side effects. Members
// are built in the order they are declared, and that order matters: the client signs in with the
// practice's admin address, and the sync stack needs both the client and the local database.
struct WizardDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;
    // Routes the wizard wanted to open. Nothing is navigated; the tests read the planner's
    // arguments from here.
    std::vector<RouteValue> replaced;
    struct Booking {
        std::optional<int> minutes;
        PrescriptionWithDetails prescription;
        PatientWithDetails patient;
        std::optional<qint64> therapistId;
    };
    std::vector<Booking> bookings;
    // Read at the moment of booking, so a test can change it between two finishes on the same
    // device.
    bool bookingSucceeds = true;
    // The slot therapist's type is answered once this opens, when set.
    std::optional<Stream<bool>> typeGate;

    explicit WizardDevice(const QString& name)
        : practice(createPractice(name)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {}

    // Brings the rows created directly at the backend into the local cache. Tests call it after
    // adding their therapists, as the wizard's lists come from that cache.
    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"prescription"_qs, u"treatment"_qs, u"invoice"_qs})
            await(sync.entities.loadTable(table));
    }
    Treatment addTreatment(const QString& name) {
        Treatment t;
        t.officeId = practice.officeId, t.name = name, t.duration = 30, t.priceCents = 2600;
        return *await(sync.entities.add(t));
    }
    std::unique_ptr<PatientWizardViewModel> open(PatientWizardViewModel::Arguments args) {
        const Stream<std::vector<Therapist>> therapists = sync.entities.observe<Therapist>();
        UniversalEntityService* entities = &sync.entities;
        SlotBooking booking;
        // Takes the place of the real booking: it records what the finish handed over and makes no
        // appointment. The start time is not kept.
        booking.create = [this](QPointer<QObject>, std::optional<int> minutes, PrescriptionWithDetails p,
                                PatientWithDetails patient, std::optional<qint64> therapist, QDateTime) -> QCoro::Task<bool> {
            bookings.push_back({minutes, p, patient, therapist});
            co_return bool(bookingSucceeds);
        };
        auto vm = std::make_unique<PatientWizardViewModel>(
            std::move(args),
            PatientWizardViewModel::Dependencies{
                .entities = &sync.entities,
                .links = &sync.links,
                .office = &sync.office,
                .toast = &toasts,
                .therapists = therapists,
                .treatments = sync.entities.observe<Treatment>(),
                .practice = sync.office.observeOffice(),
                .booking = booking,
                .orphanPrescription = [entities](qint64 office, qint64 patient) {
                    // The real lookup and not a fake, so the holder prescription in these tests is
                    // truly created in the database.
                    return findOrCreateOrphanPrescription(*entities, office, patient);
                },
                .therapyTypeFor =
                    [this, therapists](std::optional<qint64> id) { return typeAfterGate(typeGate, id, therapists); },
                .replaceRoute = [this](QObject*, const RouteValue& r) { replaced.push_back(r); }});
        // A default view for tests that do not care about it; those that let the view go attach
        // their own afterwards.
        vm->attachContext(&screen);
        // Therapists and treatments arrive through streams, so the wizard is usable only after the
        // event loop has run for a while.
        EXPECT_TRUE(spinUntil([&] { return vm->loaded(); }, 10000));
        // The result is ignored on purpose: a practice without treatments simply waits out the 500
        // ms.
        spinUntil([&] { return !vm->state().allTreatments.empty(); }, 500);
        return vm;
    }
    // Limited to this device's practice, so rows from other tests in the same database do not
    // change the numbers.
    int count(const QString& table, const QString& where) {
        return sql(u"SELECT count(*) FROM public.%1 WHERE office_id = %2 AND %3"_qs.arg(table).arg(practice.officeId).arg(where))
            .toInt();
    }
};

// Returns a treatment without id when the list does not hold it yet; a later test uses that to
// wait for one to arrive.
Treatment byId(const PatientWizardViewModel& vm, qint64 id) {
    for (const Treatment& t : vm.state().allTreatments)
        if (t.id == id) return t;
    return {};
}

TEST(PatientWizardITest, ANewPatientWithTwoPrescriptionsAndAResumedFinish) {
    WizardDevice d(u"Praxis Wiesengrund"_qs);
    // The only therapist of the practice, so the finish assigns her to the new patient without any
    // choice in the wizard.
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs), mt = d.addTreatment(u"Manuelle Therapie"_qs);
    d.load();
    auto vm = d.open({.initialName = u"Lea Brandt"_qs});
    ASSERT_EQ(vm->state().prescriptions.size(), 1u);

    // The spaces around the address check the trimming; the stored value is compared without them
    // further down.
    vm->email()->setText(u" lea.brandt@example.de "_qs);
    vm->zip()->setText(u"79098"_qs);
    vm->city()->setText(u"Freiburg"_qs);
    vm->selectInsuranceType(InsuranceType::private_);
    vm->updateBirthDate(QDate(1988, 4, 12));
    vm->countControllerFor(1)->setText(u"8"_qs);
    vm->toggleTreatment(1, byId(*vm, *kg.id));
    vm->toggleTreatment(1, byId(*vm, *mt.id));
    vm->toggleTherapist(1, vm->state().allTherapists[0]);
    vm->addPrescription(AppointmentType::sporttherapie);
    // No number on purpose: the prescription's count must become null, while its treatment is
    // linked with 1.
    vm->countControllerFor(2)->setText(u"viele"_qs);
    Treatment unknown;
    // An id that no stored treatment has, so linking it is refused. By then the draft's
    // prescription has been inserted, which is the half-done state the retry has to cope with.
    unknown.id = 987'654'321, unknown.name = u"Alt"_qs;
    vm->toggleTreatment(2, unknown);

    // The second draft's links fail: the finish fails after the patient and both prescriptions stood.
    EXPECT_FALSE(await(vm->finish()));
    EXPECT_FALSE(vm->state().saving);
    // Exactly one message, although several rows had already been written.
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Anlegen fehlgeschlagen. Bitte erneut versuchen."_qs});
    EXPECT_EQ(d.count(u"patient"_qs, u"last_name IS NOT NULL"_qs), 1);
    EXPECT_EQ(d.count(u"prescription"_qs, u"NOT deleted"_qs), 2);

    // A retry writes only what is missing: the links of the second draft.
    vm->toggleTreatment(2, unknown);
    // The bad treatment is toggled off and a valid one on. The draft keeps its key, so the finish
    // recognises its stored prescription and writes only the links.
    vm->toggleTreatment(2, byId(*vm, *kg.id));
    ASSERT_TRUE(await(vm->finish()));
    // The same numbers as after the failed attempt: neither the patient nor a prescription was
    // inserted again.
    EXPECT_EQ(d.count(u"patient"_qs, u"last_name IS NOT NULL"_qs), 1);
    EXPECT_EQ(d.count(u"prescription"_qs, u"NOT deleted"_qs), 2);
    ASSERT_TRUE(vm->createdPatient());
    const Patient& lea = vm->createdPatient()->patient;
    EXPECT_EQ(lea.firstName, u"Lea"_qs);
    EXPECT_EQ(lea.email, u"lea.brandt@example.de"_qs);
    EXPECT_EQ(lea.insuranceType, u"private"_qs);
    EXPECT_EQ(lea.therapistId, katrin);
    EXPECT_EQ(vm->createdPatient()->therapist->id, katrin);
    // The street was never typed and must be null, not an empty text.
    EXPECT_EQ(lea.street, std::nullopt);
    EXPECT_EQ(lea.zip, u"79098"_qs);
    EXPECT_EQ(lea.city, u"Freiburg"_qs);
    EXPECT_EQ(lea.birthDate, Timestamp::localMidnight(QDate(1988, 4, 12)));

    ASSERT_EQ(vm->savedPrescriptions().size(), 2u);
    const Prescription& first = vm->savedPrescriptions()[0].prescription;
    const Prescription& second = vm->savedPrescriptions()[1].prescription;
    EXPECT_EQ(vm->primaryPrescription()->prescription.id, first.id);
    EXPECT_EQ(first.numberOfAppointments, 8);
    // No form was chosen in the draft; the finish derived it from the private insurance.
    EXPECT_EQ(first.formType, u"private"_qs);
    EXPECT_EQ(first.therapyType, u"physiotherapie"_qs);
    EXPECT_EQ(second.numberOfAppointments, std::nullopt);
    EXPECT_EQ(second.therapyType, u"sporttherapie"_qs);
    // Sorted by treatment id, which puts the treatment created first in front. With a count of 8
    // on the draft, both links read 8.
    EXPECT_EQ(sql(u"SELECT string_agg(treatment_id || ':' || count, ',' ORDER BY treatment_id) FROM "
                  u"public.prescription_treatment WHERE prescription_id = %1"_qs.arg(*first.id)),
              QString::number(*kg.id) + u":8,"_qs + QString::number(*mt.id) + u":8"_qs);
    // The unreadable count falls back to 1 for the link.
    EXPECT_EQ(sql(u"SELECT string_agg(treatment_id || ':' || count, ',') FROM public.prescription_treatment "
                  u"WHERE prescription_id = %1"_qs.arg(*second.id)),
              QString::number(*kg.id) + u":1"_qs);
    EXPECT_EQ(vm->savedPrescriptions()[0].treatmentCounts, (std::map<qint64, qint64>{{*kg.id, 8}, {*mt.id, 8}}));
    // Only the first draft had a therapist chosen, so the second prescription has no entry at all.
    EXPECT_EQ(vm->therapistsByPrescription(), (std::map<qint64, std::vector<qint64>>{{*first.id, {katrin}}}));

    // Finished: a further finish writes nothing; the screen's finish hands over to the planner.
    ASSERT_TRUE(await(vm->finish()));
    EXPECT_EQ(d.count(u"prescription"_qs, u"NOT deleted"_qs), 2);
    // Typed after the patient was stored, which shows that the planner's availability comes from
    // the field and not from the saved patient.
    vm->availability()->setText(u" dienstags ab 16 Uhr "_qs);
    // The wizard is finished and has no slot, so this writes nothing and goes straight to the
    // planner.
    await(vm->finishAndLeave());
    ASSERT_EQ(d.replaced.size(), 1u);
    EXPECT_EQ(d.replaced[0].name, u"AddAppointmentFinderRoute"_qs);
    const auto* planner = d.replaced[0].args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_TRUE(planner);
    EXPECT_EQ(planner->selectedPatient.patient.id, lea.id);
    EXPECT_EQ(planner->selectedPrescription->prescription.id, first.id);
    EXPECT_EQ(planner->initialAvailability, u"dienstags ab 16 Uhr"_qs);
    // Still true, although the call that led here inserted nothing: the prescription began in this
    // wizard.
    EXPECT_TRUE(planner->prescriptionJustCreated);
    EXPECT_TRUE(planner->prescriptionStepSkipped);
    ASSERT_TRUE(planner->initialTherapistsByPrescription);
    EXPECT_EQ(planner->initialTherapistsByPrescription->at(*first.id).at(0).therapist.id, katrin);
    EXPECT_TRUE(d.bookings.empty());
}

// "Patient und Termin erstellen" books the slot as part of the finish: the user may leave while the finish
// picks the slot's prescription, and the wizard, destroyed there, still has its slot booked once, without
// opening the planner.
TEST(PatientWizardITest, AFinishWhoseWizardIsDestroyedWhileTheSlotsTypeIsReadStillBooksTheSlot) {
    WizardDevice d(u"Praxis Talblick"_qs);
    const qint64 sven = addTherapist(d.practice, u"Sven"_qs, u"Lorenz"_qs);
    d.load();
    const QDateTime slot(QDate::currentDate().addDays(3), QTime(11, 0));
    // A closed gate holds the finish at the point where it asks for the slot therapist's type,
    // after the writes and before the booking.
    d.typeGate = Stream<bool>();
    auto vm = d.open({.initialName = u"Lea Berg"_qs, .preSelectedStart = slot, .preSelectedTherapistId = sven});
    // The length the user dragged in the calendar; it has to reach the booking although the wizard
    // is destroyed in between.
    DraggedSlotDuration::request(slot, 40);
    auto finishing = vm->finishAndLeave();
    // A listener on the gate proves that the finish has arrived there. Destroying the wizard
    // earlier would test a different wait.
    ASSERT_TRUE(spinUntil([&] { return !d.typeGate->state()->listeners.empty(); }, 20000));
    EXPECT_EQ(d.count(u"patient"_qs, u"true"_qs), 1) << "the patient was saved before";
    FreedMemory freed;
    // Destroyed while the finish is suspended, so any later access to the view model would hit
    // freed memory.
    freed.destroy(vm);
    d.typeGate->add(true);
    // The wizard's own coroutine ends without result here; the booking belongs to the confirmed
    // job, which the next line waits for.
    await(std::move(finishing));
    await(ConfirmedWrites::shared().idle());
    ASSERT_EQ(d.bookings.size(), 1u);
    // The finish took the length before it waited for the type, so destroying the wizard did not
    // lose it.
    EXPECT_EQ(d.bookings[0].minutes, 40);
    EXPECT_EQ(d.bookings[0].therapistId, sven);
    EXPECT_EQ(d.bookings[0].patient.patient.lastName, u"Berg"_qs);
    EXPECT_EQ(d.bookings[0].prescription.prescription.patientId, d.bookings[0].patient.patient.id);
    // With the view model gone, finishAndLeave stops at its guard and opens no planner.
    EXPECT_TRUE(d.replaced.empty());
    EXPECT_TRUE(d.toasts.shown.empty());
}

// The wizard goes (view model deleted, memory reused, view gone) at each request of "Patient und Termin
// erstellen": the patient and its prescription are stored once and the slot is booked once for them.
TEST(PatientWizardITest, AFinishWithASlotWhoseWizardGoesAtEachWaitBooksTheSlotOnce) {
    WizardDevice d(u"Praxis am Mühlbach"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs);
    d.load();
    int waitCount = 0;
    // Each round holds the finish one wait later than the last. The loop ends with the first round
    // that runs through without being held, so it adapts to the number of requests.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        // A new name and slot for each round keeps the rounds' patients apart in the one practice.
        const QString last = u"Sommer"_qs + QString::number(holdAt);
        // The hour stays between 8 and 17: round 1 gives 9:00, round 9 gives 17:00 and round 10
        // starts again at 8:00.
        const QDateTime slot(QDate::currentDate().addDays(2), QTime(8 + holdAt % 10, 0));
        d.bookings.clear();
        d.replaced.clear();
        d.toasts.shown.clear();
        auto vm = d.open({.initialName = u"Rita "_qs + last, .preSelectedStart = slot, .preSelectedTherapistId = katrin});
        vm->toggleTreatment(1, byId(*vm, *kg.id));
        auto view = std::make_unique<QObject>();
        // Replaces the device's lasting view with one that can be destroyed together with the
        // wizard.
        vm->attachContext(view.get());
        HeldWaits waits(holdAt);
        QStringList steps;
        d.client->setSendInterceptor(passingEveryRequest(waits, steps));

        QCoro::Task<void> running = vm->finishAndLeave();
        // False means the finish ended before it came to wait number holdAt, so the wizard was not
        // closed in this round.
        const bool held = waits.closeAtHeldWait(running, vm, view);
        await(std::move(running));
        // In a held round the wizard's task ends early while the job still writes; the checks
        // below must wait for the job.
        await(ConfirmedWrites::shared().idle());
        // The interceptor works with waits and steps, which belong to this round only, so it must
        // not outlive them.
        d.client->setSendInterceptor({});

        // After round 3, for example, exactly 3 patients must exist; a repeated insert would show
        // as a fourth.
        EXPECT_EQ(d.count(u"patient"_qs, u"last_name IS NOT NULL"_qs), holdAt) << "one patient a finish";
        // The highest id is the patient of this round.
        const QString patientId = sql(u"SELECT id FROM public.patient WHERE office_id = %1 AND last_name IS NOT NULL "
                                      u"ORDER BY id DESC LIMIT 1"_qs.arg(d.practice.officeId));
        EXPECT_EQ(d.count(u"prescription"_qs, u"patient_id = "_qs + patientId), 1);
        ASSERT_EQ(d.bookings.size(), 1u) << steps.join(u", "_qs).toStdString();
        EXPECT_EQ(QString::number(d.bookings[0].patient.patient.id.value_or(0)), patientId);
        EXPECT_EQ(d.bookings[0].prescription.prescription.patientId, d.bookings[0].patient.patient.id);
        EXPECT_EQ(d.bookings[0].therapistId, katrin);
        // Empty in both kinds of round: a closed wizard opens nothing, and an open one has its
        // slot booked and needs no planner.
        EXPECT_TRUE(d.replaced.empty());
        EXPECT_TRUE(d.toasts.shown.empty());
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    // Guards the loop itself: if no request were held, the first round would end it and the test
    // would prove nothing.
    EXPECT_GE(waitCount, 3);
}

TEST(PatientWizardITest, AGivenPatientGetsItsTwoFieldsAndTheGivenPrescriptionItsCount) {
    WizardDevice d(u"Praxis Lindenallee"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    // A second therapist, so the practice has no sole one that the wizard could assign.
    addTherapist(d.practice, u"Daniel"_qs, u"Brückner"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs);
    Patient greta;
    greta.officeId = d.practice.officeId, greta.firstName = u"Greta"_qs, greta.lastName = u"Sommer"_qs;
    greta.availability = u"vormittags"_qs;
    greta = *await(d.sync.entities.add(greta));
    Prescription rx;
    rx.officeId = d.practice.officeId, rx.patientId = greta.id, rx.createdAt = Clock::now();
    rx.numberOfAppointments = 10, rx.therapyType = u"physiotherapie"_qs;
    rx = *await(d.sync.entities.add(rx));
    d.load();

    // The first three members are what is entered in the wizard, the last three what the database
    // must hold afterwards.
    struct Case {
        const char16_t* availability;
        std::optional<InsuranceType> insurance;
        const char16_t* count;
        const char16_t* storedAvailability;
        const char16_t* storedInsurance;
        int storedCount;
    };
    // Unchanged availability and no insurance chosen: no patient write; a count of 10 or 0 is no update.
    for (const Case c : {Case{u" vormittags ", std::nullopt, u"10", u"vormittags", u"null", 10},
                         Case{u"vormittags", std::nullopt, u"0", u"vormittags", u"null", 10},
                         Case{u"nachmittags", InsuranceType::private_, u"12", u"nachmittags", u"private", 12}}) {
        // Each case opens with the same unchanged copies, so the finish compares against
        // "vormittags" and 10 every time, whatever an earlier case stored.
        auto vm = d.open({.patient = PatientWithDetails{.patient = greta},
                          .activePrescriptions = {PrescriptionWithDetails{.prescription = rx}}});
        vm->availability()->setText(QString::fromUtf16(c.availability));
        vm->selectInsuranceType(c.insurance);
        vm->countControllerFor(1)->setText(QString::fromUtf16(c.count));
        ASSERT_TRUE(await(vm->finish()));
        // The availability is enciphered at the backend: the cache holds the row the backend returned.
        EXPECT_EQ(sql(u"SELECT coalesce(insurance_type, 'null') FROM public.patient WHERE id = %1"_qs.arg(*greta.id)),
                  QString::fromUtf16(c.storedInsurance));
        for (const Patient& p : await(d.sync.entities.getAll<Patient>()))
            if (p.id == greta.id) EXPECT_EQ(p.availability, QString::fromUtf16(c.storedAvailability));
        // Case by case: 10 equals the given count and 0 is below 1, so neither is written; 12
        // differs and is.
        EXPECT_EQ(sql(u"SELECT number_of_appointments FROM public.prescription WHERE id = %1"_qs.arg(*rx.id)).toInt(), c.storedCount);
        EXPECT_EQ(vm->createdPatient()->patient.id, greta.id);
        EXPECT_EQ(vm->primaryPrescription()->prescription.id, rx.id);
    }
    EXPECT_TRUE(d.toasts.shown.empty());

    // A given prescription without treatments gets the draft's; one with links keeps them.
    auto vm = d.open({.patient = PatientWithDetails{.patient = greta},
                      .activePrescriptions = {PrescriptionWithDetails{.prescription = rx}}});
    vm->toggleTreatment(1, byId(*vm, *kg.id));
    ASSERT_TRUE(await(vm->finish()));
    // The link gets 10 although the database holds 12 since the last case: the wizard was opened
    // with the older copy, and its draft starts from that count.
    EXPECT_EQ(sql(u"SELECT string_agg(treatment_id || ':' || count, ',') FROM public.prescription_treatment "
                  u"WHERE prescription_id = %1"_qs.arg(*rx.id)),
              QString::number(*kg.id) + u":10"_qs);
    const Treatment mt = d.addTreatment(u"Manuelle Therapie"_qs);
    // Passed with a treatment this time, which is what keeps the finish from adding links.
    auto linked = d.open({.patient = PatientWithDetails{.patient = greta},
                          .activePrescriptions = {PrescriptionWithDetails{.prescription = rx, .treatments = {kg}}}});
    // open() returns as soon as some treatment is listed, and the first one already is; the new
    // one may still be on its way.
    ASSERT_TRUE(spinUntil([&] { return byId(*linked, *mt.id).id.has_value(); }, 10000));
    linked->toggleTreatment(1, byId(*linked, *mt.id));
    ASSERT_TRUE(await(linked->finish()));
    // Still the single link from before: the newly toggled treatment was not written.
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.prescription_treatment WHERE prescription_id = %1"_qs.arg(*rx.id)), u"1"_qs);
    // Planning on the given prescription: the planner does not take it for one created just now.
    await(linked->finishAndLeave());
    ASSERT_EQ(d.replaced.size(), 1u);
    const auto* planner = d.replaced[0].args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_TRUE(planner);
    EXPECT_EQ(planner->selectedPrescription->prescription.id, rx.id);
    EXPECT_FALSE(planner->prescriptionJustCreated);
}

// A given prescription's new count that the backend refuses: the finish says so and fails (the wizard
// stays); the next finish writes the count and creates nothing twice.
TEST(PatientWizardITest, ARefusedCountOfTheGivenPrescriptionIsToldAndTheNextFinishWritesItOnly) {
    WizardDevice d(u"Praxis Mühlbach"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs);
    Patient greta;
    greta.officeId = d.practice.officeId, greta.firstName = u"Greta"_qs, greta.lastName = u"Sommer"_qs;
    greta = *await(d.sync.entities.add(greta));
    Prescription rx;
    rx.officeId = d.practice.officeId, rx.patientId = greta.id, rx.createdAt = Clock::now();
    rx.numberOfAppointments = 10, rx.therapyType = u"physiotherapie"_qs;
    rx = *await(d.sync.entities.add(rx));
    d.load();
    auto vm = d.open({.patient = PatientWithDetails{.patient = greta},
                      .activePrescriptions = {PrescriptionWithDetails{.prescription = rx}}});
    vm->toggleTreatment(1, byId(*vm, *kg.id));
    vm->countControllerFor(1)->setText(u"12"_qs);
    // A new draft after the one whose count will be refused, to show that the finish goes on with
    // the remaining drafts.
    vm->addPrescription();
    vm->countControllerFor(2)->setText(u"6"_qs);
    // Makes the refusal real: the database itself raises an error, so the answer takes the normal
    // way back through the client.
    sql(uR"(CREATE OR REPLACE FUNCTION public.itest_fail() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001'; END $$;)"_qs);
    // Fires only when this one row's count changes. Inserting the second prescription and linking
    // treatments stay possible, so the count is the only thing that fails.
    sql(u"CREATE TRIGGER itest_refused_count BEFORE UPDATE ON public.prescription FOR EACH ROW "
        u"WHEN (NEW.id = %1 AND NEW.number_of_appointments IS DISTINCT FROM OLD.number_of_appointments) "
        u"EXECUTE FUNCTION public.itest_fail();"_qs.arg(*rx.id));

    EXPECT_FALSE(await(vm->finish()));
    // The specific message and not the general one: the refused update came back as false and not
    // as an exception.
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Die Terminanzahl des Rezepts konnte nicht gespeichert werden."_qs});
    EXPECT_EQ(sql(u"SELECT number_of_appointments FROM public.prescription WHERE id = %1"_qs.arg(*rx.id)).toInt(), 10);
    EXPECT_FALSE(vm->state().saving);
    const QString links = u"SELECT count(*) FROM public.prescription_treatment WHERE prescription_id = %1"_qs.arg(*rx.id);
    // The treatment was linked before the count was refused, and that link stays.
    EXPECT_EQ(sql(links), u"1"_qs);
    // The given prescription and the new one, which was stored in spite of the refusal before it.
    EXPECT_EQ(d.count(u"prescription"_qs, u"patient_id = %1"_qs.arg(*greta.id)), 2);

    sql(u"DROP TRIGGER itest_refused_count ON public.prescription"_qs);
    d.toasts.shown.clear();
    // Both drafts are known from the first attempt, so only the count is sent.
    ASSERT_TRUE(await(vm->finish()));
    EXPECT_TRUE(d.toasts.shown.empty());
    EXPECT_EQ(sql(u"SELECT number_of_appointments FROM public.prescription WHERE id = %1"_qs.arg(*rx.id)).toInt(), 12);
    // Unchanged: the wizard's copy of the prescription still shows no treatments, but the draft is
    // remembered as linked.
    EXPECT_EQ(sql(links), u"1"_qs);
    EXPECT_EQ(d.count(u"prescription"_qs, u"patient_id = %1"_qs.arg(*greta.id)), 2);
}

TEST(PatientWizardITest, AtASlotTheWizardBooksOnTheTherapistsTypeOrHandsOverToThePlanner) {
    WizardDevice d(u"Praxis Rheinblick"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 sven = addTherapist(d.practice, u"Sven"_qs, u"Lorenz"_qs);
    // Set before the load, because the therapy type is worked out from the therapists in the local
    // cache.
    sql(u"UPDATE public.therapist SET roles = 'physiotherapist' WHERE id = %1"_qs.arg(katrin));
    sql(u"UPDATE public.therapist SET roles = 'sport_therapist' WHERE id = %1"_qs.arg(sven));
    d.load();
    const QDateTime slot(QDate::currentDate().addDays(3), QTime(15, 0));

    // A new patient at Sven's slot: the sport draft comes first; a physiotherapy draft is added.
    auto vm = d.open({.initialName = u"Paul Winter"_qs, .preSelectedStart = slot, .preSelectedTherapistId = sven});
    ASSERT_EQ(vm->state().prescriptions.size(), 1u);
    EXPECT_EQ(vm->state().prescriptions[0].therapyType, AppointmentType::sporttherapie);
    // A second prescription of another type, so the finish has a choice to make for the slot.
    vm->addPrescription(AppointmentType::physiotherapie);
    DraggedSlotDuration::request(slot, 45);
    // The writes succeed and only the booking fails, which is the case where the planner must
    // still open.
    d.bookingSucceeds = false;
    await(vm->finishAndLeave());
    ASSERT_EQ(d.bookings.size(), 1u);
    EXPECT_EQ(d.bookings[0].minutes, 45);
    EXPECT_EQ(d.bookings[0].prescription.prescription.therapyType, u"sporttherapie"_qs);
    EXPECT_EQ(d.bookings[0].therapistId, sven);
    // Two therapists: the new patient has none of them.
    EXPECT_EQ(d.bookings[0].patient.patient.therapistId, std::nullopt);
    // The booking failed: the planner opens with the slot, and the dragged length waits for it again.
    ASSERT_EQ(d.replaced.size(), 1u);
    const auto* planner = d.replaced[0].args->as<AddAppointmentFinderRouteArgs>();
    EXPECT_EQ(planner->preSelectedStart, slot);
    EXPECT_EQ(planner->preSelectedTherapistId, sven);
    // The booking had taken the 45 minutes and the finish put them back. Reading them here also
    // clears them for the next part.
    EXPECT_EQ(DraggedSlotDuration::consumeFor(slot), 45);

    // No prescription of the slot therapist's type: the first one is booked; when that fails, the
    // planner still gets it.
    d.bookings.clear();
    d.replaced.clear();
    auto open = d.open({.initialName = u"Rita Sommer"_qs, .preSelectedStart = slot, .preSelectedTherapistId = sven});
    // Adding one and removing the first leaves a physiotherapy draft alone, which does not match
    // the slot therapist's sport therapy.
    open->addPrescription(AppointmentType::physiotherapie);
    open->removePrescription(open->state().prescriptions[0].key);
    ASSERT_EQ(open->state().prescriptions.size(), 1u);
    await(open->finishAndLeave());
    ASSERT_EQ(d.bookings.size(), 1u);
    ASSERT_EQ(d.replaced.size(), 1u);
    const auto* next = d.replaced[0].args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_TRUE(next->selectedPrescription.has_value());
    // The prescription tried for the slot and the one the planner offers must be the same, here
    // the primary one.
    EXPECT_EQ(next->selectedPrescription->prescription.id, d.bookings[0].prescription.prescription.id);
    EXPECT_EQ(next->selectedPrescription->prescription.therapyType, u"physiotherapie"_qs);
    EXPECT_EQ(d.bookings[0].prescription.prescription.therapyType, u"physiotherapie"_qs);
    // Clears what the failed booking put back for this slot, so it cannot reach the next part.
    DraggedSlotDuration::consumeFor(slot);

    // A given patient without prescription, "Ohne Rezept": the holder for appointments without
    // prescription is created and booked; the wizard does not open the planner.
    Patient ida;
    ida.officeId = d.practice.officeId, ida.firstName = u"Ida"_qs, ida.lastName = u"Keller"_qs;
    ida = *await(d.sync.entities.add(ida));
    d.bookings.clear();
    d.replaced.clear();
    d.bookingSucceeds = true;
    auto given = d.open({.patient = PatientWithDetails{.patient = ida}, .preSelectedStart = slot, .preSelectedTherapistId = katrin});
    // Without a prescription nothing is saved for the slot to go on, so the finish has to fetch
    // the holder.
    given->skipPrescriptions();
    EXPECT_TRUE(given->state().steps.empty());
    await(given->finishAndLeave());
    ASSERT_EQ(d.bookings.size(), 1u);
    EXPECT_TRUE(d.bookings[0].prescription.prescription.isOrphan());
    EXPECT_EQ(d.bookings[0].prescription.prescription.patientId, ida.id);
    EXPECT_TRUE(d.replaced.empty());
    // Checked in the database, since the recorded booking alone would not show a second holder.
    EXPECT_EQ(d.count(u"prescription"_qs, u"type = 'orphan' AND patient_id = "_qs + QString::number(*ida.id)), 1);
    // The holder is found again, not created twice.
    EXPECT_EQ(await(findOrCreateOrphanPrescription(d.sync.entities, d.practice.officeId, *ida.id))->id,
              d.bookings[0].prescription.prescription.id);
}

// The new patient's and each prescription's insert pass the held waits, counted by table.
QCoro::Task<void> passIfInsert(HeldWaits* waits, QStringList* inserts, HttpRequest r) {
    // Other requests go through at once and are not counted, which makes wait 1 the patient and
    // waits 2 and 3 the prescriptions. The request is taken by value because it is read again
    // after the wait.
    if (r.method != "POST" || (r.path != u"/rest/v1/patient"_qs && r.path != u"/rest/v1/prescription"_qs)) co_return;
    co_await waits->pass();
    *inserts << r.path.section(u'/', -1);
}

// The wizard goes (view model deleted, memory reused, view gone) at each insert of its finish in turn: the
// patient, the first prescription, the second. The patient and both prescriptions are stored once, each with
// its treatment; nothing fails, so nothing is told.
TEST(PatientWizardITest, AFinishWhoseWizardGoesAtEachInsertStoresThePatientAndEveryPrescriptionOnce) {
    WizardDevice d(u"Praxis Talblick"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs);
    d.load();
    int waitCount = 0;
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        const QString last = u"Brandt"_qs + QString::number(holdAt);
        d.toasts.shown.clear();
        auto vm = d.open({.initialName = u"Lea "_qs + last});
        vm->toggleTreatment(1, byId(*vm, *kg.id));
        vm->addPrescription(AppointmentType::sporttherapie);
        // The same treatment on both drafts, so that each prescription should end up with exactly
        // one link.
        vm->toggleTreatment(2, byId(*vm, *kg.id));
        auto view = std::make_unique<QObject>();
        QObject* const page = view.get();
        vm->attachContext(page);
        HeldWaits waits(holdAt);
        QStringList inserts;
        // Captures this round's locals by reference, so it has to be removed before the round
        // ends.
        d.client->setSendInterceptor([&waits, &inserts](const HttpRequest& r) { return passIfInsert(&waits, &inserts, r); });

        QCoro::Task<bool> running = vm->finish();
        const bool held = waits.closeAtHeldWait(running, vm, view);
        const bool finished = await(std::move(running));
        await(ConfirmedWrites::shared().idle());
        d.client->setSendInterceptor({});

        // A wizard closed during its finish gets false, even though the job stores everything;
        // only the round that was not held reports true.
        EXPECT_EQ(finished, !held);
        // The full list even when the wizard went at the first insert: the job carried on alone
        // and in the same order.
        EXPECT_EQ(inserts, (QStringList{u"patient"_qs, u"prescription"_qs, u"prescription"_qs}));
        const QString patientId = sql(u"SELECT id FROM public.patient WHERE office_id = %1 AND last_name IS NOT NULL "
                                      u"ORDER BY id DESC LIMIT 1"_qs.arg(d.practice.officeId));
        EXPECT_EQ(d.count(u"prescription"_qs, u"patient_id = "_qs + patientId), 2);
        // Counts the links of both prescriptions together, one for each.
        EXPECT_EQ(sql(u"SELECT count(*) FROM public.prescription_treatment t JOIN public.prescription p ON p.id = t.prescription_id "
                      u"WHERE p.patient_id = %1"_qs.arg(patientId)),
                  u"2"_qs);
        EXPECT_TRUE(d.toasts.shown.empty());
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    // One wait for each insert; another number would mean an insert was missing or repeated.
    EXPECT_EQ(waitCount, 3);
    // Three held rounds and the one that ran through, with one patient each.
    EXPECT_EQ(d.count(u"patient"_qs, u"last_name IS NOT NULL"_qs), 4);
}

}  // namespace
}  // namespace halvex
