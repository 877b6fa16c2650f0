// The planner's view model over fake feeds: the same plans, defaults, selection, visible hours and
// preselected slot whatever order the feeds arrive in; the plan rules (kept and switched plans, the
// chosen order, wizard therapists, amounts and lengths); the visible hours and the holder prescription.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/preferences/preferences.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/shared/navigation/route_args.h"

#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace halvex {
namespace {

const QDate kToday(2026, 3, 13);
const QDateTime kSlot(QDate(2026, 3, 17), QTime(9, 0));

Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles, const char16_t* gender, bool active = true) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    t.roles = QString::fromUtf16(roles), t.gender = QString::fromUtf16(gender), t.active = active;
    return t;
}

TherapistWithDetails details(Therapist t, std::vector<std::pair<TimeOfDay, TimeOfDay>> hours,
                             std::vector<std::pair<TimeOfDay, TimeOfDay>> shifts = {}) {
    TherapistWithDetails d{.therapist = t};
    for (const auto& [from, to] : hours)
        d.workingHours.push_back(TherapistWorkingHour{.therapistId = *t.id, .weekday = 1, .startTime = from, .endTime = to});
    for (const auto& [from, to] : shifts)
        d.shifts.push_back(TherapistShift{.therapistId = *t.id, .date = Timestamp::localMidnight(kToday), .startTime = from, .endTime = to});
    return d;
}

Treatment treatment(qint64 id, const char16_t* name, qint64 minutes, const char16_t* type = u"physiotherapie") {
    Treatment t;
    t.id = id, t.name = QString::fromUtf16(name), t.duration = minutes, t.officeId = 1;
    t.therapyType = QString::fromUtf16(type);
    return t;
}

Appointment appointment(qint64 id, const char16_t* status) {
    Appointment a;
    a.id = id, a.status = QString::fromUtf16(status);
    a.start = Timestamp::localFromParts(kToday.addDays(-int(id)), QTime(10, 0));
    a.end = a.start.addMicros(30LL * 60 * 1000000);
    return a;
}

PrescriptionWithDetails prescription(qint64 id, qint64 patientId, const char16_t* type, int daysAgo,
                                     std::optional<qint64> count, std::vector<Treatment> treatments = {},
                                     std::vector<Appointment> appointments = {}) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = patientId, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localMidnight(kToday.addDays(-60));
    p.prescription.date = Timestamp::localMidnight(kToday.addDays(-daysAgo));
    p.prescription.numberOfAppointments = count;
    p.prescription.therapyType = QString::fromUtf16(type);
    p.treatments = std::move(treatments);
    for (const Treatment& t : p.treatments) p.treatmentCounts[*t.id] = count.value_or(1);
    p.appointments = std::move(appointments);
    return p;
}

std::vector<qint64> ids(std::span<const Therapist> list) {
    std::vector<qint64> out;
    for (const Therapist& t : list) out.push_back(*t.id);
    return out;
}
std::vector<qint64> planIds(const AddAppointmentState& s) {
    std::vector<qint64> out;
    for (const FinderPlan& p : s.plans()) out.push_back(*p.prescriptionId());
    return out;
}

// The demo-like practice: Eva (physiotherapy, female), Sven (sport therapy, male), Mara (physiotherapy,
// inactive); Lena prefers female therapists, has Eva as her own therapist, two physiotherapy and one
// sport-therapy prescription.
struct Feeds {
    const Therapist eva = therapist(1, u"Eva", u"physiotherapist", u"female");
    const Therapist sven = therapist(2, u"Sven", u"sport_therapist", u"male");
    const Therapist mara = therapist(3, u"Mara", u"physiotherapist", u"female", false);
    const Treatment kg = treatment(10, u"Krankengymnastik", 20), mt = treatment(11, u"Manuelle Therapie", 25);
    const Treatment sport = treatment(12, u"Gerätetraining", 25, u"sporttherapie");
    // A: 10 prescribed, three planned and one cancelled; C: sport; B: a later physiotherapy one.
    const PrescriptionWithDetails a =
        prescription(50, 1, u"physiotherapie", 20, 10, {kg, mt},
                     {appointment(1, u"planned"), appointment(2, u"completed"), appointment(3, u"didNotShowUp"),
                      appointment(4, u"canceledByPatient")});
    const PrescriptionWithDetails b = prescription(51, 1, u"physiotherapie", 5, 6, {kg});
    const PrescriptionWithDetails c = prescription(52, 1, u"sporttherapie", 10, 6, {sport});
    const PrescriptionWithDetails other = prescription(60, 2, u"physiotherapie", 30, 6, {kg});

    test::RecordingToasts toasts;
    InMemoryPreferences preferences;
    Stream<std::vector<TherapistWithDetails>> therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<Invoice>> invoices = Stream<std::vector<Invoice>>::replaying();
    std::vector<std::optional<Prescription>> orphans;

    std::vector<TherapistWithDetails> therapistList() const {
        return {details(eva, {{{7, 30}, {12, 0}}, {{13, 0}, {18, 15}}}), details(sven, {{{8, 0}, {16, 0}}}, {{{6, 0}, {8, 0}}}),
                details(mara, {{{5, 0}, {22, 0}}})};
    }
    Office practice() const {
        Office o;
        o.id = 1, o.slotLength = 15, o.zip = u"79098"_qs, o.appointmentDurationPreset = u"based_on_treatments"_qs;
        return o;
    }
    // Deliver feed i of the five.
    void deliver(int i) {
        switch (i) {
        case 0: therapists.add(therapistList()); break;
        case 1: office.add(practice()); break;
        case 2: treatments.add({kg, mt, sport}); break;
        case 3: prescriptions.add({other, b, c, a}); break;
        case 4: invoices.add({}); break;
        }
    }
    PatientWithDetails lena() const {
        PatientWithDetails p;
        p.patient.id = 1, p.patient.officeId = 1, p.patient.firstName = u"Lena"_qs, p.patient.lastName = u"Wagner"_qs;
        p.patient.therapistId = 1, p.patient.preferredTherapistGender = u"female"_qs;
        p.therapist = eva;
        return p;
    }
    AddAppointmentViewModel::Dependencies deps() {
        return {.therapists = therapists,
                .office = office,
                .treatments = treatments,
                .prescriptions = prescriptions,
                .invoices = invoices,
                .preferences = &preferences,
                .toast = &toasts,
                .orphanPrescription = [this](qint64, qint64) -> QCoro::Task<std::optional<Prescription>> {
                    std::optional<Prescription> next = orphans.empty() ? std::nullopt : orphans.front();
                    if (!orphans.empty()) orphans.erase(orphans.begin());
                    co_return next;
                }};
    }
    std::unique_ptr<AddAppointmentViewModel> open(AddAppointmentViewModel::Arguments args) {
        return std::make_unique<AddAppointmentViewModel>(std::move(args), deps());
    }
};

AddAppointmentViewModel::Arguments fromTheCalendar(const Feeds& f) {
    return {.patient = f.lena(),
            .initialTherapistsByPrescription = std::map<qint64, std::vector<qint64>>{{52, {2}}},
            .draggedDurationMinutes = 45,
            .preSelectedStart = kSlot,
            .preSelectedTherapistId = 1};
}

TEST(AddAppointmentViewModel, FeedsInAnyOrderEndWithTheSamePlanner) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    // Every order of the five feeds; in each, the first k of them (k = order number mod 6) have
    // delivered before the planner opens.
    std::vector<int> order{0, 1, 2, 3, 4};
    int run = 0;
    std::optional<AddAppointmentState> first;
    do {
        SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2] << order[3] << order[4]
                                          << ", before opening " << run % 6);
        Feeds f;
        f.preferences.setString(u"add_appt_frequency_1"_qs, u"weeklyTwice"_qs);
        const int before = run % 6;
        for (int i = 0; i < before; ++i) f.deliver(order[std::size_t(i)]);
        auto vm = f.open(fromTheCalendar(f));
        for (int i = before; i < 5; ++i) f.deliver(order[std::size_t(i)]);
        ++run;

        const AddAppointmentState& s = vm->state();
        // Plans: the first physiotherapy prescription and the sport prescription; B is the alternative.
        ASSERT_EQ(planIds(s), (std::vector<qint64>{50, 52}));
        EXPECT_EQ(s.activePlanIndex(), 0);
        EXPECT_EQ(s.selectedPrescription()->prescription.id, 50);
        const FinderPlan& physio = s.plans()[0];
        const FinderPlan& sport = s.plans()[1];
        EXPECT_EQ(ids(physio.selectedTherapists()), (std::vector<qint64>{1}));
        EXPECT_EQ(physio.selectedAmount(), AppointmentsAmount::sevenTimes);  // 10 minus three not cancelled
        EXPECT_EQ(physio.selectedDuration(), 45);                          // 20 + 25 on a 15-minute grid
        EXPECT_EQ(physio.selectedFrequency(), AppointmentFrequency::weeklyTwice);
        EXPECT_EQ(ids(sport.selectedTherapists()), (std::vector<qint64>{2}));  // chosen in the wizard
        EXPECT_EQ(sport.selectedAmount(), AppointmentsAmount::sixTimes);
        EXPECT_EQ(sport.selectedDuration(), 30);
        // The active plan's own fields carry the first prescription's defaults.
        EXPECT_EQ(s.selectedAmount(), AppointmentsAmount::sevenTimes);
        EXPECT_EQ(s.selectedDuration(), 45);
        EXPECT_EQ(s.selectedTreatments().size(), 2u);
        EXPECT_EQ(s.selectedFrequency(), AppointmentFrequency::weeklyTwice);
        EXPECT_EQ(s.slotLength(), 15);
        // Selectable: active, accepted by Lena, physiotherapists: Eva alone.
        EXPECT_EQ(ids(s.therapists()), (std::vector<qint64>{1}));
        EXPECT_EQ(ids(s.selectedTherapists()), (std::vector<qint64>{1}));
        EXPECT_EQ(s.selectedTherapist()->id, 1);
        // Eva works 07:30 to 18:15.
        EXPECT_EQ(s.openingHour(), 7);
        EXPECT_EQ(s.closingHour(), 19);
        // The dragged slot, confirmed once, 45 minutes, with Eva on prescription A.
        ASSERT_EQ(s.confirmedSlots().size(), 1u);
        EXPECT_EQ(s.confirmedSlots()[0].range.start.toQDateTime(), kSlot);
        EXPECT_EQ(s.confirmedSlots()[0].range.end.toQDateTime(), kSlot.addSecs(45 * 60));
        EXPECT_EQ(s.confirmedSlots()[0].therapist.id, 1);
        EXPECT_EQ(s.confirmedSlots()[0].prescription->prescription.id, 50);
        EXPECT_EQ(s.treatments().size(), 3u);
        EXPECT_EQ(vm->alternativePrescriptionsFor(f.a).size(), 1u);
        EXPECT_EQ(vm->alternativePrescriptionsFor(f.a)[0].prescription.id, 51);
        EXPECT_TRUE(s.planOrder().empty());
        EXPECT_EQ(vm->columnPlans().size(), 2u);
        if (!first)
            first = s;
        else
            EXPECT_EQ(s, *first);

        // Later values change nothing of that: no second slot, the same plans.
        f.therapists.add(f.therapistList());
        f.office.add(f.practice());
        f.invoices.add({});
        EXPECT_EQ(vm->state(), *first);
        EXPECT_TRUE(f.toasts.shown.empty());
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(run, 120);
}

std::vector<FinderPlan> replaced(std::span<const FinderPlan> plans, std::size_t i, FinderPlan plan) {
    std::vector<FinderPlan> out(plans.begin(), plans.end());
    out[i] = std::move(plan);
    return out;
}

TEST(AddAppointmentViewModel, PlansFollowTheOpenPrescriptionsTheRouteAndTheUsersChoices) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    Feeds f;
    for (int i = 0; i < 5; ++i) f.deliver(i);

    // The route gives B: B then C, A is not planned.
    auto withB = f.open({.patient = f.lena(), .prescription = f.b});
    EXPECT_EQ(planIds(withB->state()), (std::vector<qint64>{51, 52}));
    EXPECT_EQ(withB->state().selectedAmount(), AppointmentsAmount::sixTimes);
    EXPECT_EQ(withB->state().selectedTreatments().size(), 1u);

    auto vm = f.open({.patient = f.lena()});
    ASSERT_EQ(planIds(vm->state()), (std::vector<qint64>{50, 52}));
    // The user switched the sport plan to another open sport prescription D: a new feed value keeps D.
    const PrescriptionWithDetails d = prescription(53, 1, u"sporttherapie", 2, 4, {f.sport});
    f.prescriptions.add({f.other, f.b, f.c, f.a, d});
    vm->setState(vm->state().copyWith(
        {.plans = replaced(vm->state().plans(), 1, vm->defaultPlanFor(d).copyWith({.selectedAmount = AppointmentsAmount::twoTimes}))}));
    f.invoices.add({});
    ASSERT_EQ(planIds(vm->state()), (std::vector<qint64>{50, 53}));
    EXPECT_EQ(vm->state().plans()[1].selectedAmount(), AppointmentsAmount::twoTimes);  // the user's choice stays
    // D closed (billed): C returns with its defaults.
    Invoice billed;
    billed.prescriptionId = 53, billed.status = u"issued"_qs, billed.type = u"invoice"_qs;
    f.invoices.add({billed});
    ASSERT_EQ(planIds(vm->state()), (std::vector<qint64>{50, 52}));
    EXPECT_EQ(vm->state().plans()[1].selectedAmount(), AppointmentsAmount::sixTimes);

    // The chosen order: C first, the others in their previous order.
    vm->setState(vm->state().copyWith({.planOrder = std::vector<qint64>{52}}));
    f.invoices.add({});
    EXPECT_EQ(planIds(vm->state()), (std::vector<qint64>{52, 50}));
    EXPECT_EQ(vm->state().activePlanIndex(), 1);  // A stays the active plan

    // A rebuild that changes nothing recomputes nothing.
    const int runs = vm->suggestionRequests();
    f.invoices.add({});
    EXPECT_EQ(vm->suggestionRequests(), runs);

    // No open prescription and none given: no plans; a given one no longer open is the only plan.
    PatientWithDetails jonas;
    jonas.patient.id = 9, jonas.patient.firstName = u"Jonas"_qs, jonas.patient.lastName = u"Berg"_qs;
    auto none = f.open({.patient = jonas});
    EXPECT_TRUE(none->state().plans().empty());
    EXPECT_EQ(none->state().activePlanIndex(), 0);
    EXPECT_FALSE(none->state().selectedPrescription());
    EXPECT_TRUE(none->columnPlans().empty());
    auto closed = f.open({.patient = jonas, .prescription = prescription(70, 9, u"physiotherapie", 400, 6)});
    EXPECT_EQ(planIds(closed->state()), (std::vector<qint64>{70}));
    EXPECT_TRUE(closed->columnPlans().empty());  // one plan only
}

TEST(AddAppointmentViewModel, DefaultsOfAPlan) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    Feeds f;
    for (int i = 0; i < 5; ++i) f.deliver(i);
    auto vm = f.open({.patient = f.lena()});

    struct AmountCase {
        const char* name;
        std::optional<qint64> count;
        int planned;
        std::optional<AppointmentsAmount> amount;
    };
    const std::vector<AmountCase> amounts = {
        {"all planned", 2, 2, std::nullopt},
        {"more planned than prescribed", 2, 3, std::nullopt},
        {"25 to plan", 25, 0, AppointmentsAmount::twentyTimes},
        {"no number, no appointments", std::nullopt, 0, std::nullopt},
        {"one left", 4, 3, AppointmentsAmount::oneTime},
    };
    for (const AmountCase& c : amounts) {
        SCOPED_TRACE(c.name);
        std::vector<Appointment> planned;
        for (int i = 0; i < c.planned; ++i) planned.push_back(appointment(i + 1, u"planned"));
        EXPECT_EQ(vm->defaultPlanFor(prescription(80, 1, u"physiotherapie", 3, c.count, {}, planned)).selectedAmount(), c.amount);
    }

    struct LengthCase {
        const char* name;
        qint64 grid;
        const char16_t* preset;
        std::vector<Treatment> treatments;
        int minutes;
    };
    const Treatment none = treatment(13, u"Beratung", 0);
    const std::vector<LengthCase> lengths = {
        {"25 + 20 on a 20-minute grid", 20, u"based_on_treatments", {f.mt, f.kg}, 60},
        {"25 + 20 on a 15-minute grid", 15, u"based_on_treatments", {f.mt, f.kg}, 45},
        {"a multiple stays", 20, u"based_on_treatments", {f.kg}, 20},
        {"no length: the grid", 15, u"based_on_treatments", {none}, 15},
        {"always an hour", 15, u"always_hour", {f.kg}, 60},
        {"preset in other letter case counts as by treatments", 15, u"Always_Hour", {f.kg}, 30},
        {"always half an hour", 20, u"always_half_hour", {f.kg, f.mt}, 30},
        {"always 20", 15, u"always_20_minutes", {}, 20},
        {"always 15", 20, u"always_15_minutes", {f.mt}, 15},
    };
    for (const LengthCase& c : lengths) {
        SCOPED_TRACE(c.name);
        Office o = f.practice();
        o.slotLength = c.grid, o.appointmentDurationPreset = QString::fromUtf16(c.preset);
        f.office.add(o);
        EXPECT_EQ(vm->resolvePresetDuration(c.treatments), c.minutes);
    }
    // A practice without grid length gives 60 minutes.
    Office noGrid = f.practice();
    noGrid.slotLength.reset();
    f.office.add(noGrid);
    EXPECT_EQ(vm->state().slotLength(), 60);
    f.office.add(std::nullopt);
    EXPECT_EQ(vm->state().slotLength(), 60);
}

TEST(AddAppointmentViewModel, TherapistsOfPlansAndTheSelection) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    Feeds f;
    for (int i = 1; i < 5; ++i) f.deliver(i);
    // Lena's own therapist is a man; she prefers women.
    const Therapist tom = therapist(4, u"Tom", u"physiotherapist", u"male");
    const Therapist ute = therapist(5, u"Ute", u"physiotherapist", u"female");
    const Therapist ida = therapist(6, u"Ida", u"physiotherapist,sport_therapist", u"female");
    f.therapists.add({details(tom, {{{8, 0}, {18, 0}}}), details(ute, {{{9, 0}, {17, 0}}}), details(ida, {{{10, 0}, {14, 0}}})});
    PatientWithDetails lena = f.lena();
    lena.patient.therapistId = 4;
    lena.therapist = tom;
    auto vm = f.open({.patient = lena});
    // The own therapist is the plan's first therapist, but not selectable: the selection is replaced.
    EXPECT_EQ(ids(vm->state().plans()[0].selectedTherapists()), (std::vector<qint64>{4}));
    EXPECT_EQ(ids(vm->state().therapists()), (std::vector<qint64>{5, 6}));
    EXPECT_EQ(ids(vm->state().selectedTherapists()), (std::vector<qint64>{5}));
    EXPECT_EQ(vm->state().openingHour(), 9);
    EXPECT_EQ(vm->state().closingHour(), 17);
    // The sport plan (own therapist no sport therapist): none of its own.
    EXPECT_TRUE(vm->state().plans()[1].selectedTherapists().empty());
    EXPECT_TRUE(vm->columnPlans().empty());  // a plan without therapist
    EXPECT_EQ(ids(vm->selectableTherapistsFor(vm->state().plans()[1])), (std::vector<qint64>{6}));
    EXPECT_EQ(ids(vm->allTherapists()), (std::vector<qint64>{4, 5, 6}));
    EXPECT_FALSE(vm->isSingleTherapistPractice());

    // Wizard therapists 5 then 6 for A: the plan and the selection start with them; once the user has
    // taken 6 out, later values do not bring it back.
    auto wizard = f.open({.patient = f.lena(), .initialTherapistsByPrescription = std::map<qint64, std::vector<qint64>>{{50, {5, 6}}}});
    EXPECT_EQ(ids(wizard->state().plans()[0].selectedTherapists()), (std::vector<qint64>{5, 6}));
    EXPECT_EQ(ids(wizard->state().selectedTherapists()), (std::vector<qint64>{5, 6}));
    EXPECT_EQ(wizard->state().selectedTherapist()->id, 5);
    EXPECT_EQ(wizard->state().openingHour(), 9);  // Ute from 9, Ida until 14
    EXPECT_EQ(wizard->state().closingHour(), 17);
    wizard->setState(wizard->state().copyWith({.selectedTherapists = std::vector<Therapist>{ute}}));
    wizard->setState(wizard->state().copyWith(
        {.plans = replaced(wizard->state().plans(), 0, wizard->state().plans()[0].copyWith({.selectedTherapists = std::vector<Therapist>{ute}}))}));
    f.invoices.add({});
    f.therapists.add(*f.therapists.lastValue());
    EXPECT_EQ(ids(wizard->state().selectedTherapists()), (std::vector<qint64>{5}));
    EXPECT_EQ(ids(wizard->state().plans()[0].selectedTherapists()), (std::vector<qint64>{5}));
}

TEST(AddAppointmentViewModel, PreselectedTherapistSoleTherapistAndVisibleHours) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    PatientWithDetails noOwn;
    noOwn.patient.id = 3, noOwn.patient.firstName = u"Ole"_qs, noOwn.patient.lastName = u"Kern"_qs;

    {  // A preselected therapist inactive at the first list stays unselected, also once active.
        Feeds f;
        for (int i = 1; i < 5; ++i) f.deliver(i);
        auto vm = f.open({.patient = noOwn, .preSelectedTherapistId = 3});
        f.therapists.add(f.therapistList());
        EXPECT_NE(vm->state().selectedTherapist()->id, 3);
        std::vector<TherapistWithDetails> list = f.therapistList();
        list[2].therapist.active = true;
        f.therapists.add(list);
        EXPECT_NE(vm->state().selectedTherapist()->id, 3);
    }
    struct SoleCase {
        const char* name;
        bool active;
        bool selected;
    };
    for (const SoleCase& c : {SoleCase{"one active therapist", true, true}, SoleCase{"one inactive therapist", false, false}}) {
        SCOPED_TRACE(c.name);
        Feeds f;
        f.deliver(1), f.deliver(2), f.deliver(4);
        Therapist deleted = therapist(8, u"Alt", u"physiotherapist", u"male");
        deleted.deleted = true, deleted.active = false;
        f.prescriptions.add({});
        auto vm = f.open({.patient = noOwn});
        f.therapists.add({details(therapist(7, u"Solo", u"sport_therapist", u"male", c.active), {{{8, 0}, {12, 0}}}),
                          details(deleted, {})});
        EXPECT_EQ(vm->state().selectedTherapist().has_value(), c.selected);
        EXPECT_EQ(vm->isSingleTherapistPractice(), true);
    }
    struct HoursCase {
        const char* name;
        const char16_t* mode;
        TimeOfDay from, to;
        std::vector<std::pair<TimeOfDay, TimeOfDay>> shifts;
        int opening, closing;
    };
    const std::vector<HoursCase> hours = {
        {"ending on the hour", u"fixed", {8, 0}, {18, 0}, {}, 8, 18},
        {"minutes past the hour", u"fixed", {7, 30}, {18, 15}, {}, 7, 19},
        {"a roster shift from six", u" Roster ", {8, 0}, {16, 0}, {{{6, 0}, {8, 0}}}, 6, 16},
        {"fixed hours ignore shifts", u"fixed", {8, 0}, {16, 0}, {{{6, 0}, {8, 0}}}, 8, 16},
        {"an empty span keeps the hours", u"fixed", {9, 0}, {9, 0}, {}, 7, 18},
    };
    for (const HoursCase& c : hours) {
        SCOPED_TRACE(c.name);
        Feeds f;
        Office o = f.practice();
        o.schedulingMode = QString::fromUtf16(c.mode);
        f.office.add(o);
        f.deliver(2), f.deliver(3), f.deliver(4);
        auto vm = f.open({.patient = noOwn});
        f.therapists.add({details(therapist(7, u"Solo", u"physiotherapist", u"male"), {{c.from, c.to}}, c.shifts)});
        EXPECT_EQ(vm->state().openingHour(), c.opening);
        EXPECT_EQ(vm->state().closingHour(), c.closing);
    }
    {  // No therapists at all: an info toast; a selected therapist no longer there: a blocked toast.
        Feeds f;
        for (int i = 1; i < 5; ++i) f.deliver(i);
        auto vm = f.open({.patient = f.lena()});
        f.therapists.add({});
        EXPECT_TRUE(f.toasts.has(u"info"_qs, u"Keine Therapeuten gefunden."_qs));
        f.therapists.add({details(f.sven, {{{8, 0}, {16, 0}}})});
        EXPECT_FALSE(f.toasts.has(u"blocked"_qs, u"Keinen passenden Therapeuten gefunden."_qs));
        vm->selectTherapist(f.eva);  // no longer in the list
        EXPECT_TRUE(f.toasts.has(u"blocked"_qs, u"Keinen passenden Therapeuten gefunden."_qs));
    }
}

TEST(AddAppointmentViewModel, ThePreselectedSlotAndTheRoutesAmount) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    struct Case {
        const char* name;
        std::optional<int> dragged;
        bool withPrescription;
        int minutes;
    };
    for (const Case& c : {Case{"dragged 45", 45, true, 45}, Case{"the plan's length", std::nullopt, true, 45},
                          Case{"dragged 0 counts as none", 0, true, 45}, Case{"no prescription: the grid", std::nullopt, false, 15}}) {
        SCOPED_TRACE(c.name);
        Feeds f;
        PatientWithDetails jonas;
        jonas.patient.id = 9, jonas.patient.firstName = u"Jonas"_qs, jonas.patient.lastName = u"Berg"_qs;
        auto vm = f.open({.patient = jonas,
                          .prescription = c.withPrescription ? std::optional(f.a) : std::nullopt,
                          .draggedDurationMinutes = c.dragged,
                          .preSelectedStart = kSlot,
                          .preSelectedTherapistId = 1});
        f.deliver(0);  // the therapists first: no slot before the practice is known
        EXPECT_TRUE(vm->state().confirmedSlots().empty());
        for (int i = 1; i < 5; ++i) f.deliver(i);
        ASSERT_EQ(vm->state().confirmedSlots().size(), 1u);
        EXPECT_EQ(vm->state().confirmedSlots()[0].range.end.toQDateTime(), kSlot.addSecs(c.minutes * 60));
        EXPECT_EQ(vm->state().confirmedSlots()[0].therapist.id, 1);
        f.office.add(f.practice());
        f.therapists.add(f.therapistList());
        EXPECT_EQ(vm->state().confirmedSlots().size(), 1u);
    }
    Feeds f;
    // The route's prescription: ten prescribed, three planned and one cancelled: seven to plan.
    EXPECT_EQ(f.open({.patient = f.lena(), .prescription = f.a})->state().selectedAmount(), AppointmentsAmount::sevenTimes);
    EXPECT_FALSE(f.open({.patient = f.lena(), .prescription = prescription(81, 1, u"physiotherapie", 3, std::nullopt)})
                     ->state()
                     .selectedAmount());
    // Confirming the first suggestion: one appointment, whatever the prescription says, also once the
    // prescriptions arrive.
    auto single = f.open({.patient = f.lena(), .autoConfirmFirstSuggestion = true});
    for (int i = 0; i < 5; ++i) f.deliver(i);
    EXPECT_EQ(single->state().selectedAmount(), AppointmentsAmount::oneTime);
    auto weeks = f.open({.patient = f.lena(), .prescription = f.c, .autoConfirmFirstSuggestion = true, .initialShowWeeks = 4});
    EXPECT_EQ(weeks->state().selectedAmount(), AppointmentsAmount::oneTime);
    EXPECT_EQ(weeks->state().showWeeks(), 4);
    EXPECT_TRUE(weeks->hasInitialShowWeeks());
    // The stored availability goes into the field and counts as submitted.
    PatientWithDetails withText = f.lena();
    withText.patient.availability = u"Mo vormittags"_qs;
    auto typed = f.open({.patient = withText});
    EXPECT_EQ(typed->availabilityController()->text(), u"Mo vormittags"_qs);
    EXPECT_TRUE(typed->state().availabilityCommited());
    auto given = f.open({.patient = withText, .initialAvailability = u"Di ab 14 Uhr"_qs});
    EXPECT_EQ(given->availabilityController()->text(), u"Di ab 14 Uhr"_qs);
}

TEST(AddAppointmentViewModel, TheRouteBuilderConsumesTheDraggedDurationAndTheHolderPrescriptionHasAnId) {
    Feeds f;
    DraggedSlotDuration::request(kSlot, 50);
    TherapistWithDetails sven{.therapist = f.sven};
    const AddAppointmentFinderRouteArgs route{.selectedPatient = f.lena(),
                                              .preSelectedStart = kSlot,
                                              .initialTherapistsByPrescription =
                                                  std::map<qint64, std::vector<TherapistWithDetails>>{{52, {sven}}}};
    const auto args = AddAppointmentViewModel::Arguments::fromRoute(route);
    EXPECT_EQ(args.draggedDurationMinutes, 50);
    EXPECT_EQ(args.initialTherapistsByPrescription, (std::map<qint64, std::vector<qint64>>{{52, {2}}}));
    EXPECT_FALSE(AddAppointmentViewModel::Arguments::fromRoute(route).draggedDurationMinutes);  // consumed

    auto vm = f.open({.patient = f.lena()});
    Prescription stored;
    stored.id = 77;
    f.orphans = {stored, std::nullopt, Prescription{}};
    EXPECT_EQ(test::await(vm->findOrCreateOrphanPrescriptionId(1, 1)), 77);
    for (int i = 0; i < 2; ++i) {
        try {
            test::await(vm->findOrCreateOrphanPrescriptionId(1, 1));
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Orphan prescription could not be created.");
        }
    }
}

// The "Offene Vorschläge" question in a real window: its buttons in the order cancel, "Nur ausgewählte
// erstellen", then the primary, as one row that wraps and ends with the primary; each gives its answer.
using OpenSuggestionsQuestionTest = test::DialogWindowTest;

TEST_F(OpenSuggestionsQuestionTest, ItsButtonsKeepTheirOrderWhenTheRowWraps) {
    const QString message = u"Sie haben 2 Termine ausgewählt. 8 weitere Vorschläge sind noch offen."_qs;
    auto asked = askOpenSuggestions(message);
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    test::spinUntil([] { return false; }, 50);  // laid out
    const auto button = [&](const char* name) { return view->property(name).value<QQuickItem*>(); };
    QQuickItem* cancel = button("cancelButton");
    QQuickItem* extra = button("firstExtraButton");
    QQuickItem* primary = button("confirmButton");
    ASSERT_TRUE(cancel && extra && primary);
    EXPECT_EQ(view->property("title").toString(), u"Offene Vorschläge"_qs);
    EXPECT_EQ(extra->property("label").toString(), u"Nur ausgewählte erstellen"_qs);
    EXPECT_EQ(primary->property("label").toString(), u"Vorschläge übernehmen & alle erstellen"_qs);
    const auto at = [](QQuickItem* b) { return b->mapToScene(QPointF(0, 0)); };
    const auto middle = [&](QQuickItem* b) { return at(b).y() + b->height() / 2; };
    // Read line by line, left to right: cancel, extra, primary; the primary ends the last line.
    EXPECT_DOUBLE_EQ(middle(cancel), middle(extra));
    EXPECT_LT(at(cancel).x(), at(extra).x());
    EXPECT_GT(at(primary).y(), at(extra).y() + extra->height());
    EXPECT_DOUBLE_EQ(at(primary).x() + primary->width(), at(extra).x() + extra->width());
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_EQ(test::await(std::move(asked)), SuggestionChoice::cancel);

    for (const auto& [name, expected] : {std::pair{"firstExtraButton", SuggestionChoice::selectedOnly},
                                          std::pair{"confirmButton", SuggestionChoice::takeAll},
                                          std::pair{"cancelButton", SuggestionChoice::cancel}}) {
        auto answer = askOpenSuggestions(message);
        QQuickItem* v = topView();
        ASSERT_TRUE(v);
        v->property(name).value<QQuickItem*>()->property("pressAction").value<QJSValue>().call();
        EXPECT_EQ(test::await(std::move(answer)), expected) << name;
    }
}

// Over a real encrypted cache: a failed read of the therapists, the practice or the treatments shows that
// feed's toast once per failure.
TEST(AddAppointmentViewModel, AFailingFeedShowsItsToastOncePerFailure) {
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    test::LocalSyncServices f;
    test::RecordingToasts toasts;
    Therapist eva;
    eva.id = 1, eva.officeId = 1, eva.firstName = u"Eva"_qs;
    test::await(f.db->therapistDao().insertOrUpdate(eva));
    test::await(f.db->officeDao().insertOrUpdate(Office{.id = 1, .slotLength = 15}));
    test::await(f.db->treatmentDao().insertOrUpdate(
        Treatment{.id = 11, .name = u"KG"_qs, .duration = 25, .officeId = 1, .therapyType = u"physiotherapie"_qs}));
    const auto therapists = observeTherapistsWithDetails(f.entities, f.children, f.links, f.details);
    const auto office = f.db->officeDao().watchOffice();
    const auto treatments = f.entities.observe<Treatment>();
    AddAppointmentViewModel vm(
        {.patient = PatientWithDetails{}},
        {.therapists = therapists, .office = office, .treatments = treatments, .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().treatments().size() == 1; }));

    test::UnreadableRow therapist(f, u"therapist"_qs, 1, u"color"_qs);
    test::expectToastOncePerFailure(therapist, therapists, toasts, u"Fehler beim Laden der Therapeuten."_qs);
    test::UnreadableRow practice(f, u"office"_qs, 1, u"slotLength"_qs);
    test::expectToastOncePerFailure(practice, office, toasts, u"Fehler beim Laden der Praxisdaten."_qs);
    test::UnreadableRow treatment(f, u"treatment"_qs, 11, u"duration"_qs);
    test::expectToastOncePerFailure(treatment, treatments, toasts, u"Fehler beim Laden der Behandlungen."_qs);
    EXPECT_EQ(vm.state().treatments().size(), 1u);
}

}  // namespace
}  // namespace halvex
