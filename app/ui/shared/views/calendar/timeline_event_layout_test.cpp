// The overlap layout of one day column, the timeline's page arithmetic and the month grid's.
#include "ui/shared/views/calendar/timeline_event_layout.h"
#include "ui/shared/views/calendar/timeline_paging.h"
#include "ui/shared/views/calendar/timeline_painters.h"

#include <QImage>
#include <QPainter>

#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Event = TimelineEvent<int>;
const QDate kDay(2025, 3, 7);

Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

// An event of kDay from h0:m0 to h1:m1 (h1 24 = the next midnight); the payload names it.
Event ev(int payload, int h0, int m0, int h1, int m1) {
    const Timestamp start = at(kDay, h0, m0);
    // QTime accepts hours 0 to 23 only, so an end hour from 24 on is moved to the next day: h1 =
    // 25 becomes 1:00 on 8 March.
    const Timestamp end = h1 >= 24 ? at(kDay.addDays(1), h1 - 24, m1) : at(kDay, h1, m1);
    // `day` takes the start itself, not a midnight. Title and description are the same for each
    // event, so only the payload tells events apart in the expected lists.
    return {.day = start, .start = start, .end = end, .title = u"Eva Berg"_qs, .description = {}, .payload = payload};
}

// One placed event. `left` and `right` are both distances inward from the column's two edges, not
// coordinates: in a column 300 wide, left 1 and right 150 span x 1 to 150, and 1 and 1 is the full
// width less a pixel on each side.
struct Rect {
    int payload;
    double top, height, left, right;
    // Compares the doubles exactly, with no tolerance, so an expected fraction is written as
    // arithmetic, such as 301 - 301.0 / 3, and not as a rounded decimal.
    friend bool operator==(const Rect&, const Rect&) = default;
};
// GoogleTest finds this operator through the namespace of Rect and prints failing rectangles with
// it; without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.payload << ": top " << r.top << " h " << r.height << " l " << r.left << " r " << r.right << "}";
}

// Cases fill the fields by position, so one that sets a late field has to spell out those before
// it. With the defaults the grid runs from 8:00 to 18:00 and is 600 * 1.5 = 900 high, and 9:00
// lies at 60 * 1.5 = 90.
struct LayoutCase {
    const char* name;
    std::vector<Event> events;
    std::vector<Rect> expected;
    // Left empty, the column has no sub-columns and the lanes share the whole width.
    std::vector<int> columnIds = {};
    double width = 300;
    int startHour = 8;
    int endHour = 18;
    double heightPerMinute = 1.5;
};

class TimelineLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TimelineLayout, PlacesTheEventsOfADayColumn) {
    const LayoutCase& c = GetParam();
    TimelineLayoutInput<int> in{.edgeInset = 1,
                                .endHour = c.endHour,
                                .events = c.events,
                                .heightPerMinute = c.heightPerMinute,
                                .startHour = c.startHour,
                                .width = c.width,
                                .columnIds = c.columnIds,
                                // Payloads of 100 and more name their sub-column by payload / 100; 99 names none.
                                .columnIdOf = [](const Event& e) -> std::optional<int> {
                                    if (*e.payload == 99) return std::nullopt;
                                    // Integer division: 102 gives id 1, and 700 gives 7, an id
                                    // that no case lists in columnIds.
                                    return *e.payload / 100;
                                }};
    std::vector<Rect> got;
    for (const auto& p : layoutTimelineEvents(in)) got.push_back({*p.event.payload, p.top, p.height, p.left, p.right});
    // Vectors compare element by element, so the output order is checked too: the second case
    // passes event 2 before event 1 and expects 1 first. An event without a rectangle has to be
    // absent, not empty.
    EXPECT_EQ(got, c.expected) << c.name;
}

// In the chain, events 1 and 3 never meet, but 2 overlaps both, so all three get lanes of 300 / 3
// = 100. The cut event runs 7:00 to 9:00 and keeps the hour from 8:00: top 0, height 60 * 1.5 =
// 90. The end on the next day stops at 18:00: top 480 * 1.5 = 720, height 180. With ids 1 and 2
// each sub-column is 150 wide, so three overlapping events in the first get lanes of 50, while
// event 200 keeps its 150 whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineLayout,
    ::testing::Values(
        LayoutCase{"single event, full width with edge insets", {ev(1, 9, 0, 10, 0)}, {{1, 90, 90, 1, 1}}},
        LayoutCase{"two overlapping events share the width",
                   {ev(2, 9, 30, 10, 30), ev(1, 9, 0, 10, 0)},
                   {{1, 90, 90, 1, 150}, {2, 135, 90, 150, 1}}},
        LayoutCase{"touching events are not grouped",
                   {ev(1, 9, 0, 10, 0), ev(2, 10, 0, 11, 0)},
                   {{1, 90, 90, 1, 1}, {2, 180, 90, 1, 1}}},
        LayoutCase{"a chain forms one group of three thirds",
                   {ev(1, 9, 0, 10, 0), ev(2, 9, 30, 11, 0), ev(3, 10, 30, 12, 0)},
                   {{1, 90, 90, 1, 200}, {2, 135, 135, 100, 100}, {3, 225, 135, 200, 1}}},
        LayoutCase{"cut at the first hour; wholly outside or without length gets nothing",
                   {ev(1, 7, 0, 9, 0), ev(2, 6, 0, 7, 0), ev(3, 19, 0, 20, 0), ev(4, 12, 0, 12, 0)},
                   {{1, 0, 90, 1, 1}}},
        LayoutCase{"an end on the next day reaches the end of the grid",
                   {ev(1, 16, 0, 25, 0)},
                   {{1, 720, 180, 1, 1}}},
        LayoutCase{"an end at the next midnight counts as the end of the day",
                   {ev(1, 22, 0, 24, 0)},
                   {{1, 660, 60, 1, 1}},
                   {},
                   300,
                   0,
                   24,
                   0.5},
        LayoutCase{"an event before the grid still takes its lane",
                   {ev(1, 6, 0, 7, 0), ev(2, 6, 30, 9, 0)},
                   {{2, 0, 90, 150, 1}}},
        LayoutCase{"second of three sub-columns",
                   {ev(200, 9, 0, 10, 0)},
                   {{200, 90, 90, 100, 100}},
                   {1, 2, 3}},
        LayoutCase{"no id or an unknown id lands in the first sub-column, groups in first-seen order",
                   {ev(300, 9, 0, 10, 0), ev(99, 9, 0, 10, 0), ev(700, 11, 0, 12, 0)},
                   {{300, 90, 90, 200, 1}, {99, 90, 90, 1, 200}, {700, 270, 90, 1, 200}},
                   {1, 2, 3}},
        LayoutCase{"overlaps inside a sub-column split only that sub-column",
                   {ev(100, 9, 0, 10, 0), ev(101, 9, 30, 10, 30), ev(102, 9, 45, 10, 15), ev(200, 9, 0, 10, 0)},
                   {{100, 90, 90, 1, 250}, {101, 135, 90, 50, 200}, {102, 157.5, 45, 100, 150}, {200, 90, 90, 150, 1}},
                   {1, 2}},
        LayoutCase{"the right edge of the last lane is outer also when the width does not divide",
                   {ev(1, 9, 0, 10, 0), ev(2, 9, 0, 10, 0), ev(3, 9, 0, 10, 0)},
                   {{1, 90, 90, 1, 301 - 301.0 / 3}, {2, 90, 90, 301.0 / 3, 301 - 2 * (301.0 / 3)},
                    {3, 90, 90, 2 * (301.0 / 3), 1}},
                   {},
                   301}));

TEST(TimelineLayoutEmpty, NoEventsOrNoWidthGiveNoRectangles) {
    // The template argument is spelled out because a braced list gives the compiler no type to
    // deduce it from.
    EXPECT_TRUE(layoutTimelineEvents<int>({.events = {}, .width = 300}).empty());
    EXPECT_TRUE(layoutTimelineEvents<int>({.events = {ev(1, 9, 0, 10, 0)}, .width = 0}).empty());
}

TEST(TimelineLanes, GroupsEndWithTheLatestEndSoFar) {
    // 9-12 holds the group open past 10:00 although 9:30-10:00 ended.
    const std::vector<Event> sorted = {ev(1, 9, 0, 12, 0), ev(2, 9, 30, 10, 0), ev(3, 11, 0, 11, 30), ev(4, 12, 0, 13, 0)};
    // Each pair is the number of lanes in the event's group, then the event's own lane. Event 3
    // starts at 11:00, after event 2 has ended, yet gets lane 2 instead of reusing lane 1. Event 4
    // starts exactly when event 1 ends, which opens a new group of one.
    EXPECT_EQ(assignTimelineLanes(sorted),
              (std::vector<LaneAssignment>{{3, 0}, {3, 1}, {3, 2}, {1, 0}}));
}

// Inputs and results of one page range. An empty maxDate asks for the default end, and `probe` is
// the date whose page is looked up.
struct PagingCase {
    const char* name;
    int daysPerPage;
    QDate minDate;
    std::optional<QDate> maxDate;
    QDate probe;
    QDate expectedMinAnchor;
    int expectedPageCount;
    int expectedPage;
};

class TimelinePaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(TimelinePaging, CountsPagesInCalendarDays) {
    const PagingCase& c = GetParam();
    // The initial date is the same in all cases and matters only where maxDate is empty: the last
    // date is then 2 April 2030.
    const auto r = TimelinePageRange::compute(c.daysPerPage, c.minDate, c.maxDate, QDate(2025, 4, 2));
    EXPECT_EQ(r.minAnchor, c.expectedMinAnchor) << c.name;
    EXPECT_EQ(r.pageCount, c.expectedPageCount) << c.name;
    EXPECT_EQ(r.pageIndexFor(c.probe), c.expectedPage) << c.name;
}

// Weekly: 1827 / 7 = 261 whole steps, plus the first page, gives 262; the probe 16 April falls in
// the week of 14 April, 14 days in, so page 2. Daily from 29 March to 2 April: 4 days apart, so 5
// pages. The daily default spans one leap day: 5 * 365 + 1 = 1826 days, so 1827 pages. In the last
// case 1 May 2025 belongs to the Monday 28 April, 28 days after 31 March: 5 pages, the last being
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelinePaging,
    ::testing::Values(
        // Monday 31 March 2025 to Monday 1 April 2030: 1827 days.
        PagingCase{"weekly from a Wednesday starts on the Monday before", 7, QDate(2025, 4, 2), std::nullopt,
                   QDate(2025, 4, 16), QDate(2025, 3, 31), 262, 2},
        PagingCase{"daily over the spring clock change", 1, QDate(2025, 3, 29), QDate(2025, 4, 2), QDate(2025, 3, 31),
                   QDate(2025, 3, 29), 5, 2},
        PagingCase{"daily default: five years after the initial date", 1, QDate(2025, 4, 2), std::nullopt,
                   QDate(2030, 4, 2), QDate(2025, 4, 2), 1827, 1826},
        PagingCase{"a date before the minimum opens the first page", 1, QDate(2025, 4, 2), QDate(2025, 5, 1),
                   QDate(2024, 1, 1), QDate(2025, 4, 2), 30, 0},
        PagingCase{"a date after the maximum opens the last page", 7, QDate(2025, 4, 2), QDate(2025, 5, 1),
                   QDate(2031, 1, 1), QDate(2025, 3, 31), 5, 4}));

TEST(TimelinePageDays, WeekPagesWithoutWeekendsShowMondayToFriday) {
    const auto r = TimelinePageRange::compute(7, QDate(2025, 4, 2), std::nullopt, QDate(2025, 4, 2));
    // Page 0 begins on Monday 31 March, before the minimum date, so page 2 begins 14 days after
    // that.
    EXPECT_EQ(r.dateForPage(2), QDate(2025, 4, 14));
    EXPECT_EQ(r.visibleDatesFor(2, false),
              (std::vector<QDate>{QDate(2025, 4, 14), QDate(2025, 4, 15), QDate(2025, 4, 16), QDate(2025, 4, 17),
                                  QDate(2025, 4, 18)}));
    EXPECT_EQ(r.visibleDatesFor(2, true).size(), 7u);
    // Daily pages without weekends: a Saturday page has no day.
    const auto daily = TimelinePageRange::compute(1, QDate(2025, 4, 5), std::nullopt, QDate(2025, 4, 5));
    // 5 April 2025 is a Saturday. The page still exists and counts; only its list of days is
    // empty, so a caller can't rely on a first day.
    EXPECT_TRUE(daily.visibleDatesFor(0, false).empty());
}

TEST(TimelinePageDays, UnalignedWeekPagesBeginOnTheMinimumDate) {
    // Thursday 3 April 2025: one page of that Thursday to the Wednesday after, the next a week later.
    const auto r = TimelinePageRange::compute(7, QDate(2025, 4, 3), QDate(2025, 4, 3), QDate(2025, 4, 3), false);
    EXPECT_EQ(r.minAnchor, QDate(2025, 4, 3));
    EXPECT_EQ(r.pageCount, 1);
    EXPECT_EQ(r.visibleDatesFor(0, true).front(), QDate(2025, 4, 3));
    // Any seven days in a row hold one Saturday and one Sunday, so five remain wherever the page
    // begins: here Thursday, Friday, then Monday to Wednesday.
    EXPECT_EQ(r.visibleDatesFor(0, false).size(), 5u);
    const auto longer = TimelinePageRange::compute(7, QDate(2025, 4, 3), QDate(2025, 4, 20), QDate(2025, 4, 3), false);
    // 20 April is 17 days after the minimum, so its page begins at day 14, 17 April: 14 / 7 + 1 =
    // 3 pages.
    EXPECT_EQ(longer.pageCount, 3);
    // 9 April is 6 days in, the last day of page 0; 10 April is 7 days in and opens page 1.
    EXPECT_EQ(longer.pageIndexFor(QDate(2025, 4, 9)), 0);
    EXPECT_EQ(longer.pageIndexFor(QDate(2025, 4, 10)), 1);
    EXPECT_EQ(longer.dateForPage(2), QDate(2025, 4, 17));
}

TEST(TimelinePagerModel, ARangeThatMovesKeepsThePagesThatStay) {
    TimelinePager pager;
    pager.setDaysPerPage(1);
    pager.setInitialDate(QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    pager.setMinDate(QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    pager.setMaxDate(QDateTime(QDate(2025, 4, 30), QTime(0, 0)));
    ASSERT_EQ(pager.pageCount(), 29);
    // The spies are created after the setup, so they count only the signals of the moves below.
    QSignalSpy removed(&pager, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&pager, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&pager, &QAbstractItemModel::modelReset);

    // Midnight: the past floor moves a day.
    pager.setMinDate(QDateTime(QDate(2025, 4, 3), QTime(0, 0)));
    // An ASSERT, because the next lines index the first recorded signal. Its arguments are the
    // parent, the first row and the last row.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    EXPECT_EQ(pager.pageCount(), 28);
    // Page numbers count from the new first page, 3 April, so 10 April is now 7.
    EXPECT_EQ(pager.pageIndexFor(QDateTime(QDate(2025, 4, 10), QTime(0, 0))), 7);

    pager.setMaxDate(QDateTime(QDate(2025, 5, 2), QTime(0, 0)));
    ASSERT_EQ(inserted.count(), 1);
    // The 28 pages held rows 0 to 27; 1 and 2 May are appended as rows 28 and 29 without touching
    // the others.
    EXPECT_EQ(inserted[0][1].toInt(), 28);
    EXPECT_EQ(inserted[0][2].toInt(), 29);
    EXPECT_EQ(pager.data(pager.index(29), TimelinePager::PageDateRole).toDateTime().date(), QDate(2025, 5, 2));

    // A range that does not overlap the old one starts anew.
    pager.setMinDate(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    // The line before put the minimum past the maximum of 2 May 2025, which left the single page 1
    // January 2026 and caused the reset. This call overlaps that page and only appends nine more.
    pager.setMaxDate(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(pager.pageCount(), 10);
}

TEST(MonthGrid, RowsAndPages) {
    // 1 March 2025 is a Saturday: five days of February and 31 of March make 36 cells, which need
    // six rows.
    EXPECT_EQ(MonthGridPaging::rowCount(QDate(2025, 3, 1)), 6);
    EXPECT_EQ(MonthGridPaging::gridStart(QDate(2025, 3, 15)), QDate(2025, 2, 24));
    // February 2021 begins on a Monday and has 28 days, so it fills exactly four rows.
    EXPECT_EQ(MonthGridPaging::rowCount(QDate(2021, 2, 1)), 4);
    EXPECT_EQ(MonthGridPaging::gridStart(QDate(2021, 2, 1)), QDate(2021, 2, 1));
    EXPECT_EQ(MonthGridPaging::rowCount(QDate(2025, 6, 1)), 6);  // 1 June 2025 is a Sunday
    EXPECT_EQ(MonthGridPaging::rowCount(QDate(2025, 4, 1)), 5);

    const QDate min = MonthGridPaging::minMonth(QDate(2025, 3, 12));
    EXPECT_EQ(min, QDate(2005, 1, 1));
    EXPECT_EQ(MonthGridPaging::pageIndexFor(min, QDate(2025, 3, 12)), 20 * 12 + 2);
    EXPECT_EQ(MonthGridPaging::monthForPage(min, 20 * 12 + 2), QDate(2025, 3, 1));
    // Months outside the 480 pages land on the first or last one: 2060 would be page 660 and
    // becomes 479.
    EXPECT_EQ(MonthGridPaging::pageIndexFor(min, QDate(1990, 1, 1)), 0);
    EXPECT_EQ(MonthGridPaging::pageIndexFor(min, QDate(2060, 1, 1)), 479);
}

TEST(MonthGrid, WithoutWeekendsAMonthFromSaturdayStartsWithARowOfTheMonthBefore) {
    MonthGridRules rules;
    const QVariantList cells = rules.cells(QDateTime(QDate(2025, 3, 1), QTime(0, 0)), false,
                                           QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    ASSERT_EQ(cells.size(), 6 * 5);
    // The first row is 24 to 28 February; 1 and 2 March are a weekend and have no cell, though
    // their row stays.
    for (int c = 0; c < 5; ++c) EXPECT_FALSE(cells[c].toMap()[u"isInMonth"_qs].toBool()) << c;
    EXPECT_EQ(cells[5].toMap()[u"date"_qs].toDateTime().date(), QDate(2025, 3, 3));
    int today = 0;
    // Counts the marked cells, so a second match would fail as well as none. The time of 10:00
    // must not matter, since only dates are compared.
    for (const QVariant& v : cells) today += v.toMap()[u"isToday"_qs].toBool() ? 1 : 0;
    EXPECT_EQ(today, 1);
}

TEST(TimelineGrid, LinesInsideTheGridOnlyAndNoneAtItsEdges) {
    // Two days of 100 pixels right of a 50-pixel time column, 3 hours of 60 pixels, quarter lines.
    TimelineGridPainter grid;
    grid.setSize(QSizeF(250, 180));
    grid.setTimeColumnWidth(50);
    grid.setDayWidth(100);
    grid.setDayCount(2);
    grid.setHourHeight(60);
    grid.setHours(3);
    grid.setHourLineColor(QColor(0xFF0000));
    grid.setSubLineColor(QColor(0x0000FF));
    grid.setLinesPerHour(4);
    // One pixel row taller than the grid, so that y = 180, its bottom edge, can be read.
    QImage image(250, 181, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the white fill is what `none` is compared with.
    image.fill(Qt::white);
    QPainter painter(&image);
    grid.paint(&painter);
    painter.end();
    // Hides the Timestamp helper of the same name within this test.
    const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    const QColor hour(0xFF0000), sub(0x0000FF), none(Qt::white);
    EXPECT_EQ(at(120, 0), none);    // no line at the top edge
    EXPECT_EQ(at(120, 15), sub);
    // Minute 60 is a multiple of 15 as well; the hour colour has to win there.
    EXPECT_EQ(at(120, 60), hour);
    EXPECT_EQ(at(120, 120), hour);
    EXPECT_EQ(at(120, 165), sub);
    EXPECT_EQ(at(120, 180), none);  // nor at the bottom edge
    EXPECT_EQ(at(20, 60), none);    // nor across the time column
    EXPECT_EQ(at(20, 15), none);
    // y = 100 is no multiple of 15, so no horizontal line passes and only a separator can colour
    // the pixel.
    EXPECT_EQ(at(50, 100), hour);   // day separators at both ends of each day
    EXPECT_EQ(at(150, 100), hour);
    EXPECT_EQ(at(100, 100), none);
    EXPECT_EQ(at(50, 0), hour);     // the day separators run over the full height
}

}  // namespace
}  // namespace halvex
