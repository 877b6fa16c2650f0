// The calendar's view model over the demo practice as a new practice gets it: seeded through the stand-in
// into a real encrypted cache, then read by the registered kinds of services.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/demo_data/demo_practice_setup.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/session_harness.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Seeding runs through a signed-in client into a local cache, the services are built over that
// cache, and the view model listens to them. The waits and checks then follow the user's path: the
// first selection, paging, a search and a therapist filter. Each part starts from the state the
// one before it left.
TEST(CalendarViewModelITest, ShowsTheDemoPracticesWeek) {
    // Wednesday, 11 March 2026: the demo's appointments lie around it.
    const QDate today(2026, 3, 11);
    // The clock is fixed before anything else is made, so that the seeding, the view model's first
    // date and the week checked below all share one today. With the real clock the calendar would
    // open on another week than the one read from the store.
    ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(12, 30)));
    Practice practice = createPractice(u"Praxis Sonnenhof"_qs);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    await(seedDemoPractice(*device, *local.db));

    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    // The services take the sync state through a function and not as an object. The function holds
    // a reference, so syncState must outlive the services that call it; declared first, it is
    // destroyed last.
    std::function<SyncStateService&()> lookup = [&syncState]() -> SyncStateService& { return syncState; };
    LocalOfficeService office(localOfficeId(*local.db, *device), *device, local.db->officeDao());
    office.setUserProfiles(&local.db->userProfileDao());
    UniversalEntityService entities(*device, lookup);
    UniversalAssociationService links(*device, lookup, [&office]() -> OfficeService& { return office; });
    UniversalOneToManyService children(*device, lookup);
    // The tables are registered before the observing services and the view model are built, since
    // those read day notes, invoices, therapists and appointments through these same entity, link
    // and child services.
    registerSyncTables(entities, links, children, *local.db);
    DisabledCrashReporter quiet;
    UniversalDetailsService details(quiet);
    // One store is shared: the appointment service is built over it and the view model gets its
    // address. The search and the therapist selection set on the view model therefore show in what
    // eventsOnDay returns further down.
    AppointmentEventStore store;
    AppointmentServiceImpl appointments(entities, links, details, local.db->appointmentDao(), store);
    TherapistServiceImpl therapists(entities, children, links, details);
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences(preferences);
    ManualTimerSource timers;
    RecordingToasts toasts;
    RecordingCrashReporter crash;
    // The view mode of the session is static and outlives a single view model. Setting it before
    // the constructor keeps a mode left by an earlier case in the same process from deciding what
    // this calendar opens with.
    CalendarViewModel::setSessionViewMode(CalendarViewMode::week);

    // The view model is declared after everything it refers to, so it is destroyed first and never
    // outlives a service, the store or the timers. The lock state is a stream that nothing here
    // feeds, so no therapist access begins.
    CalendarViewModel vm({.appointments = appointments,
                          .holidays = holidays,
                          .preferences = calendarPreferences,
                          .lockState = Stream<AppLockState>(),
                          .therapists = therapists.observeTherapistsWithDetails(),
                          .office = office.observeOffice(),
                          .dayNotes = entities.observe<CalendarDayNote>(),
                          .invoices = entities.observe<Invoice>(),
                          .crashReporter = &crash,
                          .store = &store,
                          .timers = &timers},
                         &toasts);
    // Therapists, practice, appointments and invoices reach the view model separately and in no
    // fixed order, so the wait asks for all four at once. It is an ASSERT because the code below
    // indexes into the therapists and relies on events being there.
    ASSERT_TRUE(spinUntil(
        [&] {
            return vm.state().therapists.size() == 2 && vm.officeZip() && !store.events().empty() &&
                   !vm.billedPrescriptionIdSet().isEmpty();
        },
        15000));

    // Both demo therapists offered and shown, the practice's grid and default length.
    QStringList names;
    // The names are joined in the order of the selection, so the comparison checks the order as
    // well as who is in it.
    for (const Therapist& t : vm.state().selectedTherapists) names << t.firstName + u' ' + t.lastName;
    EXPECT_EQ(names, (QStringList{u"Katrin Engel"_qs, u"Daniel Brückner"_qs}));
    EXPECT_EQ(vm.officeZip(), u"79098"_qs);
    EXPECT_EQ(vm.state().slotLength, 30);
    // The default length differs from the slot length of 30, which shows that it does not simply
    // fall back to the slot.
    EXPECT_EQ(vm.state().appointmentDurationMinutes, 60);

    // The week's appointments lie inside the grid the span gives after a page change.
    vm.nextPage();
    // One page on and one page back lead from the week of 11 March to the next and home again. The
    // week is the same as before, but the page changes make the view model work out its opening
    // and closing hours with the appointments that have arrived meanwhile.
    vm.previousPage();
    // dayOfWeek counts from 1 for Monday to 7 for Sunday. For Wednesday the 11th this gives 1 - 3
    // = -2 days, hence Monday the 9th.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    int shown = 0;
    for (int i = 0; i < 7; ++i)
        for (const auto& e : store.eventsOnDay(monday.addDays(i))) {
            // The count proves that the two checks in this loop ran at all; on seven empty days
            // they would pass without having compared anything.
            ++shown;
            EXPECT_GE(e.start.toLocal().time().hour(), vm.state().openingHour);
            // An end inside an hour needs that whole hour in the grid: 17:30 counts as 18, while
            // 17:00 stays 17. The start needs no such step, since its hour is already rounded
            // down.
            EXPECT_LE(e.end.toLocal().time().hour() + (e.end.toLocal().time().minute() ? 1 : 0), vm.state().closingHour);
        }
    EXPECT_GT(shown, 0);

    // A search for one patient's name shows only that patient's appointments; one therapist, only theirs.
    const auto first = store.eventsOnDay(monday.addDays(2), false);
    // The next line takes the first element, so an empty Wednesday has to stop the case here.
    ASSERT_FALSE(first.empty());
    const QString patient = first[0].title;
    // The name is typed in capitals although the titles are not, so a match also shows that the
    // search ignores case.
    vm.searchController()->setText(patient.toUpper());
    int found = 0;
    for (int i = 0; i < 7; ++i)
        for (const auto& e : store.eventsOnDay(monday.addDays(i))) {
            // Each visible title must contain the name, while the count below takes exact matches
            // only. Both are needed: the first finds strangers that slipped through, the second
            // finds a search that hid the patient too.
            EXPECT_TRUE(e.title.contains(patient)) << e.title.toStdString();
            found += e.title == patient;
        }
    // An empty calendar would satisfy the loop above, so at least one exact match is required.
    EXPECT_GE(found, 1);
    // The search has to go before the therapist filter is tried. Otherwise both would narrow the
    // same events, and the check by therapist would see only one patient's appointments.
    vm.clearSearch();
    // Both therapists are selected at this point, so taking out the second of the offered list
    // leaves the first alone.
    vm.removeFromFilter(vm.state().therapists[1]);
    const qint64 katrin = *vm.state().therapists[0].id;
    for (int i = 0; i < 7; ++i)
        for (const auto& e : store.eventsOnDay(monday.addDays(i))) EXPECT_EQ(e.payload->therapist.id, katrin);
    // The selection is saved at once, as a JSON list whose ids are strings and not numbers: for an
    // id of 7 the text is ["7"].
    EXPECT_EQ(preferences.getString(u"calendar_main_selected_therapist_ids"_qs),
              u"[\""_qs + QString::number(katrin) + u"\"]"_qs);
    // The crash reporter and the toasts are checked last, so that they cover the paging, the
    // search and the filter as well as the loading.
    EXPECT_TRUE(crash.messages.empty());
    EXPECT_TRUE(toasts.shown.empty());
}

// One device fills the backend and goes away, and a second one signs in with nothing cached. An
// interceptor holds back the full table loads, so whatever the calendar shows before the release
// can only have come through the requests for the week. After the release the load runs to its end
// and the week must not have changed.
TEST(CalendarViewModelITest, AfterASignInIntoAnEmptyCacheTheWeekShowsBeforeTheRestOfTheLoad) {
    const QDate today(2026, 3, 11);
    ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(12, 30)));
    Practice practice = createPractice(u"Praxis Wochenstart"_qs);
    {
        // The seeding client and its cache live only in this block. What remains of them is the
        // data at the backend, which is what the new device has to fetch.
        TestClient seeder = signedIn(practice.adminEmail);
        DatabaseFixture seeded;
        await(seedDemoPractice(*seeder, *seeded.db));
    }
    // This week's appointments as the calendar shows them, read at the backend.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // The range is half open, from Monday's midnight up to but not including the next Monday's.
    // Both ends are local midnights turned into UTC, so the rows are cut by the same local days
    // the calendar uses, and the office id keeps out other practices' appointments.
    const Json week = await(serviceClient()
                                ->from(u"appointment"_qs)
                                .select(u"id"_qs)
                                .eq(u"office_id"_qs, practice.officeId)
                                .gte(u"start"_qs, Timestamp::localMidnight(monday).toIsoUtc().toStdString())
                                .lt(u"start"_qs, Timestamp::localMidnight(monday.addDays(7)).toIsoUtc().toStdString())
                                .rows());
    // Without any appointment in this week the wait for a shown week further down could not
    // succeed, so an empty answer stops the case here.
    ASSERT_GT(week.size(), 0u);

    // A new device: signed in, its cache empty.
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    ManualTimerSource timers;
    SyncStack sync{*device, *local.db, timers};
    sync.office.setUserProfiles(&local.db->userProfileDao());
    DisabledCrashReporter quiet;
    UniversalDetailsService details(quiet);
    AppointmentEventStore store;
    AppointmentServiceImpl appointments(sync.entities, sync.links, details, local.db->appointmentDao(), store);
    TherapistServiceImpl therapists(sync.entities, sync.children, sync.links, details);
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences(preferences);
    RecordingToasts toasts;
    CalendarViewModel::setSessionViewMode(CalendarViewMode::week);
    CalendarViewModel vm({.appointments = appointments,
                          .holidays = holidays,
                          .preferences = calendarPreferences,
                          .lockState = Stream<AppLockState>(),
                          .therapists = therapists.observeTherapistsWithDetails(),
                          .office = sync.office.observeOffice(),
                          .dayNotes = sync.entities.observe<CalendarDayNote>(),
                          .invoices = sync.entities.observe<Invoice>(),
                          .store = &store,
                          .timers = &timers},
                         &toasts);

    // The full loads of the appointments, patients and prescriptions are held until the week is on the
    // calendar; the week's own requests (by start, by ids) pass.
    bool hold = true;
    // Counts the requests that were made to wait. The wait below needs it above zero, as proof
    // that the full loads had begun and were standing still when the week appeared.
    int held = 0;
    Stream<int> release;
    // The interceptor is a coroutine that runs before a request is sent: as long as it is
    // suspended, the request does not leave. It captures hold, held and release by reference, so
    // it is taken off again before those locals go.
    device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        const bool table = r.path == u"/rest/v1/appointment"_qs || r.path == u"/rest/v1/patient"_qs ||
                           r.path == u"/rest/v1/prescription"_qs;
        // A GET on one of the three tables is held unless its query limits it by start or by a
        // list of ids. A query with start=gte for this week passes, and so does one with id=in.(…)
        // for its patients; a load of the whole table waits.
        if (hold && r.method == "GET" && table && !r.query.contains("start=gte") && !r.query.contains("id=in.")) {
            ++held;
            co_await release.first();
        }
    });
    auto deps = sync.orchestratorDependencies();
    // The orchestrator hands over the ids of the appointments it wants to see listed. The wait
    // watches the same service that feeds this calendar and is given two seconds.
    deps.appointmentsShown = [&appointments](std::set<qint64> ids) {
        return untilListed(appointments.observeAppointmentsWithDetails(), std::move(ids), std::chrono::seconds(2));
    };
    SubscriptionServiceServiceImpl orchestrator(deps, timers, SubscriptionServiceServiceImpl::Timing{});
    // The load is started but not awaited. It cannot finish while the interceptor holds its
    // requests, and the release comes further down in this same function, so awaiting it here
    // would never return.
    auto load = orchestrator.initialLoad();

    // Reads the seven days through the store as the screen does and reduces them to a set of ids,
    // so that the early and the late week can be compared whatever their order.
    const auto shownThisWeek = [&] {
        std::set<qint64> ids;
        for (int i = 0; i < 7; ++i)
            for (const auto& e : store.eventsOnDay(monday.addDays(i))) ids.insert(*e.payload->appointment.id);
        return ids;
    };
    // Three things must hold at the same moment: a full load is waiting, the week has events and
    // therapists are selected. The checks below are meaningful only in that state.
    ASSERT_TRUE(spinUntil([&] { return held > 0 && !shownThisWeek().empty() && !vm.state().selectedTherapists.empty(); }, 20000));
    // The week is shown while the rest still waits: nothing of it is in the cache yet.
    EXPECT_TRUE(orchestrator.isLoadRunning());
    EXPECT_FALSE(orchestrator.baseLoadDone());
    // The prescriptions are among the held tables, so an empty table in the cache confirms that
    // the week did not have to wait for them.
    EXPECT_TRUE(local.sql(u"SELECT id FROM prescription"_qs).empty());
    // The early week is kept as a copy, because the store goes on changing once the load is
    // released.
    const std::set<qint64> early = shownThisWeek();
    std::set<qint64> weekIds;
    for (const Json& row : week) weekIds.insert(row["id"].get<qint64>());
    // This goes one way only: each event shown must belong to the week read at the backend. The
    // cache is checked in the same way on the next line, so that no appointment of another week
    // has arrived yet.
    for (qint64 id : early) EXPECT_TRUE(weekIds.count(id)) << id;
    for (const auto& row : local.sql(u"SELECT id FROM appointment"_qs)) EXPECT_TRUE(weekIds.count(row.integer(u"id"_qs)));
    EXPECT_EQ(vm.state().selectedTherapists.size(), 2u);

    // hold is cleared before the waiting requests are released. Requests sent from then on pass
    // straight through; if hold were still set, they would wait for a further value that nobody
    // sends.
    hold = false;
    release.add(1);
    await(std::move(load));
    EXPECT_TRUE(orchestrator.baseLoadDone());
    EXPECT_FALSE(local.sql(u"SELECT id FROM prescription"_qs).empty());
    // The other weeks follow; this week is what the calendar showed early.
    ASSERT_TRUE(spinUntil([&] { return store.events().size() > early.size(); }, 10000));
    // Equality is asked for here, not just a subset: the full load may add other weeks, but it
    // must neither add to nor remove from the week that was already on the calendar.
    EXPECT_EQ(shownThisWeek(), early);
    EXPECT_TRUE(toasts.shown.empty());
    // The interceptor refers to locals declared after the client, which are destroyed before it.
    // Clearing it keeps the client from calling into them while it is torn down.
    device->setSendInterceptor({});
}


// The shell and its calendar are made behind the login page, before anyone signs in: a calendar made
// after another user's sign-out shows only the user who signs in next, and the sign-in's one-time work
// keeps its order (the invitation, the refresh, then the load).
TEST(CalendarViewModelITest, ACalendarMadeBeforeTheSignInShowsOnlyTheUserWhoSignsIn) {
    // The two practices differ in the therapist's name and in the ZIP code, so anything left over
    // from the first user can be recognised in what the second one sees.
    const Practice before = createPractice(u"Praxis am Altmarkt"_qs);
    const Practice after = createPractice(u"Praxis am Neumarkt"_qs);
    addTherapist(before, u"Anna"_qs, u"Alt"_qs);
    addTherapist(after, u"Bernd"_qs, u"Neu"_qs);
    StandIn::instance().psql(u"UPDATE public.office SET zip = '10115' WHERE id = %1"_qs.arg(before.officeId));
    StandIn::instance().psql(u"UPDATE public.office SET zip = '79098' WHERE id = %1"_qs.arg(after.officeId));

    SessionHarness h;
    h.sync.office.setUserProfiles(&h.local.db->userProfileDao());
    await(h.handler->init());
    // The previous user works on this device, then signs out.
    await(h.device->auth().signInWithPassword(before.adminEmail, kPassword));
    // The first user's load has to be complete before the logout. Otherwise the cache might never
    // have held the first therapist, and the later check for leftovers would prove nothing; the
    // row count on the next line confirms it.
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    ASSERT_EQ(h.localRows(u"therapist"_qs), 1u);
    await(h.handler->logout());
    // The calendar below must be made while the login page is on top, so the case stops if the
    // logout did not lead there.
    ASSERT_EQ(h.router.topRouteName(), u"LoginRoute"_qs);

    // Behind the login page: the calendar over the registered kinds of services, nobody signed in.
    DisabledCrashReporter quiet;
    UniversalDetailsService details(quiet);
    AppointmentEventStore store;
    AppointmentServiceImpl appointments(h.sync.entities, h.sync.links, details, h.local.db->appointmentDao(), store);
    TherapistServiceImpl therapists(h.sync.entities, h.sync.children, h.sync.links, details);
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences(preferences);
    RecordingToasts toasts;
    ManualTimerSource timers;
    CalendarViewModel vm({.appointments = appointments,
                          .holidays = holidays,
                          .preferences = calendarPreferences,
                          .lockState = Stream<AppLockState>(),
                          .therapists = therapists.observeTherapistsWithDetails(),
                          .office = h.sync.office.observeOffice(),
                          .dayNotes = h.sync.entities.observe<CalendarDayNote>(),
                          .invoices = h.sync.entities.observe<Invoice>(),
                          .store = &store,
                          .timers = &timers},
                         &toasts);
    QStringList names;
    QStringList zips;
    // Collects every therapist name and ZIP the calendar has shown, each once. A look at the final
    // state alone would miss a name that appeared for a moment and was then replaced.
    const auto note = [&] {
        for (const Therapist& t : vm.state().therapists)
            if (!names.contains(t.firstName + u' ' + t.lastName)) names << t.firstName + u' ' + t.lastName;
        if (vm.officeZip() && !zips.contains(*vm.officeZip())) zips << *vm.officeZip();
    };
    // The collector hangs on each change of state, and the call right after it takes in what the
    // view model already held when it was built, before there was a connection.
    QObject::connect(&vm, &CalendarViewModel::stateChanged, &vm, note);
    note();

    // The requests of the sign-in's one-time work, in the order they were sent.
    QStringList sent;
    // Three kinds of requests are noted in the order they are sent. For the load only the first
    // table request counts, and remote procedure calls are left out, so a load with dozens of
    // tables still gives a single entry.
    h.device->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.path == u"/rest/v1/rpc/accept_office_invitation_by_email"_qs)
            sent << u"invitation"_qs;
        else if (r.path == u"/auth/v1/token"_qs && r.query.contains("refresh_token"))
            sent << u"refresh"_qs;
        else if (r.path.startsWith(u"/rest/v1/"_qs) && !r.path.startsWith(u"/rest/v1/rpc/"_qs) && !sent.contains(u"load"_qs))
            sent << u"load"_qs;
        co_return;
    });
    await(h.device->auth().signInWithPassword(after.adminEmail, kPassword));
    ASSERT_TRUE(spinUntil([&] { return h.handler->firstLoadDone(); }, 30000));
    // The practice and the therapists arrive separately, so both are awaited. On failure the
    // message lists the names and ZIP codes seen so far, which tells a leftover from a load that
    // never came.
    ASSERT_TRUE(spinUntil([&] { return vm.state().therapists.size() == 1 && vm.officeZip() == u"79098"_qs; }, 15000))
        << names.join(u", "_qs).toStdString() << " / " << zips.join(u", "_qs).toStdString();
    h.device->setSendInterceptor({});

    EXPECT_EQ(vm.state().therapists[0].firstName + u' ' + vm.state().therapists[0].lastName, u"Bernd Neu"_qs);
    // The comparison is with the whole collected list and not with the current state, so one
    // earlier appearance of the other therapist is enough to fail it.
    EXPECT_EQ(names, QStringList{u"Bernd Neu"_qs}) << "nothing of the previous user was shown";
    EXPECT_EQ(zips, QStringList{u"79098"_qs});
    // A session issued by the sign-in just now is not refreshed.
    EXPECT_EQ(sent.mid(0, 2), (QStringList{u"invitation"_qs, u"load"_qs}));
    // The check above looks at the first two entries only; this one covers everything noted up to
    // the removal of the interceptor.
    EXPECT_FALSE(sent.contains(u"refresh"_qs));
    EXPECT_EQ(h.router.topRouteName(), u"MainScaffold"_qs);
    EXPECT_TRUE(toasts.shown.empty());
}

}  // namespace
}  // namespace halvex
