// The booking requests over a real encrypted cache: a failed read of the appointments.
#include "ui/office/screens/appointmentrequests/appointment_requests_view_model.h"

#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Checks how the view model reports a read error in the appointment stream it is given: one toast
// per failure, with the list it already holds left in place. The rows go into a local database,
// the service turns them into a stream, and that one stream feeds both the view model and the
// helper that drives the failures. Only the stream and the toast recorder are injected, because
// nothing here writes, asks or navigates.
TEST(AppointmentRequestsViewModel, AFailingAppointmentFeedShowsItsToastOncePerFailure) {
    test::LocalSyncServices f;
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{f.entities, f.links, f.details, f.db->appointmentDao(), store};
    test::RecordingToasts toasts;
    Appointment request;
    request.id = 5, request.patientId = 1, request.therapistId = 1, request.officeId = 1,
    request.status = u"requested"_qs;
    request.start = Timestamp::localFromParts(QDate(2030, 1, 7), QTime(9, 0));
    // 1800 seconds in microseconds, so the request runs from 9:00 to 9:30.
    request.end = request.start.addMicros(1800LL * 1000000);
    test::await(f.db->appointmentDao().insertOrUpdate(request));
    Patient lena;
    lena.id = 1, lena.officeId = 1, lena.firstName = u"Lena"_qs;
    test::await(f.db->patientsDao().insertOrUpdate(lena));
    Therapist eva;
    eva.id = 1, eva.officeId = 1, eva.firstName = u"Eva"_qs;
    test::await(f.db->therapistDao().insertOrUpdate(eva));
    const auto feed = appointments.observeAppointmentsWithDetails();
    AppointmentRequestsViewModel vm({.appointments = feed, .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    // The good row must have arrived before it is made unreadable; otherwise the last check could
    // not show that the list survives a failure.
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().requests.size() == 1; }));

    test::UnreadableRow row(f, u"appointment"_qs, 5, u"therapistId"_qs);
    test::expectToastOncePerFailure(row, feed, toasts, u"Fehler beim Laden der Terminanfragen."_qs);
    EXPECT_EQ(vm.state().requests.size(), 1u);
}

}  // namespace
}  // namespace halvex
