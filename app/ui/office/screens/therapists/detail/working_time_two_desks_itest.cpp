// A therapist's working time at two desks of one practice, through the therapist page's and the roster
// page's view models at the stand-in: each desk's save is a change of what its editor opened with, also
// after the other desk's save reached its cache by realtime; a therapist deleted at one desk refuses the
// other's saves; overlapping times added at both are refused to the later one; and "Termine betroffen"
// asks only about the appointments a change puts outside the working time.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "data/database/daos/therapist_dao.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "stand_in.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_conflicts_flow.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "test_support/working_time_device.h"
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_rules.h"
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"

#include <QQmlProperty>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvex {
namespace working_time_two_desks {
namespace {

using namespace halvex::test;

TimeRange range(int h1, int m1, int h2, int m2) { return {{h1, m1}, {h2, m2}}; }

// One admin desk: its cache with the practice's therapists, appointments and working time, the
// therapist service and reassignment over it, its own toasts, and either the real conflict flow (its
// dialogs in the test's window) or one that records the conflicts and goes on.
struct Desk : WorkingTimeDevice {
    RecordingToasts toasts;
    AppointmentConflictsFlowImpl dialogs{{.reassignment = reassignment, .therapists = therapists, .toast = &toasts}};
    RecordingConflictsFlow recorded;
    bool realDialogs = false;

    explicit Desk(const QString& email) : WorkingTimeDevice(email) {}
    // Another desk's working time reaches this one's cache as it is stored.
    void followWorkingTime() {
        sync.children.startSubscription<TherapistWorkingHour>();
        sync.children.startSubscription<TherapistShift>();
        for (const QString& table : {u"therapist_working_hours"_qs, u"therapist_shifts"_qs})
            ASSERT_TRUE(spinUntil([&] {
                auto* ch = sync.children.channelSupervisor().channel(table);
                return ch && ch->isJoined();
            }, 10000)) << table.toStdString();
    }
    AppointmentConflictsFlow* flow() { return realDialogs ? static_cast<AppointmentConflictsFlow*>(&dialogs) : &recorded; }

    std::unique_ptr<TherapistDetailViewModel> page(qint64 therapistId) { return therapistPage(therapistId, flow(), &toasts); }
    // The roster page, opened on the therapist as this desk's cache holds it now.
    std::unique_ptr<ShiftScheduleViewModel> roster(qint64 therapistId) {
        return rosterPage(TherapistWithDetails{.therapist = *await(local.db->therapistDao().getById(therapistId)),
                                               .shifts = await(sync.children.getAllForParent<TherapistShift>(therapistId))},
                          flow(), toasts);
    }
    qint64 book(const Practice& practice, qint64 therapistId, const QDate& day, int fromHour, int toHour) {
        Patient patient;
        patient.officeId = practice.officeId, patient.firstName = u"Paul"_qs, patient.lastName = u"Kern"_qs;
        Appointment a;
        a.officeId = practice.officeId, a.patientId = *await(sync.entities.add(patient))->id, a.therapistId = therapistId;
        a.start = Timestamp::localFromParts(day, QTime(fromHour, 0));
        a.end = Timestamp::localFromParts(day, QTime(toHour, 0));
        a.status = u"planned"_qs;
        const qint64 id = *await(sync.entities.add(a))->id;
        EXPECT_TRUE(await(untilListed(appointments.observeAppointmentsWithDetails(), {id}, std::chrono::seconds(10))));
        return id;
    }
    // This desk's cached rows of the therapist, as "week/weekday HH:MM-HH:MM", sorted.
    std::vector<std::string> cachedHours(qint64 therapistId) {
        std::vector<std::string> out;
        for (const TherapistWorkingHour& h : await(sync.children.getAllForParent<TherapistWorkingHour>(therapistId)))
            out.push_back(std::to_string(h.weekIndex) + "/" + std::to_string(h.weekday) + " " +
                          working_hours::rangeText({h.startTime, h.endTime}, u"-"_qs).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> cachedShifts(qint64 therapistId) {
        std::vector<std::string> out;
        for (const TherapistShift& s : await(sync.children.getAllForParent<TherapistShift>(therapistId)))
            out.push_back(s.date.date().toString(Qt::ISODate).toStdString() + " " +
                          working_hours::rangeText({s.startTime, s.endTime}, u"-"_qs).toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The therapist's rows at the backend, in the forms of Desk::cachedHours and Desk::cachedShifts.
std::vector<std::string> storedHours(qint64 therapistId) {
    std::vector<std::string> out;
    for (const Json& r : await(serviceClient()->from(u"therapist_working_hours"_qs).select().eq(u"therapist_id"_qs, therapistId).rows()))
        out.push_back(std::to_string(r["week_index"].get<int>()) + "/" + std::to_string(r["weekday"].get<int>()) + " " +
                      r["start_time"].get<std::string>().substr(0, 5) + "-" + r["end_time"].get<std::string>().substr(0, 5));
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::string> storedShifts(qint64 therapistId) {
    std::vector<std::string> out;
    for (const Json& r : await(serviceClient()->from(u"therapist_shifts"_qs).select().eq(u"therapist_id"_qs, therapistId).rows()))
        out.push_back(r["date"].get<std::string>() + " " + r["start_time"].get<std::string>().substr(0, 5) + "-" +
                      r["end_time"].get<std::string>().substr(0, 5));
    std::sort(out.begin(), out.end());
    return out;
}

// The plan the page shows, as its rows are written.
bool pageShows(TherapistDetailViewModel& page, Desk& desk, qint64 therapistId, const std::vector<std::string>& rows) {
    return spinUntil([&] {
        if (!page.state().therapist) return false;
        std::vector<std::string> shown;
        for (const TherapistWorkingHour& h : page.state().therapist->workingHours)
            shown.push_back(std::to_string(h.weekIndex) + "/" + std::to_string(h.weekday) + " " +
                            working_hours::rangeText({h.startTime, h.endTime}, u"-"_qs).toStdString());
        std::sort(shown.begin(), shown.end());
        return shown == rows && desk.cachedHours(therapistId) == rows;
    }, 10000);
}

// A plan in the form of Desk::cachedHours.
std::vector<std::string> planTexts(const WorkingHoursPlan& plan) {
    std::vector<std::string> out;
    for (const auto& [week, days] : plan)
        for (const auto& [weekday, ranges] : days)
            for (const TimeRange& r : ranges)
                out.push_back(std::to_string(week) + "/" + std::to_string(weekday) + " " +
                              working_hours::rangeText(r, u"-"_qs).toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

QDate nextMonday() {
    const QDate today = QDate::currentDate();
    return today.addDays(8 - today.dayOfWeek());
}

class WorkingTimeTwoDesksITest : public DialogWindowTest {
protected:
    // The "Termine betroffen" dialog once it is open, its first line read; then "Ignorieren".
    static QString ignoreTheConflicts() {
        QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
        if (!dialog) return u"no dialog"_qs;
        QQuickItem* line = part(dialog, u"conflictLine0"_qs);
        const QString first = line ? QQmlProperty::read(line, u"text"_qs).toString() : u"no line"_qs;
        press(dialog, "ignoreButton");
        return first;
    }
};

// The sequence seen at two desks: B's editor opened before A's save; A adds Monday and saves; A's row
// reaches B's cache; B removes Friday and saves (with a Friday appointment: through "Termine betroffen"
// and "Ignorieren"). Both changes are kept, at the backend and at both desks.
TEST_F(WorkingTimeTwoDesksITest, ADayAddedAtOneDeskStaysWhenTheOtherRemovesAnotherFromWhatItOpened) {
    for (const bool withConflict : {false, true}) {
        SCOPED_TRACE(withConflict ? "with the conflict step" : "without a conflict");
        const Practice practice = createPractice(u"Praxis Zwei Tische"_qs);
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
        Desk a(practice.adminEmail), b(practice.adminEmail);
        b.realDialogs = true;
        {
            auto seed = a.page(id);
            WorkingHoursPlan plan;
            plan[0][1] = {range(8, 0, 12, 0)};
            plan[0][4] = {range(8, 0, 12, 0)};
            ASSERT_TRUE(await(seed->saveWorkingHoursPlan(1, plan)));
        }
        const std::vector<std::string> seeded{"0/1 08:00-12:00", "0/4 08:00-12:00"};
        await(b.sync.children.loadTable(u"therapist_working_hours"_qs));
        a.followWorkingTime();
        b.followWorkingTime();
        std::optional<qint64> friday;
        if (withConflict) {
            friday = a.book(practice, id, nextMonday().addDays(4), 9, 10);
            for (const QString& table : {u"patient"_qs, u"appointment"_qs}) await(b.sync.entities.loadTable(table));
            ASSERT_TRUE(await(untilListed(b.appointments.observeAppointmentsWithDetails(), {*friday}, std::chrono::seconds(10))));
        }

        // B's editor opens.
        auto pageB = b.page(id);
        ASSERT_TRUE(pageShows(*pageB, b, id, seeded));
        const OpenedWorkingHours editorB = pageB->openedWorkingHours();
        WorkingHoursPlan planB = working_hours::planFromRows(editorB.rows);

        // A adds Monday.
        auto pageA = a.page(id);
        ASSERT_TRUE(pageShows(*pageA, a, id, seeded));
        WorkingHoursPlan planA = working_hours::planFromRows(pageA->openedWorkingHours().rows);
        planA[0][0] = {range(8, 0, 18, 0)};
        ASSERT_TRUE(await(pageA->saveWorkingHoursPlan(1, planA, pageA->openedWorkingHours())));
        const std::vector<std::string> withMonday{"0/0 08:00-18:00", "0/1 08:00-12:00", "0/4 08:00-12:00"};
        ASSERT_TRUE(pageShows(*pageB, b, id, withMonday)) << "A's Monday reaches B's page";

        // B removes Friday from what its editor shows.
        planB[0][4] = {};
        QCoro::Task<bool> saving = pageB->saveWorkingHoursPlan(1, planB, editorB);
        if (withConflict)
            EXPECT_EQ(ignoreTheConflicts(), u"Anna Berg hat 1 zukünftigen Termin außerhalb der neuen Arbeitszeiten."_qs);
        EXPECT_TRUE(await(std::move(saving)));

        const std::vector<std::string> both{"0/0 08:00-18:00", "0/1 08:00-12:00"};
        EXPECT_EQ(storedHours(id), both) << "A's Monday was lost";
        EXPECT_TRUE(pageShows(*pageB, b, id, both));
        EXPECT_TRUE(pageShows(*pageA, a, id, both)) << "B's removal reaches A";
        EXPECT_EQ(a.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Arbeitszeiten aktualisiert."_qs},
                                                              {u"info"_qs, u"Arbeitszeiten aktualisiert."_qs}}));
        EXPECT_EQ(b.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Arbeitszeiten aktualisiert."_qs}}));
        if (friday) EXPECT_EQ(readRow("appointment", *friday)["status"], "planned") << "ignored: the appointment stays";
    }
}

// The roster the same way: B's roster page opened before A's save; A adds a day; it reaches B's cache;
// B removes another day (with an appointment on it: through "Termine betroffen" and "Ignorieren").
TEST_F(WorkingTimeTwoDesksITest, ARosterDayAddedAtOneDeskStaysWhenTheOtherRemovesAnother) {
    for (const bool withConflict : {false, true}) {
        SCOPED_TRACE(withConflict ? "with the conflict step" : "without a conflict");
        const Practice practice = createPractice(u"Praxis Zwei Dienstpläne"_qs);
        const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
        Desk a(practice.adminEmail), b(practice.adminEmail);
        b.realDialogs = true;
        const QDate d1 = nextMonday().addDays(7), d2 = d1.addDays(1), d3 = d1.addDays(2);
        const auto day = [](const QDate& d) { return d.toString(Qt::ISODate).toStdString() + " 08:00-12:00"; };
        {
            auto seed = a.roster(id);
            seed->upsertDay(d1, {range(8, 0, 12, 0)});
            seed->upsertDay(d2, {range(8, 0, 12, 0)});
            ASSERT_TRUE(await(seed->save()));
        }
        await(b.sync.children.loadTable(u"therapist_shifts"_qs));
        a.followWorkingTime();
        b.followWorkingTime();
        std::optional<qint64> booked;
        if (withConflict) {
            booked = a.book(practice, id, d2, 9, 10);
            for (const QString& table : {u"patient"_qs, u"appointment"_qs}) await(b.sync.entities.loadTable(table));
            ASSERT_TRUE(await(untilListed(b.appointments.observeAppointmentsWithDetails(), {*booked}, std::chrono::seconds(10))));
        }

        auto rosterB = b.roster(id);
        ASSERT_EQ(rosterB->state().shiftsPerDate.size(), 2u);
        auto rosterA = a.roster(id);
        rosterA->upsertDay(d3, {range(8, 0, 12, 0)});
        ASSERT_TRUE(await(rosterA->save()));
        ASSERT_TRUE(spinUntil([&] { return b.cachedShifts(id).size() == 3; }, 10000)) << "A's day reaches B's cache";

        rosterB->deleteDay(d2);
        QCoro::Task<bool> saving = rosterB->save();
        if (withConflict)
            EXPECT_EQ(ignoreTheConflicts(), u"Anna Berg hat 1 zukünftigen Termin außerhalb des neuen Dienstplans."_qs);
        EXPECT_TRUE(await(std::move(saving)));

        const std::vector<std::string> both{day(d1), day(d3)};
        EXPECT_EQ(storedShifts(id), both) << "A's day was lost";
        EXPECT_EQ(b.cachedShifts(id), both);
        EXPECT_TRUE(spinUntil([&] { return a.cachedShifts(id) == both; }, 10000)) << "B's removal reaches A";
        EXPECT_EQ(rosterB->sortedDates(), (std::vector<QDate>{d1, d3})) << "B's page shows what is stored";
        EXPECT_EQ(b.toasts.of(u"info"_qs), QStringList{u"Dienstplan aktualisiert."_qs});
        if (booked) EXPECT_EQ(readRow("appointment", *booked)["status"], "planned");
    }
}

// A therapist deleted at one desk while the other saves its hours and its roster: both refused and
// told as the other editors tell a deleted record, nothing written.
TEST_F(WorkingTimeTwoDesksITest, SavesForATherapistDeletedAtTheOtherDeskAreRefusedAndTold) {
    const Practice practice = createPractice(u"Praxis Gelöscht"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    Desk a(practice.adminEmail), b(practice.adminEmail);
    {
        auto seed = a.page(id);
        WorkingHoursPlan plan;
        plan[0][1] = {range(8, 0, 12, 0)};
        ASSERT_TRUE(await(seed->saveWorkingHoursPlan(1, plan)));
        auto roster = a.roster(id);
        roster->upsertDay(nextMonday().addDays(7), {range(8, 0, 12, 0)});
        ASSERT_TRUE(await(roster->save()));
    }
    await(b.sync.children.loadTable(u"therapist_working_hours"_qs));
    await(b.sync.children.loadTable(u"therapist_shifts"_qs));
    auto pageB = b.page(id);
    ASSERT_TRUE(pageShows(*pageB, b, id, {"0/1 08:00-12:00"}));
    auto rosterB = b.roster(id);
    const std::vector<std::string> hoursBefore = storedHours(id), shiftsBefore = storedShifts(id);

    ASSERT_TRUE(await(a.page(id)->deleteTherapist()));
    ASSERT_EQ(readRow("therapist", id)["deleted"], true);

    WorkingHoursPlan planB = working_hours::planFromRows(pageB->openedWorkingHours().rows);
    planB[0][2] = {range(9, 0, 17, 0)};
    EXPECT_FALSE(await(pageB->saveWorkingHoursPlan(1, planB, pageB->openedWorkingHours())));
    rosterB->upsertDay(nextMonday().addDays(8), {range(9, 0, 17, 0)});
    EXPECT_FALSE(await(rosterB->save()));
    EXPECT_EQ(b.toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Der Therapeut wurde inzwischen gelöscht."_qs},
                                                          {u"blocked"_qs, u"Der Therapeut wurde inzwischen gelöscht."_qs}}));
    EXPECT_TRUE(b.toasts.reported.isEmpty()) << "nothing failed at this desk";
    EXPECT_EQ(storedHours(id), hoursBefore);
    EXPECT_EQ(storedShifts(id), shiftsBefore);
}

// Two desks each adding one of two overlapping times of one day: the later is refused and told, nothing
// of it stored; touching times and another rotation week's times are no overlap.
TEST_F(WorkingTimeTwoDesksITest, OverlappingTimesAddedAtTwoDesksAreRefusedToTheLater) {
    const Practice practice = createPractice(u"Praxis Überschneidung"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    Desk a(practice.adminEmail);
    // A two-week rotation, known to both desks.
    ASSERT_TRUE(await(a.page(id)->saveWorkingHoursPlan(2, {})));
    Desk b(practice.adminEmail);
    auto pageA = a.page(id), pageB = b.page(id);
    ASSERT_TRUE(spinUntil([&] { return pageA->state().therapist && pageA->state().therapist->therapist.rotationWeeks == 2; }, 10000));
    ASSERT_EQ(pageB->openedWorkingHours().rotationWeeks, 2);
    ASSERT_TRUE(pageShows(*pageA, a, id, {}));
    ASSERT_TRUE(pageShows(*pageB, b, id, {}));
    const OpenedWorkingHours openedA = pageA->openedWorkingHours(), openedB = pageB->openedWorkingHours();

    WorkingHoursPlan planA, planB;
    planA[0][0] = {range(8, 0, 12, 0)};
    planA[1][0] = {range(8, 0, 12, 0)};
    ASSERT_TRUE(await(pageA->saveWorkingHoursPlan(2, planA, openedA)));
    planB[0][0] = {range(11, 0, 14, 0)};
    EXPECT_FALSE(await(pageB->saveWorkingHoursPlan(2, planB, openedB)));
    EXPECT_EQ(b.toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Die Arbeitszeiten überschneiden sich mit inzwischen gespeicherten Zeiten. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    const std::vector<std::string> onlyA{"0/0 08:00-12:00", "1/0 08:00-12:00"};
    EXPECT_EQ(storedHours(id), onlyA);
    EXPECT_TRUE(pageShows(*pageB, b, id, onlyA)) << "the refusal brings B's page current";

    // Touching, and in the other rotation week: stored.
    const OpenedWorkingHours reopened = pageB->openedWorkingHours();
    planB = working_hours::planFromRows(reopened.rows);
    planB[0][0].push_back(range(12, 0, 14, 0));
    planB[1][1] = {range(11, 0, 14, 0)};
    EXPECT_TRUE(await(pageB->saveWorkingHoursPlan(2, planB, reopened)));
    EXPECT_EQ(storedHours(id), (std::vector<std::string>{"0/0 08:00-12:00", "0/0 12:00-14:00", "1/0 08:00-12:00",
                                                         "1/1 11:00-14:00"}));

    // The roster's shifts of one date likewise.
    const QDate day = nextMonday().addDays(7);
    auto rosterA = a.roster(id), rosterB = b.roster(id);
    rosterA->upsertDay(day, {range(9, 0, 12, 0)});
    ASSERT_TRUE(await(rosterA->save()));
    rosterB->upsertDay(day, {range(11, 0, 13, 0)});
    EXPECT_FALSE(await(rosterB->save()));
    EXPECT_EQ(b.toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Die Schichten überschneiden sich mit inzwischen gespeicherten Schichten. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    EXPECT_EQ(storedShifts(id), std::vector<std::string>{day.toString(Qt::ISODate).toStdString() + " 09:00-12:00"});
}

// "Termine betroffen" asks about the appointments the change puts outside the working time: adding
// Friday asks about none, an appointment already outside the plan is not asked about at a later save,
// and shortening Monday asks about Monday's appointment alone. The roster likewise.
TEST_F(WorkingTimeTwoDesksITest, TheConflictStepAsksOnlyAboutWhatTheChangePutsOutside) {
    const Practice practice = createPractice(u"Praxis Betroffen"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    Desk d(practice.adminEmail);
    auto page = d.page(id);
    WorkingHoursPlan plan;
    plan[0][0] = {range(8, 0, 18, 0)};
    ASSERT_TRUE(await(page->saveWorkingHoursPlan(1, plan)));
    const QDate monday = nextMonday();
    const qint64 onMonday = d.book(practice, id, monday, 9, 10);
    d.book(practice, id, monday.addDays(2), 9, 10);   // Wednesday: no hours
    d.book(practice, id, monday.addDays(4), 14, 15);  // Friday afternoon
    ASSERT_TRUE(pageShows(*page, d, id, {"0/0 08:00-18:00"}));

    struct Step {
        const char* what;
        std::function<void(WorkingHoursPlan&)> change;
        std::vector<qint64> asked;
    };
    const Step steps[] = {
        {"Friday morning added", [](WorkingHoursPlan& p) { p[0][4] = {range(8, 0, 12, 0)}; }, {}},
        {"Friday longer, still not the afternoon", [](WorkingHoursPlan& p) { p[0][4] = {range(8, 0, 13, 0)}; }, {}},
        {"Monday shortened", [](WorkingHoursPlan& p) { p[0][0] = {range(8, 0, 9, 30)}; }, {onMonday}},
    };
    for (const Step& step : steps) {
        d.recorded.calls.clear();
        const OpenedWorkingHours opened = page->openedWorkingHours();
        WorkingHoursPlan next = working_hours::planFromRows(opened.rows);
        step.change(next);
        EXPECT_TRUE(await(page->saveWorkingHoursPlan(1, next, opened))) << step.what;
        EXPECT_EQ(d.recorded.calls, step.asked.empty() ? std::vector<std::vector<qint64>>{}
                                                       : std::vector<std::vector<qint64>>{step.asked})
            << step.what;
        ASSERT_TRUE(pageShows(*page, d, id, planTexts(next)))
            << step.what;
    }

    // The roster: a day without shifts already held its appointment outside.
    const QDate d1 = monday.addDays(7), d2 = d1.addDays(1), d3 = d1.addDays(2);
    const qint64 onD1 = d.book(practice, id, d1, 9, 10);
    d.book(practice, id, d3, 9, 10);
    {
        auto seed = d.roster(id);
        seed->upsertDay(d1, {range(8, 0, 12, 0)});
        d.recorded.calls.clear();
        ASSERT_TRUE(await(seed->save()));
    }
    EXPECT_TRUE(d.recorded.calls.empty()) << "a first roster puts nothing outside";
    auto adding = d.roster(id);
    adding->upsertDay(d2, {range(8, 0, 12, 0)});
    ASSERT_TRUE(await(adding->save()));
    EXPECT_TRUE(d.recorded.calls.empty()) << "adding a day asks nothing";
    auto removing = d.roster(id);
    removing->deleteDay(d1);
    ASSERT_TRUE(await(removing->save()));
    EXPECT_EQ(d.recorded.calls, (std::vector<std::vector<qint64>>{{onD1}}));
}

}  // namespace
}  // namespace working_time_two_desks
}  // namespace halvex
