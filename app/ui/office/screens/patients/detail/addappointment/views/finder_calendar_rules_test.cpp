// The planner calendar's geometry: scale and week boxes, control-bar columns and duration choices,
// pointer to snapped time, the visible-day fit, the status of a slot (hard blocks, therapists), range
// subtraction, the per-therapist free/own split, neighbour columns and the rounded and concave
// corners of the backgrounds.
#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_rules.h"

#include <gtest/gtest.h>

namespace halvex::finder {
namespace {

// Friday 13 March 2026; the Monday before is the 9th.
const QDate kDay(2026, 3, 13);
const QDate kMonday(2026, 3, 9);

Timestamp at(int hour, int minute = 0, const QDate& day = kDay) { return Timestamp::localFromParts(day, QTime(hour, minute)); }
DateTimeRange span(int h1, int m1, int h2, int m2, const QDate& day = kDay) { return {at(h1, m1, day), at(h2, m2, day)}; }
QDateTime local(int hour, int minute = 0, const QDate& day = kDay) { return QDateTime(day, QTime(hour, minute)); }

PreviewEvent entry(CalendarEntryType type, DateTimeRange r, std::optional<qint64> therapist = std::nullopt,
                   std::optional<qint64> prescription = std::nullopt) {
    return {.day = Timestamp::localMidnight(r.start.toLocal().date()),
            .start = r.start,
            .end = r.end,
            .payload = PreviewCalendarEvent{.therapistId = therapist, .type = type, .prescriptionId = prescription}};
}

Therapist therapist(qint64 id, const char16_t* first, qint64 color) {
    Therapist t;
    t.id = id, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs, t.color = color;
    return t;
}
const Therapist eva = therapist(1, u"Eva", 0);
const Therapist jonas = therapist(2, u"Jonas", 3);

// A column from 08:00 to 18:00 at 0.42 px per minute, 15-minute steps, 60-minute slots.
FinderColumn column(std::vector<PreviewEvent> events = {}, std::vector<Therapist> others = {}) {
    return {.date = kDay,
            .height = 600 * 0.42,
            .width = 80,
            .heightPerMinute = 0.42,
            .startHour = 8,
            .stepMinutes = 15,
            .durationMinutes = 60,
            .therapist = eva,
            .otherTherapists = std::move(others),
            .events = std::move(events)};
}

TEST(FinderWeekGeometry, ScaleAndWeekBoxes) {
    EXPECT_DOUBLE_EQ(weekScale(30), 2.0);
    EXPECT_DOUBLE_EQ(weekScale(45), 4.0 / 3);
    for (int d : {60, 90, 0}) EXPECT_DOUBLE_EQ(weekScale(d), 1.0) << d;
    EXPECT_DOUBLE_EQ(weekHeightPerMinute(60) * 60, 25.2);

    struct Case {
        double width;
        bool weekends;
        int duration;
        int weeks;
        WeekGrid expected;
    };
    const Case cases[] = {
        // (700 − 16) / 2 = 342; 11 hours × 25 + 53 = 328; five weeks in three rows.
        {700, false, 60, 5, {.perRow = 2, .boxWidth = 342, .boxHeight = 328, .rows = 3, .height = 3 * 328 + 32}},
        {900, true, 60, 2, {.perRow = 1, .boxWidth = 900, .boxHeight = 328, .rows = 2, .height = 2 * 328 + 16}},
        // Too narrow for one week: still one, squeezed; 30-minute slots double the hours.
        {200, false, 30, 1, {.perRow = 1, .boxWidth = 200, .boxHeight = 11 * 50 + 53, .rows = 1, .height = 11 * 50 + 53}},
        {1400, true, 60, 0, {.perRow = 2, .boxWidth = 692, .boxHeight = 328, .rows = 0, .height = 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weekGrid(c.width, c.weekends, 7, 18, c.duration, c.weeks), c.expected) << c.width;
}

TEST(FinderWeekGeometry, WeeksBeginTodayNotOnMonday) {
    EXPECT_EQ(weekFirstDay(kDay, 0), kDay);
    EXPECT_EQ(weekFirstDay(kDay, 2), QDate(2026, 3, 27));
    // Across the spring clock change (29 March) by calendar days.
    EXPECT_EQ(weekFirstDay(QDate(2026, 3, 26), 1), QDate(2026, 4, 2));
}

TEST(FinderControlBar, ColumnsAndDurationChoices) {
    const std::pair<double, int> columns[] = {{499, 1}, {500, 2}, {799, 2}, {800, 4}, {1099, 4}, {1100, 5}};
    for (const auto& [w, n] : columns) EXPECT_EQ(controlBarColumns(w), n) << w;
    EXPECT_DOUBLE_EQ(controlBarFieldWidth(800), (800 - 24) / 4.0);
    EXPECT_DOUBLE_EQ(controlBarFieldWidth(400), 400);

    EXPECT_EQ(durationOptions(20, std::nullopt), (std::vector<int>{15, 20, 30, 40, 60, 80, 90, 100, 120, 150, 180}));
    EXPECT_EQ(durationOptions(30, std::nullopt), (std::vector<int>{15, 20, 30, 60, 90, 120, 150, 180}));
    EXPECT_EQ(durationOptions(30, 45, 25), (std::vector<int>{15, 20, 25, 30, 45, 60, 90, 120, 150, 180}));
}

TEST(FinderColumnPointer, PositionToSnappedTimeRoundsDown) {
    const FinderColumn c = column();
    // One 15-minute step is 6.3 px; a boundary belongs to the later step; x does not matter.
    const std::pair<double, QDateTime> cases[] = {
        {0, local(8, 0)}, {6.2, local(8, 0)}, {6.3, local(8, 15)}, {6.4, local(8, 15)}, {13, local(8, 30)}, {252, local(18, 0)}};
    for (const auto& [y, t] : cases) EXPECT_EQ(c.timeAt(y), t) << y;
    // Above the first hour a step still has a time, down to midnight.
    EXPECT_EQ(c.timeAt(-1), local(7, 45));
    FinderColumn early = column();
    early.startHour = 0;
    EXPECT_FALSE(early.timeAt(-1).has_value());

    FinderColumn late = column();
    late.startHour = 23;
    EXPECT_EQ(late.timeAt(25.19), local(23, 45));
    EXPECT_FALSE(late.timeAt(25.2).has_value()) << "minute 1440 is no time";

    // The visible day ends at 18:00: a slot that ends there fits, one minute more does not.
    EXPECT_EQ(c.calendarEndMinutes(), 18 * 60);
    EXPECT_TRUE(c.fitsInVisibleDay(local(17, 0)));
    EXPECT_FALSE(c.fitsInVisibleDay(local(17, 1)));
    EXPECT_TRUE(c.isWithinThisDay({80, 252}));
    EXPECT_FALSE(c.isWithinThisDay({80.5, 10}));
    EXPECT_FALSE(c.isWithinThisDay({10, -0.1}));

    // Ghost and bubble under it.
    EXPECT_DOUBLE_EQ(c.ghostTop(local(9, 30)), 90 * 0.42);
    EXPECT_DOUBLE_EQ(c.ghostHeight(), 60 * 0.42 - 2);
    EXPECT_DOUBLE_EQ(c.bubbleOffset(local(9, 30)), 150 * 0.42 + 2);
    EXPECT_DOUBLE_EQ(c.bubbleOffset(std::nullopt), 0);
    EXPECT_EQ(hhmm(local(8, 5)), u"08:05"_qs);
}

TEST(FinderColumnStatus, HardBlocksAndTheirTexts) {
    const FinderColumn c = column({entry(CalendarEntryType::patientOld, span(10, 0, 11, 0)),
                                   entry(CalendarEntryType::patientNew, span(14, 0, 15, 0)),
                                   entry(CalendarEntryType::therapistBlocked, span(12, 0, 13, 0)),
                                   entry(CalendarEntryType::patientAvailable, span(15, 0, 16, 30)),
                                   entry(CalendarEntryType::appointmentSuggestion, span(16, 0, 17, 0))});
    struct Case {
        QDateTime t;
        QString status;
        bool hard;
    };
    const Case cases[] = {
        {local(9, 0), kStatusUnavailable, false},  // touches the appointment's start
        {local(11, 0), kStatusUnavailable, false},  // touches its end
        {local(10, 30), kStatusBusy, true},
        {local(14, 45), kStatusBusy, true},  // a confirmed slot
        {local(12, 30), kStatusTherapistBlocked, true},
        {local(15, 0), kStatusAvailable, false},
        // Starts in the window and ends after it, but a suggestion covers it.
        {local(16, 0), kStatusAvailable, false},
        {local(15, 45), kStatusUnavailable, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.statusText(k.t), k.status) << k.t.toString().toStdString();
        EXPECT_EQ(c.isHardBlocked(k.t), k.hard) << k.t.toString().toStdString();
    }
    // A dragged slot never blocks itself.
    EXPECT_EQ(c.statusText(local(14, 30), span(14, 0, 15, 0)), kStatusUnavailable);
    EXPECT_FALSE(c.isHardBlocked(local(14, 30), span(14, 0, 15, 0)));

    FinderColumn holiday = c;
    holiday.isHoliday = true;
    EXPECT_EQ(holiday.statusText(local(9, 0)), kStatusHoliday);
    EXPECT_EQ(holiday.statusText(local(10, 0)), kStatusBusy) << "an appointment comes first";
    EXPECT_TRUE(holiday.isHardBlocked(local(15, 0)));

    EXPECT_EQ(blockedToastText(kStatusBusy), u"Hier liegt bereits ein Termin — bitte eine freie Zeit wählen."_qs);
    EXPECT_EQ(blockedToastText(kStatusHoliday), u"An Feiertagen kann kein Termin angelegt werden."_qs);
    EXPECT_EQ(blockedToastText(kStatusTherapistBlocked), u"Der Therapeut ist zu dieser Zeit nicht verfügbar."_qs);
}

TEST(FinderColumnStatus, SeveralTherapistsNameTheOneWhoTakesTheSlot) {
    // Eva is blocked at noon, Jonas is not; Jonas has a window from 12:00 to 14:00.
    const FinderColumn c = column({entry(CalendarEntryType::therapistBlocked, span(12, 0, 13, 0), 1),
                                   entry(CalendarEntryType::patientAvailable, span(12, 0, 14, 0), 2),
                                   entry(CalendarEntryType::patientAvailable, span(9, 0, 10, 0))},
                                  {jonas});
    EXPECT_FALSE(c.overlapsTherapistBlocked(local(12, 0)));
    EXPECT_EQ(c.statusText(local(12, 0)), u"Patient verfügbar · Jonas Thera"_qs);
    // An entry without therapist is the main therapist's.
    EXPECT_EQ(c.statusText(local(9, 0)), u"Patient verfügbar · Eva Thera"_qs);
    // Neither has a window at 16:00: the first who is not blocked.
    EXPECT_EQ(c.statusText(local(16, 0)), u"Patient nicht verfügbar · Eva Thera"_qs);

    const FinderColumn both = column({entry(CalendarEntryType::therapistBlocked, span(12, 0, 13, 0), 1),
                                      entry(CalendarEntryType::therapistBlocked, span(11, 0, 14, 0), 2)},
                                     {jonas});
    EXPECT_EQ(both.statusText(local(12, 0)), kStatusTherapistBlocked);
    // Alone in the column: never a name.
    EXPECT_EQ(column({entry(CalendarEntryType::patientAvailable, span(9, 0, 10, 0))}).statusText(local(9, 0)),
              kStatusAvailable);
}

TEST(FinderRanges, SubtractionKeepsTheShapesInOrder) {
    const std::vector<DateTimeRange> ranges{span(8, 0, 12, 0), span(13, 0, 14, 0), span(15, 0, 18, 0)};
    EXPECT_EQ(finder::subtractRanges(ranges, {span(9, 0, 10, 0), span(16, 0, 20, 0)}),
              (std::vector<DateTimeRange>{span(8, 0, 9, 0), span(10, 0, 12, 0), span(13, 0, 14, 0), span(15, 0, 16, 0)}));
    // Touching cuts take nothing; a covering cut takes all.
    EXPECT_EQ(finder::subtractRanges(ranges, {span(12, 0, 13, 0)}), ranges);
    EXPECT_TRUE(finder::subtractRanges({span(9, 0, 10, 0)}, {span(8, 0, 11, 0)}).empty());
    EXPECT_TRUE(finder::subtractRanges({}, {span(8, 0, 11, 0)}).empty());
}

TEST(FinderRanges, FreeAndOwnTimePerTherapist) {
    const std::vector<Therapist> ordered{eva, jonas};
    // A day without entries: free from the start hour to 23:59:59, the minute 23:59 itself uncoloured.
    const SplitRanges empty = splitDayRanges({}, eva, ordered, 8, kDay);
    ASSERT_EQ(empty.free.size(), 1u);
    EXPECT_EQ(empty.free[0].start, at(8));
    EXPECT_EQ(empty.free[0].end, Timestamp::localFromParts(kDay, QTime(23, 59, 59)));
    EXPECT_TRUE(isColoredAtMinute(empty.free, 23 * 60 + 58));
    EXPECT_FALSE(isColoredAtMinute(empty.free, 23 * 60 + 59));
    EXPECT_FALSE(isColoredAtMinute(empty.free, 7 * 60 + 59));

    // Eva blocked at noon, a window of hers and one of an unknown therapist (hers too).
    const std::vector<PreviewEvent> events{entry(CalendarEntryType::therapistBlocked, span(12, 0, 13, 0), 1),
                                           entry(CalendarEntryType::patientAvailable, span(9, 0, 10, 0), 1),
                                           entry(CalendarEntryType::patientOld, span(15, 0, 16, 0), 99),
                                           entry(CalendarEntryType::therapistBlocked, span(8, 0, 12, 0), 2)};
    const SplitRanges evaSplit = splitDayRanges(events, eva, ordered, 8, kDay);
    EXPECT_EQ(evaSplit.own, (std::vector<DateTimeRange>{span(9, 0, 10, 0), span(15, 0, 16, 0)}));
    EXPECT_EQ(evaSplit.free.front(), span(8, 0, 9, 0));

    const auto split = splitDayRangesPerTherapist(events, ordered, 8, kDay);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].first, 1);
    // Jonas gets only what Eva leaves: her blocked noon hour.
    EXPECT_EQ(split[1].first, 2);
    EXPECT_EQ(split[1].second.free, (std::vector<DateTimeRange>{span(12, 0, 13, 0)}));
    EXPECT_TRUE(split[1].second.own.empty());
    EXPECT_TRUE(isColoredAtMinute(coloredRanges(split), 12 * 60 + 30));
}

TEST(FinderRanges, NeighbourColumns) {
    struct Case {
        bool left;
        int index, count, dayOffset, neighbour;
    };
    const Case cases[] = {{true, 0, 1, -1, 0}, {false, 0, 1, 1, 0},  {true, 0, 3, -1, 2},
                          {true, 2, 3, 0, 1},  {false, 2, 3, 1, 0},  {false, 1, 3, 0, 2}};
    for (const Case& c : cases) {
        const NeighbourColumn n = neighbourColumn(c.left, c.index, c.count);
        EXPECT_EQ(n.dayOffset, c.dayOffset) << c.left << c.index << c.count;
        EXPECT_EQ(n.columnIndex, c.neighbour) << c.left << c.index << c.count;
    }
    const ColumnFilter plan{.prescriptionId = 50};
    EXPECT_TRUE(plan.keeps(entry(CalendarEntryType::patientAvailable, span(9, 0, 10, 0))));
    EXPECT_TRUE(plan.keeps(entry(CalendarEntryType::patientNew, span(9, 0, 10, 0), 1, 50)));
    EXPECT_FALSE(plan.keeps(entry(CalendarEntryType::patientNew, span(9, 0, 10, 0), 1, 51)));
}

std::vector<BackgroundShape> shapesOf(const std::vector<BackgroundShape>& all, BackgroundShape::Kind kind) {
    std::vector<BackgroundShape> out;
    for (const auto& p : all)
        if (p.kind == kind) out.push_back(p);
    return out;
}

TEST(FinderBackgrounds, BoxesJoinSquareAndRoundFreeEdges) {
    // A Wednesday in the middle of the week, neighbours empty.
    FinderColumn c = column({entry(CalendarEntryType::patientAvailable, span(10, 0, 11, 0))});
    c.date = QDate(2026, 3, 11);
    c.events = {entry(CalendarEntryType::patientAvailable, span(10, 0, 11, 0, c.date))};
    const auto shapes = buildBackgrounds({.column = &c});
    // Free before, free after, then the strong window: square where they touch, round elsewhere.
    ASSERT_EQ(shapes.size(), 3u);
    const BackgroundShape& before = shapes[0];
    const BackgroundShape& after = shapes[1];
    const BackgroundShape& window = shapes[2];
    EXPECT_EQ(before.color, therapistColor(eva, 30));
    EXPECT_EQ(window.color, therapistColor(eva, 120));
    EXPECT_DOUBLE_EQ(before.rect.top(), 0);
    EXPECT_DOUBLE_EQ(before.rect.height(), 120 * 0.42);
    EXPECT_TRUE(before.roundTopLeft && before.roundTopRight);
    EXPECT_FALSE(before.roundBottomLeft || before.roundBottomRight);
    EXPECT_FALSE(window.roundTopLeft || window.roundTopRight || window.roundBottomLeft || window.roundBottomRight);
    EXPECT_FALSE(after.roundTopLeft || after.roundTopRight);
    // The free time runs to 23:59:59, clipped at the column's end (18:00).
    EXPECT_DOUBLE_EQ(after.rect.bottom(), c.height);

    FinderColumn holiday = c;
    holiday.isHoliday = true;
    EXPECT_TRUE(buildBackgrounds({.column = &holiday}).empty());
}

TEST(FinderBackgrounds, WeekEdgesStaySquareAndNeighboursGetConcaveJoins) {
    // This column: Eva free 08:00–12:00 only. The neighbours are coloured all day.
    FinderColumn c = column({entry(CalendarEntryType::therapistBlocked, span(12, 0, 23, 59))});
    const std::vector<DateTimeRange> allDay{span(8, 0, 23, 59)};

    // A Friday, weekends hidden, the last column: the right side is the week's edge.
    const auto friday = buildBackgrounds({.column = &c, .columnIndex = 0, .columnCount = 1, .left = allDay, .right = allDay});
    auto boxes = shapesOf(friday, BackgroundShape::Kind::box);
    auto concave = shapesOf(friday, BackgroundShape::Kind::concave);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].roundTopRight || boxes[0].roundBottomRight) << "right edge of the week";
    EXPECT_FALSE(boxes[0].roundTopLeft || boxes[0].roundBottomLeft) << "the left neighbour is coloured";
    // Below on the left: the neighbour goes on past 12:00. Above nothing: the neighbour starts at 08:00 too.
    ASSERT_EQ(concave.size(), 1u);
    EXPECT_EQ(concave[0].cutCorner, Corner::topLeft);
    EXPECT_EQ(concave[0].rect, QRectF(0, 240 * 0.42, 8, 6));

    // The same column with weekends shown: Friday is no edge; both lower joins, right one first.
    const auto shown = buildBackgrounds(
        {.column = &c, .columnIndex = 0, .columnCount = 1, .showWeekends = true, .left = allDay, .right = allDay});
    concave = shapesOf(shown, BackgroundShape::Kind::concave);
    ASSERT_EQ(concave.size(), 2u);
    EXPECT_EQ(concave[0].cutCorner, Corner::topRight);
    EXPECT_EQ(concave[0].rect.left(), 80 - 8);
    EXPECT_EQ(concave[1].cutCorner, Corner::topLeft);

    // A Monday's first column: the left side is the edge; an empty right neighbour rounds the right.
    FinderColumn monday = c;
    monday.date = kMonday;
    monday.events = {entry(CalendarEntryType::therapistBlocked, span(12, 0, 23, 59, kMonday))};
    const auto first = buildBackgrounds({.column = &monday, .columnIndex = 0, .columnCount = 2, .left = allDay});
    boxes = shapesOf(first, BackgroundShape::Kind::box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].roundTopLeft || boxes[0].roundBottomLeft);
    EXPECT_TRUE(boxes[0].roundTopRight && boxes[0].roundBottomRight);
    EXPECT_TRUE(shapesOf(first, BackgroundShape::Kind::concave).empty());

    // A shape above: the right neighbour is coloured from before this range's start.
    FinderColumn later = column({entry(CalendarEntryType::therapistBlocked, span(8, 0, 10, 0))});
    later.date = QDate(2026, 3, 11);
    later.events = {entry(CalendarEntryType::therapistBlocked, span(8, 0, 10, 0, later.date))};
    const auto above = buildBackgrounds({.column = &later, .right = {span(8, 0, 23, 59, later.date)}});
    concave = shapesOf(above, BackgroundShape::Kind::concave);
    ASSERT_EQ(concave.size(), 1u);
    EXPECT_EQ(concave[0].cutCorner, Corner::bottomRight);
    EXPECT_EQ(concave[0].rect, QRectF(80 - 8, 120 * 0.42 - 6, 8, 6));
}

TEST(FinderBackgrounds, RangesBeforeTheStartHourAreClipped) {
    FinderColumn c = column({entry(CalendarEntryType::patientAvailable, span(6, 0, 9, 0)),
                             entry(CalendarEntryType::patientAvailable, span(6, 0, 7, 30))});
    c.date = QDate(2026, 3, 11);
    c.events = {entry(CalendarEntryType::patientAvailable, span(6, 0, 9, 0, c.date)),
                entry(CalendarEntryType::patientAvailable, span(6, 0, 7, 30, c.date))};
    const auto boxes = shapesOf(buildBackgrounds({.column = &c}), BackgroundShape::Kind::box);
    // The free rest from 09:00 and the window clipped to 08:00–09:00; the early one paints nothing.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rect, QRectF(0, 0, 80, 60 * 0.42));
}

}  // namespace
}  // namespace halvex::finder
