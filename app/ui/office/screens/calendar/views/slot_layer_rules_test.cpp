/*
 * Checks the calendar's slot rules on days that are built in memory, with no database or widget
 * involved. Small helpers make therapists, appointments and meetings, and dayOf gathers them in a
 * SlotDay, the value that the rule functions read. The tests go from pointer position to time and
 * column, then to the reasons that block a slot, the route an activation takes, the create length
 * and drag conflicts. The later ones cover what is painted: open areas, absence stripes and
 * labels. Many tests run a table of cases and print the case when one fails, so a new rule usually
 * needs just another row.
 */
#include "ui/office/screens/calendar/views/slot_layer_rules.h"

#include <gtest/gtest.h>

namespace halvex::slotlayer {
namespace {

// Week of Monday 2 March 2026: Tuesday 3, Wednesday 4, Friday 6, Sunday 8.
const QDate kMonday(2026, 3, 2);
const QDate kTuesday(2026, 3, 3);
const QDate kWednesday(2026, 3, 4);
const QDate kFriday(2026, 3, 6);

// Local time, like the rules themselves: the day and minute of a slot are those of the practice's
// clock.
Timestamp at(const QDate& d, int h, int m = 0) { return Timestamp::localFromParts(d, QTime(h, m)); }

// Weekdays count from Monday = 0, so hours(1, 8, 12) is Tuesday 08:00 to 12:00 and hours(6, 9, 12)
// is Sunday. The minutes come after both hours in the parameter list.
TherapistWorkingHour hours(int weekday, int fromH, int toH, int fromM = 0, int toM = 0) {
    return TherapistWorkingHour{.weekday = weekday, .startTime = {fromH, fromM}, .endTime = {toH, toM}};
}

// Starts without working hours, shifts, absences or meetings. Used as it is, such a therapist
// gives kNoWorkingHoursYet, so tests add the hours they need.
TherapistWithDetails therapist(qint64 id, QString first = u"Anna"_qs, QString last = u"Berg"_qs) {
    TherapistWithDetails t;
    t.therapist.id = id;
    t.therapist.firstName = std::move(first);
    t.therapist.lastName = std::move(last);
    t.therapist.color = id % 10;
    return t;
}

// Working every weekday (Monday to Friday) fromH–toH.
TherapistWithDetails weekdays(qint64 id, int fromH, int toH) {
    auto t = therapist(id);
    for (int w = 0; w < 5; ++w) t.workingHours.push_back(hours(w, fromH, toH));
    return t;
}

// The default patient 50 is shared by appointments that don't name one. Tests about double booking
// must pass the patient themselves.
AppointmentWithDetails appointment(qint64 id, qint64 therapistId, Timestamp start, int minutes,
                                   QString status = u"planned"_qs, qint64 patientId = 50) {
    AppointmentWithDetails a;
    a.appointment.id = id;
    a.appointment.therapistId = therapistId;
    a.appointment.patientId = patientId;
    a.appointment.start = start;
    // The cast has to come before the multiplication: in 32-bit int, 36 minutes times 60,000,000
    // microseconds would already overflow.
    a.appointment.end = start.addMicros(qint64(minutes) * 60'000'000);
    a.appointment.status = std::move(status);
    // The therapist's id is held twice, in the appointment row and in the joined therapist, and
    // both must agree.
    a.therapist.id = therapistId;
    return a;
}

// The creation time matters as much as the weekday, because a weekly meeting is in force from its
// creation day on.
TherapistMeeting meeting(qint64 id, int weekday, int fromH, int toH, Timestamp createdAt, QString title = {}) {
    return TherapistMeeting{.id = id, .createdAt = createdAt, .title = std::move(title), .weekday = weekday,
                            .startTime = {fromH, 0}, .endTime = {toH, 0}};
}

// At 1 px per minute from 07:00, a y position equals the minutes since 07:00: 08:00 lies at 60 and
// 12:00 at 300. The width of 300 gives columns of 100 px for three therapists and 150 px for two.
// The pixel values expected further down rest on these numbers.
SlotDay dayOf(const QDate& date, std::vector<TherapistWithDetails> details, SchedulingMode mode = SchedulingMode::fixed) {
    SlotDay d;
    d.date = date;
    d.width = 300;
    d.height = 660;
    d.heightPerMinute = 1;
    d.openingHour = 7;
    d.slotLength = 15;
    d.appointmentDurationMinutes = 30;
    // Sorting here lets tests pass therapists in any order; the columns still run by id.
    d.details = sortedDetails(std::move(details));
    d.mode = mode;
    return d;
}

// Both helpers return the optional type that the rules return, so case tables can mix "no reason"
// and a text.
std::optional<QString> none() { return std::nullopt; }
std::optional<QString> reason(const QString& r) { return r; }

TEST(SlotLayerRules, PositionSnapsDownToTheCellAndStaysInsideTheDay) {
    SlotDay d = dayOf(kTuesday, {therapist(3), therapist(1), therapist(2)});
    // Cells are 15 minutes high. 44.9 is still in the cell from 07:30 to 07:45, while 45.0 already
    // opens the next one.
    EXPECT_EQ(timeAt(d, 44.9), at(kTuesday, 7, 30));
    EXPECT_EQ(timeAt(d, 45.0), at(kTuesday, 7, 45));
    EXPECT_EQ(timeAt(d, 0), at(kTuesday, 7, 0));
    // y = 1019.9 is minute 1439.9 of the day, which snaps down to 23:45. One tenth of a pixel more
    // reaches midnight and has no time on this day.
    EXPECT_EQ(timeAt(d, 1440 - 420 - 0.1), at(kTuesday, 23, 45));
    EXPECT_EQ(timeAt(d, 1440 - 420), std::nullopt);  // minute 1440
    // With opening hour 0, y = -1 lies before midnight and so outside the day.
    d.openingHour = 0;
    EXPECT_EQ(timeAt(d, -1), std::nullopt);

    // Sub-columns left to right by id; outside the layer counts as the outer columns.
    const struct { double x; qint64 id; } columns[] = {{-20, 1}, {0, 1}, {99.9, 1}, {100, 2}, {250, 3}, {900, 3}};
    for (const auto& c : columns) EXPECT_EQ(therapistAt(d, c.x)->id, c.id) << c.x;
    // The pair holds the distances from the left and the right edge, not two x positions. Column 1
    // of three leaves 200 px free on its right. The outer sides keep a 1 px margin, and an unknown
    // id gets the full width.
    EXPECT_EQ(columnBounds(d, 1), (std::pair<double, double>{1, 200}));
    EXPECT_EQ(columnBounds(d, 2), (std::pair<double, double>{100, 100}));
    EXPECT_EQ(columnBounds(d, 3), (std::pair<double, double>{200, 1}));
    EXPECT_EQ(columnBounds(d, 9), (std::pair<double, double>{1, 1}));
    // Backgrounds drop the 1 px margin, so colour reaches the edge of the day.
    EXPECT_EQ(backgroundColumnBounds(d, 1), (std::pair<double, double>{0, 200}));
    EXPECT_EQ(backgroundColumnBounds(d, 9), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(therapistAt(dayOf(kTuesday, {}), 10), std::nullopt);
}

TEST(SlotLayerRules, ScheduleBlockReasonsInFixedMode) {
    // Therapist 1 has a lunch gap on Tuesday and hours on Sunday, which a holiday falls back to.
    auto split = therapist(1);
    split.workingHours = {hours(1, 8, 12), hours(1, 13, 17), hours(6, 9, 12)};  // Tuesdays and Sundays
    split.absences = {TherapistAbsence{.startDate = at(kWednesday, 10), .endDate = at(kWednesday, 11), .reason = u"Krank"_qs}};
    // Wednesday needs hours too, or the absence cases would be decided by missing working time
    // instead of by the absence.
    split.workingHours.push_back(hours(2, 8, 16));
    auto requested = therapist(2);
    requested.workingHours = {hours(2, 8, 16)};
    // Same times as the approved absence of therapist 1, so the two differ in their status and not
    // in the overlap.
    requested.absences = {TherapistAbsence{.startDate = at(kWednesday, 10), .endDate = at(kWednesday, 11),
                                           .status = u"requested"_qs}};
    const auto noHours = therapist(4);

    const struct {
        const char* name;
        QDate date;
        bool holiday;
        qint64 therapistId;
        int h, m, d;
        std::optional<QString> expected;
    } cases[] = {
        {"end of the morning", kTuesday, false, 1, 11, 30, 30, none()},
        {"start of the afternoon", kTuesday, false, 1, 13, 0, 30, none()},
        {"across the lunch break", kTuesday, false, 1, 11, 45, 30, reason(kNoWorkingTime)},
        {"a weekday without hours", kMonday, false, 1, 9, 0, 30, reason(kNoWorkingTime)},
        {"holiday without Sunday hours at that time", kTuesday, true, 1, 13, 0, 30, reason(kHoliday)},
        {"holiday inside the Sunday hours", kTuesday, true, 1, 9, 0, 30, none()},
        {"inside an approved absence", kWednesday, false, 1, 10, 30, 15, reason(kAbsent)},
        {"overlapping an absence's start", kWednesday, false, 1, 9, 45, 30, reason(kAbsent)},
        {"touching an absence's start", kWednesday, false, 1, 9, 30, 30, none()},
        {"a requested absence counts for nothing", kWednesday, false, 2, 10, 0, 30, none()},
        {"no working hours at all", kTuesday, false, 4, 9, 0, 30, reason(kNoWorkingHoursYet)},
        {"not among the shown therapists", kTuesday, false, 9, 9, 0, 30, reason(kNoWorkingTime)},
    };
    // The passed Therapist carries just an id; the hours come from the day's details. That is why
    // id 9, which isn't in the details, gives kNoWorkingTime and not kNoWorkingHoursYet.
    for (const auto& c : cases) {
        SlotDay d = dayOf(c.date, {split, requested, noHours});
        d.isHoliday = c.holiday;
        Therapist t;
        t.id = c.therapistId;
        EXPECT_EQ(scheduleBlockReason(d, t, at(c.date, c.h, c.m), c.d), c.expected) << c.name;
    }
}

TEST(SlotLayerRules, ScheduleBlockReasonsInRosterMode) {
    auto t = therapist(1);
    t.shifts = {TherapistShift{.therapistId = 1, .date = Timestamp::localMidnight(kTuesday), .startTime = {8, 0}, .endTime = {12, 0}}};
    // These hours reach 18:00 while the shift ends at 12:00. If roster mode read them, the 13:00
    // case would come out free.
    t.workingHours = {hours(1, 8, 18)};  // ignored in roster mode
    const struct {
        const char* name;
        QDate date;
        bool holiday;
        int h, d;
        std::optional<QString> expected;
    } cases[] = {
        {"inside the shift", kTuesday, false, 9, 60, none()},
        {"after the shift", kTuesday, false, 13, 30, reason(kNoShift)},
        {"holiday with a shift elsewhere", kTuesday, true, 13, 30, reason(kNoShift)},
        {"holiday inside the shift", kTuesday, true, 9, 30, none()},
        {"day without shift", kWednesday, false, 9, 30, reason(kNoShift)},
        {"holiday without shift", kWednesday, true, 9, 30, reason(kHoliday)},
    };
    // In roster mode a shift on the date outweighs the holiday: 09:00 is free and 13:00 gives
    // kNoShift. kHoliday appears when the date has no shift.
    for (const auto& c : cases) {
        SlotDay d = dayOf(c.date, {t}, SchedulingMode::roster);
        d.isHoliday = c.holiday;
        EXPECT_EQ(scheduleBlockReason(d, t.therapist, at(c.date, c.h), c.d), c.expected) << c.name;
    }
    // A therapist with neither shifts nor hours gets the same "no hours yet" reason as in fixed
    // mode.
    EXPECT_EQ(scheduleBlockReason(dayOf(kTuesday, {therapist(2)}, SchedulingMode::roster), therapist(2).therapist,
                                  at(kTuesday, 9), 30),
              reason(kNoWorkingHoursYet));
}

TEST(SlotLayerRules, MeetingsBlockEveryTherapistFromTheirCreationDayOn) {
    // Created on Wednesday 4 March for Mondays: not on Monday 2 March, from Monday 9 March on.
    auto a = weekdays(1, 8, 17);
    auto b = weekdays(2, 8, 17);
    const auto created = at(kWednesday, 15);
    // Both therapists hold the same two meetings. The first title has blanks around it that must
    // be trimmed, and the second is empty, so kMeeting stands in for it.
    a.meetings = b.meetings = {meeting(70, 0, 12, 13, created, u"  Teambesprechung "_qs), meeting(71, 0, 15, 16, created)};
    const QDate nextMonday = kMonday.addDays(7);
    for (const auto& t : {a, b}) {
        EXPECT_EQ(scheduleBlockReason(dayOf(kMonday, {a, b}), t.therapist, at(kMonday, 12), 30), none());
        // 11:45 plus 30 minutes ends at 12:15 and runs into the meeting at 12:00.
        EXPECT_EQ(scheduleBlockReason(dayOf(nextMonday, {a, b}), t.therapist, at(nextMonday, 11, 45), 30),
                  reason(u"Teambesprechung"_qs));
        EXPECT_EQ(scheduleBlockReason(dayOf(nextMonday, {a, b}), t.therapist, at(nextMonday, 15), 15), reason(kMeeting));
        // Starting exactly when the meeting ends is no overlap.
        EXPECT_EQ(scheduleBlockReason(dayOf(nextMonday, {a, b}), t.therapist, at(nextMonday, 13), 30), none());
    }
    // Days are compared, not times: the meeting was created at 15:00 on Wednesday, and Wednesday
    // as a whole no longer counts as before.
    EXPECT_TRUE(beforeCreation(kMonday, created));
    EXPECT_FALSE(beforeCreation(kWednesday, created));

    // Painted once across the column, only where in force, and limiting the create length.
    const auto boxes = buildMeetings(dayOf(nextMonday, {a, b}));
    // Two boxes, not four, although each therapist carries a copy of both meetings.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, u"Teambesprechung"_qs);
    // 12:00 is 300 minutes after the opening hour, and one hour is 60 px high.
    EXPECT_DOUBLE_EQ(boxes[0].top, 300);
    EXPECT_DOUBLE_EQ(boxes[0].height, 60);
    EXPECT_EQ(boxes[1].title, kMeeting);
    EXPECT_TRUE(buildMeetings(dayOf(kMonday, {a, b})).empty());
    // From 09:00 the meeting at 12:00 leaves 180 minutes. On the Monday before its creation
    // nothing limits the length, so it runs to midnight, 15 hours, past the end of work at 17:00.
    EXPECT_EQ(maxCreateDurationMinutes(dayOf(nextMonday, {a, b}), a.therapist, at(nextMonday, 9)), 180);
    EXPECT_EQ(maxCreateDurationMinutes(dayOf(kMonday, {a, b}), a.therapist, at(kMonday, 9)), 15 * 60);
}

TEST(SlotLayerRules, UnavailabilityAddsTakenSlotsAndTheParallelRule) {
    auto t = weekdays(1, 8, 17);
    SlotDay d = dayOf(kTuesday, {t});
    // One appointment for each way a slot can count: planned, not shown up, deleted (set below),
    // and one that belongs to another therapist.
    d.appointments = {appointment(10, 1, at(kTuesday, 9), 30), appointment(11, 1, at(kTuesday, 10), 30, u"didNotShowUp"_qs),
                      appointment(12, 1, at(kTuesday, 11), 30, u"planned"_qs), appointment(13, 2, at(kTuesday, 12), 30)};
    d.appointments[2].appointment.deleted = true;
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 9, 15)), reason(kTaken));
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 9, 30)), none());  // touching
    // A missed appointment still blocks a normal booking. The last argument asks for a parallel
    // one, which lifts the block here but not for the planned appointment at 09:00.
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 10), {}, false), reason(kTaken));
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 10), {}, true), none());
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 9), {}, true), reason(kTaken));
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 11)), none());  // deleted
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 12)), none());  // another therapist's
    // The parallel rule needs an overlapping appointment to apply to. A free slot answers false,
    // which doesn't mean that it is taken.
    EXPECT_FALSE(allowsParallel(d, t.therapist, at(kTuesday, 12)));             // nothing overlaps
    // With this role even a planned appointment can be doubled, whereas therapist t gets kTaken at
    // the same time.
    auto sport = t;
    sport.therapist.roles = u"sport_therapist"_qs;
    EXPECT_TRUE(allowsParallel(d, sport.therapist, at(kTuesday, 9)));
    // A block reason wins over the parallel allowance.
    EXPECT_EQ(unavailabilityReason(d, t.therapist, at(kTuesday, 7), {}, true), reason(kNoWorkingTime));
}

// Hours and shifts cover the same times, so both modes must take the same routes and differ just
// in the reason for a slot outside them.
TEST(SlotLayerRules, ActivationRoutesByReasonInBothModes) {
    for (const SchedulingMode mode : {SchedulingMode::fixed, SchedulingMode::roster}) {
        auto t = weekdays(1, 8, 17);
        for (QDate day = kMonday; day <= kFriday; day = day.addDays(1))
            t.shifts.push_back({.therapistId = 1, .date = Timestamp::localMidnight(day), .startTime = {8, 0}, .endTime = {17, 0}});
        // No reason text is given, so kAbsent is expected.
        t.absences = {TherapistAbsence{.startDate = at(kTuesday, 14), .endDate = at(kTuesday, 15)}};
        t.meetings = {meeting(5, 1, 12, 13, at(kMonday, 8), u"Teamrunde"_qs)};
        SlotDay d = dayOf(kTuesday, {t, therapist(2)}, mode);
        d.appointments = {appointment(10, 1, at(kTuesday, 9), 30), appointment(11, 1, at(kTuesday, 10), 30, u"canceledLate"_qs)};
        // The one expected value that depends on the mode.
        const QString outside = mode == SchedulingMode::roster ? kNoShift : kNoWorkingTime;
        const struct {
            const char* name;
            qint64 therapistId;
            int h, m;
            bool chooser;
            SlotActivation expected;
        } cases[] = {
            {"free", 1, 8, 0, false, {SlotRoute::create, none()}},
            {"free with the chooser", 1, 8, 0, true, {SlotRoute::chooser, none()}},
            {"outside", 1, 18, 0, false, {SlotRoute::confirmOutside, outside}},
            {"outside with the chooser", 1, 18, 0, true, {SlotRoute::chooser, outside}},
            {"taken", 1, 9, 0, false, {SlotRoute::none, reason(kTaken)}},
            {"taken, chooser asked", 1, 9, 0, true, {SlotRoute::none, reason(kTaken)}},
            {"late cancellation, plain", 1, 10, 0, false, {SlotRoute::none, reason(kTaken)}},
            {"late cancellation, parallel", 1, 10, 0, true, {SlotRoute::chooser, none()}},
            {"absent", 1, 14, 15, true, {SlotRoute::blocked, reason(kAbsent)}},
            {"meeting, even with the chooser", 1, 12, 0, true, {SlotRoute::confirmMeeting, reason(u"Teamrunde"_qs)}},
            {"no hours at all", 2, 9, 0, true, {SlotRoute::promptWorkingHours, reason(kNoWorkingHoursYet)}},
        };
        // The chooser flag replaces the create and confirmOutside routes and opens a
        // late-cancelled slot. It doesn't override a planned appointment, an absence, a meeting or
        // missing hours.
        for (const auto& c : cases) {
            Therapist th;
            th.id = c.therapistId;
            EXPECT_EQ(activateSlot(d, th, at(kTuesday, c.h, c.m), 30, c.chooser), c.expected)
                << c.name << " mode " << int(mode);
        }
        // On a holiday the fixed mode asks about "Feiertag", roster mode without a shift too.
        d.isHoliday = true;
        // The hours cover Monday to Friday, and a holiday takes the Sunday hours, of which there
        // are none. Roster mode is left out because the shift on this Tuesday still holds.
        if (mode == SchedulingMode::fixed)
            EXPECT_EQ(activateSlot(d, t.therapist, at(kTuesday, 8), 30, false), (SlotActivation{SlotRoute::confirmOutside, kHoliday}));
    }
    EXPECT_TRUE(isSoftReason(kHoliday));
    EXPECT_FALSE(isMeetingReason(kNoShift));
    // A meeting reports its title as the reason, so free text such as this must be recognised as a
    // meeting.
    EXPECT_TRUE(isMeetingReason(u"Supervision"_qs));
}

TEST(SlotLayerRules, CreateLengthFollowsThePointerBetweenDefaultAndMaximum) {
    auto t = weekdays(1, 8, 17);
    SlotDay d = dayOf(kTuesday, {t});
    // The appointment at 11:00 sets the limit: 120 minutes from 09:00. The one at 08:00 is earlier
    // and the one at 09:30 belongs to therapist 2, so neither counts.
    d.appointments = {appointment(10, 1, at(kTuesday, 11), 30), appointment(11, 1, at(kTuesday, 8), 30),
                      appointment(12, 2, at(kTuesday, 9, 30), 30)};
    const Timestamp start = at(kTuesday, 9);
    EXPECT_EQ(maxCreateDurationMinutes(d, t.therapist, start), 120);
    // The pointer is given in minutes of the day. At 09:45 it is in the cell that ends at 10:00,
    // which makes 60 minutes; at 09:15 the cell ends at 09:30, which makes 30.
    const struct { int pointerMinute; int expected; } cases[] = {
        {9 * 60, 30},         // the start cell
        {8 * 60, 30},         // above the start
        {9 * 60 + 45, 60},    // the cell ending at 10:00
        {12 * 60, 120},       // beyond the next appointment
        {9 * 60 + 15, 30},
    };
    for (const auto& c : cases) EXPECT_EQ(createDurationMinutes(d, t.therapist, start, c.pointerMinute), c.expected) << c.pointerMinute;

    // A next appointment 15 minutes on: the length stays at the default and the slot is taken.
    d.appointments.push_back(appointment(13, 1, at(kTuesday, 9, 15), 30));
    // The maximum of 15 is now below the default of 30. The default wins, so the ghost keeps its
    // length and the overlap shows up as kTaken.
    EXPECT_EQ(maxCreateDurationMinutes(d, t.therapist, start), 15);
    EXPECT_EQ(createDurationMinutes(d, t.therapist, start, 10 * 60), 30);
    EXPECT_EQ(unavailabilityReason(d, t.therapist, start, 30), reason(kTaken));
    // Nothing later: up to midnight.
    EXPECT_EQ(maxCreateDurationMinutes(d, t.therapist, at(kTuesday, 20)), 240);
}

TEST(SlotLayerRules, DropConflicts) {
    auto a = weekdays(1, 8, 17);
    auto b = weekdays(2, 8, 17);
    SlotDay d = dayOf(kTuesday, {a, b});
    // The dragged appointment is also in the day's list, as on the screen. It must be left out of
    // the comparison, or a move from 09:00 to 09:15 would collide with itself.
    const auto dragged = appointment(10, 1, at(kTuesday, 9), 30, u"planned"_qs, 50);
    // The one at 12:00 is with therapist 2 but has the dragged patient, 50. Dropping on therapist
    // 1 at 12:00 therefore conflicts even though that column is free.
    d.appointments = {dragged, appointment(11, 2, at(kTuesday, 10), 30, u"planned"_qs, 60),
                      appointment(12, 2, at(kTuesday, 12), 30, u"planned"_qs, 50)};
    const struct { const char* name; qint64 target; int h, m; bool conflict; } cases[] = {
        {"onto itself, moved a little", 1, 9, 15, false},
        {"free time of the other therapist", 2, 9, 0, false},
        {"over another appointment", 2, 10, 15, true},
        {"outside working hours", 1, 17, 0, true},
        {"double booking of the patient", 1, 12, 0, true},
    };
    for (const auto& c : cases) {
        Therapist th;
        th.id = c.target;
        EXPECT_EQ(hasDragConflict(d, dragged, at(kTuesday, c.h, c.m), th), c.conflict) << c.name;
    }
}

TEST(SlotLayerRules, WindowArithmetic) {
    using W = std::vector<MinuteWindow>;
    // Windows are minutes of the day with an exclusive end, so 960 to 1000 takes nothing from 480
    // to 960. For the third row, taking 700 to 800 out removes 20 minutes from each window, and
    // the intersection holds those same 40 minutes.
    const struct { W w, x, subtracted, intersected; } cases[] = {
        {{{480, 960}}, {}, {{480, 960}}, {}},
        {{{480, 960}}, {{600, 660}}, {{480, 600}, {660, 960}}, {{600, 660}}},
        {{{480, 720}, {780, 1020}}, {{700, 800}}, {{480, 700}, {800, 1020}}, {{700, 720}, {780, 800}}},
        {{{480, 960}}, {{0, 1440}}, {}, {{480, 960}}},
        {{{480, 960}}, {{960, 1000}}, {{480, 960}}, {}},
        {{{480, 960}}, {{400, 500}, {900, 1000}}, {{500, 900}}, {{480, 500}, {900, 960}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(subtractWindows(c.w, c.x), c.subtracted);
        EXPECT_EQ(intersectWindows(c.w, c.x), c.intersected);
    }
}

TEST(SlotLayerRules, OpenAreasMergeWithColouredNeighbours) {
    // The order is top left, top right, bottom left, bottom right.
    const Corners round{16, 16, 16, 16};
    // Only on Tuesdays, so the neighbouring days are blank: two separate areas, all corners round.
    auto split = therapist(1);
    split.workingHours = {hours(1, 8, 12), hours(1, 13, 17)};
    auto areas = buildOpenAreas(dayOf(kTuesday, {split}));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].corners, round);
    EXPECT_EQ(areas[1].corners, round);
    // 08:00 is 60 px below the opening hour, and the four hours to 12:00 are 240 px.
    EXPECT_DOUBLE_EQ(areas[0].top, 60);
    EXPECT_DOUBLE_EQ(areas[0].height, 240);
    EXPECT_EQ(areas[0].color.alpha(), 30);

    // Windows meeting at 12:00: a square joint.
    auto joined = therapist(1);
    joined.workingHours = {hours(1, 8, 12), hours(1, 12, 16)};
    areas = buildOpenAreas(dayOf(kTuesday, {joined}));
    ASSERT_EQ(areas.size(), 2u);
    // Square below and round above for the upper area, the reverse for the lower one, so the two
    // read as one shape.
    EXPECT_EQ(areas[0].corners, (Corners{16, 16, 0, 0}));
    EXPECT_EQ(areas[1].corners, (Corners{0, 0, 16, 16}));

    // Two neighbours with the same hours: one band, square inner corners, 1 px into each other.
    auto a = therapist(1);
    auto b = therapist(2);
    a.workingHours = {hours(1, 8, 16)};
    b.workingHours = {hours(1, 8, 16)};
    areas = buildOpenAreas(dayOf(kTuesday, {a, b}));
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].corners, (Corners{16, 0, 16, 0}));
    EXPECT_EQ(areas[1].corners, (Corners{0, 16, 0, 16}));
    // The columns meet at x = 150, and both areas reach 1 px beyond it, which leaves no gap
    // between them.
    EXPECT_DOUBLE_EQ(areas[0].right, 151);
    EXPECT_DOUBLE_EQ(areas[1].left, 149);

    // The right neighbour starts an hour earlier: a concave corner at the top right of the left one.
    b.workingHours = {hours(1, 7, 16)};
    std::vector<InvertedCorner> bites;
    areas = buildOpenAreas(dayOf(kTuesday, {a, b}), &bites);
    ASSERT_EQ(bites.size(), 1u);
    // The left area starts at 60, so the fill starts at 46.5, just above it. It runs from x = 134
    // to 151 and ends where the left area does. Its bottom right corner is the one that is cut.
    EXPECT_DOUBLE_EQ(bites[0].fillTop, 60 - 16 + 2 + 0.5);
    EXPECT_DOUBLE_EQ(bites[0].fillWidth, 17);
    EXPECT_DOUBLE_EQ(bites[0].fillLeft, 300 - (150 - 1) - 17);
    EXPECT_EQ(bites[0].cutCorners, (Corners{0, 0, 0, 16}));
    // The left area's own corner has to be square here, because the coloured neighbour is already
    // beside it at 08:00.
    EXPECT_EQ(areas[0].corners.topRight, 0);

    // An absence cuts the area; its piece is striped with the reason.
    auto away = therapist(1);
    away.workingHours = {hours(1, 8, 16)};
    away.absences = {TherapistAbsence{.startDate = at(kTuesday, 10), .endDate = at(kTuesday, 11), .reason = u"Fortbildung"_qs}};
    const SlotDay awayDay = dayOf(kTuesday, {away});
    // 08:00 to 16:00 without 10:00 to 11:00 leaves 480 to 600 and 660 to 960.
    EXPECT_EQ(openWindows(awayDay, away), (std::vector<MinuteWindow>{{480, 600}, {660, 960}}));
    const auto stripes = buildAbsenceStripes(awayDay);
    ASSERT_EQ(stripes.size(), 1u);
    EXPECT_EQ(stripes[0].text, u"Fortbildung"_qs);
    EXPECT_EQ(stripes[0].maxLines, 2);
    EXPECT_DOUBLE_EQ(stripes[0].top, 180);
    SlotDay small = awayDay;
    small.heightPerMinute = 0.4;  // 24 px high: no text
    EXPECT_TRUE(buildAbsenceStripes(small)[0].text.isEmpty());
}

TEST(SlotLayerRules, WeekEdgesAndNeighbouringDays) {
    const auto everyDay = weekdays(1, 8, 16);
    // Monday's first column and Friday's last keep square outer corners (weekends hidden).
    EXPECT_EQ(buildOpenAreas(dayOf(kMonday, {everyDay}))[0].corners, (Corners{0, 0, 0, 0}));  // Tuesday coloured
    auto d = dayOf(kFriday, {everyDay});
    EXPECT_EQ(buildOpenAreas(d)[0].corners, (Corners{0, 0, 0, 0}));
    d.showWeekends = true;  // Saturday is blank and Friday no longer the edge
    EXPECT_EQ(buildOpenAreas(d)[0].corners, (Corners{0, 16, 0, 16}));

    // A holiday on the neighbouring day leaves it blank.
    auto w = dayOf(kWednesday, {everyDay});
    // isHoliday describes the day itself; holidayOn is asked about other dates, here the Tuesday
    // to the left. Thursday stays coloured, so the right side remains square.
    w.holidayOn = [](const QDate& day) { return day == kTuesday; };
    EXPECT_EQ(buildOpenAreas(w)[0].corners, (Corners{16, 0, 16, 0}));
    EXPECT_FALSE(crossDayColoredAt(w, -1, true, 9 * 60));
    EXPECT_TRUE(crossDayColoredAt(w, 1, false, 9 * 60));
    // The end of the hours is exclusive: at 16:00 Thursday is blank again.
    EXPECT_FALSE(crossDayColoredAt(w, 1, false, 16 * 60));

    // On a holiday the column takes the Sunday hours; the neighbour test does not substitute them.
    auto sundays = everyDay;
    sundays.workingHours.push_back(hours(6, 9, 12));
    auto holiday = dayOf(kWednesday, {sundays});
    holiday.isHoliday = true;
    EXPECT_EQ(openWindows(holiday, sundays), (std::vector<MinuteWindow>{{540, 720}}));
    auto nextDay = dayOf(kTuesday, {sundays});
    // 14:00 tells the two sets of hours apart: it is within Wednesday's 08:00 to 16:00 and outside
    // the Sunday hours, 09:00 to 12:00.
    EXPECT_TRUE(crossDayColoredAt(nextDay, 1, false, 14 * 60));  // Wednesday's own hours
    EXPECT_TRUE(buildOpenAreas(dayOf(kWednesday, {everyDay}), nullptr).size() == 1);
    // Without Sunday hours a holiday has nothing to open, even though the therapist works on
    // Wednesdays.
    auto noSunday = dayOf(kWednesday, {everyDay});
    noSunday.isHoliday = true;
    EXPECT_TRUE(buildOpenAreas(noSunday).empty());
    EXPECT_TRUE(buildBackgrounds(dayOf(kWednesday, {})).areas.empty());
}

TEST(SlotLayerRules, TherapistLabels) {
    // Returns the label texts from left to right, so the order of columns is checked along with
    // the wording.
    auto names = [](std::vector<TherapistWithDetails> list, std::vector<AppointmentWithDetails> appointments = {}) {
        SlotDay d = dayOf(kTuesday, std::move(list));
        d.appointments = std::move(appointments);
        QStringList out;
        for (const auto& l : buildTherapistLabels(d)) out << l.text;
        return out;
    };
    const auto a = therapist(1, u"Anna"_qs, u"Berg"_qs);
    const auto b = therapist(2, u" Jonas "_qs, u"Klein"_qs);
    const auto c = therapist(3, u"Lea"_qs, u""_qs);
    const auto e = therapist(4, u""_qs, u"Ost"_qs);
    // A single therapist needs no label. Up to three get full names here, and the fourth switches
    // the row to initials.
    EXPECT_EQ(names({a}), QStringList{});
    // Trimming applies to the joined name, not to its parts, so the blank after "Jonas" stays and
    // two blanks remain inside. A missing last name leaves no blank at the end.
    EXPECT_EQ(names({c, a, b}), (QStringList{u"Anna Berg"_qs, u"Jonas  Klein"_qs, u"Lea"_qs}));
    EXPECT_EQ(names({a, b, c, e}), (QStringList{u"AB"_qs, u"JK"_qs, u"L"_qs, u"O"_qs}));
    // An appointment at the top of a column covers its label.
    EXPECT_EQ(names({a, b}, {appointment(1, 2, at(kTuesday, 7), 30)}), QStringList{u"Anna Berg"_qs});
    // Half an hour lower, the appointment starts at y = 30 and both labels stay.
    EXPECT_EQ(names({a, b}, {appointment(1, 2, at(kTuesday, 7, 30), 30)}).size(), 2);
}

TEST(SlotLayerRules, GhostTexts) {
    // 09:05 plus 45 minutes ends at 09:50; the length follows on a second line.
    EXPECT_EQ(createGhostText(at(kTuesday, 9, 5), 45), u"09:05 – 09:50\n45 Min."_qs);
    EXPECT_EQ(withAlpha(QColor(10, 20, 30), 60).alpha(), 60);
}

}  // namespace
}  // namespace halvex::slotlayer
