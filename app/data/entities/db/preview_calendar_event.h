#pragma once

#include "data/entities/enums/calendar_entry_type.h"

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

namespace halvex {

// The payload of one entry of the appointment finder's preview on the planner's timeline.
struct PreviewCalendarEvent {
    std::optional<qint64> therapistId;
    CalendarEntryType type = CalendarEntryType::appointmentSuggestion;
    std::optional<qint64> prescriptionId;

    friend bool operator==(const PreviewCalendarEvent&, const PreviewCalendarEvent&) = default;

    // Combines the hashes of therapistId, type and prescriptionId, in this order.
    std::size_t hash() const;
};

inline std::size_t PreviewCalendarEvent::hash() const {
    auto combine = [](std::size_t seed, std::size_t h) {
        return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    };
    std::size_t seed = 0;
    seed = combine(seed, std::hash<std::optional<qint64>>{}(therapistId));
    seed = combine(seed, std::hash<int>{}(int(type)));
    seed = combine(seed, std::hash<std::optional<qint64>>{}(prescriptionId));
    return seed;
}

inline size_t qHash(const PreviewCalendarEvent& e, size_t seed = 0) noexcept { return e.hash() ^ seed; }

}  // namespace halvex

template <>
struct std::hash<halvex::PreviewCalendarEvent> {
    std::size_t operator()(const halvex::PreviewCalendarEvent& e) const noexcept { return e.hash(); }
};
