// The appointment service over a seeded, encrypted local database: the shared stream, its re-emission
// on changes of joined tables, the filtered views, the calendar window and the range queries.
#include "data/services/appointments/appointment_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/backend_client.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "test_support/db_fixture.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_crash_reporter.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Local wall-clock time, matching the service, whose calendar window runs between local midnights.
Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

// Each fixture brings its own event store in place of the constructor's default, mainEventStore(),
// so events of one test cannot show up in another.
struct LocalPractice : LocalSyncServices {
    AppointmentEventStore store;

    // The service keeps references to the fixture's store, DAO and services, so it has to go
    // before the fixture does; the tests declare `f` first and let reverse destruction order see
    // to that.
    std::unique_ptr<AppointmentServiceImpl> service() {
        return std::make_unique<AppointmentServiceImpl>(entities, links, details, db->appointmentDao(), store);
    }
};

// The defaults name therapist 1 and office 7, the ids the tests seed. Zero minutes gives an
// appointment without length.
Appointment appt(qint64 id, qint64 patient, Timestamp start, int minutes = 30, QString status = u"planned"_qs) {
    Appointment a;
    a.id = id, a.patientId = patient, a.therapistId = 1, a.officeId = 7, a.start = start;
    // Widened to qint64 before multiplying: 30 minutes make 1,800,000,000 µs, which an int still
    // holds, but 36 minutes make 2,160,000,000, which it does not.
    a.end = Timestamp::fromMicros(start.micros() + qint64(minutes) * 60'000'000, false);
    a.status = std::move(status);
    return a;
}

// Records every list a stream delivers. The member order matters: a replaying stream may call the
// listener while `sub` is still being constructed, so `lists` must exist by then, and it must also
// outlive the subscription. The listener captures `this`, so an instance must stay where it was
// made.
struct Latest {
    std::vector<std::vector<AppointmentWithDetails>> lists;
    Subscription sub;
    explicit Latest(const Stream<std::vector<AppointmentWithDetails>>& s)
        : sub(s.listen([this](const auto& l) { lists.push_back(l); })) {}
    // Searches the newest list only and gives null when nothing has arrived or the id is absent.
    // The pointer keeps showing the list it was taken from, so call again after each wait to see
    // later data.
    const AppointmentWithDetails* find(qint64 id) const {
        if (lists.empty()) return nullptr;
        for (const auto& d : lists.back())
            if (d.appointment.id == id) return &d;
        return nullptr;
    }
};

TEST(AppointmentService, SharedStreamJoinsTheCacheAndReemitsOnChangesOfJoinedTables) {
    const QDate today = QDate::currentDate();
    LocalPractice f;
    Therapist t;
    t.id = 1, t.firstName = u"Tom"_qs, t.lastName = u"Lind"_qs, t.officeId = 7;
    await(f.db->therapistDao().insertAll({t}));
    Patient p;
    p.id = 10, p.officeId = 7, p.firstName = u"Eva"_qs, p.lastName = u"Berg"_qs, p.email = u"eva@example.org"_qs;
    Patient q = p;
    q.id = 11, q.firstName = u"Max"_qs;
    await(f.db->patientsDao().insertAll({p, q}));
    Office office;
    office.id = 7, office.name = u"Praxis Nord"_qs;
    await(f.db->officeDao().insertAll({office}));
    // No patient row has id 0, yet the blocker is expected in the joined list, with a patient
    // named "Freier" filled in.
    Appointment blocker = appt(4, 0, at(today, 12));
    blocker.blocker = true;
    Appointment deleted = appt(5, 10, at(today, 13));
    deleted.deleted = true;
    await(
        f.db->appointmentDao().insertAll({appt(1, 10, at(today, 9)), appt(2, 10, at(today.addDays(1), 9)),
                                          appt(3, 11, at(today, 10), 30, u"canceledByPatient"_qs), blocker, deleted}));

    // Created after the seeding, because the checks below read whichever list arrives first and
    // expect all five rows in it, fully joined.
    auto service = f.service();
    auto shared = service->observeAppointmentsWithDetails();
    EXPECT_EQ(shared.state(), service->observeAppointmentsWithDetails().state());  // one shared stream
    Latest all(shared);
    // An ASSERT, since back() on an empty vector would be undefined behaviour.
    ASSERT_TRUE(spinUntil([&] { return !all.lists.empty(); }));
    ASSERT_EQ(all.lists.back().size(), 5u);  // deleted ones included
    // Patient 10 comes today at 9:00 (1) and tomorrow at 9:00 (2), so 1 is the first and 2 the
    // last. The deleted appointment 5, today at 13:00, lies between them and could not be either
    // end.
    EXPECT_TRUE(all.find(1)->isFirstAppointment);
    EXPECT_FALSE(all.find(1)->isLastAppointment);
    EXPECT_TRUE(all.find(2)->isLastAppointment);
    EXPECT_TRUE(all.find(1)->anamnesisMissing);
    EXPECT_TRUE(all.find(1)->patientHasUnsignedDocuments);
    EXPECT_FALSE(all.find(1)->hasHeldMail);
    EXPECT_EQ(all.find(4)->patient.firstName, u"Freier"_qs);

    // A late listener gets the latest list at once.
    Latest late(shared);
    EXPECT_EQ(late.lists.size(), 1u);

    // A held mail naming appointment 2 re-emits with the flag.
    SentEmail mail;
    mail.id = 1, mail.officeId = 7, mail.status = u"pending"_qs, mail.provider = u"resend"_qs;
    mail.recipientEmail = u"eva@example.org"_qs;
    // The inner {2} becomes the array [2], the shape heldAppointmentMailIds looks for. Only
    // appointment 2 is named, so 1 must keep its flag unset.
    mail.metadata = Json{{"hold_kind", "new_appointments"}, {"appointment_ids", {2}}};
    // Counted before the insert, so the wait below is met only by a new emission.
    const auto before = all.lists.size();
    await(f.db->sentEmailDao().insertAll({mail}));
    ASSERT_TRUE(spinUntil([&] { return all.lists.size() > before && all.find(2)->hasHeldMail; }));
    EXPECT_FALSE(all.find(1)->hasHeldMail);

    // A complaint clears the anamnesis flag.
    Complaint c;
    c.id = 1, c.patientId = 10, c.officeId = 7, c.createdAt = at(today.addDays(-1), 8);
    await(f.db->complaintDao().insertAll({c}));
    // No appointment row changed here: the flag can only flip if a write to the complaints alone
    // makes the shared stream emit again.
    ASSERT_TRUE(spinUntil([&] { return !all.find(1)->anamnesisMissing; }));
    ASSERT_TRUE(all.find(1)->painArea);

    // The filtered views.
    Latest forPatient(service->observeAppointmentsForPatient(11));
    ASSERT_TRUE(spinUntil([&] { return !forPatient.lists.empty(); }));
    ASSERT_EQ(forPatient.lists.back().size(), 1u);
    // The patient's view keeps the cancelled appointment 3, which the calendar below leaves out.
    EXPECT_EQ(forPatient.lists.back()[0].appointment.id, 3);

    // The calendar store: not the deleted one, not the one cancelled by the patient.
    std::vector<qint64> ids;
    for (const auto& e : f.store.events()) ids.push_back(*e.payload->appointment.id);
    // events() keeps the order in which the events were handed over, so the ids are sorted before
    // comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 4}));
    // With no filter set this refers to the store's own day list, not a copy, and must be read
    // before the store changes again.
    const auto todays = f.store.eventsOnDay(today);
    const auto blockerEvent =
        std::find_if(todays.begin(), todays.end(), [](const auto& e) { return e.payload->appointment.blocker; });
    ASSERT_NE(blockerEvent, todays.end());
    EXPECT_EQ(blockerEvent->title, u"Freier Termin"_qs);
    EXPECT_EQ(blockerEvent->description, u"Freier Termin bei Tom Lind"_qs);
}

// A sign-out disposes the shared table streams and empties the cache; after the next sign-in the new
// streams fill, the appointments before the patients and therapists they name, as a first load does.
TEST(AppointmentService, AfterTheStreamsAreDisposedTheCalendarAndTheSharedStreamFollowTheNewOnes) {
    const QDate today = QDate::currentDate();
    LocalPractice f;
    auto service = f.service();
    // A listener that stays on the stream of before (a long-lived service) still gets whole joins.
    Latest before(service->observeAppointmentsWithDetails());
    // Even an empty database emits one empty list. Waiting for it ensures that this listener is
    // attached to the old streams before they are disposed.
    ASSERT_TRUE(spinUntil([&] { return !before.lists.empty(); }));
    f.entities.disposeStreams();
    f.links.disposeStreams();
    Latest all(service->observeAppointmentsWithDetails());
    await(f.db->appointmentDao().insertAll({appt(1, 10, at(today, 9))}));
    Therapist t;
    t.id = 1, t.firstName = u"Tom"_qs, t.lastName = u"Lind"_qs, t.officeId = 7;
    await(f.db->therapistDao().insertAll({t}));
    Patient p;
    p.id = 10, p.officeId = 7, p.firstName = u"Eva"_qs, p.lastName = u"Berg"_qs;
    await(f.db->patientsDao().insertAll({p}));
    // find(1) stays null until both the therapist and the patient are there, hence the null check
    // before the name.
    ASSERT_TRUE(spinUntil([&] { return all.find(1) && all.find(1)->patient.firstName == u"Eva"_qs; }));
    ASSERT_TRUE(spinUntil([&] { return before.find(1) && before.find(1)->patient.firstName == u"Eva"_qs; }));
    // The calendar is fed by the service's own subscription, so it gets a wait of its own.
    ASSERT_TRUE(spinUntil([&] { return f.store.events().size() == 1; }));
    EXPECT_EQ(f.store.events()[0].title, u"Eva Berg"_qs);
    EXPECT_EQ(f.store.events()[0].description, u"Behandlung mit Tom Lind"_qs);
}

TEST(AppointmentService, CalendarWindowMovesByMonthAndRebuildsOnlyOnChange) {
    // From January the start goes back one month over the year's end, to 1 December 2026. The end,
    // 1 May 2027, is itself outside, so the window covers five months, December to April.
    const std::pair<QDate, QDate> jan = AppointmentServiceImpl::windowForAnchor(QDate(2027, 1, 17));
    EXPECT_EQ(jan, std::pair(QDate(2026, 12, 1), QDate(2027, 5, 1)));
    EXPECT_EQ(AppointmentServiceImpl::windowForAnchor(QDate(2026, 11, 30)).second, QDate(2027, 3, 1));

    LocalPractice f;
    DebugLogCapture log;
    auto service = f.service();
    // The rebuild for the first data has to come before clear(), or its lines would fall into the
    // count below.
    ASSERT_TRUE(spinUntil([&] { return log.contains(u"Data changed. Rebuilding calendar events..."_qs); }));
    log.clear();
    service->setCalendarEventWindowForAnchor(QDate(2030, 5, 3));
    service->setCalendarEventWindowForAnchor(QDate(2030, 5, 28));
    // Both anchors lie in May 2030 and give the same window, so the second call must not rebuild.
    // There is no wait, as the rebuild happens within the call.
    EXPECT_EQ(log.lines().count(u"🗓️ Calendar events rebuilt: 0 events."_qs), 1);
    EXPECT_EQ(service->windowStart(), QDate(2030, 4, 1));
    EXPECT_EQ(service->windowEnd(), QDate(2030, 9, 1));
}

TEST(AppointmentService, EventsOfAWindowLeaveOutZeroLengthBoundaryAndCancelledWithoutFee) {
    Therapist t;
    t.firstName = u"Tom"_qs, t.lastName = u"Lind"_qs;
    Patient p;
    p.firstName = u"Eva"_qs, p.lastName = u"Berg"_qs;
    const QDate start(2026, 11, 1), end(2027, 3, 1);
    auto details = [&](Appointment a) {
        return AppointmentWithDetails{.appointment = a, .therapist = t, .patient = p};
    };
    // One case for each rule: 2 has no length, 3 starts exactly on the excluded end, 4 was
    // cancelled without a fee, 5 was cancelled late and stays, 6 starts exactly on the included
    // start, and 7 is over half an hour before it.
    const std::vector<AppointmentWithDetails> list = {
        details(appt(1, 10, at(QDate(2026, 12, 1), 9))),
        details(appt(2, 10, at(QDate(2026, 12, 1), 10), 0)),
        details(appt(3, 10, Timestamp::localMidnight(end))),
        details(appt(4, 10, at(QDate(2026, 12, 2), 9), 30, u"canceledByPatient"_qs)),
        details(appt(5, 10, at(QDate(2026, 12, 2), 10), 30, u"canceledLate"_qs)),
        details(appt(6, 10, Timestamp::localMidnight(start))),
        details(appt(7, 10, at(QDate(2026, 10, 31), 23))),
    };
    std::vector<qint64> ids;
    for (const auto& e : AppointmentServiceImpl::calendarEvents(list, start, end)) {
        ids.push_back(*e.payload->appointment.id);
        EXPECT_EQ(e.title, u"Eva Berg"_qs);
        EXPECT_EQ(e.description, u"Behandlung mit Tom Lind"_qs);
    }
    // Appointment 6 is the earliest but comes last: the result keeps the list's order, and sorting
    // by start is left to the store.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 5, 6}));
}

TEST(AppointmentService, UpcomingRangeQueries) {
    const Timestamp now = Timestamp::localFromParts(QDate(2026, 12, 16), QTime(12, 0));  // a Wednesday
    // Set before the queries run, as both take their range from the current time.
    ScopedFixedClock clock(now);
    LocalPractice f;
    Appointment requested = appt(3, 10, at(QDate(2026, 12, 20), 9), 30, u"requested"_qs);
    Appointment otherTherapist = appt(4, 10, at(QDate(2026, 12, 17), 9));
    otherTherapist.therapistId = 2;
    await(f.db->appointmentDao().insertAll(
        {appt(1, 10, at(QDate(2026, 12, 14), 9)),  // Monday, before now
         appt(2, 10, at(QDate(2026, 12, 16), 13)), requested, otherTherapist, appt(5, 10, at(QDate(2026, 12, 30), 11)),
         appt(7, 10, at(QDate(2026, 12, 30), 13)), appt(6, 10, at(QDate(2026, 12, 18), 9), 30, u"completed"_qs)}));
    auto service = f.service();
    auto idsOf = [](const std::vector<Appointment>& list) {
        std::vector<qint64> ids;
        for (const auto& a : list) ids.push_back(*a.id);
        return ids;
    };
    // One week from Wednesday 12:00 reaches 23 December 12:00. Appointment 1 is already past, 4
    // belongs to therapist 2, 6 is completed, and 5 and 7 come too late.
    EXPECT_EQ(idsOf(await(service->getUpcomingAppointmentsForTherapist(1, 1))), (std::vector<qint64>{2, 3}));
    // Only the start moves back to Monday; the end still counts from now, at 30 December 12:00. So
    // 5 at 11:00 is in and 7 at 13:00 is out. The order is by start, which puts 4 (17 December)
    // before 3 (20 December).
    EXPECT_EQ(idsOf(await(service->getUpcomingAppointmentsForPatientIncludingTheCurrentWeek(10, 2))),
              (std::vector<qint64>{1, 2, 4, 3, 5}));
}

}  // namespace
}  // namespace halvex
