// The reassignment's writes at the stand-in: only `therapist_id` or `status` of each appointment, one
// after the other, the rest still written after the backend refused one row.
#include "data/services/therapist/therapist_reassignment_service.h"

#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/signed_in_device.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The members take references to what the base holds and to one another. The base is built first
// and then the members in the order written, so `therapists` has to stay above `service`.
struct ReassigningDevice : SignedInDevice {
    TherapistServiceImpl therapists{sync.entities, sync.children, sync.links, details};
    TherapistReassignmentServiceImpl service{appointments, therapists, sync.office, sync.entities};
    using SignedInDevice::SignedInDevice;
};

// Takes one row through three refused writes while its two neighbours go through, then has the
// same row accepted once the refusal is over.
TEST(TherapistReassignmentITest, WritesGoOnAfterARefusedRowAndTouchOneColumn) {
    Practice practice = createPractice(u"Praxis Übergabe"_qs);
    const qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    ReassigningDevice d(practice.adminEmail, TimerSource::system());
    const qint64 patient = addPatientRow(*d.client, practice.officeId, "Anna", "Müller");
    // Counted from the day of the run, so the appointments lie ahead whenever the test is started.
    const QDate day = QDate::currentDate().addDays(3);
    std::vector<AppointmentWithDetails> booked;
    for (int hour : {9, 10, 11}) {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = patient, a.therapistId = katrin, a.status = u"requested"_qs;
        // 45 minutes are 2,700,000,000 microseconds, more than a 32-bit int holds, hence the
        // qint64 factor. The 9:00 appointment ends at 9:45, clear of the one at 10:00.
        a.start = Timestamp::localFromParts(day, QTime(hour, 0)), a.end = a.start.addMicros(qint64(45) * 60'000'000);
        a.note = u"Rücken"_qs;
        // Keeps what `add` answered, because the id is needed below. These copies are never
        // refreshed: they go on naming Katrin and "requested" after the rows have changed.
        booked.push_back({.appointment = *await(d.sync.entities.add(a))});
    }
    // Reads the row anew at each call, while `before` and `originals` keep the state ahead of the
    // first write.
    auto remote = [&](std::size_t i) { return readRow("appointment", *booked[i].appointment.id); };
    const Json before = remote(1);
    const std::vector<Json> originals{remote(0), before, remote(2)};

    {
        // Bound to one row and to UPDATE, and in force until the block ends, so the three calls
        // inside it meet the same refusal.
        InjectedFailure refuse(u"appointment"_qs, u"UPDATE"_qs, practice.officeId, *booked[1].appointment.id);
        // The refused one named, with its target and no overlap there.
        const AppointmentWritesOutcome moved = await(d.service.transferAllTo(booked, daniel));
        // Three asked, the middle one refused: two written. That row 2 moved shows the loop went
        // past the refusal.
        EXPECT_EQ(moved.written, 2);
        ASSERT_EQ(moved.refused.size(), 1u);
        EXPECT_EQ(moved.refused[0].appointment.appointment.id, booked[1].appointment.id);
        ASSERT_TRUE(moved.refused[0].target);
        EXPECT_EQ(moved.refused[0].target->id, daniel);
        EXPECT_FALSE(moved.refused[0].overlapsAtTarget);
        EXPECT_EQ(remote(0)["therapist_id"], daniel);
        EXPECT_EQ(remote(1)["therapist_id"], katrin);
        EXPECT_EQ(remote(2)["therapist_id"], daniel);
        // Only the column: status, time and note as they were.
        for (std::size_t i : {0, 2}) {
            const Json now = remote(i);
            for (const char* column : {"status", "start", "end", "note", "patient_id"})
                EXPECT_EQ(now[column], originals[i][column]) << column;
        }
        // The local cache follows as well, checked on the row written after the refused one.
        EXPECT_EQ(await(d.local.db->appointmentDao().getById(*booked[2].appointment.id))->therapistId, daniel);

        // `booked` still names Katrin for row 2. Were the whole copy written back, her id would
        // replace Daniel's, which the check of `therapist_id` below would catch.
        const AppointmentWritesOutcome cancelled = await(d.service.cancelAll(booked));
        EXPECT_EQ(cancelled.written, 2);
        ASSERT_EQ(cancelled.refused.size(), 1u);
        EXPECT_EQ(cancelled.refused[0].appointment.appointment.id, booked[1].appointment.id);
        EXPECT_EQ(remote(0)["status"], "canceledByOffice");
        EXPECT_EQ(remote(1)["status"], "requested");
        EXPECT_EQ(remote(2)["status"], "canceledByOffice");
        EXPECT_EQ(remote(2)["therapist_id"], daniel) << "a cancellation keeps the therapist";

        // The plan's transfer, then the unassigned ones cancelled (no fallback) or moved (fallback).
        AppointmentTransferPlan plan;
        plan.autoTransfers = {booked[0]};
        Therapist k;
        k.id = katrin;
        // Row 0 goes back to Katrin by its planned target, while rows 1 and 2 have none and take
        // the fallback Daniel.
        plan.targetByAppointmentId = {{*booked[0].appointment.id, k}};
        plan.unassigned = {booked[1], booked[2]};
        const AppointmentWritesOutcome applied = await(d.service.applyTransfer(plan, daniel));
        // Row 2 was with Daniel already, yet its write counts: rows 0 and 2 make two.
        EXPECT_EQ(applied.written, 2);
        ASSERT_EQ(applied.refused.size(), 1u);
        EXPECT_EQ(applied.refused[0].appointment.appointment.id, booked[1].appointment.id);
        EXPECT_EQ(remote(0)["therapist_id"], katrin);
        EXPECT_EQ(remote(2)["therapist_id"], daniel);
    }
    // Compares the whole row, so a change in a column not named above would show too.
    EXPECT_EQ(remote(1), before) << "the refused row unchanged";

    // Without refusal everything answers true; an appointment without id is skipped.
    AppointmentWithDetails unsaved;
    // The skipped one is neither written nor refused, so the outcome is complete with a count of
    // 1.
    const AppointmentWritesOutcome all = await(d.service.transferAllTo({booked[1], unsaved}, daniel));
    EXPECT_TRUE(all.complete());
    EXPECT_EQ(all.written, 1);
    EXPECT_EQ(remote(1)["therapist_id"], daniel);
    EXPECT_EQ(remote(1)["status"], "requested");
    AppointmentTransferPlan rest;
    rest.unassigned = {booked[1]};
    // No fallback is given, so the unassigned appointment is cancelled and keeps Daniel as its
    // therapist.
    EXPECT_TRUE(await(d.service.applyTransfer(rest, std::nullopt)).complete());
    EXPECT_EQ(remote(1)["status"], "canceledByOffice");
    EXPECT_EQ(remote(1)["therapist_id"], daniel);
}

}  // namespace
}  // namespace halvex
