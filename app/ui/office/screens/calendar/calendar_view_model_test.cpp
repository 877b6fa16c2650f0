// The calendar's view model without QML, over the encrypted local cache holding a practice like the
// demo practice (Freiburg, two therapists and a colleague, their week): subscriptions, preferences,
// selection, paging, weekends, the working-hour span and the day labels. The clock is fixed, the
// preferences live in memory, the app lock's state is fed by the test.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/services/app_context/app_context.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "ui/shared/main/app_values.h"

#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Builds a local wall-clock time, which is what the calendar pages and rounds by. On days with a
// clock change it is the shown hour that counts and not the hours elapsed since midnight.
Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

// Each therapist belongs to office 1, the same id the practice below gets. An inactive one is made
// by the last argument; the colour is just the id, so that colours differ.
Therapist therapist(qint64 id, QStringView first, QStringView last, bool active = true) {
    Therapist t;
    t.id = id, t.firstName = first.toString(), t.lastName = last.toString(), t.officeId = 1, t.active = active;
    t.color = id;
    return t;
}

// Start and end are given as hour and minute, so that a shift can end inside an hour, as one at
// 19:15 does. The weekday is a number counted from 0.
TherapistWorkingHour hours(qint64 id, qint64 therapistId, int weekday, int fromH, int fromM, int toH, int toM) {
    TherapistWorkingHour h;
    h.id = id, h.therapistId = therapistId, h.officeId = 1, h.weekday = weekday;
    h.startTime = {fromH, fromM}, h.endTime = {toH, toM};
    return h;
}

Appointment appointment(qint64 id, qint64 patientId, qint64 therapistId, Timestamp start, int minutes) {
    Appointment a;
    a.id = id, a.patientId = patientId, a.therapistId = therapistId, a.officeId = 1, a.start = start;
    // The length is converted to microseconds in 64 bits. An int would overflow from 36 minutes
    // on: 36 × 60,000,000 is 2,160,000,000, more than 2,147,483,647.
    a.end = start.addMicros(qint64(minutes) * 60'000'000);
    return a;
}

// Keeps the order of the list, so comparisons with it also check the order. Each therapist must
// have an id, since the optional is read without a test.
std::vector<qint64> idsOf(const std::vector<Therapist>& list) {
    std::vector<qint64> out;
    for (const Therapist& t : list) out.push_back(*t.id);
    return out;
}

// The practice in the encrypted cache and the services the calendar reads, wired as at start.
struct Practice : LocalSyncServices {
    // Declared before the appointment service that works on it and so destroyed after it.
    AppointmentEventStore store;
    // Held by pointer because it is built at the end of the constructor, when the practice's rows
    // are already in the cache; the other services are plain members and exist before any row
    // does.
    std::unique_ptr<AppointmentServiceImpl> appointments;
    TherapistServiceImpl therapistService{entities, children, links, details};
    LocalOfficeService office{localOfficeId(*db, client), client, db->officeDao()};
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences{preferences};
    // The stream replays its last value, so a lock state set before the view model exists still
    // reaches it when it subscribes. The therapist access case relies on this.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    // Time for the view model's timers passes only when a case calls advance, independently of the
    // fixed clock.
    ManualTimerSource timers;
    RecordingToasts toasts;
    RecordingCrashReporter crash;
    QObject screen;  // the shown screen's context

    // The practice of the demo data: Freiburg (Baden-Württemberg), Katrin Engel and Daniel Brückner with
    // their week, a colleague without working hours and a former colleague.
    explicit Practice(bool officeShowsWeekends = true) {
        // The session's mode is static and would carry over from one case to the next. The reset
        // here gives each practice the week view, unless a saved preference says otherwise.
        CalendarViewModel::setSessionViewMode(CalendarViewMode::week);
        Office o;
        o.id = 1, o.name = demo::kPracticeName.toString(), o.zip = demo::kPracticeZip.toString();
        // Slot length and preset differ on purpose, 30 against 20 minutes, so that a default
        // length taken from the wrong one of the two is noticed.
        o.slotLength = 30, o.appointmentDurationPreset = u"always_20_minutes"_qs, o.showWeekends = officeShowsWeekends;
        await(db->officeDao().insertAll({o}));
        // Of the four, the first two get working hours below. The third is active without any, and
        // the fourth is inactive, so it must never be offered.
        await(db->therapistDao().insertAll(
            {therapist(1, demo::kTherapists[0].firstName, demo::kTherapists[0].lastName),
             therapist(2, demo::kTherapists[1].firstName, demo::kTherapists[1].lastName),
             therapist(3, u"Sven", u"Lorenz"), therapist(4, u"Ida", u"Kaiser", false)}));
        std::vector<TherapistWorkingHour> week;
        for (int d = 0; d < 5; ++d) {
            week.push_back(hours(10 + d, 1, d, 8, 0, 12, 30));
            // The first therapist's second shift ends at 19:15, so a grid in whole hours has to
            // close at 20. Together with the 8 o'clock start above this gives the span 8 to 20
            // that later cases expect; the second therapist alone gives 9 to 17.
            week.push_back(hours(20 + d, 1, d, 14, 0, 19, 15));
            week.push_back(hours(30 + d, 2, d, 9, 0, 17, 0));
        }
        await(db->therapistWorkingHoursDao().insertAll(week));
        // The appointments made in the cases point to these ids, and the patient's full name
        // becomes the title of the event.
        Patient anna, lukas;
        anna.id = 10, anna.officeId = 1, anna.firstName = u"Anna"_qs, anna.lastName = u"Müller"_qs;
        lukas.id = 11, lukas.officeId = 1, lukas.firstName = u"Lukas"_qs, lukas.lastName = u"Becker"_qs;
        await(db->patientsDao().insertAll({anna, lukas}));
        appointments = std::make_unique<AppointmentServiceImpl>(entities, links, details, db->appointmentDao(), store);
    }

    // A case can pass its own therapist stream, for instance one that already holds a list.
    // Without it the view model gets a fresh observation of the cache, whose first list arrives
    // only later.
    CalendarViewModel::Dependencies deps(std::optional<Stream<std::vector<TherapistWithDetails>>> therapists = {}) {
        return {.appointments = *appointments,
                .holidays = holidays,
                .preferences = calendarPreferences,
                .lockState = lock,
                .therapists = therapists ? *therapists : therapistService.observeTherapistsWithDetails(),
                .office = office.observeOffice(),
                .dayNotes = entities.observe<CalendarDayNote>(),
                .invoices = entities.observe<Invoice>(),
                .crashReporter = &crash,
                .store = &store,
                .timers = &timers};
    }

    // A view model once its therapists and its practice arrived.
    std::unique_ptr<CalendarViewModel> open(bool attach = true) {
        auto vm = std::make_unique<CalendarViewModel>(deps(), &toasts);
        // An attached screen is what allows toasts. A case that leaves it out sees the view model
        // as it is before its page is shown.
        if (attach) vm->attachContext(&screen);
        // Therapists and practice come from different streams, so both are awaited before a case
        // begins. EXPECT is used because ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(spinUntil([&] { return !vm->state().therapists.empty() && vm->officeZip().has_value(); }));
        return vm;
    }

    // A row with a known id replaces the stored one, so the same call also serves for changing an
    // appointment or marking it as deleted.
    void addAppointments(std::vector<Appointment> list) {
        await(db->appointmentDao().insertAll(std::move(list)));
    }
    // An id stands for a therapist's access and no id for the signed-in main user. The state is
    // pushed straight into the stream, and the cases read the effect right after the call without
    // waiting.
    void setLock(std::optional<qint64> therapistId) {
        AppLockState s;
        s.activeAccessType = therapistId ? ActiveAccessType::therapist : ActiveAccessType::authenticatedUser;
        s.activeTherapistId = therapistId;
        lock.add(s);
    }
    // The store holds what the service last built once the condition on the store holds.
    bool storeHolds(std::size_t n) {
        // Events are built some time after the rows are written, so the store must be awaited. The
        // count covers all events in it, whatever the filter or the selection hides.
        return spinUntil([&] { return store.events().size() == n; });
    }
};

// Runs the same expectations twice, once with the therapist list arriving after the subscription
// and once with it already there. Which of them the view model meets depends on timing in the app,
// so the saved selection has to come out the same either way.
TEST(CalendarViewModel, PreferencesBeforeOrAfterTheStreamsGiveOneSelection) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10, 17));
    for (const bool streamsFirst : {false, true}) {
        SCOPED_TRACE(streamsFirst ? "streams first" : "preferences first");
        Practice f;
        // The entry x is no id and is dropped without spoiling the rest: ["2","x","3"] selects 2
        // and 3.
        f.preferences.setString(u"calendar_main_selected_therapist_ids"_qs, uR"(["2","x","3"])"_qs);
        f.preferences.setString(u"calendar_main_view_mode"_qs, u"day"_qs);
        f.preferences.setString(u"calendar_main_weekend_filter"_qs, u"false"_qs);
        // Streams first: the therapist list is already there when the view model subscribes.
        auto warmed = Stream<std::vector<TherapistWithDetails>>::replaying();
        // Copies each list into the replaying stream. The subscription is kept in a variable so
        // that it lasts as long as the view model that may be listening to the copy.
        Subscription relay = f.therapistService.observeTherapistsWithDetails().listen(
            [&](const std::vector<TherapistWithDetails>& l) { warmed.add(l); });
        // Only this run waits for the list. In the other one the view model subscribes to its own
        // observation and gets the list afterwards.
        if (streamsFirst) ASSERT_TRUE(spinUntil([&] { return warmed.lastValue().has_value(); }));

        CalendarViewModel vm(f.deps(streamsFirst ? std::optional(warmed) : std::nullopt), &f.toasts);
        // deps passes five streams: lock state, therapists, practice, day notes and invoices.
        EXPECT_EQ(vm.subscriptionCount(), 5u);
        ASSERT_TRUE(spinUntil([&] { return !vm.state().therapists.empty(); }));
        ASSERT_TRUE(spinUntil([&] { return vm.officeZip().has_value(); }));
        EXPECT_EQ(idsOf(vm.state().therapists), (std::vector<qint64>{1, 2, 3}));  // the inactive one not offered
        EXPECT_EQ(idsOf(vm.state().selectedTherapists), (std::vector<qint64>{2, 3}));
        EXPECT_EQ(vm.state().selectedViewMode, CalendarViewMode::day);
        // The practice set the session's mode to week, so day here shows that the saved mode wins
        // and is also written back for the session.
        EXPECT_EQ(CalendarViewModel::sessionViewMode(), CalendarViewMode::day);
        EXPECT_FALSE(vm.weekendFilterEnabled());
        EXPECT_EQ(vm.state().slotLength, 30);
        EXPECT_EQ(vm.state().appointmentDurationMinutes, 20);
        EXPECT_EQ(vm.officeId(), 1);
        // Katrin's hours are not shown, Daniel's are: 9 to 17.
        EXPECT_EQ(vm.state().openingHour, 9);
        // The third therapist is selected too but has no working hours, so the span comes from the
        // second alone.
        EXPECT_EQ(vm.state().closingHour, 17);
    }
}

// The first half checks the date function by itself, the second half what a view model opened on a
// Saturday does with it and with its minute timer.
TEST(CalendarViewModel, StartsOnTheComingMondayOnWeekendsAndNotifiesEveryMinute) {
    struct Case {
        Timestamp now;
        Timestamp start;
    };
    const Timestamp wednesday = Timestamp::localFromParts(QDate(2026, 3, 25), QTime(10, 17, 33));
    // On a weekday the time is returned as it is, seconds included. On a weekend the date moves to
    // Monday at the same wall-clock hour and minute while the seconds are dropped: Saturday
    // 10:17:33 becomes Monday 10:17. On the two Sundays with a clock change the hour must not
    // shift.
    const std::vector<Case> cases = {
        {wednesday, wednesday},
        {Timestamp::localFromParts(QDate(2026, 3, 28), QTime(10, 17, 33)), at(QDate(2026, 3, 30), 10, 17)},
        // Sunday of the spring change, and of the autumn change.
        {Timestamp::localFromParts(QDate(2026, 3, 29), QTime(3, 30, 5)), at(QDate(2026, 3, 30), 3, 30)},
        {Timestamp::localFromParts(QDate(2026, 10, 25), QTime(2, 30, 59)), at(QDate(2026, 10, 26), 2, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toIsoString().toStdString());
        ScopedFixedClock clock(c.now);
        EXPECT_EQ(CalendarViewModel::today(false), c.start);
        // With true the weekend is left alone and the current time comes back unchanged, even on a
        // Saturday or Sunday.
        EXPECT_EQ(CalendarViewModel::today(true), c.now);
    }

    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 28), QTime(10, 17, 33)));
    Practice f;
    auto vm = f.open();
    // The practice shows weekends here, and still the calendar opens on Monday the 30th and not on
    // Saturday the 28th.
    EXPECT_EQ(vm->state().selectedDate.date(), QDate(2026, 3, 30));
    EXPECT_FALSE(vm->state().selectedDateInPicker);
    // The spy is made after the opening, so the changes caused by loading are not counted.
    QSignalSpy spy(vm.get(), &StateViewModelBase::stateChanged);
    const CalendarState before = vm->state();
    f.timers.advance(std::chrono::seconds(59));
    EXPECT_EQ(spy.count(), 0);
    f.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(spy.count(), 1);
    // The tick announces a change although the state is equal to the one before. Views that draw
    // something from the current time get a reason to redraw without any field having changed.
    EXPECT_EQ(vm->state(), before);
    // A second full minute gives a second signal, so the timer repeats and does not fire just
    // once.
    f.timers.advance(std::chrono::seconds(60));
    EXPECT_EQ(spy.count(), 2);
}

// The window of loaded appointments starts on the first of the month before the selected date and
// ends five months later. For 13 May that is 1 April to 1 September, for 3 August 1 July to 1
// December.
TEST(CalendarViewModel, MonthWindowFollowsEveryDateChangeAndReturnsOnDispose) {
    ScopedFixedClock clock(at(QDate(2026, 5, 13), 9));
    Practice f;
    auto vm = f.open();
    EXPECT_EQ(f.appointments->windowStart(), QDate(2026, 4, 1));
    vm->jumpToDate(at(QDate(2026, 8, 3), 0));
    EXPECT_EQ(f.appointments->windowStart(), QDate(2026, 7, 1));
    EXPECT_EQ(f.appointments->windowEnd(), QDate(2026, 12, 1));
    EXPECT_EQ(vm->state().selectedDateInPicker, at(QDate(2026, 8, 3), 0));
    vm->setCalendarViewMode(CalendarViewMode::week);
    // A page change moves the window just like a jump does: 26 October asks for the window from 1
    // September.
    vm->onCalendarPageChanged(at(QDate(2026, 10, 26), 0));  // the week after the autumn change
    EXPECT_EQ(f.appointments->windowStart(), QDate(2026, 9, 1));
    vm->dispose();
    // Disposal hands the window back as it was for today, 13 May, and not for the page last shown.
    // The service outlives the view model, so it would otherwise stay on the far month.
    EXPECT_EQ(f.appointments->windowStart(), QDate(2026, 4, 1));
    EXPECT_EQ(f.appointments->windowEnd(), QDate(2026, 9, 1));
    // No more ticks and no more today requests after disposal.
    QSignalSpy spy(vm.get(), &StateViewModelBase::stateChanged);
    f.timers.advance(std::chrono::seconds(120));
    // The request goes through a shared object that goes on living after the view model is
    // disposed, so the view model must have let go of it by then.
    AppValues::instance().requestCalendarToday();
    EXPECT_EQ(spy.count(), 0);
}

// The calendar is first taken as far from today as the case needs, to another mode and to a date
// in December, so that each part of the jump back can be seen.
TEST(CalendarViewModel, TodayRequestShowsTodayInTheDayView) {
    ScopedFixedClock clock(at(QDate(2026, 10, 21), 11, 5));
    Practice f;
    auto vm = f.open();
    vm->setCalendarViewMode(CalendarViewMode::weeks);
    vm->jumpToDate(at(QDate(2026, 12, 7), 0));
    AppValues::instance().requestCalendarToday();
    EXPECT_EQ(vm->state().selectedViewMode, CalendarViewMode::day);
    // The selected date takes the current time of day along, 11:05, and not just the midnight of
    // today.
    EXPECT_EQ(vm->state().selectedDate, at(QDate(2026, 10, 21), 11, 5));
    EXPECT_EQ(f.preferences.getString(u"calendar_main_view_mode"_qs), u"day"_qs);
}

TEST(CalendarViewModel, SelectionOfTheMainUserIsSavedRestoredAndKeptById) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    struct Case {
        const char* name;
        std::optional<QString> saved;
        std::vector<qint64> selected;
    };
    // A missing preference and an empty list mean different things: the first selects everyone
    // active, the second is the user's choice of nobody. When none of the saved ids is offered any
    // more, the selection falls back to everyone, since the calendar would otherwise come up empty
    // without anybody having chosen that.
    const std::vector<Case> cases = {
        {"never saved: all active", std::nullopt, {1, 2, 3}},
        {"saved empty: none", u"[]"_qs, {}},
        {"saved ids of no active therapist: all active", uR"(["4","99"])"_qs, {1, 2, 3}},
        {"saved: those, in the offered order", uR"(["3","1"])"_qs, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Practice f;
        if (c.saved) f.preferences.setString(u"calendar_main_selected_therapist_ids"_qs, *c.saved);
        auto vm = f.open();
        EXPECT_EQ(idsOf(vm->state().selectedTherapists), c.selected);
    }

    Practice f;
    auto vm = f.open();
    vm->removeFromFilter(vm->state().therapists[0]);
    // All three were selected, so without the first one 2 and 3 remain, and they are saved at
    // once.
    EXPECT_EQ(f.preferences.getString(u"calendar_main_selected_therapist_ids"_qs), uR"(["2","3"])"_qs);
    // Adding a selected therapist again (a copy of its record) changes and saves nothing.
    f.preferences.remove(u"calendar_main_selected_therapist_ids"_qs);
    // A copy is a different object with the same id, so this checks that the selection compares
    // ids.
    Therapist copy = vm->state().therapists[1];
    vm->addTherapistToFilter(copy);
    // The key was removed just before, so any save, even one of the same ids, would have brought
    // it back.
    EXPECT_FALSE(f.preferences.getString(u"calendar_main_selected_therapist_ids"_qs));
    vm->addTherapistToFilter(qint64(1));
    // During a session the selection keeps the order in which therapists were added, unlike a
    // restored one, which follows the offered list.
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{2, 3, 1}));  // appended

    // A therapist who becomes inactive leaves the selection with the next list; the others keep their place.
    Therapist lorenz = therapist(3, u"Sven", u"Lorenz", false);
    // Written under the existing id, the record replaces the active one, and the cache sends out a
    // new therapist list without it.
    await(f.db->therapistDao().insertAll({lorenz}));
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 2; }));
    // The selection was 2, 3, 1. With the new list 3 drops out, and the rest comes in the order of
    // the offered list, as 1, 2.
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1, 2}));
}

// Goes from the main user into a therapist's access and back, then into the access of an inactive
// therapist. The saved preferences are the fixed point: nothing done during the access may change
// them, since the return reads them again.
TEST(CalendarViewModel, TherapistAccessShowsTheTherapistAloneAndSavesNothing) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    Practice f;
    f.preferences.setString(u"calendar_main_selected_therapist_ids"_qs, uR"(["1","2"])"_qs);
    f.preferences.setString(u"calendar_main_view_mode"_qs, u"week"_qs);
    // Set before the view model is made; the replaying stream delivers it on subscription.
    f.setLock(std::nullopt);
    auto vm = f.open();
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1, 2}));

    f.setLock(2);
    EXPECT_TRUE(vm->isTherapistAccess());
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{2}));
    // The therapist may still add a colleague and change the mode. Both take effect on the screen,
    // while the checks below find the main user's stored values untouched.
    vm->addTherapistToFilter(qint64(3));
    vm->setCalendarViewMode(CalendarViewMode::day);
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(f.preferences.getString(u"calendar_main_selected_therapist_ids"_qs), uR"(["1","2"])"_qs);
    EXPECT_EQ(f.preferences.getString(u"calendar_main_view_mode"_qs), u"week"_qs);

    // The end of the therapist access restores the saved selection and mode.
    f.setLock(std::nullopt);
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(vm->state().selectedViewMode, CalendarViewMode::week);

    // An inactive therapist's access selects nobody.
    f.setLock(4);
    // The fourth therapist is not on the offered list. The selection stays empty and does not fall
    // back to everyone, which would show this user the colleagues' appointments.
    EXPECT_TRUE(vm->state().selectedTherapists.empty());
}

// The nine-week view and the narrow week view show one therapist. The wider selection is put aside
// on entering them and brought back on leaving, and the one shown therapist is remembered
// separately.
TEST(CalendarViewModel, SingleSelectModesStashTheSelectionAndHintOnce) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    Practice f;
    auto vm = f.open();
    ASSERT_EQ(vm->state().selectedTherapists.size(), 3u);

    vm->setCalendarViewMode(CalendarViewMode::weeks);
    // Of 1, 2 and 3 the first stays.
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1}));
    EXPECT_EQ(f.toasts.of(u"info"_qs), (QStringList{u"Mehrere Wochen zeigen nur einen Therapeuten."_qs}));
    // Adding in the nine-week view replaces the shown therapist and saves nothing.
    vm->addTherapistToFilter(qint64(2));
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{2}));
    // The saved selection describes the views with several therapists. Saving the single one would
    // lose the other two at the next start.
    EXPECT_FALSE(f.preferences.getString(u"calendar_main_selected_therapist_ids"_qs));

    vm->setCalendarViewMode(CalendarViewMode::week);
    // Back in the week view the selection from before the switch returns whole, not the 2 chosen
    // in between.
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(f.preferences.getString(u"calendar_main_view_mode"_qs), u"week"_qs);

    // The narrow week view shows the one last chosen in single-select mode, without a hint.
    vm->setNarrowLayout(true);
    // The narrow layout turns the week view into one with a single therapist. It takes 2, the last
    // one chosen in such a view, and not the first of the selection.
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{2}));
    vm->setNarrowLayout(false);
    EXPECT_EQ(idsOf(vm->state().selectedTherapists), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(f.toasts.of(u"info"_qs).size(), 1);

    // With one therapist selected the switch to nine weeks says nothing.
    vm->removeFromFilter(vm->state().therapists[0]);
    // After this only therapist 2 is left, so the switch to nine weeks hides nobody and there is
    // nothing to explain.
    vm->removeFromFilter(vm->state().therapists[2]);
    vm->setCalendarViewMode(CalendarViewMode::weeks);
    EXPECT_EQ(f.toasts.of(u"info"_qs).size(), 1);
}

TEST(CalendarViewModel, FilterFoldsTitlesAndTextAndFollowsTheSelection) {
    const QDate wednesday(2026, 3, 25);
    ScopedFixedClock clock(at(wednesday, 7));
    Practice f;
    // Both appointments lie at the same time but differ in patient and therapist, so that one pair
    // serves the text filter and the selection.
    f.addAppointments({appointment(1, 10, 1, at(wednesday, 9), 30), appointment(2, 11, 2, at(wednesday, 9), 30)});
    auto vm = f.open();
    ASSERT_TRUE(f.storeHolds(2));
    // Reads the day through the store's filtered lookup, so each call shows what the current
    // search text and selection let through.
    auto titles = [&] {
        QStringList out;
        for (const auto& e : f.store.eventsOnDay(wednesday)) out << e.title;
        return out;
    };
    EXPECT_EQ(titles().size(), 2);
    struct Case {
        QString text;
        QStringList shown;
    };
    // Case and umlauts are folded on both sides, so mül and MUEL both find Müller. Spaces count:
    // "müller " with its trailing space is not part of "Anna Müller" and finds nothing. An empty
    // text hides nothing.
    const std::vector<Case> cases = {
        {u"mül"_qs, {u"Anna Müller"_qs}}, {u"MUEL"_qs, {u"Anna Müller"_qs}},
        {u"müller "_qs, {}},  // not trimmed
        {u""_qs, {u"Anna Müller"_qs, u"Lukas Becker"_qs}},
    };
    for (const auto& c : cases) {
        vm->searchController()->setText(c.text);
        // The state keeps the text exactly as typed; the folding applies to the comparison alone.
        EXPECT_EQ(vm->state().filterText, c.text);
        EXPECT_EQ(titles(), c.shown) << c.text.toStdString();
    }
    // The search text is empty again after the last case, so what disappears now is due to the
    // selection only.
    vm->removeFromFilter(vm->state().therapists[1]);
    EXPECT_EQ(titles(), (QStringList{u"Anna Müller"_qs}));
    // The hidden appointment has not left the store: this lookup still finds both.
    EXPECT_EQ(appointmentsOnDay(wednesday, f.store).size(), 2u);  // the unfiltered lookup
}

// Each case jumps to a date, turns one page and compares the exact time. The target is always a
// midnight, so a step counted in hours would show up as an hour too early or too late across a
// clock change.
TEST(CalendarViewModel, PagingStepsByCalendarDaysAcrossClockChanges) {
    struct Case {
        const char* name;
        CalendarViewMode mode;
        bool weekends;
        Timestamp from;
        bool forward;
        Timestamp to;
    };
    // A day step with weekends hidden jumps from Friday to Monday and back from Monday to Friday.
    // A nine-week step is 63 days: from 12 March 2025 back to 8 January, and from 2 September 2026
    // on to 4 November.
    const std::vector<Case> cases = {
        {"day, Friday, weekends hidden", CalendarViewMode::day, false, at(QDate(2026, 3, 27), 10), true,
         at(QDate(2026, 3, 30), 0)},
        {"day, Friday, weekends shown", CalendarViewMode::day, true, at(QDate(2026, 3, 27), 10), true,
         at(QDate(2026, 3, 28), 0)},
        {"day, Monday back, weekends hidden", CalendarViewMode::day, false, at(QDate(2026, 10, 26), 10), false,
         at(QDate(2026, 10, 23), 0)},
        {"day, onto the autumn change", CalendarViewMode::day, true, at(QDate(2026, 10, 24), 23), true,
         at(QDate(2026, 10, 25), 0)},
        {"week back", CalendarViewMode::week, true, at(QDate(2025, 3, 12), 10), false, at(QDate(2025, 3, 5), 0)},
        {"week over the spring change", CalendarViewMode::week, true, at(QDate(2026, 3, 25), 10), true,
         at(QDate(2026, 4, 1), 0)},
        {"nine weeks back", CalendarViewMode::weeks, true, at(QDate(2025, 3, 12), 10), false, at(QDate(2025, 1, 8), 0)},
        {"nine weeks over the autumn change", CalendarViewMode::weeks, true, at(QDate(2026, 9, 2), 10), true,
         at(QDate(2026, 11, 4), 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFixedClock clock(c.from);  // the past floor lies three months back
        Practice f(/*officeShowsWeekends=*/true);
        // Stored before the view model is opened, so the weekend setting is already in force when
        // the first page is turned.
        f.preferences.setString(u"calendar_main_weekend_filter"_qs, c.weekends ? u"true"_qs : u"false"_qs);
        auto vm = f.open();
        ASSERT_TRUE(spinUntil([&] { return vm->officeZip().has_value(); }));
        vm->setCalendarViewMode(c.mode);
        // The jump comes after the mode is set, so that the page is turned from exactly the date
        // of the case.
        vm->jumpToDate(c.from);
        c.forward ? vm->nextPage() : vm->previousPage();
        EXPECT_EQ(vm->state().selectedDate, c.to);
    }
}

// A page report names the first day of the new page, while the selection keeps its weekday. The
// second half covers the floor for past dates, three months before today.
TEST(CalendarViewModel, PageChangesKeepTheWeekdayAndThePastFloorHintsOnce) {
    ScopedFixedClock clock(at(QDate(2025, 4, 9), 10));
    Practice f;
    auto vm = f.open();
    vm->jumpToDate(at(QDate(2025, 4, 10), 9));  // a Thursday
    vm->onCalendarPageChanged(at(QDate(2025, 4, 14), 0));
    // The selected day was a Thursday, so the report of Monday the 14th selects Thursday the 17th,
    // at midnight.
    EXPECT_EQ(vm->state().selectedDate, at(QDate(2025, 4, 17), 0));
    // A report naming the selected day changes nothing.
    QSignalSpy spy(vm.get(), &StateViewModelBase::stateChanged);
    vm->onCalendarPageChanged(at(QDate(2025, 4, 14), 0));
    // The same report again leads to the same Thursday. Without this rule a view that reports back
    // its own position would set off endless updates.
    EXPECT_EQ(spy.count(), 0);

    vm->jumpToDate(at(QDate(2024, 12, 9), 0));  // four months back
    // Today is 9 April, so the floor is 9 January. The jump to 9 December lands on it and is not
    // refused.
    EXPECT_EQ(vm->state().selectedDate, at(QDate(2025, 1, 9), 0));
    // A second jump below the floor is clamped as well, but the list of hints checked next still
    // holds a single entry.
    vm->jumpToDate(at(QDate(2024, 11, 1), 0));
    EXPECT_EQ(f.toasts.of(u"info"_qs),
              (QStringList{u"Ältere Termine findest du beim Patienten im jeweiligen Rezept."_qs}));

    // Before the screen is shown a clamp is silent and the hint stays due.
    Practice g;
    // Opened without a screen, so the clamp happens where nobody could read a hint.
    auto hidden = g.open(/*attach=*/false);
    hidden->jumpToDate(at(QDate(2024, 12, 9), 0));
    EXPECT_TRUE(g.toasts.shown.empty());
}

// Each block has a practice of its own, because the weekend rules depend on three sources: the
// user's switch, the practice's setting and, in therapist access, the therapist's own
// appointments.
TEST(CalendarViewModel, WeekendRules) {
    const QDate saturday(2026, 3, 28), sunday(2026, 3, 29);
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    {
        // The switch off while a Saturday is selected moves to the Monday.
        Practice f;
        auto vm = f.open();
        EXPECT_TRUE(vm->showWeekends());
        EXPECT_TRUE(vm->weekendSwitchOffered());
        vm->jumpToDate(at(saturday, 9));
        vm->setWeekendFilterEnabled(false);
        // Saturday the 28th is no longer shown, so the selection moves forward to Monday the 30th.
        EXPECT_EQ(vm->state().selectedDate, at(QDate(2026, 3, 30), 0));
        EXPECT_EQ(f.preferences.getString(u"calendar_main_weekend_filter"_qs), u"false"_qs);
        // Paging the timeline onto a Saturday selects it; the next change of the selection moves on.
        vm->setCalendarViewMode(CalendarViewMode::day);
        vm->onCalendarPageChanged(at(saturday, 0));
        // A page report is taken as it comes, even onto a hidden day. The correction waits for the
        // next change, here the removal of a therapist.
        EXPECT_EQ(vm->state().selectedDate, at(saturday, 0));
        vm->removeFromFilter(vm->state().therapists[2]);
        EXPECT_EQ(vm->state().selectedDate, at(QDate(2026, 3, 30), 0));
    }
    {
        // A practice without weekends: never shown, no switch, a Saturday opening lands on Monday.
        Practice f(/*officeShowsWeekends=*/false);
        auto vm = f.open();
        ASSERT_TRUE(spinUntil([&] { return vm->officeZip().has_value(); }));
        EXPECT_FALSE(vm->showWeekends());
        // The switch would have no effect when the practice itself hides weekends, so it is not
        // offered.
        EXPECT_FALSE(vm->weekendSwitchOffered());
    }
    {
        // In therapist access: weekends while the therapist has a weekend appointment in the window.
        Practice f;
        // The Sunday appointment belongs to therapist 2, so the access of therapist 1 must not be
        // affected by it.
        f.addAppointments({appointment(5, 10, 2, at(sunday, 10), 45)});
        auto vm = f.open();
        ASSERT_TRUE(f.storeHolds(1));
        f.setLock(1);
        EXPECT_FALSE(vm->showWeekends());
        f.setLock(2);
        EXPECT_TRUE(vm->showWeekends());
        Appointment gone = appointment(5, 10, 2, at(sunday, 10), 45);
        // The deletion arrives as a row with the same id and the deleted flag set. The event then
        // leaves the store, and with it the reason to show weekends.
        gone.deleted = true;
        f.addAppointments({gone});
        ASSERT_TRUE(f.storeHolds(0));
        EXPECT_FALSE(vm->showWeekends());
    }
}

// The span joins the working hours of the selected therapists with their appointments on the shown
// days. It is worked out only when the mode, the date or the selection changes, so that the grid
// does not move under the user while appointments come in.
TEST(CalendarViewModel, WorkingHourSpanAtItsPointsOnly) {
    const QDate wednesday(2026, 3, 25);
    ScopedFixedClock clock(at(wednesday, 10));
    Practice f;
    f.preferences.setString(u"calendar_main_selected_therapist_ids"_qs, uR"(["1"])"_qs);
    f.addAppointments({appointment(1, 10, 1, at(QDate(2026, 3, 24), 6, 30), 45)});  // Tuesday 06:30–07:15
    auto vm = f.open();
    ASSERT_TRUE(f.storeHolds(1));
    vm->setCalendarViewMode(CalendarViewMode::week);  // a point: recomputed with the appointment
    // The start rounds down and the end rounds up: the appointment at 06:30 gives 6, the shift
    // ending at 19:15 gives 20.
    EXPECT_EQ(std::pair(vm->state().openingHour, vm->state().closingHour), std::pair(6, 20));
    vm->setCalendarViewMode(CalendarViewMode::day);  // Wednesday: the Tuesday appointment is the day before
    // In the day view the day before counts as well, so Tuesday's early appointment still opens
    // Wednesday at 6.
    EXPECT_EQ(vm->state().openingHour, 6);
    vm->jumpToDate(at(QDate(2026, 3, 26), 0));  // Thursday: nothing on it or the day before
    // On Thursday neither the day nor the day before has an appointment, so the working hours
    // alone decide.
    EXPECT_EQ(std::pair(vm->state().openingHour, vm->state().closingHour), std::pair(8, 20));

    // An appointment change alone does not recompute.
    f.addAppointments({appointment(2, 11, 1, at(QDate(2026, 3, 26), 21), 60)});
    ASSERT_TRUE(f.storeHolds(2));
    // The new appointment ends at 22:00 and is already in the store, yet the grid still closes at
    // 20 until the next page change.
    EXPECT_EQ(vm->state().closingHour, 20);
    vm->onCalendarPageChanged(at(QDate(2026, 3, 27), 0));
    // The 27th is shown now and the appointment of the 26th lies on the day before, so its end at
    // 22:00 counts.
    EXPECT_EQ(vm->state().closingHour, 22);

    // A therapist without any working hour or shift leaves the span as it is.
    vm->removeFromFilter(vm->state().therapists[0]);
    vm->addTherapistToFilter(qint64(3));
    // An appointment from 20 to 21 is added to show that it does not form a span by itself when
    // the selected therapist has no hours.
    f.addAppointments({appointment(3, 11, 3, at(QDate(2026, 3, 27), 20), 60)});
    vm->jumpToDate(at(QDate(2026, 3, 27), 0));
    // These are the values of the previous selection, carried on unchanged.
    EXPECT_EQ(std::pair(vm->state().openingHour, vm->state().closingHour), std::pair(8, 22));
}

// A label can come from a note, from a holiday or from both, and only days on the current page
// have one. Notes come from the cache, holidays from the service for the practice's region.
TEST(CalendarViewModel, DayLabelsJoinNotesAndHolidaysOfTheVisibleDays) {
    // The week of Good Friday 2026 (3 April) in Baden-Württemberg.
    const QDate monday(2026, 3, 30), goodFriday(2026, 4, 3), saturday(2026, 4, 4), easterMonday(2026, 4, 6);
    ScopedFixedClock clock(at(monday, 9));
    Practice f;
    auto note = [](qint64 id, QDate d, QString text) {
        CalendarDayNote n;
        n.id = id, n.officeId = 1, n.date = Timestamp::localMidnight(d), n.note = std::move(text);
        return n;
    };
    // The rows cover the awkward cases: two notes on one day, notes of nothing but spaces on an
    // ordinary day and on a holiday, one on a weekend and one in the week after.
    await(f.db->calendarDayNoteDao().insertAll({note(1, monday, u"Teamsitzung"_qs), note(2, monday, u"  Fortbildung "_qs),
                                                note(3, QDate(2026, 3, 31), u"   "_qs), note(4, goodFriday, u" "_qs),
                                                note(5, saturday, u"Tag der offenen Tür"_qs),
                                                note(6, easterMonday, u"Notdienst"_qs)}));
    auto vm = f.open();
    // The holidays depend on the practice's ZIP code and the notes on their own stream, so both
    // must have arrived before any label is read.
    ASSERT_TRUE(spinUntil([&] { return vm->noteForDay(monday).has_value() && vm->officeZip(); }));
    EXPECT_EQ(vm->noteForDay(monday), u"Fortbildung"_qs);  // the later note of the date, trimmed
    // A note of spaces counts as none, so the day has no label at all instead of an empty one.
    EXPECT_FALSE(vm->noteForDay(QDate(2026, 3, 31)));
    // The note of this day is blank too, so the holiday's name stands alone, without a separator.
    EXPECT_EQ(vm->noteForDay(goodFriday), u"Karfreitag"_qs);
    EXPECT_EQ(vm->noteForDay(saturday), u"Tag der offenen Tür"_qs);  // weekends shown
    EXPECT_FALSE(vm->noteForDay(easterMonday));                         // next week: not visible
    vm->setWeekendFilterEnabled(false);
    vm->jumpToDate(at(monday, 0));
    // With weekends hidden the Saturday is off the page, and its label goes although the note
    // still exists.
    EXPECT_FALSE(vm->noteForDay(saturday));
    vm->nextPage();
    // On a day with both, the holiday comes first and the note follows after the dot.
    EXPECT_EQ(vm->noteForDay(easterMonday), u"Ostermontag • Notdienst"_qs);
    // The state keys the notes by the date as text, year first and padded with zeros.
    EXPECT_EQ(vm->state().dayNotesByDate.count(u"2026-04-06"_qs), 1u);
}

TEST(CalendarViewModel, BilledSetIsRepublishedOnlyWhenItsContentChanges) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    Practice f;
    auto vm = f.open();
    int published = 0;
    // The listener is added after the view model has opened, so it counts only what the invoices
    // below bring about. The returned handle is kept for as long as the counting goes on.
    auto sub = billedPrescriptionIds().addListener(nullptr, [&] { ++published; });
    auto invoice = [](qint64 id, std::optional<qint64> prescription, QString type, QString status, bool deleted = false) {
        Invoice i;
        i.id = id, i.officeId = 1, i.patientId = 10, i.prescriptionId = prescription, i.type = std::move(type);
        i.status = std::move(status), i.deleted = deleted;
        return i;
    };
    // Two of the six count. Status is compared trimmed and without regard to case, so " Paid " is
    // paid. Left out are the one without a prescription, the deleted one, the one of type STORNO
    // and the draft, which leaves 100 and 101.
    await(f.db->invoiceDao().insertAll({invoice(1, 100, u"prescription"_qs, u"issued"_qs),
                                        invoice(2, 101, u"prescription"_qs, u" Paid "_qs),
                                        invoice(3, std::nullopt, u"prescription"_qs, u"paid"_qs),
                                        invoice(4, 102, u"prescription"_qs, u"paid"_qs, true),
                                        invoice(5, 103, u" STORNO"_qs, u"paid"_qs),
                                        invoice(6, 104, u"prescription"_qs, u"draft"_qs)}));
    // The six rows are written in one call and lead to a single publication.
    ASSERT_TRUE(spinUntil([&] { return published == 1; }));
    EXPECT_EQ(vm->billedPrescriptionIdSet(), (QSet<qint64>{100, 101}));
    // The shared value, which other parts of the calendar can listen to, carries the same set as
    // the view model.
    EXPECT_EQ(billedPrescriptionIds().value(), (QSet<qint64>{100, 101}));
    // Another invoice of a billed prescription: the same set, nothing published.
    await(f.db->invoiceDao().insertAll({invoice(7, 100, u"prescription"_qs, u"paid"_qs)}));
    // That something does not happen can only be seen by letting time pass, so the event loop runs
    // for a fixed 300 ms and not until a condition holds.
    spinFor(300);
    EXPECT_EQ(published, 1);
}

// One failure has three audiences. The debug log and the toast get the full text, while the crash
// report gets just the stream's name and the type of the error, because the text may carry a
// patient's name.
TEST(CalendarViewModel, StreamErrorsReportNameAndKindAndToastOnlyOnceShown) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    Practice f;
    auto vm = f.open(/*attach=*/false);
    DebugLogCapture log;
    // The text deliberately contains a name, so the checks can tell where it ends up.
    const auto failure = std::make_exception_ptr(std::runtime_error("Zeile Anna Müller unlesbar"));
    vm->handleStreamError(u"office"_qs, failure);
    EXPECT_TRUE(log.contains(u"Kalender-Stream office: Zeile Anna Müller unlesbar"_qs));
    // No screen is attached yet, so the error is logged and reported but not shown.
    EXPECT_TRUE(f.toasts.shown.empty());
    ASSERT_EQ(f.crash.messages.size(), 1u);
    EXPECT_EQ(f.crash.messages[0].message, u"Kalender-Stream office"_qs);
    EXPECT_EQ(f.crash.messages[0].scope.tags.value(u"stream"_qs), u"office"_qs);
    // The tag holds the exception's type and none of its text.
    EXPECT_EQ(f.crash.messages[0].scope.tags.value(u"error_kind"_qs), u"std::runtime_error"_qs);
    EXPECT_FALSE(f.crash.messages[0].message.contains(u"Anna"));

    vm->attachContext(&f.screen);
    vm->handleStreamError(u"day_notes"_qs, failure);
    // The list has one entry: the error raised before the screen was attached is not shown later.
    EXPECT_EQ(f.toasts.of(u"error"_qs), (QStringList{u"Zeile Anna Müller unlesbar"_qs}));
}

// A failed read of the day notes shows the error's text once per failure and is reported with the stream's
// name; one of the invoices is only reported.
TEST(CalendarViewModel, AFailingFeedOfTheCacheToastsOncePerFailure) {
    ScopedFixedClock clock(at(QDate(2026, 3, 25), 10));
    Practice f;
    CalendarDayNote note;
    note.id = 1, note.officeId = 1, note.date = Timestamp::localMidnight(QDate(2026, 3, 23)),
    note.note = u"Teamsitzung"_qs;
    await(f.db->calendarDayNoteDao().insertAll({note}));
    Invoice invoice;
    invoice.id = 60, invoice.officeId = 1, invoice.patientId = 10, invoice.createdAt = at(QDate(2026, 3, 20), 9);
    await(f.db->invoiceDao().insertAll({invoice}));
    auto vm = f.open();
    // Names the table, the row and the column to be made unreadable. The row has to be in the
    // cache first, which is why the note is inserted above.
    UnreadableRow row(f, u"calendar_day_note"_qs, 1, u"office_id"_qs);
    // The helper watches the same observation the calendar uses and compares the toasts with this
    // text, which names table and column.
    expectToastOncePerFailure(row, f.entities.observe<CalendarDayNote>(), f.toasts,
                              u"calendar_day_note.office_id: expected an integer, got QByteArray"_qs);
    // Two failures were caused, and each was reported once.
    ASSERT_EQ(f.crash.messages.size(), 2u);
    EXPECT_EQ(f.crash.messages.back().scope.tags.value(u"stream"_qs), u"day_notes"_qs);

    UnreadableRow invoiceRow(f, u"invoice"_qs, 60, u"office_id"_qs);
    invoiceRow.spoil();
    // A failed invoice read arrives among the exceptions, not among the messages that the day
    // notes produce.
    EXPECT_TRUE(spinUntil([&] { return f.crash.exceptions.size() == 1; }));
    // The two toasts are those of the day notes; the invoices added none, since the user did
    // nothing that depends on them.
    EXPECT_EQ(f.toasts.of(u"error"_qs).size(), 2);
}

TEST(CalendarViewModel, HeaderTakesMondayAndEndByCalendarDays) {
    struct Case {
        CalendarViewMode mode;
        QDate date;
        QString header;
    };
    // The week of Wednesday 2 April 2025 runs from Monday 31 March to Sunday 6 April and so names
    // two months. When both ends fall into one month it is named once, and Sunday 29 March 2026
    // still belongs to the week that began on the 23rd.
    const std::vector<Case> cases = {
        {CalendarViewMode::day, {2025, 3, 7}, u"7. März 2025"_qs},
        {CalendarViewMode::week, {2025, 4, 2}, u"März 2025 - April 2025"_qs},
        {CalendarViewMode::week, {2025, 3, 3}, u"März 2025"_qs},
        // Nine weeks from Monday 31 August 2026 end on Sunday 1 November, past the autumn change.
        {CalendarViewMode::weeks, {2026, 9, 2}, u"August 2026 - November 2026"_qs},
        {CalendarViewMode::week, {2026, 3, 29}, u"März 2026"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(CalendarViewModel::formatHeader(c.mode, c.date), c.header);

    struct Preset {
        std::optional<QString> preset;
        int slot, minutes;
    };
    // The two known presets set 20 and 60 minutes whatever the slot is. The comparison is exact,
    // so in capitals the same word is unknown, and anything unknown or missing takes the slot
    // length.
    const std::vector<Preset> presets = {{u"always_20_minutes"_qs, 60, 20},
                                         {u"always_hour"_qs, 15, 60},
                                         {u"ALWAYS_HOUR"_qs, 15, 15},
                                         {u"based_on_treatments"_qs, 45, 45},
                                         {std::nullopt, 60, 60}};
    for (const auto& p : presets) EXPECT_EQ(CalendarViewModel::appointmentDurationFor(p.preset, p.slot), p.minutes);
    // Month and day are padded to two digits, so that keys made from a date and keys looked up
    // later agree.
    EXPECT_EQ(CalendarViewModel::dateKey(QDate(2025, 3, 7)), u"2025-03-07"_qs);
}

}  // namespace
}  // namespace halvex
