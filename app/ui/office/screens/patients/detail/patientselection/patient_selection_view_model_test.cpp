// The patient picker: its own column sort, the four ways of choosing a patient (editors in the
// picker's place, the slot booking guarded against a second tap, the wizard), Enter, and the planner
// entry's destinations and slot-duration hand-over.
#include "ui/office/screens/patients/detail/patientselection/patient_selection_view_model.h"

#include "core/clock.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/patient/patient_service.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/app_router.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::spinUntil;

// The fixture's clock stands at 8:00 on kToday, so kSlot, three days on, lies in the future.
const QDate kToday(2026, 3, 13);
const QDateTime kSlot(kToday.addDays(3), QTime(14, 30));

// The roles text matters beyond display: therapyTypeForTherapist derives the slot's therapy type
// from it. The shared last name leaves the first name to decide the order in the therapist sort.
Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    t.roles = QString::fromUtf16(roles);
    return t;
}

// Leaving out the last arguments gives a patient without birth date, appointment or therapist, as
// the sort cases need. nextInDays counts from kToday, and the appointment lasts 1800 seconds,
// given in microseconds.
PatientWithDetails patient(qint64 id, const char16_t* first, const char16_t* last, std::optional<QDate> born = {},
                           std::optional<int> nextInDays = {}, std::optional<Therapist> t = {}) {
    PatientWithDetails d;
    d.patient.id = id, d.patient.officeId = 1;
    d.patient.firstName = QString::fromUtf16(first), d.patient.lastName = QString::fromUtf16(last);
    if (born) d.patient.birthDate = Timestamp::localMidnight(*born);
    if (nextInDays) {
        Appointment a;
        a.id = id + 100, a.patientId = id, a.therapistId = 1, a.officeId = 1, a.status = u"planned"_qs;
        a.start = Timestamp::localFromParts(kToday.addDays(*nextInDays), QTime(10, 0));
        a.end = a.start.addMicros(1800LL * 1000000);
        d.nextAppointment = a;
    }
    d.therapist = t;
    return d;
}

// day is the age in days, so a larger number means an older prescription. Creation date and number
// of appointments are the same throughout, which leaves date and therapy type to decide the choice
// for a patient.
PrescriptionWithDetails prescription(qint64 id, qint64 patientId, const char16_t* therapyType, int day) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = patientId, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localMidnight(kToday.addDays(-30));
    p.prescription.date = Timestamp::localMidnight(kToday.addDays(-day));
    p.prescription.numberOfAppointments = 10;
    p.prescription.therapyType = QString::fromUtf16(therapyType);
    return p;
}

std::vector<qint64> ids(const std::vector<PatientWithDetails>& list) {
    std::vector<qint64> out;
    // Dereferences the id, so the patients must have one; patient() sets it.
    for (const auto& p : list) out.push_back(*p.patient.id);
    return out;
}

TEST(PatientSelectionSort, CaseSensitiveAndDescendingPutsMissingDatesFirst) {
    const Therapist eva = therapist(1, u"Eva", u"physiotherapist");
    const Therapist bob = therapist(2, u"Bob", u"physiotherapist");
    // The rows are built to part the rules: 1 and 2 differ in name by one letter's case, 2 lacks
    // both dates, 4 lacks the next appointment, and 3 has no therapist while 1 and 4 share one.
    const std::vector<PatientWithDetails> list = {
        patient(1, u"anna", u"Zorn", QDate(1990, 1, 1), 5, eva),
        patient(2, u"Anna", u"Zorn", std::nullopt, std::nullopt, bob),
        patient(3, u"Bert", u"Adler", QDate(1970, 6, 1), 1, std::nullopt),
        patient(4, u"Carla", u"Berg", QDate(1980, 2, 2), std::nullopt, eva),
    };
    struct Case {
        std::optional<QString> key;
        bool ascending;
        std::vector<qint64> order;
    };
    // For the next appointment, 3 is one day ahead, 1 is five, and 2 and 4 have none. Descending
    // must give 2, 4, 1, 3; reversing the ascending result would give 4, 2, 1, 3. The key "phone"
    // is not a sort column, so the list stays as it is.
    const std::vector<Case> cases = {
        {std::nullopt, true, {1, 2, 3, 4}},
        {u"name"_qs, true, {2, 3, 4, 1}},  // upper case before lower case
        {u"name"_qs, false, {1, 4, 3, 2}},
        {u"birthDate"_qs, true, {3, 4, 1, 2}},   // without a date last
        {u"birthDate"_qs, false, {2, 1, 4, 3}},  // and first when descending
        {u"nextAppointment"_qs, true, {3, 1, 2, 4}},
        {u"nextAppointment"_qs, false, {2, 4, 1, 3}},  // equal rows keep their order
        {u"therapist"_qs, true, {3, 2, 1, 4}},         // none is the empty text
        {u"therapist"_qs, false, {1, 4, 2, 3}},
        {u"phone"_qs, false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value_or(u"-"_qs).toStdString() + (c.ascending ? " asc" : " desc"));
        EXPECT_EQ(ids(pickerSorted(list, c.key, c.ascending)), c.order);
    }
}

// The picker pushed above the shell of a signed-in router, its page as the view model's context.
struct PickerFixture : ::testing::Test {
    // Declared first, so the fixed time holds while the other members are built and until they are
    // destroyed.
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::RecordingToasts toasts;
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Reads the member at the time of the call. It stands before the router because the router's
    // guards are built from it.
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    QObject page;
    // A replaying stream hands its last list to a listener that comes later. The constructor can
    // thus fill the streams before a view model exists, and loaded() is true right after open().
    Stream<std::vector<PatientWithDetails>> patients = Stream<std::vector<PatientWithDetails>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<Invoice>> invoices = Stream<std::vector<Invoice>>::replaying();
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    // The confirmation waits for this gate; the creations are counted.
    Stream<bool> gate;
    int confirmations = 0;
    std::vector<std::optional<int>> created;

    PickerFixture() {
        router.start();
        // The page is the context the view models navigate from, and this property leads from it
        // to the router.
        page.setProperty("router", QVariant::fromValue(&router));
        // Therapist and prescription pair up by type: Eva with Lena's prescription 50, Sven with
        // Jonas's 51. A slot of therapist 1 thus fits row 0 and not row 1.
        therapists.add({therapist(1, u"Eva", u"physiotherapist"), therapist(2, u"Sven", u"sport_therapist")});
        invoices.add({});
        prescriptions.add({prescription(50, 1, u"physiotherapie", 10), prescription(51, 2, u"sporttherapie", 5)});
        patients.add({patient(1, u"Lena", u"Wagner"), patient(2, u"Jonas", u"Berg")});
        // The pending duration is static and outlives a test, so one left by an earlier test is
        // cleared here.
        DraggedSlotDuration::request(std::nullopt, std::nullopt);
    }
    std::unique_ptr<PatientSelectionViewModel> open(PatientSelectionViewModel::Arguments args) {
        // Puts the picker's page on the stack, so that a test can tell replacing it from pushing
        // above it. The view model is built by hand and gets the complete arguments through its
        // constructor.
        router.navigate(routeTo(PatientSelectionRouteArgs{.preSelectedDateTime = args.preSelectedDateTime,
                                                          .forManualInvoice = args.forManualInvoice,
                                                          .forWaitlist = args.forWaitlist}));
        PatientSelectionViewModel::Dependencies deps;
        deps.patients = patients;
        deps.reads = {.prescriptions = prescriptions, .invoices = invoices, .therapists = therapists};
        deps.booking.confirm = [this](QPointer<QObject>, PrescriptionWithDetails, QDateTime) -> QCoro::Task<bool> {
            ++confirmations;
            // Holds the booking open until a test adds an answer. The tests wait for the
            // confirmation count first, so that the coroutine is listening when the answer comes.
            // A stream that ends without a value counts as declined.
            const auto v = co_await gate.first();
            co_return v.value_or(false);
        };
        deps.booking.create = [this](QPointer<QObject>, std::optional<int> minutes, PrescriptionWithDetails,
                                     PatientWithDetails, std::optional<qint64>, QDateTime) -> QCoro::Task<bool> {
            // Records the minutes, so one vector shows both how often a slot was created and with
            // what duration.
            created.push_back(minutes);
            co_return true;
        };
        deps.toast = &toasts;
        auto vm = std::make_unique<PatientSelectionViewModel>(std::move(args), std::move(deps));
        // Must come before choosePatient(): without a context the editor modes do nothing and the
        // slot booking stops before the confirmation.
        vm->attachContext(&page);
        return vm;
    }
    QStringList stack() const { return router.stackRouteNames(); }
    // Null while another page is on top, which lets spinUntil poll it. The pointer belongs to the
    // top entry, so read it before navigating again.
    const PatientWizardRouteArgs* wizard() const {
        const auto& top = router.entries().back();
        return top.route.name == u"PatientWizardRoute" ? top.route.args->as<PatientWizardRouteArgs>() : nullptr;
    }
};

TEST_F(PickerFixture, ManualInvoiceAndWaitlistPutTheirEditorInThePickersPlace) {
    auto invoice = open({.forManualInvoice = true});
    ASSERT_TRUE(invoice->loaded());
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"PatientSelectionRoute"_qs}));
    invoice->choosePatient(1);
    // Still two pages: the editor took the picker's place, so going back from it leads to the
    // shell.
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"InvoiceEditorRoute"_qs}));
    EXPECT_EQ(router.entries().back().route.args->as<InvoiceEditorRouteArgs>()->manualPatientId, 2);
    EXPECT_FALSE(invoice->busy());
    EXPECT_EQ(confirmations, 0);

    // Takes the invoice editor off the stack, so the second half starts from the shell again.
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    auto waitlist = open({.forWaitlist = true});
    waitlist->choosePatient(0);
    EXPECT_EQ(stack(), (QStringList{u"MainScaffold"_qs, u"WaitlistEntryRoute"_qs}));
    EXPECT_EQ(router.entries().back().route.args->as<WaitlistEntryRouteArgs>()->patientId, 1);
    EXPECT_EQ(confirmations, 0);
}

TEST_F(PickerFixture, ASlotIsBookedOnceOnTheTherapistsPrescriptionEvenOnADoubleClick) {
    auto vm = open({.preSelectedDateTime = kSlot, .preSelectedTherapistId = 1, .preSelectedDurationMinutes = 45});
    vm->choosePatient(0);  // Lena, physiotherapy prescription, physiotherapist's slot
    // Sent before the event loop runs, so it is turned away by a flag that the first call must
    // have set at once.
    vm->choosePatient(0);
    EXPECT_TRUE(vm->busy());
    ASSERT_TRUE(spinUntil([&] { return confirmations == 1; }));
    // The third tap comes while the confirmation is open, a later stage of the same booking.
    vm->choosePatient(0);
    gate.add(true);
    ASSERT_TRUE(spinUntil([&] { return !vm->busy(); }));
    // Three taps led to one confirmation and one creation, which got the 45 minutes straight from
    // the arguments.
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(created, (std::vector<std::optional<int>>{45}));
    // Declined: nothing created, the flag is cleared for the next tap.
    vm->choosePatient(0);
    ASSERT_TRUE(spinUntil([&] { return confirmations == 2; }));
    // The size stays at 1 from the booking before, so a declined confirmation never reached
    // create.
    gate.add(false);
    ASSERT_TRUE(spinUntil([&] { return !vm->busy(); }));
    EXPECT_EQ(created.size(), 1u);
}

TEST_F(PickerFixture, WithoutAPrescriptionOfTheSlotsTypeTheWizardOpensWithTheSlotAndTheDuration) {
    // Jonas has a sport-therapy prescription only; the slot is the physiotherapist's.
    auto vm = open({.preSelectedDateTime = kSlot, .preSelectedTherapistId = 1, .preSelectedDurationMinutes = 45});
    vm->choosePatient(1);
    ASSERT_TRUE(spinUntil([&] { return wizard() != nullptr; }));
    // The missing prescription is noticed before the confirmation, so the user is not asked about
    // a slot that cannot be booked.
    EXPECT_EQ(confirmations, 0);
    EXPECT_FALSE(vm->busy());
    const PatientWizardRouteArgs* w = wizard();
    EXPECT_EQ(w->patient->patient.id, 2);
    ASSERT_TRUE(w->activePrescriptions);
    ASSERT_EQ(w->activePrescriptions->size(), 1u);
    // Prescription 51 is handed over although its type does not fit the slot: the type narrows the
    // choice for booking, not the list for the wizard.
    EXPECT_EQ(w->activePrescriptions->front().prescription.id, 51);
    EXPECT_EQ(w->preSelectedStart, kSlot);
    EXPECT_EQ(w->preSelectedTherapistId, 1);
    // The wizard path leaves the minutes pending for the slot's start, where the planner picks
    // them up. Consuming them here also clears them.
    EXPECT_EQ(DraggedSlotDuration::consumeFor(kSlot), 45);
}

TEST_F(PickerFixture, TheRemainingStepsAreSkippedWhenThePickerIsGone) {
    auto vm = open({.preSelectedDateTime = kSlot, .preSelectedTherapistId = 1});
    vm->choosePatient(0);
    ASSERT_TRUE(spinUntil([&] { return confirmations == 1; }));
    // Disposed but not deleted, so a check for a living object would pass; it is shown() that must
    // stop the booking.
    vm->dispose();
    gate.add(true);
    // The condition never holds, so the whole waiting time passes and a booking that went on by
    // mistake would have the chance to show up in created.
    spinUntil([] { return false; }, 50);
    EXPECT_TRUE(created.empty());
}

TEST_F(PickerFixture, SideBarModeOpensTheWizardForThePatientAndEnterOpensItForANewName) {
    // No flag and no slot, so the choice goes through openTerminplannerForPatient without a start.
    auto vm = open({});
    vm->choosePatient(0);
    ASSERT_TRUE(spinUntil([&] { return wizard() != nullptr; }));
    EXPECT_EQ(wizard()->patient->patient.id, 1);
    EXPECT_EQ(wizard()->activePrescriptions->front().prescription.id, 50);
    EXPECT_FALSE(wizard()->preSelectedStart);

    router.navigate(routeNamed(u"CalendarRoute"_qs));
    auto slot = open({.preSelectedDateTime = kSlot, .preSelectedTherapistId = 2, .preSelectedDurationMinutes = 30});
    // setText filters at once through textChanged, so submitSearch already sees one row, Lena
    // Wagner, found in spite of the lower case. With a row shown, Enter must not open the wizard.
    slot->searchController()->setText(u"wagner"_qs);
    slot->submitSearch();  // one row matches
    EXPECT_FALSE(wizard());
    // No patient matches, and the space at the end shows that the text reaches the wizard and
    // stays in the field untrimmed.
    slot->searchController()->setText(u"Neu Mann "_qs);
    slot->submitSearch();
    ASSERT_TRUE(wizard());
    EXPECT_EQ(wizard()->initialName, u"Neu Mann "_qs);
    EXPECT_EQ(wizard()->preSelectedStart, kSlot);
    EXPECT_EQ(wizard()->preSelectedTherapistId, 2);
    EXPECT_EQ(slot->searchController()->text(), u"Neu Mann "_qs);  // the search stays
    EXPECT_EQ(DraggedSlotDuration::consumeFor(kSlot), 30);
}

// A duration must not leak from one dragged slot to another. That is why a consumption for a
// different start drops the pair too, instead of leaving it for later.
TEST(DraggedSlotDuration, OnePendingPairThatEveryConsumptionClears) {
    DraggedSlotDuration::request(kSlot, 40);
    EXPECT_EQ(DraggedSlotDuration::consumeFor(kSlot), 40);
    EXPECT_FALSE(DraggedSlotDuration::consumeFor(kSlot));
    DraggedSlotDuration::request(kSlot, 40);
    EXPECT_FALSE(DraggedSlotDuration::consumeFor(kSlot.addSecs(60)));  // a minute off, and cleared
    EXPECT_FALSE(DraggedSlotDuration::consumeFor(kSlot));
    DraggedSlotDuration::request(kSlot, 40);
    // Zero minutes is no duration: it removes the 40 pending for the same start instead of
    // replacing it.
    DraggedSlotDuration::request(kSlot, 0);  // clears
    EXPECT_FALSE(DraggedSlotDuration::consumeFor(kSlot));
    DraggedSlotDuration::request(kSlot, 40);
    // QDateTime compares moments, so the same start given in UTC still matches.
    EXPECT_EQ(DraggedSlotDuration::consumeFor(kSlot.toUTC()), 40);  // the same moment
}

TEST_F(PickerFixture, ThePlannerEntryChoosesWizardPrescriptionFallbackOrPlanner) {
    // This list replaces the fixture's for later reads: Lena now has two prescriptions of
    // different types and Jonas has none.
    prescriptions.add({prescription(50, 1, u"physiotherapie", 10), prescription(52, 1, u"sporttherapie", 20)});
    const PatientWithDetails lena = patient(1, u"Lena", u"Wagner");
    const PatientWithDetails jonas = patient(2, u"Jonas", u"Berg");
    const PlannerEntrySources reads{.prescriptions = prescriptions, .invoices = invoices, .therapists = therapists};
    router.navigate(routeNamed(u"CalendarRoute"_qs));

    // Without start and weeks always the wizard, with every active prescription.
    test::await(openTerminplannerForPatient(lena, &page, {}, reads));
    ASSERT_TRUE(wizard());
    EXPECT_EQ(wizard()->activePrescriptions->size(), 2u);

    // A start and no prescription of the therapist's type: the prescription detail's fallback.
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    test::await(openTerminplannerForPatient(jonas, &page, {.initialAvailability = u"Mo vormittags"_qs,
                                                           .preSelectedStart = kSlot, .preSelectedTherapistId = 1,
                                                           .waitlistEntryId = 9},
                                            reads));
    // Refers into the router's stack, so it is good until the next navigation.
    const auto& fallback = router.entries().back();
    ASSERT_EQ(fallback.route.name, u"PrescriptionDetailRoute"_qs);
    const auto* f = fallback.route.args->as<PrescriptionDetailRouteArgs>();
    EXPECT_TRUE(f->showAppointmentsWithoutPrescriptionFallback);
    EXPECT_FALSE(f->prescriptionWithDetails);
    EXPECT_EQ(f->fallbackPreSelectedStart, kSlot);
    EXPECT_EQ(f->fallbackPreSelectedTherapistId, 1);
    EXPECT_EQ(f->fallbackInitialAvailability, u"Mo vormittags"_qs);
    EXPECT_EQ(f->fallbackWaitlistEntryId, 9);

    // From the waitlist with a sport therapist: the planner for the sport prescription, every active
    // prescription's treatments ensured first.
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    // A copy, so that the hook does not touch the reads of the other calls.
    PlannerEntrySources ensuring = reads;
    std::vector<qint64> ensured;
    ensuring.ensureTreatments = [&](QPointer<QObject>, PrescriptionWithDetails p) -> QCoro::Task<PrescriptionWithDetails> {
        ensured.push_back(*p.prescription.id);
        // A mark that the stream's prescription lacks. Finding it in the planner's arguments
        // proves that the planner got the ensured prescription and not the one first read.
        p.prescription.diagnosis = u"ergänzt"_qs;
        co_return p;
    };
    test::await(openTerminplannerForPatient(lena, &page, {.preSelectedTherapistId = 2, .waitlistEntryId = 9, .waitlistWeeks = 4},
                                            ensuring));
    const auto& planner = router.entries().back();
    ASSERT_EQ(planner.route.name, u"AddAppointmentFinderRoute"_qs);
    const auto* a = planner.route.args->as<AddAppointmentFinderRouteArgs>();
    // Therapist 2 has the sport role, so 52 is chosen.
    EXPECT_EQ(a->selectedPrescription->prescription.id, 52);
    EXPECT_EQ(a->selectedPrescription->prescription.diagnosis, u"ergänzt"_qs);
    // Both are ensured although the planner opens for 52 alone. 52 is dated 20 days back and 50
    // only 10, hence this order.
    EXPECT_EQ(ensured, (std::vector<qint64>{52, 50}));  // in the active order, oldest first
    EXPECT_EQ(a->initialShowWeeks, 4);
    EXPECT_TRUE(a->autoConfirmFirstSuggestion);
    EXPECT_FALSE(a->prescriptionStepSkipped);
    EXPECT_EQ(a->waitlistEntryId, 9);

    // An unknown therapist gives no type: the first active prescription.
    EXPECT_FALSE(test::await(therapyTypeForTherapist(77, therapists)));
    // Sven's role gives the type. The unknown id above and the missing one below both end without
    // a type, not with an error.
    EXPECT_EQ(test::await(therapyTypeForTherapist(2, therapists)), AppointmentType::sporttherapie);
    EXPECT_FALSE(test::await(therapyTypeForTherapist(std::nullopt, therapists)));
}

// A failed read of the patients shows the picker's toast once per failure; the therapists' errors are
// not shown.
TEST(PatientSelectionViewModel, AFailingPatientFeedShowsItsToastOncePerFailure) {
    test::LocalSyncServices f;
    PatientServiceImpl service{f.entities, f.details, f.client};
    test::RecordingToasts toasts;
    test::await(f.db->therapistDao().insertAll({therapist(1, u"Eva", u"physiotherapist")}));
    test::await(f.db->patientsDao().insertAll({patient(1, u"Lena", u"Adler").patient}));
    const auto patients = service.observePatientsWithDetails();
    // Patients and therapists come from the local database through the real service. Booking and
    // the other reads stay empty, as nothing is chosen here.
    PatientSelectionViewModel vm(
        {}, {.patients = patients, .reads = {.therapists = f.entities.observe<Therapist>()}, .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    // The database answers through the event loop, so loaded() has to be awaited, unlike in the
    // fixture.
    ASSERT_TRUE(spinUntil([&] { return vm.loaded(); }));

    test::UnreadableRow row(f, u"patient"_qs, 1, u"created_at"_qs);
    test::expectToastOncePerFailure(row, patients, toasts, u"Fehler beim Laden der Patienten."_qs);
    // A failed read does not go through setPatients(), so the picker keeps the last list it could
    // read.
    EXPECT_EQ(vm.state().allPatients.size(), 1u);
    test::UnreadableRow therapistRow(f, u"therapist"_qs, 1, u"color"_qs);
    therapistRow.spoil();
    // The spoiled therapist row fails the patients' feed as well, which adds one toast to the two
    // before. The therapists' own listener was given no error handler, so it adds none.
    ASSERT_TRUE(spinUntil([&] { return toasts.of(u"error"_qs).size() == 3; }));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList(3, u"Fehler beim Laden der Patienten."_qs));
}

}  // namespace
}  // namespace halvex
