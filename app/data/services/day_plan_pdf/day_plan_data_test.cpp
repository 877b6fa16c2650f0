/*
 * Checks the day plan calculations on one fixed Wednesday, from span arithmetic up to complete
 * plan data. Small builders create therapists, working hours, absences and appointments, and the
 * tests adjust single fields where a case needs it. Expected spans are minutes since midnight, so
 * 480 is 08:00. Several cases sit on a boundary, such as touching or empty spans and times around
 * midnight.
 */
#include "data/services/day_plan_pdf/day_plan_data.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace day_plan_detail;

const QDate kDay(2025, 3, 5);  // a Wednesday

// Builds local times because entryFor converts to local time before it takes the minutes.
Timestamp at(int hour, int minute, QDate day = kDay) { return Timestamp::localFromParts(day, QTime(hour, minute)); }

TherapistWithDetails therapist(qint64 id, QString first, QString last, qint64 color = 0) {
    TherapistWithDetails t;
    t.therapist.id = id;
    t.therapist.firstName = std::move(first);
    t.therapist.lastName = std::move(last);
    t.therapist.color = color;
    return t;
}

// The therapist must already have an id, as it is dereferenced here. Weekdays count from Monday as
// 0, so the hours fall on kDay as weekday 2.
void works(TherapistWithDetails& t, int fromHour, int toHour) {
    TherapistWorkingHour h;
    h.therapistId = *t.therapist.id;
    h.weekday = kDay.dayOfWeek() - 1;
    h.startTime = {fromHour, 0};
    h.endTime = {toHour, 0};
    t.workingHours.push_back(h);
}

// Ids count up from 1 for each therapist, so several absences of one therapist stay distinct.
void absent(TherapistWithDetails& t, Timestamp from, Timestamp to, QString reason) {
    TherapistAbsence a;
    a.id = qint64(t.absences.size() + 1);
    a.therapistId = *t.therapist.id;
    a.startDate = from;
    a.endDate = to;
    a.reason = std::move(reason);
    t.absences.push_back(a);
}

// All appointments share id 1 and the same patient; columns are matched by therapist id, so this
// does not matter to the plan.
AppointmentWithDetails appointment(qint64 therapistId, Timestamp start, Timestamp end, QString status = u"planned"_qs) {
    AppointmentWithDetails a;
    a.appointment.id = 1;
    a.appointment.therapistId = therapistId;
    a.appointment.start = start;
    a.appointment.end = end;
    a.appointment.status = std::move(status);
    a.patient.firstName = u"Lena"_qs;
    a.patient.lastName = u"Wagner"_qs;
    return a;
}

TEST(DayPlanDataTest, SpanPieces) {
    EXPECT_EQ(subtractSpans({{480, 960}}, {{720, 780}}), (std::vector<DayPlanSpan>{{480, 720}, {780, 960}}));
    // Removals that reach past the edges trim the span: 400–500 moves its start to 500, and
    // 900–1000 moves its end to 900.
    EXPECT_EQ(subtractSpans({{480, 960}}, {{400, 500}, {900, 1000}}), (std::vector<DayPlanSpan>{{500, 900}}));
    EXPECT_EQ(subtractSpans({{480, 600}}, {{600, 700}}), (std::vector<DayPlanSpan>{{480, 600}})) << "touching only";
    // 700–800 covers the gap between the two spans, so each gives one piece.
    EXPECT_EQ(intersectSpans({{480, 720}, {780, 960}}, {700, 800}), (std::vector<DayPlanSpan>{{700, 720}, {780, 800}}));
    EXPECT_TRUE(intersectSpans({{480, 720}}, {1000, 1100}).empty());
}

TEST(DayPlanDataTest, WorkingTimeLessAbsencesAndTheirLabels) {
    TherapistWithDetails t = therapist(7, u"Anna"_qs, u"Schulz"_qs, 13);
    works(t, 8, 16);
    // A reason made of blanks is trimmed to nothing, so the label falls back to "Abwesend".
    absent(t, at(12, 0), at(13, 0), u"  "_qs);
    absent(t, at(18, 0), at(19, 0), u"Fortbildung"_qs);  // outside the working time
    const auto columns = buildDayPlanColumns({}, kDay, at(7, 0), SchedulingMode::fixed, {t});
    ASSERT_EQ(columns.size(), 1u);
    const DayPlanColumn& c = columns[0];
    EXPECT_EQ(c.workSpans, (std::vector<DayPlanSpan>{{480, 720}, {780, 960}}));
    EXPECT_EQ(c.absences, (std::vector<DayPlanLabeledSpan>{{{720, 780}, u"Abwesend"_qs}}));
    EXPECT_EQ(c.name, u"Anna Schulz"_qs);
    EXPECT_EQ(c.shortName, u"A. Schulz"_qs);
    EXPECT_EQ(c.colorArgb, 0xFF577DBAu) << "colour 13 is index 3";
    EXPECT_EQ(c.darkColorArgb, 0xFF466495u);
    // The 1080–1140 absence was already dropped when the column was built, so the window sees only
    // spans between 480 and 960.
    EXPECT_EQ(dayPlanTimeWindow(columns, {}), std::pair(480, 960)) << "the outside absence does not widen it";

    TherapistWithDetails negative = therapist(8, QString(), u"Berg"_qs, -1);
    const auto other = buildDayPlanColumns({}, kDay, at(7, 0), SchedulingMode::fixed, {negative});
    EXPECT_EQ(other[0].colorArgb, 0xFF9B5B8Fu) << "-1 is index 9";
    // Without a first name there is no initial, so the last name stands alone.
    EXPECT_EQ(other[0].shortName, u"Berg"_qs);
}

TEST(DayPlanDataTest, TilesLeaveOutCancelledAndDeletedAndTakeTheirTexts) {
    TherapistWithDetails t = therapist(7, u"Anna"_qs, u"Schulz"_qs);
    std::vector<AppointmentWithDetails> list;
    // These three and the deleted one below would each add a tile if the filter let them through,
    // and the entry count of 3 would fail.
    for (const char* status : {"canceledByOffice", "canceledByPatient", "canceledLate"})
        list.push_back(appointment(7, at(9, 0), at(10, 0), QString::fromLatin1(status)));
    AppointmentWithDetails deleted = appointment(7, at(9, 0), at(10, 0));
    deleted.appointment.deleted = true;
    list.push_back(deleted);
    // A no-show is not a cancellation, so it keeps its tile. It is added before the 08:00
    // appointment, which makes the expected order depend on the sort.
    AppointmentWithDetails noShow = appointment(7, at(11, 0), at(11, 30), u"didNotShowUp"_qs);
    noShow.patient.firstName = QString();
    list.push_back(noShow);
    AppointmentWithDetails treated = appointment(7, at(8, 0), at(8, 45), u"completed"_qs);
    // Blank names must vanish before joining, or the text would hold a stray comma.
    treated.treatments = {Treatment{.name = u" Krankengymnastik "_qs}, Treatment{.name = u""_qs},
                          Treatment{.name = u"Fango"_qs}};
    treated.room = Room{.name = u" Raum 2 "_qs};
    treated.appointment.homeVisit = true;
    list.push_back(treated);
    AppointmentWithDetails blocked = appointment(7, at(13, 0), at(14, 0));
    blocked.appointment.blocker = true;
    list.push_back(blocked);
    list.push_back(appointment(99, at(9, 0), at(10, 0)));  // a therapist not in the plan

    // With the plan created at 10:00, the appointment that ended at 08:45 is past and the one
    // ending at 11:30 is not.
    const DayPlanPdfData data = buildDayPlanPdfData(list, at(10, 0), kDay, std::nullopt, Office{}, SchedulingMode::fixed, {t});
    ASSERT_EQ(data.columns.size(), 1u);
    const auto& entries = data.columns[0].entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].span, (DayPlanSpan{480, 525}));
    EXPECT_EQ(entries[0].timeText, u"08:00 – 08:45"_qs);
    EXPECT_EQ(entries[0].title, u"Lena Wagner"_qs);
    EXPECT_EQ(entries[0].shortTitle, u"L. Wagner"_qs);
    EXPECT_EQ(entries[0].treatments, u"Krankengymnastik, Fango"_qs);
    EXPECT_EQ(entries[0].room, u"Raum 2"_qs);
    EXPECT_EQ(entries[0].statusLabel, u"Stattgefunden"_qs);
    EXPECT_TRUE(entries[0].isPast);
    EXPECT_TRUE(entries[0].homeVisit);
    EXPECT_EQ(entries[1].shortTitle, u"Wagner"_qs);
    EXPECT_FALSE(entries[1].isPast);
    EXPECT_EQ(entries[2].kind, DayPlanEntryKind::blocker);
    EXPECT_EQ(entries[2].title, u"Freier Termin"_qs);
    EXPECT_EQ(entries[2].shortTitle, u"Frei"_qs);
    EXPECT_TRUE(entries[2].statusLabel.isEmpty());
    // Of the three tiles the blocker is not counted.
    EXPECT_EQ(data.appointmentCount(), 2);

    // The list holds a copy made before this change, so the new note is tested through entryFor
    // directly.
    blocked.appointment.note = u" Teamrunde "_qs;
    const DayPlanEntry withNote = entryFor(blocked, at(10, 0));
    EXPECT_EQ(withNote.title, u"Freier Termin · Teamrunde"_qs);
    EXPECT_EQ(withNote.shortTitle, u"Teamrunde"_qs);
}

TEST(DayPlanDataTest, LanesPerClusterOfOverlappingTiles) {
    // withLanes does not sort, so the spans in each case are given in start order.
    auto tiles = [](std::vector<DayPlanSpan> spans) {
        std::vector<DayPlanEntry> out;
        for (const auto& s : spans) out.push_back(DayPlanEntry{.span = s});
        std::vector<std::pair<int, int>> lanes;
        for (const DayPlanEntry& e : withLanes(out)) lanes.emplace_back(e.lane, e.laneCount);
        return lanes;
    };
    using L = std::vector<std::pair<int, int>>;
    // The first two overlap and end at 630 together; the third starts exactly there and stands
    // alone.
    EXPECT_EQ(tiles({{540, 600}, {570, 630}, {630, 660}}), (L{{0, 2}, {1, 2}, {0, 1}}));
    // The first tile runs until 660, so the third joins the cluster although the second has ended
    // at 600.
    EXPECT_EQ(tiles({{540, 660}, {570, 600}, {600, 630}}), (L{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(tiles({{540, 600}, {600, 660}}), (L{{0, 1}, {0, 1}})) << "touching tiles do not overlap";
    EXPECT_EQ(tiles({{540, 600}}), (L{{0, 1}}));
}

TEST(DayPlanDataTest, TheTimeWindow) {
    struct Case {
        std::vector<DayPlanSpan> spans;
        std::pair<int, int> window;
    };
    // Each case pairs the spans of one column with the window expected for them. In the fifth, 455
    // rounds down to 420 and 1105 rounds up to 1140, which is long enough to need no widening.
    const std::vector<Case> cases{
        {{}, {480, 1080}},
        {{{600, 660}}, {540, 780}},       // 10:00–11:00 gives 09:00–13:00
        {{{0, 30}}, {0, 240}},            // 00:00–00:30 gives 00:00–04:00
        {{{1380, 1440}}, {1200, 1440}},   // 23:00 to past midnight gives 20:00–24:00
        {{{455, 1105}}, {420, 1140}},     // rounded out to whole hours
        {{{500, 500}}, {480, 1080}},      // empty spans count for nothing
    };
    for (const Case& c : cases) {
        DayPlanColumn column;
        // The spans go in as entries alone; working time and absences stay empty and add nothing
        // to the window.
        for (const auto& s : c.spans) column.entries.push_back(DayPlanEntry{.span = s});
        EXPECT_EQ(dayPlanTimeWindow({column}, {}), c.window);
    }
    EXPECT_EQ(dayPlanTimeWindow({}, {}), std::pair(480, 1080)) << "no therapists";
    // A tile past midnight is cut at the end of the day.
    const AppointmentWithDetails late = appointment(7, at(23, 0), at(0, 30, kDay.addDays(1)));
    EXPECT_EQ(entryFor(late, at(7, 0)).span, (DayPlanSpan{1380, 1440}));
}

TEST(DayPlanDataTest, MeetingsOnTheWeekdayOnceEachFromTheirCreationOn) {
    auto meeting = [](qint64 id, int weekday, int from, int to, QString title, QDate created = QDate(2025, 1, 1)) {
        TherapistMeeting m;
        m.id = id;
        m.weekday = weekday;
        m.startTime = {from / 60, from % 60};
        m.endTime = {to / 60, to % 60};
        m.title = std::move(title);
        m.createdAt = Timestamp::localMidnight(created);
        return m;
    };
    TherapistWithDetails a = therapist(1, u"Anna"_qs, u"Schulz"_qs);
    TherapistWithDetails b = therapist(2, u"Ben"_qs, u"Roth"_qs);
    TherapistMeeting removed = meeting(5, 2, 600, 630, u"Alt"_qs);
    removed.deleted = true;
    // Only meetings 1 and 2 remain on kDay: 3 is on a Thursday, 4 has no length, 5 is deleted, and
    // 6 was created one day later. Meeting 1 is listed before the earlier meeting 2, so the result
    // also shows the sort by start.
    a.meetings = {meeting(1, 2, 780, 840, u" Teambesprechung "_qs), meeting(2, 2, 480, 510, u""_qs),
                  meeting(3, 3, 480, 510, u"Donnerstag"_qs), meeting(4, 2, 700, 700, u"Leer"_qs), removed,
                  meeting(6, 2, 900, 930, u"Neu"_qs, QDate(2025, 3, 6))};
    b.meetings = a.meetings;  // every therapist carries the practice's meetings
    const auto bands = buildDayPlanMeetings(kDay, {a, b});
    EXPECT_EQ(bands, (std::vector<DayPlanLabeledSpan>{{{480, 510}, u"Meeting"_qs}, {{780, 840}, u"Teambesprechung"_qs}}));
    // Meetings alone set the window too; 480 to 840 already lies on whole hours and exceeds 240
    // minutes, so it stays as it is.
    EXPECT_EQ(dayPlanTimeWindow({}, bands), std::pair(480, 840));
}

}  // namespace
}  // namespace halvex
