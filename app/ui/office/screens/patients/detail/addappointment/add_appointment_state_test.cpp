// The planner's state: a fresh state's values, copies that tell a left-out field from an explicit
// none, and element-wise equality and hash.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_state.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The id alone decides the name, so two calls with 1 give equal therapists called T1, and
// therapist(2) differs from them in both id and firstName.
Therapist therapist(qint64 id) {
    Therapist t;
    t.id = id, t.firstName = u"T"_qs + QString::number(id);
    return t;
}

// Only the id is set and both lists stay empty, so two such prescriptions are told apart by id
// alone.
PrescriptionWithDetails prescription(qint64 id) {
    PrescriptionWithDetails p;
    p.prescription.id = id;
    return p;
}

// A fixed local day keeps the ranges independent of the current date. 30 * 60 * 1000000
// microseconds make half an hour, so range(9) runs from 9:00 to 9:30.
DateTimeRange range(int hour) {
    const Timestamp start = Timestamp::localFromParts(QDate(2026, 3, 16), QTime(hour, 0));
    return {start, start.addMicros(30LL * 60 * 1000000)};
}

// Gives each nullable field a value, since clearing a field that was empty already would show
// nothing. The hours, weeks and grid keep their defaults, and a test below relies on the closing
// hour of 18.
AddAppointmentState filled() {
    Patient patient;
    patient.id = 4, patient.firstName = u"Lena"_qs, patient.lastName = u"Wagner"_qs;
    return AddAppointmentState{}.copyWith({
        .selectedPatient = patient,
        .selectedTherapist = therapist(1),
        .selectedTherapists = std::vector<Therapist>{therapist(1), therapist(2)},
        .selectedFrequency = AppointmentFrequency::weeklyTwice,
        .selectedAmount = AppointmentsAmount::sixTimes,
        .selectedDuration = 40,
        .availableSlots = std::vector<DateTimeRange>{range(9)},
        .selectedPrescription = prescription(7),
        .plans = std::vector<FinderPlan>{FinderPlan(prescription(7), {therapist(1)}, std::nullopt,
                                                    AppointmentsAmount::sixTimes, 40, {})},
    });
}

TEST(AddAppointmentState, AFreshStateShowsSevenToEighteenTwentyWeeksATwentyMinuteGridAndPairing) {
    const AddAppointmentState s;
    EXPECT_EQ(s.openingHour(), 7);
    EXPECT_EQ(s.closingHour(), 18);
    EXPECT_EQ(s.showWeeks(), 20);
    EXPECT_EQ(s.slotLength(), 20);
    EXPECT_TRUE(s.pairAppointments());
    EXPECT_TRUE(s.plans().empty());
    EXPECT_EQ(s.activePlanIndex(), 0);
    EXPECT_FALSE(s.loading());
    EXPECT_FALSE(s.availabilityCommited());
    EXPECT_FALSE(s.selectedPrescription());
    // None, not an empty list: nothing has been parsed yet.
    EXPECT_FALSE(s.availableSlots());
}

// Runs each nullable field through the same round: clear it, see that the state changed, write the
// old values back and expect the original. Non-nullable fields and a plan's own copyWith follow at
// the end.
TEST(AddAppointmentState, AnExplicitNoneClearsALeftOutFieldKeeps) {
    const AddAppointmentState s = filled();
    // Left out: everything stays.
    EXPECT_EQ(s.copyWith({}), s);
    EXPECT_EQ(s.copyWith({.loading = std::nullopt, .slotLength = std::nullopt}), s);  // non-nullable: none keeps

    struct Case {
        const char* field;
        AddAppointmentStateChanges changes;
        std::function<bool(const AddAppointmentState&)> cleared;
    };
    // `.field = std::nullopt` makes an explicit none, while the fields a case doesn't name stay
    // left out; copyWith has to treat the two differently.
    const std::vector<Case> cases = {
        {"selectedPrescription", {.selectedPrescription = std::nullopt}, [](auto& c) { return !c.selectedPrescription(); }},
        {"selectedTherapist", {.selectedTherapist = std::nullopt}, [](auto& c) { return !c.selectedTherapist(); }},
        {"selectedFrequency", {.selectedFrequency = std::nullopt}, [](auto& c) { return !c.selectedFrequency(); }},
        {"selectedAmount", {.selectedAmount = std::nullopt}, [](auto& c) { return !c.selectedAmount(); }},
        {"selectedDuration", {.selectedDuration = std::nullopt}, [](auto& c) { return !c.selectedDuration(); }},
        {"selectedPatient", {.selectedPatient = std::nullopt}, [](auto& c) { return !c.selectedPatient(); }},
        {"availableSlots", {.availableSlots = std::nullopt}, [](auto& c) { return !c.availableSlots(); }},
    };
    for (const Case& c : cases) {
        // The assertions are shared by the cases, so the trace names the field in a failure
        // message.
        SCOPED_TRACE(c.field);
        const AddAppointmentState copy = s.copyWith(c.changes);
        EXPECT_TRUE(c.cleared(copy));
        // Also proves that the field held a value before; on an empty one the check above would
        // pass without any change.
        EXPECT_NE(copy, s);
        // Only that field changed: putting the old value back gives the original.
        AddAppointmentStateChanges back;
        // Carries every nullable field, so one block serves each case; a lost plans or
        // selectedTherapists list would still make the result differ from s.
        back.selectedPrescription = s.selectedPrescription();
        back.selectedTherapist = s.selectedTherapist();
        back.selectedFrequency = s.selectedFrequency();
        back.selectedAmount = s.selectedAmount();
        back.selectedDuration = s.selectedDuration();
        back.selectedPatient = s.selectedPatient();
        back.availableSlots = s.availableSlots();
        EXPECT_EQ(copy.copyWith(back), s);
    }
    // The other fields are set and kept.
    const AddAppointmentState more = s.copyWith({.loading = true, .showWeeks = 4, .openingHour = 6, .planOrder = std::vector<qint64>{7}});
    EXPECT_TRUE(more.loading());
    EXPECT_EQ(more.showWeeks(), 4);
    EXPECT_EQ(more.openingHour(), 6);
    EXPECT_EQ(more.closingHour(), 18);
    EXPECT_EQ(more.selectedDuration(), 40);
    EXPECT_EQ(more.plans().size(), 1u);

    // A plan's copy: frequency, amount and duration are cleared by an explicit none.
    const FinderPlan plan = s.plans()[0];
    EXPECT_EQ(plan.copyWith({}), plan);
    EXPECT_FALSE(plan.copyWith({.selectedAmount = std::nullopt}).selectedAmount());
    EXPECT_FALSE(plan.copyWith({.selectedDuration = std::nullopt}).selectedDuration());
    // Setting one field leaves its neighbours: the plan keeps its six times.
    EXPECT_EQ(plan.copyWith({.selectedFrequency = AppointmentFrequency::everyTwoWeeks}).selectedAmount(),
              AppointmentsAmount::sixTimes);
}

// Builds the same values twice and then in swapped order: equal contents must give equal objects
// and hashes, and order counts as content for slots, therapists and plans.
TEST(AddAppointmentState, EqualityAndHashGoElementByElementInOrder) {
    const AddAppointmentState a = filled();
    const AddAppointmentState b = filled();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());

    const FinderSlot early{range(9), therapist(1), prescription(7)};
    const FinderSlot late{range(11), therapist(2), std::nullopt};
    const AddAppointmentState forward = a.copyWith({.confirmedSlots = std::vector<FinderSlot>{early, late}});
    const AddAppointmentState reverse = a.copyWith({.confirmedSlots = std::vector<FinderSlot>{late, early}});
    EXPECT_NE(forward, reverse);
    // Reversed lists hash apart because each element is mixed into a seed that already holds the
    // ones before it.
    EXPECT_NE(forward.hash(), reverse.hash());
    EXPECT_EQ(forward, a.copyWith({.confirmedSlots = std::vector<FinderSlot>{early, late}}));

    const AddAppointmentState order12 = a.copyWith({.therapists = std::vector<Therapist>{therapist(1), therapist(2)}});
    const AddAppointmentState order21 = a.copyWith({.therapists = std::vector<Therapist>{therapist(2), therapist(1)}});
    EXPECT_NE(order12, order21);

    // A slot compares by its three values.
    EXPECT_NE(early, (FinderSlot{range(9), therapist(1), std::nullopt}));
    EXPECT_NE(early, (FinderSlot{range(9), therapist(2), prescription(7)}));
    EXPECT_EQ(early, (FinderSlot{range(9), therapist(1), prescription(7)}));

    // Plans in another order, or with another element, make another state.
    const FinderPlan p7(prescription(7), {}, std::nullopt, std::nullopt, std::nullopt, {});
    // p7 and p8 differ in the prescription id alone, so swapping them tests the order of the list
    // and nothing else.
    const FinderPlan p8(prescription(8), {}, std::nullopt, std::nullopt, std::nullopt, {});
    EXPECT_NE(a.copyWith({.plans = std::vector<FinderPlan>{p7, p8}}), a.copyWith({.plans = std::vector<FinderPlan>{p8, p7}}));
    EXPECT_EQ(a.copyWith({.plans = std::vector<FinderPlan>{p7, p8}}).hash(),
              a.copyWith({.plans = std::vector<FinderPlan>{p7, p8}}).hash());
}

}  // namespace
}  // namespace halvex
