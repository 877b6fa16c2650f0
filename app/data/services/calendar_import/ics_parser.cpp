#include "data/services/calendar_import/ics_parser.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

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

// One content line: the property name (upper case), its parameters (names upper case, values without
// their quotes) and the value.
struct ContentLine {
    bool valid = false;  // false for a line without ":"
    QString name;
    QList<std::pair<QString, QString>> params;
    QString value;

    QString param(QStringView upperName) const {
        for (const auto& [n, v] : params)
            if (n == upperName) return v;
        return QString();
    }
};

ContentLine splitLine(const QString& line) {
    ContentLine out;
    // The name and its parameters end at the first ":" outside a quoted parameter value (a quote that is
    // never closed quotes nothing).
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line[i] == u'"') quoted = !quoted;
        else if (line[i] == u':' && !quoted) colon = i;
    }
    if (colon < 0) colon = line.indexOf(u':');
    if (colon < 0) return out;
    out.valid = true;
    out.value = line.mid(colon + 1);
    const QStringView head = QStringView(line).left(colon);
    qsizetype begin = 0;
    quoted = false;
    bool first = true;
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == u'"') quoted = !quoted;
        if (i < head.size() && (quoted || head[i] != u';')) continue;
        const QStringView part = head.sliced(begin, i - begin);
        begin = i + 1;
        if (first) {
            out.name = part.toString().toUpper();
            first = false;
            continue;
        }
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) continue;
        QStringView value = part.sliced(eq + 1);
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.sliced(1, value.size() - 2);
        out.params.append({part.left(eq).trimmed().toString().toUpper(), value.toString()});
    }
    return out;
}

// The zone a TZID names, when this system knows it (IANA or Windows ids); else none.
std::optional<QTimeZone> zoneNamed(QString id) {
    id = id.trimmed();
    if (id.startsWith(u'/')) id = id.mid(1);  // "/Europe/Berlin" of some exporters
    if (id.isEmpty() || id.size() > 100) return std::nullopt;
    QTimeZone zone(id.toLatin1());
    if (!zone.isValid()) {
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id.toLatin1());
        if (!iana.isEmpty()) zone = QTimeZone(iana);
    }
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

// A wall-clock time of a zone as an instant. A time that the zone's clocks pass twice is the first
// occurrence; a time that they skip takes the offset in force before the change (RFC 5545 3.3.5).
Timestamp zonedWallClock(const QTimeZone& zone, const QDate& date, const QTime& time) {
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    const auto offsetAt = [&zone](qint64 secs) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
    };
    // The offsets a day before and after; a time near a change is read with one of them.
    const int before = offsetAt(wall - 86400);
    const int after = offsetAt(wall + 86400);
    // The larger offset gives the earlier instant.
    for (const int offset : {std::max(before, after), std::min(before, after)})
        if (offsetAt(wall - offset) == offset) return Timestamp::fromMicros((wall - offset) * 1000000, false);
    return Timestamp::fromMicros((wall - before) * 1000000, false);
}

std::optional<Timestamp> readDateTime(const ContentLine& line) {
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
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    if (!m.captured(7).isEmpty()) return Timestamp::utcFromParts(d, t).toLocal();
    // A time in a known zone is that zone's wall-clock time; a floating time, or one in a zone this
    // system does not know, is local wall-clock time.
    if (const auto zone = zoneNamed(line.param(u"TZID"_qs))) return zonedWallClock(*zone, d, t);
    return Timestamp::localFromParts(d, t);
}

}  // namespace

std::optional<Timestamp> IcsParser::parseDateTime(const QString& nameWithParams, const QString& value) {
    ContentLine line = splitLine(nameWithParams + u':');
    line.value = value;
    return readDateTime(line);
}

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
    IcsParseResult result;
    bool open = false;
    int nested = 0;  // depth of the components inside the open event
    std::optional<QString> summary;
    std::optional<Timestamp> start, end;
    for (const QString& line : unfold(text)) {
        if (line == u"BEGIN:VEVENT") {
            if (open) ++result.unreadable;  // the open event never ended
            open = true;
            nested = 0;
            summary.reset();
            start.reset();
            end.reset();
            continue;
        }
        if (line == u"END:VEVENT") {
            if (open && start)
                result.events.push_back({summary.value_or(QString()).trimmed(), *start, end});
            else if (open)
                ++result.unreadable;
            open = false;
            continue;
        }
        if (!open) continue;
        const ContentLine content = splitLine(line);
        if (!content.valid) continue;
        // A component inside the event (a reminder, say) is skipped whole.
        if (content.name == u"BEGIN") {
            ++nested;
            continue;
        }
        if (content.name == u"END") {
            nested = std::max(0, nested - 1);
            continue;
        }
        if (nested > 0) continue;
        if (content.name == u"SUMMARY") {
            summary = unescapeText(content.value);
        } else if (content.name == u"DTSTART" || content.name == u"DTEND") {
            if (auto t = readDateTime(content)) (content.name == u"DTSTART" ? start : end) = t;
        }
    }
    if (open) ++result.unreadable;  // the file ends inside an event
    return result;
}

}  // namespace halvex
