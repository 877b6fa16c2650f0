#pragma once

#include "core/timestamp.h"

#include <QByteArray>
#include <QDate>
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

// An event that could not be read: its title, and its day where the start names one.
struct IcsUnreadableEvent {
    QString summary;
    std::optional<QDate> date;

    friend bool operator==(const IcsUnreadableEvent&, const IcsUnreadableEvent&) = default;
};

struct IcsParseResult {
    std::vector<IcsEvent> events;  // in file order
    // Events without a readable DTSTART, and events that never end (a cut file), in file order.
    std::vector<IcsUnreadableEvent> unreadable;
    // The starts of the events the calendar cancelled (STATUS:CANCELLED), which are not among `events`.
    std::vector<Timestamp> cancelled;
};

// Reads the events (SUMMARY, DTSTART, DTEND) of an iCalendar text (RFC 5545). Recurrence rules are not
// expanded: a recurring event gives its first occurrence, unless an instance of the same UID names it
// (RECURRENCE-ID) and so replaces it, moved or cancelled. Cancelled events are left out. Components inside
// an event (reminders) are skipped with their properties. Times in a zone follow the system's zone of that
// name, else the file's own VTIMEZONE of that name; other times are local wall clock.
class IcsParser {
public:
    // Events in file order; an event without a readable DTSTART is dropped.
    static std::vector<IcsEvent> parse(const QString& text) { return read(text).events; }
    // The events, and those that could not be read or were cancelled.
    static IcsParseResult read(const QString& text);

    // Folded lines joined, line breaks of any kind, empty lines dropped.
    static QStringList unfold(const QString& text);
    // The same on the file's bytes, the lines joined by LF: folding counts octets, so a fold may fall
    // inside a multi-octet UTF-8 sequence, which only the joined bytes hold whole.
    static QByteArray unfoldBytes(const QByteArray& bytes);
    // A date or date-time value; `nameWithParams` is the part before ":" ("DTSTART;TZID=…"), parameter
    // values possibly quoted. Without the file, a zone is only one of the system's.
    static std::optional<Timestamp> parseDateTime(const QString& nameWithParams, const QString& value);
    static QString unescapeText(const QString& value);
};

}  // namespace halvex
