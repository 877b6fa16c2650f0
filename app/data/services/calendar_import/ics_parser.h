#pragma once

#include "core/timestamp.h"

#include <QByteArray>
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

struct IcsParseResult {
    std::vector<IcsEvent> events;  // in file order
    // Events without a readable DTSTART, and events that never end (a cut file).
    int unreadable = 0;
};

// Reads the events (SUMMARY, DTSTART, DTEND) of an iCalendar text (RFC 5545). Other properties,
// recurrence rules among them, are not read: a recurring event gives its first occurrence. Components
// inside an event (reminders) are skipped with their properties.
class IcsParser {
public:
    // Events in file order; an event without a readable DTSTART is dropped.
    static std::vector<IcsEvent> parse(const QString& text) { return read(text).events; }
    // The events and the number of events that could not be read.
    static IcsParseResult read(const QString& text);

    // Folded lines joined, line breaks of any kind, empty lines dropped.
    static QStringList unfold(const QString& text);
    // The same on the file's bytes, the lines joined by LF: folding counts octets, so a fold may fall
    // inside a multi-octet UTF-8 sequence, which only the joined bytes hold whole.
    static QByteArray unfoldBytes(const QByteArray& bytes);
    // A date or date-time value; `nameWithParams` is the part before ":" ("DTSTART;TZID=…"), parameter
    // values possibly quoted.
    static std::optional<Timestamp> parseDateTime(const QString& nameWithParams, const QString& value);
    static QString unescapeText(const QString& value);
};

}  // namespace halvex
