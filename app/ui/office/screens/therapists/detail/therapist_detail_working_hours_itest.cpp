// A therapist's working time against the stand-in: the weekly plan with its rotation in one write after
// the conflict step, the roster of dated shifts, and the accounts the backend refuses.
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "data/database/daos/therapist_dao.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "stand_in.h"
#include "test_support/recording_conflicts_flow.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "test_support/working_time_device.h"
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Pages opened through this device share its one conflicts flow by address, so a test sets the
// flow's answer and reads its calls here. The device has to outlive the pages it opened.
struct PlanDevice : WorkingTimeDevice {
    RecordingConflictsFlow flow;

    explicit PlanDevice(const QString& email) : WorkingTimeDevice(email) {}

    std::unique_ptr<TherapistDetailViewModel> open(qint64 therapistId, OfficeService* office = nullptr) {
        return therapistPage(therapistId, &flow, nullptr, office);
    }

    // The roster editor starts from the snapshot in t, not from a lookup of its own: shifts left
    // out of t are unknown to the page, even when the backend has them.
    std::unique_ptr<ShiftScheduleViewModel> roster(TherapistWithDetails t, ToastService& toasts,
                                                   OfficeService* office = nullptr) {
        return rosterPage(std::move(t), &flow, toasts, office);
    }

    // The therapist's rows at the backend in the order they were stored.
    Json rows(const char* table, qint64 therapistId) {
        // This asks the backend through the client and bypasses the local cache, so it proves what
        // was written and not just what a page shows.
        return await(client->from(QString::fromLatin1(table)).select().eq(u"therapist_id"_qs, therapistId).order(u"id"_qs).rows());
    }
};

// Hours and minutes in reading order: range(9, 5, 12, 0) is 09:05 to 12:00.
TimeRange range(int h1, int m1, int h2, int m2) { return {{h1, m1}, {h2, m2}}; }

// The practice id held until the test releases it: a confirmed change waits there while its page closes.
struct HeldOffice : OfficeService {
    OfficeService& inner;
    // Carries only the signal to go on; the value sent through it is ignored.
    Stream<bool> gate;
    bool held = false;
    explicit HeldOffice(OfficeService& office) : inner(office) {}
    QCoro::Task<qint64> getOfficeId() override {
        // Raised in the same run that then waits on the gate, so a test that sees the flag knows
        // the write has got as far as the practice id and can be released.
        held = true;
        co_await gate.first();
        // The real practice id is asked for only after the release, so the write then goes on with
        // the genuine value.
        co_return co_await inner.getOfficeId();
    }
};

// Whether the page shows a row of the weekday starting at the hour, once it does.
bool showsStart(TherapistDetailViewModel& vm, int weekday, int hour) {
    // Polls because the page follows the cache asynchronously. Until the therapist has loaded
    // there are no rows to look through, hence the null check before the loop.
    return spinUntil([&] {
        if (!vm.state().therapist) return false;
        for (const TherapistWorkingHour& h : vm.state().therapist->workingHours)
            if (h.weekday == weekday && h.startTime.hour == hour) return true;
        return false;
    }, 10000);
}

// The therapist has to be loaded as well as the count right, so waiting for 0 rows means "loaded
// and without a plan", not "nothing loaded yet".
bool planShown(TherapistDetailViewModel& vm, std::size_t rows) {
    return spinUntil([&] { return vm.state().therapist && vm.state().therapist->workingHours.size() == rows; }, 10000);
}

// Turns each row into "week/weekday start-end", both counted from 0 with Monday as day 0:
// Wednesday of the first week from 09:05 to 12:00 reads "0/2 09:05:00-12:00:00".
std::vector<std::string> rowTexts(const Json& rows) {
    std::vector<std::string> out;
    for (const Json& r : rows)
        out.push_back(std::to_string(r["week_index"].get<int>()) + "/" + std::to_string(r["weekday"].get<int>()) + " " +
                      r["start_time"].get<std::string>() + "-" + r["end_time"].get<std::string>());
    return out;
}

// Four saves in a row on one page, each starting from what the one before left: a new rotation,
// the same rotation with other hours, back to one week, and an empty plan. Between them the test
// waits until the page shows the stored row count.
TEST(WorkingHoursPlanITest, PlanAndRotationReachTheBackendAndComeBack) {
    const Practice practice = createPractice(u"Praxis Wochenplan"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PlanDevice d(practice.adminEmail);
    RecordingToasts toasts;
    auto vm = d.open(id);
    ASSERT_TRUE(planShown(*vm, 0));

    // A first two-week rotation: anchored on this week's Monday, a row per range.
    WorkingHoursPlan plan;
    // The first index is the week of the rotation, the second the weekday. Monday gives two rows,
    // Wednesday one and Saturday of the second week one, so four rows are expected.
    plan[0][0] = {range(8, 0, 12, 30), range(13, 0, 17, 0)};
    plan[0][2] = {range(9, 5, 12, 0)};
    plan[1][5] = {range(9, 0, 12, 0)};
    plan[2][1] = {range(8, 0, 9, 0)};  // beyond the rotation: not written
    EXPECT_TRUE(await(vm->saveWorkingHoursPlan(2, plan)));
    // The whole list is compared, so plan and rotation together may give just one message.
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Arbeitszeiten aktualisiert."_qs}}));
    Json rows = d.rows("therapist_working_hours", id);
    EXPECT_EQ(rowTexts(rows), (std::vector<std::string>{"0/0 08:00:00-12:30:00", "0/0 13:00:00-17:00:00",
                                                        "0/2 09:05:00-12:00:00", "1/5 09:00:00-12:00:00"}));
    EXPECT_EQ(rows[0]["office_id"], practice.officeId);
    Json therapist = readRow("therapist", id);
    EXPECT_EQ(therapist["rotation_weeks"], 2);
    // The expected anchor comes from the helper for the current week, so the test does not depend
    // on the day it runs.
    const QString monday = anchorForCurrentWeekIndex().date().toString(u"yyyy-MM-dd"_qs);
    EXPECT_EQ(therapist["rotation_anchor_date"], monday.toStdString());
    // Checks the helper itself: Qt counts Monday as 1, and a wrong weekday in the helper would
    // otherwise pass the comparison above on both sides.
    EXPECT_EQ(QDate::fromString(monday, Qt::ISODate).dayOfWeek(), 1);
    ASSERT_TRUE(planShown(*vm, 4)) << "the cache follows";
    EXPECT_EQ(vm->state().therapist->therapist.rotationWeeks, 2);
    // Reads the cached record directly, since the anchor has to reach the local database along
    // with the week count that the page shows.
    const Therapist cached = *await(d.local.db->therapistDao().getById(id));
    EXPECT_EQ(cached.rotationAnchorDate->date().toString(u"yyyy-MM-dd"_qs), monday);

    // The same rotation again: the therapist record is left alone, the rows replaced.
    const Json touched = therapist["updated_at"];
    // One range takes the place of Monday's two, so the four rows become three: Monday, Wednesday
    // and the second week's Saturday.
    plan[0][0] = {range(7, 0, 11, 0)};
    EXPECT_TRUE(await(vm->saveWorkingHoursPlan(2, plan)));
    EXPECT_EQ(readRow("therapist", id)["updated_at"], touched);
    EXPECT_EQ(d.rows("therapist_working_hours", id).size(), 3u);
    ASSERT_TRUE(planShown(*vm, 3));

    // Back to one week: no anchor, only week index 0.
    EXPECT_TRUE(await(vm->saveWorkingHoursPlan(1, plan)));
    therapist = readRow("therapist", id);
    EXPECT_EQ(therapist["rotation_weeks"], 1);
    EXPECT_TRUE(therapist["rotation_anchor_date"].is_null());
    // Rows left as they were keep their ids, so the order of the ids is no longer the plan's.
    std::vector<std::string> oneWeek = rowTexts(d.rows("therapist_working_hours", id));
    std::sort(oneWeek.begin(), oneWeek.end());
    EXPECT_EQ(oneWeek, (std::vector<std::string>{"0/0 07:00:00-11:00:00", "0/2 09:05:00-12:00:00"}));

    // An empty plan removes every row.
    ASSERT_TRUE(planShown(*vm, 2));
    EXPECT_TRUE(await(vm->saveWorkingHoursPlan(1, {})));
    EXPECT_TRUE(d.rows("therapist_working_hours", id).empty());
    ASSERT_TRUE(planShown(*vm, 0));
}

// Saves a plan that covers the appointment, then one that does not, first with the conflict step
// cancelled and then with it confirmed.
TEST(WorkingHoursPlanITest, UncoveredAppointmentsAreSettledFirst) {
    const Practice practice = createPractice(u"Praxis Konflikt"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PlanDevice d(practice.adminEmail);
    const QDate today = QDate::currentDate();
    // Always a Monday after today: on a Monday (1) it adds 7 days, on a Sunday (7) it adds 1.
    const QDate nextMonday = today.addDays(8 - today.dayOfWeek());
    Patient patient;
    patient.officeId = practice.officeId, patient.firstName = u"Paul"_qs, patient.lastName = u"Kern"_qs;
    Appointment booked;
    // The patient has to be stored first, because the appointment refers to the id that the add
    // returns.
    booked.officeId = practice.officeId, booked.patientId = *await(d.sync.entities.add(patient))->id, booked.therapistId = id;
    booked.start = Timestamp::localFromParts(nextMonday, QTime(15, 0));
    booked.end = Timestamp::localFromParts(nextMonday, QTime(16, 0));
    const qint64 appointmentId = *await(d.sync.entities.add(booked))->id;
    RecordingToasts toasts;
    auto vm = d.open(id);
    ASSERT_TRUE(planShown(*vm, 0));
    WorkingHoursPlan day;
    // 08:00 to 18:00 covers the appointment from 15:00 to 16:00, so this save must not reach the
    // conflict step. The check on the recorded calls further down would show an extra entry if it
    // did.
    day[0][0] = {range(8, 0, 18, 0)};
    ASSERT_TRUE(await(vm->saveWorkingHoursPlan(1, day)));
    ASSERT_TRUE(planShown(*vm, 1));
    // Drops the message of the preparing save, so the later check for an empty list speaks only of
    // the cancelled one.
    toasts.shown.clear();
    WorkingHoursPlan plan;
    plan[0][0] = {range(8, 0, 12, 0)};
    // Both weeks end at 12:00, so the appointment is uncovered whichever week of the rotation next
    // Monday falls in.
    plan[1][0] = {range(8, 0, 12, 0)};
    // Waits until the conflict check finds the appointment. A save made before that could find no
    // conflict and write without asking.
    ASSERT_TRUE(spinUntil([&] { return !await(d.reassignment.conflictsForWorkingHours(id, plan, std::nullopt, 2)).empty(); },
                          10000));

    d.flow.answer = false;
    EXPECT_FALSE(await(vm->saveWorkingHoursPlan(2, plan)));
    // One call for this one appointment: the covering save asked nothing and the cancelled one
    // asked once.
    EXPECT_EQ(d.flow.calls, (std::vector<std::vector<qint64>>{{appointmentId}}));
    EXPECT_EQ(rowTexts(d.rows("therapist_working_hours", id)), std::vector<std::string>{"0/0 08:00:00-18:00:00"})
        << "cancelled: nothing written";
    // Either value stands for a plan without rotation; what matters is that the 2 was not written.
    EXPECT_TRUE(readRow("therapist", id)["rotation_weeks"].is_null() || readRow("therapist", id)["rotation_weeks"] == 1);
    EXPECT_TRUE(toasts.shown.empty());
    d.flow.answer = true;
    EXPECT_TRUE(await(vm->saveWorkingHoursPlan(2, plan)));
    // One Monday row for each of the two weeks has replaced the single long day.
    EXPECT_EQ(d.rows("therapist_working_hours", id).size(), 2u);
    EXPECT_EQ(readRow("therapist", id)["rotation_weeks"], 2);
}

// Rotation and rows are one transaction: a replacement the backend refuses leaves the rotation as it
// was (written one after the other, the new rotation would be read over the old rows).
TEST(WorkingHoursPlanITest, ARefusedReplacementKeepsTheRotation) {
    const Practice practice = createPractice(u"Praxis Transaktion"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PlanDevice d(practice.adminEmail);
    {
        // The page and its recorder end with this block, so the calls below go straight to the
        // backend with no page open on the therapist.
        RecordingToasts toasts;
        auto vm = d.open(id);
        WorkingHoursPlan plan;
        plan[0][1] = {range(8, 0, 12, 0)};
        ASSERT_TRUE(await(vm->saveWorkingHoursPlan(1, plan)));
    }
    // The unknown column is what gets the row refused. The other values are well formed, and the 3
    // weeks sent with it lie within the permitted range, so the refusal can only come from the
    // rows.
    const Json row = {{"therapist_id", id}, {"weekday", 0}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"},
                      {"week_index", 0}, {"no_such_column", 1}};
    EXPECT_THROW(await(d.client->rpc(u"replace_working_hours_plan"_qs, {{"p_therapist_id", id},
                                                                          {"p_rotation_weeks", 3},
                                                                          {"p_rotation_anchor_date", "2026-03-30"},
                                                                          {"p_rows", Json::array({row})}})),
                 BackendException);
    // Neither half of the call may have stayed: still one week without an anchor, not 3 with the
    // anchor sent, and still the Tuesday row from before.
    const Json therapist = readRow("therapist", id);
    EXPECT_EQ(therapist["rotation_weeks"], 1);
    EXPECT_TRUE(therapist["rotation_anchor_date"].is_null());
    EXPECT_EQ(rowTexts(d.rows("therapist_working_hours", id)), (std::vector<std::string>{"0/1 08:00:00-12:00:00"}));
    // Only 1 to 3 weeks.
    EXPECT_THROW(await(d.client->rpc(u"replace_working_hours_plan"_qs, {{"p_therapist_id", id},
                                                                          {"p_rotation_weeks", 4},
                                                                          {"p_rotation_anchor_date", nullptr},
                                                                          {"p_rows", Json::array()}})),
                 BackendException);
}

// Days are stored in the order they were entered and not by date, while the ranges within a day
// are stored by start time.
TEST(WorkingHoursPlanITest, TheRosterIsStoredInItsOrder) {
    const Practice practice = createPractice(u"Praxis Dienstplan"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PlanDevice d(practice.adminEmail);
    RecordingToasts toasts;
    // No shifts are handed over, so the editor starts with an empty roster.
    TherapistWithDetails t{.therapist = *await(d.local.db->therapistDao().getById(id))};
    const QDate d16(2030, 6, 16), d17(2030, 6, 17), d18(2030, 6, 18);
    auto vm = d.roster(t, toasts);
    // Entered with the afternoon first on purpose: the stored rows have 08:00 before 13:00.
    vm->upsertDay(d18, {range(13, 0, 16, 0), range(8, 0, 12, 0)});
    vm->upsertDay(d16, {range(8, 0, 12, 0)});
    vm->upsertDay(d17, {range(9, 0, 10, 0)});
    vm->deleteDay(d17);
    vm->upsertDay(d17, {range(10, 0, 11, 0)});  // a day removed and added again comes last
    // The free text marks a day that already has 08:00 to 12:00 as free, so its range has to go
    // and no row may be written for it.
    vm->applyFreeText(u"16.6.2030 frei"_qs);
    EXPECT_TRUE(await(vm->save()));
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Dienstplan aktualisiert."_qs}}));
    Json rows = d.rows("therapist_shifts", id);
    std::vector<std::string> stored;
    for (const Json& r : rows)
        stored.push_back(r["date"].get<std::string>() + " " + r["start_time"].get<std::string>() + "-" +
                         r["end_time"].get<std::string>());
    // The 18th comes before the 17th because it was entered first and the 17th was entered anew
    // later.
    EXPECT_EQ(stored, (std::vector<std::string>{"2030-06-18 08:00:00-12:00:00", "2030-06-18 13:00:00-16:00:00",
                                                "2030-06-17 10:00:00-11:00:00"}))
        << "the free 16th is not written";
    EXPECT_EQ(rows[0]["office_id"], practice.officeId);
    ASSERT_TRUE(spinUntil([&] { return await(d.sync.children.getAllForParent<TherapistShift>(id)).size() == 3; }, 10000))
        << "the cache follows";

    // Emptied: every shift removed.
    vm->deleteDay(d17);
    vm->deleteDay(d18);
    EXPECT_TRUE(await(vm->save()));
    EXPECT_TRUE(d.rows("therapist_shifts", id).empty());
}

// An administrator first stores a plan and a shift, so that the refused saves have something they
// could wrongly change.
TEST(WorkingHoursPlanITest, ATherapistAccountIsRefused) {
    const Practice practice = createPractice(u"Praxis Rechte Arbeitszeit"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    {
        PlanDevice admin(practice.adminEmail);
        RecordingToasts toasts;
        WorkingHoursPlan plan;
        plan[0][0] = {range(8, 0, 12, 0)};
        // The page is a temporary that lives to the end of the full expression, and so through the
        // await of its save.
        ASSERT_TRUE(await(admin.open(id)->saveWorkingHoursPlan(1, plan)));
        auto roster = admin.roster({.therapist = *await(admin.local.db->therapistDao().getById(id))}, toasts);
        roster->upsertDay(QDate(2030, 1, 7), {range(8, 0, 12, 0)});
        ASSERT_TRUE(await(roster->save()));
    }
    // A device that believes an administrator acts: the backend decides by the account's role.
    PlanDevice d(addPracticeUser(practice.officeId, u"therapist"_qs));
    RecordingToasts toasts;
    auto vm = d.open(id);
    WorkingHoursPlan plan;
    plan[0][3] = {range(9, 0, 10, 0)};
    EXPECT_FALSE(await(vm->saveWorkingHoursPlan(1, plan)));
    // One week equals the stored rotation and two weeks do not, so the two refusals are told
    // differently: the first speaks of the working hours, the second of the rotation.
    EXPECT_FALSE(await(vm->saveWorkingHoursPlan(2, plan)));
    // The roster page shows the stored shifts, as the therapist page hands them to it.
    ASSERT_TRUE(await(d.sync.children.initialLoadFromRemote<TherapistShift>()));
    auto roster = d.roster({.therapist = *await(d.local.db->therapistDao().getById(id)),
                            .shifts = await(d.sync.children.getAllForParent<TherapistShift>(id))},
                           toasts);
    roster->upsertDay(QDate(2030, 1, 8), {range(8, 0, 12, 0)});
    EXPECT_FALSE(await(roster->save()));
    // Three refused saves give exactly three messages, in the order of the attempts.
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"Arbeitszeiten konnten nicht aktualisiert werden."_qs},
                                                        {u"error"_qs, u"Rotation konnte nicht gespeichert werden."_qs},
                                                        {u"error"_qs, u"Dienstplan konnte nicht aktualisiert werden."_qs}}));
    // Everything the administrator stored is still there, and nothing of the Thursday, the
    // rotation of 2 or the second shift was added.
    EXPECT_EQ(rowTexts(d.rows("therapist_working_hours", id)), (std::vector<std::string>{"0/0 08:00:00-12:00:00"}));
    EXPECT_EQ(readRow("therapist", id)["rotation_weeks"], 1);
    EXPECT_EQ(d.rows("therapist_shifts", id).size(), 1u);
}

// Two desks change the weekly plan, each from the rows its page showed, neither cache having the
// other's save: Monday at one and Wednesday at the other keep both. The same day at both refuses the
// second, whose editor keeps what was typed; its cache already holds the stored plan (no reload), so
// the page shows it and the second desk's plan saves from there.
TEST(WorkingHoursPlanITest, TwoDesksChangingTheirOwnDaysKeepBothAndOnlyTheSameDayIsRefused) {
    const Practice practice = createPractice(u"Praxis Zwei Pläne"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    RecordingToasts toasts;
    PlanDevice front(practice.adminEmail);
    WorkingHoursPlan first;
    first[0][0] = {range(8, 0, 12, 0)};
    first[0][2] = {range(8, 0, 12, 0)};
    // Only the first week of the two has hours, so both pages below wait for two rows.
    ASSERT_TRUE(await(front.open(id)->saveWorkingHoursPlan(2, first)));
    PlanDevice back(practice.adminEmail);
    // Both pages are opened and loaded before either saves, so they start from the same Monday and
    // Wednesday.
    auto mine = front.open(id), theirs = back.open(id);
    ASSERT_TRUE(planShown(*mine, 2));
    ASSERT_TRUE(planShown(*theirs, 2));

    // Each desk changes one day and leaves the other as it was shown, the way an editor sends back
    // a whole plan.
    WorkingHoursPlan frontPlan = first, backPlan = first;
    frontPlan[0][0] = {range(9, 0, 13, 0)};
    backPlan[0][2] = {range(14, 0, 18, 0)};
    ASSERT_TRUE(await(mine->saveWorkingHoursPlan(2, frontPlan)));
    // This plan still carries Monday as 08:00 to 12:00, although 09:00 to 13:00 is stored by now.
    // Only the day that differs from what the page showed may be written, so the old Monday must
    // not undo the new one.
    EXPECT_TRUE(await(theirs->saveWorkingHoursPlan(2, backPlan)));
    EXPECT_EQ(toasts.shown.back(), (RecordedToast{u"info"_qs, u"Arbeitszeiten aktualisiert."_qs}));
    const std::vector<std::string> both{"0/0 09:00:00-13:00:00", "0/2 14:00:00-18:00:00"};
    std::vector<std::string> stored = rowTexts(front.rows("therapist_working_hours", id));
    // Rows that were left alone keep older ids, so the texts are sorted before they are compared.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, both) << "one desk's day was lost";
    EXPECT_EQ(readRow("therapist", id)["rotation_weeks"], 2);

    // The same day at both, each from the stored plan.
    for (PlanDevice* desk : {&front, &back}) await(desk->sync.children.loadTable(u"therapist_working_hours"_qs));
    ASSERT_TRUE(showsStart(*mine, 2, 14));
    ASSERT_TRUE(showsStart(*theirs, 0, 9));
    WorkingHoursPlan again;
    again[0][0] = {range(9, 0, 13, 0)};
    again[0][2] = {range(14, 0, 18, 0)};
    frontPlan = again, backPlan = again;
    frontPlan[0][0] = {range(7, 0, 11, 0)};
    backPlan[0][0] = {range(10, 0, 16, 0)};
    // A Friday that nobody else touched, saved together with the disputed Monday. The refusal
    // covers the whole save, so the Friday must not be stored either.
    backPlan[0][4] = {range(8, 0, 9, 0)};
    ASSERT_TRUE(await(mine->saveWorkingHoursPlan(2, frontPlan)));
    EXPECT_FALSE(await(theirs->saveWorkingHoursPlan(2, backPlan)));
    EXPECT_EQ(toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Die Arbeitszeiten wurden inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    stored = rowTexts(front.rows("therapist_working_hours", id));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"0/0 07:00:00-11:00:00", "0/2 14:00:00-18:00:00"}))
        << "the first desk's Monday was overwritten";
    // Without a reload, the second page shows the stored Monday: the refusal brought the cache current.
    EXPECT_TRUE(showsStart(*theirs, 0, 7));
    // The same plan as before is accepted, because it is now compared with the Monday from 07:00
    // that the page shows. This time the Friday is stored with it.
    ASSERT_TRUE(await(theirs->saveWorkingHoursPlan(2, backPlan)));
    stored = rowTexts(front.rows("therapist_working_hours", id));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"0/0 10:00:00-16:00:00", "0/2 14:00:00-18:00:00", "0/4 08:00:00-09:00:00"}));
}

// The roster likewise: days entered at two desks are both kept; the same day at both refuses the
// second, which keeps the day it entered.
TEST(WorkingHoursPlanITest, TwoDesksChangingTheRosterKeepBothAndOnlyTheSameDayIsRefused) {
    const Practice practice = createPractice(u"Praxis Zwei Dienstpläne"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    RecordingToasts toasts;
    const QDate d16(2030, 6, 16), d17(2030, 6, 17), d18(2030, 6, 18);
    PlanDevice front(practice.adminEmail);
    {
        // Stores the day both desks will start from. The first desk then loads the table, so its
        // cache holds the shift before a page is built from it.
        auto seed = front.roster({.therapist = *await(front.local.db->therapistDao().getById(id))}, toasts);
        seed->upsertDay(d16, {range(8, 0, 12, 0)});
        ASSERT_TRUE(await(seed->save()));
    }
    await(front.sync.children.loadTable(u"therapist_shifts"_qs));
    PlanDevice back(practice.adminEmail);
    // Builds what a roster page is opened with from the given device's own cache, so each desk
    // sees only what its device has.
    auto opened = [id](PlanDevice& d) {
        return TherapistWithDetails{.therapist = *await(d.local.db->therapistDao().getById(id)),
                                    .shifts = await(d.sync.children.getAllForParent<TherapistShift>(id))};
    };
    auto mine = front.roster(opened(front), toasts), theirs = back.roster(opened(back), toasts);
    // Both editors must hold the shared day before either changes anything; otherwise the saves
    // would not start from the same roster.
    ASSERT_EQ(mine->state().shiftsPerDate.size(), 1u);
    ASSERT_EQ(theirs->state().shiftsPerDate.size(), 1u);

    mine->upsertDay(d17, {range(9, 0, 10, 0)});
    ASSERT_TRUE(await(mine->save()));
    // This editor was opened before the 17th was stored and does not know of it. Its save may add
    // the 18th but must not remove the 17th as a day missing from its own list.
    theirs->upsertDay(d18, {range(13, 0, 16, 0)});
    EXPECT_TRUE(await(theirs->save()));
    std::vector<std::string> dates;
    for (const Json& r : front.rows("therapist_shifts", id)) dates.push_back(r["date"].get<std::string>());
    EXPECT_EQ(dates, (std::vector<std::string>{"2030-06-16", "2030-06-17", "2030-06-18"})) << "a desk's day was lost";

    // The same day at both.
    mine = front.roster(opened(front), toasts);
    theirs = back.roster(opened(back), toasts);
    mine->upsertDay(d16, {range(7, 0, 9, 0)});
    ASSERT_TRUE(await(mine->save()));
    theirs->upsertDay(d16, {range(14, 0, 15, 0)});
    EXPECT_FALSE(await(theirs->save()));
    EXPECT_EQ(toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Der Dienstplan wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    // rangesOf gives a pointer, so the test stops here on null instead of reading through it in
    // the next line.
    ASSERT_NE(theirs->state().rangesOf(d16), nullptr);
    EXPECT_EQ(theirs->state().rangesOf(d16)->front().start.hour, 14) << "what was entered stays";
    std::vector<std::string> sixteenth;
    for (const Json& r : front.rows("therapist_shifts", id))
        if (r["date"] == "2030-06-16") sixteenth.push_back(r["start_time"].get<std::string>());
    EXPECT_EQ(sixteenth, std::vector<std::string>{"07:00:00"}) << "the first desk's day was overwritten";
    // Reopened from the cache the refusal brought current, the second desk's day saves.
    theirs = back.roster(opened(back), toasts);
    theirs->upsertDay(d16, {range(14, 0, 15, 0)});
    EXPECT_TRUE(await(theirs->save()));
}

}  // namespace
}  // namespace halvex

namespace halvex {
namespace {

// A change confirmed before its page closed is stored and told: the plan, the roster and a new absence,
// each closed while the write waits for the practice id.
TEST(WorkingHoursPlanITest, AChangeConfirmedBeforeThePageClosedIsStillStoredAndTold) {
    const Practice practice = createPractice(u"Praxis Seitenwechsel"_qs);
    const qint64 id = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PlanDevice d(practice.adminEmail);
    RecordingToasts toasts;
    // Takes the page by value, so reset() destroys the last owner while the task is still waiting.
    // The order matters: wait until the write is held, close the page, release the gate, then
    // await the result.
    auto closeWhileHeld = [&](HeldOffice& held, auto vm, QCoro::Task<bool> running) {
        ASSERT_TRUE(spinUntil([&] { return held.held; }));
        vm.reset();
        held.gate.add(true);
        EXPECT_TRUE(await(std::move(running)));
    };

    // Declared before the page and kept to the end of the test, because the running write still
    // uses it after the page is gone.
    HeldOffice planOffice(d.sync.office);
    auto page = d.open(id, &planOffice);
    ASSERT_TRUE(planShown(*page, 0));
    WorkingHoursPlan plan;
    plan[0][0] = {range(8, 0, 12, 0)};
    // A QCoro task starts running when it is called, so the save is already under way before the
    // page is given up. The task is kept apart from the page and outlives it.
    QCoro::Task<bool> storing = page->saveWorkingHoursPlan(1, plan);
    closeWhileHeld(planOffice, std::move(page), std::move(storing));
    EXPECT_EQ(rowTexts(d.rows("therapist_working_hours", id)), std::vector<std::string>{"0/0 08:00:00-12:00:00"});

    HeldOffice rosterOffice(d.sync.office);
    auto roster = d.roster(TherapistWithDetails{.therapist = *await(d.local.db->therapistDao().getById(id))}, toasts,
                           &rosterOffice);
    roster->upsertDay(QDate(2030, 6, 18), {range(8, 0, 12, 0)});
    QCoro::Task<bool> rostering = roster->save();
    closeWhileHeld(rosterOffice, std::move(roster), std::move(rostering));
    EXPECT_EQ(d.rows("therapist_shifts", id).size(), 1u);

    HeldOffice absenceOffice(d.sync.office);
    auto absences = d.open(id, &absenceOffice);
    const Timestamp start = Timestamp::localFromParts(QDate(2030, 7, 1)), end = Timestamp::localFromParts(QDate(2030, 7, 5));
    // This task returns no bool, so it cannot go through closeWhileHeld and the same steps are
    // written out. Its success is read from the stored row and the message.
    QCoro::Task<void> adding = absences->onAddAbsence({start, end}, u"Urlaub"_qs);
    ASSERT_TRUE(spinUntil([&] { return absenceOffice.held; }));
    absences.reset();
    absenceOffice.gate.add(true);
    await(std::move(adding));
    EXPECT_EQ(d.rows("therapist_absence", id).size(), 1u);

    // One message for each of the three changes, in their order, although every page was gone when
    // its write went through.
    EXPECT_EQ(toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Arbeitszeiten aktualisiert."_qs},
                                                        {u"info"_qs, u"Dienstplan aktualisiert."_qs},
                                                        {u"info"_qs, u"Abwesenheit erstellt."_qs}}));
}

}  // namespace
}  // namespace halvex
