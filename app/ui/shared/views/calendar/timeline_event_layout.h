#pragma once

#include "data/services/appointments/timeline_event_store.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// One event of a day column placed as a rectangle: top and height from the grid's first hour, left and
// right as insets from the column's edges.
template <typename P>
struct PositionedTimelineEvent {
    TimelineEvent<P> event;
    double top = 0;
    double height = 0;
    double left = 0;
    double right = 0;
};

// The lanes of an event's overlap group: how many there are and which one is the event's (0-based).
struct LaneAssignment {
    int count = 1;
    int index = 0;
    friend bool operator==(const LaneAssignment&, const LaneAssignment&) = default;
};

// Overlap groups of events sorted by start: an event starting before the group's end joins it (and may
// stretch the end); every member gets its own lane. Events that only touch are not grouped.
template <typename P>
std::vector<LaneAssignment> assignTimelineLanes(const std::vector<TimelineEvent<P>>& sorted) {
    std::vector<LaneAssignment> lanes(sorted.size());
    if (sorted.size() <= 1) return lanes;
    std::size_t groupStart = 0;
    Timestamp groupEnd = sorted[0].end;
    const auto close = [&](std::size_t endExclusive) {
        const int n = int(endExclusive - groupStart);
        if (n > 1)
            for (int i = 0; i < n; ++i) lanes[groupStart + i] = {n, i};
    };
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].start < groupEnd) {
            if (groupEnd < sorted[i].end) groupEnd = sorted[i].end;
        } else {
            close(i);
            groupStart = i;
            groupEnd = sorted[i].end;
        }
    }
    close(sorted.size());
    return lanes;
}

// The inputs of one day column's layout. Sub-columns are used when `columnIds` is not empty; an event
// whose id is none or not among them lands in the first one.
template <typename P, typename Id = int>
struct TimelineLayoutInput {
    double edgeInset = 0;
    int endHour = 24;
    std::vector<TimelineEvent<P>> events;
    double heightPerMinute = 1;
    int startHour = 0;
    double width = 0;
    std::vector<Id> columnIds = {};
    std::function<std::optional<Id>(const TimelineEvent<P>&)> columnIdOf = {};
};

// Minute of the day of an event's end: 1440 when it lies on another day than the start, or at 0:00 after it.
inline int timelineEndMinute(const Timestamp& start, const Timestamp& end) {
    const QDateTime s = start.toQDateTime();
    const QDateTime e = end.toQDateTime();
    if (e.date() != s.date()) return 1440;
    const int minute = e.time().hour() * 60 + e.time().minute();
    if (minute == 0 && start < end) return 1440;
    return minute;
}

// Places the events of one day column: vertically from the times clamped into the visible hours,
// horizontally by sub-column and by lane inside an overlap group. Events outside the visible hours or
// without length get no rectangle (but keep their lane). The result runs by sub-column in the order the
// sub-columns first occur, by start inside each.
template <typename P, typename Id = int>
std::vector<PositionedTimelineEvent<P>> layoutTimelineEvents(const TimelineLayoutInput<P, Id>& in) {
    std::vector<PositionedTimelineEvent<P>> out;
    if (in.events.empty() || !(in.width > 0)) return out;
    const bool useColumns = !in.columnIds.empty();
    const int columnCount = useColumns ? int(in.columnIds.size()) : 1;
    const auto columnOf = [&](const TimelineEvent<P>& e) -> int {
        if (!useColumns || !in.columnIdOf) return 0;
        const std::optional<Id> id = in.columnIdOf(e);
        if (!id) return 0;
        const auto it = std::find(in.columnIds.begin(), in.columnIds.end(), *id);
        return it == in.columnIds.end() ? 0 : int(it - in.columnIds.begin());
    };

    std::vector<int> groupOrder;
    std::vector<std::vector<TimelineEvent<P>>> groups(columnCount);
    for (const auto& e : in.events) {
        const int c = columnOf(e);
        if (std::find(groupOrder.begin(), groupOrder.end(), c) == groupOrder.end()) groupOrder.push_back(c);
        groups[c].push_back(e);
    }

    const int startMinute = in.startHour * 60;
    const int endMinute = in.endHour * 60;
    const double columnWidth = in.width / columnCount;
    for (int c : groupOrder) {
        auto& group = groups[c];
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
        const std::vector<LaneAssignment> lanes = assignTimelineLanes(group);
        for (std::size_t i = 0; i < group.size(); ++i) {
            const auto& e = group[i];
            const QTime st = e.start.toQDateTime().time();
            const int s = std::clamp(st.hour() * 60 + st.minute(), startMinute, endMinute);
            const int en = std::clamp(timelineEndMinute(e.start, e.end), startMinute, endMinute);
            if (s >= en) continue;
            const double laneWidth = columnWidth / lanes[i].count;
            double left = columnWidth * c + lanes[i].index * laneWidth;
            double right = in.width - (left + laneWidth);
            // The outer edges; a right edge off zero by rounding alone counts as outer too.
            if (left == 0) left = in.edgeInset;
            if (std::abs(right) < 1e-9) right = in.edgeInset;
            out.push_back({.event = e,
                           .top = (s - startMinute) * in.heightPerMinute,
                           .height = (en - s) * in.heightPerMinute,
                           .left = left,
                           .right = right});
        }
    }
    return out;
}

}  // namespace halvex
