// The rules of moving appointments off a therapist, as tables of cases. They run in Berlin and in UTC;
// the clock-change days of 2026 (29 March, 25 October) keep their wall-clock minutes and dates.
#include "data/services/therapist/therapist_reassignment_rules.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The dates of the weekly cases are offsets from this Monday: addDays(1) is a Tuesday, addDays(4)
// a Friday and addDays(7) the Monday of the next rotation week. Moving it to another day of the
// week would put it out of step with the weekday numbers in the plans, meetings and working hours.
const QDate kMonday(2026, 3, 23);
const QDate kSpringForward(2026, 3, 29);  // a Sunday: 02:00 becomes 03:00 in Berlin
const QDate kFallBack(2026, 10, 25);      // a Sunday: 03:00 becomes 02:00 in Berlin

// Builds the timestamp from local wall-clock parts, so a case reads the same whichever zone the
// tests run in. Minute and second default to zero: at(kMonday, 12) is noon.
Timestamp at(const QDate& d, int hour, int minute = 0, int second = 0) {
    return Timestamp::localFromParts(d, QTime(hour, minute, second));
}

TimeRange range(int fromHour, int fromMinute, int toHour, int toMinute) {
    return {{fromHour, fromMinute}, {toHour, toMinute}};
}

// Gives each appointment patient 1, as no case tells patients apart. Cases that need a blocker, a
// deleted entry, a treatment or a patient's preference set those fields on the returned value.
AppointmentWithDetails appt(qint64 id, qint64 therapistId, Timestamp start, Timestamp end,
                            QString status = u"planned"_qs) {
    AppointmentWithDetails d;
    d.appointment.id = id, d.appointment.therapistId = therapistId, d.appointment.patientId = 1;
    d.appointment.start = start, d.appointment.end = end, d.appointment.status = status;
    return d;
}

// Keeps the order of the list, so comparing the result with an expected vector checks the order as
// well, unless the caller sorts first. A missing id shows up as 0, which no appointment here uses.
std::vector<qint64> ids(const std::vector<AppointmentWithDetails>& list) {
    std::vector<qint64> out;
    for (const auto& d : list) out.push_back(d.appointment.id.value_or(0));
    return out;
}

// A therapist working 08:00 to 12:00 on the weekdays given (0 = Monday), in rotation week 0.
TherapistWithDetails colleague(qint64 id, std::vector<int> weekdays = {0, 1, 2, 3, 4, 5, 6}, QString roles = u"physiotherapist"_qs) {
    TherapistWithDetails t;
    t.therapist.id = id, t.therapist.firstName = u"T"_qs + QString::number(id), t.therapist.roles = roles;
    // One row per weekday, in the order given; this lets a case reach Tuesday's row as
    // workingHours[1] after colleague(2, {0, 1}). An empty list leaves a therapist without weekly
    // hours.
    for (int day : weekdays) {
        TherapistWorkingHour h;
        h.therapistId = id, h.weekday = day, h.startTime = {8, 0}, h.endTime = {12, 0};
        t.workingHours.push_back(h);
    }
    return t;
}

// Tests two steps in the order the service chains them: futureAppointments narrows the full list
// to one therapist's appointments that are still ahead, then conflictsForAbsence picks from that
// result the ones an absence overlaps. The second step gets neither a therapist nor the time, so
// it relies on the first having filtered.
TEST(TherapistReassignmentRules, FutureAppointmentsAndAbsenceOverlaps) {
    const QDate wed = kMonday.addDays(2);
    const Timestamp now = at(kMonday, 12);
    AppointmentWithDetails blocker = appt(4, 1, at(wed, 9), at(wed, 10));
    blocker.appointment.blocker = true;
    AppointmentWithDetails deleted = appt(7, 1, at(wed, 9), at(wed, 10));
    deleted.appointment.deleted = true;
    const std::vector<AppointmentWithDetails> all{
        appt(1, 1, at(kMonday, 11), at(kMonday, 11, 59)),                 // ended a minute ago
        appt(2, 1, at(kMonday, 12, 30), at(kMonday, 13), u"completed"_qs),  // completed, still ahead
        appt(3, 1, at(wed, 9), at(wed, 10), u"canceledByPatient"_qs),
        blocker, deleted,
        appt(5, 1, at(wed, 15), at(wed, 16)),                              // Wednesday afternoon
        appt(6, 2, at(kMonday, 14), at(kMonday, 15)),                      // another therapist
        appt(8, 1, at(wed, 13), at(wed, 14), u"requested"_qs),
        appt(9, 1, at(wed, 12, 30), at(wed, 13), u"didNotShowUp"_qs),
    };
    const auto future = TherapistReassignmentRules::futureAppointments(all, 1, now);
    // Completed, requested and missed appointments stay in as long as they lie ahead; cancelled,
    // deleted and blocker entries drop out. The result keeps the input order and is not sorted by
    // time: 5 starts at 15:00 but comes before 8 at 13:00 and 9 at 12:30.
    EXPECT_EQ(ids(future), (std::vector<qint64>{2, 5, 8, 9}));

    struct Case {
        const char* name;
        DateTimeRange absence;
        std::vector<qint64> conflicts;
    };
    // Touching ends do not count as an overlap. With an absence from 13:00 to 15:00, appointment 9
    // (12:30 to 13:00) and appointment 5 (from 15:00) stay clear and only 8 (13:00 to 14:00) is
    // hit. An end at exactly 00:00 is special: it stands for the whole of that date, so an absence
    // until Wednesday 00:00 still takes in Wednesday's 15:00 appointment.
    const std::vector<Case> cases{
        {"an end at 00:00 counts the whole end date", {at(kMonday, 0), at(wed, 0)}, {2, 5, 8, 9}},
        {"an end at 12:30 does not reach 13:00", {at(kMonday, 0), at(wed, 12, 30)}, {2}},
        {"an end at the appointment's start does not overlap", {at(wed, 10), at(wed, 12, 30)}, {}},
        {"a start at the appointment's end does not overlap", {at(wed, 13), at(wed, 15)}, {8}},
        {"one minute inside each end overlaps", {at(wed, 12, 59), at(wed, 15, 1)}, {9, 5, 8}},
    };
    for (const Case& c : cases) {
        std::vector<qint64> got = ids(TherapistReassignmentRules::conflictsForAbsence(future, c.absence));
        std::vector<qint64> want = c.conflicts;
        // Sorting both sides makes this table independent of order, so the last case may list 9,
        // 5, 8.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.name;
    }
    // A day-long absence that ends at the midnight of a clock-change day covers that day's evening.
    const auto evening = std::vector{appt(10, 1, at(kSpringForward, 22), at(kSpringForward, 23)),
                                     appt(11, 1, at(kFallBack, 22), at(kFallBack, 23))};
    // Start and end are the same instant. The whole-date reading of a midnight end turns that into
    // one full local day, which in Berlin lasts 23 hours here and 25 hours in the next check, so
    // the 22:00 appointment is hit on both dates.
    EXPECT_EQ(ids(TherapistReassignmentRules::conflictsForAbsence(evening, {at(kSpringForward, 0), at(kSpringForward, 0)})),
              (std::vector<qint64>{10}));
    EXPECT_EQ(ids(TherapistReassignmentRules::conflictsForAbsence(evening, {at(kFallBack, 0), at(kFallBack, 0)})),
              (std::vector<qint64>{11}));
}

// An appointment is covered when one single range holds both its start and its end; equal ends are
// allowed. The comparison works in whole minutes, so 10:00:30 to 11:00:45 passes as 10:00 to
// 11:00, while an end at 11:01 fails against 11:00. The ranges 08:00 to 10:30 and 10:30 to 12:00
// do not cover 10:00 to 11:00, although together they span it.
TEST(TherapistReassignmentRules, CoverageByOneRangeInWallClockMinutes) {
    struct Case {
        const char* name;
        QDate day;
        QTime start, end;
        std::vector<TimeRange> ranges;
        bool covered;
    };
    const std::vector<Case> cases{
        {"inside one range", kMonday, {10, 0}, {11, 0}, {range(8, 0, 11, 0)}, true},
        {"two adjacent ranges are not joined", kMonday, {10, 0}, {11, 0}, {range(8, 0, 10, 30), range(10, 30, 12, 0)}, false},
        {"exactly the range", kMonday, {10, 0}, {11, 0}, {range(10, 0, 11, 0)}, true},
        {"one minute over", kMonday, {10, 0}, {11, 1}, {range(10, 0, 11, 0)}, false},
        {"seconds are ignored", kMonday, {10, 0, 30}, {11, 0, 45}, {range(10, 0, 11, 0)}, true},
        {"no ranges", kMonday, {10, 0}, {11, 0}, {}, false},
        {"the morning after spring forward", kSpringForward, {8, 0}, {9, 0}, {range(8, 0, 9, 0)}, true},
        {"the morning after falling back", kFallBack, {8, 0}, {9, 0}, {range(8, 0, 9, 0)}, true},
        {"the skipped hour's neighbour", kSpringForward, {3, 0}, {4, 0}, {range(3, 0, 4, 0)}, true},
    };
    for (const Case& c : cases) {
        Appointment a;
        // The rule gets instants and has to read them back as local clock time. In Berlin 03:00 on
        // the spring day is only two hours after midnight, so counting elapsed minutes would give
        // 120 instead of 180 and miss the range that starts at 03:00.
        a.start = Timestamp::localFromParts(c.day, c.start);
        a.end = Timestamp::localFromParts(c.day, c.end);
        EXPECT_EQ(TherapistReassignmentRules::coveredByRanges(a, c.ranges), c.covered) << c.name;
    }
}

// Checks two sources of working time against the same six appointments: a rotating weekly plan,
// looked up by rotation week and weekday, and a shift roster, looked up by date. In both, a
// missing entry means no working time, so the appointment is a conflict.
TEST(TherapistReassignmentRules, PlansAndRostersLeaveUncoveredAppointments) {
    const QDate friday = kMonday.addDays(4);
    const QDate nextMonday = kMonday.addDays(7);
    const std::vector<AppointmentWithDetails> future{
        appt(1, 1, at(kMonday, 9), at(kMonday, 10)),            // week 0, Monday
        appt(2, 1, at(friday, 9), at(friday, 10)),              // week 0, Friday
        appt(3, 1, at(nextMonday, 9), at(nextMonday, 10)),      // week 1, Monday
        appt(4, 1, at(nextMonday, 13), at(nextMonday, 14)),     // week 1, Monday afternoon
        appt(5, 1, at(kSpringForward, 9), at(kSpringForward, 10)),
        appt(6, 1, at(kFallBack, 0, 30), at(kFallBack, 1, 30)),  // before the clock change, same local date
    };
    // Appointment 6 runs from 00:30 to 01:30, outside this range and the afternoon one. That is
    // why 6 is expected in each plan case, whatever week its date falls in.
    const std::vector<TimeRange> morning{range(8, 0, 12, 0)};
    const std::vector<TimeRange> afternoon{range(12, 0, 18, 0)};
    struct Case {
        const char* name;
        // Maps a rotation week to its weekdays (0 = Monday), and each weekday to its ranges.
        WorkingHoursPlan plan;
        std::optional<Timestamp> anchor;
        int weeks;
        std::vector<qint64> conflicts;
    };
    const Timestamp anchor = at(kMonday, 0);
    // The week follows from the distance to the anchor: kMonday lies in week 0 and nextMonday,
    // seven days on, in week 1. With afternoon ranges in week 1, appointment 3 (09:00) becomes a
    // conflict and 4 (13:00) is covered, the reverse of the one-week plan. With no week 1 in the
    // plan, both are conflicts. With a count of one, the ranges of week 0 apply to both Mondays,
    // so 3 is covered again although an anchor is given.
    const std::vector<Case> cases{
        {"one week, mornings every day", {{0, {{0, morning}, {4, morning}, {6, morning}}}}, std::nullopt, 1, {4, 6}},
        {"no Friday: every Friday is a conflict", {{0, {{0, morning}, {6, morning}}}}, std::nullopt, 1, {2, 4, 6}},
        {"the second week has its own ranges", {{0, {{0, morning}, {4, morning}, {6, morning}}}, {1, {{0, afternoon}}}},
         anchor, 2, {3, 6}},
        {"a missing week covers nothing", {{0, {{0, morning}, {4, morning}, {6, morning}}}}, anchor, 2, {3, 4, 6}},
        {"the count of one ignores the anchor's weeks", {{0, {{0, morning}, {4, morning}, {6, morning}}}}, anchor, 1, {4, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(TherapistReassignmentRules::conflictsForWorkingHours(future, c.plan, c.anchor, c.weeks)), c.conflicts)
            << c.name;

    // A date may hold several separate ranges, and an appointment needs just one of them: on
    // nextMonday, 3 lies inside 08:00 to 10:00 and 4 fills 13:00 to 14:00 exactly.
    const ShiftRoster roster{{kMonday, morning},
                             {nextMonday, {range(8, 0, 10, 0), range(13, 0, 14, 0)}},
                             {kSpringForward, morning},
                             {kFallBack, {range(0, 0, 2, 0)}}};
    // Friday has no entry; the clock-change days are found by their local date.
    EXPECT_EQ(ids(TherapistReassignmentRules::conflictsForShifts(future, roster)), (std::vector<qint64>{2}));
    // An empty roster means no shifts at all, not freedom from limits, so all six appointments are
    // conflicts.
    EXPECT_EQ(ids(TherapistReassignmentRules::conflictsForShifts(future, {})), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

// Asks one question throughout the table: can colleague 2 take Tuesday 09:00 to 10:00? The cases
// start from the same therapist with hours on that day and change one thing each, so a failing row
// points to a single check inside isFree.
TEST(TherapistReassignmentRules, FreeTest) {
    const QDate tuesday = kMonday.addDays(1);
    const Timestamp start = at(tuesday, 9), end = at(tuesday, 10);
    // The status is unset by default, and the table expects such an absence to count as in force;
    // the one marked as requested does not.
    auto absent = [](Timestamp from, Timestamp to, std::optional<QString> status = std::nullopt) {
        TherapistAbsence a;
        a.therapistId = 2, a.startDate = from, a.endDate = to, a.status = status;
        return a;
    };
    // A meeting in the therapist's list blocks whatever id it carries: the table expects the
    // meeting of therapist 9, and the one with id 0, to keep colleague 2 from being free. What
    // decides is the weekday, the time and the deleted flag.
    auto meeting = [](qint64 therapistId, int weekday, TimeRange r, bool deleted = false) {
        TherapistMeeting m;
        m.therapistId = therapistId, m.weekday = weekday, m.startTime = r.start, m.endTime = r.end, m.deleted = deleted;
        return m;
    };
    auto own = [](QString status, bool blocker = false, bool deleted = false) {
        // Runs from 09:30 to 10:30, so it overlaps only the second half of the hour asked for. The
        // date is built from kMonday again because the lambda captures nothing and cannot use the
        // local tuesday.
        AppointmentWithDetails d = appt(50, 2, at(kMonday.addDays(1), 9, 30), at(kMonday.addDays(1), 10, 30), status);
        d.appointment.blocker = blocker;
        d.appointment.deleted = deleted;
        return d;
    };
    struct Case {
        const char* name;
        // Changes the therapist or the appointment list before the check. Both are built afresh
        // for each case, so no change carries over to the next.
        std::function<void(TherapistWithDetails&, std::vector<AppointmentWithDetails>&)> setUp;
        SchedulingMode mode;
        bool free;
    };
    // Touching is allowed here too: an absence from 07:00 to 09:00 and a meeting from 10:00 leave
    // the hour free, while a meeting until 09:01 takes one minute of it and blocks. Working hours
    // must hold the whole hour, so an end at 09:30 is not enough. Blockers occupy the colleague
    // here, although futureAppointments leaves them out of the appointments to move.
    const std::vector<Case> cases{
        {"works and nothing else", [](auto&, auto&) {}, SchedulingMode::fixed, true},
        {"does not work that weekday", [](auto& t, auto&) { t.workingHours.erase(t.workingHours.begin() + 1); },
         SchedulingMode::fixed, false},
        {"works only until 09:30", [](auto& t, auto&) { t.workingHours[1].endTime = {9, 30}; }, SchedulingMode::fixed, false},
        {"an absence in force", [&](auto& t, auto&) { t.absences.push_back(absent(at(tuesday, 0), at(tuesday, 0))); },
         SchedulingMode::fixed, false},
        {"an absence ending at the start", [&](auto& t, auto&) { t.absences.push_back(absent(at(tuesday, 7), start)); },
         SchedulingMode::fixed, true},
        {"a requested absence is ignored",
         [&](auto& t, auto&) { t.absences.push_back(absent(at(tuesday, 0), at(tuesday, 0), u"requested"_qs)); },
         SchedulingMode::fixed, true},
        {"a meeting of another therapist on Tuesdays",
         [&](auto& t, auto&) { t.meetings.push_back(meeting(9, 1, range(9, 45, 10, 15))); }, SchedulingMode::fixed, false},
        {"a meeting of the whole practice", [&](auto& t, auto&) { t.meetings.push_back(meeting(0, 1, range(8, 0, 9, 1))); },
         SchedulingMode::fixed, false},
        {"a meeting touching the end", [&](auto& t, auto&) { t.meetings.push_back(meeting(2, 1, range(10, 0, 11, 0))); },
         SchedulingMode::fixed, true},
        {"a deleted meeting", [&](auto& t, auto&) { t.meetings.push_back(meeting(2, 1, range(9, 0, 10, 0), true)); },
         SchedulingMode::fixed, true},
        {"a meeting on Wednesdays", [&](auto& t, auto&) { t.meetings.push_back(meeting(2, 2, range(9, 0, 10, 0))); },
         SchedulingMode::fixed, true},
        {"an own planned appointment", [&](auto&, auto& all) { all.push_back(own(u"planned"_qs)); }, SchedulingMode::fixed, false},
        {"an own request", [&](auto&, auto& all) { all.push_back(own(u"requested"_qs)); }, SchedulingMode::fixed, false},
        {"an own blocker", [&](auto&, auto& all) { all.push_back(own(u"planned"_qs, true)); }, SchedulingMode::fixed, false},
        {"an own completed one", [&](auto&, auto& all) { all.push_back(own(u"completed"_qs)); }, SchedulingMode::fixed, false},
        {"an own cancelled one", [&](auto&, auto& all) { all.push_back(own(u"canceledLate"_qs)); }, SchedulingMode::fixed, true},
        {"an own deleted one", [&](auto&, auto& all) { all.push_back(own(u"planned"_qs, false, true)); }, SchedulingMode::fixed, true},
        {"another therapist's appointment",
         [&](auto&, auto& all) { all.push_back(appt(51, 3, start, end)); }, SchedulingMode::fixed, true},
        {"roster mode without a shift", [](auto&, auto&) {}, SchedulingMode::roster, false},
        {"roster mode with a shift that day",
         [&](auto& t, auto&) {
             // Roster mode goes by shifts alone. In the case before this one the colleague still
             // has weekly hours on Tuesday, yet counts as not free because no shift is entered.
             TherapistShift s;
             s.therapistId = 2, s.date = at(tuesday, 0), s.startTime = {8, 0}, s.endTime = {12, 0};
             t.shifts.push_back(s);
         },
         SchedulingMode::roster, true},
    };
    for (const Case& c : cases) {
        TherapistWithDetails t = colleague(2, {0, 1});
        // Appointment 1 plays the one being moved: it fills the very hour asked for but belongs to
        // therapist 1, so it does not stand in the colleague's way.
        std::vector<AppointmentWithDetails> all{appt(1, 1, start, end)};
        c.setUp(t, all);
        EXPECT_EQ(TherapistReassignmentRules::isFree(t, start, end, all, c.mode), c.free) << c.name;
    }
    // A shift of a clock-change day is found by its local date.
    TherapistWithDetails rostered = colleague(2, {});
    TherapistShift s;
    s.therapistId = 2, s.date = at(kFallBack, 0), s.startTime = {8, 0}, s.endTime = {12, 0};
    rostered.shifts.push_back(s);
    EXPECT_TRUE(TherapistReassignmentRules::isFree(rostered, at(kFallBack, 9), at(kFallBack, 10), {}, SchedulingMode::roster));
    // The following day has no shift, so a shift counts for its own date only.
    EXPECT_FALSE(TherapistReassignmentRules::isFree(rostered, at(kFallBack.addDays(1), 9), at(kFallBack.addDays(1), 10), {},
                                                    SchedulingMode::roster));
}

// planTransfer names a target only when there is no choice to make: one other active therapist who
// also fits the role, the treatments and the patient's wish and is free at that time. Otherwise
// the appointment goes to the unassigned list, as with two colleagues who could both take it.
TEST(TherapistReassignmentRules, PlanningOnlyWithExactlyOneOtherActiveTherapist) {
    const QDate tuesday = kMonday.addDays(1);
    Treatment massage;
    massage.id = 70;
    TherapistWithDetails source = colleague(1);
    auto conflict = [&](qint64 id, int hour) { return appt(id, 1, at(tuesday, hour), at(tuesday, hour + 1)); };
    auto inactive = [](TherapistWithDetails t) {
        t.therapist.active = false;
        return t;
    };
    auto deleted = [](TherapistWithDetails t) {
        t.therapist.deleted = true;
        return t;
    };
    struct Case {
        const char* name;
        std::vector<TherapistWithDetails> others;
        // Applied to both conflicts alike, so each case expects either both planned or neither.
        std::function<void(AppointmentWithDetails&)> adjust;
        std::vector<qint64> planned;  // of the appointments 1 (09:00) and 2 (10:00)
    };
    const auto none = [](AppointmentWithDetails&) {};
    // The treatment and gender cases come in pairs, first a requirement the colleague does not
    // meet, then the same one met. The second of each pair shows that the empty result of the
    // first comes from that requirement.
    const std::vector<Case> cases{
        {"one colleague of the role, free", {colleague(2)}, none, {1, 2}},
        {"two colleagues: the user chooses", {colleague(2), colleague(3)}, none, {}},
        {"no colleague", {}, none, {}},
        {"an inactive and a deleted one do not count", {colleague(2), inactive(colleague(3)), deleted(colleague(4))}, none, {1, 2}},
        {"the only colleague has another role", {colleague(2, {0, 1, 2, 3, 4, 5, 6}, u"heilpraktiker"_qs)}, none, {}},
        {"the colleague does not offer the treatment", {colleague(2)},
         [&](AppointmentWithDetails& a) { a.treatments = {massage}; }, {}},
        {"the colleague offers it",
         {[&] {
             TherapistWithDetails t = colleague(2);
             t.treatments = {massage};
             return t;
         }()},
         [&](AppointmentWithDetails& a) { a.treatments = {massage}; }, {1, 2}},
        {"the patient prefers a woman", {colleague(2)},
         [](AppointmentWithDetails& a) { a.patient.preferredTherapistGender = u"female"_qs; }, {}},
        {"the colleague is one",
         {[] {
             TherapistWithDetails t = colleague(2);
             t.therapist.gender = u"female"_qs;
             return t;
         }()},
         [](AppointmentWithDetails& a) { a.patient.preferredTherapistGender = u"female"_qs; }, {1, 2}},
        {"an appointment without id is never planned", {colleague(2)}, [](AppointmentWithDetails& a) { a.appointment.id.reset(); },
         {}},
    };
    for (const Case& c : cases) {
        // The source is part of the list and must not count as its own colleague; otherwise the
        // first case would see two therapists and plan nothing.
        std::vector<TherapistWithDetails> therapists{source};
        therapists.insert(therapists.end(), c.others.begin(), c.others.end());
        std::vector<AppointmentWithDetails> conflicts{conflict(1, 9), conflict(2, 10)};
        for (auto& a : conflicts) c.adjust(a);
        // The conflicts also serve as the full appointment list. They belong to therapist 1, so
        // the colleague has no bookings in these cases.
        const AppointmentTransferPlan plan =
            TherapistReassignmentRules::planTransfer(conflicts, 1, therapists, conflicts, SchedulingMode::fixed);
        EXPECT_EQ(ids(plan.autoTransfers), c.planned) << c.name;
        // Each conflict has to end up in one of the two lists. Even an appointment without an id
        // is not dropped but stays among the unassigned.
        EXPECT_EQ(plan.autoTransfers.size() + plan.unassigned.size(), 2u) << c.name;
        // This has to end the test on a mismatch, because the loop below indexes the list up to
        // the planned count and would otherwise read past its end.
        ASSERT_EQ(plan.targetByAppointmentId.size(), c.planned.size()) << c.name;
        for (std::size_t i = 0; i < c.planned.size(); ++i) {
            EXPECT_EQ(plan.targetByAppointmentId[i].first, c.planned[i]) << c.name;
            EXPECT_EQ(plan.targetByAppointmentId[i].second.id, 2) << c.name;
        }
    }
    // A source without roles takes any colleague; the colleague's own booking at 10:00 keeps that one.
    TherapistWithDetails roleless = colleague(1, {0, 1, 2, 3, 4, 5, 6}, QString());
    const std::vector<AppointmentWithDetails> conflicts{conflict(1, 9), conflict(2, 10)};
    std::vector<AppointmentWithDetails> all = conflicts;
    // Fills the hour of appointment 2 and only touches 1, which ends at 10:00. The decision is
    // made for each appointment on its own: 1 is planned, 2 is left over.
    all.push_back(appt(3, 2, at(tuesday, 10), at(tuesday, 11)));
    const AppointmentTransferPlan plan = TherapistReassignmentRules::planTransfer(
        conflicts, 1, {roleless, colleague(2, {0, 1, 2, 3, 4, 5, 6}, u"heilpraktiker"_qs)}, all, SchedulingMode::fixed);
    EXPECT_EQ(ids(plan.autoTransfers), (std::vector<qint64>{1}));
    EXPECT_EQ(ids(plan.unassigned), (std::vector<qint64>{2}));
    // The plan does not book its own choices: two overlapping appointments both go to the colleague.
    const std::vector<AppointmentWithDetails> overlapping{conflict(1, 9), appt(2, 1, at(tuesday, 9, 30), at(tuesday, 10, 30))};
    // Both appointments are checked against the stored list, where they still belong to therapist
    // 1, so neither sees the other as a booking of the colleague.
    EXPECT_EQ(ids(TherapistReassignmentRules::planTransfer(overlapping, 1, {source, colleague(2)}, overlapping,
                                                           SchedulingMode::fixed)
                      .autoTransfers),
              (std::vector<qint64>{1, 2}));
}

// unfitForTarget works the other way round from planTransfer: the target is already picked, and
// the result names the appointments that this colleague cannot take.
TEST(TherapistReassignmentRules, UnfitForTargetIgnoresTheMovedAppointments) {
    const QDate tuesday = kMonday.addDays(1);
    const TherapistWithDetails target = colleague(2);
    const std::vector<AppointmentWithDetails> moved{
        appt(1, 1, at(tuesday, 9), at(tuesday, 10)),
        appt(2, 1, at(tuesday, 9, 30), at(tuesday, 10, 30)),  // overlaps the first: moved together, no clash
        appt(3, 1, at(tuesday, 11), at(tuesday, 12)),         // the target is booked then
        appt(4, 1, at(tuesday, 13), at(tuesday, 14)),         // after the target's hours
    };
    std::vector<AppointmentWithDetails> all = moved;
    // Takes the second half of appointment 3's hour, which is enough to make 3 unfit. Appointment
    // 4 fails on the working hours instead, as the target's day ends at 12:00.
    all.push_back(appt(5, 2, at(tuesday, 11, 30), at(tuesday, 12)));
    // A moved appointment already stored under the target does not block itself.
    AppointmentWithDetails alreadyThere = moved[0];
    alreadyThere.appointment.therapistId = 2;
    // Only the stored list changes; moved still names therapist 1. If the stored copy counted as a
    // booking of the target, its 09:00 to 10:00 would block appointment 1 itself and also 2, which
    // starts at 09:30, and the result would be 1, 2, 3, 4.
    all[0] = alreadyThere;
    EXPECT_EQ(ids(TherapistReassignmentRules::unfitForTarget(moved, target, all, SchedulingMode::fixed)),
              (std::vector<qint64>{3, 4}));
}

}  // namespace
}  // namespace halvex
