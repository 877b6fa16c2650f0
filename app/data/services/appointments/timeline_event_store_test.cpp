// The per-day event store: its index, which days each change tells, and the filtered lookup.
#include "data/services/appointments/timeline_event_store.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Store = TimelineEventStore<int>;
using Event = Store::Event;

Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

Event ev(const QDate& d, int hour, int payload, QString title = u"Eva Berg"_qs) {
    return {.day = at(d, hour), .start = at(d, hour), .end = at(d, hour + 1), .title = std::move(title),
            .description = {}, .payload = payload};
}

// Counts the notifications of a few days and of the store.
struct Heard {
    std::map<int, int> days;
    int store = 0;
    std::vector<Subscription> subs;
    Heard(Store& s, const std::vector<QDate>& watched) {
        for (const QDate& d : watched)
            subs.push_back(s.listenableForDay(d).addListener([this, k = Store::dayKey(d)] { ++days[k]; }));
        subs.push_back(s.addListener([this] { ++store; }));
    }
    int of(const QDate& d) const {
        const auto it = days.find(Store::dayKey(d));
        return it == days.end() ? 0 : it->second;
    }
};

std::vector<int> payloads(const DayEvents<int>& list) {
    std::vector<int> out;
    for (const auto& e : list) out.push_back(*e.payload);
    return out;
}

TEST(TimelineEventStore, DayKeysComeFromLocalCalendarFieldsOnBothClockChangeDays) {
    struct Case {
        QDate date;
        int key;
    };
    // Europe/Berlin changes the clock on 29 March and 25 October 2026.
    const std::vector<Case> cases = {{{2025, 3, 7}, 20250307}, {{2026, 3, 29}, 20260329}, {{2026, 10, 25}, 20261025},
                                     {{2026, 12, 31}, 20261231}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (const QTime& t : {QTime(0, 0), QTime(2, 30), QTime(3, 0), QTime(23, 59)})
            EXPECT_EQ(Store::dayKey(Timestamp::localFromParts(c.date, t)), c.key);
    }
    // A UTC date-time is placed by its UTC fields.
    const Timestamp lateUtc = Timestamp::utcFromParts(QDate(2026, 3, 29), QTime(23, 30));
    EXPECT_EQ(Store::dayKey(lateUtc), 20260329);
}

TEST(TimelineEventStore, ChangesTellExactlyTheTouchedDaysThenTheStore) {
    const QDate mon(2026, 3, 30), tue(2026, 3, 31), wed(2026, 4, 1), sun(2026, 3, 29);
    Store s;
    Heard heard(s, {mon, tue, wed, sun});

    // addAll: each touched day once, then the store; an empty list tells nobody.
    s.addAll({ev(mon, 11, 1), ev(mon, 9, 2), ev(sun, 3, 3)});
    EXPECT_EQ(heard.of(mon), 1);
    EXPECT_EQ(heard.of(sun), 1);
    EXPECT_EQ(heard.of(tue), 0);
    EXPECT_EQ(heard.store, 1);
    EXPECT_EQ(payloads(s.eventsOnDay(mon)), (std::vector<int>{2, 1}));  // sorted by start
    EXPECT_EQ(s.events().size(), 3u);
    s.addAll({});
    EXPECT_EQ(heard.store, 1);

    // replaceAll: the days that had events and the days that have them now.
    s.replaceAll({ev(tue, 8, 4)});
    EXPECT_EQ(heard.of(mon), 2);
    EXPECT_EQ(heard.of(sun), 2);
    EXPECT_EQ(heard.of(tue), 1);
    EXPECT_EQ(heard.of(wed), 0);
    EXPECT_EQ(heard.store, 2);
    EXPECT_TRUE(s.eventsOnDay(mon).empty());

    // remove of an unknown event or on a day without events: nothing; of a stored one: that day.
    s.remove(ev(tue, 9, 4));
    s.remove(ev(wed, 8, 4));
    EXPECT_EQ(heard.store, 2);
    s.remove(ev(tue, 8, 4));
    EXPECT_EQ(heard.of(tue), 2);
    EXPECT_EQ(heard.store, 3);
    EXPECT_TRUE(s.events().empty());

    // setFilter tells every day with events, also for the same filter again.
    s.replaceAll({ev(mon, 9, 5), ev(wed, 9, 6)});
    const int monBefore = heard.of(mon), tueBefore = heard.of(tue);
    s.setFilter([](const Event& e) { return *e.payload != 5; });
    s.setFilter([](const Event& e) { return *e.payload != 5; });
    EXPECT_EQ(heard.of(mon), monBefore + 2);
    EXPECT_EQ(heard.of(tue), tueBefore);
    EXPECT_EQ(heard.of(wed), 2 + 1);  // the replacement, then twice the filter

    // replaceAll with nothing tells every day that had events and the store, and empties the index.
    const int storeBefore = heard.store;
    s.replaceAll({});
    EXPECT_EQ(heard.store, storeBefore + 1);
    EXPECT_EQ(heard.of(wed), 4);
    EXPECT_TRUE(s.eventsOnDay(wed).empty());
}

TEST(TimelineEventStore, AReplacementTellsOnlyTheDaysWhoseEventsChanged) {
    const QDate mon(2026, 3, 30), tue(2026, 3, 31), wed(2026, 4, 1), thu(2026, 4, 2);
    const std::vector<Event> week{ev(mon, 9, 1), ev(mon, 11, 2), ev(tue, 8, 3), ev(wed, 10, 4)};
    struct Case {
        const char* what;
        std::vector<Event> next;
        std::vector<QDate> told;  // besides the store, which is told when any day is
    };
    const std::vector<Case> cases{
        {"the same events", week, {}},
        {"the same events in another order", {week[3], week[1], week[2], week[0]}, {}},
        {"one payload changed", {week[0], ev(mon, 11, 7), week[2], week[3]}, {mon}},
        {"one title changed", {week[0], week[1], ev(tue, 8, 3, u"Ute Sommer"_qs), week[3]}, {tue}},
        {"one event moved to another day", {week[0], week[1], week[2], ev(thu, 10, 4)}, {wed, thu}},
        {"one event gone", {week[0], week[2], week[3]}, {mon}},
        {"one event added", {week[0], week[1], week[2], week[3], ev(thu, 12, 5)}, {thu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        s.replaceAll(week);
        Heard heard(s, {mon, tue, wed, thu});
        s.replaceAll(c.next);
        for (const QDate& d : {mon, tue, wed, thu})
            EXPECT_EQ(heard.of(d), std::count(c.told.begin(), c.told.end(), d) ? 1 : 0) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(heard.store, c.told.empty() ? 0 : 1);
        // The index holds the new events either way.
        EXPECT_EQ(s.events().size(), c.next.size());
        std::size_t indexed = 0;
        for (const QDate& d : {mon, tue, wed, thu}) indexed += s.eventsOnDay(d).size();
        EXPECT_EQ(indexed, c.next.size());
    }

    // A payload without equality cannot be compared: every day that had or has events is told.
    struct Opaque {
        int n = 0;
    };
    TimelineEventStore<Opaque> opaque;
    const auto oev = [](const QDate& d, int hour) {
        return TimelineEvent<Opaque>{.day = at(d, hour), .start = at(d, hour), .end = at(d, hour + 1), .title = {},
                                     .description = {}, .payload = Opaque{hour}};
    };
    opaque.replaceAll({oev(mon, 9), oev(tue, 9)});
    int monTold = 0, tueTold = 0, wedTold = 0, storeTold = 0;
    auto a = opaque.listenableForDay(mon).addListener([&] { ++monTold; });
    auto b = opaque.listenableForDay(tue).addListener([&] { ++tueTold; });
    auto c = opaque.listenableForDay(wed).addListener([&] { ++wedTold; });
    auto d = opaque.addListener([&] { ++storeTold; });
    opaque.replaceAll({oev(mon, 9), oev(wed, 9)});
    EXPECT_EQ(monTold, 1);
    EXPECT_EQ(tueTold, 1);
    EXPECT_EQ(wedTold, 1);
    EXPECT_EQ(storeTold, 1);
}

TEST(TimelineEventStore, ListenersReadTheNewStateAndNotifiersAskedForEarlyAreKept) {
    const QDate day(2026, 10, 25);
    Store s;
    std::vector<std::size_t> seen;
    // Asked for before the day has any event.
    auto sub = s.listenableForDay(day).addListener([&] { seen.push_back(s.eventsOnDay(day).size()); });
    s.addAll({ev(day, 2, 1)});
    s.addAll({ev(day, 3, 2)});
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(s.dayNotifierCount(), 1u);

    s.dispose();
    EXPECT_EQ(s.dayNotifierCount(), 0u);
    s.addAll({ev(day, 4, 3)});
    EXPECT_EQ(seen.size(), 2u);
    sub.cancel();
}

TEST(TimelineEventStore, EqualEventsDayPlacementAndFilteredLookups) {
    const QDate day(2026, 3, 29), next(2026, 3, 30);
    Store s;
    // Placed under its day only, whatever its start and end say.
    Event late = ev(day, 20, 7);
    late.start = at(next, 8), late.end = at(next, 9);
    s.addAll({ev(day, 9, 1), ev(day, 9, 1), late});
    EXPECT_EQ(payloads(s.eventsOnDay(day)), (std::vector<int>{1, 1, 7}));
    EXPECT_TRUE(s.eventsOnDay(next).empty());

    // Two equal events: remove takes out exactly one, from the day and from the flat list.
    s.remove(ev(day, 9, 1));
    EXPECT_EQ(payloads(s.eventsOnDay(day)), (std::vector<int>{1, 7}));
    EXPECT_EQ(s.events().size(), 2u);

    // Unfiltered and filter-free lookups hand out the stored list; a filter gives a new one.
    EXPECT_TRUE(s.eventsOnDay(day).isShared());
    s.setFilter([](const Event&) { return false; });
    const auto none = s.eventsOnDay(day);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.isShared());
    EXPECT_EQ(s.eventsOnDay(day, false).size(), 2u);
    EXPECT_TRUE(s.eventsOnDay(day, false).isShared());
    s.setFilter({});
    EXPECT_EQ(s.eventsOnDay(day).size(), 2u);

    // Events differ by any field.
    Event other = ev(day, 9, 1);
    other.description = u"Behandlung mit Tom Lind"_qs;
    EXPECT_FALSE(other == ev(day, 9, 1));
    EXPECT_FALSE(ev(day, 9, 1) == ev(day, 9, 2));
    Event utc = ev(day, 9, 1);
    utc.start = utc.start.toUtc();
    EXPECT_FALSE(utc == ev(day, 9, 1));
    EXPECT_TRUE(ev(day, 9, 1).toString().startsWith(u"TimelineEvent("));
}

}  // namespace
}  // namespace halvex
