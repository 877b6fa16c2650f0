// The reassignment's reads over the encrypted local cache: asked at once after start, before the
// appointment service has its first list, it waits for that list instead of seeing no appointments.
#include "data/services/therapist/therapist_reassignment_service.h"

#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/fixed_office_service.h"
#include "test_support/local_sync_services.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kDay = QDate::currentDate().addDays(2);

Timestamp at(int hour) { return Timestamp::localFromParts(kDay, QTime(hour, 0)); }

// Katrin and Daniel (both working 08:00 to 18:00 every day) and Katrin's appointment at 10:00 on kDay.
struct TwoTherapists : LocalSyncServices {
    AppointmentEventStore store;
    FixedOffice office;

    TwoTherapists() {
        office.id = 1;
        std::vector<Therapist> team;
        std::vector<TherapistWorkingHour> hours;
        for (qint64 id : {1, 2}) {
            Therapist t;
            t.id = id, t.firstName = id == 1 ? u"Katrin"_qs : u"Daniel"_qs, t.officeId = 1;
            team.push_back(t);
            for (int day = 0; day < 7; ++day) {
                TherapistWorkingHour h;
                h.id = id * 10 + day, h.therapistId = id, h.officeId = 1, h.weekday = day;
                h.startTime = {8, 0}, h.endTime = {18, 0};
                hours.push_back(h);
            }
        }
        await(db->therapistDao().insertAll(team));
        await(db->therapistWorkingHoursDao().insertAll(hours));
        Patient anna;
        anna.id = 10, anna.officeId = 1, anna.firstName = u"Anna"_qs, anna.lastName = u"Müller"_qs;
        await(db->patientsDao().insertAll({anna}));
        Appointment booked;
        booked.id = 100, booked.officeId = 1, booked.patientId = 10, booked.therapistId = 1;
        booked.start = at(10), booked.end = at(11);
        await(db->appointmentDao().insertAll({booked}));
    }
};

TEST(TherapistReassignmentService, ReadsWaitForTheFirstListOfAppointments) {
    TwoTherapists f;
    // Made just now: neither the appointment service nor the therapist stream has a list yet.
    AppointmentServiceImpl appointments(f.entities, f.links, f.details, f.db->appointmentDao(), f.store);
    TherapistServiceImpl therapists(f.entities, f.children, f.links, f.details);
    TherapistReassignmentServiceImpl service(appointments, therapists, f.office, f.entities);

    const auto conflicts = await(service.conflictsForAbsence(1, {at(0), at(0)}));
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].appointment.id, 100);

    TherapistReassignmentServiceImpl planner(appointments, therapists, f.office, f.entities);
    const AppointmentTransferPlan plan = await(planner.planTransfer(conflicts, 1));
    ASSERT_EQ(plan.targetByAppointmentId.size(), 1u);
    EXPECT_EQ(plan.targetByAppointmentId[0].second.id, 2);
    EXPECT_TRUE(plan.unassigned.empty());

    EXPECT_EQ(await(service.conflictsForWorkingHours(1, {{0, {}}}, std::nullopt, 1)).size(), 1u);
    EXPECT_TRUE(await(service.conflictsForShifts(1, {{kDay, {{{9, 0}, {12, 0}}}}})).empty());
    // The target is free; a therapist who is not in the list makes nothing unfit; an empty list reads nothing.
    EXPECT_TRUE(await(service.unfitForTarget(conflicts, 2)).empty());
    EXPECT_TRUE(await(service.unfitForTarget(conflicts, 77)).empty());
    EXPECT_TRUE(await(service.unfitForTarget({}, 2)).empty());
    Appointment evening = conflicts[0].appointment;
    evening.start = at(19), evening.end = at(20);
    EXPECT_EQ(await(service.unfitForTarget({AppointmentWithDetails{.appointment = evening}}, 2)).size(), 1u);
}

}  // namespace
}  // namespace halvex
