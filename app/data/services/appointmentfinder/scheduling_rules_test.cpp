/*
 * Checks the scheduling rules on small hand-built records, mostly as tables with one expected
 * result per row. The helpers at, absence, row and appt supply defaults, so a test spells out
 * mainly the values its rule depends on. Where a rule reads the current time, a ScopedFixedClock
 * sets it to a chosen local instant. Several dates lie on or near the clock changes of 2026, where
 * counting calendar days and counting 24-hour steps give different results in a time zone with
 * those changes.
 */
#include "core/clock.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_exception.h"

#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Timestamp at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min, s));
}

// The default reason is padded with spaces so that the window tests also show it being trimmed. An
// absence without a status is expected to count as in force, just like an approved one.
TherapistAbsence absence(Timestamp start, Timestamp end, std::optional<QString> status = std::nullopt,
                         bool deleted = false, QString reason = u" Urlaub "_qs) {
    return TherapistAbsence{.startDate = start, .endDate = end, .reason = reason, .status = status, .deleted = deleted};
}

// The default hours serve rows whose times do not matter to the test.
TherapistWorkingHour row(int weekday, int weekIndex, TimeOfDay start = {8, 0}, TimeOfDay end = {16, 0}) {
    return TherapistWorkingHour{.weekday = weekday, .startTime = start, .endTime = end, .weekIndex = weekIndex};
}

// The defaults make a live, planned appointment of therapist 1 without a room. A test changes the
// status, room or deleted flag to move it out of the rule's reach.
Appointment appt(qint64 id, qint64 patient, Timestamp start, Timestamp end, QString status = u"planned"_qs,
                 std::optional<qint64> room = std::nullopt, qint64 therapist = 1, bool deleted = false) {
    Appointment a;
    a.id = id;
    a.patientId = patient;
    a.therapistId = therapist;
    a.roomId = room;
    a.start = start;
    a.end = end;
    a.status = status;
    a.deleted = deleted;
    return a;
}

}  // namespace

// The expected index is the number of weeks between two Mondays, wrapped into the rotation length,
// never negative.
TEST(SchedulingRules, RotationWeeksCountByCalendarWeeks) {
    EXPECT_EQ(mondayOfWeek({2024, 1, 3}), Timestamp::utcFromParts({2024, 1, 1}));
    EXPECT_EQ(mondayOfWeek({2024, 3, 31}), Timestamp::utcFromParts({2024, 3, 25}));  // Sunday of the spring change
    EXPECT_EQ(rotationEpochMonday(), Timestamp::utcFromParts({2024, 1, 1}));

    struct Case {
        QDate date;
        std::optional<Timestamp> anchor;
        int weeks;
        int index;
    };
    // Without an anchor, weeks count from 1 January 2024: 15 January is two weeks on, so index 2
    // of 3, and 25 December 2023 is one week before, which wraps to 1 of 2. Lengths 1 and 0 both
    // expect week 0. With the anchor in the week of 9 March 2026, 4 March is one week earlier and
    // wraps to 2 of 3. From 23 March to 26 October are 31 weeks, hence 1, and a week later 0.
    const std::vector<Case> cases = {
        {{2024, 1, 1}, std::nullopt, 2, 0},
        {{2024, 1, 7}, std::nullopt, 2, 0},
        {{2024, 1, 8}, std::nullopt, 2, 1},
        {{2023, 12, 25}, std::nullopt, 2, 1},
        {{2023, 12, 31}, std::nullopt, 2, 1},
        {{2024, 1, 15}, std::nullopt, 3, 2},
        {{2026, 6, 10}, std::nullopt, 1, 0},
        {{2026, 6, 10}, std::nullopt, 0, 0},
        // Anchored in the middle of a week; the week before the anchor counts backwards.
        {{2026, 3, 12}, at(2026, 3, 11), 3, 0},
        {{2026, 3, 4}, at(2026, 3, 11), 3, 2},
        // Across both clock changes of 2026: calendar weeks, not 168-hour steps.
        {{2026, 3, 30}, at(2026, 3, 23), 2, 1},
        {{2026, 10, 26}, at(2026, 3, 23), 2, 1},
        {{2026, 11, 2}, at(2026, 3, 23), 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotationWeekIndex(qint64(c.weeks), c.anchor, c.date), c.index)
            << c.date.toString(Qt::ISODate).toStdString();

    // Late on Sunday the week is still the one that began on Monday the 23rd. The clock is set in
    // local time, while the anchor comes back as a UTC date.
    ScopedFixedClock clock(at(2026, 3, 29, 23, 30));  // a Sunday
    EXPECT_EQ(anchorForCurrentWeekIndex(), Timestamp::utcFromParts({2026, 3, 23}));
}

// One therapist with rows, shifts and meetings is queried in both modes, and later steps change
// that same record, so the order of the checks matters.
TEST(SchedulingRules, WorkingPeriodsFollowRotationAndMode) {
    TherapistWithDetails t;
    t.therapist.rotationWeeks = 2;  // no anchor: weeks from Monday 1 January 2024
    // Monday has two rows in week 0 and one in week 1, and Wednesday has one in week 0. That gives
    // the counts below: 2 on Monday 1 January, 1 on Monday 8 January, 1 for weekday 2 and 3 for
    // the whole of week 0.
    t.workingHours = {row(0, 0, {8, 0}, {12, 0}), row(0, 1, {13, 0}, {18, 0}), row(2, 0), row(0, 0, {13, 0}, {15, 0})};
    t.shifts = {TherapistShift{.date = at(2024, 1, 9), .startTime = {7, 0}, .endTime = {11, 0}}};
    t.meetings = {TherapistMeeting{.weekday = 1, .startTime = {12, 0}, .endTime = {13, 0}},
                  TherapistMeeting{.weekday = 1, .startTime = {16, 0}, .endTime = {17, 0}, .deleted = true}};

    EXPECT_EQ(workingHoursOnDate(t, {2024, 1, 1}).size(), 2u);
    EXPECT_EQ(workingHoursOnDate(t, {2024, 1, 8}).size(), 1u);
    EXPECT_EQ(workingHoursOnDate(t, {2024, 1, 8})[0].startTime, (TimeOfDay{13, 0}));
    EXPECT_EQ(workingHoursForWeekday(t, {2024, 1, 1}, 2).size(), 1u);
    EXPECT_EQ(workingHoursForWeek(t, 0).size(), 3u);

    const auto fixed = availabilityPeriodsForDate(t, {2024, 1, 1}, SchedulingMode::fixed);
    ASSERT_EQ(fixed.size(), 2u);
    // The second Monday row is stored last, after the Wednesday row, so this also shows that
    // stored order survives the filtering.
    EXPECT_EQ(fixed[1].start, (TimeOfDay{13, 0}));
    // The only shift is on 9 January. Roster mode must not fall back to the working hours that
    // exist for this Monday.
    EXPECT_TRUE(availabilityPeriodsForDate(t, {2024, 1, 1}, SchedulingMode::roster).empty());
    const auto roster = availabilityPeriodsForDate(t, {2024, 1, 9}, SchedulingMode::roster);
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0].end, (TimeOfDay{11, 0}));

    // 9 January 2024 is a Tuesday, weekday 1 in the rows. The deleted meeting at 16:00 has the
    // same weekday and must not appear.
    const auto meetings = meetingWindowsOnDate(t, {2024, 1, 9});
    ASSERT_EQ(meetings.size(), 1u);
    EXPECT_EQ(meetings[0].start, (TimeOfDay{12, 0}));
    EXPECT_TRUE(meetingWindowsOnDate(t, {2024, 1, 10}).empty());

    // A rotation length of one week uses week 0 only.
    t.therapist.rotationWeeks = 1;
    // 8 January was in week 1 under the two-week rotation. Now it falls in week 0 and gets both of
    // that week's Monday rows.
    EXPECT_EQ(workingHoursOnDate(t, {2024, 1, 8}).size(), 2u);

    EXPECT_FALSE(therapistHasNoAvailabilityForMode(t, SchedulingMode::fixed));
    // The working-hour rows stay in place, so the next check shows that roster mode looks at
    // shifts alone.
    t.shifts.clear();
    EXPECT_TRUE(therapistHasNoAvailabilityForMode(t, SchedulingMode::roster));

    Office office;
    EXPECT_EQ(officeSchedulingMode(std::nullopt), SchedulingMode::fixed);
    // The stored mode is matched despite spaces and capitals, whereas the unknown word below gives
    // fixed.
    office.schedulingMode = u" Roster "_qs;
    EXPECT_EQ(officeSchedulingMode(office), SchedulingMode::roster);
    office.schedulingMode = u"rota"_qs;
    EXPECT_EQ(officeSchedulingMode(office), SchedulingMode::fixed);
}

TEST(SchedulingRules, AbsencesCountTheWholeLastDateWhenTheyEndAtMidnight) {
    // An end at exactly 00:00 moves to the last second of that date, while 00:30 is taken as it
    // stands.
    EXPECT_EQ(effectiveAbsenceEnd(absence(at(2026, 5, 10), at(2026, 5, 12))), at(2026, 5, 12, 23, 59, 59));
    EXPECT_EQ(effectiveAbsenceEnd(absence(at(2026, 5, 10), at(2026, 5, 12, 0, 30))), at(2026, 5, 12, 0, 30));

    struct Case {
        TherapistAbsence absence;
        Timestamp from, to;
        bool absent;
    };
    // The first two rows probe the moved end: the afternoon of 12 May is absent, but 13 May is
    // not. Requested and deleted absences do not count. In the sixth row the span ends at 12:00,
    // just as the absence starts, and touching is not overlapping.
    const std::vector<Case> cases = {
        {absence(at(2026, 5, 10), at(2026, 5, 12)), at(2026, 5, 12, 14), at(2026, 5, 12, 15), true},
        {absence(at(2026, 5, 10), at(2026, 5, 12)), at(2026, 5, 13), at(2026, 5, 13, 1), false},
        {absence(at(2026, 5, 10), at(2026, 5, 12), u"requested"_qs), at(2026, 5, 11), at(2026, 5, 11, 1), false},
        {absence(at(2026, 5, 10), at(2026, 5, 12), u"approved"_qs), at(2026, 5, 11), at(2026, 5, 11, 1), true},
        {absence(at(2026, 5, 10), at(2026, 5, 12), std::nullopt, true), at(2026, 5, 11), at(2026, 5, 11, 1), false},
        {absence(at(2026, 5, 10, 12), at(2026, 5, 10, 14)), at(2026, 5, 10, 11), at(2026, 5, 10, 12), false},
        {absence(at(2026, 5, 10, 12), at(2026, 5, 10, 14)), at(2026, 5, 10, 13), at(2026, 5, 10, 13, 30), true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TherapistWithDetails t;
        t.absences = {cases[i].absence};
        EXPECT_EQ(isTherapistAbsentDuring(t, cases[i].from, cases[i].to), cases[i].absent) << "case " << i;
    }
}

TEST(SchedulingRules, AbsenceWindowsOnADate) {
    struct Case {
        TherapistAbsence absence;
        QDate date;
        std::vector<MinuteWindowWithReason> windows;
    };
    // Minutes count from midnight, so 09:30 is 570 and 11:00 is 660. An end at 23:59 is rounded up
    // to 1440, which leaves no free last minute. An absence over several days is clipped to the
    // date asked for, and one that starts and ends at 09:00 gives no window.
    const std::vector<Case> cases = {
        {absence(at(2026, 5, 10, 9, 30), at(2026, 5, 10, 23, 59)), {2026, 5, 10}, {{570, 1440, u"Urlaub"_qs}}},
        {absence(at(2026, 5, 10, 9, 30), at(2026, 5, 12, 11, 0)), {2026, 5, 10}, {{570, 1440, u"Urlaub"_qs}}},
        {absence(at(2026, 5, 10, 9, 30), at(2026, 5, 12, 11, 0)), {2026, 5, 11}, {{0, 1440, u"Urlaub"_qs}}},
        {absence(at(2026, 5, 10, 9, 30), at(2026, 5, 12, 11, 0)), {2026, 5, 12}, {{0, 660, u"Urlaub"_qs}}},
        {absence(at(2026, 5, 10), at(2026, 5, 12)), {2026, 5, 12}, {{0, 1440, u"Urlaub"_qs}}},
        {absence(at(2026, 5, 10), at(2026, 5, 12)), {2026, 5, 13}, {}},
        {absence(at(2026, 5, 10, 9), at(2026, 5, 10, 9)), {2026, 5, 10}, {}},
        {absence(at(2026, 5, 10), at(2026, 5, 12), u"requested"_qs), {2026, 5, 11}, {}},
        // The two clock-change days are whole days too.
        {absence(at(2026, 3, 29), at(2026, 3, 29)), {2026, 3, 29}, {{0, 1440, u"Urlaub"_qs}}},
        {absence(at(2026, 10, 25, 10), at(2026, 10, 26, 0)), {2026, 10, 25}, {{600, 1440, u"Urlaub"_qs}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TherapistWithDetails t;
        t.absences = {cases[i].absence};
        EXPECT_EQ(absenceWindowsWithReasonOnDate(t, cases[i].date), cases[i].windows) << "case " << i;
        // The variant without reasons must find the same number of windows.
        EXPECT_EQ(absenceWindowsOnDate(t, cases[i].date).size(), cases[i].windows.size());
    }
    EXPECT_EQ(absenceRequestPillLabel(1), u"Abwesenheits-Antrag"_qs);
    EXPECT_EQ(absenceRequestPillLabel(3), u"3 Abwesenheits-Anträge"_qs);
    EXPECT_EQ(absenceRequestPillLabel(0), u"0 Abwesenheits-Anträge"_qs);
}

// For the physiotherapist, the live overlapping appointments must all be no-shows or late
// cancellations, and there must be at least one. Deleted ones are ignored, so a deleted
// appointment alone gives the same answer as an empty list. The sport therapist is allowed in both
// cases tried.
TEST(SchedulingRules, ParallelBookingOverOtherAppointments) {
    Therapist physio;
    physio.roles = u"physiotherapist"_qs;
    Therapist sport;
    sport.roles = u"sport_therapist"_qs;
    const Timestamp s = at(2026, 6, 1, 9), e = at(2026, 6, 1, 10);
    const Appointment noShow = appt(1, 5, s, e, u"didNotShowUp"_qs);
    const Appointment late = appt(2, 5, s, e, u"canceledLate"_qs);
    const Appointment planned = appt(3, 5, s, e);
    const Appointment deletedPlanned = appt(4, 5, s, e, u"planned"_qs, std::nullopt, 1, true);

    struct Case {
        std::vector<Appointment> overlapping;
        const Therapist* therapist;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {{}, &physio, false},
        {{noShow}, &physio, true},
        {{noShow, late}, &physio, true},
        {{noShow, planned}, &physio, false},
        {{deletedPlanned}, &physio, false},
        {{deletedPlanned, late}, &physio, true},
        {{planned}, &sport, true},
        {{}, &sport, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(parallelAllowedOver(cases[i].overlapping, *cases[i].therapist), cases[i].allowed) << "case " << i;
}

// A message is expected for the two Rest conflicts with status 409, whatever the letter case of
// their text. The other rows change the kind, status or wording and expect none, so the caller can
// tell an overlap from other failures.
TEST(SchedulingRules, OverlapRefusalMessages) {
    using K = BackendException::Kind;
    const QString patient =
        u"Der Patient hat zu dieser Zeit bereits einen Termin — auch bei einem anderen Therapeuten."_qs;
    const QString therapist = u"Der Zielzeitpunkt überschneidet sich mit einem anderen Termin dieses Therapeuten."_qs;
    struct Case {
        BackendException error;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {BackendException(K::Rest, 409, u"23P01"_qs, u"Overlapping appointment FOR PATIENT 7"_qs), patient},
        {BackendException(K::Rest, 409, u"23P01"_qs, u"overlapping appointment for therapist"_qs), therapist},
        {BackendException(K::Rest, 400, std::nullopt, u"for patient, something else"_qs), std::nullopt},
        {BackendException(K::Function, 409, std::nullopt, u"overlapping"_qs), std::nullopt},
        {BackendException::network(u"overlapping"_qs), std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(appointmentOverlapMessage(cases[i].error), cases[i].message) << "case " << i;
        // The overload for std::exception has to recognise a BackendException behind the base
        // reference. A plain runtime_error gives no message, even with matching words.
        EXPECT_EQ(appointmentOverlapMessage(static_cast<const std::exception&>(cases[i].error)), cases[i].message);
    }
    EXPECT_EQ(appointmentOverlapMessage(std::runtime_error("overlapping for patient")), std::nullopt);
}

// Each of the first five entries fails to clash with the move for a different reason, which leaves
// the sixth as the clash.
TEST(SchedulingRules, PatientDoubleBooking) {
    const Timestamp s = at(2026, 6, 1, 9), e = at(2026, 6, 1, 10);
    const std::vector<Appointment> list = {
        appt(1, 5, s, e),                                                        // the one being moved
        appt(2, 5, at(2026, 6, 1, 8), s),                                        // touches the span
        appt(3, 5, s, e, u"canceledByPatient"_qs),                               // cancelled
        appt(4, 5, s, e, u"planned"_qs, std::nullopt, 1, true),                  // deleted
        appt(5, 6, s, e),                                                        // another patient
        appt(6, 5, at(2026, 6, 1, 9, 30), at(2026, 6, 1, 11), u"requested"_qs),  // the clash
    };
    // The end is passed before the start. Both are Timestamps, so swapping them would still
    // compile. The last argument excludes the appointment being moved.
    const auto clash = patientDoubleBooking(list, e, 5, s, 1);
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->id, 6);
    // Without an excluded id the appointment clashes with itself and is found first in list order.
    EXPECT_EQ(patientDoubleBooking(list, e, 5, s)->id, 1);
    // Patient id 0 never clashes here, although the time span is taken.
    EXPECT_FALSE(patientDoubleBooking(list, e, 0, s));
    EXPECT_FALSE(patientDoubleBooking({list.begin(), list.begin() + 5}, e, 5, s, 1));
}

TEST(SchedulingRules, RoomHintsForOverlappingAppointments) {
    const Timestamp s = at(2026, 6, 1, 9), e = at(2026, 6, 1, 10);
    const std::vector<Appointment> list = {
        appt(1, 5, s, e, u"planned"_qs, 10),  // the edited one
        appt(2, 6, at(2026, 6, 1, 8, 30), at(2026, 6, 1, 9, 15), u"planned"_qs, 11, 3),
        appt(3, 7, at(2026, 6, 1, 9, 45), at(2026, 6, 1, 10, 30), u"requested"_qs, 12, 4),
        appt(4, 8, e, at(2026, 6, 1, 11), u"planned"_qs, 13),  // touches
        appt(5, 8, s, e, u"canceledByOffice"_qs, 14),
        appt(6, 8, s, e),  // no room
        appt(7, 9, at(2026, 6, 1, 9, 50), at(2026, 6, 1, 10, 40), u"planned"_qs, 12, 3),
    };
    const std::map<qint64, QString> names = {{3, u"Anna Berg"_qs}};
    // Id 1 is excluded, and the end again comes before the start. Room 12 has two overlapping
    // appointments, ids 3 and 7, and the hint expected is that of id 7, the later one in both list
    // and start time. Rooms 13 and 14 get no hint, because one appointment only touches the span
    // and the other is cancelled.
    const auto hints = occupiedRoomHintsFor(list, 1, e, s, names);
    EXPECT_EQ(hints, (std::map<qint64, QString>{{11, u"Belegt 08:30–09:15 · Anna Berg"_qs},
                                                {12, u"Belegt 09:50–10:40 · Anna Berg"_qs}}));
    // Entry 2 belongs to therapist 4, who is not in the names map, so the hint ends after the
    // times.
    const auto withoutName = occupiedRoomHintsFor({list[2]}, std::nullopt, e, s, names);
    EXPECT_EQ(withoutName.at(12), u"Belegt 09:45–10:30"_qs);
}

TEST(SchedulingRules, NextAppointmentText) {
    ScopedFixedClock clock(at(2026, 3, 28, 22, 0));  // the evening before the spring clock change
    const QLocale german(QLocale::German, QLocale::Germany);
    PatientWithDetails p;
    EXPECT_EQ(formatAppointmentTime(german, p), QString());
    // 09:30 has already passed at 22:00, yet the text still says today: the wording goes by the
    // date.
    p.nextAppointment = appt(1, 5, at(2026, 3, 28, 9, 30), at(2026, 3, 28, 10));
    EXPECT_EQ(formatAppointmentTime(german, p), u"Heute 09:30"_qs);
    p.nextAppointment = appt(1, 5, at(2026, 3, 29, 8, 5), at(2026, 3, 29, 9));
    EXPECT_EQ(formatAppointmentTime(german, p), u"Morgen 08:05"_qs);
    // From midnight on the 28th to midnight on the 30th only 47 hours pass where the clock
    // changes. Whole 24-hour steps would count one day and say tomorrow, so the days have to be
    // counted by calendar.
    p.nextAppointment = appt(1, 5, at(2026, 3, 30, 8, 5), at(2026, 3, 30, 9));
    EXPECT_EQ(formatAppointmentTime(german, p), u"Mo., 30.03. 08:05"_qs);
}
