/*
 * Turns iCalendar text into events in stages. The text is unfolded, one pass collects the
 * VTIMEZONE components, and a second gathers raw events, reading their times with those zones.
 * Zones need their own pass because a VTIMEZONE may stand after the events that use it. Last,
 * read() drops the series whose first occurrence an instance replaces and sorts the rest into
 * events, cancelled and unreadable.
 */
#include "data/services/calendar_import/ics_parser.h"

#include "data/services/calendar_import/ics_content_line.h"
#include "data/services/calendar_import/ics_time_zones.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace halvex {

namespace {

// Line breaks of any kind, empty lines dropped, a line beginning with a blank or a tab appended to the
// previous one without that character (a first line keeps it).
template <typename Text, typename Char>
QList<Text> unfoldLines(Text t, Char cr, Char lf, Char blank, Char tab) {
    t.replace(Text(1, cr) + lf, Text(1, lf));
    t.replace(cr, lf);
    QList<Text> lines;
    for (const Text& line : t.split(lf)) {
        if (line.isEmpty()) continue;
        // Empty lines are gone before this test, so a continuation joins across them: "C:2", an
        // empty line and a tab-led "x" give "C:2x".
        if ((line.startsWith(blank) || line.startsWith(tab)) && !lines.isEmpty())
            lines.back() += line.mid(1);
        else
            lines << line;
    }
    return lines;
}

}  // namespace

QStringList IcsParser::unfold(const QString& text) {
    return unfoldLines<QString, QChar>(text, u'\r', u'\n', u' ', u'\t');
}

QByteArray IcsParser::unfoldBytes(const QByteArray& bytes) {
    return unfoldLines<QByteArray, char>(bytes, '\r', '\n', ' ', '\t').join('\n');
}

namespace {

using ics::ContentLine;

// Eight digits alone are a date with or without VALUE=DATE, and a date becomes local midnight.
// With VALUE=DATE the first eight-digit run anywhere in the value counts and a time behind it is
// ignored. Anything else must be a full date-time.
std::optional<Timestamp> readDateTime(const ContentLine& line, const IcsTimeZones& zones) {
    static const QRegularExpression dateOnly(u"^(\\d{4})(\\d{2})(\\d{2})$"_qs);
    static const QRegularExpression anyDate(u"(\\d{4})(\\d{2})(\\d{2})"_qs);
    static const QRegularExpression dateTime(u"^(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})(Z?)$"_qs);
    const QString value = line.value.trimmed();
    const auto localDate = [](const QRegularExpressionMatch& m) -> std::optional<Timestamp> {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid()) return std::nullopt;
        return Timestamp::localMidnight(d);
    };
    if (const auto m = dateOnly.match(value); m.hasMatch()) return localDate(m);
    if (line.param(u"VALUE"_qs).compare(u"DATE", Qt::CaseInsensitive) == 0) {
        const auto m = anyDate.match(value);
        if (!m.hasMatch()) return std::nullopt;
        return localDate(m);
    }
    const auto m = dateTime.match(value);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits, not ranges: month 13 or hour 25 gets this far and is refused
    // here.
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    // The Z is looked at before TZID, so "083000Z" is 08:30 UTC even beside TZID=Europe/Berlin.
    if (!m.captured(7).isEmpty()) return Timestamp::utcFromParts(d, t).toLocal();
    // A floating time, or one whose TZID is no zone, is local wall-clock time.
    if (const auto zoned = zones.instantOf(line.param(u"TZID"_qs), d, t)) return zoned;
    return Timestamp::localFromParts(d, t);
}

// The day a date or date-time value begins with, when it names a real one ("20270115T253000": 15 January).
std::optional<QDate> dayNamed(const QString& value) {
    static const QRegularExpression leadingDate(u"^(\\d{4})(\\d{2})(\\d{2})"_qs);
    const auto m = leadingDate.match(value.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// An event as the file holds it, before instances are matched to their series.
struct RawEvent {
    QString summary;
    std::optional<Timestamp> start, end;
    std::optional<QDate> startDay;  // the day DTSTART names, also when its time cannot be read
    QString uid;
    bool isInstance = false;  // has a RECURRENCE-ID
    // Empty although isInstance is set when the RECURRENCE-ID cannot be read; such an instance
    // replaces nothing but is still kept out of the series index.
    std::optional<Timestamp> recurrenceId;
    bool cancelled = false;
    bool ended = false;
};

// The zones of the file's VTIMEZONE components, wherever they stand.
IcsTimeZones fileZones(const QStringList& lines) {
    IcsTimeZones zones;
    std::vector<ContentLine> component;
    int depth = 0;
    for (const QString& line : lines) {
        const ContentLine content = ics::splitLine(line);
        if (depth == 0) {
            if (!content.opens(u"VTIMEZONE")) continue;
            component = {content};
            depth = 1;
            continue;
        }
        if (!content.valid) continue;
        component.push_back(content);
        if (content.name == u"BEGIN") ++depth;
        // depth counts the VTIMEZONE itself as 1 and a STANDARD or DAYLIGHT inside it as 2. The
        // component is handed over when its own END brings depth to 0, so one that the file cuts
        // off adds no zone.
        if (content.name == u"END" && --depth == 0) zones.addComponent(component);
    }
    return zones;
}

std::vector<RawEvent> rawEvents(const QStringList& lines, const IcsTimeZones& zones) {
    std::vector<RawEvent> events;
    bool open = false;
    int nested = 0;  // depth of the components inside the open event
    for (const QString& line : lines) {
        if (line == u"BEGIN:VEVENT") {
            // An open event that never ended stays unended.
            events.emplace_back();
            open = true;
            nested = 0;
            continue;
        }
        // Tested before the nesting depth, so the event ends here even when a reminder inside it
        // lacks its END.
        if (line == u"END:VEVENT") {
            if (open) events.back().ended = true;
            open = false;
            continue;
        }
        if (!open) continue;
        const ContentLine content = ics::splitLine(line);
        if (!content.valid) continue;
        // A component inside the event (a reminder, say) is skipped whole.
        if (content.name == u"BEGIN") {
            ++nested;
            continue;
        }
        if (content.name == u"END") {
            // Held at 0 so that a stray END cannot make the depth negative; the next nested
            // component would then count as 0 and its properties would be taken for the event's.
            nested = std::max(0, nested - 1);
            continue;
        }
        if (nested > 0) continue;
        RawEvent& e = events.back();
        if (content.name == u"SUMMARY") {
            e.summary = IcsParser::unescapeText(content.value);
        } else if (content.name == u"DTSTART") {
            // An unreadable value leaves an earlier readable one in place, while startDay below
            // keeps the first day named by a DTSTART.
            if (auto t = readDateTime(content, zones)) e.start = t;
            if (!e.startDay) e.startDay = dayNamed(content.value);
        } else if (content.name == u"DTEND") {
            if (auto t = readDateTime(content, zones)) e.end = t;
        } else if (content.name == u"UID") {
            e.uid = content.value.trimmed();
        } else if (content.name == u"RECURRENCE-ID") {
            e.isInstance = true;
            e.recurrenceId = readDateTime(content, zones);
        } else if (content.name == u"STATUS") {
            e.cancelled = content.value.trimmed().compare(u"CANCELLED", Qt::CaseInsensitive) == 0;
        }
    }
    return events;
}

}  // namespace

std::optional<Timestamp> IcsParser::parseDateTime(const QString& nameWithParams, const QString& value) {
    ContentLine line = ics::splitLine(nameWithParams + u':');
    line.value = value;
    return readDateTime(line, IcsTimeZones());
}

// The character after a backslash is consumed with it, so an escaped backslash followed by n stays
// a backslash and an n. A lone backslash at the end is kept.
QString IcsParser::unescapeText(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return out;
}

IcsParseResult IcsParser::read(const QString& text) {
    const QStringList lines = unfold(text);
    const std::vector<RawEvent> raw = rawEvents(lines, fileZones(lines));

    // The import takes a series' first occurrence; an instance of the same UID that names it replaces it.
    std::map<QString, std::size_t> seriesByUid;
    // The first non-instance event of a UID stands for the series. Events without a UID stay out,
    // or unrelated ones would share the empty key.
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!raw[i].isInstance && !raw[i].uid.isEmpty()) seriesByUid.try_emplace(raw[i].uid, i);
    std::vector<bool> replaced(raw.size(), false);
    for (const RawEvent& e : raw) {
        if (!e.isInstance || !e.recurrenceId) continue;
        const auto series = seriesByUid.find(e.uid);
        if (series == seriesByUid.end()) continue;
        const RawEvent& first = raw[series->second];
        // Instants are compared, not spellings: a RECURRENCE-ID of 09:00Z names a series starting
        // at 10:00 in Berlin in winter.
        if (first.start && first.start->isSameInstant(*e.recurrenceId)) replaced[series->second] = true;
    }

    IcsParseResult result;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const RawEvent& e = raw[i];
        if (replaced[i]) continue;
        // Cancellation is tested before readability, so a cancelled event is not reported as
        // unreadable. One without a start of its own is listed under the occurrence it names.
        if (e.cancelled) {
            if (const auto when = e.start ? e.start : e.recurrenceId) result.cancelled.push_back(*when);
            continue;
        }
        if (!e.start || !e.ended) {
            result.unreadable.push_back({e.summary.trimmed(), e.startDay});
            continue;
        }
        result.events.push_back({e.summary.trimmed(), *e.start, e.end});
    }
    return result;
}

}  // namespace halvex
