#pragma once

#include "core/timestamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// One event of an iCalendar file: its title and its first occurrence.
struct IcsEvent {
    QString summary;  // unescaped and trimmed; empty when the event has none
    Timestamp start;  // local
    std::optional<Timestamp> end;

    friend bool operator==(const IcsEvent&, const IcsEvent&) = default;
};

// Reads the events (SUMMARY, DTSTART, DTEND) of an iCalendar text (RFC 5545). Other properties,
// recurrence rules among them, are not read: a recurring event gives its first occurrence.
class IcsParser {
public:
    // Events in file order; an event without a readable DTSTART is dropped.
    static std::vector<IcsEvent> parse(const QString& text);

    // Folded lines joined, line breaks of any kind, empty lines dropped.
    static QStringList unfold(const QString& text);
    // A date or date-time value; `nameWithParams` is the part before ":" ("DTSTART;TZID=…").
    static std::optional<Timestamp> parseDateTime(const QString& nameWithParams, const QString& value);
    static QString unescapeText(const QString& value);
};

}  // namespace halvex
