// Where planning appointments for a patient leads, with fake reads and the router as the recorder:
// the treatments question before the planner (unchanged cases, candidates, counts, a failed write),
// a caller that goes away during a wait, and failed reads.
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"

#include "core/clock.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/patients/detail/addappointment/prescription_treatments_question.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

// The calendar day that the prescription dates, the slot and the fixture's fixed clock derive
// from, so expected texts can be literal: a prescription dated 3 days ago reads 10.03.2026.
const QDate kToday(2026, 3, 13);
// 16 March 2026 at 14:30, three days after the fixed today and so always ahead of the clock.
const QDateTime kSlot(kToday.addDays(3), QTime(14, 30));

// The office id is 1 here and in the other record builders, the same as the office_id in the
// fixture's session. The roles text is what ties a therapist to a kind of prescription: the
// planner tests expect sport_therapist to lead to the sporttherapie one.
Therapist therapist(qint64 id, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"T"_qs, t.lastName = u"Thera"_qs, t.roles = QString::fromUtf16(roles);
    return t;
}

// The defaults give a treatment that the question offers for physiotherapy. A test sets initial or
// deleted to get one that has to be left out. Without a short name the field stays unset rather
// than becoming an empty text.
Treatment treatment(qint64 id, const char16_t* name, const char16_t* type = u"physiotherapie", bool initial = false,
                    bool deleted = false, const char16_t* shortName = nullptr) {
    Treatment t;
    t.id = id, t.name = QString::fromUtf16(name), t.duration = 20, t.officeId = 1;
    t.therapyType = QString::fromUtf16(type), t.initialConsultation = initial, t.deleted = deleted;
    if (shortName) t.shortName = QString::fromUtf16(shortName);
    return t;
}

// An id of nullopt stands for a prescription that was not stored yet, a count of nullopt for one
// without a prescribed number. The creation day is the same for all, 30 days before today, so
// prescriptions built here differ in age only by their date.
PrescriptionWithDetails prescription(std::optional<qint64> id, const char16_t* type, int daysAgo,
                                     std::optional<qint64> count = 10) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = 1, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localMidnight(kToday.addDays(-30));
    p.prescription.date = Timestamp::localMidnight(kToday.addDays(-daysAgo));
    p.prescription.numberOfAppointments = count;
    p.prescription.therapyType = QString::fromUtf16(type);
    return p;
}

// Adds the value before anyone listens, so the stream has to be a replaying one: a later read of
// its first value then finds it instead of waiting.
template <typename T>
Stream<T> replayingWith(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// Sets up a signed-in user of office 1, a router standing on the calendar and a page through which
// the code under test finds that router. The order of the members matters, because they are built
// from top to bottom: the router's guards take the session source, and that source reads the
// session.
struct EntryFixture : ::testing::Test {
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::RecordingToasts toasts;
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Reads the member at each call, so a guard sees the session as it is then and not a copy from
    // the start.
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    // Held by a pointer so that a test can destroy the page while a task waits, which is how a
    // caller that goes away is played.
    std::unique_ptr<QObject> page = std::make_unique<QObject>();
    PatientWithDetails lena = [] {
        PatientWithDetails p;
        p.patient.id = 1, p.patient.firstName = u"Lena"_qs, p.patient.lastName = u"Wagner"_qs;
        return p;
    }();
    // Dated 3 March, while the sport prescription below dates from 21 February. The sources
    // deliver this one first, yet the older sport one is expected to come first among the active
    // ones, so the tests tell sorting by age from the order of arrival.
    const PrescriptionWithDetails physio = prescription(50, u"physiotherapie", 10);
    const PrescriptionWithDetails sport = prescription(52, u"sporttherapie", 20);
    // The ids of the prescriptions whose treatments were asked for, in the order of the calls.
    // Nothing clears it between cases except the test itself.
    std::vector<qint64> ensured;

    EntryFixture() {
        router.start();
        // The page carries its router as a property. A page made anew later in a test needs the
        // same line, or its calls would have no router to navigate with.
        page->setProperty("router", QVariant::fromValue(&router));
        router.navigate(routeNamed(u"CalendarRoute"_qs));
    }
    // Builds fresh streams at each call, so a test can close or replace one without touching those
    // of another case. The fake for the treatments question notes the id and hands the
    // prescription back unchanged, as a prescription that needs no question would be.
    PlannerEntrySources sources() {
        PlannerEntrySources s{.prescriptions = replayingWith(std::vector{physio, sport}),
                              .invoices = replayingWith(std::vector<Invoice>{}),
                              .therapists = replayingWith(std::vector{therapist(1, u"physiotherapist"),
                                                                      therapist(2, u"sport_therapist")})};
        s.toast = &toasts;
        s.ensureTreatments = [this](QPointer<QObject>, PrescriptionWithDetails p) -> QCoro::Task<PrescriptionWithDetails> {
            ensured.push_back(*p.prescription.id);
            co_return p;
        };
        return s;
    }
    QString top() const { return router.entries().back().route.name; }
    const RouteValue& topRoute() const { return router.entries().back().route; }
};

// Runs each set of caller's values from the calendar and compares the route on top of the stack
// with its arguments. Therapist 2 leads to the sport prescription 52 and therapist 1 to the
// physiotherapy one 50. With therapist 77, who is not in the list, or with none, the older 52 is
// taken.
TEST_F(EntryFixture, TheDestinationFollowsTheCallersValues) {
    const PlannerEntryOptions fromWaitlist{.preSelectedTherapistId = 2, .waitlistEntryId = 9, .waitlistWeeks = 2};
    struct Case {
        const char* name;
        PlannerEntryOptions options;
        QString route;
        // The id of the prescription the finder should open with; none marks the case that ends in
        // the wizard, where no prescription is chosen in advance.
        std::optional<qint64> planned;
    };
    const std::vector<Case> cases = {
        {"patient detail: the wizard, even with active prescriptions", {}, u"PatientWizardRoute"_qs, std::nullopt},
        {"waitlist with a sport therapist", fromWaitlist, u"AddAppointmentFinderRoute"_qs, 52},
        {"a start and a physiotherapist", {.preSelectedStart = kSlot, .preSelectedTherapistId = 1},
         u"AddAppointmentFinderRoute"_qs, 50},
        {"a start and an unknown therapist: the first active one",
         {.preSelectedStart = kSlot, .preSelectedTherapistId = 77},
         u"AddAppointmentFinderRoute"_qs,
         52},
        {"a start without therapist: the first active one", {.preSelectedStart = kSlot}, u"AddAppointmentFinderRoute"_qs, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ensured.clear();
        // Puts the calendar on top again, so a route left by the case before cannot pass for the
        // result of this one.
        router.navigate(routeNamed(u"CalendarRoute"_qs));
        test::await(openTerminplannerForPatient(lena, page.get(), c.options, sources()));
        // Stops the test on a wrong route, because the lines below read the arguments as the type
        // that belongs to the expected one and use the pointer unchecked.
        ASSERT_EQ(top(), c.route);
        if (!c.planned) {
            EXPECT_EQ(topRoute().args->as<PatientWizardRouteArgs>()->activePrescriptions->size(), 2u);
            // The wizard gets both prescriptions without a question about their treatments; that
            // question belongs to the way into the finder.
            EXPECT_TRUE(ensured.empty());
            continue;
        }
        const auto* a = topRoute().args->as<AddAppointmentFinderRouteArgs>();
        EXPECT_EQ(a->selectedPrescription->prescription.id, c.planned);
        EXPECT_EQ(ensured, (std::vector<qint64>{52, 50}));  // every active prescription, oldest first
        // The two flags are opposites here. A case with a start and no waitlist weeks skips the
        // prescription step and confirms nothing by itself; the waitlist case, with 2 weeks, keeps
        // the step and confirms the first suggestion.
        EXPECT_EQ(a->prescriptionStepSkipped, !c.options.waitlistWeeks);
        EXPECT_EQ(a->autoConfirmFirstSuggestion, c.options.waitlistWeeks.has_value());
        EXPECT_EQ(a->initialShowWeeks, c.options.waitlistWeeks);
        // Holds for the cases that pass kSlot too: the start decides that the finder opens, but it
        // is not handed on in the finder's arguments.
        EXPECT_FALSE(a->preSelectedStart);
    }
    // A patient without id opens nothing.
    const std::size_t depth = router.entries().size();
    PatientWithDetails unsaved = lena;
    unsaved.patient.id.reset();
    test::await(openTerminplannerForPatient(unsaved, page.get(), fromWaitlist, sources()));
    EXPECT_EQ(router.entries().size(), depth);
}

// A prescription whose appointments are all planned still runs while one lies ahead: the wizard gets it
// instead of saying that no prescription runs; once all have ended, or when it is billed, it does not.
TEST_F(EntryFixture, AFullyPlannedPrescriptionStillRunsUntilItsLastAppointment) {
    // Gives the prescription ten weekly appointments of 30 minutes, as many as its prescribed 10,
    // so none is left to plan. Counted from today, a first day of 1 spans 14 March to 16 May, and
    // one of -80 spans 23 December to 24 February, all of them over.
    const auto planned = [](PrescriptionWithDetails p, int firstDay, const char16_t* status) {
        for (int i = 0; i < 10; ++i) {
            Appointment a;
            a.id = 900 + i, a.prescriptionId = p.prescription.id, a.status = QString::fromUtf16(status);
            a.start = Timestamp::localFromParts(kToday.addDays(firstDay + 7 * i), QTime(9, 0));
            a.end = a.start.addMicros(30LL * 60 * 1000 * 1000);
            p.appointments.push_back(a);
        }
        return p;
    };
    Invoice billed;
    // Bills prescription 50, the physiotherapy one used in the cases. Its appointments still lie
    // ahead, so the invoice is the only thing that can end it.
    billed.id = 3, billed.prescriptionId = 50, billed.status = u"issued"_qs;
    struct Case {
        const char* name;
        PrescriptionWithDetails prescription;
        std::vector<Invoice> invoices;
        std::size_t active;
    };
    const std::vector<Case> cases = {
        {"planned from tomorrow on", planned(physio, 1, u"planned"), {}, 1},
        {"all ended", planned(physio, -80, u"completed"), {}, 0},
        {"ahead but billed", planned(physio, 1, u"planned"), {billed}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerEntrySources s = sources();
        s.prescriptions = replayingWith(std::vector{c.prescription});
        s.invoices = replayingWith(c.invoices);
        router.navigate(routeNamed(u"CalendarRoute"_qs));
        // Empty options lead to the wizard in all three cases, even with no active prescription,
        // so only the list it receives tells them apart.
        test::await(openTerminplannerForPatient(lena, page.get(), {}, s));
        ASSERT_EQ(top(), u"PatientWizardRoute"_qs);
        const auto& active = *topRoute().args->as<PatientWizardRouteArgs>()->activePrescriptions;
        // Has to stop the test on a wrong size, since the next line reads the first element.
        ASSERT_EQ(active.size(), c.active);
        if (c.active) EXPECT_EQ(active[0].prescription.id, 50);
    }
}

// A stream closed before it had a value stands for a failed read. The planner is expected to go on
// with an empty list and without a toast, so the outcome depends on which list is missing.
TEST_F(EntryFixture, FailedReadsCountAsEmpty) {
    PlannerEntrySources failing = sources();
    failing.prescriptions = Stream<std::vector<PrescriptionWithDetails>>();
    failing.prescriptions.close();
    test::await(openTerminplannerForPatient(lena, page.get(), {.preSelectedStart = kSlot, .preSelectedTherapistId = 2}, failing));
    ASSERT_EQ(top(), u"PrescriptionDetailRoute"_qs);
    // With a start given but no prescription to plan, the prescription page opens, and this flag
    // tells it to offer appointments without a prescription.
    EXPECT_TRUE(topRoute().args->as<PrescriptionDetailRouteArgs>()->showAppointmentsWithoutPrescriptionFallback);

    // No therapist list: no therapy type, so the first active prescription is planned, not the
    // physiotherapist's.
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    PlannerEntrySources noTherapists = sources();
    noTherapists.therapists = Stream<std::vector<Therapist>>();
    noTherapists.therapists.close();
    test::await(openTerminplannerForPatient(lena, page.get(), {.preSelectedStart = kSlot, .preSelectedTherapistId = 1}, noTherapists));
    ASSERT_EQ(top(), u"AddAppointmentFinderRoute"_qs);
    // With the therapist list in place the same options give 50, as in the test of the
    // destinations. Here therapist 1 cannot be looked up, so the older 52 wins.
    EXPECT_EQ(topRoute().args->as<AddAppointmentFinderRouteArgs>()->selectedPrescription->prescription.id, 52);
    EXPECT_TRUE(toasts.shown.empty());
}

// The page is destroyed at two different waits. After each one the task has to finish by itself
// and leave the stack as deep as before, which means that the page is checked again after a wait
// and not only at the start.
TEST_F(EntryFixture, NothingOpensOnceTheCallerIsGone) {
    const std::size_t depth = router.entries().size();
    {  // Gone while the prescriptions are read.
        PlannerEntrySources late = sources();
        // Starts without a value, so the task is still waiting for it when the page goes; the add
        // below then wakes it with a prescription that would otherwise have opened the wizard.
        late.prescriptions = Stream<std::vector<PrescriptionWithDetails>>();
        auto task = openTerminplannerForPatient(lena, page.get(), {}, late);
        page.reset();
        late.prescriptions.add({physio});
        test::await(std::move(task));
        EXPECT_EQ(router.entries().size(), depth);
    }
    {  // Gone while the treatments of the first active prescription are asked for.
        // The first block destroyed the page, so this one needs its own, with the router property
        // set again.
        page = std::make_unique<QObject>();
        page->setProperty("router", QVariant::fromValue(&router));
        PlannerEntrySources asking = sources();
        Stream<bool> answered;
        // Records the call first and then waits for the answer, which lets the test destroy the
        // page in between. The lambda holds locals of this block by reference, so the task must be
        // awaited before the block ends.
        asking.ensureTreatments = [&](QPointer<QObject>, PrescriptionWithDetails p) -> QCoro::Task<PrescriptionWithDetails> {
            ensured.push_back(*p.prescription.id);
            co_await answered.first();
            co_return p;
        };
        auto task = openTerminplannerForPatient(lena, page.get(), {.waitlistWeeks = 4}, asking);
        // Waits for the first question, because destroying the page earlier would test another
        // wait. The count starts at 0, as the first block ended before anything was asked.
        ASSERT_TRUE(test::spinUntil([&] { return ensured.size() == 1; }));
        page.reset();
        answered.add(true);
        test::await(std::move(task));
        EXPECT_EQ(ensured.size(), 1u);  // the second prescription is not asked about
        EXPECT_EQ(router.entries().size(), depth);
    }
}

// The exception from the question must not leave the task: it becomes exactly one error toast with
// a fixed German text that does not show the message of the exception, and the stack stays as it
// was.
TEST_F(EntryFixture, AFailedTreatmentWriteShowsAToastAndOpensNothing) {
    const std::size_t depth = router.entries().size();
    PlannerEntrySources failing = sources();
    failing.ensureTreatments = [](QPointer<QObject>, PrescriptionWithDetails) -> QCoro::Task<PrescriptionWithDetails> {
        throw std::runtime_error("replace_child_rows refused");
        // Never reached, but it makes the lambda a coroutine. The exception then travels in the
        // task and comes out at the co_await, as it would from a real write, instead of leaving
        // the call itself.
        co_return PrescriptionWithDetails{};
    };
    test::await(openTerminplannerForPatient(lena, page.get(), {.waitlistWeeks = 4}, failing));
    EXPECT_EQ(router.entries().size(), depth);
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Behandlungen konnten nicht gespeichert werden."_qs});
}

// ---- The treatments question

struct Question {
    // Each record stands for one rule of the offer: 1 and 2 are ordinary physiotherapy, 3 is left
    // out as an initial consultation, 4 as deleted. 5 and 6 are sport therapy, and 6 has blanks
    // and mixed case in its type, which must still match. Physiotherapy is thus offered 2 and 1,
    // by name, and sport therapy 5 and 6.
    std::vector<Treatment> catalogue = {
        treatment(1, u"manuelle Therapie", u"physiotherapie", false, false, u"MT"),
        treatment(2, u"Krankengymnastik"),
        treatment(3, u"Erstbefund", u"physiotherapie", true),
        treatment(4, u"Alt", u"physiotherapie", false, true),
        treatment(5, u"Gerätetraining", u"sporttherapie"),
        treatment(6, u"Koordination", u" SportTherapie "),
    };
    // What the fakes recorded: the title with the offered ids, and the prescription id with the
    // linked ids and their count. Empty lists prove that nothing was asked or written.
    std::vector<std::pair<QString, std::vector<qint64>>> asked;
    std::vector<std::tuple<qint64, std::vector<qint64>, qint64>> written;
    // The ids the fake user ticks; empty plays a cancelled dialog.
    std::vector<qint64> answer;
    bool failWrite = false;

    // The returned functions hold this object by pointer, so it must outlive the task that uses
    // them.
    PrescriptionTreatmentsQuestion make(Stream<std::vector<Treatment>> treatments = {}) {
        PrescriptionTreatmentsQuestion q;
        // A default stream has neither a value nor an end and would leave the read waiting, so the
        // catalogue takes its place. A closed one is kept, which lets a test play a failed read.
        q.treatments = treatments.lastValue() || treatments.isClosed() ? treatments : replayingWith(catalogue);
        q.ask = [this](QString title, std::vector<Treatment> candidates) -> QCoro::Task<std::vector<Treatment>> {
            std::vector<qint64> ids;
            for (const Treatment& t : candidates) ids.push_back(*t.id);
            asked.push_back({title, ids});
            std::vector<Treatment> chosen;
            // Goes through the answer first, so the choice keeps the order of the ticks and not
            // that of the offer: answer 1, 2 from the offer 2, 1 gives 1, 2. An id that was not
            // offered is dropped.
            for (qint64 id : answer)
                for (const Treatment& t : candidates)
                    if (t.id == id) chosen.push_back(t);
            co_return chosen;
        };
        q.writeLinks = [this](qint64 id, std::vector<qint64> ids, qint64 count) -> QCoro::Task<void> {
            // Throws before recording, so a refused write leaves no trace in written.
            if (failWrite) throw std::runtime_error("refused");
            written.push_back({id, ids, count});
            co_return;
        };
        return q;
    }
};

// The answer is set to a treatment that would be offered, so a question asked by mistake would
// change the result and be recorded. The orphan's type has a leading blank and a capital letter
// and must be recognised all the same.
TEST(PrescriptionTreatmentsQuestion, AsksOnlyForStoredPrescriptionsWithoutTreatments) {
    QObject screen;
    PrescriptionWithDetails orphan = prescription(7, u"physiotherapie", 3);
    orphan.prescription.type = u" Orphan"_qs;
    PrescriptionWithDetails linked = prescription(8, u"physiotherapie", 3);
    linked.treatments = {treatment(2, u"Krankengymnastik")};
    struct Case {
        const char* name;
        PrescriptionWithDetails prescription;
    };
    for (const Case& c : {Case{"not stored", prescription(std::nullopt, u"physiotherapie", 3)}, Case{"orphan", orphan},
                          Case{"has treatments", linked}}) {
        SCOPED_TRACE(c.name);
        Question q;
        q.answer = {2};
        EXPECT_EQ(test::await(ensurePrescriptionTreatments(&screen, c.prescription, q.make())), c.prescription);
        EXPECT_TRUE(q.asked.empty());
        EXPECT_TRUE(q.written.empty());
    }
}

// Follows the whole path for each case: title, offer, written links and returned value. The count
// is the prescribed number, 10 for the first case, and 1 where the number is 0 or not set.
TEST(PrescriptionTreatmentsQuestion, OffersTheTypesTreatmentsAndLinksTheChoiceWithThePrescribedCount) {
    QObject screen;
    struct Case {
        const char* name;
        PrescriptionWithDetails prescription;
        std::vector<qint64> answer;
        QString title;
        std::vector<qint64> offered;
        std::optional<qint64> count;  // none: nothing written
    };
    // The catalogue has no heilpraktiker treatment. The case expects the physiotherapy ones to be
    // offered for this type, while the title still names Heilpraktiker, and without a date it ends
    // right after "Rezept".
    PrescriptionWithDetails undated = prescription(11, u"heilpraktiker", 0, std::nullopt);
    undated.prescription.date.reset();
    const std::vector<Case> cases = {
        {"physiotherapy, ten prescribed", prescription(10, u"physiotherapie", 3, 10), {1, 2},
         u"Welche Behandlungen stehen auf dem Physiotherapie-Rezept vom 10.03.2026?"_qs, {2, 1}, 10},
        {"sport therapy, none prescribed", prescription(12, u"sporttherapie", 3, 0), {6},
         u"Welche Behandlungen stehen auf dem Sporttherapie-Rezept vom 10.03.2026?"_qs, {5, 6}, 1},
        {"undated, no number", undated, {2},
         u"Welche Behandlungen stehen auf dem Heilpraktiker-Rezept?"_qs, {2, 1}, 1},
        {"cancelled", prescription(13, u"physiotherapie", 3), {}, u"Welche Behandlungen stehen auf dem Physiotherapie-Rezept vom 10.03.2026?"_qs, {2, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Question q;
        q.answer = c.answer;
        const PrescriptionWithDetails result = test::await(ensurePrescriptionTreatments(&screen, c.prescription, q.make()));
        // Needed before the first question is read below; the same goes for the size check of the
        // writes.
        ASSERT_EQ(q.asked.size(), 1u);
        EXPECT_EQ(q.asked[0].first, c.title);
        EXPECT_EQ(q.asked[0].second, c.offered);  // by name ignoring case, no initial consultation, none deleted
        if (!c.count) {
            EXPECT_TRUE(q.written.empty());
            EXPECT_EQ(result, c.prescription);
            continue;
        }
        ASSERT_EQ(q.written.size(), 1u);
        EXPECT_EQ(std::get<0>(q.written[0]), *c.prescription.prescription.id);
        EXPECT_EQ(std::get<1>(q.written[0]), c.answer);
        EXPECT_EQ(std::get<2>(q.written[0]), *c.count);
        EXPECT_EQ(result.treatments.size(), c.answer.size());
        // Every chosen treatment gets the same full count, it is not divided among them: with 10
        // prescribed and two chosen, each has 10.
        for (qint64 id : c.answer) EXPECT_EQ(result.treatmentCounts.at(id), *c.count);
        // Only the treatments and their counts may change; the prescription's own record stays
        // equal.
        EXPECT_EQ(result.prescription, c.prescription.prescription);
    }
}

// Three ways to fail with two outcomes. A missing screen and an unreadable catalogue give the
// prescription back without a question, while a refused write reaches the caller as an exception,
// so that it can tell the user.
TEST(PrescriptionTreatmentsQuestion, AGoneScreenAFailedReadAndAFailedWrite) {
    const PrescriptionWithDetails p = prescription(10, u"physiotherapie", 3);
    {
        Question q;
        q.answer = {2};
        EXPECT_EQ(test::await(ensurePrescriptionTreatments(nullptr, p, q.make())), p);
        EXPECT_TRUE(q.asked.empty());
    }
    {
        QObject screen;
        Question q;
        q.answer = {2};
        Stream<std::vector<Treatment>> closed;
        closed.close();
        EXPECT_EQ(test::await(ensurePrescriptionTreatments(&screen, p, q.make(closed))), p);
        EXPECT_TRUE(q.asked.empty());
    }
    {
        QObject screen;
        Question q;
        q.answer = {2};
        q.failWrite = true;
        EXPECT_THROW(test::await(ensurePrescriptionTreatments(&screen, p, q.make())), std::runtime_error);
    }
    // A negative number is raised to 1, like a missing one or 0.
    EXPECT_EQ(treatmentQuestionCount(prescription(1, u"physiotherapie", 1, -3).prescription), 1);
}

// The router can tell two finder pages apart only by their arguments, so equality has to cover
// each field. The test starts from one filled value and changes a single field at a time.
TEST(AddAppointmentFinderRoute, ArgumentsCompareAndHashFieldByField) {
    PatientWithDetails lena;
    lena.patient.id = 1, lena.patient.firstName = u"Lena"_qs, lena.patient.lastName = u"Wagner"_qs;
    TherapistWithDetails eva{.therapist = therapist(1, u"physiotherapist")};
    const AddAppointmentFinderRouteArgs base{
        .selectedPatient = lena,
        .selectedPrescription = prescription(50, u"physiotherapie", 3),
        .preSelectedStart = kSlot,
        .preSelectedTherapistId = 1,
        .initialAvailability = u"Mo vormittags"_qs,
        .initialShowWeeks = 4,
        .initialTherapistsByPrescription = std::map<qint64, std::vector<TherapistWithDetails>>{{50, {eva}}},
        .waitlistEntryId = 9};
    EXPECT_TRUE(base == AddAppointmentFinderRouteArgs(base));
    // Only equal values are compared by hash. Different ones may share a hash, so the changes
    // below check equality alone.
    EXPECT_EQ(qHash(base), qHash(AddAppointmentFinderRouteArgs(base)));
    // One entry for each field, kept by hand: a field added to the arguments needs an entry here,
    // or leaving it out of the comparison would go unnoticed. Each change must differ from base,
    // so the flags, which base leaves at their default, are set to true.
    std::vector<std::pair<const char*, std::function<void(AddAppointmentFinderRouteArgs&)>>> changes = {
        {"patient", [](auto& a) { a.selectedPatient.patient.firstName = u"Lea"_qs; }},
        {"prescription", [](auto& a) { a.selectedPrescription.reset(); }},
        {"start", [](auto& a) { a.preSelectedStart = kSlot.addSecs(60); }},
        {"therapist", [](auto& a) { a.preSelectedTherapistId = 2; }},
        {"availability", [](auto& a) { a.initialAvailability.reset(); }},
        {"step skipped", [](auto& a) { a.prescriptionStepSkipped = true; }},
        {"just created", [](auto& a) { a.prescriptionJustCreated = true; }},
        {"weeks", [](auto& a) { a.initialShowWeeks = 2; }},
        {"auto confirm", [](auto& a) { a.autoConfirmFirstSuggestion = true; }},
        {"therapists per prescription", [](auto& a) { (*a.initialTherapistsByPrescription)[51] = {}; }},
        {"waitlist entry", [](auto& a) { a.waitlistEntryId.reset(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy for each change, so that a difference comes from this field and not from an
        // earlier one.
        AddAppointmentFinderRouteArgs other = base;
        change(other);
        EXPECT_FALSE(base == other);
    }
    EXPECT_EQ(routeTo(base).name, u"AddAppointmentFinderRoute"_qs);
    // The comparison also has to work through the route, where the arguments are no longer held as
    // their own type.
    EXPECT_TRUE(routeTo(base).sameArgs(routeTo(AddAppointmentFinderRouteArgs(base))));
}

}  // namespace
}  // namespace halvex
