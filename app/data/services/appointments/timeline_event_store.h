#pragma once

#include "core/stream.h"
#include "core/timestamp.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// One calendar event on the timeline.
template <typename P>
struct TimelineEvent {
    QDate day;
    Timestamp start;
    Timestamp end;
    QString title;
    QString description;
    std::optional<P> payload;
};

// The calendar's events by day. replaceAll swaps every event at once and tells the days that had
// events before or have events now (one emission per replacement).
template <typename P>
class TimelineEventStore {
public:
    using Event = TimelineEvent<P>;

    void replaceAll(std::vector<Event> events) {
        std::map<QDate, std::vector<Event>> byDay;
        for (auto& e : events) byDay[e.day].push_back(std::move(e));
        QSet<QDate> touched;
        for (const auto& [day, _] : m_byDay) touched.insert(day);
        for (const auto& [day, _] : byDay) touched.insert(day);
        m_byDay = std::move(byDay);
        if (!touched.isEmpty()) m_changedDays.add(touched);
    }

    const std::vector<Event>& eventsOn(const QDate& day) const {
        static const std::vector<Event> none;
        const auto it = m_byDay.find(day);
        return it == m_byDay.end() ? none : it->second;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& [_, list] : m_byDay) n += list.size();
        return n;
    }
    std::vector<QDate> days() const {
        std::vector<QDate> out;
        for (const auto& [day, _] : m_byDay) out.push_back(day);
        return out;
    }

    // The days whose events a replacement may have changed.
    Stream<QSet<QDate>> changedDays() const { return m_changedDays; }
    // Drops every listener.
    void dispose() { m_changedDays = Stream<QSet<QDate>>(); }

private:
    std::map<QDate, std::vector<Event>> m_byDay;
    Stream<QSet<QDate>> m_changedDays;
};

}  // namespace halvex
