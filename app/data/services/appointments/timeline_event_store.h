#pragma once

#include "core/stream.h"
#include "core/timestamp.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// A listenable without a value: notify() calls every listener, in the order they were added.
class ChangeNotifier {
public:
    Subscription addListener(QObject* context, std::function<void()> onChange) const {
        return m_stream.listen(context, [onChange = std::move(onChange)](const quint64&) { onChange(); });
    }
    Subscription addListener(std::function<void()> onChange) const { return addListener(nullptr, std::move(onChange)); }
    void notify() { m_stream.add(++m_count); }
    std::size_t listenerCount() const { return m_stream.listenerCount(); }
    // Drops every listener; their subscriptions stay safe to end.
    void dropListeners() { m_stream = Stream<quint64>(); }

private:
    Stream<quint64> m_stream;
    quint64 m_count = 0;
};

// One thing on the timeline: a start and an end on one calendar day, with a payload. Only the year,
// month and day of `day` (in its own zone) place it; the calendar sets it to the start itself.
template <typename P>
struct TimelineEvent {
    Timestamp day;
    Timestamp start;
    Timestamp end;
    QString title;
    QString description;
    std::optional<P> payload;

    // Date-times by instant and zone mark, texts by content, payloads by their own equality; a payload
    // type without equality is compared by presence only.
    friend bool operator==(const TimelineEvent& a, const TimelineEvent& b) {
        if (!(a.day == b.day && a.start == b.start && a.end == b.end && a.title == b.title &&
              a.description == b.description && a.payload.has_value() == b.payload.has_value()))
            return false;
        if constexpr (std::equality_comparable<P>) {
            if (a.payload) return *a.payload == *b.payload;
        }
        return true;
    }

    // "TimelineEvent(<day> <start>–<end> "<title>")" for logs; the payload is named by `payloadText`.
    QString toString(const std::function<QString(const P&)>& payloadText = {}) const {
        QString out = u"TimelineEvent("_qs + day.toIsoString() + u' ' + start.toIsoString() + u'–' + end.toIsoString() +
                      u" \""_qs + title + u"\" "_qs;
        out += payload ? (payloadText ? payloadText(*payload) : u"…"_qs) : u"null"_qs;
        return out + u')';
    }
};

// The events of one day as a lookup hands them out: the store's own list (no copy) or, under a filter,
// a list of its own.
template <typename P>
class DayEvents {
public:
    using Event = TimelineEvent<P>;
    explicit DayEvents(const std::vector<Event>* shared) : m_shared(shared) {}
    explicit DayEvents(std::vector<Event> owned) : m_owned(std::move(owned)) {}
    DayEvents(const DayEvents& o) : m_shared(o.m_shared), m_owned(o.m_owned) {}
    DayEvents& operator=(const DayEvents& o) {
        m_shared = o.m_shared;
        m_owned = o.m_owned;
        return *this;
    }

    const std::vector<Event>& list() const { return m_shared ? *m_shared : m_owned; }
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const Event& operator[](std::size_t i) const { return list()[i]; }
    // Whether this is the store's own list.
    bool isShared() const { return m_shared != nullptr; }

private:
    const std::vector<Event>* m_shared = nullptr;
    std::vector<Event> m_owned;
};

// Timeline events indexed by calendar day. Every change notifies the notifiers of the days it changed
// (only those somebody asked for), then the store's own listeners, after the index is up to date; a
// replacement that changes nothing notifies nobody. A day
// list is sorted by start; events of the same start keep the order they were given in.
template <typename P>
class TimelineEventStore {
public:
    using Event = TimelineEvent<P>;
    using Filter = std::function<bool(const Event&)>;

    TimelineEventStore() = default;
    TimelineEventStore(const TimelineEventStore&) = delete;
    TimelineEventStore& operator=(const TimelineEventStore&) = delete;

    // year × 10000 + month × 100 + day, from the date-time's own calendar fields.
    static int dayKey(const Timestamp& t) { return dayKey(t.date()); }
    static int dayKey(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

    const std::vector<Event>& events() const { return m_events; }
    std::size_t size() const { return m_events.size(); }
    bool hasFilter() const { return bool(m_filter); }

    // The day's events by start; under a set filter (and applyFilter) only those that pass it.
    DayEvents<P> eventsOnDay(const QDate& day, bool applyFilter = true) const {
        static const std::vector<Event> none;
        const auto it = m_byDay.find(dayKey(day));
        const std::vector<Event>& list = it == m_byDay.end() ? none : it->second;
        if (!applyFilter || !m_filter) return DayEvents<P>(&list);
        std::vector<Event> passing;
        for (const Event& e : list)
            if (m_filter(e)) passing.push_back(e);
        return DayEvents<P>(std::move(passing));
    }
    DayEvents<P> eventsOnDay(const Timestamp& day, bool applyFilter = true) const {
        return eventsOnDay(day.date(), applyFilter);
    }

    // The notifier of one day, made on first request and kept until dispose().
    ChangeNotifier& listenableForDay(const QDate& day) {
        auto& slot = m_dayNotifiers[dayKey(day)];
        if (!slot) slot = std::make_unique<ChangeNotifier>();
        return *slot;
    }
    ChangeNotifier& listenableForDay(const Timestamp& day) { return listenableForDay(day.date()); }
    std::size_t dayNotifierCount() const { return m_dayNotifiers.size(); }

    // The store's own listeners hear every change.
    Subscription addListener(QObject* context, std::function<void()> onChange) const {
        return m_self.addListener(context, std::move(onChange));
    }
    Subscription addListener(std::function<void()> onChange) const { return addListener(nullptr, std::move(onChange)); }

    // Tells the days whose list differs from before, then the store when any did. A payload type
    // without equality cannot tell an unchanged event from a changed one: every day that had or has
    // events is told then, and the store.
    void replaceAll(std::vector<Event> events) {
        std::map<int, std::vector<Event>> byDay;
        for (const Event& e : events) byDay[dayKey(e.day)].push_back(e);
        for (auto& [_, list] : byDay) sortByStart(list);
        std::vector<int> touched;
        if constexpr (std::equality_comparable<P>) {
            for (const auto& [key, list] : m_byDay) {
                const auto now = byDay.find(key);
                if (now == byDay.end() || now->second != list) touched.push_back(key);
            }
            for (const auto& [key, _] : byDay)
                if (!m_byDay.contains(key)) touched.push_back(key);
        } else {
            touched = keysWithEvents();
            for (const auto& [key, _] : byDay)
                if (!m_byDay.contains(key)) touched.push_back(key);
        }
        m_byDay = std::move(byDay);
        m_events = std::move(events);
        if constexpr (std::equality_comparable<P>) {
            if (touched.empty()) return;
        }
        notifyDays(touched);
    }

    void addAll(const std::vector<Event>& events) {
        if (events.empty()) return;
        std::vector<int> touched;
        for (const Event& e : events) {
            const int key = dayKey(e.day);
            auto& list = m_byDay[key];
            list.push_back(e);
            sortByStart(list);
            if (std::find(touched.begin(), touched.end(), key) == touched.end()) touched.push_back(key);
        }
        m_events.insert(m_events.end(), events.begin(), events.end());
        notifyDays(touched);
    }

    // Takes out the first stored event equal to the given one; nothing happens when there is none.
    void remove(const Event& event) {
        const int key = dayKey(event.day);
        const auto it = m_byDay.find(key);
        if (it == m_byDay.end()) return;
        auto& list = it->second;
        const auto pos = std::find(list.begin(), list.end(), event);
        if (pos == list.end()) return;
        list.erase(pos);
        if (list.empty()) m_byDay.erase(it);
        const auto flat = std::find(m_events.begin(), m_events.end(), event);
        if (flat != m_events.end()) m_events.erase(flat);
        notifyDays({key});
    }

    // Sets (or with an empty function clears) the filter and notifies every day that has events.
    void setFilter(Filter filter) {
        m_filter = std::move(filter);
        notifyDays(keysWithEvents());
    }

    // Drops every listener of the days and of the store; the events stay.
    void dispose() {
        for (auto& [_, n] : m_dayNotifiers) n->dropListeners();
        m_dayNotifiers.clear();
        m_self.dropListeners();
    }

private:
    static void sortByStart(std::vector<Event>& list) {
        std::stable_sort(list.begin(), list.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    }
    std::vector<int> keysWithEvents() const {
        std::vector<int> keys;
        keys.reserve(m_byDay.size());
        for (const auto& [key, _] : m_byDay) keys.push_back(key);
        return keys;
    }
    void notifyDays(const std::vector<int>& keys) {
        for (int key : keys) {
            const auto it = m_dayNotifiers.find(key);
            if (it != m_dayNotifiers.end()) it->second->notify();
        }
        m_self.notify();
    }

    std::vector<Event> m_events;
    std::map<int, std::vector<Event>> m_byDay;
    std::map<int, std::unique_ptr<ChangeNotifier>> m_dayNotifiers;
    ChangeNotifier m_self;
    Filter m_filter;
};

}  // namespace halvex
